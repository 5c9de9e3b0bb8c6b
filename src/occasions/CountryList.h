#pragma once
#include <QStringList>

// The 301 cities of the chooser, in the order the chooser shows them; also the keys of "txtCountry.txt".
namespace occasions {

const QStringList& CountryList();

} // namespace occasions
