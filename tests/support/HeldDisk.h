#pragma once
// SQLite's own file layer with a gate in front of one step of a copy of the program, for as long as
// the object lives: once armed, the copy stops at that step the first time it comes to it, says so
// with a byte on one pipe and goes on when a byte (or the end) comes on another. It can also refuse
// every write of the log (a nearly full disk), and say with a byte, once, that another copy held
// the database's write lock when this one asked for it. It becomes the process's default layer, so
// it is set up in a child process.
#include "SqliteLayer.h"

#include <sqlite3.h>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace testsupport {

// The next byte on a pipe, or 0 when none came within `ms` (or every writing end was closed).
inline char nextByte(int fd, int ms)
{
    pollfd ready{fd, POLLIN, 0};
    char byte = 0;
    if (::poll(&ready, 1, ms) != 1 || ::read(fd, &byte, 1) != 1)
        return 0;
    return byte;
}

class HeldDisk : public SqliteLayer<HeldDisk> {
public:
    enum Step {
        Nowhere,
        // Asking for the write lock of a database in log mode (before it is given).
        BeforeWriteLock,
        // The first write to any file, the write lock held: a commit under way.
        AtFirstWrite,
        // Closing the database file, after the connection let go of its locks.
        AtClose,
    };
    struct Options {
        Step step = Nowhere;
        int held = -1;       // written to when stopped
        int release = -1;    // read from before going on
        int lockRefused = -1; // written to the first time the write lock is refused
        bool refuseLog = false;
    };

    explicit HeldDisk(const Options& options) : SqliteLayer("held-disk") { state() = {options, false}; }

    // From now on the copy stops at the step, once.
    static void arm() { state().armed = true; }

private:
    friend class SqliteLayer<HeldDisk>;
    using Layer = SqliteLayer<HeldDisk>;

    struct State {
        Options options;
        bool armed = false;
    };

    static State& state()
    {
        static State s;
        return s;
    }

    static void stopIfAt(Step step)
    {
        State& s = state();
        if (!s.armed || s.options.step != step)
            return;
        s.armed = false;
        char byte = 'h';
        (void)!::write(s.options.held, &byte, 1);
        (void)!::read(s.options.release, &byte, 1);
    }

    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
    {
        stopIfAt(AtFirstWrite);
        if (state().options.refuseLog && (of(f)->flags & SQLITE_OPEN_WAL)) {
            errno = ENOSPC;
            return SQLITE_FULL;
        }
        return Layer::write(f, data, amount, offset);
    }

    static int close(sqlite3_file* f)
    {
        if (of(f)->flags & SQLITE_OPEN_MAIN_DB)
            stopIfAt(AtClose);
        return Layer::close(f);
    }

    static int shmLock(sqlite3_file* f, int offset, int n, int flags)
    {
        // The log's write lock is its first lock slot, taken alone and exclusively.
        const bool writeLock = offset == 0 && n == 1 && flags == (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE);
        if (writeLock)
            stopIfAt(BeforeWriteLock);
        const int rc = Layer::shmLock(f, offset, n, flags);
        State& s = state();
        if (writeLock && rc == SQLITE_BUSY && s.options.lockRefused >= 0) {
            char byte = 'r';
            (void)!::write(s.options.lockRefused, &byte, 1);
            s.options.lockRefused = -1;
        }
        return rc;
    }
};

} // namespace testsupport
