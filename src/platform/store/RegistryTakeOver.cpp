#include "platform/store/RegistryStore.h"

#include "platform/store/SettingsFile.h"
#include "platform/store/StoreWaits.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <vector>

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

int RegistryStore::takeOverSetAsideCopy()
{
    const QString aside = m_db->takeCopyToTakeOver();
    if (aside.isEmpty())
        return SQLITE_OK;
    int settings = 0;
    copyKeptValues(aside, &settings);
    const int rc = m_db->commitTakenOver(aside, settings > 0);
    // Values that could not be committed are taken over again wherever the change goes next: the
    // copy the run keeps in memory when the disk refused them, or the file at the next change.
    if (rc != SQLITE_OK)
        m_db->keepCopyToTakeOver(aside);
    return rc;
}

namespace {

// A key of the copy, as its row gives it.
struct CopyKey {
    int64_t id = 0;
    QString name;
};

} // namespace

// Every row of the copy is read on its own and through no index: a damaged index, page or row
// loses the values whose rows cannot be read, and no others.
int RegistryStore::copyKeptValues(const QString& aside, int* settings)
{
    *settings = 0;
    SetAsideCopy copy = m_db->openSetAsideCopy(aside);
    if (!copy.opened() || !copy.programLayout())
        return 0;
    const QList<KeptValues> kept = keptValues();
    QSet<QString> named;
    for (const KeptValues& what : kept) {
        for (const QString& folded : what.path)
            named.insert(folded);
    }
    // The keys on the paths kept, by their parent and folded name.
    QHash<QPair<int64_t, QString>, CopyKey> keys;
    copy.eachReadableRow("keys", "parent, name, folded", [&](int64_t id, const Query& q) {
        if (named.contains(q.text(3)))
            keys.insert({q.integer(1), q.text(3)}, {id, q.text(2)});
    });
    // A key whose own row cannot be read is still in the keys' index, which gives its id without
    // reading the row; it is then made with the name the program gives it.
    sqlite3_stmt* const inIndex = copy.prepare("SELECT id FROM keys WHERE parent = ? AND folded = ?");
    // Each kept path's key in the copy, and its keys' names (they keep their case).
    QList<QStringList> names(kept.size());
    QHash<int64_t, QList<qsizetype>> keptAt;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        int64_t at = kept[i].hive;
        for (qsizetype step = 0; at && step < kept[i].path.size(); ++step) {
            const QString& folded = kept[i].path[step];
            const auto row = keys.constFind({at, folded});
            if (row != keys.constEnd()) {
                at = row->id;
                names[i] << row->name;
                continue;
            }
            Query q(inIndex);
            at = q.bind(1, at).bind(2, folded).row() ? q.integer(0) : 0;
            names[i] << kept[i].names.value(step, folded);
        }
        if (at)
            keptAt[at] << i;
    }
    // The values of those keys, in the order they were stored in. Every row read counts, whatever
    // its id says: damage may give a row the id of another, and both are still read.
    struct Value {
        int64_t id = 0;
        int64_t key = 0;
        QString name;
        QString folded;
        int64_t type = 0;
        QByteArray data;
        bool operator==(const Value&) const = default;
    };
    std::vector<Value> values;
    copy.eachReadableRow("vals", "key, name, folded, type, data", [&](int64_t id, const Query& q) {
        if (!keptAt.contains(q.integer(1)))
            return;
        Value value{id, q.integer(1), q.text(2), q.text(3), q.integer(4), q.blob(5)};
        // A row read a second time is the same row.
        if (std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(std::move(value));
    });
    std::stable_sort(values.begin(), values.end(), [](const Value& a, const Value& b) { return a.id < b.id; });
    int carried = 0;
    QHash<qsizetype, int64_t> freshKeys;
    for (const Value& value : values) {
        for (const qsizetype i : keptAt.value(value.key)) {
            if (!kept[i].name.isEmpty() && value.folded != kept[i].name)
                continue;
            int64_t& fresh = freshKeys[i];
            // Made by the copy's folded names, so the values land under the key the program
            // finds, whatever the copy's name column holds.
            if (!fresh && (keyAtPath(kept[i].hive, names[i], kept[i].path, true, &fresh) != ERROR_SUCCESS || !fresh))
                return carried;
            Query add = m_db->query(Stmt::AddValueIfMissing, false);
            if (add.bind(1, fresh).bind(2, value.name).bind(3, value.folded).bind(4, value.type).bindBlob(5, value.data).step()
                != SQLITE_DONE)
                continue;
            ++carried;
            // The settings are the values of a key kept whole; a value kept on its own (the one
            // the session's autostart entry follows, written again at every start) is none.
            if (kept[i].name.isEmpty())
                ++*settings;
        }
    }
    qCWarning(lcStore, "%d values taken over from %s, %d of them settings", carried, qPrintable(aside), *settings);
    return carried;
}

} // namespace platform::reg
