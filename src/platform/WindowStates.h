#pragma once
// What the program asks of the window manager beyond Qt's own window flags.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <functional>
#include <optional>

class QObject;
class QWidget;
class QWindow;

namespace platform {

// Leaves the window out of the taskbar and the pager (the window manager's skip-taskbar and
// skip-pager states), from its first show on and again at every later show: a window manager forgets
// the states of a window that it unmaps. Does nothing without an X11 display.
void keepOffTaskbar(QWidget* window);

// Menus, tooltips and the like: they close with their window, are nobody's to stack, and a press
// in one is a press in the window they belong to.
bool isTransientWindow(const QWidget* window);

// Shows the window to the window manager as an ordinary window of its program, whatever its Qt type,
// from its first show on and at every later one: a tool window goes to it as a utility window, which
// some window managers (xfwm4) stack over every other window of the program, those opened after it
// included. Does nothing without an X11 display.
void stackAsOrdinary(QWidget* window);

// Asks the window manager for a title bar and a border without buttons: no minimise, maximise or
// close button (a window manager that always gives a close button keeps it). Asked before the
// window maps and at every show.
void askTitleBarOnly(QWidget* window);

// The frame the window manager will put around the window, asked of it before the window maps
// (_NET_REQUEST_FRAME_EXTENTS), in the window's own pixels: empty without a window manager, none
// when the window manager takes no such requests or has not answered within a moment.
std::optional<QMargins> askFrameExtents(QWindow* window);

// Whether the X11 display has no window manager, so that nothing frames, maximises or stacks the
// program's windows but the program itself: none has announced itself on the root window, or the one
// that did has ended (killed or crashed, it leaves the announcement behind, naming a window that is
// gone). Follows a manager that starts or ends while the program runs. False off an X11 display,
// where the platform does that (the headless one maximises a window itself).
bool withoutWindowManager();

// Calls `restacked` soon after the window system tells that one of the program's top-level windows
// changed place or size, as it does when one goes to another place among the windows of the screen,
// or that the windows were circulated (XCirculateSubwindows), whoever moved them: the program itself,
// or another program (a task switcher, a script) where no window manager stands between. Also when a
// window manager starts or ends: one that ends leaves the windows it held stacked as the server puts
// them back. Several reports read together make one call. For as long as `context` lives; nothing
// without an X11 display.
void watchRestacks(QObject* context, std::function<void()> restacked);

// The program's windows that stand on the root window, in the window system's stacking order,
// lowest first: without a window manager, its top-level windows. Empty without an X11 display.
QList<QWindow*> stackingOrder();

// Where the window stands on the screen now (the top left corner of its inside, in the desktop's
// coordinates), as the window system has it: Qt's own idea of it follows the window system's reports
// as it reads them, and a report read late may tell where the window stood before. Nothing without
// an X11 display.
std::optional<QPoint> placeOnScreen(QWindow* window);

// Calls `answered` with the place where the window stands on the screen (its top left corner, in the
// desktop's coordinates) each time the window system tells the window of its place, also when the
// place did not change: a window manager that keeps a window where it was answers its request to move
// so, and Qt passes such an answer over. Once for each window; nothing without an X11 display.
void watchPlaceAnswers(QWidget* window, std::function<void(QPoint)> answered);

// From now on only the reports the window system made after this call reach the watcher of the
// window's place answers: one made before a request to move, read after it, tells nothing of the
// answer. Nothing for a window not watched.
void answersFromNow(QWidget* window);

// Follows the window system's reports of where the keyboard (the input focus) goes, from now on, for
// keyboardInProgram(). Nothing without an X11 display.
void watchKeyboard();

// Whether the keyboard is in one of the program's windows as the window system last reported it to
// the program: the reports come in order with everything else it sends, so a request to close a box
// that was sent after the user went to another program finds the keyboard gone, and a box that is
// being hidden has it still. Qt holds on to a focus it lost for a moment, in case it comes back, and
// learns too late of a focus taken by a window that closes. Nothing without an X11 display or before
// watchKeyboard().
std::optional<bool> keyboardInProgram();

// Who holds the keyboard now, asked of the window system itself.
enum class KeyboardHolder {
    Unknown,      // no X11 display
    Program,      // one of the program's windows
    OtherProgram, // a window of another program, the window manager's desktop or panel included
    Manager,      // the window manager keeps it in a window of its own, for its key bindings
    Nobody,       // no window: the desktop's root, or none at all
};
// When the program holds it, `programWindow` (if given) gets the program's top-level window that does.
KeyboardHolder keyboardHolder(QWindow** programWindow = nullptr);

// Puts the keyboard into the window, as a program may when the manager handed it to no window: a
// request to activate the window through the manager is one that some (openbox) turn down when no
// window of the program has the keyboard. Activates the window through Qt without an X11 display.
void giveKeyboardTo(QWidget* window);

} // namespace platform
