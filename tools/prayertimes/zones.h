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

// For each of the 366 calendar days, the UTC offset in seconds that the file's line of that
// day is written on: the offset the zone's clock shows at 12:00 on that day and month of the
// year the file's clock is tied to (occasions/PrayerFileClock.h). Uses the process's TZ
// variable (glibc has no other zone interface before C++20 zones).
std::vector<int> fileOffsets(const std::string& zone);

} // namespace prayertimes
