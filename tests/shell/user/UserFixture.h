#pragma once
// Users, logon and the station log on real files: two computers, each with its
// own data root and system ini ("a" and "b"), over one shared folder (the data
// root of "a") that holds the users table and the station log. The
// program-wide module works on it; switching to computer "b" changes the data
// root, and so the system ini, and the system's names. Password hashing runs with
// the lowest limits, and a scripted message service fails on every box the
// test did not expect.
#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/global/TdmG.h"
#include "data/modules/ModuleSeams.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "lib/sys/FSysSystem.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/NumberUtils.h"
#include "platform/db/Session.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/startup/ProgramData.h"
#include "shell/startup/Startup.h"
#include "shell/user/PasswordHash.h"
#include "shell/user/User.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sodium.h>

#include "support/QtPrinters.h"

namespace orbela::test {

class UserFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        limits = shell::SetPasswordHashLimits({crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN});
        data::ResetGlobals();
        data::ResetModuleSeams();
        shell::CurrentUser = shell::TUser();
        // Computer "a" holds the data in its own data root; computer "b" finds
        // them there as its network folder and has only its system ini.
        rootA = tmp.file("a");
        rootB = tmp.file("b");
        net = rootA;
        QString error;
        ASSERT_TRUE(schema::SetupDataRoot(rootA, &error)) << error.toStdString();
        ASSERT_TRUE(QDir().mkpath(rootB + "/DATAPRG"));
        BeComputer('a');
        data::SetSessionNetDir(net);
        data::SessionOpened = true;
        program.OpenSession(net, QString());
        ASSERT_TRUE(program.CreateGlobalModule());
        program.Install(seams);
        shell::WindowHooks().UpdateMenus = [this] { hooks << "UpdateMenus"; };
        shell::WindowHooks().UpdateStatusBar = [this] { hooks << "UpdateStatusBar"; };
        shell::WindowHooks().AfterCreateAll = [this] { hooks << "AfterCreate"; };
    }
    void TearDown() override
    {
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_FALSE(db::AnyTransactionOpen());
        shell::CurrentUser = shell::TUser();
        shell::WindowHooks() = {};
        shell::FirmaHooks() = {};
        program.Free();
        names.reset();
        data::FinalizePaths();
        data::ResetGlobals();
        data::ResetModuleSeams();
        sys::SetApplicationTitle("Orbela");
        shell::SetPasswordHashLimits(limits);
    }

    // The computer the program runs on from now: its data root (and so its
    // system ini) and the names of the system and its user.
    void BeComputer(char which)
    {
        names.reset();
        if (which == 'a') {
            data::InitPaths(tmp.file("prg"), rootA);
            names.emplace("novak", "POCITAC-A", "Jan Novák");
        } else {
            data::InitPaths(tmp.file("prg"), rootB);
            names.emplace("svoboda", "POCITAC-B", "Eva Svobodová");
        }
    }

    static QDateTime At(const char* time) // "hh:mm:ss.zzz" on 5.3.2024
    {
        return QDateTime(QDate(2024, 3, 5), QTime::fromString(QString::fromLatin1(time), "HH:mm:ss.zzz"));
    }
    static QString Text(const QDateTime& t) { return t.toString("d.M.yyyy H:mm:ss"); }

    // A user saved to the table: the given rights text, firms and password.
    void AddUser(const QString& name, const QString& uid, const QString& password,
                 const QString& firmy = QString(), const QString& rights = QString(39, '1'))
    {
        shell::TUser u;
        u.SetUserName(name);
        u.SetDisplayName(name + " Testovací");
        u.SetUID(uid);
        u.SetRightsText(rights);
        u.SetVsechnyFirmy(firmy.isEmpty());
        u.SetFirmy(firmy);
        u.SetPassword(password);
        u.Save();
    }

    // A change made with another tool, on its own connection.
    void ToolSql(const QString& sqlWithTable)
    {
        db::TSession tool(tmp.file("tool.sqlite"));
        db::TDatabase gs(tool, "Tool", net + "/DATAPRG/GDATA/S");
        const QString schema = gs.EnsureAttached(false);
        gs.ExecSQL(QString(sqlWithTable).replace("%T", "\"" + schema + "\"."));
    }

    // The station log, "SID|CasPrihlaseni|UID|CasOdhlaseni|SysUserName|SysComputerName"
    // per row in key order, times as stored.
    QStringList LogRows()
    {
        db::TSession tool(tmp.file("tool.sqlite"));
        db::TDatabase gs(tool, "Tool", net + "/DATAPRG/GDATA/S");
        db::TStmt st(tool, QStringLiteral("SELECT SID, CasPrihlaseni, UID, CasOdhlaseni, SysUserName, SysComputerName "
                                          "FROM \"%1\".GLogSt ORDER BY SID, CasPrihlaseni")
                               .arg(gs.EnsureAttached(false)));
        QStringList rows;
        while (st.Step()) {
            QStringList r;
            for (int i = 0; i < 6; ++i)
                r << st.Text(i);
            rows << r.join('|');
        }
        return rows;
    }
    static QString Stamp(const QDateTime& t) { return t.toString("yyyy-MM-dd HH:mm:ss.zzz"); }

    QString LogonKey(const QString& key)
    {
        return ini::TIniFile(data::SystemIniFile()).ReadString("Logon", key);
    }

    shell::TPasswordHashLimits limits;
    TempDir tmp;
    QString net, rootA, rootB;
    std::optional<sys::TSystemNamesOverride> names;
    ui::TScriptedMessageService boxes;
    shell::TProgramData program;
    shell::TStartupSeams seams;
    QStringList hooks;
};

} // namespace orbela::test
