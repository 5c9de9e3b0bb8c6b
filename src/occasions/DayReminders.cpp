#include "occasions/DayReminders.h"

#include <QApplication>
#include <QPalette>

#include "services/MyMessage.h"

namespace occasions {

namespace {
bool g_running = false;
bool g_again = false;

// Every box of the reminders: icon 1, caption "تلفيرا", centred, no sub-heading.
void show(const QString& text, bool scrolled, const QString& heading)
{
    QString caption = QStringLiteral("تلفيرا");
    MyMessage::ShowMessage(text, 0, 1, caption, 0, scrolled ? 1 : 0, heading, QString(), -1, 0, -1, -1);
}
} // namespace

QColor plainDateColour()
{
    // The system's 3-D highlight colour (Midlight is the 3-D light one), which the strip draws its Hijri
    // date line in as it is created.
    return QApplication::palette().color(QPalette::Light);
}

QColor dateLineColour(const QString& key)
{
    return OccasionTables::instance().isOccasionDayKey(key) ? OccasionColour : plainDateColour();
}

void showRow(const DayOccasionEntry& row, const QString& text)
{
    show(text, row.scrolled(), row.heading);
}

void showMonthList(int month, const QString& text)
{
    show(text, true, OccasionTables::instance().monthHeading(month));
}

void ReminderPass::run(const KeyReader& readKey, const MonthTextReader& monthText)
{
    if (g_running) {
        g_again = true;
        return;
    }
    g_running = true;
    do {
        g_again = false;
        const QString key = readKey();
        for (const DayOccasionEntry& row : OccasionTables::instance().dayOccasionTable()) {
            if (row.key != key)
                continue;
            showRow(row, row.kind == RowKind::MonthList ? monthText(row.month) : row.text);
        }
    } while (g_again);
    g_running = false;
}

bool ReminderPass::running() { return g_running; }

} // namespace occasions
