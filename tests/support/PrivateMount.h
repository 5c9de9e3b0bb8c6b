#pragma once
// A child process with mounts of its own, for the disks and folders a user may meet that a test
// cannot otherwise make: a small or inode-starved disk, a folder that turns read-only, a file of
// another user. Root gets a mount namespace of its own; any other user a user namespace besides, in
// which they keep their own ids. Either way the body runs without the privileges that made the
// mounts (as the user themselves, or as root without its capabilities), so what it meets is what
// the user meets; only the functions below take them back, for their own call.
#include <QString>

#include <functional>

namespace testsupport {

// The status runInPrivateMount gives when this system lets the user make no namespace of their
// own. A body may give it too, when one of the functions below failed.
inline constexpr int kNoPrivateMount = 100;

// Runs `body` in a forked child process of its own mount namespace, as runInChild does: its exit
// status, or 128 + the signal when it was killed. Mounts made in it go with it.
int runInPrivateMount(const std::function<int()>& body);

// In the body of runInPrivateMount only. Puts an empty disk of `bytes` bytes (and of `inodes`
// inodes, the root folder counted; 0: as many as the system gives such a disk) over the folder
// `at`, which must exist. The disk's root folder is the user's own.
bool mountSmallDisk(const QString& at, long long bytes, long long inodes = 0);
// In the body of runInPrivateMount only. Makes the folder `at` (and all below it) read-only, at any
// time: a file already open for writing still takes writes, as on a disk remounted read-only.
bool makeReadOnly(const QString& at);
// In the body of runInPrivateMount only. Gives the file `path` to a user who is not this one (its
// mode stays as it is); false where no other user can own a file here (a user who is not root
// needs newuidmap and a range of subordinate ids in /etc/subuid and /etc/subgid).
bool giveToAnotherUser(const QString& path);

} // namespace testsupport
