#pragma once
#include "toolkit/Controls.h"
#include "toolkit/SingleWindow.h"

#include <QWidget>

// The supplication book: 37 fixed categories on the right, the titles of the chosen category on
// the left; a click on a title shows its entry in the reading viewer.
class frmMafatih : public QWidget, public tk::SingleWindow<frmMafatih> {
    Q_OBJECT
public:
    // instance() loads the window when it is not loaded: the load shows it, opens the viewer and
    // reads the book. showWindow() is what the main strip's button calls.

    struct Category {
        const char16_t* caption;
        const char16_t* filter;
    };
    // The categories in list order; a category lists the titles that contain its filter word with
    // the same letters and marks, the first lists every title.
    static const Category CategoryTable[37];
    static const QString AllTitles;

    tk::ListBox* listTitle = nullptr; // categories
    tk::ListBox* List1 = nullptr;     // titles of the chosen category
    tk::Frame* FrameHide = nullptr;   // never shown: the working controls below
    tk::ListBox* lisTemp = nullptr;   // every title of the book, in file order
    tk::TextBox* Text2 = nullptr;     // the chosen category's filter word
    tk::Label* Label1 = nullptr;      // title of the entry shown
    tk::Label* Label3 = nullptr;      // status of the book file

    void ReadTips();
    void LoadList(const QString& sIn);
    // Shows the entry of piece `piece` of the book in the viewer.
    void ShowTip(qsizetype piece, const QString& title);

    void listTitle_Click();
    void Text2_Change();
    void List1_Click();

    ~frmMafatih() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    friend class tk::SingleWindow<frmMafatih>;
    frmMafatih();
    void Form_Load();
    void addTitleRow(tk::ListBox* list, const QString& title, qsizetype piece);
};
