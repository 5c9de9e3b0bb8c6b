// The disks the settings tests make: each refuses what the user's own disk would refuse in its
// state, and nothing that disk would take, whoever runs the tests.
#include "PrivateMount.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The error of making the file `path`, 0 when it was made.
int makeFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

} // namespace

TEST(PrivateMount, TheBodyMeetsTheDiskAsTheUserDoes)
{
    const QString home = testsupport::homeDir() + "/private-mount";
    struct Case {
        const char* what;
        // Makes the disk or folder in the child; gives the error expected of a file made in `folder`.
        int (*body)(const QString& folder);
    };
    const Case cases[] = {
        {"a folder without the right to write",
            [](const QString& folder) {
                ::chmod(QFile::encodeName(folder).constData(), 0555);
                return makeFile(folder + "/f") == EACCES ? 0 : 1;
            }},
        {"a disk of four free inodes",
            [](const QString& folder) {
                if (!testsupport::mountSmallDisk(folder, 1024 * 1024, 5))
                    return testsupport::kNoPrivateMount;
                for (int i = 0; i < 4; ++i)
                    if (makeFile(folder + "/f" + QString::number(i)) != 0)
                        return 2;
                return makeFile(folder + "/last") == ENOSPC ? 0 : 1;
            }},
        {"a disk of 64 KB",
            [](const QString& folder) {
                if (!testsupport::mountSmallDisk(folder, 64 * 1024))
                    return testsupport::kNoPrivateMount;
                QFile file(folder + "/f");
                if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(60 * 1024, 'x')) != 60 * 1024 || !file.flush())
                    return 2;
                return file.write(QByteArray(8 * 1024, 'x')) >= 0 && file.flush() ? 1 : 0;
            }},
        {"a folder made read-only while a file in it is open",
            [](const QString& folder) {
                QFile open(folder + "/open");
                if (!open.open(QIODevice::WriteOnly))
                    return 2;
                if (!testsupport::makeReadOnly(folder))
                    return testsupport::kNoPrivateMount;
                if (open.write("still") != 5 || !open.flush())
                    return 3;
                return makeFile(folder + "/f") == EROFS ? 0 : 1;
            }},
        {"a file given to another user",
            [](const QString& folder) {
                const QString path = folder + "/given";
                if (makeFile(path) != 0)
                    return 2;
                if (!testsupport::giveToAnotherUser(path))
                    return testsupport::kNoPrivateMount;
                struct stat st {};
                return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid != ::geteuid() ? 0 : 1;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = home + "/folder";
        QDir(home).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const int status = testsupport::runInPrivateMount([&] { return c.body(folder); });
        EXPECT_EQ(status, 0) << (status == testsupport::kNoPrivateMount ? "not made here" : "not as the user meets it");
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    QDir(home).removeRecursively();
}
