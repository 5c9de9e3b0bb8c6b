#pragma once
#include <vector>

namespace prayertimes {

// Julian day of 0h UT of a Gregorian date.
double julianDay(int year, int month, int day);

// Apparent geocentric place of the sun, equator and equinox of date, in degrees.
struct SunPlace {
    double rightAscension;
    double declination;
    double equationOfEquinoxes; // apparent minus mean sidereal time
    double distance;            // AU
};

// The sun after Meeus, Astronomical Algorithms ch. 25 with the truncated VSOP87
// series of his appendix III (the same terms as NREL's solar position algorithm),
// nutation from the four leading terms and annual aberration.
// `jdUt` is a Julian day in UT; Delta T is applied inside.
SunPlace sunPlace(double jdUt);

// Greenwich mean sidereal time in degrees (Meeus 12.4).
double meanSiderealTime(double jdUt);

// The series is costly and every city needs the sun at its own instants, so the
// year is tabulated once, hour by hour, and read back by cubic interpolation.
class SunTable {
public:
    SunTable(double firstJd, double lastJd);
    SunPlace at(double jdUt) const;
    // Local hour angle of the sun in degrees, in (-180, 180].
    double hourAngle(double jdUt, double longitude) const;

private:
    double m_first;
    std::vector<double> m_ra; // unwrapped, so it interpolates across 360
    std::vector<double> m_dec;
    std::vector<double> m_eqeq;
    std::vector<double> m_distance;
};

} // namespace prayertimes
