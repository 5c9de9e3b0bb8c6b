#pragma once
// The program's window the user works in: the one whose control last got a key or a mouse button
// press. A box that the press opens belongs to that window. The window that has the keyboard may still
// be the one before: a click into another window moves the keyboard only once the window manager (or,
// without one, the program) has handled it, after the program may have opened a box on it.

class QWidget;

namespace platform {

// Follows the presses from now on (once; later calls do nothing). Needs the application object.
void followWindowInUse();

// The top-level window of the last press, as it came: a press into a menu or a list that drops down
// counts for the window it drops from, one into a box that belongs to a window for that window. It
// may be hidden since; null before the first press (or before following) and once it is destroyed.
QWidget* windowInUse();

} // namespace platform
