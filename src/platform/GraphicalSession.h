#pragma once
#include <QString>

namespace platform {

// Whether the program can show its windows here. The program runs on X11 (XWayland under Wayland):
// it needs a display named in DISPLAY that opens. A platform chosen by hand (QT_QPA_PLATFORM other
// than xcb, such as offscreen) is Qt's to judge.
//
// The display the check opened stays open until release(): were the check the server's only client
// (a fresh X server, no desktop on it yet), closing it would make the server reset, and the toolkit's
// own connection, made a moment later, would be refused during the reset. Release it once the
// toolkit has connected.
class GraphicalSessionCheck {
public:
    GraphicalSessionCheck();
    ~GraphicalSessionCheck();
    GraphicalSessionCheck(const GraphicalSessionCheck&) = delete;
    GraphicalSessionCheck& operator=(const GraphicalSessionCheck&) = delete;

    // Why the program cannot show its windows, in one line for the terminal; empty when it can.
    QString missing() const { return m_missing; }
    void release();

private:
    QString m_missing;
    void* m_display = nullptr;
};

} // namespace platform
