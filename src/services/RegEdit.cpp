#include "services/RegEdit.h"

#include "platform/AppPaths.h"
#include "platform/EnvExpand.h"
#include "platform/MsgBox.h"
#include "platform/QuitSignals.h"
#include "platform/store/RegistryStore.h"
#include "platform/TextFile.h"

#include <QtEndian>

using namespace platform::reg;

namespace {

struct SettingPath {
    HKEY root = 0;
    QString key;   // below the root, "" for the root itself
    QString value; // "" names the key's default value
};

// "HKCU\Software\Vornek Soft\Talvira\Form": the root's short or long name, the key, the value.
bool parsePath(const QString& path, SettingPath* out)
{
    const qsizetype first = path.indexOf(u'\\');
    if (first < 0)
        return false;
    const QString root = path.left(first).toUpper();
    if (root == QLatin1String("HKCU") || root == QLatin1String("HKEY_CURRENT_USER"))
        out->root = HKEY_CURRENT_USER;
    else if (root == QLatin1String("HKLM") || root == QLatin1String("HKEY_LOCAL_MACHINE"))
        out->root = HKEY_LOCAL_MACHINE;
    else if (root == QLatin1String("HKCR") || root == QLatin1String("HKEY_CLASSES_ROOT"))
        out->root = HKEY_CLASSES_ROOT;
    else if (root == QLatin1String("HKU") || root == QLatin1String("HKEY_USERS"))
        out->root = HKEY_USERS;
    else
        return false;
    const QString rest = path.mid(first + 1);
    const qsizetype last = rest.lastIndexOf(u'\\');
    out->key = last < 0 ? QString() : rest.left(last);
    out->value = rest.mid(last + 1);
    return true;
}

} // namespace

namespace RegEdit {

void KeepSettingsThroughSetAside()
{
    SettingPath p;
    if (parsePath(SettingsKey, &p))
        RegistryStore::carryThroughSetAside(p.root, p.key);
}

void TellIfSettingsCannotBeKept()
{
    int reason = 0;
    bool noInode = false;
    bool readValues = false;
    QString file;
    const QString unkept = RegistryStore::takeUnkeptFolder(&reason, &noInode, &readValues, &file);
    if (unkept.isEmpty())
        return;
    const QString why = platform::writeFailureReason(reason, noInode);
    const QString runsOn = readValues ? QStringLiteral("ويعمل البرنامج الآن بما أمكنت قراءته من الإعدادات، ولا يحفظ ما يتغير منها بعد إغلاقه.")
                                      : QStringLiteral("ويعمل البرنامج الآن بالإعدادات الافتراضية، ولا يحفظ ما يتغير منها بعد إغلاقه.");
    // A file of the settings the user may not write is named itself: the folder takes writes.
    const QString where = file.isEmpty() ? QStringLiteral("تعذر حفظ الإعدادات في المجلد:") + QStringLiteral("\r\n") + platform::isolatedPath(unkept)
                                         : QStringLiteral("تعذر حفظ الإعدادات في الملف:") + QStringLiteral("\r\n") + platform::isolatedPath(file);
    platform::MsgBox(where + QStringLiteral("\r\n") + why + QStringLiteral("\r\n") + runsOn,
        platform::vbOKOnly);
}

void WriteSetting(const QString& path, const QString& value)
{
    SettingPath p;
    if (!parsePath(path, &p))
        return;
    RegistryStore& store = RegistryStore::instance();
    HKEY key = 0;
    if (store.createKey(p.root, p.key, KEY_ALL_SPECIFIC, &key) != ERROR_SUCCESS)
        return;
    store.setValue(key, p.value, REG_SZ, encodeString(value));
    store.closeKey(key);
}

QString ReadSetting(const QString& path)
{
    SettingPath p;
    if (!parsePath(path, &p))
        return {};
    RegistryStore& store = RegistryStore::instance();
    const RegistryStore::ReadScope oneRead(store);
    HKEY key = 0;
    if (store.openKey(p.root, p.key, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    uint32_t type = REG_NONE;
    QByteArray data;
    const long rc = store.readValue(key, p.value, &type, &data);
    store.closeKey(key);
    if (rc != ERROR_SUCCESS)
        return {};
    switch (type) {
    case REG_SZ:
        return decodeString(data);
    case REG_EXPAND_SZ:
        return platform::expandEnvironmentStrings(decodeString(data));
    case REG_DWORD:
        // A number comes back as its decimal text, read as the signed 32-bit number it is stored as.
        if (data.size() == 4)
            return QString::number(qFromLittleEndian<qint32>(data.constData()));
        return {};
    default:
        // Lists and bytes are no text: the read fails, and a failed read is the empty text.
        return {};
    }
}

void DeleteSetting(const QString& path)
{
    SettingPath p;
    if (!parsePath(path, &p))
        return;
    RegistryStore& store = RegistryStore::instance();
    if (path.endsWith(u'\\')) {
        // The key with all its values; a key that still has subkeys stays.
        if (!p.key.isEmpty())
            store.deleteKey(p.root, p.key);
        return;
    }
    HKEY key = 0;
    if (store.openKey(p.root, p.key, KEY_ALL_SPECIFIC, &key) != ERROR_SUCCESS)
        return;
    store.deleteValue(key, p.value);
    store.closeKey(key);
}

void TellIfSettingsWereSetAside()
{
    bool takenOver = false;
    const QString aside = platform::reg::RegistryStore::takeSetAsideCopy(&takenOver);
    // A file of a later build is left where it is, for that build.
    const QString kept = platform::reg::RegistryStore::takeKeptUnreadFile();
    TellIfSettingsCannotBeKept();
    if (aside.isEmpty() && kept.isEmpty())
        return;
    const QString where = aside.isEmpty() ? QStringLiteral("تعذرت قراءة ملف الإعدادات:") + QStringLiteral("\r\n") + platform::isolatedPath(kept)
                                          : QStringLiteral("تعذرت قراءة ملف الإعدادات، فنُقل إلى:") + QStringLiteral("\r\n") + platform::isolatedPath(aside);
    // Values taken over from the copy are in use: the defaults stand only for the rest.
    const QString runsOn = takenOver ? QStringLiteral("ويعمل البرنامج الآن بما أمكنت قراءته منه، وبالإعدادات الافتراضية لما سواه.")
                                     : QStringLiteral("ويعمل البرنامج الآن بالإعدادات الافتراضية.");
    platform::MsgBox(where + QStringLiteral("\r\n") + runsOn, platform::vbOKOnly);
    // A box a quit signal closed was not seen: the next start tells it again.
    if (!aside.isEmpty() && !platform::quitSignalArrived())
        platform::reg::RegistryStore::setAsideCopySeen(aside);
}

} // namespace RegEdit
