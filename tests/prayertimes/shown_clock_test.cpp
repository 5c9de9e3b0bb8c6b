// The file written under one tz database and shown under another, as after an update of the system's
// tz database: the times shown are the sun's on the clock the new database gives each date.

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#include "PrayerFileSupport.h"
#include "TestSupport.h"
#include "ZoneDatabase.h"
#include "occasions/CityClock.h"
#include "prayer.h"
#include "solar.h"

using namespace prayerfile;

namespace {

// The first Sunday of the month.
QDate firstSunday(int year, int month)
{
    QDate d(year, month, 1);
    while (d.dayOfWeek() != Qt::Sunday)
        d = d.addDays(1);
    return d;
}

} // namespace

TEST(ShownClock, AFileWrittenUnderOneDatabaseIsShownOnTheClockOfAnother)
{
    // Written where Test/Town keeps UTC+5 all year; shown where it keeps UTC+1 with summer time at
    // UTC+2 from the first Sunday of April to the first Sunday of October. The city's lines are on
    // UTC+1, its offset in the table.
    testsupport::ZoneDatabase written("Zone Test/Town 5:00 - +05\n");
    testsupport::ZoneDatabase shown("Rule T 2020 max - Apr Sun>=1 2:00 1:00 S\n"
                                     "Rule T 2020 max - Oct Sun>=1 3:00 0 -\n"
                                     "Zone Test/Town 1:00 T +01/+02\n");
    ASSERT_TRUE(written.ok()) << written.errors().constData();
    ASSERT_TRUE(shown.ok()) << shown.errors().constData();
    const double latitude = 34.0, longitude = -6.8;
    const int fileOffset = 3600;

    QTemporaryDir dir;
    const QString cities = dir.path() + "/cities.csv";
    const QString output = dir.path() + "/txtCountry.txt";
    testsupport::writeBytes(cities, "name,lat,lon,zone,file_offset,source,note\n"
                                    "TEST-Town,34.0,-6.8,Test/Town,+01:00,test,\n");
    written.use();
    const RunResult r = runGenerator({ "--cities", cities, "--output", output, "--clock", "24" });
    written.stopUsing();
    ASSERT_EQ(r.exitCode, 0) << r.stdErr.constData();
    const QList<QByteArray> records = recordsOf(splitLines(testsupport::readBytes(output)), "TEST-Town");
    ASSERT_EQ(records.size(), 366);

    shown.use();
    const prayertimes::SunTable sun(prayertimes::julianDay(2026, 1, 1) - 3, prayertimes::julianDay(2028, 1, 1) + 3);
    for (int year : { 2026, 2027 }) {
        const occasions::CityClock clock(QByteArrayLiteral("Test/Town"), fileOffset, year);
        const QDate summerFrom = firstSunday(year, 4), summerTo = firstSunday(year, 10);
        for (QDate date(year, 1, 1); date.year() == year; date = date.addDays(1)) {
            SCOPED_TRACE(qPrintable(date.toString(Qt::ISODate)));
            const int offset = date >= summerFrom && date < summerTo ? 7200 : 3600;
            const QString record = QString::fromLatin1(records[QDate(2028, date.month(), date.day()).dayOfYear() - 1]);
            const QString moved = clock.moved(record, 24);
            const double dayJd = prayertimes::julianDay(year, date.month(), date.day());
            const prayertimes::DayTimes t
                = prayertimes::computeDay(sun, latitude, longitude, dayJd - offset / 86400.0, prayertimes::Angles {});
            const double at[4] = { t.dawn, t.sunrise, t.noon, t.maghrib };
            for (int k = 0; k < 4; ++k) {
                const double expected = (at[k] - dayJd) * 1440.0 + offset / 60.0;
                const int shownMinutes = minutesAt(moved.toLatin1(), k);
                double difference = std::fmod(std::abs(shownMinutes - expected), 1440.0);
                difference = std::min(difference, 1440.0 - difference);
                // The line is the mean of the four years of the leap cycle.
                ASSERT_LE(difference, 2.0) << qPrintable(moved) << " (" << k << ")";
            }
        }
    }
}
