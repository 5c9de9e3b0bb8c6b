#include "toolkit/Placement.h"

#include "platform/WindowStates.h"
#include "toolkit/ScrolledContent.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace tk {

namespace {

bool framed(const QWidget* w) { return !w->windowFlags().testFlag(Qt::FramelessWindowHint); }

// The last frame the window manager put around a window of the program: the best guess for the
// next window before its own frame is known, even when no other framed window is open.
QMargins& lastFrame()
{
    static QMargins m;
    return m;
}
void rememberFrame(const QMargins& m) { lastFrame() = m; }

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

// A window of fixed size larger than the free area (a small screen, a large scale) gives the room it
// lacks up from its scrolling lists and text areas, whose rows scroll, where a window running off the
// screen hides its last rows, its lower scroll arrow or its title bar. The room is cut out of the
// window as a band along the inner edge of a list (its bottom, or its far side across the reading
// direction): the list and the frames holding it get smaller by the band, and everything beyond the
// band moves in by it. A band may cross several lists side by side (two columns), but no other
// control; each list keeps room for a few rows (or a few letters across).

// Along which axis a band is cut.
enum class Axis { Height, Width };

int extent(const QRect& r, Axis a) { return a == Axis::Height ? r.height() : r.width(); }
int lowEdge(const QRect& r, Axis a) { return a == Axis::Height ? r.top() : r.left(); }
int highEdge(const QRect& r, Axis a) { return a == Axis::Height ? r.bottom() : r.right(); }

// Gives `w` a size `by` pixels smaller along the axis, keeping a fixed size fixed.
void shrinkBy(QWidget* w, Axis a, int by)
{
    QSize size = w->size();
    if (a == Axis::Height)
        size.rheight() -= by;
    else
        size.rwidth() -= by;
    const bool fixed = a == Axis::Height ? w->minimumHeight() == w->maximumHeight() : w->minimumWidth() == w->maximumWidth();
    if (fixed) {
        if (a == Axis::Height)
            w->setFixedHeight(size.height());
        else
            w->setFixedWidth(size.width());
    } else {
        w->setMinimumSize(w->minimumSize().boundedTo(size));
        w->resize(size);
    }
}

// How far a list can give along the axis: down to a few rows (or letters) of its own font.
int roomToGive(const QAbstractScrollArea* list, Axis a)
{
    const QSize least = leastScrollingSize(list);
    const int keep = a == Axis::Height ? least.height() : least.width();
    // A box whose text must show whole (its scroll bar off) has no rows to hide.
    if (a == Axis::Height && list->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return 0;
    return qMax(0, extent(list->rect(), a) - keep);
}

// Cuts the band of `by` pixels that ends at `edge` (in `box`'s coordinates) out of `box`: true when
// it can, that is when every visible control crossing the band is a list with the room to give, or
// holds controls that can be cut in turn. Only looks when `apply` is false.
bool cutBand(QWidget* box, int edge, int by, Axis a, bool apply)
{
    const int bandLow = edge - by + 1;
    for (QObject* o : box->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow())
            continue;
        const QRect g = c->geometry();
        // A control hidden now may show later (a panel the window opens on a choice): it moves in with
        // what lies beyond the band; whether the band spared it is seen once the cut is made.
        if (lowEdge(g, a) > edge) {
            if (apply)
                c->move(a == Axis::Height ? c->pos() - QPoint(0, by) : c->pos() - QPoint(by, 0));
            continue;
        }
        if (!c->isVisibleTo(box))
            continue;
        if (highEdge(g, a) < bandLow)
            continue;
        // Only what spans the whole band can be cut across.
        if (lowEdge(g, a) >= bandLow || highEdge(g, a) < edge)
            return false;
        if (auto* list = qobject_cast<QAbstractScrollArea*>(c)) {
            if (roomToGive(list, a) < by)
                return false;
        } else if (c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) {
            return false;
        } else if (!cutBand(c, edge - lowEdge(g, a), by, a, apply)) {
            return false;
        }
        // The frame shrinks after what it holds, so that a frame that lays out its contents on a
        // resize finds them cut already.
        if (apply)
            shrinkBy(c, a, by);
    }
    return true;
}

bool insideAList(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w; p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

// A window and everything in it as they stand before a band is cut: what a cut may not take (a
// control other than a list losing any of its size, or any of it that showed), and what puts the
// window back as it was when the cut took it. A window may lay out its panels itself as they are
// resized, hidden ones included, which only the cut itself shows.
class BeforeTheCut {
public:
    explicit BeforeTheCut(QWidget* window) : m_window(window)
    {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isWindow())
                m_all.append({ w, w->geometry(), w->minimumSize(), w->maximumSize(), shownPart(w, window) });
        }
    }

    // Whether only lists, and the frames that hold them, got smaller, and every other control shows
    // as much of itself as it did within the window's inside once cut (`inside`).
    bool sparedTheControls(const QRect& inside) const
    {
        for (const Entry& e : m_all) {
            QWidget* w = e.widget;
            if (!w || insideAList(w, m_window))
                continue;
            if (w->size() != e.geometry.size()) {
                if (w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
                    return false;
            } else if ((shownPart(w, m_window) & inside).size() != e.shown.size()) {
                return false;
            }
        }
        return true;
    }

    // Outer frames first, so that a panel laid out on its resize has its controls put back after.
    // The window itself keeps its size until a cut is kept.
    void restore() const
    {
        for (const Entry& e : m_all) {
            QWidget* w = e.widget;
            if (!w)
                continue;
            w->setMinimumSize(0, 0);
            w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            w->setGeometry(e.geometry);
            w->setMinimumSize(e.minimum);
            w->setMaximumSize(e.maximum);
        }
    }

private:
    struct Entry {
        QPointer<QWidget> widget;
        QRect geometry;
        QSize minimum;
        QSize maximum;
        QRect shown;
    };
    QWidget* m_window;
    QList<Entry> m_all;
};

// Gives up to `lacking` pixels along the axis from the window's lists, cutting bands along their
// inner edges: first each list its share by the room it has, so that no list alone is cut down to its
// last rows, then whatever more the lists can give; the pixels given.
int giveFromLists(QWidget* window, int lacking, Axis a)
{
    // A window laid out by a layout is sized by it.
    if (window->layout())
        return 0;
    int given = 0;
    for (int pass = 0; pass < 2 && given < lacking; ++pass) {
        QList<QAbstractScrollArea*> lists;
        int room = 0;
        for (QAbstractScrollArea* list : window->findChildren<QAbstractScrollArea*>()) {
            if (list->isVisibleTo(window) && roomToGive(list, a) > 0) {
                lists.append(list);
                room += roomToGive(list, a);
            }
        }
        for (QAbstractScrollArea* list : lists) {
            const int share = pass == 0 ? int((qint64(lacking) * roomToGive(list, a) + room - 1) / room) : lacking;
            const QRect r(list->mapTo(window, QPoint()), list->size());
            for (int by = std::min({ share, roomToGive(list, a), lacking - given }); by > 0; by /= 2) {
                if (!cutBand(window, highEdge(r, a), by, a, false))
                    continue;
                // The window itself gets smaller only once its controls are seen spared.
                const BeforeTheCut before(window);
                cutBand(window, highEdge(r, a), by, a, true);
                QRect inside = window->rect();
                if (a == Axis::Height)
                    inside.setHeight(inside.height() - by);
                else
                    inside.setWidth(inside.width() - by);
                if (before.sparedTheControls(inside)) {
                    shrinkBy(window, a, by);
                    given += by;
                    break;
                }
                before.restore();
            }
        }
    }
    return given;
}

void fitAt(QWidget* window, QPoint insideAt);

// Fits the window again once the window manager has framed it: only then is its frame known. A
// manager reparents the window after it is mapped and tells it its new place (a move), possibly after
// the first expose; until the frame shows, each expose and move looks again. Once fitted with its
// frame, the window is the user's to move.
class RefitOnceFramed : public QObject {
public:
    explicit RefitOnceFramed(QWidget* window) : QObject(window), m_widget(window) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if ((e->type() != QEvent::Expose && e->type() != QEvent::Move) || !m_widget
            || m_widget->windowHandle() != watched || !m_widget->windowHandle()->isExposed())
            return false;
        const QMargins frame = m_widget->windowHandle()->frameMargins();
        if (frame.isNull() && ++m_looks < kLooks)
            return false;
        watched->removeEventFilter(this);
        deleteLater();
        if (!frame.isNull())
            rememberFrame(frame);
        // Fitted where the window stands now. The place Qt knows may be one reported while the
        // manager framed the window and not yet corrected: a report read late (a busy machine) tells
        // where the frame stood before the manager moved it, at the screen's origin (openbox), and
        // fitted there the window would be moved onto that monitor.
        if (!m_widget->isMaximized() && !m_widget->isFullScreen())
            fitAt(m_widget, platform::placeOnScreen(m_widget->windowHandle()).value_or(m_widget->geometry().topLeft()));
        return false;
    }

private:
    // A manager that draws no frame around the window shows it after a few events all the same.
    static constexpr int kLooks = 8;
    QPointer<QWidget> m_widget;
    int m_looks = 0;
};

// Places the window as its native window is about to map: after the widget's own show event, in
// which a dialog takes its place over the window it belongs to, and before the window manager sees it.
void placeAsItMaps(QWidget* w)
{
    if (w->isMaximized() || w->isFullScreen())
        return;
    // A window that belongs to no other and has no place of its own would open where the window
    // system puts it (a box where the pointer is, perhaps on another monitor): centre it on the
    // home monitor, as one that stands on another monitor. Where it stands is told by its corner: a
    // window placed on the home monitor but larger than it is fitted there, not centred.
    const bool owned = w->parentWidget() || (w->windowHandle() && w->windowHandle()->transientParent());
    if (!owned && (!w->testAttribute(Qt::WA_Moved) || QGuiApplication::screenAt(w->pos()) != homeScreen()))
        centreOnScreen(w);
    fitOnScreen(w);
    if (QWindow* handle = w->windowHandle(); handle && framed(w))
        handle->installEventFilter(new RefitOnceFramed(w));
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

QRect fittingArea(const QScreen* screen)
{
    QRect area = screen->availableGeometry();
    if (screen->devicePixelRatio() != 1)
        area.adjust(0, 0, -1, -1);
    return area;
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

QSize leastScrollingSize(const QAbstractScrollArea* list)
{
    const QFontMetrics fm = list->fontMetrics();
    return QSize(10 * fm.averageCharWidth(), 3 * fm.lineSpacing());
}

QMargins frameMarginsOf(const QWidget* window)
{
    if (!framed(window))
        return {};
    if (window->isVisible() && window->windowHandle()) {
        const QMargins own = window->windowHandle()->frameMargins();
        if (!own.isNull()) {
            rememberFrame(own);
            return own;
        }
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || !framed(other) || !placedByUs(other) || other->isMaximized()
            || !other->windowHandle())
            continue;
        const QMargins m = other->windowHandle()->frameMargins();
        if (!m.isNull())
            return m;
    }
    if (!lastFrame().isNull())
        return lastFrame();
    // Only a desktop's window manager draws frames (none on the headless platform).
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    // No frame seen yet: the window manager is asked, once a window, for the frame it will give this
    // one (none without a window manager). Unanswered, a title bar of the system font with a thin
    // border. A window that shows too tall for the free area may be thrown about by the manager
    // (fluxbox lifts its title bar off the screen); one a few pixels shorter than it could be is only
    // refitted once its frame is known.
    static constexpr const char* kAsked = "tkAskedFrame";
    const QVariant asked = window->property(kAsked);
    if (asked.isValid())
        return asked.value<QMargins>();
    QWindow* handle = window->windowHandle();
    std::optional<QMargins> frame = handle && handle->handle() ? platform::askFrameExtents(handle) : std::nullopt;
    if (!frame) {
        const int border = 4;
        const int title = qMax(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight),
                               QFontMetrics(QApplication::font()).height() + 2 * border);
        frame = QMargins(border, title + border, border, border);
    }
    if (handle && handle->handle())
        const_cast<QWidget*>(window)->setProperty(kAsked, QVariant::fromValue(*frame));
    return *frame;
}

namespace {
constexpr const char* kRoom = "tkRoom";

// Where the window is fitted on `screen`: its free area, within the room the window was given.
QRect roomOn(const QWidget* window, const QScreen* screen)
{
    const QRect area = fittingArea(screen);
    const QRect room = window->property(kRoom).toRect().intersected(area);
    return room.isEmpty() ? area : room;
}
} // namespace

void fitWithin(QWidget* window, const QRect& room) { window->setProperty(kRoom, room); }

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

void fitOnScreen(QWidget* window) { fitAt(window, window->geometry().topLeft()); }

namespace {

// Fits the window whose inside stands at `insideAt`.
void fitAt(QWidget* window, QPoint insideAt)
{
    const QSize sizeBefore = window->size();
    // A fixed window is as large as the program made it. The window system may have told it another
    // size since: on a busy machine the reports of the sizes it took on its way to its fitted one (its
    // lists giving their room before it mapped) can be read only once it shows. Fitted at such a size,
    // it would give room that its lists gave already, and again, and its controls would stand in a
    // corner of it.
    if (window->minimumSize() == window->maximumSize() && window->size() != window->minimumSize())
        window->resize(window->minimumSize());
    const QMargins margins = frameMarginsOf(window);
    // The frame is set around the inside, whose place the window system reports; pos() holds the
    // frame Qt last knew of, none before the window first maps. Before that, the place asked for is
    // read as the place of the frame by some window managers and of the inside by others (icewm,
    // which then puts the title bar above the top edge; fluxbox throws such a window into the
    // corner): taken as the inside's, it keeps the frame inside the free area either way.
    QRect frame(insideAt - QPoint(margins.left(), margins.top()), window->size().grownBy(margins));
    const QPoint frameAt = frame.topLeft();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = homeScreen();
    if (!screen)
        return;
    const QRect area = roomOn(window, screen);
    if (!resizable(window)) {
        // The room for its inside; on a scaled desktop a pixel less, since the frame's borders are
        // rounded to the program's pixels: a window manager takes a window whose frame reaches across
        // the whole free area for one to maximise (xfwm4), and throws it about.
        const int slack = screen->devicePixelRatio() != 1 ? 1 : 0;
        const QSize room = area.size().shrunkBy(margins) - QSize(slack, slack);
        // What the lists gave stays given; a window whose controls scroll already only takes the size
        // of the room it has now.
        if (!scrolledView(window)) {
            const QSize lacking = window->size() - room;
            if (lacking.height() > 0)
                giveFromLists(window, lacking.height(), Axis::Height);
            if (lacking.width() > 0)
                giveFromLists(window, lacking.width(), Axis::Width);
        }
        // Still too large (rows of controls across its whole width, say): its controls scroll.
        scrollWithin(window, room);
        frame.setSize(window->size().grownBy(margins));
    }
    const QRect fitted = fitInto(frame, area, resizable(window));
    const QSize inside = fitted.size().shrunkBy(margins).expandedTo(window->minimumSize());
    if (inside != window->size())
        window->resize(inside);
    // move() takes the place of the frame Qt knows of, none before the map; the frame Qt knows holds
    // even when the place it knows is not the window's. A resize asks the window system for the size
    // at the place Qt knows, which on a busy machine may be one the manager reported while it framed
    // the window (the screen's origin): a window resized here is moved too, even to where it stands,
    // so that the last word it sends is the place it was fitted to.
    if (fitted.topLeft() != frameAt || window->size() != sizeBefore)
        window->move(fitted.topLeft() + QPoint(margins.left(), margins.top()) - (window->geometry().topLeft() - window->pos()));
}

// Moves a window again while it is tall when the window manager kept it from the place it asked for,
// and gives it its height back once the manager has answered.
class HoldPlace : public QObject {
public:
    explicit HoldPlace(QWidget* window) : QObject(window), m_widget(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(kQuietMs);
        connect(&m_quiet, &QTimer::timeout, this, &HoldPlace::judge);
    }

    static HoldPlace* of(QWidget* window)
    {
        // Found by its name: without a meta-object of its own, a search by type would take any child.
        auto* hold = static_cast<HoldPlace*>(window->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
        return hold ? hold : new HoldPlace(window);
    }

    void ask(QPoint at)
    {
        endTall();
        m_asked.reset();
        m_quiet.stop();
        // A window that maps is placed by the manager's rules for new windows; one that does not move
        // or is taller than a title bar needs nothing more.
        if (m_widget->isVisible() && m_widget->pos() != at && m_widget->height() < tallEnough()) {
            if (!m_watching) {
                m_watching = true;
                // Taken up once Qt has had the answer too.
                platform::watchPlaceAnswers(m_widget, [this](QPoint place) {
                    QMetaObject::invokeMethod(this, [this, place] { answered(place); }, Qt::QueuedConnection);
                });
            }
            m_asked = at;
            platform::answersFromNow(m_widget);
        }
        m_widget->move(at);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The manager's first answer: the window tall, or at the height it was given meanwhile.
        if (watched == m_widget && e->type() == QEvent::Resize && e->spontaneous())
            endTall();
        return false;
    }

private:
    // Tall enough for any title bar.
    static int tallEnough() { return homeArea().height() / 4; }

    // A pixel apart on a scaled desktop, where the screen's pixels are rounded to the program's.
    static bool near(QPoint place, QPoint at) { return (place - at).manhattanLength() <= 1; }

    void answered(QPoint place)
    {
        if (!m_asked || m_tall || !m_widget)
            return;
        if (near(place, *m_asked)) {
            m_asked.reset();
            m_quiet.stop();
            return;
        }
        // A busy manager can report the window's old place, or one on the way, before it gets to the
        // request (a panel that came along moved the window too): the window is judged kept off its
        // place only once the manager has said nothing more for a moment.
        m_quiet.start();
    }

    void judge()
    {
        if (!m_asked || m_tall || !m_widget)
            return;
        const QPoint at = *m_asked;
        m_asked.reset();
        const std::optional<QPoint> place = platform::placeOnScreen(m_widget->windowHandle());
        if (!place || near(*place, at))
            return;
        // The manager reads a window's size limits when it gets to them, not as they were when the
        // window asked to move: the window is moved tall, and only once the manager has answered does
        // it get its height back, in place. It paints nothing meanwhile.
        const int tall = tallEnough();
        m_tall = Tall { m_widget->height(), m_widget->minimumHeight(), m_widget->maximumHeight(), tall };
        m_widget->setUpdatesEnabled(false);
        // The limits widen before they narrow, so that the manager never reads a least height above
        // the greatest.
        m_widget->setMaximumHeight(qMax(m_tall->maximum, tall));
        m_widget->setMinimumHeight(tall);
        m_widget->move(at);
        // Qt takes a window for standing where it asked to be when the answer only repeats the place it
        // had, and would not ask again: the native window is asked itself.
        if (QWindow* native = m_widget->windowHandle())
            native->setPosition(at);
        // A manager that does not answer leaves the window at its own height all the same.
        QTimer::singleShot(kAnswerMs, this, [this] { endTall(); });
    }

    // The window's height and limits while it is moved tall, to give back.
    struct Tall {
        int height;
        int minimum;
        int maximum;
        int tall;
    };

    void endTall()
    {
        if (!m_tall || !m_widget)
            return;
        const Tall was = *m_tall;
        m_tall.reset();
        // A window given another height meanwhile keeps that one.
        if (m_widget->minimumHeight() == was.tall && m_widget->maximumHeight() == qMax(was.maximum, was.tall)) {
            m_widget->setMinimumHeight(was.minimum);
            m_widget->setMaximumHeight(was.maximum);
            m_widget->resize(m_widget->width(), was.height);
        }
        m_widget->setUpdatesEnabled(true);
    }

    static constexpr const char* kName = "tkHoldPlace";
    static constexpr int kAnswerMs = 1000;
    // Long enough for a busy manager's next report to come after one that was not its last.
    static constexpr int kQuietMs = 250;
    QTimer m_quiet;
    QPointer<QWidget> m_widget;
    std::optional<Tall> m_tall;
    std::optional<QPoint> m_asked;
    bool m_watching = false;
};

} // namespace

void moveFramelessTo(QWidget* window, QPoint at) { HoldPlace::of(window)->ask(at); }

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
