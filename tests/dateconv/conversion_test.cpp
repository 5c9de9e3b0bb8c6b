#include "dateconv/DateConversion.h"
#include "dateconv/HijriMonthNames.h"
#include "dateconv/Worksheet.h"
#include "platform/DateFunctions.h"
#include "SystemLanguages.h"

#include <gtest/gtest.h>

#include <QDate>
#include <cmath>
#include <string>

#include "TestSupport.h"

using namespace dateconv;

namespace {

// Cases named by the date they enter: day_month_year.
template <typename Case>
std::string enteredDate(const testing::TestParamInfo<Case>& info)
{
    const Case& c = info.param;
    return testsupport::caseName(std::to_string(c.d) + "_" + std::to_string(c.m) + "_" + std::to_string(c.y));
}

struct NumberRuleCase {
    double value;
    const char* text;
};

class WorksheetText : public testing::TestWithParam<NumberRuleCase> {};

TEST_P(WorksheetText, FifteenDigitsPointNoExponent)
{
    EXPECT_EQ(worksheetText(GetParam().value), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Values, WorksheetText, testing::Values(
    NumberRuleCase{487938 / 354.3667, "1376.92960427715"},
    NumberRuleCase{0.92960427715 * 12.01234, "11.16672264258"},
    NumberRuleCase{7 * 30.6001, "214.2007"},
    NumberRuleCase{(1958 + 4716) * 365.25, "2437678.5"},
    NumberRuleCase{2436376, "2436376"},
    NumberRuleCase{-354.3667, "-354.3667"},
    NumberRuleCase{1376 * 354.3667, "487608.5792"},
    NumberRuleCase{0, "0"},
    NumberRuleCase{-0.0, "0"},
    NumberRuleCase{1e20, "100000000000000000000"},
    NumberRuleCase{0.000012345, "0.000012345"},
    NumberRuleCase{2.0 / 3.0, "0.666666666666667"},
    NumberRuleCase{-640.62, "-640.62"},
    NumberRuleCase{0.99999999999999999, "1"},
    // the steps of 4 Dhu al-Hijja 1377 before their cuts
    NumberRuleCase{(2436376 - 1867216.25) / 36524.25, "15.5830646762083"},
    NumberRuleCase{(2437913 - 122.1) / 365.25, "6674.30773442847"},
    NumberRuleCase{235 / 30.6001, "7.67971346498868"},
    NumberRuleCase{11 * 29.5, "324.5"}),
    [](const testing::TestParamInfo<NumberRuleCase>& info) {
        // -0.0 is written "0": its sign keeps it apart from the plain zero.
        const std::string text = info.param.text;
        return "Text_" + std::string(std::signbit(info.param.value) && text[0] != '-' ? "Minus" : "")
            + testsupport::caseName(text);
    });

TEST(WorksheetRules, TextIgnoresTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = worksheetText(19.58);
    const double back = worksheetValue(QStringLiteral("19.58"));
    QLocale::setDefault(before);
    EXPECT_EQ(text, QStringLiteral("19.58"));
    EXPECT_DOUBLE_EQ(back, 19.58);
}

TEST(WorksheetRules, TruncateAtPoint)
{
    EXPECT_EQ(TruncateAtPoint(QStringLiteral("19.58")), 19);
    EXPECT_EQ(TruncateAtPoint(QStringLiteral("4.895")), 4);
    EXPECT_EQ(TruncateAtPoint(QStringLiteral("2437678.5")), 2437678);
    EXPECT_EQ(TruncateAtPoint(QStringLiteral("214")), 214);
    EXPECT_EQ(TruncateAtPoint(QStringLiteral("-2.4975")), -2);
    const double negZero = TruncateAtPoint(QStringLiteral("-0.3"));
    EXPECT_EQ(negZero, 0);
    EXPECT_FALSE(std::signbit(negZero));
}

TEST(WorksheetRules, RoundHalfUpAtPoint)
{
    EXPECT_EQ(RoundHalfUpAtPoint(QStringLiteral("324.5")), 325);
    EXPECT_EQ(RoundHalfUpAtPoint(QStringLiteral("487608.5792")), 487609);
    EXPECT_EQ(RoundHalfUpAtPoint(QStringLiteral("324.4999")), 324);
    EXPECT_EQ(RoundHalfUpAtPoint(QStringLiteral("1958")), 1958);
    EXPECT_EQ(RoundHalfUpAtPoint(QStringLiteral("-354.3667")), -354);
}

TEST(WorksheetRules, SplitAtPoint)
{
    auto [whole, fraction] = SplitAtPoint(QStringLiteral("-640.62"));
    EXPECT_EQ(whole, -640);
    EXPECT_DOUBLE_EQ(fraction, 0.62);
    std::tie(whole, fraction) = SplitAtPoint(QStringLiteral("1376.92960427715"));
    EXPECT_EQ(whole, 1376);
    EXPECT_DOUBLE_EQ(fraction, 0.92960427715);
    std::tie(whole, fraction) = SplitAtPoint(QStringLiteral("12"));
    EXPECT_EQ(whole, 12);
    EXPECT_EQ(fraction, 0);
}

TEST(WorksheetRules, UserNumbers)
{
    EXPECT_EQ(readUserNumber(QStringLiteral("1958")), 1958);
    EXPECT_EQ(readUserNumber(QString()), 0);
    EXPECT_EQ(readUserNumber(QStringLiteral("19a5")), 19);
    EXPECT_EQ(readUserNumber(QStringLiteral("abc")), 0);
    EXPECT_EQ(readUserNumber(QStringLiteral("12.5")), 12.5);
    EXPECT_EQ(readUserNumber(QStringLiteral("1.2.3")), 1.2);
    EXPECT_EQ(readUserNumber(QStringLiteral(" 77")), 77);
    EXPECT_EQ(readUserNumber(QStringLiteral("-12")), -12);
}

TEST(Names, SharedTables)
{
    const QStringList& hijri = HijriMonthNames();
    ASSERT_EQ(hijri.size(), 12);
    EXPECT_EQ(hijri[0], QStringLiteral("محرم"));
    EXPECT_EQ(hijri[6], QStringLiteral(" رجب"));
    EXPECT_EQ(hijri[10], QStringLiteral("ذوالقعدة"));
    EXPECT_EQ(hijri[11], QStringLiteral("ذو الحجة"));
    EXPECT_EQ(GregorianMonthNames().size(), 12);
    EXPECT_EQ(GregorianMonthNames()[8], QStringLiteral("September"));
    EXPECT_EQ(ArabicWeekdayName(QStringLiteral("Mon")), QStringLiteral("الاثنين"));
    EXPECT_EQ(ArabicWeekdayName(QStringLiteral("Wed")), QStringLiteral("الاربعاء"));
}

// ---- Gregorian to Hijri

struct ToHijriCase {
    int d, m, y;
    const char* weekday;   // empty: not stated
    int hd, hm, hy;
    qint64 dayNumber;      // 0: not stated
};

class ToHijri : public testing::TestWithParam<ToHijriCase> {};

TEST_P(ToHijri, WorkedDates)
{
    const ToHijriCase& c = GetParam();
    const HijriResult r = GregorianToHijri(c.d, c.m, c.y);
    EXPECT_EQ(r.day, c.hd);
    EXPECT_EQ(r.month, c.hm);
    EXPECT_EQ(r.monthName, HijriMonthNames()[c.hm - 1]);
    EXPECT_EQ(r.year, c.hy);
    if (*c.weekday) {
        EXPECT_EQ(r.weekdayName, QString::fromUtf8(c.weekday));
    }
    if (c.dayNumber) {
        EXPECT_EQ(r.worksheet.H, QString::number(c.dayNumber));
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, ToHijri, testing::Values(
    ToHijriCase{21, 6, 1958, "السبت", 4, 12, 1377, 2436376},
    ToHijriCase{27, 5, 2008, "الثلاثاء", 22, 5, 1429, 0},
    ToHijriCase{1, 1, 2008, "الثلاثاء", 23, 12, 1428, 0},
    ToHijriCase{15, 2, 2008, "الجمعة", 8, 2, 1429, 0},
    ToHijriCase{10, 1, 2008, "الخميس", 2, 1, 1429, 0},
    ToHijriCase{23, 3, 2023, "الخميس", 1, 9, 1444, 0},
    // the calendar reform: Gregorian from 15 October 1582, weekdays always of the Gregorian reading
    ToHijriCase{15, 10, 1582, "الجمعة", 18, 9, 990, 2299161},
    ToHijriCase{14, 10, 1582, "الخميس", 27, 9, 990, 2299170},
    ToHijriCase{4, 10, 1582, "الاثنين", 17, 9, 990, 2299160},
    ToHijriCase{5, 10, 1582, "الثلاثاء", 18, 9, 990, 2299161},
    // a day the month lacks counts on
    ToHijriCase{29, 2, 2007, "", 12, 2, 1428, 2454161},
    ToHijriCase{1, 3, 2007, "", 12, 2, 1428, 2454161},
    // years below 100 and before the epoch
    ToHijriCase{21, 6, 58, "الجمعة", 18, 5, -580, 0},
    ToHijriCase{1, 1, 1, "الاثنين", 12, 8, -639, 0},
    ToHijriCase{21, 6, 0, "الاربعاء", 29, 2, -640, 0},
    ToHijriCase{16, 7, 622, "", 1, 1, 1, 1948440},
    ToHijriCase{21, 6, 2000, "الاربعاء", 19, 3, 1421, 0},
    ToHijriCase{25, 1, 1583, "", 1, 1, 991, 0}),
    enteredDate<ToHijriCase>);

TEST(ToHijriWorksheet, JanuaryCountsAsMonth13OfTheYearBefore)
{
    const ConversionWorksheet w = GregorianToHijri(1, 1, 2008).worksheet;
    EXPECT_EQ(w.A, "13");
    EXPECT_EQ(w.B, "2007");
}

TEST(ToHijri, DependsOnlyOnTheDateEntered)
{
    const HijriResult first = GregorianToHijri(21, 6, 1958);
    GregorianToHijri(1, 1, 1);
    const HijriResult again = GregorianToHijri(21, 6, 1958);
    EXPECT_EQ(again.worksheet.J, first.worksheet.J);
    EXPECT_EQ(again.day, first.day);

    GregorianToHijri(1, 3, 2008);
    const HijriResult leapDay = GregorianToHijri(30, 2, 2008);
    const HijriResult march = GregorianToHijri(1, 3, 2008);
    EXPECT_EQ(leapDay.worksheet.H, march.worksheet.H);
    EXPECT_EQ(leapDay.day, march.day);

    GregorianToHijri(21, 6, 958);
    const HijriResult y2000 = GregorianToHijri(21, 6, 2000);
    EXPECT_EQ(y2000.weekdayName, QStringLiteral("الاربعاء"));
    EXPECT_EQ(y2000.day, 19);
    EXPECT_EQ(y2000.month, 3);
    EXPECT_EQ(y2000.year, 1421);
}

TEST(ToHijri, WeekdayOfADayTheMonthLacksIsTheDayItCountsOnTo)
{
    // 31 April is 1 May, a Thursday in 2008; 29 February 1900 is 1 March 1900, a Thursday.
    EXPECT_EQ(GregorianToHijri(31, 4, 2008).weekdayName, GregorianToHijri(1, 5, 2008).weekdayName);
    EXPECT_EQ(GregorianToHijri(31, 4, 2008).weekdayName, QStringLiteral("الخميس"));
    EXPECT_EQ(GregorianToHijri(29, 2, 1900).weekdayName, QStringLiteral("الخميس"));
}

TEST(ToHijri, WeekdayIgnoresTheProcessCalendarMode)
{
    platform::DateFunctions::setCalendar(platform::CalendarMode::Hijri);
    const HijriResult r = GregorianToHijri(21, 6, 1958);
    platform::DateFunctions::setCalendar(platform::CalendarMode::Gregorian);
    EXPECT_EQ(r.weekdayName, QStringLiteral("السبت"));
    EXPECT_EQ(r.day, 4);
}

// Day 0 and month 13, which the mean-month division leaves between the last counted day of a month
// and the first of the next, are shown as the day after the day before.
struct InBetweenCase {
    int d, m, y;
    int countedDay, countedMonth;
    int hd, hm, hy;
};

class ToHijriInBetween : public testing::TestWithParam<InBetweenCase> {};

TEST_P(ToHijriInBetween, ShowsTheDayAfterTheDayBefore)
{
    const InBetweenCase& c = GetParam();
    const HijriResult r = GregorianToHijri(c.d, c.m, c.y);
    EXPECT_EQ(r.countedDay, c.countedDay);
    EXPECT_EQ(r.countedMonth, c.countedMonth);
    EXPECT_EQ(r.day, c.hd);
    EXPECT_EQ(r.month, c.hm);
    EXPECT_EQ(r.monthName, HijriMonthNames()[c.hm - 1]);
    EXPECT_EQ(r.year, c.hy);
}

INSTANTIATE_TEST_SUITE_P(Dates, ToHijriInBetween, testing::Values(
    // the end of 990: 28, then month 13 and day 0 of the first month, then 1 Muharram 991
    InBetweenCase{22, 1, 1583, 28, 12, 28, 12, 990},
    InBetweenCase{23, 1, 1583, 0, 13, 29, 12, 990},
    InBetweenCase{24, 1, 1583, 0, 1, 30, 12, 990},
    InBetweenCase{25, 1, 1583, 1, 1, 1, 1, 991},
    // after a 28th the day 0 is the 29th, and the month has 29 days
    InBetweenCase{10, 2, 1584, 28, 1, 28, 1, 992},
    InBetweenCase{11, 2, 1584, 0, 2, 29, 1, 992},
    InBetweenCase{12, 2, 1584, 1, 2, 1, 2, 992},
    // after a 29th it is the 30th
    InBetweenCase{4, 5, 2000, 0, 2, 30, 1, 1421},
    InBetweenCase{2, 6, 2000, 0, 3, 29, 2, 1421},
    InBetweenCase{28, 10, 2000, 0, 8, 30, 7, 1421},
    InBetweenCase{5, 2, 2000, 0, 11, 30, 10, 1420},
    InBetweenCase{4, 4, 2000, 0, 1, 30, 12, 1420},
    InBetweenCase{24, 3, 2001, 0, 13, 29, 12, 1421},
    InBetweenCase{25, 3, 2001, 0, 1, 30, 12, 1421},
    // before the epoch the count runs backwards: the last day of the month before
    InBetweenCase{15, 7, 622, 0, 1, 29, 12, 0}),
    enteredDate<InBetweenCase>);

// An independent reading of the worksheet: the day number from the calendar, then the mean year,
// month and day on plain doubles, with the day 0 and month 13 of a day taken as the day after the
// day before; it walks the days in order.
struct ReferenceDay {
    int day, month, year;
    bool operator==(const ReferenceDay&) const = default;
};

ReferenceDay referenceCount(qint64 dayNumber)
{
    const double J = double(dayNumber - 1948438) / 354.3667;
    const double yearsDone = std::floor(J);
    const double K = (J - yearsDone) * 12.01234;
    const double monthsDone = std::floor(K);
    const double L = (K - monthsDone) * 29.5;
    return {int(std::floor(L)), int(monthsDone) + 1, int(yearsDone) + 1};
}

ReferenceDay referenceDayAfter(const ReferenceDay& r)
{
    if (r.day < 30)
        return {r.day + 1, r.month, r.year};
    return r.month < 12 ? ReferenceDay{1, r.month + 1, r.year} : ReferenceDay{1, 1, r.year + 1};
}

TEST(ToHijriWalk, EveryDayFrom1583To2199IsTheDayAfterTheDayBefore)
{
    // 31 December 1582 counts day 6, so the walk starts from a day the division shows as it is.
    QDate q(1582, 12, 31);
    ReferenceDay before = referenceCount(q.toJulianDay());
    ASSERT_NE(before.day, 0);
    int inBetween = 0;
    int monthDays = before.day;
    for (q = q.addDays(1); q <= QDate(2199, 12, 31); q = q.addDays(1)) {
        const QString at = q.toString(Qt::ISODate);
        const ReferenceDay counted = referenceCount(q.toJulianDay());
        const ReferenceDay expected = counted.day == 0 ? referenceDayAfter(before) : counted;
        inBetween += counted.day == 0;

        const HijriResult r = GregorianToHijri(q.day(), q.month(), q.year());
        ASSERT_EQ(r.worksheet.H, QString::number(q.toJulianDay())) << qPrintable(at);
        ASSERT_EQ(r.countedDay, counted.day) << qPrintable(at);
        ASSERT_EQ(r.countedMonth, counted.month) << qPrintable(at);
        const ReferenceDay shown{r.day, r.month, r.year};
        ASSERT_EQ(shown, expected) << qPrintable(at) << " shows " << r.day << "/" << r.month << "/" << r.year;
        ASSERT_EQ(r.monthName, HijriMonthNames().value(r.month - 1)) << qPrintable(at);

        // no repeat and no gap: the next day of the month, or the first of the next month after
        // a month of 29 or 30 days
        if (shown.day == 1) {
            ASSERT_TRUE(monthDays == 29 || monthDays == 30) << qPrintable(at) << " after " << monthDays;
            ASSERT_EQ(shown, (ReferenceDay{1, before.month % 12 + 1, before.year + (before.month == 12)}))
                << qPrintable(at);
        } else {
            ASSERT_EQ(shown, (ReferenceDay{before.day + 1, before.month, before.year})) << qPrintable(at);
        }
        monthDays = shown.day;
        before = shown;
    }
    // day 0 on 7,864 days, 233 of them in month 13
    EXPECT_EQ(inBetween, 7864);
}

TEST(HijriMonthLengths, AlternateAndEndTheYearOn29Or30)
{
    EXPECT_EQ(HijriMonthLength(1429, 1), 30);
    EXPECT_EQ(HijriMonthLength(1429, 2), 29);
    EXPECT_EQ(HijriMonthLength(1429, 11), 30);
    for (int y = -700; y <= 10000; ++y) {
        const int last = HijriMonthLength(y, 12);
        ASSERT_TRUE(last == 29 || last == 30) << y;
    }
    // The twelfth month of 1428 ends where 1429 begins in the other direction.
    const GregorianResult lastOf1428 = HijriToGregorian(HijriMonthLength(1428, 12), 12, 1428);
    const GregorianResult firstOf1429 = HijriToGregorian(1, 1, 1429);
    EXPECT_EQ(firstOf1429.worksheet.C.toLongLong() - lastOf1428.worksheet.C.toLongLong(), 1);
}

// ---- Hijri to Gregorian

struct ToGregorianCase {
    int d, m, y;
    int weekday;           // 1 Monday .. 7 Sunday; 0: not stated
    int gd, gm, gy;
    qint64 dayNumber;      // 0: not stated
};

class ToGregorian : public testing::TestWithParam<ToGregorianCase> {
    SystemLanguage english { QLocale(QLocale::English, QLocale::UnitedStates) };
};

TEST_P(ToGregorian, WorkedDates)
{
    const ToGregorianCase& c = GetParam();
    const GregorianResult r = HijriToGregorian(c.d, c.m, c.y);
    EXPECT_EQ(r.day, c.gd);
    EXPECT_EQ(r.month, c.gm);
    EXPECT_EQ(r.monthName, GregorianMonthNames()[c.gm - 1]);
    EXPECT_EQ(r.year, c.gy);
    if (c.weekday) {
        EXPECT_EQ(r.weekdayName, QLocale(QLocale::English).dayName(c.weekday, QLocale::LongFormat));
    }
    if (c.dayNumber) {
        EXPECT_EQ(r.worksheet.C, QString::number(c.dayNumber));
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, ToGregorian, testing::Values(
    ToGregorianCase{4, 12, 1377, 6, 21, 6, 1958, 2436376},
    ToGregorianCase{22, 5, 1429, 2, 27, 5, 2008, 0},
    ToGregorianCase{1, 9, 1429, 1, 1, 9, 2008, 2454711},
    // January results
    ToGregorianCase{1, 1, 1429, 3, 9, 1, 2008, 0},
    ToGregorianCase{30, 12, 1428, 2, 8, 1, 2008, 0},
    ToGregorianCase{31, 12, 1428, 0, 9, 1, 2008, 0},
    // February results
    ToGregorianCase{1, 2, 1429, 5, 8, 2, 2008, 0},
    ToGregorianCase{30, 1, 1429, 4, 7, 2, 2008, 0},
    // the calendar switch
    ToGregorianCase{18, 9, 990, 5, 15, 10, 1582, 2299161},
    ToGregorianCase{17, 9, 990, 1, 4, 10, 1582, 2299160},
    // the epoch and year 0
    ToGregorianCase{1, 1, 1, 0, 15, 7, 622, 1948439},
    ToGregorianCase{1, 1, 0, 0, 26, 7, 621, 1948085},
    // five-digit years
    ToGregorianCase{1, 1, 9999, 3, 1, 11, 10322, 0},
    ToGregorianCase{4, 4, 9666, 0, 1, 1, 10000, 0},
    ToGregorianCase{29, 12, 1377, 0, 16, 7, 1958, 0},
    ToGregorianCase{1, 1, 1378, 0, 17, 7, 1958, 0},
    // not the inverse of the other direction: 25 January 1583 is 1 Muharram 991 there
    ToGregorianCase{1, 1, 991, 0, 24, 1, 1583, 0}),
    enteredDate<ToGregorianCase>);

// Every cell of the worksheet the conversion windows show, for a worked date of each direction.
struct WorksheetCase {
    const char* name;
    ConversionWorksheet (*convert)();
    const char* cells[11]; // A B C D E F G H J K L
};

const WorksheetCase kWorksheets[] = {
    { "ToHijri21June1958", [] { return GregorianToHijri(21, 6, 1958).worksheet; },
      { "6", "1958", "19", "4", "-13", "2437678", "214", "2436376", "1376.92960427715", "11.16672264258",
        "4.91831795611" } },
    { "ToGregorian4DhulHijja1377", [] { return HijriToGregorian(4, 12, 1377).worksheet; },
      { "487609", "325", "2436376", "15", "3", "2436389", "2437913", "6674", "2437678", "7", "214" } },
};

void PrintTo(const WorksheetCase& c, std::ostream* os) { *os << c.name; }

class Worksheet : public testing::TestWithParam<WorksheetCase> {};

TEST_P(Worksheet, HoldsEveryWorkedValue)
{
    const ConversionWorksheet w = GetParam().convert();
    const QString ConversionWorksheet::*const cells[] = {
        &ConversionWorksheet::A, &ConversionWorksheet::B, &ConversionWorksheet::C, &ConversionWorksheet::D,
        &ConversionWorksheet::E, &ConversionWorksheet::F, &ConversionWorksheet::G, &ConversionWorksheet::H,
        &ConversionWorksheet::J, &ConversionWorksheet::K, &ConversionWorksheet::L,
    };
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(w.*cells[i], QString::fromLatin1(GetParam().cells[i])) << "cell " << "ABCDEFGHJKL"[i];
}

INSTANTIATE_TEST_SUITE_P(WorkedDates, Worksheet, testing::ValuesIn(kWorksheets),
                         [](const testing::TestParamInfo<WorksheetCase>& info) { return std::string(info.param.name); });

TEST(ToGregorianWorksheet, YearZeroRoundsItsNegativeDays)
{
    EXPECT_EQ(HijriToGregorian(1, 1, 0).worksheet.A, "-354");
}

TEST(ToGregorian, EarlyMonthsShowTheirOwnMonthAndYearWhateverCameBefore)
{
    SystemLanguage english(QLocale(QLocale::English, QLocale::UnitedStates));
    HijriToGregorian(4, 12, 1377);
    const GregorianResult jan = HijriToGregorian(1, 1, 1429);
    EXPECT_EQ(jan.monthName, QStringLiteral("January"));
    EXPECT_EQ(jan.year, 2008);
    HijriToGregorian(1, 9, 1429);
    const GregorianResult feb = HijriToGregorian(1, 2, 1429);
    EXPECT_EQ(feb.monthName, QStringLiteral("February"));
    EXPECT_EQ(feb.year, 2008);
}

// The strip's names stay Arabic on any desktop; the Gregorian date line names its weekday in the
// desktop's language and its month in English, as the month legend does; its numbers do not depend
// on the language.
TEST(ToGregorian, WeekdayInTheSystemLanguageMonthInEnglish)
{
    const ConversionWorksheet reference = HijriToGregorian(4, 12, 1377).worksheet;
    for (const DateLineLanguage& c : dateLineLanguages()) {
        SCOPED_TRACE(c.what);
        SystemLanguage language(c.system);
        const GregorianResult r = HijriToGregorian(4, 12, 1377);
        EXPECT_EQ(r.weekdayName, QString::fromUtf8(c.weekday));
        EXPECT_EQ(r.monthName, QStringLiteral("June"));
        EXPECT_EQ(r.day, 21);
        EXPECT_EQ(r.month, 6);
        EXPECT_EQ(r.year, 1958);
        EXPECT_EQ(r.worksheet.C, reference.C);
        EXPECT_EQ(r.worksheet.L, reference.L);
        // The strip's names are Arabic whatever the desktop's language.
        EXPECT_EQ(platform::DateFunctions::namesLocale().language(), QLocale::Arabic);
    }
}

TEST(ToGregorian, JulianLeapDayCountsOnForItsWeekday)
{
    // 30/7/905 gives 29 February 1500 of the Julian calendar; Gregorian 1500 has no such day.
    SystemLanguage english(QLocale(QLocale::English, QLocale::UnitedStates));
    const GregorianResult r = HijriToGregorian(30, 7, 905);
    EXPECT_EQ(r.day, 29);
    EXPECT_EQ(r.month, 2);
    EXPECT_EQ(r.year, 1500);
    EXPECT_EQ(r.weekdayName, QLocale(QLocale::English).dayName(ProlepticGregorianWeekday(1500, 3, 1)));
}

TEST(ProlepticWeekday, KnownDays)
{
    EXPECT_EQ(ProlepticGregorianWeekday(1958, 6, 21), 6);
    EXPECT_EQ(ProlepticGregorianWeekday(2000, 1, 1), 6);
    EXPECT_EQ(ProlepticGregorianWeekday(1582, 10, 15), 5);
    EXPECT_EQ(ProlepticGregorianWeekday(0, 6, 21), 3);
    EXPECT_EQ(ProlepticGregorianWeekday(10322, 11, 1), 3);
    EXPECT_EQ(ProlepticGregorianDayNumber(1582, 10, 15), 2299161);
    EXPECT_EQ(ProlepticGregorianDayNumber(2008, 2, 30), ProlepticGregorianDayNumber(2008, 3, 1));
}

} // namespace
