#pragma once
// Resident memory of a process as the kernel counts it (VmRSS of /proc/<process>/status), in KiB;
// 0 when it cannot be read.
#include <QFile>
#include <QString>

inline long residentKiB(const QString& process = QStringLiteral("self"))
{
    QFile f(QStringLiteral("/proc/%1/status").arg(process));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
