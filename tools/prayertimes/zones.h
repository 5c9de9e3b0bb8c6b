#pragma once
#include <string>
#include <vector>

namespace prayertimes {

struct MonthDay {
    int month;
    int day;
};

// The 366 days of a leap year, 1 January to 31 December.
const std::vector<MonthDay>& calendarDays();

// Empty when `zone` names a zone of the system's tz database, otherwise why not.
// Only plain zone names are taken, never a path or a POSIX rule.
std::string zoneProblem(const std::string& zone);

// For each of the 366 calendar days, the UTC offset in seconds that the zone's clocks
// show at the place's mean noon in most of the years firstYear..lastYear in which the
// day exists; a tie goes to the offset of the earliest year among the tied ones.
// Uses the process's TZ variable (glibc has no other zone interface before C++20 zones).
std::vector<int> dailyOffsets(const std::string& zone, double longitude, int firstYear, int lastYear);

} // namespace prayertimes
