#include "platform/store/SettingsFileShared.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <limits>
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

// What the lock file holds once a set-aside is done, before the path (so the path still ends the
// record): whether the user has seen its notice, and whether the values are still to be taken over
// from the copy or have been (the notice must then not say that the program runs on its defaults).
// A take-over kept only in memory leaves them to be taken over at the next start. A record of an
// earlier build, "unseen " alone, reads as one with nothing taken over.
struct AsideRecord {
    QString aside;
    bool unseen = false;
    bool toTakeOver = false;
    bool takenOver = false;
};
const QString Unseen = QStringLiteral("unseen ");
const QString ToTakeOver = QStringLiteral("to-take-over ");
const QString TakenOver = QStringLiteral("taken-over ");

// The record of a done set-aside split into its parts; false for any other record.
bool parseRecord(const QString& record, AsideRecord* out)
{
    AsideRecord r;
    QStringView rest(record);
    if (rest.startsWith(Unseen)) {
        r.unseen = true;
        rest = rest.mid(Unseen.size());
    }
    if (rest.startsWith(ToTakeOver)) {
        r.toTakeOver = true;
        rest = rest.mid(ToTakeOver.size());
    } else if (r.unseen && rest.startsWith(TakenOver)) {
        r.takenOver = true;
        rest = rest.mid(TakenOver.size());
    }
    if (!r.unseen && !r.toTakeOver)
        return false;
    r.aside = rest.toString();
    *out = r;
    return true;
}

// The record, or the empty text once nothing is left to tell or to take over.
QString recordText(const AsideRecord& r)
{
    if (!r.unseen && !r.toTakeOver)
        return {};
    return (r.unseen ? Unseen : QString()) + (r.toTakeOver ? ToTakeOver : r.takenOver ? TakenOver : QString()) + r.aside;
}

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
// lock past the wait keeps the file where it is, and so does a folder or disk that takes no move:
// false, and this open gives up.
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
        // A folder or disk that takes no writes: the file stays, and this open, trying again, would
        // only meet it again.
        qCWarning(lcStore, "Settings database %s could not be read and could not be moved aside", qPrintable(m_path));
        lock.setRecord(QString());
        return false;
    }
    qCWarning(lcStore, "Settings database %s could not be read; moved to %s", qPrintable(m_path), qPrintable(aside));
    moveLogs(aside);
    lock.setRecord(recordText({aside, true, true, false}));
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
// one has seen (the copy was killed, or a quit signal closed the box) is told again, and a copy
// whose values no file has taken over yet (the copy was killed, or the disk refused them) is
// taken over by the fresh file.
void SettingsFile::finishSetAside(CheckLock& lock)
{
    const QString record = lock.record();
    if (record.isEmpty())
        return;
    // The lock file is anyone's to write: only a name a set-aside of this database takes is
    // followed, so no other file is ever moved or read, and nothing goes to another folder.
    AsideRecord done;
    if (parseRecord(record, &done)) {
        if (isSetAsideName(done.aside) && entryId(done.aside).exists) {
            if (done.unseen)
                setAsideNotice() = {done.aside, done.takenOver};
            if (done.toTakeOver)
                m_copyToTakeOver = done.aside;
            return;
        }
    } else if (isSetAsideName(record) && entryId(record).exists && !entryId(m_path).exists) {
        qCWarning(lcStore, "Finishing the set-aside of the settings database to %s", qPrintable(record));
        moveLogs(record);
        setAsideNotice() = {record, false};
        ++m_generation;
        lock.setRecord(recordText({record, true, true, false}));
        m_copyToTakeOver = record;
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
    if (rc == SQLITE_OK)
        noteTakenOver(aside, anyTaken);
    if (rc == SQLITE_OK)
        rc = exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        rollback();
    return rc;
}

// What could be read of the copy is in the fresh file for good: no later start takes it over
// again, and its notice, told in this run or at a later start, says whether the program runs on
// values of the copy rather than on its defaults alone.
void SettingsFile::noteTakenOver(const QString& aside, bool anyTaken)
{
    if (anyTaken && setAsideNotice().aside == aside)
        setAsideNotice().takenOver = true;
    // Values kept in memory end with the run: the next start takes them over again.
    if (m_unkept)
        return;
    CheckLock lock(m_path);
    AsideRecord done;
    if (!parseRecord(lock.record(), &done) || done.aside != aside || !done.toTakeOver)
        return;
    done.toTakeOver = false;
    done.takenOver = anyTaken;
    lock.setRecord(recordText(done));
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

void SetAsideCopy::eachReadableRow(const char* table, const char* columns, const std::function<void(int64_t, const Query&)>& use)
{
    const QByteArray from = QByteArray(" FROM ") + table + " NOT INDEXED";
    sqlite3_stmt* const scan = prepare(("SELECT rowid, " + QByteArray(columns) + from + " LIMIT -1 OFFSET ?").constData());
    sqlite3_stmt* const next = prepare(("SELECT rowid" + from + " WHERE rowid > ? ORDER BY rowid LIMIT 1").constData());
    sqlite3_stmt* const row = prepare(("SELECT rowid, " + QByteArray(columns) + from + " WHERE rowid = ?").constData());
    if (!scan || !next || !row)
        return;
    const auto damaged = [](int rc) { return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB; };

    // First the rows as they stand in the table's pages: a scan stopped by a row it cannot read
    // starts again past it (the rows it skips are not read), so a damaged row, or a damaged id
    // that puts the rows out of order, loses that row alone. A run of failures is a page that
    // cannot be read, which the walk by ids below steps over.
    constexpr int MostFailuresInARow = 16;
    int64_t passed = 0;
    for (int failures = 0; failures <= MostFailuresInARow; ++failures) {
        Query q(scan);
        q.bind(1, passed);
        int rc = SQLITE_ROW;
        while ((rc = q.step()) == SQLITE_ROW) {
            ++passed;
            failures = 0;
            use(q.integer(0), q);
        }
        if (!damaged(rc))
            break;
        ++passed;
    }

    // Then by ids, each row read on its own: past a page that cannot be read, the least id past
    // which a row can be found again is sought by steps that double, then halving the last step.
    const auto seek = [&](int64_t after, int64_t* id) {
        Query q(next);
        const int rc = q.bind(1, after).step();
        if (rc == SQLITE_ROW)
            *id = q.integer(0);
        return rc;
    };
    // The program's rows have ids from 1 up.
    int64_t after = 0;
    for (;;) {
        int64_t id = 0;
        int rc = seek(after, &id);
        // Ids out of order (a damaged id) lead the walk nowhere further; the scan above has read
        // past them.
        if (rc == SQLITE_ROW && id <= after)
            return;
        if (rc == SQLITE_ROW) {
            Query q(row);
            rc = q.bind(1, id).step();
            if (rc == SQLITE_ROW)
                use(id, q);
            else if (!damaged(rc))
                return;
            after = id;
            continue;
        }
        if (!damaged(rc))
            return;
        int64_t lost = after;
        int64_t found = 0;
        for (int64_t step = 1;; step *= 2) {
            if (step > std::numeric_limits<int64_t>::max() - after || step > std::numeric_limits<int64_t>::max() / 2)
                return;
            rc = seek(after + step, &id);
            if (!damaged(rc)) {
                found = after + step;
                break;
            }
            lost = after + step;
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return;
        while (found - lost > 1) {
            const int64_t mid = lost + (found - lost) / 2;
            rc = seek(mid, &id);
            if (damaged(rc))
                lost = mid;
            else if (rc == SQLITE_ROW || rc == SQLITE_DONE)
                found = mid;
            else
                return;
        }
        after = found;
    }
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
    AsideRecord done;
    if (!parseRecord(lock.record(), &done) || done.aside != aside || !done.unseen)
        return;
    // Values still to be taken over stay so.
    done.unseen = false;
    lock.setRecord(recordText(done));
}

void SettingsFile::setAsideStepHook(void (*hook)(const QString& to)) { g_setAsideStep = hook; }

} // namespace platform::reg
