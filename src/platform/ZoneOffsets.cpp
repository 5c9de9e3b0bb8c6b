#include "platform/ZoneOffsets.h"

#include <QDate>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace platform {

namespace {

// A zone's rule for the times after its last listed change (the footer of a compiled zone file, as
// POSIX writes the TZ variable): a standard offset and, when the zone keeps summer time, the summer
// offset and the two dates of each year on which it starts and ends.
struct PosixRule {
    struct Date {
        enum Kind { JulianNoLeap, ZeroBased, MonthWeekDay } kind = MonthWeekDay;
        int day = 0, week = 0, month = 0; // day: Jn's n, n's n or Mm.w.d's d
        qint64 time = 7200;               // seconds after the local midnight, in the time then in force
    };
    int stdOffset = 0; // seconds east of UTC
    bool hasDst = false;
    int dstOffset = 0;
    Date start, end;
};

// A compiled zone: its changes and the offset after each, and the rule after the last.
struct Zone {
    std::vector<qint64> at;      // instants of the changes, rising
    std::vector<int> offsetAfter; // the offset from each change on
    int offsetBefore = 0;         // before the first change
    std::optional<PosixRule> rule;
};

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
    bool has(qsizetype n) const { return n >= 0 && m_at + n <= m_bytes.size(); }
    qint64 integer(int width)
    {
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | quint8(m_bytes[m_at + i]);
        m_at += width;
        if (width == 4)
            return qint64(std::int32_t(std::uint32_t(value)));
        return qint64(value);
    }
    quint8 byte() { return quint8(m_bytes[m_at++]); }
    void skip(qsizetype n) { m_at += n; }
    qsizetype at() const { return m_at; }

private:
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

// The offsets a zone file may hold, -24:59:59 to 25:59:59.
constexpr qint64 kLowestOffset = -89999;
constexpr qint64 kHighestOffset = 93599;

// POSIX's [+-]hh[:mm[:ss]]; hours up to `maxHours`: 24 for an offset, 167 for the time of a change as
// in the zone file's extended rules.
bool readHms(const QByteArray& s, qsizetype& at, qint64& seconds, int maxHours)
{
    int sign = 1;
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        sign = s[at++] == '-' ? -1 : 1;
    qint64 parts[3] = { 0, 0, 0 };
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (at >= s.size() || s[at] != ':')
                break;
            ++at;
        }
        const qsizetype from = at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - from < 3)
            parts[part] = parts[part] * 10 + (s[at++] - '0');
        if (at == from)
            return false;
    }
    if (parts[0] > maxHours || parts[1] > 59 || parts[2] > 59)
        return false;
    seconds = sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
    return true;
}

bool readName(const QByteArray& s, qsizetype& at)
{
    const qsizetype from = at;
    if (at < s.size() && s[at] == '<') {
        const qsizetype close = s.indexOf('>', at);
        if (close < 0)
            return false;
        at = close + 1;
        return close - from >= 4;
    }
    while (at < s.size() && ((s[at] >= 'A' && s[at] <= 'Z') || (s[at] >= 'a' && s[at] <= 'z')))
        ++at;
    return at - from >= 3;
}

bool readNumber(const QByteArray& s, qsizetype& at, int& n)
{
    const qsizetype from = at;
    n = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - from < 4)
        n = n * 10 + (s[at++] - '0');
    return at > from;
}

bool readDate(const QByteArray& s, qsizetype& at, PosixRule::Date& date)
{
    if (at < s.size() && s[at] == 'M') {
        ++at;
        date.kind = PosixRule::Date::MonthWeekDay;
        if (!readNumber(s, at, date.month) || at >= s.size() || s[at++] != '.' || !readNumber(s, at, date.week)
            || at >= s.size() || s[at++] != '.' || !readNumber(s, at, date.day))
            return false;
        if (date.month < 1 || date.month > 12 || date.week < 1 || date.week > 5 || date.day > 6)
            return false;
    } else if (at < s.size() && s[at] == 'J') {
        ++at;
        date.kind = PosixRule::Date::JulianNoLeap;
        if (!readNumber(s, at, date.day) || date.day < 1 || date.day > 365)
            return false;
    } else {
        date.kind = PosixRule::Date::ZeroBased;
        if (!readNumber(s, at, date.day) || date.day > 365)
            return false;
    }
    date.time = 7200;
    if (at < s.size() && s[at] == '/') {
        ++at;
        return readHms(s, at, date.time, 167);
    }
    return true;
}

std::optional<PosixRule> readRule(const QByteArray& s)
{
    PosixRule rule;
    qsizetype at = 0;
    qint64 west = 0;
    if (!readName(s, at) || !readHms(s, at, west, 24))
        return std::nullopt;
    rule.stdOffset = int(-west);
    if (at == s.size())
        return rule;
    if (!readName(s, at))
        return std::nullopt;
    rule.hasDst = true;
    rule.dstOffset = rule.stdOffset + 3600;
    if (at < s.size() && s[at] != ',') {
        if (!readHms(s, at, west, 24))
            return std::nullopt;
        rule.dstOffset = int(-west);
    }
    if (at == s.size()) {
        // No dates: POSIX leaves them to the system; the tz code takes the United States' rule.
        rule.start = { PosixRule::Date::MonthWeekDay, 0, 2, 3, 7200 };
        rule.end = { PosixRule::Date::MonthWeekDay, 0, 1, 11, 7200 };
        return rule;
    }
    if (s[at++] != ',' || !readDate(s, at, rule.start) || at >= s.size() || s[at++] != ','
        || !readDate(s, at, rule.end) || at != s.size())
        return std::nullopt;
    return rule;
}

constexpr qint64 kEpochJulianDay = 2440588; // 1 January 1970

// Days from 1 January 1970 to the date.
qint64 daysFromEpoch(int y, int m, int d) { return QDate(y, m, d).toJulianDay() - kEpochJulianDay; }

// The day (from the epoch) a rule's date falls on in `year`.
qint64 dayOf(const PosixRule::Date& date, int year)
{
    switch (date.kind) {
    case PosixRule::Date::JulianNoLeap:
        // 1..365, 29 February never counted.
        return daysFromEpoch(year, 1, 1) + date.day - 1 + (QDate::isLeapYear(year) && date.day >= 60 ? 1 : 0);
    case PosixRule::Date::ZeroBased:
        return daysFromEpoch(year, 1, 1) + date.day;
    case PosixRule::Date::MonthWeekDay:
        break;
    }
    const qint64 first = daysFromEpoch(year, date.month, 1);
    // 1 January 1970 was a Thursday (4, Sunday being 0).
    const int firstWeekday = int(((first + 4) % 7 + 7) % 7);
    qint64 day = first + (date.day - firstWeekday + 7) % 7 + (date.week - 1) * 7;
    const int monthDays = QDate(year, date.month, 1).daysInMonth();
    while (day - first >= monthDays)
        day -= 7;
    return day;
}

int offsetByRule(const PosixRule& rule, qint64 instant)
{
    if (!rule.hasDst)
        return rule.stdOffset;
    // The changes of the instant's year and of the years either side, so a change written past the
    // year's end (a time of 25:00 on 31 December) is in its place.
    const int year = QDate::fromJulianDay(kEpochJulianDay + instant / 86400 - (instant % 86400 < 0 ? 1 : 0)).year();
    qint64 lastChange = 0;
    bool found = false;
    int offset = rule.stdOffset;
    for (int y = year - 1; y <= year + 1; ++y) {
        // Summer time starts at a time of standard time, and ends at a time of summer time.
        const qint64 starts = dayOf(rule.start, y) * 86400 + rule.start.time - rule.stdOffset;
        const qint64 ends = dayOf(rule.end, y) * 86400 + rule.end.time - rule.dstOffset;
        for (const auto& [when, after] : { std::pair(starts, rule.dstOffset), std::pair(ends, rule.stdOffset) }) {
            if (when <= instant && (!found || when >= lastChange)) {
                lastChange = when;
                offset = after;
                found = true;
            }
        }
    }
    return offset;
}

// The bytes of the file at `path` when it is a regular file (a link to one included) of at most 1 MB;
// the largest zone file is under 4 kB in a slim database and under 8 kB in a fat one. Anything else
// is refused without waiting on it: a FIFO or a device planted under a zone's name would block the
// start in open() or read() for good, and a directory or a device is no zone file.
std::optional<QByteArray> readRegularFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    constexpr off_t kLargest = 1 << 20;
    std::optional<QByteArray> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kLargest) {
        bytes.emplace(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        while (bytes && got < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + got, std::size_t(bytes->size() - got));
            if (n < 0 && errno != EINTR)
                bytes.reset();
            else if (n == 0)
                bytes->truncate(got); // it shrank meanwhile: what it holds now, a cut one failing as damaged
            else if (n > 0)
                got += n;
        }
    }
    ::close(fd);
    return bytes;
}

// The zone file of that name under TZDIR, or the system's folder, as it is on the disk now.
std::optional<Zone> readZone(const QByteArray& name)
{
    // A path is no zone name, and a name may not lead out of the folder.
    if (name.isEmpty() || name.startsWith('/') || name.contains(".."))
        return std::nullopt;
    const QByteArray dir = qgetenv("TZDIR");
    const std::optional<QByteArray> file
        = readRegularFile((dir.isEmpty() ? QByteArrayLiteral("/usr/share/zoneinfo") : dir) + '/' + name);
    if (!file)
        return std::nullopt;
    const QByteArray& bytes = *file;
    Reader in(bytes);

    // The header, and the block of 32-bit data every version has; version 2 and later repeat it with
    // 64-bit instants, then add the rule for later times.
    auto readBlock = [&](int width, Zone& zone) -> bool {
        if (!in.has(44))
            return false;
        if (bytes.mid(in.at(), 4) != "TZif")
            return false;
        in.skip(20);
        const qint64 isUtCount = in.integer(4), isStdCount = in.integer(4), leapCount = in.integer(4),
                     timeCount = in.integer(4), typeCount = in.integer(4), charCount = in.integer(4);
        if (isUtCount < 0 || isStdCount < 0 || leapCount < 0 || timeCount < 0 || typeCount < 1 || charCount < 0
            || timeCount > 100000 || typeCount > 256)
            return false;
        const qsizetype size = timeCount * width + timeCount + typeCount * 6 + charCount + leapCount * (width + 4)
            + isStdCount + isUtCount;
        if (!in.has(size))
            return false;
        zone.at.resize(std::size_t(timeCount));
        for (qint64& t : zone.at)
            t = in.integer(width);
        std::vector<quint8> typeOf(static_cast<std::size_t>(timeCount));
        for (quint8& t : typeOf)
            t = in.byte();
        std::vector<int> offsets(static_cast<std::size_t>(typeCount));
        for (int& offset : offsets) {
            const qint64 value = in.integer(4);
            if (value < kLowestOffset || value > kHighestOffset)
                return false;
            offset = int(value);
            in.skip(2); // is-DST and the abbreviation's place
        }
        in.skip(charCount + leapCount * (width + 4) + isStdCount + isUtCount);
        zone.offsetAfter.resize(zone.at.size());
        for (std::size_t i = 0; i < typeOf.size(); ++i) {
            if (typeOf[i] >= offsets.size())
                return false;
            zone.offsetAfter[i] = offsets[typeOf[i]];
        }
        zone.offsetBefore = offsets[0];
        return true;
    };
    Zone zone;
    if (!readBlock(4, zone))
        return std::nullopt;
    if (bytes[4] == '\0')
        return zone;
    if (!readBlock(8, zone))
        return std::nullopt;
    // The footer: the rule between two line ends, which end the file; an empty one leaves the last
    // offset in force. Without its closing line end the file was cut short, and the rule it lost would
    // leave the last listed offset standing for ever after: such a file is damaged.
    const qsizetype open = in.at();
    if (bytes.size() - open < 2 || bytes[open] != '\n' || bytes.back() != '\n'
        || bytes.indexOf('\n', open + 1) != bytes.size() - 1)
        return std::nullopt;
    if (bytes.size() - open > 2) {
        zone.rule = readRule(bytes.mid(open + 1, bytes.size() - open - 2));
        if (!zone.rule)
            return std::nullopt;
    }
    return zone;
}

int offsetAt(const Zone& zone, qint64 instant)
{
    const auto after = std::upper_bound(zone.at.begin(), zone.at.end(), instant);
    if (after == zone.at.begin())
        return zone.offsetBefore;
    if (after == zone.at.end() && zone.rule)
        return offsetByRule(*zone.rule, instant);
    return zone.offsetAfter[std::size_t(after - zone.at.begin() - 1)];
}

} // namespace

std::vector<int> dailyOffsets(const QByteArray& zoneName, int year, int hour)
{
    // A zone's rule is worked out for the years either side of each instant, and an instant of a day
    // may lie in the year before or after the clock's own: within two years of the calendar's missing
    // year 0 the arithmetic would ask for that year, which has no days.
    if (year >= -2 && year <= 2)
        return {};
    const QDate first(year, 1, 1);
    if (!first.isValid())
        return {};
    const std::optional<Zone> zone = readZone(zoneName);
    if (!zone)
        return {};

    const qint64 firstDay = first.toJulianDay() - kEpochJulianDay;
    std::vector<int> offsets;
    offsets.reserve(std::size_t(first.daysInYear()));
    int offset = offsetAt(*zone, firstDay * 86400 + hour * 3600);
    for (int i = 0; i < first.daysInYear(); ++i) {
        // The clock's reading as if it were UTC; the instant it stands for is that less the offset then.
        // The day before's offset is a first guess; where it was wrong, the offset found is the answer.
        const qint64 wall = (firstDay + i) * 86400 + hour * 3600;
        const int found = offsetAt(*zone, wall - offset);
        offset = found == offset ? found : offsetAt(*zone, wall - found);
        offsets.push_back(offset);
    }
    return offsets;
}

} // namespace platform
