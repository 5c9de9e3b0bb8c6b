#pragma once
#include <string>

#include "solar.h"

namespace prayertimes {

// Depressions of the sun's centre below the horizon, in degrees.
struct Angles {
    double dawn = 16.0;   // Ja'fari dawn
    double maghrib = 4.0; // Ja'fari sunset prayer
};

// Sunrise and sunset: the centre 50' below the horizon (34' refraction, 16' semi-diameter).
constexpr double kSunriseAltitude = -50.0 / 60.0;
// Where the sun neither rises nor sets, the day is taken at this latitude.
constexpr double kFallbackLatitude = 48.5;

// The four times of one day as Julian days in UT.
struct DayTimes {
    double dawn;
    double sunrise;
    double noon;
    double maghrib;
    bool fallbackLatitude; // computed at +-48.5 degrees
};

// The times of the solar day whose transit falls on the city's own date: the day that
// begins at `localMidnightJd` (the Julian day, UT, of the city's midnight) and ends a
// day later; `longitude` is east positive. High latitudes: where the sun does not rise or set
// that day, the whole day is taken at +-48.5 degrees; dawn is never earlier and the
// sunset prayer never later than the middle of the night, which is also their time
// where the sun does not reach their depression.
DayTimes computeDay(const SunTable& sun, double latitude, double longitude, double localMidnightJd,
                    const Angles& angles);

// "hh:mm  hh:mm  hh:mm  hh:mm " on the clock of `offsetSeconds` east of UTC, for the
// civil date whose 0h UT is `dayJd`; hours 01-12 for `clock` 12, 00-23 for 24.
// Sunrise is cut down to its minute, the others are rounded to the nearest.
std::string formatTimes(const DayTimes& times, double dayJd, int offsetSeconds, int clock);

} // namespace prayertimes
