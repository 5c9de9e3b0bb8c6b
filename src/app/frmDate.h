#pragma once
// The start-up window: the narrow strip at the top of the screen with today's Hijri and Gregorian
// dates and the chosen city's prayer times, its button block and its options panel.
// Hidden controls in FramHide hold the state that the clock, the reminders and the city chain share;
// their change reactions chain the work, so writing the same text again starts nothing.
// The members for the prayer times and the occasions live with them in src/occasions/: CityTimes.cpp
// and DayOccasions.cpp.

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

#include "toolkit/Controls.h"

class KeepAbove;

class frmDate : public QWidget {
    Q_OBJECT
public:
    explicit frmDate(QWidget* parent = nullptr);
    ~frmDate() override;

    // The one strip of the program, or null before it is created and after it is gone.
    static frmDate* instance();

    // Start-up order of the whole program. False: the failure step has been shown and the program must
    // end without showing a window.
    bool Form_Load();
    void Form_Unload();
    // The program is on its way out (the close picture, a close, a failed start-up): no unload is due.
    bool isEnding() const { return m_ending; }

    // Folding.
    void Image1_Click();
    void Image2_Click();
    void cmdOption_Click();
    void Image3_Click();

    // Launchers: show their window, then fold.
    void cmdKafarat_Click();
    void cmdMafateh_Click();
    void cmdSera_Click();
    void Command3_Click();
    void Command4_Click();
    void Command6_Click();
    void Command7_Click();
    void Image5_Click();

    // Options panel.
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Option4_Click();
    void Option5_Click();
    void optCenter_Click();
    void optLeft_Click();
    void optRight_Click();
    void OnTopCheck_Click();
    void Text1_Change();
    void Text1_KeyPress(int& KeyAscii);
    void Command5_Click();

    // Daily clock.
    void Timer1_Timer();
    // The HelalOffset: the number the day-offset box begins with (0 when it begins with no digit).
    int HelalOffset() const;

    // City prayer times.
    bool vbFind(QString& vbString, tk::ListBox* vbList, short& iStart);
    static QString ExtractExtension(const QString& FileName);
    static QString ExtractFileName(const QString& FileName);
    bool LoadCountryTimes();
    void LoadCountryList();
    void LoadMyCountry();
    void txtCountry_Change();
    void cmdLoad_Click();
    void cmdWaqt_Click();
    void cmdApply_Click();
    void comCountry_Click();
    void txtCountry_MouseMove();
    void lblDateE2_Change();
    void Timer3_Timer();
    void listWaqt_Click();
    void txtWaqt_Change();

    // Occasions (reminders, highlight, Today and Month buttons).
    void LoadMonthOccasionTexts();
    void ShowDayOccasions();
    void Timer2_Timer();
    void Label3_Change();
    void lblDate_Change();
    void Command2_Click();
    void Command1_Click();

    // How the program ends "at once" (the close picture, a failed start-up); tests replace it.
    static void setEndProgram(std::function<void()> end);

    // ---- Strip
    tk::Label* lblDate;
    tk::Label* lblWaqt;
    tk::Label* lblWaqt2;
    tk::Label* lblDateE;
    tk::Image* Image1;
    tk::Image* Image2;
    tk::Image* Image3;
    tk::CommandButton* Command2;
    tk::CommandButton* cmdOption;
    tk::Image* Image5;
    tk::CommandButton* Command6;
    tk::CommandButton* Command1;
    tk::CommandButton* Command3;
    tk::CheckBox* OnTopCheck;
    tk::CommandButton* Command4;
    tk::CommandButton* cmdSera;
    tk::CommandButton* Command7;
    tk::CommandButton* cmdMafateh;
    tk::CommandButton* cmdKafarat;

    // ---- Options panel
    QWidget* OptionsPane; // under the button block: the options panel and the city chooser
    tk::Frame* FramOption;
    tk::Frame* Frame1;
    tk::OptionButton* optCenter;
    tk::OptionButton* optRight;
    tk::OptionButton* optLeft;
    tk::Frame* Frame4;
    tk::OptionButton* Option1;
    tk::OptionButton* Option2;
    tk::OptionButton* Option3;
    tk::OptionButton* Option5;
    tk::OptionButton* Option4;
    tk::TextBox* Text1; // the day offset: days taken off the Hijri date, one digit (setting "Helal")
    tk::Label* Label10;
    tk::Image* Command5;
    tk::Label* Label12;

    // ---- City chooser
    tk::TextBox* txtCountry;
    tk::CommandButton* cmdApply;
    tk::Label* Label9;
    tk::ComboBox* comCountry;

    // ---- Hidden frame: variables of the other parts of the strip
    QWidget* FramHide;
    tk::TextBox* Text3;   // the folded strip's height in twips, "250" or "500" (setting "Form")
    tk::Timer* Timer1;    // the clock: writes the date lines and the keys below
    tk::Label* lblDateE2; // today's Gregorian key "dd/mm", by which the prayer-time row is found
    tk::Label* Label1;    // today's weekday name, short
    tk::Label* Label2;    // that weekday name padded as the Hijri date line begins with it
    tk::Label* Label3;    // today's Hijri key "dd mm" (day offset taken off), by which reminders are found
    tk::Label* Label4;    // today's Hijri month "mm", for the Month button
    tk::Label* Label5;    // today's Hijri day "dd"
    tk::Label* Label7;    // today's Hijri year "yyyy"
    tk::Label* Label8;    // today's Hijri month name
    tk::Timer* Timer2;    // half a second after a new Hijri key: the reminder pass
    // txt01 .. txt12: the MonthOccasionTexts. Nothing reads them before a reminder pass, the Month
    // button or the monthly tables window, so they are made and filled when one is first asked for.
    class MonthTextBoxes {
    public:
        explicit MonthTextBoxes(frmDate* strip) : m_strip(strip) { }
        tk::MultiLineTextBox* operator[](int index);

    private:
        frmDate* m_strip;
        tk::MultiLineTextBox* m_boxes[12] = {};
    };
    MonthTextBoxes txt { this };
    tk::ListBox* List1;        // the city's lines of the prayer-time file, as read
    tk::ListBox* listWaqt;     // the same lines without the city's name: "times dd/mm"
    tk::TextBox* txtWaqt;      // today's row of listWaqt, shown on the prayer-time line
    tk::CommandButton* cmdLoad; // loads the city named in txtCountry
    tk::CommandButton* cmdWaqt; // fills listWaqt from List1
    tk::Timer* Timer3;          // after a new Gregorian key: finds today's row in listWaqt

    // Heights of the strip, in twips.
    static constexpr int ExpandedHeight = 2625;
    static constexpr int OptionsHeight = 7470;
    static constexpr int StripWidth = 3240;

private:
    void LoadFormHeight();
    void LoadDateShow();
    void LoadSide();
    void applyLayout(int dateTop, int dateETop, int waqtTop, int waqt2Top, const QString& code, const QString& height);
    void setHeightTw(int twips);
    void fitOptions();
    void setLeftTw(int twips);
    void keepPlace();
    int screenWidthTw() const;
    void foldAfterLaunch();
    void closeEvent(QCloseEvent* e) override;

    bool m_ending = false;
    // The reminders of the start's first day key have been shown: every later pass, and every notice
    // at a tick, is the clock's, not the start's the user made.
    bool m_startPassed = false;
    // The left edge of the chosen side, in twips from the monitor's left edge; none before a side is
    // applied, or when the stored side is no known one (the strip then stays where it was placed).
    std::optional<int> m_leftTw;
    KeepAbove* m_keepAbove = nullptr;
    // The height last given by setHeightTw, in twips.
    int m_heightTw = 0;
    // The day whose clock the rows of listWaqt are on.
    QDate m_waqtDay;
};
