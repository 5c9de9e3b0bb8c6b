// The occasion content against the figures it is built to: the reminder table's rows, keys and text
// forms, the occasion-day keys, and the layout and sizes of the twelve month lists.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <tuple>

#include "occasions/OccasionTables.h"
#include "platform/TextFile.h"

using occasions::DayOccasionEntry;
using occasions::OccasionTables;
using occasions::RowKind;

namespace {

// Every test reads the one shared instance, so no test can change the tables another test sees.
const OccasionTables& tables() { return OccasionTables::instance(); }

// Index 0 is month 1, so month m's heading sits at m - 1; the first test checks both the table row
// and monthHeading(m) against it.
const char* const kMonthHeadings[12] = {
    "مناسبات شهر محرم الحرام", "مناسبات شهر صفر", "مناسبات شهر ربيع الأول", "مناسبات شهر ربيع الثاني",
    "مناسبات شهر جمادى الأولى", "مناسبات شهر جمادى الثانية", "مناسبات شهر رجب", "مناسبات شهر شعبان",
    "مناسبات شهر رمضان", "مناسبات شهر شوال", "مناسبات شهر ذو القعدة", "مناسبات شهر ذو الحجة",
};

// Rows 13 to 74: key and form of the text (d day, e eve, 2 two lines).
const char* const kDayRows =
    "10 01 d, 25 01 d, 09 01 e, 24 01 e, 07 02 2, 17 02 d, 28 02 d, 06 02 2, 16 02 e, 27 02 e, 08 03 d, "
    "17 03 2, 07 03 e, 16 03 2, 08 04 d, 07 04 e, 13 05 d, 12 05 e, 20 06 d, 19 06 e, 29 06 e, 01 07 d, "
    "02 07 2, 03 07 d, 10 07 d, 13 07 d, 25 07 d, 09 07 e, 12 07 e, 24 07 e, 26 07 e, 27 07 d, 03 08 d, "
    "05 08 d, 15 08 d, 02 08 e, 04 08 e, 14 08 e, 15 09 d, 21 09 d, 14 09 e, 20 09 e, 25 10 d, 24 10 e, "
    "11 11 d, 29 11 d, 10 11 e, 28 11 e, 07 12 d, 06 12 e, 18 12 d, 17 12 e, 24 12 d, 23 12 e, 04 03 e, "
    "05 03 d, 09 04 e, 10 04 d, 12 06 e, 13 06 d, 14 07 e, 15 07 d";

// key has the table's "DD MM" form, and form is one of 'd', 'e' or '2' as listed in kDayRows.
struct DayRowSpec {
    QString key;
    char form;
};

// Each comma-separated item is seven characters: left(5) is the key and character 6 is the form,
// so "07 02 2" gives key "07 02" and form '2'. The string yields 62 specs, one per day row.
QList<DayRowSpec> dayRowSpecs()
{
    QList<DayRowSpec> out;
    for (const QString& item : QString::fromUtf8(kDayRows).split(QStringLiteral(", "))) {
        out.append({ item.left(5), item.at(6).toLatin1() });
    }
    return out;
}

QString dayHeading() { return QStringLiteral("مناسبات اليوم"); }

// The entry lines per month sum to 179, which SizesAndEntryCounts checks as a total.
const int kEntries[12] = { 20, 16, 22, 8, 7, 7, 18, 12, 25, 11, 12, 21 };
// QString lengths in UTF-16 units; the twelve sum to 26586, the total checked below.
const int kCharacters[12] = { 2655, 2417, 3478, 1042, 820, 964, 2393, 1573, 4127, 1829, 1230, 4058 };

// An entry line: description, 1-3 blanks, 4-211 periods, 0-3 blanks, the day (or "ليلة 4"), 0-3 blanks.
const QRegularExpression kEntry(QStringLiteral("^(\\S.*\\S)( {1,3})(\\.{4,211})( {0,3})(\\d{1,2}|ليلة 4)( {0,3})$"));

// separators always has one element fewer than entries for a well-formed month text.
struct ParsedMonth {
    QStringList entries;
    QStringList separators;
};

// Splits a month text into entry lines and the separator lines between them.
ParsedMonth parse(const QString& text)
{
    ParsedMonth m;
    // Lines must alternate entry, separator, entry, so even indexes are entries and odd indexes
    // are separators. "A\r\n \r\nB\r\n" splits into "A", " ", "B", "", and after removeLast gives
    // entries A and B with separator " ".
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();   // after the final CR LF
    for (int i = 0; i < lines.size(); ++i)
        (i % 2 == 0 ? m.entries : m.separators).append(lines.at(i));
    return m;
}

int dayOf(const QString& entry)
{
    // Group 5 of kEntry is either a one- or two-digit day or the eve form; the eve form counts as
    // day 4. A line that does not match captures nothing, and toInt gives 0, which the 1-to-30
    // range check rejects.
    const QRegularExpressionMatch m = kEntry.match(entry);
    const QString day = m.captured(5);
    return day.startsWith(QStringLiteral("ليلة")) ? 4 : day.toInt();
}

} // namespace

// The first twelve of the 74 rows are the month lists, keyed "01 MM", in month order. Each shows
// scrolled and carries exactly the heading and text the per-month accessors return.
TEST(OccasionTables, MonthRowsComeFirstInMonthOrder)
{
    const auto& rows = tables().dayOccasionTable();
    ASSERT_EQ(rows.size(), 74);
    for (int m = 1; m <= 12; ++m) {
        const DayOccasionEntry& row = rows.at(m - 1);
        SCOPED_TRACE(m);
        // Zero-padding to width 2 turns m = 7 into "01 07", the form the table keys use.
        EXPECT_EQ(row.key, QStringLiteral("01 %1").arg(m, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(row.kind, RowKind::MonthList);
        EXPECT_TRUE(row.scrolled());
        EXPECT_EQ(row.heading, QString::fromUtf8(kMonthHeadings[m - 1]));
        EXPECT_EQ(tables().monthHeading(m), row.heading);
        EXPECT_EQ(row.text, tables().monthOccasionText(m));
        EXPECT_FALSE(row.text.isEmpty());
    }
    // Months outside 1 to 12, here 0 and 13, give empty strings rather than failing.
    EXPECT_TRUE(tables().monthHeading(0).isEmpty());
    EXPECT_TRUE(tables().monthOccasionText(13).isEmpty());
}

// Rows 13 to 74 are day reminders, matched one for one and in order against the kDayRows specs.
TEST(OccasionTables, DayRowsHaveTheirKeysAndFormsInOrder)
{
    const auto& rows = tables().dayOccasionTable();
    const QList<DayRowSpec> specs = dayRowSpecs();
    ASSERT_EQ(specs.size(), 62);
    ASSERT_EQ(rows.size(), 12 + specs.size());
    // A two-line text is "1- ..." then CR LF then "2- ...", with neither line empty and nothing
    // after the second line.
    const QRegularExpression twoLines(QStringLiteral("^1- [^\\r\\n]+\\r\\n2- [^\\r\\n]+$"));
    int forms[3] = { 0, 0, 0 };
    int nightForm = 0;
    for (int i = 0; i < specs.size(); ++i) {
        const DayOccasionEntry& row = rows.at(12 + i);
        const QString& text = row.text;
        SCOPED_TRACE(QStringLiteral("row %1 key %2").arg(13 + i).arg(row.key).toStdString());
        EXPECT_EQ(row.key, specs[i].key);
        EXPECT_EQ(row.kind, RowKind::DayReminder);
        EXPECT_FALSE(row.scrolled());
        EXPECT_EQ(row.heading, dayHeading());
        // An eve text opens with one of two phrases; form 'e' needs one of them and form 'd' needs
        // neither.
        const bool eve = text.startsWith(QStringLiteral("هذه الليلة ")) || text.startsWith(QStringLiteral("هذه ليلة "));
        switch (specs[i].form) {
        case 'd':
            ++forms[0];
            EXPECT_FALSE(eve);
            EXPECT_FALSE(text.contains(u'\r') || text.contains(u'\n'));
            EXPECT_FALSE(text.startsWith(QStringLiteral("1- ")));
            break;
        case 'e':
            ++forms[1];
            EXPECT_TRUE(eve);
            EXPECT_FALSE(text.contains(u'\r') || text.contains(u'\n'));
            nightForm += text.startsWith(QStringLiteral("هذه ليلة ")) ? 1 : 0;
            break;
        case '2':
            ++forms[2];
            EXPECT_TRUE(twoLines.match(text).hasMatch()) << text.toStdString();
            break;
        }
        // Texts are shown as they stand; only a few carry a blank at an end.
        const bool blankAtEnd = text.startsWith(u' ') || text.endsWith(u' ');
        // These are 1-based row numbers, so spec index i is row 13 + i; index 54, for example, is
        // row 67.
        const QSet<int> withBlank { 67, 68, 70, 73, 74 };
        EXPECT_EQ(blankAtEnd, withBlank.contains(13 + i));
        // "This day" opens exactly the five texts that carry it.
        const QSet<QString> thisDay { QStringLiteral("01 07"), QStringLiteral("05 03"), QStringLiteral("10 04"),
                                     QStringLiteral("13 06"), QStringLiteral("15 07") };
        EXPECT_EQ(text.startsWith(QStringLiteral("هذا اليوم ")), thisDay.contains(row.key));
    }
    // The counts 29 + 28 + 5 make up the 62 day rows. Exactly one eve text uses the second opening
    // phrase.
    EXPECT_EQ(forms[0], 29);
    EXPECT_EQ(forms[1], 28);
    EXPECT_EQ(forms[2], 5);
    EXPECT_EQ(nightForm, 1);
}

TEST(OccasionTables, GhadirRowsReadAsQuoted)
{
    const auto& rows = tables().dayOccasionTable();
    // Zero-based row 62 is spec index 50 ("18 12"), and row 63 is its eve ("17 12").
    EXPECT_EQ(rows.at(62).key, QStringLiteral("18 12"));
    EXPECT_EQ(rows.at(62).text, QStringLiteral("عيد الغدير"));
    EXPECT_EQ(rows.at(63).key, QStringLiteral("17 12"));
    EXPECT_EQ(rows.at(63).text, QStringLiteral("هذه الليلة عيد الغدير"));
}

TEST(OccasionTables, OccasionDayKeysAreTheKeysOfTheDayRows)
{
    QSet<QString> dayRowKeys;
    for (const DayOccasionEntry& row : tables().dayOccasionTable()) {
        if (row.kind == RowKind::DayReminder)
            dayRowKeys.insert(row.key);
    }
    // 62 distinct keys from 62 day rows means no two day reminders share a key.
    EXPECT_EQ(dayRowKeys.size(), 62);   // all different
    EXPECT_EQ(tables().occasionDayKeys(), dayRowKeys);
    for (int m = 1; m <= 12; ++m) {
        const QString monthKey = QStringLiteral("01 %1").arg(m, 2, 10, QLatin1Char('0'));
        // Among the "01 MM" keys, only "01 07" also belongs to a day reminder, so only month 7
        // counts as an occasion day.
        EXPECT_EQ(tables().isOccasionDayKey(monthKey), m == 7) << monthKey.toStdString();
    }
}

TEST(OccasionTables, RowsForKey)
{
    struct Case {
        const char* key;
        QList<RowKind> kinds;
    };
    // Keys match exactly: a missing zero pad, a blank at either end, another separator or an empty
    // key finds no rows. For "01 07", the month list comes before the day reminder.
    const QList<Case> cases = {
        { "01 07", { RowKind::MonthList, RowKind::DayReminder } },
        { "01 01", { RowKind::MonthList } },
        { "01 09", { RowKind::MonthList } },
        { "01 12", { RowKind::MonthList } },
        { "18 12", { RowKind::DayReminder } },
        { "07 02", { RowKind::DayReminder } },
        { "02 01", {} },
        { "30 12", {} },
        { "1 07", {} },
        { "01 7", {} },
        { " 01 07", {} },
        { "01 07 ", {} },
        { "01/07", {} },
        { "", {} },
    };
    for (const Case& c : cases) {
        const QList<DayOccasionEntry> rows = tables().rowsForKey(QString::fromUtf8(c.key));
        SCOPED_TRACE(c.key);
        ASSERT_EQ(rows.size(), c.kinds.size());
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].kind, c.kinds[i]);
    }
    const QList<DayOccasionEntry> rajab = tables().rowsForKey(QStringLiteral("01 07"));
    EXPECT_EQ(rajab[0].heading, QStringLiteral("مناسبات شهر رجب"));
    EXPECT_EQ(rajab[1].heading, dayHeading());
    // Every occasion-day key finds at least one day row.
    for (const QString& key : tables().occasionDayKeys()) {
        bool dayRow = false;
        for (const DayOccasionEntry& row : tables().rowsForKey(key))
            dayRow = dayRow || row.kind == RowKind::DayReminder;
        EXPECT_TRUE(dayRow) << key.toStdString();
    }
}

// The per-month sizes and entry counts must match kCharacters and kEntries, and their totals must
// match the sums of those arrays.
TEST(MonthOccasionTexts, SizesAndEntryCounts)
{
    int entries = 0;
    int characters = 0;
    for (int m = 1; m <= 12; ++m) {
        const QString text = tables().monthOccasionText(m);
        SCOPED_TRACE(m);
        EXPECT_EQ(text.size(), kCharacters[m - 1]);
        EXPECT_EQ(parse(text).entries.size(), kEntries[m - 1]);
        entries += parse(text).entries.size();
        characters += text.size();
    }
    EXPECT_EQ(entries, 179);
    EXPECT_EQ(characters, 26586);
}

TEST(MonthOccasionTexts, EntriesAndSeparatorsAreLaidOutAsLines)
{
    int twoBlankSeparators = 0;
    int eveDays = 0;
    for (int m = 1; m <= 12; ++m) {
        const QString text = tables().monthOccasionText(m);
        SCOPED_TRACE(m);
        ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        // No lone CR or LF: every line end is CR LF.
        EXPECT_EQ(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
        EXPECT_EQ(text.count(u'\r'), text.count(QStringLiteral("\r\n")));
        const ParsedMonth parsed = parse(text);
        // Separators must number one fewer than entries, which also shows the line count is odd.
        ASSERT_EQ(parsed.separators.size(), parsed.entries.size() - 1);
        for (const QString& sep : parsed.separators) {
            // A separator is empty, one blank or two blanks. Two blanks occur only in month 10,
            // and exactly once there.
            EXPECT_TRUE(sep.isEmpty() || sep == QStringLiteral(" ") || sep == QStringLiteral("  ")) << sep.size();
            twoBlankSeparators += sep == QStringLiteral("  ") && m == 10 ? 1 : 0;
            EXPECT_TRUE(sep != QStringLiteral("  ") || m == 10);
        }
        int previousDots = -1;
        int descents = 0;
        int previousDay = 0;
        for (const QString& entry : parsed.entries) {
            const QRegularExpressionMatch match = kEntry.match(entry);
            ASSERT_TRUE(match.hasMatch()) << entry.toStdString();
            EXPECT_GE(entry.size(), 84);
            EXPECT_LE(entry.size(), 224);
            const int dots = match.captured(3).size();
            // Two consecutive entries never have the same number of periods.
            EXPECT_NE(dots, previousDots) << entry.toStdString();
            previousDots = dots;
            // The eve form "ليلة 4" appears once across all twelve months, and only in month 3.
            if (match.captured(5).startsWith(QStringLiteral("ليلة"))) {
                ++eveDays;
                EXPECT_EQ(m, 3);
            }
            const int day = dayOf(entry);
            EXPECT_GE(day, 1);
            EXPECT_LE(day, 30);
            // A descent is a day smaller than the previous entry's day. Month lists run in day
            // order except for one such step each in months 4 and 6.
            descents += day < previousDay ? 1 : 0;
            previousDay = day;
        }
        // Entries follow their days, but for one entry each in months 4 and 6.
        EXPECT_EQ(descents, (m == 4 || m == 6) ? 1 : 0);
    }
    EXPECT_EQ(twoBlankSeparators, 1);
    EXPECT_EQ(eveDays, 1);
}

TEST(MonthOccasionTexts, MonthOneOpensWithTheNewYear)
{
    const QString first = parse(tables().monthOccasionText(1)).entries.first();
    // The first entry is the new-year line, then two blanks, 128 periods, three blanks and day 1.
    EXPECT_EQ(first, QStringLiteral("رأس السنة الهجرية  ") + QString(128, u'.') + QStringLiteral("   1"));
}

namespace {

// A date on which the sources differ: the more widely held report is "على المشهور" and the other
// "على رواية" in the biography, in the month lists and in the reminders alike.
struct DisputedReport {
    // The Hijri month and day of one report, with the phrase the biography uses for that day.
    int month, day;
    const char* biographyDate;   // how the biography names the day
};

struct DisputedDate {
    const char* name;
    const char* biography;
    const char* event;           // as the month lists and the reminders name it
    DisputedReport widelyHeld, other;
    // The key is in "DD MM" form and must equal the day of one of the two reports.
    const char* reminderKey;     // a reminder of the event, on the day of either report
};

// The al-Hasan event appears twice so that reminders are checked on both days: "07 02" is the
// other report's day and "28 02" is the widely held day.
const DisputedDate kDisputed[] = {
    {"al-Zahra", "biography_02", "استشهاد السيدة فاطمة الزهراء",
     {6, 3, "الثالث من شهر جمادى الآخرة"}, {5, 13, "الثالث عشر من شهر جمادى الأولى"}, "13 05"},
    {"al-Hasan", "biography_03", "استشهاد الإمام الحسن المجتبى",
     {2, 28, "الثامن والعشرون من شهر صفر"}, {2, 7, "في السابع منه"}, "07 02"},
    {"al-Hasan-28", "biography_03", "استشهاد الإمام الحسن المجتبى",
     {2, 28, "الثامن والعشرون من شهر صفر"}, {2, 7, "في السابع منه"}, "28 02"},
    {"al-Hadi", "biography_11", "ولادة الإمام علي الهادي",
     {12, 15, "النصف من شهر ذي الحجة"}, {7, 2, "في الثاني من شهر رجب"}, "02 07"},
};

// The entry lines of a month list that name the event on the day.
QStringList entriesOn(int month, int day, const QString& event)
{
    QStringList out;
    // Only lines ending in periods and a numeric day match, so separators and the "ليلة 4" entry
    // are never returned.
    const QRegularExpression dayAtEnd(QStringLiteral("\\.+\\s*(\\d+)\\s*$"));
    for (const QString& line : tables().monthOccasionText(month).split(QStringLiteral("\r\n"))) {
        const QRegularExpressionMatch m = dayAtEnd.match(line);
        if (m.hasMatch() && m.captured(1).toInt() == day && line.contains(event))
            out.append(line);
    }
    return out;
}

class DisputedDates : public testing::TestWithParam<DisputedDate> {};

TEST_P(DisputedDates, CarryOneLabellingEverywhere)
{
    const DisputedDate& d = GetParam();
    const QString event = QString::fromUtf8(d.event);
    const QString widely = QStringLiteral("على المشهور");
    const QString other = QStringLiteral("على رواية");

    // The biography must name the widely held day first and the other report after it.
    const QString bio = platform::dataText(QStringLiteral(":/books/data/%1.txt").arg(QLatin1String(d.biography)));
    const qsizetype held = bio.indexOf(QString::fromUtf8(d.widelyHeld.biographyDate));
    const qsizetype alt = bio.indexOf(QString::fromUtf8(d.other.biographyDate));
    ASSERT_GE(held, 0);
    ASSERT_GT(alt, held);
    // the widely held date, its label, then the other report with its own
    const QString between = bio.mid(held, alt - held);
    EXPECT_TRUE(between.contains(widely)) << between.toStdString();
    EXPECT_TRUE(between.contains(QStringLiteral("وعلى رواية:"))) << between.toStdString();
    EXPECT_FALSE(between.contains(QStringLiteral("وقيل"))) << between.toStdString();

    // Each report's day in the month lists has exactly one entry for the event; it carries its own
    // label and not the other report's.
    for (const auto& [report, label, wrong] : {std::tuple{d.widelyHeld, widely, other},
                                               std::tuple{d.other, other, widely}}) {
        const QStringList entries = entriesOn(report.month, report.day, event);
        ASSERT_EQ(entries.size(), 1) << report.month << "/" << report.day;
        EXPECT_TRUE(entries[0].contains(label)) << entries[0].toStdString();
        EXPECT_FALSE(entries[0].contains(wrong)) << entries[0].toStdString();
    }

    // the reminder of the report whose day it is, with that report's label
    const QString key = QString::fromUtf8(d.reminderKey);
    // Builds "DD MM" from a report; {6, 3} gives "03 06".
    const auto keyOf = [](const DisputedReport& r) {
        return QStringLiteral("%1 %2").arg(r.day, 2, 10, QLatin1Char('0')).arg(r.month, 2, 10, QLatin1Char('0'));
    };
    ASSERT_TRUE(key == keyOf(d.widelyHeld) || key == keyOf(d.other));
    const QString label = key == keyOf(d.widelyHeld) ? widely : other;
    int reminded = 0;
    // Across every row for the key, exactly one line names the event, and that line ends with the
    // label of the report whose day the key is.
    for (const DayOccasionEntry& row : tables().rowsForKey(key)) {
        for (const QString& line : row.text.split(QStringLiteral("\r\n"))) {
            if (!line.contains(event))
                continue;
            ++reminded;
            EXPECT_TRUE(line.endsWith(label)) << line.toStdString();
        }
    }
    EXPECT_EQ(reminded, 1);
}

INSTANTIATE_TEST_SUITE_P(Events, DisputedDates, testing::ValuesIn(kDisputed),
                         [](const testing::TestParamInfo<DisputedDate>& info) {
                             // gtest parameter names allow only letters, digits and underscores,
                             // so the hyphens are removed: "al-Hasan-28" becomes "alHasan28".
                             return QString::fromLatin1(info.param.name).remove(u'-').toStdString();
                         });

} // namespace
