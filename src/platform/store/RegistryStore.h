#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// A registry of the Windows kind kept in one SQLite database of the user's configuration folder:
// four hives of keys and typed values, reached through handles as the registry functions reach
// them. Key and value names compare without regard to case and keep the case they were created
// with. The database is the only copy: every change is one transaction, every read asks the
// database, so several running copies of the program see each other's changes and none of them
// overwrites a value it did not touch. A change that cannot be committed is reported and leaves
// the previous state in place.
namespace platform::reg {

// The database file beneath the registry (SettingsFile.h): opened, checked and set aside there;
// what a fresh file takes over from a copy is the registry's (RegistryTakeOver.cpp).
class SettingsFile;

using HKEY = uint32_t;

// The predefined hives; every other handle is an open key.
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

// Value types by the registry's own numbers; any other number is kept as raw bytes.
enum ValueKind : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_DWORD_BIG_ENDIAN = 5,
    REG_LINK = 6,
    REG_MULTI_SZ = 7,
};

// Access rights of an open key.
enum Access : uint32_t {
    KEY_QUERY_VALUE = 0x1,
    KEY_SET_VALUE = 0x2,
    KEY_CREATE_SUB_KEY = 0x4,
    KEY_ENUMERATE_SUB_KEYS = 0x8,
    KEY_NOTIFY = 0x10,
    KEY_CREATE_LINK = 0x20,
    KEY_ALL_SPECIFIC = 0x3F,
};

// Results, with the registry's numbers.
enum Result : long {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_REGISTRY_IO_FAILED = 1016,
    ERROR_KEY_DELETED = 1018,
};

// Longest name of a single key (one part of a path) and of a value, in characters, and the
// deepest a key may stand below its hive.
constexpr int MaxKeyNameLength = 255;
constexpr int MaxValueNameLength = 16383;
constexpr int MaxKeyDepth = 512;

struct KeyInfo {
    uint32_t subKeys = 0;
    uint32_t maxSubKeyLen = 0;
    uint32_t values = 0;
    uint32_t maxValueNameLen = 0;
    uint32_t maxValueLen = 0;
};

class RegistryStore {
public:
    // The program's store, in the configuration folder ($XDG_CONFIG_HOME/talvira or
    // ~/.config/talvira).
    static RegistryStore& instance();
    // Another store on the database of `folder` (as a second running copy of the program has it).
    explicit RegistryStore(const QString& folder);

    // Closes the database and every open handle; the program's store also looks up the
    // configuration folder again. The database is opened anew at the next call.
    void reload();

    QString folder() const;
    // The database file: all four hives.
    QString databasePath() const;
    static QString databaseFileName();

    // Opens the key, creating it and every missing key on its path. An empty subKey opens the
    // parent itself. `created` tells whether the last key of the path was new.
    long createKey(HKEY parent, const QString& subKey, uint32_t access, HKEY* result, bool* created = nullptr);
    long openKey(HKEY parent, const QString& subKey, uint32_t access, HKEY* result);
    long closeKey(HKEY key);
    // Deletes a key with its values; a key that has subkeys, and a hive, cannot be deleted.
    long deleteKey(HKEY parent, const QString& subKey);
    long deleteValue(HKEY key, const QString& name);

    // The name of the index-th subkey (in the order of their names). bufferChars counts the
    // terminating zero as the registry functions do: a name of bufferChars characters or more
    // gives ERROR_MORE_DATA.
    long enumKey(HKEY key, uint32_t index, QString* name, uint32_t bufferChars = MaxKeyNameLength + 1);
    long queryInfoKey(HKEY key, KeyInfo* info);
    // The index-th value (in the order of their creation). *nameChars is the buffer's size on
    // the way in (terminating zero included) and the name's length on the way out; the data
    // follows the rules of queryValue when `data` is given.
    long enumValue(HKEY key, uint32_t index, QString* name, uint32_t* nameChars, uint32_t* type = nullptr,
        void* data = nullptr, uint32_t* size = nullptr);
    // The registry's query: with data == nullptr only the type and size are told; with a buffer
    // of *size bytes that is too small the result is ERROR_MORE_DATA, the buffer is left alone
    // and *size tells the size needed.
    long queryValue(HKEY key, const QString& name, uint32_t* type, void* data, uint32_t* size);
    // The same, into a byte array.
    long readValue(HKEY key, const QString& name, uint32_t* type, QByteArray* data);
    long setValue(HKEY key, const QString& name, uint32_t type, const QByteArray& data);

    // The copy a database that failed its check was moved to, when one was moved since the last
    // call (by any store of the process); empty otherwise. The program tells the user once.
    // It is told again at every start until the program says the user has seen it. `takenOver`:
    // the fresh file has taken over values from the copy, so the program does not run on its
    // defaults alone.
    static QString takeSetAsideCopy(bool* takenOver = nullptr);
    static void setAsideCopySeen(const QString& aside);
    // The database of a later layout that this build cannot read, when one was found since the last
    // call: it is kept as it is, and the store reads and writes nothing. The program tells the user once.
    static QString takeKeptUnreadFile();
    // The folder in which the settings could not be kept in this run (the disk refused a write of
    // them, or no file could be made or read there), when that was found since the last call, with
    // the system's error why in `reason`; empty otherwise. `noInode`: the disk has no inode left,
    // however much room. The store then works in memory, from the values it could read
    // (`readValues`) or on its defaults. `file`: the file of the database the user may not write,
    // when that is the reason; empty when the folder or the disk is. The program tells the user once.
    static QString takeUnkeptFolder(int* reason, bool* noInode = nullptr, bool* readValues = nullptr, QString* file = nullptr);
    // Test hook: `hook` runs before each move of a set-aside (the database, then its log files), with
    // the name the file is about to take; a test ends the process there as a kill would.
    static void setAsideStepHook(void (*hook)(const QString& to));

    // The value the session's autostart entry ($XDG_CONFIG_HOME/autostart/<value name>.desktop)
    // follows, in every store of the process: a string value named `valueName` (without regard to
    // case) in the key at `keyPath` below `hive`. Until it is named, no value is mirrored.
    static void mirrorAsAutostart(HKEY hive, const QString& keyPath, const QString& valueName);
    // The key whose values a fresh database, made in the place of one found damaged in the middle of
    // a run, takes over from the damaged one as far as they can still be read, in every store of the
    // process; the value the autostart entry follows is taken over as well.
    static void carryThroughSetAside(HKEY hive, const QString& keyPath);

    ~RegistryStore();

    // Holds one read of the database across the calls made while it lives, so that they see one
    // state of it and take its locks once. No change may be made while it lives.
    class ReadScope {
    public:
        explicit ReadScope(RegistryStore& store);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        RegistryStore& m_store;
        bool m_open = false;
    };

    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

private:
    RegistryStore();
    // An open key, known by its path as well as by its row: a damaged file set aside in the middle
    // of a run takes its rows with it, and the key is then looked up again in the fresh file.
    struct OpenKey {
        int64_t id = 0;
        uint32_t access = 0;
        int64_t hive = 0;
        QStringList path;        // below the hive, as named when opened
        uint64_t generation = 0; // of the file `id` was found in
    };

    // The key a handle stands for, when the handle is open with the access needed; 0 when the key
    // is not in the file that took the place of the one it was opened in.
    long resolve(HKEY key, uint32_t need, int64_t* id);
    // Inside a change: the key a handle stands for in the file the change goes into, made along its
    // path when that file is a fresh one that took the place of the handle's (`create`), else 0.
    long keyInChange(HKEY key, bool create, int64_t* id);
    // The key at `path` below the hive in the file as it is; 0 when a key of it is missing, unless
    // `create` (inside a change) makes the missing ones.
    long keyAtPath(int64_t hive, const QStringList& path, bool create, int64_t* id);
    // The same by folded names (`folded`), a key made taking its name from `names`.
    long keyAtPath(int64_t hive, const QStringList& names, const QStringList& folded, bool create, int64_t* id);
    // The hive and the path below it of a hive or an open key, with `more` after it.
    bool pathOf(HKEY key, const QStringList& more, int64_t* hive, QStringList* path) const;
    // `result`, or ERROR_KEY_DELETED when the key is gone from the database.
    long orDeleted(int64_t id, long result);
    // The existing key at the path below an open key.
    long findKey(HKEY parent, const QString& subKey, int64_t* id);
    HKEY newHandle(int64_t id, uint32_t access, int64_t hive, const QStringList& path);
    // Ends the transaction of a change: rolled back when `result` is a failure, committed
    // otherwise; the change's failure, a commit's failure, or ERROR_SUCCESS.
    long endChange(long result);
    // Runs the read `body`; one that finds the file damaged has it checked whole at once and, when
    // it is set aside, is made again in the fresh file, which holds what could be taken over. The
    // body may thus run twice: it makes nothing that would outlive its first run.
    template <typename Body>
    long read(Body body);
    // Runs `body` inside the transaction of one change and ends it. A change that finds the file
    // damaged is made once more: the file is then checked whole and set aside, and the change goes
    // into the fresh one.
    template <typename Body>
    long change(Body body);
    // What a fresh file made in the place of a damaged one takes over from it, in every store of the
    // process: the values of one key, found by its path below its hive (the row of the hive), all of
    // them or the one named. Names and paths are folded.
    struct KeptValues {
        int64_t hive = 0;
        QStringList path;
        QString name;
        // The keys' names as the program gives them, for a key whose row in the copy cannot be read.
        QStringList names;
        bool operator==(const KeptValues&) const = default;
    };
    static void keepThroughSetAside(const KeptValues& values);
    static QList<KeptValues>& keptValues();
    // Right after begin(): a fresh file made in the place of one this store's file set aside takes
    // over what can still be read of the values kept, committed on its own so that a change that
    // fails keeps them; SQLITE_OK, or why the change cannot go in.
    int takeOverSetAsideCopy();
    // The values kept, copied from the copy `aside` into the fresh file; how many, and how many of
    // them are `settings` (values of a key kept whole).
    int copyKeptValues(const QString& aside, int* settings);
    // After a read's open set the file aside: the fresh file, made now, takes over from the copy;
    // whether it is ready to read.
    bool replaceFileSetAsideByRead();
    bool isRunKey(int64_t id);
    // Keeps the session's autostart entry in step with the program's Run value.
    void mirrorRunValue(int64_t key, const QString& valueName);

    std::unique_ptr<SettingsFile> m_db;
    QHash<HKEY, OpenKey> m_open;
    HKEY m_nextHandle = 0x1000;
    QString m_folder;
    bool m_followsEnvironment = false;
};

// Texts of string values are kept as UTF-8 with a terminating zero.
QByteArray encodeString(const QString& text);
// The text of string data: everything before the first zero byte.
QString decodeString(const QByteArray& data);

} // namespace platform::reg
