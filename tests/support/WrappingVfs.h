#pragma once
// An SQLite VFS that passes every call on to the default one, except
//   - the file sync, which may go to a hook: a benchmark counts the syncs, a
//     test that writes little but often skips them;
//   - a fault, once armed: then the chosen calls on the chosen kind of file
//     answer the chosen result code, as a full disk, a failing disk, a
//     read-only or damaged file or another process's lock would, leaving the
//     system's error number the engine reads with it when one is chosen.
// It is made the default before any connection opens; one program installs one.

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace orbela::test {

// Answers a file's sync in place of the real file's; `real` is the default
// VFS's file, to pass the sync on to.
using TSyncHook = int (*)(sqlite3_file* real, int flags);

// Which files a fault hits (SQLite's open flags of the file).
enum TFaultFile : int {
    kFaultDatabase = SQLITE_OPEN_MAIN_DB,
    kFaultJournal = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL,
};

// Which calls answer the fault.
enum TFaultCall : int {
    kFaultOpen = 1,
    kFaultRead = 2,
    kFaultWrite = 4,
    kFaultSync = 8,
    kFaultLock = 16,
};

namespace wrapping_vfs {

inline sqlite3_vfs* gReal = nullptr;
inline sqlite3_vfs gVfs;
inline TSyncHook gSync = nullptr;
inline int gCode = SQLITE_OK;
inline int gFiles = 0;
inline int gCalls = 0;
inline int gHits = 0;
inline int gErrno = 0;

struct TFile {
    sqlite3_file Base;
    sqlite3_file* Real;
    int Flags;
};

inline TFile* Own(sqlite3_file* f) { return reinterpret_cast<TFile*>(f); }
inline sqlite3_file* Real(sqlite3_file* f) { return Own(f)->Real; }
inline bool Hit(int flags, int call)
{
    if (gCode == SQLITE_OK || !(gFiles & flags) || !(gCalls & call))
        return false;
    ++gHits;
    if (gErrno)
        errno = gErrno;
    return true;
}

inline int xClose(sqlite3_file* f)
{
    sqlite3_file* real = Real(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    sqlite3_free(real);
    return rc;
}
inline int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o)
{
    if (Hit(Own(f)->Flags, kFaultRead))
        return gCode;
    return Real(f)->pMethods->xRead(Real(f), p, n, o);
}
inline int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    if (Hit(Own(f)->Flags, kFaultWrite))
        return gCode;
    return Real(f)->pMethods->xWrite(Real(f), p, n, o);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); }
inline int xSync(sqlite3_file* f, int flags)
{
    if (Hit(Own(f)->Flags, kFaultSync))
        return gCode;
    return gSync ? gSync(Real(f), flags) : Real(f)->pMethods->xSync(Real(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
inline int xLock(sqlite3_file* f, int l)
{
    if (l > SQLITE_LOCK_SHARED && Hit(Own(f)->Flags, kFaultLock))
        return gCode;
    return Real(f)->pMethods->xLock(Real(f), l);
}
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
    auto* file = Own(f);
    file->Base.pMethods = nullptr;
    file->Flags = flags;
    if (Hit(flags, kFaultOpen))
        return gCode;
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
// VFS's own, which read nothing of the VFS object but its pAppData. Without a
// sync hook the syncs are the real file's.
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

// The wrapping VFS for faults only.
inline void InstallFaultVfs() { InstallWrappingVfs("orbela-fault", nullptr); }

// Arms a fault: the calls on the files answer code until DisarmFault; with a
// system error number, the engine reads that one as the failure's cause.
inline void ArmFault(int code, int files, int calls, int systemErrno = 0)
{
    wrapping_vfs::gCode = code;
    wrapping_vfs::gErrno = systemErrno;
    wrapping_vfs::gFiles = files;
    wrapping_vfs::gCalls = calls;
    wrapping_vfs::gHits = 0;
}
inline void DisarmFault() { wrapping_vfs::gCode = SQLITE_OK; }
// How many calls the armed fault has answered.
inline int FaultHits() { return wrapping_vfs::gHits; }

} // namespace orbela::test
