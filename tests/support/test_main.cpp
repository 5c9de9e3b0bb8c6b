#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "TestSupport.h"

int main(int argc, char** argv)
{
    // Test discovery runs this binary too, so the headless platform is forced here and not only by ctest.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, autostart entries and saved files must never touch the real user's folders.
    QTemporaryDir home;
    home.setAutoRemove(true);
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    QDir().mkpath(home.path() + "/.config");
    testsupport::setHomeDir(home.path());

    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
