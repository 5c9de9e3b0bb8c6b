#pragma once
#include <QString>

namespace platform {

// Why the program cannot show its windows here, in one line for the terminal; empty when it can.
// The program runs on X11 (XWayland under Wayland): it needs a display named in DISPLAY that opens.
// A platform chosen by hand (QT_QPA_PLATFORM other than xcb, such as offscreen) is Qt's to judge.
QString missingGraphicalSession();

} // namespace platform
