// The generator of the prayer-time file, run as the build runs it.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

#include "PrayerFileSupport.h"
#include "TestSupport.h"
#include "ZoneDatabase.h"

using namespace prayerfile;

namespace {

const char* const kHeader = "name,lat,lon,zone,file_offset,source,note\n";

// The whole table on the 24-hour clock, computed once by the build for the tests that read it.
class Generator24 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString file = testsupport::binDir() + "/../test-data/txtCountry24.txt";
        s_lines = new QList<QByteArray>(splitLines(testsupport::readBytes(file)));
        ASSERT_FALSE(s_lines->isEmpty()) << qPrintable(file);
    }
    static void TearDownTestSuite() { delete s_lines; }
    static QByteArray record(const QByteArray& name, const QString& key)
    {
        for (const QByteArray& r : recordsOf(*s_lines, name))
            if (r.endsWith(key.toLatin1()))
                return r;
        return {};
    }
    static QList<QByteArray>* s_lines;
};

QList<QByteArray>* Generator24::s_lines = nullptr;

struct KnownLine {
    const char* line;
};

TEST_F(Generator24, GivesTheKnownGoodLines)
{
    const KnownLine known[] = {
        {"BAHRAIN-Manama.05:12  06:25  11:41  17:13 01/01"},
        {"BAHRAIN-Manama.04:54  06:01  11:50  17:53 29/02"},
        {"IRAN-Tehran.05:53  07:14  12:08  17:19 01/01"},
        {"UNITED KINGDOM-London.01:01  04:01  12:06  20:38 15/07"},
        // across the date line: the sun of the city's own date, not of the UT date of that number
        {"SAMOA-Apia.04:52  06:02  12:30  19:12 01/01"},
        {"TOKELAU-Nukunono.05:03  06:11  12:31  19:04 01/01"},
        {"TONGA-Tongatapu.04:48  06:02  12:44  19:41 01/01"},
        {"WALLIS FUTUNA-Matautu.04:11  05:21  11:48  18:29 01/01"},
    };
    for (const KnownLine& k : known)
        EXPECT_TRUE(s_lines->contains(QByteArray(k.line))) << k.line;
}

TEST_F(Generator24, TimesFollowEachOtherThroughTheDay)
{
    ASSERT_EQ(s_lines->size(), 301 * 366);
    for (const QByteArray& line : *s_lines) {
        const QByteArray rec = line.mid(line.indexOf('.') + 1);
        const int sunrise = minutesAt(rec, 1), noon = minutesAt(rec, 2);
        // Where dawn and the sunset prayer are held at the middle of the night, they
        // may fall before or after midnight (Bouvet Island in January, Reykjavik in June).
        const int dawnBeforeSunrise = (sunrise - minutesAt(rec, 0) + 1440) % 1440;
        const int maghribAfterNoon = (minutesAt(rec, 3) - noon + 1440) % 1440;
        ASSERT_GT(dawnBeforeSunrise, 0) << line.constData();
        ASSERT_LE(dawnBeforeSunrise, 12 * 60) << line.constData();
        ASSERT_LT(sunrise, noon) << line.constData();
        ASSERT_GT(maghribAfterNoon, 0) << line.constData();
        ASSERT_LE(maghribAfterNoon, 12 * 60 + 3) << line.constData();
    }
}

TEST_F(Generator24, LondonIsOnItsFixedOffsetAllYear)
{
    // London's lines are on UTC+0, its offset in the city table, summer and winter alike: the sun
    // crosses the meridian at Greenwich between 11:44 and 12:15 UT all year.
    const QList<QByteArray> records = recordsOf(*s_lines, "UNITED KINGDOM-London");
    ASSERT_EQ(records.size(), 366);
    for (const QByteArray& rec : records) {
        const int noon = minutesAt(rec, 2);
        EXPECT_TRUE(noon >= 11 * 60 + 44 && noon < 12 * 60 + 16) << rec.constData();
    }
}

int circularGap(int a, int b)
{
    const int d = std::abs(a - b) % 1440;
    return std::min(d, 1440 - d);
}

TEST_F(Generator24, ReykjavikInJuneHoldsDawnAndSunsetPrayerAtTheMiddleOfTheNight)
{
    // In June the sun at Reykjavik sinks neither 16 nor 4 degrees: both times are the
    // middle of the night, half a day from noon, and so show the same clock time.
    for (int day = 10; day <= 30; ++day) {
        const QByteArray rec = record("ICELAND-Reykjavik", QString("%1/06").arg(day));
        ASSERT_FALSE(rec.isEmpty());
        const int noon = minutesAt(rec, 2);
        EXPECT_LE(circularGap(minutesAt(rec, 0), noon + 720), 2) << rec.constData();
        EXPECT_LE(circularGap(minutesAt(rec, 3), noon + 720), 2) << rec.constData();
        EXPECT_LE(circularGap(minutesAt(rec, 0), minutesAt(rec, 3)), 1) << rec.constData();
    }
    // In March both depressions are reached, long before sunrise and after sunset.
    const QByteArray march = record("ICELAND-Reykjavik", "15/03");
    EXPECT_GT(minutesAt(march, 1) - minutesAt(march, 0), 60) << march.constData();
    EXPECT_GT(circularGap(minutesAt(march, 0), minutesAt(march, 2) + 720), 2 * 60) << march.constData();
}

TEST_F(Generator24, LondonAtMidsummerHoldsOnlyDawnAtTheMiddleOfTheNight)
{
    // At 51.5 degrees north the sun stays above -16 in late June but goes below -4.
    const QByteArray rec = record("UNITED KINGDOM-London", "21/06");
    const int noon = minutesAt(rec, 2);
    EXPECT_LE(circularGap(minutesAt(rec, 0), noon + 720), 2) << rec.constData();
    EXPECT_GT(circularGap(minutesAt(rec, 3), noon + 720), 2 * 60) << rec.constData();
}

TEST_F(Generator24, SouthPoleTakesTheWholeDayAtTheFallbackLatitude)
{
    // The pole sees no sunrise or sunset, so each day is that of 48.5 degrees south
    // on the same meridian and clock.
    QTemporaryDir dir;
    const QString cities = dir.path() + "/cities.csv";
    testsupport::writeBytes(cities, QByteArray(kHeader) + "TEST-Fallback,-48.5,180.0,Antarctica/McMurdo,+12:00,test,\n");
    const QString out = dir.path() + "/out.txt";
    const RunResult r = runGenerator({"--cities", cities, "--output", out, "--clock", "24"});
    ASSERT_EQ(r.exitCode, 0) << r.stdErr.constData();
    const QList<QByteArray> fallback = recordsOf(splitLines(testsupport::readBytes(out)), "TEST-Fallback");
    const QList<QByteArray> pole = recordsOf(*s_lines, "ANTARCTICA-South Pole");
    ASSERT_EQ(fallback.size(), 366);
    ASSERT_EQ(pole.size(), 366);
    int checked = 0;
    for (int i = 0; i < 366; ++i) {
        if (pole[i].endsWith("/06") || pole[i].endsWith("/12")) {
            EXPECT_EQ(pole[i], fallback[i]);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 61);
    // A June day there is short: New Zealand winter time, noon near 12:00.
    const QByteArray june = record("ANTARCTICA-South Pole", "21/06");
    EXPECT_NEAR(minutesAt(june, 2), 12 * 60, 15) << june.constData();
    EXPECT_GT(minutesAt(june, 1), 7 * 60) << june.constData();
}

// One run on a fixture table.
struct Fixture {
    QTemporaryDir dir;
    QString cities() const { return dir.path() + "/cities.csv"; }
    QString output() const { return dir.path() + "/txtCountry.txt"; }
    void writeCities(const QByteArray& rows) { testsupport::writeBytes(cities(), QByteArray(kHeader) + rows); }
    QList<QByteArray> run(const QStringList& extra)
    {
        const RunResult r = runGenerator(QStringList{"--cities", cities(), "--output", output()} + extra);
        EXPECT_EQ(r.exitCode, 0) << r.stdErr.constData();
        return splitLines(testsupport::readBytes(output()));
    }
};

TEST(Generator, OtherAnglesMoveOnlyDawnAndTheSunsetPrayer)
{
    Fixture f;
    f.writeCities("IRAN-Tehran,35.6719,51.4243,Asia/Tehran,+03:30,city-timezones,\n");
    const QList<QByteArray> jafari = f.run({"--clock", "24"});
    const QList<QByteArray> tehran = f.run({"--clock", "24", "--dawn-angle", "17.7", "--maghrib-angle", "4.5"});
    ASSERT_EQ(jafari.size(), 366);
    ASSERT_EQ(tehran.size(), 366);
    for (int i = 0; i < 366; ++i) {
        const QByteArray a = jafari[i].mid(12), b = tehran[i].mid(12);
        EXPECT_GE(minutesAt(a, 0) - minutesAt(b, 0), 5) << a.constData() << " / " << b.constData();
        EXPECT_EQ(a.mid(7, 14), b.mid(7, 14)) << "sunrise and noon stay";
        EXPECT_GE(minutesAt(b, 3) - minutesAt(a, 3), 1) << a.constData() << " / " << b.constData();
    }
}

TEST(Generator, EveryLineIsOnTheCitysFixedOffsetWhateverTheTzDatabase)
{
    // Two cities under one sun, one table offset an hour apart: every time of the second is the first's
    // an hour later, on every day. Under tz databases of the test's own, one that puts the cities' zone
    // on UTC+5 and one with summer time, the file is the same to the byte.
    Fixture f;
    f.writeCities("FRANCE-Paris,48.8566,2.3522,Europe/Paris,+01:00,city-timezones,\n"
                  "TEST-Two,48.8566,2.3522,Europe/Paris,+02:00,test,\n");
    const QList<QByteArray> lines = f.run({"--clock", "24"});
    const QList<QByteArray> paris = recordsOf(lines, "FRANCE-Paris");
    const QList<QByteArray> two = recordsOf(lines, "TEST-Two");
    ASSERT_EQ(paris.size(), 366);
    ASSERT_EQ(two.size(), 366);
    for (int i = 0; i < 366; ++i) {
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ((minutesAt(paris[i], k) + 60) % 1440, minutesAt(two[i], k)) << paris[i].constData() << " / " << two[i].constData();
        // The sun crosses the meridian of Paris between 11:33 and 12:06 UT all year.
        EXPECT_TRUE(minutesAt(paris[i], 2) >= 12 * 60 + 32 && minutesAt(paris[i], 2) <= 13 * 60 + 7) << paris[i].constData();
    }
    const QByteArray file = testsupport::readBytes(f.output());
    testsupport::ZoneDatabase fixed("Zone Europe/Paris 5:00 - +05\n");
    testsupport::ZoneDatabase summer("Rule S 2000 max - Mar lastSun 1:00u 1:00 S\n"
                                     "Rule S 2000 max - Oct lastSun 1:00u 0 -\n"
                                     "Zone Europe/Paris 1:00 S +01/+02\n");
    for (testsupport::ZoneDatabase* zones : { &fixed, &summer }) {
        ASSERT_TRUE(zones->ok()) << zones->errors().constData();
        zones->use();
        f.run({"--clock", "24"});
        zones->stopUsing();
        EXPECT_TRUE(testsupport::readBytes(f.output()) == file) << qPrintable(zones->path());
    }
}

TEST(Generator, TwelveHourClockFoldsTheAfternoon)
{
    Fixture f;
    f.writeCities("BAHRAIN-Manama,26.2361,50.5831,Asia/Bahrain,+03:00,city-timezones,\n");
    const QList<QByteArray> twelve = f.run({});
    ASSERT_EQ(twelve.size(), 366);
    EXPECT_EQ(twelve.first(), QByteArray("BAHRAIN-Manama.05:12  06:25  11:41  05:13 01/01"));
}

struct BadCase {
    const char* what;
    QByteArray rows;
    const char* message; // part of the error text
};

TEST(Generator, RefusesABadCityTableAndWritesNothing)
{
    const BadCase cases[] = {
        {"latitude not a number", "A-B,north,1,Etc/UTC,+00:00,x,\n", "latitude"},
        {"latitude out of range", "A-B,91,1,Etc/UTC,+00:00,x,\n", "latitude"},
        {"longitude missing", "A-B,10,,Etc/UTC,+00:00,x,\n", "longitude"},
        {"too few fields", "A-B,10,20\n", "fields"},
        {"unbalanced quotes", "A-B,10,20,Etc/UTC,+00:00,x,\"open\n", "quotes"},
        {"dot in the name", "A-B.C,10,20,Etc/UTC,+00:00,x,\n", "\".\""},
        {"name inside another", "OMAN-Muscat,10,20,Etc/UTC,+00:00,x,\nOMAN-Muscat East,11,20,Etc/UTC,+00:00,x,\n", "inside"},
        {"name twice", "A-B,10,20,Etc/UTC,+00:00,x,\nA-B,11,20,Etc/UTC,+00:00,x,\n", "twice"},
        {"zone as a path", "A-B,10,20,../../../etc/passwd,+00:00,x,\n", "not a zone name"},
        {"zone as an absolute path", "A-B,10,20,/usr/share/zoneinfo/UTC,+00:00,x,\n", "not a zone name"},
        {"no file offset", "A-B,10,20,Etc/UTC,,x,\n", "file offset"},
        {"file offset without minutes", "A-B,10,20,Etc/UTC,+01,x,\n", "file offset"},
        {"file offset without sign", "A-B,10,20,Etc/UTC,01:00,x,\n", "file offset"},
        {"file offset beyond 14 hours", "A-B,10,20,Etc/UTC,+14:30,x,\n", "file offset"},
        {"no file offset column", "A-B,10,20,Etc/UTC,x\n", "fields"},
    };
    for (const BadCase& c : cases) {
        Fixture f;
        f.writeCities("GOOD-City,1,2,Etc/UTC,+00:00,x,\n" + c.rows);
        const RunResult r = runGenerator({"--cities", f.cities(), "--output", f.output()});
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_NE(r.exitCode, -1) << c.what << ": crashed or hung";
        EXPECT_TRUE(r.stdErr.contains(c.message)) << c.what << ": " << r.stdErr.constData();
        EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"cities.csv"}) << c.what;
    }
}

TEST(Generator, AFailedRunLeavesTheOldFileAsItWas)
{
    Fixture f;
    f.writeCities("A-B,10,20,Etc/UTC,+1:00,x,\n");
    testsupport::writeBytes(f.output(), "old file\r\n");
    const RunResult r = runGenerator({"--cities", f.cities(), "--output", f.output()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(testsupport::readBytes(f.output()), QByteArray("old file\r\n"));
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(Generator, UnwritableOutputFailsWithoutLeavingAFile)
{
    Fixture f;
    f.writeCities("A-B,10,20,Etc/UTC,+00:00,x,\n");
    // A path below a plain file cannot be created, not even by root.
    testsupport::writeBytes(f.dir.path() + "/plain", "x");
    const QStringList targets = {f.dir.path() + "/plain/txtCountry.txt", f.dir.path() + "/missing/txtCountry.txt"};
    for (const QString& target : targets) {
        const RunResult r = runGenerator({"--cities", f.cities(), "--output", target});
        EXPECT_NE(r.exitCode, 0) << target.toStdString();
        EXPECT_NE(r.exitCode, -1) << target.toStdString();
        EXPECT_TRUE(r.stdErr.contains("txtCountry.txt")) << r.stdErr.constData();
    }
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"cities.csv", "plain"}));
}

TEST(Generator, OutputThatIsAFolderIsLeftAlone)
{
    Fixture f;
    f.writeCities("A-B,10,20,Etc/UTC,+00:00,x,\n");
    QDir(f.dir.path()).mkdir("out");
    const RunResult r = runGenerator({"--cities", f.cities(), "--output", f.dir.path() + "/out"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.exitCode, -1);
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"cities.csv", "out"}));
}

TEST(Generator, RefusesBadOptions)
{
    Fixture f;
    f.writeCities("A-B,10,20,Etc/UTC,+00:00,x,\n");
    const QStringList bad[] = {
        {"--clock", "13"},
        {"--dawn-angle", "abc"},
        {"--dawn-angle", "-3"},
        {"--maghrib-angle", "45"},
        {"--zone-years", "2052-2025"},
        {"--zone-years", "2025"},
        {"--colour", "blue"},
        {"--clock"},
    };
    for (const QStringList& extra : bad) {
        const RunResult r = runGenerator(QStringList{"--cities", f.cities(), "--output", f.output()} + extra);
        EXPECT_NE(r.exitCode, 0) << extra.join(' ').toStdString();
        EXPECT_NE(r.exitCode, -1) << extra.join(' ').toStdString();
        EXPECT_FALSE(r.stdErr.isEmpty());
        EXPECT_FALSE(QFile::exists(f.output())) << extra.join(' ').toStdString();
    }
}

} // namespace
