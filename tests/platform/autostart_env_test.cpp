/*
 * Checks three platform helpers against fixed cases: quoting a program path as the Exec value of a
 * desktop entry, writing and removing the autostart entry, and replacing %NAME% references with
 * environment variables. Each case's input goes through the helper and is compared with the exact
 * text expected, and the input is printed on failure.
 */
#include "platform/Autostart.h"
#include "platform/EnvExpand.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(AutostartEntry, ExecArgumentIsQuotedAndEscaped)
{
    struct Case {
        QString program;
        QString exec;
    };
    const Case cases[] = {
        {"/usr/bin/talvira", "\"/usr/bin/talvira\""},
        {"/opt/my apps/talvira", "\"/opt/my apps/talvira\""},
        // Inside the quotes " ` $ \ take a backslash, and the string value doubles every backslash.
        {"/opt/a\"b", "\"/opt/a\\\\\"b\""},
        {"/opt/$HOME/`x`", "\"/opt/\\\\$HOME/\\\\`x\\\\`\""},
        {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
        // "%" would be a field code.
        {"/opt/100%/talvira", "\"/opt/100%%/talvira\""},
        {"/opt/new\nline", "\"/opt/new\\nline\""},
        {QStringLiteral("/opt/برنامج/talvira"), QStringLiteral("\"/opt/برنامج/talvira\"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::desktopExecArgument(c.program), c.exec) << c.program.toStdString();
}

TEST(AutostartEntry, WrittenAndRemoved)
{
    const QString path = platform::autostartFilePath("Talvira");
    // The entry lives in the autostart folder under XDG_CONFIG_HOME and is named after the
    // application with .desktop added.
    EXPECT_EQ(path, qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/Talvira.desktop");
    // With the folder gone, the removal below has nothing to remove and must still return true.
    QDir(platform::autostartFolder()).removeRecursively();
    EXPECT_TRUE(platform::removeAutostartEntry("Talvira")) << "nothing to remove is no failure";

    ASSERT_TRUE(platform::writeAutostartEntry("Talvira", "/opt/my apps/talvira"));
    EXPECT_EQ(testsupport::readBytes(path),
        "[Desktop Entry]\nType=Application\nName=Talvira\nExec=\"/opt/my apps/talvira\"\n");
    // Hidden files are listed too, which shows the write leaves no other file beside the entry.
    EXPECT_EQ(QDir(platform::autostartFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Talvira.desktop"});

    ASSERT_TRUE(platform::writeAutostartEntry("Talvira", "/usr/bin/talvira"));
    EXPECT_TRUE(testsupport::readBytes(path).endsWith("Exec=\"/usr/bin/talvira\"\n"));

    EXPECT_TRUE(platform::removeAutostartEntry("Talvira"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(EnvironmentExpansion, ReferencesAreReplacedAsTheSystemDoes)
{
    qputenv("TALVIRA_T1", "abc");
    qputenv("TALVIRA_EMPTY", "");
    // One variable is set, one is set to empty and one is unset, so the cases cover each.
    qunsetenv("TALVIRA_UNSET");
    struct Case {
        QString text;
        QString expanded;
    };
    // An unset name's reference stays as written, and its closing sign never opens the next
    // reference, so %TALVIRA_UNSET%TALVIRA_T1% stays whole; names match in any letter case.
    const Case cases[] = {
        {"%TALVIRA_T1%", "abc"},
        {"x%TALVIRA_T1%y", "xabcy"},
        {"%TALVIRA_T1%%TALVIRA_T1%", "abcabc"},
        {"%talvira_t1%", "abc"},
        {"%TALVIRA_EMPTY%-", "-"},
        {"%TALVIRA_UNSET%", "%TALVIRA_UNSET%"},
        {"%TALVIRA_UNSET%TALVIRA_T1%", "%TALVIRA_UNSET%TALVIRA_T1%"},
        {"%%", "%%"},
        {"100%", "100%"},
        {"50% of %TALVIRA_T1", "50% of %TALVIRA_T1"},
        {"%A=B%", "%A=B%"},
        {"", ""},
        {"no signs", "no signs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::expandEnvironmentStrings(c.text), c.expanded) << c.text.toStdString();
}

} // namespace
