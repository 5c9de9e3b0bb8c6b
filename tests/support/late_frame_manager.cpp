// A window manager that frames a new window as a busy one can be seen to: it puts the window into a
// frame that still stands at the screen's origin, holds a moment, and only then moves the frame to
// the place the window asked for, shows it and tells the window its place, after it has shown. A
// program that reads a report of its window's place late (its configure events are taken with the
// place the window stands at when they are read) takes the window for standing at the origin, on
// whatever monitor is there, until the manager's own report comes. A window without a frame that
// asks to move is told its old place first, as a busy manager still at an earlier request tells it,
// and moved and told its new place a moment later.
//
// It also tells a new window, as it puts it into its frame, the size the window was made with, and its
// true size only once it has shown: a busy machine can hand a program the reports of the sizes its
// window took before it mapped (on its way to fitting the screen) only after the window is in its
// frame. The window shows a moment before it is told its place again.
//
// A window that reserves rows along an edge (a panel's strut) gets no frame, and the rows are kept
// out of the free area it announces.
//
//     talvira_late_frame_manager
//
// A window gets a frame of a one-pixel border and a title bar of 20 rows, unless it asks for no
// decoration (Motif hints): that one stands as it is. It runs until its display goes away.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kBorder = 1;
constexpr int kTitle = 20;
// How long a new window waits in its frame at the origin.
constexpr useconds_t kHoldUs = 300 * 1000;
// How long a window without a frame that asks to move stands at its old place after being told it.
constexpr useconds_t kOldPlaceUs = 50 * 1000;
// How long a new window that was told the size it was made with waits for its true size.
constexpr useconds_t kOldSizeUs = 100 * 1000;

Display* d = nullptr;
Window root = None;
std::map<Window, Window> frames; // client -> frame (None for an undecorated window)
std::vector<Window> clients;     // in the order they were taken on
std::map<Window, std::pair<int, int>> made; // the size each top-level window was made with

Atom atom(const char* name) { return XInternAtom(d, name, False); }

void setLongs(Window w, const char* name, Atom type, const long* values, int count)
{
    XChangeProperty(d, w, atom(name), type, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(values), count);
}

void publishClients()
{
    std::vector<long> ids(clients.begin(), clients.end());
    setLongs(root, "_NET_CLIENT_LIST", XA_WINDOW, ids.data(), int(ids.size()));
}

std::vector<long> longsOf(Window w, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(d, w, atom(name), 0, 12, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
        && data && format == 32)
        out.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
    if (data)
        XFree(data);
    return out;
}

// The rows a window reserves along the top edge; none for a window that reserves none.
int topStrut(Window w)
{
    std::vector<long> strut = longsOf(w, "_NET_WM_STRUT_PARTIAL");
    if (strut.size() < 4)
        strut = longsOf(w, "_NET_WM_STRUT");
    return strut.size() >= 4 ? int(strut[2]) : 0;
}

bool reservesRows(Window w) { return !longsOf(w, "_NET_WM_STRUT_PARTIAL").empty() || !longsOf(w, "_NET_WM_STRUT").empty(); }

// The free area: the screen below the rows the windows reserve along the top edge.
void publishFreeArea()
{
    int top = 0;
    for (Window w : clients)
        top = std::max(top, topStrut(w));
    const Screen* screen = DefaultScreenOfDisplay(d);
    const long area[4] = { 0, top, WidthOfScreen(screen), HeightOfScreen(screen) - top };
    setLongs(root, "_NET_WORKAREA", XA_CARDINAL, area, 4);
}

bool undecorated(Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom motif = atom("_MOTIF_WM_HINTS");
    bool none = false;
    if (XGetWindowProperty(d, w, motif, 0, 5, False, motif, &type, &format, &count, &after, &data) == Success && data
        && format == 32 && count >= 3) {
        const auto* hints = reinterpret_cast<const long*>(data);
        none = (hints[0] & 2) && hints[2] == 0;
    }
    if (data)
        XFree(data);
    return none;
}

// Tells the window by a sent event, as the window manager does, that it stands at `x`, `y` on the
// screen, `width` x `height` large.
void tell(Window w, int x, int y, int width, int height)
{
    XEvent e {};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = w;
    e.xconfigure.window = w;
    e.xconfigure.x = x;
    e.xconfigure.y = y;
    e.xconfigure.width = width;
    e.xconfigure.height = height;
    e.xconfigure.above = None;
    XSendEvent(d, w, False, StructureNotifyMask, &e);
}

// The window's place on the screen and its size.
void tellPlace(Window w)
{
    XWindowAttributes a;
    Window child = None;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(d, w, &a) || !XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child))
        return;
    tell(w, x, y, a.width, a.height);
}

void take(Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a))
        return;
    if (a.override_redirect) {
        XMapWindow(d, w);
        return;
    }
    XSelectInput(d, w, StructureNotifyMask | PropertyChangeMask);
    if (undecorated(w) || reservesRows(w)) {
        clients.push_back(w);
        publishClients();
        publishFreeArea();
        frames[w] = None;
        const long none[4] = { 0, 0, 0, 0 };
        setLongs(w, "_NET_FRAME_EXTENTS", XA_CARDINAL, none, 4);
        XMapWindow(d, w);
        tellPlace(w);
        return;
    }
    const long extents[4] = { kBorder, kBorder, kTitle, kBorder }; // left, right, top, bottom
    setLongs(w, "_NET_FRAME_EXTENTS", XA_CARDINAL, extents, 4);
    // The window keeps the place it asked for as the place of its inside. A report of its place
    // comes before it goes into the frame, and one read only once it is in the frame tells the
    // frame's place at the origin.
    XMoveWindow(d, w, a.x + 1, a.y);
    const Window frame = XCreateSimpleWindow(d, root, -kBorder, -kTitle, unsigned(a.width + 2 * kBorder),
                                             unsigned(a.height + kTitle + kBorder), 0, 0, 0x808080);
    XSelectInput(d, frame, SubstructureRedirectMask | SubstructureNotifyMask);
    frames[w] = frame;
    XAddToSaveSet(d, w);
    XReparentWindow(d, w, frame, kBorder, kTitle);
    // The size it was made with, told in its frame and again once it has shown, as reports of its
    // first sizes read late tell it; its true size comes a moment later.
    const auto first = made.find(w);
    if (first != made.end())
        tell(w, kBorder, kTitle, first->second.first, first->second.second);
    XSync(d, False);
    usleep(kHoldUs);
    XMoveWindow(d, frame, a.x - kBorder, a.y - kTitle);
    XMapWindow(d, frame);
    XMapWindow(d, w);
    if (first != made.end()) {
        // A busy manager can be slow to tell a window that has shown where it stands: until then the
        // window knows only the place it was told in its frame, at the origin.
        XSync(d, False);
        usleep(kOldSizeUs);
        tell(w, a.x, a.y, first->second.first, first->second.second);
        XSync(d, False);
        usleep(kOldSizeUs);
    }
    XSync(d, False);
    tellPlace(w);
    // Listed among the clients only now: whoever watches the list knows the window was told all.
    clients.push_back(w);
    publishClients();
    XSync(d, False);
}

void forget(Window w, bool destroyed)
{
    const auto it = frames.find(w);
    if (it == frames.end())
        return;
    const Window frame = it->second;
    frames.erase(it);
    clients.erase(std::remove(clients.begin(), clients.end(), w), clients.end());
    publishClients();
    publishFreeArea();
    if (frame == None)
        return;
    if (!destroyed) {
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
        XReparentWindow(d, w, root, x, y);
        XRemoveFromSaveSet(d, w);
    }
    XDestroyWindow(d, frame);
}

void configure(const XConfigureRequestEvent& r)
{
    const auto it = frames.find(r.window);
    if (it == frames.end() || it->second == None) {
        XWindowAttributes a;
        const bool moves = it != frames.end() && XGetWindowAttributes(d, r.window, &a)
            && (((r.value_mask & CWX) && r.x != a.x) || ((r.value_mask & CWY) && r.y != a.y));
        if (moves) {
            tellPlace(r.window);
            XSync(d, False);
            usleep(kOldPlaceUs);
        }
        XWindowChanges c {};
        c.x = r.x;
        c.y = r.y;
        c.width = r.width;
        c.height = r.height;
        c.border_width = r.border_width;
        c.sibling = r.above;
        c.stack_mode = r.detail;
        XConfigureWindow(d, r.window, unsigned(r.value_mask), &c);
        if (it != frames.end())
            tellPlace(r.window);
        return;
    }
    // A framed window: the place asked for is the frame's, unless the window's gravity is static.
    const Window frame = it->second;
    XWindowAttributes a;
    int x = 0, y = 0;
    Window child = None;
    if (!XGetWindowAttributes(d, r.window, &a) || !XTranslateCoordinates(d, r.window, root, 0, 0, &x, &y, &child))
        return;
    XSizeHints hints {};
    long supplied = 0;
    const bool isStatic = XGetWMNormalHints(d, r.window, &hints, &supplied) && (hints.flags & PWinGravity)
        && hints.win_gravity == StaticGravity;
    if (r.value_mask & CWX)
        x = isStatic ? r.x : r.x + kBorder;
    if (r.value_mask & CWY)
        y = isStatic ? r.y : r.y + kTitle;
    const int width = (r.value_mask & CWWidth) ? r.width : a.width;
    const int height = (r.value_mask & CWHeight) ? r.height : a.height;
    XMoveResizeWindow(d, frame, x - kBorder, y - kTitle, unsigned(width + 2 * kBorder), unsigned(height + kTitle + kBorder));
    XResizeWindow(d, r.window, unsigned(width), unsigned(height));
    tellPlace(r.window);
}

void close(Window w)
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(atom("WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
}

// A window can go while its request is read: what is asked of it then fails, and that is all.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

int main()
{
    d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    XSetErrorHandler(ignoreErrors);
    root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
    const Window check = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    const long checkId = long(check);
    setLongs(check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &checkId, 1);
    XChangeProperty(d, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("late-frame"), 10);
    const long supported[] = { long(atom("_NET_SUPPORTING_WM_CHECK")), long(atom("_NET_CLIENT_LIST")),
                               long(atom("_NET_FRAME_EXTENTS")), long(atom("_NET_CLOSE_WINDOW")),
                               long(atom("_NET_WORKAREA")) };
    setLongs(root, "_NET_SUPPORTED", XA_ATOM, supported, int(sizeof supported / sizeof *supported));
    publishClients();
    publishFreeArea();
    setLongs(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &checkId, 1);
    XSync(d, False);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        switch (e.type) {
        case CreateNotify:
            if (e.xcreatewindow.parent == root)
                made[e.xcreatewindow.window] = { e.xcreatewindow.width, e.xcreatewindow.height };
            break;
        case MapRequest:
            if (frames.count(e.xmaprequest.window)) {
                if (const Window frame = frames[e.xmaprequest.window])
                    XMapWindow(d, frame);
                XMapWindow(d, e.xmaprequest.window);
            } else {
                take(e.xmaprequest.window);
            }
            break;
        case ConfigureRequest:
            configure(e.xconfigurerequest);
            break;
        case UnmapNotify:
            // A window the program withdraws (not one its frame hides) goes back to the screen.
            if (e.xunmap.event == e.xunmap.window && !e.xunmap.send_event)
                forget(e.xunmap.window, false);
            break;
        case DestroyNotify:
            made.erase(e.xdestroywindow.window);
            forget(e.xdestroywindow.window, true);
            break;
        case PropertyNotify:
            if (frames.count(e.xproperty.window)
                && (e.xproperty.atom == atom("_NET_WM_STRUT_PARTIAL") || e.xproperty.atom == atom("_NET_WM_STRUT")))
                publishFreeArea();
            break;
        case ClientMessage:
            if (e.xclient.message_type == atom("_NET_CLOSE_WINDOW"))
                close(e.xclient.window);
            break;
        default:
            break;
        }
    }
}
