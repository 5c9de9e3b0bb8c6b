#include "platform/ClockBoxes.h"

#include "platform/WindowStates.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#ifdef TALVIRA_HAVE_X11
#include <X11/Xlib.h>
#include "platform/X11Tree.h"
// Names Qt's events share.
#undef KeyPress
#undef KeyRelease
#endif

namespace platform {

namespace {

int g_byTheClock = 0;
// The window of another program the first quiet box of the clock's present work came over: the boxes
// of one pass come one after the other, each as the one before it closes, when the keyboard has not
// yet gone back there.
unsigned long g_passOutside = 0;

constexpr const char* kOutsideProperty = "platform::otherProgramOpener";

#ifdef TALVIRA_HAVE_X11
using x11::display;

// Where the keyboard is outside the program: the top-level window of another program that holds it
// (the window the manager took on, when there is one), or the focus as the server has it.
unsigned long focusOutside(Display* d)
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const Window root = DefaultRootWindow(d);
    if (focus == None || focus == PointerRoot || focus == root)
        return focus;
    Window topLevel = focus;
    for (Window w = focus; w != None && w != root;) {
        topLevel = w;
        w = x11::parentOf(d, w);
        if (w == None)
            return focus;
    }
    // The focus may rest in a window inside a program's window (a text field of its own).
    for (Window w = focus; w != None && w != root; w = x11::parentOf(d, w)) {
        if (x11::clientIn(d, w, 0) != None)
            return w;
    }
    const Window client = x11::clientIn(d, topLevel, 2);
    return client != None ? client : topLevel;
}
#endif

// Whether the box takes the keyboard when the window manager hands it over, kept as the box's own window
// flag: Qt writes the input hint of the native window (WM_HINTS), which the manager reads as the window
// maps and at every change, from that flag each time it writes the window's flags (the stays-on-top flag
// a box takes with the strip kept on top) and each time it makes the native window again (a change of
// that flag does, as the window shows). So no change the program makes to the box's native window has
// it ask for the keyboard by the way. Some managers (icewm, fluxbox) hand the keyboard to every window
// that maps, whatever its user time says; none hands it to a window that takes no input.
void setTakesInput(QWidget* box, bool takes)
{
    // The widget's flags too, from which a native window made for it anew takes its own.
    Qt::WindowFlags flags = box->windowFlags();
    box->overrideWindowFlags(flags.setFlag(Qt::WindowDoesNotAcceptFocus, !takes));
    if (QWindow* window = box->windowHandle())
        window->setFlag(Qt::WindowDoesNotAcceptFocus, !takes);
}

// A box the clock showed while the keyboard was elsewhere: it keeps the program's other windows from
// input, as a box does, without being the modal window Qt asks the window manager to activate, and
// hands a press into them on to itself.
class QuietBox : public QObject {
public:
    explicit QuietBox(QDialog* box)
        : QObject(box)
        , m_box(box)
    {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (watched == m_box) {
            if (type == QEvent::Show) {
                // Sent before the native window shows: its own show comes next, and Qt asks the window
                // manager (or the X server) to activate a modal window as it maps it.
                if (QWindow* window = m_box->windowHandle())
                    window->installEventFilter(this);
                qApp->installEventFilter(this);
            } else if (type == QEvent::Hide) {
                qApp->removeEventFilter(this);
            }
            return false;
        }
        if (watched == m_box->windowHandle()) {
            if (type == QEvent::Show)
                m_box->windowHandle()->setModality(Qt::NonModal);
            return false;
        }
        if (!watched->isWidgetType() || !m_box->isVisible())
            return false;
        const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        QWidget* target = static_cast<QWidget*>(watched)->window();
        if (target == m_box) {
            // The user's own press in the box: it takes the keyboard.
            if (press)
                takeKeyboard(false);
            return false;
        }
        if (isTransientWindow(target))
            return false;
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The user's own press in the program: the box takes the keyboard, as a modal box does.
            m_box->raise();
            takeKeyboard(false);
            return true;
        case QEvent::WindowActivate:
            // The keyboard came into the program: the manager handed it to another window of it, or
            // another program put it there (a script).
            takeKeyboard(true);
            return false;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
        case QEvent::ToolTip:
        case QEvent::ContextMenu:
            return true;
        case QEvent::Close:
            // A close asked from a window's frame waits as it does under a box.
            if (e->spontaneous()) {
                e->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    void takeKeyboard(bool keyboardInProgram)
    {
        setTakesInput(m_box, true);
        m_box->activateWindow();
        // Qt's request carries the time of the last event the program read. The server turns it down
        // when the keyboard moved later than that (by a script, or by another program itself), and so
        // does a manager that keeps the keyboard from being taken (xfwm4): a keyboard already in the
        // program the program moves into the box itself, as between its own windows, and without a
        // manager it puts it there as a manager would.
        if (keyboardInProgram || withoutWindowManager())
            giveKeyboardTo(m_box);
    }

    QPointer<QDialog> m_box;
};

} // namespace

OpenedByTheClock::OpenedByTheClock() { ++g_byTheClock; }
OpenedByTheClock::~OpenedByTheClock()
{
    if (--g_byTheClock == 0)
        g_passOutside = 0;
}
bool openingByTheClock() { return g_byTheClock > 0; }

QWidget* programWindowWithKeyboard()
{
    QWindow* ours = nullptr;
    if (keyboardHolder(&ours) != KeyboardHolder::Program || !ours)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == ours)
            return w;
    }
    return nullptr;
}

void prepareBox(QDialog* box)
{
    if (!box || !openingByTheClock())
        return;
#ifdef TALVIRA_HAVE_X11
    Display* d = display();
    if (!d)
        return;
    // The keyboard is taken from nobody where no program has it: in no window, or in one of the
    // manager's own. Only a box of a pass whose first box came over another program comes so quietly,
    // as the box before it closes.
    unsigned long outside = g_passOutside;
    switch (keyboardHolder()) {
    case KeyboardHolder::OtherProgram:
        outside = focusOutside(d);
        if (!g_passOutside)
            g_passOutside = outside;
        break;
    case KeyboardHolder::Nobody:
    case KeyboardHolder::Manager:
        if (!g_passOutside)
            return;
        break;
    case KeyboardHolder::Program:
    case KeyboardHolder::Unknown:
        return;
    }
    box->setProperty(kOutsideProperty, QVariant::fromValue<qulonglong>(outside));
    // Before its native window is made: the window manager reads them as the window maps.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    setTakesInput(box, false);
    new QuietBox(box);
#endif
}

std::optional<unsigned long> otherProgramOpener(const QWidget* box)
{
    if (!box)
        return std::nullopt;
    const QVariant v = box->property(kOutsideProperty);
    if (!v.isValid())
        return std::nullopt;
    return static_cast<unsigned long>(v.toULongLong());
}

void giveKeyboardBackOutside(unsigned long window)
{
#ifdef TALVIRA_HAVE_X11
    Display* d = display();
    if (!d)
        return;
    if (withoutWindowManager()) {
        // As it was, the pointer's window or no window included.
        XSetInputFocus(d, Window(window), RevertToPointerRoot, CurrentTime);
        XFlush(d);
        return;
    }
    const Window root = DefaultRootWindow(d);
    if (window == None || window == PointerRoot || window == root)
        return;
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(window);
    e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // from a pager: the user's own choice of a window
    e.xclient.data.l[1] = CurrentTime;
    e.xclient.data.l[2] = None;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
#else
    Q_UNUSED(window);
#endif
}

} // namespace platform
