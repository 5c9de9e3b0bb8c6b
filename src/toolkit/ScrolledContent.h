#pragma once
// A window of fixed size that cannot fit the free area of its monitor even once its lists gave what
// they could (a small screen on a large scale) shows its controls in a scrolled view inside a window
// that fits: the controls keep their places and sizes on a page as large as the window was laid out,
// and scroll bars bring every part of it into view, the page opening where reading starts (its right
// edge in a right-to-left window). A window that fits is left as it was laid out.

#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

namespace tk {

// The inside of a window whose page is `page` large, given at most `room`, and the scroll bars it
// needs (each `bar` pixels thick): a bar takes its thickness from the other direction, which may then
// need a bar of its own.
struct ScrolledFit {
    QSize inside;
    bool across = false; // a horizontal scroll bar
    bool down = false;   // a vertical scroll bar

    bool operator==(const ScrolledFit& o) const { return inside == o.inside && across == o.across && down == o.down; }
};
ScrolledFit scrolledFit(const QSize& page, const QSize& room, int bar);

// The view the window's controls scroll in; null while they stand in the window itself.
QScrollArea* scrolledView(const QWidget* window);

// The part of `control` that its frames leave showing, in the coordinates of `within`, one of them.
QRect shownPart(const QWidget* control, const QWidget* within);

// Scrolls the view `control` stands in, if any, so that it shows whole, or as much of it as the view
// holds from where reading starts.
void showInView(const QWidget* control);

// Gives the window an inside no larger than `room` (and no larger than its page): its controls move
// onto a scrolled page the first time it does not fit. Controls made after that belong on the page
// (scrolledView(window)->widget()), not in the window itself.
void scrollWithin(QWidget* window, const QSize& room);

} // namespace tk
