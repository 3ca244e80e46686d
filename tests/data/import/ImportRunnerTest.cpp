// The per-table runner of the import: the announcements and the step, a
// routine's failure rolled back to the table's rows before it with the runner's
// box, the count of records not transferred, a stop at the announcements, and
// the reader's conversion failures.
#include "data/global/GlobalFixture.h"
#include "data/global/VatRates.h"

#include "data/import/ImportRunner.h"
#include "data/import/QGBrixData.h"
#include "platform/db/Session.h"
#include "support/ImportCatalogWriter.h"

using namespace orbela;
using namespace orbela::test;

namespace {

// Both progress callbacks append to one list, so a single comparison also checks the order in
// which table and record announcements arrive, not just their numbers.
struct Call {
    char which; // 'T' tables, 'R' records
    int i, n;
    QString text;
    bool operator==(const Call&) const = default;
};

} // namespace

class ImportRunner : public GlobalFixture {
protected:
    // The base fixture must be ready first, because the catalog tables are added to its global
    // module. The import log is started before any test runs the importer, and TearDown clears it
    // before the base fixture goes.
    void SetUp() override
    {
        GlobalFixture::SetUp();
        ASSERT_TRUE(dmG->OpenImportCatalog());
        install = tmp.file("UCTO");
        firm = install + "/FIRMA1";
        QDir().mkpath(firm);
        ASSERT_TRUE(data::StartImportLog("import.txt"));
        // GUCTTR: deletion byte, code, a packed number.
        AddCatalogTable(*dmG, "Orbela5", "GUCTTR", true, {{"A", "Třída", 1, 3}, {"N", "Kód", 4, 0, 4}});
        // GROZVRH is described here and listed in S.CAT, but WriteTable writes GUCTTR.DAT alone.
        // The case of a table that cannot be opened depends on that file staying absent.
        AddCatalogTable(*dmG, "Orbela5", "GROZVRH", true, {{"A", "Účet", 1, 5}});
        WriteCatalogFile(install + "/S.CAT", {{"GUCTTR", "05", "C:\\UCTO\\FIRMA1\\GUCTTR.DAT"},
                                              {"GROZVRH", "05", "C:\\UCTO\\FIRMA1\\GROZVRH.DAT"}});
        // The tests post VAT rows from inside a routine, where a save question would have nobody
        // to answer it.
        dmG->Table("taDph").ConfirmUsrPost = false;
    }
    void TearDown() override
    {
        data::ClearImportLog();
        GlobalFixture::TearDown();
    }
    // live records, each followed by a deleted one; the packed codes' bytes as given.
    void WriteTable(int live, const QList<QByteArray>& codes = {})
    {
        // Six bytes make up a record: the deletion byte at 0, three characters at 1 to 3 and four
        // packed digits in bytes 4 and 5. These offsets must agree with the columns given in
        // SetUp.
        BrixFileWriter w(6);
        for (int i = 0; i < live; ++i) {
            // The explicit length 2 is needed because the bytes start with zero, which would
            // otherwise end the string at once. Records beyond the given codes get 00 01.
            w.Add().A(1, QString::number(i % 10), 3).Raw(4, i < codes.size() ? codes[i] : QByteArray("\x00\x01", 2));
            w.Add().B(0, 1);
        }
        w.Save(firm + "/GUCTTR.DAT");
    }
    // The trailing arguments come back in the tests: 1 is the flag the routine receives, and 3 and
    // 9 are the position and total of the table announcement.
    bool Run(const data::TImportTableRoutine& routine, const QString& table = "GUCTTR")
    {
        data::TOrbela5xCatalog catalog(install);
        catalog.Open();
        return data::ImportOrbela5xTable(catalog, 5, install, firm, tmp.file("server"), table, routine, 1, tables,
                                         records, 3, 9);
    }
    QString File() const { return firm + "/GUCTTR.DAT"; }
    // Reads the stored rows with its own statement instead of the table's cursor, so a test
    // compares what the session's database holds after a commit or a rollback.
    QString VatRows()
    {
        auto& dph = dmG->Table("taDph");
        db::TStmt st(*session, "SELECT group_concat(\"OznDPHz\", ',') FROM " + dph.QualifiedName());
        return st.Step() ? st.Text(0) : QString();
    }

    QString install, firm;
    ImportBoxes collected;
    std::vector<Call> calls;
    bool answerTables = true, answerRecords = true;
    data::TProgressCallback tables = [this](int i, int n, const QString& t) {
        calls.push_back({'T', i, n, t});
        return answerTables;
    };
    // A refusal counts at the opening announcement alone, where i is 0. Later reports are answered
    // with true, so answerRecords = false stops a run before its routine begins.
    data::TProgressCallback records = [this](int i, int n, const QString& t) {
        calls.push_back({'R', i, n, t});
        return i != 0 || answerRecords;
    };
};

TEST_F(ImportRunner, TheStepIsATenthOfTheRecordsAndTheTableIsAnnouncedBeforeAndAfterItsRoutine)
{
    // The division drops the remainder, so 19 gives 1 and 125 gives 12, and counts below ten are
    // raised to 1 so that the step does not become zero.
    const std::pair<qint64, int> steps[] = {{0, 1}, {7, 1}, {19, 1}, {20, 2}, {125, 12}};
    for (const auto& [count, step] : steps)
        EXPECT_EQ(data::ImportStep(count), step) << count;

    // 125 live and 125 deleted records: the header counts them all.
    WriteTable(125);
    int stepSeen = 0;
    quint8 flagSeen = 0;
    EXPECT_TRUE(Run([&](data::TBrixData& r, quint8 flag, int step, const data::TProgressCallback& rec, int&) {
        stepSeen = step;
        flagSeen = flag;
        EXPECT_TRUE(rec(step, 250, r.FileName()));
        return true;
    }));
    // A tenth of 250, not of the 125 live records.
    EXPECT_EQ(stepSeen, 25);
    EXPECT_EQ(flagSeen, 1);
    // The middle report of 25 is the routine's own; the runner adds the table, the opening 0 and
    // the closing 250.
    EXPECT_EQ(calls, (std::vector<Call>{{'T', 3, 9, File()}, {'R', 0, 250, File()}, {'R', 25, 250, File()},
                                        {'R', 250, 250, File()}}));
    // The routine's answer is the runner's.
    calls.clear();
    EXPECT_FALSE(Run([](data::TBrixData&, quint8, int, const data::TProgressCallback&, int&) { return false; }));
    // The closing report is made even though the routine answered false.
    EXPECT_EQ(calls.back(), (Call{'R', 250, 250, File()}));
    EXPECT_TRUE(collected.texts.isEmpty());
}

TEST_F(ImportRunner, ARaisingRoutineLeavesItsTargetAsBeforeAndTheCountIsToldOnlyWithoutAnError)
{
    WriteTable(3);
    AddVat(dmG->Table("taDph"), QDate(2000, 1, 1), 22, 5, "A");
    const QString before = VatRows();
    struct Case {
        const char* what;
        bool raise;
        int notTransferred;
        QStringList boxes;
        QString rows;
    };
    // The cases build on each other in one table: the first leaves it as it was, the second adds a
    // B and the third another, so their order matters.
    const Case cases[] = {
        {"raises after writing", true, 2, {"Chyba při importu " + File() + "\nZápis selhal"}, before},
        {"counts failed records", false, 2, {"Při importu " + File() + " nebylo přeneseno 2 záznamů"}, before + ",B"},
        {"all transferred", false, 0, {}, before + ",B,B"},
    };
    for (const Case& c : cases) {
        collected.texts.clear();
        const bool answer = Run([&](data::TBrixData&, quint8, int, const data::TProgressCallback&, int& failed) {
            // The year grows with the record count, so each added row gets its own date: with one
            // row present it is 2002, with two it is 2003.
            AddVat(dmG->Table("taDph"), QDate(2001 + dmG->Table("taDph").RecordCount(), 1, 1), 19, 5, "B");
            // The count is raised before the throw, so the first case also shows that an error box
            // replaces the message about records not transferred.
            failed += c.notTransferred;
            if (c.raise)
                throw std::runtime_error("Zápis selhal");
            return true;
        });
        EXPECT_EQ(answer, !c.raise) << c.what;
        EXPECT_EQ(collected.texts, c.boxes) << c.what;
        EXPECT_EQ(VatRows(), c.rows) << c.what;
        EXPECT_FALSE(session->InTransaction()) << c.what;
    }
}

TEST_F(ImportRunner, AStopAtTheAnnouncementsAndATableThatCannotBeOpenedRunNothing)
{
    WriteTable(3);
    bool ran = false;
    // The routine would answer true, so a false from Run can come from the runner alone.
    const data::TImportTableRoutine routine = [&](data::TBrixData&, quint8, int, const data::TProgressCallback&,
                                                  int&) { return ran = true; };
    struct Case { const char* what; bool tables, records; const char* table; std::vector<Call> calls; };
    const Case cases[] = {
        {"stopped at the table", false, true, "GUCTTR", {{'T', 3, 9, File()}}},
        {"stopped at the records", true, false, "GUCTTR", {{'T', 3, 9, File()}, {'R', 0, 6, File()}}},
        // GROZVRH has no file: skipped without a word.
        {"not opened", true, true, "GROZVRH", {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        answerTables = c.tables;
        answerRecords = c.records;
        EXPECT_FALSE(Run(routine, c.table)) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(collected.texts.isEmpty());
}

TEST_F(ImportRunner, OnlyTheFirstConversionFailureOfATableIsToldAndEveryOneIsLogged)
{
    // Half-bytes above 9 are no digits.
    WriteTable(3, {QByteArray("\x00\xA1", 2), QByteArray("\x00\x02", 2), QByteArray("\x9F\x99", 2)});
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(Run([](data::TBrixData& r, quint8, int, const data::TProgressCallback&, int&) {
            for (r.First(); !r.Eof(); r.Next())
                r.Fields().FindField("Kód")->AsFloat();
            return true;
        }));
    }
    // One box per table run, two log lines per run.
    EXPECT_EQ(collected.texts, QStringList(2, "Chyba při převodu položky N na číslo.\n" + File()));
    // Codes 00 A1 and 9F 99 fail and 00 02 converts, so two failures in each of two runs make four
    // lines.
    EXPECT_EQ(ImportBoxes::Log().count("Chyba při převodu položky N na číslo."), 4);
    EXPECT_TRUE(ImportBoxes::Log().contains("položka Kód"));
}
