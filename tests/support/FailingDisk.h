#pragma once
// A disk that lets the settings database be made and then refuses its log, as a nearly full disk
// does: SQLite's own file layer with one refusal put in front of it, for as long as the object
// lives. It becomes the process's default layer, so it is best set up in a child of runInChild.
#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace testsupport {

class FailingDisk {
public:
    enum Refusal {
        // The log cannot be made: no inode is left for it.
        NoLogFile,
        // The log's first write finds no room.
        NoRoomInLog,
        // The log's first write fails on the device.
        LogWriteError,
    };

    explicit FailingDisk(Refusal refusal)
    {
        refusal_() = refusal;
        sqlite3_initialize();
        real_() = sqlite3_vfs_find(nullptr);
        vfs_() = *real_();
        vfs_().zName = "failing-disk";
        vfs_().szOsFile = int(sizeof(File)) + real_()->szOsFile;
        vfs_().xOpen = open;
        sqlite3_vfs_register(&vfs_(), 1);
    }
    ~FailingDisk()
    {
        sqlite3_vfs_unregister(&vfs_());
        sqlite3_vfs_register(real_(), 1);
    }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool log;
    };

    static Refusal& refusal_()
    {
        static Refusal r = NoLogFile;
        return r;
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

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* file = reinterpret_cast<File*>(f);
        file->base.pMethods = nullptr;
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->log = (flags & SQLITE_OPEN_WAL) != 0;
        if (file->log && refusal_() == NoLogFile) {
            errno = ENOSPC;
            return SQLITE_CANTOPEN;
        }
        const int rc = real_()->xOpen(real_(), name, file->real, flags, outFlags);
        if (rc == SQLITE_OK)
            file->base.pMethods = &methods();
        return rc;
    }

    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
    {
        if (reinterpret_cast<File*>(f)->log) {
            if (refusal_() == NoRoomInLog) {
                errno = ENOSPC;
                return SQLITE_FULL;
            }
            if (refusal_() == LogWriteError) {
                errno = EIO;
                return SQLITE_IOERR_WRITE;
            }
        }
        return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    }

    static const sqlite3_io_methods& methods()
    {
        static const sqlite3_io_methods m = {
            3,
            [](sqlite3_file* f) {
                const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
                f->pMethods = nullptr;
                return rc;
            },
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
            [](sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); },
            [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
            [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); },
            [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) { return real(f)->pMethods->xFetch(real(f), offset, amount, out); },
            [](sqlite3_file* f, sqlite3_int64 offset, void* page) { return real(f)->pMethods->xUnfetch(real(f), offset, page); },
        };
        return m;
    }
};

} // namespace testsupport
