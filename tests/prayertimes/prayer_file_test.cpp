// The prayer-time file the build puts beside the program, read as the strip and the
// monthly tables read it.

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <string_view>

#include "PrayerFileSupport.h"
#include "TestSupport.h"
#include "occasions/CountryList.h"

using namespace prayerfile;

namespace {

class PrayerFile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_bytes = new QByteArray(testsupport::readBytes(testsupport::binDir() + "/txtCountry.txt"));
        s_lines = new QList<QByteArray>(splitLines(*s_bytes));
    }
    static void TearDownTestSuite()
    {
        delete s_bytes;
        delete s_lines;
    }
    static QByteArray* s_bytes;
    static QList<QByteArray>* s_lines;
};

QByteArray* PrayerFile::s_bytes = nullptr;
QList<QByteArray>* PrayerFile::s_lines = nullptr;

TEST_F(PrayerFile, IsPlainAsciiWithCrLfLineEnds)
{
    ASSERT_FALSE(s_bytes->isEmpty()) << "txtCountry.txt missing beside the program";
    ASSERT_TRUE(s_bytes->endsWith("\r\n"));
    for (qsizetype i = 0; i < s_bytes->size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s_bytes->at(i));
        if (c == '\n') {
            ASSERT_GT(i, 0);
            ASSERT_EQ(s_bytes->at(i - 1), '\r') << "bare LF at byte " << i;
        } else if (c == '\r') {
            ASSERT_LT(i + 1, s_bytes->size());
            ASSERT_EQ(s_bytes->at(i + 1), '\n') << "bare CR at byte " << i;
        } else {
            ASSERT_TRUE(c >= 0x20 && c <= 0x7e) << "byte " << int(c) << " at " << i;
        }
    }
}

TEST_F(PrayerFile, EveryCityHas366LinesInCalendarOrder)
{
    const QStringList names = cityNames();
    const QStringList keys = dayKeys();
    ASSERT_EQ(names.size(), 301);
    ASSERT_EQ(keys.size(), 366);
    ASSERT_EQ(s_lines->size(), names.size() * keys.size());

    // Twelve-hour clock: hours 01 to 12, no AM/PM.
    static const QRegularExpression times(
        "^(?:(?:0[1-9]|1[0-2]):[0-5][0-9]  ){3}(?:0[1-9]|1[0-2]):[0-5][0-9] $");
    for (int c = 0; c < names.size(); ++c) {
        const QByteArray prefix = names[c].toLatin1() + '.';
        for (int d = 0; d < keys.size(); ++d) {
            const QByteArray& line = s_lines->at(c * keys.size() + d);
            ASSERT_TRUE(line.startsWith(prefix)) << line.constData() << " where " << prefix.constData() << " belongs";
            ASSERT_EQ(line.count('.'), 1) << line.constData();
            ASSERT_FALSE(line.contains('\\')) << line.constData();
            const QByteArray record = line.mid(prefix.size());
            ASSERT_EQ(record.size(), 27 + 5) << line.constData();
            ASSERT_TRUE(times.match(QString::fromLatin1(record.left(27))).hasMatch()) << line.constData();
            ASSERT_EQ(QString::fromLatin1(record.mid(27)), keys[d]) << line.constData();
        }
    }
}

TEST_F(PrayerFile, HoldsTheCitiesOfTheChooserInItsOrder)
{
    EXPECT_EQ(cityNames(), occasions::CountryList());
}

TEST_F(PrayerFile, EachNameSelectsExactlyItsOwnLines)
{
    // The strip loads a city as every line that contains its name anywhere, and the
    // monthly tables cut each line at the name's length; both need these 366 lines only.
    const std::string_view text(s_bytes->constData(), static_cast<std::size_t>(s_bytes->size()));
    for (const QString& name : cityNames()) {
        const std::string key = name.toStdString();
        int hits = 0;
        for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
            ++hits;
            ASSERT_TRUE(at == 0 || text[at - 1] == '\n') << key << " inside another line";
            ASSERT_EQ(text[at + key.size()], '.') << key << " is part of a longer name";
        }
        EXPECT_EQ(hits, 366) << key;
    }
}

TEST_F(PrayerFile, HoldsTheKnownTimesOfManamaOnTheTwelveHourClock)
{
    EXPECT_TRUE(s_lines->contains("BAHRAIN-Manama.05:12  06:25  11:41  05:13 01/01"));
    EXPECT_TRUE(s_lines->contains("BAHRAIN-Manama.04:54  06:01  11:50  05:53 29/02"));
}

} // namespace
