#include "app/SessionEnd.h"

#include <QApplication>
#include <QPointer>
#include <QSessionManager>
#include <QWidget>
#include <cstdlib>

#include "app/frmDate.h"
#include "platform/QuitSignals.h"

namespace SessionEnd {

void unloadOpenWindows()
{
    const frmDate* strip = frmDate::instance();
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A modal box is no window with closing work of its own; closed here, the reminder pass
        // behind it would only go on to its next box.
        if (w != strip && w->isVisible() && !w->isModal() && w->windowType() != Qt::Popup
            && w->windowType() != Qt::ToolTip)
            open << w;
    }
    // Closing one window can close others (the reading viewer closes both book windows).
    for (const QPointer<QWidget>& w : open) {
        if (w && w->isVisible())
            w->close();
    }
}

namespace {

// The other windows first, as closing each of them would, then the strip.
void unloadUnlessEnded()
{
    frmDate* strip = frmDate::instance();
    if (strip && !strip->isEnding()) {
        unloadOpenWindows();
        strip->Form_Unload();
    }
}

// The application quitting closes its windows in an order of its own, the strip perhaps first: the
// session's end is done before it.
class BeforeQuit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == qApp && e->type() == QEvent::Quit)
            unloadUnlessEnded();
        return false;
    }
};

} // namespace

void watch(frmDate* strip)
{
    platform::onQuitSignal([strip] {
        unloadOpenWindows();
        // Closing the strip unloads it and ends the event loop with status 0.
        strip->close();
    });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, strip, [](QSessionManager&) { unloadUnlessEnded(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, strip, [] { unloadUnlessEnded(); });
    qApp->installEventFilter(new BeforeQuit(strip));
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // An exit from deep inside the toolkit (the X server gone) leaves no window to close: the
        // strip's own unload is all that can run then.
        std::atexit([] {
            frmDate* strip = frmDate::instance();
            if (strip && !strip->isEnding())
                strip->Form_Unload();
        });
    }
}

} // namespace SessionEnd
