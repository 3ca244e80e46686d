// Backup and restore of a single-entry firm with 1,000,000 journal rows and
// 200,000 cash documents, each beside the same work done raw:
//   BM_Backup/orbela  the program's backup of the firm's data (level 3);
//   BM_Backup/raw     Info-ZIP's zip at level 3 of closed copies of the same
//                     database files;
//   BM_Restore/orbela the program's restore of that archive into the firm;
//   BM_Restore/raw    unzip of the raw archive, then SQLite's backup API of
//                     each file into closed destinations.
// The ratios orbela/raw are what is read.

#include "ledger/BenchFirms.h"

#include "admin/backup/Backup.h"
#include "admin/backup/Restore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <cstdlib>

using namespace orbela;
using namespace orbela::admin::backup;

namespace {

// The row generators count from 0, so they are given these values minus one as their upper bound.
constexpr int kJournal = 1000000, kCash = 200000;
// Paths relative to a firm's root, each with its own data.sqlite. The zip commands name only the
// top folders LDATA, CDATA and KData, so an entry outside those three would be missing from the
// raw archive.
const char* const kFolders[] = {"LDATA/S", "LDATA/L", "CDATA/S", "KData/S"};

class TBackupEnvironment {
public:
    TBackupEnvironment() : root_(QStringLiteral("backup"))
    {
        firm_ = root_.NewFirm(QStringLiteral("ZALOHA"));
        db::TSession s(root_.Run() + "/build-main.sqlite");
        db::TDatabase l(s, "L", firm_ + "/LDATA/S"), c(s, "C", firm_ + "/CDATA/S");
        const QString ls = QStringLiteral("\"%1\"").arg(l.EnsureAttached());
        const QString cs = QStringLiteral("\"%1\"").arg(c.EnsureAttached());
        // SQLite refuses to change the synchronous level inside a transaction, so this has to run
        // before BEGIN.
        for (const QString& schema : {ls, cs})
            s.ExecSQL(QStringLiteral("PRAGMA %1.synchronous=OFF").arg(schema));
        s.ExecSQL("BEGIN");
        s.ExecSQL(QStringLiteral("INSERT INTO %1.LFirma(Nazev, TypOrganizace) VALUES('Záloha', 'J')").arg(ls));
        // The recursion adds rows while i is below the bound: a bound of 999999 yields 0 to
        // 999999, which is 1,000,000 rows.
        const QString seq = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
        // Each half has its own %1, so each is filled before they are joined. Five consecutive
        // rows share a number and differ in Klic: i = 7 gives series R7, number 0000001, Klic 2
        // and the date 2026-01-08.
        s.ExecSQL(seq.arg(kJournal - 1)
                  + QStringLiteral("INSERT INTO %1.Cdenik(DoklRada, DoklCislo, Klic, Doklad, Datum, Agenda, Text)"
                                   " SELECT 'R' || (i % 20), substr('0000000' || (i / 5), -7), i % 5,"
                                   " 'D' || i, date('2026-01-01', '+' || (i % 365) || ' days'), 'P',"
                                   " 'Řádek deníku ' || i FROM n")
                        .arg(cs));
        // Here every row has its own number: i = 16 gives series P1, number 0000016 and the date
        // 2026-01-17.
        s.ExecSQL(seq.arg(kCash - 1)
                  + QStringLiteral("INSERT INTO %1.LPokl(DoklRada, DoklCislo, Datum, Text)"
                                   " SELECT 'P' || (i % 15), substr('0000000' || i, -7),"
                                   " date('2026-01-01', '+' || (i % 365) || ' days'), 'Pokladní doklad ' || i FROM n")
                        .arg(ls));
        // The copies below read the files through separate connections, which see only committed
        // rows.
        s.ExecSQL("COMMIT");
        l.Close();
        c.Close();

        roots_.Firma = QStringLiteral("ZALOHA");
        roots_.FirmLocal = roots_.FirmShared = firm_;
        roots_.Shared = root_.Run() + "/shared";
        roots_.PrgLocal = roots_.PrgShared = root_.Run() + "/prg";
        archive_ = root_.Run() + "/orbela.zip";
        // The raw side: closed copies of the same database files, and their archive.
        raw_ = root_.Run() + "/raw";
        for (const char* f : kFolders) {
            // SQLite creates a missing database file but not its folder.
            QDir().mkpath(raw_ + "/" + f);
            Copy(firm_ + "/" + f + "/data.sqlite", raw_ + "/" + f + "/data.sqlite");
        }
        rawArchive_ = root_.Run() + "/raw.zip";
    }

    // The SQLite backup API from one file into another.
    static void Copy(const QString& from, const QString& to)
    {
        sqlite3 *src = nullptr, *dst = nullptr;
        // Read-only mode keeps a missing source from being created as an empty database.
        sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(QFile::encodeName(to).constData(), &dst);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        if (b) {
            // -1 copies all the remaining pages in a single step.
            sqlite3_backup_step(b, -1);
            // Finishing must come before the closes, because sqlite3_close does not close a
            // connection with an unfinished backup.
            sqlite3_backup_finish(b);
        }
        sqlite3_close(dst);
        sqlite3_close(src);
    }

    // Blocks until the command ends, so a timed call includes starting the shell and the tool. Any
    // non-zero result goes to Fail.
    void Shell(const QString& command) const
    {
        if (std::system(command.toLocal8Bit().constData()) != 0)
            root_.Fail(QStringLiteral("failed: %1").arg(command));
    }

    bench::TBenchRoot root_;
    QString firm_, archive_, raw_, rawArchive_;
    TAreaRoots roots_;
};

// The firm is seeded on the first call and then shared by all benchmarks in the process. They call
// this ahead of their timed loops, so seeding is not measured.
TBackupEnvironment& Environment()
{
    static TBackupEnvironment env;
    return env;
}

// Restricts the archive to the firm's data and sets level 3, to match the zip -3 of the raw side.
TBackupOptions FirmOnly(const QString& archive)
{
    TBackupOptions o;
    o.Archive = archive;
    o.FirmData = true;
    o.UserSettings = false;
    o.ProgramData = false;
    o.Comment = ArchiveComment(QStringLiteral("ZALOHA"), QStringLiteral("Zapsal Bench"));
    o.Level = 3;
    return o;
}

void BM_Backup(benchmark::State& state, bool raw)
{
    TBackupEnvironment& env = Environment();
    for (auto _ : state) {
        if (raw) {
            state.PauseTiming();
            // zip updates an archive that already exists, so the old one is removed, untimed, to
            // make every iteration build it from nothing.
            QFile::remove(env.rawArchive_);
            state.ResumeTiming();
            // Running inside raw_ makes the stored paths begin at LDATA, CDATA and KData, which is
            // where the restore looks for them under its unzip folder.
            env.Shell(QStringLiteral("cd '%1' && zip -3 -q -r '%2' LDATA CDATA KData").arg(env.raw_, env.rawArchive_));
        } else {
            QString error;
            if (!MakeBackup(env.roots_, FirmOnly(env.archive_), {}, error))
                state.SkipWithError(error.toUtf8().constData());
        }
    }
}

void BM_Restore(benchmark::State& state, bool raw)
{
    TBackupEnvironment& env = Environment();
    QString error;
    // A filter may run the restore alone, so either archive is made here, outside the timing, if
    // no backup benchmark has left one.
    if (!QFile::exists(env.archive_) && !MakeBackup(env.roots_, FirmOnly(env.archive_), {}, error))
        state.SkipWithError(error.toUtf8().constData());
    if (!QFile::exists(env.rawArchive_))
        env.Shell(QStringLiteral("cd '%1' && zip -3 -q -r '%2' LDATA CDATA KData").arg(env.raw_, env.rawArchive_));
    const QString unzipped = env.root_.Run() + "/unzipped", closed = env.root_.Run() + "/closed";
    // Filling the destinations beforehand means the raw restore overwrites existing databases even
    // in its first iteration, as the program's restore does with the firm.
    for (const char* f : kFolders) {
        QDir().mkpath(closed + "/" + f);
        TBackupEnvironment::Copy(env.raw_ + "/" + f + "/data.sqlite", closed + "/" + f + "/data.sqlite");
    }
    for (auto _ : state) {
        if (raw) {
            state.PauseTiming();
            // Each iteration extracts into a folder that does not exist yet, and clearing the old
            // one is not timed.
            QDir(unzipped).removeRecursively();
            state.ResumeTiming();
            env.Shell(QStringLiteral("unzip -q -o '%1' -d '%2'").arg(env.rawArchive_, unzipped));
            for (const char* f : kFolders)
                TBackupEnvironment::Copy(unzipped + "/" + f + "/data.sqlite", closed + "/" + f + "/data.sqlite");
        } else {
            // The session and the archive are opened and destroyed within the iteration, so both
            // costs count towards the program's time.
            db::TSession session(env.firm_ + "/main.sqlite");
            TRestoreArchive archive(env.archive_);
            TRestoreChoice choice;
            if (!RestoreArchive(session, archive, env.roots_, choice, {}, error))
                state.SkipWithError(error.toUtf8().constData());
        }
    }
}

} // namespace

// The last captured argument is the raw flag. The iteration count is fixed at 3 instead of being
// chosen by the library.
BENCHMARK_CAPTURE(BM_Backup, orbela, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Backup, raw, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Restore, orbela, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Restore, raw, true)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
