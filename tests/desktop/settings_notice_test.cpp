#include "DesktopFixture.h"

#include "TestSupport.h"
#include "platform/MsgBox.h"
#include "platform/store/RegistryStore.h"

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


// The usual damage after a crash: the check at start fails, though every value can still be read.
// The notice comes over the desktop, and the strip then runs on the stored settings, not on defaults.
TEST_F(SettingsNotice, AStartWhoseCheckFailsRunsOnTheSettingsThatCanStillBeRead)
{
    using namespace platform::reg;
    START_DESKTOP(QSize(1024, 600));
    const QString folder = desk.configDir() + QStringLiteral("/talvira");
    {
        RegistryStore maker(folder);
        HKEY key = 0;
        ASSERT_EQ(maker.createKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Vornek Soft\\Talvira"), KEY_ALL_SPECIFIC, &key),
            ERROR_SUCCESS);
        for (const auto& [name, value] : { std::pair{ "Form", "375" }, { "Side", "L" }, { "DateShow", "HWUP" } })
            ASSERT_EQ(maker.setValue(key, QString::fromLatin1(name), REG_SZ, encodeString(QString::fromLatin1(value))), ERROR_SUCCESS);
    }
    // The header's count of free pages says three where there are none.
    const QString db = folder + QStringLiteral("/registry.db");
    ASSERT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal")));
    QByteArray bytes = testsupport::readBytes(db);
    ASSERT_GT(bytes.size(), 40);
    bytes.replace(36, 4, QByteArray("\0\0\0\3", 4));
    testsupport::writeBytes(db, bytes);
    desk.setProgramClock(fixedClock());
    ASSERT_TRUE(desk.startProgram()) << desk.report();

    XWindow box;
    ASSERT_TRUE(desk.waitWhileRunning([&] {
        box = desk.waitForWindow(platform::ProgramTitle, 50);
        return box && box.viewable;
    })) << desk.report();
    desk.closeWindow(box.id);
    ASSERT_TRUE(desk.waitWhileRunning([&] { return bool(strip()); })) << desk.report();
    EXPECT_EQ(QDir(folder).entryList({ QStringLiteral("registry.db.corrupt-*") }, QDir::Files)
                  .filter(QRegularExpression(QStringLiteral("-\\d{6}$")))
                  .size(),
        1);
    for (const auto& [name, value] : { std::pair{ "Form", "375" }, { "Side", "L" }, { "DateShow", "HWUP" } })
        EXPECT_EQ(desk.storedSetting(QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
}

} // namespace
