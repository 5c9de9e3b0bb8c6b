#pragma once
// Gives the keyboard back to the strip when a box of the program's closes while it has the keyboard,
// those that come at start-up included. Window managers hand the focus of a closed box to some other
// window of their choosing, some (openbox) never choose a utility window such as the strip, and
// without a window manager the keyboard falls to the desktop: the strip would stay deaf to the keys
// until clicked again. A box that closes while the user works in another program leaves the keyboard
// there.

#include <QObject>
#include <QPointer>

class QWidget;

class KeyboardBack : public QObject {
public:
    // Watches every box of the program from now on; `strip` gets the keyboard back.
    explicit KeyboardBack(QWidget* strip);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Whether the keyboard is in the program now, as a box closes.
    static bool hadKeyboard();
    void giveBack();

    QPointer<QWidget> m_strip;
    // The last box to close had the keyboard as it closed.
    bool m_owed = false;
};
