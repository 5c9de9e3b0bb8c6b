#include "DesktopFixture.h"

#include "TestSupport.h"
#include "platform/MsgBox.h"

namespace {

using testsupport::XWindow;

class SettingsNotice : public DesktopTest {};

// A settings file that cannot be read: the program says so in its message box over the desktop,
// and once the user has closed the box it starts on its defaults; the next start has nothing to tell.
TEST_F(SettingsNotice, ADamagedSettingsFileIsToldOnceAndTheStripStartsOnDefaults)
{
    START_DESKTOP(QSize(1024, 600));
    const QString folder = desk.configDir() + QStringLiteral("/talvira");
    ASSERT_TRUE(QDir().mkpath(folder));
    testsupport::writeBytes(folder + QStringLiteral("/registry.db"), QByteArray(9000, 'x'));
    desk.setProgramClock(fixedClock());
    ASSERT_TRUE(desk.startProgram()) << desk.report();

    XWindow box;
    ASSERT_TRUE(desk.waitWhileRunning([&] {
        box = desk.waitForWindow(platform::ProgramTitle, 50);
        return box && box.viewable;
    })) << desk.report();
    EXPECT_FALSE(strip()) << "the strip comes only once the notice is answered";
    const QStringList aside = QDir(folder).entryList({QStringLiteral("registry.db.corrupt-*")}, QDir::Files);
    ASSERT_FALSE(aside.isEmpty());

    desk.closeWindow(box.id);
    ASSERT_TRUE(desk.waitWhileRunning([&] { return bool(strip()); })) << desk.report();
    EXPECT_TRUE(desk.waitWhileRunning([&] { return desk.storedSetting(QStringLiteral("Form")) == QLatin1String("250"); }))
        << "Form is \"" << desk.storedSetting(QStringLiteral("Form")).toStdString() << "\"";

    desk.stopProgram();
    ASSERT_TRUE(desk.startProgram()) << desk.report();
    ASSERT_TRUE(desk.waitWhileRunning([&] { return bool(strip()); })) << desk.report();
    EXPECT_FALSE(desk.waitForWindow(platform::ProgramTitle, 500)) << "the notice came again";
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("registry.db.corrupt-*")}, QDir::Files), aside);
}

} // namespace
