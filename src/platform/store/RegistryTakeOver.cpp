#include "platform/store/RegistryStore.h"

#include "platform/store/SettingsFile.h"
#include "platform/store/StoreWaits.h"

#include <QList>

// What a fresh settings file, made in the place of a damaged one, takes over from the copy set
// aside: the keys the program named at its start, walked in the copy and made again in the fresh
// file as the registry makes any key.

namespace platform::reg {

QList<RegistryStore::KeptValues>& RegistryStore::keptValues()
{
    static QList<KeptValues> kept;
    return kept;
}

void RegistryStore::keepThroughSetAside(const KeptValues& values)
{
    if (!keptValues().contains(values))
        keptValues().append(values);
}

bool RegistryStore::replaceFileSetAsideByRead()
{
    if (!m_db->hasCopyToTakeOver() || keptValues().isEmpty())
        return false;
    int rc = m_db->begin();
    if (rc == SQLITE_OK)
        rc = takeOverSetAsideCopy();
    if (rc == SQLITE_OK)
        rc = m_db->commit();
    else
        m_db->rollback();
    return rc == SQLITE_OK && m_db->isReady();
}

int RegistryStore::takeOverSetAsideCopy()
{
    const QString aside = m_db->takeCopyToTakeOver();
    if (aside.isEmpty())
        return SQLITE_OK;
    const int carried = copyKeptValues(aside);
    return m_db->commitTakenOver(aside, carried > 0);
}

// Each value is read on its own: a damaged page loses the values on it and no others.
int RegistryStore::copyKeptValues(const QString& aside)
{
    SetAsideCopy copy = m_db->openSetAsideCopy(aside);
    if (!copy.opened())
        return 0;
    const bool own = copy.programLayout();
    sqlite3_stmt* const childKey = own ? copy.prepare("SELECT id, name FROM keys WHERE parent = ? AND folded = ?") : nullptr;
    sqlite3_stmt* const valueIds = own ? copy.prepare("SELECT id FROM vals WHERE key = ?") : nullptr;
    sqlite3_stmt* const value = own ? copy.prepare("SELECT name, folded, type, data FROM vals WHERE id = ?") : nullptr;
    int carried = 0;
    for (const KeptValues& what : own ? keptValues() : QList<KeptValues>()) {
        // The keys keep the case of their names.
        int64_t oldKey = what.hive;
        QStringList names;
        for (const QString& folded : what.path) {
            Query q(childKey);
            oldKey = q.bind(1, oldKey).bind(2, folded).row() ? q.integer(0) : 0;
            if (!oldKey)
                break;
            names << q.text(1);
        }
        if (!oldKey)
            continue;
        QList<int64_t> ids;
        {
            Query q(valueIds);
            q.bind(1, oldKey);
            while (q.row())
                ids << q.integer(0);
        }
        int64_t freshKey = 0;
        for (const int64_t id : ids) {
            Query q(value);
            if (!q.bind(1, id).row() || (!what.name.isEmpty() && q.text(1) != what.name))
                continue;
            if (!freshKey) {
                // Made by the copy's folded names, so the values land under the key the program
                // finds, whatever the copy's name column holds.
                int64_t made = 0;
                if (keyAtPath(what.hive, names, what.path, true, &made) != ERROR_SUCCESS || !made)
                    break;
                freshKey = made;
            }
            Query add = m_db->query(Stmt::AddValueIfMissing, false);
            if (add.bind(1, freshKey).bind(2, q.text(0)).bind(3, q.text(1)).bind(4, q.integer(2)).bindBlob(5, q.blob(3)).step()
                == SQLITE_DONE)
                ++carried;
        }
    }
    qCWarning(lcStore, "%d settings taken over from %s", carried, qPrintable(aside));
    return carried;
}

} // namespace platform::reg
