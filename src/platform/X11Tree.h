#pragma once
// Walks of the X window tree that the platform layer's window code shares. Only for its own .cpp
// files, included after Xlib's header, which must follow Qt's (Xlib defines names Qt's use).

#ifdef TALVIRA_HAVE_X11

namespace platform::x11 {

// The program's connection to the X server; null where it runs on another platform.
Display* display();
// The window `w` stands in; None when it is gone (or is the root).
Window parentOf(Display* d, Window w);
// The window the window manager took on for a program (it carries WM_STATE) at `w` or below it, at
// most `depth` levels down (a frame holds its client a level or two down); None when there is none.
Window clientIn(Display* d, Window w, int depth);

} // namespace platform::x11
#endif
