#pragma once
// The window of legal weights, measures and expiations: the sorted topic list with its search on the
// right, the chosen topic's text on the left, and for the topics with a gram amount of gold or silver
// a calculator that prices the amount at a typed gram price in a chosen currency.
// One instance; closing it unloads it, and the next showing loads it afresh.

#include <QWidget>

#include "toolkit/Controls.h"

class frmKafarat : public QWidget {
    Q_OBJECT
public:
    // The loaded window, loading it first when it is not (creating it runs Form_Load).
    static frmKafarat* instance();
    // The loaded window, or null; loads nothing.
    static frmKafarat* loaded();
    // Shows the window modeless (the same one again while it is open) and returns at once.
    static void showWindow();
    ~frmKafarat() override;

    // The registry value that keeps the currency chooser's text between openings.
    static QString exchangeSettingPath();

    // Controls, in the order of the window's definition.
    tk::Frame* Frame3 = nullptr;
    tk::TextBox* txtgram = nullptr;
    QWidget* picRight = nullptr;
    tk::Frame* Frame2 = nullptr;
    tk::ListBox* List2 = nullptr;
    QWidget* Picture1 = nullptr;
    tk::CommandButton* cmdSearch = nullptr;
    tk::TextBox* txtSearch = nullptr;
    tk::ListBox* List1 = nullptr;
    QWidget* picLeft = nullptr;
    tk::Frame* Frame1 = nullptr;
    tk::Frame* Frame4 = nullptr;
    tk::ComboBox* ComExchange = nullptr;
    tk::Label* Label1 = nullptr;
    tk::TextBox* txtExchange = nullptr;
    tk::CommandButton* cmdClear = nullptr;
    tk::TextBox* txtPrice = nullptr;
    tk::TextBox* txtWrit = nullptr;
    tk::CommandButton* cmdEqual = nullptr;
    tk::Label* lblSilver = nullptr;
    tk::Label* lblGold = nullptr;
    tk::MultiLineTextBox* txtMemo = nullptr;

    // Loading and unloading.
    void Form_Load();
    void Form_Unload();
    void LoadTopics();
    void LoadCurrencies();

    // Pane fitting.
    void picLeft_Resize();
    void picRight_Resize();

    // Topic search.
    void cmdSearch_Click();
    void txtSearch_Change();
    void txtSearch_KeyPress(int& KeyAscii);
    void txtSearch_GotFocus();
    void Frame2_Click();
    void List2_Click();

    // Topic display.
    void List1_Click();

    // Gram price calculator.
    void cmdEqual_Click();
    void cmdClear_Click();
    void txtWrit_Change();
    void txtWrit_KeyPress(int& KeyAscii);
    void txtgram_KeyPress(int& KeyAscii);

    // Currency chooser and code box.
    void ComExchange_Click();
    void ComExchange_KeyPress(int& KeyAscii);
    void txtExchange_KeyPress(int& KeyAscii);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    frmKafarat();
    void buildControls();
};
