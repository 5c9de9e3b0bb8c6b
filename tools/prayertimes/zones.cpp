#include "zones.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "occasions/PrayerFileClock.h"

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

std::vector<int> fileOffsets(const std::string& zone)
{
    // The colon makes glibc read the zone file and never parse the name as a rule.
    setenv("TZ", (":" + zone).c_str(), 1);
    tzset();

    std::vector<int> offsets;
    offsets.reserve(calendarDays().size());
    for (const MonthDay& md : calendarDays()) {
        std::tm local{};
        local.tm_year = prayerclock::FileClockYear - 1900;
        local.tm_mon = md.month - 1;
        local.tm_mday = md.day;
        local.tm_hour = prayerclock::FileClockHour;
        local.tm_isdst = -1; // the zone decides
        const std::time_t at = std::mktime(&local);
        std::tm shown{};
        localtime_r(&at, &shown);
        offsets.push_back(static_cast<int>(shown.tm_gmtoff));
    }
    unsetenv("TZ");
    tzset();
    return offsets;
}

} // namespace prayertimes
