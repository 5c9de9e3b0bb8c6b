#pragma once
// How the prayer-time file "txtCountry.txt" is tied to the calendar, shared by its generator
// (tools/prayertimes) and the program that reads it (occasions/CityClock). Plain C++: the generator
// has no Qt.
//
// One line serves a day and month in every year, so it can be on the clock of no year in particular.
// The rule: every line of a city holds the times on one fixed UTC offset, the city's file_offset in
// the city table (data/cities.csv, read by both through occasions/CityTable.h). No tz database is
// asked when the file is written, so the file's clock cannot move when the tz database does.
// The program moves the times by the difference between the offset the city's zone shows at
// FileClockHour on its own clock on the date shown, under the tz database it runs with, and that
// fixed offset, so a clock change of any year, on a weekday rule or on the Hijri calendar, and any
// later change of the rules, are followed. A city without a zone, or with a zone the tz database
// does not know, shows the line as it stands, on the fixed offset.
//
// The sun of a line is the mean of the four years of one leap cycle, CycleFirstYear and the three
// after it; 29 February comes from the leap year among them alone. The lines stand for the days of
// FileClockYear, the leap year whose calendar holds every day and month.
namespace prayerclock {

inline constexpr int FileClockYear = 2028;
inline constexpr int FileClockHour = 12;

inline constexpr int CycleFirstYear = 2025;
inline constexpr int CycleYears = 4;

} // namespace prayerclock
