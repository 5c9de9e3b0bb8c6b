// Writes the prayer-time file: for every city of the table and every day of a leap
// year, in table order and calendar order, one line
//   NAME.hh:mm  hh:mm  hh:mm  hh:mm dd/mm<CR><LF>
// with dawn, sunrise, noon and the sunset prayer on the city's fixed clock (file_offset of
// the city table); no tz database is read.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cities.h"
#include "occasions/PrayerFileClock.h"
#include "prayer.h"
#include "solar.h"
#include "zones.h"

using namespace prayertimes;

namespace {

struct Options {
    std::string cities;
    std::string output;
    Angles angles;
    int clock = 12;
};

const char* const kUsage =
    "usage: prayertimes --cities FILE --output FILE [options]\n"
    "  --cities FILE          city table (CSV with columns name, lat, lon, zone, file_offset)\n"
    "  --output FILE          the file to write (replaced only when all went well)\n"
    "  --dawn-angle DEG       sun below the horizon at dawn (default 16)\n"
    "  --maghrib-angle DEG    sun below the horizon at the sunset prayer (default 4)\n"
    "  --clock 12|24          hours on a 12-hour clock without AM/PM, or 24 (default 12)\n";

struct UsageError {
    std::string what;
};

double angleArgument(const std::string& option, const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > 30.0)
        throw UsageError{option + " takes degrees from 0 to 30, not \"" + text + "\""};
    return v;
}

Options parseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (i + 1 >= argc)
            throw UsageError{"unknown option or missing value: " + arg};
        const std::string value = argv[++i];
        if (arg == "--cities") {
            o.cities = value;
        } else if (arg == "--output") {
            o.output = value;
        } else if (arg == "--dawn-angle") {
            o.angles.dawn = angleArgument(arg, value);
        } else if (arg == "--maghrib-angle") {
            o.angles.maghrib = angleArgument(arg, value);
        } else if (arg == "--clock") {
            if (value != "12" && value != "24")
                throw UsageError{"--clock takes 12 or 24, not \"" + value + "\""};
            o.clock = value == "12" ? 12 : 24;
        } else {
            throw UsageError{"unknown option " + arg};
        }
    }
    if (o.cities.empty() || o.output.empty())
        throw UsageError{"--cities and --output are required"};
    return o;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A time of the day in days after 0h UT of its date, brought within half a day of `near`: the
// middle of the night can fall on either side of midnight from one year to the next.
double nearTo(double dayFraction, double near) { return dayFraction - std::round(dayFraction - near); }

// The times of one day and month as the mean of the years of the leap cycle that have that day,
// each year's sun taken at the city's midnight on its fixed clock; given as instants of
// that day and month in the year of the file's clock.
DayTimes cycleMean(const SunTable& sun, const City& city, MonthDay md, const Angles& angles)
{
    double sums[4] = {};
    double first[4] = {};
    int years = 0;
    bool fallback = false;
    for (int y = prayerclock::CycleFirstYear; y < prayerclock::CycleFirstYear + prayerclock::CycleYears; ++y) {
        if (md.month == 2 && md.day == 29 && !isLeap(y))
            continue;
        const double dayJd = julianDay(y, md.month, md.day);
        const DayTimes t = computeDay(sun, city.latitude, city.longitude, dayJd - city.fileOffset / 86400.0, angles);
        const double at[4] = {t.dawn - dayJd, t.sunrise - dayJd, t.noon - dayJd, t.maghrib - dayJd};
        for (int k = 0; k < 4; ++k) {
            if (years == 0)
                first[k] = at[k];
            sums[k] += nearTo(at[k], first[k]);
        }
        fallback = fallback || t.fallbackLatitude;
        ++years;
    }
    const double dayJd = julianDay(prayerclock::FileClockYear, md.month, md.day);
    return DayTimes{dayJd + sums[0] / years, dayJd + sums[1] / years, dayJd + sums[2] / years,
                    dayJd + sums[3] / years, fallback};
}

std::string buildFile(const std::vector<City>& cities, const Options& o)
{
    const int lastYear = prayerclock::CycleFirstYear + prayerclock::CycleYears - 1;
    const double firstJd = julianDay(prayerclock::CycleFirstYear, 1, 1) - 3.0;
    const double lastJd = julianDay(lastYear + 1, 1, 1) + 3.0;
    const SunTable sun(firstJd, lastJd);

    std::string text;
    text.reserve(cities.size() * calendarDays().size() * 56);
    for (const City& city : cities) {
        for (std::size_t i = 0; i < calendarDays().size(); ++i) {
            const MonthDay md = calendarDays()[i];
            const DayTimes t = cycleMean(sun, city, md, o.angles);
            char key[8];
            std::snprintf(key, sizeof key, "%02d/%02d", md.day, md.month);
            text += city.name;
            text += '.';
            text += formatTimes(t, julianDay(prayerclock::FileClockYear, md.month, md.day), city.fileOffset, o.clock);
            text += key;
            text += "\r\n";
        }
    }
    return text;
}

// Writes beside the target and renames, so the target is either the old file or the
// whole new one, never a part.
bool writeWhole(const std::string& path, const std::string& text, std::string& error)
{
    std::string pattern = path + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot create a file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::string temp = pattern;
    auto failWith = [&](const std::string& what) {
        error = what + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    // mkstemp makes the file private; the data file is for everyone to read.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0)
        return failWith("cannot set the mode of " + temp);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failWith("cannot write " + temp);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return failWith("cannot write " + temp);
    if (::close(fd) != 0) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "prayertimes: %s\n%s", e.what.c_str(), kUsage);
        return 2;
    }

    std::vector<City> cities;
    try {
        cities = readCities(options.cities);
    } catch (const InputError& e) {
        std::fprintf(stderr, "prayertimes: %s\n", e.what());
        return 1;
    }

    const std::string text = buildFile(cities, options);
    std::string error;
    if (!writeWhole(options.output, text, error)) {
        std::fprintf(stderr, "prayertimes: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
