#pragma once
// Where the keyboard goes when a window of the program closes while it has the keyboard. Window
// managers hand it to some window of their choosing: some (openbox) never choose a utility window such
// as the strip, some (xfwm4) choose another window of the program and keep it there when the program
// asks for the strip, some give it to a window of their own, and without a manager it falls to the
// desktop. The user would have to click before typing again. So:
// - a box (a modal window) that closes: to the window that opened it, while that one is shown. The
//   program asks the manager to activate that window, then looks where the keyboard is for a turn of
//   the manager's work (longer while the manager keeps taking it away again), and puts it into that
//   window itself each time it finds it in another window of the program, or handed to no window as
//   below;
// - an ordinary window that closes: where the manager hands it, unless the manager hands it to no
//   window (a window of its own, the desktop, none); then to the window that opened it, which is
//   the strip for the windows the strip opened;
// - either, closing while the user works in another program: the keyboard stays there. A window the
//   manager hands it to in another program keeps it too, and so does the window the user clicks into
//   while the program looks;
// - a box the clock opens (at a timer's tick: the day's reminders after midnight, the notice of
//   settings that cannot be kept) while the keyboard is in another program shows without taking it
//   (platform/ClockBoxes.h). Its opener is that program's window: as the box closes, the keyboard
//   goes back there unless it is still in another program. The program asks the manager as a pager
//   does, or puts it there itself without one, and for a while asks again each time it finds the
//   keyboard in a window of its own or in none.
// The program moves the keyboard only while it is in the program, or for a window the user's own press
// or key opened.
// "The window that opened it" is its parent, or else the window whose control the user used to open
// it: the one the user last pressed a key or a mouse button in before it showed (platform::windowInUse;
// the program's system boxes take it as their parent). Never the window that had the keyboard as it
// showed: a click into the strip has not yet moved the keyboard there when the click opens a box.
// A box the clock opens while the keyboard is in the program comes from the window that has it.
// Before the user has pressed anything (the reminders at start-up) it is the strip. When the window
// that opened it is gone, the one that opened that one, and at the end the strip.

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

#include "platform/WindowStates.h"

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
    // Looks where the manager put the keyboard after a window closed, until it settles.
    void watchAfterClose();
    void stopWatching();
    // After a box the clock showed over another program, which the user had gone into: the keyboard
    // goes back to that program's window, and the manager's choice is watched for a while.
    void giveBackOutside(unsigned long window);
    void watchOutside(platform::KeyboardHolder holder, bool turnOver);

    QPointer<QWidget> m_strip;
    // The window each window of the program came from as it last showed (none: the strip).
    QHash<const QObject*, QPointer<QWidget>> m_openers;
    // The last box to close had the keyboard as it closed; it goes back to this window.
    QPointer<QWidget> m_afterBox;
    bool m_boxOwed = false;
    // A window closed with the keyboard; the manager's choice is watched for a while, and corrected
    // towards this window.
    QPointer<QWidget> m_afterClose;
    // The window that closed was a box: the keyboard belongs in m_afterClose, not merely in a window.
    bool m_closedBox = false;
    // After a box, the keyboard was found in another window of the program at the last look.
    bool m_inOtherWindow = false;
    // The window of another program the keyboard is being given back to.
    std::optional<unsigned long> m_outside;
    QElapsedTimer m_askedOutside;
    QTimer m_watch;
    QElapsedTimer m_sinceClose;
    QElapsedTimer m_withManager;
};
