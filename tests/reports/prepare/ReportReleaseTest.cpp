// Release gives back every change a preparation made, whatever its outcome:
// filters, filtered flags and controls of the used tables, work datasets and
// their names, the auxiliary data source and the temporary template.

#include "reports/prepare/PrepareFixture.h"

#include "platform/report/RpTemplateIO.h"

namespace orbela::test {
namespace {

// Sets filters, control locks, marks and edits on open tables, prepares a report over them and
// compares the tables afterwards with what was set. SetUp stores two addresses and two January
// invoices, of 50 and 150. In the first two tests a TReportRelease is created before Prepare and
// goes out of scope before the tables are checked, so the checks see the state it leaves. Inside
// that scope the template is loaded and its pages run against the designer dialog's resolver. The
// last test instead keeps one report prepared while a second is refused.
class ReportRelease : public PrepareFixture {
protected:
    void SetUp() override
    {
        PrepareFixture::SetUp();
        Address("A1", "Alfa", "", "", "Novák", "", "Brno");
        Address("B2", "Beta", "", "", "Svoboda", "", "Praha");
        Invoice("001", "2026-01-05", 50);
        Invoice("002", "2026-01-15", 150);
    }
    // Lists the files in the process work directory whose names begin with an underscore,
    // directories not counted. An empty list means that no such file stayed behind.
    QStringList WorkFiles() const
    {
        return QDir(data::ProcessWorkDir()).entryList({"_*"}, QDir::Files);
    }
};

TEST_F(ReportRelease, EveryOutcomeGivesTheTablesBack)
{
    // The field prepared is what Prepare must return. With false the pages are skipped, but the
    // checks after the release are the same for every case.
    struct Case {
        const char* name;
        const char* definition;
        int range;
        int answer;          // to the labels' question; -1 cancelled
        bool prepared;
        const char* box;     // an error box expected
        bool cancelRun;      // the prepared report is cancelled after its first page
    };
    const char* labels = "[Nastaveni]\nTyp=1000\nZdrojOznacenychZaznamu=taFaktury\n\n[Data]\nTabulky=taAdresy;taFaktury\n";
    const char* invoices = "[Nastaveni]\nTyp=2\nZdrojOznacenychZaznamu=taFaktury\n\n[Obdobi]\nDatum=OdDo\n\n"
                           "[Data]\nTabulky=taFaktury;taAdresy\n";
    const Case cases[] = {
        {"success", invoices, 0, 0, true, "", false},
        {"a routine's false", labels, 0, -1, false, "", false},
        // The window's filter holds a date SQL does not know: the label query fails.
        {"a routine that throws", labels, 3, 0, false, "Chyba databáze", false},
        {"a cancelled run", invoices, 2, 0, true, "", true},
    };
    auto& addresses = OpenAddresses();
    auto& t = OpenInvoiceWindow();
    // Needed by the case with range 2, which takes the marked rows. The mark stays set during the
    // other cases.
    Mark(t, "DoklSCislo", {"002"});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the windows hold: their own disabled controls and filters.
        t.SwitchFilter("(Datum>=1.1.2026)", true);
        addresses.SwitchFilter("(Misto='Brno')", false);
        // Balanced by EnableControls at the end of the case. One enable too many in the release
        // would show in State, one too few would leave ControlsDisabled true after that last call.
        t.DisableControls();
        // Answers the label question for this case: -1 returns false and so cancels, 0 is stored
        // and accepted. The handler holds a reference to c, so it is set anew in each pass.
        reports::ReportAsk().AskInteger = [&c](int& value, int, int, const QString&, const QString&, int, int) {
            value = c.answer;
            return c.answer >= 0;
        };
        auto& rec = Definition(QString("%1SS@Sestava.txt").arg(++n), c.definition);
        if (*c.box)
            boxes.Expect(ui::IDOK, c.box);
        {
            // Stands before Prepare so that its destructor also runs after a refusal or an early
            // return by ASSERT.
            reports::TReportRelease release(rec);
            ASSERT_EQ(rec.Prepare(0, c.range, "1.1.2026", "31.1.2026", 1, QMarginsF()), c.prepared);
            if (c.prepared) {
                auto& dialog = reports::ReportDesignerDialog1();
                const auto r = dialog.Load(rec.TemplatePath);
                ASSERT_TRUE(r);
                report::TRpPreparedReport prepared;
                // The resolver is dereferenced here, so the pages must run before the release,
                // after which it is null.
                prepared.Prepare(*r, *dialog.Resolver(), report::RpTextMeasurer());
                if (c.cancelRun) {
                    prepared.StepFor(0);
                    prepared.Cancel();
                }
                prepared.RunToEnd();
                // The preview gives the tables back once its pages are ready, the caller again.
                rec.ReleaseTables();
            }
        }
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(State(t), "(Datum>=1.1.2026)|1|1");
        t.EnableControls();
        EXPECT_FALSE(t.ControlsDisabled());
        EXPECT_EQ(State(addresses), "(Misto='Brno')|0|0");
        EXPECT_TRUE(rec.WorkDatasets.empty());
        // A name still held here would make a later preparation that needs it refuse, as the last
        // test shows for ADRESY.
        EXPECT_EQ(reports::FindWorkDataset("ZdrojDat"), nullptr);
        EXPECT_EQ(shell::MainOptions.dsAux.DataSet(), nullptr);
        EXPECT_EQ(reports::ReportDesignerDialog1().Resolver(), nullptr);
        EXPECT_EQ(WorkFiles(), QStringList());
    }
}

TEST_F(ReportRelease, TheWindowKeepsItsRecordAndItsPendingEdit)
{
    // Dated 1 February, one day after the period ends. Its 250 is what the stored row must still
    // hold after the edit to 999.
    Invoice("003", "2026-02-01", 250);
    const char* definitions[] = {
        "[Nastaveni]\nZdrojOznacenychZaznamu=taFaktury\n\n[Obdobi]\nDatum=OdDo\n\n[Data]\nTabulky=taFaktury\n",
        "[Nastaveni]\nTyp=2\nZdrojOznacenychZaznamu=taFaktury\n\n[Obdobi]\nDatum=OdDo\n\n[Data]\nTabulky=taFaktury\n",
    };
    auto& t = OpenInvoiceWindow();
    int n = 0;
    for (const char* definition : definitions) {
        SCOPED_TRACE(definition);
        auto& rec = Definition(QString("%1SS@Sestava.txt").arg(++n), definition);
        // The window on a record outside the report's period: it stands there afterwards.
        for (const int range : {0, 3}) {
            // Placed anew in each pass, so that a position lost with one range does not carry over
            // to the next.
            ASSERT_TRUE(t.Locate("DoklSCislo", "003"));
            {
                reports::TReportRelease release(rec);
                ASSERT_TRUE(rec.Prepare(0, range, "1.1.2026", "31.1.2026", 1, QMarginsF()));
                auto& dialog = reports::ReportDesignerDialog1();
                const auto r = dialog.Load(rec.TemplatePath);
                ASSERT_TRUE(r);
                report::TRpPreparedReport prepared;
                prepared.Prepare(*r, *dialog.Resolver(), report::RpTextMeasurer());
                prepared.RunToEnd();
                EXPECT_EQ(prepared.PageCount(), 1);
            }
            EXPECT_EQ(t.FieldByName("DoklSCislo").AsString(), QString("003")) << range;
            EXPECT_EQ(State(t), "|0|0");
        }

        // An unsaved edit in the window: the report is refused and the edit stays, unposted and unasked.
        t.Edit();
        t.FieldByName("Celkem").SetAsFloat(999);
        boxes.Expect(ui::IDOK, "Ve formuláři je neuložený záznam.\nZáznam uložte nebo zrušte editaci. Potom můžete "
                               "pokračovat.");
        {
            reports::TReportRelease release(rec);
            EXPECT_FALSE(rec.Prepare(0, 0, "1.1.2026", "31.1.2026", 1, QMarginsF()));
        }
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(t.State(), db::TDataSetState::dsEdit);
        // The window's buffer keeps 999 while the SQL below reads the stored 250, so the refused
        // report has neither posted nor dropped the edit.
        EXPECT_EQ(t.FieldByName("Celkem").AsFloat(), 999);
        EXPECT_EQ(t.FieldByName("DoklSCislo").AsString(), QString("003"));
        EXPECT_EQ(OtherValue("SELECT Celkem FROM %1.Lpz WHERE DoklSCislo = '003'").toDouble(), 250);
        // Without this the edit would still be pending for the next definition, and its reports
        // would be refused.
        t.Cancel();
    }
}

// Both definitions have the same text and so ask for the same work query, ADRESY. The first gets
// no release object, because it must hold that name while the second is tried.
TEST_F(ReportRelease, AHeldWorkQueryNameWarnsAndLeavesNothingOpen)
{
    const char* list = "[Nastaveni]\nTyp=1\n\n[Data]\nTabulky=taAdresy\n";
    auto& first = Definition("01SS@Adresy.txt", list);
    auto& second = Definition("02SS@Adresy.txt", list);
    ASSERT_TRUE(first.Prepare(0, 0, "", "", 1, QMarginsF()));
    db::TDataSet* held = reports::FindWorkDataset("ADRESY");
    ASSERT_NE(held, nullptr);

    boxes.Expect(ui::IDOK, "Prosím vyčkejte, až bude dokončena příprava sestavy.");
    {
        reports::TReportRelease release(second);
        EXPECT_FALSE(second.Prepare(0, 0, "", "", 1, QMarginsF()));
        EXPECT_TRUE(second.WorkDatasets.empty());
    }
    // The same pointer as before: releasing the refused report must not close or replace a dataset
    // that belongs to the first.
    EXPECT_EQ(reports::FindWorkDataset("ADRESY"), held);
    // The first report is still prepared and may itself hold these controls disabled, so this
    // fails only if the second also kept its list of used tables.
    EXPECT_FALSE(dmL->taAdresy().ControlsDisabled() && second.UsedTables.size());
    first.Release();
    EXPECT_EQ(reports::FindWorkDataset("ADRESY"), nullptr);
    EXPECT_FALSE(dmL->taAdresy().ControlsDisabled());
}

} // namespace
} // namespace orbela::test
