// The disks the settings tests make: each refuses what the user's own disk would refuse in its
// state, and nothing that disk would take, whoever runs the tests. A machine that cannot make one
// leaves out that case by name and makes every other.
#include "PrivateMount.h"
#include "TestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <functional>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

struct Fixture {
    const char* what;
    // Makes the disk or folder in the child; gives the error expected of a file made in `folder`.
    int (*body)(const QString& folder);
};
const Fixture fixtures[] = {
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
                return testsupport::kNoOtherUser;
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid != ::geteuid() ? 0 : 1;
        }},
};

// Each fixture made in turn in a folder below `base`, which this process can write: a letter each,
// 'm' made and met as the user meets it, 'l' left out as not made here, 'f' made otherwise.
std::string makeEach(const QString& base)
{
    std::string made;
    for (const Fixture& f : fixtures) {
        const QString folder = base + "/folder";
        QDir(base).removeRecursively();
        if (!QDir().mkpath(folder))
            return made + "?";
        const int status = testsupport::runInPrivateMount(folder, [&] { return f.body(folder); });
        made += status == 0 ? 'm' : testsupport::notMadeHere(status).empty() ? 'f' : 'l';
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    QDir(base).removeRecursively();
    return made;
}

// The fixtures by what became of each, as makeEach gives it.
std::string told(const std::string& made)
{
    std::string out;
    for (size_t i = 0; i < std::size(fixtures); ++i) {
        const char c = i < made.size() ? made[i] : '?';
        out += std::string("\n  ") + fixtures[i].what + ": "
            + (c == 'm' ? "made" : c == 'l' ? "left out" : c == 'f' ? "not as the user meets it" : "never tried");
    }
    return out;
}

// Whether a process of this user may make a user namespace here.
bool userNamespacesAllowed()
{
    return testsupport::runInChild([] { return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 ? 0 : 1; }) == 0;
}

// Root becomes the user `uid` (with their group `gid`), standing in the folder `at`, made theirs. A
// process that changed its ids is no longer dumpable, and its /proc files root's: the user's own are
// theirs.
bool becomeUser(const QString& at, uid_t uid, gid_t gid)
{
    const QByteArray where = QFile::encodeName(at);
    return ::chown(where.constData(), uid, gid) == 0 && ::chdir(where.constData()) == 0 && ::setgroups(0, nullptr) == 0
        && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0 && ::prctl(PR_SET_DUMPABLE, 1) == 0;
}

// The users listed in /etc/subuid with a range of subordinate ids.
QStringList usersWithSubordinateIds()
{
    QFile list(QStringLiteral("/etc/subuid"));
    QStringList names;
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : list.readAll().split('\n'))
            if (!line.isEmpty())
                names << QString::fromLocal8Bit(line.split(':').value(0));
    }
    return names;
}

// Whether any mount stands at the folder `at` or below it, in this process's view.
bool mountedAtOrBelow(const QString& at)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return true;
    const QString path = QDir(at).canonicalPath();
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QString point = QString::fromLocal8Bit(line.split(' ').value(4));
        if (point == path || point.startsWith(path + u'/'))
            return true;
    }
    return false;
}

// In a process standing in the folder that holds `base`: a body that puts a disk over a folder below
// `base` and holds it until a process outside has looked. On its disk it makes the file "held", says
// so on `held` and waits until `looked` closes. Its status is runInPrivateMount's.
int holdADisk(const QString& base, int held, int looked)
{
    const QString folder = base + "/folder";
    if (!QDir().mkpath(folder))
        return 2;
    return testsupport::runInPrivateMount(folder, [&] {
        if (!testsupport::mountSmallDisk(folder, 64 * 1024))
            return testsupport::kNoPrivateMount;
        if (makeFile(folder + "/held") != 0 || ::write(held, "h", 1) != 1)
            return 2;
        char c;
        while (::read(looked, &c, 1) > 0) {
        }
        return 0;
    });
}

} // namespace

// This machine as it is: every fixture it can make is made, the rest left out by name.
TEST(PrivateMount, TheBodyMeetsTheDiskAsTheUserDoes)
{
    const QString home = testsupport::homeDir() + "/private-mount";
    testsupport::LeftOut leftOut;
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.what);
        const QString folder = home + "/folder";
        QDir(home).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const int status = testsupport::runInPrivateMount(folder, [&] { return f.body(folder); });
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (leftOut.add(f.what, status))
            continue;
        EXPECT_EQ(status, 0) << "not as the user meets it";
    }
    QDir(home).removeRecursively();
    leftOut.report();
}

// A child whose end cannot be read (its parent ignores SIGCHLD, so the system keeps no status for
// it) never passes for one that ended well: a body that failed stays a failure.
TEST(PrivateMount, AnEndThatCannotBeReadIsNoSuccess)
{
    // With SIGCHLD ignored the kernel reaps a child itself, and a wait for it fails with ECHILD: no
    // status is left to read, and a runner that read its zeroed status would call a failed body good.
    const QString folder = testsupport::homeDir() + "/unread-end";
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* runner;
        std::function<int()> failingBody;
    } runners[] = {
        {"runInPrivateMount", [&] { return testsupport::runInPrivateMount(folder, [] { return 1; }); }},
        {"runInChild", [] { return testsupport::runInChild([] { return 1; }); }},
    };
    for (const auto& r : runners) {
        SCOPED_TRACE(r.runner);
        const int status = testsupport::runInChild([&] {
            std::signal(SIGCHLD, SIG_IGN);
            return r.failingBody() == 0 ? 1 : 0;
        });
        EXPECT_EQ(status, 0) << "a body that failed was read as one that ended well";
    }
    QDir(folder).removeRecursively();
}

// The machines the tests meet, each played by root in a child process of its own: what each makes,
// and what it leaves out. Only root can be another user or put itself in a chroot; any other user
// plays the machine it is.
TEST(PrivateMount, EachMachineMakesWhatItCanAndLeavesOutTheRest)
{
    if (::geteuid() != 0) {
        // Any other user plays the one machine it is: a user who may make no namespace makes nothing,
        // one with subordinate ids (and newuidmap to map them) makes all, any other all but the file
        // of another user.
        const passwd* me = ::getpwuid(::geteuid());
        const bool subordinateIds = me && usersWithSubordinateIds().contains(QString::fromLocal8Bit(me->pw_name))
            && !QStandardPaths::findExecutable(QStringLiteral("newuidmap")).isEmpty();
        const std::string expected = !userNamespacesAllowed() ? "lllll" : subordinateIds ? "mmmmm" : "mmmml";
        const std::string made = makeEach(testsupport::homeDir() + "/machines");
        EXPECT_EQ(made, expected) << "what this machine made:" << told(made) << "\nwhat it should make:" << told(expected);
        return;
    }
    const QStringList listed = usersWithSubordinateIds();
    const passwd* subordinate = nullptr;
    for (const QString& name : listed)
        if ((subordinate = ::getpwnam(name.toLocal8Bit().constData())) && subordinate->pw_uid != 0)
            break;
    const uid_t subUid = subordinate ? subordinate->pw_uid : 0;
    const gid_t subGid = subordinate ? subordinate->pw_gid : 0;
    struct Machine {
        std::string what;
        std::string expected;
        std::string notPlayed; // why the machine cannot be played here; empty when it can
        // Turns the child into the machine, standing in its own folder `at`.
        std::function<bool(const QString& at)> become;
        // A user who is not root, who needs a user namespace for any mount.
        bool user = false;
        // It stands on a disk of its own whose mounts the namespace that made it shares: no fixture
        // may leave a mount there, and a mount a body holds must not be seen there from outside.
        bool sharesADisk = false;
    };
    const Machine machines[] = {
        {"root with a mount namespace", "mmmmm", {}, [](const QString& at) { return ::chdir(QFile::encodeName(at).constData()) == 0; }},
        // Its "/" is no mount point.
        {"root in a chroot", "mmmmm", {},
            [](const QString& at) {
                const QByteArray root = QFile::encodeName(at + "/root");
                return ::mkdir(root.constData(), 0755) == 0 && ::chroot(root.constData()) == 0 && ::chdir("/") == 0;
            },
            false, true},
        {"a user with subordinate ids", "mmmmm", subordinate ? "" : "no user of this system has subordinate ids",
            [&](const QString& at) { return becomeUser(at, subUid, subGid); }, true},
        {"a user without subordinate ids (nobody)", "mmmml",
            listed.contains(QStringLiteral("nobody")) ? "nobody has subordinate ids here" : "",
            [](const QString& at) { return becomeUser(at, 65534, 65534); }, true},
        // The kernel refuses a user namespace to a process in a chroot.
        {"a user where user namespaces are refused", "lllll", {},
            [](const QString& at) {
                const QByteArray where = QFile::encodeName(at);
                return ::chown(where.constData(), 65534, 65534) == 0 && ::chroot(where.constData()) == 0
                    && becomeUser(QStringLiteral("/"), 65534, 65534);
            }},
    };
    testsupport::LeftOut leftOut;
    const QString home = testsupport::homeDir() + "/machines";
    for (const Machine& m : machines) {
        SCOPED_TRACE(m.what);
        if (!m.notPlayed.empty()) {
            leftOut.add(m.what, m.notPlayed);
            continue;
        }
        const QString at = home + "/machine";
        QDir(home).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(at));
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const int status = testsupport::runInChild([&] {
            ::close(pipe[0]);
            // The machine's own disk, in a namespace of its own that no mount of it leaves (where
            // the tests themselves run in a chroot, the folder bound on itself is made private).
            const QByteArray disk = QFile::encodeName(at);
            bool bound = false;
            if (m.sharesADisk) {
                if (::unshare(CLONE_NEWNS) != 0)
                    return 2;
                if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                    bound = ::mount(disk.constData(), disk.constData(), nullptr, MS_BIND, nullptr) == 0;
                    if (!bound || ::mount(nullptr, disk.constData(), nullptr, MS_PRIVATE, nullptr) != 0)
                        return 2;
                }
                if (::mount("tmpfs", disk.constData(), "tmpfs", 0, "mode=0755") != 0
                    || ::mount(nullptr, disk.constData(), nullptr, MS_SHARED, nullptr) != 0)
                    return 2;
            }
            // Where the machine shares its disk, a process here, outside the machine's private
            // mounts, looks into the folder a body of the machine holds a disk over ("probe/folder"
            // from its root), while it holds it: 0 the disk is not seen, 6 it is, 7 it was never held.
            int held[2] = {-1, -1};
            int looked[2] = {-1, -1};
            pid_t looker = -1;
            if (m.sharesADisk) {
                const QByteArray heldFile = QFile::encodeName(at + "/root/probe/folder/held");
                if (::pipe(held) != 0 || ::pipe(looked) != 0 || (looker = ::fork()) < 0)
                    return 2;
                if (looker == 0) {
                    ::close(held[1]);
                    ::close(looked[0]);
                    char c;
                    if (::read(held[0], &c, 1) != 1)
                        ::_exit(7);
                    ::_exit(::access(heldFile.constData(), F_OK) == 0 ? 6 : 0);
                }
                ::close(held[0]);
                ::close(looked[1]);
            }
            const int played = testsupport::runInChild([&] {
                if (!m.become(at))
                    return 3;
                const std::string made = m.user && !userNamespacesAllowed() ? "R" : makeEach(QStringLiteral("fixtures"));
                if (::write(pipe[1], made.data(), made.size()) != ssize_t(made.size()))
                    return 4;
                return m.sharesADisk && holdADisk(QStringLiteral("probe"), held[1], looked[0]) != 0 ? 8 : 0;
            });
            int outside = 0;
            if (m.sharesADisk) {
                ::close(held[1]);
                ::close(looked[0]);
                int ended = 0;
                while (::waitpid(looker, &ended, 0) < 0) {
                    if (errno != EINTR)
                        return 2;
                }
                outside = WIFEXITED(ended) ? WEXITSTATUS(ended) : 2;
            }
            const bool leftAMount = m.sharesADisk && mountedAtOrBelow(at + "/root");
            if (m.sharesADisk)
                ::umount2(disk.constData(), MNT_DETACH);
            if (bound)
                ::umount2(disk.constData(), MNT_DETACH);
            return played != 0 ? played : outside != 0 ? outside : leftAMount ? 5 : 0;
        });
        ::close(pipe[1]);
        std::string made;
        char buffer[16];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            made.append(buffer, size_t(n));
        ::close(pipe[0]);
        if (made == "R") {
            leftOut.add(m.what, "user namespaces are refused here");
            continue;
        }
        EXPECT_EQ(status, 0) << (status == 5   ? "a mount was left on the disk the machine shares"
                                    : status == 6 ? "a disk a body held was seen from outside its private mounts"
                                    : status == 7 ? "no body held a disk for the look from outside"
                                    : status == 8 ? "the body that held a disk for the look from outside failed"
                                                  : "the machine was not played");
        EXPECT_EQ(made, m.expected) << "what the machine made:" << told(made) << "\nwhat it should make:" << told(m.expected);
    }
    QDir(home).removeRecursively();
    leftOut.report();
}
