#pragma once
// Where the program's windows open: all on one monitor, the primary one, where the strip stands,
// and each wholly inside that monitor's free area with its window manager's frame. The order of events
// from show to frame known, where each step keeps its state, and the window managers' ways the fitting
// answers are in this folder's README.

#include <QMargins>
#include <QRect>
#include <QSize>

class QAbstractScrollArea;
class QScreen;
class QWidget;

namespace tk {

// The monitor the program's windows open on: the primary one (the strip stands at its top).
QScreen* homeScreen();
// Its whole area and its free area (without panels), in the desktop's coordinates; empty without
// a screen.
QRect homeGeometry();
QRect homeArea();
// The free area of `screen` that windows are fitted into: on a scaled desktop a pixel short of its
// right and bottom edges, since a window and its frame are rounded to whole pixels of the program apart
// from the screen's, and one fitted to the last pixel may show a screen pixel past the edge.
QRect fittingArea(const QScreen* screen);

// The place for a window whose outer rectangle (frame included) is `frame` so that it lies inside
// `area`: moved up and left where it runs over the bottom or right edge, down and right where over
// the top or left one. A window larger than the area is shrunk to it when `canShrink`, otherwise kept
// at its size with its top left corner at the area's.
QRect fitInto(const QRect& frame, const QRect& area, bool canShrink);

// The least size a scrolling list or text area is brought down to where its window lacks room: a few
// rows of a few letters of its own font.
QSize leastScrollingSize(const QAbstractScrollArea* list);

// The frame the window manager puts around `window`: its own once it is shown, before that the frame
// of another decorated window of the program (none for a window without a title bar).
QMargins frameMarginsOf(const QWidget* window);

// Centres the window, frame included, on the free area of the home monitor.
void centreOnScreen(QWidget* window);
// Moves the window (or shrinks it, when it may be resized) so that it lies, frame included, inside
// the free area of the monitor it stands on; once shown, again with the frame the window manager
// gave it.
void fitOnScreen(QWidget* window);

// Keeps the window, as it is fitted, within `room` (in the desktop's coordinates) as well as within
// its monitor's free area: a window opened over another leaves the controls of that one uncovered,
// giving up what room it lacks as a window too large for the screen does.
void fitWithin(QWidget* window, const QRect& room);

// Moves a window without a frame to `at` (its top left corner, in the desktop's coordinates). A window
// manager may keep a window from the top rows of the screen when it is moved there, though not when it
// stands there already: xfwm4 lets no window moved within its title bar's height of the top edge show
// fewer rows than that title bar has, so a window shorter than a title bar would stay that many rows
// down. Such a window is moved while it is taller, and then given its height back in place.
void moveFramelessTo(QWidget* window, QPoint at);

// The largest size the window may take: its own maximum, bounded by the whole desktop (all monitors)
// but never below its minimum.
QSize saneMaximumSize(const QWidget* window);
// Gives the window that maximum and a base size of its own, so that the size hints the window
// manager reads hold no negative base size and no limit past the desktop.
void keepSizeHintsSane(QWidget* window);

// Fits every window of the program as it first shows, and keeps the size hints of every window sane
// at each show (installed once for the whole program).
void fitWindowsAsTheyOpen();

} // namespace tk
