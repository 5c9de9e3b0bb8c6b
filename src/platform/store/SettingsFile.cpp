#include "platform/store/SettingsFileShared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

// Opening the settings file and the check of what it holds; then the use of the connection by the
// registry: its reads, and the steps of a change (begin, statements, commit). First the routines of
// the connection that the file's units share. The file's layout, its statements and the check lock
// are in SettingsFileShared.h; setting a failed file aside in SettingsAside.cpp, the run in memory
// in SettingsInMemory.cpp.

namespace platform::reg {

using namespace settingsfile;

// ---- Shared by the file's units: the connection's guard, the system's error of a failure, idle
// logs, the step of a statement

namespace settingsfile {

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
        // SQLite's lock bytes of the -shm, the last one held by every connection.
        const bool idle = !lockHeld(fd, LogIndexLockBytes);
        ::close(fd);
        if (!idle || ::unlink(shm.constData()) != 0)
            return;
    }
    if (walThere)
        ::unlink(wal.constData());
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

} // namespace settingsfile

int Query::step()
{
    if (!m_stmt)
        return SQLITE_ERROR;
    callStarts();
    errno = 0;
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const int error = errno;
        logFailure(sqlite3_db_handle(m_stmt), sqlite3_sql(m_stmt));
        if (m_notes && m_noteDamage && ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB))
            m_notes->damaged = true;
        // A connection SQLite opened only to read, without a word (a disk gone read-only beside a
        // log), says so at the first statement that writes: the change goes the way of any other
        // the disk refuses.
        if (m_notes && !sqlite3_stmt_readonly(m_stmt) && m_notes->refused == SQLITE_OK && diskRefused(rc)) {
            m_notes->refused = rc;
            m_notes->refusedErrno = error;
        }
    }
    return rc;
}

// ---- Opening

SettingsFile::EntryId SettingsFile::entryId(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return EntryId{true, st.st_dev, st.st_ino};
}

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) {}

// A connection SQLite could open only to read (a file the user may not write, in a folder that takes
// writes) made the log and its index beside the file with the file's own mode: left there, they
// would refuse a later start's change even once the file takes writes again. They hold nothing, and
// go once no copy holds them.
SettingsFile::~SettingsFile()
{
    const bool onlyRead = m_db && sqlite3_db_readonly(m_db, "main") == 1;
    close();
    if (!onlyRead || storeHalted())
        return;
    CheckLock lock(m_path);
    removeIdleLogs(m_path);
}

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
        EntryId made;
        const int rc = connectAndCheck(create ? Mode::Create : Mode::ReadWrite, create && !checked.exists ? &made : nullptr);
        m_madeHere = made;
        if (rc == SQLITE_OK)
            return true;
        m_lastError = rc;
        if (m_refused)
            return false;
        // A file this very open made and could not write a byte to (a full disk) is not left behind.
        removeHalfMadeFile(lock);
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

int SettingsFile::connectAndCheck(Mode mode, EntryId* made)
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
        // SQLite makes a missing file as it opens it.
        if (made)
            *made = entryId(m_path);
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

// ---- The check

namespace {

// A file of up to this many pages has the structure of every page checked at every start (SQLite's
// quick check, a few milliseconds: each page of the tables and indexes is read and its records
// checked, but the indexes are not matched against their tables); the program's own file has a
// handful.
constexpr int64_t QuickCheckPages = 256;

// A database of a later layout that this build cannot read, kept as it is: told once per run.
QString& keptUnreadNotice()
{
    static QString kept;
    return kept;
}

// Whether the disk or the files take no writes: the disk is mounted read-only, or the folder, the
// file or a file SQLite keeps beside it may not be written by this user. Asked of the file layer
// SQLite opened the file through (unless the mount says it at once), so that whatever stands in
// front of the disk for SQLite answers for it too.
bool takesNoWrites(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY))
        return true;
    sqlite3_vfs* const layer = sqlite3_vfs_find(nullptr);
    const auto writable = [layer](const QString& name) {
        int yes = 0;
        return layer && layer->xAccess(layer, QFile::encodeName(name).constData(), SQLITE_ACCESS_READWRITE, &yes) == SQLITE_OK
            && yes != 0;
    };
    if (!writable(folder) || !writable(path))
        return true;
    for (const char* suffix : LogSuffixes) {
        if (QFileInfo::exists(path + suffix) && !writable(path + suffix))
            return true;
    }
    return false;
}

// One row of sqlite_schema as it is compared: type, name, table and statement.
QString schemaRow(const Query& q) { return q.text(0) + u'\x1f' + q.text(1) + u'\x1f' + q.text(2) + u'\x1f' + q.text(3); }

} // namespace

namespace settingsfile {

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

} // namespace settingsfile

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
    // A connection asked to write that SQLite made one that only reads, without a word: on a disk
    // or for a file that takes no writes, the change meets that refusal and goes the way of any
    // other. On a disk that takes them it is the header's own doing (a version to write SQLite does
    // not know, where the program only ever writes 1 or 2): damage, set aside as any other, or every
    // later change would be lost for good.
    if (sqlite3_db_readonly(m_db, "main") == 1 && !takesNoWrites(m_path)) {
        qCWarning(lcStore, "Settings database %s can only be read on a disk that takes writes: its header is damaged", qPrintable(m_path));
        return SQLITE_CORRUPT;
    }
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
    // A header SQLite will not read its layout by (a format it does not know) makes no database of
    // the program's.
    if (rc != SQLITE_OK)
        return (rc & 0xFF) == SQLITE_ERROR ? SQLITE_CORRUPT : rc;
    if (app == 0 && tables == 0) {
        // A file a copy was killed making, damaged after: found now, not when its tables cannot
        // be made in it.
        rc = checkPages();
        if (rc == SQLITE_OK)
            *content = Content::Empty;
        return rc;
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

// ---- Use: reads, and the steps of a change

bool SettingsFile::readable()
{
    if (storeHalted())
        return false;
    if (m_state == State::Closed && !openOrInMemory(false) && !hasCopyToTakeOver())
        return false;
    // A file this very read set aside is replaced at once, as a change would replace it, and a copy
    // an earlier run could not take over from is taken over now: the read and every later one find
    // what could still be read of the copy, not the defaults.
    if (hasCopyToTakeOver() && (!m_db || sqlite3_get_autocommit(m_db)) && m_replaceSetAside && m_replaceSetAside())
        return true;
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
    m_notes.clearRefusal();
    // A read found the file damaged: the whole file is checked before anything goes into it.
    if (m_notes.damaged) {
        close();
        m_notes.damaged = false;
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
    const bool empty = m_state == State::Empty;
    int rc = empty ? exec("BEGIN IMMEDIATE") : beginImmediate();
    if (rc != SQLITE_OK)
        return empty ? tablesNotMade(rc) : rc;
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
            return tablesNotMade(rc);
        m_state = State::Ready;
        rc = beginImmediate();
        if (rc != SQLITE_OK)
            return rc;
    }
    if (closeIfSetAsideMeanwhile())
        return begin();
    // What the change meets from here on is its own.
    m_notes.clearRefusal();
    return SQLITE_OK;
}

int SettingsFile::beginImmediate()
{
    const int rc = exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK || !runInMemoryFromFile(rc))
        return rc;
    return exec("BEGIN IMMEDIATE");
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

bool SettingsFile::beginRead()
{
    if (!m_db || !sqlite3_get_autocommit(m_db))
        return false;
    Query q = query(Stmt::BeginRead);
    return q.step() == SQLITE_DONE;
}

void SettingsFile::endRead()
{
    // A read that set the file aside on the way has closed the connection it began on.
    if (!m_db || sqlite3_get_autocommit(m_db))
        return;
    Query q = query(Stmt::Commit);
    q.step();
}

bool SettingsFile::recheckAfterDamage()
{
    // A change in the middle of its transaction meets it at its next begin.
    if (!m_notes.damaged || (m_db && sqlite3_txn_state(m_db, nullptr) == SQLITE_TXN_WRITE))
        return false;
    const uint64_t before = m_generation;
    close();
    m_notes.damaged = false;
    m_fullCheck = true;
    readable();
    return m_generation != before;
}

int SettingsFile::commit()
{
    const int rc = exec("COMMIT");
    // The system's error is read before anything else is done on the connection.
    if (rc != SQLITE_OK && !moveToMemoryIfRefused())
        rollback();
    return rc;
}

void SettingsFile::abandon()
{
    if (!moveToMemoryIfRefused())
        rollback();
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
    return Query(stmt, &m_notes, noteDamage);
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
            m_notes.damaged = true;
        if (m_notes.refused == SQLITE_OK && diskRefused(rc)) {
            m_notes.refused = rc;
            m_notes.refusedErrno = m_execErrno;
        }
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

QString SettingsFile::takeKeptUnreadFile() { return std::exchange(keptUnreadNotice(), QString()); }

} // namespace platform::reg
