#include "platform/RegistryStore.h"

#include "platform/Autostart.h"
#include "platform/EnvExpand.h"
#include "platform/QuitSignals.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtDebug>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <sqlite3.h>

namespace platform::reg {

namespace {

// Marks the database as the program's own ("Talv") and gives the layout's version.
constexpr int ApplicationId = 0x54616C76;
constexpr int SchemaVersion = 1;

// A file of up to this many pages is checked whole at every start (a few milliseconds); the
// program's own file has a handful.
constexpr int64_t QuickCheckPages = 256;

// The files SQLite keeps beside a database, which belong to it.
constexpr const char* LogSuffixes[] = {"-wal", "-shm", "-journal"};

// The four hives are the rows 1 to 4 of `keys`, in the order of their handles.
constexpr int64_t FirstHiveId = 1;

const char* const Schema = R"sql(
CREATE TABLE keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  depth INTEGER NOT NULL,
  UNIQUE(parent, folded));
CREATE TABLE vals(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key INTEGER NOT NULL,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key, folded));
CREATE INDEX vals_by_key ON vals(key);
INSERT INTO keys(id, parent, name, folded, depth) VALUES
  (1, NULL, 'HKEY_CLASSES_ROOT', 'hkey_classes_root', 0),
  (2, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user', 0),
  (3, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine', 0),
  (4, NULL, 'HKEY_USERS', 'hkey_users', 0);
PRAGMA application_id = 1415670902;
PRAGMA user_version = 1;
)sql";

QString fold(const QString& name) { return name.toCaseFolded(); }

bool isHive(HKEY key) { return key >= HKEY_CLASSES_ROOT && key <= HKEY_USERS; }
int64_t hiveId(HKEY hive) { return FirstHiveId + int64_t(hive - HKEY_CLASSES_ROOT); }
bool isHiveId(int64_t id) { return id >= FirstHiveId && id < FirstHiveId + 4; }

// Splits a key path into its keys. A trailing "\" is allowed; an empty key anywhere else, a key
// name that is too long or that holds a zero, and a path deeper than a key may stand are not.
bool splitPath(const QString& path, QStringList* parts)
{
    parts->clear();
    if (path.isEmpty())
        return true;
    QString p = path;
    if (p.endsWith(u'\\'))
        p.chop(1);
    if (p.count(u'\\') >= MaxKeyDepth)
        return false;
    const QStringList split = p.split(u'\\');
    for (const QString& part : split) {
        if (part.isEmpty() || part.size() > MaxKeyNameLength || part.contains(QChar(0)))
            return false;
        parts->append(part);
    }
    return true;
}

bool validValueName(const QString& name) { return name.size() <= MaxValueNameLength && !name.contains(QChar(0)); }

long copyData(const QByteArray& stored, void* data, uint32_t* size)
{
    const auto needed = uint32_t(stored.size());
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    if (!size)
        return ERROR_INVALID_PARAMETER;
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed)
        std::memcpy(data, stored.constData(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// The registry's answer to a change the database would not take.
long changeFailed(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

// A free name beside `path` for a file put aside: `path`.<tag>-<time>, numbered when taken.
QString asideName(const QString& path, const char* tag)
{
    const QString base = path + u'.' + QLatin1String(tag) + u'-'
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

// The value the session's autostart entry follows, as the program names it: a hive, the folded
// parts of a key path below it, and the value's name. Empty until the program names one.
struct AutostartMirror {
    int64_t hive = 0;
    QStringList path;
    QString name;
};
AutostartMirror& autostartMirror()
{
    static AutostartMirror mirror;
    return mirror;
}

Q_LOGGING_CATEGORY(lcStore, "talvira.settings")

long long monotonicNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// A quit signal must end the program at once, also in the middle of a database call that waits for
// another copy or works through a large file: a call still running this long after the signal (or
// after its own start, when the signal came first) is given up.
constexpr long long QuitGraceNs = 250'000'000;
// When the current call began, noted only once a quit signal has arrived: before that, the signal's
// own arrival is the later moment.
long long g_callStartNs = 0;
// Set once a call was given up for a quit signal. What the program read since may be incomplete,
// so from then on the store neither reads nor writes: nothing half-read is ever saved.
bool g_halted = false;

void callStarts()
{
    if (platform::quitSignalArrived())
        g_callStartNs = monotonicNs();
}

bool quitOverdue()
{
    if (g_halted)
        return true;
    if (!platform::quitSignalArrived())
        return false;
    const long long since = std::max(g_callStartNs, platform::quitSignalArrivedAtNs());
    if (monotonicNs() - since < QuitGraceNs)
        return false;
    g_halted = true;
    qCWarning(lcStore, "A quit signal ended a settings call that was still running; nothing more is read or written");
    return true;
}

// The one wait of the process for another copy that holds the database or its check lock. Once a
// wait has run out, later calls try without waiting until a change gets the database again, so
// that a copy stopped while holding it (SIGSTOP, a debugger) costs the others one wait, not one
// per change.
bool g_waitSpent = false;

int waitAllowedMs() { return g_waitSpent ? 0 : BusyTimeoutMs; }

// SQLite's busy handler: `count` is 0 at the first call of each wait.
int busyWait(void* deadline, int count)
{
    auto* until = static_cast<QDeadlineTimer*>(deadline);
    if (count == 0)
        *until = QDeadlineTimer(waitAllowedMs());
    if (quitOverdue())
        return 0;
    if (until->hasExpired()) {
        g_waitSpent = true;
        return 0;
    }
    QThread::msleep(std::min(count + 1, 10));
    return 1;
}

// Every statement the store runs, each under one name.
enum class Stmt {
    KeyExists,
    ChildKey,
    KeyDepth,
    KeyParent,
    InsertKey,
    HasChildren,
    DeleteKeyValues,
    DeleteKeyRow,
    ReadValue,
    DeleteValue,
    UpsertValue,
    NthSubKey,
    SubKeyNames,
    ValueSizes,
    NthValue,
    BeginRead,
    Commit,
    TableCount,
    SchemaRows,
    ApplicationIdOf,
    UserVersionOf,
    IntegrityCheck,
    QuickCheck,
    PageCount,
    HiveCount,
    KeysTableKind,
    ValsTableKind,
    KeysColumns,
    ValsColumns,
    JournalWal,
    Count
};

const char* const StatementText[] = {
    "SELECT 1 FROM keys WHERE id = ?",
    "SELECT id FROM keys WHERE parent = ? AND folded = ?",
    "SELECT depth FROM keys WHERE id = ?",
    "SELECT parent, folded FROM keys WHERE id = ?",
    "INSERT INTO keys(parent, name, folded, depth) VALUES (?, ?, ?, ?)",
    "SELECT 1 FROM keys WHERE parent = ? LIMIT 1",
    "DELETE FROM vals WHERE key = ?",
    "DELETE FROM keys WHERE id = ?",
    "SELECT type, data FROM vals WHERE key = ? AND folded = ?",
    "DELETE FROM vals WHERE key = ? AND folded = ?",
    // An existing value keeps the case of its name and its place in the order.
    ("INSERT INTO vals(key, name, folded, type, data) VALUES (?, ?, ?, ?, ?) "
     "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data"),
    "SELECT name FROM keys WHERE parent = ? ORDER BY folded LIMIT 1 OFFSET ?",
    "SELECT name FROM keys WHERE parent = ?",
    "SELECT name, length(data) FROM vals WHERE key = ?",
    "SELECT name, type, data FROM vals WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?",
    "BEGIN",
    "COMMIT",
    "SELECT count(*) FROM sqlite_schema",
    "SELECT type, name, tbl_name, ifnull(sql, '') FROM sqlite_schema ORDER BY type, name",
    "PRAGMA application_id",
    "PRAGMA user_version",
    "PRAGMA integrity_check(1)",
    "PRAGMA quick_check(1)",
    "PRAGMA page_count",
    "SELECT count(*) FROM keys WHERE id BETWEEN 1 AND 4 AND parent IS NULL AND depth = 0",
    // What the file's own layout makes of the two names, and the columns read from each: asked by
    // name, so that nothing else the file holds is compiled, let alone run.
    "PRAGMA main.table_list(keys)",
    "PRAGMA main.table_list(vals)",
    "SELECT name FROM pragma_table_xinfo('keys', 'main') WHERE hidden = 0",
    "SELECT name FROM pragma_table_xinfo('vals', 'main') WHERE hidden = 0",
    "PRAGMA journal_mode=WAL",
};
static_assert(std::size(StatementText) == size_t(Stmt::Count));

void logFailure(sqlite3* db, const char* what)
{
    qCWarning(lcStore, "%s: %s", what, db ? sqlite3_errmsg(db) : "no connection");
}

// One prepared statement in use: bound on the way in, reset when it goes out of scope.
class Query {
public:
    // `damaged` (when given) is set when a step finds the file damaged.
    explicit Query(sqlite3_stmt* stmt, bool* damaged = nullptr) : m_stmt(stmt), m_damaged(damaged) {}
    ~Query()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int i, int64_t v)
    {
        if (m_stmt)
            sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Query& bind(int i, const QString& text) { return bindText(i, text.toUtf8()); }
    Query& bindText(int i, const QByteArray& utf8)
    {
        if (m_stmt)
            sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& bindBlob(int i, const QByteArray& bytes)
    {
        if (!m_stmt)
            return *this;
        if (bytes.isEmpty())
            sqlite3_bind_zeroblob(m_stmt, i, 0);
        else
            sqlite3_bind_blob(m_stmt, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error; a statement that could not be prepared is an error.
    int step()
    {
        if (!m_stmt)
            return SQLITE_ERROR;
        callStarts();
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            logFailure(sqlite3_db_handle(m_stmt), sqlite3_sql(m_stmt));
            if (m_damaged && ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB))
                *m_damaged = true;
        }
        return rc;
    }
    bool row() { return step() == SQLITE_ROW; }

    int64_t integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
    QString text(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col));
    }
    QByteArray blob(int col) const
    {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, col));
        const int n = sqlite3_column_bytes(m_stmt, col);
        return p && n > 0 ? QByteArray(p, n) : QByteArray();
    }

private:
    sqlite3_stmt* m_stmt;
    bool* m_damaged;
};

// The rows of sqlite_schema that a database of the program's holds, and nothing else: made once
// from the layout itself in memory.
QStringList schemaRows(sqlite3* db)
{
    QStringList rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, StatementText[int(Stmt::SchemaRows)], -1, &stmt, nullptr) != SQLITE_OK) {
        logFailure(db, "reading the layout");
        return rows;
    }
    {
        Query q(stmt);
        while (q.row())
            rows << q.text(0) + u'\x1f' + q.text(1) + u'\x1f' + q.text(2) + u'\x1f' + q.text(3);
    }
    sqlite3_finalize(stmt);
    return rows;
}
const QStringList& programSchema()
{
    static const QStringList rows = [] {
        sqlite3* mem = nullptr;
        QStringList made;
        if (sqlite3_open(":memory:", &mem) == SQLITE_OK && sqlite3_exec(mem, Schema, nullptr, nullptr, nullptr) == SQLITE_OK)
            made = schemaRows(mem);
        sqlite3_close(mem);
        return made;
    }();
    return rows;
}

// The directory entry at a path, as it was checked and as it is about to be renamed.
struct EntryId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const EntryId& o) const { return exists == o.exists && dev == o.dev && ino == o.ino; }
};
EntryId entryId(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return EntryId{true, st.st_dev, st.st_ino};
}

// Held by every copy of the program while it checks the database file or puts a failed one aside,
// so that no copy moves a file that another has just checked, made or written. The lock file is
// never renamed. Without it (a folder that cannot take a file) the check goes on unlocked.
//
// The lock file also holds the name of a set-aside under way: the moves of a database and of its
// log files are several renames, and a copy killed between them leaves the next one, under this
// lock, the name to finish them with.
class CheckLock {
public:
    explicit CheckLock(const QString& databasePath)
    {
        m_fd = ::open(QFile::encodeName(databasePath + QStringLiteral(".lock")).constData(),
            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return;
        // A copy stopped in the middle of its check must not hold every other start for good.
        const QDeadlineTimer deadline(waitAllowedMs());
        callStarts();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (quitOverdue())
                return;
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                if (errno == EWOULDBLOCK)
                    g_waitSpent = true;
                qCWarning(lcStore, "The check lock of %s was not free; checking without it", qPrintable(databasePath));
                return;
            }
            QThread::msleep(2);
        }
        m_held = true;
    }
    ~CheckLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CheckLock(const CheckLock&) = delete;
    CheckLock& operator=(const CheckLock&) = delete;

    // What the lock file notes: a set-aside under way (the path its database went to), a set-aside
    // whose notice the user has not seen (SeenPending and that path), or nothing.
    QString record() const
    {
        if (!m_held)
            return {};
        QByteArray name(4096, '\0');
        const ssize_t n = ::pread(m_fd, name.data(), size_t(name.size()), 0);
        if (n <= 0 || !name.left(n).endsWith('\n'))
            return {};
        return QFile::decodeName(name.left(n - 1));
    }
    // Notes the set-aside about to start (synced before any move), then that its notice is still to
    // be seen, or with an empty text that nothing is left to do.
    void setRecord(const QString& text)
    {
        if (!m_held)
            return;
        const QByteArray line = text.isEmpty() ? QByteArray() : QFile::encodeName(text) + '\n';
        if (::ftruncate(m_fd, 0) != 0
            || (!line.isEmpty() && ::pwrite(m_fd, line.constData(), size_t(line.size()), 0) != line.size())
            || ::fdatasync(m_fd) != 0)
            qCWarning(lcStore, "The set-aside of the settings database could not be noted: %s", std::strerror(errno));
    }

private:
    int m_fd = -1;
    bool m_held = false;
};

// Before the path in the lock file: the set-aside is done, but the user has not seen its notice.
const QString SeenPending = QStringLiteral("unseen ");

QString& setAsideNotice()
{
    static QString aside;
    return aside;
}

// A database of a later layout that this build cannot read, kept as it is: told once per run.
QString& keptUnreadNotice()
{
    static QString kept;
    return kept;
}

// A folder that could keep no settings in this run, and the system's error why: told once per run.
struct UnkeptSettings {
    QString folder;
    int reason = 0;
};
UnkeptSettings& unkeptNotice()
{
    static UnkeptSettings unkept;
    return unkept;
}

// Test hook: called before each move of a set-aside, with the name the file goes to.
void (*g_setAsideStep)(const QString& to) = nullptr;

// Moves a file of the database, as one step of a set-aside; false when it could not be moved.
bool moveStep(const QString& from, const QString& to)
{
    if (g_setAsideStep)
        g_setAsideStep(to);
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system without the flag: the name was chosen free under the check lock.
    return errno == EINVAL && ::access(b.constData(), F_OK) != 0 && ::rename(a.constData(), b.constData()) == 0;
}

void syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// The connection to the database file, opened at the first call that needs it. Reads of a store
// whose file does not exist yet find nothing and create nothing; the first change makes the file.
class RegistryStore::Db {
public:
    explicit Db(QString path) : m_path(std::move(path)) {}
    ~Db() { close(); }

    const QString& path() const { return m_path; }
    // Counts the files set aside under this connection's name: the rows of a file it read from
    // before name nothing in the one that took its place.
    uint64_t generation() const { return m_generation; }

    // Ready to read: the file exists and holds the program's tables.
    bool readable()
    {
        if (g_halted)
            return false;
        if (m_state == State::Ready)
            return true;
        if (m_state == State::Closed && !openOrInMemory(false))
            return false;
        // An empty database gets its tables from the first change of whichever copy makes it; they
        // are checked as those of any file.
        if (m_state == State::Empty && hasTables()) {
            close();
            return open(false) && m_state == State::Ready;
        }
        return m_state == State::Ready;
    }

    // Starts the one transaction of a change, taking the write lock at once so that two copies
    // queue for it (within the process's one wait) instead of failing halfway.
    int begin()
    {
        if (g_halted)
            return SQLITE_INTERRUPT;
        // A read found the file damaged: the whole file is checked before anything goes into it.
        if (m_damaged) {
            close();
            m_damaged = false;
            m_fullCheck = true;
        }
        // A database that could only be read is tried anew: the disk may have room again. One of
        // a newer layout stays read-only: this build would write rows that build does not expect.
        if (m_readOnly)
            close();
        if (m_state == State::Closed) {
            const bool folderMade = QDir().mkpath(QFileInfo(m_path).absolutePath());
            if (!folderMade || !openOrInMemory(true)) {
                if (!folderMade)
                    m_lastError = SQLITE_CANTOPEN;
                if (!keepInMemory())
                    return m_lastError;
            } else if (m_readOnly) {
                return m_lastError;
            }
        }
        int rc = exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK)
            return rc;
        // The database is free again: the next copy that holds it is waited for anew.
        g_waitSpent = false;
        if (m_state == State::Empty) {
            // Tables made since the file was checked are checked as any others before a change
            // goes into them. Tables made here are committed on their own: a change that fails
            // must not take them with it and leave a file without tables taken for a ready one.
            Content content = Content::Program;
            rc = hasTables() ? checkContent(&content) : exec(Schema);
            if (rc == SQLITE_OK && content != Content::Program)
                rc = SQLITE_READONLY;
            if (rc == SQLITE_OK)
                rc = exec("COMMIT");
            if (rc != SQLITE_OK) {
                rollback();
                close();
                return rc;
            }
            m_state = State::Ready;
            return exec("BEGIN IMMEDIATE");
        }
        return SQLITE_OK;
    }
    bool beginRead()
    {
        if (!m_db || !sqlite3_get_autocommit(m_db))
            return false;
        Query q = query(Stmt::BeginRead);
        return q.step() == SQLITE_DONE;
    }
    void endRead()
    {
        Query q = query(Stmt::Commit);
        q.step();
    }
    int commit()
    {
        const int rc = exec("COMMIT");
        if (rc != SQLITE_OK)
            rollback();
        return rc;
    }
    void rollback()
    {
        if (m_db && !sqlite3_get_autocommit(m_db))
            exec("ROLLBACK");
    }

    Query query(Stmt which)
    {
        if (!m_db)
            return Query(nullptr);
        sqlite3_stmt*& stmt = m_statements[size_t(which)];
        if (!stmt
            && sqlite3_prepare_v3(m_db, StatementText[int(which)], -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            logFailure(m_db, StatementText[int(which)]);
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        return Query(stmt, &m_damaged);
    }
    int changes() const { return m_db ? sqlite3_changes(m_db) : 0; }
    int64_t lastId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

    void close()
    {
        for (sqlite3_stmt*& stmt : m_statements) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_state = State::Closed;
    }

private:
    enum class State { Closed, Empty, Ready };
    // How a connection is opened: to read and write (made when `create`), or only to read.
    enum class Mode { ReadWrite, Create, ReadOnly, Immutable };
    // What the content check found: the program's layout, an empty file, a later layout that
    // holds this build's tables as real tables, or one that does not.
    enum class Content { Program, Empty, Newer, Unusable };

    bool openOrInMemory(bool create)
    {
        if (m_refused || m_unkept)
            return startInMemory();
        return open(create) || (m_refused && startInMemory());
    }

    // No database can be made or written in the folder and none can be read there (a folder the
    // user may not write, a read-only or full disk, a file in the folder's place): the run goes on
    // on its defaults in memory, as for a later layout, rather than not at all, and says once why
    // its settings cannot be kept. A copy that holds the file, or a quit signal, is no such case.
    bool keepInMemory()
    {
        const int primary = m_lastError & 0xFF;
        if (g_halted || primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_INTERRUPT)
            return false;
        const QString folder = QFileInfo(m_path).absolutePath();
        qCWarning(lcStore, "No settings database can be kept in %s; the settings of this run stay in memory",
            qPrintable(folder));
        unkeptNotice() = UnkeptSettings{folder, reasonNotKept(folder)};
        m_unkept = true;
        return startInMemory();
    }

    // Why the folder keeps nothing: its own state (no folder, a read-only disk, no right to write),
    // else the system's error behind the last failed write of the file.
    int reasonNotKept(const QString& folder) const
    {
        QString nearest = folder;
        while (!QFileInfo::exists(nearest) && QFileInfo(nearest).absolutePath() != nearest)
            nearest = QFileInfo(nearest).absolutePath();
        if (!QFileInfo(nearest).isDir())
            return ENOTDIR;
        const QByteArray dir = QFile::encodeName(nearest);
        struct statvfs disk {};
        if (::statvfs(dir.constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY))
            return EROFS;
        if (::access(dir.constData(), W_OK) != 0)
            return errno;
        if (m_writeErrno != 0)
            return m_writeErrno;
        return (m_lastError & 0xFF) == SQLITE_FULL ? ENOSPC : EIO;
    }

    // A database of a later layout this build cannot read stays as it is, for that build; this run
    // starts on the defaults as after a set-aside, in a database of its own in memory that ends
    // with the run.
    bool startInMemory()
    {
        close();
        if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK
            || exec(Schema) != SQLITE_OK) {
            close();
            return false;
        }
        sqlite3_extended_result_codes(m_db, 1);
        m_state = State::Ready;
        return true;
    }

    int exec(const char* sql)
    {
        if (!m_db)
            return SQLITE_MISUSE;
        callStarts();
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            logFailure(m_db, sql);
            if ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB)
                m_damaged = true;
        }
        return rc;
    }

    bool hasTables()
    {
        Query q = query(Stmt::TableCount);
        return q.row() && q.integer(0) > 0;
    }

    // Opens the file; `create` makes it when missing. A file that is there but is no database of
    // the program's, or fails its check, is set aside and a fresh one takes its place. A database
    // that can be read but not written to (a full disk, a folder the user may not write, a newer
    // layout) is still read; every change then reports the failure.
    bool open(bool create)
    {
        m_readOnly = false;
        CheckLock lock(m_path);
        if (g_halted) {
            m_lastError = SQLITE_INTERRUPT;
            return false;
        }
        finishSetAside(lock);
        // At most: a foreign log moved away, a file set aside, a fresh one made.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const EntryId checked = entryId(m_path);
            if (!checked.exists) {
                if (!create) {
                    m_lastError = SQLITE_CANTOPEN;
                    return false;
                }
            } else if (!QFileInfo(m_path).isFile()) {
                setAside(checked, lock);
                if (!create)
                    return false;
                continue;
            }
            const int rc = connect(create ? Mode::Create : Mode::ReadWrite);
            if (rc == SQLITE_OK)
                return true;
            m_lastError = rc;
            if (m_refused)
                return false;
            if (create && !checked.exists)
                removeIfEmpty(m_path);
            const int primary = rc & 0xFF;
            if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
                if (m_logChangedOwner && setForeignLogAside(checked))
                    continue;
                setAside(checked, lock);
                if (!create)
                    return false;
                continue;
            }
            if (primary == SQLITE_INTERRUPT || !QFileInfo(m_path).isFile())
                return false;
            // The committed state, log included. When the log cannot be used at all (a read-only
            // folder without the log's index file), the main file as it stands; but not while
            // another copy holds the file, which may be folding the log in at that very moment.
            const int readOnly = connect(Mode::ReadOnly);
            const auto held = [](int code) { return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED; };
            if (readOnly == SQLITE_OK
                || (!m_refused && !held(rc) && !held(readOnly) && (readOnly & 0xFF) != SQLITE_INTERRUPT
                    && connect(Mode::Immutable) == SQLITE_OK)) {
                m_readOnly = true;
                return true;
            }
            return false;
        }
        return false;
    }

    int connect(Mode mode)
    {
        close();
        m_logChangedOwner = false;
        QByteArray name = QFile::encodeName(m_path);
        int flags = SQLITE_OPEN_NOMUTEX;
        switch (mode) {
        case Mode::Create:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
        case Mode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case Mode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case Mode::Immutable:
            // The main file alone: its log, if any, is not read.
            name = QUrl::fromLocalFile(m_path).toEncoded() + "?immutable=1";
            flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
            break;
        }
        int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(m_db, 1);
            sqlite3_busy_handler(m_db, busyWait, &m_waitUntil);
            sqlite3_progress_handler(m_db, 1000, [](void*) { return quitOverdue() ? 1 : 0; }, nullptr);
            // Nothing a file holds may run or be written through this connection: no trigger,
            // no view, no function of the file's layout; and until the file has passed its
            // check, closing must not fold its log into it.
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            rc = validate(mode);
        } else {
            logFailure(m_db, "opening the settings database");
        }
        if (rc != SQLITE_OK) {
            if (mode == Mode::Create || mode == Mode::ReadWrite)
                m_writeErrno = m_db ? sqlite3_system_errno(m_db) : 0;
            close();
            return rc;
        }
        return SQLITE_OK;
    }

    // A file this very open made and could not write a byte to (a full disk) holds nothing: it is
    // not left behind. Other copies make the file only under the check lock this one holds.
    static void removeIfEmpty(const QString& path)
    {
        struct stat st {};
        const QByteArray name = QFile::encodeName(path);
        if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
            ::unlink(name.constData());
    }

    int scalar(Stmt which, int64_t* value)
    {
        Query q = query(which);
        if (!m_db)
            return SQLITE_MISUSE;
        const int rc = q.step();
        if (rc == SQLITE_ROW) {
            *value = q.integer(0);
            return SQLITE_OK;
        }
        return rc == SQLITE_DONE ? SQLITE_CORRUPT : sqlite3_extended_errcode(m_db);
    }

    // The checks run in one read transaction: another copy may be making the tables at this very
    // moment, and an application id read before its commit with tables read after it would take
    // a good database for another program's and set it aside.
    int validate(Mode mode)
    {
        int rc = exec("BEGIN");
        if (rc != SQLITE_OK)
            return rc;
        Content content = Content::Program;
        rc = checkContent(&content);
        exec(rc == SQLITE_OK ? "COMMIT" : "ROLLBACK");
        if (rc != SQLITE_OK)
            return rc;
        const bool readOnly = mode == Mode::ReadOnly || mode == Mode::Immutable;
        if (content == Content::Unusable) {
            // A later build's database without this build's tables as tables: it is kept as it is,
            // for that build, and this one starts on its defaults, saying so once.
            qCWarning(lcStore, "Settings database %s has a later layout this build cannot read; it is left as it is",
                qPrintable(m_path));
            m_refused = true;
            keptUnreadNotice() = m_path;
            return SQLITE_READONLY;
        }
        if (content == Content::Newer) {
            // A later build's database: read what this build understands of it, write nothing.
            if (!readOnly)
                return SQLITE_READONLY;
            m_state = State::Ready;
            return SQLITE_OK;
        }
        m_state = content == Content::Empty ? State::Empty : State::Ready;
        if (readOnly)
            return m_state == State::Ready ? SQLITE_OK : SQLITE_CANTOPEN;
        rc = setJournal();
        if (rc == SQLITE_OK)
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return rc;
    }

    int checkContent(Content* content)
    {
        int64_t app = 0;
        int64_t tables = 0;
        int64_t version = 0;
        int rc = scalar(Stmt::ApplicationIdOf, &app);
        if (rc == SQLITE_OK)
            rc = scalar(Stmt::TableCount, &tables);
        if (rc != SQLITE_OK)
            return rc;
        if (app == 0 && tables == 0) {
            *content = Content::Empty;
            return SQLITE_OK;
        }
        rc = scalar(Stmt::UserVersionOf, &version);
        if (rc != SQLITE_OK)
            return rc;
        if (app != ApplicationId) {
            m_logChangedOwner = true;
            return SQLITE_NOTADB;
        }
        if (version < SchemaVersion)
            return SQLITE_NOTADB;
        if (version > SchemaVersion) {
            // Whatever a later layout holds besides, only real tables of these names are read.
            bool real = false;
            rc = holdsRealTables(&real);
            if (rc == SQLITE_OK)
                *content = real ? Content::Newer : Content::Unusable;
            return rc;
        }
        // Exactly the program's tables and indexes: a trigger, a view or a table without its
        // constraints in their place is no database of the program's, whatever else it holds.
        // This comes before anything reads the tables, so nothing planted in them runs.
        {
            Query rows = query(Stmt::SchemaRows);
            QStringList found;
            while ((rc = rows.step()) == SQLITE_ROW)
                found << rows.text(0) + u'\x1f' + rows.text(1) + u'\x1f' + rows.text(2) + u'\x1f' + rows.text(3);
            if (rc != SQLITE_DONE)
                return (rc & 0xFF) == SQLITE_ERROR ? SQLITE_CORRUPT : rc;
            if (found != programSchema())
                return SQLITE_CORRUPT;
        }
        rc = checkPages();
        if (rc != SQLITE_OK)
            return rc;
        int64_t hives = 0;
        rc = scalar(Stmt::HiveCount, &hives);
        if (rc != SQLITE_OK)
            return (rc & 0xFF) == SQLITE_ERROR ? SQLITE_CORRUPT : rc;
        if (hives != 4)
            return SQLITE_CORRUPT;
        *content = Content::Program;
        return SQLITE_OK;
    }

    // Whether `keys` and `vals` are real tables of the file (no view, no virtual table) with the
    // columns this build reads stored in them (not computed). Each is asked for by its name only.
    int holdsRealTables(bool* real)
    {
        *real = false;
        struct Table {
            Stmt kind;
            Stmt columns;
            QStringList needed;
        };
        const Table tables[] = {
            {Stmt::KeysTableKind, Stmt::KeysColumns, {"id", "parent", "name", "folded", "depth"}},
            {Stmt::ValsTableKind, Stmt::ValsColumns, {"id", "key", "name", "folded", "type", "data"}},
        };
        for (const Table& table : tables) {
            Query kind = query(table.kind);
            int rc = kind.step();
            // Missing, or a view the layout cannot even compile.
            if (rc == SQLITE_DONE || (rc & 0xFF) == SQLITE_ERROR)
                return SQLITE_OK;
            if (rc != SQLITE_ROW)
                return rc;
            if (kind.text(2) != QLatin1String("table"))
                return SQLITE_OK;
            Query columns = query(table.columns);
            QStringList stored;
            while ((rc = columns.step()) == SQLITE_ROW)
                stored << columns.text(0).toLower();
            if (rc != SQLITE_DONE)
                return (rc & 0xFF) == SQLITE_ERROR ? SQLITE_OK : rc;
            for (const QString& name : table.needed) {
                if (!stored.contains(name))
                    return SQLITE_OK;
            }
        }
        *real = true;
        return SQLITE_OK;
    }

    // The pages behind the tables. A check of the whole file takes as long as the file is big, and
    // a file grown by another program (or planted) would hold every start back: a small file is
    // checked whole at once, a larger one as far as reading the program's rows goes, and whole as
    // soon as a read finds it damaged.
    int checkPages()
    {
        Stmt which = Stmt::IntegrityCheck;
        if (!m_fullCheck) {
            int64_t pages = 0;
            const int rc = scalar(Stmt::PageCount, &pages);
            if (rc != SQLITE_OK)
                return rc;
            if (pages > QuickCheckPages)
                return SQLITE_OK;
            which = Stmt::QuickCheck;
        }
        Query check = query(which);
        const int rc = check.step();
        if (rc != SQLITE_ROW)
            return sqlite3_extended_errcode(m_db);
        m_fullCheck = false;
        return check.text(0) == QLatin1String("ok") ? SQLITE_OK : SQLITE_CORRUPT;
    }

    // The write-ahead log lets a change commit without waiting for the disk; the mode is kept in
    // the file, so this writes only the first time. Two copies switching a new file at once would
    // each wait for the other, so SQLite turns one of them away without waiting at all: that one
    // tries again within the process's one wait. A file another copy holds (one stopped, or a
    // tool working in the rollback journal) keeps its mode, which serves as well.
    int setJournal()
    {
        const QDeadlineTimer deadline(waitAllowedMs());
        QString mode;
        int rc = SQLITE_OK;
        for (;;) {
            Query q = query(Stmt::JournalWal);
            rc = q.step();
            if (rc == SQLITE_ROW) {
                mode = q.text(0);
                rc = SQLITE_OK;
                break;
            }
            if ((rc & 0xFF) != SQLITE_BUSY)
                break;
            if (quitOverdue()) {
                rc = SQLITE_INTERRUPT;
                break;
            }
            if (deadline.hasExpired()) {
                g_waitSpent = true;
                rc = SQLITE_OK;
                break;
            }
            QThread::msleep(2);
        }
        if (rc != SQLITE_OK)
            return rc;
        // Without the log, a commit waits for the disk as it always did.
        return mode == QLatin1String("wal") ? exec("PRAGMA synchronous=NORMAL") : SQLITE_OK;
    }

    // A database that failed its check must not stop the program: it is kept, with its log files
    // as they are, for inspection. Only the very file that was checked is moved: under the check
    // lock no other copy can have put another one in its place since. The database moves first
    // and its log files after it; the lock file names the set-aside until the last move is done,
    // so a copy killed in between leaves the next start the moves to finish, and the log never
    // meets a fresh database under the live name.
    void setAside(const EntryId& checked, CheckLock& lock)
    {
        close();
        if (!(entryId(m_path) == checked))
            return;
        const QString aside = asideName(m_path, "corrupt");
        lock.setRecord(aside);
        if (!moveStep(m_path, aside)) {
            qCWarning(lcStore, "Settings database %s could not be read and could not be moved aside", qPrintable(m_path));
            lock.setRecord(QString());
            return;
        }
        qCWarning(lcStore, "Settings database %s could not be read; moved to %s", qPrintable(m_path), qPrintable(aside));
        moveLogs(aside);
        lock.setRecord(SeenPending + aside);
        setAsideNotice() = aside;
        ++m_generation;
    }

    // The log files still under the live name follow the database already moved to `aside`.
    void moveLogs(const QString& aside)
    {
        for (const char* suffix : LogSuffixes) {
            if (entryId(m_path + suffix).exists && !entryId(aside + suffix).exists)
                moveStep(m_path + suffix, aside + suffix);
        }
        syncFolder(m_path);
    }

    // A set-aside that a killed copy left halfway is finished: its database was moved and the
    // live name holds none, so the log files there are still its own. A set-aside whose notice no
    // one has seen (the copy was killed, or a quit signal closed the box) is told again.
    void finishSetAside(CheckLock& lock)
    {
        const QString record = lock.record();
        if (record.isEmpty())
            return;
        // The lock file is anyone's to write: only a name a set-aside of this database takes is
        // followed, so no other file is ever moved, and nothing goes to another folder.
        if (record.startsWith(SeenPending)) {
            const QString aside = record.mid(SeenPending.size());
            if (isSetAsideName(aside) && entryId(aside).exists) {
                setAsideNotice() = aside;
                return;
            }
        } else if (isSetAsideName(record) && entryId(record).exists && !entryId(m_path).exists) {
            qCWarning(lcStore, "Finishing the set-aside of the settings database to %s", qPrintable(record));
            moveLogs(record);
            setAsideNotice() = record;
            ++m_generation;
            lock.setRecord(SeenPending + record);
            return;
        }
        lock.setRecord(QString());
    }

    // The name asideName gives this database's copy: beside it, with the tag and a time.
    bool isSetAsideName(const QString& aside) const
    {
        static const QRegularExpression stamp(QStringLiteral("^\\d{8}-\\d{6}(-\\d{1,9})?$"));
        const QString stem = m_path + QStringLiteral(".corrupt-");
        return aside.startsWith(stem) && stamp.match(QStringView(aside).mid(stem.size())).hasMatch();
    }

    // A log whose pages make the file another program's, beside a file that read alone is the
    // program's own database: the log belongs to another database (copied or restored beside it).
    // It goes aside under a name of its own, so that neither the live file nor a copy is ever read
    // with it, and the file is used as it is.
    bool setForeignLogAside(const EntryId& checked)
    {
        const QString log = m_path + QStringLiteral("-wal");
        if (QFileInfo(log).size() == 0)
            return false;
        const bool alone = connect(Mode::Immutable) == SQLITE_OK && m_state == State::Ready;
        close();
        if (!alone || !(entryId(m_path) == checked))
            return false;
        const QString aside = asideName(log, "foreign");
        if (!moveStep(log, aside))
            return false;
        const QString index = m_path + QStringLiteral("-shm");
        if (entryId(index).exists)
            moveStep(index, asideName(index, "foreign"));
        syncFolder(m_path);
        qCWarning(lcStore, "The log beside %s belongs to another database; moved to %s", qPrintable(m_path), qPrintable(aside));
        return true;
    }

    QString m_path;
    sqlite3* m_db = nullptr;
    State m_state = State::Closed;
    uint64_t m_generation = 0;
    int m_lastError = SQLITE_OK;
    bool m_readOnly = false;
    // A later layout this build cannot read: kept as it is, neither read nor written; the store
    // works in memory instead.
    bool m_refused = false;
    // No file could be made, written or read in the folder: the store works in memory.
    bool m_unkept = false;
    int m_writeErrno = 0;
    // A read or a change found the file damaged; the next open checks it whole.
    bool m_damaged = false;
    bool m_fullCheck = false;
    // The last check found another program's header, which may have come from the log.
    bool m_logChangedOwner = false;
    QDeadlineTimer m_waitUntil;
    std::array<sqlite3_stmt*, size_t(Stmt::Count)> m_statements {};
};

RegistryStore::ReadScope::ReadScope(RegistryStore& store) : m_store(store)
{
    m_open = m_store.m_db->readable() && m_store.m_db->beginRead();
}

RegistryStore::ReadScope::~ReadScope()
{
    if (m_open)
        m_store.m_db->endRead();
}

QByteArray encodeString(const QString& text)
{
    QByteArray data = text.toUtf8();
    data.append('\0');
    return data;
}

QString decodeString(const QByteArray& data)
{
    const qsizetype zero = data.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? data : data.left(zero));
}

RegistryStore& RegistryStore::instance()
{
    static RegistryStore store;
    return store;
}

RegistryStore::RegistryStore() : m_followsEnvironment(true) { reload(); }

RegistryStore::RegistryStore(const QString& folder) : m_folder(folder) { reload(); }

RegistryStore::~RegistryStore() = default;

QString RegistryStore::takeSetAsideCopy() { return std::exchange(setAsideNotice(), QString()); }

void RegistryStore::setAsideCopySeen(const QString& aside)
{
    const qsizetype tag = aside.lastIndexOf(QStringLiteral(".corrupt-"));
    if (tag <= 0)
        return;
    CheckLock lock(aside.left(tag));
    if (lock.record() == SeenPending + aside)
        lock.setRecord(QString());
}

QString RegistryStore::takeKeptUnreadFile() { return std::exchange(keptUnreadNotice(), QString()); }

QString RegistryStore::takeUnkeptFolder(int* reason)
{
    const UnkeptSettings unkept = std::exchange(unkeptNotice(), UnkeptSettings{});
    if (reason)
        *reason = unkept.reason;
    return unkept.folder;
}

void RegistryStore::setAsideStepHook(void (*hook)(const QString& to)) { g_setAsideStep = hook; }

QString RegistryStore::databaseFileName() { return QStringLiteral("registry.db"); }

void RegistryStore::reload()
{
    m_open.clear();
    if (m_followsEnvironment)
        m_folder = xdgConfigHome() + QStringLiteral("/talvira");
    m_db = std::make_unique<Db>(databasePath());
}

QString RegistryStore::folder() const { return m_folder; }

QString RegistryStore::databasePath() const { return m_folder + u'/' + databaseFileName(); }

HKEY RegistryStore::newHandle(int64_t id, uint32_t access, int64_t hive, const QStringList& path)
{
    const HKEY handle = m_nextHandle;
    m_nextHandle += 4;
    m_open.insert(handle, OpenKey{id, access, hive, path, m_db->generation()});
    return handle;
}

bool RegistryStore::pathOf(HKEY key, const QStringList& more, int64_t* hive, QStringList* path) const
{
    if (isHive(key)) {
        *hive = hiveId(key);
        *path = more;
        return true;
    }
    const auto it = m_open.constFind(key);
    if (it == m_open.constEnd())
        return false;
    *hive = it->hive;
    *path = it->path + more;
    return true;
}

long RegistryStore::resolve(HKEY key, uint32_t need, int64_t* id)
{
    if (isHive(key)) {
        *id = hiveId(key);
        return ERROR_SUCCESS;
    }
    const auto it = m_open.find(key);
    if (it == m_open.end())
        return ERROR_INVALID_HANDLE;
    if ((it->access & need) != need)
        return ERROR_ACCESS_DENIED;
    if (it->generation != m_db->generation()) {
        // The file the key was found in was set aside: its row names nothing in this one.
        int64_t found = 0;
        if (m_db->readable()) {
            const ReadScope snapshot(*this);
            keyAtPath(it->hive, it->path, false, &found);
        }
        it->id = found;
        if (found)
            it->generation = m_db->generation();
    }
    *id = it->id;
    return ERROR_SUCCESS;
}

long RegistryStore::keyAtPath(int64_t hive, const QStringList& path, bool create, int64_t* id)
{
    int64_t found = hive;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QString folded = fold(path[i]);
        {
            Query q = m_db->query(Stmt::ChildKey);
            if (q.bind(1, found).bind(2, folded).row()) {
                found = q.integer(0);
                continue;
            }
        }
        if (!create) {
            *id = 0;
            return ERROR_SUCCESS;
        }
        Query insert = m_db->query(Stmt::InsertKey);
        const int rc = insert.bind(1, found).bind(2, path[i]).bind(3, folded).bind(4, int64_t(i + 1)).step();
        if (rc != SQLITE_DONE)
            return changeFailed(rc);
        found = m_db->lastId();
    }
    *id = found;
    return ERROR_SUCCESS;
}

long RegistryStore::keyInChange(HKEY key, bool create, int64_t* id)
{
    if (isHive(key)) {
        *id = hiveId(key);
        return ERROR_SUCCESS;
    }
    const auto it = m_open.find(key);
    if (it == m_open.end())
        return ERROR_INVALID_HANDLE;
    if (it->generation != m_db->generation()) {
        // A file set aside since the key was found, also by this very change: the change goes into
        // the fresh file, and what the user changes in this run is kept there.
        if (const long rc = keyAtPath(it->hive, it->path, create, &it->id))
            return rc;
        if (it->id)
            it->generation = m_db->generation();
    }
    *id = it->id;
    return ERROR_SUCCESS;
}

long RegistryStore::orDeleted(int64_t id, long result)
{
    // Another running copy may have deleted the key since it was opened; a hive is always there.
    if (isHiveId(id))
        return result;
    if (!m_db->readable())
        return ERROR_KEY_DELETED;
    Query q = m_db->query(Stmt::KeyExists);
    return q.bind(1, id).row() ? result : ERROR_KEY_DELETED;
}

long RegistryStore::findKey(HKEY parent, const QString& subKey, int64_t* out)
{
    int64_t id = 0;
    if (const long rc = resolve(parent, 0, &id))
        return rc;
    QStringList parts;
    if (!splitPath(subKey, &parts))
        return ERROR_INVALID_PARAMETER;
    if (parts.isEmpty()) {
        *out = id;
        return orDeleted(id, ERROR_SUCCESS);
    }
    if (!m_db->readable())
        return ERROR_FILE_NOT_FOUND;
    // One read of the database for the whole walk, which also sees one state of it.
    const ReadScope snapshot(*this);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        Query q = m_db->query(Stmt::ChildKey);
        if (!q.bind(1, id).bind(2, fold(parts[i])).row())
            return i == 0 ? orDeleted(id, ERROR_FILE_NOT_FOUND) : ERROR_FILE_NOT_FOUND;
        id = q.integer(0);
    }
    *out = id;
    return ERROR_SUCCESS;
}

long RegistryStore::openKey(HKEY parent, const QString& subKey, uint32_t access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    int64_t id = 0;
    if (const long rc = findKey(parent, subKey, &id))
        return rc;
    // findKey has checked the path and the handle.
    int64_t hive = 0;
    QStringList path;
    QStringList parts;
    splitPath(subKey, &parts);
    pathOf(parent, parts, &hive, &path);
    *result = newHandle(id, access, hive, path);
    return ERROR_SUCCESS;
}

long RegistryStore::createKey(HKEY parent, const QString& subKey, uint32_t access, HKEY* result, bool* created)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    QStringList parts;
    if (!splitPath(subKey, &parts))
        return ERROR_INVALID_PARAMETER;
    int64_t hive = 0;
    QStringList path;
    if (!pathOf(parent, parts, &hive, &path))
        return ERROR_INVALID_HANDLE;
    // An existing key is only opened: nothing is written.
    int64_t id = 0;
    const long found = findKey(parent, subKey, &id);
    if (found == ERROR_SUCCESS) {
        *result = newHandle(id, access, hive, path);
        if (created)
            *created = false;
        return ERROR_SUCCESS;
    }
    if (found != ERROR_FILE_NOT_FOUND)
        return found;
    const auto open = m_open.constFind(parent);
    if (!isHive(parent) && open == m_open.constEnd())
        return ERROR_INVALID_HANDLE;

    if (const int rc = m_db->begin())
        return changeFailed(rc);
    bool made = false;
    long failure = keyInChange(parent, true, &id);
    int64_t depth = 0;
    if (failure == ERROR_SUCCESS) {
        Query q = m_db->query(Stmt::KeyDepth);
        if (q.bind(1, id).row())
            depth = q.integer(0);
        else
            failure = ERROR_KEY_DELETED;
    }
    if (failure == ERROR_SUCCESS && depth + parts.size() > MaxKeyDepth)
        failure = ERROR_INVALID_PARAMETER;
    for (qsizetype i = 0; failure == ERROR_SUCCESS && i < parts.size(); ++i) {
        const QString folded = fold(parts[i]);
        {
            Query q = m_db->query(Stmt::ChildKey);
            if (q.bind(1, id).bind(2, folded).row()) {
                id = q.integer(0);
                made = false;
                continue;
            }
        }
        if (i == 0 && !isHive(parent) && !(open->access & KEY_CREATE_SUB_KEY)) {
            failure = ERROR_ACCESS_DENIED;
            break;
        }
        Query insert = m_db->query(Stmt::InsertKey);
        const int rc = insert.bind(1, id).bind(2, parts[i]).bind(3, folded).bind(4, depth + i + 1).step();
        if (rc != SQLITE_DONE) {
            failure = changeFailed(rc);
            break;
        }
        id = m_db->lastId();
        made = true;
    }
    if (const long ended = endChange(failure))
        return ended;
    *result = newHandle(id, access, hive, path);
    if (created)
        *created = made;
    return ERROR_SUCCESS;
}

long RegistryStore::closeKey(HKEY key)
{
    if (isHive(key))
        return ERROR_SUCCESS;
    return m_open.remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

long RegistryStore::endChange(long result)
{
    // Every change ends here.
    if (result != ERROR_SUCCESS) {
        m_db->rollback();
        return result;
    }
    if (const int rc = m_db->commit())
        return changeFailed(rc);
    return ERROR_SUCCESS;
}

long RegistryStore::deleteKey(HKEY parent, const QString& subKey)
{
    int64_t id = 0;
    if (const long rc = findKey(parent, subKey, &id))
        return rc;
    if (isHiveId(id))
        return ERROR_ACCESS_DENIED;
    const bool runKey = isRunKey(id);
    const uint64_t generation = m_db->generation();
    if (const int rc = m_db->begin())
        return changeFailed(rc);
    long result = ERROR_SUCCESS;
    if (m_db->generation() != generation) {
        // The file the key was found in was set aside on the way: the fresh one holds no key yet.
        result = ERROR_FILE_NOT_FOUND;
    } else {
        Query exists = m_db->query(Stmt::KeyExists);
        Query children = m_db->query(Stmt::HasChildren);
        if (!exists.bind(1, id).row())
            result = ERROR_FILE_NOT_FOUND;
        else if (children.bind(1, id).row())
            result = ERROR_ACCESS_DENIED;
    }
    if (result == ERROR_SUCCESS) {
        Query values = m_db->query(Stmt::DeleteKeyValues);
        int rc = values.bind(1, id).step();
        if (rc == SQLITE_DONE) {
            Query key = m_db->query(Stmt::DeleteKeyRow);
            rc = key.bind(1, id).step();
        }
        if (rc != SQLITE_DONE)
            result = changeFailed(rc);
    }
    if (const long ended = endChange(result))
        return ended;
    if (runKey)
        removeAutostartEntry(autostartMirror().name);
    return ERROR_SUCCESS;
}

long RegistryStore::deleteValue(HKEY key, const QString& name)
{
    int64_t id = 0;
    if (const long rc = resolve(key, KEY_SET_VALUE, &id))
        return rc;
    if (!m_db->readable())
        return orDeleted(id, ERROR_FILE_NOT_FOUND);
    {
        Query q = m_db->query(Stmt::ReadValue);
        if (!q.bind(1, id).bind(2, fold(name)).row())
            return orDeleted(id, ERROR_FILE_NOT_FOUND);
    }
    if (const int rc = m_db->begin())
        return changeFailed(rc);
    long result = keyInChange(key, false, &id);
    if (result == ERROR_SUCCESS) {
        Query del = m_db->query(Stmt::DeleteValue);
        const int rc = del.bind(1, id).bind(2, fold(name)).step();
        if (rc != SQLITE_DONE)
            result = changeFailed(rc);
        else if (m_db->changes() == 0)
            result = ERROR_FILE_NOT_FOUND;
    }
    if (const long ended = endChange(result))
        return ended;
    mirrorRunValue(id, name);
    return ERROR_SUCCESS;
}

long RegistryStore::enumKey(HKEY key, uint32_t index, QString* name, uint32_t bufferChars)
{
    int64_t id = 0;
    if (const long rc = resolve(key, KEY_ENUMERATE_SUB_KEYS, &id))
        return rc;
    if (!m_db->readable())
        return orDeleted(id, ERROR_NO_MORE_ITEMS);
    Query q = m_db->query(Stmt::NthSubKey);
    if (!q.bind(1, id).bind(2, int64_t(index)).row())
        return orDeleted(id, ERROR_NO_MORE_ITEMS);
    const QString found = q.text(0);
    if (uint32_t(found.size()) >= bufferChars)
        return ERROR_MORE_DATA;
    if (name)
        *name = found;
    return ERROR_SUCCESS;
}

long RegistryStore::queryInfoKey(HKEY key, KeyInfo* info)
{
    int64_t id = 0;
    if (const long rc = resolve(key, KEY_QUERY_VALUE, &id))
        return rc;
    if (const long rc = orDeleted(id, ERROR_SUCCESS))
        return rc;
    if (!info)
        return ERROR_SUCCESS;
    *info = KeyInfo{};
    if (!m_db->readable())
        return ERROR_SUCCESS;
    Query keys = m_db->query(Stmt::SubKeyNames);
    keys.bind(1, id);
    while (keys.row()) {
        ++info->subKeys;
        info->maxSubKeyLen = std::max(info->maxSubKeyLen, uint32_t(keys.text(0).size()));
    }
    Query values = m_db->query(Stmt::ValueSizes);
    values.bind(1, id);
    while (values.row()) {
        ++info->values;
        info->maxValueNameLen = std::max(info->maxValueNameLen, uint32_t(values.text(0).size()));
        info->maxValueLen = std::max(info->maxValueLen, uint32_t(values.integer(1)));
    }
    return ERROR_SUCCESS;
}

long RegistryStore::enumValue(HKEY key, uint32_t index, QString* name, uint32_t* nameChars, uint32_t* type, void* data,
    uint32_t* size)
{
    int64_t id = 0;
    if (const long rc = resolve(key, KEY_QUERY_VALUE, &id))
        return rc;
    if (!nameChars)
        return ERROR_INVALID_PARAMETER;
    if (!m_db->readable())
        return orDeleted(id, ERROR_NO_MORE_ITEMS);
    // Values keep the order in which they were first stored.
    Query q = m_db->query(Stmt::NthValue);
    if (!q.bind(1, id).bind(2, int64_t(index)).row())
        return orDeleted(id, ERROR_NO_MORE_ITEMS);
    const QString found = q.text(0);
    if (uint32_t(found.size()) >= *nameChars)
        return ERROR_MORE_DATA;
    if (name)
        *name = found;
    *nameChars = uint32_t(found.size());
    if (type)
        *type = uint32_t(q.integer(1));
    if (data || size)
        return copyData(q.blob(2), data, size);
    return ERROR_SUCCESS;
}

long RegistryStore::queryValue(HKEY key, const QString& name, uint32_t* type, void* data, uint32_t* size)
{
    int64_t id = 0;
    if (const long rc = resolve(key, KEY_QUERY_VALUE, &id))
        return rc;
    if (!m_db->readable())
        return orDeleted(id, ERROR_FILE_NOT_FOUND);
    Query q = m_db->query(Stmt::ReadValue);
    if (!q.bind(1, id).bind(2, fold(name)).row())
        return orDeleted(id, ERROR_FILE_NOT_FOUND);
    if (type)
        *type = uint32_t(q.integer(0));
    return copyData(q.blob(1), data, size);
}

long RegistryStore::readValue(HKEY key, const QString& name, uint32_t* type, QByteArray* data)
{
    int64_t id = 0;
    if (const long rc = resolve(key, KEY_QUERY_VALUE, &id))
        return rc;
    if (!m_db->readable())
        return orDeleted(id, ERROR_FILE_NOT_FOUND);
    Query q = m_db->query(Stmt::ReadValue);
    if (!q.bind(1, id).bind(2, fold(name)).row())
        return orDeleted(id, ERROR_FILE_NOT_FOUND);
    if (type)
        *type = uint32_t(q.integer(0));
    if (data)
        *data = q.blob(1);
    return ERROR_SUCCESS;
}

long RegistryStore::setValue(HKEY key, const QString& name, uint32_t type, const QByteArray& data)
{
    int64_t id = 0;
    if (const long rc = resolve(key, KEY_SET_VALUE, &id))
        return rc;
    if (!validValueName(name))
        return ERROR_INVALID_PARAMETER;
    const QString folded = fold(name);
    // Storing what is already there writes nothing, so a start that changes nothing costs no disk sync.
    bool same = false;
    if (m_db->readable()) {
        Query q = m_db->query(Stmt::ReadValue);
        same = q.bind(1, id).bind(2, folded).row() && uint32_t(q.integer(0)) == type && q.blob(1) == data;
    }
    if (!same) {
        if (const int rc = m_db->begin())
            return changeFailed(rc);
        long result = keyInChange(key, true, &id);
        if (result == ERROR_SUCCESS) {
            Query exists = m_db->query(Stmt::KeyExists);
            if (!exists.bind(1, id).row())
                result = ERROR_KEY_DELETED;
        }
        if (result == ERROR_SUCCESS) {
            Query upsert = m_db->query(Stmt::UpsertValue);
            const int rc = upsert.bind(1, id).bind(2, name).bind(3, folded).bind(4, int64_t(type)).bindBlob(5, data).step();
            if (rc != SQLITE_DONE)
                result = changeFailed(rc);
        }
        if (const long ended = endChange(result))
            return ended;
    }
    mirrorRunValue(id, name);
    return ERROR_SUCCESS;
}

void RegistryStore::mirrorAsAutostart(HKEY hive, const QString& keyPath, const QString& valueName)
{
    QStringList parts;
    if (!isHive(hive) || !splitPath(keyPath, &parts) || valueName.isEmpty())
        return;
    for (QString& part : parts)
        part = fold(part);
    autostartMirror() = AutostartMirror{hiveId(hive), parts, valueName};
}

bool RegistryStore::isRunKey(int64_t id)
{
    const AutostartMirror& mirror = autostartMirror();
    if (mirror.name.isEmpty())
        return false;
    // The walk up goes no further than the key's depth, whatever a stored file holds.
    QStringList path;
    for (qsizetype step = 0; step <= mirror.path.size(); ++step) {
        if (isHiveId(id))
            return id == mirror.hive && path == mirror.path;
        Query q = m_db->query(Stmt::KeyParent);
        if (!q.bind(1, id).row())
            return false;
        path.prepend(q.text(1));
        id = q.integer(0);
    }
    return false;
}

void RegistryStore::mirrorRunValue(int64_t key, const QString& valueName)
{
    const QString& name = autostartMirror().name;
    if (name.isEmpty() || valueName.compare(name, Qt::CaseInsensitive) != 0 || !m_db->readable())
        return;
    if (!isRunKey(key))
        return;
    Query q = m_db->query(Stmt::ReadValue);
    if (q.bind(1, key).bind(2, fold(name)).row()) {
        const uint32_t type = uint32_t(q.integer(0));
        QString program = decodeString(q.blob(1));
        if (type == REG_EXPAND_SZ)
            program = expandEnvironmentStrings(program);
        if ((type == REG_SZ || type == REG_EXPAND_SZ) && !program.isEmpty()) {
            writeAutostartEntry(name, program);
            return;
        }
    }
    removeAutostartEntry(name);
}

} // namespace platform::reg
