#include "platform/store/SettingsFileShared.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// A file that failed its check, set aside under the check lock with its logs, and told once; a
// set-aside a killed copy left, finished; the copy read back for a fresh file to take over from.

namespace platform::reg {

using namespace settingsfile;

// ---- Setting a failed file aside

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

void SettingsFile::setAsideStepHook(void (*hook)(const QString& to)) { g_setAsideStep = hook; }

} // namespace platform::reg
