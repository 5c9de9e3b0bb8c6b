#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <ostream>
#include <string>

// Readable failure messages for Qt strings and geometry.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << 'x' << s.height(); }
inline void PrintTo(const QRect& r, std::ostream* os) { *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height(); }

class QProcess;

namespace testsupport {

// How long a test waits for anything it expects to come: an X server, a window manager, the program,
// a window or box, an X tool's end, a deferred event. A machine under a load several times its cores
// can take tens of seconds for what takes a fraction of one when idle, and a wait ends as soon as its
// condition holds, so a passing run is no slower for it. Waits that show that nothing more comes are
// short and their own.
constexpr int kWaitMs = 60000;

void setHomeDir(const QString& path);
// The temporary home folder of this test run (also $HOME and the parent of $XDG_CONFIG_HOME).
QString homeDir();

// Folder of the checked-in test fixtures.
QString dataDir();
// Folder the build puts the program and its data files in.
QString binDir();

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
// The text of a file's bytes as an editor expecting UTF-8 reads them: valid UTF-8 throughout, with
// no byte-order mark before it; nothing otherwise.
std::optional<QString> utf8Text(const QByteArray& bytes);

// Grows the settings database at `path` by about 7 MB of values in a key of their own ("Filler",
// below HKEY_CURRENT_USER), one to a page, so that it is too large to be checked whole at a start,
// then overwrites the head of the last page of the values' table: reads of the values stored
// before the filler still work, and the next value written (which reads that page for its row
// number) finds the file damaged. The file's bytes afterwards.
QByteArray damageWhereTheNextWriteReads(const QString& path);

// Commits `sql` into the SQLite database at `path` as a copy of the program killed after its commit
// leaves it: the change in the log, not folded into the file, and the log and its index left beside
// it. Whether the change was committed.
bool leaveChangeInLog(const QString& path, const char* sql);

// Damage to the settings database at `path` (no log beside it), placed by what SQLite itself says
// of the file (its dbstat table: which pages a table or index holds, and where a page starts):
// every byte of the first page of the table or index `name`; or the first bytes (length, row id and
// the head of the record) of the rows `rowids` of the table `table`, found on its leaf pages by
// their row ids. False when nothing was found to damage.
bool damagePageOf(const QString& path, const char* name);
bool damageRowsOf(const QString& path, const char* table, const QList<qint64>& rowids);
// Every byte of the leaf page of the table `table` that holds the row `rowid`.
bool damageLeafHolding(const QString& path, const char* table, qint64 rowid);
// One byte of the row `rowid` of the table `table` changed: its row id (a one-byte number, as is
// `to`) becomes `to`, the id of another row, which SQLite still reads as it stands.
bool giveRowTheIdOf(const QString& path, const char* table, qint64 rowid, qint64 to);
// One byte of the entry of the index `index` that names the row `rowid` changed: it names `to`, the
// row of another value (both one-byte numbers), and a lookup through the index lands there.
bool giveIndexEntryTheIdOf(const QString& path, const char* index, qint64 rowid, qint64 to);
// The number the first row of `sql` gives in the database at `path`, or 0.
qint64 firstNumber(const QString& path, const char* sql);
// Values `from` to `to - 1` of the many another program may keep below HKEY_LOCAL_MACHINE\Software
// (the registry class holds any values; 6,000 make a file larger than a start checks whole), added
// in one go to the settings database at `path`, which holds that key already.
bool addMachineValues(const QString& path, int from, int to);
// Whether, once the value row `damaged` has the id of the row `asked` (giveRowTheIdOf), a lookup of
// `asked` through the values' index lands on the damaged row while the values looked up before it
// (`before`) are still found as stored: tried on a copy of the database at `path`. Values are named
// by their folded names, each held by one key only, and told apart by the lengths of their data.
bool theLookupOfAskedMeetsTheDamageFirst(const QString& path, const char* damaged, const char* asked, const QList<const char*>& before = {});
// Makes the database at `path` larger than a start checks whole (about 300 pages more), and leaves
// its tables as they were: the pages written then freed stay in the file.
bool growWithFreePages(const QString& path);

// A name a parameterised case can carry in ctest and --gtest_filter: letters, digits and "_" only
// (every other character becomes "_", a leading minus "Minus").
std::string caseName(const std::string& readable);
// Runs `body` in a forked child process and gives its exit status (128 + the signal when it was
// killed, -1 when it could not be started or its end could not be read). The child ends without
// running any destructor of the parent's objects.
int runInChild(const std::function<int()>& body);
// Waits for the child `pid` and gives its wait status in `status`; false when its end cannot be read
// (a wait that fails for any reason but a signal), which no caller may take for a success.
bool waitForChild(pid_t pid, int* status);
// In a child of runInChild: every write that would make a file larger than `bytes` fails with
// EFBIG, as on a full disk.
void limitFileSize(long bytes);

// The process `p` starts next is killed when this test process ends, whatever way it ends (a crash
// included), so no server or program outlives a test.
void endWithThisProcess(QProcess& p);

// Starts `server` as a private X server: Xvfb with `args`, on a display number the server chooses
// itself among the free ones (-displayfd), so a test never meets a server it did not start. The
// display's name (":N") once the server accepts connections; "" when it ended or gave no number
// within `ms` (with its words in `why`). Call endWithThisProcess and set the environment before.
QString startPrivateXServer(QProcess& server, const QStringList& args, int ms, QString* why = nullptr);

// Removes the socket a private X server on `display` (":N") keeps in the system's temporary folder
// (/tmp/.X11-unix/XN; with -displayfd it keeps no lock file). A server killed cannot remove it
// itself: call this while the server still runs, when the name can only be its own, just before the
// kill (clients already connected keep their connections).
void removeXServerSocket(const QString& display);

// A private X server of the test's own (startPrivateXServer, killed with the test process whatever
// way it ends), ended when the object goes.
class PrivateXServer {
public:
    static bool installed();
    // Starts Xvfb with `args`; display() is empty when it gave none within kWaitMs (why() says why).
    explicit PrivateXServer(const QStringList& args);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    QString display() const { return m_display; }
    QString why() const { return m_why; }
    // The server goes as a crashed one does, with nothing of it left behind (removeXServerSocket).
    void crash();

private:
    std::unique_ptr<QProcess> m_server;
    QString m_display;
    QString m_why;
};

// Runs the event loop, deferred deletions included, until `condition` holds or `ms` milliseconds
// pass; whether it held.
bool waitFor(const std::function<bool()>& condition, int ms = kWaitMs);

// Runs the event loop for about `ms` milliseconds so timers and queued events fire.
void spin(int ms);

// An environment variable set for the life of the object, then put back as it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : m_name(name)
        , m_old(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt)
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

} // namespace testsupport

// Opens a case that runs at a screen scale of 2, as its ".AtScale2" ctest entry asks with
// QT_SCALE_FACTOR=2: skipped when that scale was not asked for (the test program run by hand), failed
// when it was asked for and the application's pixel ratio `ratio` shows it did not take.
#define REQUIRE_SCALE_TWO(ratio)                                                                        \
    do {                                                                                                \
        if (qgetenv("QT_SCALE_FACTOR") != "2")                                                          \
            GTEST_SKIP() << "runs at a screen scale of 2 (QT_SCALE_FACTOR=2, as its .AtScale2 entry sets)"; \
        ASSERT_EQ((ratio), 2.0) << "QT_SCALE_FACTOR=2 was asked for and did not take";                  \
    } while (false)
