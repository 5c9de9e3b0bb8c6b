#include <QApplication>
#include <QFileInfo>
#include <cstdio>

#include "app/RegistryRun.h"
#include "app/SessionEnd.h"
#include "app/frmDate.h"
#include "platform/DateFunctions.h"
#include "platform/FirstPaintReport.h"
#include "platform/Fonts.h"
#include "platform/GraphicalSession.h"
#include "platform/QuitSignals.h"
#include "services/RegEdit.h"
#include "toolkit/Placement.h"

namespace {

class CloseBoxesWhenQuitting : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && platform::quitSignalArrived() && watched->isWidgetType()) {
            auto* box = static_cast<QWidget*>(watched);
            if (box->isWindow() && box->isModal())
                QMetaObject::invokeMethod(box, &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // A quit signal at any moment of the start-up ends the program as the strip's close does,
    // never by the signal's default death.
    platform::routeQuitSignals();
    // What the settings store keeps through a damaged file, and mirrors to the session, is named
    // before its first use.
    RegEdit::KeepSettingsThroughSetAside();
    RegistryRun::MirrorRunEntryAsAutostart();

    // Wayland lets no window place itself or stay on top; the strip needs both, so run under XWayland.
    // The environment is changed here only, before any other thread exists to read it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    platform::GraphicalSessionCheck session;
    if (!session.missing().isEmpty()) {
        std::fprintf(stderr, "%s\n", session.missing().toLocal8Bit().constData());
        return 1;
    }

    // Test hook: the desktop tests stand the clock still on the day they need ("2026-05-20T10:00:00").
    if (const QDateTime at = QDateTime::fromString(qEnvironmentVariable("TALVIRA_FIXED_CLOCK"), Qt::ISODate); at.isValid())
        platform::Clock::setFixed(at);
    // Test hook: the desktop tests move that clock on while the program runs (across midnight), by
    // writing the time into this file.
    if (const QString clockFile = qEnvironmentVariable("TALVIRA_FIXED_CLOCK_FILE"); !clockFile.isEmpty())
        platform::Clock::setFixedFromFile(clockFile);

    QApplication app(argc, argv);
    session.release();
    QApplication::setApplicationName(QStringLiteral("Talvira"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Until the strip is loaded there is nothing to save: a signal only closes a box the start-up
    // shows, and the strip's own handler, set once it is loaded, hears of the signal too.
    platform::onQuitSignal([] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    // Nor may a box that opens once a signal has come (the start-up's next notice, the day's next
    // reminder) hold the end back: it closes as it shows, as if answered.
    app.installEventFilter(new CloseBoxesWhenQuitting(&app));
    platform::installFontSubstitutes();
    tk::fitWindowsAsTheyOpen();

    frmDate strip;
    if (!strip.Form_Load())
        return 0;
    SessionEnd::watch(&strip);
    platform::FirstPaintReport::watch(&strip);
    strip.show();
    return app.exec();
}
