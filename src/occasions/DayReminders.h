#pragma once
// What the strip does with a Hijri day key, apart from its controls: which rows of the reminder table
// it shows and how, the colour of its date lines, and the month list of the Month button.

#include <QColor>
#include <QString>
#include <functional>

#include "occasions/OccasionTables.h"

namespace occasions {

// The date lines of an occasion day.
inline const QColor OccasionColour(192, 255, 192);
// The date lines of any other day: the colour the Hijri date line is drawn with.
QColor plainDateColour();
// The colour both date lines take for the key.
QColor dateLineColour(const QString& key);

// Shows one row in the program's message box and returns when the user has closed it.
void showRow(const DayOccasionEntry& row, const QString& text);
// Shows the occasion list of a month (1..12) under its month heading, as the month rows do.
void showMonthList(int month, const QString& text);

// The reminder pass: every row of the table whose key is the current key, one modal box after the
// other, in table order.
class ReminderPass {
public:
    using KeyReader = std::function<QString()>;
    using MonthTextReader = std::function<QString(int month)>;

    // Runs a pass for the key that readKey gives when the pass starts; month rows show the text that
    // monthText gives for their month. A box of the pass is modal and runs its own event loop, so a
    // request can arrive while a pass waits on the user: it is not run inside that pass but as a pass
    // of its own once the running one has returned, reading the key anew.
    static void run(const KeyReader& readKey, const MonthTextReader& monthText);
    static bool running();
};

} // namespace occasions
