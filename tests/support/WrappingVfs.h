#pragma once
// An SQLite VFS that passes every call on to the default one, except the
// file sync, which goes to a hook: a benchmark counts the syncs, a test that
// writes little but often skips them. It is made the default before any
// connection opens; one program installs one.

#include <sqlite3.h>

#include <cstring>

namespace orbela::test {

// Answers a file's sync in place of the real file's; `real` is the default
// VFS's file, to pass the sync on to.
using TSyncHook = int (*)(sqlite3_file* real, int flags);

namespace wrapping_vfs {

inline sqlite3_vfs* gReal = nullptr;
inline sqlite3_vfs gVfs;
inline TSyncHook gSync = nullptr;

struct TFile {
    sqlite3_file Base;
    sqlite3_file* Real;
};

inline sqlite3_file* Real(sqlite3_file* f)
{
    return reinterpret_cast<TFile*>(f)->Real;
}

inline int xClose(sqlite3_file* f)
{
    sqlite3_file* real = Real(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    sqlite3_free(real);
    return rc;
}
inline int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); }
inline int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    return Real(f)->pMethods->xWrite(Real(f), p, n, o);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); }
inline int xSync(sqlite3_file* f, int flags) { return gSync(Real(f), flags); }
inline int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
inline int xLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
inline int xUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
inline int xCheckReservedLock(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
inline int xFileControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
inline int xSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
inline int xShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p)
{
    return Real(f)->pMethods->xShmMap(Real(f), i, s, e, p);
}
inline int xShmLock(sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); }
inline void xShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
inline int xShmUnmap(sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); }
inline int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

inline const sqlite3_io_methods kMethods = {3,         xClose,        xRead,        xWrite,      xTruncate,
                                            xSync,     xFileSize,     xLock,        xUnlock,     xCheckReservedLock,
                                            xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                            xShmBarrier, xShmUnmap,   xFetch,       xUnfetch};

inline int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<TFile*>(f);
    file->Base.pMethods = nullptr;
    file->Real = static_cast<sqlite3_file*>(sqlite3_malloc(gReal->szOsFile));
    if (!file->Real)
        return SQLITE_NOMEM;
    std::memset(file->Real, 0, size_t(gReal->szOsFile));
    const int rc = gReal->xOpen(gReal, name, file->Real, flags, outFlags);
    if (rc != SQLITE_OK || !file->Real->pMethods) {
        sqlite3_free(file->Real);
        file->Real = nullptr;
        return rc;
    }
    file->Base.pMethods = &kMethods;
    return rc;
}

} // namespace wrapping_vfs

// Makes the wrapping VFS the default; a second call changes nothing. The
// other calls (access, delete, names, time, randomness) stay the default
// VFS's own, which read nothing of the VFS object but its pAppData.
inline void InstallWrappingVfs(const char* name, TSyncHook sync)
{
    using namespace wrapping_vfs;
    if (gReal)
        return;
    gReal = sqlite3_vfs_find(nullptr);
    gSync = sync;
    gVfs = *gReal;
    gVfs.zName = name;
    gVfs.szOsFile = int(sizeof(TFile));
    gVfs.xOpen = xOpen;
    gVfs.pAppData = gReal->pAppData;
    sqlite3_vfs_register(&gVfs, 1);
}

} // namespace orbela::test
