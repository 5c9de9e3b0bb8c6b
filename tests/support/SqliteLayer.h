#pragma once
// The common ground of the test disks: SQLite's own file layer with a layer of ours in front of it,
// for as long as the object lives. It becomes the process's default layer, and every call on a file
// goes on to the real file unless the disk in front (`Derived`) has its own static function of that
// name (open, remove, access, close, write, truncate, sync, shmMap, shmLock, ...) to step in first; such a
// function ends by calling the one here to go on.
#include <sqlite3.h>

namespace testsupport {

template <class Derived>
class SqliteLayer {
public:
    SqliteLayer(const SqliteLayer&) = delete;
    SqliteLayer& operator=(const SqliteLayer&) = delete;

protected:
    explicit SqliteLayer(const char* name)
    {
        sqlite3_initialize();
        realVfs() = sqlite3_vfs_find(nullptr);
        vfs() = *realVfs();
        vfs().zName = name;
        vfs().szOsFile = int(sizeof(File)) + realVfs()->szOsFile;
        vfs().xOpen = openFile;
        vfs().xDelete = Derived::remove;
        vfs().xAccess = Derived::access;
        sqlite3_vfs_register(&vfs(), 1);
    }
    ~SqliteLayer()
    {
        sqlite3_vfs_unregister(&vfs());
        sqlite3_vfs_register(realVfs(), 1);
    }

    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        int flags; // as asked for, before the layer in front changed them
        const char* name;
    };

    static sqlite3_vfs*& realVfs()
    {
        static sqlite3_vfs* v = nullptr;
        return v;
    }
    static sqlite3_vfs& vfs()
    {
        static sqlite3_vfs v {};
        return v;
    }
    static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return of(f)->real; }

    // Before the real file is opened: anything but SQLITE_OK refuses it; `flags` may be changed.
    static int open(File*, int& /*flags*/) { return SQLITE_OK; }
    static int remove(sqlite3_vfs* v, const char* name, int syncDir)
    {
        return realVfs()->xDelete(v == &vfs() ? realVfs() : v, name, syncDir);
    }

    // Whether a file exists, or may be read and written (SQLITE_ACCESS_READWRITE).
    static int access(sqlite3_vfs*, const char* name, int flags, int* out) { return realVfs()->xAccess(realVfs(), name, flags, out); }

    static int close(sqlite3_file* f)
    {
        const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
        f->pMethods = nullptr;
        return rc;
    }
    static int read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) { return real(f)->pMethods->xRead(real(f), out, amount, offset); }
    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) { return real(f)->pMethods->xWrite(real(f), data, amount, offset); }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
    static int sync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
    static int lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
    static int unlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
    static int checkReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
    static int fileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
    static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int deviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
    static int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
    {
        return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
    static void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int shmUnmap(sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); }
    static int fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) { return real(f)->pMethods->xFetch(real(f), offset, amount, out); }
    static int unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) { return real(f)->pMethods->xUnfetch(real(f), offset, page); }

private:
    static int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        File* file = of(f);
        file->base.pMethods = nullptr;
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->flags = flags;
        file->name = name;
        int rc = Derived::open(file, flags);
        if (rc != SQLITE_OK)
            return rc;
        rc = realVfs()->xOpen(realVfs(), name, file->real, flags, outFlags);
        if (rc == SQLITE_OK)
            file->base.pMethods = &methods();
        return rc;
    }

    static const sqlite3_io_methods& methods()
    {
        static const sqlite3_io_methods m = {
            3,
            Derived::close,
            Derived::read,
            Derived::write,
            Derived::truncate,
            Derived::sync,
            Derived::fileSize,
            Derived::lock,
            Derived::unlock,
            Derived::checkReservedLock,
            Derived::fileControl,
            Derived::sectorSize,
            Derived::deviceCharacteristics,
            Derived::shmMap,
            Derived::shmLock,
            Derived::shmBarrier,
            Derived::shmUnmap,
            Derived::fetch,
            Derived::unfetch,
        };
        return m;
    }
};

} // namespace testsupport
