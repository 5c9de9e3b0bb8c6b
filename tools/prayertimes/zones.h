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

// Empty when `zone` has the shape of a zone name of the tz database, otherwise why not. Only plain
// zone names are taken, never a path or a POSIX rule. Whether the zone is known is the program's
// business: the file is written on each city's fixed offset, without any tz database.
std::string zoneProblem(const std::string& zone);

} // namespace prayertimes
