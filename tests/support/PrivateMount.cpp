#include "PrivateMount.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

// The ids "another user" has in the child, -1 where there is none.
long g_otherUid = -1;
long g_otherGid = -1;
// The child of runAsUserNotRoot runs as nobody, root kept as its saved id.
constexpr uid_t kNobody = 65534;
bool g_rootKeptAside = false;

// Sets the effective capabilities to all the permitted ones, or to none.
bool setEffective(bool all)
{
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (auto& d : data)
        d.effective = all ? d.permitted : 0;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// The capabilities the child was given, for as long as the object lives.
class Privileged {
public:
    Privileged() { m_ok = setEffective(true); }
    ~Privileged()
    {
        const int saved = errno;
        setEffective(false);
        errno = saved;
    }
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

bool writeText(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// The first id of the user's first range of subordinate ids in `file` (/etc/subuid, /etc/subgid),
// listed by name or by number; -1 where they have none.
long subordinateId(const char* file, unsigned long id, const std::string& name)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string who = line.substr(0, first);
        if (who != name && who != std::to_string(id))
            continue;
        try {
            const long start = std::stol(line.substr(first + 1, second - first - 1));
            if (std::stol(line.substr(second + 1)) > 0 && start != long(id))
                return start;
        } catch (const std::exception&) {
        }
    }
    return -1;
}

// Runs the tool `args[0]` found on the PATH and waits for it; true when it ended with 0. Spawned
// without Qt, as this may run in a forked child of a threaded process.
bool runTool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (!waitForChild(pid, &status))
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Maps the user's own ids and one subordinate id of each kind into the user namespace of the child
// `pid`, with the system's setuid tools; false where these are missing or refuse.
bool mapWithAnotherUser(pid_t pid, uid_t uid, gid_t gid, long subUid, long subGid)
{
    if (subUid < 0 || subGid < 0)
        return false;
    const auto map = [pid](const char* tool, long own, long other) {
        return runTool({tool, std::to_string(pid), std::to_string(own), std::to_string(own), "1", std::to_string(other),
            std::to_string(other), "1"});
    };
    return map("newuidmap", long(uid), subUid) && map("newgidmap", long(gid), subGid);
}

// Maps the user's own ids into the calling process's new user namespace, as every user may.
bool mapOwnIds(uid_t uid, gid_t gid)
{
    return writeText("/proc/self/setgroups", "deny") && writeText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1")
        && writeText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

} // namespace

int runInPrivateMount(const QString& folder, const std::function<int()>& body)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const passwd* user = ::getpwuid(uid);
    const std::string name = user ? user->pw_name : "";
    const long subUid = subordinateId("/etc/subuid", uid, name);
    const long subGid = subordinateId("/etc/subgid", gid, name);

    // What this routine does itself between the fork and the body calls no Qt: a caller may run
    // other threads, whose locks the child would find held. The body is the caller's, and may call
    // Qt (the tests' bodies do: QDir, QFile, the settings store) where the caller forks with one
    // thread, as the test programs do.
    const QByteArray where = QFile::encodeName(folder);

    int toParent[2];
    int toChild[2];
    if (::pipe2(toParent, O_CLOEXEC) != 0)
        return -1;
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
        ::close(toParent[0]);
        ::close(toParent[1]);
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(toParent[0]);
        ::close(toChild[1]);
        // 'r': a mount namespace as root; 'u': a user namespace besides; 'n': neither.
        char made = 'n';
        if (uid == 0 && ::unshare(CLONE_NEWNS) == 0)
            made = 'r';
        else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0)
            made = 'u';
        if (::write(toParent[1], &made, 1) != 1 || made == 'n')
            ::_exit(kNoPrivateMount);
        if (made == 'r') {
            g_otherUid = 65534;
            g_otherGid = 65534;
        } else {
            // 'a': the parent mapped the user's ids and another user's; 'o': the child maps its own.
            char mapped = 0;
            if (::read(toChild[0], &mapped, 1) != 1 || (mapped == 'o' && !mapOwnIds(uid, gid)))
                ::_exit(kNoPrivateMount);
            if (mapped == 'a') {
                g_otherUid = subUid;
                g_otherGid = subGid;
            }
        }
        // Mounts made here must reach no other namespace: "/" is made private, or where it is no
        // mount point (a chroot), the folder is bound on itself and that mount made private.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
            if (!setEffective(false))
                ::_exit(kNoPrivateMount);
            ::_exit(body());
        }
        if (::mount(where.constData(), where.constData(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
            ::_exit(kNoPrivateMount);
        // The bind was copied to every mount that shares the one holding the folder (another
        // namespace's): taking it off again takes the copies off, however the body ends. The body
        // gets a namespace of its own besides, so that what it mounts over the folder goes with it
        // and the bind is what stands there at the end.
        int status = kNoPrivateMount;
        if (::mount(nullptr, where.constData(), nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
            const pid_t bodyPid = ::fork();
            if (bodyPid == 0)
                ::_exit(::unshare(CLONE_NEWNS) == 0 && setEffective(false) ? body() : kNoPrivateMount);
            int ended = 0;
            if (bodyPid < 0 || !waitForChild(bodyPid, &ended))
                status = -1;
            else
                status = WIFSIGNALED(ended) ? 128 + WTERMSIG(ended) : WEXITSTATUS(ended);
        }
        ::umount2(where.constData(), MNT_DETACH);
        ::_exit(status);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    if (pid > 0) {
        char made = 'n';
        if (::read(toParent[0], &made, 1) == 1 && made == 'u') {
            const char mapped = mapWithAnotherUser(pid, uid, gid, subUid, subGid) ? 'a' : 'o';
            (void)!::write(toChild[1], &mapped, 1);
        }
    }
    ::close(toParent[0]);
    ::close(toChild[1]);
    if (pid < 0)
        return -1;
    int status = 0;
    if (!waitForChild(pid, &status))
        return -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

bool mountSmallDisk(const QString& at, long long bytes, long long inodes)
{
    std::string options = "mode=0755,size=" + std::to_string(bytes);
    if (inodes > 0)
        options += ",nr_inodes=" + std::to_string(inodes);
    Privileged privileged;
    return privileged.ok()
        && ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

bool makeReadOnly(const QString& at)
{
    const QByteArray where = QFile::encodeName(at);
    Privileged privileged;
    if (!privileged.ok() || ::mount(where.constData(), where.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    // A mount seen from a user namespace keeps the flags it came with: a remount must repeat them.
    struct statvfs disk {};
    if (::statvfs(where.constData(), &disk) != 0)
        return false;
    unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
    const std::pair<unsigned long, unsigned long> kept[] = {{ST_NOSUID, MS_NOSUID}, {ST_NODEV, MS_NODEV},
        {ST_NOEXEC, MS_NOEXEC}, {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
    for (const auto& [seen, flag] : kept)
        if (disk.f_flag & seen)
            flags |= flag;
    return ::mount(nullptr, where.constData(), nullptr, flags, nullptr) == 0;
}

bool giveToAnotherUser(const QString& path)
{
    if (g_otherUid < 0)
        return false;
    if (g_rootKeptAside) {
        // Root, kept as the saved id of nobody's child, takes its rights back for the one call.
        const bool given = ::seteuid(0) == 0 && ::chown(QFile::encodeName(path).constData(), uid_t(g_otherUid), gid_t(g_otherGid)) == 0;
        return ::seteuid(kNobody) == 0 && given;
    }
    Privileged privileged;
    return privileged.ok() && ::chown(QFile::encodeName(path).constData(), uid_t(g_otherUid), gid_t(g_otherGid)) == 0;
}

int runAsUserNotRoot(const QString& folder, const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return runInPrivateMount(folder, body);
    const QByteArray where = QFile::encodeName(folder);
    return runInChild([&] {
        const auto give = [](const char* path, const struct stat*, int, FTW*) { return ::lchown(path, kNobody, kNobody); };
        // The real and the effective ids are nobody's, so that the system answers what nobody may
        // do, whoever asks (access() asks with the real ids); root stays the saved id only.
        if (::nftw(where.constData(), give, 16, FTW_PHYS) != 0 || ::setgroups(0, nullptr) != 0
            || ::setresgid(kNobody, kNobody, 0) != 0 || ::setresuid(kNobody, kNobody, 0) != 0)
            return kNoOtherUser;
        g_rootKeptAside = true;
        g_otherUid = 0;
        g_otherGid = 0;
        return body();
    });
}

std::string notMadeHere(int status)
{
    switch (status) {
    case kNoPrivateMount:
        return "no mount namespace of this user's own can be made here";
    case kNoOtherUser:
        return "no other user can own a file here (root, or newuidmap with subordinate ids, can give one)";
    default:
        return {};
    }
}

bool LeftOut::add(const std::string& what, int status)
{
    const std::string why = notMadeHere(status);
    if (why.empty())
        return false;
    add(what, why);
    return true;
}

void LeftOut::add(const std::string& what, const std::string& why) { m_cases += (m_cases.empty() ? "" : "; ") + what + ": " + why; }

void LeftOut::report() const
{
    if (!m_cases.empty())
        GTEST_SKIP() << "left out, as this machine cannot make their fixture: " << m_cases;
}

} // namespace testsupport
