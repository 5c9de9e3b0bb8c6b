#include "app/SessionEnd.h"

#include <QApplication>
#include <QSessionManager>
#include <cstdlib>

#include "app/frmDate.h"
#include "platform/QuitSignals.h"

namespace SessionEnd {

namespace {
void unloadUnlessEnded()
{
    frmDate* strip = frmDate::instance();
    if (strip && !strip->isEnding())
        strip->Form_Unload();
}
} // namespace

void watch(frmDate* strip)
{
    // Closing the strip unloads it and ends the event loop with status 0.
    platform::onQuitSignal([strip] { strip->close(); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, strip, [](QSessionManager&) { unloadUnlessEnded(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, strip, [] { unloadUnlessEnded(); });
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        std::atexit(unloadUnlessEnded);
    }
}

} // namespace SessionEnd
