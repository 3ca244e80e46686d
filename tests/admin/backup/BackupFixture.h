#pragma once
// Backups and restores on real folders: a data root with its program data, a
// registered firm "Demo" with a mark in its record, a users' ini file, the
// archive's folder, and the state of everything a restore may touch (a
// digest of every table of the six data folders and the ini file's bytes).

#include "admin/firms/FirmAdminFixture.h"

#include "admin/backup/Backup.h"
#include "admin/backup/Restore.h"
#include "platform/db/Collation.h"
#include "support/ZipCraft.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QDir>
#include <QFile>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

namespace orbela::test {

using namespace orbela::admin::backup;

class BackupFixture : public FirmAdminFixture {
protected:
    void SetUp() override
    {
        FirmAdminFixture::SetUp();
        firmRoot = Firm(QStringLiteral("Demo"), QStringLiteral("demo"));
        roots = Roots(firmRoot, firmRoot);
        ini = QDir(roots.Shared).filePath(QStringLiteral("Orbela.ini"));
        WriteBytes(ini, "[Main]\nStav=puvodni\n");
        archive = tmp.file(QStringLiteral("zalohy/Demo 261215.zip"));
        QDir().mkpath(tmp.file(QStringLiteral("zalohy")));
        hooks.CloseDataSets = [this] { dmG->CloseAllDataSets(); };
        hooks.ReopenDataSets = [this] { dmG->ReopenDataSets(); };
    }

    TAreaRoots Roots(const QString& local, const QString& shared, const QString& firma = QStringLiteral("Demo")) const
    {
        TAreaRoots r;
        r.Firma = firma;
        r.FirmLocal = local;
        r.FirmShared = shared;
        r.Shared = data::SharedDir();
        r.PrgLocal = data::DataPrgDir();
        r.PrgShared = data::SharedDataPrgDir();
        return r;
    }

    TBackupOptions Options(bool firm = true, bool usr = true, bool prg = true) const
    {
        TBackupOptions o;
        o.Archive = archive;
        o.FirmData = firm;
        o.UserSettings = usr;
        o.ProgramData = prg;
        o.Comment = ArchiveComment(roots.Firma, QStringLiteral("Zapsal Tester dne 15.12.2026 10:00:00. Obsahuje:"));
        return o;
    }

    bool TakeBackup(const TBackupOptions& o, QString* why = nullptr)
    {
        QString error;
        const bool ok = MakeBackup(roots, o, {}, error);
        if (why)
            *why = error;
        else
            EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }

    bool TakeRestore(const TRestoreChoice& choice, QString& error, const QString& path = {})
    {
        TRestoreArchive a(path.isEmpty() ? archive : path);
        return RestoreArchive(*session, a, roots, choice, hooks, error);
    }

    static TRestoreChoice Areas(bool firm, bool usr, bool prg)
    {
        TRestoreChoice c;
        c.Areas[int(TArea::FirmData)] = firm;
        c.Areas[int(TArea::UserSettings)] = usr;
        c.Areas[int(TArea::ProgramData)] = prg;
        return c;
    }

    struct TState {
        std::map<QString, std::map<std::string, std::string>> Databases;
        QByteArray Ini;
        bool operator==(const TState&) const = default;
    };
    // The firm's four data folders and the two program data folders.
    QStringList DataFolders() const
    {
        QStringList folders;
        for (const char* f : {"LDATA/S", "LDATA/L", "CDATA/S", "KData/S"})
            folders << QDir(firmRoot).filePath(QLatin1String(f));
        if (roots.FirmShared != firmRoot)
            for (const char* f : {"LDATA/S", "CDATA/S", "KData/S"})
                folders << QDir(roots.FirmShared).filePath(QLatin1String(f));
        folders << QDir(roots.PrgShared).filePath(QStringLiteral("GDATA/S"))
                << QDir(roots.PrgLocal).filePath(QStringLiteral("GDATA/L"));
        return folders;
    }
    TState State() const
    {
        TState s;
        for (const QString& f : DataFolders())
            s.Databases[f] = Digest(f);
        s.Ini = ReadBytes(ini);
        return s;
    }

    // Changes every area: a new row in each firm and program folder (a new
    // bookmark each time), the firm's name, the ini file.
    void ChangeEverything()
    {
        const QString shared = roots.FirmShared;
        OnFolder(QDir(shared).filePath("LDATA/S"), "UPDATE %1.LFirma SET Nazev='Změněno'");
        const std::pair<QString, const char*> rows[] = {
            {QDir(shared).filePath("LDATA/S"), "LPokl"},         {QDir(firmRoot).filePath("LDATA/L"), "LMsg"},
            {QDir(shared).filePath("CDATA/S"), "Cdenik"},        {QDir(shared).filePath("KData/S"), "Kauta"},
            {QDir(roots.PrgShared).filePath("GDATA/S"), "GLogSt"}, {QDir(roots.PrgLocal).filePath("GDATA/L"), "Gbanky"},
        };
        for (const auto& [folder, table] : rows)
            OnFolder(folder, QStringLiteral("INSERT OR REPLACE INTO %1.") + QLatin1String(table) + " DEFAULT VALUES");
        WriteBytes(ini, "[Main]\nStav=zmeneno\n");
    }

    // Names and contents of every file under the folder (links as their targets).
    static std::map<QString, QByteArray> Tree(const QString& folder)
    {
        std::map<QString, QByteArray> files;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            files[QDir(folder).relativeFilePath(path)] =
                info.isSymLink() ? ("-> " + info.symLinkTarget().toUtf8()) : info.isFile() ? ReadBytes(path) : "<dir>";
        }
        return files;
    }

    // Runs body in a child process; its exit code (77: killed at a fault point).
    static int InChild(const std::function<int()>& body)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            int code = 1;
            try {
                code = body();
            } catch (...) {
            }
            _exit(code);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QString firmRoot;
    TAreaRoots roots;
    QString ini;
    QString archive;
    TRestoreHooks hooks;
};

} // namespace orbela::test
