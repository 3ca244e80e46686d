// The journal reports: analyses by column and kind, daily trends, listings,
// the monthly work table (never by moving the journal the window shows) and
// the overviews by kind and by column, with the column the user picks.

#include "reports/routines/RoutinesFixture.h"

#include "reports/prepare/ReportAsk.h"
#include "reports/prepare/ReportTypes.h"

namespace orbela::test {
namespace {


// Runs the journal report types against the fixture's small journal and compares what they produce
// with literal text. Check carries the table-driven cases: it opens a journal window if a series
// is wanted, prepares the report, reads a named work dataset, compares rows and caption, then
// releases the report and closes the windows. WorkTable and ManyRows serve the month table tests,
// which look at stored rows, at a journal under edit and at an interrupted run. Expected amounts
// depend on the fixture's journal rows, so a change to those rows shifts totals in many cases at
// once.
class JournalReports : public RoutinesFixture {
protected:
    // One report run and its expected outcome. The names in fields are separated by commas; in
    // rows a '|' separates values and a ';' separates records, so "||30.00" is a record whose
    // first two fields are empty.
    struct Case {
        const char* name;
        int type;
        const char* start;
        const char* end;
        const char* series;   // chosen in the journal window ("" closed)
        const char* query;
        const char* fields;
        const char* rows;
        const char* caption;
    };
    // A failed ASSERT_TRUE in here leaves only Check, so the calling loop still goes on to its
    // next case.
    void Check(const Case& c, const char* source = "taCdenik")
    {
        SCOPED_TRACE(c.name);
        // An empty series opens no window, and the expected caption then has no "Dokladová řada"
        // part.
        if (*c.series)
            Window("TfmCDenik", c.series);
        auto& rec = TypeDefinition(c.type, source);
        ASSERT_TRUE(rec.Prepare(0, 0, c.start, c.end, 1, kMargins));
        // The dataset is looked up by name because one type can fill several: 5010 appears twice
        // in the cases, once for its incomes and once for its expenses.
        EXPECT_EQ(Rows(reports::FindWorkDataset(c.query), c.fields).toStdString(), c.rows);
        EXPECT_EQ(Caption(rec).toStdString(), c.caption);
        rec.Release();
        // A chosen series must not reach the next case. After 2404 with PD, case 2405 expects
        // 135.00, which includes the 25.00 booked in series PK.
        windows.clear();
    }
    // The rows of the monthly work table as the last preparation left them.
    QString WorkTable(reports::TReportRec& rec, const QString& fields)
    {
        db::TQuery q(*session);
        // RDenikMes is read from the report's own work database, so this has to run while the
        // report is still prepared, before Release.
        q.SetDatabase(rec.WorkDatabase.get());
        // The fixed order makes the comparison independent of the order in which rows were
        // written.
        q.SetSQL("SELECT * FROM RDenikMes ORDER BY DoklRada, Datum");
        q.Open();
        return Rows(&q, fields);
    }
    // 50 more journal rows of the series PD in 2025.
    void ManyRows()
    {
        // The number is padded to three digits after a leading 1, giving 1001 to 1050. All fifty
        // rows share one day, so they add a single month, 06/2025.
        for (int i = 1; i <= 50; ++i)
            Journal("PD", qPrintable(QString("1%1").arg(i, 3, 10, QChar('0'))), "2025-06-01", "TR", "PR", "P", i);
        // The journal dataset has to read the new rows before a test can move to row 50 in it.
        Denik().Refresh();
    }
};

TEST_F(JournalReports, AnalysesTrendsAndListings)
{
    const char* k2324 = "Všechny záznamy|Období od 1.1.2023 do 31.12.2024 (Datum)";
    const char* k24 = "Všechny záznamy|Období od 1.1.2024 do 31.12.2024 (Datum)";
    // The same few rows explain the differing totals. Expenses of kind NA in 2024 are 10 + 100 +
    // 25 = 135.00, but by column and kind the 10.00 drops out because it has no column. The 30.00
    // of 20.3.2024 has neither, so it shows only in the totals by day and by month.
    const Case cases[] = {
        {"incomes by column and kind; the row without a date is outside the period", 2400, "1.1.2023", "31.12.2024",
         "", "PenDenRozborPSD", "Sloupec,NazevSloupce,Druh,NazevDruhu,Celkem", "PR|Příjmy|TR|Tržby|350.00", k2324},
        {"expenses by column and kind: rows of a known column and kind only", 2403, "1.1.2023", "31.12.2024", "",
         "PenDenRozborVSD", "Sloupec,NazevSloupce,Druh,NazevDruhu,Celkem",
         "CH|Chalupa|NA|Nákup|25.00;VY|Výdaje|NA|Nákup|140.00", k2324},
        {"expenses by column of the chosen series", 2404, "1.1.2023", "31.12.2024", "PD", "PenDenRozborVS",
         "Sloupec,NazevSloupce,Celkem", "VY|Výdaje|140.00",
         "Všechny záznamy|Období od 1.1.2023 do 31.12.2024 (Datum)|Dokladová řada PD "},
        {"expenses by kind", 2405, "1.1.2024", "31.12.2024", "", "PenDenRozborVD", "Druh,NazevDruhu,Celkem",
         "NA|Nákup|135.00", k24},
        {"incomes by kind", 2402, "1.1.2024", "31.12.2024", "PK", "PenDenRozborPD", "Druh,NazevDruhu,Celkem",
         "TR|Tržby|50.00", "Všechny záznamy|Období od 1.1.2024 do 31.12.2024 (Datum)|Dokladová řada PK "},
        {"incomes by column", 2401, "1.1.2024", "31.12.2024", "", "PenDenRozborPS", "Sloupec,Celkem", "PR|250.00", k24},
        {"day totals: incomes plus, expenses minus", 2410, "1.1.2024", "31.3.2024", "",
         "PenDenVyvojPrijmuAVydaju", "Datum,CelkemSeZnamenkem",
         "5.1.2024|50.00;20.1.2024|200.00;1.2.2024|-10.00;5.2.2024|-25.00;15.3.2024|-100.00;20.3.2024|-30.00",
         "Všechny záznamy|Období od 1.1.2024 do 31.3.2024 (Datum)"},
        {"daily incomes", 2411, "1.1.2024", "31.12.2024", "", "PenDenVyvojPrijmu", "Datum,Celkem",
         "5.1.2024|50.00;20.1.2024|200.00", k24},
        {"daily expenses", 2412, "1.3.2024", "31.3.2024", "", "PenDenVyvojVydaju", "Datum,Celkem",
         "15.3.2024|100.00;20.3.2024|30.00", "Všechny záznamy|Období od 1.3.2024 do 31.3.2024 (Datum)"},
        {"listing by column, with series, kind and column names", 5000, "", "", "PK", "Denik",
         "Doklad,Nazev,NazevDruhu,NazevSloupce", "PK0002|Kniha|Nákup|Chalupa;PK0001|Kniha|Tržby|Příjmy",
         "Všechny záznamy|Období od  do  (Datum)|Dokladová řada PK "},
        {"listing by date", 5001, "1.1.2024", "31.12.2024", "", "Denik", "Doklad,Nazev",
         "PK0001|Kniha;PD0003|Deník;PD0007|Deník;PK0002|Kniha;PD0004|Deník;PD0005|Deník", k24},
        {"daily incomes beside daily expenses: the incomes", 5010, "1.1.2024", "31.1.2024", "",
         "UcKnihaVyvojPrijmuAVydajuDnyPrijmy", "Datum,Celkem", "5.1.2024|50.00;20.1.2024|200.00",
         "Všechny záznamy|Období od 1.1.2024 do 31.1.2024 (Datum)"},
        {"daily incomes beside daily expenses: the expenses", 5010, "1.1.2024", "31.3.2024", "",
         "UcKnihaVyvojPrijmuAVydajuDnyVydaje", "Datum,Celkem",
         "1.2.2024|10.00;5.2.2024|25.00;15.3.2024|100.00;20.3.2024|30.00",
         "Všechny záznamy|Období od 1.1.2024 do 31.3.2024 (Datum)"},
        {"months in the order of their text", 5002, "", "", "", "Denik", "MesRok,CelkemPrijem,CelkemVydej",
         "01/2023|100.00|0.00;01/2024|250.00|0.00;02/2023|0.00|40.00;02/2024|0.00|35.00;03/2024|0.00|130.00",
         "Všechny záznamy|Období od  do  (Datum)"},
        {"months of a series within the period", 5002, "1.1.2024", "31.12.2024", "PK", "Denik",
         "MesRok,CelkemPrijem,CelkemVydej", "01/2024|50.00|0.00;02/2024|0.00|25.00",
         "Všechny záznamy|Období od 1.1.2024 do 31.12.2024 (Datum)|Dokladová řada PK "},
        {"months in the order of their dates", 5011, "", "", "", "UcKnihaVyvojPrijmuAVydajuMesPrijmy",
         "DenMesRok,MesRok,CelkemPrijem,CelkemVydej",
         "1.1.2023|01/2023|100.00|0.00;1.2.2023|02/2023|0.00|40.00;1.1.2024|01/2024|250.00|0.00;"
         "1.2.2024|02/2024|0.00|35.00;1.3.2024|03/2024|0.00|130.00",
         "Všechny záznamy|Období od  do  (Datum)"},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(JournalReports, TheMonthTableHoldsEveryDatedRow)
{
    auto& rec = TypeDefinition(5002, "taCdenik");
    // Empty start and end dates leave the period open, so rows from both years are expected.
    ASSERT_TRUE(rec.Prepare(0, 0, "", "", 1, kMargins));
    // Direction P puts the amount in Prijem and V puts it in Vydej, with 0.00 in the other.
    // DenMesRok is the first day of the row's month: 15.3.2024 gives 03/2024 and 1.3.2024. That
    // date lets type 5011 sort by time, where the text order of 5002 puts 01/2024 before 02/2023.
    EXPECT_EQ(WorkTable(rec, "DoklRada,SmerPlatby,Datum,MesRok,DenMesRok,Prijem,Vydej").toStdString(),
              "PD|P|15.1.2023|01/2023|1.1.2023|100.00|0.00;"
              "PD|V|10.2.2023|02/2023|1.2.2023|0.00|40.00;"
              "PD|P|20.1.2024|01/2024|1.1.2024|200.00|0.00;"
              "PD|V|1.2.2024|02/2024|1.2.2024|0.00|10.00;"
              "PD|V|15.3.2024|03/2024|1.3.2024|0.00|100.00;"
              "PD|V|20.3.2024|03/2024|1.3.2024|0.00|30.00;"
              "PK|P|5.1.2024|01/2024|1.1.2024|50.00|0.00;"
              "PK|V|5.2.2024|02/2024|1.2.2024|0.00|25.00");
    // The table is the process's own, in its work folder.
    EXPECT_EQ(QFileInfo(rec.WorkDatabase->Folder()).absoluteFilePath(), QFileInfo(data::ProcessWorkDir()).absoluteFilePath());
    rec.Release();
}

TEST_F(JournalReports, TheMonthTableLeavesTheJournalWindowsRowInEdit)
{
    ManyRows();
    auto& denik = Denik();
    // The window is given the very dataset the test moves and edits, so any cursor movement during
    // preparation would show in the checks below.
    Window("TfmCDenik", "", {{"taCdenik", &denik}});
    denik.First();
    // MoveBy is relative, so 49 steps from the first row end on row 50. The journal needs the rows
    // from ManyRows to be that long.
    denik.MoveBy(49);
    ASSERT_EQ(denik.RecNo(), 50);
    // Kept so that the check afterwards proves the same document is current, not merely the same
    // position.
    const QString doklad = denik.FieldByName("Doklad").AsString();
    denik.Edit();
    denik.FieldByName("Text").SetAsString("rozepsáno");

    auto& rec = TypeDefinition(5002, "taCdenik");
    // Preparation has to read the whole journal while this edit is still pending. Moving a dataset
    // in edit state would normally post the change or lose the state, which the next four checks
    // would reveal.
    ASSERT_TRUE(rec.Prepare(0, 0, "", "", 1, kMargins));
    EXPECT_EQ(denik.RecNo(), 50);
    EXPECT_EQ(denik.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(denik.FieldByName("Doklad").AsString(), doklad);
    EXPECT_EQ(denik.FieldByName("Text").AsString(), QString("rozepsáno"));
    // Five separators mean six months: the five of 2023 and 2024 plus 06/2025, so rows beyond the
    // current one were read too.
    EXPECT_EQ(Rows(rec.DataSet, "MesRok").count(';'), 5);   // 2025 is a month of its own
    rec.Release();
    // Cancel drops only an edit that is still pending. Had preparation posted the text, it would
    // remain in the table and the count below would be 1.
    denik.Cancel();
    db::TQuery stored(*session);
    stored.SetSQL("SELECT count(*) FROM :ORBELACS:Cdenik WHERE Text = 'rozepsáno'");
    stored.Open();
    EXPECT_EQ(stored.Fields(0).AsInteger(), 0);
}

TEST_F(JournalReports, AStoppedMonthTableKeepsTheRowsSoFar)
{
    QStringList shown;
    // Stands in for the progress display: it records the text and the maximum, runs some of the
    // steps itself and returns false to report an interruption.
    reports::ReportAsk().RunProgress = [&](const QString& text, const std::function<void(int&)>& step, int max) {
        shown << QString("%1 %2").arg(text).arg(max);
        // The loop has no increment of its own; step advances position through its reference. It
        // ends after five of the nine announced steps.
        for (int position = 0; position < 5;)
            step(position);
        return false;
    };
    // The message appears during Prepare, so the expected answer must be queued first.
    boxes.Expect(ui::IDOK, "Byla přerušena příprava dat");
    auto& rec = TypeDefinition(5011, "taCdenik");
    // An interruption is not a failure: Prepare still returns true and the report works with what
    // was gathered.
    ASSERT_TRUE(rec.Prepare(0, 0, "", "", 1, kMargins));
    EXPECT_EQ(shown.join(',').toStdString(), "Příprava dat 9");
    // Five steps stored five rows. The PD row of 1.2.2024 is absent although later dates are
    // present, so the journal is not walked in date order.
    EXPECT_EQ(WorkTable(rec, "DoklRada,Datum").toStdString(),
              "PD|15.1.2023;PD|10.2.2023;PD|20.1.2024;PD|15.3.2024;PK|5.1.2024");
    // Five rows make four months, because 20.1.2024 and 5.1.2024 both fall in 01/2024.
    EXPECT_EQ(Rows(rec.DataSet, "MesRok").toStdString(), "01/2023;02/2023;01/2024;03/2024");
    rec.Release();
}

TEST_F(JournalReports, OverviewsCountEveryJournalRow)
{
    const char* k24 = "Období od 1.1.2024 do 31.12.2024 (Datum)";
    // Unlike the analyses above, these keep rows lacking a kind or column. In 10010 the nameless
    // expense is 10 + 30 = 40.00, while 10000 splits it into 30.00 without a kind and 10.00 under
    // NA. Types 10011 and 10014 leave one end of the period open, and the caption then has a blank
    // in place of that date.
    const Case cases[] = {
        {"kinds by column type: a row without kind or column counts under empty names", 10000, "1.1.2024",
         "31.12.2024", "", "Druhy", "Typ,Druh,Nazev,SmerPlatby,SUM OF Celkem",
         "|||V|30.00;|NA|Nákup|V|10.00;P|TR|Tržby|P|250.00;V|NA|Nákup|V|125.00", k24},
        {"kind totals: the incomes", 10001, "1.1.2024", "31.12.2024", "", "DruhyPrehlPVDPrijmy", "Druh,Nazev,Celkem",
         "TR|Tržby|250.00", k24},
        {"kind totals: an expense without a kind under an empty name", 10001, "1.1.2024", "31.12.2024", "",
         "DruhyPrehlPVDVydaje", "Druh,Nazev,Celkem", "||30.00;NA|Nákup|135.00", k24},
        {"kinds by day", 10002, "1.3.2024", "31.3.2024", "", "Druhy", "Typ,Druh,Datum,SmerPlatby,Celkem",
         "||20.3.2024|V|30.00;V|NA|15.3.2024|V|100.00", "Období od 1.3.2024 do 31.3.2024 (Datum)"},
        {"kinds by day: the expenses", 10003, "1.2.2024", "29.2.2024", "", "DruhyVyvojPVDVydaje",
         "Datum,Druh,Nazev,Celkem", "1.2.2024|NA|Nákup|10.00;5.2.2024|NA|Nákup|25.00",
         "Období od 1.2.2024 do 29.2.2024 (Datum)"},
        {"kinds by column", 10004, "1.1.2024", "31.12.2024", "", "Druhy",
         "Typ,Sloupec,NazevSloupce,Druh,Nazev,SmerPlatby,SUM OF Celkem",
         "|||||V|30.00;|||NA|Nákup|V|10.00;P|PR|Příjmy|TR|Tržby|P|250.00;V|CH|Chalupa|NA|Nákup|V|25.00;"
         "V|VY|Výdaje|NA|Nákup|V|100.00",
         k24},
        {"column totals", 10010, "1.1.2024", "31.12.2024", "", "Sloupce", "Typ,Sloupec,Nazev,SmerPlatby,Celkem",
         "|||V|40.00;P|PR|Příjmy|P|250.00;V|CH|Chalupa|V|25.00;V|VY|Výdaje|V|100.00", k24},
        {"column totals: the incomes", 10011, "1.1.2023", "", "", "SloupcePrehlPVSPrijem",
         "Sloupec,Nazev,SmerPlatby,SUM OF Celkem", "PR|Příjmy|P|350.00", "Období od 1.1.2023 do  (Datum)"},
        {"columns by day", 10013, "1.2.2024", "29.2.2024", "", "Sloupce", "Typ,Sloupec,Datum,Celkem",
         "||1.2.2024|10.00;V|CH|5.2.2024|25.00", "Období od 1.2.2024 do 29.2.2024 (Datum)"},
        {"columns by day: the expenses", 10014, "", "31.12.2023", "", "SloupceVyvojPVDenVydaje", "Datum,Celkem",
         "10.2.2023|40.00", "Období od  do 31.12.2023 (Datum)"},
    };
    for (const Case& c : cases)
        Check(c, "taDruhy");
}

TEST_F(JournalReports, TheColumnIsPickedFromASortedList)
{
    auto& rec = TypeDefinition(10012, "taSloupce");
    // Index 2 counts from zero, so it picks the third line, VY - Výdaje. The answer is queued
    // before Prepare, which opens the list.
    dialogs.ExpectList(ui::IDOK, 2);
    ASSERT_TRUE(rec.Prepare(0, 0, "1.1.2023", "31.12.2024", 1, kMargins));
    ASSERT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_EQ(dialogs.Lists()[0].caption, QString("Vyberte skupinu"));
    EXPECT_EQ(dialogs.Lists()[0].lines.join(',').toStdString(), "CH - Chalupa,PR - Příjmy,VY - Výdaje");
    // Only the picked column remains: 40.00 from 2023 and 100.00 from 2024 make 140.00.
    EXPECT_EQ(Rows(rec.DataSet, "Sloupec,Nazev,Druh,NazevDruhu,SmerPlatby,SUM OF Celkem").toStdString(),
              "VY|Výdaje|NA|Nákup|V|140.00");
    rec.Release();

    // Cancelling the list still lets Prepare succeed. The report then has a dataset without
    // records and a template path, so callers must not take a true result as proof of data.
    dialogs.ExpectList(ui::IDCANCEL);
    ASSERT_TRUE(rec.Prepare(0, 0, "1.1.2023", "31.12.2024", 1, kMargins));
    ASSERT_NE(rec.DataSet, nullptr);
    EXPECT_EQ(rec.DataSet->RecordCount(), 0);
    EXPECT_FALSE(rec.TemplatePath.isEmpty());
    rec.Release();
}

// Every routine's SQL runs on SQLite with its selection, the range by the
// source's filter and a period: no name of it is ambiguous.
TEST_F(JournalReports, EveryTypeRunsOnSqlite)
{
    // Pairs a selection kind with the table whose filter supplies the range and the node to choose
    // in its window; an empty node means no window is opened.
    struct Source {
        reports::TSelectionSource selection;
        const char* table;
        const char* filter;
        const char* node;
    };
    // The order matters: the loop below takes the last entry as its default and reaches the meter
    // readings by index 6.
    const Source sources[] = {
        {reports::TSelectionSource::Cash, "taPokladna", "(SmerPlatby='P')", "P"},
        {reports::TSelectionSource::Bank, "taBanka", "(DoklRada='B')", "B"},
        {reports::TSelectionSource::InternalDocuments, "taIntDokl", "(DoklRada='ID')", "ID"},
        {reports::TSelectionSource::PaymentOrders, "taPrevPrik", "(DoklRada='PP')", "PP"},
        {reports::TSelectionSource::Journal, "taCdenik", "(SmerPlatby='V')and(DoklRada='PD')", "PD"},
        {reports::TSelectionSource::Receivables, "taPZ", "(Firma='BETA')", "FV"},
        {reports::TSelectionSource::MeterReadings, "taSpotreby", "(Spotreba='EL')", "EL"},
        {reports::TSelectionSource::Vehicles, "taJizdy", "(Vozidlo='AUTO1')", "AUTO1"},
        {reports::TSelectionSource::None, "taDruhy", "(Druh='NA')and(Nazev='Nákup')and(SmerPlatby='V')", ""},
    };
    // These windows stay open for the whole loop, so each routine finds the selection its kind
    // asks for.
    for (const Source& s : sources)
        if (*s.node)
            Window(reports::SelectionWindowClass(s.selection), s.node);
    for (const reports::TRoutineRow& row : reports::RoutineRows()) {
        SCOPED_TRACE(row.Number);
        // Starts from the entry for None, which remains in use when no source matches the
        // routine's selection.
        const Source* source = &sources[std::size(sources) - 1];
        for (const Source& s : sources)
            if (s.selection == row.Selection)
                source = &s;
        // Type 6001 is given the meter readings table whatever its own selection says.
        if (row.Number == 6001)
            source = &sources[6];
        // A null source marks the reports that run over columns. They use taSloupce and a filter
        // on its own fields instead of an entry from the list.
        if (QString(row.Routine).startsWith("Column") || row.Number == 10012)
            source = nullptr;
        const QString table = source ? source->table : "taSloupce";
        lib::TFTable* t = reports::FindTableComponent(table);
        ASSERT_NE(t, nullptr) << table.toStdString();
        // The filter must be on before Prepare. Its bare field names, such as Nazev, are what
        // could become ambiguous once a routine's SQL joins several tables.
        t->SwitchFilter(source ? source->filter : "(Sloupec='VY')and(Nazev='Výdaje')", true);
        // Of the types run here, this one is given a list answer, as it asks for a column during
        // Prepare.
        if (row.Number == 10012)
            dialogs.ExpectList(ui::IDOK, 2);
        auto& rec = TypeDefinition(row.Number, table);
        EXPECT_TRUE(rec.Prepare(0, 3, "1.1.2020", "31.12.2030", 1, kMargins));
        EXPECT_NE(rec.DataSet, nullptr);
        EXPECT_TRUE(reports::ReportTypes().Find(row.Number));
        rec.Release();
        // Several routines share a table, so the filter is switched off before the next one sets
        // its own.
        t->SwitchFilter(QString(), false);
    }
}

TEST_F(JournalReports, TheDeliveredDailyTrendRunsToItsPages)
{
    // Goes beyond the datasets: a delivered template is run for the first quarter of 2024 and its
    // finished pages are compared with the stored text.
    auto& rec = Delivered("Ucetnictvi/PenezniDenik", "05SS@Vývoj příjmů a výdajů po dnech.txt");
    ExpectGoldenPages(rec, 0, "1.1.2024", "31.3.2024", "DenikVyvoj.txt");
}

} // namespace
} // namespace orbela::test
