#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace prayertimes {

struct City {
    std::string name;
    double latitude;  // degrees, north positive
    double longitude; // degrees, east positive
    std::string zone; // IANA zone name of the city's real clock, for the program
    int fileOffset;   // seconds east of UTC that every line of the city is written on
};

struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the city table through the program's own reader (occasions/CityTable.h): a CSV file with a
// header row naming at least the columns name, lat, lon, zone and file_offset (others, such as source
// and note, are carried for people).
// The program finds a city's lines by its name anywhere in a line, so a name must be
// plain ASCII without "." or "\", hold a letter, and not occur inside another name.
// Throws InputError naming the file and line.
std::vector<City> readCities(const std::string& path);

} // namespace prayertimes
