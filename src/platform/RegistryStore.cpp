#include "platform/RegistryStore.h"

#include "platform/Autostart.h"
#include "platform/EnvExpand.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStringList>
#include <QtDebug>
#include <cstring>
#include <vector>

namespace platform::reg {

struct Value {
    QString name;
    uint32_t type = REG_NONE;
    QByteArray data;
};

struct KeyNode {
    QString name;
    int hive = 0;
    std::weak_ptr<KeyNode> parent;
    // Keyed by the case-folded name, which also gives the registry's order of enumeration.
    QMap<QString, std::shared_ptr<KeyNode>> subKeys;
    std::vector<Value> values;
    bool deleted = false;
};

struct RegistryStore::Hive {
    HKEY handle = 0;
    QString fileName;
    std::shared_ptr<KeyNode> root;
    bool loaded = false;
};

namespace {

constexpr const char* FileHeader = "talvira-registry 1";
constexpr const char* FileEnd = "end";

QString fold(const QString& name) { return name.toCaseFolded(); }

int valueIndex(const KeyNode& node, const QString& name)
{
    for (size_t i = 0; i < node.values.size(); ++i)
        if (node.values[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Splits a key path into its keys. A trailing "\" is allowed; an empty key anywhere else, a key
// name that is too long or that holds a zero is not.
bool splitPath(const QString& path, QStringList* parts)
{
    parts->clear();
    if (path.isEmpty())
        return true;
    QString p = path;
    if (p.endsWith(u'\\'))
        p.chop(1);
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

// --- Hive files ---------------------------------------------------------------------------
// A line-oriented text file:
//   talvira-registry 1
//   key:<path>                       the hive's root is "key:" with an empty path
//   value:<type>:<data in hex>:<name>
//   ...
//   end
// Names are UTF-8 with blanks, control characters, "%" and "\" written as %XX, so each line
// stands alone and every name and byte of data comes back exactly; a file that lacks the
// closing "end" was cut short.

bool isHex(const QByteArray& text)
{
    if (text.size() % 2)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

QByteArray escapeName(const QString& name)
{
    QByteArray out;
    for (char ch : name.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b == 0x7F || b == '%' || b == '\\' || b == ':') {
            out += '%';
            out += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        } else {
            out += ch;
        }
    }
    return out;
}

bool unescapeName(const QByteArray& text, QString* name)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch != '%') {
            if (static_cast<unsigned char>(ch) <= 0x20)
                return false;
            bytes += ch;
            continue;
        }
        const QByteArray code = text.mid(i + 1, 2);
        if (code.size() != 2 || !isHex(code))
            return false;
        bytes += char(code.toInt(nullptr, 16));
        i += 2;
    }
    *name = QString::fromUtf8(bytes);
    return true;
}

void writeKey(QByteArray& out, const KeyNode& node, const QByteArray& path)
{
    out += "key:" + path + '\n';
    for (const Value& v : node.values) {
        out += "value:" + QByteArray::number(v.type) + ':' + v.data.toHex() + ':' + escapeName(v.name) + '\n';
    }
    for (const auto& child : node.subKeys) {
        const QByteArray childPath = path.isEmpty() ? escapeName(child->name) : path + '\\' + escapeName(child->name);
        writeKey(out, *child, childPath);
    }
}

QByteArray serialise(const KeyNode& root)
{
    QByteArray out = QByteArray(FileHeader) + '\n';
    writeKey(out, root, QByteArray());
    out += QByteArray(FileEnd) + '\n';
    return out;
}


bool parse(const QByteArray& content, const std::shared_ptr<KeyNode>& root)
{
    if (!content.endsWith('\n'))
        return false;
    QList<QByteArray> lines = content.split('\n');
    lines.removeLast(); // after the final line end
    if (lines.size() < 2 || lines.first() != FileHeader || lines.last() != FileEnd)
        return false;
    std::shared_ptr<KeyNode> current;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith("key:")) {
            current = root;
            const QByteArray path = line.mid(4);
            if (path.isEmpty())
                continue;
            for (const QByteArray& part : path.split('\\')) {
                QString name;
                if (part.isEmpty() || !unescapeName(part, &name) || name.isEmpty() || name.size() > MaxKeyNameLength
                    || name.contains(QChar(0)) || name.contains(u'\\'))
                    return false;
                auto& slot = current->subKeys[fold(name)];
                if (!slot) {
                    slot = std::make_shared<KeyNode>();
                    slot->name = name;
                    slot->hive = root->hive;
                    slot->parent = current;
                }
                current = slot;
            }
        } else if (line.startsWith("value:")) {
            if (!current)
                return false;
            const QList<QByteArray> fields = line.mid(6).split(':');
            if (fields.size() != 3 || !isHex(fields[1]))
                return false;
            bool digits = !fields[0].isEmpty() && fields[0].size() <= 10;
            for (char c : fields[0])
                digits = digits && c >= '0' && c <= '9';
            bool ok = false;
            const uint32_t type = fields[0].toUInt(&ok);
            if (!digits || !ok)
                return false;
            Value v;
            if (!unescapeName(fields[2], &v.name) || !validValueName(v.name))
                return false;
            v.type = type;
            v.data = QByteArray::fromHex(fields[1]);
            const int at = valueIndex(*current, v.name);
            if (at >= 0)
                return false;
            current->values.push_back(std::move(v));
        } else {
            return false;
        }
    }
    return true;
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
    static const QStringList path = {QStringLiteral("Software"), QStringLiteral("Microsoft"), QStringLiteral("Windows"),
        QStringLiteral("CurrentVersion"), QStringLiteral("Run")};
    return path;
}
const QString RunValueName = QStringLiteral("Talvira");

bool isRunKey(const KeyNode& node)
{
    if (node.hive != 2)
        return false;
    QStringList path;
    for (const KeyNode* n = &node; n;) {
        auto parent = n->parent.lock();
        if (!parent)
            break;
        path.prepend(n->name);
        n = parent.get();
    }
    if (path.size() != runKeyPath().size())
        return false;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (path[i].compare(runKeyPath()[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

const char* const HiveFiles[4] = {"HKEY_CLASSES_ROOT.hive", "HKEY_CURRENT_USER.hive", "HKEY_LOCAL_MACHINE.hive", "HKEY_USERS.hive"};

} // namespace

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

RegistryStore::RegistryStore() { reload(); }

RegistryStore::~RegistryStore() = default;

void RegistryStore::reload()
{
    m_open.clear();
    m_folder = xdgConfigHome() + QStringLiteral("/talvira");
    for (int i = 0; i < 4; ++i) {
        m_hives[i] = std::make_unique<Hive>();
        m_hives[i]->handle = HKEY_CLASSES_ROOT + uint32_t(i);
        m_hives[i]->fileName = QString::fromLatin1(HiveFiles[i]);
    }
}

QString RegistryStore::folder() const { return m_folder; }

QString RegistryStore::hiveFilePath(HKEY hive) const
{
    if (hive < HKEY_CLASSES_ROOT || hive > HKEY_USERS)
        return {};
    return m_folder + u'/' + m_hives[hive - HKEY_CLASSES_ROOT]->fileName;
}

RegistryStore::Hive* RegistryStore::hiveOf(HKEY predefined)
{
    if (predefined < HKEY_CLASSES_ROOT || predefined > HKEY_USERS)
        return nullptr;
    const int index = int(predefined - HKEY_CLASSES_ROOT);
    Hive* hive = m_hives[index].get();
    if (hive->loaded)
        return hive;
    hive->loaded = true;
    hive->root = std::make_shared<KeyNode>();
    hive->root->hive = index;
    const QString path = hiveFilePath(predefined);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return hive;
    QFile file(path);
    bool ok = file.open(QIODevice::ReadOnly);
    QByteArray content;
    if (ok) {
        content = file.readAll();
        ok = file.error() == QFileDevice::NoError;
        file.close();
    }
    auto root = std::make_shared<KeyNode>();
    root->hive = index;
    if (ok && parse(content, root)) {
        hive->root = root;
        return hive;
    }
    // A damaged file must not stop the program: keep it for inspection and start the hive empty.
    const QString aside = asideName(path);
    if (QDir().rename(path, aside))
        qWarning("Settings file %s could not be read; moved to %s", qPrintable(path), qPrintable(aside));
    else
        qWarning("Settings file %s could not be read and could not be moved aside", qPrintable(path));
    return hive;
}

RegistryStore::Hive* RegistryStore::hiveOf(const KeyNode& node) { return hiveOf(HKEY_CLASSES_ROOT + uint32_t(node.hive)); }

bool RegistryStore::save(Hive& hive)
{
    if (!QDir().mkpath(m_folder))
        return false;
    QSaveFile file(m_folder + u'/' + hive.fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = serialise(*hive.root);
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

long RegistryStore::resolve(HKEY key, uint32_t need, std::shared_ptr<KeyNode>* node)
{
    if (Hive* hive = hiveOf(key)) {
        *node = hive->root;
        return ERROR_SUCCESS;
    }
    const auto it = m_open.constFind(key);
    if (it == m_open.constEnd())
        return ERROR_INVALID_HANDLE;
    if ((it->access & need) != need)
        return ERROR_ACCESS_DENIED;
    if (it->node->deleted)
        return ERROR_KEY_DELETED;
    *node = it->node;
    return ERROR_SUCCESS;
}

long RegistryStore::openKey(HKEY parent, const QString& subKey, uint32_t access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<KeyNode> node;
    if (const long rc = findKey(parent, subKey, &node))
        return rc;
    const HKEY handle = m_nextHandle;
    m_nextHandle += 4;
    m_open.insert(handle, OpenKey{node, access});
    *result = handle;
    return ERROR_SUCCESS;
}

long RegistryStore::createKey(HKEY parent, const QString& subKey, uint32_t access, HKEY* result, bool* created)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<KeyNode> node;
    const bool isHive = hiveOf(parent) != nullptr;
    if (const long rc = resolve(parent, 0, &node))
        return rc;
    QStringList parts;
    if (!splitPath(subKey, &parts))
        return ERROR_INVALID_PARAMETER;
    qsizetype i = 0;
    for (; i < parts.size(); ++i) {
        const auto next = node->subKeys.value(fold(parts[i]));
        if (!next)
            break;
        node = next;
    }
    const bool making = i < parts.size();
    if (making) {
        if (i == 0 && !isHive && !(m_open.value(parent).access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        // Build the missing tail apart, then hang it in with one step that can be taken back.
        std::shared_ptr<KeyNode> attachTo = node;
        std::shared_ptr<KeyNode> top;
        for (qsizetype j = i; j < parts.size(); ++j) {
            auto fresh = std::make_shared<KeyNode>();
            fresh->name = parts[j];
            fresh->hive = attachTo->hive;
            fresh->parent = node;
            if (!top)
                top = fresh;
            else
                node->subKeys.insert(fold(parts[j]), fresh);
            node = fresh;
        }
        attachTo->subKeys.insert(fold(top->name), top);
        if (!save(*hiveOf(*attachTo))) {
            attachTo->subKeys.remove(fold(top->name));
            return ERROR_ACCESS_DENIED;
        }
    }
    const HKEY handle = m_nextHandle;
    m_nextHandle += 4;
    m_open.insert(handle, OpenKey{node, access});
    *result = handle;
    if (created)
        *created = making;
    return ERROR_SUCCESS;
}

long RegistryStore::closeKey(HKEY key)
{
    if (hiveOf(key))
        return ERROR_SUCCESS;
    return m_open.remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

long RegistryStore::findKey(HKEY parent, const QString& subKey, std::shared_ptr<KeyNode>* out)
{
    std::shared_ptr<KeyNode> node;
    if (const long rc = resolve(parent, 0, &node))
        return rc;
    QStringList parts;
    if (!splitPath(subKey, &parts))
        return ERROR_INVALID_PARAMETER;
    for (const QString& part : parts) {
        const auto next = node->subKeys.value(fold(part));
        if (!next)
            return ERROR_FILE_NOT_FOUND;
        node = next;
    }
    *out = node;
    return ERROR_SUCCESS;
}

long RegistryStore::deleteKey(HKEY parent, const QString& subKey)
{
    std::shared_ptr<KeyNode> node;
    if (const long rc = findKey(parent, subKey, &node))
        return rc;
    const auto owner = node->parent.lock();
    if (!owner || !node->subKeys.isEmpty())
        return ERROR_ACCESS_DENIED;
    const QString slot = fold(node->name);
    owner->subKeys.remove(slot);
    node->deleted = true;
    if (!save(*hiveOf(*owner))) {
        node->deleted = false;
        owner->subKeys.insert(slot, node);
        return ERROR_ACCESS_DENIED;
    }
    if (valueIndex(*node, RunValueName) >= 0)
        afterChange(*node, RunValueName);
    return ERROR_SUCCESS;
}

long RegistryStore::deleteValue(HKEY key, const QString& name)
{
    std::shared_ptr<KeyNode> node;
    if (const long rc = resolve(key, KEY_SET_VALUE, &node))
        return rc;
    const int at = valueIndex(*node, name);
    if (at < 0)
        return ERROR_FILE_NOT_FOUND;
    Value old = node->values[size_t(at)];
    node->values.erase(node->values.begin() + at);
    if (!save(*hiveOf(*node))) {
        node->values.insert(node->values.begin() + at, std::move(old));
        return ERROR_ACCESS_DENIED;
    }
    afterChange(*node, name);
    return ERROR_SUCCESS;
}

long RegistryStore::enumKey(HKEY key, uint32_t index, QString* name, uint32_t bufferChars)
{
    std::shared_ptr<KeyNode> node;
    if (const long rc = resolve(key, KEY_ENUMERATE_SUB_KEYS, &node))
        return rc;
    if (index >= uint32_t(node->subKeys.size()))
        return ERROR_NO_MORE_ITEMS;
    const QString& found = std::next(node->subKeys.cbegin(), index).value()->name;
    if (uint32_t(found.size()) >= bufferChars)
        return ERROR_MORE_DATA;
    if (name)
        *name = found;
    return ERROR_SUCCESS;
}

long RegistryStore::queryInfoKey(HKEY key, KeyInfo* info)
{
    std::shared_ptr<KeyNode> node;
    if (const long rc = resolve(key, KEY_QUERY_VALUE, &node))
        return rc;
    if (!info)
        return ERROR_SUCCESS;
    *info = KeyInfo{};
    info->subKeys = uint32_t(node->subKeys.size());
    for (const auto& child : node->subKeys)
        info->maxSubKeyLen = std::max(info->maxSubKeyLen, uint32_t(child->name.size()));
    info->values = uint32_t(node->values.size());
    for (const Value& v : node->values) {
        info->maxValueNameLen = std::max(info->maxValueNameLen, uint32_t(v.name.size()));
        info->maxValueLen = std::max(info->maxValueLen, uint32_t(v.data.size()));
    }
    return ERROR_SUCCESS;
}

long RegistryStore::enumValue(HKEY key, uint32_t index, QString* name, uint32_t* nameChars, uint32_t* type, void* data,
    uint32_t* size)
{
    std::shared_ptr<KeyNode> node;
    if (const long rc = resolve(key, KEY_QUERY_VALUE, &node))
        return rc;
    if (!nameChars)
        return ERROR_INVALID_PARAMETER;
    if (index >= node->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = node->values[index];
    if (uint32_t(v.name.size()) >= *nameChars)
        return ERROR_MORE_DATA;
    if (name)
        *name = v.name;
    *nameChars = uint32_t(v.name.size());
    if (type)
        *type = v.type;
    if (data || size)
        return copyData(v.data, data, size);
    return ERROR_SUCCESS;
}

long RegistryStore::queryValue(HKEY key, const QString& name, uint32_t* type, void* data, uint32_t* size)
{
    std::shared_ptr<KeyNode> node;
    if (const long rc = resolve(key, KEY_QUERY_VALUE, &node))
        return rc;
    const int at = valueIndex(*node, name);
    if (at < 0)
        return ERROR_FILE_NOT_FOUND;
    const Value& v = node->values[size_t(at)];
    if (type)
        *type = v.type;
    return copyData(v.data, data, size);
}

long RegistryStore::readValue(HKEY key, const QString& name, uint32_t* type, QByteArray* data)
{
    uint32_t size = 0;
    if (const long rc = queryValue(key, name, type, nullptr, &size))
        return rc;
    QByteArray bytes(qsizetype(size), '\0');
    if (const long rc = queryValue(key, name, type, bytes.data(), &size))
        return rc;
    if (data)
        *data = bytes;
    return ERROR_SUCCESS;
}

long RegistryStore::setValue(HKEY key, const QString& name, uint32_t type, const QByteArray& data)
{
    std::shared_ptr<KeyNode> node;
    if (const long rc = resolve(key, KEY_SET_VALUE, &node))
        return rc;
    if (!validValueName(name))
        return ERROR_INVALID_PARAMETER;
    const int at = valueIndex(*node, name);
    Value old;
    if (at >= 0) {
        // An existing value keeps the case of its name.
        old = node->values[size_t(at)];
        node->values[size_t(at)].type = type;
        node->values[size_t(at)].data = data;
    } else {
        node->values.push_back(Value{name, type, data});
    }
    if (!save(*hiveOf(*node))) {
        if (at >= 0)
            node->values[size_t(at)] = std::move(old);
        else
            node->values.pop_back();
        return ERROR_ACCESS_DENIED;
    }
    afterChange(*node, name);
    return ERROR_SUCCESS;
}

void RegistryStore::afterChange(const KeyNode& node, const QString& valueName)
{
    if (valueName.compare(RunValueName, Qt::CaseInsensitive) != 0 || !isRunKey(node))
        return;
    const int at = node.deleted ? -1 : valueIndex(node, valueName);
    if (at >= 0) {
        const Value& v = node.values[size_t(at)];
        QString program = decodeString(v.data);
        if (v.type == REG_EXPAND_SZ)
            program = expandEnvironmentStrings(program);
        if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && !program.isEmpty()) {
            writeAutostartEntry(RunValueName, program);
            return;
        }
    }
    removeAutostartEntry(RunValueName);
}

} // namespace platform::reg
