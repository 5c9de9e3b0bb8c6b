#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <stdexcept>

// Typed access to the registry below one root key. Registry calls that fail are results (false,
// a count of 0, the type 0 or the caller's default); misuse and inner failures are thrown as
// CRegistryError.
class CRegistryError : public std::runtime_error {
public:
    CRegistryError(int32_t number, const QString& source, const QString& description);

    // The error's number as the 32-bit signed value it is raised with (object error base + n).
    int32_t number() const { return m_number; }
    QString source() const { return m_source; }
    QString description() const { return m_description; }

private:
    int32_t m_number;
    QString m_source;
    QString m_description;
};

class CRegistry {
public:
    static constexpr int32_t ObjectErrorBase = int32_t(0x80040000u);
    static constexpr int32_t InvalidKeyNameError = ObjectErrorBase + 18001;   // 0x80044651
    static constexpr int32_t ComponentFailureError = ObjectErrorBase + 18003; // 0x80044653

    // The registry's value types.
    enum : int32_t {
        REG_SZ = 1,
        REG_EXPAND_SZ = 2,
        REG_BINARY = 3,
        REG_DWORD = 4,
        REG_DWORD_BIG_ENDIAN = 5,
        REG_MULTI_SZ = 7,
    };

    CRegistry() = default;

    void Init(uint32_t RootKey);
    uint32_t RootKey() const { return m_rootKey; }
    void RootKey(uint32_t eKey) { m_rootKey = eKey; }

    bool CreateKey(const QString& KeyName);
    bool DeleteKey(const QString& KeyName);
    bool DeleteValue(const QString& KeyName, const QString& ValueName);
    // Fill the list with the names (first name at index 0) and return their count; the list is
    // emptied first. An empty KeyName lists RootKey itself.
    int32_t GetAllSubKeys(const QString& KeyName, QStringList& SubKeys);
    int32_t GetAllValueNames(const QString& KeyName, QStringList& ValueNames);
    // Text (QString), 32-bit number (int) or bytes (QByteArray, one zero byte longer than the
    // data) by the stored type; Default when the value cannot be read.
    QVariant GetValue(const QString& KeyName, const QString& ValueName, const QVariant& Default = QVariant());
    bool KeyExists(const QString& KeyName);
    // Types 1 and 2 take any value that reads as text; 3 a QByteArray; 4 and 5 a 16- or 32-bit
    // whole number. Another type, or a value of the wrong kind, writes nothing and gives false.
    bool SetValue(const QString& KeyName, const QString& ValueName, const QVariant& Value, int32_t ValueType);
    // The stored type, 0 when it cannot be read.
    int32_t ValueType(const QString& KeyName, const QString& ValueName);

private:
    static QString ExpandEnvString(const QString& text);
    static int32_t SwapLongBytes(int32_t value);

    uint32_t m_rootKey = 0x80000000u; // HKEY_CLASSES_ROOT
};
