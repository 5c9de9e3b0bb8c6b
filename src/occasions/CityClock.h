#pragma once
// The prayer-time file's times moved onto the real clock of a year. A line of "txtCountry.txt" serves
// its day and month in every year, written on the clock of PrayerFileClock.h; the strip and the
// monthly tables show it on the clock the city's zone shows on that date of the current year, under
// the system's tz database.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace occasions {

// The tz zone of a city of the city table the file is computed from (data/cities.csv, compiled in);
// empty for a name the table does not hold.
QByteArray cityZone(const QString& city);

class CityClock {
public:
    // The clock of `zone` in `year`. An empty zone, or one the tz database does not know, moves nothing.
    CityClock(const QByteArray& zone, int year);

    // Minutes the city's clock on that day and month of the year stands ahead of the file's clock.
    // 29 February of a common year takes the clock of 28 February.
    int shiftMinutes(int month, int day) const;

    // A record (the text after "NAME.") with its four times moved by the shift of the day its key
    // ("dd/mm" after the times) names, on a clock of `hours` 12 (two-digit hours 01-12, no AM/PM) or 24.
    // A record that does not begin with four times, or names no day, is returned as it is.
    QString moved(const QString& record, int hours) const;
    // The records moved, on the clock they are written on (hoursOf).
    QStringList moved(const QStringList& records) const;

    // 24 when any time of the records reads an hour of 00 or 13 and up, else 12.
    static int hoursOf(const QStringList& records);

private:
    std::array<qint16, 366> m_shift {}; // by the day's place in a leap year
    bool m_moves = false;               // some day's shift is not 0
};

} // namespace occasions
