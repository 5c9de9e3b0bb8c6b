// The settings database where the disk gives out after the file is made, and beside lock files
// someone else planted: the run goes on, says once why, and touches nothing that is not its own.
#include "platform/store/RegistryStore.h"

#include "FailingDisk.h"
#include "PrivateMount.h"
#include "HeldDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <tuple>
#include <utility>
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
    testsupport::LeftOut leftOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(mountPoint).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        const int status = testsupport::runInPrivateMount(mountPoint, [&] {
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
        if (leftOut.add(c.what, status))
            continue;
        EXPECT_EQ(status, 0) << failedChecks(status);
    }
    QDir(mountPoint).removeRecursively();
    leftOut.report();
}

namespace {

// The checks of a child process: each one that fails is named on the error stream, and the child
// ends with 1 when any did.
struct ChildChecks {
    bool failed = false;
    void operator()(bool ok, const char* what, const QString& detail = {})
    {
        if (!ok) {
            failed = true;
            std::fprintf(stderr, "failed: %s %s\n", what, qPrintable(detail));
        }
    }
};

QString readSetting(RegistryStore& store, const char* name)
{
    HKEY key = 0;
    QByteArray data;
    if (store.openKey(HKEY_CURRENT_USER, SettingsKey, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    const long rc = store.readValue(key, QString::fromLatin1(name), nullptr, &data);
    store.closeKey(key);
    return rc == ERROR_SUCCESS ? decodeString(data) : QString();
}

long writeSetting(RegistryStore& store, const char* name, const char* value)
{
    HKEY key = 0;
    long rc = store.createKey(HKEY_CURRENT_USER, SettingsKey, KEY_ALL_SPECIFIC, &key);
    if (rc == ERROR_SUCCESS)
        rc = store.setValue(key, QString::fromLatin1(name), REG_SZ, encodeString(value));
    store.closeKey(key);
    return rc;
}

// What a failed run may leave beside the file besides the lock: a log that holds committed changes,
// with its index, which SQLite needs; no empty log, no index alone, no file of its own.
QString junkIn(const QString& folder)
{
    QStringList junk;
    const bool logWithChanges = QFileInfo(folder + "/registry.db-wal").size() > 32;
    for (const QString& name : leftIn(folder)) {
        if (name == "registry.db" || (logWithChanges && (name == "registry.db-wal" || name == "registry.db-shm")))
            continue;
        junk << name + " (" + QString::number(QFileInfo(folder + '/' + name).size()) + " bytes)";
    }
    return junk.join(", ");
}

} // namespace

// One rule for every write the disk refuses, at every moment a run can meet it: the run goes on from
// the values it could read, keeps every change of the run in memory, says once which folder and why,
// leaves nothing half-made, and the next start with the disk well again reads the file as it was.
TEST(SettingsOnAFailingDisk, EveryRefusedWriteKeepsTheRunGoingFromWhatWasRead)
{
    using Disk = testsupport::FailingDisk;
    enum Moment { FirstStart, LaterStart, MidRun };
    struct Failure {
        const char* what;
        Disk::Failure failure;
        int reason;
    };
    const Failure failures[] = {
        {"no room", Disk::NoRoom, ENOSPC},
        {"no inode", Disk::NoInode, ENOSPC},
        {"an I/O error", Disk::IoError, EIO},
        {"a disk gone read-only", Disk::ReadOnly, EROFS},
    };
    const std::pair<Moment, const char*> moments[] = {
        {FirstStart, "a first start"}, {LaterStart, "a later start"}, {MidRun, "the middle of a run"}};
    const QString folder = testsupport::homeDir() + "/refused-writes/talvira";
    for (const auto& [moment, when] : moments) {
        for (const Failure& f : failures) {
            SCOPED_TRACE(std::string(f.what) + " at " + when);
            QDir(folder).removeRecursively();
            // A disk out of inodes still takes writes to the files already there: a run that has
            // its log and index made meets no refusal at all, and keeps its changes in the file.
            const bool refused = !(moment == MidRun && f.failure == Disk::NoInode);
            const QString oldSide = moment == FirstStart ? "" : moment == MidRun ? "R" : "L";
            const int status = testsupport::runInChild([&] {
                ChildChecks check;
                Disk disk;
                if (moment != FirstStart) {
                    // An earlier run, on a healthy disk.
                    RegistryStore earlier(folder);
                    check(writeSetting(earlier, "Form", "500") == ERROR_SUCCESS, "the earlier run keeps its height");
                    check(writeSetting(earlier, "Side", "L") == ERROR_SUCCESS, "the earlier run keeps its side");
                }
                (void)RegistryStore::takeUnkeptFolder(nullptr);
                const QByteArray before = testsupport::readBytes(folder + "/registry.db");
                if (moment != MidRun)
                    Disk::giveOut(f.failure);
                {
                    RegistryStore run(folder);
                    check(readSetting(run, "Side") == (moment == FirstStart ? "" : "L"), "the side is read", readSetting(run, "Side"));
                    if (moment == MidRun) {
                        check(writeSetting(run, "Side", "R") == ERROR_SUCCESS, "a change before the disk gives out");
                        Disk::giveOut(f.failure);
                    }
                    check(RegistryStore::takeUnkeptFolder(nullptr).isEmpty(), "nothing is told before a write is refused");
                    check(writeSetting(run, "Form", "250") == ERROR_SUCCESS, "the refused change is kept");
                    check(readSetting(run, "Form") == "250", "and reads back", readSetting(run, "Form"));
                    check(readSetting(run, "Side") == oldSide, "the values read stay", readSetting(run, "Side"));
                    int reason = 0;
                    bool readValues = false;
                    const QString told = RegistryStore::takeUnkeptFolder(&reason, nullptr, &readValues);
                    check(told == (refused ? folder : QString()), "the folder is told", told);
                    check(reason == (refused ? f.reason : 0), "and why", QString::fromLocal8Bit(std::strerror(reason)));
                    check(readValues == (refused && moment != FirstStart), "and that the run goes on from what it read");
                    check(writeSetting(run, "Side", "C") == ERROR_SUCCESS && readSetting(run, "Side") == "C",
                        "a later change is kept as well");
                    check(RegistryStore::takeUnkeptFolder(nullptr).isEmpty(), "told once");
                }
                Disk::recover();
                check(junkIn(folder).isEmpty(), "nothing half-made is left", junkIn(folder));
                if (moment == FirstStart)
                    check(!QFileInfo::exists(folder + "/registry.db"), "no half-made file is left");
                else if (moment == LaterStart)
                    check(testsupport::readBytes(folder + "/registry.db") == before, "the file keeps its bytes");
                // The next start, with room again, reads the file as it was.
                RegistryStore next(folder);
                check(readSetting(next, "Form") == (!refused ? "250" : moment == FirstStart ? "" : "500"),
                    "the next start reads the height of the file", readSetting(next, "Form"));
                check(readSetting(next, "Side") == (refused ? oldSide : "C"), "the next start reads the side of the file",
                    readSetting(next, "Side"));
                check(RegistryStore::takeUnkeptFolder(nullptr).isEmpty(), "the next start tells nothing");
                return check.failed ? 1 : 0;
            });
            EXPECT_EQ(status, 0);
        }
    }
    QDir(testsupport::homeDir() + "/refused-writes").removeRecursively();
}

// The same on a real small disk, between two starts: the settings file was made while there was
// room, and the next start finds the disk full, or out of inodes with room to spare. It goes on from
// the file, says so once and truly, and the start after it, with room again, reads the file as it was.
TEST(SettingsOnAFailingDisk, ALaterStartOnANearlyFullDiskGoesOnFromTheFileAndSaysWhy)
{
    struct Case {
        const char* what;
        long freeBytes; // left by a filler file; -1: every inode taken instead
    };
    const Case cases[] = {
        {"no room", 0},
        {"4 KB free", 4 * 1024},
        {"16 KB free", 16 * 1024},
        {"32 KB free", 32 * 1024},
        {"no inode, 1 MB free", -1},
    };
    const QString mountPoint = testsupport::homeDir() + "/later-small-disk";
    testsupport::LeftOut leftOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(mountPoint).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        const int status = testsupport::runInPrivateMount(mountPoint, [&] {
            if (!testsupport::mountSmallDisk(mountPoint, 2 * 1024 * 1024, c.freeBytes < 0 ? 16 : 0))
                return testsupport::kNoPrivateMount;
            ChildChecks check;
            const QString folder = mountPoint + "/talvira";
            {
                RegistryStore earlier(folder);
                check(writeSetting(earlier, "Form", "500") == ERROR_SUCCESS, "the earlier run keeps its height");
                check(writeSetting(earlier, "Side", "L") == ERROR_SUCCESS, "the earlier run keeps its side");
            }
            const QByteArray before = testsupport::readBytes(folder + "/registry.db");
            QStringList fillers;
            if (c.freeBytes >= 0) {
                struct statvfs disk {};
                check(::statvfs(QFile::encodeName(mountPoint).constData(), &disk) == 0, "the disk is measured");
                fillers << mountPoint + "/filler";
                testsupport::writeBytes(fillers[0], QByteArray(long(disk.f_bavail * disk.f_bsize) - c.freeBytes, 'x'));
            } else {
                for (int n = 0;; ++n) {
                    const QString name = mountPoint + "/inode-" + QString::number(n);
                    const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
                    if (fd < 0)
                        break;
                    ::close(fd);
                    fillers << name;
                }
            }
            (void)RegistryStore::takeUnkeptFolder(nullptr);
            {
                RegistryStore run(folder);
                check(readSetting(run, "Side") == "L", "the side is read", readSetting(run, "Side"));
                check(writeSetting(run, "Side", "R") == ERROR_SUCCESS && readSetting(run, "Side") == "R", "a side picked is kept");
                check(readSetting(run, "Form") == "500", "the height read stays", readSetting(run, "Form"));
                int reason = 0;
                bool noInode = false;
                bool readValues = false;
                const QString told = RegistryStore::takeUnkeptFolder(&reason, &noInode, &readValues);
                check(told == folder, "the folder is told", told);
                check(reason == ENOSPC, "and why", QString::fromLocal8Bit(std::strerror(reason)));
                check(noInode == (c.freeBytes < 0), "a disk out of inodes is named as such");
                check(readValues, "and that the run goes on from what it read");
            }
            check(junkIn(folder).isEmpty(), "nothing half-made is left", junkIn(folder));
            check(testsupport::readBytes(folder + "/registry.db") == before, "the file keeps its bytes");
            for (const QString& filler : fillers)
                QFile::remove(filler);
            RegistryStore next(folder);
            check(readSetting(next, "Side") == "L", "the next start reads the old side", readSetting(next, "Side"));
            check(readSetting(next, "Form") == "500", "the next start reads the old height", readSetting(next, "Form"));
            return check.failed ? 1 : 0;
        });
        if (leftOut.add(c.what, status))
            continue;
        EXPECT_EQ(status, 0);
    }
    QDir(mountPoint).removeRecursively();
    leftOut.report();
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
    enum Between { Nothing, AnotherCopyWroteAndEnded, ReplacedByAnotherFile, ReplacedByALink, AnotherCopyWriting, ToolWriting, ToolReading };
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
        // Such a tool holds no lock on the log's index, only on the file.
        {"a tool reads it in its exclusive locking mode", ToolReading},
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
        case ToolReading:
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
        if (c.between == ToolWriting || c.between == ToolReading) {
            ASSERT_EQ(sqlite3_open(name.constData(), &tool), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(tool, c.between == ToolWriting ? "BEGIN IMMEDIATE; CREATE TABLE note(x)"
                                                                : "PRAGMA locking_mode=EXCLUSIVE; BEGIN; SELECT count(*) FROM sqlite_schema",
                          nullptr, nullptr, nullptr),
                SQLITE_OK);
            ASSERT_EQ(::lstat(name.constData(), &put), 0);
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
        case ToolReading: {
            struct stat now {};
            EXPECT_EQ(::lstat(name.constData(), &now), 0) << "the file the tool reads is gone";
            EXPECT_EQ(now.st_ino, put.st_ino);
            break;
        }
        }
    }
    QDir(base).removeRecursively();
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
    testsupport::LeftOut leftOut;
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
        else {
            ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0666), 0);
            const int given = testsupport::runInPrivateMount(
                folder, [&] { return testsupport::giveToAnotherUser(lock) ? 0 : testsupport::kNoOtherUser; });
            if (leftOut.add(c.what, given))
                continue;
            ASSERT_EQ(given, 0) << "the lock was not given to another user";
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
    leftOut.report();
}

// A file set aside whose fresh file the disk then refuses: the run goes on in memory on what could
// be read of the copy, and its notice says so. The next start with room takes the values over from
// the copy into the file, and its notice (still unseen) says so; the start after it takes nothing
// over again.
TEST(SettingsOnAFailingDisk, ValuesTakenOverOnlyIntoMemoryAreTakenOverAgainAtTheNextStartWithRoom)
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
        {
            RegistryStore next(folder);
            EXPECT_EQ(formIn(next), "500");
            bool takenOver = false;
            EXPECT_TRUE(RegistryStore::takeSetAsideCopy(&takenOver).startsWith(folder + "/registry.db.corrupt-"));
            EXPECT_TRUE(takenOver);
            HKEY key = 0;
            ASSERT_EQ(next.openKey(HKEY_CURRENT_USER, SettingsKey, KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
            EXPECT_EQ(next.deleteValue(key, "Form"), ERROR_SUCCESS);
            next.closeKey(key);
        }
        RegistryStore after(folder);
        EXPECT_EQ(formIn(after), "(none)") << "a value deleted after the take-over is not taken over again";
    }
    QDir(testsupport::homeDir() + "/refused-fresh-file").removeRecursively();
}

// The disk fills as a fresh file commits the values taken over from the copy set aside, its tables
// already in it (they went in, and the disk filled before the values did): the run goes on in memory
// on those values and says so, and the next start with room takes them over into the file.
TEST(SettingsOnAFailingDisk, ValuesWhoseCommitTheDiskRefusesAreReadInTheRunAndTakenOverAtTheNextStart)
{
    RegistryStore::carryThroughSetAside(HKEY_CURRENT_USER, SettingsKey);
    const QString base = testsupport::homeDir() + "/refused-take-over";
    const QString folder = base + "/talvira";
    QDir(base).removeRecursively();
    damagedSettings(folder, false);
    (void)RegistryStore::takeSetAsideCopy();
    // A run sets the file aside; the disk refuses its fresh file, and the values stay owed.
    ASSERT_EQ(testsupport::runInChild([&] {
        testsupport::FailingDisk disk(testsupport::FailingDisk::NoRoomInLog);
        RegistryStore run(folder);
        return formIn(run) == "500" ? 0 : 1;
    }),
        0);
    ASSERT_FALSE(QFileInfo::exists(folder + "/registry.db"));
    // A file with the program's tables, and no setting, in its place.
    {
        RegistryStore tables(base + "/tables");
        HKEY key = 0;
        ASSERT_EQ(tables.createKey(HKEY_CURRENT_USER, "Software\\Another", KEY_ALL_SPECIFIC, &key), ERROR_SUCCESS);
        tables.closeKey(key);
    }
    ASSERT_TRUE(QFile::copy(base + "/tables/registry.db", folder + "/registry.db"));

    const int status = testsupport::runInChild([&] {
        ChildChecks check;
        testsupport::FailingDisk disk;
        testsupport::FailingDisk::giveOutAt(testsupport::FailingDisk::NoRoom, testsupport::FailingDisk::AtCommit);
        RegistryStore run(folder);
        const QString form = formIn(run);
        check(form == "500", "the value taken over is read in the run", form);
        bool takenOver = false;
        const QString aside = RegistryStore::takeSetAsideCopy(&takenOver);
        check(!aside.isEmpty() && takenOver, "the notice says the run goes on what was read", aside);
        check(RegistryStore::takeUnkeptFolder(nullptr) == folder, "the folder that keeps nothing is told");
        return check.failed ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    {
        RegistryStore next(folder);
        EXPECT_EQ(formIn(next), "500") << "the next start with room takes the value over";
        bool takenOver = false;
        EXPECT_FALSE(RegistryStore::takeSetAsideCopy(&takenOver).isEmpty());
        EXPECT_TRUE(takenOver);
        EXPECT_TRUE(RegistryStore::takeUnkeptFolder(nullptr).isEmpty());
    }
    QDir(base).removeRecursively();
}

namespace {

// The database of an earlier run that ended well (height 500, side L); with `killedCopyLog`, a copy
// killed after its last commit has left that commit (the side R) in the log, with the log's index,
// beside the file.
void settingsOfAnEarlierRun(const QString& folder, bool killedCopyLog, ChildChecks& check)
{
    {
        RegistryStore earlier(folder);
        check(writeSetting(earlier, "Form", "500") == ERROR_SUCCESS, "the earlier run keeps its height");
        check(writeSetting(earlier, "Side", "L") == ERROR_SUCCESS, "the earlier run keeps its side");
    }
    if (killedCopyLog)
        check(testsupport::leaveChangeInLog(folder + "/registry.db", "UPDATE vals SET data = CAST('R' || x'00' AS BLOB) WHERE folded = 'side'"),
            "a killed copy leaves its commit in the log");
}

// A later start meets the refusal with its first change, the side picked on the strip: the side is
// kept for the run and read back, the folder is told once with the reason, nothing half-made is
// left, and the next start reads the file as last committed. Where the disk refused nothing, the
// change is in the file and nothing is told. `logUsable`: the run can read the killed copy's log (a
// full or failing disk cannot rebuild its index, and the run reads the main file alone).
// `refusingFile`: the file the user may not write, told by name, where it and not the disk refused.
void pickASideAfterTheRefusal(const QString& folder, const std::function<void()>& giveOutBeforeTheStart,
    const std::function<void()>& giveOutBeforeTheChange, const std::function<void()>& recover, bool killedCopyLog, bool logUsable,
    int reason, ChildChecks& check, const QString& refusingFile = {})
{
    const QString committed = killedCopyLog ? "R" : "L";
    const QString read = logUsable ? committed : "L";
    const QByteArray before = testsupport::readBytes(folder + "/registry.db");
    (void)RegistryStore::takeUnkeptFolder(nullptr);
    giveOutBeforeTheStart();
    {
        RegistryStore run(folder);
        check(readSetting(run, "Side") == read, "the stored side is read", readSetting(run, "Side"));
        giveOutBeforeTheChange();
        check(writeSetting(run, "Side", "C") == ERROR_SUCCESS, "the side picked is kept");
        check(readSetting(run, "Side") == "C", "and read back", readSetting(run, "Side"));
        check(readSetting(run, "Form") == "500", "the height read stays", readSetting(run, "Form"));
        int told = 0;
        bool readValues = false;
        QString file;
        const QString where = RegistryStore::takeUnkeptFolder(&told, nullptr, &readValues, &file);
        check(where == (reason ? folder : QString()), "the folder is told when the disk refused the change", where);
        check(told == reason, "and why", QString::fromLocal8Bit(std::strerror(told)));
        check(file == refusingFile, "the file that refused is named, and only that one", file);
        check(readValues == (reason != 0), "and that the run goes on from what it read");
        check(writeSetting(run, "Helal", "2") == ERROR_SUCCESS && readSetting(run, "Helal") == "2", "a later change is kept as well");
        check(RegistryStore::takeUnkeptFolder(nullptr).isEmpty(), "told once");
    }
    recover();
    if (!reason)
        return;
    check(junkIn(folder).isEmpty(), "nothing half-made is left", junkIn(folder));
    // The last copy to close the file folds a log into it where the disk lets it.
    if (!killedCopyLog)
        check(testsupport::readBytes(folder + "/registry.db") == before, "the file keeps its bytes");
    RegistryStore next(folder);
    check(readSetting(next, "Side") == committed, "the next start reads the side last committed", readSetting(next, "Side"));
    check(readSetting(next, "Helal").isEmpty(), "and nothing of the refused run", readSetting(next, "Helal"));
    check(RegistryStore::takeUnkeptFolder(nullptr).isEmpty(), "the next start tells nothing");
}

} // namespace

// A refusal at any step of a change goes the one way: the disk gives out as the file is opened, as
// the change asks for the write lock, once it holds it (its statements run), or at its commit; on a
// file an earlier run left as it should, and on one beside which a killed copy left its log and the
// log's index. A disk gone read-only under such a log is opened to read without a word, and only the
// change's statement finds out.
TEST(SettingsOnAFailingDisk, ARefusalAtAnyStepOfAChangeKeepsTheChangeForTheRunAndTellsIt)
{
    using Disk = testsupport::FailingDisk;
    const std::pair<Disk::Step, const char*> steps[] = {
        {Disk::AtOpen, "the open"}, {Disk::AtWriteLock, "the begin"}, {Disk::OnceLocked, "the statement"}, {Disk::AtCommit, "the commit"}};
    const std::tuple<Disk::Failure, const char*, int> failures[] = {
        {Disk::NoRoom, "no room", ENOSPC}, {Disk::NoInode, "no inode", ENOSPC}, {Disk::IoError, "an I/O error", EIO},
        {Disk::ReadOnly, "gone read-only", EROFS}};
    const QString folder = testsupport::homeDir() + "/refused-step/talvira";
    for (const bool killedCopyLog : {false, true}) {
        for (const auto& [step, stepName] : steps) {
            for (const auto& [failure, failureName, reason] : failures) {
                SCOPED_TRACE(std::string(failureName) + " at " + stepName + (killedCopyLog ? ", a killed copy's log beside" : ""));
                QDir(folder).removeRecursively();
                // A disk out of inodes still writes the files that are there: only an open that has
                // to make the log and its index meets it.
                const bool refused = failure != Disk::NoInode || (step == Disk::AtOpen && !killedCopyLog);
                const int status = testsupport::runInChild([&, step = step, failure = failure, reason = reason] {
                    ChildChecks check;
                    Disk disk;
                    settingsOfAnEarlierRun(folder, killedCopyLog, check);
                    const auto atStep = [&](bool beforeTheStart) {
                        return [&, beforeTheStart] {
                            if ((step == Disk::AtOpen) == beforeTheStart)
                                Disk::giveOutAt(failure, step);
                        };
                    };
                    const bool logUsable = !(step == Disk::AtOpen && (failure == Disk::NoRoom || failure == Disk::IoError));
                    pickASideAfterTheRefusal(folder, atStep(true), atStep(false), [] { Disk::recover(); }, killedCopyLog, logUsable,
                        refused ? reason : 0, check);
                    return check.failed ? 1 : 0;
                });
                EXPECT_EQ(status, 0);
            }
        }
    }
    QDir(testsupport::homeDir() + "/refused-step").removeRecursively();
}

// The same on a real disk: the folder turned read-only (a disk remounted so after an error) while a
// killed copy's log and its index stand beside the file.
TEST(SettingsOnAFailingDisk, AReadOnlyDiskUnderAKilledCopysLogKeepsTheChangeForTheRunAndTellsIt)
{
    const QString folder = testsupport::homeDir() + "/read-only-log/talvira";
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const int status = testsupport::runInPrivateMount(folder, [&] {
        ChildChecks check;
        settingsOfAnEarlierRun(folder, true, check);
        bool mounted = true;
        pickASideAfterTheRefusal(folder, [&] { mounted = testsupport::makeReadOnly(folder); }, [] {}, [] {}, true, true, EROFS, check);
        if (!mounted)
            return testsupport::kNoPrivateMount;
        return check.failed ? 1 : 0;
    });
    QDir(testsupport::homeDir() + "/read-only-log").removeRecursively();
    testsupport::LeftOut leftOut;
    if (leftOut.add("a read-only folder", status))
        return leftOut.report();
    EXPECT_EQ(status, 0);
}

// A file of the settings the user may not write, in a folder that takes writes: the file itself (mode
// 444, or another user's, as after a run under sudo), or the log or its index (444, or another
// user's, beside a killed copy's last commit). Nothing is lost; the box names that file and says it
// is the file's permission, not a read-only disk. A start on a file of mode 444 that changes nothing
// leaves nothing beside it that refuses a later start once the file takes writes again. Root writes
// such a file: the cases run as a user who is not root.
TEST(SettingsOnAFailingDisk, AFileTheUserMayNotWriteIsToldByNameAndLeavesNothingThatRefusesALaterStart)
{
    struct Case {
        const char* what;
        const char* file;
        bool anotherUsers;
        bool killedCopyLog;
    };
    const Case cases[] = {
        {"the file of mode 444", "registry.db", false, false},
        {"the file another user's", "registry.db", true, false},
        {"the log of mode 444", "registry.db-wal", false, true},
        {"the log another user's", "registry.db-wal", true, true},
        {"the log's index of mode 444", "registry.db-shm", false, true},
        {"the log's index another user's", "registry.db-shm", true, true},
    };
    testsupport::LeftOut leftOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reached by the user nobody too, where the test runs as root.
        QTemporaryDir top(QDir::tempPath() + "/talvira-unwritable-XXXXXX");
        ASSERT_TRUE(top.isValid());
        const QString folder = top.path() + "/talvira";
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString refusing = folder + '/' + c.file;
        const int status = testsupport::runAsUserNotRoot(top.path(), [&] {
            ChildChecks check;
            settingsOfAnEarlierRun(folder, c.killedCopyLog, check);
            bool made = true;
            const auto refuse = [&] {
                made = c.anotherUsers ? testsupport::giveToAnotherUser(refusing) : ::chmod(QFile::encodeName(refusing).constData(), 0444) == 0;
            };
            // Another user's file cannot be given back: the next start only reads it.
            const auto giveBack = [&] {
                if (!c.anotherUsers)
                    ::chmod(QFile::encodeName(refusing).constData(), 0644);
            };
            pickASideAfterTheRefusal(folder, refuse, [] {}, giveBack, c.killedCopyLog, true, EACCES, check, refusing);
            if (!made)
                return c.anotherUsers ? testsupport::kNoOtherUser : 1;
            return check.failed ? 1 : 0;
        });
        if (leftOut.add(c.what, status))
            continue;
        EXPECT_EQ(status, 0);
    }

    SCOPED_TRACE("a start that changes nothing on a file of mode 444");
    QTemporaryDir top(QDir::tempPath() + "/talvira-unwritable-XXXXXX");
    ASSERT_TRUE(top.isValid());
    const QString folder = top.path() + "/talvira";
    ASSERT_TRUE(QDir().mkpath(folder));
    const int status = testsupport::runAsUserNotRoot(top.path(), [&] {
        ChildChecks check;
        settingsOfAnEarlierRun(folder, false, check);
        const QByteArray path = QFile::encodeName(folder + "/registry.db");
        check(::chmod(path.constData(), 0444) == 0, "the file is made read-only");
        {
            RegistryStore run(folder);
            check(readSetting(run, "Side") == "L", "the side is read", readSetting(run, "Side"));
        }
        check(RegistryStore::takeUnkeptFolder(nullptr).isEmpty(), "nothing is told of a run that changed nothing");
        check(leftIn(folder) == QStringList{"registry.db"}, "nothing is left beside the file", leftIn(folder).join(' '));
        check(::chmod(path.constData(), 0644) == 0, "the file takes writes again");
        {
            RegistryStore next(folder);
            check(writeSetting(next, "Side", "C") == ERROR_SUCCESS, "the next start's change");
        }
        const QString told = RegistryStore::takeUnkeptFolder(nullptr);
        check(told.isEmpty(), "goes into the file", told);
        RegistryStore after(folder);
        check(readSetting(after, "Side") == "C", "and is read from it", readSetting(after, "Side"));
        return check.failed ? 1 : 0;
    });
    if (!leftOut.add("a start that changes nothing", status)) {
        EXPECT_EQ(status, 0);
    }

    // A header whose version to write SQLite does not know has SQLite open the file only to read, as
    // a file the user may not write does. With a log beside it the user may not write (another
    // user's: SQLite gives an empty log of the user's own the file's mode), it is that log that
    // refuses, not damage: the file is not set aside, and the log is named.
    SCOPED_TRACE("a header SQLite only reads beside another user's log");
    QTemporaryDir other(QDir::tempPath() + "/talvira-unwritable-XXXXXX");
    ASSERT_TRUE(other.isValid());
    const QString logFolder = other.path() + "/talvira";
    ASSERT_TRUE(QDir().mkpath(logFolder));
    const int logStatus = testsupport::runAsUserNotRoot(other.path(), [&] {
        ChildChecks check;
        settingsOfAnEarlierRun(logFolder, false, check);
        const QString path = logFolder + "/registry.db";
        QByteArray bytes = testsupport::readBytes(path);
        bytes[18] = 3;
        testsupport::writeBytes(path, bytes);
        testsupport::writeBytes(path + "-wal", QByteArray());
        if (!testsupport::giveToAnotherUser(path + "-wal"))
            return testsupport::kNoOtherUser;
        (void)RegistryStore::takeSetAsideCopy();
        {
            RegistryStore run(logFolder);
            check(readSetting(run, "Side") == "L", "the side is read", readSetting(run, "Side"));
            check(writeSetting(run, "Side", "C") == ERROR_SUCCESS && readSetting(run, "Side") == "C", "the side picked is kept");
        }
        int reason = 0;
        QString file;
        const QString told = RegistryStore::takeUnkeptFolder(&reason, nullptr, nullptr, &file);
        check(told == logFolder && reason == EACCES && file == path + "-wal", "the log is told as the file that refuses", file);
        check(RegistryStore::takeSetAsideCopy().isEmpty(), "nothing is set aside");
        check(testsupport::readBytes(path) == bytes, "the file keeps its bytes");
        return check.failed ? 1 : 0;
    });
    if (!leftOut.add("a header SQLite only reads beside another user's log", logStatus)) {
        EXPECT_EQ(logStatus, 0);
    }
    leftOut.report();
}
