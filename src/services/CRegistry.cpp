/*
 * Offers a registry-style store of keys and typed values on RegistryStore, relative to the root
 * key that Init sets. Each operation opens the key it needs through an OpenedKey, which closes it
 * however the operation ends, and runs inside guarded, so any exception other than CRegistryError
 * leaves as a component failure. Most calls with an empty key name throw CRegistryError before
 * touching the store. Store results are otherwise turned into true/false, counts, a default value
 * or 0.
 */
#include "services/CRegistry.h"

#include "platform/AppPaths.h"
#include "platform/EnvExpand.h"
#include "platform/store/RegistryStore.h"

#include <QFileInfo>
#include <QtEndian>
#include <cstring>

namespace reg = platform::reg;

// what() carries the description, and the number and source are kept alongside it for callers.
CRegistryError::CRegistryError(int32_t number, const QString& source, const QString& description)
    : std::runtime_error(description.toStdString())
    , m_number(number)
    , m_source(source)
    , m_description(description)
{
}

namespace {

// The program file's name without its last suffix, plus ".CRegistry": "reader.x" gives
// "reader.CRegistry".
QString errorSource()
{
    return QFileInfo(platform::programFilePath()).completeBaseName() + QStringLiteral(".CRegistry");
}

[[noreturn]] void raiseInvalidKeyName()
{
    throw CRegistryError(CRegistry::InvalidKeyNameError, errorSource(), QStringLiteral("Invalid KeyName value"));
}

[[noreturn]] void raiseComponentFailure()
{
    throw CRegistryError(CRegistry::ComponentFailureError, errorSource(), QStringLiteral("CRegistry component failure"));
}

// Throws before any key is opened. GetAllSubKeys, GetAllValueNames and GetValue do not call it, so
// an empty name reaches the store there.
void requireKeyName(const QString& keyName)
{
    if (keyName.isEmpty())
        raiseInvalidKeyName();
}

// A key opened by an operation is closed again however the operation leaves.
class OpenedKey {
public:
    // Closes only a key that actually opened, so a failed open or create is never closed.
    ~OpenedKey()
    {
        if (m_open)
            reg::RegistryStore::instance().closeKey(m_handle);
    }
    long open(uint32_t root, const QString& name, uint32_t access)
    {
        const long rc = reg::RegistryStore::instance().openKey(root, name, access, &m_handle);
        m_open = rc == reg::ERROR_SUCCESS;
        return rc;
    }
    long create(uint32_t root, const QString& name)
    {
        const long rc = reg::RegistryStore::instance().createKey(root, name, reg::KEY_ALL_SPECIFIC, &m_handle);
        m_open = rc == reg::ERROR_SUCCESS;
        return rc;
    }
    // Zero when the key did not open: every call on it then fails as the registry's would.
    reg::HKEY handle() const { return m_open ? m_handle : 0; }

private:
    reg::HKEY m_handle = 0;
    bool m_open = false;
};

// Whatever fails inside an operation, other than the registry's own results, is reported as the
// component's failure; the keys it opened are closed by then.
template <typename F>
auto guarded(F&& body)
{
    try {
        return body();
    } catch (const CRegistryError&) {
        // Rethrows CRegistryError unchanged, so the number and description set at the throw reach
        // the caller.
        throw;
    } catch (...) {
        // raiseComponentFailure never returns, so this branch needs no return value.
        raiseComponentFailure();
    }
}

bool toText(const QVariant& value, QString* text)
{
    // Every listed type is converted with QVariant::toString. Any other type, such as a list or
    // map, is refused, and SetValue turns that into a component failure rather than a false
    // result.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        text->clear(); // an unset value reads as the empty text
        return true;
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        *text = value.toString();
        return true;
    default:
        return false;
    }
}

// Only 16- and 32-bit integers are accepted; long, 64-bit and floating values are refused, and
// SetValue then returns false. Signed values are sign-extended first: short -1 becomes 0xFFFFFFFF.
bool toDword(const QVariant& value, uint32_t* number)
{
    switch (value.typeId()) {
    case QMetaType::Int:
        *number = uint32_t(value.toInt());
        return true;
    case QMetaType::UInt:
        *number = value.toUInt();
        return true;
    case QMetaType::Short:
        *number = uint32_t(int32_t(value.value<short>()));
        return true;
    case QMetaType::UShort:
        *number = value.value<unsigned short>();
        return true;
    default:
        return false;
    }
}

// A "%", and a second one with at least one character between them.
bool holdsVariable(const QString& text)
{
    // "%HOME%" holds a variable: the first % is at 0 and another is found from 2. "%%" and "50%"
    // do not.
    const qsizetype first = text.indexOf(u'%');
    return first >= 0 && text.indexOf(u'%', first + 2) >= 0;
}

// The first query: the stored type and the data's size, with a buffer too small for most data.
long firstQuery(reg::HKEY key, const QString& valueName, uint32_t* type, uint32_t* size)
{
    // A 4-byte probe: larger data answers ERROR_MORE_DATA, and callers take size as the data's
    // full length.
    char probe[4] = {};
    *size = 0;
    return reg::RegistryStore::instance().queryValue(key, valueName, type, probe, size);
}

} // namespace

void CRegistry::Init(uint32_t RootKey) { m_rootKey = RootKey; }

bool CRegistry::CreateKey(const QString& KeyName)
{
    requireKeyName(KeyName);
    return guarded([&] {
        OpenedKey key;
        return key.create(m_rootKey, KeyName) == reg::ERROR_SUCCESS;
    });
}

bool CRegistry::DeleteKey(const QString& KeyName)
{
    requireKeyName(KeyName);
    return guarded([&] { return reg::RegistryStore::instance().deleteKey(m_rootKey, KeyName) == reg::ERROR_SUCCESS; });
}

bool CRegistry::DeleteValue(const QString& KeyName, const QString& ValueName)
{
    requireKeyName(KeyName);
    return guarded([&] {
        OpenedKey key;
        if (key.open(m_rootKey, KeyName, reg::KEY_ALL_SPECIFIC) != reg::ERROR_SUCCESS)
            return false;
        return reg::RegistryStore::instance().deleteValue(key.handle(), ValueName) == reg::ERROR_SUCCESS;
    });
}

int32_t CRegistry::GetAllSubKeys(const QString& KeyName, QStringList& SubKeys)
{
    return guarded([&] {
        SubKeys.clear();
        int32_t count = 0;
        OpenedKey key;
        if (key.open(m_rootKey, KeyName, reg::KEY_ENUMERATE_SUB_KEYS) != reg::ERROR_SUCCESS)
            return count;
        // Enumerates from index 0 until the store stops answering success, with a 256-character
        // name buffer. Each name is cut at its first NUL.
        for (uint32_t index = 0;; ++index) {
            QString name;
            if (reg::RegistryStore::instance().enumKey(key.handle(), index, &name, 256) != reg::ERROR_SUCCESS)
                break;
            const qsizetype zero = name.indexOf(QChar(0));
            SubKeys.append(zero < 0 ? name : name.left(zero));
            ++count;
        }
        return count;
    });
}

int32_t CRegistry::GetAllValueNames(const QString& KeyName, QStringList& ValueNames)
{
    return guarded([&] {
        ValueNames.clear();
        int32_t count = 0;
        OpenedKey key;
        if (key.open(m_rootKey, KeyName, reg::KEY_QUERY_VALUE) != reg::ERROR_SUCCESS)
            return count;
        reg::KeyInfo info;
        if (reg::RegistryStore::instance().queryInfoKey(key.handle(), &info) != reg::ERROR_SUCCESS)
            return count;
        for (uint32_t index = 0;; ++index) {
            QString name;
            // One more than the longest value name, for the terminator; the returned length trims
            // the name.
            uint32_t length = info.maxValueNameLen + 1;
            if (reg::RegistryStore::instance().enumValue(key.handle(), index, &name, &length) != reg::ERROR_SUCCESS)
                break;
            ValueNames.append(name.left(length));
            ++count;
        }
        return count;
    });
}

QVariant CRegistry::GetValue(const QString& KeyName, const QString& ValueName, const QVariant& Default)
{
    return guarded([&]() -> QVariant {
        OpenedKey key;
        // The open result is not checked: a failed open leaves handle 0, the query then fails, and
        // Default is returned.
        key.open(m_rootKey, KeyName, reg::KEY_QUERY_VALUE);
        uint32_t type = 0;
        uint32_t size = 0;
        const long rc = firstQuery(key.handle(), ValueName, &type, &size);
        if (rc != reg::ERROR_SUCCESS && rc != reg::ERROR_MORE_DATA)
            return Default;
        reg::RegistryStore& store = reg::RegistryStore::instance();
        switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
        case REG_MULTI_SZ: {
            // The text is the data less its last byte, the terminating zero; a multi-string so
            // keeps the zero after each of its items. Data without a single byte is no text.
            if (size == 0)
                raiseComponentFailure();
            // The second query reads the full size the first one reported. For "hello" stored with
            // its zero, size 6 gives the text "hello". A multi-string such as "a\0b\0\0" keeps its
            // inner zeros.
            QByteArray data(qsizetype(size), '\0');
            uint32_t got = size;
            store.queryValue(key.handle(), ValueName, nullptr, data.data(), &got);
            const QString text = QString::fromUtf8(data.left(qsizetype(size) - 1));
            return type == REG_EXPAND_SZ ? ExpandEnvString(text) : text;
        }
        case REG_DWORD:
        // Both are read low byte first and the big-endian type is then byte-swapped: bytes 01 00
        // 00 00 read as 1 and return as 0x01000000.
        case REG_DWORD_BIG_ENDIAN: {
            unsigned char bytes[4] = {};
            uint32_t got = sizeof bytes;
            store.queryValue(key.handle(), ValueName, nullptr, bytes, &got);
            const auto number = qFromLittleEndian<int32_t>(bytes);
            return type == REG_DWORD ? number : SwapLongBytes(number);
        }
        default: {
            // The buffer is one byte longer than the data, and the returned bytes keep that
            // trailing zero: 3 bytes of data return as 4.
            QByteArray bytes(qsizetype(size) + 1, '\0');
            uint32_t got = size;
            store.queryValue(key.handle(), ValueName, nullptr, bytes.data(), &got);
            return bytes;
        }
        }
    });
}

bool CRegistry::KeyExists(const QString& KeyName)
{
    requireKeyName(KeyName);
    return guarded([&] {
        OpenedKey key;
        // Opening with query access is the whole test; it reads no value.
        return key.open(m_rootKey, KeyName, reg::KEY_QUERY_VALUE) == reg::ERROR_SUCCESS;
    });
}

bool CRegistry::SetValue(const QString& KeyName, const QString& ValueName, const QVariant& Value, int32_t ValueType)
{
    requireKeyName(KeyName);
    return guarded([&] {
        OpenedKey key;
        // The key is created, including when missing, before the value is examined, so a refused
        // value still leaves the key in place.
        if (key.create(m_rootKey, KeyName) != reg::ERROR_SUCCESS)
            return false;
        uint32_t storedType = 0;
        QByteArray data;
        switch (ValueType) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            QString text;
            if (!toText(Value, &text))
                raiseComponentFailure();
            // The stored type follows the text, not the type asked for. REG_EXPAND_SZ with "abc"
            // is stored as REG_SZ, and REG_SZ with "%HOME%" is stored as REG_EXPAND_SZ.
            storedType = holdsVariable(text) ? reg::REG_EXPAND_SZ : reg::REG_SZ;
            data = reg::encodeString(text);
            break;
        }
        case REG_BINARY:
            // Binary data must already be a QByteArray; nothing else is converted.
            if (Value.typeId() != QMetaType::QByteArray)
                return false;
            storedType = reg::REG_BINARY;
            data = Value.toByteArray();
            break;
        case REG_DWORD:
        case REG_DWORD_BIG_ENDIAN: {
            uint32_t number = 0;
            if (!toDword(Value, &number))
                return false;
            // Both are stored low byte first, as REG_DWORD.
            storedType = reg::REG_DWORD;
            data.resize(4);
            qToLittleEndian(number, data.data());
            break;
        }
        default:
            return false;
        }
        return reg::RegistryStore::instance().setValue(key.handle(), ValueName, storedType, data) == reg::ERROR_SUCCESS;
    });
}

int32_t CRegistry::ValueType(const QString& KeyName, const QString& ValueName)
{
    requireKeyName(KeyName);
    return guarded([&] {
        OpenedKey key;
        key.open(m_rootKey, KeyName, reg::KEY_QUERY_VALUE);
        uint32_t type = 0;
        uint32_t size = 0;
        const long rc = firstQuery(key.handle(), ValueName, &type, &size);
        // Returns 0 when the key or value cannot be read.
        return rc == reg::ERROR_SUCCESS || rc == reg::ERROR_MORE_DATA ? int32_t(type) : int32_t(0);
    });
}

QString CRegistry::ExpandEnvString(const QString& text) { return platform::expandEnvironmentStrings(text); }

// Reverses the four bytes: 0x11223344 becomes 0x44332211.
int32_t CRegistry::SwapLongBytes(int32_t value)
{
    const auto v = uint32_t(value);
    return int32_t(((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24));
}
