#pragma once
// The prayer-time file's times moved onto the real clock of a year. A line of "txtCountry.txt" serves
// its day and month in every year, written on its city's fixed offset (PrayerFileClock.h); the strip
// and the monthly tables show it on the clock the city's zone shows on that date of the current year,
// under the tz database the program runs with.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace occasions {

// A city of the city table the file is computed from (data/cities.csv, compiled in): the tz zone of its
// real clock, and the offset in seconds east of UTC that its lines of the file are written on.
struct CityZone {
    QByteArray zone;
    int fileOffset = 0;
};
// None for a name the table does not hold.
std::optional<CityZone> cityZone(const QString& city);

// The name a line of the file carries: its text before the first ".".
QString cityOfLine(const QString& line);

class CityClock {
public:
    // A clock that moves nothing.
    CityClock() = default;
    // The clock of `zone` in `year`, for lines written on `fileOffset` seconds east of UTC. An empty
    // zone, or one the tz database does not know, moves nothing.
    CityClock(const QByteArray& zone, int fileOffset, int year);
    // The clock of a city of the table in `year`; a name the table does not hold moves nothing.
    static CityClock ofCity(const QString& city, int year);

    // Minutes the city's clock on that day and month of the year stands ahead of the file's clock.
    // 29 February of a common year takes the clock of 28 February.
    int shiftMinutes(int month, int day) const;

    // A record (the text after "NAME.") with its four times moved by the shift of the day its key
    // ("dd/mm" after the times) names, on a clock of `hours` 12 (two-digit hours 01-12, no AM/PM) or 24.
    // A record that does not begin with four times, or names no day, is returned as it is.
    QString moved(const QString& record, int hours) const;

    // 24 when any time of the records reads an hour of 00 or 13 and up, else 12.
    static int hoursOf(const QStringList& records);

private:
    std::array<qint16, 366> m_shift {}; // by the day's place in a leap year
    bool m_moves = false;               // some day's shift is not 0
};

// The clocks of the cities whose lines are shown, in one year. A line takes the clock of the full name
// it carries, so the lines found by part of a city's name are moved on that city's zone.
class LineClocks {
public:
    explicit LineClocks(int year) : m_year(year) {}
    const CityClock& of(const QString& line);
    // The line with the times of its record (the text after "NAME.") moved on its city's clock; a line
    // without "." is returned as it is.
    QString movedLine(const QString& line, int hours);

private:
    int m_year;
    QHash<QString, CityClock> m_clocks;
    QString m_lastCity; // lines come city by city
    const CityClock* m_last = nullptr;
};

} // namespace occasions
