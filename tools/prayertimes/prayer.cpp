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

// Altitude of the sun's centre for an observer on the ground: the geocentric one less
// the parallax (8.794" at 1 AU), which moves sunrise by about a second.
double altitudeAt(const SunTable& sun, double t, double latitude, double longitude)
{
    const SunPlace p = sun.at(t);
    const double dec = p.declination * kDeg;
    const double h = (meanSiderealTime(t) + p.equationOfEquinoxes + longitude - p.rightAscension) * kDeg;
    const double phi = latitude * kDeg;
    const double geocentric = std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(h));
    return (geocentric - 8.794 / 3600.0 * kDeg / p.distance * std::cos(geocentric)) / kDeg;
}

// The morning (rising) or evening crossing of `altitude` in the solar day of `transit`,
// or none when the sun does not reach it between its lower and upper transit.
std::optional<double> crossing(const SunTable& sun, double transit, double latitude, double longitude,
                               double altitude, bool rising)
{
    const double side = rising ? -0.5 : 0.5;
    const std::optional<double> lower
        = solveHourAngle(sun, transit + side, longitude, [](double) { return std::optional<double>(180.0); });
    if (!lower)
        return std::nullopt;
    // The altitude climbs steadily from the lower transit to the upper one, so the
    // crossing, if any, is bracketed; regula falsi (Illinois) closes in on it also
    // where the sun only grazes the altitude and the hour-angle method breaks down.
    double a = *lower, fa = altitudeAt(sun, a, latitude, longitude) - altitude;
    double b = transit, fb = altitudeAt(sun, b, latitude, longitude) - altitude;
    if (!(fa < 0.0 && fb > 0.0))
        return std::nullopt;
    int lastKept = 0;
    double c = a;
    for (int i = 0; i < 100; ++i) {
        c = b - fb * (b - a) / (fb - fa);
        const double fc = altitudeAt(sun, c, latitude, longitude) - altitude;
        if (std::fabs(fc) < 1e-7 || std::fabs(b - a) < 1e-7)
            break;
        if (fc < 0.0) {
            a = c;
            fa = fc;
            if (lastKept == -1)
                fb /= 2.0;
            lastKept = -1;
        } else {
            b = c;
            fb = fc;
            if (lastKept == 1)
                fa /= 2.0;
            lastKept = 1;
        }
    }
    return c;
}

} // namespace

DayTimes computeDay(const SunTable& sun, double latitude, double longitude, double localMidnightJd,
                    const Angles& angles)
{
    // The mean transit inside the city's day. Across the date line the clock runs a day
    // ahead of (or behind) the longitude, so the transit of the UT date of the same
    // number would be the next (or the previous) day's.
    double guess = std::floor(localMidnightJd - 0.5) + 1.0 - longitude / 360.0;
    while (guess < localMidnightJd)
        guess += 1.0;
    while (guess >= localMidnightJd + 1.0)
        guess -= 1.0;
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
