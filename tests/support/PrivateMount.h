#pragma once
// A child process with mounts of its own, for the disks and folders a user may meet that a test
// cannot otherwise make: a small or inode-starved disk, a folder that turns read-only, a file of
// another user. Root gets a mount namespace of its own; any other user a user namespace besides, in
// which they keep their own ids. Either way the body runs without the privileges that made the
// mounts (as the user themselves, or as root without its capabilities), so what it meets is what
// the user meets; only the functions below take them back, for their own call.
//
// A test never fails because the machine cannot make its fixture. Where it cannot (no namespace
// may be made here, no other user's ids), runInPrivateMount or the body gives one of the statuses
// below; the test notes that case in a LeftOut by its name with the reason the status gives, runs
// the rest of its cases, and ends skipped naming every case left out (a failure of one that ran
// stays a failure). Where the fixture can be made, it is: in a chroot, whose "/" is no mount point,
// the folder is bound on itself and that mount made private instead of "/".
#include <QString>

#include <functional>
#include <string>

namespace testsupport {

// The status runInPrivateMount gives when this system lets the user make no namespace of their
// own. A body gives it too when mountSmallDisk or makeReadOnly failed.
inline constexpr int kNoPrivateMount = 100;
// The status a body gives when giveToAnotherUser failed: no other user can own a file here.
inline constexpr int kNoOtherUser = 101;

// Why a case whose run gave `status` was not made on this machine; empty for any other status.
std::string notMadeHere(int status);

// Runs `body` in a forked child process of its own mount namespace, as runInChild does: its exit
// status, or 128 + the signal when it was killed. Mounts made in it go with it, and none of them,
// on the folder `folder` (which must exist) or below it, reaches any other process. The routine
// calls no Qt in the child; the body may, where the caller forks with one thread.
int runInPrivateMount(const QString& folder, const std::function<int()>& body);

// Runs `body` in a forked child as a user who is not root, for a file that refuses only such a user
// (root writes a file of mode 444, and one of another user): its exit status as runInPrivateMount
// gives it. A user who is not root runs it in runInPrivateMount. Root runs it as the user nobody
// without root's groups, to whom `folder` and everything in it are given first; `folder` must be
// one nobody can reach (the test's home is its user's alone). Root is then the other user of
// giveToAnotherUser.
int runAsUserNotRoot(const QString& folder, const std::function<int()>& body);

// In the body of runInPrivateMount only. Puts an empty disk of `bytes` bytes (and of `inodes`
// inodes, the root folder counted; 0: as many as the system gives such a disk) over the folder
// `at`, which must exist. The disk's root folder is the user's own.
bool mountSmallDisk(const QString& at, long long bytes, long long inodes = 0);
// In the body of runInPrivateMount only. Makes the folder `at` (and all below it) read-only, at any
// time: a file already open for writing still takes writes, as on a disk remounted read-only.
bool makeReadOnly(const QString& at);
// In the body of runInPrivateMount or runAsUserNotRoot only. Gives the file `path` to a user who is not this one (its
// mode stays as it is); false where no other user can own a file here (a user who is not root
// needs newuidmap and a range of subordinate ids in /etc/subuid and /etc/subgid).
bool giveToAnotherUser(const QString& path);

// The cases of a test's table that this machine could not make, each with why.
class LeftOut {
public:
    // True, noting the case `what`, when `status` says its fixture was not made here.
    bool add(const std::string& what, int status);
    // Notes the case `what`, left out for the reason `why`.
    void add(const std::string& what, const std::string& why);
    // Ends the test skipped, naming each case left out and why, when there is one.
    void report() const;

private:
    std::string m_cases;
};

} // namespace testsupport
