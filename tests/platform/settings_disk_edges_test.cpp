// The settings database where the disk gives out after the file is made, and beside lock files
// someone else planted: the run goes on, says once why, and touches nothing that is not its own.
#include "platform/RegistryStore.h"

#include "FailingDisk.h"
#include "HeldDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::reg;

namespace {

const QString SettingsKey = QStringLiteral("Software\\Vornek Soft\\Talvira");

// What the folder holds besides the lock file, which every copy takes and keeps.
QStringList leftIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral("registry.db.lock"));
    return names;
}

// A first start's changes on a store of `folder`, as a child process makes them: the checks that
// failed come back as bits of the exit status. `reason` is the error the user is to be told, or 0
// when the settings are to be kept in the file.
enum FirstStartCheck {
    KeyMade = 1,
    ValueSet = 2,
    ValueReadsBack = 4,
    ToldWhereAndWhy = 8,
    ToldOnce = 16,
    NothingLeft = 32,
};
int firstStart(const QString& folder, int reason)
{
    RegistryStore copy(folder);
    HKEY key = 0;
    QByteArray data;
    int failed = 0;
    if (copy.createKey(HKEY_CURRENT_USER, SettingsKey, KEY_ALL_SPECIFIC, &key) != ERROR_SUCCESS)
        failed |= KeyMade;
    if (copy.setValue(key, "Form", REG_SZ, encodeString("250")) != ERROR_SUCCESS)
        failed |= ValueSet;
    if (copy.readValue(key, "Form", nullptr, &data) != ERROR_SUCCESS || decodeString(data) != "250")
        failed |= ValueReadsBack;
    int told = 0;
    const QString where = RegistryStore::takeUnkeptFolder(&told);
    if (reason ? (where != folder || told != reason) : !where.isEmpty()) {
        failed |= ToldWhereAndWhy;
        std::fprintf(stderr, "told \"%s\", %s\n", qPrintable(where), std::strerror(told));
    }
    copy.setValue(key, "Side", REG_SZ, encodeString("C"));
    if (!RegistryStore::takeUnkeptFolder(nullptr).isEmpty())
        failed |= ToldOnce;
    if (reason && !leftIn(folder).isEmpty())
        failed |= NothingLeft;
    return failed;
}

std::string failedChecks(int status)
{
    if (status > 63)
        return "the child ended with " + std::to_string(status);
    const char* const names[] = {"a key is made", "a value is set", "the value reads back", "the folder and the reason are told",
        "they are told once", "nothing is left in the folder"};
    std::string text;
    for (int bit = 0; bit < 6; ++bit)
        if (status & (1 << bit))
            text += std::string(text.empty() ? "" : "; ") + names[bit];
    return text;
}

} // namespace

// The file is made, and then the disk refuses what the first change writes: the log cannot be made,
// has no room, or fails on the device. The run goes on in memory as where no file can be made at
// all, and the half-made file is not left to be taken for the user's settings.
TEST(SettingsOnAFailingDisk, AFirstChangeWhoseLogIsRefusedRunsInMemoryAndLeavesNothing)
{
    struct Case {
        const char* what;
        testsupport::FailingDisk::Refusal refusal;
        int reason;
    };
    const Case cases[] = {
        {"no inode for the log", testsupport::FailingDisk::NoLogFile, ENOSPC},
        {"no room in the log", testsupport::FailingDisk::NoRoomInLog, ENOSPC},
        {"the log's write fails on the device", testsupport::FailingDisk::LogWriteError, EIO},
    };
    const QString folder = testsupport::homeDir() + "/failing-disk/talvira";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        const int status = testsupport::runInChild([&] {
            testsupport::FailingDisk disk(c.refusal);
            return firstStart(folder, c.reason);
        });
        EXPECT_EQ(status, 0) << failedChecks(status);
        EXPECT_EQ(leftIn(folder), QStringList()) << c.what;
        // The next start, with the disk well again, keeps its settings in the file.
        EXPECT_EQ(testsupport::runInChild([&] { return firstStart(folder, 0); }), 0);
        EXPECT_TRUE(leftIn(folder).contains("registry.db"));
    }
    QDir(testsupport::homeDir() + "/failing-disk").removeRecursively();
}

// The same on a real small disk, filled to leave a little room, or out of inodes: a first start
// never fails, and is told that the disk is full, not some other reason.
TEST(SettingsOnAFailingDisk, AFirstStartOnANearlyFullDiskRunsInMemoryAndSaysTheDiskIsFull)
{
    struct Case {
        const char* what;
        const char* options;
        long freeBytes; // left by a filler file; -1: none written
        int reason;     // 0: the settings are kept in the file
    };
    const Case cases[] = {
        {"4 KB free", "size=1m", 4 * 1024, ENOSPC},
        {"16 KB free", "size=1m", 16 * 1024, ENOSPC},
        {"32 KB free", "size=1m", 32 * 1024, ENOSPC},
        {"64 KB free", "size=1m", 64 * 1024, ENOSPC},
        {"five inodes", "size=1m,nr_inodes=5", -1, ENOSPC},
        {"room enough", "size=1m", 256 * 1024, 0},
    };
    const QString mountPoint = testsupport::homeDir() + "/small-disk";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(mountPoint).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        const int status = testsupport::runInChild([&] {
            const QByteArray where = QFile::encodeName(mountPoint);
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", where.constData(), "tmpfs", 0, c.options) != 0)
                return 100;
            if (c.freeBytes >= 0) {
                struct statvfs disk {};
                if (::statvfs(where.constData(), &disk) != 0)
                    return 101;
                const long available = long(disk.f_bavail * disk.f_bsize);
                testsupport::writeBytes(mountPoint + "/filler", QByteArray(available - c.freeBytes, 'x'));
            }
            return firstStart(mountPoint + "/talvira", c.reason);
        });
        if (status == 100)
            GTEST_SKIP() << "no private mount here";
        EXPECT_EQ(status, 0) << failedChecks(status);
    }
    QDir(mountPoint).removeRecursively();
}

// A first start whose file was made but whose tables could not be written removes that file, but
// only its own and only while no other copy has anything in it. The copy stops once it has let go
// of the file, before it removes it, and another copy's doing is put in between.
TEST(SettingsOnAFailingDisk, AHalfMadeFileIsRemovedOnlyWhileItIsThisRunsAlone)
{
    const QString base = testsupport::homeDir() + "/half-made";
    const QString folder = base + "/talvira";
    const QString path = folder + "/registry.db";
    const QString outside = base + "/outside.db";
    enum Between { Nothing, AnotherCopyWroteAndEnded, ReplacedByAnotherFile, ReplacedByALink, AnotherCopyWriting, ToolWriting };
    const struct {
        const char* what;
        Between between;
        testsupport::HeldDisk::Step otherStopsAt = testsupport::HeldDisk::Nowhere;
    } cases[] = {
        {"nothing in between: nothing is left", Nothing},
        {"another copy wrote its settings and ended", AnotherCopyWroteAndEnded},
        {"another empty file in its place", ReplacedByAnotherFile},
        {"a link to a file elsewhere in its place", ReplacedByALink},
        {"another copy has it open and is about to make its key", AnotherCopyWriting, testsupport::HeldDisk::BeforeWriteLock},
        {"another copy is in the commit of its key", AnotherCopyWriting, testsupport::HeldDisk::AtFirstWrite},
        {"a tool is in the middle of a change to it", ToolWriting},
    };
    // What the next start finds of the settings key: "(no key)", or its Form value or "(no Form)".
    const auto stored = [&] {
        RegistryStore next(folder);
        HKEY key = 0;
        QByteArray data;
        if (next.openKey(HKEY_CURRENT_USER, SettingsKey, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return QStringLiteral("(no key)");
        if (next.readValue(key, "Form", nullptr, &data) != ERROR_SUCCESS)
            return QStringLiteral("(no Form)");
        return decodeString(data);
    };
    // A copy making the settings key (and storing `form` in it, when given) as its first change,
    // stopped at a step of the options; its exit status is 0 when the changes were told as made.
    const auto startCopy = [&](const testsupport::HeldDisk::Options& options, const char* form) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            testsupport::HeldDisk disk(options);
            RegistryStore copy(folder);
            HKEY key = 0;
            // Its start reads first: a file there is opened and checked.
            copy.openKey(HKEY_CURRENT_USER, SettingsKey, KEY_QUERY_VALUE, &key);
            testsupport::HeldDisk::arm();
            ::_exit(copy.createKey(HKEY_CURRENT_USER, SettingsKey, KEY_ALL_SPECIFIC, &key) == ERROR_SUCCESS
                        && (!form || copy.setValue(key, "Form", REG_SZ, encodeString(form)) == ERROR_SUCCESS)
                    ? 0
                    : 1);
        }
        return pid;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(base).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        int held[2], release[2], otherHeld[2], otherRelease[2];
        for (int* ends : {held, release, otherHeld, otherRelease})
            ASSERT_EQ(::pipe(ends), 0);
        pid_t copies[2] = {-1, -1};
        const auto reap = qScopeGuard([&] {
            for (const pid_t pid : copies) {
                if (pid > 0) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                }
            }
            for (int* ends : {held, release, otherHeld, otherRelease}) {
                ::close(ends[0]);
                ::close(ends[1]);
            }
        });
        // This run: its log finds no room, and it stops before it removes what it made.
        copies[0] = startCopy({testsupport::HeldDisk::AtClose, held[1], release[0], -1, true}, "250");
        ASSERT_GT(copies[0], 0);
        ASSERT_EQ(testsupport::nextByte(held[0], testsupport::kWaitMs), 'h');
        ASSERT_TRUE(QFileInfo::exists(path));
        const QByteArray name = QFile::encodeName(path);
        struct stat put {};
        switch (c.between) {
        case Nothing:
        case ToolWriting:
            break;
        case AnotherCopyWroteAndEnded: {
            RegistryStore other(folder);
            HKEY key = 0;
            ASSERT_EQ(other.createKey(HKEY_CURRENT_USER, SettingsKey, KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
            ASSERT_EQ(other.setValue(key, "Form", REG_SZ, encodeString("500")), ERROR_SUCCESS);
            break;
        }
        case ReplacedByAnotherFile:
            ASSERT_EQ(::unlink(name.constData()), 0);
            testsupport::writeBytes(path, QByteArray());
            ASSERT_EQ(::lstat(name.constData(), &put), 0);
            break;
        case ReplacedByALink:
            testsupport::writeBytes(outside, QByteArray());
            ASSERT_EQ(::unlink(name.constData()), 0);
            ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), name.constData()), 0);
            break;
        case AnotherCopyWriting:
            copies[1] = startCopy({c.otherStopsAt, otherHeld[1], otherRelease[0]}, nullptr);
            ASSERT_GT(copies[1], 0);
            ASSERT_EQ(testsupport::nextByte(otherHeld[0], testsupport::kWaitMs), 'h');
            break;
        }
        sqlite3* tool = nullptr;
        const auto closeTool = qScopeGuard([&] { sqlite3_close(tool); });
        if (c.between == ToolWriting) {
            ASSERT_EQ(sqlite3_open(name.constData(), &tool), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(tool, "BEGIN IMMEDIATE; CREATE TABLE note(x)", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        (void)!::write(release[1], "r", 1);
        int status = -1;
        ASSERT_EQ(::waitpid(copies[0], &status, 0), copies[0]);
        copies[0] = -1;
        EXPECT_EQ(status, 0) << "this run's change was not kept in memory";
        switch (c.between) {
        case Nothing:
            EXPECT_EQ(leftIn(folder), QStringList());
            break;
        case AnotherCopyWroteAndEnded:
            EXPECT_EQ(stored(), "500");
            break;
        case ReplacedByAnotherFile: {
            struct stat now {};
            EXPECT_EQ(::lstat(name.constData(), &now), 0);
            EXPECT_EQ(now.st_ino, put.st_ino);
            break;
        }
        case ReplacedByALink:
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), outside);
            EXPECT_TRUE(QFileInfo::exists(outside));
            break;
        case AnotherCopyWriting:
            (void)!::write(otherRelease[1], "r", 1);
            ASSERT_EQ(::waitpid(copies[1], &status, 0), copies[1]);
            copies[1] = -1;
            EXPECT_EQ(status, 0) << "the other copy's change was not told as made";
            EXPECT_EQ(stored(), "(no Form)");
            break;
        case ToolWriting: {
            ASSERT_EQ(sqlite3_exec(tool, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(std::exchange(tool, nullptr));
            sqlite3* reader = nullptr;
            ASSERT_EQ(sqlite3_open_v2(name.constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(reader, "SELECT x FROM note", nullptr, nullptr, nullptr), SQLITE_OK) << "the tool's change is gone";
            sqlite3_close(reader);
            break;
        }
        }
    }
    QDir(base).removeRecursively();
}

// A lock file beside the database that is not a file of the user's own: another name of an outside
// file (a hard link), or a file of another user. Opening it cannot be helped, but it is never
// written: the check goes on as without a lock, and the bytes stay as they were.
TEST(PlantedLockFiles, ALockThatIsNotTheUsersOwnFileIsNeverWritten)
{
    const QString folder = testsupport::homeDir() + "/planted-lock-kind/talvira";
    const QString outside = testsupport::homeDir() + "/planted-lock-kind/outside.txt";
    const QString lock = folder + "/registry.db.lock";
    struct Case {
        const char* what;
        enum { HardLink, OtherUser } kind;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a hard link to a file of lines", Case::HardLink, "a line of the user's\nand another\n"},
        {"a hard link to a file naming a set-aside",
            Case::HardLink, "unseen " + QFile::encodeName(folder) + "/registry.db.corrupt-20260101-000000\n"},
        {"a hard link to a file without a newline", Case::HardLink, "no newline"},
        {"a file of another user", Case::OtherUser, "another user's lock\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(testsupport::homeDir() + "/planted-lock-kind").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        // A damaged database: setting it aside is what writes the lock file.
        testsupport::writeBytes(folder + "/registry.db", QByteArray(8192, 'z'));
        const QString planted = c.kind == Case::HardLink ? outside : lock;
        testsupport::writeBytes(planted, c.bytes);
        if (c.kind == Case::HardLink)
            ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(lock).constData()), 0);
        else if (::geteuid() != 0 || ::chown(QFile::encodeName(lock).constData(), 65534, 65534) != 0)
            GTEST_SKIP() << "a file of another user cannot be made here";
        (void)RegistryStore::takeSetAsideCopy();

        RegistryStore copy(folder);
        HKEY key = 0;
        ASSERT_EQ(copy.createKey(HKEY_CURRENT_USER, SettingsKey, KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
        EXPECT_EQ(copy.setValue(key, "Form", REG_SZ, encodeString("500")), ERROR_SUCCESS);
        copy.closeKey(key);
        // The damaged file went aside all the same, and the user is told.
        EXPECT_TRUE(RegistryStore::takeSetAsideCopy().startsWith(folder + "/registry.db.corrupt-"));
        EXPECT_EQ(testsupport::readBytes(planted), c.bytes);
    }
    QDir(testsupport::homeDir() + "/planted-lock-kind").removeRecursively();
}
