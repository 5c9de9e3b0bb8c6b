#pragma once
// Boxes the program opens by itself, at the tick of a timer (the day's reminders at midnight, the
// notice of settings that cannot be kept), rather than on the user's press or key. The program moves
// the keyboard only while it is in the program, or for a window the user's own press or key opened: a
// box the clock opens while the user types in another program shows above the other windows without
// taking the keyboard, and still keeps the program's other windows from input as any box does. Its
// opener is where the keyboard was as it showed: when the user has clicked into it and closes it, the
// keyboard goes back to that program's window. Where no program has the keyboard (no window, the root
// window, a window of the manager's own), there is nobody to take it from, and the box takes it as any
// box does.
// Such a box takes no input, whatever the program changes on its native window meanwhile (its flags,
// its states, the window made again, as when the strip kept on top keeps the box above with it), until
// the user presses in it or in another window of the program, or the keyboard comes into the program.

#include <optional>

class QDialog;
class QWidget;

namespace platform {

// While one lives, the boxes that show are the clock's. Nests.
class OpenedByTheClock {
public:
    OpenedByTheClock();
    ~OpenedByTheClock();
    OpenedByTheClock(const OpenedByTheClock&) = delete;
    OpenedByTheClock& operator=(const OpenedByTheClock&) = delete;
};
bool openingByTheClock();

// The program's top-level window that has the keyboard now, as the window system has it (null when
// the keyboard is elsewhere or nobody can be asked).
QWidget* programWindowWithKeyboard();

// Called for a box before it first shows (before its native window is made). When the clock opens it
// and the keyboard is in another program, the box will show without taking the keyboard; its opener
// is then the window that has the keyboard (otherProgramOpener). So also for a later box of the same
// pass while the keyboard is in no program, on its way back from the box before. Otherwise nothing
// changes.
void prepareBox(QDialog* box);

// The window of another program that had the keyboard as the box, or the first box of its pass,
// showed quietly (its top-level window as the window manager knows it). Nothing for any other box.
std::optional<unsigned long> otherProgramOpener(const QWidget* box);

// Gives the keyboard back to a window outside the program that had it, as a pager asks for a window
// (a request from the user's own tool, which window managers grant); without a window manager the
// program puts it there itself, as the window manager would.
void giveKeyboardBackOutside(unsigned long window);

} // namespace platform
