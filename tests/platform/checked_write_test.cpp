#include "platform/TextFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

TEST(CheckedWrite, ReplacesTheFileKeepingItsPermissionsAndFollowsALink)
{
    const QString folder = testsupport::homeDir() + "/checked";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + "/table.txt";

    ASSERT_TRUE(platform::writeFileChecked(path, "first"));
    EXPECT_EQ(testsupport::readBytes(path), "first");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(platform::writeFileChecked(path, "second"));
    EXPECT_EQ(testsupport::readBytes(path), "second");
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A link keeps pointing at the file, which gets the new bytes.
    ASSERT_TRUE(QFile::link(path, folder + "/link.txt"));
    ASSERT_TRUE(platform::writeFileChecked(folder + "/link.txt", "through the link"));
    EXPECT_TRUE(QFileInfo(folder + "/link.txt").isSymLink());
    EXPECT_EQ(testsupport::readBytes(path), "through the link");
    EXPECT_EQ(entries(folder), (QStringList{"link.txt", "table.txt"}));
}

TEST(CheckedWrite, AFailureTellsWhyAndLeavesNothingBehind)
{
    const QString folder = testsupport::homeDir() + "/checked-fail";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + "/a folder.txt");
    struct Case {
        const char* what;
        QString path;
    };
    const Case cases[] = {
        {"a folder in the file's place", folder + "/a folder.txt"},
        {"a folder that does not exist", folder + "/missing/x.txt"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(platform::writeFileChecked(c.path, "bytes", &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(entries(folder), QStringList{"a folder.txt"}) << c.what;
    }
}

} // namespace
