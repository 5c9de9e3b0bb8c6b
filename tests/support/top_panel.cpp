// A desktop panel along the top edge of the screen, as GNOME, Xfce and many setups have one: a dock
// window that reserves its rows for itself, so that the window manager's free area begins below it.
//
//     talvira_top_panel HEIGHT
//
// It prints "ready" once mapped and stays until it is killed or its display goes away.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <poll.h>

int main(int argc, char** argv)
{
    const int height = argc > 1 ? std::atoi(argv[1]) : 30;
    Display* d = XOpenDisplay(nullptr);
    if (!d || height <= 0)
        return 1;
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
    // left, right, top, bottom, then the start and end of each along its edge.
    long strut[12] = { 0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0 };
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(strut), 12);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(strut), 4);
    long desktop = 0xFFFFFFFF;
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&desktop), 1);
    XSizeHints hints {};
    hints.flags = PPosition | PSize | PMinSize | PMaxSize;
    hints.x = 0;
    hints.y = 0;
    hints.width = hints.min_width = hints.max_width = width;
    hints.height = hints.min_height = hints.max_height = height;
    XSetWMNormalHints(d, w, &hints);
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    // A window manager still starting up may drop the request to map: ask again until it is mapped.
    bool mapped = false;
    for (;;) {
        if (!mapped && !XPending(d)) {
            pollfd connection { ConnectionNumber(d), POLLIN, 0 };
            if (poll(&connection, 1, 300) == 0) {
                XMapWindow(d, w);
                XFlush(d);
                continue;
            }
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && !mapped) {
            mapped = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
