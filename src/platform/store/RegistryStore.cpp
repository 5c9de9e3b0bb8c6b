#include "platform/store/RegistryStore.h"

#include "platform/Autostart.h"
#include "platform/EnvExpand.h"
#include "platform/store/SettingsFile.h"
#include "platform/store/StoreWaits.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <memory>

// The registry on top of the settings file: handles, keys and values, each read a statement of the
// file and each change one transaction of it.

namespace platform::reg {

namespace {

// The four hives are the rows 1 to 4 of `keys`, in the order of their handles.
constexpr int64_t FirstHiveId = 1;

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

// What a lookup of one value through the values' index (Stmt::ReadValue) found: that value's row,
// none, or a row the index leads to that holds another value, or no row at all (damage that gave one
// row the id of another). Such a row's value is never handed out as the one asked for: a read takes
// it for damage, has the file checked whole and set aside, and is made again in the fresh file. A
// change makes sure of its own rows (below).
enum class Lookup { Found, Missing, Damaged };
Lookup lookUpValue(Query& q, int64_t key, const QString& folded)
{
    if (!q.bind(1, key).bind(2, folded).row())
        return Lookup::Missing;
    return q.integer(2) == key && q.text(3) == folded ? Lookup::Found : Lookup::Damaged;
}

void noteRowOfAnotherValue(SettingsFile& db)
{
    qCWarning(lcStore, "Settings database %s: a row its index leads to holds another value", qPrintable(db.path()));
    db.noteDamage();
}

// Runs to its end a change of value rows made through an index, which returns the key (and name) of
// every row it changed: a row of another key or name is damage, and the change fails, to be rolled
// back with its transaction and made again in the fresh file.
int stepChangeOfNamedRows(SettingsFile& db, Query& q, int64_t key, const QString* folded)
{
    int rc = SQLITE_OK;
    bool other = false;
    while ((rc = q.step()) == SQLITE_ROW)
        other = other || q.integer(0) != key || (folded && q.text(1) != *folded);
    if (rc != SQLITE_DONE || !other)
        return rc;
    noteRowOfAnotherValue(db);
    return SQLITE_CORRUPT;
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

} // namespace

RegistryStore& RegistryStore::instance()
{
    static RegistryStore store;
    return store;
}

RegistryStore::RegistryStore() : m_followsEnvironment(true) { reload(); }

RegistryStore::RegistryStore(const QString& folder) : m_folder(folder) { reload(); }

RegistryStore::~RegistryStore() = default;

void RegistryStore::reload()
{
    m_open.clear();
    if (m_followsEnvironment)
        m_folder = xdgConfigHome() + QStringLiteral("/talvira");
    m_db = std::make_unique<SettingsFile>(databasePath());
    m_db->setReplaceSetAside([this] { return replaceFileSetAsideByRead(); });
}

QString RegistryStore::folder() const { return m_folder; }

QString RegistryStore::databasePath() const { return m_folder + u'/' + databaseFileName(); }

QString RegistryStore::databaseFileName() { return QStringLiteral("registry.db"); }

// The notices belong to the file; every store of the process shares them.
QString RegistryStore::takeSetAsideCopy(bool* takenOver) { return SettingsFile::takeSetAsideCopy(takenOver); }

void RegistryStore::setAsideCopySeen(const QString& aside) { SettingsFile::setAsideCopySeen(aside); }

QString RegistryStore::takeKeptUnreadFile() { return SettingsFile::takeKeptUnreadFile(); }

QString RegistryStore::takeUnkeptFolder(int* reason, bool* noInode, bool* readValues, QString* file)
{
    return SettingsFile::takeUnkeptFolder(reason, noInode, readValues, file);
}

void RegistryStore::setAsideStepHook(void (*hook)(const QString& to)) { SettingsFile::setAsideStepHook(hook); }

RegistryStore::ReadScope::ReadScope(RegistryStore& store) : m_store(store)
{
    m_open = m_store.m_db->readable() && m_store.m_db->beginRead();
}

RegistryStore::ReadScope::~ReadScope()
{
    if (m_open)
        m_store.m_db->endRead();
}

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
    QStringList folded;
    for (const QString& name : path)
        folded << fold(name);
    return keyAtPath(hive, path, folded, create, id);
}

long RegistryStore::keyAtPath(int64_t hive, const QStringList& names, const QStringList& folded, bool create, int64_t* id)
{
    int64_t found = hive;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        {
            Query q = m_db->query(Stmt::ChildKey);
            if (q.bind(1, found).bind(2, folded[i]).row()) {
                found = q.integer(0);
                continue;
            }
        }
        if (!create) {
            *id = 0;
            return ERROR_SUCCESS;
        }
        Query insert = m_db->query(Stmt::InsertKey);
        const int rc = insert.bind(1, found).bind(2, names[i]).bind(3, folded[i]).bind(4, int64_t(i + 1)).step();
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
    // The key is looked up as a read, which may run twice; the handle is made once, for the key the
    // last run found.
    int64_t id = 0;
    if (const long rc = read([&] { return findKey(parent, subKey, &id); }))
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
    m_db->followLiveFile();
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
    const auto open = m_open.constFind(parent);
    // A key opened in a file set aside since, that the fresh file does not hold: the change makes it
    // again there, as any change through it does.
    const bool openInFileSetAside = found == ERROR_KEY_DELETED && open != m_open.constEnd() && open->generation != m_db->generation();
    if (found != ERROR_FILE_NOT_FOUND && !openInFileSetAside)
        return found;
    if (!isHive(parent) && open == m_open.constEnd())
        return ERROR_INVALID_HANDLE;

    bool made = false;
    const long ended = change([&] {
        made = false;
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
        return failure;
    });
    if (ended)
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

template <typename Body>
long RegistryStore::read(Body body)
{
    const long result = body();
    // A damaged page the read met may have left values it could not reach that the copy still
    // gives: answering "missing" would have the caller write its defaults over them.
    return m_db->recheckAfterDamage() ? body() : result;
}

template <typename Body>
long RegistryStore::change(Body body)
{
    for (int attempt = 0;; ++attempt) {
        int rc = m_db->begin();
        if (rc == SQLITE_OK)
            rc = takeOverSetAsideCopy();
        const long result = endChange(rc == SQLITE_OK ? body() : changeFailed(rc));
        if (result == ERROR_SUCCESS)
            return result;
        // The disk refused a step of the change: it is made again in the copy the run now keeps in
        // memory, which happens once in a run.
        if (m_db->takeMovedToMemory())
            continue;
        if (attempt > 0 || !m_db->foundDamage())
            return result;
    }
}

bool RegistryStore::replaceFileSetAsideByRead()
{
    if (!m_db->hasCopyToTakeOver() || keptValues().isEmpty())
        return false;
    // A change of nothing: it takes over first, as every change does, and goes the way of any change
    // the disk refuses (the take-over is then made in the copy the run keeps in memory).
    return change([] { return long(ERROR_SUCCESS); }) == ERROR_SUCCESS && m_db->isReady();
}

long RegistryStore::endChange(long result)
{
    // Every change ends here.
    if (result != ERROR_SUCCESS) {
        m_db->abandon();
        return result;
    }
    if (const int rc = m_db->commit())
        return changeFailed(rc);
    return ERROR_SUCCESS;
}

long RegistryStore::deleteKey(HKEY parent, const QString& subKey)
{
    m_db->followLiveFile();
    int64_t id = 0;
    if (const long rc = findKey(parent, subKey, &id))
        return rc;
    if (isHiveId(id))
        return ERROR_ACCESS_DENIED;
    const bool runKey = isRunKey(id);
    const uint64_t generation = m_db->generation();
    const long ended = change([&] {
        long result = ERROR_SUCCESS;
        if (m_db->generation() != generation) {
            // The file the key was found in was set aside on the way: the key is the one at its path
            // in the fresh file, which holds what was taken over from the old one, if anything.
            int64_t hive = 0;
            QStringList path;
            QStringList parts;
            splitPath(subKey, &parts);
            id = 0;
            if (pathOf(parent, parts, &hive, &path))
                result = keyAtPath(hive, path, false, &id);
            if (result == ERROR_SUCCESS && !id)
                return long(ERROR_FILE_NOT_FOUND);
        }
        if (result != ERROR_SUCCESS)
            return result;
        Query exists = m_db->query(Stmt::KeyExists);
        Query children = m_db->query(Stmt::HasChildren);
        if (!exists.bind(1, id).row())
            return long(ERROR_FILE_NOT_FOUND);
        if (children.bind(1, id).row())
            return long(ERROR_ACCESS_DENIED);
        Query values = m_db->query(Stmt::DeleteKeyValues);
        int rc = stepChangeOfNamedRows(*m_db, values.bind(1, id), id, nullptr);
        if (rc == SQLITE_DONE) {
            Query key = m_db->query(Stmt::DeleteKeyRow);
            rc = key.bind(1, id).step();
        }
        return rc == SQLITE_DONE ? long(ERROR_SUCCESS) : changeFailed(rc);
    });
    if (ended)
        return ended;
    if (runKey)
        removeAutostartEntry(autostartMirror().name);
    return ERROR_SUCCESS;
}

long RegistryStore::deleteValue(HKEY key, const QString& name)
{
    m_db->followLiveFile();
    int64_t id = 0;
    if (const long rc = resolve(key, KEY_SET_VALUE, &id))
        return rc;
    if (!m_db->readable())
        return orDeleted(id, ERROR_FILE_NOT_FOUND);
    const QString folded = fold(name);
    {
        // A row that is not the value's goes on to the change, which meets the damage itself.
        Query q = m_db->query(Stmt::ReadValue);
        if (lookUpValue(q, id, folded) == Lookup::Missing)
            return orDeleted(id, ERROR_FILE_NOT_FOUND);
    }
    const long ended = change([&] {
        long result = keyInChange(key, false, &id);
        if (result == ERROR_SUCCESS) {
            Query del = m_db->query(Stmt::DeleteValue);
            const int rc = stepChangeOfNamedRows(*m_db, del.bind(1, id).bind(2, folded), id, &folded);
            if (rc != SQLITE_DONE)
                result = changeFailed(rc);
            else if (m_db->changes() == 0)
                result = ERROR_FILE_NOT_FOUND;
        }
        return result;
    });
    if (ended)
        return ended;
    mirrorRunValue(id, name);
    return ERROR_SUCCESS;
}

long RegistryStore::enumKey(HKEY key, uint32_t index, QString* name, uint32_t bufferChars)
{
    return read([&]() -> long {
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
    });
}

long RegistryStore::queryInfoKey(HKEY key, KeyInfo* info)
{
    return read([&]() -> long {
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
    });
}

long RegistryStore::enumValue(HKEY key, uint32_t index, QString* name, uint32_t* nameChars, uint32_t* type, void* data,
    uint32_t* size)
{
    // The buffers' sizes as the caller gave them, for every run of the read.
    const uint32_t nameBuffer = nameChars ? *nameChars : 0;
    const uint32_t dataBuffer = size ? *size : 0;
    return read([&]() -> long {
        int64_t id = 0;
        if (const long rc = resolve(key, KEY_QUERY_VALUE, &id))
            return rc;
        if (!nameChars)
            return ERROR_INVALID_PARAMETER;
        *nameChars = nameBuffer;
        if (size)
            *size = dataBuffer;
        if (!m_db->readable())
            return orDeleted(id, ERROR_NO_MORE_ITEMS);
        // Values keep the order in which they were first stored.
        Query q = m_db->query(Stmt::NthValue);
        if (!q.bind(1, id).bind(2, int64_t(index)).row())
            return orDeleted(id, ERROR_NO_MORE_ITEMS);
        if (q.integer(3) != id) {
            noteRowOfAnotherValue(*m_db);
            return ERROR_REGISTRY_IO_FAILED;
        }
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
    });
}

long RegistryStore::queryValue(HKEY key, const QString& name, uint32_t* type, void* data, uint32_t* size)
{
    QByteArray stored;
    if (const long rc = readValue(key, name, type, &stored))
        return rc;
    return copyData(stored, data, size);
}

long RegistryStore::readValue(HKEY key, const QString& name, uint32_t* type, QByteArray* data)
{
    return read([&]() -> long {
        int64_t id = 0;
        if (const long rc = resolve(key, KEY_QUERY_VALUE, &id))
            return rc;
        if (!m_db->readable())
            return orDeleted(id, ERROR_FILE_NOT_FOUND);
        Query q = m_db->query(Stmt::ReadValue);
        switch (lookUpValue(q, id, fold(name))) {
        case Lookup::Found:
            break;
        case Lookup::Missing:
            return orDeleted(id, ERROR_FILE_NOT_FOUND);
        case Lookup::Damaged:
            noteRowOfAnotherValue(*m_db);
            return ERROR_REGISTRY_IO_FAILED;
        }
        if (type)
            *type = uint32_t(q.integer(0));
        if (data)
            *data = q.blob(1);
        return ERROR_SUCCESS;
    });
}

long RegistryStore::setValue(HKEY key, const QString& name, uint32_t type, const QByteArray& data)
{
    m_db->followLiveFile();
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
        same = lookUpValue(q, id, folded) == Lookup::Found && uint32_t(q.integer(0)) == type && q.blob(1) == data;
    }
    if (!same) {
        const long ended = change([&] {
            long result = keyInChange(key, true, &id);
            if (result == ERROR_SUCCESS) {
                Query exists = m_db->query(Stmt::KeyExists);
                if (!exists.bind(1, id).row())
                    result = ERROR_KEY_DELETED;
            }
            if (result == ERROR_SUCCESS) {
                Query upsert = m_db->query(Stmt::UpsertValue);
                const int rc = stepChangeOfNamedRows(*m_db,
                    upsert.bind(1, id).bind(2, name).bind(3, folded).bind(4, int64_t(type)).bindBlob(5, data), id, &folded);
                if (rc != SQLITE_DONE)
                    result = changeFailed(rc);
            }
            return result;
        });
        if (ended)
            return ended;
    }
    mirrorRunValue(id, name);
    return ERROR_SUCCESS;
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

namespace {

// A key named by the program itself, by its hive and its keys' folded names, as stored rows are
// found; `names` keeps them as the program gives them.
bool foldedKeyPath(HKEY hive, const QString& keyPath, QStringList* parts, QStringList* names = nullptr)
{
    if (!isHive(hive) || !splitPath(keyPath, parts))
        return false;
    if (names)
        *names = *parts;
    for (QString& part : *parts)
        part = fold(part);
    return true;
}

} // namespace

void RegistryStore::mirrorAsAutostart(HKEY hive, const QString& keyPath, const QString& valueName)
{
    QStringList parts;
    QStringList names;
    if (valueName.isEmpty() || !foldedKeyPath(hive, keyPath, &parts, &names))
        return;
    autostartMirror() = AutostartMirror{hiveId(hive), parts, valueName};
    keepThroughSetAside({hiveId(hive), parts, fold(valueName), names});
}

void RegistryStore::carryThroughSetAside(HKEY hive, const QString& keyPath)
{
    QStringList parts;
    QStringList names;
    if (foldedKeyPath(hive, keyPath, &parts, &names))
        keepThroughSetAside({hiveId(hive), parts, QString(), names});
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
    const Lookup found = lookUpValue(q, key, fold(name));
    // The entry stays as it is until the damaged file is set aside.
    if (found == Lookup::Damaged)
        return;
    if (found == Lookup::Found) {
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
