#pragma once
// Gives the keyboard back to the strip when a box it opened closes. Window managers hand the focus of a
// closed box to some other window of their choosing, and some (openbox) never choose a utility window
// such as the strip: the strip would stay deaf to the keys until clicked again.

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
    void giveBack();

    QPointer<QWidget> m_strip;
    // A box opened while the strip had the keyboard, or one that followed it, is open.
    bool m_owed = false;
};
