#include "DemoFirm.h"
#include "ExampleFirms.h"
#include "SetupModules.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "office/modules/TdmK.h"
#include "platform/db/DBError.h"
#include "lib/sys/FSysFiles.h"
#include "platform/ini/IniFile.h"
#include "reports/defs/ReportFiles.h"
#include "shell/startup/ProgramData.h"
#include "shell/startup/Startup.h"
#include "shell/user/User.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace orbela;

namespace {

// A data root with no firm gets a demo firm, so the program opens onto one: its
// folder DATA/DEMO with every firm table (created or completed, nothing lost);
// when it has no settings record, the code lists of a single-entry firm, its
// settings record and its books to start from (DemoFirm.h); its row in the
// firm list, and the firm as the administrator's last used one when no firm
// was used yet. A root that has a firm is left as it is.
bool EnsureDemoFirm(const QString& root, QString* error)
{
    const QString name = QStringLiteral("Ukázková firma s.r.o.");
    const QString folder = QStringLiteral("DEMO");
    return setup::WithDataModules(QCoreApplication::applicationDirPath(), root, error, [&](data::TdmG& g) {
        if (g.CountUcFirmy() > 0)
            return true;
        if (!schema::SetupEmptyFirm(root, folder, error))
            return false;
        const QString firmDir = data::DataFileName(folder);
        QString connectError;
        if (!g.ConnectFirma(firmDir, firmDir, connectError)) {
            *error = QStringLiteral("Data firmy %1 nelze připojit: %2").arg(firmDir, connectError);
            return false;
        }
        lib::TFTable& firma = ledger::dmL->taFirma();
        const bool hasSettings = firma.Active() && !firma.IsEmpty();
        if (!hasSettings) {
            // The lists go in through the folder, the firm record first.
            g.DisconnectFirma();
            if (!schema::WriteFirmStartLists(firmDir, QStringLiteral("J"), error))
                return false;
            if (!g.CreateFirma(firmDir, firmDir, name, QStringLiteral("J"))) {
                *error = QStringLiteral("Nastavení firmy %1 nelze zapsat.").arg(name);
                return false;
            }
            if (!setup::FillDemoFirm(error))
                return false;
        }
        g.DisconnectFirma();
        if (!g.RegisterUcFirma(QString(), name, folder, false, data::DataDir())) {
            *error = QStringLiteral("Firmu %1 nelze zapsat do seznamu firem.").arg(name);
            return false;
        }
        // The start-up reopens the firm recorded in the ini of the user who
        // logs on, and a root without passwords logs its administrator on by
        // itself: the demo firm goes into the administrator's ini.
        shell::TUser spravce;
        if (!spravce.Load(shell::SpravceName()))
            spravce.InitSpravce();
        ini::TIniFile userIni(data::UserIniFileOf(spravce.UID()));
        if (userIni.ReadString(QStringLiteral("StartUp"), QStringLiteral("Firma")).isEmpty()) {
            userIni.WriteString(QStringLiteral("StartUp"), QStringLiteral("Firma"), name);
            userIni.UpdateFile();
            if (userIni.Modified()) {
                *error = QStringLiteral("Soubor %1 nelze zapsat: %2").arg(userIni.FileName(), userIni.LastError());
                return false;
            }
        }
        return true;
    });
}

// The program map's pictures, drawn by the build into MAPA beside this tool,
// go into the root's map folder (replacing older drawings of ours). Without
// them beside the tool there is nothing to copy, and the map shows its pages
// without pictures.
bool CopyMapPictures(const QString& root, QString* error)
{
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/MAPA");
    if (!QDir(source).exists())
        return true;
    data::InitPaths(QCoreApplication::applicationDirPath(), root);
    const QString target = data::MapDir();
    data::FinalizePaths();
    if (sys::CopyFilesByMask(source, target, QStringLiteral("*.bmp")) < 0) {
        *error = QStringLiteral("Obrázky mapy programu nelze zkopírovat do složky %1.").arg(target);
        return false;
    }
    return true;
}

// The delivered report definitions and templates, copied by the build into
// Sestavy beside this tool, go into the root's reports folder where they are
// missing; a file already there (edited, or renamed by its state) stays.
bool CopyDeliveredReports(const QString& root, QString* error)
{
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/Sestavy");
    if (!QDir(source).exists())
        return true;
    data::InitPaths(QCoreApplication::applicationDirPath(), root);
    const QString target = data::ReportsDir();
    data::FinalizePaths();
    return reports::CopyDeliveredReports(source, target, error);
}

} // namespace

// Prepares data folders from nothing (a tool for installation and tests, not a
// feature of the program):
//   orbela-setup <data-root>                        folder layout, the field dictionary, the import catalog's
//                                                   layouts (replaced by the delivered ones), the program map's pictures,
//                                                   the delivered reports (missing ones only),
//                                                   the delivered program-wide lists (missing rows only),
//                                                   program-wide tables and, when no firm is
//                                                   registered, a demo firm; and the new-firm templates
//                                                   beside this tool when they are not those of its lists
//   orbela-setup <data-root> --empty-firm <folder>  also a firm's module folders and tables
//   orbela-setup --templates <program-dir>          the new-firm template folders and the example firms
// Running it again repairs and completes what is there; no rows are lost.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QTextStream err(stderr);
    const auto usage = [&err] {
        err << "Použití: orbela-setup <datový-kořen> [--empty-firm <složka>]\n"
               "        orbela-setup --templates <složka-programu>\n";
        return 2;
    };

    QString error;
    if (!args.isEmpty() && args.first() == QLatin1String("--templates")) {
        if (args.size() != 2)
            return usage();
        if (!orbela::schema::GenerateNewFirmTemplates(args.at(1), &error)
            || !orbela::setup::MakeExampleFirms(args.at(1), &error)) {
            err << error << "\n";
            return 1;
        }
        return 0;
    }

    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        return usage();
    const QString root = args.takeFirst();
    QString firmFolder;
    if (!args.isEmpty()) {
        if (args.size() != 2 || args.first() != QLatin1String("--empty-firm"))
            return usage();
        firmFolder = args.at(1);
    }
    if (!orbela::schema::SetupDataRoot(root, &error) || !orbela::schema::CompleteDeliveredDictionary(root, &error)
        || !orbela::schema::LoadDeliveredImportCatalog(
            root, QCoreApplication::applicationDirPath() + QStringLiteral("/Import"), &error)
        || !orbela::schema::CompleteDeliveredLists(
            root, QCoreApplication::applicationDirPath() + QStringLiteral("/Seznamy"), &error)
        || !CopyMapPictures(root, &error)
        || !CopyDeliveredReports(root, &error)
        || !orbela::schema::EnsureNewFirmTemplates(QCoreApplication::applicationDirPath(), &error)) {
        err << error << "\n";
        return 1;
    }
    if (!firmFolder.isEmpty() && !orbela::schema::SetupEmptyFirm(root, firmFolder, &error)) {
        err << error << "\n";
        return 1;
    }
    if (firmFolder.isEmpty() && !EnsureDemoFirm(root, &error)) {
        err << error << "\n";
        return 1;
    }
    return 0;
}
