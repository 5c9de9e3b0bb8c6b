#pragma once
// What the units of the settings file share, and no one else includes: the file's layout and
// statements, the check lock, and the routines of the connection more than one of them uses.
#include "platform/store/SettingsFile.h"
#include "platform/store/StoreWaits.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform::reg {

// Marks the database as the program's own ("Talv") and gives the layout's version.
inline constexpr int ApplicationId = 0x54616C76;
inline constexpr int SchemaVersion = 1;

// The files SQLite keeps beside a database, which belong to it.
inline constexpr const char* LogSuffixes[] = {"-wal", "-shm", "-journal"};

// A write the disk would not take: no room, no inode, an I/O error, a folder or a disk that can only
// be read, a file the user may not write. A file moved away under the connection (another copy set
// it aside) is no such refusal.
inline bool diskRefused(int rc)
{
    const int primary = rc & 0xFF;
    return rc != SQLITE_READONLY_DBMOVED
        && (primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY
            || primary == SQLITE_PERM);
}

// The bytes SQLite locks (in its unix layer) in a database file, and in the index of its log.
struct LockBytes {
    off_t start;
    off_t length;
};
inline constexpr LockBytes SqliteLockBytes = {0x40000000, 512};
inline constexpr LockBytes LogIndexLockBytes = {120, 9};

// Whether any open file, of this process too, holds a lock on those bytes of the file; a lock that
// cannot be asked after counts as held.
inline bool lockHeld(int fd, LockBytes bytes)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = bytes.start;
    probe.l_len = bytes.length;
    return ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

// The program's tables, the four hives as their first keys, and the marks above.
inline constexpr const char* Schema = R"sql(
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

inline constexpr const char* StatementText[] = {
    "SELECT 1 FROM keys WHERE id = ?",
    "SELECT id FROM keys WHERE parent = ? AND folded = ?",
    "SELECT depth FROM keys WHERE id = ?",
    "SELECT parent, folded FROM keys WHERE id = ?",
    "INSERT INTO keys(parent, name, folded, depth) VALUES (?, ?, ?, ?)",
    "SELECT 1 FROM keys WHERE parent = ? LIMIT 1",
    // The rows a change reaches through an index say which they are: damage that gave one row the id
    // of another leads the index to that other row.
    "DELETE FROM vals WHERE key = ? RETURNING key",
    "DELETE FROM keys WHERE id = ?",
    // The key and name of the row the index leads to are read from that row itself (`i` reads the
    // index alone, which holds them as asked), and are there only when it is found.
    "SELECT v.type, v.data, v.key, v.folded FROM vals i LEFT JOIN vals v ON v.id = i.id WHERE i.key = ?1 AND i.folded = ?2",
    "DELETE FROM vals WHERE key = ? AND folded = ? RETURNING key, folded",
    // An existing value keeps the case of its name and its place in the order.
    ("INSERT INTO vals(key, name, folded, type, data) VALUES (?, ?, ?, ?, ?) "
     "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data RETURNING key, folded"),
    // Whatever a copy has stored in the fresh file since it was made stands.
    "INSERT INTO vals(key, name, folded, type, data) VALUES (?, ?, ?, ?, ?) ON CONFLICT(key, folded) DO NOTHING",
    "SELECT name FROM keys WHERE parent = ? ORDER BY folded LIMIT 1 OFFSET ?",
    "SELECT name FROM keys WHERE parent = ?",
    "SELECT name, length(data) FROM vals WHERE key = ?",
    // As the lookup of one value: the key is read from the row the index leads to.
    "SELECT v.name, v.type, v.data, v.key FROM vals i LEFT JOIN vals v ON v.id = i.id WHERE i.key = ?1 ORDER BY i.id LIMIT 1 OFFSET ?2",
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

namespace settingsfile {

void logFailure(sqlite3* db, const char* what);
// The system's error behind the failure just met on the database at `path`, or 0 when not known.
int writeErrno(sqlite3* db, const QString& path);
// The log and its index an open the disk refused left beside the file, removed while idle.
void removeIdleLogs(const QString& path);
// Guards every connection to a settings file, the live one or a copy set aside.
void guardConnection(sqlite3* db, QDeadlineTimer* waitUntil);
// The rows of sqlite_schema of `db`, and those of the program's own layout.
QStringList schemaRows(sqlite3* db);
const QStringList& programSchema();

} // namespace settingsfile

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

} // namespace platform::reg
