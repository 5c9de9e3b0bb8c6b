#include "occasions/CityClock.h"

#include <QDate>

#include "occasions/CityTable.h"
#include "occasions/CountryList.h"
#include "occasions/PrayerFileClock.h"
#include "platform/ZoneOffsets.h"

namespace occasions {

namespace {

QHash<QString, CityZone> readZones()
{
    QHash<QString, CityZone> zones;
    for (const citytable::City& city : compiledCities())
        zones.insert(QString::fromStdString(city.name), CityZone { QByteArray::fromStdString(city.zone), city.fileOffset });
    return zones;
}

// The day's place in a leap year (0..365), or -1 when the day and month name no day.
int placeInLeapYear(int month, int day)
{
    const QDate d(prayerclock::FileClockYear, month, day);
    return d.isValid() ? d.dayOfYear() - 1 : -1;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
int twoDigits(QStringView s, qsizetype at) { return (s[at].unicode() - '0') * 10 + (s[at + 1].unicode() - '0'); }

// "hh:mm" at `at`, as hours and minutes; false when it is not a time of the day.
bool readTime(QStringView s, qsizetype at, int& hour, int& minute)
{
    if (!isDigit(s[at]) || !isDigit(s[at + 1]) || s[at + 2] != u':' || !isDigit(s[at + 3]) || !isDigit(s[at + 4]))
        return false;
    hour = twoDigits(s, at);
    minute = twoDigits(s, at + 3);
    return hour <= 23 && minute <= 59;
}

constexpr qsizetype kTimesLength = 27;
constexpr qsizetype kTimeAt[4] = { 0, 7, 14, 21 };

// The record begins with the four times in their shape: "hh:mm  hh:mm  hh:mm  hh:mm ".
bool hasTimes(QStringView record)
{
    if (record.size() < kTimesLength)
        return false;
    int h = 0, m = 0;
    for (qsizetype at : kTimeAt) {
        if (!readTime(record, at, h, m))
            return false;
    }
    return record.mid(5, 2) == u"  " && record.mid(12, 2) == u"  " && record.mid(19, 2) == u"  "
        && record[26] == u' ';
}

// The place in a leap year of the first day key "dd/mm" after the times, or -1.
int keyPlace(QStringView record)
{
    for (qsizetype at = kTimesLength; at + 5 <= record.size(); ++at) {
        if (isDigit(record[at]) && isDigit(record[at + 1]) && record[at + 2] == u'/' && isDigit(record[at + 3])
            && isDigit(record[at + 4])) {
            const int place = placeInLeapYear(twoDigits(record, at + 3), twoDigits(record, at));
            if (place >= 0)
                return place;
        }
    }
    return -1;
}

} // namespace

std::optional<CityZone> cityZone(const QString& city)
{
    static const QHash<QString, CityZone> zones = readZones();
    const auto found = zones.constFind(city);
    if (found == zones.cend())
        return std::nullopt;
    return *found;
}

QString cityOfLine(const QString& line)
{
    const qsizetype dot = line.indexOf(u'.');
    return dot < 0 ? QString() : line.left(dot);
}

CityClock::CityClock(const QByteArray& zone, int fileOffset, int year)
{
    static_assert(prayerclock::FileClockYear % 4 == 0, "the file's clock year must hold 29 February");
    const std::vector<int> real = platform::dailyOffsets(zone, year, prayerclock::FileClockHour);
    if (real.empty())
        return;
    const QDate jan1(year, 1, 1);
    for (int place = 0; place < 366; ++place) {
        const QDate day = QDate(prayerclock::FileClockYear, 1, 1).addDays(place);
        QDate inYear(year, day.month(), day.day());
        if (!inYear.isValid())
            inYear = QDate(year, 2, 28);
        m_shift[place] = qint16((real[std::size_t(jan1.daysTo(inYear))] - fileOffset) / 60);
        m_moves = m_moves || m_shift[place] != 0;
    }
}

CityClock CityClock::ofCity(const QString& city, int year)
{
    const std::optional<CityZone> zone = cityZone(city);
    return zone ? CityClock(zone->zone, zone->fileOffset, year) : CityClock();
}

int CityClock::shiftMinutes(int month, int day) const
{
    const int place = placeInLeapYear(month, day);
    return place < 0 ? 0 : m_shift[place];
}

QString CityClock::moved(const QString& record, int hours) const
{
    if (!m_moves || !hasTimes(record))
        return record;
    const int place = keyPlace(record);
    if (place < 0 || m_shift[place] == 0)
        return record;
    const int shift = m_shift[place];
    const int period = hours == 24 ? 24 * 60 : 12 * 60;
    QString out = record;
    for (qsizetype at : kTimeAt) {
        int h = 0, m = 0;
        readTime(record, at, h, m);
        // On a 12-hour clock without AM/PM the half of the day is not written, nor needed: moving
        // round the dial of 12 hours gives the right reading whichever half it is (12:30 + 1 h is 01:30).
        int minutes = ((h % (period / 60)) * 60 + m + shift) % period;
        if (minutes < 0)
            minutes += period;
        int hour = minutes / 60;
        if (hours != 24 && hour == 0)
            hour = 12;
        QChar* digits = out.data() + at;
        digits[0] = QChar(u'0' + hour / 10);
        digits[1] = QChar(u'0' + hour % 10);
        digits[3] = QChar(u'0' + minutes % 60 / 10);
        digits[4] = QChar(u'0' + minutes % 10);
    }
    return out;
}

int CityClock::hoursOf(const QStringList& records)
{
    for (const QString& record : records) {
        if (!hasTimes(record))
            continue;
        for (qsizetype at : kTimeAt) {
            const int hour = twoDigits(record, at);
            if (hour == 0 || hour >= 13)
                return 24;
        }
    }
    return 12;
}

const CityClock& LineClocks::of(const QString& line)
{
    // A city's name holds no ".", so the line of the same city has one right after the name.
    if (m_last && line.size() > m_lastCity.size() && line[m_lastCity.size()] == u'.' && line.startsWith(m_lastCity))
        return *m_last;
    m_lastCity = cityOfLine(line);
    auto found = m_clocks.find(m_lastCity);
    if (found == m_clocks.end())
        found = m_clocks.insert(m_lastCity, CityClock::ofCity(m_lastCity, m_year));
    m_last = &found.value();
    return *m_last;
}

QString LineClocks::movedLine(const QString& line, int hours)
{
    const qsizetype dot = line.indexOf(u'.');
    if (dot < 0)
        return line;
    return line.left(dot + 1) + of(line).moved(line.mid(dot + 1), hours);
}

} // namespace occasions
