#include "StripFixture.h"

#include <QSignalSpy>

#include <cstdio>

#include "ZoneDatabase.h"

TEST_F(StripTest, VbFindSelectsEveryMatchAndLeavesTheLast)
{
    tk::ListBox list;
    list.AddItems({ QStringLiteral("OMAN-Muscat"), QStringLiteral("OMAN-Salala"), QStringLiteral("QATAR-Doha") });
    QSignalSpy clicks(&list, &tk::ListBox::Click);
    frmDate f;
    QString word = QStringLiteral("Oman");
    short start = 0;
    EXPECT_TRUE(f.vbFind(word, &list, start));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(word, QStringLiteral("oman"));
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(clicks.count(), 2);

    struct Case {
        const char* word;
        short start;
        bool found;
        short after;
    } cases[] = { { "", -5, false, 0 }, { "doha", -5, true, 3 }, { "kuwait", 1, false, 1 }, { "oman", 2, false, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        QString w = QString::fromLatin1(c.word);
        short s = c.start;
        EXPECT_EQ(f.vbFind(w, &list, s), c.found);
        EXPECT_EQ(s, c.after);
    }
}

TEST_F(StripTest, RecordIsTheTextAfterTheLastBackslashThenTheLastDot)
{
    struct Case {
        const char* line;
        const char* record;
    } cases[] = {
        { "BAHRAIN-Manama.05:12  06:25  11:41  05:12 01/01", "05:12  06:25  11:41  05:12 01/01" },
        { "BAHRAIN-Manama 05:12  06:25", "" },
        { "a.b\\c.d", "d" },
        { "a.b\\cd", "" },
        { "x\\y.z.w", "w" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmDate::ExtractExtension(QString::fromLatin1(c.line)), QString::fromLatin1(c.record)) << c.line;
}

TEST_F(StripTest, TodaysTimesReachTheStripThroughTheHiddenChain)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama"), QStringLiteral("USA-Miami") });
    ASSERT_TRUE(start());
    EXPECT_EQ(strip->List1->ListCount(), 366);
    EXPECT_EQ(strip->windowTitle(), QStringLiteral("366"));
    strip->Timer1_Timer();
    EXPECT_TRUE(strip->Timer3->Enabled());
    strip->Timer3_Timer();
    EXPECT_EQ(strip->lblWaqt->Caption(), QStringLiteral("12:13  06:25  11:41  05:12 "));
    EXPECT_FALSE(strip->Timer3->Enabled());

    // Applying a city reloads at once and stores it, even when it is the one shown.
    strip->comCountry->setCurrentIndex(strip->comCountry->findText(QStringLiteral("USA-Miami")));
    strip->cmdApply_Click();
    EXPECT_EQ(read("MyCountry"), QStringLiteral("USA-Miami"));
    EXPECT_TRUE(strip->List1->List(0).startsWith(QStringLiteral("USA-Miami.")));
    RegEdit::DeleteSetting(setting("MyCountry"));
    strip->cmdApply_Click();
    EXPECT_EQ(read("MyCountry"), QStringLiteral("USA-Miami"));
}

TEST_F(StripTest, StoredCityOtherThanTheDefaultLoadsAtStepFour)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama"), QStringLiteral("USA-Miami") });
    write("MyCountry", QStringLiteral("USA-Miami"));
    ASSERT_TRUE(start());
    EXPECT_EQ(strip->txtCountry->Text(), QStringLiteral("USA-Miami"));
    EXPECT_EQ(strip->List1->ListCount(), 366);
    EXPECT_TRUE(strip->Timer3->Enabled());
    // A stored name that is no list name is used as it reads: the lines that contain it.
    strip.reset();
    write("MyCountry", QStringLiteral("Miami"));
    ASSERT_TRUE(start());
    EXPECT_EQ(strip->List1->ListCount(), 366);
    write("MyCountry", QStringLiteral("Atlantis"));
    ASSERT_TRUE(start());
    EXPECT_EQ(strip->List1->ListCount(), 0);
    EXPECT_EQ(strip->windowTitle(), QStringLiteral("0"));
}

TEST_F(StripTest, OddLinesNeitherCrashNorShowWrongTimes)
{
    QByteArray bytes;
    bytes += "BAHRAIN-Manama 01:01  01:01  01:01  01:01 13/12\r\n";          // no "." : an empty record
    bytes += "bahrain-manama.09:09  09:09  09:09  09:09 13/12\r\n";          // other capitals: not this city's
    bytes += "BAHRAIN-Manama.04:01 13/12\r\n";                               // shorter than 27: shown whole
    bytes += "BAHRAIN-Manama.\xfe\xff\x81\x8d 01/01\r\n";                      // bytes of the upper half
    bytes += "BAHRAIN-Manama." + QByteArray(200000, 'x') + " 02/01\r\n";     // a very long line
    bytes += "BAHRAIN-Manama\\";                                              // no line end at the end
    writeRaw(bytes);
    ASSERT_TRUE(start());
    EXPECT_EQ(strip->List1->ListCount(), 5);
    EXPECT_EQ(strip->listWaqt->List(0), QString());
    strip->Timer1_Timer();
    strip->Timer3_Timer();
    EXPECT_EQ(strip->lblWaqt->Caption(), QStringLiteral("04:01 13/12"));
    EXPECT_EQ(strip->listWaqt->ListIndex(), 1);
}

TEST_F(StripTest, DayWithoutARowKeepsTheTimesShown)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    strip->Timer1_Timer();
    strip->Timer3_Timer();
    const QString shown = strip->lblWaqt->Caption();
    strip->lblDateE2->setCaption(QStringLiteral("31/02"));
    strip->Timer3_Timer();
    EXPECT_EQ(strip->listWaqt->ListIndex(), -1);
    EXPECT_EQ(strip->lblWaqt->Caption(), shown);
}

TEST_F(StripTest, CityLinesAreMatchedAndReadInTheCodePage)
{
    const QString arabicCity = QStringLiteral("السعودية-مكة");
    QByteArray bytes;
    bytes += "BAHRAIN-Manama.04:14  05:36  11:27  05:27 13/12 " + platform::encode1256(QStringLiteral("المنامة")) + "\r\n";
    bytes += platform::encode1256(arabicCity) + ".05:00  06:00  12:00  06:00 13/12\r\n";
    bytes += "QATAR-Doha.05:01  06:01  12:01  06:01 13/12\r\n";
    writeRaw(bytes);
    ASSERT_TRUE(start());
    ASSERT_EQ(strip->List1->ListCount(), 1);
    EXPECT_EQ(strip->List1->List(0), QStringLiteral("BAHRAIN-Manama.04:14  05:36  11:27  05:27 13/12 المنامة"));

    // A name in the upper half of the code page is matched on its bytes in the code page.
    strip->txtCountry->setText(arabicCity);
    ASSERT_EQ(strip->List1->ListCount(), 1);
    EXPECT_EQ(strip->List1->List(0), arabicCity + QStringLiteral(".05:00  06:00  12:00  06:00 13/12"));
    EXPECT_EQ(strip->listWaqt->List(0), QStringLiteral("05:00  06:00  12:00  06:00 13/12"));
}

TEST_F(StripTest, AnEmptyTimesFileStartsWithNoRows)
{
    writeRaw(QByteArray());
    ASSERT_TRUE(start());
    EXPECT_EQ(strip->List1->ListCount(), 0);
    EXPECT_EQ(strip->windowTitle(), QStringLiteral("0"));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(StripTest, AStripLeftRunningTakesEachNewDaysClockFromTheDatabaseAsItIsThen)
{
    // The system's tz database is updated under a running strip: Casablanca's file is replaced by one
    // that leaves UTC+1 for UTC+0 on 20 September. The file's lines of the city are on UTC+0.
    testsupport::ZoneDatabase installed("Zone Africa/Casablanca 1:00 - +01\n");
    testsupport::ZoneDatabase update("Zone Africa/Casablanca 1:00 - +01 2026 Sep 20\n"
                                     "                       0:00 - +00\n");
    ASSERT_TRUE(installed.ok()) << installed.errors().constData();
    ASSERT_TRUE(update.ok()) << update.errors().constData();
    installed.use();
    writeCountryFile({ QStringLiteral("MOROCCO-Casablanca") });
    write("MyCountry", QStringLiteral("MOROCCO-Casablanca"));
    const struct {
        int month, day;
        bool updated;
        const char* shown;
    } days[] = {
        { 9, 18, false, "10:18  07:25  12:41  06:12 " },
        // The update comes during the day: the day's times stay until the next day's are looked up.
        { 9, 19, true, "10:19  07:25  12:41  06:12 " },
        { 9, 20, true, "09:20  06:25  11:41  05:12 " },
        { 9, 21, true, "09:21  06:25  11:41  05:12 " },
    };
    bool updated = false;
    for (const auto& d : days) {
        SCOPED_TRACE(d.day);
        platform::Clock::setFixed(QDateTime(QDate(2026, d.month, d.day), QTime(0, 0, 1)));
        if (!strip) {
            ASSERT_TRUE(start());
        }
        strip->Timer1_Timer();
        strip->Timer3_Timer();
        EXPECT_EQ(strip->lblWaqt->Caption(), QLatin1String(d.shown));
        if (d.updated && !updated) {
            // As a package update does: the new file is renamed over the old one.
            ASSERT_EQ(std::rename(QFile::encodeName(update.path() + "/Africa/Casablanca").constData(),
                                  QFile::encodeName(installed.path() + "/Africa/Casablanca").constData()),
                      0);
            updated = true;
        }
    }
}
