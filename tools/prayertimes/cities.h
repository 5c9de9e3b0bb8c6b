#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace prayertimes {

struct City {
    std::string name;
    double latitude;  // degrees, north positive
    double longitude; // degrees, east positive
    std::string zone; // IANA zone name
};

struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the city table: a CSV file with a header row naming at least the columns
// name, lat, lon and zone (others, such as source and note, are carried for people).
// The program finds a city's lines by its name anywhere in a line, so a name must be
// plain ASCII without "." or "\", hold a letter, and not occur inside another name.
// Throws InputError naming the file and line.
std::vector<City> readCities(const std::string& path);

} // namespace prayertimes
