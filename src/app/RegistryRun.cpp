/*
 * Writes and deletes the start-with-session Run value through the shared RegistryStore, opening
 * one key, acting on one value and closing the key each time; the mirror call hands the store the
 * key path and value name to follow.
 */
#include "app/RegistryRun.h"

#include "platform/AppPaths.h"
#include "platform/store/RegistryStore.h"

using namespace platform::reg;

namespace RegistryRun {

void MirrorRunEntryAsAutostart() { RegistryStore::mirrorAsAutostart(HKEY_LOCAL_MACHINE, RunKeyDeletePath, RunValueName); }

void WriteRegString(uint32_t root, const QString& keyPath, const QString& valueName, const QString& data)
{
    RegistryStore& store = RegistryStore::instance();
    HKEY key = 0;
    // If the key cannot be opened or created, nothing is written and there is no key to close.
    if (store.createKey(root, keyPath, KEY_ALL_SPECIFIC, &key) != ERROR_SUCCESS)
        return;
    store.setValue(key, valueName, REG_SZ, encodeString(data));
    store.closeKey(key);
}

QString DeleteRegValue(uint32_t root, const QString& keyPath, const QString& valueName)
{
    RegistryStore& store = RegistryStore::instance();
    HKEY key = 0;
    // openKey rather than createKey, so a missing key is not made just to delete from it.
    if (store.openKey(root, keyPath, KEY_ALL_SPECIFIC, &key) != ERROR_SUCCESS)
        return {};
    store.deleteValue(key, valueName);
    store.closeKey(key);
    return {};
}

QString RunEntryData(const QString& folder, const QString& programName)
{
    QString path = folder;
    if (!path.endsWith(u'\\'))
        path += u'\\';
    return path + programName + QStringLiteral(".exe");
}

void WriteRunEntry() { WriteRegString(HKEY_LOCAL_MACHINE, RunKeyWritePath, RunValueName, platform::programFilePath()); }

void DeleteRunEntry() { DeleteRegValue(HKEY_LOCAL_MACHINE, RunKeyDeletePath, RunValueName); }

} // namespace RegistryRun
