/*
 * Helpers shared by the prayer-time tests: they locate and read the city table, build the day keys
 * of a leap year, split the generated file into lines, run the generator binary and pick
 * fixed-width times out of its records.
 */
#include "PrayerFileSupport.h"

#include <QDate>
#include <QFile>
#include <QProcess>

#include "TestSupport.h"

namespace prayerfile {

QString citiesPath()
{
    return testsupport::dataDir() + "/../../data/cities.csv";
}

QStringList cityNames()
{
    QStringList names;
    const QList<QByteArray> rows = testsupport::readBytes(citiesPath()).split('\n');
    // Row 0 is the CSV header and is skipped.
    for (int i = 1; i < rows.size(); ++i) {
        const QByteArray row = rows[i].trimmed();
        if (!row.isEmpty())
            names << QString::fromLatin1(row.left(row.indexOf(',')));
    }
    return names;
}

QStringList dayKeys()
{
    QStringList keys;
    // 2028 is a leap year, so this yields 366 keys including "29/02".
    for (QDate d(2028, 1, 1); d.year() == 2028; d = d.addDays(1))
        keys << d.toString("dd/MM");
    return keys;
}

QList<QByteArray> splitLines(const QByteArray& file)
{
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

RunResult runGenerator(const QStringList& args)
{
    QProcess p;
    p.start(testsupport::binDir() + "/prayertimes", args);
    RunResult r;
    // A timeout or crash leaves exitCode at -1, which tests read as a hang or crash.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.stdErr = p.readAllStandardError();
    return r;
}

QList<QByteArray> recordsOf(const QList<QByteArray>& lines, const QByteArray& name)
{
    QList<QByteArray> out;
    const QByteArray prefix = name + '.';
    for (const QByteArray& l : lines)
        if (l.startsWith(prefix))
            out << l.mid(prefix.size());
    return out;
}

int minutesAt(const QByteArray& record, int index)
{
    // Times are 7 bytes apart, five characters and two spaces: index 2 of "05:12  06:25  11:41
    // 17:13 01/01" is "11:41", giving 701.
    const QByteArray t = record.mid(index * 7, 5);
    return t.left(2).toInt() * 60 + t.mid(3, 2).toInt();
}

} // namespace prayerfile
