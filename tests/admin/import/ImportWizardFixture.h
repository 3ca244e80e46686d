#pragma once
// Older installations made by the test writer beside a data root on which new
// firms can be created: one of the other program (marker files, "FIRMY.000",
// its catalog, each firm's addresses and cash journal in its subfolder) and
// one of an older DOS version ("DATAPRG/FIRMY.000", "S.CAT", each firm's
// "GPAR" with its server path and its addresses). The import catalog
// describes their tables, and a firm's import runs headless through the
// import run, its parameters recorded.
#include "admin/firms/FirmAdminFixture.h"
#include "admin/run/RecordingDisplay.h"
#include "ledger/import/ImportDenikFixture.h"

#include "admin/import/ImportDetect.h"
#include "admin/import/ImportTransfer.h"
#include "data/global/FirmNames.h"
#include "admin/run/ImportRun.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QDirIterator>
#include <QFile>

namespace orbela::test {

struct SourceFirm {
    QString Dir;  // the folder as the list has it
    QString Name;
};

// The other program's list record and the older DOS version's one.
inline constexpr int kRofaFirmyLength = 38;
inline constexpr int kOrbelaFirmyLength = 72;
// "GPAR" of the older DOS version: the deletion byte, then its server path.
inline const std::vector<CatalogField> kGpar{{"A", "CestaNaServer", 1, 40}};

class ImportWizardFixture : public FirmAdminFixture {
protected:
    void SetUp() override
    {
        FirmAdminFixture::SetUp();
        QString error;
        ASSERT_TRUE(schema::GenerateNewFirmTemplates(programDir, &error)) << error.toStdString();
        ASSERT_TRUE(dmG->OpenImportCatalog());
        using namespace importfirms;
        for (const auto& [table, layout] : {std::pair{"ADRESY", &kRofaAdresy}, {"CISDRUH", &kDruhy},
                                            {"CISDOKL", &kDoklady}, {"CISVYKON", &kVykony}, {"POHLZAV", &kPz},
                                            {"DENIK", &kDenik}})
            AddCatalogTable(*dmG, "Rofa99", table, true, layout->fields);
        AddCatalogTable(*dmG, "Orbela5", "GSHRPAR", true, kShrpar.fields);
        AddCatalogTable(*dmG, "Orbela5", "GADRESY", true, kAdresy.fields);
        AddCatalogTable(*dmG, "Orbela5", "GPAR", true, kGpar);
        for (const char* t : {"GUCTTR", "GROZVRH", "UVYKR", "UVYKV", "UVYKC", "UVYKD", "GADRUCT"})
            AddCatalogTable(*dmG, "Orbela5", t, true, {{"A", "Kód", 1, 5}});
        QDir().mkpath(data::UtilsDir());
        runImport = [this](const admin::TImportParams& p, quint8 modules) {
            runs.push_back({p, modules});
            TRecordingDisplay display(*session);
            admin::TImportRun run(*session, display, p);
            run.Start(modules);
            run.Wait();
            committed.push_back(run.Committed());
        };
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
        admin::RofaExporterHook() = nullptr;
        data::ClearImportLog();
        FirmAdminFixture::TearDown();
    }

    // The other program's installation of version 99 in folder, with the
    // firms' list, its catalog, and each firm's addresses and journal. The
    // own firm's folder "{DATA}" is made when ownFirm.
    void WriteRofa(const QString& folder, const std::vector<SourceFirm>& firms, bool ownFirm = false)
    {
        using namespace importfirms;
        QDir().mkpath(folder);
        BrixFileWriter::SaveBytes(folder + "/ROFA99.RDB", QByteArray());
        BrixFileWriter::SaveBytes(folder + "/PARAM3.000", QByteArray(1092, '\0'));
        BrixFileWriter list(kRofaFirmyLength);
        for (const SourceFirm& f : firms)
            list.Add().A(0, f.Dir, 8).A(8, f.Name, 30);
        list.Save(folder + "/FIRMY.000");
        std::vector<CatalogEntry> entries{{"ADR01", "01", "C:\\ROFA99\\"}};
        for (const char* t : {"ADRESY", "CISDRUH", "CISDOKL", "CISVYKON", "POHLZAV", "DENIK"})
            entries.push_back({t, "02", QStringLiteral("C:\\ROFA99\\X\\%1.DAT").arg(t)});
        WriteCatalogFile(folder + "/ROFA99.CAT", entries);
        if (ownFirm)
            QDir().mkpath(folder + "/{DATA}");
        for (const SourceFirm& f : firms) {
            if (!data::IsFirmFolderName(f.Dir))
                continue;
            const QString dir = folder + "/" + f.Dir;
            QDir().mkpath(dir);
            BrixFileWriter adresy(kRofaAdresy.length);
            adresy.Add().A(kRofaAdresy["Cislo"], "A1", 5).A(kRofaAdresy["Firma"], "Partner " + f.Dir, 30);
            adresy.Save(dir + "/ADRESY.DAT");
            BrixFileWriter denik(kDenik.length);
            // An internal row, and a bank row whose item takes the next key
            // of the items' counter while the run has closed the data.
            denik.Add().R(kDenik["Datum"], Day(2026, 3, 1)).A(kDenik["Doklad"], "ID1", 30)
                .A(kDenik["Text"], "Řádek", 30).A(kDenik["Plat"], "C", 1).F(kDenik["Celkem"], 100, 6);
            denik.Add().R(kDenik["Datum"], Day(2026, 3, 2)).A(kDenik["Doklad"], "B/1", 30)
                .A(kDenik["Text"], "Výpis", 30).A(kDenik["Plat"], "B", 1).F(kDenik["Celkem"], 200, 6);
            denik.Save(dir + "/DENIK.DAT");
        }
    }

    // An older DOS version's installation of version 5: the firms' folders
    // are Adresář.Rok; each GPAR names the server folder "C:\UCTO\SERVER\".
    void WriteOrbela(const QString& folder, const std::vector<SourceFirm>& firms)
    {
        using namespace importfirms;
        QDir().mkpath(folder + "/DATAPRG");
        QDir().mkpath(folder + "/SERVER");
        BrixFileWriter::SaveBytes(folder + "/S.RDB", QByteArray());
        BrixFileWriter::SaveBytes(folder + "/ORBELA0.TRG", QByteArray(560, '\0'));
        BrixFileWriter list(kOrbelaFirmyLength);
        for (const SourceFirm& f : firms)
            list.Add().A(0, f.Dir.section('.', 0, 0), 8).N(8, f.Dir.section('.', 1)).A(9, f.Name, 30);
        list.Save(folder + "/DATAPRG/FIRMY.000");
        std::vector<CatalogEntry> entries;
        for (const char* t : {"GPAR", "GSHRPAR", "GUCTTR", "GROZVRH", "UVYKR", "UVYKV", "UVYKC", "UVYKD", "GADRESY", "GADRUCT"})
            entries.push_back({t, "05", QStringLiteral("C:\\UCTO\\FIRMA\\%1.DAT").arg(t)});
        WriteCatalogFile(folder + "/S.CAT", entries);
        for (const SourceFirm& f : firms) {
            const QString dir = folder + "/" + f.Dir;
            QDir().mkpath(dir);
            BrixFileWriter gpar(41);
            gpar.Add().A(1, "C:\\UCTO\\SERVER\\", 40);
            gpar.Save(dir + "/GPAR.DAT");
            BrixFileWriter adresy(kAdresy.length);
            adresy.Add().A(kAdresy["ZkrFy"], "A1", 5).A(kAdresy["Firma"], "Partner " + f.Dir, 50);
            adresy.Save(dir + "/GADRESY.DAT");
        }
    }

    // The addresses of a registered firm, read from its folder.
    QString Partners(const QString& firmName)
    {
        QString folder, root;
        bool shared = false;
        if (!dmG->FindUcFirma(firmName, folder, root, shared))
            return "<not registered>";
        return OnFolder(QDir(root).filePath(folder + "/LDATA/S"), "SELECT group_concat(Nazev) FROM %1.LAdresy").toString();
    }
    // The journal rows of a registered firm (two per firm in its fixture).
    int JournalRows(const QString& firmName)
    {
        QString folder, root;
        bool shared = false;
        if (!dmG->FindUcFirma(firmName, folder, root, shared))
            return -1;
        return OnFolder(QDir(root).filePath(folder + "/CDATA/S"), "SELECT count(*) FROM %1.Cdenik").toInt();
    }
    // Every file under folder with its size, but those whose path begins with
    // one of the given texts.
    static QStringList Tree(const QString& folder, const QStringList& skipped = {})
    {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = QDir(folder).relativeFilePath(path);
            bool skip = false;
            for (const QString& s : skipped)
                skip = skip || rel.startsWith(s);
            if (!skip)
                out << rel + " " + QString::number(it.fileInfo().isDir() ? -1 : it.fileInfo().size());
        }
        out.sort();
        return out;
    }
    QString LogPath(const QString& firmName) const { return data::DataDir() + "/" + admin::ImportLogName(firmName); }

    ui::TScriptedDialogService dialogs;
    std::function<void(const admin::TImportParams&, quint8)> runImport;
    struct Run {
        admin::TImportParams params;
        quint8 modules;
    };
    std::vector<Run> runs;
    std::vector<bool> committed;
};

} // namespace orbela::test
