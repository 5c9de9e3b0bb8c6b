#pragma once
// The Quran reader: one verse at a time from the display table, the sura list, stepping, copying,
// and the word search over the plain table with its result list and saved results.

#include <QVector>
#include <QWidget>

#include "toolkit/Controls.h"
#include "toolkit/SingleWindow.h"

class frmQuran : public QWidget, public tk::SingleWindow<frmQuran> {
    Q_OBJECT
public:
    // showWindow() loads the window when it is not loaded and shows it in front.
    ~frmQuran() override;

    // Reader.
    void Form_Load();
    void LoadSuras();
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void List3_Click();
    void Text1_Change();
    void Command4_Click();

    // The loaders of the two tables, each appending its slice in verse order.
    void LoadPlainVerses1();
    void LoadPlainVerses2();
    void LoadPlainVerses3();
    void LoadPlainVerses4();
    void LoadPlainVerses5();
    void LoadPlainVerses6();
    void LoadPlainVerses7();
    void LoadPlainVerses8();
    void LoadPlainVerses9();
    void LoadVocalisedVerses1();
    void LoadVocalisedVerses2();
    void LoadVocalisedVerses3();
    void LoadVocalisedVerses4();
    void LoadVocalisedVerses5();
    void LoadVocalisedVerses6();
    void LoadVocalisedVerses7();
    void LoadVocalisedVerses8();
    void LoadVocalisedVerses9();
    void LoadVocalisedVerses10();
    void LoadVocalisedVerses11();
    void LoadVocalisedVerses12();
    void LoadVocalisedVerses13();
    void LoadVocalisedVerses14();
    void LoadVocalisedVerses15();

    // Search.
    void txtSearch_Change();
    void txtSearch_GotFocus();
    void txtSearch_KeyPress(int& KeyAscii);
    void cmdSearch_Click();
    void List4_Click();
    void List2_Click();
    void List1_Click();
    void Command3_Click();
    void FindInList(tk::ListBox* source, tk::ListBox* target, const QString& text, bool exact, bool findAll);

    QLabel* Image1;
    tk::MultiLineTextBox* Text1;
    tk::Label* Label2;
    tk::Label* Label3;
    tk::CommandButton* Command4;
    tk::ComboBox* Combo1;
    tk::CommandButton* Command2;
    tk::CommandButton* Command1;
    tk::ListBox* List3;

    tk::Frame* Frame1;
    tk::TextBox* txtSearch;
    tk::OptionButton* Option1;
    tk::OptionButton* Option2;
    tk::CommandButton* cmdSearch;
    tk::CommandButton* Command3;
    tk::Label* Label1_0;
    tk::Label* Label4;
    tk::Label* Label1_1;
    tk::ListBox* List4;

    QWidget* FrameHide;
    tk::ListBox* List1;
    tk::ListBox* List2;
    tk::TextBox* Text2;
    tk::Label* Label5;
    tk::TextBox* Text3;

    // The first verse index of each sura (1-based sura number).
    static int SuraStartIndex(int sura);
    static const QStringList& SuraNames();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    friend class tk::SingleWindow<frmQuran>;
    explicit frmQuran(QWidget* parent = nullptr);
    // The plain-table index of each result row: a result shows its own verse, even where the same
    // plain text stands at an earlier verse.
    QVector<int> m_hitIndex;
};
