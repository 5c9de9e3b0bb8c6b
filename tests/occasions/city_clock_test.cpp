// The file's times moved onto the real clock of a year, without any window. No case states the rules
// of a tz release: the expected clocks come from the installed database by glibc's mktime, or from
// zones of the test's own compiled with zic.
#include <gtest/gtest.h>

#include <QDate>
#include <QSet>

#include <optional>

#include "ZoneDatabase.h"
#include "occasions/CityClock.h"
#include "occasions/CountryList.h"
#include "platform/ZoneOffsets.h"

using occasions::CityClock;

namespace {

// Test/Plus2 stands on UTC+2 all year: the file offset chosen gives a clock that moves every day by
// the same amount.
const QByteArray kPlusTwo = "Zone Test/Plus2 2:00 - +02\n";

} // namespace

TEST(CityClock, ShiftsFollowTheInstalledDatabaseOnEveryDay)
{
    // Cities whose clocks change in the year, one that keeps it, and in 2038 the zones whose changes of
    // that year a reader of the zone's transitions lost.
    const struct {
        const char* city;
        int year;
    } cases[] = {
        { "FRANCE-Paris", 2026 },        { "FRANCE-Paris", 2027 },
        { "MOROCCO-Casablanca", 2026 },  { "MOROCCO-Rabat", 2027 },
        { "USA-New York", 2026 },        { "EGYPT-Cairo", 2026 },
        { "AUSTRALIA-Sydney", 2026 },    { "BAHRAIN-Manama", 2026 },
        { "CHILE-Santiago", 2038 },      { "GREENLAND-Kap Farvel", 2038 },
        { "NORFOLK ISLAND-Kingston", 2038 }, { "SAINT PIERRE MIQUELON-Saint Pierre", 2038 },
    };
    for (const auto& c : cases) {
        const std::optional<occasions::CityZone> city = occasions::cityZone(QLatin1String(c.city));
        ASSERT_TRUE(city) << c.city;
        const CityClock clock = CityClock::ofCity(QLatin1String(c.city), c.year);
        for (QDate d(c.year, 1, 1); d.year() == c.year; d = d.addDays(1)) {
            const int expected
                = (testsupport::noonOffsetByMktime(city->zone, d.year(), d.month(), d.day()) - city->fileOffset) / 60;
            ASSERT_EQ(clock.shiftMinutes(d.month(), d.day()), expected) << c.city << " " << qPrintable(d.toString(Qt::ISODate));
        }
    }
}

TEST(CityClock, TheFileOffsetIsTheCitysOwnAndAnUnknownZoneMovesNothing)
{
    testsupport::ZoneDatabase zones(kPlusTwo);
    ASSERT_TRUE(zones.ok()) << zones.errors().constData();
    zones.use();
    const struct {
        const char* zone;
        int fileOffset;
        int shift;
    } cases[] = {
        { "Test/Plus2", 3600, 60 },
        { "Test/Plus2", 7200, 0 },
        { "Test/Plus2", 5 * 3600 + 1800, -210 },
        { "Test/Plus2", -3600, 180 },
        // A zone the tz database does not know, no zone, and names that are paths: the file as it stands.
        { "Mars/Olympus_Mons", 3600, 0 },
        { "", 3600, 0 },
        { "../zoneinfo/Test/Plus2", 3600, 0 },
        { "/etc/passwd", 3600, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const CityClock clock(QByteArray(c.zone), c.fileOffset, 2026);
        const int days[][2] = { { 1, 1 }, { 3, 29 }, { 7, 1 }, { 12, 31 } };
        for (const auto& md : days)
            EXPECT_EQ(clock.shiftMinutes(md[0], md[1]), c.shift) << md[0] << "/" << md[1];
    }
    // A common year has no 29 February: its line is read on the clock of 28 February.
    testsupport::ZoneDatabase leap("Rule L 2026 only - Feb 28 0:00 1:00 S\n"
                                   "Rule L 2026 only - Mar 1 0:00 0 -\n"
                                   "Zone Test/Leap 0:00 L +00/+01\n");
    ASSERT_TRUE(leap.ok()) << leap.errors().constData();
    leap.use();
    const CityClock common(QByteArrayLiteral("Test/Leap"), 0, 2026);
    EXPECT_EQ(common.shiftMinutes(2, 28), 60);
    EXPECT_EQ(common.shiftMinutes(2, 29), 60);
    EXPECT_EQ(common.shiftMinutes(3, 1), 0);
}

TEST(CityClock, MovedTimesWrapRoundTheDialOfTheirClock)
{
    testsupport::ZoneDatabase zones(kPlusTwo);
    ASSERT_TRUE(zones.ok()) << zones.errors().constData();
    zones.use();
    const CityClock later(QByteArrayLiteral("Test/Plus2"), 3600, 2027);
    const CityClock earlier(QByteArrayLiteral("Test/Plus2"), 3 * 3600, 2027);
    const CityClock same(QByteArrayLiteral("Test/Plus2"), 2 * 3600, 2027);
    const struct {
        const CityClock& clock;
        const char* record;
        int hours;
        const char* moved;
    } cases[] = {
        // An hour later, on the 12-hour clock without AM/PM: noon and the half past twelve.
        { later, "05:12  06:25  11:41  05:12 30/10", 12, "06:12  07:25  12:41  06:12 30/10" },
        { later, "12:30  12:59  12:00  11:59 30/10", 12, "01:30  01:59  01:00  12:59 30/10" },
        // An hour earlier.
        { earlier, "06:01  07:00  01:05  12:10 27/03", 12, "05:01  06:00  12:05  11:10 27/03" },
        // The 24-hour clock wraps at midnight.
        { later, "23:30  05:00  12:20  18:45 30/10", 24, "00:30  06:00  13:20  19:45 30/10" },
        { earlier, "00:10  06:00  13:00  19:00 27/03", 24, "23:10  05:00  12:00  18:00 27/03" },
        // Text after the key stays as it is.
        { later, "05:12  06:25  11:41  05:12 30/10 note", 12, "06:12  07:25  12:41  06:12 30/10 note" },
        // A clock that moves nothing, and records the clock cannot read, are left alone.
        { same, "05:12  06:25  11:41  05:12 01/07", 12, "05:12  06:25  11:41  05:12 01/07" },
        { later, "04:01 30/10", 12, "04:01 30/10" },
        { later, "05:12  06:25  11:41  05:12 ", 12, "05:12  06:25  11:41  05:12 " },
        { later, "05:12  06:25  11:41  05:12 31/02", 12, "05:12  06:25  11:41  05:12 31/02" },
        { later, "05:12 06:25  11:41  05:12  30/10", 12, "05:12 06:25  11:41  05:12  30/10" },
        { later, "25:12  06:25  11:41  05:12 30/10", 24, "25:12  06:25  11:41  05:12 30/10" },
        { later, "", 12, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(c.clock.moved(QString::fromLatin1(c.record), c.hours), QString::fromLatin1(c.moved));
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
}

TEST(CityClock, ALineTakesTheClockOfTheCityItNames)
{
    const int year = 2026;
    occasions::LineClocks clocks(year);
    const struct {
        const char* line;
        const char* city; // whose clock the line takes; none when empty
    } cases[] = {
        { "FRANCE-Paris.05:12  06:25  11:41  05:12 01/07", "FRANCE-Paris" },
        { "MOROCCO-Casablanca.05:12  06:25  11:41  05:12 01/07", "MOROCCO-Casablanca" },
        { "FRANCE-Paris.05:12  06:25  11:41  05:12 02/07", "FRANCE-Paris" },
        { "USA-New York.05:12  06:25  11:41  05:12 01/07", "USA-New York" },
        { "ATLANTIS-Paris.05:12  06:25  11:41  05:12 01/07", "" },
        { "no city", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CityClock expected = *c.city ? CityClock::ofCity(QLatin1String(c.city), year) : CityClock();
        for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
            ASSERT_EQ(clocks.of(QLatin1String(c.line)).shiftMinutes(d.month(), d.day()), expected.shiftMinutes(d.month(), d.day()))
                << qPrintable(d.toString(Qt::ISODate));
    }
    EXPECT_EQ(occasions::cityOfLine(QStringLiteral("USA-New York.05:12 01/07")), QStringLiteral("USA-New York"));
    EXPECT_TRUE(occasions::cityOfLine(QStringLiteral("no city")).isEmpty());
}

TEST(CityClock, EveryCityOfTheChooserHasAZoneTheSystemKnows)
{
    for (const QString& city : occasions::CountryList()) {
        const std::optional<occasions::CityZone> zone = occasions::cityZone(city);
        ASSERT_TRUE(zone) << city.toStdString();
        EXPECT_FALSE(platform::dailyOffsets(zone->zone, 2026, 12).empty()) << city.toStdString() << " " << zone->zone.toStdString();
    }
    EXPECT_EQ(occasions::cityZone(QStringLiteral("FRANCE-Paris"))->zone, QByteArrayLiteral("Europe/Paris"));
    EXPECT_EQ(occasions::cityZone(QStringLiteral("FRANCE-Paris"))->fileOffset, 3600);
    EXPECT_EQ(occasions::cityZone(QStringLiteral("AFGHANISTAN-Kabul"))->fileOffset, 4 * 3600 + 1800);
    // A name that is part of a city's name is no city of the table: its lines name the city.
    EXPECT_FALSE(occasions::cityZone(QStringLiteral("Paris")));
}

namespace {

// The offsets read for the zone, each day of the year at noon, against glibc's mktime on the same
// database; the first day that differs, or none.
std::optional<QDate> firstDayOffGlibc(const QByteArray& zone, int year)
{
    return testsupport::firstDayOffMktime(platform::dailyOffsets(zone, year, 12), zone, year);
}

} // namespace

TEST(ZoneOffsets, EveryCitysZoneReadsAsGlibcReadsIt)
{
    // Years of listed changes, and years after the last one a zone file lists, read by its rule.
    QSet<QByteArray> zones;
    for (const QString& city : occasions::CountryList())
        zones.insert(occasions::cityZone(city)->zone);
    for (const QByteArray& zone : zones) {
        for (int year : { 2026, 2039 }) {
            const std::optional<QDate> off = firstDayOffGlibc(zone, year);
            EXPECT_FALSE(off) << zone.constData() << " " << qPrintable(off->toString(Qt::ISODate));
        }
    }
}

TEST(ZoneOffsets, TheRulesOfEveryShapeReadAsGlibcReadsThem)
{
    const struct {
        const char* zone;
        const char* source;
    } cases[] = {
        // Summer time in the north, changing at a UTC time.
        { "Test/North", "Rule E 1981 max - Mar lastSun 1:00u 1:00 S\nRule E 1996 max - Oct lastSun 1:00u 0 -\n"
                        "Zone Test/North 1:00 E CE%sT\n" },
        // In the south, the year's summer across its end, changing at a standard time.
        { "Test/South", "Rule A 2008 max - Apr Sun>=1 2:00s 0 S\nRule A 2008 max - Oct Sun>=1 2:00s 1:00 D\n"
                        "Zone Test/South 10:00 A AE%sT\n" },
        // A winter time behind the standard one.
        { "Test/Negative", "Rule D 1971 max - Oct lastSun 1:00u -1:00 GMT\nRule D 1972 max - Mar lastSun 1:00u 0 IST\n"
                           "Zone Test/Negative 1:00 D IST/GMT\n" },
        // Changes late on a Saturday, a half hour of summer time, a change at 24:00.
        { "Test/Saturday", "Rule G 2020 max - Mar lastSat 22:00 1:00 S\nRule G 2020 max - Oct lastSat 23:00 0 -\n"
                           "Zone Test/Saturday -2:00 G -02/-01\n" },
        { "Test/Half", "Rule H 2008 max - Apr Sun>=1 2:00 0 -\nRule H 2008 max - Oct Sun>=1 2:00 0:30 +11\n"
                       "Zone Test/Half 10:30 H +1030/+11\n" },
        { "Test/Midnight", "Rule M 2020 max - Mar Fri>=22 24:00 1:00 S\nRule M 2020 max - Oct Sat<=30 24:00 0 -\n"
                           "Zone Test/Midnight 2:00 M EE%sT\n" },
        // Summer time all year, as a rule that starts on 1 January and ends after 31 December.
        { "Test/Always", "Rule Y 2020 max - Jan 1 0:00 1:00 D\nRule Y 2020 max - Dec 31 24:00 0 S\n"
                         "Zone Test/Always 1:00 Y +01/+02\n" },
        // Rules that end: listed changes, then a fixed offset; a zone that moves in 2030.
        { "Test/Ends", "Rule R 2020 2031 - Apr 5 2:00 -1:00 -\nRule R 2020 2031 - May 10 2:00 0 -\n"
                       "Zone Test/Ends 1:00 R +01/+00\n" },
        { "Test/Moves", "Rule N 2000 max - Mar lastSun 2:00 1:00 S\nRule N 2000 max - Oct lastSun 3:00 0 -\n"
                        "Zone Test/Moves 1:00 N +01/+02 2030 Sep 20\n 0:00 - +00\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        testsupport::ZoneDatabase database(c.source);
        ASSERT_TRUE(database.ok()) << database.errors().constData();
        database.use();
        for (int year : { 2026, 2030, 2037, 2038, 2044 }) {
            const std::optional<QDate> off = firstDayOffGlibc(c.zone, year);
            EXPECT_FALSE(off) << qPrintable(off->toString(Qt::ISODate));
        }
    }
}
