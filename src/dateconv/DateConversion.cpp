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

    w.J = worksheetText((H - HijriEpochDay) / MeanHijriYearDays);
    const auto [yearsDone, yearFraction] = SplitAtPoint(w.J);
    w.K = worksheetText(yearFraction * MeanHijriYearMonths);
    const auto [monthsDone, monthFraction] = SplitAtPoint(w.K);
    w.L = worksheetText(monthFraction * MeanHijriMonthDays);

    r.countedDay = int(TruncateAtPoint(w.L));
    r.countedMonth = int(monthsDone) + 1;
    r.day = r.countedDay;
    r.month = r.countedMonth;
    r.year = int(yearsDone) + 1;

    // The division leaves day 0 at the start of a month (and month 13 day 0 at the very end of a
    // year): that is the last day of the month before, as the other direction numbers the days.
    if (r.day == 0) {
        r.month -= 1;
        if (r.month == 0) {
            r.month = 12;
            r.year -= 1;
        }
        r.day = HijriMonthLength(r.year, r.month);
    }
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
    // Weekday and month name both in the desktop's language, so the date line reads in one
    // language: "Saturday 21 June 1958", or "السبت 21 يونيو 1958" on an Arabic desktop.
    const QLocale names = platform::DateFunctions::systemLocale();
    r.monthName = names.monthName(r.month, QLocale::LongFormat);

    // The result's numbers read as a Gregorian date; a Julian leap day that Gregorian years lack
    // counts on to the first of March.
    const int weekday = ProlepticGregorianWeekday(r.year, r.month, r.day);
    r.weekdayName = names.dayName(weekday, QLocale::LongFormat);
    return r;
}

} // namespace dateconv
