#include "platform/GraphicalSession.h"

#include <QByteArray>

#ifdef TALVIRA_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace platform {

QString missingGraphicalSession()
{
    const QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
    if (!platformName.isEmpty() && !platformName.startsWith("xcb"))
        return QString();
    const QByteArray display = qgetenv("DISPLAY");
    const QString needs = QStringLiteral("talvira needs a graphical session (X11 or XWayland): ");
    if (display.isEmpty())
        return needs + QStringLiteral("no display is set (DISPLAY is empty)");
#ifdef TALVIRA_HAVE_X11
    // Without this, Qt ends the process with SIGABRT and advice to reinstall the program.
    Display* d = XOpenDisplay(display.constData());
    if (!d)
        return needs + QStringLiteral("cannot open display \"%1\"").arg(QString::fromLocal8Bit(display));
    XCloseDisplay(d);
#endif
    return QString();
}

} // namespace platform
