// The address book's reports and the general routines: the address list, the
// label table with blank labels first, the invoice count passed to a template,
// the definition's own table filtered and given back, and where tables are found.

#include "reports/prepare/PrepareFixture.h"

#include "platform/ini/IniFile.h"
#include "platform/report/RpModel.h"
#include "platform/report/RpTemplateIO.h"
#include "reports/prepare/AddressRoutines.h"

namespace orbela::test {
namespace {

// Each test starts with five addresses in an open table. It then prepares a definition, runs its
// template or reads its dataset, and releases it. Prepare() sets up the tables and Release() gives
// them back, so whatever reads the rows has to stand between the two.
class AddressReports : public PrepareFixture {
protected:
    void SetUp() override
    {
        PrepareFixture::SetUp();
        // The rows differ in how much of the name is filled in, from all the parts in A1 to none
        // in D4 and E5, so that joined texts meet missing parts.
        Address("A1", "Alfa", "Ing.", "Jan", "Novák", "CSc.", "Brno");
        Address("B2", "Beta", "", "", "Svoboda", "", "Praha");
        Address("C3", "Cyril", "", "Petr", "Dvořák", "", "Ostrava");
        Address("D4", "Dana");
        Address("E5", "Ema");
        OpenAddresses();
    }
    // AskInteger answering `answer` (-1: cancelled), recording how it was asked.
    void Answer(int answer)
    {
        // The record starts empty for each row, so a row that asks nothing can be told by an empty
        // list.
        asked.clear();
        reports::ReportAsk().AskInteger = [this, answer](int& value, int min, int max, const QString& caption,
                                                        const QString& text, int left, int top) {
            // One question becomes one text, as in "0 0-24 caption [text] -1,-1": the value
            // offered, its limits, the wording and the position.
            asked << QStringLiteral("%1 %2-%3 %4 [%5] %6,%7")
                         .arg(value)
                         .arg(min)
                         .arg(max)
                         .arg(caption, text)
                         .arg(left)
                         .arg(top);
            // A cancel leaves the value as it was offered.
            if (answer < 0)
                return false;
            value = answer;
            return true;
        };
    }
    QStringList asked;
};

TEST_F(AddressReports, LabelsLeaveOutTheFirstSlotsTheUserAsksFor)
{
    // The sheet has 3 x 8 labels, so up to 24 may be left out. Columns are 70 apart and rows
    // 37.12: with three left out, Alfa moves from 6,7 to 6,44.12, the start of the second row.
    // Mode 2 asks nothing, so the answer 5 waiting there must have no effect.
    struct Case {
        const char* name;
        int mode;
        int answer;             // -1 cancelled
        bool manager;           // the manager's button is on the screen
        bool prepared;
        const char* asked;      // how the question was put ("" none)
        const char* labels;     // Radek1 of the labels on page 1, "x,y text"
    };
    const QString question = reports::SkipLabelsQuestionText();
    const Case cases[] = {
        {"three left out", 0, 3, false, true, "0 0-24 Adresní štítky 3 x 8 [%Q] -1,-1",
         "1:6,44.12 Alfa 1:76,44.12 Beta 1:146,44.12 Cyril 1:6,81.24 Dana 1:76,81.24 Ema"},
        {"none left out, below the manager's button", 1, 0, true, true, "0 0-24 Adresní štítky 3 x 8 [%Q] 305,532",
         "1:6,7 Alfa 1:76,7 Beta 1:146,7 Cyril 1:6,44.12 Dana 1:76,44.12 Ema"},
        {"design asks nothing", 2, 5, true, true, "",
         "1:6,7 Alfa 1:76,7 Beta 1:146,7 Cyril 1:6,44.12 Dana 1:76,44.12 Ema"},
        {"cancelled", 0, -1, false, false, "0 0-24 Adresní štítky 3 x 8 [%Q] -1,-1", ""},
    };
    auto& rec = Delivered("Adresar/Stitky", "01SS@#@Adresní štítky 3 x 8.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(c.answer);
        // In mode 1 the button lies at 480,500 and is 30 high, so it ends at 530 and the question
        // is expected under it, at 532. An empty rectangle gives the position -1,-1.
        reports::ReportAsk().ManagerButton = [&c](int mode) {
            // "Nahled" and "Tisk" side by side; nothing while the manager is closed.
            return c.manager ? QRect(400 + 80 * mode, 500, 75, 30) : QRect();
        };
        // The question is put inside Prepare(), and a cancel makes it return false.
        ASSERT_EQ(rec.Prepare(c.mode, 0, "", "", 1, QMarginsF(10, 10, 10, 10)), c.prepared);
        EXPECT_EQ(asked.join(' ').toStdString(), QString(c.asked).replace("%Q", question).toStdString());
        if (c.prepared) {
            const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
            ASSERT_TRUE(prepared);
            EXPECT_EQ(Placed(*prepared, "Radek1").join(' ').toStdString(), c.labels);
        } else {
            // A cancelled preparation must not leave its label table behind.
            EXPECT_EQ(reports::FindWorkDataset("ZdrojDat"), nullptr);
        }
        // Called after a cancel too, and in the other rows not before the run, which still needs
        // the label table.
        rec.Release();
        EXPECT_EQ(reports::FindWorkDataset("ZdrojDat"), nullptr);
        EXPECT_EQ(shell::MainOptions.dsAux.DataSet(), nullptr);
    }
}

TEST_F(AddressReports, LabelLinesJoinTheirParts)
{
    // A1 gets every part of an address and B2 a box without a street, so the lines are joined from
    // full, partial and empty parts.
    Other("UPDATE %1.LAdresy SET Oddeleni = 'Nákup', Ulice = 'Dlouhá 5', POBox = 'P.O.Box 12', PSC = '602 00',"
          " Stat = 'CZ' WHERE Firma = 'A1'");
    Other("UPDATE %1.LAdresy SET POBox = 'P.O.Box 7' WHERE Firma = 'B2'");
    auto& rec = Definition("01SS@Tabulka.txt", "[Nastaveni]\nTyp=1001\nZdrojOznacenychZaznamu=taAdresy\n\n"
                                               "[Data]\nTabulky=taAdresy\n");
    ASSERT_TRUE(rec.Prepare(0, 0, "", "", 1, QMarginsF()));
    ASSERT_EQ(rec.DataSet->Name, QString("ZdrojDat"));
    QStringList rows;
    // The label table is read directly, without a template, to see the five lines of each label.
    for (rec.DataSet->First(); !rec.DataSet->Eof(); rec.DataSet->Next()) {
        QStringList r;
        for (int i = 1; i <= 5; ++i)
            r << rec.DataSet->FieldByName(QString("Radek%1").arg(i)).AsString();
        rows << r.join('|');
    }
    // A missing part leaves no stray space: B2 has "P.O.Box 7" without a street before it. An
    // empty line keeps its place, so Dana has four of them after the name.
    EXPECT_EQ(rows.join('\n').toStdString(),
              "Alfa|Nákup|Ing. Jan Novák CSc.|Dlouhá 5 P.O.Box 12|602 00 Brno CZ\n"
              "Beta||Svoboda|P.O.Box 7|Praha\n"
              "Cyril||Petr Dvořák||Ostrava\n"
              "Dana||||\n"
              "Ema||||");
    // The designer is offered the definition's own table, the label table and the firm's.
    EXPECT_EQ(reports::ReportDesignerDialog1().DataSetNames.join(' '), QString("taAdresy ZdrojDat taFirma"));
}

TEST_F(AddressReports, AddressListRunsOnTheFirmsAddresses)
{
    auto& t = OpenAddresses();
    // Range 2 prints the marked rows, so B2, D4 and E5 must be missing from the output.
    Mark(t, "Firma", {"A1", "C3"});
    auto& rec = Delivered("Adresar", "01SS@#@Seznam adres.txt");
    ASSERT_TRUE(rec.Prepare(0, 2, "", "", 1, QMarginsF(10, 10, 10, 10)));
    EXPECT_FALSE(rec.OwnTemplate);
    EXPECT_EQ(Run(rec).join(' ').toStdString(),
              "Firma=A1 Nazev=Alfa CaCeleJmeno=Ing. Novák Misto=Brno "
              "Firma=C3 Nazev=Cyril CaCeleJmeno=Dvořák Misto=Ostrava");
    const QStringList header = Run(rec, "pageHeader");
    EXPECT_TRUE(header.contains("PodminkaVyberu=Označené záznamy")) << header.join(' ').toStdString();
    const QStringList columns = Run(rec, "columnHeader");
    EXPECT_TRUE(columns.contains("TxtCaCeleJmeno=Jméno")) << columns.join(' ').toStdString();
    rec.Release();
    // After the release the table has no filter text left and filtering is off, as before the
    // report.
    EXPECT_EQ(State(t), "|0|0");
}

// The report of issued invoices lists them only (no received invoice), and
// its number reaches the template through the report settings file; its page
// header holds the title, the condition, the page and the moment (and the
// firm, of which this fixture opens none), and nothing of a sample's.
TEST_F(AddressReports, InvoiceCountReachesTheTemplate)
{
    // Two issued invoices fall in January and two in February. The fifth, a received one, is dated
    // in January as well and would make the second row count 3 if it were let in.
    Invoice("001", "2026-01-05", 50);
    Invoice("002", "2026-01-15", 150);
    Invoice("003", "2026-02-01", 250);
    Invoice("004", "2026-02-15", 350);
    Invoice("005", "2026-01-20", 999, "PF");
    auto& t = OpenInvoiceWindow();
    Mark(t, "DoklSCislo", {"002", "003", "004"});
    struct Case {
        int range;
        const char* start;
        const char* end;
        int count;
    };
    // Three marked invoices, two within the dates of January, and four with no limit.
    const Case cases[] = {{2, "", "", 3}, {0, "1.1.2026", "31.1.2026", 2}, {0, "", "", 4}};
    auto& rec = Delivered("Prodej/VydaneFaktury", "01SU@Počet faktur.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        ASSERT_TRUE(rec.Prepare(0, c.range, c.start, c.end, 1, QMarginsF(10, 10, 10, 10)));
        // The file is opened anew to read what Prepare() wrote for this row. The -1 would show
        // that the value is missing, which a 0 could not.
        EXPECT_EQ(ini::TIniFile(data::ReportsIniFile()).ReadInteger("NazevSekce", "NazevUdaje", -1), c.count);
        EXPECT_TRUE(data::ReportsIniFile().startsWith(data::ProcessWorkDir()));
        QStringList header = Run(rec, "pageHeader");
        // The page, the condition and the moment change with the run or the row, so they are left
        // out and the rest is compared as a whole.
        header.removeIf([](const QString& t) {
            return t.startsWith("CisloStrany=") || t.startsWith("PodminkaVyberu=") || t.startsWith("DatumCas=");
        });
        EXPECT_EQ(header.join(' ').toStdString(), "NazevSestavy=Počet faktur");
        EXPECT_TRUE(Run(rec, "summary").contains(QString("PocetZaznamu=Počet faktur: %1").arg(c.count)));
        // The detail rows hold other fields too; one "Celkem=" for each invoice makes them
        // countable.
        const QStringList rows = Run(rec).filter("Celkem=");
        EXPECT_EQ(rows.size(), c.count);
        EXPECT_FALSE(rows.contains("Celkem=999,00")) << "a received invoice";
        // A template of the user's own with the label "MujReportLabel" gets the
        // number of rows of the whole table from the program.
        report::TRpReport own;
        // The report is built in memory, as the delivered template is not needed to try the
        // routine behind AfterLoad.
        auto& label = own.AddBand(report::TRpBandKind::PageHeader, "Zahlavi").Add<report::TRpLabel>("MujReportLabel");
        ASSERT_TRUE(rec.AfterLoad);
        rec.AfterLoad(own);
        // All five invoices count here, the received one included, whatever the range of the row.
        EXPECT_EQ(label.Caption.toStdString(), "Hodnota nastavená programem = 5");
        rec.Release();
    }
}

TEST_F(AddressReports, SourceTableIsFilteredAndGivenBack)
{
    auto& t = OpenAddresses();
    // The marks and the filter pick different rows, B2 and D4 against A1 and B2, so the result
    // shows which of them a range used.
    Mark(t, "Firma", {"B2", "D4"});
    t.SwitchFilter("(Misto='Praha')or(Misto='Brno')", true);
    auto& rec = Definition("01SS@Vyber.txt", "[Nastaveni]\nTyp=2\nZdrojOznacenychZaznamu=taAdresy\n\n"
                                             "[Data]\nTabulky=taAdresy\n");
    struct Case {
        int range;
        const char* rows;
    };
    // Range 0 puts the user's filter aside, 2 takes the marks, 3 the filter. Range 1 shows the
    // same rows as the user's filter.
    const Case cases[] = {{0, "A1 B2 C3 D4 E5"}, {2, "B2 D4"}, {3, "A1 B2"}, {1, "A1 B2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        ASSERT_TRUE(rec.Prepare(0, c.range, "", "", 1, QMarginsF()));
        // Applies the filter that Prepare() left on the table once more before the rows are read.
        t.SwitchFilter(t.Filter(), t.Filtered());
        EXPECT_EQ(Column(t, "Firma").join(' '), QString(c.rows));
        rec.Release();
        // The user's filter is back, text and switch both, so the next row starts from the same
        // state.
        EXPECT_EQ(State(t), "(Misto='Praha')or(Misto='Brno')|1|0");
    }
}

TEST_F(AddressReports, TablesAreFoundInTheModulesBeforeTheWindows)
{
    lib::TFTable own(*session);
    data::TFormEntry entry;
    entry.ClassName = "TfmLAdresy";
    // The window offers "taAdresy" as well, the name of a module's table, so the search has to
    // choose between the two.
    entry.Tables = {{"taAdresy", &own}, {"taVlastni", &own}};
    data::TFormPublication published(std::move(entry));

    // Starts as a non-null pointer, so that the nullptr below is known to come from the search: a
    // table of a module belongs to no window.
    const data::TFormEntry* form = &entry;
    // The name is found whatever the case of its letters, and the module's table is preferred to
    // the window's.
    EXPECT_EQ(reports::FindTableComponent("TAADRESY", &form), &dmL->taAdresy());
    EXPECT_EQ(form, nullptr);
    // No module has this name, so the window answers and is handed back through the second
    // argument.
    EXPECT_EQ(reports::FindTableComponent("taVlastni", &form), &own);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ClassName, QString("TfmLAdresy"));
    // An empty name and an unknown one both give null, and the second argument may be left out.
    EXPECT_EQ(reports::FindTableComponent(""), nullptr);
    EXPECT_EQ(reports::FindTableComponent("taNeni"), nullptr);
    EXPECT_EQ(reports::FindTableComponent("taUzivatele"), &dmG->Table("taUzivatele"));
}

TEST_F(AddressReports, FirmLogoIsClearedWithoutALogoFile)
{
    auto& rec = Delivered("Kancelar/KSeznamy", "01SU@Logo firmy.txt");
    ASSERT_TRUE(rec.Prepare(0, 0, "", "", 1, QMarginsF()));
    auto r = report::TRpTemplateIO::Read(rec.TemplatePath);
    // A picture is planted first, so that an empty one afterwards proves the routine cleared it
    // and not that the template came without one.
    r->Find<report::TRpImage>("LogoFirmy")->Picture = "stale";
    rec.AfterReportLoaded(*r);
    EXPECT_TRUE(r->Find<report::TRpImage>("LogoFirmy")->Picture.isEmpty());
}

} // namespace
} // namespace orbela::test
