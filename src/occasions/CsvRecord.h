#pragma once
// One record of the city table (data/cities.csv), split into its fields; shared by the prayer-time
// generator (tools/prayertimes) and the program (occasions/CityClock). Plain C++: the generator has
// no Qt.

#include <string>
#include <string_view>
#include <vector>

namespace csv {

// Fields may be quoted, with "" for a quote inside. False for a record that is not well formed: a quote
// in the middle of a field, text after a closing quote, or a quote left open.
inline bool splitRecord(std::string_view line, std::vector<std::string>& fields)
{
    fields.clear();
    std::string field;
    bool quoted = false;
    bool wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"') {
            if (!field.empty() || wasQuoted)
                return false;
            quoted = wasQuoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
            wasQuoted = false;
        } else {
            if (wasQuoted)
                return false;
            field += c;
        }
    }
    if (quoted)
        return false;
    fields.push_back(field);
    return true;
}

} // namespace csv
