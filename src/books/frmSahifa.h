#pragma once
#include "toolkit/Controls.h"
#include "toolkit/SingleWindow.h"

#include <QWidget>

// The Sahifa: every title of its entries in one list; a click shows the entry in the reading viewer.
class frmSahifa : public QWidget, public tk::SingleWindow<frmSahifa> {
    Q_OBJECT
public:
    tk::ListBox* List1 = nullptr;
    tk::Frame* FrameHide = nullptr;
    tk::Label* Label1 = nullptr; // title of the entry shown
    tk::Label* Label3 = nullptr; // status of the book file

    void ReadTips();
    void LoadSHF(const QString& ssIn);
    void ShowSHF(qsizetype piece, const QString& title);

    void List1_Click();

    ~frmSahifa() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    friend class tk::SingleWindow<frmSahifa>;
    frmSahifa();
    void Form_Load();
};
