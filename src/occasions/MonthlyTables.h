#pragma once
// The texts of the monthly tables window, apart from its controls: which lines of the city's list each
// Gregorian month takes, how a time row is cut from a line, and the titles and tables it shows.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace occasions {

// Positions (from 0) in the city's list of lines that an item of the Gregorian chooser takes: the days
// of a 366-day year, 29 February included. They are positions, not dates.
struct MonthRowRange {
    const char16_t* item;
    int first;
    int count;
};
extern const std::array<MonthRowRange, 14> MonthRowRanges;

// Items of the two choosers, header entry first and "جميع الشهور" last.
QStringList gregorianChooserItems();
QStringList hijriChooserItems();

// The column heading over the time rows.
inline const QString TimeColumnHeading = QStringLiteral("الفجر  الشروق  الظهر  المغرب التاريخ");

// A city line without the city's name and the "." after it, at most 200 characters.
QString timeRow(const QString& line, int cityNameLength);
// "أوقات الصلاة لشهر <month> لمدينة <city>", or the whole year's title for the last item.
QString timeTitle(int index, const QString& item, const QString& city);
// Title, column heading and rows, CR LF between them and none after the last row.
QString timeTable(const QString& title, const QStringList& rows);

// "مناسبات شهر <item>", or "مناسبات جميع الشهور" for the last item.
QString occasionTitle(int index, const QString& item);
// The heading of a month (1..12) in the all-months listing.
QString allMonthsHeading(int month);
// Heading, CR LF, the month's text, CR LF, the next heading ... to the twelfth text, nothing after it.
QString allMonthsOccasionText(const std::function<QString(int month)>& monthText);

} // namespace occasions
