// Preparation of a report: the tables and queries of a definition's [Data*]
// sections, the default filtering, the template's page and captions after it
// loads, the current record alone, detail tables under their master.

#include "reports/prepare/PrepareFixture.h"

#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/report/RpTemplateIO.h"
#include "reports/groups/DefaultReport.h"

namespace orbela::test {
namespace {

// Left, top, right, bottom in the order of QMarginsF; four different values, so that swapped sides
// would show.
const QMarginsF kMargins(15, 12, 11, 8);

class ReportPrepare : public PrepareFixture {
protected:
    // A1 has one person, B2 has two and C3 none, which gives the detail tables a single row,
    // several rows and an empty group. The base SetUp comes first because it makes the connection
    // these inserts need.
    void SetUp() override
    {
        PrepareFixture::SetUp();
        Address("A1", "Alfa", "Ing.", "Jan", "Novák", "", "Brno");
        Address("B2", "Beta", "", "", "Svoboda", "", "Praha");
        Address("C3", "Cyril", "", "", "Dvořák", "", "Ostrava");
        Other("INSERT INTO %1.LAdros(Firma, Prijmeni, KrestniJmeno) VALUES ('A1', 'Nováková', 'Eva'),"
              " ('B2', 'Svobodová', 'Ema'), ('B2', 'Svoboda', 'Petr')");
        // The rows were inserted past the module's table, so it is opened and refreshed here to
        // see them.
        OpenAddresses();
    }
    // The loaded template after the preparation's after-load hook.
    std::unique_ptr<report::TRpReport> Loaded(reports::TReportRec& rec)
    {
        // Valid between Prepare and Release: Prepare sets TemplatePath, and a generated template
        // is deleted by Release. The hook changes the loaded report in memory, not the template
        // file.
        auto r = report::TRpTemplateIO::Read(rec.TemplatePath);
        rec.AfterReportLoaded(*r);
        return r;
    }
};

// The margins of 20 and the detail height of 5 are what the tests expect wherever a definition
// leaves the template's values alone. The caption "x" is a filler that the after-load hook has to
// replace.
const char kAddressTemplate[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="Adresy" dataSet="taAdresy" printIfEmpty="true">
  <page paper="A4" orientation="portrait" left="20" top="20" right="20" bottom="20"/>
  <band kind="pageHeader" name="ZahlaviStrany" height="10">
    <Label name="PodminkaVyberu" left="0" top="0" width="150" height="8" caption="x" autoStretch="true" wordWrap="true"/>
  </band>
  <band kind="detail" name="Detail" height="5">
    <DBText name="Nazev" left="0" top="0" width="60" height="4" dataSet="taAdresy" dataField="Nazev"/>
  </band>
  <band kind="subDetail" name="Osoby" dataSet="taAdrOs" master="Detail" height="5">
    <DBText name="Osoba" left="10" top="0" width="60" height="4" dataSet="taAdrOs" dataField="KrestniJmeno"/>
  </band>
</report>
)";

// Checks which dataset becomes the report's main one and which names the template is offered.
// Tabulky is worked through from its end, so the first table listed that exists ends up as the
// main dataset: "taDruhy;taAdresy" gives taDruhy.
TEST_F(ReportPrepare, DataSectionsGiveTheDatasetNamesAndQueries)
{
    struct Case {
        const char* name;
        const char* body;
        const char* dataset;     // "-": none
        const char* names;       // offered to the template
        const char* rows;        // the dataset's rows: "Field: a b c"
        const char* box;         // an error box expected (part of its text)
    };
    // A table that is not found is passed over, and even a list with nothing found still prepares,
    // with no dataset. A query named by Zdroj takes precedence over Tabulky. Its %%Rozsah vanishes
    // here, as range 0 without a period has no condition. [QParametry] binds the typed dates, and
    // a parameter the query does not have, Jine, raises no error.
    const Case cases[] = {
        {"last to first", "[Data]\nTabulky=taDruhy;taAdresy\n", "taDruhy", "taAdresy taDruhy taFirma", "", ""},
        {"a table not found", "[Data]\nTabulky=taAdresy;taNeni\n", "taAdresy", "taAdresy taFirma",
         "Nazev: Alfa Beta Cyril", ""},
        {"nothing found", "[Data]\nTabulky=taNeni\n", "-", "taFirma", "", ""},
        {"a query", "[Data]\nZdroj=Q\nTabulky=taAdresy\n\n[Q]\nSELECT Nazev, Misto\nFROM :ORBELALS:LAdresy\n"
                    "WHERE Misto <> 'Brno' %%Rozsah ORDER BY Nazev\n",
         "Q", "taAdresy Q taFirma", "Nazev: Beta Cyril", ""},
        {"parameters", "[Data]\nZdroj=Q\n\n[Q]\nSELECT DoklSCislo FROM :ORBELALS:Lpz WHERE Datum >= :Od AND Datum <= :Do"
                       " ORDER BY DoklSCislo\n\n[QParametry]\nOd=Od\nDo=Do\nJine=Jine\n",
         "Q", "Q taFirma", "DoklSCislo: 001 002", ""},
    };
    // 002 lies on the last day of the period and 003 on the day after, which tests the upper bound
    // from both sides.
    Invoice("001", "2026-01-05", 50);
    Invoice("002", "2026-01-31", 150);
    Invoice("003", "2026-02-01", 250);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, numbered 01, 02 and so on, and its own record.
        auto& rec = Definition(QString("%1SS@Sestava.txt").arg(++n, 2, 10, QChar('0')),
                               QString("[Nastaveni]\nTyp=3\n\n") + c.body);
        if (*c.box)
            boxes.Expect(ui::IDOK, QString::fromUtf8(c.box));
        ASSERT_TRUE(rec.Prepare(0, 0, "1.1.2026", "31.1.2026", 1, kMargins));
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(rec.DataSet ? rec.DataSet->Name : QString("-"), QString(c.dataset));
        EXPECT_EQ(reports::ReportDesignerDialog1().DataSetNames.join(' '), QString(c.names));
        // An empty `rows` skips the content check; otherwise the part before the colon names the
        // field to read, and the whole text is rebuilt for the comparison.
        if (*c.rows && rec.DataSet) {
            const QString rows = QString::fromUtf8(c.rows);
            const QString field = rows.section(':', 0, 0);
            EXPECT_EQ(field + ": " + Column(*rec.DataSet, field).join(' '), rows);
        }
        // Two cases name their query Q, and a second dataset of that name is refused while the
        // first one is held, so each case has to release its own.
        rec.Release();
    }
}

// A query that fails or is refused ends the preparation with its one message:
// the report is neither laid out nor shown, and nothing it opened stays held.
TEST_F(ReportPrepare, AFailedQueryEndsThePreparationAfterItsOneMessage)
{
    // `box` needs to be only a part of the message. In the last case the query itself is valid; it
    // is the second section that fails, because the first already holds the name Q.
    const struct {
        const char* name;
        const char* body;
        const char* box;
    } cases[] = {
        {"a mistyped column", "[Data]\nZdroj=Q\n\n[Q]\nSELECT Nazv FROM :ORBELALS:LAdresy\n",
         "Chyba v SQL sestavy: neznámý sloupec Nazv"},
        {"a query that writes", "[Data]\nZdroj=Q\nTabulky=taAdresy\n\n[Q]\nDELETE FROM :ORBELALS:LAdresy\n",
         "Sestava smí data jen číst."},
        {"two statements", "[Data]\nZdroj=Q\n\n[Q]\nSELECT Nazev FROM :ORBELALS:LAdresy; DELETE FROM :ORBELALS:LAdresy\n",
         "Sestava"},
        {"an attached file", "[Data]\nZdroj=Q\n\n[Q]\nATTACH DATABASE 'x.sqlite' AS x\n", "Sestava"},
        {"two sections, one query name",
         "[Data]\nZdroj=Q\n\n[Data2]\nZdroj=Q\n\n[Q]\nSELECT Nazev FROM :ORBELALS:LAdresy ORDER BY Nazev\n",
         "Datová sada s názvem Q již existuje."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& rec = Definition(QString("%1SS@Sestava.txt").arg(++n, 2, 10, QChar('0')),
                               QString("[Nastaveni]\nTyp=3\n\n") + c.body);
        boxes.Expect(ui::IDOK, QString::fromUtf8(c.box));
        reports::TReportRun run;
        // RunReport covers the whole run, not just the preparation, and has to release what it
        // opened by itself: no Release is called here, and the next case needs the name Q again.
        EXPECT_FALSE(reports::RunReport(rec, run, true));
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(reports::FindWorkDataset("Q"), nullptr);
        // A table opened before the failure, as taAdresy is in the case with DELETE, must have its
        // controls enabled again.
        EXPECT_FALSE(dmL->taAdresy().ControlsDisabled());
    }
    // Nothing a refused statement named was touched.
    EXPECT_EQ(OtherValue("SELECT count(*) FROM %1.LAdresy").toInt(), 3);
}

// The query runs on a worker behind the progress dialog: the window's thread
// gives the data up meanwhile and has them back at the end; the dialog's
// Storno stops the query and ends the preparation.
TEST_F(ReportPrepare, AQueryRunsBehindTheProgressDialogWhoseStornoStopsIt)
{
    QStringList shown;
    bool stop = false, heldMeanwhile = false;
    // Stands in for the dialog by driving the steps itself. The first step starts the query,
    // further steps are made until the position reaches the maximum, and a result of false means
    // Storno. It refers to the locals above, so the second half of the test only needs to flip
    // `stop`.
    reports::ReportAsk().RunProgress = [&](const QString& text, const std::function<void(int&)>& step, int max) {
        shown << QString("%1 %2").arg(text).arg(max);
        int position = 0;
        step(position);
        if (stop)
            return false;   // Storno as soon as the query runs
        while (position < max) {
            // Sampled after the first step, since only then is the query running and the session
            // given up. One sample that finds it held is enough to fail the test.
            heldMeanwhile = heldMeanwhile || session->IsOwnedByThisThread();
            step(position);
        }
        return true;
    };
    auto& done = Definition("01SS@Adresy.txt", "[Nastaveni]\nTyp=3\n\n[Data]\nZdroj=Q\n\n[Q]\n"
                                               "SELECT Nazev FROM :ORBELALS:LAdresy ORDER BY Nazev\n");
    ASSERT_TRUE(done.Prepare(0, 0, "", "", 1, kMargins));
    EXPECT_EQ(shown.join(',').toStdString(), "Příprava dat 1");
    EXPECT_FALSE(heldMeanwhile);
    // Ownership has to be back before the rows are read, because Column below walks the dataset on
    // this thread.
    EXPECT_TRUE(session->IsOwnedByThisThread());
    ASSERT_NE(done.DataSet, nullptr);
    EXPECT_EQ(Column(*done.DataSet, "Nazev").join(' '), "Alfa Beta Cyril");
    done.Release();

    // A query that would run for minutes, stopped.
    stop = true;
    shown.clear();
    // Counts to two billion, so the test ends in reasonable time only if Storno really interrupts
    // the running query instead of waiting for its result.
    auto& endless = Definition("02SS@Dlouha.txt", "[Nastaveni]\nTyp=3\n\n[Data]\nZdroj=Q\n\n[Q]\n"
                                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                                  " WHERE i < 2000000000) SELECT count(*) AS Pocet FROM n\n");
    boxes.Expect(ui::IDOK, "Byla přerušena příprava dat");
    {
        // Releases the report when the block ends, so that the checks below see the state after a
        // stopped preparation has been cleared away.
        reports::TReportRelease release(endless);
        EXPECT_FALSE(endless.Prepare(0, 0, "", "", 1, kMargins));
    }
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(shown.join(',').toStdString(), "Příprava dat 1");
    EXPECT_TRUE(session->IsOwnedByThisThread());
    EXPECT_EQ(reports::FindWorkDataset("Q"), nullptr);
}

// Neither definition has a Typ, so the period must reach the data through the default filtering:
// once as a filter on the window's table, once as a condition in the query's macro. Both ways have
// to select the same rows.
TEST_F(ReportPrepare, WithoutATypeAShortPeriodSelectsTheRowsOfItsDates)
{
    // The year of "1.4." and "30.6." comes from the clock.
    lib::SetClock([] { return QDateTime(QDate(2026, 8, 20), QTime(9, 0)); });
    // 001 and 005 lie one day outside the quarter and 004 on its last day, so a bound that is off
    // by one changes the list.
    Invoice("001", "2026-03-31", 10);
    Invoice("002", "2026-04-05", 20);
    Invoice("003", "2026-04-20", 30);
    Invoice("004", "2026-06-30", 40);
    Invoice("005", "2026-07-01", 50);
    auto& t = OpenInvoiceWindow();
    // The window's table filtered, and a definition query through its range macro.
    auto& table = Definition("01SS@Faktury.txt", "[Nastaveni]\nZdrojOznacenychZaznamu=taFaktury\n\n[Obdobi]\nDatum=OdDo\n\n"
                                               "[Data]\nTabulky=taFaktury\n");
    auto& query = Definition("02SS@Dotaz.txt", "[Nastaveni]\nZdrojOznacenychZaznamu=taFaktury\n\n[Obdobi]\nDatum=OdDo\n\n"
                                               "[Data]\nZdroj=Q\n\n[Q]\nSELECT DoklSCislo FROM :ORBELALS:Lpz"
                                               " %%WhereRozsah ORDER BY DoklSCislo\n");
    // The first three cases are the same quarter typed with a four-digit year, a two-digit year
    // and no year. The last has an open start, so 001 of March comes in as well.
    const struct {
        const char* start;
        const char* end;
        const char* rows;
    } cases[] = {
        {"1.4.2026", "30.6.2026", "002 003 004"},
        {"1.4.26", "30.6.26", "002 003 004"},
        {"1.4.", "30.6.", "002 003 004"},
        {"5.4.26", "10.4.26", "002"},
        {"", "5.4.26", "001 002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " - " + c.end);
        ASSERT_TRUE(table.Prepare(0, 0, c.start, c.end, 1, kMargins));
        // The report filters the window's own table, so the rows are read from it and not from a
        // dataset of the report.
        EXPECT_EQ(Column(t, "DoklSCislo").join(' '), QString(c.rows));
        // Gives the table back unfiltered before the second definition uses it as its source.
        table.Release();
        ASSERT_TRUE(query.Prepare(0, 0, c.start, c.end, 1, kMargins));
        ASSERT_TRUE(query.DataSet);
        EXPECT_EQ(Column(*query.DataSet, "DoklSCislo").join(' '), QString(c.rows));
        query.Release();
    }
    // A text that is no date refuses both alike, and the table keeps its rows.
    for (reports::TReportRec* rec : {&table, &query}) {
        boxes.Expect(ui::IDOK, "'1.4.x' není platné datum");
        EXPECT_FALSE(rec->Prepare(0, 0, "1.4.x", "", 1, kMargins));
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        // A refused preparation is released like a successful one, so that the second record
        // starts from a clean table.
        rec->Release();
    }
    // Five rows again: neither the refusals nor the earlier cases left a filter behind.
    EXPECT_EQ(Column(t, "DoklSCislo").join(' '), QString("001 002 003 004 005"));
    lib::SetClock({});
}

TEST_F(ReportPrepare, WithoutATypeTheDatasetIsFilteredByRangeAndPeriod)
{
    struct Case {
        int range;
        const char* rows;
    };
    // Marked: 002 and 003; the window's filter: Celkem over 100; the current record 002.
    const Case cases[] = {{0, "001 002"}, {1, "001 002 003 004"}, {2, "002 003"}, {3, "002"}};
    Invoice("001", "2026-01-05", 50);
    Invoice("002", "2026-01-15", 150);
    Invoice("003", "2026-02-01", 250);
    Invoice("004", "2026-02-15", 350);
    auto& t = OpenInvoiceWindow();
    // Done while the table is still unfiltered; both numbers would also pass the later filter.
    Mark(t, "DoklSCislo", {"002", "003"});
    auto& rec = Definition("01SS@Faktury.txt", "[Nastaveni]\nZdrojOznacenychZaznamu=taFaktury\n\n[Obdobi]\nDatum=OdDo\n\n"
                                               "[Data]\nTabulky=taFaktury\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        // Set anew for each case, which also puts the cursor back on 002, the first row over 100.
        t.SwitchFilter("(Celkem>100)", true);
        t.First();
        ASSERT_TRUE(rec.Prepare(0, c.range, "1.1.2026", "31.1.2026", 1, kMargins));
        if (c.range == 1)
            t.SwitchFilter(QString(), false);   // range 1 leaves the window's filter
        EXPECT_EQ(Column(t, "DoklSCislo").join(' '), QString(c.rows));
        EXPECT_TRUE(rec.CurrentOnly == (c.range == 1));
        rec.Release();
        // Release brings back the filter that Prepare found, even for range 1, where the test
        // itself has switched it off in between. The parts are filter text, filtered and disabled
        // controls.
        EXPECT_EQ(State(t), "(Celkem>100)|1|0");
    }
}

// The small format is made out of margins: the A4 page of 210 x 297 stays, and the margins take up
// whatever the smaller sheet leaves free. The margins passed to Prepare and those of the template
// do not count then.
TEST_F(ReportPrepare, AfterLoadSetsCaptionMarginsAndTheSmallFormat)
{
    Template("Adresy.qr2", kAddressTemplate);
    struct Case {
        const char* name;
        const char* settings;
        int position;
        const char* margins;   // left top right bottom
        const char* detail;    // the detail's height
    };
    // For 150 x 99 at the right top, left is 210 - 150 = 60 and bottom 297 - 99 = 198. Centred,
    // the free 198 is split into 99 above and 99 below. At the left bottom the 60 goes to the
    // right and the 198 to the top. The detail takes the height of the sheet, so one record fills
    // it.
    const Case cases[] = {
        {"the printer's margins", "", 1, "15 12 11 8", "5"},
        {"the template's margins", "OkrajeZPredlohy=1\n", 1, "20 20 20 20", "5"},
        {"small, right top", "A4=0\nMensiA4Vyska=99\nMensiA4Sirka=150\n", 1, "60 0 0 198", "99"},
        {"small, right centre", "A4=0\nMensiA4Vyska=99\nMensiA4Sirka=210\n", 2, "0 99 0 99", "99"},
        {"small, left bottom", "A4=0\nMensiA4Vyska=99\nMensiA4Sirka=150\n", 3, "0 198 60 0", "99"},
        // sizes beyond the page are cut to it, negative ones are none
        {"small, taller than any page", "A4=0\nMensiA4Vyska=99999999\nMensiA4Sirka=150\n", 1, "60 0 0 0", "297"},
        {"small, wider than the page", "A4=0\nMensiA4Vyska=99\nMensiA4Sirka=5000\n", 1, "0 0 0 198", "99"},
        {"small, negative sizes", "A4=0\nMensiA4Vyska=-5\nMensiA4Sirka=-7\n", 3, "0 297 210 0", "0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& rec = Definition(QString("%1SS@Adresy.txt").arg(++n),
                               QString("[Nastaveni]\nPredloha=Adresy.qr2\n") + c.settings
                                   + "\n[Data]\nTabulky=taAdresy;taAdrOs\n");
        // The position counts only with A4=0; the first two cases pass 1 and still get plain
        // margins.
        ASSERT_TRUE(rec.Prepare(1, 0, "", "", c.position, kMargins));
        EXPECT_TRUE(rec.OwnTemplate);
        const auto r = Loaded(rec);
        const auto& p = r->Page;
        EXPECT_EQ(QStringList({report::RpLengthText(p.LeftMargin), report::RpLengthText(p.TopMargin),
                               report::RpLengthText(p.RightMargin), report::RpLengthText(p.BottomMargin)})
                      .join(' '),
                  QString(c.margins));
        EXPECT_EQ(report::RpLengthText(r->DetailBand()->Height), QString(c.detail));
        // The line break stays although the period after it is empty, as the definition has no
        // [Obdobi].
        EXPECT_EQ(r->Find<report::TRpLabel>("PodminkaVyberu")->Caption, QString("Všechny záznamy\r\n"));
        rec.Release();
    }
}

// Expects each firm to be followed by its own persons only: one for Alfa, two for Beta, none for
// Cyril. Petr Svoboda comes before Ema Svobodová although he was inserted after her, so the order
// is not that of the inserts.
TEST_F(ReportPrepare, DetailTablesFollowTheirMasterAndTheCaptionPrints)
{
    Template("Adresy.qr2", kAddressTemplate);
    auto& rec = Definition("01SS@Adresy.txt", "[Nastaveni]\nPredloha=Adresy.qr2\n\n[Data]\nTabulky=taAdresy;taAdrOs\n");
    ASSERT_TRUE(rec.Prepare(0, 0, "", "", 1, kMargins));
    // An empty band name collects the items of all bands, so the page header's caption is in the
    // list; Run writes its line break as "|".
    EXPECT_EQ(Run(rec, "").join(' ').toStdString(), "PodminkaVyberu=Všechny záznamy| Nazev=Alfa Osoba=Eva Nazev=Beta "
                                                    "Osoba=Petr Osoba=Ema Nazev=Cyril");
    rec.Release();
    // Both the master and the detail table must come back without a filter and with their controls
    // enabled.
    EXPECT_EQ(State(dmL->taAdresy()) + " " + State(*dmL->FindTable("taAdrOs")), QString("|0|0 |0|0"));
}

// The definition names no Predloha, so a template is generated from the columns in [Vzhled] and
// lives only until Release.
TEST_F(ReportPrepare, TheCurrentRecordAloneWithoutAType)
{
    auto& t = OpenAddresses();
    t.First();
    t.Next();   // Beta
    auto& rec = Definition("01SS@Adresy.txt", "[Nastaveni]\nZdrojOznacenychZaznamu=taAdresy\n\n"
                                              "[Data]\nTabulky=taAdresy\n\n[Vzhled]\nSloupce=Nazev;Misto\n");
    ASSERT_TRUE(rec.Prepare(0, 1, "", "", 1, kMargins));
    ASSERT_FALSE(rec.OwnTemplate);
    ASSERT_TRUE(QFile::exists(rec.TemplatePath));
    // Just the row under the cursor is printed, although the table still holds all three
    // addresses.
    EXPECT_EQ(Run(rec).join(' ').toStdString(), "Nazev=Beta Misto=Praha");
    // Printing must not move the window's cursor away from the record the user stands on.
    EXPECT_EQ(t.FieldByName("Nazev").AsString(), QString("Beta"));
    // Copied before Release, so that the check does not depend on what Release leaves in the
    // record.
    const QString temporary = rec.TemplatePath;
    rec.Release();
    EXPECT_FALSE(QFile::exists(temporary));
}

// Range 2 with many marks, where the condition has to name rows by a key of two fields. 10,000
// marks must work both as a table filter and in SQL; about 30,000 must be refused with a message.
TEST_F(ReportPrepare, MarkedRecordsByFilterAndBySql)
{
    // 100,000 invoices of a two-field key.
    Other("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
          " INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, Datum, Celkem) SELECT 'R' || (i % 7), printf('%06d', i),"
          " '2026-01-01', i FROM n");
    auto& t = OpenInvoiceWindow();
    // Marks a run within series R0, which holds the multiples of 7: markRange(1, 10000) goes from
    // 000007 to 070000, exactly 10,000 rows, with both ends included. The first bookmark has to be
    // taken before the second Locate moves the cursor.
    const auto markRange = [&](int from, int to) {
        t.MarkedRows().Clear();
        t.Locate("DoklSRada;DoklSCislo", QVariantList{"R0", QString("%1").arg(from * 7, 6, 10, QChar('0'))});
        t.MarkedRows().SetCurrentMarked(true);
        const db::TBookmark a = t.GetBookmark();
        t.Locate("DoklSRada;DoklSCislo", QVariantList{"R0", QString("%1").arg(to * 7, 6, 10, QChar('0'))});
        t.MarkedRows().MarkRange(a, t.GetBookmark());
    };
    const QString byFilter = "[Nastaveni]\nZdrojOznacenychZaznamu=taFaktury\n\n[Data]\nTabulky=taFaktury\n";
    const QString bySql = "[Nastaveni]\nZdrojOznacenychZaznamu=taFaktury\nTyp=3\n\n[Data]\nZdroj=Q\n\n"
                          "[Q]\nSELECT DoklSCislo FROM :ORBELALS:Lpz %%WhereRozsah\n";

    markRange(1, 10000);
    ASSERT_EQ(t.MarkedRows().Count(), 10000);
    auto& filtered = Definition("01SS@Filtr.txt", byFilter);
    ASSERT_TRUE(filtered.Prepare(0, 2, "", "", 1, kMargins));
    EXPECT_EQ(t.RecordCount(), 10000);
    filtered.Release();
    auto& sql = Definition("02SS@Sql.txt", bySql);
    ASSERT_TRUE(sql.Prepare(0, 2, "", "", 1, kMargins));
    EXPECT_EQ(sql.DataSet->RecordCount(), 10000);
    sql.Release();

    // About 30,000 marks: a filter text past its bound.
    t.MarkedRows().Clear();
    // The run goes over three series in key order: all 14,286 rows of R1, all 14,286 of R2, and R3
    // up to 010006, which is 1,430 more; 30,002 in total.
    ASSERT_TRUE(t.Locate("DoklSRada;DoklSCislo", QVariantList{"R1", "000001"}));
    t.MarkedRows().SetCurrentMarked(true);
    ASSERT_EQ(t.MarkedRows().Count(), 1);
    const db::TBookmark a = t.GetBookmark();
    ASSERT_TRUE(t.Locate("DoklSRada;DoklSCislo", QVariantList{"R3", "010006"}));
    t.MarkedRows().MarkRange(a, t.GetBookmark());
    ASSERT_GE(t.MarkedRows().Count(), 30000);
    boxes.Expect(ui::IDOK, "Text filtru je příliš dlouhý");
    // Uses the same record as the successful run above, so a released report can be prepared
    // again.
    EXPECT_FALSE(filtered.Prepare(0, 2, "", "", 1, kMargins));
    filtered.Release();
    // The refusal comes before the table is changed for good: no filter, controls enabled, and all
    // 100,000 rows visible again.
    EXPECT_EQ(State(t), "|0|0");
    EXPECT_EQ(t.RecordCount(), 100000);
}

} // namespace
} // namespace orbela::test
