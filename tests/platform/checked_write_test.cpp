#include "platform/TextFile.h"

#include "TestSupport.h"

#include "platform/AppPaths.h"

#include <QDateTime>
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

TEST(CheckedWrite, SavesWhatTheUserNamedAndRefusesWhatTheUserProtected)
{
    const QString folder = testsupport::homeDir() + "/checked-names";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + "/real");
    // The longest name a folder holds: 255 bytes, two per Arabic letter.
    const QString longest = folder + "/" + QString(124, QChar(0x0646)) + "_xy.txt";
    ASSERT_EQ(QFile::encodeName(QFileInfo(longest).fileName()).size(), 255);
    ASSERT_TRUE(platform::writeFileChecked(longest, "long"));
    EXPECT_EQ(testsupport::readBytes(longest), "long");

    // A chain of two links: both stay links, the file at the end gets the bytes.
    testsupport::writeBytes(folder + "/real/file.txt", "old");
    ASSERT_TRUE(QFile::link(folder + "/real/file.txt", folder + "/middle.txt"));
    ASSERT_TRUE(QFile::link("middle.txt", folder + "/first.txt"));
    ASSERT_TRUE(platform::writeFileChecked(folder + "/first.txt", "new"));
    EXPECT_TRUE(QFileInfo(folder + "/first.txt").isSymLink());
    EXPECT_TRUE(QFileInfo(folder + "/middle.txt").isSymLink());
    EXPECT_EQ(testsupport::readBytes(folder + "/real/file.txt"), "new");

    // A file made read-only is refused with the reason, and stays as it was.
    const QString locked = folder + "/locked.txt";
    testsupport::writeBytes(locked, "keep me");
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QString error;
    EXPECT_FALSE(platform::writeFileChecked(locked, "replaced", &error));
    EXPECT_EQ(testsupport::readBytes(locked), "keep me");
    EXPECT_TRUE(error.contains(platform::isolatedPath(locked))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("لا يسمح لك بالكتابة"))) << error.toStdString();
    QStringList expected{QFileInfo(longest).fileName(), "first.txt", "locked.txt", "middle.txt", "real"};
    expected.sort();
    EXPECT_EQ(entries(folder), expected);
}

TEST(CheckedWrite, TemporaryFilesOfAKilledSaveGoAtTheNextSaveIntoThatFolder)
{
    const QString folder = testsupport::homeDir() + "/checked-killed";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // What saves killed halfway left: one more than a minute ago, one just now (another copy may
    // still be writing it).
    testsupport::writeBytes(folder + "/.talvira-aB3xY9", "half a table");
    testsupport::writeBytes(folder + "/.talvira-Qw2Er7", "half a table");
    QFile old(folder + "/.talvira-aB3xY9");
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    old.close();
    // A file of the user's that merely starts the same way stays.
    testsupport::writeBytes(folder + "/.talvira-notes.txt", "mine");

    ASSERT_TRUE(platform::writeFileChecked(folder + "/table.txt", "table"));
    QStringList left = entries(folder);
    left.sort();
    EXPECT_EQ(left, (QStringList{".talvira-Qw2Er7", ".talvira-notes.txt", "table.txt"}));
}

} // namespace
