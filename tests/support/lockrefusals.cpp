/*
 * Counts how often SQLite connections are refused a lock. The constructor registers as the default
 * VFS a copy of the current default whose xOpen wraps each file: the wrapper sits first in
 * SQLite's allocation with the real file right after it, and its method table forwards every call
 * except xLock, which also counts SQLITE_BUSY results and wakes waiters. All of this lives in one
 * static State shared by every file and thread under its mutex; the destructor makes the previous
 * VFS the default again. count() reads the tally, and waitBeyond() blocks up to a minute for it to
 * pass a number.
 */
#include "lockrefusals.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace virn::testing {

namespace {

struct State
{
    std::mutex mutex;
    std::condition_variable refused;
    // Guarded by mutex; refused is notified after each increase.
    int refusals = 0;
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methods{};
};

State& state()
{
    // A function-local static, so the VFS and method table outlive every file that points into
    // them.
    static State s;
    return s;
}

// A file of this layer: the real file follows it in the same allocation.
struct File
{
    // base comes first, so the sqlite3_file pointer SQLite passes can be cast to File*; real
    // points to the inner file placed just after.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file)->real;
}

int lock(sqlite3_file* file, int level)
{
    // Passes the request through; SQLITE_BUSY means another connection holds a lock that
    // conflicts, and only that result is counted.
    const int rc = real(file)->pMethods->xLock(real(file), level);
    if (rc == SQLITE_BUSY) {
        State& s = state();
        {
            const std::lock_guard lock(s.mutex);
            ++s.refusals;
        }
        // Notified after the mutex is released, so woken waiters need not block on it.
        s.refused.notify_all();
    }
    return rc;
}

int close(sqlite3_file* file)
{
    sqlite3_file* r = real(file);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}

// The real file's methods, with lock and close through this layer.
const sqlite3_io_methods* methodsFor(const sqlite3_io_methods* realMethods)
{
    State& s = state();
    const std::lock_guard guard(s.mutex);
    // iVersion 0 means the table is not built yet; it is built once from the first real file
    // opened and reused for every later one.
    if (s.methods.iVersion == 0) {
        s.methods = *realMethods;
        s.methods.xClose = close;
        s.methods.xLock = lock;
        // The lambdas capture nothing, so they convert to the plain function pointers the table
        // holds.
        s.methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), b, n, o);
        };
        s.methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xWrite(real(f), b, n, o);
        };
        s.methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        s.methods.xSync = [](sqlite3_file* f, int flags) {
            return real(f)->pMethods->xSync(real(f), flags);
        };
        s.methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        s.methods.xUnlock = [](sqlite3_file* f, int level) {
            return real(f)->pMethods->xUnlock(real(f), level);
        };
        s.methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        s.methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        s.methods.xSectorSize = [](sqlite3_file* f) {
            return real(f)->pMethods->xSectorSize(real(f));
        };
        s.methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        // Shared-memory methods exist only from version 2 and fetch methods from version 3; the
        // copied version number keeps SQLite from calling members beyond it.
        if (realMethods->iVersion >= 2) {
            s.methods.xShmMap = [](sqlite3_file* f, int page, int size, int extend,
                                   void volatile** out) {
                return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
            };
            s.methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            };
            s.methods.xShmBarrier = [](sqlite3_file* f) {
                real(f)->pMethods->xShmBarrier(real(f));
            };
            s.methods.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
                return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
            };
        }
        if (realMethods->iVersion >= 3) {
            s.methods.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
                return real(f)->pMethods->xFetch(real(f), offset, amount, out);
            };
            s.methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* p) {
                return real(f)->pMethods->xUnfetch(real(f), offset, p);
            };
        }
    }
    return &s.methods;
}

int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* wrapped = reinterpret_cast<File*>(file);
    // The real file lies right after the wrapper, in the extra space szOsFile reserves.
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    auto* realVfs = static_cast<sqlite3_vfs*>(vfs->pAppData);
    const int rc = realVfs->xOpen(realVfs, name, wrapped->real, flags, outFlags);
    // With no real methods (a failed open) the wrapper gets none either, so SQLite calls none of
    // them on a file that never opened.
    file->pMethods = wrapped->real->pMethods ? methodsFor(wrapped->real->pMethods) : nullptr;
    return rc;
}

} // namespace

LockRefusals::LockRefusals()
{
    State& s = state();
    // A null name asks for the current default VFS.
    s.real = sqlite3_vfs_find(nullptr);
    s.vfs = *s.real;
    s.vfs.zName = "virn-lock-refusals";
    // SQLite allocates szOsFile bytes per file; the wrapper needs its own size plus the real
    // VFS's.
    s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
    s.vfs.pAppData = s.real;
    s.vfs.xOpen = open;
    s.refusals = 0;
    // The 1 makes it the default, so connections that name no VFS go through the counting layer.
    sqlite3_vfs_register(&s.vfs, 1);
}

LockRefusals::~LockRefusals()
{
    State& s = state();
    sqlite3_vfs_unregister(&s.vfs);
    // Registering the real VFS again with 1 makes it the default once more.
    sqlite3_vfs_register(s.real, 1);
}

int LockRefusals::count() const
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    return s.refusals;
}

bool LockRefusals::waitBeyond(int count) const
{
    State& s = state();
    std::unique_lock lock(s.mutex);
    // The predicate covers spurious wakeups; false means a minute passed without the count going
    // beyond count.
    return s.refused.wait_for(lock, std::chrono::minutes(1), [&] { return s.refusals > count; });
}

} // namespace virn::testing
