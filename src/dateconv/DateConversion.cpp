#include "dateconv/DateConversion.h"

#include "dateconv/HijriMonthNames.h"
#include "dateconv/Worksheet.h"
#include "platform/DateFunctions.h"

#include <cmath>

namespace dateconv {

namespace {

// Writes a step's value into its worksheet slot and gives back what the next step reads from it.
double put(QString& slot, double value)
{
    slot = worksheetText(value);
    return worksheetValue(slot);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// First day of a Hijri year counted from the epoch, as HijriToGregorian places it: the mean years
// before it, rounded half up. For the years before year 1 the rounding goes toward the later day
// on a half, as it does for the positive counts, so that every year keeps 354 or 355 days.
qint64 hijriYearStart(int year)
{
    const QString text = worksheetText((year - 1) * MeanHijriYearDays);
    const auto [whole, fraction] = SplitAtPoint(text);
    const double v = worksheetValue(text);
    if (v >= 0)
        return qint64(whole) + (fraction >= 0.5 ? 1 : 0);
    return qint64(whole) - (fraction > 0.5 ? 1 : 0);
}

struct HijriCount {
    int day = 0;
    int month = 0;
    int year = 0;
};

// Steps J to L: the day number's Hijri year, month and day by the mean year and month. The
// worksheet, when given, keeps the texts of the steps.
HijriCount countHijri(double dayNumber, ConversionWorksheet* w = nullptr)
{
    const QString J = worksheetText((dayNumber - HijriEpochDay) / MeanHijriYearDays);
    const auto [yearsDone, yearFraction] = SplitAtPoint(J);
    const QString K = worksheetText(yearFraction * MeanHijriYearMonths);
    const auto [monthsDone, monthFraction] = SplitAtPoint(K);
    const QString L = worksheetText(monthFraction * MeanHijriMonthDays);
    if (w) {
        w->J = J;
        w->K = K;
        w->L = L;
    }
    return {int(TruncateAtPoint(L)), int(monthsDone) + 1, int(yearsDone) + 1};
}

HijriCount dayAfter(HijriCount c)
{
    // The count's months run from its day 1 to day 28 or 29, and the day 0 that opens the next
    // one (with the month 13 at the end of a year) is their 29th or 30th day.
    if (c.day < 30)
        return {c.day + 1, c.month, c.year};
    if (c.month < 12)
        return {1, c.month + 1, c.year};
    return {1, 1, c.year + 1};
}

// The date shown for a day number whose count is given. Day 0 (and month 13, always with day 0)
// fall between the last counted day of a month and the first of the next: such a day is the day
// after the one before it, so that the days of the calendar follow each other with no repeat and
// no gap (two of them in a row at the end of a year). Before the epoch the count runs backwards
// through the months; there day 0 is taken as the last day of the month before, as the other
// direction numbers the days.
HijriCount shownHijri(double dayNumber, const HijriCount& counted)
{
    if (counted.day != 0)
        return counted;
    if (dayNumber - 1 > HijriEpochDay)
        return dayAfter(shownHijri(dayNumber - 1, countHijri(dayNumber - 1)));
    HijriCount last{0, counted.month - 1, counted.year};
    if (last.month == 0) {
        last.month = 12;
        last.year -= 1;
    }
    last.day = HijriMonthLength(last.year, last.month);
    return last;
}

const char* const englishWeekdayKeys[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

} // namespace

const std::array<WeekdayName, 7>& ArabicWeekdayNames()
{
    static const std::array<WeekdayName, 7> names = {{
        {"Sat", QStringLiteral("السبت")},
        {"Sun", QStringLiteral("الأحد")},
        {"Mon", QStringLiteral("الاثنين")},
        {"Tue", QStringLiteral("الثلاثاء")},
        {"Wed", QStringLiteral("الاربعاء")},
        {"Thu", QStringLiteral("الخميس")},
        {"Fri", QStringLiteral("الجمعة")},
    }};
    return names;
}

QString ArabicWeekdayName(const QString& key)
{
    for (const WeekdayName& w : ArabicWeekdayNames())
        if (key == QLatin1String(w.key))
            return w.name;
    return {};
}

const QStringList& GregorianMonthNames()
{
    static const QStringList names = {
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
        QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
        QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December"),
    };
    return names;
}

qint64 ProlepticGregorianDayNumber(int year, int month, int day)
{
    // Day number of the first of the month, then the days counted on from there.
    const qint64 a = (14 - month) / 12;
    const qint64 y = qint64(year) + 4800 - a;
    const qint64 m = month + 12 * a - 3;
    const qint64 first = 1 + (153 * m + 2) / 5 + 365 * y + floorDiv(y, 4) - floorDiv(y, 100)
        + floorDiv(y, 400) - 32045;
    return first + day - 1;
}

int ProlepticGregorianWeekday(int year, int month, int day)
{
    // Day number 0 was a Monday.
    return int(((ProlepticGregorianDayNumber(year, month, day) % 7) + 7) % 7) + 1;
}

int HijriMonthLength(int year, int month)
{
    if (month >= 1 && month <= 11)
        return month % 2 == 1 ? 30 : 29;
    // The twelfth month ends where the next year starts; the first eleven take 325 days.
    return int(hijriYearStart(year + 1) - hijriYearStart(year) - 325);
}

HijriResult GregorianToHijri(double d, double m, double y)
{
    HijriResult r;
    ConversionWorksheet& w = r.worksheet;

    // January and February count as months 13 and 14 of the year before.
    const bool earlyMonth = (m == 1 || m == 2);
    double A = put(w.A, RoundHalfUpAtPoint(worksheetText(earlyMonth ? m + 12 : m)));
    double B = put(w.B, RoundHalfUpAtPoint(worksheetText(earlyMonth ? y - 1 : y)));

    const double C = put(w.C, TruncateAtPoint(worksheetText(B / 100)));
    const double D = put(w.D, TruncateAtPoint(worksheetText(B / 400)));

    // The numbers as entered decide the calendar: before 15 October 1582 the Julian one.
    const bool julian = y < GregorianReformYear
        || (y == GregorianReformYear && (m < GregorianReformMonth || (m == GregorianReformMonth && d < GregorianReformDay)));
    const double E = put(w.E, julian ? 0 : 2 - C + D);

    const double F = put(w.F, TruncateAtPoint(worksheetText((B + 4716) * 365.25)));
    const double G = put(w.G, TruncateAtPoint(worksheetText((A + 1) * 30.6001)));
    const double H = put(w.H, d + G + F + E - 1524);

    const HijriCount counted = countHijri(H, &w);
    r.countedDay = counted.day;
    r.countedMonth = counted.month;
    const HijriCount shown = shownHijri(H, counted);
    r.day = shown.day;
    r.month = shown.month;
    r.year = shown.year;
    r.monthName = HijriMonthNames().value(r.month - 1);

    // The weekday of the numbers read as a Gregorian date, whatever calendar the conversion used;
    // a day the month lacks is the day it counts on to, as in the conversion.
    const int weekdayYear = int(RoundHalfUpAtPoint(worksheetText(y)));
    const int weekday = ProlepticGregorianWeekday(weekdayYear, int(m), int(d));
    r.weekdayName = ArabicWeekdayName(QLatin1String(englishWeekdayKeys[weekday - 1]));
    return r;
}

GregorianResult HijriToGregorian(double d, double m, double y)
{
    GregorianResult r;
    ConversionWorksheet& w = r.worksheet;

    const double A = put(w.A, RoundHalfUpAtPoint(worksheetText((y - 1) * MeanHijriYearDays)));
    const double B = put(w.B, RoundHalfUpAtPoint(worksheetText((m - 1) * MeanHijriMonthDays)));
    const double C = put(w.C, d + A + B + HijriEpochDay);

    const double D = put(w.D, TruncateAtPoint(worksheetText((C - 1867216.25) / 36524.25)));
    const double E = put(w.E, TruncateAtPoint(worksheetText(D / 4)));
    const double F = put(w.F, C < GregorianReformDayNumber ? C : C + 1 + D - E);
    const double G = put(w.G, F + 1524);
    const double H = put(w.H, TruncateAtPoint(worksheetText((G - 122.1) / 365.25)));
    const double J = put(w.J, SplitAtPoint(worksheetText(H * 365.25)).first);
    const double K = put(w.K, SplitAtPoint(worksheetText((G - J) / 30.6001)).first);
    const double L = put(w.L, TruncateAtPoint(worksheetText(K * 30.6001)));

    r.day = int(G - J - L);
    r.month = int(K < 14 ? K - 1 : K - 13);
    r.year = int(r.month > 2 ? H - 4716 : H - 4715);
    // The month's English name, as the month legend beside the result names it on every desktop.
    r.monthName = GregorianMonthNames().value(r.month - 1);

    // The result's numbers read as a Gregorian date; a Julian leap day that Gregorian years lack
    // counts on to the first of March.
    const int weekday = ProlepticGregorianWeekday(r.year, r.month, r.day);
    r.weekdayName = platform::DateFunctions::systemLocale().dayName(weekday, QLocale::LongFormat);
    return r;
}

} // namespace dateconv
