// Placeholder store kept in memory until the file-backed registry lands.
#include "app/RegEdit.h"
#include "app/RegistryRun.h"

#include <QHash>

namespace {
QHash<QString, QString>& values()
{
    static QHash<QString, QString> v;
    return v;
}
} // namespace

namespace RegEdit {
// Paths are stored lower-cased, so two paths that differ only in case name one entry.
void WriteSetting(const QString& path, const QString& value) { values().insert(path.toLower(), value); }
QString ReadSetting(const QString& path) { return values().value(path.toLower()); }
void DeleteSetting(const QString& path)
{
    // A path ending in a backslash names a key: every stored path that starts with it, once
    // lower-cased, is removed; any other path removes only its own value.
    if (path.endsWith(u'\\')) {
        const QString prefix = path.toLower();
        for (auto it = values().begin(); it != values().end();)
            it = it.key().startsWith(prefix) ? values().erase(it) : std::next(it);
    } else {
        values().remove(path.toLower());
    }
}
} // namespace RegEdit

namespace RegistryRun {
// The Run entry calls do nothing here, and DeleteRegValue returns an empty string.
void WriteRegString(uint32_t, const QString&, const QString&, const QString&) {}
QString DeleteRegValue(uint32_t, const QString&, const QString&) { return {}; }
} // namespace RegistryRun
