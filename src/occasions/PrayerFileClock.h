#pragma once
// How the prayer-time file "txtCountry.txt" is tied to the calendar, shared by its generator
// (tools/prayertimes) and the program that reads it (occasions/CityClock). Plain C++: the generator
// has no Qt.
//
// One line serves a day and month in every year, so it can be on the clock of no year in particular.
// The rule: the line of a day and month holds the times on the UTC offset that the city's zone shows
// at 12:00 on its own clock on that day and month of FileClockYear, under the system's tz database.
// The program moves the times by the difference between the offset its zone shows at 12:00 on the
// date shown (the current year) and that offset, so a clock change of any year, on a weekday rule or
// on the Hijri calendar, is followed. A city without a zone, or with a zone the tz database does not
// know, shows the line as it stands.
//
// The sun of a line is the mean of the four years of one leap cycle, CycleFirstYear and the three
// after it; 29 February comes from the leap year among them alone.
namespace prayerclock {

inline constexpr int FileClockYear = 2028;
inline constexpr int FileClockHour = 12;

inline constexpr int CycleFirstYear = 2025;
inline constexpr int CycleYears = 4;

} // namespace prayerclock
