#include "toolkit/FindInList.h"

#include "toolkit/Controls.h"

namespace tk {

namespace {
// Only the blank counts here: a tab or a line break in the search text is part of what is sought.
bool isBlankOnly(const QString& text)
{
    for (QChar c : text)
        if (c != u' ')
            return false;
    return true;
}
} // namespace

QList<int> findInListHits(const QStringList& source, const QString& text, bool exact, bool findAll)
{
    QList<int> hits;
    if (isBlankOnly(text))
        return hits;
    // The text itself is searched untrimmed: the verse search's whole-word mode depends on the
    // blank before and after the word.
    const QString folded = exact ? QString() : text.toLower();
    const qsizetype count = source.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString& item = source.at(i);
        const bool match = exact ? item == text : item.toLower().contains(folded);
        if (!match)
            continue;
        hits.append(int(i));
        if (!findAll)
            break;
    }
    return hits;
}

void FindInList(const QStringList& source, QStringList& target, const QString& text, bool exact, bool findAll)
{
    const QList<int> hits = findInListHits(source, text, exact, findAll);
    for (int i : hits)
        target.append(source.at(i));
}

void FindInList(const ListBox* source, ListBox* target, const QString& text, bool exact, bool findAll)
{
    const QStringList items = source->Items();
    const QList<int> hits = findInListHits(items, text, exact, findAll);
    for (int i : hits)
        target->AddItem(items.at(i));
}

} // namespace tk
