#include "platform/WindowStates.h"

#include <QAbstractNativeEventFilter>
#include <algorithm>
#include <QDeadlineTimer>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef TALVIRA_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "platform/X11Tree.h"
#include <xcb/xcb.h>
#endif

namespace platform {

bool isTransientWindow(const QWidget* window)
{
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
        return true;
    default:
        return false;
    }
}

namespace {

#ifdef TALVIRA_HAVE_X11
QNativeInterface::QX11Application* x11Application()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

Display* x11Display() { return x11::display(); }

// A property of 32-bit items (atoms, windows, numbers); empty when the window has none of that type.
QList<unsigned long> longsOf(Display* d, Window w, const char* name, Atom type)
{
    QList<unsigned long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actual, &format, &count, &after,
                           &data)
            == Success
        && data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out = QList<unsigned long>(items, items + count);
    }
    if (data)
        XFree(data);
    return out;
}

// Before the window maps, the states go into its _NET_WM_STATE property, which Qt extends with its
// own when it maps the window; a mapped window has to ask the window manager instead.
void setSkipStates(QWindow* window, bool mapped)
{
    Display* d = x11Display();
    if (!d || !window)
        return;
    const Window w = Window(window->winId());
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom skip[2] = { XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False),
                           XInternAtom(d, "_NET_WM_STATE_SKIP_PAGER", False) };
    // Written to the property in either case: a window manager that has not yet taken a window
    // just mapped reads it from there when it does.
    QList<unsigned long> atoms = longsOf(d, w, "_NET_WM_STATE", XA_ATOM);
    for (Atom a : skip) {
        if (!atoms.contains(a))
            atoms.append(a);
    }
    XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(atoms.constData()),
                    int(atoms.size()));
    if (mapped) {
        // One state a message: some window managers (fluxbox) read only the first.
        for (Atom a : skip) {
            XEvent e {};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = state;
            e.xclient.format = 32;
            e.xclient.data.l[0] = 1; // add
            e.xclient.data.l[1] = long(a);
            e.xclient.data.l[3] = 1; // from an ordinary application
            XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        }
    }
    XFlush(d);
}

// The window's types as Qt gave them, less the utility type, with the ordinary one kept last as the
// fallback. Written only when they differ, so the window manager is told once.
void setOrdinaryType(QWindow* window)
{
    Display* d = x11Display();
    if (!d || !window)
        return;
    const Window w = Window(window->winId());
    const Atom utility = XInternAtom(d, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    const Atom normal = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    const QList<unsigned long> types = longsOf(d, w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    QList<unsigned long> ordinary;
    for (unsigned long t : types) {
        if (t != utility && t != normal)
            ordinary.append(t);
    }
    ordinary.append(normal);
    if (ordinary == types)
        return;
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(ordinary.constData()), int(ordinary.size()));
    XFlush(d);
}

// Motif hints, which most window managers read for the buttons and functions of a window's frame.
void setTitleBarOnly(QWindow* window)
{
    Display* d = x11Display();
    if (!d || !window)
        return;
    enum : long { Functions = 1, Decorations = 2, FuncMove = 4, DecorBorder = 2, DecorTitle = 8 };
    // flags, functions, decorations, input mode, status
    long hints[5] = { Functions | Decorations, FuncMove, DecorBorder | DecorTitle, 0, 0 };
    const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    // Qt has set its own hints by now and adds the modal input mode to what it finds when it maps.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, Window(window->winId()), motif, 0, 5, False, motif, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count >= 4) {
        hints[3] = reinterpret_cast<const long*>(data)[3];
        if (hints[3])
            hints[0] |= 4; // input mode
    }
    if (data)
        XFree(data);
    XChangeProperty(d, Window(window->winId()), motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(d);
}
#endif

// What the program asks for a window, asked again for each native window it gets.
class WindowAsks : public QObject {
public:
    explicit WindowAsks(QWidget* window) : QObject(window)
    {
        setObjectName(kName);
        window->installEventFilter(this);
    }

    static WindowAsks* of(QWidget* window)
    {
        // Found by its name: without a meta-object of its own, a search by type would take any child.
        auto* asks = static_cast<WindowAsks*>(window->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
        return asks ? asks : new WindowAsks(window);
    }

    bool offTaskbar = false;
    bool titleBarOnly = false;
    bool ordinary = false;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != parent())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWindow* handle = widget->windowHandle();
        if (!handle || !handle->handle())
            return false;
        // Before the window maps, its properties; but a change of window flags can make the native
        // window again after the Show event, and then it is mapped before the program hears of it:
        // the window manager is asked instead.
        if (e->type() == QEvent::Show) {
            apply(handle, false);
        } else if (e->type() == QEvent::ShowToParent && handle->winId() != m_asked) {
            apply(handle, true);
        } else if (e->type() == QEvent::ShowToParent) {
            // Qt writes the window's types anew with its flags, on the native window it has.
            keepOrdinary(handle);
        }
        return false;
    }

private:
    void apply(QWindow* window, bool mapped)
    {
        m_asked = window->winId();
#ifdef TALVIRA_HAVE_X11
        if (offTaskbar)
            setSkipStates(window, mapped);
        if (titleBarOnly)
            setTitleBarOnly(window);
#else
        Q_UNUSED(mapped);
#endif
        keepOrdinary(window);
    }

    void keepOrdinary(QWindow* window)
    {
#ifdef TALVIRA_HAVE_X11
        if (ordinary)
            setOrdinaryType(window);
#else
        Q_UNUSED(window);
#endif
    }

    static constexpr const char* kName = "platform::WindowAsks";
    WId m_asked = 0;
};

} // namespace

void keepOffTaskbar(QWidget* window)
{
    if (!window)
        return;
    WindowAsks::of(window)->offTaskbar = true;
#ifdef TALVIRA_HAVE_X11
    if (window->isVisible())
        setSkipStates(window->windowHandle(), true);
#endif
}

void stackAsOrdinary(QWidget* window)
{
    if (!window)
        return;
    WindowAsks::of(window)->ordinary = true;
#ifdef TALVIRA_HAVE_X11
    if (window->isVisible())
        setOrdinaryType(window->windowHandle());
#endif
}

void askTitleBarOnly(QWidget* window)
{
    if (window)
        WindowAsks::of(window)->titleBarOnly = true;
}

#ifdef TALVIRA_HAVE_X11
namespace {

// Whether a window manager runs. A manager announces itself with a window of its own that the root
// window names and that names itself in the same property; one that was killed or crashed leaves the
// root's property naming a window that is gone, and one that starts or replaces another names a new
// one. The answer is kept until the window system reports a change of the property on either window
// or the end of the named one, and those who follow it hear of a change.
class ManagerWatch : public QObject, public QAbstractNativeEventFilter {
public:
    static ManagerWatch& instance()
    {
        static ManagerWatch* watch = new ManagerWatch;
        return *watch;
    }

    bool runs()
    {
        if (!m_runs)
            m_runs = look();
        return *m_runs;
    }

    // The window the running manager announces itself with; none without one.
    Window announcement() { return runs() ? m_check : None; }

    void follow(QObject* context, std::function<void()> changed)
    {
        m_followers.append(Follower { context, std::move(changed) });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        const auto kind = e->response_type & 0x7f;
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* p = static_cast<const xcb_property_notify_event_t*>(message);
            if (p->atom == m_property && (p->window == m_root || (m_check != None && p->window == m_check)))
                lookAgain();
        } else if (kind == XCB_DESTROY_NOTIFY) {
            const auto* g = static_cast<const xcb_destroy_notify_event_t*>(message);
            if (m_check != None && g->window == m_check)
                lookAgain();
        }
        return false;
    }

private:
    ManagerWatch()
    {
        Display* d = x11Display();
        m_root = DefaultRootWindow(d);
        m_property = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        // Added to what the toolkit itself asks of the root window.
        XWindowAttributes attributes;
        if (XGetWindowAttributes(d, m_root, &attributes) && !(attributes.your_event_mask & PropertyChangeMask))
            XSelectInput(d, m_root, attributes.your_event_mask | PropertyChangeMask);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool look()
    {
        Display* d = x11Display();
        m_check = None;
        const QList<unsigned long> named = longsOf(d, m_root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        XWindowAttributes attributes;
        // Watched only once seen there: asking for the reports of a window that is gone is an error.
        if (named.isEmpty() || !XGetWindowAttributes(d, Window(named.first()), &attributes))
            return false;
        m_check = Window(named.first());
        XSelectInput(d, m_check, StructureNotifyMask | PropertyChangeMask);
        // Read after the watch begins, so that an end or a change after the reading is reported.
        return longsOf(d, m_check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == QList<unsigned long> { m_check };
    }

    // The reports read together are looked at once, after them.
    void lookAgain()
    {
        if (!m_looking) {
            m_looking = true;
            const std::optional<bool> before = m_runs;
            QTimer::singleShot(0, this, [this, before] {
                m_looking = false;
                if (runs() == before)
                    return;
                m_followers.removeIf([](const Follower& f) { return !f.context; });
                const QList<Follower> followers = m_followers;
                for (const Follower& f : followers)
                    f.changed();
            });
        }
        m_runs.reset();
    }

    struct Follower {
        QPointer<QObject> context;
        std::function<void()> changed;
    };
    QList<Follower> m_followers;
    Window m_root = None;
    Atom m_property = None;
    Window m_check = None; // the window the root named when last looked at, if it was there
    std::optional<bool> m_runs;
    bool m_looking = false;
};

} // namespace
#endif

bool withoutWindowManager()
{
#ifdef TALVIRA_HAVE_X11
    return x11Display() && !ManagerWatch::instance().runs();
#else
    return false;
#endif
}

std::optional<QMargins> askFrameExtents(QWindow* window)
{
#ifdef TALVIRA_HAVE_X11
    Display* d = x11Display();
    if (!d || !window || !window->handle())
        return QMargins();
    const Window root = DefaultRootWindow(d);
    const Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    // Without a window manager there is no frame; one that takes no such requests gives no answer.
    if (withoutWindowManager())
        return QMargins();
    if (!longsOf(d, root, "_NET_SUPPORTED", XA_ATOM).contains(request))
        return std::nullopt;
    const Window w = Window(window->winId());
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = request;
    e.xclient.format = 32;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
    // The answer is a property on the window, set by the window manager as it reads the request:
    // a round trip or two, so the wait is short; a manager too busy to answer leaves the frame unknown.
    const QDeadlineTimer deadline(250);
    do {
        const QList<unsigned long> extents = longsOf(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        if (extents.size() == 4) {
            const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
            // left, right, top, bottom
            return QMargins(qRound(extents.at(0) / ratio), qRound(extents.at(2) / ratio), qRound(extents.at(1) / ratio),
                            qRound(extents.at(3) / ratio));
        }
        QThread::msleep(2);
    } while (!deadline.hasExpired());
    // Announced but not answered (fluxbox).
    return std::nullopt;
#else
    Q_UNUSED(window);
    return QMargins();
#endif
}

#ifdef TALVIRA_HAVE_X11
namespace {

// A point of the screen in the program's pixels. Qt keeps each screen's top left corner the same in
// both and scales the distance from it: on a screen that does not begin at the desktop's origin (a
// primary monitor right of another) dividing the point itself would put it on another place.
QPoint programPoint(QWindow* window, QPoint native)
{
    QScreen* screen = window->screen();
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        if (QRect(g.topLeft(), g.size() * s->devicePixelRatio()).contains(native)) {
            screen = s;
            break;
        }
    }
    if (!screen)
        return native;
    const QPoint origin = screen->geometry().topLeft();
    const qreal ratio = screen->devicePixelRatio();
    return origin + QPoint(qRound((native.x() - origin.x()) / ratio), qRound((native.y() - origin.y()) / ratio));
}

// The windows whose place answers are watched, by their native window.
class PlaceAnswers : public QAbstractNativeEventFilter {
public:
    static PlaceAnswers& instance()
    {
        static PlaceAnswers* answers = [] {
            auto* a = new PlaceAnswers;
            QCoreApplication::instance()->installNativeEventFilter(a);
            return a;
        }();
        return *answers;
    }

    void watch(QWidget* window, std::function<void(QPoint)> answered)
    {
        m_watched.append(Watched { window, std::move(answered), std::nullopt });
    }

    void answersFromNow(QWidget* window)
    {
        auto* x11 = x11Application();
        if (!x11 || !x11->connection())
            return;
        // The server numbers the requests of a connection, and each event carries the number of the
        // last request it had read when it made the event: an event numbered before this request was
        // made before any request the window sends after it.
        const quint16 from = quint16(xcb_no_operation(x11->connection()).sequence);
        for (Watched& w : m_watched) {
            if (w.window == window)
                w.from = from;
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
            return false;
        const auto* c = static_cast<const xcb_configure_notify_event_t*>(message);
        // By the native window it has now: a change of window flags gives a window a new one.
        const auto it = std::find_if(m_watched.cbegin(), m_watched.cend(), [&](const Watched& w) {
            return w.window && w.window->internalWinId() == WId(c->window);
        });
        if (it == m_watched.cend())
            return false;
        QWidget* window = it->window;
        if (!window->windowHandle())
            return false;
        // The numbers are the low 16 bits of the server's count, and wrap around.
        if (it->from && qint16(quint16(c->sequence - *it->from)) < 0)
            return false;
        // A real event carries the place within the window manager's frame, a sent one the place on
        // the screen: the screen is asked.
        if (const std::optional<QPoint> place = placeOnScreen(window->windowHandle()))
            it->answered(*place);
        return false;
    }

private:
    struct Watched {
        QPointer<QWidget> window;
        std::function<void(QPoint)> answered;
        // The first request whose answers count (answersFromNow).
        std::optional<quint16> from;
    };
    QList<Watched> m_watched;
};

// The program's top-level windows as the window system reports their changes of place to them. A
// report tells which window is now just below the one it is about, but every report is taken: the
// program is told nothing when the window below moves away, so a window raised later over the same
// one it stood on before has changed its place among the others all the same.
class RestackReports : public QObject, public QAbstractNativeEventFilter {
public:
    RestackReports(QObject* context, std::function<void()> restacked)
        : QObject(context)
        , m_restacked(std::move(restacked))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
        // A manager that ends leaves the windows it held as the server puts them back on the root,
        // each reported as taken out of its frame, not as moved; one that starts stacks them itself.
        ManagerWatch::instance().follow(this, [this] { later(); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (m_pending || type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        // A raise or lower is reported as a change of place, one by a circulation of the windows
        // (XCirculateSubwindows) as a circulation; both carry the window and the one told of it.
        xcb_window_t window = XCB_NONE;
        xcb_window_t told = XCB_NONE;
        switch (e->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto* c = static_cast<const xcb_configure_notify_event_t*>(message);
            window = c->window;
            told = c->event;
            break;
        }
        case XCB_CIRCULATE_NOTIFY: {
            const auto* c = static_cast<const xcb_circulate_notify_event_t*>(message);
            window = c->window;
            told = c->event;
            break;
        }
        default:
            return false;
        }
        // The window's own report: those its parent gets of its children are about windows inside it.
        if (told != window)
            return false;
        const QList<QWindow*> tops = QGuiApplication::topLevelWindows();
        if (std::none_of(tops.cbegin(), tops.cend(),
                         [&](QWindow* w) { return w->handle() && w->winId() == WId(window); }))
            return false;
        later();
        return false;
    }

    // Once the reports read together have been handled, and away from Qt's own handling of them.
    void later()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            m_restacked();
        });
    }

private:
    std::function<void()> m_restacked;
    bool m_pending = false;
};

// Where the keyboard is, as the window system reports its moves to the program's windows.
class KeyboardReports : public QAbstractNativeEventFilter {
public:
    // Lives as long as the program once started.
    static void start()
    {
        if (!s_running)
            s_running = new KeyboardReports;
    }
    static KeyboardReports* running() { return s_running; }

    bool inProgram() const { return m_in; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        const auto kind = e->response_type & ~0x80;
        if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT)
            return false;
        // Only the program's own windows ask for these reports. Those about the window under the
        // pointer, about a window inside the one that had the keyboard, and the keyboard lent to a
        // grab (a window manager's key binding) tell nothing of where the keys go after.
        const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(e);
        if (f->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        if (kind == XCB_FOCUS_IN)
            m_in = true;
        else if (f->detail != XCB_NOTIFY_DETAIL_INFERIOR && f->mode != XCB_NOTIFY_MODE_GRAB)
            m_in = false;
        return false;
    }

private:
    KeyboardReports()
    {
        m_in = focusNow();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    // Where the keyboard is now, asked of the window system.
    static bool focusNow()
    {
        Display* d = x11Display();
        Window focus = None;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        QList<Window> own;
        for (QWindow* w : QGuiApplication::allWindows()) {
            if (w->handle())
                own.append(Window(w->winId()));
        }
        // None, PointerRoot and the root window are none of the program's windows; the focus may
        // rest on a window inside one of them.
        const Window root = DefaultRootWindow(d);
        for (Window w = focus; w != None && w != PointerRoot && w != root;) {
            if (own.contains(w))
                return true;
            w = x11::parentOf(d, w);
        }
        return false;
    }

    static inline KeyboardReports* s_running = nullptr;
    bool m_in = false;
};

} // namespace
#endif

KeyboardHolder keyboardHolder(QWindow** programWindow)
{
    if (programWindow)
        *programWindow = nullptr;
#ifdef TALVIRA_HAVE_X11
    Display* d = x11Display();
    if (!d)
        return KeyboardHolder::Unknown;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const Window root = DefaultRootWindow(d);
    if (focus == None || focus == PointerRoot || focus == root)
        return KeyboardHolder::Nobody;
    QHash<Window, QWindow*> own;
    for (QWindow* w : QGuiApplication::allWindows()) {
        if (w->handle())
            own.insert(Window(w->winId()), w);
    }
    // Up to the window that stands on the root: the program's own on the way, or the top one.
    Window topLevel = focus;
    for (Window w = focus; w != None && w != root;) {
        if (QWindow* ours = own.value(w)) {
            if (programWindow) {
                while (ours->parent())
                    ours = ours->parent();
                *programWindow = ours;
            }
            return KeyboardHolder::Program;
        }
        topLevel = w;
        const Window up = x11::parentOf(d, w);
        if (up == None)
            return KeyboardHolder::Nobody; // gone as it was asked about
        w = up;
    }
    if (x11::clientIn(d, topLevel, 2) != None)
        return KeyboardHolder::OtherProgram;
    // A window the manager made itself, as the window it announces itself with: the server numbers
    // the windows of each of its clients within one range of its own. Only a running manager's: one
    // that ended leaves its window named, and the server may give its ids to another client.
    const Window check = ManagerWatch::instance().announcement();
    const xcb_setup_t* setup = x11Application() ? xcb_get_setup(x11Application()->connection()) : nullptr;
    if (check != None && setup) {
        const unsigned long client = ~static_cast<unsigned long>(setup->resource_id_mask);
        if ((focus & client) == (check & client))
            return KeyboardHolder::Manager;
    }
    // A window that no manager took on (a menu or a launcher of another program).
    return KeyboardHolder::OtherProgram;
#else
    return KeyboardHolder::Unknown;
#endif
}

void giveKeyboardTo(QWidget* window)
{
    if (!window)
        return;
#ifdef TALVIRA_HAVE_X11
    if (Display* d = x11Display(); d && window->windowHandle() && window->windowHandle()->handle()) {
        XSetInputFocus(d, Window(window->windowHandle()->winId()), RevertToParent, CurrentTime);
        XFlush(d);
        return;
    }
#endif
    window->activateWindow();
}

void watchRestacks(QObject* context, std::function<void()> restacked)
{
#ifdef TALVIRA_HAVE_X11
    if (context && x11Display())
        new RestackReports(context, std::move(restacked));
#else
    Q_UNUSED(context);
    Q_UNUSED(restacked);
#endif
}

QList<QWindow*> stackingOrder()
{
    QList<QWindow*> order;
#ifdef TALVIRA_HAVE_X11
    Display* d = x11Display();
    if (!d)
        return order;
    QHash<Window, QWindow*> own;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w->handle())
            own.insert(Window(w->winId()), w);
    }
    Window root = None;
    Window up = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &up, &children, &count))
        return order;
    for (unsigned int i = 0; i < count; ++i) {
        if (QWindow* w = own.value(children[i]))
            order.append(w);
    }
    if (children)
        XFree(children);
#endif
    return order;
}

std::optional<QPoint> placeOnScreen(QWindow* window)
{
#ifdef TALVIRA_HAVE_X11
    Display* d = x11Display();
    if (!d || !window || !window->handle())
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XTranslateCoordinates(d, Window(window->winId()), DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return std::nullopt;
    return programPoint(window, QPoint(x, y));
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

void watchPlaceAnswers(QWidget* window, std::function<void(QPoint)> answered)
{
#ifdef TALVIRA_HAVE_X11
    if (window && x11Display())
        PlaceAnswers::instance().watch(window, std::move(answered));
#else
    Q_UNUSED(window);
    Q_UNUSED(answered);
#endif
}

void answersFromNow(QWidget* window)
{
#ifdef TALVIRA_HAVE_X11
    if (window && x11Display())
        PlaceAnswers::instance().answersFromNow(window);
#else
    Q_UNUSED(window);
#endif
}

void watchKeyboard()
{
#ifdef TALVIRA_HAVE_X11
    if (x11Display())
        KeyboardReports::start();
#endif
}

std::optional<bool> keyboardInProgram()
{
#ifdef TALVIRA_HAVE_X11
    if (KeyboardReports* reports = KeyboardReports::running())
        return reports->inProgram();
#endif
    return std::nullopt;
}

} // namespace platform
