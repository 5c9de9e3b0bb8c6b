/*
 * Helpers for the tests: where their folders are, SQLite files brought to exact states, raw file
 * bytes, forked children and their statuses, a private X server, and waiting on the event loop.
 * The damage helpers share one path: pagesOf asks SQLite's dbstat table where an object's pages
 * lie, the whole file is read with readBytes, cells are walked with varint, bytes are patched in a
 * copy and written back with writeBytes. They see only the main file's bytes, so a database they
 * change should have been closed, with no open connection. Children are forked and waited for with
 * waitForChild, and report their status as a shell would: the exit code, or 128 plus the signal.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTest>
#include <QThread>

#include <cctype>
#include <functional>
#include <sqlite3.h>
#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {
// Empty until setHomeDir is called.
QString g_home;
}

void setHomeDir(const QString& path) { g_home = path; }
QString homeDir() { return g_home; }
QString dataDir() { return QStringLiteral(TALVIRA_TEST_DATA); }
QString binDir() { return QStringLiteral(TALVIRA_BIN_DIR); }

bool leaveChangeInLog(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    // Both checkpoints are turned off, so the commit stays in the -wal file: closing the last
    // connection would otherwise copy it into the database and remove the log. The result is true
    // only when the log holds something and the -shm file exists.
    bool committed = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    committed = committed && sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return committed && QFileInfo(path + "-wal").size() > 0 && QFileInfo::exists(path + "-shm");
}

QByteArray damageWhereTheNextWriteReads(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return {};
    }
    // 1800 rows of 4000 bytes each give vals more pages than one leaf holds, so its root becomes
    // an interior page with leaves below it.
    const char* const fill = "INSERT INTO keys(parent, name, folded, depth) VALUES (2, 'Filler', 'filler', 1);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1800) "
                             "INSERT INTO vals(key, name, folded, type, data) "
                             "SELECT (SELECT id FROM keys WHERE folded = 'filler'), 'v' || i, 'v' || i, 3, zeroblob(4000) FROM n;";
    qint64 root = 0;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_exec(db, fill, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'vals'", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        root = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QByteArray bytes = readBytes(path);
    // Page numbers count from 1, and the page size sits big-endian at bytes 16 and 17 of the
    // header; with 4096, page 3 starts at byte 8192.
    if (root < 2 || bytes.size() < 100)
        return {};
    // From the table's root down its right-most pointers (at byte 8 of an interior page) to its
    // last leaf.
    const qint64 pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    qint64 page = root;
    const auto at = [&](qint64 p) { return (p - 1) * pageSize; };
    // 0x05 marks an interior table page, and 0x0D a leaf; the descent stops at the first page that
    // is not interior.
    while (at(page) + 12 <= bytes.size() && bytes[at(page)] == 0x05) {
        const auto* b = reinterpret_cast<const quint8*>(bytes.constData() + at(page) + 8);
        page = (qint64(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    }
    // Staying on the root means the table never grew past one page, so no leaf below it was found.
    if (page == root || at(page) + 64 > bytes.size() || bytes[at(page)] != 0x0D)
        return {};
    // The leaf's header and first cell pointers become 0xFF; the damaged bytes are returned, and
    // empty bytes mean nothing was changed.
    bytes.replace(at(page), 64, QByteArray(64, '\xFF'));
    writeBytes(path, bytes);
    return bytes;
}

namespace {

// The pages SQLite names for `sql` (pageno, pgoffset, pgsize of its dbstat table) in the file.
struct PageAt {
    qint64 offset;
    qint64 size;
    qint64 number;
};
// A null pageType binds nothing, so ?2 stays NULL and every page of `name` is listed. The list is
// empty when the file cannot be opened or the query cannot be prepared. Ordering by page number
// makes the first entry the lowest-numbered page.
QList<PageAt> pagesOf(const QString& path, const char* name, const char* pageType)
{
    QList<PageAt> pages;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db,
               "SELECT pgoffset, pgsize, pageno FROM dbstat WHERE name = ?1 AND (?2 IS NULL OR pagetype = ?2) ORDER BY pageno",
               -1, &stmt, nullptr)
            == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
        if (pageType)
            sqlite3_bind_text(stmt, 2, pageType, -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            pages.append({sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1), sqlite3_column_int64(stmt, 2)});
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return pages;
}

// A variable-length number of the file format at `at`; `at` moves past it.
qint64 varint(const QByteArray& b, qsizetype& at)
{
    // Big-endian, 7 bits a byte while the high bit is set, and all 8 bits of a ninth byte. For
    // example, 0x81 0x00 gives (1 << 7) | 0 = 128. At the end of the bytes, the value read so far
    // is returned.
    quint64 v = 0;
    for (int i = 0; i < 9 && at < b.size(); ++i) {
        const auto byte = quint8(b[at++]);
        if (i == 8)
            return qint64((v << 8) | byte);
        v = (v << 7) | (byte & 0x7F);
        if (byte < 0x80)
            break;
    }
    return qint64(v);
}

} // namespace

bool damagePageOf(const QString& path, const char* name)
{
    // Only the lowest-numbered page of `name` is filled with 0xA5; false when there is none or it
    // lies beyond the file.
    const QList<PageAt> pages = pagesOf(path, name, nullptr);
    QByteArray bytes = readBytes(path);
    if (pages.isEmpty() || pages[0].offset + pages[0].size > bytes.size())
        return false;
    bytes.replace(pages[0].offset, pages[0].size, QByteArray(pages[0].size, '\xA5'));
    writeBytes(path, bytes);
    return true;
}

// Calls `found` with the page, the cell and the place of the id (after the length of the record) of
// each row of the leaf pages of the table `table` whose id is in `rowids`, in `bytes`.
bool eachRowAt(const QString& path, const QByteArray& bytes, const char* table, const QList<qint64>& rowids,
    const std::function<void(const PageAt& page, qsizetype cell, qsizetype idAt)>& found)
{
    // Cell pointers count from the page's own start, even on page 1, whose page header follows the
    // file's 100-byte header. A cell starts with the payload length, then the row id.
    for (const PageAt& page : pagesOf(path, table, "leaf")) {
        // A leaf page of a table: its header (after the file's on page 1), the number of its cells
        // at byte 3, the cells' places from byte 8.
        const qsizetype head = page.offset + (page.number == 1 ? 100 : 0);
        // Returns false only when a page header lies past the bytes; finding no row is left to the
        // caller's count.
        if (head + 8 > bytes.size())
            return false;
        const int cells = (quint8(bytes[head + 3]) << 8) | quint8(bytes[head + 4]);
        for (int i = 0; i < cells; ++i) {
            const qsizetype pointer = head + 8 + 2 * i;
            const qsizetype cell = page.offset + ((quint8(bytes[pointer]) << 8) | quint8(bytes[pointer + 1]));
            qsizetype at = cell;
            varint(bytes, at);
            const qsizetype idAt = at;
            if (rowids.contains(varint(bytes, at)))
                found(page, cell, idAt);
        }
    }
    return true;
}

bool damageRowsOf(const QString& path, const char* table, const QList<qint64>& rowids)
{
    // The walk reads the untouched copy `read`, so cells found after an earlier replace are still
    // parsed as they were. The first 6 bytes of each matched cell, its length and id, become 0xFF.
    // The result is true only when every id was found once; an id listed twice counts once and
    // gives false.
    QByteArray bytes = readBytes(path);
    int damaged = 0;
    const QByteArray read = bytes;
    if (!eachRowAt(path, read, table, rowids, [&](const PageAt&, qsizetype cell, qsizetype) {
            bytes.replace(cell, 6, QByteArray(6, '\xFF'));
            ++damaged;
        }))
        return false;
    writeBytes(path, bytes);
    return damaged == rowids.size();
}

bool damageLeafHolding(const QString& path, const char* table, qint64 rowid)
{
    // The whole leaf holding the row becomes 0xA5; true when exactly one cell carried the id.
    QByteArray bytes = readBytes(path);
    const QByteArray read = bytes;
    int damaged = 0;
    if (!eachRowAt(path, read, table, {rowid}, [&](const PageAt& page, qsizetype, qsizetype) {
            bytes.replace(page.offset, page.size, QByteArray(page.size, '\xA5'));
            ++damaged;
        }))
        return false;
    writeBytes(path, bytes);
    return damaged == 1;
}

bool giveRowTheIdOf(const QString& path, const char* table, qint64 rowid, qint64 to)
{
    // Ids from 1 to 127 are one-byte varints, so swapping one byte for another keeps the cell's
    // length. For example, 5 is stored as 0x05.
    if (rowid < 1 || rowid > 127 || to < 1 || to > 127)
        return false;
    QByteArray bytes = readBytes(path);
    const QByteArray read = bytes;
    int changed = 0;
    if (!eachRowAt(path, read, table, {rowid}, [&](const PageAt&, qsizetype, qsizetype idAt) {
            bytes[idAt] = char(to);
            ++changed;
        }))
        return false;
    writeBytes(path, bytes);
    return changed == 1;
}

bool giveIndexEntryTheIdOf(const QString& path, const char* index, qint64 rowid, qint64 to)
{
    if (rowid < 1 || rowid > 127 || to < 1 || to > 127)
        return false;
    // The bytes of a value of each serial type of the record format.
    const auto sizeOf = [](qint64 type) -> qint64 {
        // Types 1 to 6 are integers of 1, 2, 3, 4, 6 and 8 bytes, 7 is an 8-byte float, 8 and 9
        // take no bytes, and 12 and up are blobs or text of (type - 12) / 2 bytes. For example, 19
        // is text of 3 bytes.
        static const qint64 sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
        return type < 10 ? sizes[type] : type >= 12 ? (type - 12) / 2 : 0;
    };
    QByteArray bytes = readBytes(path);
    int changed = 0;
    for (const PageAt& page : pagesOf(path, index, nullptr)) {
        // An index page, leaf (10) or interior (2, whose cells start with the child's page number):
        // each cell a record whose last value is the row id.
        const qsizetype head = page.offset + (page.number == 1 ? 100 : 0);
        // Pages of other types, such as overflow pages, are skipped. An interior index page has a
        // 12-byte header, and its cells start with a 4-byte child page number.
        if (head + 12 > bytes.size() || (bytes[head] != 0x0A && bytes[head] != 0x02))
            continue;
        const bool interior = bytes[head] == 0x02;
        const int cells = (quint8(bytes[head + 3]) << 8) | quint8(bytes[head + 4]);
        for (int i = 0; i < cells; ++i) {
            const qsizetype pointer = head + (interior ? 12 : 8) + 2 * i;
            qsizetype at = page.offset + ((quint8(bytes[pointer]) << 8) | quint8(bytes[pointer + 1])) + (interior ? 4 : 0);
            varint(bytes, at);
            const qsizetype record = at;
            // The record's header size counts its own varint, so the body starts that many bytes
            // after the record.
            const qsizetype body = record + varint(bytes, at);
            qsizetype last = body;
            qint64 lastType = 0;
            for (qsizetype value = body; at < body && at < bytes.size();) {
                lastType = varint(bytes, at);
                last = value;
                value += sizeOf(lastType);
            }
            // Serial type 1 is a one-byte integer, so the row id can be matched and replaced in
            // place.
            if (lastType == 1 && last < bytes.size() && bytes[last] == char(rowid)) {
                bytes[last] = char(to);
                ++changed;
            }
        }
    }
    // The bytes are written even when nothing changed. The result is true only when exactly one
    // entry changed, so a leaf cell and an interior cell with the same id give false.
    writeBytes(path, bytes);
    return changed == 1;
}

qint64 firstNumber(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    qint64 n = 0;
    // The file is opened without SQLITE_OPEN_CREATE, so a missing file stays missing. The result
    // is 0 when it cannot be opened, when the query fails, or when there is no row.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
}

bool addMachineValues(const QString& path, int from, int to)
{
    // Inserts rows from `from` up to `to` - 1, named Value<i>. For example, 1 and 4 give Value1 to
    // Value3. The outer `i < %2` drops the first row when `from` is not below `to`, so 5 and 5
    // insert nothing.
    const QByteArray sql = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %2) "
                                          "INSERT INTO vals(key, name, folded, type, data) "
                                          "SELECT (SELECT id FROM keys WHERE parent = 3 AND folded = 'software'), "
                                          "'Value' || i, 'value' || i, 3, zeroblob(200) FROM n WHERE i < %2")
                               .arg(from)
                               .arg(to)
                               .toUtf8();
    sqlite3* db = nullptr;
    const bool added = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return added;
}

bool theLookupOfAskedMeetsTheDamageFirst(const QString& path, const char* damaged, const char* asked, const QList<const char*>& before)
{
    // All work happens on a copy, whose -wal and -shm files are removed at the end.
    const QString probe = path + QStringLiteral(".probe");
    QFile::remove(probe);
    if (!QFile::copy(path, probe))
        return false;
    const auto number = [&](const char* sql, const char* name) {
        return firstNumber(probe, QString::fromLatin1(sql).arg(QLatin1String(name)).toUtf8().constData());
    };
    // Stored values of different lengths are told apart by them.
    QList<const char*> names = before;
    names << asked << damaged;
    QHash<QByteArray, qint64> length;
    QHash<QByteArray, qint64> key;
    for (const char* name : names) {
        length[name] = number("SELECT length(data) FROM vals WHERE folded = '%1'", name);
        key[name] = number("SELECT key FROM vals WHERE folded = '%1'", name);
    }
    // The damaged row's cell is given asked's id. Asked's lookup passes when it returns the
    // damaged row's length, and every other name must still find its own length. The lengths must
    // differ, or which row answered could not be told.
    bool found = length[asked] != length[damaged] && giveRowTheIdOf(probe, "vals",
        number("SELECT id FROM vals WHERE folded = '%1'", damaged), number("SELECT id FROM vals WHERE folded = '%1'", asked));
    for (const char* name : names) {
        if (qstrcmp(name, damaged) == 0)
            continue;
        const QByteArray lookup =
            QStringLiteral("SELECT length(data) FROM vals WHERE key = %1 AND folded = '%2'").arg(key[name]).arg(QLatin1String(name)).toUtf8();
        found = found && firstNumber(probe, lookup.constData()) == length[qstrcmp(name, asked) == 0 ? damaged : name];
    }
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(probe + QLatin1String(suffix));
    return found;
}

bool growWithFreePages(const QString& path)
{
    sqlite3* db = nullptr;
    // The 300 rows of 4000 bytes are deleted again, so the pages they took stay in the file. The
    // TRUNCATE checkpoint empties the log into the database before it is closed.
    const char* const grow = "INSERT INTO keys(parent, name, folded, depth) VALUES (2, 'Grown', 'grown', 1);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                             "INSERT INTO vals(key, name, folded, type, data) "
                             "SELECT (SELECT id FROM keys WHERE folded = 'grown'), 'v' || i, 'v' || i, 3, zeroblob(4000) FROM n;"
                             "DELETE FROM vals WHERE key = (SELECT id FROM keys WHERE folded = 'grown');"
                             "DELETE FROM keys WHERE folded = 'grown';"
                             "PRAGMA wal_checkpoint(TRUNCATE);";
    const bool grown = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, grow, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    // The page_count of more than 256 shows the file grew; with no -wal left, every page is in the
    // main file.
    return grown && firstNumber(path, "PRAGMA page_count") > 256 && !QFile::exists(path + QStringLiteral("-wal"));
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

std::optional<QString> utf8Text(const QByteArray& bytes)
{
    // Text that opens with a byte-order mark is refused as well as invalid UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A file that cannot be opened is silently left as it is.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

bool waitForChild(pid_t pid, int* status)
{
    // A wait cut short by a signal is retried; any other error gives false.
    while (::waitpid(pid, status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

int runInChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    // _exit skips atexit handlers and static destructors in the child. Only the low 8 bits of the
    // body's result reach the parent, so 256 reads as 0.
    if (pid == 0)
        ::_exit(body());
    if (pid < 0)
        return -1;
    int status = 0;
    if (!waitForChild(pid, &status))
        return -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

void limitFileSize(long bytes)
{
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void endWithThisProcess(QProcess& p)
{
    // A parent gone before the request took hold is seen at once.
    const pid_t parent = getpid();
    // The modifier runs in the child between fork and exec. PR_SET_PDEATHSIG kills the child when
    // its parent dies, and `parent` is taken before the fork so the check can compare against it.
    p.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
    });
}

QString startPrivateXServer(QProcess& server, const QStringList& args, int ms, QString* why)
{
    // The server writes the number it took to the descriptor named, here its standard output, once
    // it is ready for clients.
    const QDeadlineTimer deadline(ms);
    server.setProcessChannelMode(QProcess::SeparateChannels);
    // With -displayfd 1, the server names its display on standard output.
    server.start(QStringLiteral("Xvfb"), QStringList { QStringLiteral("-displayfd"), QStringLiteral("1") } + args);
    QByteArray number;
    if (server.waitForStarted(int(deadline.remainingTime()))) {
        // Output is gathered until a full line arrives, the deadline passes or the server stops.
        // For example, "7\n" gives ":7".
        while (!number.contains('\n') && !deadline.hasExpired() && server.state() == QProcess::Running) {
            server.waitForReadyRead(50);
            number += server.readAllStandardOutput();
        }
    }
    if (number.contains('\n'))
        return u':' + QString::fromLatin1(number.trimmed());
    // On failure the display is empty, and `why`, when given, holds QProcess's error and the
    // server's standard error.
    if (why)
        *why = QStringLiteral("Xvfb gave no display: ") + server.errorString() + u' '
            + QString::fromLocal8Bit(server.readAllStandardError());
    return {};
}

void removeXServerSocket(const QString& display)
{
    bool number = false;
    // Only ":N" is handled: ":7" removes /tmp/.X11-unix/X7, and anything else is ignored.
    const int n = display.mid(1).toInt(&number);
    if (display.startsWith(u':') && number)
        QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
}

bool PrivateXServer::installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

PrivateXServer::PrivateXServer(const QStringList& args) : m_server(std::make_unique<QProcess>())
{
    endWithThisProcess(*m_server);
    m_display = startPrivateXServer(*m_server, args, kWaitMs, &m_why);
}

PrivateXServer::~PrivateXServer()
{
    // SIGTERM first, then SIGKILL after 5 seconds without an end.
    if (m_server->state() == QProcess::NotRunning)
        return;
    m_server->terminate();
    if (!m_server->waitForFinished(5000))
        m_server->kill();
    m_server->waitForFinished(kWaitMs);
}

void PrivateXServer::crash()
{
    // The socket is removed first, then SIGKILL is sent, which the server cannot catch.
    removeXServerSocket(m_display);
    m_server->kill();
    m_server->waitForFinished(kWaitMs);
}

bool waitFor(const std::function<bool()>& condition, int ms) { return QTest::qWaitFor(condition, ms); }

void spin(int ms)
{
    // Events are processed for the whole time even when none are pending, unlike waitFor, which
    // returns once the condition holds.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

} // namespace testsupport

std::string testsupport::caseName(const std::string& readable)
{
    std::string name;
    // Only letters, digits and underscores are kept, and every other character becomes '_'. A
    // leading '-' becomes "Minus", so "-1" gives "Minus1" while "a b" gives "a_b". An empty input
    // gives "Empty".
    for (std::size_t i = 0; i < readable.size(); ++i) {
        const char c = readable[i];
        if (i == 0 && c == '-')
            name += "Minus";
        else
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name.empty() ? std::string("Empty") : name;
}
