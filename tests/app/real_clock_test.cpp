// The built prayer-time file read by the strip and the monthly tables on the dates around clock changes:
// every time shown is the clock time of that date, checked against the generator's own sun computed for
// that very date and year.
#include "StripFixture.h"

#include <QTimeZone>

#include <cmath>
#include <array>
#include <stdexcept>

#include "cities.h"
#include "prayer.h"
#include "solar.h"
#include "occasions/frmAwqat.h"

namespace {

const QString kCitiesCsv = QStringLiteral(TALVIRA_TEST_DATA "/../../data/cities.csv");

const prayertimes::City& cityOf(const QString& name)
{
    static const std::vector<prayertimes::City> cities = prayertimes::readCities(kCitiesCsv.toStdString());
    for (const prayertimes::City& c : cities) {
        if (c.name == name.toStdString())
            return c;
    }
    throw std::runtime_error("no city " + name.toStdString());
}

const prayertimes::SunTable& sun()
{
    static const prayertimes::SunTable table(prayertimes::julianDay(2026, 1, 1) - 3, prayertimes::julianDay(2028, 1, 1) + 3);
    return table;
}

// Minutes after midnight of the four times of the day on the clock of the city's zone at each instant,
// as Qt reads the installed tz database (the program reads it through glibc).
std::array<double, 4> solarMinutes(const QString& city, const QDate& date)
{
    const prayertimes::City& c = cityOf(city);
    const QTimeZone zone(c.zone.c_str());
    const double dayJd = prayertimes::julianDay(date.year(), date.month(), date.day());
    auto offsetAt = [&](double jd) {
        const qint64 ms = std::llround((jd - 2440587.5) * 86400000.0);
        return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    };
    const int dayOffset = offsetAt(dayJd + 0.5);
    const prayertimes::DayTimes t
        = prayertimes::computeDay(sun(), c.latitude, c.longitude, dayJd - dayOffset / 86400.0, prayertimes::Angles {});
    const double at[4] = { t.dawn, t.sunrise, t.noon, t.maghrib };
    std::array<double, 4> minutes {};
    for (int k = 0; k < 4; ++k)
        minutes[k] = (at[k] - dayJd) * 1440.0 + offsetAt(at[k]) / 60.0;
    return minutes;
}

// How far a shown "hh:mm  hh:mm  hh:mm  hh:mm " is from the sun's times, in minutes, at worst; the text
// is on the 12-hour clock without AM/PM, so the dial of 12 hours is compared.
double worstDifference(const QString& shown, const std::array<double, 4>& minutes)
{
    double worst = 1e9;
    if (shown.size() < 26)
        return worst;
    worst = 0;
    for (int k = 0; k < 4; ++k) {
        const int h = shown.mid(k * 7, 2).toInt();
        const int m = shown.mid(k * 7 + 3, 2).toInt();
        double d = std::fmod(std::abs(h * 60 + m - minutes[k]), 720.0);
        d = std::min(d, 720.0 - d);
        worst = std::max(worst, d);
    }
    return worst;
}

// The monthly tables window's text for the Gregorian chooser's entry `index`, line by line, picked as
// the user picks it; the window is closed again.
QStringList gregorianTable(int index)
{
    frmAwqat::showWindow();
    frmAwqat* w = frmAwqat::instance();
    EXPECT_NE(w, nullptr);
    if (!w)
        return {};
    w->Combo1->setCurrentIndex(index);
    emit w->Combo1->activated(index);
    const QStringList lines = w->Text1->Text().split(u'\n');
    delete w;
    return lines;
}

} // namespace

TEST_F(StripTest, TimesShownAreOnTheClockOfTheDateAroundClockChanges)
{
    platform::setProgramFolder(QStringLiteral(TALVIRA_BIN_DIR));
    // Each city's dates in order, so the strip also goes from 2026 into 2027 while it runs.
    const struct {
        const char* city;
        int y, m, d;
    } cases[] = {
        { "MOROCCO-Casablanca", 2026, 2, 14 }, { "MOROCCO-Casablanca", 2026, 2, 15 },
        { "MOROCCO-Casablanca", 2026, 3, 21 }, { "MOROCCO-Casablanca", 2026, 3, 22 },
        { "MOROCCO-Casablanca", 2026, 9, 19 }, { "MOROCCO-Casablanca", 2026, 9, 20 },
        { "MOROCCO-Casablanca", 2027, 2, 8 },  { "MOROCCO-Casablanca", 2027, 3, 14 },
        { "FRANCE-Paris", 2026, 3, 28 },       { "FRANCE-Paris", 2026, 3, 29 },
        { "FRANCE-Paris", 2026, 10, 24 },      { "FRANCE-Paris", 2026, 10, 25 },
        { "FRANCE-Paris", 2026, 10, 27 },      { "FRANCE-Paris", 2027, 3, 27 },
        { "FRANCE-Paris", 2027, 3, 28 },       { "FRANCE-Paris", 2027, 10, 30 },
        { "FRANCE-Paris", 2027, 10, 31 },      { "USA-New York", 2026, 3, 7 },
        { "USA-New York", 2026, 3, 8 },        { "USA-New York", 2026, 11, 1 },
        { "USA-New York", 2026, 11, 2 },       { "USA-New York", 2027, 3, 13 },
        { "USA-New York", 2027, 3, 14 },       { "USA-New York", 2027, 11, 6 },
        { "USA-New York", 2027, 11, 7 },       { "EGYPT-Cairo", 2026, 4, 23 },
        { "EGYPT-Cairo", 2026, 4, 24 },        { "EGYPT-Cairo", 2026, 10, 29 },
        { "EGYPT-Cairo", 2026, 10, 30 },       { "EGYPT-Cairo", 2027, 4, 29 },
        { "EGYPT-Cairo", 2027, 4, 30 },        { "EGYPT-Cairo", 2027, 10, 29 },
        { "AUSTRALIA-Sydney", 2026, 4, 4 },    { "AUSTRALIA-Sydney", 2026, 4, 5 },
        { "AUSTRALIA-Sydney", 2026, 10, 3 },   { "AUSTRALIA-Sydney", 2026, 10, 4 },
        { "AUSTRALIA-Sydney", 2027, 4, 3 },    { "AUSTRALIA-Sydney", 2027, 4, 4 },
        { "AUSTRALIA-Sydney", 2027, 10, 2 },   { "AUSTRALIA-Sydney", 2027, 10, 3 },
        // No change near: the leap cycle's mean alone.
        { "BAHRAIN-Manama", 2026, 6, 15 },     { "BAHRAIN-Manama", 2027, 9, 21 },
    };
    QString city;
    for (const auto& c : cases) {
        const QDate date(c.y, c.m, c.d);
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.city), date.toString(Qt::ISODate)).toStdString());
        platform::Clock::setFixed(QDateTime(date, QTime(10, 0)));
        if (city != QLatin1String(c.city)) {
            city = QLatin1String(c.city);
            write("MyCountry", city);
            ASSERT_TRUE(start());
            ASSERT_EQ(strip->List1->ListCount(), 366);
        }
        strip->Timer1_Timer();
        strip->Timer3_Timer();
        EXPECT_LE(worstDifference(strip->lblWaqt->Caption(), solarMinutes(city, date)), 2.0)
            << strip->lblWaqt->Caption().toStdString();
    }
}

TEST_F(StripTest, PartOfACityNameShowsTheLinesOnThatCitysClock)
{
    platform::setProgramFolder(QStringLiteral(TALVIRA_BIN_DIR));
    // Part of a city's name, as a stored setting may hold: the lines found carry the full name, and are
    // moved on its zone, every day of the year.
    write("MyCountry", QStringLiteral("Paris"));
    platform::Clock::setFixed(QDateTime(QDate(2026, 1, 1), QTime(10, 0)));
    ASSERT_TRUE(start());
    ASSERT_EQ(strip->List1->ListCount(), 366);
    ASSERT_TRUE(strip->List1->List(0).startsWith(QStringLiteral("FRANCE-Paris.")));
    for (QDate date(2026, 1, 1); date.year() == 2026; date = date.addDays(1)) {
        SCOPED_TRACE(qPrintable(date.toString(Qt::ISODate)));
        platform::Clock::setFixed(QDateTime(date, QTime(10, 0)));
        strip->Timer1_Timer();
        strip->Timer3_Timer();
        EXPECT_LE(worstDifference(strip->lblWaqt->Caption(), solarMinutes(QStringLiteral("FRANCE-Paris"), date)), 2.0)
            << strip->lblWaqt->Caption().toStdString();
    }
}

TEST_F(StripTest, MarchTableOfParisIsOnTheClockOfEachDay)
{
    platform::setProgramFolder(QStringLiteral(TALVIRA_BIN_DIR));
    platform::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    write("MyCountry", QStringLiteral("FRANCE-Paris"));
    ASSERT_TRUE(start());
    const QStringList lines = gregorianTable(3);
    ASSERT_EQ(lines.size(), 2 + 31);
    for (int day = 1; day <= 31; ++day) {
        SCOPED_TRACE(day);
        const QString row = lines[1 + day];
        EXPECT_TRUE(row.contains(QStringLiteral("%1/03").arg(day, 2, 10, QLatin1Char('0'))));
        EXPECT_LE(worstDifference(row, solarMinutes(QStringLiteral("FRANCE-Paris"), QDate(2026, 3, day))), 2.0)
            << row.toStdString();
    }
}

TEST_F(StripTest, TheYearsTableOfAStoredPartOfACityNameIsOnThatCitysClock)
{
    platform::setProgramFolder(QStringLiteral(TALVIRA_BIN_DIR));
    // The rows are cut after as many characters as the stored name has, so the times stand after the
    // rest of the full name and its "."; they are on the clock of each date all the same.
    const struct {
        const char* stored;
        const char* city;
    } cases[] = {
        { "FRANCE-Paris", "FRANCE-Paris" },
        { "Paris", "FRANCE-Paris" },
        { "New York", "USA-New York" },
    };
    platform::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        write("MyCountry", QString::fromUtf8(c.stored));
        ASSERT_TRUE(start());
        const QStringList lines = gregorianTable(13);
        ASSERT_EQ(lines.size(), 2 + 366);
        for (int place = 0; place < 366; ++place) {
            const QDate day = QDate(2028, 1, 1).addDays(place);
            const QDate date(2026, day.month(), day.day());
            if (!date.isValid())
                continue;
            SCOPED_TRACE(qPrintable(date.toString(Qt::ISODate)));
            const QString row = lines[2 + place];
            EXPECT_TRUE(row.contains(date.toString(QStringLiteral("dd/MM"))));
            EXPECT_LE(worstDifference(row.mid(row.indexOf(u'.') + 1), solarMinutes(QString::fromUtf8(c.city), date)), 2.0)
                << row.toStdString();
        }
    }
}
