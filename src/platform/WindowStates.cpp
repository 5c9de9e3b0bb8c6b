#include "platform/WindowStates.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef TALVIRA_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform {

namespace {

#ifdef TALVIRA_HAVE_X11
Display* x11Display()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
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
    QList<Atom> atoms;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success
        && data && format == 32) {
        const auto* items = reinterpret_cast<const Atom*>(data);
        atoms = QList<Atom>(items, items + count);
    }
    if (data)
        XFree(data);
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
    explicit WindowAsks(QWidget* window) : QObject(window) { window->installEventFilter(this); }

    static WindowAsks* of(QWidget* window)
    {
        auto* asks = window->findChild<WindowAsks*>(QString(), Qt::FindDirectChildrenOnly);
        return asks ? asks : new WindowAsks(window);
    }

    bool offTaskbar = false;
    bool titleBarOnly = false;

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
    }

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

void askTitleBarOnly(QWidget* window)
{
    if (window)
        WindowAsks::of(window)->titleBarOnly = true;
}

} // namespace platform
