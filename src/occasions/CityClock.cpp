#include "occasions/CityClock.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTimeZone>

#include "occasions/CsvRecord.h"
#include "occasions/PrayerFileClock.h"

#include <algorithm>

namespace occasions {

namespace {

QHash<QString, QByteArray> readZones()
{
    QHash<QString, QByteArray> zones;
    QFile file(QStringLiteral(":/data/cities.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return zones;
    const QList<QByteArray> lines = file.readAll().split('\n');
    std::vector<std::string> fields;
    std::size_t nameColumn = 0;
    std::size_t zoneColumn = 0;
    bool header = true;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || !csv::splitRecord(std::string_view(line.constData(), std::size_t(line.size())), fields))
            continue;
        if (header) {
            const auto column = [&](const char* name) {
                return std::size_t(std::find(fields.begin(), fields.end(), name) - fields.begin());
            };
            nameColumn = column("name");
            zoneColumn = column("zone");
            if (nameColumn == fields.size() || zoneColumn == fields.size())
                return zones;
            header = false;
            continue;
        }
        if (fields.size() > std::max(nameColumn, zoneColumn))
            zones.insert(QString::fromStdString(fields[nameColumn]), QByteArray::fromStdString(fields[zoneColumn]));
    }
    return zones;
}

// The day's place in a leap year (0..365), or -1 when the day and month name no day.
int placeInLeapYear(int month, int day)
{
    const QDate d(2028, month, day);
    return d.isValid() ? d.dayOfYear() - 1 : -1;
}

// The offset in seconds that the zone shows at FileClockHour on its own clock, for every day of `year`.
// One walk over the year's transitions: a lookup a day costs as much as reading the whole file.
QList<int> noonOffsets(const QTimeZone& zone, int year)
{
    const QDate first(year, 1, 1);
    const int days = first.daysInYear();
    // Two days either side: a day's noon lies less than a day from noon UTC in every zone.
    const QDateTime from(first.addDays(-2), QTime(0, 0), Qt::UTC);
    const QDateTime to(first.addDays(days + 2), QTime(0, 0), Qt::UTC);
    const QTimeZone::OffsetDataList changes = zone.transitions(from, to);
    int offset = zone.offsetFromUtc(from);
    qsizetype next = 0;
    QList<int> offsets;
    offsets.reserve(days);
    const qint64 firstNoon = QDateTime(first, QTime(prayerclock::FileClockHour, 0), Qt::UTC).toMSecsSinceEpoch();
    for (int i = 0; i < days; ++i) {
        // The clock's noon as if it were UTC; the instant it stands for is that less the offset then.
        const qint64 wall = firstNoon + qint64(i) * 86400000;
        while (next < changes.size() && changes[next].atUtc.toMSecsSinceEpoch() <= wall - qint64(offset) * 1000) {
            offset = changes[next].offsetFromUtc;
            ++next;
        }
        offsets.append(offset);
    }
    return offsets;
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

QByteArray cityZone(const QString& city)
{
    static const QHash<QString, QByteArray> zones = readZones();
    return zones.value(city);
}

CityClock::CityClock(const QByteArray& zone, int year)
{
    if (zone.isEmpty())
        return; // an empty name would be the system's own zone
    const QTimeZone tz(zone);
    if (!tz.isValid() || !QDate(year, 1, 1).isValid())
        return;
    const QList<int> real = noonOffsets(tz, year);
    const QList<int> file = noonOffsets(tz, prayerclock::FileClockYear);
    const QDate jan1(year, 1, 1);
    for (int place = 0; place < 366; ++place) {
        const QDate day = QDate(2028, 1, 1).addDays(place);
        QDate inYear(year, day.month(), day.day());
        if (!inYear.isValid())
            inYear = QDate(year, 2, 28);
        m_shift[place] = qint16((real[jan1.daysTo(inYear)] - file[place]) / 60);
        m_moves = m_moves || m_shift[place] != 0;
    }
    static_assert(prayerclock::FileClockYear % 4 == 0, "the file's clock year must hold 29 February");
}

int CityClock::shiftMinutes(int month, int day) const
{
    const int place = placeInLeapYear(month, day);
    return place < 0 ? 0 : m_shift[place];
}

QString CityClock::moved(const QString& record, int hours) const
{
    if (!hasTimes(record))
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

QStringList CityClock::moved(const QStringList& records) const
{
    if (!m_moves)
        return records;
    const int hours = hoursOf(records);
    QStringList out;
    out.reserve(records.size());
    for (const QString& record : records)
        out << moved(record, hours);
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

} // namespace occasions
