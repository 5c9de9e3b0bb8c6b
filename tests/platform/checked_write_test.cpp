#include "platform/TextFile.h"

#include "TestSupport.h"

#include "platform/AppPaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The process's file creation mask, as the system tells it without a call that sets it.
mode_t maskNow()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return mode_t(-1);
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("Umask:"))
            return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
    return mode_t(-1);
}

// From here on, a call that sets the file creation mask ends the process (SIGSYS): the mask is
// the whole process's, and a file another thread makes while a save has it changed, even for a
// moment, would take the changed one. Only a call can change it, so a save that makes none
// leaves every other thread's files as the user's mask has them.
bool forbidMaskChanges()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_umask, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(CheckedWrite, ANewFileTakesThePermissionsTheFileCreationMaskLeaves)
{
    const QString folder = testsupport::homeDir() + "/masked";
    const struct {
        mode_t mask;
        mode_t mode;
    } cases[] = {{022, 0644}, {027, 0640}, {002, 0664}, {077, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString path = folder + "/new.txt";
        // The mask is the process's: each is set in a copy of its own.
        const int status = testsupport::runInChild([&] {
            ::umask(c.mask);
            if (!forbidMaskChanges())
                return 3;
            if (!platform::writeFileChecked(path, "new"))
                return 1;
            return maskNow() == c.mask ? 0 : 2;
        });
        if (status == 3)
            GTEST_SKIP() << "no system call filter here";
        ASSERT_NE(status, 128 + SIGSYS) << "the save changed the file creation mask, if only for a moment";
        ASSERT_EQ(status, 0);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    QDir(folder).removeRecursively();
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

// What a save killed between naming its temporary file and the rename leaves: the whole bytes under
// ".talvira-save-", the digest of those bytes and a random end.
QString leftoverName(const QByteArray& bytes, const char* end)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("talvira-save", 13));
    hash.addData(bytes);
    return ".talvira-save-" + QString::fromLatin1(hash.result().toHex().left(16)) + "-" + end;
}

TEST(CheckedWrite, OnlyTheProgramsOwnLeftoversGoAtTheNextSaveIntoThatFolder)
{
    const QString folder = testsupport::homeDir() + "/checked-killed";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QByteArray half("half a table\r\n");
    struct Case {
        QString name;
        QByteArray bytes;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {leftoverName(half, "aB3xY9"), half, true, true},
        // Another copy may be saving it at this moment.
        {leftoverName(half, "Qw2Er7"), half, false, false},
        // The user's files, whatever they are named.
        {leftoverName(half, "Zz9Zz9"), "my notes", true, false},
        {".talvira-backup", "my notes", true, false},
        {".talvira-aB3xY9", "my notes", true, false},
        {".talvira-save-notes.txt", "my notes", true, false},
    };
    for (const Case& c : cases) {
        testsupport::writeBytes(folder + "/" + c.name, c.bytes);
        if (c.old) {
            QFile file(folder + "/" + c.name);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-300), QFileDevice::FileModificationTime));
        }
    }

    ASSERT_TRUE(platform::writeFileChecked(folder + "/table.txt", "table"));
    for (const Case& c : cases) {
        EXPECT_EQ(QFileInfo::exists(folder + "/" + c.name), !c.removed) << c.name.toStdString();
        if (!c.removed) {
            EXPECT_EQ(testsupport::readBytes(folder + "/" + c.name), c.bytes) << c.name.toStdString();
        }
    }
    EXPECT_EQ(testsupport::readBytes(folder + "/table.txt"), "table");
}

// A save killed while it writes (here by the file size limit's signal) leaves nothing beside the file.
TEST(CheckedWrite, ASaveKilledHalfwayLeavesNothing)
{
    const QString folder = testsupport::homeDir() + "/checked-cut";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    testsupport::writeBytes(folder + "/table.txt", "old");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const struct rlimit noCore {0, 0};
        const struct rlimit small {4096, 4096};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::signal(SIGXFSZ, SIG_DFL);
        platform::writeFileChecked(folder + "/table.txt", QByteArray(64 * 1024, 'x'));
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_EQ(entries(folder), QStringList{"table.txt"});
    EXPECT_EQ(testsupport::readBytes(folder + "/table.txt"), "old");
}

// Only a regular file is replaced: a pipe under the name, or a link to one, is refused and stays.
TEST(CheckedWrite, ANameThatIsNoRegularFileIsRefused)
{
    const QString folder = testsupport::homeDir() + "/checked-special";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString fifo = folder + "/pipe.txt";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(fifo, folder + "/link.txt"));
    for (const QString& name : {fifo, folder + "/link.txt"}) {
        QString error;
        EXPECT_FALSE(platform::writeFileChecked(name, "table", &error)) << name.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("لا يشير إلى ملف عادي"))) << error.toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
    EXPECT_EQ(entries(folder), (QStringList{"link.txt", "pipe.txt"}));
}

} // namespace
