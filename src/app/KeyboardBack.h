#pragma once
// Where the keyboard goes when a window of the program closes while it has the keyboard. Window
// managers hand it to some window of their choosing: some (openbox) never choose a utility window such
// as the strip, some give it to a window of their own, and without a manager it falls to the desktop.
// The user would have to click before typing again. So:
// - a box (a modal window) that closes: to the window that opened it, while that one is shown (the
//   window the box came from as the user met it, whatever the manager chose); a box with no owner
//   (the day's reminders, the notices at start-up) or one the strip opened: to the strip;
// - an ordinary window that closes: where the manager hands it, unless the manager hands it to no
//   window (a window of its own, the desktop, none); then to the window the user came from, which is
//   the strip for the windows the strip opened;
// - either, closing while the user works in another program: the keyboard stays there. A window the
//   manager hands it to in another program keeps it too.
// "The window that opened it" is its parent, or else the window that had the keyboard as it showed;
// when that one is gone, the one that opened it in turn, and at the end the strip.

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

class KeyboardBack : public QObject {
public:
    // Watches every window of the program from now on; `strip` gets the keyboard back last of all.
    explicit KeyboardBack(QWidget* strip);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Whether the keyboard is in the program now, as a window closes.
    static bool hadKeyboard();
    // The window the keyboard goes back to after `closed`: the first of its openers still shown.
    QWidget* backTo(const QWidget* closed) const;
    void giveBackAfterBox();
    // Looks where the manager put the keyboard after an ordinary window closed, until it settles.
    void watchAfterWindow();
    void stopWatching();

    QPointer<QWidget> m_strip;
    // The window each window of the program came from as it last showed (none: the strip).
    QHash<const QObject*, QPointer<QWidget>> m_openers;
    // The last box to close had the keyboard as it closed; it goes back to this window.
    QPointer<QWidget> m_afterBox;
    bool m_boxOwed = false;
    // An ordinary window closed with the keyboard; the manager's choice is watched for a while.
    QPointer<QWidget> m_afterWindow;
    QTimer m_watch;
    QElapsedTimer m_sinceClose;
    QElapsedTimer m_withManager;
};
