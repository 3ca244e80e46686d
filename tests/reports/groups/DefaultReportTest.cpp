// The default report of a window's group: the box without one, the range the
// definition and the marks give, the printer and copies in one pass or one
// pass per copy, and the tables given back when the preparation fails.

#include "reports/groups/GroupsFixture.h"

namespace orbela::test {
namespace {

// Runs PrintDefaultReport against report definitions written to disk and compares what reached the
// print dialog with what was expected. Default writes a definition with the settings under test
// and rebuilds the groups, and Printed reads the invoice numbers back from the pages of the last
// run. The three invoices of SetUp have totals of 50, 150 and 250, so the filter Celkem>100 used
// below hides 001 and leaves 002 and 003. The dialog's calls pile up, so loops clear them before
// each run.
class DefaultReport : public GroupsFixture {
protected:
    void SetUp() override
    {
        GroupsFixture::SetUp();
        Invoice("001", "2026-01-05", 50);
        Invoice("002", "2026-01-15", 150);
        Invoice("003", "2026-02-01", 250);
        OpenFirm();
        // Notes the title of each report handed to the hook. No test clears the list, so its size
        // counts all the runs of a test.
        reports::ReportRunHooks().SetPreviewReport = [this](reports::TReportRec& r) { handed << r.Title; };
    }
    // The default report of the issued invoices.
    void Default(const QString& settings)
    {
        // Clears the group's folder first, so no definition from an earlier case or test step can
        // be picked up beside the new ones.
        QDir(data::ReportsDir() + "/Prodej/VydaneFaktury").removeRecursively();
        Write("Prodej/VydaneFaktury/01SS@Seznam.txt", "[Nastaveni]\n");
        // The # between the two @ signs makes this the default report; the first file, without it,
        // leaves the group with none.
        Write("Prodej/VydaneFaktury/02SS@#@Faktury.txt",
              "[Nastaveni]\nZdrojOznacenychZaznamu=taFaktury\n" + settings +
                  "\n\n[Data]\nTabulky=taFaktury\n\n[Vzhled]\nSloupce=DoklSCislo\n");
        // The files take effect only once the groups are built again from them.
        reports::BuildReportGroups();
    }
    // The invoice numbers the last run printed.
    QString Printed() const
    {
        QStringList out;
        if (!dialog->Last)
            return "<no run>";
        // The definition has the single column DoklSCislo, so the texts of the detail bands are
        // just the invoice numbers, in printed order.
        for (int p = 0; p < dialog->Last->PageCount(); ++p)
            for (const report::TRpItem& i : dialog->Last->Page(p)->Items)
                if (i.Kind == report::TRpItemKind::Text && report::RpBandKindName(i.Band) == "detail")
                    out << i.Text;
        return out.join(' ');
    }
    QStringList handed;
};

TEST_F(DefaultReport, WithoutOneOnlyTheBoxShows)
{
    Write("Prodej/VydaneFaktury/01SS@Seznam.txt", "[Nastaveni]\n");
    reports::BuildReportGroups();
    // The first group has a report but no default one; for the second this test writes no files at
    // all. Both must end in the same box, with nothing printed or handed on.
    for (const char* key : {"VydaneFaktury", "Cenik"}) {
        SCOPED_TRACE(key);
        boxes.Expect(ui::IDOK, "Základní sestava není definována.\nZákladní sestavu určíte ve Správci sestav");
        reports::PrintDefaultReport(key, true);
        EXPECT_TRUE(dialog->Calls.isEmpty());
        EXPECT_TRUE(handed.isEmpty());
    }
}

TEST_F(DefaultReport, TheRangeFollowsTheDefinitionAndTheMarks)
{
    auto& t = OpenInvoiceWindow();
    const struct {
        const char* settings;
        bool marks;   // 001 and 003 marked
        const char* printed;
    } cases[] = {
        {"", false, "002 003"},                    // by the window's filter
        {"RozsahTisku=4", false, "002 003"},
        {"RozsahTisku=1", false, "002"},           // the current record
        {"RozsahTisku=4", true, "001 003"},        // marks come first
        {"RozsahTisku=1", true, "001 003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + (c.marks ? " marks" : ""));
        Default(c.settings);
        // The filter must be off while marking, since it would hide 001. It comes back on
        // afterwards, so the marked cases also show that a marked record prints although the
        // filter hides it.
        t.SwitchFilter(QString(), false);
        t.MarkedRows().Clear();
        if (c.marks)
            Mark(t, "DoklSCislo", {"001", "003"});
        t.SwitchFilter("(Celkem>100)", true);
        // Puts the window on the first record the filter lets through, which is the one
        // RozsahTisku=1 must print.
        t.First();   // 002
        dialog->Calls.clear();
        reports::PrintDefaultReport("VydaneFaktury", true);
        EXPECT_EQ(dialog->Calls.join(", "), "Preview Laser 1");
        EXPECT_EQ(Printed(), c.printed);
        // The window must get its filter back, still switched on, with its controls enabled.
        EXPECT_EQ(State(t), "(Celkem>100)|1|0");
    }
    // One report handed over for each of the five cases.
    EXPECT_EQ(handed.size(), 5);
}

TEST_F(DefaultReport, PrinterAndCopiesDecideOnePassOrOnePerCopy)
{
    OpenInvoiceWindow();
    // With this setting at 0, copies on Druha become separate passes: Kopii=3 gives three calls of
    // one copy, where Laser gets one call of 3. A preview stays a single call that carries the
    // number of copies.
    PrinterSetting("Druha", "UmiKopie", "0");
    const struct {
        const char* settings;
        bool preview;
        const char* calls;
    } cases[] = {
        {"Kopii=3", false, "Print Laser 3"},
        {"Kopii=3\nPouzitVychoziTiskarnu=0\nTiskarna=Druha", false, "Print Druha 1, Print Druha 1, Print Druha 1"},
        {"Kopii=2\nPouzitVychoziTiskarnu=1\nTiskarna=Druha", false, "Print Laser 2"},
        {"Kopii=2\nPouzitVychoziTiskarnu=0\nTiskarna=Druha", true, "Preview Druha 2"},
        {"", false, "Print Laser 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Default(c.settings);
        dialog->Calls.clear();
        reports::PrintDefaultReport("VydaneFaktury", c.preview);
        EXPECT_EQ(dialog->Calls.join(", "), c.calls);
    }
    // The program's printer is the second one: its own settings count.
    shell::MainOptions.SetPrinterIndex(1);
    // The definition names no printer, so the program's printer is used, and its setting splits
    // the two copies.
    Default("Kopii=2");
    dialog->Calls.clear();
    reports::PrintDefaultReport("VydaneFaktury", false);
    EXPECT_EQ(dialog->Calls.join(", "), "Print Druha 1, Print Druha 1");
}

TEST_F(DefaultReport, AFailedPreparationIsReleasedAndShowsNothing)
{
    auto& addresses = OpenAddresses();
    auto& t = OpenInvoiceWindow();
    t.SwitchFilter("(Celkem>100)", true);
    // One table has its filter on and the other has one set but switched off, so giving both back
    // the same way would show up below.
    addresses.SwitchFilter("(Misto='Brno')", false);
    // The labels routine asks for the first label; the user cancels.
    reports::ReportAsk().AskInteger = [](int&, int, int, const QString&, const QString&, int, int) { return false; };
    Write("Prodej/VydaneFaktury/01SS@#@Stitky.txt",
          "[Nastaveni]\nTyp=1000\nZdrojOznacenychZaznamu=taFaktury\n\n[Data]\nTabulky=taAdresy;taFaktury\n");
    reports::BuildReportGroups();
    reports::PrintDefaultReport("VydaneFaktury", false);
    EXPECT_TRUE(dialog->Calls.isEmpty());
    // The report was already handed over when the question was refused, so the failure comes in
    // the middle of the preparation, after there is something to release.
    EXPECT_EQ(handed, QStringList{"Stitky"});
    EXPECT_EQ(State(t), "(Celkem>100)|1|0");
    EXPECT_EQ(State(addresses), "(Misto='Brno')|0|0");
    // The record belongs to the group and outlives the run, so tables left in it would still be
    // there at the next print.
    const reports::TReportRec* rec = reports::ReportGroups().FindGroup("VydaneFaktury")->DefaultReport;
    EXPECT_TRUE(rec->UsedTables.empty());
    EXPECT_TRUE(rec->WorkDatasets.empty());
}

} // namespace
} // namespace orbela::test
