#pragma once
// The lunar mansions window: a day picked on the month calendar, its Hijri date, and the quality of
// the day by the lunar mansion it falls in. While it is open the strip's clock stands still, and the
// picked day's Hijri key goes to the strip, which reminds of that day's occasions.

#include <QWidget>

#include "mansions/tCal.h"
#include "toolkit/Controls.h"
#include "toolkit/SingleWindow.h"

class frmFalak : public QWidget, public tk::SingleWindow<frmFalak> {
    Q_OBJECT
public:
    // Shows the one window, loading it first when it is not open.
    // showWindow() loads the window when it is not loaded and shows it in front.
    ~frmFalak() override;

    void Form_Load();
    void Form_Unload();
    void tCal1_DateChanged(const QDate& dte);
    void List2_Click();
    void TimerA_Timer();
    void TimerB_Timer();
    // The evaluation run by each real change of Label1.
    void LookupDayQuality();

    tk::MultiLineTextBox* Text2;
    QWidget* Picture1;
    tk::Label* Label3;
    tk::TextBox* Label1;
    tk::Label* Label8;
    tk::TextBox* Label2;
    tCal* tCal1;
    tk::Label* Label7;
    tk::Label* Label4;
    tk::Label* Label6;
    tk::Label* Label5;
    tk::MultiLineTextBox* Text3;
    tk::Timer* TimerA;
    tk::Timer* TimerB;

    // Hidden boxes and lists used as variables by the evaluation.
    tk::TextBox* Text1;
    tk::TextBox* Text4;
    tk::TextBox* Text5;
    tk::TextBox* Text6;
    tk::TextBox* Text7;
    tk::TextBox* Text9;
    tk::ListBox* List1;
    tk::ListBox* List2;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    friend class tk::SingleWindow<frmFalak>;
    explicit frmFalak(QWidget* parent = nullptr);
    void LoadMansionLists();
    bool m_unloaded = false;
};
