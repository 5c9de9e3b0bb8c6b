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
// - ReadOnly: the disk went read-only: a file is opened only to read, none is made or removed, a
//   write to a file already open fails, and no file or folder may be written when asked.
// giveOutAt() has the disk give out at one step of the next change instead: as the file is opened,
// as the change asks for the write lock (the lock itself refused by a device that fails), once it
// holds the lock (what the change's statements then read or write meets the failure), or at the
// commit's first write (refused).
#include "SqliteLayer.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace testsupport {

class FailingDisk : public SqliteLayer<FailingDisk> {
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
    FailingDisk() : SqliteLayer("failing-disk")
    {
        refusal_() = -1;
        failure_() = -1;
        pending_() = {};
    }

    enum Step {
        AtOpen,
        AtWriteLock,
        OnceLocked,
        AtCommit,
    };

    static void giveOut(Failure failure) { failure_() = failure; }
    static void giveOutAt(Failure failure, Step step) { pending_() = {failure, step}; }
    static void recover()
    {
        failure_() = -1;
        pending_() = {};
    }

private:
    friend class SqliteLayer<FailingDisk>;
    using Layer = SqliteLayer<FailingDisk>;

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
    struct Pending {
        int failure = -1;
        int step = -1;
    };
    static Pending& pending_()
    {
        static Pending p;
        return p;
    }
    // The disk gives out now when it was to give out at `step`.
    static bool reached(int step)
    {
        if (pending_().step != step)
            return false;
        failure_() = pending_().failure;
        pending_() = {};
        return true;
    }
    static bool isLog(const File* file) { return (file->flags & SQLITE_OPEN_WAL) != 0; }
    // A file of the database (the database itself, its log or journal), not a temporary one.
    static bool isNamed(const File* file)
    {
        return file->name && (file->flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
    }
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

    static int open(File* file, int& flags)
    {
        if (isLog(file) && refusal_() == NoLogFile)
            return refuse(ENOSPC, SQLITE_CANTOPEN);
        if (file->flags & SQLITE_OPEN_MAIN_DB)
            reached(AtOpen);
        if (isNamed(file)) {
            const bool isNew = !exists(file->name);
            if (failure_() == NoInode && isNew && (flags & SQLITE_OPEN_CREATE))
                return refuse(ENOSPC, SQLITE_CANTOPEN);
            if (failure_() == ReadOnly) {
                if (isNew)
                    return refuse(EROFS, SQLITE_CANTOPEN);
                flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
            }
        }
        return SQLITE_OK;
    }

    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir)
    {
        if (failure_() == ReadOnly)
            return refuse(EROFS, SQLITE_IOERR_DELETE);
        return Layer::remove(vfs, name, syncDir);
    }

    // A disk gone read-only says so to whoever asks whether a file or a folder on it may be written.
    static int access(sqlite3_vfs* v, const char* name, int flags, int* out)
    {
        if (failure_() == ReadOnly && flags == SQLITE_ACCESS_READWRITE) {
            *out = 0;
            return SQLITE_OK;
        }
        return Layer::access(v, name, flags, out);
    }

    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
    {
        const File* file = of(f);
        if (isLog(file)) {
            if (refusal_() == NoRoomInLog)
                return refuse(ENOSPC, SQLITE_FULL);
            if (refusal_() == LogWriteError)
                return refuse(EIO, SQLITE_IOERR_WRITE);
        }
        if (isNamed(file)) {
            reached(AtCommit);
            if (failure_() == IoError)
                return refuse(EIO, SQLITE_IOERR_WRITE);
            if (failure_() == ReadOnly)
                return refuse(EROFS, SQLITE_IOERR_WRITE);
            sqlite3_int64 size = 0;
            if (failure_() == NoRoom && (Layer::fileSize(f, &size) != SQLITE_OK || offset + amount > size))
                return refuse(ENOSPC, SQLITE_FULL);
        }
        return Layer::write(f, data, amount, offset);
    }

    static int truncate(sqlite3_file* f, sqlite3_int64 size)
    {
        if (isNamed(of(f)) && (failure_() == IoError || failure_() == ReadOnly))
            return refuse(failure_() == IoError ? EIO : EROFS, SQLITE_IOERR_TRUNCATE);
        return Layer::truncate(f, size);
    }

    static int sync(sqlite3_file* f, int flags)
    {
        if (isNamed(of(f)) && failure_() == IoError)
            return refuse(EIO, SQLITE_IOERR_FSYNC);
        return Layer::sync(f, flags);
    }

    // The log's write lock is its first lock slot, taken alone and exclusively. A device that has
    // failed refuses the lock too; the other failures let it be taken.
    static int shmLock(sqlite3_file* f, int offset, int n, int flags)
    {
        const bool writeLock = offset == 0 && n == 1 && flags == (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE);
        if (writeLock && reached(AtWriteLock) && failure_() == IoError)
            return refuse(EIO, SQLITE_IOERR_SHMLOCK);
        const int rc = Layer::shmLock(f, offset, n, flags);
        if (writeLock && rc == SQLITE_OK)
            reached(OnceLocked);
        return rc;
    }

    // The -shm beside the database: made at the first map, grown a region at a time.
    static int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
    {
        const File* file = of(f);
        if (isNamed(file) && failure_() >= 0) {
            const std::string shm = std::string(file->name) + "-shm";
            const long long now = sizeOf(shm);
            const bool grows = extend && now < (long long)(region + 1) * size;
            if (now < 0 && (failure_() == NoInode || failure_() == ReadOnly))
                return refuse(failure_() == NoInode ? ENOSPC : EROFS, SQLITE_CANTOPEN);
            if (grows && failure_() == NoRoom) {
                // An empty file takes no room: the -shm is made, and cut to its first bytes, before
                // its growth finds none.
                Layer::shmMap(f, region, size, 0, out);
                *out = nullptr;
            }
            if (grows && (failure_() == NoRoom || failure_() == IoError))
                return refuse(failure_() == NoRoom ? ENOSPC : EIO, SQLITE_IOERR_SHMSIZE);
        }
        return Layer::shmMap(f, region, size, extend, out);
    }
};

} // namespace testsupport
