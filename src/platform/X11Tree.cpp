/*
 * Helpers over Xlib for walking the window tree: display() finds the application's X connection
 * through Qt's native interface, parentOf asks the server for one window's parent, and clientIn
 * searches from a window down a bounded number of levels for the first window carrying WM_STATE.
 */
#ifdef TALVIRA_HAVE_X11
#include <QGuiApplication>
#include <X11/Xlib.h>

#include "platform/X11Tree.h"

namespace platform::x11 {

Display* display()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

Window parentOf(Display* d, Window w)
{
    Window root = None;
    Window up = None;
    Window* children = nullptr;
    unsigned int count = 0;
    // XQueryTree fails for a window that no longer exists; the child list it fills is unused here
    // but must be freed.
    if (!XQueryTree(d, w, &root, &up, &children, &count))
        return None;
    if (children)
        XFree(children);
    return up;
}

Window clientIn(Display* d, Window w, int depth)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A zero-length request is enough: only whether the property exists matters, which shows as an
    // actual type other than None.
    const bool has = XGetWindowProperty(d, w, XInternAtom(d, "WM_STATE", False), 0, 0, False, AnyPropertyType, &actual,
                                        &format, &count, &after, &data)
            == Success
        && actual != None;
    if (data)
        XFree(data);
    if (has)
        return w;
    if (depth == 0)
        return None;
    Window root = None;
    Window up = None;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &up, &children, &n))
        return None;
    Window found = None;
    // Depth first, in the order XQueryTree lists the children, stopping at the first match; each
    // level down uses up one of `depth`.
    for (unsigned int i = 0; i < n && found == None; ++i)
        found = clientIn(d, children[i], depth - 1);
    if (children)
        XFree(children);
    return found;
}

} // namespace platform::x11
#endif
