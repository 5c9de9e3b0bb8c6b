/*
 * Computes the apparent place of the sun and serves it cheaply. sunPlace sums the earth's periodic
 * series, turns the heliocentric result into a geocentric longitude and latitude, adds nutation
 * and aberration, and converts to right ascension and declination. SunTable calls sunPlace once
 * per hour across its span and stores each component, unwrapping right ascension on the way.
 * Afterwards, at() interpolates those nodes, and hourAngle combines the result with
 * meanSiderealTime for a given longitude. The table must be built over a span that covers every
 * instant later asked of it, since queries outside it are read from the end nodes.
 */
#include "solar.h"

#include <cmath>
#include <initializer_list>

namespace prayertimes {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// Periodic terms of the earth's heliocentric longitude L, latitude B and radius R:
// amplitude in 1e-8 (radians or AU), phase in radians, frequency in radians per
// Julian millennium. Truncated VSOP87D, Meeus appendix III.
struct Term {
    // Each term adds a·cos(b + c·tau) to its series.
    double a, b, c;
};

const Term L0[] = {
    {175347046, 0, 0}, {3341656, 4.6692568, 6283.07585}, {34894, 4.6261, 12566.1517},
    {3497, 2.7441, 5753.3849}, {3418, 2.8289, 3.5231}, {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194}, {2343, 6.1352, 3930.2097}, {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.691}, {1199, 1.1096, 1577.3435}, {990, 5.233, 5884.927},
    {902, 2.045, 26.298}, {857, 3.508, 398.149}, {780, 1.179, 5223.694}, {753, 2.533, 5507.553},
    {505, 4.583, 18849.228}, {492, 4.205, 775.523}, {357, 2.92, 0.067}, {317, 5.849, 11790.629},
    {284, 1.899, 796.298}, {271, 0.315, 10977.079}, {243, 0.345, 5486.778}, {206, 4.806, 2544.314},
    {205, 1.869, 5573.143}, {202, 2.458, 6069.777}, {156, 0.833, 213.299}, {132, 3.411, 2942.463},
    {126, 1.083, 20.775}, {115, 0.645, 0.98}, {103, 0.636, 4694.003}, {102, 0.976, 15720.839},
    {102, 4.267, 7.114}, {99, 6.21, 2146.17}, {98, 0.68, 155.42}, {86, 5.98, 161000.69},
    {85, 1.3, 6275.96}, {85, 3.67, 71430.7}, {80, 1.81, 17260.15}, {79, 3.04, 12036.46},
    {75, 1.76, 5088.63}, {74, 3.5, 3154.69}, {74, 4.68, 801.82}, {70, 0.83, 9437.76},
    {62, 3.98, 8827.39}, {61, 1.82, 7084.9}, {57, 2.78, 6286.6}, {56, 4.39, 14143.5},
    {56, 3.47, 6279.55}, {52, 0.19, 12139.55}, {52, 1.33, 1748.02}, {51, 0.28, 5856.48},
    {49, 0.49, 1194.45}, {41, 5.37, 8429.24}, {41, 2.4, 19651.05}, {39, 6.17, 10447.39},
    {37, 6.04, 10213.29}, {37, 2.57, 1059.38}, {36, 1.71, 2352.87}, {36, 1.78, 6812.77},
    {33, 0.59, 17789.85}, {30, 0.44, 83996.85}, {30, 2.74, 1349.87}, {25, 3.16, 4690.48},
};
const Term L1[] = {
    {628331966747, 0, 0}, {206059, 2.678235, 6283.07585}, {4303, 2.6351, 12566.1517},
    {425, 1.59, 3.523}, {119, 5.796, 26.298}, {109, 2.966, 1577.344}, {93, 2.59, 18849.23},
    {72, 1.14, 529.69}, {68, 1.87, 398.15}, {67, 4.41, 5507.55}, {59, 2.89, 5223.69},
    {56, 2.17, 155.42}, {45, 0.4, 796.3}, {36, 0.47, 775.52}, {29, 2.65, 7.11}, {21, 5.34, 0.98},
    {19, 1.85, 5486.78}, {19, 4.97, 213.3}, {17, 2.99, 6275.96}, {16, 0.03, 2544.31},
    {16, 1.43, 2146.17}, {15, 1.21, 10977.08}, {12, 2.83, 1748.02}, {12, 3.26, 5088.63},
    {12, 5.27, 1194.45}, {12, 2.08, 4694}, {11, 0.77, 553.57}, {10, 1.3, 6286.6},
    {10, 4.24, 1349.87}, {9, 2.7, 242.73}, {9, 5.64, 951.72}, {8, 5.3, 2352.87}, {6, 2.65, 9437.76},
    {6, 4.67, 4690.48},
};
const Term L2[] = {
    {52919, 0, 0}, {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},
    {16, 5.19, 26.3}, {16, 3.68, 155.42}, {10, 0.76, 18849.23}, {9, 2.06, 77713.77},
    {7, 0.83, 775.52}, {5, 4.66, 1577.34}, {4, 1.03, 7.11}, {4, 3.44, 5573.14}, {3, 5.14, 796.3},
    {3, 6.05, 5507.55}, {3, 1.19, 242.73}, {3, 6.12, 529.69}, {3, 0.31, 398.15}, {3, 2.28, 553.57},
    {2, 4.38, 5223.69}, {2, 3.75, 0.98},
};
const Term L3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0}, {17, 5.49, 12566.15}, {3, 5.2, 155.42}, {1, 4.72, 3.52},
    {1, 5.3, 18849.23}, {1, 5.97, 242.73},
};
const Term L4[] = {
    {114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15},
};
const Term L5[] = {
    {1, 3.14, 0},
};
const Term B0[] = {
    {280, 3.199, 84334.662}, {102, 5.422, 5507.553}, {80, 3.88, 5223.69}, {44, 3.7, 2352.87},
    {32, 4, 1577.34},
};
const Term B1[] = {
    {9, 3.9, 5507.55}, {6, 1.73, 5223.69},
};
const Term R0[] = {
    {100013989, 0, 0}, {1670700, 3.0984635, 6283.07585}, {13956, 3.05525, 12566.1517},
    {3084, 5.1985, 77713.7715}, {1628, 1.1739, 5753.3849}, {1576, 2.8469, 7860.4194},
    {925, 5.453, 11506.77}, {542, 4.564, 3930.21}, {472, 3.661, 5884.927}, {346, 0.964, 5507.553},
    {329, 5.9, 5223.694}, {307, 0.299, 5573.143}, {243, 4.273, 11790.629}, {212, 5.847, 1577.344},
    {186, 5.022, 10977.079}, {175, 3.012, 18849.228}, {110, 5.055, 5486.778}, {98, 0.89, 6069.78},
    {86, 5.69, 15720.84}, {86, 1.27, 161000.69}, {65, 0.27, 17260.15}, {63, 0.92, 529.69},
    {57, 2.01, 83996.85}, {56, 5.24, 71430.7}, {49, 3.25, 2544.31}, {47, 2.58, 775.52},
    {45, 5.54, 9437.76}, {43, 6.01, 6275.96}, {39, 5.36, 4694}, {38, 2.39, 8827.39},
    {37, 0.83, 19651.05}, {37, 4.9, 12139.55}, {36, 1.67, 12036.46}, {35, 1.84, 2942.46},
    {33, 0.24, 7084.9}, {32, 0.18, 5088.63}, {32, 1.78, 398.15}, {28, 1.21, 6286.6},
    {28, 1.9, 6279.55}, {26, 4.59, 10447.39},
};
const Term R1[] = {
    {103019, 1.10749, 6283.07585}, {1721, 1.0644, 12566.1517}, {702, 3.142, 0},
    {32, 1.02, 18849.23}, {31, 2.84, 5507.55}, {25, 1.32, 5223.69}, {18, 1.42, 1577.34},
    {10, 5.91, 10977.08}, {9, 1.42, 6275.96}, {9, 0.27, 5486.78},
};
const Term R2[] = {
    {4359, 5.7846, 6283.0758}, {124, 5.579, 12566.152}, {12, 3.14, 0}, {9, 3.63, 77713.77},
    {6, 1.87, 5573.14}, {3, 5.47, 18849.23},
};
const Term R3[] = {
    {145, 4.273, 6283.076}, {7, 3.92, 12566.15},
};
const Term R4[] = {
    {4, 2.56, 6283.08},
};

// The array size N is deduced, so each table of any length is summed in full without a separate
// count.
template <std::size_t N>
double sumTerms(const Term (&terms)[N], double tau)
{
    double s = 0;
    for (const Term& t : terms)
        s += t.a * std::cos(t.b + t.c * tau);
    return s;
}

// Polynomial in tau whose coefficients are the sums of the series.
double series(std::initializer_list<double> sums, double tau)
{
    // Adds sums[k]·tau^k, so {s0, s1} at tau = 0.02 gives (s0 + 0.02·s1) / 1e8; the division turns
    // the tables' 1e-8 units into radians or AU.
    double value = 0, power = 1;
    for (double s : sums) {
        value += s * power;
        power *= tau;
    }
    return value / 1e8;
}

// Espenak and Meeus' polynomial for 2005-2050, the range the table is made for.
double deltaTSeconds(double jdUt)
{
    // t counts Julian years from JD 2451545.0; at t = 20 this gives 62.92 + 6.4434 + 2.2356 ≈
    // 71.60 seconds.
    const double t = (jdUt - 2451545.0) / 365.25;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
}

} // namespace

double julianDay(int year, int month, int day)
{
    // Meeus 7.1, Gregorian calendar.
    if (month <= 2) {
        // January and February count as months 13 and 14 of the year before, so a leap day falls
        // at the end of the counted year. For 1 January 2000: year 1999, month 13, a = 19, b =
        // -13, and 2452653 + 428 + 1 - 13 - 1524.5 = 2451544.5.
        year -= 1;
        month += 12;
    }
    const int a = year / 100;
    const int b = 2 - a + a / 4;
    return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
}

double meanSiderealTime(double jdUt)
{
    // d is in days and t in Julian centuries from JD 2451545.0.
    const double d = jdUt - 2451545.0;
    const double t = d / 36525.0;
    const double theta = 280.46061837 + 360.98564736629 * d + 0.000387933 * t * t - t * t * t / 38710000.0;
    // std::fmod keeps the sign of theta, so the second fmod after adding 360 brings negative
    // results into [0, 360).
    return std::fmod(std::fmod(theta, 360.0) + 360.0, 360.0);
}

SunPlace sunPlace(double jdUt)
{
    // The series run on dynamical time, so Delta T is added to the UT instant first. tau is in
    // Julian millennia for the VSOP terms, and t in centuries for the nutation and obliquity
    // polynomials.
    const double jde = jdUt + deltaTSeconds(jdUt) / 86400.0;
    const double tau = (jde - 2451545.0) / 365250.0;
    const double t = tau * 10.0;

    const double l = series({sumTerms(L0, tau), sumTerms(L1, tau), sumTerms(L2, tau), sumTerms(L3, tau),
                             sumTerms(L4, tau), sumTerms(L5, tau)},
                            tau);
    const double b = series({sumTerms(B0, tau), sumTerms(B1, tau)}, tau);
    const double r = series({sumTerms(R0, tau), sumTerms(R1, tau), sumTerms(R2, tau), sumTerms(R3, tau),
                             sumTerms(R4, tau)},
                            tau);

    // Geocentric: the earth seen from the sun, turned round.
    const double theta = l / kDeg + 180.0;
    // Seen from the earth, the sun's ecliptic latitude is the negative of the earth's heliocentric
    // one, just as its longitude is shifted by 180 degrees.
    const double beta = -b / kDeg;

    // Nutation, Meeus ch. 22 (good to 0.5" in longitude, 0.1" in obliquity).
    const double omega = (125.04452 - 1934.136261 * t) * kDeg;
    const double sunMean = (280.4665 + 36000.7698 * t) * kDeg;
    const double moonMean = (218.3165 + 481267.8813 * t) * kDeg;
    const double dPsi = (-17.20 * std::sin(omega) - 1.32 * std::sin(2 * sunMean) - 0.23 * std::sin(2 * moonMean)
                         + 0.21 * std::sin(2 * omega))
        / 3600.0;
    const double dEps = (9.20 * std::cos(omega) + 0.57 * std::cos(2 * sunMean) + 0.10 * std::cos(2 * moonMean)
                         - 0.09 * std::cos(2 * omega))
        / 3600.0;
    const double eps0 = 23.0 + 26.0 / 60.0 + 21.448 / 3600.0
        - (46.8150 * t + 0.00059 * t * t - 0.001813 * t * t * t) / 3600.0;
    const double eps = (eps0 + dEps) * kDeg;

    // The -20.4898"/r term is the annual aberration, and it shrinks as the distance r in AU grows.
    const double lambda = (theta + dPsi - 20.4898 / 3600.0 / r) * kDeg;
    const double bet = beta * kDeg;

    SunPlace p;
    // atan2 returns (-180, 180], so negative results are moved into [0, 360) below.
    p.rightAscension = std::atan2(std::sin(lambda) * std::cos(eps) - std::tan(bet) * std::sin(eps), std::cos(lambda))
        / kDeg;
    if (p.rightAscension < 0)
        p.rightAscension += 360.0;
    p.declination
        = std::asin(std::sin(bet) * std::cos(eps) + std::cos(bet) * std::sin(eps) * std::sin(lambda)) / kDeg;
    // The value is in degrees, the same unit as the sidereal time it is added to in hourAngle and
    // altitudeAt.
    p.equationOfEquinoxes = dPsi * std::cos(eps);
    p.distance = r;
    return p;
}

SunTable::SunTable(double firstJd, double lastJd)
    : m_first(firstJd)
{
    // ceil plus one puts the last node at or beyond lastJd; a span of exactly 10 days gives 241
    // nodes.
    const int steps = static_cast<int>(std::ceil((lastJd - firstJd) * 24.0)) + 1;
    m_ra.reserve(steps);
    m_dec.reserve(steps);
    m_eqeq.reserve(steps);
    m_distance.reserve(steps);
    double previous = 0;
    for (int i = 0; i < steps; ++i) {
        const SunPlace p = sunPlace(firstJd + i / 24.0);
        double ra = p.rightAscension;
        if (i > 0) {
            // Each node is kept within 180 degrees of the one before. When right ascension passes
            // 360 and the computed value drops to near 0, 360 is added instead, so the stored
            // values climb past 360 and the cubic never mixes values near 360 with values near 0.
            while (ra < previous - 180.0)
                ra += 360.0;
            while (ra > previous + 180.0)
                ra -= 360.0;
        }
        previous = ra;
        m_ra.push_back(ra);
        m_dec.push_back(p.declination);
        m_eqeq.push_back(p.equationOfEquinoxes);
        m_distance.push_back(p.distance);
    }
}

SunPlace SunTable::at(double jdUt) const
{
    // Four-point Lagrange interpolation over the hourly nodes around jdUt.
    const double x = (jdUt - m_first) * 24.0;
    // Starting one node before floor(x) puts jdUt between the second and third of the four nodes,
    // where the cubic fits best. For example, x = 5.3 gives i = 4, u = 1.3 and nodes 4 to 7. Near
    // either end of the table the clamp keeps all four indices inside it.
    int i = static_cast<int>(std::floor(x)) - 1;
    const int last = static_cast<int>(m_ra.size()) - 4;
    if (i < 0)
        i = 0;
    if (i > last)
        i = last;
    const double u = x - i;
    double w[4];
    // These are the Lagrange weights for nodes at u = 0, 1, 2 and 3. They sum to 1, so a constant
    // series is returned unchanged.
    for (int k = 0; k < 4; ++k) {
        double v = 1;
        for (int j = 0; j < 4; ++j)
            if (j != k)
                v *= (u - j) / (k - j);
        w[k] = v;
    }
    SunPlace p{0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        // Because the stored values are unwrapped, the result may lie beyond 360; hourAngle folds
        // it back.
        p.rightAscension += w[k] * m_ra[i + k];
        p.declination += w[k] * m_dec[i + k];
        p.equationOfEquinoxes += w[k] * m_eqeq[i + k];
        p.distance += w[k] * m_distance[i + k];
    }
    return p;
}

double SunTable::hourAngle(double jdUt, double longitude) const
{
    const SunPlace p = at(jdUt);
    // fmod leaves a value in (-360, 360) with the sign of its argument, and the fold below maps it
    // to (-180, 180]. For example, 350 becomes -10 and -200 becomes 160.
    double h = std::fmod(meanSiderealTime(jdUt) + p.equationOfEquinoxes + longitude - p.rightAscension, 360.0);
    if (h <= -180.0)
        h += 360.0;
    else if (h > 180.0)
        h -= 360.0;
    return h;
}

} // namespace prayertimes
