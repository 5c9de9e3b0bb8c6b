#pragma once
#include "dateconv/DateConversion.h"
#include "toolkit/Controls.h"

#include <QColor>
#include <QWidget>

// What the two conversion windows share: the same controls and handlers, with their own places,
// colours and texts. Form1 and Form2 name their convert button each in its own way.
class ConversionWindow : public QWidget {
    Q_OBJECT
public:
    tk::Label* Label12 = nullptr;       // title
    tk::TextBox* Text6 = nullptr;       // weekday
    tk::TextBox* Text1 = nullptr;       // day
    tk::TextBox* Text7 = nullptr;       // month name
    tk::TextBox* Text3 = nullptr;       // year
    tk::Frame* Frame1 = nullptr;        // the date to convert
    tk::Label* labDay = nullptr;
    tk::Label* labMonth = nullptr;
    tk::Label* labYear = nullptr;
    tk::ComboBox* ComDay = nullptr;
    tk::ComboBox* ComMonth = nullptr;
    tk::TextBox* txtYear = nullptr;
    tk::Label* Label16 = nullptr;       // Gregorian month legend
    tk::Label* Label17 = nullptr;       // Hijri month legend
    tk::ComboBox* Combo1 = nullptr;     // direction
    tk::CommandButton* Command3 = nullptr;   // close
    tk::Frame* framHide = nullptr;      // the worksheet of the last conversion, out of sight

    // Shows the window, or brings it to the front with its entries and results as they are.
    void showWindow();

    // The worksheet text of a value (letters A to L) of the last conversion.
    QString worksheetValue(QChar letter) const;

protected:
    struct Place { int left, top, width, height; };
    struct Setup {
        QColor back;
        QColor fore;
        int height;                     // the width is the same for both
        QString title;
        Place title_;
        Place weekday, day, monthName, year;
        QString frameCaption;
        Place frame;
        QString defaultYear, defaultDay, defaultMonth;
        Place gregorianLegend, hijriLegend;
        int buttonsLeft;
        QStringList directions;
    };

    explicit ConversionWindow(const Setup& setup);
    tk::CommandButton* convertButton() const { return m_convert; }

    void Form_Load();
    void ComDay_Click();
    void ComMonth_Click();
    void txtYear_Change();
    void txtYear_KeyPress(int& keyAscii);
    void Combo1_Click();
    void Command3_Click();

    // The entered numbers as the boxes read.
    double enteredDay() const;
    double enteredMonth() const;
    double enteredYear() const;
    void showResult(const QString& weekday, int day, const QString& monthName, int year,
                    const dateconv::ConversionWorksheet& worksheet);

    virtual void showTwin() = 0;

private:
    const Setup m_setup;
    tk::CommandButton* m_convert = nullptr;
    QList<tk::Label*> m_worksheet;
};
