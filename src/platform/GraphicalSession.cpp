/*
 * At construction, checks whether an X display can be reached and records in m_missing why not.
 * Any display it opened stays open until release() or destruction closes it.
 */
#include "platform/GraphicalSession.h"

#include <QByteArray>

#ifdef TALVIRA_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace platform {

GraphicalSessionCheck::GraphicalSessionCheck()
{
    const QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
    // A platform other than xcb is left to Qt, so no reason is recorded and missing() stays empty.
    if (!platformName.isEmpty() && !platformName.startsWith("xcb"))
        return;
    const QByteArray display = qgetenv("DISPLAY");
    const QString needs = QStringLiteral("talvira needs a graphical session (X11 or XWayland): ");
    if (display.isEmpty()) {
        m_missing = needs + QStringLiteral("no display is set (DISPLAY is empty)");
        return;
    }
#ifdef TALVIRA_HAVE_X11
    // Without this, Qt ends the process with SIGABRT and advice to reinstall the program.
    m_display = XOpenDisplay(display.constData());
    if (!m_display)
        m_missing = needs + QStringLiteral("cannot open display \"%1\"").arg(QString::fromLocal8Bit(display));
#endif
}

GraphicalSessionCheck::~GraphicalSessionCheck() { release(); }

void GraphicalSessionCheck::release()
{
#ifdef TALVIRA_HAVE_X11
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
#endif
    // Clearing the pointer means a second release(), or the destructor after one, closes nothing.
    m_display = nullptr;
}

} // namespace platform
