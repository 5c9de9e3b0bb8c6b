#pragma once
#include "toolkit/Controls.h"

#include <QWidget>

// The full-screen reader in which both books show the entry chosen last. Its buttons copy the
// text and bring the two book windows back; closing it closes both book windows.
class frmShow : public QWidget {
    Q_OBJECT
public:
    // The viewer, loaded (not shown) when it is not loaded yet.
    static frmShow* instance();
    // The viewer when it is loaded, else nullptr.
    static frmShow* loaded();

    // Makes the viewer visible; it opens maximised (with no window manager to maximise it, it takes
    // the free area of the home monitor itself).
    void showWindow();

    tk::MultiLineTextBox* Text1 = nullptr;
    tk::CommandButton* Command1 = nullptr; // brings the supplication book back
    tk::CommandButton* Command2 = nullptr; // brings the Sahifa back (opens it the first time)
    tk::CommandButton* cmdCopy = nullptr;

    // Places a book's list of titles at the left edge of the monitor below the viewer's top, clear of
    // the viewer's buttons, which bring the lists back and open the other book, however little of the
    // screen there is.
    void placeList(QWidget* list);

    // Puts an entry's body into the text box (the book file's CR LF become the box's line ends).
    void setEntryText(const QString& body);

    void cmdCopy_Click();
    void Command1_Click();
    void Command2_Click();

    ~frmShow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    frmShow();
    void Form_Resize();
    // The viewer's inside as it stands maximised over the free area of the home monitor.
    QRect maximisedInside() const;
    // A button's top in the viewer's design (twips).
    int designTop(const tk::CommandButton* b) const;
    void Form_Unload();
};
