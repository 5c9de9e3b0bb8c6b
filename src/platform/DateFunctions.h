#pragma once
#include <QCalendar>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// Date functions with one calendar mode for the whole process, Gregorian or the tabular Hijri
// calendar, as the windows expect: whoever reads or formats a date sets the mode it needs first.
namespace platform {

enum class CalendarMode { Gregorian, Hijri };

class DateFunctions {
public:
    static void setCalendar(CalendarMode mode);
    static CalendarMode calendarMode();
    static QCalendar calendar();   // the QCalendar of the current mode

    // Today (without a time) and now, from the settable clock.
    static QDate today();
    static QDateTime now();

    // Pattern formatting in the current mode: "dddd" full weekday name, "ddd" short name,
    // "dd"/"d" day, "mmmm"/"mmm" month name full/short, "mm"/"m" month number, "yyyy"/"yy" year;
    // every other character stands as it is. Numbers are always written in Western digits.
    static QString format(const QDate& date, const QString& pattern);

    // Day, month and year of a date read in the current mode.
    static int day(const QDate& date);
    static int month(const QDate& date);
    static int year(const QDate& date);
    // A date from its parts in the current mode; invalid when they name no day.
    static QDate fromParts(int year, int month, int day);
    // Month arithmetic in the current mode; the day is clamped to the target month's length.
    static QDate addMonths(const QDate& date, int months);
    static int daysInMonth(int year, int month);

    // Reads "d/m/yyyy" (also "-" or "." between the parts) in the current mode; invalid on anything else.
    static QDate parseDate(const QString& text);

    // 1 = Monday .. 7 = Sunday.
    static int weekdayMondayFirst(const QDate& date) { return date.dayOfWeek(); }

    // The desktop's own language and formats (the system locale); tests set another one.
    static QLocale systemLocale();
    static void setSystemLocale(const QLocale& locale);

    // Names come from this locale: the system's when its language is Arabic, Arabic otherwise.
    static QLocale namesLocale();
    static void setNamesLocale(const QLocale& locale);
};

// The clock the program reads today's date from; tests set it.
class Clock {
public:
    static QDateTime now();
    static void setFixed(const QDateTime& at);  // freezes the clock
    // Stands the clock at the time written in the file (ISO), read anew at each reading, so that a
    // test moves it on while the program runs; a reading the file does not give keeps the last time
    // (no time in it, or no regular file of a line's length there: a pipe or a device is not read).
    static void setFixedFromFile(const QString& path);
    static void clearFixed();
};

} // namespace platform
