// Occasion reminders of the strip: the month texts, the reminder pass, the highlight, Today and Month.
#include "app/frmDate.h"

#include "occasions/DayReminders.h"
#include "occasions/OccasionTables.h"
#include "platform/ClockBoxes.h"
#include "platform/MsgBox.h"

#include <optional>

namespace {
// A text box keeps its line ends as plain LF; the month lists are the program's texts, with CR LF.
QString withCrLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}
} // namespace

tk::MultiLineTextBox* frmDate::MonthTextBoxes::operator[](int index)
{
    if (!m_boxes[0]) {
        for (auto& box : m_boxes)
            box = new tk::MultiLineTextBox(m_strip->FramHide);
        m_strip->LoadMonthOccasionTexts();
    }
    return m_boxes[index];
}

void frmDate::LoadMonthOccasionTexts()
{
    for (int m = 1; m <= 12; ++m)
        txt[m - 1]->setText(occasions::OccasionTables::instance().monthOccasionText(m));
}

void frmDate::Label3_Change() { Timer2->setEnabled(true); }

void frmDate::Timer2_Timer()
{
    // Off before the pass, not after it: the boxes of the pass are modal and keep the timers ticking,
    // and a key written meanwhile must switch the timer on again for a pass of its own.
    Timer2->setEnabled(false);
    // The pass of the start's first day key belongs to the start; a later one the clock opens.
    std::optional<platform::OpenedByTheClock> byTheClock;
    if (m_startPassed)
        byTheClock.emplace();
    if (!Label3->Caption().isEmpty())
        m_startPassed = true;
    ShowDayOccasions();
}

void frmDate::ShowDayOccasions()
{
    occasions::ReminderPass::run([this] { return Label3->Caption(); },
                                 [this](int month) { return withCrLf(txt[month - 1]->Text()); });
}

void frmDate::lblDate_Change()
{
    const QColor colour = occasions::dateLineColour(Label3->Caption());
    lblDate->setBackColor(colour);
    lblDateE->setBackColor(colour);
}

void frmDate::Command2_Click()
{
    // The colour of the Hijri date line is the strip's record that today has occasions.
    if (lblDate->palette().color(QPalette::Window) == occasions::OccasionColour) {
        ShowDayOccasions();
        return;
    }
    platform::MsgBox(QStringLiteral(" لاتوجد مناسبات في هذا اليوم "), platform::vbOKOnly,
                     QStringLiteral("المناسبات الإسلامية"));
}

void frmDate::Command1_Click()
{
    const QString month = Label4->Caption();
    for (int n = 1; n <= 12; ++n) {
        if (month == QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')))
            occasions::showMonthList(n, withCrLf(txt[n - 1]->Text()));
    }
}
