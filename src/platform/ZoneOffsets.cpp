#include "platform/ZoneOffsets.h"

#include <QDate>
#include <QFile>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

namespace {

// The zone's file in glibc's folder begins as every compiled zone does. Without this glibc would take
// a name it cannot find as UTC.
bool isKnownZone(const QByteArray& zone)
{
    // A path is no zone name, and a name may not lead out of the folder.
    if (zone.isEmpty() || zone.startsWith('/') || zone.contains(".."))
        return false;
    const QByteArray dir = qgetenv("TZDIR");
    QFile file(QString::fromLocal8Bit((dir.isEmpty() ? QByteArrayLiteral("/usr/share/zoneinfo") : dir) + '/' + zone));
    return file.open(QIODevice::ReadOnly) && file.read(4) == "TZif";
}

// The process's zone set to another for the life of the object, then put back as it was.
class ZoneForAWhile {
public:
    explicit ZoneForAWhile(const QByteArray& zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        // The colon makes glibc read the zone file and never parse the name as a rule.
        setenv("TZ", (":" + zone).constData(), 1);
        tzset();
    }
    ~ZoneForAWhile()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneForAWhile(const ZoneForAWhile&) = delete;
    ZoneForAWhile& operator=(const ZoneForAWhile&) = delete;

private:
    std::optional<std::string> m_old;
};

int offsetAt(std::time_t at)
{
    std::tm shown {};
    localtime_r(&at, &shown);
    return int(shown.tm_gmtoff);
}

} // namespace

std::vector<int> dailyOffsets(const QByteArray& zone, int year, int hour)
{
    const QDate first(year, 1, 1);
    if (!first.isValid() || !isKnownZone(zone))
        return {};
    static std::mutex one;
    const std::lock_guard<std::mutex> lock(one);
    const ZoneForAWhile inZone(zone);

    const qint64 firstDay = first.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    std::vector<int> offsets;
    offsets.reserve(std::size_t(first.daysInYear()));
    int offset = offsetAt(std::time_t(firstDay * 86400 + hour * 3600));
    for (int i = 0; i < first.daysInYear(); ++i) {
        // The clock's reading as if it were UTC; the instant it stands for is that less the offset then.
        // The day before's offset is a first guess; where it was wrong, the offset found is the answer.
        const std::time_t wall = std::time_t((firstDay + i) * 86400 + hour * 3600);
        const int found = offsetAt(wall - offset);
        offset = found == offset ? found : offsetAt(wall - found);
        offsets.push_back(offset);
    }
    return offsets;
}

} // namespace platform
