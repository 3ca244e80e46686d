#pragma once
// Killing a process at a chosen write: the default SQLite VFS with a counter of
// writes, truncations and deletions (deleting the super-journal is the commit
// point of a multi-file transaction). At write gKillAt the process exits at
// once, as when the power goes out before that write reaches the disk.
//
// With gPauseOut and gPauseIn set, the process waits at that write instead of
// dying: it writes a byte to gPauseOut and goes on after a byte on gPauseIn.

#include <sqlite3.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace orbela::test {

inline int gWrites = 0;
inline int gKillAt = -1;
inline int gPauseOut = -1, gPauseIn = -1;
// At write gKillAt the process takes SIGKILL instead of exiting.
inline bool gKillBySignal = false;
// What RunShimmed answers for a child that SIGKILL ended.
inline constexpr int kKilledBySignal = 137;
inline sqlite3_vfs gShim;
inline sqlite3_vfs* gShimReal = nullptr;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
};

inline sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

inline int ShimClose(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
inline int ShimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); }
inline void AtWrite()
{
    if (++gWrites != gKillAt)
        return;
    if (gKillBySignal)
        ::kill(::getpid(), SIGKILL);
    if (gPauseOut < 0)
        _exit(77); // the power goes out before this write reaches the disk
    char c = 'p';
    if (::write(gPauseOut, &c, 1) != 1 || ::read(gPauseIn, &c, 1) != 1)
        _exit(78);
}
inline int ShimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    AtWrite();
    return Real(f)->pMethods->xWrite(Real(f), p, n, o);
}
inline int ShimTruncate(sqlite3_file* f, sqlite3_int64 s)
{
    AtWrite();
    return Real(f)->pMethods->xTruncate(Real(f), s);
}
inline int ShimSync(sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); }
inline int ShimSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
inline int ShimLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
inline int ShimUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
inline int ShimCheck(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
inline int ShimControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
inline int ShimSector(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
inline int ShimChars(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

inline const sqlite3_io_methods kShimMethods = {
    1, ShimClose, ShimRead, ShimWrite, ShimTruncate, ShimSync, ShimSize, ShimLock, ShimUnlock,
    ShimCheck, ShimControl, ShimSector, ShimChars, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

inline int ShimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* sf = reinterpret_cast<ShimFile*>(f);
    sf->real = reinterpret_cast<sqlite3_file*>(sf + 1);
    int rc = gShimReal->xOpen(gShimReal, name, sf->real, flags, outFlags);
    sf->base.pMethods = rc == SQLITE_OK && sf->real->pMethods ? &kShimMethods : nullptr;
    return rc;
}

// Deleting the super-journal is the commit point of a multi-file transaction.
inline int ShimDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    AtWrite();
    return gShimReal->xDelete(gShimReal, name, syncDir);
}

// asDefault: also connections that name no VFS (those of a folder copy) use it.
inline void RegisterShim(bool asDefault = false)
{
    if (!gShimReal) {
        gShimReal = sqlite3_vfs_find(nullptr);
        gShim = *gShimReal;
        gShim.zName = "crashshim";
        gShim.szOsFile = int(sizeof(ShimFile)) + gShimReal->szOsFile;
        gShim.xOpen = ShimOpen;
        gShim.xDelete = ShimDelete;
    }
    sqlite3_vfs_register(&gShim, asDefault ? 1 : 0);
}

// Runs body in a child process over the shim, stopped at write killAt (-1:
// never; counted from the start of body). Returns 10 + the writes done (at most
// 200), 77 when killed (kKilledBySignal with gKillBySignal), 1 when body failed.
inline int RunShimmed(int killAt, bool asDefault, const std::function<void()>& body)
{
    pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            RegisterShim(asDefault);
            gWrites = 0;
            gKillAt = killAt;
            body();
            code = 10 + std::min(gWrites, 200);
        } catch (...) {
            code = 1;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return kKilledBySignal;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


} // namespace orbela::test
