#pragma once
#include <QString>
#include <QStringList>
#include <array>

// Conversion between the Christian-era calendar and the Hijri calendar through the Julian day number,
// with fixed mean Hijri year and month lengths (not the platform's tabular Hijri calendar).
namespace dateconv {

// Days of a mean Hijri year, months of a mean Hijri year, days of a mean Hijri month.
inline constexpr double MeanHijriYearDays = 354.3667;
inline constexpr double MeanHijriYearMonths = 12.01234;
inline constexpr double MeanHijriMonthDays = 29.5;
// The day number from which the Hijri years are counted (14 July 622, Julian calendar).
inline constexpr double HijriEpochDay = 1948438;
// 15 October 1582, the first day taken as Gregorian, and its day number.
inline constexpr int GregorianReformYear = 1582;
inline constexpr int GregorianReformMonth = 10;
inline constexpr int GregorianReformDay = 15;
inline constexpr double GregorianReformDayNumber = 2299161;

// The working values of one conversion, each as its worksheet text.
struct ConversionWorksheet {
    QString A, B, C, D, E, F, G, H, J, K, L;
};

struct HijriResult {
    QString weekdayName;   // Arabic
    int day = 0;
    int month = 0;
    QString monthName;
    int year = 0;
    ConversionWorksheet worksheet;
    // The day and month as the mean-month division gives them, before a day 0 or a month 13 is
    // shown as the day after the day before.
    int countedDay = 0;
    int countedMonth = 0;
};

struct GregorianResult {
    QString weekdayName;   // in the system's language
    int day = 0;
    int month = 0;
    QString monthName;     // English, from GregorianMonthNames
    int year = 0;
    ConversionWorksheet worksheet;
};

struct WeekdayName {
    const char* key;   // English three-letter abbreviation
    QString name;
};

// Saturday to Friday, keyed by the English abbreviation.
const std::array<WeekdayName, 7>& ArabicWeekdayNames();
QString ArabicWeekdayName(const QString& key);

// "January" to "December": the names of the month legend.
const QStringList& GregorianMonthNames();

// Day number of a day of the proleptic Gregorian calendar (astronomical years: 0 is 1 BC).
// A day beyond the month's length counts on into the next month.
qint64 ProlepticGregorianDayNumber(int year, int month, int day);
// 1 = Monday .. 7 = Sunday.
int ProlepticGregorianWeekday(int year, int month, int day);

// Length of a Hijri month as HijriToGregorian counts the days: months alternate 30 and 29 days,
// the last one has 29 or 30 as the mean year ends.
int HijriMonthLength(int year, int month);

// Day, month and year as the entry boxes give them (the year may carry a fraction only when pasted).
HijriResult GregorianToHijri(double day, double month, double year);
GregorianResult HijriToGregorian(double day, double month, double year);

} // namespace dateconv
