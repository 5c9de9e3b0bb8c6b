#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The list filter behind the topic search, the supplication titles and the verse search.
// It works on plain lists of item texts; the list-control overloads only read and append items.
namespace tk {

class ListBox;

// Positions in `source` of the items that match `text`, in source order.
// `exact`: an item matches only when it equals `text` code unit by code unit.
// Otherwise: an item matches when it contains `text`, both lower-cased first (Arabic letters
// and marks stay as they are); blanks inside and around `text` must be in the item too.
// `findAll` false: at most the first match.
// A text that is empty or holds only blanks (U+0020) matches nothing in either mode.
QList<int> findInListHits(const QStringList& source, const QString& text, bool exact, bool findAll);

// Appends the matching items of `source` to `target`, in source order; `target` is not cleared.
void FindInList(const QStringList& source, QStringList& target, const QString& text, bool exact, bool findAll);

// The same on list controls: appends the matching items of `source` to the end of `target`.
void FindInList(const ListBox* source, ListBox* target, const QString& text, bool exact, bool findAll);

} // namespace tk
