#pragma once
// A disk that gives out under the settings database, as SQLite's own file layer sees it: that layer
// with refusals put in front of it, for as long as the object lives. It becomes the process's
// default layer, so it is best set up in a child of runInChild (or undone before the next test).
//
// Two kinds of use. A Refusal refuses only the log, from the start: the database can be made, and
// its log cannot. A Failure is a disk that works until giveOut() is called (at any moment: before a
// first start, between two starts, in the middle of a run) and from then on refuses what such a disk
// refuses, for every file of every database, until recover():
// - NoRoom: a new file can be made (it takes no room), but no write may make a file larger, nor
//   grow the -shm.
// - NoInode: no new file can be made (the -shm and the log included); existing files are written.
// - IoError: every write, sync, truncation and growth of the -shm fails on the device.
// - ReadOnly: the disk went read-only: a file is opened only to read, none is made or removed, and
//   a write to a file already open fails.
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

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
    enum Failure {
        NoRoom,
        NoInode,
        IoError,
        ReadOnly,
    };

    explicit FailingDisk(Refusal refusal) : FailingDisk() { refusal_() = refusal; }
    // A healthy disk until giveOut().
    FailingDisk()
    {
        refusal_() = -1;
        failure_() = -1;
        sqlite3_initialize();
        real_() = sqlite3_vfs_find(nullptr);
        vfs_() = *real_();
        vfs_().zName = "failing-disk";
        vfs_().szOsFile = int(sizeof(File)) + real_()->szOsFile;
        vfs_().xOpen = open;
        vfs_().xDelete = remove;
        sqlite3_vfs_register(&vfs_(), 1);
    }
    ~FailingDisk()
    {
        sqlite3_vfs_unregister(&vfs_());
        sqlite3_vfs_register(real_(), 1);
    }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    static void giveOut(Failure failure) { failure_() = failure; }
    static void recover() { failure_() = -1; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool log;
        // A file of the database (the database itself, its log or journal), not a temporary one.
        bool named;
        const char* name;
    };

    static int& refusal_()
    {
        static int r = -1;
        return r;
    }
    static int& failure_()
    {
        static int f = -1;
        return f;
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
    static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return of(f)->real; }
    static bool exists(const std::string& path)
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }
    static long long sizeOf(const std::string& path)
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
    }
    static int refuse(int error, int code)
    {
        errno = error;
        return code;
    }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* file = of(f);
        file->base.pMethods = nullptr;
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->log = (flags & SQLITE_OPEN_WAL) != 0;
        file->named = name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
        file->name = name;
        if (file->log && refusal_() == NoLogFile)
            return refuse(ENOSPC, SQLITE_CANTOPEN);
        if (file->named) {
            const bool isNew = !exists(name);
            if (failure_() == NoInode && isNew && (flags & SQLITE_OPEN_CREATE))
                return refuse(ENOSPC, SQLITE_CANTOPEN);
            if (failure_() == ReadOnly) {
                if (isNew)
                    return refuse(EROFS, SQLITE_CANTOPEN);
                flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
            }
        }
        const int rc = real_()->xOpen(real_(), name, file->real, flags, outFlags);
        if (rc == SQLITE_OK)
            file->base.pMethods = &methods();
        return rc;
    }

    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir)
    {
        if (failure_() == ReadOnly)
            return refuse(EROFS, SQLITE_IOERR_DELETE);
        return real_()->xDelete(vfs == &vfs_() ? real_() : vfs, name, syncDir);
    }

    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
    {
        File* file = of(f);
        if (file->log) {
            if (refusal_() == NoRoomInLog)
                return refuse(ENOSPC, SQLITE_FULL);
            if (refusal_() == LogWriteError)
                return refuse(EIO, SQLITE_IOERR_WRITE);
        }
        if (file->named) {
            if (failure_() == IoError)
                return refuse(EIO, SQLITE_IOERR_WRITE);
            if (failure_() == ReadOnly)
                return refuse(EROFS, SQLITE_IOERR_WRITE);
            sqlite3_int64 size = 0;
            if (failure_() == NoRoom && (real(f)->pMethods->xFileSize(real(f), &size) != SQLITE_OK || offset + amount > size))
                return refuse(ENOSPC, SQLITE_FULL);
        }
        return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    }

    static int truncate(sqlite3_file* f, sqlite3_int64 size)
    {
        if (of(f)->named && (failure_() == IoError || failure_() == ReadOnly))
            return refuse(failure_() == IoError ? EIO : EROFS, SQLITE_IOERR_TRUNCATE);
        return real(f)->pMethods->xTruncate(real(f), size);
    }

    static int sync(sqlite3_file* f, int flags)
    {
        if (of(f)->named && failure_() == IoError)
            return refuse(EIO, SQLITE_IOERR_FSYNC);
        return real(f)->pMethods->xSync(real(f), flags);
    }

    // The -shm beside the database: made at the first map, grown a region at a time.
    static int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
    {
        File* file = of(f);
        if (file->named && failure_() >= 0) {
            const std::string shm = std::string(file->name) + "-shm";
            const long long now = sizeOf(shm);
            const bool grows = extend && now < (long long)(region + 1) * size;
            if (now < 0 && (failure_() == NoInode || failure_() == ReadOnly))
                return refuse(failure_() == NoInode ? ENOSPC : EROFS, SQLITE_CANTOPEN);
            if (grows && failure_() == NoRoom) {
                // An empty file takes no room: the -shm is made, and cut to its first bytes, before
                // its growth finds none.
                real(f)->pMethods->xShmMap(real(f), region, size, 0, out);
                *out = nullptr;
            }
            if (grows && (failure_() == NoRoom || failure_() == IoError))
                return refuse(failure_() == NoRoom ? ENOSPC : EIO, SQLITE_IOERR_SHMSIZE);
        }
        return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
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
            truncate,
            sync,
            [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
            [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
            [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
            [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
            shmMap,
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
