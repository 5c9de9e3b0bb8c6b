#pragma once
// The monthly tables window: the current city's prayer times for a Gregorian month or the whole year,
// or the occasions of a Hijri month or of all months, as plain text that can be saved to a file.
// The tables are taken from the strip at the moment of a pick.

#include <QWidget>

#include "toolkit/Controls.h"

class frmAwqat : public QWidget {
    Q_OBJECT
public:
    // The open window, or null.
    static frmAwqat* instance();
    // Opens the window (loaded afresh after it was closed) or brings the open one forward.
    static void showWindow();

    explicit frmAwqat(QWidget* parent = nullptr);
    ~frmAwqat() override;

    void Form_Load();
    void Combo1_Click();
    void Combo2_Click();
    void Command3_Click();
    void Command4_Click();

    static constexpr int WidthTw = 10890;
    static constexpr int HeightTw = 5580;

    QWidget* Picture1;
    tk::ComboBox* Combo1;
    tk::CommandButton* Command4;
    tk::ComboBox* Combo2;
    tk::MultiLineTextBox* Text1;
    QWidget* Frame1;
    tk::TextBox* Text2;
    tk::ListBox* List2;
    tk::CommandButton* Command3;

private:
    void showText(const QString& text);
};
