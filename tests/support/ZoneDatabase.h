#pragma once
// A tz database of a test's own: zone sources compiled with zic into a temporary folder, so a test can
// state the rules it needs instead of any release's, and hand the folder to glibc through TZDIR.

#include <QByteArray>
#include <QDate>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <ctime>
#include <optional>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

class ZoneDatabase {
public:
    // `source` is zic's input: Rule and Zone lines.
    explicit ZoneDatabase(const QByteArray& source)
    {
        if (!m_dir.isValid())
            return;
        const QString file = m_dir.path() + "/zones.src";
        writeBytes(file, source);
        // zic stands in /usr/sbin, which is not on a user's PATH on Debian, only on root's.
        QString program = QStandardPaths::findExecutable(QStringLiteral("zic"));
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(QStringLiteral("zic"), { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
        QProcess zic;
        zic.start(program.isEmpty() ? QStringLiteral("zic") : program, { QStringLiteral("-d"), path(), file });
        m_ok = zic.waitForFinished(30000) && zic.exitStatus() == QProcess::NormalExit && zic.exitCode() == 0;
        m_errors = zic.readAllStandardError();
    }
    ZoneDatabase(const ZoneDatabase&) = delete;
    ZoneDatabase& operator=(const ZoneDatabase&) = delete;

    bool ok() const { return m_ok; }
    QByteArray errors() const { return m_errors; }
    QString path() const { return m_dir.path() + "/zoneinfo"; }

    // This process reads its zones from here (TZDIR) until stopUsing or the end of the object.
    void use()
    {
        m_used.reset();
        m_used.emplace("TZDIR", path().toLocal8Bit());
    }
    void stopUsing() { m_used.reset(); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QByteArray m_errors;
    std::optional<ScopedVariable> m_used; // last, so it is put back first
};

// The offset in seconds east of UTC that `zone` shows when its own clock reads 12:00 on the date, as
// glibc's mktime finds it in the database TZDIR names (the system's when unset). The process's TZ is
// put back afterwards.
inline int noonOffsetByMktime(const QByteArray& zone, int year, int month, int day)
{
    std::tm noon {};
    noon.tm_year = year - 1900;
    noon.tm_mon = month - 1;
    noon.tm_mday = day;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    {
        const ScopedVariable inZone("TZ", ":" + zone);
        tzset();
        std::mktime(&noon); // sets the fields, tm_gmtoff too, to the instant the clock shows
    }
    tzset();
    return int(noon.tm_gmtoff);
}

// The first day of `year` on which `offsets` (one for each day from 1 January, at 12:00 on the zone's
// clock) differ from what glibc's mktime finds in the database TZDIR names; none when every day agrees.
inline std::optional<QDate> firstDayOffMktime(const std::vector<int>& offsets, const QByteArray& zone, int year)
{
    if (offsets.size() != std::size_t(QDate(year, 1, 1).daysInYear()))
        return QDate(year, 1, 1);
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        if (offsets[std::size_t(d.dayOfYear() - 1)] != noonOffsetByMktime(zone, year, d.month(), d.day()))
            return d;
    }
    return std::nullopt;
}

} // namespace testsupport
