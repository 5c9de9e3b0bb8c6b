#include "platform/store/SettingsFileShared.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <tuple>
#include <unistd.h>
#include <utility>

// When no file can be kept (none can be made, its tables or a change cannot be written, a later
// layout): the run goes on in memory and says why once.

namespace platform::reg {

using namespace settingsfile;

// ---- No file kept: the run goes on in memory

namespace {

// A disk without a free inode, however much room it has (a file system that counts none says 0).
bool noInodeLeft(const QString& folder)
{
    struct statvfs disk {};
    return ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 && disk.f_files > 0 && disk.f_favail == 0;
}

// The whole database as `from` reads it, into the empty database `to`, which takes the run's changes.
bool copyDatabase(sqlite3* from, sqlite3* to)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return false;
    const int rc = sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK || rc != SQLITE_DONE)
        return false;
    if (sqlite3_db_readonly(from, "main") != 1)
        return true;
    // The header came with the pages: one whose version to write SQLite does not know, which may be
    // why the file could only be read, would leave the copy only to read as well. The copy's header
    // names the versions SQLite writes.
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(to, "main", &size, 0);
    if (!bytes || size < 100) {
        sqlite3_free(bytes);
        return false;
    }
    bytes[18] = bytes[19] = 1;
    return sqlite3_deserialize(to, "main", bytes, size, size, SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) == SQLITE_OK
        && sqlite3_db_readonly(to, "main") == 0;
}

// A folder that could keep no settings in this run, and the system's error why: told once per run.
struct UnkeptSettings {
    QString folder;
    int reason = 0;
    // The disk has room but no inode left: told as such, not as a full disk.
    bool noInode = false;
    // The run goes on from the values read from the file, not from the defaults.
    bool readValues = false;
    // The file in the folder that the user may not write, when it is the reason.
    QString file;
};
UnkeptSettings& unkeptNotice()
{
    static UnkeptSettings unkept;
    return unkept;
}

} // namespace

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
    QString file;
    const int reason = reasonNotKept(folder, &file);
    unkeptNotice() = UnkeptSettings{folder, reason, reason == ENOSPC && noInodeLeft(folder), false, file};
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
    if (!diskRefused(rc) || m_newer || m_refused || m_unkept || !m_db || storeHalted())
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
    const QString folder = QFileInfo(m_path).absolutePath();
    // Asked while a log that refused is still there to be named.
    QString file;
    const int reason = reasonNotKept(folder, &file);
    {
        CheckLock lock(m_path);
        removeIdleLogs(m_path);
    }
    qCWarning(lcStore, "Settings database %s cannot be written; the settings of this run stay in memory, %s",
        qPrintable(m_path), copied ? "from the file" : "on their defaults");
    unkeptNotice() = UnkeptSettings{folder, reason, reason == ENOSPC && noInodeLeft(folder), copied, file};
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
    m_notes.damaged = false;
    return true;
}

// Why the folder keeps nothing: its own state (no folder, a read-only disk, no right to write),
// else a file of the database the user may not write (the file itself, or one SQLite keeps beside
// it: 444, or another user's, as after a run under sudo), named in `file`, else the system's error
// behind the last failed write of the file.
int SettingsFile::reasonNotKept(const QString& folder, QString* file) const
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
    // Asked as an open would ask, with the rights the process has now.
    const QString names[] = {m_path, m_path + LogSuffixes[0], m_path + LogSuffixes[1], m_path + LogSuffixes[2]};
    for (const QString& name : names) {
        if (::faccessat(AT_FDCWD, QFile::encodeName(name).constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
            *file = name;
            return errno;
        }
    }
    if (m_writeErrno != 0)
        return m_writeErrno;
    switch (m_lastError & 0xFF) {
    case SQLITE_FULL:
        return ENOSPC;
    case SQLITE_READONLY:
        // A connection SQLite opened only to read: the disk (or the file) takes no writes.
        return EROFS;
    default:
        return EIO;
    }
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
    // Damage the file showed is the file's: checking it whole again would close the run's own
    // copy, and every change of the run with it.
    m_notes.damaged = false;
    return true;
}

// A change the disk refused at any step (a statement, the commit, or the begin of the take-over):
// the run moves to memory as at a refused begin. The system's error is that of the first refusal.
bool SettingsFile::moveToMemoryIfRefused()
{
    if (m_notes.refused == SQLITE_OK)
        return false;
    if (m_notes.refusedErrno)
        m_execErrno = m_notes.refusedErrno;
    m_movedToMemory = runInMemoryFromFile(m_notes.refused);
    return m_movedToMemory;
}

// The tables could not go into a file without any. The disk refused them or their log (no room, no
// inode for the log, a failing device, a disk that can only be read): the folder keeps no settings,
// as where no file can be made at all, and a file this run made is not left to be taken for the
// user's settings. A file found damaged on the way cannot be used either: one this run made goes
// the same way; any other is set aside as a file that fails its check, and the change goes into a
// fresh one. Any other failure only rolls back and closes.
int SettingsFile::tablesNotMade(int rc)
{
    const int primary = rc & 0xFF;
    const bool damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    const bool madeHere = m_madeHere.exists;
    const bool unusable = diskRefused(rc) || damaged;
    // SQLite keeps the system's error only for an I/O error or a file it could not open; a disk
    // without room is told as such.
    if (unusable)
        m_writeErrno = primary == SQLITE_FULL ? 0 : writeErrno(m_db, m_path);
    const EntryId opened = m_opened;
    rollback();
    close();
    if (damaged && !madeHere) {
        {
            CheckLock lock(m_path);
            setAside(opened, lock);
        }
        if (!(entryId(m_path) == opened))
            return begin();
        // One that could not be moved (a disk that can only be read) leaves the run in memory.
    }
    if (!unusable)
        return rc;
    m_lastError = rc;
    {
        CheckLock lock(m_path);
        removeHalfMadeFile(lock);
    }
    if (!runInMemoryOnDefaults())
        return rc;
    return exec("BEGIN IMMEDIATE");
}

// The file this run made, its tables never written (or not even its first page, when the open that
// made it failed): it goes, with the files SQLite keeps beside it. Under the check lock, and only
// while the name is still on that very file (another copy may have set it aside and made its own
// since), it holds no more than its first page (which no table fits in) and its log no change, and
// no other copy holds it: what another copy (or a tool) wrote or is writing meanwhile is never lost.
// A file beside it stays unless this run's open made it.
void SettingsFile::removeHalfMadeFile(const CheckLock& /*held*/)
{
    const EntryId made = std::exchange(m_madeHere, EntryId{});
    if (!made.exists)
        return;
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

QString SettingsFile::takeUnkeptFolder(int* reason, bool* noInode, bool* readValues, QString* file)
{
    const UnkeptSettings unkept = std::exchange(unkeptNotice(), UnkeptSettings{});
    if (file)
        *file = unkept.file;
    if (reason)
        *reason = unkept.reason;
    if (noInode)
        *noInode = unkept.noInode;
    if (readValues)
        *readValues = unkept.readValues;
    return unkept.folder;
}

} // namespace platform::reg
