#include "toolkit/Placement.h"

#include "platform/WindowStates.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace tk {

namespace {

bool framed(const QWidget* w) { return !w->windowFlags().testFlag(Qt::FramelessWindowHint); }

bool resizable(const QWidget* w)
{
    return w->minimumSize() != w->maximumSize() && !w->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

// Windows that the window manager does not place: menus, tooltips and the like.
bool placedByUs(const QWidget* w)
{
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SplashScreen:
        return false;
    default:
        return !w->windowFlags().testFlag(Qt::BypassWindowManagerHint);
    }
}

// A window of fixed size that is taller than the free area (a small screen, a large scale) gives the
// height it lacks up from a scrolling list that ends at its bottom edge, where the list keeps room for
// a few rows: the list's rows scroll, where a window running off the screen hides its last rows and
// its lower scroll arrow.
void shortenFromBottomList(QWidget* window, int lacking)
{
    constexpr int kNearTheBottom = 8;
    for (QAbstractScrollArea* list : window->findChildren<QAbstractScrollArea*>()) {
        if (!list->isVisibleTo(window))
            continue;
        const QRect r(list->mapTo(window, QPoint()), list->size());
        if (window->height() - 1 - r.bottom() > kNearTheBottom
            || r.height() - lacking < 3 * list->fontMetrics().lineSpacing())
            continue;
        list->resize(list->width(), list->height() - lacking);
        window->setFixedSize(window->width(), window->height() - lacking);
        return;
    }
}

// Fits the window again once it is on screen: only then does its frame come from the window manager.
class RefitWhenExposed : public QObject {
public:
    explicit RefitWhenExposed(QWidget* window) : QObject(window), m_widget(window) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && m_widget && m_widget->windowHandle() == watched
            && m_widget->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            deleteLater();
            if (!m_widget->isMaximized() && !m_widget->isFullScreen())
                fitOnScreen(m_widget);
        }
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

// Places the window as its native window is about to map: after the widget's own show event, in
// which a dialog takes its place over the window it belongs to, and before the window manager sees it.
void placeAsItMaps(QWidget* w)
{
    if (w->isMaximized() || w->isFullScreen())
        return;
    // A window that belongs to no other and has no place of its own would open where the window
    // system puts it (a box where the pointer is, perhaps on another monitor): centre it on the
    // home monitor, as one that stands on another monitor.
    const bool owned = w->parentWidget() || (w->windowHandle() && w->windowHandle()->transientParent());
    if (!owned && (!w->testAttribute(Qt::WA_Moved)
                   || QGuiApplication::screenAt(QRect(w->pos(), w->size()).center()) != homeScreen()))
        centreOnScreen(w);
    fitOnScreen(w);
    if (QWindow* handle = w->windowHandle(); handle && framed(w))
        handle->installEventFilter(new RefitWhenExposed(w));
}

class PlaceAsItMaps : public QObject {
public:
    explicit PlaceAsItMaps(QWidget* window) : QObject(window), m_widget(window) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && m_widget && m_widget->windowHandle() == watched) {
            watched->removeEventFilter(this);
            deleteLater();
            placeAsItMaps(m_widget);
        }
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

class FitAsTheyOpen : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !placedByUs(w))
            return false;
        keepSizeHintsSane(w);
        if (w->property(kFitted).toBool())
            return false;
        w->setProperty(kFitted, true);
        // The native window shows right after the widget's show event.
        if (QWindow* handle = w->windowHandle())
            handle->installEventFilter(new PlaceAsItMaps(w));
        else
            placeAsItMaps(w);
        return false;
    }

private:
    static constexpr const char* kFitted = "tkFittedOnScreen";
};

} // namespace

QScreen* homeScreen() { return QGuiApplication::primaryScreen(); }

QRect homeGeometry()
{
    const QScreen* s = homeScreen();
    return s ? s->geometry() : QRect();
}

QRect homeArea()
{
    const QScreen* s = homeScreen();
    return s ? s->availableGeometry() : QRect();
}

QRect fitInto(const QRect& frame, const QRect& area, bool canShrink)
{
    QRect r = frame;
    if (area.isEmpty())
        return r;
    if (canShrink) {
        r.setWidth(qMin(r.width(), area.width()));
        r.setHeight(qMin(r.height(), area.height()));
    }
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QMargins frameMarginsOf(const QWidget* window)
{
    if (!framed(window))
        return {};
    if (window->isVisible() && window->windowHandle()) {
        const QMargins own = window->windowHandle()->frameMargins();
        if (!own.isNull())
            return own;
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || !framed(other) || !placedByUs(other) || other->isMaximized()
            || !other->windowHandle())
            continue;
        const QMargins m = other->windowHandle()->frameMargins();
        if (!m.isNull())
            return m;
    }
    // No other window shows a frame (only the frameless strip is open): the window manager is asked,
    // once a window, for the frame it will give this one.
    QWindow* handle = window->windowHandle();
    if (!handle || !handle->handle())
        return {};
    static constexpr const char* kAsked = "tkAskedFrame";
    const QVariant asked = window->property(kAsked);
    if (asked.isValid())
        return asked.value<QMargins>();
    const QMargins m = platform::askFrameExtents(handle);
    const_cast<QWidget*>(window)->setProperty(kAsked, QVariant::fromValue(m));
    return m;
}

// A window's position (pos) is that of its frame; its size is that of its inside.
void centreOnScreen(QWidget* window)
{
    const QRect area = homeArea();
    if (area.isEmpty())
        return;
    QRect frame(QPoint(), window->size().grownBy(frameMarginsOf(window)));
    frame.moveCenter(area.center());
    window->move(fitInto(frame, area, false).topLeft());
}

void fitOnScreen(QWidget* window)
{
    const QMargins margins = frameMarginsOf(window);
    // The frame is set around the inside, whose place the window system reports; pos() holds the
    // frame Qt last knew of, none before the window first maps. Before that, the place asked for is
    // read as the place of the frame by some window managers and of the inside by others (icewm,
    // which then puts the title bar above the top edge; fluxbox throws such a window into the
    // corner): taken as the inside's, it keeps the frame inside the free area either way.
    const QPoint insideAt = window->geometry().topLeft();
    QRect frame(insideAt - QPoint(margins.left(), margins.top()), window->size().grownBy(margins));
    const QPoint frameAt = frame.topLeft();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = homeScreen();
    if (!screen)
        return;
    if (const int lacking = frame.height() - screen->availableGeometry().height(); lacking > 0 && !resizable(window)) {
        shortenFromBottomList(window, lacking);
        frame.setSize(window->size().grownBy(margins));
    }
    const QRect fitted = fitInto(frame, screen->availableGeometry(), resizable(window));
    const QSize inside = fitted.size().shrunkBy(margins).expandedTo(window->minimumSize());
    if (inside != window->size())
        window->resize(inside);
    if (fitted.topLeft() != frameAt)
        window->move(window->pos() + (fitted.topLeft() - frameAt));
}

QSize saneMaximumSize(const QWidget* window)
{
    QSize most;
    for (const QScreen* s : QGuiApplication::screens())
        most = most.expandedTo(s->virtualSize());
    if (most.isEmpty())
        most = QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return window->maximumSize().boundedTo(most).expandedTo(window->minimumSize());
}

// A window whose size limits were never set has the base size -1 x -1 in Qt, and on a scaled desktop
// (QT_SCALE_FACTOR) Qt sends it to the window manager scaled, with a resize step of one scaled pixel;
// a window manager that counts the window's size in steps from that base (fluxbox) then makes it
// 65534 pixels wide and high. Setting the limits makes Qt send the base it keeps for the widget,
// 0 x 0, which it leaves out, and no window may grow past the desktop.
void keepSizeHintsSane(QWidget* window)
{
    const QSize most = saneMaximumSize(window);
    if (window->maximumSize() != most) {
        window->setMaximumSize(most);
        return;
    }
    if (QWindow* handle = window->windowHandle(); handle && !handle->baseSize().isValid())
        handle->setBaseSize(QSize(0, 0));
}

void fitWindowsAsTheyOpen()
{
    static QPointer<FitAsTheyOpen> filter;
    if (!filter && qApp) {
        filter = new FitAsTheyOpen(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace tk
