// A desktop panel along the top edge of the screen, as GNOME, Xfce and many setups have one: a dock
// window that reserves its rows for itself, so that the window manager's free area begins below it.
//
//     talvira_top_panel HEIGHT
//
// It prints "ready" once mapped. Each line on its standard input gives it a new height, as a panel
// that the user makes taller or shorter; it stays until its input ends, it is killed or its display
// goes away.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// The rows the panel takes along the top edge: its size, its size hints and the strut that keeps
// other windows out of them.
void takeRows(Display* d, Window w, int width, int height)
{
    // left, right, top, bottom, then the start and end of each along its edge.
    long strut[12] = { 0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0 };
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(strut), 12);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(strut), 4);
    XSizeHints hints {};
    hints.flags = PPosition | PSize | PMinSize | PMaxSize;
    hints.x = 0;
    hints.y = 0;
    hints.width = hints.min_width = hints.max_width = width;
    hints.height = hints.min_height = hints.max_height = height;
    XSetWMNormalHints(d, w, &hints);
    XResizeWindow(d, w, unsigned(width), unsigned(height));
}

// Shows the panel on `d` until its input ends or its display goes; the status to end with.
int showPanel(Display* d, int height)
{
    const int screen = DefaultScreen(d);
    const int width = DisplayWidth(d, screen);
    XSetWindowAttributes attributes {};
    attributes.background_pixel = 0x404040;
    const Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, unsigned(width), unsigned(height), 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XStoreName(d, w, "top panel");

    Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dock), 1);
    long desktop = 0xFFFFFFFF;
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&desktop), 1);
    takeRows(d, w, width, height);
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    XFlush(d);
    bool mapped = false;
    std::string line;
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && !mapped) {
                mapped = true;
                std::printf("ready\n");
                std::fflush(stdout);
            }
        }
        pollfd ends[2] = { { ConnectionNumber(d), POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        // Until it is mapped, input waits: a new height is for a panel on the screen.
        const int ready = poll(ends, mapped ? 2 : 1, 300);
        if (ready < 0)
            return 1;
        if (ready == 0 && !mapped) {
            // A window manager still starting up may drop the request to map: ask again until it is mapped.
            XMapWindow(d, w);
            XFlush(d);
            continue;
        }
        if (ends[0].revents & (POLLERR | POLLHUP))
            return 0;
        if (mapped && (ends[1].revents & (POLLIN | POLLHUP))) {
            char buffer[64];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                return 0;
            line.append(buffer, size_t(got));
            for (std::string::size_type end; (end = line.find('\n')) != std::string::npos; line.erase(0, end + 1)) {
                const int rows = std::atoi(line.substr(0, end).c_str());
                if (rows > 0)
                    takeRows(d, w, width, rows);
            }
            XFlush(d);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int height = argc > 1 ? std::atoi(argv[1]) : 30;
    if (height <= 0)
        return 1;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    // Closed whichever way the panel ends, so that a leak checker finds nothing of it left.
    const int status = showPanel(d, height);
    XCloseDisplay(d);
    return status;
}
