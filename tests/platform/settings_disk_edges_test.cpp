// The settings database where the disk gives out after the file is made, and beside lock files
// someone else planted: the run goes on, says once why, and touches nothing that is not its own.
#include "platform/RegistryStore.h"

#include "FailingDisk.h"
#include "PrivateMount.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// A database of the settings holding Form 500, made and closed (its log folded in), then damaged:
// either where only a write reads, or in its header's count of free pages, which the quick check at
// the first open finds while every value can still be read.
void damagedSettings(const QString& folder, bool onlyAWriteReads)
{
    QDir(folder).removeRecursively();
    {
        RegistryStore maker(folder);
        HKEY key = 0;
        ASSERT_EQ(maker.createKey(HKEY_CURRENT_USER, SettingsKey, KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
        ASSERT_EQ(maker.setValue(key, "Form", REG_SZ, encodeString("500")), ERROR_SUCCESS);
    }
    const QString path = folder + "/registry.db";
    if (onlyAWriteReads) {
        ASSERT_FALSE(testsupport::damageWhereTheNextWriteReads(path).isEmpty());
        return;
    }
    ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
    QByteArray bytes = testsupport::readBytes(path);
    ASSERT_GT(bytes.size(), 40);
    bytes.replace(36, 4, QByteArray("\0\0\0\3", 4));
    testsupport::writeBytes(path, bytes);
}

QString formIn(RegistryStore& store)
{
    HKEY key = 0;
    if (store.openKey(HKEY_CURRENT_USER, SettingsKey, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "(none)";
    QByteArray data;
    const long rc = store.readValue(key, "Form", nullptr, &data);
    store.closeKey(key);
    return rc == ERROR_SUCCESS ? decodeString(data) : "(none)";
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
        long long inodes; // of the 1 MB disk; 0: as many as such a disk has
        long freeBytes;   // left by a filler file; -1: none written
        int reason;       // 0: the settings are kept in the file
    };
    const Case cases[] = {
        {"4 KB free", 0, 4 * 1024, ENOSPC},
        {"16 KB free", 0, 16 * 1024, ENOSPC},
        {"32 KB free", 0, 32 * 1024, ENOSPC},
        {"64 KB free", 0, 64 * 1024, ENOSPC},
        {"five inodes", 5, -1, ENOSPC},
        {"room enough", 0, 256 * 1024, 0},
    };
    const QString mountPoint = testsupport::homeDir() + "/small-disk";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(mountPoint).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        const int status = testsupport::runInPrivateMount([&] {
            const QByteArray where = QFile::encodeName(mountPoint);
            if (!testsupport::mountSmallDisk(mountPoint, 1024 * 1024, c.inodes))
                return testsupport::kNoPrivateMount;
            if (c.freeBytes >= 0) {
                struct statvfs disk {};
                if (::statvfs(where.constData(), &disk) != 0)
                    return 101;
                const long available = long(disk.f_bavail * disk.f_bsize);
                testsupport::writeBytes(mountPoint + "/filler", QByteArray(available - c.freeBytes, 'x'));
            }
            return firstStart(mountPoint + "/talvira", c.reason);
        });
        if (status == testsupport::kNoPrivateMount)
            GTEST_SKIP() << "no private mount here: no small disk can be made";
        EXPECT_EQ(status, 0) << failedChecks(status);
    }
    QDir(mountPoint).removeRecursively();
}

// A lock file beside the database that is not a file of the user's own: another name of an outside
// file (a hard link), or a file of another user that anyone may write. Opening it cannot be helped,
// but it is never written: the check goes on as without a lock, and the bytes stay as they were.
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
    std::string notRun;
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
        else if (::chmod(QFile::encodeName(lock).constData(), 0666) != 0
            || testsupport::runInPrivateMount([&] { return testsupport::giveToAnotherUser(lock) ? 0 : 1; }) != 0) {
            notRun += std::string(notRun.empty() ? "" : ", ") + c.what;
            continue;
        }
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
    if (!notRun.empty())
        GTEST_SKIP() << "a file of another user cannot be made here (root, or newuidmap with subordinate ids, can), so not run: "
                     << notRun;
}

// A file set aside whose fresh file the disk then refuses: the run goes on in memory on what could
// be read of the copy, and its notice says so. A later start that tells of the set-aside (its notice
// unseen) has none of those values, and says that the program runs on its defaults.
TEST(SettingsOnAFailingDisk, ValuesTakenOverOnlyIntoMemoryAreNotToldAsKeptAtTheNextStart)
{
    RegistryStore::carryThroughSetAside(HKEY_CURRENT_USER, SettingsKey);
    struct Case {
        const char* what;
        testsupport::FailingDisk::Refusal refusal;
        bool changeMeetsDamage; // else the check at the first open, by a read, sets the file aside
    };
    const Case cases[] = {
        {"a change meets the damage; no room in the fresh file's log", testsupport::FailingDisk::NoRoomInLog, true},
        {"a change meets the damage; the fresh file's log fails on the device", testsupport::FailingDisk::LogWriteError, true},
        {"the check at the first open; no room in the fresh file's log", testsupport::FailingDisk::NoRoomInLog, false},
        {"the check at the first open; the log fails on the device", testsupport::FailingDisk::LogWriteError, false},
    };
    const QString folder = testsupport::homeDir() + "/refused-fresh-file/talvira";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        damagedSettings(folder, c.changeMeetsDamage);
        // Checks failed in the run, as bits: 1 the values read back, 2 the notice, 4 the folder told.
        const int status = testsupport::runInChild([&] {
            testsupport::FailingDisk disk(c.refusal);
            RegistryStore copy(folder);
            HKEY key = 0;
            if (c.changeMeetsDamage
                && (copy.createKey(HKEY_CURRENT_USER, SettingsKey, KEY_ALL_SPECIFIC, &key) != ERROR_SUCCESS
                    || copy.setValue(key, "Side", REG_SZ, encodeString("R")) != ERROR_SUCCESS))
                return 8;
            int failed = formIn(copy) == "500" ? 0 : 1;
            bool takenOver = false;
            if (RegistryStore::takeSetAsideCopy(&takenOver).isEmpty() || !takenOver)
                failed |= 2;
            if (RegistryStore::takeUnkeptFolder(nullptr) != folder)
                failed |= 4;
            return failed;
        });
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(QFileInfo::exists(folder + "/registry.db")) << "the fresh file is not left";

        (void)RegistryStore::takeSetAsideCopy();
        RegistryStore next(folder);
        EXPECT_EQ(formIn(next), "(none)");
        bool takenOver = true;
        EXPECT_TRUE(RegistryStore::takeSetAsideCopy(&takenOver).startsWith(folder + "/registry.db.corrupt-"));
        EXPECT_FALSE(takenOver) << "the next start says it runs on values it does not have";
    }
    QDir(testsupport::homeDir() + "/refused-fresh-file").removeRecursively();
}
