#include "cities.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "occasions/CsvRecord.h"
#include "zones.h"

namespace prayertimes {

namespace {

bool parseNumber(const std::string& text, double& value)
{
    if (text.empty() || text.front() == ' ' || text.back() == ' ')
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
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

    std::vector<City> cities;
    std::vector<int> lineOf;
    std::vector<std::string> fields;
    std::string line;
    int lineNo = 0;
    int nameCol = -1, latCol = -1, lonCol = -1, zoneCol = -1;
    std::size_t columns = 0;
    auto fail = [&](const std::string& why) { throw InputError(path + ":" + std::to_string(lineNo) + ": " + why); };

    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (!csv::splitRecord(line, fields))
            fail("unbalanced quotes");
        if (columns == 0) {
            columns = fields.size();
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const int col = static_cast<int>(i);
                if (fields[i] == "name")
                    nameCol = col;
                else if (fields[i] == "lat")
                    latCol = col;
                else if (fields[i] == "lon")
                    lonCol = col;
                else if (fields[i] == "zone")
                    zoneCol = col;
            }
            if (nameCol < 0 || latCol < 0 || lonCol < 0 || zoneCol < 0)
                fail("the header must name the columns name, lat, lon and zone");
            continue;
        }
        if (fields.size() != columns)
            fail("expected " + std::to_string(columns) + " fields, found " + std::to_string(fields.size()));

        City city;
        city.name = fields[nameCol];
        if (const std::string why = nameProblem(city.name); !why.empty())
            fail(why);
        if (!parseNumber(fields[latCol], city.latitude) || city.latitude < -90.0 || city.latitude > 90.0)
            fail("latitude \"" + fields[latCol] + "\" is not a number from -90 to 90");
        if (!parseNumber(fields[lonCol], city.longitude) || city.longitude < -180.0 || city.longitude > 180.0)
            fail("longitude \"" + fields[lonCol] + "\" is not a number from -180 to 180");
        city.zone = fields[zoneCol];
        if (const std::string why = zoneProblem(city.zone); !why.empty())
            fail(why);
        cities.push_back(city);
        lineOf.push_back(lineNo);
    }
    if (in.bad())
        throw InputError(path + ": read error");
    if (columns == 0)
        throw InputError(path + ": empty city table");
    if (cities.empty())
        throw InputError(path + ": no city in the table");

    for (std::size_t i = 0; i < cities.size(); ++i) {
        for (std::size_t j = 0; j < cities.size(); ++j) {
            if (i == j)
                continue;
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
