#pragma once
// SQLite's own file layer with a gate in front of one step of a copy of the program, for as long as
// the object lives: once armed, the copy stops at that step the first time it comes to it, says so
// with a byte on one pipe and goes on when a byte (or the end) comes on another. It can also refuse
// every write of the log (a nearly full disk), and say with a byte, once, that another copy held
// the database's write lock when this one asked for it. It becomes the process's default layer, so
// it is set up in a child process.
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

class HeldDisk {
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

    explicit HeldDisk(const Options& options)
    {
        state() = {options, false};
        sqlite3_initialize();
        real_() = sqlite3_vfs_find(nullptr);
        vfs_() = *real_();
        vfs_().zName = "held-disk";
        vfs_().szOsFile = int(sizeof(File)) + real_()->szOsFile;
        vfs_().xOpen = open;
        sqlite3_vfs_register(&vfs_(), 1);
    }
    ~HeldDisk()
    {
        sqlite3_vfs_unregister(&vfs_());
        sqlite3_vfs_register(real_(), 1);
    }
    HeldDisk(const HeldDisk&) = delete;
    HeldDisk& operator=(const HeldDisk&) = delete;

    // From now on the copy stops at the step, once.
    static void arm() { state().armed = true; }

private:
    struct State {
        Options options;
        bool armed = false;
    };
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        int flags;
    };

    static State& state()
    {
        static State s;
        return s;
    }
    static sqlite3_vfs*& real_()
    {
        static sqlite3_vfs* v = nullptr;
        return v;
    }
    static sqlite3_vfs& vfs_()
    {
        static sqlite3_vfs v {};
        return v;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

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

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* file = reinterpret_cast<File*>(f);
        file->base.pMethods = nullptr;
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->flags = flags;
        const int rc = real_()->xOpen(real_(), name, file->real, flags, outFlags);
        if (rc == SQLITE_OK)
            file->base.pMethods = &methods();
        return rc;
    }

    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
    {
        stopIfAt(AtFirstWrite);
        if (state().options.refuseLog && (reinterpret_cast<File*>(f)->flags & SQLITE_OPEN_WAL)) {
            errno = ENOSPC;
            return SQLITE_FULL;
        }
        return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    }

    static int close(sqlite3_file* f)
    {
        if (reinterpret_cast<File*>(f)->flags & SQLITE_OPEN_MAIN_DB)
            stopIfAt(AtClose);
        const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
        f->pMethods = nullptr;
        return rc;
    }

    static int shmLock(sqlite3_file* f, int offset, int n, int flags)
    {
        // The log's write lock is its first lock slot, taken alone and exclusively.
        const bool writeLock = offset == 0 && n == 1 && flags == (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE);
        if (writeLock)
            stopIfAt(BeforeWriteLock);
        const int rc = real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        State& s = state();
        if (writeLock && rc == SQLITE_BUSY && s.options.lockRefused >= 0) {
            char byte = 'r';
            (void)!::write(s.options.lockRefused, &byte, 1);
            s.options.lockRefused = -1;
        }
        return rc;
    }

    static const sqlite3_io_methods& methods()
    {
        static const sqlite3_io_methods m = {
            3,
            close,
            [](sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) { return real(f)->pMethods->xRead(real(f), out, amount, offset); },
            write,
            [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
            [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
            [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
            [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
            [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
            [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
            },
            shmLock,
            [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
            [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); },
            [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) { return real(f)->pMethods->xFetch(real(f), offset, amount, out); },
            [](sqlite3_file* f, sqlite3_int64 offset, void* page) { return real(f)->pMethods->xUnfetch(real(f), offset, page); },
        };
        return m;
    }
};

} // namespace testsupport
