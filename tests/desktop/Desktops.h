#pragma once
// Desktops the tests lay out for the program: the screen, its monitors and the one the strip and the
// windows belong on, and the scale the program runs at.

#include "XDesktop.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <ostream>

namespace desktops {

struct Desktop {
    const char* name;
    QSize screen;
    QList<testsupport::XMonitor> monitors;
    QRect home;   // the monitor the strip and the windows belong on
    int quarters; // the desktop's scale, in quarters
};

inline void PrintTo(const Desktop& d, std::ostream* os) { *os << d.name; }

// Two monitors side by side, the primary one on the right: Qt keeps each screen's corner where it is
// and scales the rest, so a home monitor off the desktop's origin shows how a place is reckoned.
inline const QList<testsupport::XMonitor> kPrimaryRight = { { QStringLiteral("L"), { 0, 0, 1280, 1440 }, false },
                                                            { QStringLiteral("R"), { 1280, 0, 1280, 1440 }, true } };

} // namespace desktops
