#pragma once
// The one window of its kind that the program keeps: created and loaded on first use, shown again
// (not opened twice) when asked for while open, and forgotten when it unloads, so that the next
// opening loads a fresh one. T names this base a friend, so that its constructor and Form_Load can
// stay private.

#include "toolkit/Controls.h"

namespace tk {

template <typename T>
class SingleWindow {
public:
    // The window, loaded when it is not loaded.
    static T* instance()
    {
        if (!s_window) {
            s_window = new T;
            s_window->Form_Load();
        }
        return s_window;
    }
    // The loaded window, or null.
    static T* loaded() { return s_window; }
    static bool isLoaded() { return s_window != nullptr; }
    // What a launcher does: load when needed, then show in front.
    static T* showWindow()
    {
        T* w = instance();
        bringToFront(w);
        return w;
    }
    // Unloads the window when it is loaded: hidden at once, deleted when the event loop next runs.
    static void unload()
    {
        if (T* w = s_window) {
            s_window = nullptr;
            w->hide();
            w->deleteLater();
        }
    }

protected:
    // Called as the window closes or is destroyed.
    static void forget(const T* window)
    {
        if (s_window == window)
            s_window = nullptr;
    }

private:
    static inline T* s_window = nullptr;
};

} // namespace tk
