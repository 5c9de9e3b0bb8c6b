#pragma once
// What the program asks of the window manager beyond Qt's own window flags.

class QWidget;

namespace platform {

// Leaves the window out of the taskbar and the pager (the window manager's skip-taskbar and
// skip-pager states), from its first show on and again at every later show: a window manager forgets
// the states of a window that it unmaps. Does nothing without an X11 display.
void keepOffTaskbar(QWidget* window);

// Asks the window manager for a title bar and a border without buttons: no minimise, maximise or
// close button (a window manager that always gives a close button keeps it). Asked before the
// window maps and at every show.
void askTitleBarOnly(QWidget* window);

} // namespace platform
