#include "platform/RegistryStore.h"

#include "platform/Autostart.h"
#include "platform/EnvExpand.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QtDebug>
#include <cstring>
#include <sqlite3.h>
#include <unordered_map>

namespace platform::reg {

namespace {

// Marks the database as the program's own ("Talv") and gives the layout's version.
constexpr int ApplicationId = 0x54616C76;
constexpr int SchemaVersion = 1;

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

QString asideName(const QString& path)
{
    const QString base = path + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

// The session's autostart entry follows the program's own value under the machine's Run key,
// which is where the program registers itself to start with the session.
const QStringList& runKeyPath()
{
    static const QStringList path = {QStringLiteral("software"), QStringLiteral("microsoft"), QStringLiteral("windows"),
        QStringLiteral("currentversion"), QStringLiteral("run")};
    return path;
}
const QString RunValueName = QStringLiteral("Talvira");

// One prepared statement in use: bound on the way in, reset when it goes out of scope.
class Query {
public:
    explicit Query(sqlite3_stmt* stmt) : m_stmt(stmt) {}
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
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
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
};

} // namespace

// The connection to the database file, opened at the first call that needs it. Reads of a store
// whose file does not exist yet find nothing and create nothing; the first change makes the file.
class RegistryStore::Db {
public:
    explicit Db(QString path) : m_path(std::move(path)) {}
    ~Db() { close(); }

    const QString& path() const { return m_path; }

    // Ready to read: the file exists and holds the program's tables.
    bool readable()
    {
        if (m_state == State::Ready)
            return true;
        if (m_state == State::Closed && !open(false))
            return false;
        // An empty database gets its tables from the first change of whichever copy makes it.
        if (m_state == State::Empty && hasTables())
            m_state = State::Ready;
        return m_state == State::Ready;
    }

    // Starts the one transaction of a change, taking the write lock at once so that two copies
    // queue for it (up to the busy timeout) instead of failing halfway.
    int begin()
    {
        // A database that could only be read is tried anew: the disk may have room again.
        if (m_readOnly)
            close();
        if (m_state == State::Closed) {
            if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
                return SQLITE_CANTOPEN;
            if (!open(true))
                return m_lastError;
            if (m_readOnly)
                return m_lastError;
        }
        int rc = exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK)
            return rc;
        if (m_state == State::Empty) {
            if (!hasTables()) {
                rc = exec(Schema);
                if (rc != SQLITE_OK) {
                    rollback();
                    return rc;
                }
            }
            m_state = State::Ready;
        }
        return SQLITE_OK;
    }
    bool beginRead()
    {
        if (!m_db || !sqlite3_get_autocommit(m_db))
            return false;
        Query q = query("BEGIN");
        return q.step() == SQLITE_DONE;
    }
    void endRead()
    {
        Query q = query("COMMIT");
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

    Query query(const char* sql)
    {
        if (!m_db)
            return Query(nullptr);
        auto& stmt = m_statements[sql];
        if (!stmt && sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        return Query(stmt);
    }
    int changes() const { return m_db ? sqlite3_changes(m_db) : 0; }
    int64_t lastId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

    void close()
    {
        for (auto& [sql, stmt] : m_statements)
            sqlite3_finalize(stmt);
        m_statements.clear();
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_state = State::Closed;
    }

private:
    enum class State { Closed, Empty, Ready };

    int exec(const char* sql) { return m_db ? sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) : SQLITE_MISUSE; }

    bool hasTables()
    {
        Query q = query("SELECT count(*) FROM sqlite_schema");
        return q.row() && q.integer(0) > 0;
    }

    // Opens the file; `create` makes it when missing. A file that is there but is no database of
    // the program's, or fails its integrity check, is set aside and a fresh one takes its place.
    // A database that can be read but not written to (a full disk, a folder the user may not
    // write) is still read, as it stood when last closed; every change then reports the failure.
    bool open(bool create)
    {
        m_readOnly = false;
        const QFileInfo info(m_path);
        if (!info.exists() && !info.isSymLink()) {
            if (!create) {
                m_lastError = SQLITE_CANTOPEN;
                return false;
            }
        } else if (!info.isFile()) {
            setAside();
            if (!create)
                return false;
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int rc = connect(create || attempt > 0, false);
            if (rc == SQLITE_OK)
                return true;
            m_lastError = rc;
            const int primary = rc & 0xFF;
            if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
                setAside();
                if (!create)
                    return false;
                continue;
            }
            if (QFileInfo(m_path).isFile() && connect(false, true) == SQLITE_OK) {
                m_readOnly = true;
                return true;
            }
            return false;
        }
        return false;
    }

    int connect(bool create, bool snapshot)
    {
        close();
        QByteArray name = QFile::encodeName(m_path);
        int flags = SQLITE_OPEN_NOMUTEX;
        if (snapshot) {
            name = QUrl::fromLocalFile(m_path).toEncoded() + "?immutable=1";
            flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        } else {
            flags |= SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        }
        int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(m_db, 1);
            sqlite3_busy_timeout(m_db, BusyTimeoutMs);
            rc = validate(snapshot);
        }
        if (rc != SQLITE_OK) {
            close();
            return rc;
        }
        return SQLITE_OK;
    }

    int scalar(const char* sql, int64_t* value)
    {
        Query q = query(sql);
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
    int validate(bool snapshot)
    {
        int rc = exec("BEGIN");
        if (rc != SQLITE_OK)
            return rc;
        rc = checkContent();
        exec(rc == SQLITE_OK ? "COMMIT" : "ROLLBACK");
        if (rc != SQLITE_OK)
            return rc;
        if (snapshot)
            return m_state == State::Ready ? SQLITE_OK : SQLITE_CANTOPEN;
        return setJournal();
    }

    int checkContent()
    {
        int64_t app = 0;
        int64_t tables = 0;
        int64_t version = 0;
        int rc = scalar("PRAGMA application_id", &app);
        if (rc == SQLITE_OK)
            rc = scalar("SELECT count(*) FROM sqlite_schema", &tables);
        if (rc != SQLITE_OK)
            return rc;
        if (app == 0 && tables == 0) {
            m_state = State::Empty;
            return SQLITE_OK;
        }
        rc = scalar("PRAGMA user_version", &version);
        if (rc != SQLITE_OK)
            return rc;
        if (app != ApplicationId || version != SchemaVersion)
            return SQLITE_NOTADB;
        {
            Query check = query("PRAGMA integrity_check(1)");
            rc = check.step();
            if (rc != SQLITE_ROW)
                return sqlite3_extended_errcode(m_db);
            if (check.text(0) != QLatin1String("ok"))
                return SQLITE_CORRUPT;
        }
        int64_t hives = 0;
        rc = scalar("SELECT count(*) FROM keys WHERE id BETWEEN 1 AND 4 AND parent IS NULL AND depth = 0", &hives);
        if (rc != SQLITE_OK)
            return (rc & 0xFF) == SQLITE_ERROR ? SQLITE_CORRUPT : rc;
        if (hives != 4)
            return SQLITE_CORRUPT;
        {
            Query values = query("SELECT id, key, name, folded, type, data FROM vals WHERE 0");
            if (values.step() != SQLITE_DONE)
                return SQLITE_CORRUPT;
        }
        m_state = State::Ready;
        return SQLITE_OK;
    }

    // The write-ahead log lets a change commit without waiting for the disk; the mode is kept in
    // the file, so this writes only the first time. Two copies switching a new file at once would
    // each wait for the other, so SQLite turns one of them away without waiting at all: that one
    // tries again until the busy timeout, as any other wait for the file does.
    int setJournal()
    {
        const QDeadlineTimer deadline(BusyTimeoutMs);
        int rc = exec("PRAGMA journal_mode=WAL");
        while ((rc & 0xFF) == SQLITE_BUSY && !deadline.hasExpired()) {
            QThread::msleep(2);
            rc = exec("PRAGMA journal_mode=WAL");
        }
        return rc != SQLITE_OK ? rc : exec("PRAGMA synchronous=NORMAL");
    }

    // A damaged database must not stop the program: keep it (with its log) for inspection.
    void setAside()
    {
        close();
        const QString aside = asideName(m_path);
        if (!QDir().rename(m_path, aside)) {
            qWarning("Settings database %s could not be read and could not be moved aside", qPrintable(m_path));
            return;
        }
        qWarning("Settings database %s could not be read; moved to %s", qPrintable(m_path), qPrintable(aside));
        const QString wal = m_path + QStringLiteral("-wal");
        if (QFileInfo(wal).size() > 0)
            QDir().rename(wal, aside + QStringLiteral("-wal"));
        else
            QFile::remove(wal);
        QFile::remove(m_path + QStringLiteral("-shm"));
    }

    QString m_path;
    sqlite3* m_db = nullptr;
    State m_state = State::Closed;
    int m_lastError = SQLITE_OK;
    bool m_readOnly = false;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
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

HKEY RegistryStore::newHandle(int64_t id, uint32_t access)
{
    const HKEY handle = m_nextHandle;
    m_nextHandle += 4;
    m_open.insert(handle, OpenKey{id, access});
    return handle;
}

long RegistryStore::resolve(HKEY key, uint32_t need, int64_t* id)
{
    if (isHive(key)) {
        *id = hiveId(key);
        return ERROR_SUCCESS;
    }
    const auto it = m_open.constFind(key);
    if (it == m_open.constEnd())
        return ERROR_INVALID_HANDLE;
    if ((it->access & need) != need)
        return ERROR_ACCESS_DENIED;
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
    Query q = m_db->query("SELECT 1 FROM keys WHERE id = ?");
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
        Query q = m_db->query("SELECT id FROM keys WHERE parent = ? AND folded = ?");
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
    *result = newHandle(id, access);
    return ERROR_SUCCESS;
}

long RegistryStore::createKey(HKEY parent, const QString& subKey, uint32_t access, HKEY* result, bool* created)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    QStringList parts;
    if (!splitPath(subKey, &parts))
        return ERROR_INVALID_PARAMETER;
    // An existing key is only opened: nothing is written.
    int64_t id = 0;
    const long found = findKey(parent, subKey, &id);
    if (found == ERROR_SUCCESS) {
        *result = newHandle(id, access);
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
    long failure = ERROR_SUCCESS;
    bool made = false;
    id = isHive(parent) ? hiveId(parent) : open->id;
    int64_t depth = 0;
    {
        Query q = m_db->query("SELECT depth FROM keys WHERE id = ?");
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
            Query q = m_db->query("SELECT id FROM keys WHERE parent = ? AND folded = ?");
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
        Query insert = m_db->query("INSERT INTO keys(parent, name, folded, depth) VALUES (?, ?, ?, ?)");
        const int rc = insert.bind(1, id).bind(2, parts[i]).bind(3, folded).bind(4, depth + i + 1).step();
        if (rc != SQLITE_DONE) {
            failure = changeFailed(rc);
            break;
        }
        id = m_db->lastId();
        made = true;
    }
    if (failure == ERROR_SUCCESS) {
        if (const int rc = m_db->commit())
            failure = changeFailed(rc);
    } else {
        m_db->rollback();
    }
    if (failure != ERROR_SUCCESS)
        return failure;
    *result = newHandle(id, access);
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
    if (const int rc = m_db->begin())
        return changeFailed(rc);
    long result = ERROR_SUCCESS;
    {
        Query exists = m_db->query("SELECT 1 FROM keys WHERE id = ?");
        Query children = m_db->query("SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
        if (!exists.bind(1, id).row())
            result = ERROR_FILE_NOT_FOUND;
        else if (children.bind(1, id).row())
            result = ERROR_ACCESS_DENIED;
    }
    if (result == ERROR_SUCCESS) {
        Query values = m_db->query("DELETE FROM vals WHERE key = ?");
        int rc = values.bind(1, id).step();
        if (rc == SQLITE_DONE) {
            Query key = m_db->query("DELETE FROM keys WHERE id = ?");
            rc = key.bind(1, id).step();
        }
        if (rc != SQLITE_DONE)
            result = changeFailed(rc);
    }
    if (const long ended = endChange(result))
        return ended;
    if (runKey)
        removeAutostartEntry(RunValueName);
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
        Query q = m_db->query("SELECT 1 FROM vals WHERE key = ? AND folded = ?");
        if (!q.bind(1, id).bind(2, fold(name)).row())
            return orDeleted(id, ERROR_FILE_NOT_FOUND);
    }
    if (const int rc = m_db->begin())
        return changeFailed(rc);
    Query del = m_db->query("DELETE FROM vals WHERE key = ? AND folded = ?");
    const int rc = del.bind(1, id).bind(2, fold(name)).step();
    const bool gone = rc == SQLITE_DONE && m_db->changes() > 0;
    if (rc != SQLITE_DONE || !gone) {
        m_db->rollback();
        return rc != SQLITE_DONE ? changeFailed(rc) : ERROR_FILE_NOT_FOUND;
    }
    if (const int c = m_db->commit())
        return changeFailed(c);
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
    Query q = m_db->query("SELECT name FROM keys WHERE parent = ? ORDER BY folded LIMIT 1 OFFSET ?");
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
    Query keys = m_db->query("SELECT name FROM keys WHERE parent = ?");
    keys.bind(1, id);
    while (keys.row()) {
        ++info->subKeys;
        info->maxSubKeyLen = std::max(info->maxSubKeyLen, uint32_t(keys.text(0).size()));
    }
    Query values = m_db->query("SELECT name, length(data) FROM vals WHERE key = ?");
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
    Query q = m_db->query("SELECT name, type, data FROM vals WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?");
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
    Query q = m_db->query("SELECT type, data FROM vals WHERE key = ? AND folded = ?");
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
    Query q = m_db->query("SELECT type, data FROM vals WHERE key = ? AND folded = ?");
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
        Query q = m_db->query("SELECT type, data FROM vals WHERE key = ? AND folded = ?");
        same = q.bind(1, id).bind(2, folded).row() && uint32_t(q.integer(0)) == type && q.blob(1) == data;
    }
    if (!same) {
        if (const int rc = m_db->begin())
            return changeFailed(rc);
        long result = ERROR_SUCCESS;
        {
            Query exists = m_db->query("SELECT 1 FROM keys WHERE id = ?");
            if (!exists.bind(1, id).row())
                result = ERROR_KEY_DELETED;
        }
        if (result == ERROR_SUCCESS) {
            // An existing value keeps the case of its name and its place in the order.
            Query upsert = m_db->query("INSERT INTO vals(key, name, folded, type, data) VALUES (?, ?, ?, ?, ?) "
                                       "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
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

bool RegistryStore::isRunKey(int64_t id)
{
    // The Run key stands five keys below the machine's hive; the walk up goes no further than that,
    // whatever a stored file holds.
    QStringList path;
    for (int step = 0; step <= runKeyPath().size(); ++step) {
        if (isHiveId(id))
            return id == hiveId(HKEY_LOCAL_MACHINE) && path == runKeyPath();
        Query q = m_db->query("SELECT parent, folded FROM keys WHERE id = ?");
        if (!q.bind(1, id).row())
            return false;
        path.prepend(q.text(1));
        id = q.integer(0);
    }
    return false;
}

void RegistryStore::mirrorRunValue(int64_t key, const QString& valueName)
{
    if (valueName.compare(RunValueName, Qt::CaseInsensitive) != 0 || !m_db->readable())
        return;
    if (!isRunKey(key))
        return;
    Query q = m_db->query("SELECT type, data FROM vals WHERE key = ? AND folded = ?");
    if (q.bind(1, key).bind(2, fold(RunValueName)).row()) {
        const uint32_t type = uint32_t(q.integer(0));
        QString program = decodeString(q.blob(1));
        if (type == REG_EXPAND_SZ)
            program = expandEnvironmentStrings(program);
        if ((type == REG_SZ || type == REG_EXPAND_SZ) && !program.isEmpty()) {
            writeAutostartEntry(RunValueName, program);
            return;
        }
    }
    removeAutostartEntry(RunValueName);
}

} // namespace platform::reg
