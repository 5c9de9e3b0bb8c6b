/*
 * Reads a city table with citytable::read, then checks each row's name, latitude, longitude and
 * zone, throwing InputError with the path and the row's line on the first problem. parseNumber
 * accepts only a whole, finite number, and nameProblem returns an empty string for a name it
 * accepts. Once every row passes, each pair of names is compared, so no name repeats or lies
 * inside another.
 */
#include "cities.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "occasions/CityTable.h"
#include "zones.h"

namespace prayertimes {

namespace {

bool parseNumber(const std::string& text, double& value)
{
    // strtod would skip a leading space on its own, so spaces at either end are refused before it
    // runs.
    if (text.empty() || text.front() == ' ' || text.back() == ' ')
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // errno catches values out of range, the end check refuses trailing text such as "12x", and
    // isfinite refuses the "inf" and "nan" that strtod accepts.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

std::string nameProblem(const std::string& name)
{
    if (name.empty())
        return "empty city name";
    bool letter = false;
    for (unsigned char c : name) {
        if (c < 0x20 || c > 0x7e)
            return "city name \"" + name + "\" holds a character that is not plain ASCII";
        if (c == '.' || c == '\\')
            return "city name \"" + name + "\" holds \".\" or \"\\\"";
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            letter = true;
    }
    if (!letter)
        return "city name \"" + name + "\" holds no letter";
    return {};
}

} // namespace

std::vector<City> readCities(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InputError(path + ": cannot open the city table");

    std::vector<citytable::City> rows;
    int lineNo = 0;
    std::string why;
    if (!citytable::read(in, rows, lineNo, why))
        throw InputError(path + (lineNo > 0 ? ":" + std::to_string(lineNo) : std::string()) + ": " + why);
    if (rows.empty())
        throw InputError(path + ": no city in the table");
    // The lambda reads lineNo when it is called, so each check reports the line set for the row in
    // hand.
    auto fail = [&](const std::string& text) { throw InputError(path + ":" + std::to_string(lineNo) + ": " + text); };

    std::vector<City> cities;
    std::vector<int> lineOf;
    for (const citytable::City& row : rows) {
        lineNo = row.line;
        City city;
        city.name = row.name;
        if (const std::string problem = nameProblem(city.name); !problem.empty())
            fail(problem);
        if (!parseNumber(row.lat, city.latitude) || city.latitude < -90.0 || city.latitude > 90.0)
            fail("latitude \"" + row.lat + "\" is not a number from -90 to 90");
        if (!parseNumber(row.lon, city.longitude) || city.longitude < -180.0 || city.longitude > 180.0)
            fail("longitude \"" + row.lon + "\" is not a number from -180 to 180");
        city.zone = row.zone;
        if (const std::string problem = zoneProblem(city.zone); !problem.empty())
            fail(problem);
        city.fileOffset = row.fileOffset;
        cities.push_back(city);
        lineOf.push_back(row.line);
    }

    for (std::size_t i = 0; i < cities.size(); ++i) {
        for (std::size_t j = 0; j < cities.size(); ++j) {
            if (i == j)
                continue;
            // A plain substring test: "Sur" beside "Surat" fails here, and two equal names fail as
            // a duplicate. The error carries the line of the longer or later name.
            if (cities[j].name.find(cities[i].name) != std::string::npos) {
                lineNo = lineOf[j];
                fail(cities[i].name == cities[j].name
                         ? "city \"" + cities[j].name + "\" is listed twice (line " + std::to_string(lineOf[i]) + ")"
                         : "city name \"" + cities[i].name + "\" (line " + std::to_string(lineOf[i])
                             + ") occurs inside \"" + cities[j].name + "\"");
            }
        }
    }
    return cities;
}

} // namespace prayertimes
