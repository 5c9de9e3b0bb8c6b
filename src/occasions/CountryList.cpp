#include "occasions/CountryList.h"

#include <QFile>

#include <sstream>
#include <string>

namespace occasions {

const std::vector<citytable::City>& compiledCities()
{
    static const std::vector<citytable::City> cities = [] {
        std::vector<citytable::City> rows;
        QFile file(QStringLiteral(":/data/cities.csv"));
        if (!file.open(QIODevice::ReadOnly))
            return rows;
        std::istringstream in(file.readAll().toStdString());
        int faultLine = 0;
        std::string why;
        // The generator refuses a faulty table, so the build has none; the rows before a fault would serve.
        citytable::read(in, rows, faultLine, why);
        return rows;
    }();
    return cities;
}

const QStringList& CountryList()
{
    static const QStringList list = [] {
        QStringList names;
        for (const citytable::City& city : compiledCities())
            names.append(QString::fromStdString(city.name));
        return names;
    }();
    return list;
}

} // namespace occasions
