#include <QApplication>
#include <QFileInfo>

#include "app/SessionEnd.h"
#include "app/frmDate.h"
#include "platform/DateFunctions.h"
#include "platform/FirstPaintReport.h"
#include "platform/Fonts.h"
#include "toolkit/Placement.h"

int main(int argc, char** argv)
{
    // Wayland lets no window place itself or stay on top; the strip needs both, so run under XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // Test hook: the desktop tests stand the clock still on the day they need ("2026-05-20T10:00:00").
    if (const QDateTime at = QDateTime::fromString(qEnvironmentVariable("TALVIRA_FIXED_CLOCK"), Qt::ISODate); at.isValid())
        platform::Clock::setFixed(at);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvira"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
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
