#include "platform/SettingsFile.h"

#include "platform/StoreWaits.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The story of the file: its layout and the statements that read it; the check lock every copy
// takes; opening; the check of what the file holds; setting a failed file aside (and finishing a
// set-aside a killed copy left); the run in memory when no file can be kept; then the use of the
// connection by the registry; and last what the user is told.

namespace platform::reg {

// ---- The file's layout and its statements

namespace {

// Marks the database as the program's own ("Talv") and gives the layout's version.
constexpr int ApplicationId = 0x54616C76;
constexpr int SchemaVersion = 1;

// A file of up to this many pages has the structure of every page checked at every start (SQLite's
// quick check, a few milliseconds: each page of the tables and indexes is read and its records
// checked, but the indexes are not matched against their tables); the program's own file has a
// handful.
constexpr int64_t QuickCheckPages = 256;

// The files SQLite keeps beside a database, which belong to it.
constexpr const char* LogSuffixes[] = {"-wal", "-shm", "-journal"};

// The bytes SQLite locks (in its unix layer) in a database file, and in the index of its log.
struct LockBytes {
    off_t start;
    off_t length;
};
constexpr LockBytes SqliteLockBytes = {0x40000000, 512};
constexpr LockBytes LogIndexLockBytes = {120, 9};

// Whether any open file, of this process too, holds a lock on those bytes of the file; a lock that
// cannot be asked after counts as held.
bool lockHeld(int fd, LockBytes bytes)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = bytes.start;
    probe.l_len = bytes.length;
    return ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

// The program's tables, the four hives as their first keys, and the marks above.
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
    // Whatever a copy has stored in the fresh file since it was made stands.
    "INSERT INTO vals(key, name, folded, type, data) VALUES (?, ?, ?, ?, ?) ON CONFLICT(key, folded) DO NOTHING",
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

// The system's error behind the failure just met on the database at `path`, or 0 when it is not
// known. A file SQLite cannot make (no inode left) it tries once more only to read, and that
// second failure (no such file) hides the first: then the folder is asked at once, before
// anything is freed, with a nameless file of its own.
int writeErrno(sqlite3* db, const QString& path)
{
    const int recorded = db ? sqlite3_system_errno(db) : 0;
    const QString folder = QFileInfo(path).absolutePath();
    if (recorded != ENOENT || !QFileInfo(folder).isDir())
        return recorded;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? 0 : errno;
}

// The -wal and -shm an open the disk refused leaves beside the file (a -shm cut to its first bytes,
// an empty log): they go while the log holds nothing and no connection of any copy holds the -shm,
// and SQLite makes them again when it next needs them. Every connection keeps a lock on its -shm;
// a lock of an open file description conflicts with it, even with this process's own. Called under
// the check lock, so no copy opens the file meanwhile.
void removeIdleLogs(const QString& path)
{
    const QByteArray wal = QFile::encodeName(path + QStringLiteral("-wal"));
    const QByteArray shm = QFile::encodeName(path + QStringLiteral("-shm"));
    struct stat st {};
    const bool walThere = ::lstat(wal.constData(), &st) == 0;
    if (walThere && (!S_ISREG(st.st_mode) || st.st_size > 0))
        return;
    if (::lstat(shm.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return;
        const int fd = ::open(shm.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return;
        // SQLite's lock bytes of the -shm, 120 to 128, the last one held by every connection.
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 120;
        probe.l_len = 9;
        const bool idle = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
        ::close(fd);
        if (!idle || ::unlink(shm.constData()) != 0)
            return;
    }
    if (walThere)
        ::unlink(wal.constData());
}

// A disk without a free inode, however much room it has (a file system that counts none says 0).
bool noInodeLeft(const QString& folder)
{
    struct statvfs disk {};
    return ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 && disk.f_files > 0 && disk.f_favail == 0;
}

// The whole database as `from` reads it, into the empty database `to`.
bool copyDatabase(sqlite3* from, sqlite3* to)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return false;
    const int rc = sqlite3_backup_step(backup, -1);
    return sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE;
}

} // namespace

int Query::step()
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

// ---- What the user is told, once

namespace {

// Before the path in the lock file: the set-aside is done, but the user has not seen its notice.
const QString SeenPending = QStringLiteral("unseen ");
// The same, once the fresh file has taken over values from the copy: the notice must not say that
// the program runs on its defaults. A prefix, so the path still ends the record.
const QString TakenOverPending = QStringLiteral("unseen taken-over ");

// A database that failed its check, moved aside: told until the user has seen it, with whether
// the fresh file has taken over any of its values.
struct SetAsideNotice {
    QString aside;
    bool takenOver = false;
};
SetAsideNotice& setAsideNotice()
{
    static SetAsideNotice notice;
    return notice;
}

// The record of a set-aside whose notice is still to be seen, split into the path and whether
// values were taken over; false for any other record.
bool pendingNotice(const QString& record, QString* aside, bool* takenOver)
{
    for (const QString& prefix : {TakenOverPending, SeenPending}) {
        if (record.startsWith(prefix)) {
            *aside = record.mid(prefix.size());
            *takenOver = prefix == TakenOverPending;
            return true;
        }
    }
    return false;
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
    // The disk has room but no inode left: told as such, not as a full disk.
    bool noInode = false;
    // The run goes on from the values read from the file, not from the defaults.
    bool readValues = false;
};
UnkeptSettings& unkeptNotice()
{
    static UnkeptSettings unkept;
    return unkept;
}

// Every connection to a settings file, the live one or a copy set aside: extended result codes, the
// store's one wait for a copy that holds the file, an end once a quit signal is overdue. Nothing a
// file holds may run or be written through it: no trigger, no view, no function of the file's
// layout; and closing must not fold a log into a file that has not passed its check.
void guardConnection(sqlite3* db, QDeadlineTimer* waitUntil)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, busyWait, waitUntil);
    sqlite3_progress_handler(db, 1000, [](void*) { return quitOverdue() ? 1 : 0; }, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

} // namespace

// ---- The check lock

SettingsFile::EntryId SettingsFile::entryId(const QString& path)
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
class SettingsFile::CheckLock {
public:
    explicit CheckLock(const QString& databasePath)
    {
        m_fd = ::open(QFile::encodeName(databasePath + QStringLiteral(".lock")).constData(),
            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return;
        // The lock file is written: another name of an outside file (a hard link) or a file of
        // another user placed here is left as it is, and the check goes on as without a lock.
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) {
            qCWarning(lcStore, "The check lock of %s is not a file of the user's own; checking without it", qPrintable(databasePath));
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        // A copy stopped in the middle of its check must not hold every other start for good.
        const QDeadlineTimer deadline(waitAllowedMs());
        callStarts();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (quitOverdue())
                return;
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                if (errno == EWOULDBLOCK)
                    waitRanOut();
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

// ---- Opening

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) {}

SettingsFile::~SettingsFile() { close(); }

// Opens the file; `create` makes it when missing. A file that is there but is no database of
// the program's, or fails its check, is set aside and a fresh one takes its place. A database
// that can be read but not written to (a full disk, a folder the user may not write, a newer
// layout) is still read; every change then reports the failure.
bool SettingsFile::open(bool create)
{
    m_readOnly = false;
    m_madeHere = {};
    CheckLock lock(m_path);
    if (storeHalted()) {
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
            // Files that SQLite keeps beside a database, there before this open makes it, are
            // none of its own.
            for (size_t i = 0; i < m_besideBefore.size(); ++i)
                m_besideBefore[i] = entryId(m_path + LogSuffixes[i]);
        } else if (!QFileInfo(m_path).isFile()) {
            if (!setAside(checked, lock) || !create)
                return false;
            continue;
        }
        const int rc = connectAndCheck(create ? Mode::Create : Mode::ReadWrite);
        if (rc == SQLITE_OK) {
            m_madeHere = create && !checked.exists ? m_opened : EntryId{};
            return true;
        }
        m_lastError = rc;
        if (m_refused)
            return false;
        if (create && !checked.exists)
            removeEmptyMadeFile(m_path);
        const int primary = rc & 0xFF;
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
            if (m_logChangedOwner && setForeignLogAside(checked))
                continue;
            if (!setAside(checked, lock) || !create)
                return false;
            continue;
        }
        if (primary == SQLITE_INTERRUPT || !QFileInfo(m_path).isFile())
            return false;
        // The committed state, log included. When the log cannot be used at all (a read-only
        // folder without the log's index file), the main file as it stands; but not while
        // another copy holds the file, which may be folding the log in at that very moment.
        const int readOnly = connectAndCheck(Mode::ReadOnly);
        const auto held = [](int code) { return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED; };
        if (readOnly == SQLITE_OK
            || (!m_refused && !held(rc) && !held(readOnly) && (readOnly & 0xFF) != SQLITE_INTERRUPT
                && connectAndCheck(Mode::Immutable) == SQLITE_OK)) {
            m_readOnly = true;
            if (readOnly != SQLITE_OK)
                removeIdleLogs(m_path);
            return true;
        }
        return false;
    }
    return false;
}

int SettingsFile::connectAndCheck(Mode mode)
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
        guardConnection(m_db, &m_waitUntil);
        rc = validate(mode);
    } else {
        logFailure(m_db, "opening the settings database");
    }
    if (rc != SQLITE_OK) {
        if (mode == Mode::Create || mode == Mode::ReadWrite)
            m_writeErrno = writeErrno(m_db, m_path);
        close();
        return rc;
    }
    // Under the check lock: no copy can have moved the file since it was opened.
    m_opened = entryId(m_path);
    return SQLITE_OK;
}

// A file this very open made and could not write a byte to (a full disk) holds nothing: it is
// not left behind. Other copies make the file only under the check lock this one holds.
void SettingsFile::removeEmptyMadeFile(const QString& path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        ::unlink(name.constData());
}

// ---- The check

namespace {

// One row of sqlite_schema as it is compared: type, name, table and statement.
QString schemaRow(const Query& q) { return q.text(0) + u'\x1f' + q.text(1) + u'\x1f' + q.text(2) + u'\x1f' + q.text(3); }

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
            rows << schemaRow(q);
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

} // namespace

// The checks run in one read transaction: another copy may be making the tables at this very
// moment, and an application id read before its commit with tables read after it would take
// a good database for another program's and set it aside.
int SettingsFile::validate(Mode mode)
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
    m_newer = content == Content::Newer;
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

int SettingsFile::checkContent(Content* content)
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
            found << schemaRow(rows);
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
int SettingsFile::holdsRealTables(bool* real)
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
int SettingsFile::checkPages()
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
int SettingsFile::setJournal()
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
            waitRanOut();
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

// ---- Setting a failed file aside

namespace {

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

namespace {

// The write lock of a database file, held while the object lives. Another copy that has a change
// under way in the file holds it until its commit; one that starts a change later takes it only
// after this lets go. Nothing is written through this connection.
class WriteLock {
public:
    WriteLock(const QString& path, QDeadlineTimer* waitUntil)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        guardConnection(m_db, waitUntil);
        m_rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    ~WriteLock()
    {
        if (!m_db)
            return;
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // Another copy held the lock past the wait, or a quit signal came: SQLITE_OK when it is held
    // here, or when the file is no database SQLite can take the lock of (so no copy can write it).
    int refusal() const
    {
        const int primary = m_rc & 0xFF;
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_INTERRUPT ? m_rc : SQLITE_OK;
    }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_OK;
};

} // namespace

// A database that failed its check must not stop the program: it is kept, with its log files
// as they are, for inspection. Only the very file that was checked is moved: under the check
// lock no other copy can have put another one in its place since. The database moves first
// and its log files after it; the lock file names the set-aside until the last move is done,
// so a copy killed in between leaves the next start the moves to finish, and the log never
// meets a fresh database under the live name.
//
// The moves are made holding the file's write lock: a change another copy is committing lands
// before the move (and is in the copy, taken over as any other), and one it starts later finds
// the name moved on once it holds the lock, and goes into the fresh file. A copy that keeps the
// lock past the wait keeps the file where it is: false, and this open gives up.
bool SettingsFile::setAside(const EntryId& checked, CheckLock& lock)
{
    close();
    if (!(entryId(m_path) == checked))
        return true;
    struct stat st {};
    const bool regular = ::lstat(QFile::encodeName(m_path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    const std::unique_ptr<WriteLock> writer(regular ? new WriteLock(m_path, &m_waitUntil) : nullptr);
    if (writer && writer->refusal()) {
        qCWarning(lcStore, "Settings database %s could not be read, and another copy holds it; it stays", qPrintable(m_path));
        m_lastError = writer->refusal();
        return false;
    }
    if (!(entryId(m_path) == checked))
        return true;
    const QString aside = asideName(m_path, "corrupt");
    lock.setRecord(aside);
    if (!moveStep(m_path, aside)) {
        qCWarning(lcStore, "Settings database %s could not be read and could not be moved aside", qPrintable(m_path));
        lock.setRecord(QString());
        return true;
    }
    qCWarning(lcStore, "Settings database %s could not be read; moved to %s", qPrintable(m_path), qPrintable(aside));
    moveLogs(aside);
    lock.setRecord(SeenPending + aside);
    setAsideNotice() = {aside, false};
    ++m_generation;
    m_copyToTakeOver = aside;
    return true;
}

// The log files still under the live name follow the database already moved to `aside`.
void SettingsFile::moveLogs(const QString& aside)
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
void SettingsFile::finishSetAside(CheckLock& lock)
{
    const QString record = lock.record();
    if (record.isEmpty())
        return;
    // The lock file is anyone's to write: only a name a set-aside of this database takes is
    // followed, so no other file is ever moved, and nothing goes to another folder.
    QString aside;
    bool takenOver = false;
    if (pendingNotice(record, &aside, &takenOver)) {
        if (isSetAsideName(aside) && entryId(aside).exists) {
            setAsideNotice() = {aside, takenOver};
            return;
        }
    } else if (isSetAsideName(record) && entryId(record).exists && !entryId(m_path).exists) {
        qCWarning(lcStore, "Finishing the set-aside of the settings database to %s", qPrintable(record));
        moveLogs(record);
        setAsideNotice() = {record, false};
        ++m_generation;
        lock.setRecord(SeenPending + record);
        return;
    }
    lock.setRecord(QString());
}

// The name asideName gives this database's copy: beside it, with the tag and a time.
bool SettingsFile::isSetAsideName(const QString& aside) const
{
    // Anchored at the very end: a name that goes on with a newline is not one.
    static const QRegularExpression stamp(QRegularExpression::anchoredPattern(QStringLiteral("\\d{8}-\\d{6}(-\\d{1,9})?")));
    const QString stem = m_path + QStringLiteral(".corrupt-");
    return aside.startsWith(stem) && stamp.match(QStringView(aside).mid(stem.size())).hasMatch();
}

// A log whose pages make the file another program's, beside a file that read alone is the
// program's own database: the log belongs to another database (copied or restored beside it).
// It goes aside under a name of its own, so that neither the live file nor a copy is ever read
// with it, and the file is used as it is.
bool SettingsFile::setForeignLogAside(const EntryId& checked)
{
    const QString log = m_path + QStringLiteral("-wal");
    if (QFileInfo(log).size() == 0)
        return false;
    const bool alone = connectAndCheck(Mode::Immutable) == SQLITE_OK && m_state == State::Ready;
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

// ---- No file kept: the run goes on in memory

// A file refused for its later layout, or a folder found to keep nothing, is not tried again in
// this run: the run stays in memory.
bool SettingsFile::openOrInMemory(bool create)
{
    if (m_refused || m_unkept)
        return openEmptyInMemory();
    return open(create) || (m_refused && openEmptyInMemory());
}

// No database can be made or written in the folder and none can be read there (a folder the
// user may not write, a read-only or full disk, a file in the folder's place): the run goes on
// on its defaults in memory, as for a later layout, rather than not at all, and says once why
// its settings cannot be kept. A copy that holds the file, or a quit signal, is no such case.
bool SettingsFile::runInMemoryOnDefaults()
{
    const int primary = m_lastError & 0xFF;
    if (storeHalted() || primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_INTERRUPT)
        return false;
    const QString folder = QFileInfo(m_path).absolutePath();
    qCWarning(lcStore, "No settings database can be kept in %s; the settings of this run stay in memory",
        qPrintable(folder));
    const int reason = reasonNotKept(folder);
    unkeptNotice() = UnkeptSettings{folder, reason, reason == ENOSPC && noInodeLeft(folder), false};
    m_unkept = true;
    return openEmptyInMemory();
}

// The disk refused a write to a file that could be read: no room, no inode for its log, an I/O
// error, a folder or a disk that can only be read. The run goes on from what the file held, copied
// into memory with its rows as they were (the keys open keep their place), rather than losing every
// change of the run without a word; the file keeps its bytes for the next start. A copy that holds
// the file, a quit signal, a later layout or damage is no such refusal.
bool SettingsFile::runInMemoryFromFile(int rc)
{
    const int primary = rc & 0xFF;
    const bool refused = primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN
        || primary == SQLITE_READONLY || primary == SQLITE_PERM;
    if (!refused || m_newer || m_refused || m_unkept || !m_db || storeHalted())
        return false;
    m_lastError = rc;
    // A connection that only reads knows nothing of the refusal: its open kept the error.
    if (!m_readOnly) {
        m_writeErrno = primary == SQLITE_FULL ? 0 : writeErrno(m_db, m_path);
        if (!m_writeErrno && primary != SQLITE_FULL)
            m_writeErrno = m_execErrno;
    }
    rollback();
    sqlite3* copy = nullptr;
    bool copied = false;
    if (sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        copied = m_state == State::Ready && copyDatabase(m_db, copy);
        // The connection may be of no more use: the main file as it stands.
        if (!copied && connectAndCheck(Mode::Immutable) == SQLITE_OK && m_state == State::Ready && !m_newer)
            copied = copyDatabase(m_db, copy);
    }
    close();
    m_readOnly = false;
    {
        CheckLock lock(m_path);
        removeIdleLogs(m_path);
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    qCWarning(lcStore, "Settings database %s cannot be written; the settings of this run stay in memory, %s",
        qPrintable(m_path), copied ? "from the file" : "on their defaults");
    const int reason = reasonNotKept(folder);
    unkeptNotice() = UnkeptSettings{folder, reason, reason == ENOSPC && noInodeLeft(folder), copied};
    m_unkept = true;
    if (!copied) {
        sqlite3_close(copy);
        // Rows of the file name nothing in the fresh copy: the open keys are found again by path.
        ++m_generation;
        return openEmptyInMemory();
    }
    m_db = copy;
    sqlite3_extended_result_codes(m_db, 1);
    m_state = State::Ready;
    return true;
}

// Why the folder keeps nothing: its own state (no folder, a read-only disk, no right to write),
// else the system's error behind the last failed write of the file.
int SettingsFile::reasonNotKept(const QString& folder) const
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
bool SettingsFile::openEmptyInMemory()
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

// ---- Use: reads and changes of the registry

bool SettingsFile::readable()
{
    if (storeHalted())
        return false;
    if (m_state == State::Ready)
        return true;
    // A file this very read set aside is replaced at once, as a change would replace it: the read
    // and every later one find what could still be read of the copy, not the defaults.
    if (m_state == State::Closed && !openOrInMemory(false) && !(m_replaceSetAside && m_replaceSetAside()))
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
int SettingsFile::begin()
{
    if (storeHalted())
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
            if (!runInMemoryOnDefaults())
                return m_lastError;
        } else if (m_readOnly && !runInMemoryFromFile(m_lastError)) {
            return m_lastError;
        }
    }
    int rc = exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK && m_state == State::Empty)
        return dropUnwrittenFileAndRunInMemory(rc);
    if (rc != SQLITE_OK && (!runInMemoryFromFile(rc) || (rc = exec("BEGIN IMMEDIATE")) != SQLITE_OK))
        return rc;
    // The database is free again: the next copy that holds it is waited for anew.
    waitRenewed();
    if (closeIfSetAsideMeanwhile())
        return begin();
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
        if (rc != SQLITE_OK)
            return dropUnwrittenFileAndRunInMemory(rc);
        m_state = State::Ready;
        rc = exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK)
            return rc;
    }
    return closeIfSetAsideMeanwhile() ? begin() : SQLITE_OK;
}

// Right after the write lock was taken. A copy sets a file aside only while it holds that lock,
// which is now this one's: a name still on the file opened stays on it until the commit.
// Otherwise the file was set aside since this copy last looked: the transaction is given up, and
// the change goes into the file that took its place.
bool SettingsFile::closeIfSetAsideMeanwhile()
{
    if (!m_opened.exists || entryId(m_path) == m_opened)
        return false;
    qCWarning(lcStore, "Settings database %s was set aside by another copy; the change goes into the new one", qPrintable(m_path));
    rollback();
    close();
    ++m_generation;
    return true;
}

// The tables could not go into a file without any: the disk refused them or their log (no room,
// no inode for the log, a failing device). The folder keeps no settings, as where no file can be
// made at all, and a file this run made is not left to be taken for the user's settings. Any other
// failure only rolls back and closes.
int SettingsFile::dropUnwrittenFileAndRunInMemory(int rc)
{
    const int primary = rc & 0xFF;
    const bool refused = primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN;
    // SQLite keeps the system's error only for an I/O error or a file it could not open; a disk
    // without room is told as such.
    if (refused)
        m_writeErrno = primary == SQLITE_FULL ? 0 : writeErrno(m_db, m_path);
    rollback();
    close();
    if (!refused)
        return rc;
    m_lastError = rc;
    removeHalfMadeFile();
    if (!runInMemoryOnDefaults())
        return rc;
    return exec("BEGIN IMMEDIATE");
}

// The file this run made, its tables never written: it goes, with the files SQLite keeps beside
// it. Under the check lock, and only while the name is still on that very file (another copy may
// have set it aside and made its own since), it holds no more than its first page (which no table
// fits in) and its log no change, and no other copy holds it: what another copy (or a tool) wrote
// or is writing meanwhile is never lost. A file beside it stays unless this run's open made it.
void SettingsFile::removeHalfMadeFile()
{
    const EntryId made = std::exchange(m_madeHere, EntryId{});
    if (!made.exists)
        return;
    CheckLock lock(m_path);
    const QByteArray name = QFile::encodeName(m_path);
    // Nothing put in its place is followed or waited on: a link, a pipe.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == made.dev && st.st_ino == made.ino;
    if (ours && st.st_size > 0) {
        // The page size, from the header; 1 stands for 65536.
        uchar header[18] = {};
        const int stored = ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header) ? header[16] << 8 | header[17] : 0;
        ours = stored > 0 && st.st_size <= (stored == 1 ? 65536 : stored);
    }
    // SQLite's locks: a copy that reads or writes the file holds one on its lock bytes, and one
    // that has its log open holds one on the log's index.
    ours = ours && !lockHeld(fd, SqliteLockBytes);
    ::close(fd);
    if (!ours || !(entryId(m_path) == made))
        return;
    const QByteArray index = QFile::encodeName(m_path + QStringLiteral("-shm"));
    const int indexFd = ::open(index.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (indexFd >= 0) {
        const bool held = lockHeld(indexFd, LogIndexLockBytes);
        ::close(indexFd);
        if (held)
            return;
    }
    // A log beyond its 32-byte header holds changes.
    if (QFileInfo(m_path + QStringLiteral("-wal")).size() > 32)
        return;
    static_assert(std::size(LogSuffixes) == std::tuple_size_v<decltype(m_besideBefore)>);
    for (size_t i = 0; i < m_besideBefore.size(); ++i) {
        const QByteArray beside = QFile::encodeName(m_path + LogSuffixes[i]);
        if (::lstat(beside.constData(), &st) == 0 && S_ISREG(st.st_mode) && !(EntryId{true, st.st_dev, st.st_ino} == m_besideBefore[i]))
            ::unlink(beside.constData());
    }
    ::unlink(name.constData());
    qCWarning(lcStore, "Settings database %s could not be written; removed", qPrintable(m_path));
}

// ---- The copy a fresh file takes over from

int SettingsFile::commitTakenOver(const QString& aside, bool anyTaken)
{
    int rc = exec("COMMIT");
    if (rc == SQLITE_OK && anyTaken)
        noteTakenOver(aside);
    if (rc == SQLITE_OK)
        rc = exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        rollback();
    return rc;
}

// Values of the copy are in the fresh file for good: its notice, told in this run or at a later
// start, says the program runs on them rather than on its defaults.
void SettingsFile::noteTakenOver(const QString& aside)
{
    if (setAsideNotice().aside == aside)
        setAsideNotice().takenOver = true;
    // Values kept in memory end with the run: a later start that tells of the set-aside runs on
    // the defaults.
    if (m_unkept)
        return;
    CheckLock lock(m_path);
    if (lock.record() == SeenPending + aside)
        lock.setRecord(TakenOverPending + aside);
}

// Only a file of the program's own layout is read, through a connection that reads and runs
// nothing else. The file keeps its bytes (its log is read, not folded in).
SetAsideCopy SettingsFile::openSetAsideCopy(const QString& aside)
{
    // Without a log beside it the file is read as it stands, and no log or index is made for it.
    const bool log = QFileInfo(aside + QStringLiteral("-wal")).size() > 0;
    const QByteArray name = log ? QFile::encodeName(aside) : QUrl::fromLocalFile(aside).toEncoded() + "?immutable=1";
    sqlite3* old = nullptr;
    if (sqlite3_open_v2(name.constData(), &old, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (log ? 0 : SQLITE_OPEN_URI), nullptr)
        != SQLITE_OK) {
        sqlite3_close(old);
        return {};
    }
    guardConnection(old, &m_waitUntil);
    SetAsideCopy copy(old);
    const auto number = [&](const char* sql) {
        Query q(copy.prepare(sql));
        return q.row() ? q.integer(0) : int64_t(-1);
    };
    const bool own = number(StatementText[int(Stmt::ApplicationIdOf)]) == ApplicationId
        && number(StatementText[int(Stmt::UserVersionOf)]) == SchemaVersion && schemaRows(old) == programSchema();
    copy.m_programLayout = own;
    return copy;
}

SetAsideCopy::~SetAsideCopy()
{
    for (sqlite3_stmt* stmt : m_prepared)
        sqlite3_finalize(stmt);
    if (m_db)
        sqlite3_close(m_db);
}

sqlite3_stmt* SetAsideCopy::prepare(const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (m_db && sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    m_prepared.push_back(stmt);
    return stmt;
}

bool SettingsFile::beginRead()
{
    if (!m_db || !sqlite3_get_autocommit(m_db))
        return false;
    Query q = query(Stmt::BeginRead);
    return q.step() == SQLITE_DONE;
}

void SettingsFile::endRead()
{
    Query q = query(Stmt::Commit);
    q.step();
}

int SettingsFile::commit()
{
    const int rc = exec("COMMIT");
    // The system's error is read before anything else is done on the connection.
    if (rc != SQLITE_OK && !(m_movedToMemory = runInMemoryFromFile(rc)))
        rollback();
    return rc;
}

void SettingsFile::rollback()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        exec("ROLLBACK");
}

Query SettingsFile::query(Stmt which, bool noteDamage)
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
    return Query(stmt, noteDamage ? &m_damaged : nullptr);
}

int SettingsFile::exec(const char* sql)
{
    if (!m_db)
        return SQLITE_MISUSE;
    callStarts();
    // SQLite keeps the system's error of a failed commit nowhere: it is the last one the call met.
    errno = 0;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    m_execErrno = rc == SQLITE_OK ? 0 : errno;
    if (rc != SQLITE_OK) {
        logFailure(m_db, sql);
        if ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB)
            m_damaged = true;
    }
    return rc;
}

bool SettingsFile::hasTables()
{
    Query q = query(Stmt::TableCount);
    return q.row() && q.integer(0) > 0;
}

int SettingsFile::scalar(Stmt which, int64_t* value)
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

void SettingsFile::close()
{
    for (sqlite3_stmt*& stmt : m_statements) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_opened = {};
    m_state = State::Closed;
}

void SettingsFile::followLiveFile()
{
    if (!m_db || !m_opened.exists || entryId(m_path) == m_opened)
        return;
    qCWarning(lcStore, "Settings database %s was replaced by another copy; opening the new one", qPrintable(m_path));
    close();
    ++m_generation;
}

// ---- The notices, taken by the program to tell the user

QString SettingsFile::takeSetAsideCopy(bool* takenOver)
{
    const SetAsideNotice notice = std::exchange(setAsideNotice(), SetAsideNotice{});
    if (takenOver)
        *takenOver = notice.takenOver;
    return notice.aside;
}

void SettingsFile::setAsideCopySeen(const QString& aside)
{
    const qsizetype tag = aside.lastIndexOf(QStringLiteral(".corrupt-"));
    if (tag <= 0)
        return;
    CheckLock lock(aside.left(tag));
    QString pending;
    bool takenOver = false;
    if (pendingNotice(lock.record(), &pending, &takenOver) && pending == aside)
        lock.setRecord(QString());
}

QString SettingsFile::takeKeptUnreadFile() { return std::exchange(keptUnreadNotice(), QString()); }

QString SettingsFile::takeUnkeptFolder(int* reason, bool* noInode, bool* readValues)
{
    const UnkeptSettings unkept = std::exchange(unkeptNotice(), UnkeptSettings{});
    if (reason)
        *reason = unkept.reason;
    if (noInode)
        *noInode = unkept.noInode;
    if (readValues)
        *readValues = unkept.readValues;
    return unkept.folder;
}

void SettingsFile::setAsideStepHook(void (*hook)(const QString& to)) { g_setAsideStep = hook; }

} // namespace platform::reg
