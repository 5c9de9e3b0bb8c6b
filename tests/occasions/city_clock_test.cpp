// The file's times moved onto the real clock of a year, without any window.
#include <gtest/gtest.h>

#include <QTimeZone>

#include "occasions/CityClock.h"
#include "occasions/CountryList.h"

using occasions::CityClock;

namespace {

// Paris in 2027 against the file's clock (the zone's clock at noon of the same day in 2028): summer
// time begins on 28/03/2027 and 26/03/2028, and ends on 31/10/2027 and 29/10/2028. So the city's clock
// stands an hour behind the file's on 27/03/2027 and an hour ahead on 30/10/2027.
const CityClock& paris2027()
{
    static const CityClock clock(QByteArrayLiteral("Europe/Paris"), 2027);
    return clock;
}

} // namespace

TEST(CityClock, ShiftsFollowTheClockChangesOfTheYear)
{
    const struct {
        const char* zone;
        int year, month, day;
        int shift;
    } cases[] = {
        { "Europe/Paris", 2026, 3, 28, -60 },
        { "Europe/Paris", 2026, 3, 29, 0 },
        { "Europe/Paris", 2026, 10, 26, -60 },
        { "Europe/Paris", 2027, 10, 30, 60 },
        { "Europe/Paris", 2027, 10, 31, 0 },
        // Summer time from the second Sunday of March: 08/03/2026, 12/03/2028.
        { "America/New_York", 2026, 3, 9, 60 },
        { "America/New_York", 2028, 3, 9, 0 },
        // Morocco goes back to UTC+0 for Ramadan 2026 (15/02-21/03) and stays on UTC+0 from 20/09/2026.
        { "Africa/Casablanca", 2026, 2, 1, 60 },
        { "Africa/Casablanca", 2026, 2, 16, 0 },
        { "Africa/Casablanca", 2026, 7, 1, 60 },
        { "Africa/Casablanca", 2027, 7, 1, 0 },
        // Egypt's summer time from the last Friday of April (24/04/2026, 28/04/2028).
        { "Africa/Cairo", 2026, 4, 24, 60 },
        // Sydney's summer time ends on the first Sunday of April (05/04/2026, 02/04/2028).
        { "Australia/Sydney", 2026, 4, 4, 60 },
        { "Asia/Bahrain", 2026, 3, 28, 0 },
        // A zone the tz database does not know, and no zone at all: the file as it stands.
        { "Mars/Olympus_Mons", 2026, 3, 28, 0 },
        { "", 2026, 3, 28, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2-%3-%4").arg(QLatin1String(c.zone)).arg(c.year).arg(c.month).arg(c.day).toStdString());
        EXPECT_EQ(CityClock(QByteArray(c.zone), c.year).shiftMinutes(c.month, c.day), c.shift);
    }
    // A common year has no 29 February: its line is read on the clock of 28 February.
    const CityClock sydney2026(QByteArrayLiteral("Australia/Sydney"), 2026);
    EXPECT_EQ(sydney2026.shiftMinutes(2, 29), sydney2026.shiftMinutes(2, 28));
}

TEST(CityClock, MovedTimesWrapRoundTheDialOfTheirClock)
{
    const struct {
        const char* record;
        int hours;
        const char* moved;
    } cases[] = {
        // An hour later (30 October), on the 12-hour clock without AM/PM: noon and the half past twelve.
        { "05:12  06:25  11:41  05:12 30/10", 12, "06:12  07:25  12:41  06:12 30/10" },
        { "12:30  12:59  12:00  11:59 30/10", 12, "01:30  01:59  01:00  12:59 30/10" },
        // An hour earlier (27 March).
        { "06:01  07:00  01:05  12:10 27/03", 12, "05:01  06:00  12:05  11:10 27/03" },
        // The 24-hour clock wraps at midnight.
        { "23:30  05:00  12:20  18:45 30/10", 24, "00:30  06:00  13:20  19:45 30/10" },
        { "00:10  06:00  13:00  19:00 27/03", 24, "23:10  05:00  12:00  18:00 27/03" },
        // Text after the key stays as it is.
        { "05:12  06:25  11:41  05:12 30/10 note", 12, "06:12  07:25  12:41  06:12 30/10 note" },
        // A day without a change, and records the clock cannot read, are left alone.
        { "05:12  06:25  11:41  05:12 01/07", 12, "05:12  06:25  11:41  05:12 01/07" },
        { "04:01 30/10", 12, "04:01 30/10" },
        { "05:12  06:25  11:41  05:12 ", 12, "05:12  06:25  11:41  05:12 " },
        { "05:12  06:25  11:41  05:12 31/02", 12, "05:12  06:25  11:41  05:12 31/02" },
        { "05:12 06:25  11:41  05:12  30/10", 12, "05:12 06:25  11:41  05:12  30/10" },
        { "25:12  06:25  11:41  05:12 30/10", 24, "25:12  06:25  11:41  05:12 30/10" },
        { "", 12, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(paris2027().moved(QString::fromLatin1(c.record), c.hours), QString::fromLatin1(c.moved));
    }
}

TEST(CityClock, TheClockOfTheRecordsIsReadFromTheirHours)
{
    const struct {
        QStringList records;
        int hours;
    } cases[] = {
        { { QStringLiteral("05:12  06:25  11:41  05:12 01/01"), QStringLiteral("04:54  06:01  12:50  12:53 29/02") }, 12 },
        { { QStringLiteral("05:12  06:25  11:41  05:12 01/01"), QStringLiteral("04:54  06:01  11:50  17:53 29/02") }, 24 },
        { { QStringLiteral("00:12  03:25  13:41  00:12 21/06") }, 24 },
        // A record that is no row of times says nothing about the clock.
        { { QStringLiteral("05:12  06:25  11:41  05:12 01/01"), QStringLiteral("17:00 01/02") }, 12 },
        { {}, 12 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CityClock::hoursOf(c.records), c.hours) << c.records.join(u'|').toStdString();

    // The list form moves each record on the clock read from them all.
    const QStringList records = { QStringLiteral("23:30  05:00  12:20  18:45 30/10"), QStringLiteral("04:01 30/10") };
    EXPECT_EQ(paris2027().moved(records),
              (QStringList { QStringLiteral("00:30  06:00  13:20  19:45 30/10"), QStringLiteral("04:01 30/10") }));
}

TEST(CityClock, EveryCityOfTheChooserHasAZoneTheSystemKnows)
{
    for (const QString& city : occasions::CountryList()) {
        const QByteArray zone = occasions::cityZone(city);
        EXPECT_TRUE(!zone.isEmpty() && QTimeZone(zone).isValid()) << city.toStdString() << " " << zone.toStdString();
    }
    EXPECT_EQ(occasions::cityZone(QStringLiteral("FRANCE-Paris")), QByteArrayLiteral("Europe/Paris"));
    // A name that is part of a city's name, as a stored setting may hold, has no zone.
    EXPECT_TRUE(occasions::cityZone(QStringLiteral("Paris")).isEmpty());
}
