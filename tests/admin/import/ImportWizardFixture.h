#pragma once
// Older installations made by the test writer beside a data root on which new
// firms can be created: one of the other program (marker files, "FIRMY.000",
// its catalog, each firm's tables in its subfolder) and
// one of an older DOS version ("DATAPRG/FIRMY.000", "S.CAT", each firm's
// "GPAR" with its server path and its tables). The catalog the program
// delivers describes their tables, and the files are written by its layouts;
// a firm's import runs headless through the import run, its parameters
// recorded.
#include "admin/firms/FirmAdminFixture.h"
#include "admin/run/RecordingDisplay.h"

#include "admin/import/ImportDetect.h"
#include "admin/import/ImportTransfer.h"
#include "data/global/FirmNames.h"
#include "admin/run/ImportRun.h"
#include "data/schema/DataSetup.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/BrixWriter.h"
#include "support/ImportCatalogWriter.h"

#include <QDate>
#include <QDir>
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

class ImportWizardFixture : public FirmAdminFixture {
protected:
    void SetUp() override
    {
        FirmAdminFixture::SetUp();
        QString error;
        ASSERT_TRUE(schema::GenerateNewFirmTemplates(programDir, &error)) << error.toStdString();
        // The layouts are those the program delivers, as a data root has them.
        ASSERT_TRUE(schema::LoadDeliveredImportCatalog(dataRoot, ORBELA_SOURCE_DIR "/data/delivered/Import", &error))
            << error.toStdString();
        ASSERT_TRUE(dmG->OpenImportCatalog());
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

    // A source file of the program's table, by the catalog's layout.
    CatalogFile Source(const char* program, const char* table) { return CatalogFile(*dmG, program, table); }

    // The other program's installation of version 99 in folder, with the
    // firms' list, its catalog, and each firm's tables: its addresses, kinds,
    // series, performances, receivables and payables, and cash journal. The
    // own firm's folder "{DATA}" is made when ownFirm.
    void WriteRofa(const QString& folder, const std::vector<SourceFirm>& firms, bool ownFirm = false)
    {
        QDir().mkpath(folder);
        BrixFileWriter::SaveBytes(folder + "/ROFA99.RDB", QByteArray());
        BrixFileWriter::SaveBytes(folder + "/PARAM3.000", QByteArray(1092, '\0'));
        BrixFileWriter list(kRofaFirmyLength);
        for (const SourceFirm& f : firms)
            list.Add().A(0, f.Dir, 8).A(8, f.Name, 30);
        list.Save(folder + "/FIRMY.000");
        std::vector<CatalogEntry> entries{{"ADR01", "01", "C:\\ROFA99\\"}};
        for (const char* t : kRofaTables)
            entries.push_back({t, "02", QStringLiteral("C:\\ROFA99\\X\\%1.DAT").arg(t)});
        WriteCatalogFile(folder + "/ROFA99.CAT", entries);
        if (ownFirm)
            QDir().mkpath(folder + "/{DATA}");
        for (const SourceFirm& f : firms) {
            if (!data::IsFirmFolderName(f.Dir))
                continue;
            const QString dir = folder + "/" + f.Dir;
            QDir().mkpath(dir);
            Source("Rofa99", "ADRESY").Add({{"Cislo", "A1"}, {"Firma", "Partner " + f.Dir}}).Save(dir + "/ADRESY.DAT");
            Source("Rofa99", "CISDRUH")
                .Add({{"Druh", "TR"}, {"NazevDruhu", "Tržby"}, {"Sloupec", "10"}, {"DPH", true}})
                .Save(dir + "/CISDRUH.DAT");
            Source("Rofa99", "CISDOKL")
                .Add({{"Doklad", "FA"}, {"NazevDokladu", "Faktury"}, {"Cislo", "0001"}, {"Plat", "H"}})
                .Save(dir + "/CISDOKL.DAT");
            Source("Rofa99", "CISVYKON").Add({{"Vykon", "V1"}, {"NazevVykonu", "Montáž"}}).Save(dir + "/CISVYKON.DAT");
            Source("Rofa99", "POHLZAV")
                .Add({{"DatumVyst", QDate(2026, 3, 1)}, {"Doklad", "FA/123"}, {"Text", "Faktura"}, {"Druh", "TR"},
                      {"Firma", "A1"}, {"Celkem", 1210.5}})
                .Save(dir + "/POHLZAV.DAT");
            // An internal row, and a bank row whose item takes the next key
            // of the items' counter while the run has closed the data.
            Source("Rofa99", "DENIK")
                .Add({{"Datum", QDate(2026, 3, 1)}, {"Doklad", "ID1"}, {"Text", "Řádek"}, {"Plat", "C"}, {"Celkem", 1.0}})
                .Add({{"Datum", QDate(2026, 3, 2)}, {"Doklad", "B/1"}, {"Text", "Výpis"}, {"Plat", "B"}, {"Celkem", 2.0}})
                .Save(dir + "/DENIK.DAT");
        }
    }

    // An older DOS version's installation of version 5: the firms' folders
    // are Adresář.Rok; each GPAR names the server folder "C:\UCTO\SERVER\".
    // Each firm has a record in every table of the catalog: its parameters,
    // account classes, chart of accounts, the four tables the import skips,
    // the addresses and their accounts.
    void WriteOrbela(const QString& folder, const std::vector<SourceFirm>& firms)
    {
        QDir().mkpath(folder + "/DATAPRG");
        QDir().mkpath(folder + "/SERVER");
        BrixFileWriter::SaveBytes(folder + "/S.RDB", QByteArray());
        BrixFileWriter::SaveBytes(folder + "/ORBELA0.TRG", QByteArray(560, '\0'));
        BrixFileWriter list(kOrbelaFirmyLength);
        for (const SourceFirm& f : firms)
            list.Add().A(0, f.Dir.section('.', 0, 0), 8).N(8, f.Dir.section('.', 1)).A(9, f.Name, 30);
        list.Save(folder + "/DATAPRG/FIRMY.000");
        std::vector<CatalogEntry> entries;
        for (const char* t : kOrbelaTables)
            entries.push_back({t, "05", QStringLiteral("C:\\UCTO\\FIRMA\\%1.DAT").arg(t)});
        WriteCatalogFile(folder + "/S.CAT", entries);
        for (const SourceFirm& f : firms) {
            const QString dir = folder + "/" + f.Dir;
            QDir().mkpath(dir);
            Source("Orbela5", "GPAR").Add({{"CestaNaServer", "C:\\UCTO\\SERVER\\"}}).Save(dir + "/GPAR.DAT");
            Source("Orbela5", "GSHRPAR")
                .Add({{"Firma", "Firma " + f.Dir}, {"Ulice", "Dlouhá 5"}, {"IČO", "12345678"}, {"Měna", "Kč"}, {"V", true}})
                .Save(dir + "/GSHRPAR.DAT");
            Source("Orbela5", "GUCTTR")
                .Add({{"Třída", "0"}, {"Název", "Dlouhodobý majetek"}, {"TypÚčtu", "A"}})
                .Save(dir + "/GUCTTR.DAT");
            Source("Orbela5", "GROZVRH")
                .Add({{"Účet", "211"}, {"Název", "Pokladna"}, {"TypÚčtu", "A"}, {"PS_MD", 100.5}})
                .Save(dir + "/GROZVRH.DAT");
            for (const char* t : {"UVYKR", "UVYKV", "UVYKC", "UVYKD"})
                Source("Orbela5", t).Add({}).Save(dir + "/" + t + ".DAT");
            Source("Orbela5", "GADRESY")
                .Add({{"ZkrFy", "A1"}, {"Firma", "Partner " + f.Dir}, {"Splatnost", 14}})
                .Save(dir + "/GADRESY.DAT");
            Source("Orbela5", "GADRUCT")
                .Add({{"ZkrFy", "A1"}, {"Název", "Běžný účet"}, {"Účet", "19-123/0800"}})
                .Save(dir + "/GADRUCT.DAT");
        }
    }

    // The tables of each program's installation catalog.
    static constexpr const char* kRofaTables[] = {"ADRESY", "CISDRUH", "CISDOKL", "CISVYKON", "POHLZAV", "DENIK"};
    static constexpr const char* kOrbelaTables[] = {"GPAR",  "GSHRPAR", "GUCTTR",  "GROZVRH", "UVYKR",
                                                    "UVYKV", "UVYKC",   "UVYKD",   "GADRESY", "GADRUCT"};

    // A value of a registered firm's table, read from its folder ("LDATA/S"
    // or "CDATA/S").
    QString FirmValue(const QString& firmName, const QString& folder, const QString& sql)
    {
        QString dir, root;
        bool shared = false;
        if (!dmG->FindUcFirma(firmName, dir, root, shared))
            return "<not registered>";
        return OnFolder(QDir(root).filePath(dir + "/" + folder), sql).toString();
    }

    // The addresses of a registered firm, read from its folder.
    QString Partners(const QString& firmName)
    {
        return FirmValue(firmName, "LDATA/S", "SELECT group_concat(Nazev) FROM %1.LAdresy");
    }
    // The journal rows of a registered firm (two per firm in its fixture).
    int JournalRows(const QString& firmName)
    {
        const QString n = FirmValue(firmName, "CDATA/S", "SELECT count(*) FROM %1.Cdenik");
        return n.startsWith('<') ? -1 : n.toInt();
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
