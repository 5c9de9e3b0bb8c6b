// Zone files that are damaged, hostile or at the edges of their format. A file the reader cannot trust
// gives no offsets, so the city's lines show the file's times as they stand; one at the edge of what the
// format allows reads as glibc reads it. No read may wait on the file: each runs in a thread of its own,
// and one that has not come back by the deadline fails its case and is let go by closing the file's
// other end, so the run goes on.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "TestSupport.h"
#include "ZoneDatabase.h"
#include "occasions/CityClock.h"
#include "platform/ZoneOffsets.h"

namespace {

void putBigEndian(QByteArray& out, quint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// A compiled zone file of version 2 written by hand, for what zic would not write: each type's offset,
// one change to the last type (at the epoch unless `changeAt` says otherwise, so the rule of the footer
// governs the years after), and the footer's rule as it is given. A change beyond the reach of 32 bits
// stands at the epoch in the first block, which only readers of version 1 read.
QByteArray zoneFile(const std::vector<qint64>& offsets, const QByteArray& rule, qint64 changeAt = 0)
{
    QByteArray file;
    for (int width : { 4, 8 }) {
        file += QByteArray("TZif2") + QByteArray(15, '\0');
        for (qint64 count : { 0, 0, 0, 1, int(offsets.size()), 4 })
            putBigEndian(file, quint64(count), 4);
        putBigEndian(file, quint64(width == 8 ? changeAt : 0), width);
        file.append(char(offsets.size() - 1));
        for (qint64 offset : offsets) {
            putBigEndian(file, quint64(offset), 4);
            file.append('\0').append('\0');
        }
        file += QByteArray("ZZZ", 4);
    }
    return file + '\n' + rule + '\n';
}

// A summer-time zone compiled by zic, whose rule for later times is in its footer.
QByteArray compiledZone()
{
    testsupport::ZoneDatabase zic("Rule E 1981 max - Mar lastSun 1:00u 1:00 S\n"
                                  "Rule E 1996 max - Oct lastSun 1:00u 0 -\n"
                                  "Zone Test/Summer 1:00 E CE%sT\n");
    EXPECT_TRUE(zic.ok()) << zic.errors().constData();
    QFile file(zic.path() + QStringLiteral("/Test/Summer"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the footer begins: the line end before its rule.
qsizetype footerAt(const QByteArray& file) { return file.lastIndexOf('\n', file.size() - 2); }
// Where the 64-bit block's header begins.
qsizetype secondHeaderAt(const QByteArray& file) { return file.indexOf("TZif", 4); }

// The files a case planted that a read could wait on, and what lets such a read go on.
class Planted {
public:
    ~Planted() { release(); }

    // A FIFO no one writes to: opening it for reading waits for a writer.
    void fifo(const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); m_fifos << path; }
    // A FIFO with a writer that writes nothing: opening it is at once, reading it waits.
    void heldFifo(const QString& path)
    {
        fifo(path);
        m_held.push_back(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC));
        ASSERT_GE(m_held.back(), 0);
    }
    // A terminal no one types on; the path of its reading end.
    QString terminal()
    {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return {};
        m_held.push_back(master);
        return QString::fromLocal8Bit(::ptsname(master));
    }

    // A writer comes and goes on each FIFO, and every end held closes: what waits on them ends.
    void release()
    {
        for (const QString& path : std::as_const(m_fifos)) {
            const int writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
        for (int fd : m_held)
            ::close(fd);
        m_held.clear();
    }

private:
    QStringList m_fifos;
    std::vector<int> m_held;
};

// The offsets of `year` read in a thread of its own; none when the read had not come back by the
// deadline, after which the planted files let it go.
std::optional<std::vector<int>> offsetsInTime(const QByteArray& zone, int year, Planted& planted)
{
    std::promise<std::vector<int>> read;
    std::future<std::vector<int>> offsets = read.get_future();
    std::thread reader([&] { read.set_value(platform::dailyOffsets(zone, year, 12)); });
    const bool inTime = offsets.wait_for(std::chrono::milliseconds(testsupport::kWaitMs)) == std::future_status::ready;
    if (!inTime)
        planted.release();
    reader.join();
    if (!inTime)
        return std::nullopt;
    return offsets.get();
}

} // namespace

TEST(ZoneFiles, AFileThatCannotBeTrustedGivesNoOffsetsAndOneAtTheEdgesReadsAsGlibcReadsIt)
{
    const QByteArray summer = compiledZone();
    ASSERT_FALSE(summer.isEmpty());
    ASSERT_GT(secondHeaderAt(summer), 44);
    const std::vector<qint64> plain { 3600 };
    const struct {
        const char* name;
        bool read; // as glibc reads it; otherwise no offsets
        std::function<void(const QString& path, Planted& planted)> plant;
        int year = 2026; // the year whose offsets are asked
    } cases[] = {
        // What waits for ever when it is opened or read, and what is no file.
        { "Fifo", false, [](const QString& path, Planted& planted) { planted.fifo(path); } },
        { "LinkToAFifoWithAWriter", false, [](const QString& path, Planted& planted) {
              planted.heldFifo(path + QStringLiteral(".fifo"));
              ASSERT_TRUE(QFile::link(path + QStringLiteral(".fifo"), path));
          } },
        { "LinkToATerminal", false, [](const QString& path, Planted& planted) {
              const QString terminal = planted.terminal();
              ASSERT_FALSE(terminal.isEmpty());
              ASSERT_TRUE(QFile::link(terminal, path));
          } },
        { "Folder", false, [](const QString& path, Planted&) { ASSERT_TRUE(QDir().mkpath(path)); } },
        // A compiled file whole, through a link, and cut short at points from its first header to its end.
        { "Whole", true, [&](const QString& path, Planted&) { testsupport::writeBytes(path, summer); } },
        { "LinkToAWholeFile", true, [&](const QString& path, Planted&) {
              testsupport::writeBytes(path + QStringLiteral(".real"), summer);
              ASSERT_TRUE(QFile::link(path + QStringLiteral(".real"), path));
          } },
        { "CutInTheFirstHeader", false, [&](const QString& path, Planted&) { testsupport::writeBytes(path, summer.left(40)); } },
        { "CutInTheFirstBlock", false, [&](const QString& path, Planted&) {
              testsupport::writeBytes(path, summer.left(secondHeaderAt(summer) - 3));
          } },
        { "CutInTheSecondHeader", false, [&](const QString& path, Planted&) {
              testsupport::writeBytes(path, summer.left(secondHeaderAt(summer) + 20));
          } },
        { "CutInTheSecondBlock", false, [&](const QString& path, Planted&) {
              testsupport::writeBytes(path, summer.left(footerAt(summer) - 3));
          } },
        { "CutBeforeTheFooter", false, [&](const QString& path, Planted&) {
              testsupport::writeBytes(path, summer.left(footerAt(summer)));
          } },
        { "CutAfterTheFootersFirstLineEnd", false, [&](const QString& path, Planted&) {
              testsupport::writeBytes(path, summer.left(footerAt(summer) + 1));
          } },
        { "CutInTheFootersRule", false, [&](const QString& path, Planted&) {
              testsupport::writeBytes(path, summer.left(summer.size() - 6));
          } },
        { "CutBeforeTheLastLineEnd", false, [&](const QString& path, Planted&) {
              testsupport::writeBytes(path, summer.left(summer.size() - 1));
          } },
        { "MoreAfterTheFooter", false, [&](const QString& path, Planted&) {
              testsupport::writeBytes(path, summer + "CET-1\n");
          } },
        // Offsets of the types at each bound of the format and past it.
        { "LowestOffset", true, [](const QString& path, Planted&) { testsupport::writeBytes(path, zoneFile({ -89999 }, "")); } },
        { "BelowTheLowest", false, [](const QString& path, Planted&) { testsupport::writeBytes(path, zoneFile({ -90000 }, "")); } },
        { "HighestOffset", true, [](const QString& path, Planted&) { testsupport::writeBytes(path, zoneFile({ 93599 }, "")); } },
        { "AboveTheHighest", false, [](const QString& path, Planted&) { testsupport::writeBytes(path, zoneFile({ 93600 }, "")); } },
        { "LowestIntegerBeforeTheFirstChange", false, [](const QString& path, Planted&) {
              testsupport::writeBytes(path, zoneFile({ INT_MIN, 3600 }, ""));
          } },
        { "LowestIntegerAfterTheLastChange", false, [](const QString& path, Planted&) {
              testsupport::writeBytes(path, zoneFile({ 3600, INT_MIN }, ""));
          } },
        // Offsets of the footer's rule: hours up to 24 east and west, none above.
        { "RuleOf24HoursWest", true, [](const QString& path, Planted&) { testsupport::writeBytes(path, zoneFile({ -86400 }, "<-24>24")); } },
        { "RuleOf24HoursEast", true, [](const QString& path, Planted&) {
              testsupport::writeBytes(path, zoneFile({ 89999 }, "<+245959>-24:59:59"));
          } },
        { "RuleOf25Hours", false, [&](const QString& path, Planted&) { testsupport::writeBytes(path, zoneFile(plain, "<-25>25")); } },
        { "RuleOf167Hours", false, [&](const QString& path, Planted&) { testsupport::writeBytes(path, zoneFile(plain, "<+167>-167")); } },
        { "SummerOf25Hours", false, [&](const QString& path, Planted&) {
              testsupport::writeBytes(path, zoneFile(plain, "<+01>-1<+25>-25,M3.5.0,M10.5.0/3"));
          } },
        // The times of a rule's changes may reach 167 hours, and no further.
        { "ChangeAt167Hours", true, [&](const QString& path, Planted&) {
              testsupport::writeBytes(path, zoneFile(plain, "<+01>-1<+02>,M3.5.0/167,M10.5.0/-167"));
          } },
        { "ChangeAt168Hours", false, [&](const QString& path, Planted&) {
              testsupport::writeBytes(path, zoneFile(plain, "<+01>-1<+02>,M3.5.0/168,M10.5.0/3"));
          } },
        // A rule in force since before AD 1 (its last change in the 13th century BC), asked for the years
        // next to the calendar's missing year 0, in which it would be worked out; an offset of a day
        // takes the clock's noon into the year before or after.
        { "RuleSinceBeforeAD1InAD1", false, [](const QString& path, Planted&) {
              testsupport::writeBytes(path, zoneFile({ 3600 }, "<+01>-1<+02>,M3.5.0,M10.5.0/3", -100000000000));
          }, 1 },
        { "RuleSinceBeforeAD1In1BC", false, [](const QString& path, Planted&) {
              testsupport::writeBytes(path, zoneFile({ 3600 }, "<+01>-1<+02>,M3.5.0,M10.5.0/3", -100000000000));
          }, -1 },
        { "RuleOfADayEastInAD2", false, [](const QString& path, Planted&) {
              testsupport::writeBytes(path, zoneFile({ 86400 }, "<+24>-24<+2459>-24:59,M3.5.0,M10.5.0/3", -100000000000));
          }, 2 },
        { "RuleOfADayWestIn2BC", false, [](const QString& path, Planted&) {
              testsupport::writeBytes(path, zoneFile({ -86400 }, "<-24>24<-23>23,M3.5.0,M10.5.0/3", -100000000000));
          }, -2 },
    };
    QTemporaryDir database;
    ASSERT_TRUE(database.isValid());
    ASSERT_TRUE(QDir(database.path()).mkpath(QStringLiteral("Test")));
    const testsupport::ScopedVariable tzdir("TZDIR", QFile::encodeName(database.path()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray zone = QByteArray("Test/") + c.name;
        Planted planted;
        c.plant(database.path() + '/' + QString::fromLatin1(zone), planted);
        const std::optional<std::vector<int>> offsets = offsetsInTime(zone, c.year, planted);
        if (!offsets) {
            ADD_FAILURE() << "the read waited on the file";
            continue;
        }
        if (c.read) {
            const std::optional<QDate> off = testsupport::firstDayOffMktime(*offsets, zone, c.year);
            EXPECT_FALSE(off) << qPrintable(off->toString(Qt::ISODate));
        } else {
            EXPECT_TRUE(offsets->empty());
            // The city's lines stand as the file gives them.
            const occasions::CityClock clock(zone, 3600, c.year);
            QDate d(c.year, 1, 1);
            while (d.year() == c.year && clock.shiftMinutes(d.month(), d.day()) == 0)
                d = d.addDays(1);
            EXPECT_NE(d.year(), c.year) << "moved on " << qPrintable(d.toString(Qt::ISODate));
        }
    }
}
