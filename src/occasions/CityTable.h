#pragma once
// The city table (data/cities.csv) the prayer-time file is computed from, read by its generator
// (tools/prayertimes) and by the program (occasions/CityClock, compiled in) through this one reader,
// so both take the same clock for a city's lines. Plain C++: the generator has no Qt.
//
// A CSV text with a header row naming at least the columns name, lat, lon, zone and file_offset;
// others (source, note) are carried for people.

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "occasions/CsvRecord.h"

namespace citytable {

struct City {
    std::string name;
    std::string lat; // as written; the generator reads the numbers
    std::string lon;
    std::string zone; // tz zone name of the city's real clock
    int fileOffset = 0; // seconds east of UTC: the clock every line of the city is written on
    int line = 0;       // in the table, from 1
};

// "+hh:mm" or "-hh:mm", at most 14 hours, as seconds east of UTC; false for any other text.
inline bool parseOffset(std::string_view text, int& seconds)
{
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || !digit(1) || !digit(2) || text[3] != ':'
        || !digit(4) || !digit(5))
        return false;
    const int hours = (text[1] - '0') * 10 + (text[2] - '0');
    const int minutes = (text[4] - '0') * 10 + (text[5] - '0');
    if (minutes > 59 || hours * 60 + minutes > 14 * 60)
        return false;
    seconds = (text[0] == '-' ? -1 : 1) * (hours * 60 + minutes) * 60;
    return true;
}

// Every row of the table, in order. False at the first fault, with its line (0 for the table as a
// whole) and why; `cities` then holds the rows before it.
inline bool read(std::istream& in, std::vector<City>& cities, int& faultLine, std::string& why)
{
    cities.clear();
    std::vector<std::string> fields;
    std::string line;
    int lineNo = 0;
    std::size_t columns = 0;
    std::size_t name = 0, lat = 0, lon = 0, zone = 0, offset = 0;
    const auto fail = [&](std::string text) {
        faultLine = lineNo;
        why = std::move(text);
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (!csv::splitRecord(line, fields))
            return fail("unbalanced quotes");
        if (columns == 0) {
            const auto column = [&](std::string_view title) {
                std::size_t i = 0;
                while (i < fields.size() && fields[i] != title)
                    ++i;
                return i;
            };
            name = column("name");
            lat = column("lat");
            lon = column("lon");
            zone = column("zone");
            offset = column("file_offset");
            columns = fields.size();
            for (std::size_t i : { name, lat, lon, zone, offset }) {
                if (i == columns)
                    return fail("the header must name the columns name, lat, lon, zone and file_offset");
            }
            continue;
        }
        if (fields.size() != columns)
            return fail("expected " + std::to_string(columns) + " fields, found " + std::to_string(fields.size()));
        City city;
        city.name = fields[name];
        city.lat = fields[lat];
        city.lon = fields[lon];
        city.zone = fields[zone];
        city.line = lineNo;
        if (!parseOffset(fields[offset], city.fileOffset))
            return fail("file offset \"" + fields[offset] + "\" is not +hh:mm or -hh:mm of at most 14 hours");
        cities.push_back(std::move(city));
    }
    if (in.bad()) {
        lineNo = 0;
        return fail("read error");
    }
    if (columns == 0) {
        lineNo = 0;
        return fail("empty city table");
    }
    return true;
}

} // namespace citytable
