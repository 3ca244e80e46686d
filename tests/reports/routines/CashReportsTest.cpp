// The cash, bank, internal-document and payment-order reports: the series
// chosen in the agenda window, the carry-over rows before the period, the
// order of the cash list, and what a clash of work-query names or a refused
// definition query does.

#include "reports/routines/RoutinesFixture.h"

#include "platform/report/RpExport.h"
#include "reports/prepare/ReportPrepare.h"
#include "support/XlsxReader.h"

namespace orbela::test {
namespace {

// Runs report types over cash, bank, internal-document and payment-order records and compares the
// work dataset and the caption, both flattened to text, with literals. Tables of cases go through
// Check, which sets up a fake agenda window, prepares, compares and releases. Other tests call
// Prepare directly to provoke a refusal, and the last ones run delivered definitions to pages and
// exports. A work dataset is there to be found only between Prepare and Release, and only one
// report at a time can hold its name, so a case has to release before the next one prepares.
const char* const kFields = "Znacka,DoklRada,SmerPlatby,Datum,Doklad,CastkaVlastni";

class CashReports : public RoutinesFixture {
protected:
    // One report run and its expected result. Range 0 takes all records and 2 the marked ones; an
    // empty start or end leaves that side of the period open. In rows, "|" parts the fields and
    // ";" the records, in the order of the dataset.
    struct Case {
        const char* name;
        int type;
        int range;
        const char* start;
        const char* end;
        const char* window;   // class of the fake window ("" closed)
        const char* node;     // its chosen node
        const char* query;
        const char* fields;
        const char* rows;
        const char* caption;
    };
    // Prepares one case and compares its rows before its caption, both while the report still
    // holds its dataset. An ASSERT that fails here ends only this call, and the caller goes on
    // with the next case.
    void Check(const Case& c, const char* source)
    {
        SCOPED_TRACE(c.name);
        // An empty class name sets up no window, which the reports take as every series.
        if (*c.window)
            Window(c.window, c.node);
        auto& rec = TypeDefinition(c.type, source);
        ASSERT_TRUE(rec.Prepare(0, c.range, c.start, c.end, 1, kMargins));
        EXPECT_EQ(Rows(reports::FindWorkDataset(c.query), c.fields).toStdString(), c.rows);
        EXPECT_EQ(Caption(rec).toStdString(), c.caption);
        rec.Release();
        // A window left over would narrow the next case to its series, although that case asks for
        // a closed window.
        windows.clear();
    }
};

// Carry-over rows sum what lies before the start, one for each series and direction. In
// "převod|P|V|||300.00" the mark is převod, the series P, the direction V, date and document are
// empty, and 300.00 is the sum of the earlier expenses. Series R comes to 0.00 before 1.4.2026, so
// it shows only its document of 20.4.2026.
TEST_F(CashReports, DocumentsOfTheChosenSeriesRangeAndPeriod)
{
    // The caption's parts are joined by "|". A chosen series adds a third part that ends in a
    // space; a closed window or the node Vše adds none.
    const char* kPeriod = "Všechny záznamy|Období od 1.4.2026 do 30.6.2026 (Datum)";
    const Case cases[] = {
        {"series P: its rows and one carry-over row per direction", 2000, 0, "1.4.2026", "30.6.2026", "TfmLPokladna",
         "P", "Pokladna", "Znacka,DoklRada,SmerPlatby,Datum,Doklad,CastkaVlastni",
         "převod|P|P|||1000.00;|P|P|5.4.2026|P0003|500.00;převod|P|V|||300.00;|P|V|15.4.2026|P0004|200.00",
         "Všechny záznamy|Období od 1.4.2026 do 30.6.2026 (Datum)|Dokladová řada P "},
        {"window closed: every series; the series balancing to 0.00 before the period has no carry-over row",
         2000, 0, "1.4.2026", "30.6.2026", "", "", "Pokladna", "Znacka,DoklRada,SmerPlatby,Datum,Doklad,CastkaVlastni",
         "převod|P|P|||1000.00;|P|P|5.4.2026|P0003|500.00;převod|P|V|||300.00;|P|V|15.4.2026|P0004|200.00;"
         "převod|PE|P|||100.00;|PE|P|1.5.2026|PE0003|60.00;převod|PE|V|||40.00;|R|V|20.4.2026|R0004|5.00",
         kPeriod},
        {"the node Vše is every series", 2001, 0, "1.4.2026", "30.6.2026", "TfmLPokladna", "Vše", "Pokladna",
         "Znacka,DoklRada,Nazev,SmerPlatby,CastkaVlastni",
         "převod|P|Pokladna|P|1000.00;|P|Pokladna|P|500.00;převod|P|Pokladna|V|300.00;|P|Pokladna|V|200.00;"
         "převod|PE|Valuty|P|100.00;|PE|Valuty|P|60.00;převod|PE|Valuty|V|40.00;|R|Drobné|V|5.00",
         kPeriod},
        {"marked rows only, no carry-over", 2000, 2, "1.4.2026", "30.6.2026", "", "", "Pokladna",
         "Znacka,Doklad,CastkaVlastni", "|P0003|500.00;|R0004|5.00", "Označené záznamy"},
        {"without a start no carry-over, in the order of the key", 2000, 0, "", "30.4.2026", "", "", "Pokladna",
         "Doklad",
         "P0001;P0002;P0003;P0004;PE0001;PE0002;R0001;R0002;R0003;R0004",
         "Všechny záznamy|Období od  do 30.4.2026 (Datum)"},
        {"a series that begins like another", 2002, 0, "", "", "TfmLPokladna", "PE", "Pokladna", "Doklad,Nazev",
         "PE0001|Valuty;PE0002|Valuty;PE0003|Valuty", "Všechny záznamy|Období od  do  (Datum)|Dokladová řada PE "},
        {"documents with their series", 2002, 0, "1.4.2026", "30.6.2026", "", "", "Pokladna", "Doklad,Nazev",
         "P0003|Pokladna;P0004|Pokladna;PE0003|Valuty;R0004|Drobné", kPeriod},
        {"daily incomes", 2003, 0, "1.4.2026", "30.6.2026", "", "", "PokladnaPrijmyVyvojPV",
         "Datum,SUM OF CastkaVlastni", "5.4.2026|500.00;1.5.2026|60.00", kPeriod},
        {"daily expenses of series R", 2003, 0, "1.4.2026", "30.6.2026", "TfmLPokladna", "R", "PokladnaVydajeVyvojPV",
         "Datum,SUM OF CastkaVlastni", "20.4.2026|5.00", "Všechny záznamy|Období od 1.4.2026 do 30.6.2026 (Datum)|Dokladová řada R "},
    };
    // Only the case with range 2 is limited to these two documents. The marks stay set for the
    // others, which must list their unmarked records as well.
    Mark(dmL->taPokladna(), "Doklad", {"P0003", "R0004"});
    for (const Case& c : cases)
        Check(c, "taPokladna");
}

TEST_F(CashReports, BankInternalDocumentsAndPaymentOrders)
{
    const char* kPeriod = "Všechny záznamy|Období od 1.4.2026 do 30.6.2026 (Datum)";
    // Statement 0001 of 1.4.2026 is listed by type 2100 but gives no row in the trend of type
    // 2101. The trend's last column is the balance of the day alone, not a running one: 500 - 200
    // = 300 on 10.4. and 0 - 50 = -50 on 12.4. Order series XX is in no list of series, so its
    // name is empty, yet its order must not drop out.
    const Case cases[] = {
        {"statements of the chosen series", 2100, 0, "1.4.2026", "30.6.2026", "TfmLBanka", "B", "Banka",
         "DoklCislo,Datum,Nazev",
         "0001|1.4.2026|Banka;0002|10.4.2026|Banka;0003|10.4.2026|Banka;0004|12.4.2026|Banka",
         "Všechny záznamy|Období od 1.4.2026 do 30.6.2026 (Datum)|Dokladová řada B "},
        {"a day with only an opening balance gives no trend row", 2101, 0, "1.4.2026", "30.6.2026", "", "",
         "BankaVyvojG", "Datum,SUM OF CelkemKredit,SUM OF CelkemDebet,Zustatek",
         "10.4.2026|500.00|200.00|300.00;12.4.2026|0.00|50.00|-50.00", kPeriod},
        {"internal documents", 2200, 0, "1.4.2026", "30.6.2026", "TfmLIntDokl", "Vše", "IntDokl", "DoklCislo,Text",
         "0001|Mzdy;0002|Odpisy", kPeriod},
        {"payment orders keep a series missing from the list", 2300, 0, "", "", "", "", "PrevPrik",
         "DoklRada,DoklCislo,Nazev", "PP|0001|Příkazy;PP|0002|Příkazy;XX|0001|",
         "Všechny záznamy|Období od  do  (Datum)"},
        {"payment orders of the chosen series", 2300, 0, "", "", "TfmLPrevPrik", "XX", "PrevPrik", "DoklCislo",
         "0001", "Všechny záznamy|Období od  do  (Datum)|Dokladová řada XX "},
    };
    for (const Case& c : cases)
        Check(c, c.type == 2100 || c.type == 2101 ? "taBanka" : "taNeni");
}

TEST_F(CashReports, APeriodTypedShortSelectsTheRowsOfItsDates)
{
    // A date typed without a year takes the year of this clock, so "1.4." becomes 1.4.2026
    // whatever day the test runs.
    lib::SetClock([] { return QDateTime(QDate(2026, 8, 20), QTime(9, 0)); });
    const char* kQuarter = "převod|P|P|||1000.00;|P|P|5.4.2026|P0003|500.00;převod|P|V|||300.00;|P|V|15.4.2026|P0004|"
                           "200.00;převod|PE|P|||100.00;|PE|P|1.5.2026|PE0003|60.00;převod|PE|V|||40.00;|R|V|20.4.2026|"
                           "R0004|5.00";
    const char* kQuarterCaption = "Všechny záznamy|Období od 1.4.2026 do 30.6.2026 (Datum)";
    // The first three cases must give the same rows and the same caption with full years. The last
    // ends on 10.4.2026, so P0004 of 15.4. falls out, while the carry-overs of P and PE stay
    // because they depend only on the start.
    const Case cases[] = {
        {"the full dates", 2000, 0, "1.4.2026", "30.6.2026", "", "", "Pokladna", kFields, kQuarter, kQuarterCaption},
        {"a two-digit year", 2000, 0, "1.4.26", "30.6.26", "", "", "Pokladna", kFields, kQuarter, kQuarterCaption},
        {"day and month in this year", 2000, 0, "1.4.", "30.6.", "", "", "Pokladna", kFields, kQuarter,
         kQuarterCaption},
        {"a short period: its one row and the balances before it", 2000, 0, "5.4.26", "10.4.26", "", "", "Pokladna",
         kFields,
         "převod|P|P|||1000.00;|P|P|5.4.2026|P0003|500.00;převod|P|V|||300.00;převod|PE|P|||100.00;převod|PE|V|||"
         "40.00",
         "Všechny záznamy|Období od 5.4.2026 do 10.4.2026 (Datum)"},
    };
    for (const Case& c : cases)
        Check(c, "taPokladna");

    // A text that is no date refuses the report with the reason.
    for (const auto& [start, end, box] :
         {std::tuple{"1.4.2026", "x", "'x' není platné datum"},
          std::tuple{"30.6.26", "1.4.26", "Konec období 1.4.2026 je před jeho začátkem 30.6.2026."}}) {
        // Both dates of the second pair are valid and only their order is refused. The message
        // shows them with four-digit years, so they are completed before they are compared.
        auto& rec = TypeDefinition(2000, "taPokladna");
        boxes.Expect(ui::IDOK, box);
        EXPECT_FALSE(rec.Prepare(0, 0, start, end, 1, kMargins));
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(reports::FindWorkDataset("Pokladna"), nullptr);
        rec.Release();
    }
    // Takes the fixed clock away again. Failed assertions inside Check do not skip this line, but
    // an ASSERT written directly in this test would.
    lib::SetClock({});
}

// Types 2000 and 2001 both name their work query Pokladna, so the second is refused while the
// first is prepared.
TEST_F(CashReports, ACashListUnderWayRefusesASecond)
{
    auto& first = TypeDefinition(2000, "taPokladna");
    auto& second = TypeDefinition(2001, "taPokladna");
    ASSERT_TRUE(first.Prepare(0, 0, "", "", 1, kMargins));
    boxes.Expect(ui::IDOK, "Prosím vyčkejte, až bude dokončena příprava sestavy.");
    EXPECT_FALSE(second.Prepare(0, 0, "", "", 1, kMargins));
    second.Release();
    // The release of the refused report must leave the dataset of the first in place; only
    // first.Release() below frees the name.
    EXPECT_EQ(reports::FindWorkDataset("Pokladna"), first.DataSet);
    first.Release();
    EXPECT_EQ(reports::FindWorkDataset("Pokladna"), nullptr);
}

TEST_F(CashReports, ADefinitionQueryTheGuardRefusesChangesNothing)
{
    // Zdroj names the section Q, whose text is run as the report's query. Here it is a DELETE on
    // the cash table in place of a SELECT.
    auto& rec = TypeDefinition(2000, "taPokladna", "Sestava",
                               "[Data]\nZdroj=Q\n\n[Q]\nDELETE FROM :ORBELALS:LPokl\n");
    // Refused, it ends the preparation with its one message.
    boxes.Expect(ui::IDOK, "Sestava smí data jen číst.");
    EXPECT_FALSE(rec.Prepare(0, 0, "", "", 1, kMargins));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    // Neither the definition's own query nor the report's work query may stay open after the
    // refusal.
    EXPECT_EQ(reports::FindWorkDataset("Q"), nullptr);
    rec.Release();
    EXPECT_EQ(reports::FindWorkDataset("Pokladna"), nullptr);
    // All cash documents are still stored: four of series P, three of PE and four of R make 11.
    EXPECT_EQ(OtherValue("SELECT count(*) FROM %1.LPokl").toInt(), 11);
}

TEST_F(CashReports, TheDeliveredCashBookRunsToItsPages)
{
    auto& rec = Delivered("Ucetnictvi/Pokladna", "01SS@#@Pokladní kniha.txt");
    // The helper takes the range and the period along with the record, so the test makes no
    // Prepare call of its own.
    ExpectGoldenPages(rec, 0, "1.4.2026", "30.6.2026", "PokladniKniha.txt");
}

// The CSV and the workbook of the delivered cash book and series summary: each
// text in the column where the page starts it (a series heading and its totals'
// caption under the date, as the preview shows them), each title in a cell of
// its own, also where a column printed nothing (the summary of a period without
// carry-over rows has no carry-over mark).
TEST_F(CashReports, TheCashBookAndSeriesSummaryExportEachTextUnderItsTitle)
{
    // The field golden is a base name: ".csv" is added for the export and its golden file,
    // ".xlsx.txt" for the golden text of the workbook.
    struct Case {
        const char* file;
        const char* start;
        const char* end;
        const char* golden;
        const char* titles;   // the first row of the CSV
    };
    const Case cases[] = {
        {"01SS@#@Pokladní kniha.txt", "1.4.2026", "30.6.2026", "PokladniKniha", "Datum;Doklad;Text;Příjem;Výdej"},
        {"02SS@Souhrn podle řad.txt", "1.1.2026", "31.12.2026", "SouhrnPodleRad", "Datum;Převod;Částka"},
    };
    // Holds the time fixed until the test ends, also when an ASSERT returns early, so it needs no
    // reset as SetClock does.
    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto& rec = Delivered("Ucetnictvi/Pokladna", QString::fromUtf8(c.file));
        ASSERT_TRUE(rec.Prepare(0, 0, c.start, c.end, 1, kMargins));
        // Run reads the work datasets and must come before Release. The exports further down need
        // only the finished pages, so the record can be released first, which also frees the name
        // Pokladna for the second case.
        const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
        ASSERT_TRUE(prepared);
        rec.Release();
        const QString csv = tmp.file(QString(c.golden) + ".csv"), xlsx = tmp.file(QString(c.golden) + ".xlsx");
        report::RpExportCsv(*prepared, csv);
        report::RpExportXlsx(*prepared, xlsx);
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Compares from the first byte up to the first line break, so anything written before the
        // titles would fail too.
        EXPECT_EQ(text.left(text.indexOf("\r\n")).toStdString(), c.titles);
        ExpectGoldenFile(text, QString(c.golden) + ".csv");
        // The workbook: a line per row, its cells' texts.
        const auto sheet = ReadXlsxSheet(xlsx);
        ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
        QString cells;
        // Rows are counted from 1 up to and including RowCount. Each becomes one line with ";"
        // between its cells, so the golden text covers the cells' texts and positions but not
        // their formats.
        for (int r = 1; r <= sheet.RowCount(); ++r)
            cells += sheet.Row(r).join(';') + '\n';
        ExpectGoldenFile(cells.toUtf8(), QString(c.golden) + ".xlsx.txt");
    }
}

} // namespace
} // namespace orbela::test
