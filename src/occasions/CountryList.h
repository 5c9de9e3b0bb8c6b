#pragma once
#include <QStringList>

#include <vector>

#include "occasions/CityTable.h"

namespace occasions {

// The rows of the city table compiled into the program (data/cities.csv), in the table's order, read
// once: the prayer-time file is computed from the same table, line for line.
const std::vector<citytable::City>& compiledCities();

// The 301 cities of the chooser, in the order the chooser shows them: the names of the city table in
// its order; also the keys of "txtCountry.txt".
const QStringList& CountryList();

} // namespace occasions
