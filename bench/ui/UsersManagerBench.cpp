// Filling the users manager's list with 1,000 users: BM_UsersManagerFill/orbela
// (the window's FillList: the names read from the users table, sorted in Czech
// order ignoring case with the administrator first, and the first screen of the
// list painted) beside BM_UsersManagerFill/raw (the names read with plain
// SQLite and sorted by std::sort with the same comparison, the floor). The
// ratio orbela/raw is the figure to read.

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/global/UserIds.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/TfmAbsMdi.h"
#include "shell/ui/TfmUzivatele.h"
#include "shell/user/User.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace orbela;

namespace {

// The total includes the administrator, so the fill loop starts at 1 and adds 999 users; the count
// check at the end of the constructor relies on this sum.
constexpr int kUsers = 1000;

struct TUsersRoot {
    QTemporaryDir dir;
    QString root;
    shell::TProgramData program;
    QMdiArea area;
    shell::TfmUzivatele* manager = nullptr;

    // The order matters: the paths and the data root come before the session, the session before
    // the global module whose users table is filled, and the MDI area is set before the manager's
    // window is opened. The checks that fail end the process, since neither benchmark could then
    // give a meaningful figure.
    TUsersRoot()
    {
        root = dir.filePath(QStringLiteral("root"));
        QString error;
        data::InitPaths(dir.filePath(QStringLiteral("prg")), root);
        if (!schema::SetupDataRoot(root, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::exit(1);
        }
        data::SetSessionNetDir(root);
        data::SessionOpened = true;
        program.OpenSession(root, QString());
        program.CreateGlobalModule();
        shell::CurrentUser.AutoLogin();

        // Names of mixed case and accents, so the Czech order has work to do.
        const char* first[] = {"Čeněk", "adam", "Božena", "chrudoš", "Hynek", "šárka", "Zdeněk", "ivana",
                               "Řehoř", "eva", "Ludmila", "ondřej", "Žofie", "cyril", "Petr", "jan"};
        lib::TFTable& users = data::dmG->Table(QStringLiteral("taUzivatele"));
        db::TDatabase& database = *users.Database();
        // One transaction spans the whole loop, so the new users are committed together.
        database.StartTransaction();
        QString uid = QStringLiteral("01");
        unsigned seed = 12345;
        for (int i = 1; i < kUsers; ++i) {
            // The fixed seed gives the same names on every run, and the unsigned product wraps at
            // 32 bits. The index comes from the upper half because the lowest bits of such a
            // generator repeat after a few steps. The first step gives 3554416254; shifted right
            // by 16 that is 54236, and modulo 16 it is 12, so the first user is "Žofie 1".
            seed = seed * 1103515245u + 12345u;
            shell::TUser user;
            user.InitNewUser();
            user.SetUserName(QString::fromUtf8(first[(seed >> 16) % 16]) + QStringLiteral(" %1").arg(i));
            // The id is set before it is advanced, so the first new user gets "01".
            user.SetUID(uid);
            data::IncUID(uid);
            user.Save();
        }
        database.Commit();

        area.resize(800, 600);
        area.show();
        shell::SetMdiAreaForChildren(&area);
        manager = shell::ShowUsers();
        QApplication::processEvents();
        // A hidden widget ignores repaint(), and a very low one would paint few rows; either would
        // leave the painting out of the measured time.
        if (!manager->lbSeznam->viewport()->isVisible() || manager->lbSeznam->viewport()->height() < 100) {
            std::fprintf(stderr, "The list is not shown.\n");
            std::exit(1);
        }
        if (manager->lbSeznam->count() != kUsers) {
            std::fprintf(stderr, "The list holds %d users.\n", manager->lbSeznam->count());
            std::exit(1);
        }
    }
};

// Built on the first call and shared by both benchmarks. Each calls it before its timed loop, so
// the setup is not measured.
TUsersRoot& Root()
{
    static TUsersRoot* root = new TUsersRoot; // lives to the end of the process
    return *root;
}

void BM_UsersManagerFill_raw(benchmark::State& state)
{
    // Opens the shared users database on a read-only connection of its own, beside the session's.
    const QString file = Root().root + QStringLiteral("/DATAPRG/GDATA/S/") + QLatin1String(db::kFolderFileName);
    sqlite3* dbh = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &dbh, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    db::RegisterCzechCollations(dbh);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(dbh, "SELECT UserName FROM GUziv", -1, &st, nullptr);
    // A failed prepare leaves the statement null; the connection still has to be closed before
    // returning.
    if (!st) {
        state.SkipWithError(sqlite3_errmsg(dbh));
        sqlite3_close(dbh);
        return;
    }
    const QString spravce = shell::SpravceName();
    for (auto _ : state) {
        QStringList names;
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                       sqlite3_column_bytes(st, 0));
        // Ends the read and rewinds the statement, so the next iteration starts at the first row
        // again.
        sqlite3_reset(st);
        // The strict "< 0" makes equal names compare false both ways, as std::sort requires.
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return db::CompareCzech(a, b, true) < 0; });
        // Both -1 (not found) and 0 (already first) need no move. At 5, the name goes to 0 and the
        // five before it shift down by one, keeping their order.
        const qsizetype at = names.indexOf(spravce);
        if (at > 0)
            names.move(at, 0);
        benchmark::DoNotOptimize(names.constData());
    }
    sqlite3_finalize(st);
    sqlite3_close(dbh);
}

void BM_UsersManagerFill_orbela(benchmark::State& state)
{
    shell::TfmUzivatele* manager = Root().manager;
    for (auto _ : state) {
        manager->FillList();
        // repaint() paints at once, inside the timed loop; update() would only queue an event that
        // this loop never processes.
        manager->lbSeznam->viewport()->repaint();
    }
    // Checked once after the loop, so it adds nothing to the time.
    if (manager->lbSeznam->item(0)->text() != shell::SpravceName())
        state.SkipWithError("the administrator is not first");
}

} // namespace

BENCHMARK(BM_UsersManagerFill_raw)->Name("BM_UsersManagerFill/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UsersManagerFill_orbela)->Name("BM_UsersManagerFill/orbela")->Unit(benchmark::kMillisecond);

