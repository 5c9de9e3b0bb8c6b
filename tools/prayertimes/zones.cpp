#include "zones.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>

namespace prayertimes {

const std::vector<MonthDay>& calendarDays()
{
    static const std::vector<MonthDay> days = [] {
        static const int lengths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        std::vector<MonthDay> v;
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= lengths[m - 1]; ++d)
                v.push_back({m, d});
        return v;
    }();
    return days;
}

namespace {

std::string zoneDirectory()
{
    const char* dir = std::getenv("TZDIR");
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

} // namespace

std::string zoneProblem(const std::string& zone)
{
    if (zone.empty())
        return "empty time zone";
    // Names like "America/Argentina/Buenos_Aires" or "Etc/GMT-5": no dots, so no ".."
    // and no way out of the zone folder; no leading "/" and no empty part.
    bool partStart = true;
    for (char c : zone) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || c == '+' || c == '/';
        if (!ok)
            return "time zone \"" + zone + "\" is not a zone name";
        if (c == '/' && partStart)
            return "time zone \"" + zone + "\" is not a zone name";
        partStart = c == '/';
    }
    if (partStart)
        return "time zone \"" + zone + "\" is not a zone name";
    std::ifstream in(zoneDirectory() + "/" + zone, std::ios::binary);
    char magic[4] = {};
    if (!in || !in.read(magic, 4) || std::string(magic, 4) != "TZif")
        return "unknown time zone \"" + zone + "\" (not in " + zoneDirectory() + ")";
    return {};
}

std::vector<int> dailyOffsets(const std::string& zone, double longitude, int firstYear, int lastYear)
{
    // The colon makes glibc read the zone file and never parse the name as a rule.
    setenv("TZ", (":" + zone).c_str(), 1);
    tzset();

    const long noonShift = static_cast<long>(std::lround(longitude * 240.0)); // 4 minutes a degree
    std::vector<int> offsets;
    offsets.reserve(calendarDays().size());
    for (const MonthDay& md : calendarDays()) {
        std::map<long, std::pair<int, int>> votes; // offset -> (years, earliest year)
        for (int y = firstYear; y <= lastYear; ++y) {
            if (md.month == 2 && md.day == 29 && !isLeap(y))
                continue;
            std::tm utc{};
            utc.tm_year = y - 1900;
            utc.tm_mon = md.month - 1;
            utc.tm_mday = md.day;
            utc.tm_hour = 12;
            const std::time_t at = timegm(&utc) - noonShift;
            std::tm local{};
            localtime_r(&at, &local);
            auto [it, fresh] = votes.try_emplace(local.tm_gmtoff, 0, y);
            it->second.first += 1;
        }
        if (votes.empty()) {
            // A range without a leap year: 29 February keeps the clock of 28 February.
            offsets.push_back(offsets.back());
            continue;
        }
        long best = 0;
        int bestYears = -1, bestFirst = 0;
        for (const auto& [offset, v] : votes) {
            if (v.first > bestYears || (v.first == bestYears && v.second < bestFirst)) {
                best = offset;
                bestYears = v.first;
                bestFirst = v.second;
            }
        }
        offsets.push_back(static_cast<int>(best));
    }
    unsetenv("TZ");
    tzset();
    return offsets;
}

} // namespace prayertimes
