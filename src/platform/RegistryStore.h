#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>

// A registry of the Windows kind kept in files of the user's configuration folder: four hives of
// keys and typed values, reached through handles as the registry functions reach them. Key and
// value names compare without regard to case and keep the case they were created with. Every
// change is written to its hive's file at once, atomically; a change that cannot be written is
// undone and reported, so memory and file never disagree.
namespace platform::reg {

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
    ERROR_KEY_DELETED = 1018,
};

// Longest name of a single key (one part of a path) and of a value, in characters.
constexpr int MaxKeyNameLength = 255;
constexpr int MaxValueNameLength = 16383;

struct KeyInfo {
    uint32_t subKeys = 0;
    uint32_t maxSubKeyLen = 0;
    uint32_t values = 0;
    uint32_t maxValueNameLen = 0;
    uint32_t maxValueLen = 0;
};

struct KeyNode;

class RegistryStore {
public:
    static RegistryStore& instance();

    // Forgets everything held in memory, closes every open handle and reads the hive files
    // again from the configuration folder as it stands now ($XDG_CONFIG_HOME/talvira or
    // ~/.config/talvira).
    void reload();

    QString folder() const;
    // The file a predefined hive is kept in; empty for any other handle.
    QString hiveFilePath(HKEY hive) const;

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

    ~RegistryStore();

private:
    RegistryStore();
    struct Hive;
    struct OpenKey {
        std::shared_ptr<KeyNode> node;
        uint32_t access = 0;
    };

    long resolve(HKEY key, uint32_t need, std::shared_ptr<KeyNode>* node);
    // The existing key at the path below an open key.
    long findKey(HKEY parent, const QString& subKey, std::shared_ptr<KeyNode>* node);
    Hive* hiveOf(HKEY predefined);
    Hive* hiveOf(const KeyNode& node);
    bool save(Hive& hive);
    void afterChange(const KeyNode& node, const QString& valueName);

    std::unique_ptr<Hive> m_hives[4];
    QHash<HKEY, OpenKey> m_open;
    HKEY m_nextHandle = 0x1000;
    QString m_folder;
};

// Texts of string values are kept as UTF-8 with a terminating zero.
QByteArray encodeString(const QString& text);
// The text of string data: everything before the first zero byte.
QString decodeString(const QByteArray& data);

} // namespace platform::reg
