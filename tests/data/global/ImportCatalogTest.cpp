// The import catalog of the global data module: record layouts built from the
// catalog rows, and source tables of an older installation opened through them,
// skipped when they stay closed and refused with the import's box when the
// catalog cannot describe them.
#include "GlobalFixture.h"

#include "data/import/QGBrixData.h"
#include "support/ImportCatalogWriter.h"

using namespace orbela;
using namespace orbela::test;

namespace {

// GUCTTR of the tests: deletion byte, then every field type.
constexpr int kLength = 28 + 2 + 6 + 1 + 6 + 4;

// The fields lie end to end from offset 1, behind the deletion byte, so the last one ends exactly
// at kLength: M at 43 takes 4 bytes, 43 + 4 = 47. Change an offset or width here and kLength and
// the offsets in WriteTable must follow.
std::vector<CatalogField> Layout()
{
    return {
        {"A", "Třída", 1, 3},
        {"A", "Název", 4, 20, 0, 0, true},
        {"F", "Částka", 24, 0, 5, 2}, // 4 bytes
        {"N", "Kód", 28, 0, 4},
        {"D", "Datum", 30},
        {"B", "Daň", 36},
        {"R", "Kurz", 37},
        {"M", "Poznámka", 43},
    };
}

} // namespace

// Gives each test its own installation folder with one firm in it, an open import catalog and a
// started import log. A test describes the table with AddCatalogTable, then writes the
// installation's catalog and the table, and only then calls Open.
class ImportCatalog : public GlobalFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since dmG and tmp are used right after it.
        GlobalFixture::SetUp();
        ASSERT_TRUE(dmG->OpenImportCatalog());
        install = tmp.file("UCTO");
        firm = install + "/FIRMA1";
        QDir().mkpath(firm);
        ASSERT_TRUE(data::StartImportLog("import.txt"));
    }
    void TearDown() override
    {
        data::ClearImportLog();
        GlobalFixture::TearDown();
    }
    void WriteCatalog(const std::vector<CatalogEntry>& entries) { WriteCatalogFile(install + "/S.CAT", entries); }
    // A GUCTTR of one live and one deleted record, stored in upper case.
    void WriteTable(const QString& name = "GUCTTR.DAT", int length = kLength)
    {
        // The memo comes before the record because Add returns the number that the record's M
        // field stores at offset 43.
        BrixMemoWriter memo;
        const qint32 note = memo.Add(QStringLiteral("Poznámka k třídě"));
        BrixFileWriter w(length);
        // The deleted record is first and has the key "9", so a reader that failed to skip it
        // would show "9" where the tests expect "0".
        w.Add().B(0, 1).A(1, "9", 3);
        w.Add().A(1, "0", 3).A(4, "Dlouhodobý majetek", 20, true).F(24, 123456, 4).N(28, "0042")
            .R(30, 36526).B(36, 1).R(37, 25.5).M(43, note);
        // Table and memo file are saved side by side. The memo's name comes from MemoNameOf, for
        // example GUCTTR.TAT for GUCTTR.DAT.
        w.Save(firm + "/" + name);
        memo.Save(firm + "/" + data::TBrixData::MemoNameOf(name));
    }
    // The version selects the rows by program name: 5 finds those added under "Orbela5". The
    // catalog object is gone when this returns, so the reader must work without it.
    std::unique_ptr<data::TBrixData> Open(const QString& table = "GUCTTR", int version = 5)
    {
        data::TOrbela5xCatalog catalog(install);
        catalog.Open();
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a reader.
        EXPECT_TRUE(catalog.Active()) << catalog.LastError().toStdString();
        return dmG->OpenOrbela5xTable(catalog, version, table, tmp.file("server"), firm, install);
    }

    // WriteTable and Open both go by firm, so a test that points it elsewhere moves the table as
    // well.
    QString install, firm;
    // Texts of the import's boxes pile up here until a test clears them.
    ImportBoxes collected;
};

TEST_F(ImportCatalog, RowsGiveTheLayoutInOffsetOrderAndTheTableOpensInItsFolderIgnoringCase)
{
    // Rows written out of their order; the layout follows the offsets.
    auto rows = Layout();
    std::reverse(rows.begin(), rows.end());
    AddCatalogTable(*dmG, "Orbela5", "GUCTTR", true, rows);
    AddCatalogTable(*dmG, "Orbela6", "GUCTTR", false, {{"A", "Třída", 0, 3}});
    struct Case { const char* program; const char* table; bool indexed; };
    // False is the answer both for a table described as not indexed (Orbela6) and for one with no
    // rows at all (Rofa99, GROZVRH).
    for (const Case& c : {Case{"Orbela5", "GUCTTR", true}, Case{"Orbela6", "GUCTTR", false},
                          Case{"Rofa99", "GUCTTR", false}, Case{"Orbela5", "GROZVRH", false}})
        EXPECT_EQ(dmG->IsIndexedTable(c.program, c.table), c.indexed) << c.program << " " << c.table;

    // Without rows the build reports false and leaves the reader with no fields, not with a
    // partial layout.
    data::TBrixData bare(firm, "X", false);
    EXPECT_FALSE(dmG->BuildBrixLayout(bare, "Orbela5", "GROZVRH"));
    EXPECT_EQ(bare.Fields().Count(), 0);

    // The recorded path has a drive and lower-case names, while the file on disk is
    // FIRMA1/GUCTTR.DAT. It opens only if the folder is mapped to the firm's and case is ignored.
    WriteCatalog({{"GSHRPAR", "05", "C:\\UCTO\\FIRMA1\\GSHRPAR.DAT"}, {"GUCTTR", "05", "c:\\ucto\\firma1\\gucttr.dat"}});
    WriteTable();
    auto reader = Open();
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->HasDeletedFlag());
    QStringList names;
    for (int i = 0; i < reader->Fields().Count(); ++i)
        names << reader->Fields().Items(i)->Name();
    EXPECT_EQ(names, QStringList({"Třída", "Název", "Částka", "Kód", "Datum", "Daň", "Kurz", "Poznámka"}));
    reader->First();
    ASSERT_FALSE(reader->Eof());
    auto& f = reader->Fields();
    EXPECT_EQ(f.FindField("Třída")->AsString(), "0");
    EXPECT_EQ(f.FindField("Název")->AsString(), "Dlouhodobý majetek");
    // The file holds the whole number 123456; the two decimals of the catalog row make it 1234.56.
    EXPECT_DOUBLE_EQ(f.FindField("Částka")->AsFloat(), 1234.56);
    EXPECT_EQ(f.FindField("Kód")->AsString(), "0042");
    EXPECT_DOUBLE_EQ(f.FindField("Datum")->AsFloat(), data::TBrixFieldD::DayNumberToDateTime(36526));
    EXPECT_TRUE(f.FindField("Daň")->IsNotEmpty());
    EXPECT_DOUBLE_EQ(f.FindField("Kurz")->AsFloat(), 25.5);
    EXPECT_EQ(f.FindField("Poznámka")->AsString(), "Poznámka k třídě");
    reader->Next();
    EXPECT_TRUE(reader->Eof());
    EXPECT_TRUE(collected.texts.isEmpty());

    // Closing the catalog takes the descriptions away, so the same table that opened above is now
    // refused, with a box.
    dmG->CloseImportCatalog();
    EXPECT_FALSE(dmG->IsIndexedTable("Orbela5", "GUCTTR"));
    EXPECT_FALSE(Open());
    // The box names the file as the catalog does.
    EXPECT_EQ(collected.texts, QStringList{"Chyba při převodu dat z gucttr.dat.\nChybí popis struktury v metadatech."});
}

TEST_F(ImportCatalog, RowsThatCannotDescribeTheTableRefuseItWithTheConversionBox)
{
    WriteTable();
    struct Case { const char* what; CatalogField bad; const char* reason; };
    const Case cases[] = {
        {"a field beyond the record", {"A", "Navíc", kLength - 2, 5}, "Položka Navíc leží za koncem záznamu"},
        {"an unknown type", {"X", "Navíc", 2, 3}, "Neznámý typ \"X\" položky Navíc"},
        {"an empty type", {"", "Navíc", 2, 3}, "Neznámý typ \" \" položky Navíc"},
        {"a width of 0", {"A", "Navíc", 2, 0}, "Vadný popis položky Navíc"},
        {"a negative offset", {"A", "Navíc", -1, 3}, "Vadný popis položky Navíc"},
        {"an F of 19 digits", {"F", "Navíc", 2, 0, 19, 0}, "Vadná délka položky F"},
        {"an N of no digits", {"N", "Navíc", 2, 0, 0}, "Vadný popis položky Navíc"},
    };
    std::vector<CatalogEntry> entries;
    int n = 0;
    // Each case gets a table name of its own, T1 to T7, with the full good layout plus one bad
    // row. All of them point to the same sound file, so only the bad row can cause the refusal.
    for (const Case& c : cases) {
        const QString table = QStringLiteral("T%1").arg(++n);
        auto rows = Layout();
        rows.push_back(c.bad);
        AddCatalogTable(*dmG, "Orbela5", table, true, rows);
        entries.push_back({table, "05", "C:\\UCTO\\FIRMA1\\GUCTTR.DAT"});
    }
    AddCatalogTable(*dmG, "Orbela5", "GUCTTR", true, Layout());
    entries.push_back({"GUCTTR", "05", "C:\\UCTO\\FIRMA1\\GUCTTR.DAT"});
    WriteCatalog(entries);
    // Counting starts again so that each case meets the table name it was given in the first loop.
    n = 0;
    for (const Case& c : cases) {
        collected.texts.clear();
        EXPECT_FALSE(Open(QStringLiteral("T%1").arg(++n))) << c.what;
        // Must be an ASSERT: the lines below read texts[0].
        ASSERT_EQ(collected.texts.size(), 1) << c.what;
        EXPECT_TRUE(collected.texts[0].startsWith("Chyba při převodu dat z GUCTTR.DAT.\n")) << c.what;
        EXPECT_TRUE(collected.texts[0].contains(QString::fromUtf8(c.reason))) << collected.texts[0].toStdString();
        // The table described rightly still opens.
        EXPECT_TRUE(Open()) << c.what;
    }
}

TEST_F(ImportCatalog, ATableMissingFromTheCatalogsIsRefusedAndOneThatStaysClosedIsSkippedWithALogLine)
{
    AddCatalogTable(*dmG, "Orbela5", "GUCTTR", true, Layout());
    WriteCatalog({{"GUCTTR", "05", "C:\\UCTO\\FIRMA1\\GUCTTR.DAT"}, {"GROZVRH", "05", "C:\\UCTO\\FIRMA1\\GROZVRH.DAT"}});
    EXPECT_FALSE(Open("GADRESY"));
    // GROZVRH.DAT was not written either, yet the answer is the box about the description and not
    // a log line: the layout is checked before the file is opened.
    EXPECT_FALSE(Open("GROZVRH"));
    EXPECT_EQ(collected.texts, QStringList({"Chyba při převodu dat z .\nChybí záznam o GADRESY v katalogu.",
                                            "Chyba při převodu dat z GROZVRH.DAT.\nChybí popis struktury v metadatech."}));
    // Emptied so that the check at the end proves that skipped tables show no box.
    collected.texts.clear();

    struct Case { const char* what; std::function<void()> make; const char* reason; };
    const Case cases[] = {
        {"missing", [] {}, "Soubor nenalezen"},
        {"damaged",
         [&] {
             // The header claims 3 records and none follow. An empty memo file is saved too, so
             // that the table itself is what is at fault.
             BrixFileWriter(kLength).StoredCount(3).Save(firm + "/GUCTTR.DAT");
             BrixMemoWriter().Save(firm + "/GUCTTR.TAT");
         },
         "porušen"},
        {"records longer than the layout", [&] { WriteTable("GUCTTR.DAT", kLength + 2); }, "neodpovídá délce"},
    };
    for (const Case& c : cases) {
        // Removes what the previous case left; the "missing" case relies on this alone.
        QFile::remove(firm + "/GUCTTR.DAT");
        c.make();
        EXPECT_FALSE(Open()) << c.what;
        const QStringList lines = ImportBoxes::Log().split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty()) << c.what;
        // The last line is the one this case wrote; earlier cases may have left theirs above it.
        EXPECT_TRUE(lines.last().startsWith("Tabulka GUCTTR (GUCTTR.DAT) nebyla otevřena: ")) << lines.last().toStdString();
        EXPECT_TRUE(lines.last().contains(c.reason)) << lines.last().toStdString();
    }
    EXPECT_TRUE(collected.texts.isEmpty());
}

TEST_F(ImportCatalog, TheOtherProgramsTablesOpenByTheirPathAndItsBoxNamesThePath)
{
    AddCatalogTable(*dmG, "Rofa98", "GUCTTR", true, Layout());
    WriteCatalogFile(install + "/ROFA98.CAT", {{"GUCTTR", "03", "C:\\ROFA\\GUCTTR.DAT"},
                                               {"ADRESY", "03", "C:\\ROFA\\ADRESY.DAT"}});
    firm = install; // Ar "03": the installation folder
    WriteTable();
    data::TRofaCatalog catalog(install, 98);
    catalog.Open();
    ASSERT_TRUE(catalog.Active()) << catalog.LastError().toStdString();
    // The table is found in the installation folder; the ADR01 folder passed here is not created
    // by the test.
    auto reader = dmG->OpenRofaTable(catalog, 98, "GUCTTR", "F1", install + "/ADR01", install);
    ASSERT_TRUE(reader);
    reader->First();
    EXPECT_EQ(reader->Fields().FindField("Název")->AsString(), "Dlouhodobý majetek");
    // Version 99 has no layout of its own.
    EXPECT_FALSE(dmG->OpenRofaTable(catalog, 99, "GUCTTR", "F1", install + "/ADR01", install));
    // The box shows the full path on this machine, not the C:\ROFA path of the catalog and not the
    // bare file name that the Orbela tables get.
    EXPECT_EQ(collected.texts, QStringList{"Chyba při převodu dat z " + install +
                                           "/GUCTTR.DAT.\nChybí popis struktury v metadatech."});
}
