#include "prayer.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace prayertimes {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
// Degrees of hour angle the sun gains in one day of UT.
constexpr double kDegreesPerDay = 360.985647;

// The instant near `start` at which the sun's hour angle equals `target(t)`.
template <typename Target>
std::optional<double> solveHourAngle(const SunTable& sun, double start, double longitude, Target target)
{
    double t = start;
    for (int i = 0; i < 12; ++i) {
        const std::optional<double> wanted = target(t);
        if (!wanted)
            return std::nullopt;
        double diff = *wanted - sun.hourAngle(t, longitude);
        diff = std::remainder(diff, 360.0);
        const double step = diff / kDegreesPerDay;
        t += step;
        if (std::fabs(step) < 1e-7) // 0.01 s
            return t;
    }
    return t;
}

std::optional<double> transitNear(const SunTable& sun, double guess, double longitude)
{
    return solveHourAngle(sun, guess, longitude, [](double) { return std::optional<double>(0.0); });
}

// Hour angle at which the sun's centre stands at `altitude`, for its declination at `t`.
std::optional<double> semiArc(const SunTable& sun, double t, double latitude, double altitude)
{
    const double cosLat = std::cos(latitude * kDeg);
    if (cosLat < 1e-9)
        return std::nullopt; // at the pole the sun keeps its altitude all day
    const double dec = sun.at(t).declination * kDeg;
    const double c = (std::sin(altitude * kDeg) - std::sin(latitude * kDeg) * std::sin(dec)) / (cosLat * std::cos(dec));
    if (c < -1.0 || c > 1.0)
        return std::nullopt;
    return std::acos(c) / kDeg;
}

// The morning (rising) or evening crossing of `altitude` in the solar day of `transit`.
std::optional<double> crossing(const SunTable& sun, double transit, double latitude, double longitude,
                               double altitude, bool rising)
{
    const std::optional<double> h0 = semiArc(sun, transit, latitude, altitude);
    if (!h0)
        return std::nullopt;
    const double sign = rising ? -1.0 : 1.0;
    const double guess = transit + sign * *h0 / kDegreesPerDay;
    return solveHourAngle(sun, guess, longitude, [&](double t) -> std::optional<double> {
        const std::optional<double> h = semiArc(sun, t, latitude, altitude);
        if (!h)
            return std::nullopt;
        return sign * *h;
    });
}

} // namespace

DayTimes computeDay(const SunTable& sun, double latitude, double longitude, int year, int month, int day,
                    const Angles& angles)
{
    const double guess = julianDay(year, month, day) + 0.5 - longitude / 360.0;
    // Transit always exists; its fixed point does not depend on latitude.
    const double noon = transitNear(sun, guess, longitude).value_or(guess);

    DayTimes out{0, 0, noon, 0, false};
    double lat = latitude;
    std::optional<double> sunrise = crossing(sun, noon, lat, longitude, kSunriseAltitude, true);
    std::optional<double> sunset = crossing(sun, noon, lat, longitude, kSunriseAltitude, false);
    if (!sunrise || !sunset) {
        lat = std::copysign(kFallbackLatitude, latitude);
        out.fallbackLatitude = true;
        sunrise = crossing(sun, noon, lat, longitude, kSunriseAltitude, true);
        sunset = crossing(sun, noon, lat, longitude, kSunriseAltitude, false);
        // At 48.5 degrees the sun rises and sets on every day of the year.
        if (!sunrise)
            sunrise = noon - 0.25;
        if (!sunset)
            sunset = noon + 0.25;
    }
    out.sunrise = *sunrise;

    const double middle = (*sunrise + *sunset) / 2.0;
    const double nightBefore = middle - 0.5;
    const double nightAfter = middle + 0.5;

    const std::optional<double> dawn = crossing(sun, noon, lat, longitude, -angles.dawn, true);
    out.dawn = dawn && *dawn > nightBefore ? *dawn : nightBefore;
    const std::optional<double> maghrib = crossing(sun, noon, lat, longitude, -angles.maghrib, false);
    out.maghrib = maghrib && *maghrib < nightAfter ? *maghrib : nightAfter;
    return out;
}

std::string formatTimes(const DayTimes& times, double dayJd, int offsetSeconds, int clock)
{
    std::string text;
    text.reserve(27);
    const double instants[4] = {times.dawn, times.sunrise, times.noon, times.maghrib};
    for (int i = 0; i < 4; ++i) {
        const double t = instants[i];
        // Minutes since the civil date's midnight. Sunrise ends the time of the dawn
        // prayer, so it is cut down to its minute and never shown late; the others
        // go to the nearest minute, half a minute up.
        const double minutes = (t - dayJd) * 1440.0 + offsetSeconds / 60.0;
        const double rounding = i == 1 ? 0.0 : 0.5;
        long long m = static_cast<long long>(std::floor(minutes + rounding));
        m = ((m % 1440) + 1440) % 1440;
        int hour = static_cast<int>(m / 60);
        if (clock == 12) {
            hour %= 12;
            if (hour == 0)
                hour = 12;
        }
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d:%02d", hour, static_cast<int>(m % 60));
        if (!text.empty())
            text += "  ";
        text += buf;
    }
    text += ' ';
    return text;
}

} // namespace prayertimes
