// Occasion reminders of the strip: the month texts, the reminder pass, the highlight, Today and Month.
#include "app/frmDate.h"

void frmDate::LoadMonthOccasionTexts() {}

void frmDate::Label3_Change() { Timer2->setEnabled(true); }

void frmDate::Timer2_Timer()
{
    Timer2->setEnabled(false);
    ShowDayOccasions();
}

void frmDate::ShowDayOccasions() {}

void frmDate::lblDate_Change() {}

void frmDate::Command2_Click() {}

void frmDate::Command1_Click() {}
