#include "zones.h"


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
    return {};
}

} // namespace prayertimes
