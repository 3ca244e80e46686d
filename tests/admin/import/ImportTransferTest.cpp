// The data transfer without its window: the transfer list and the exporter of
// the other program, the import logs' names, the firms of an older DOS
// version created, imported and opened, and a hostile firm list of the other
// program that must not lead anything out of the data root, UTILS and the
// installation.
#include "admin/import/ImportWizardFixture.h"

#include "platform/ini/IniFile.h"
#include "platform/text/CodePage.h"
#include "shell/startup/ProgramData.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class ImportWizard : public ImportWizardFixture {};

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void SetExporter(const QString& command)
{
    ini::TIniFile ini(data::SystemIniFile());
    ini.WriteString("Import", "RofaExporter", command);
    ASSERT_TRUE(ini.UpdateFile());
}

} // namespace

TEST_F(ImportWizard, TheTransferListNamesTheFolderAndTheFirmsInCodePage1250)
{
    const QString source = tmp.file("Účetnictví/ROFA99");
    for (const char* ini : {"ANNA.ini", "beta.INI", "CEJA.ini"})
        BrixFileWriter::SaveBytes(data::UtilsDir() + "/" + ini, "x");
    QStringList exported;
    admin::RofaExporterHook() = [&](const QString& from, const QString& rdb) {
        exported << from << rdb;
        // The list is complete when the exporter runs.
        exported << QString::number(Read(data::UtilsDir() + "/u99o2000.txt").count("\r\n"));
        return true;
    };
    ASSERT_TRUE(admin::WriteRofaTransferList(99, source, {"ANNA", "BETA"}));
    const QByteArray list = Read(data::UtilsDir() + "/u99o2000.txt");
    EXPECT_EQ(list, "DK=0\r\n" + text::FromUnicode(source + "/", 1250) + "\r\nANNA\r\nBETA\r\n");
    EXPECT_EQ(list.split('\n').size() - 1, 4);
    EXPECT_TRUE(list.contains("\xDA\xE8")) << "Úč in code page 1250";
    EXPECT_EQ(exported, QStringList({source, data::UtilsDir() + "/u99o2000.rdb", "4"}));
    EXPECT_FALSE(QFile::exists(data::UtilsDir() + "/ANNA.ini"));
    EXPECT_FALSE(QFile::exists(data::UtilsDir() + "/beta.INI"));
    EXPECT_TRUE(QFile::exists(data::UtilsDir() + "/CEJA.ini"));
    ASSERT_TRUE(admin::WriteRofaTransferList(98, source, {}));
    EXPECT_EQ(Read(data::UtilsDir() + "/u98o2000.txt").count("\r\n"), 2);
}

// The system ini names the exporter; it runs without a shell, with its
// arguments as written and the ".rdb" file for "%1", in the source folder.
TEST_F(ImportWizard, TheExporterIsTheCommandOfTheSystemIni)
{
    const QString source = tmp.file("ROFA");
    QDir().mkpath(source);
    const QString script = tmp.file("exporter.sh");
    BrixFileWriter::SaveBytes(script, "pwd > \"$0.args\"; for a in \"$@\"; do echo \"$a\" >> \"$0.args\"; done\n");
    const QString rdb = data::UtilsDir() + "/u99o2000.rdb";
    struct Case {
        const char* what;
        QString command;
        bool answer;
        QString box; // the one box expected, empty: none
        QString recorded;
    };
    const Case cases[] = {
        {"none configured", "", true,
         "Převodní program systému ROFA není k dispozici; převedou se data, která jsou ve složce " + source + ".", "<missing>"},
        {"a shell script with quoted arguments", "sh " + script + " --seznam %1 \"a b;rm x\" $HOME", true, "",
         source + "\n--seznam\n" + rdb + "\na b;rm x\n$HOME\n"},
        {"a program that is not there", "/nonexistent/UBrix %1", false,
         "Chyba v provedení programu /nonexistent/UBrix " + rdb, "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(script + ".args");
        SetExporter(c.command);
        if (!c.box.isEmpty())
            boxes.Expect(ui::IDOK, c.box);
        EXPECT_EQ(admin::WriteRofaTransferList(99, source, {"ANNA"}), c.answer);
        EXPECT_EQ(QString::fromUtf8(Read(script + ".args")), c.recorded);
        EXPECT_TRUE(Read(data::UtilsDir() + "/u99o2000.txt").endsWith("\r\nANNA\r\n"));
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    }
}

TEST_F(ImportWizard, ALogNameStaysOneFileOfTheDataFolder)
{
    const std::pair<QString, QString> cases[] = {
        {"Alfa s.r.o.", "Průběh importu Alfa s.r.o.txt"},
        {"Beta", "Průběh importu Beta.txt"},
        {"../a/b", "Průběh importu .._a_b.txt"},
        {QString("Řádek\nnový\tznak\\x"), "Průběh importu Řádek_nový_znak_x.txt"},
    };
    for (const auto& [name, log] : cases) {
        EXPECT_EQ(admin::ImportLogName(name), log);
        ASSERT_TRUE(data::StartImportLog(admin::ImportLogName(name))) << name.toStdString();
        EXPECT_EQ(QFileInfo(data::ImportLogFile()).path(), data::DataDir());
    }
}

// Two firms of an older DOS version: each created as a double-entry firm,
// made current and imported in its own run with the folders the run needs
// (the server path of its GPAR placed into the installation), its log
// offered; the firm open before is closed first and the first new one is
// open at the end.
TEST_F(ImportWizard, TheOlderDosVersionsFirmsAreCreatedImportedAndTheFirstOpened)
{
    Firm("Stará", "STARA");
    ASSERT_TRUE(shell::OpenFirma("Stará", false));
    const QString source = tmp.file("UCTO") + "/";
    WriteOrbela(source, {{"FIRMA1.24", "Alfa"}, {"FIRMA2.25", ""}});
    std::vector<admin::TImportFirm> firms;
    QString error;
    ASSERT_TRUE(admin::ReadImportFirms(admin::kImportOrbela5x, source, firms, error)) << error.toStdString();
    ASSERT_EQ(firms.size(), 2u);
    EXPECT_EQ(firms[0].Folder + "|" + firms[0].Name + "|" + firms[1].Folder + "|" + firms[1].Name, "FIRMA1.24|Alfa|FIRMA2.25|");
    boxes.Expect(ui::IDYES, "Záznam o průběhu importu dat firmy je uložen v souboru\n" + LogPath("Alfa"));
    boxes.Expect(ui::IDNO, LogPath("FIRMA2.25"));
    int steps = 0;
    ASSERT_TRUE(admin::RunImportTransfer(admin::kImportOrbela5x, source, firms, {runImport, [&] { ++steps; }}));
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(runs.size(), 2u);
    for (size_t i = 0; i < runs.size(); ++i) {
        const QString folder = firms[i].Folder;
        const admin::TImportParams& p = runs[i].params;
        EXPECT_EQ(QString("%1|%2|%3|%4|%5|%6").arg(QChar(p.Kind)).arg(p.Version).arg(p.Folder1, p.Folder2, p.Folder3).arg(runs[i].modules),
                  QString("S|5|%1|%1%2/|%1SERVER/%2/|2").arg(source, folder));
        EXPECT_TRUE(committed[i]);
    }
    EXPECT_EQ(Partners("Alfa"), "Partner FIRMA1.24");
    EXPECT_EQ(Partners("FIRMA2.25"), "Partner FIRMA2.25");
    EXPECT_EQ(shell::Firma(), "Alfa");
    EXPECT_EQ(dmL->taFirma().FieldByName("TypOrganizace").AsString(), "P");
    ASSERT_EQ(dialogs.OpenedUrls().size(), 1u);
    EXPECT_EQ(dialogs.OpenedUrls()[0].toLocalFile(), LogPath("Alfa"));
    // Each firm's log tells of its own import.
    for (const char* firm : {"Alfa", "FIRMA2.25"})
        EXPECT_TRUE(Read(LogPath(firm)).contains("Import účetního rozvrhu\npřeneseno záznamů: 1")) << firm;
    EXPECT_TRUE(data::ImportLogFile().isEmpty());
}

// An installation of each older program made by the layouts the program
// delivers, with a record in every table its catalog names: the firm is
// created and takes the data of every table the import reads; nothing is
// said but the offer of its log.
TEST_F(ImportWizard, AnInstallationOfTheDeliveredLayoutsImportsAFirmWithItsData)
{
    admin::RofaExporterHook() = [](const QString&, const QString&) { return true; };
    struct Check {
        const char* folder;
        const char* sql;
        const char* value;
    };
    struct Case {
        int kind;
        QString source;
        SourceFirm firm;
        std::vector<Check> checks;
    };
    const Case cases[] = {
        {admin::kImportOrbela5x, tmp.file("UCTO") + "/", {"FIRMA1.24", "Alfa"},
         {{"LDATA/S", "SELECT Nazev || '|' || Ulice || '|' || ICO || '|' || Vykony FROM %1.LFirma",
           "Firma FIRMA1.24|Dlouhá 5|12345678|1"},
          {"LDATA/S", "SELECT group_concat(Trida || '|' || Nazev || '|' || TypUctu) FROM %1.Ltridy",
           "0|Dlouhodobý majetek|A"},
          {"LDATA/S", "SELECT group_concat(Ucet || '|' || Nazev || '|' || PSMD) FROM %1.Lrozvrh", "211|Pokladna|100.5"},
          {"LDATA/S", "SELECT group_concat(Firma || '|' || Nazev || '|' || Splatnost) FROM %1.LAdresy",
           "A1|Partner FIRMA1.24|14"},
          {"LDATA/S", "SELECT group_concat(Firma || '|' || Nazev || '|' || BaUcet) FROM %1.LAdruct",
           "A1|Běžný účet|19-123/0800"}}},
        {admin::kImportRofa, tmp.file("ROFA99"), {"BETA", "Beta"},
         {{"LDATA/S", "SELECT group_concat(Firma || '|' || Nazev) FROM %1.LAdresy", "A1|Partner BETA"},
          {"LDATA/S", "SELECT group_concat(Druh || '|' || Nazev || '|' || Sloupec) FROM %1.Ldruhy", "TR|Tržby|10"},
          {"LDATA/S", "SELECT group_concat(Rada || '|' || Nazev) FROM %1.Ldoklady", "FA/|Faktury"},
          {"LDATA/S", "SELECT group_concat(Vykon || '|' || Nazev) FROM %1.Lvykony", "V1|Montáž"},
          {"LDATA/S", "SELECT group_concat(DoklSRada || DoklSCislo || '|' || Firma || '|' || Celkem) FROM %1.Lpz",
           "FA/123|A1|1210.5"},
          {"CDATA/S", "SELECT group_concat(DokladS || '|' || Celkem) FROM (SELECT * FROM %1.Cdenik ORDER BY Datum)",
           "ID1|1.0,B/1|2.0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firm.Name.toStdString());
        if (c.kind == admin::kImportOrbela5x)
            WriteOrbela(c.source, {c.firm});
        else
            WriteRofa(c.source, {c.firm});
        std::vector<admin::TImportFirm> firms;
        QString error;
        ASSERT_TRUE(admin::ReadImportFirms(c.kind, c.source, firms, error)) << error.toStdString();
        ASSERT_EQ(firms.size(), 1u);
        boxes.Expect(ui::IDNO, LogPath(c.firm.Name));
        ASSERT_TRUE(admin::RunImportTransfer(c.kind, c.source, firms, {runImport, {}}));
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_TRUE(committed.back());
        for (const Check& check : c.checks)
            EXPECT_EQ(FirmValue(c.firm.Name, check.folder, check.sql), QString(check.value)) << check.sql;
    }
}

// A firm whose folder in the list is not one folder name is skipped with a
// warning: it is no line of the transfer list, no ".ini" is deleted for it,
// nothing is read or created for it. Control characters of a name do not
// reach the log's name; a refused firm says why.
TEST_F(ImportWizard, AHostileFirmListLeadsNothingOutOfItsFolders)
{
    Firm("Stará", "STARA");
    const QString source = tmp.file("ROFA99");
    const std::vector<SourceFirm> list{{"../../x", "Ven"},   {"", "Prázdná"},         {"a/b", "Lomítko"},
                                       {"{DATA}", "Data"},    {"CTRL", "Řídicí\x01znak/x"}, {"JINA", "Stará"}};
    WriteRofa(source, list);
    // Sentinels where the hostile folders would lead.
    BrixFileWriter::SaveBytes(tmp.file("x.ini"), "sentinel");
    QDir().mkpath(data::UtilsDir() + "/a");
    BrixFileWriter::SaveBytes(data::UtilsDir() + "/a/b.ini", "sentinel");
    const QStringList outside = {"root", "ROFA99", "main.sqlite", "aside.sqlite", "net"};
    const QStringList before = Tree(tmp.path(), outside);
    QStringList exported;
    admin::RofaExporterHook() = [&](const QString&, const QString&) {
        exported = QString::fromLatin1(Read(data::UtilsDir() + "/u99o2000.txt")).split("\r\n");
        return true;
    };
    std::vector<admin::TImportFirm> firms;
    QString error;
    ASSERT_TRUE(admin::ReadImportFirms(admin::kImportRofa, source, firms, error)) << error.toStdString();
    // The "{DATA}" of the list made the own firm's folder: it leads the list,
    // and the user leaves it out.
    ASSERT_EQ(firms.size(), list.size() + 1);
    EXPECT_EQ(firms[0].Folder + " " + firms[0].Name, "{DATA} Vlastní firma");
    firms.erase(firms.begin());
    for (const char* bad : {"../../x", "", "a/b"})
        boxes.Expect(ui::IDOK, QString("nelze převést: název složky %1 není platný.").arg(bad));
    boxes.Expect(ui::IDNO, LogPath("Data"));
    boxes.Expect(ui::IDNO, LogPath("Řídicí\x01znak/x"));
    boxes.Expect(ui::IDNO, "Firma Stará již existuje.");
    boxes.Expect(ui::IDOK, "Firmu JINA nelze vytvořit.\nFirma Stará již je v seznamu firem a zůstala zachována.");
    EXPECT_TRUE(admin::RunImportTransfer(admin::kImportRofa, source, firms, {runImport, {}}));
    EXPECT_EQ(exported.mid(2), QStringList({"{DATA}", "CTRL", "JINA", ""}));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].params.Folder3 + "|" + runs[1].params.Folder3, "{DATA}|CTRL");
    EXPECT_EQ(runs[0].modules, (1 << admin::kModuleL) | (1 << admin::kModuleUC));
    EXPECT_EQ(Partners("Data"), "Partner {DATA}");
    EXPECT_EQ(JournalRows("Data"), 2);
    EXPECT_TRUE(QFileInfo(LogPath("Řídicí\x01znak/x")).isFile());
    EXPECT_EQ(QFileInfo(LogPath("Řídicí\x01znak/x")).fileName(), "Průběh importu Řídicí_znak_x.txt");
    EXPECT_EQ(Partners("Stará"), "");
    EXPECT_EQ(shell::Firma(), "Data");
    for (const char* name : {"Ven", "Prázdná", "Lomítko"})
        EXPECT_FALSE(Registered(name)) << name;
    EXPECT_EQ(Tree(tmp.path(), outside), before);
    EXPECT_EQ(Read(data::UtilsDir() + "/a/b.ini"), "sentinel");
    EXPECT_EQ(QDir(data::DataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"CTRL", "STARA", "{DATA}"}));
}

// Kind 0 is not taken over; its list and catalog open nothing.
TEST_F(ImportWizard, WhatCannotBeReadIsSaid)
{
    std::vector<admin::TImportFirm> firms;
    QString error;
    EXPECT_FALSE(admin::ReadImportFirms(admin::kImportRofa, tmp.file("none"), firms, error));
    EXPECT_EQ(error, "Nelze otevřít " + tmp.file("none") + "/FIRMY.000.");
    EXPECT_FALSE(admin::ReadImportFirms(admin::kImportOrbela5x, tmp.file("none"), firms, error));
    EXPECT_TRUE(error.startsWith("Nelze otevřít " + tmp.file("none") + "/DATAPRG/")) << error.toStdString();
    std::unique_ptr<data::TBrixCatalog> catalog;
    EXPECT_FALSE(admin::OpenImportCatalogs(admin::kImportRofa, tmp.file("none"), catalog, error));
    EXPECT_EQ(error, "Nelze otevřít " + tmp.file("none") + "/rofa99.cat.");
    EXPECT_EQ(catalog, nullptr);
    EXPECT_FALSE(admin::RunImportTransfer(admin::kImportRofa, tmp.file("none"), {}, {runImport, {}}));
    EXPECT_TRUE(runs.empty());
}
