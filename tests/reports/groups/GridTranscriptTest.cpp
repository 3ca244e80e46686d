// The transcript of a grid: the records it takes (marks, else the filter,
// else all) and their caption, the dataset given back and the temporary
// template removed after success and after a failure, and 10,000 marks of a
// large table printed exactly.

#include "reports/groups/GroupsFixture.h"

#include "platform/db/DBError.h"
#include "platform/db/Query.h"

#include <functional>

namespace orbela::test {
namespace {

using reports::TGridColumn;

class GridTranscript : public GroupsFixture {
protected:
    // The texts of an element in the last run, over all pages.
    QStringList Texts(const QString& element) const
    {
        QStringList out;
        if (!dialog->Last)
            return {"<no run>"};
        for (int p = 0; p < dialog->Last->PageCount(); ++p)
            for (const report::TRpItem& i : dialog->Last->Page(p)->Items)
                if (i.Kind == report::TRpItemKind::Text && i.Element == element)
                    out << i.Text;
        return out;
    }
    QStringList WorkFiles() const { return QDir(data::ProcessWorkDir()).entryList({"_*"}, QDir::Files); }
    const std::vector<TGridColumn> columns{{"DoklSCislo", 1}, {"Celkem", 1.5}};
};

TEST_F(GridTranscript, MarksFilterOrAllDecideTheRecordsAndTheCaption)
{
    Invoice("001", "2026-01-05", 50);
    Invoice("002", "2026-01-15", 150);
    Invoice("003", "2026-02-01", 250);
    auto& t = OpenInvoiceWindow();
    db::TQuery query(*session);
    query.Name = "quFaktury";
    query.SetReportSql(true);
    query.SetSQL("SELECT DoklSCislo, Celkem FROM :ORBELALS:Lpz ORDER BY DoklSCislo");
    query.Open();
    const struct {
        const char* name;
        db::TDataSet* dataset;
        const char* marks;
        const char* filter;
        const char* caption;
        const char* printed;   // "": the rows the dataset shows
    } cases[] = {
        {"all", &t, "", "", "Všechny záznamy", "001 002 003"},
        {"filtered", &t, "", "(Celkem>100)", "Podle filtru (Celkem>100)", "002 003"},
        {"marked", &t, "001 003", "", "Označené záznamy", "001 003"},
        {"marked under a filter", &t, "003", "(Celkem>100)", "Označené záznamy", "003"},
        {"a query", &query, "", "", "Všechny záznamy", "001 002 003"},
        // A query prints the rows it shows ("": as it shows them).
        {"a filtered query", &query, "", "(Celkem<200)", "Podle filtru (Celkem<200)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.SwitchFilter(QString(), false);
        t.MarkedRows().Clear();
        Mark(t, "DoklSCislo", QString(c.marks).split(' ', Qt::SkipEmptyParts));
        c.dataset->SwitchFilter(c.filter, *c.filter != 0);
        dialog->Calls.clear();
        const QString shown = Column(*c.dataset, "DoklSCislo").join(' ');
        reports::PrintTranscript(*c.dataset, columns, "Faktury", true);
        EXPECT_EQ(dialog->Calls.join(", "), "Preview Laser 1");
        EXPECT_EQ(Texts("PodminkaVyberu").value(0), c.caption);
        EXPECT_EQ(Texts("NazevSestavy").value(0), "Faktury");
        EXPECT_EQ(Texts("DoklSCislo").join(' ').toStdString(), *c.printed ? c.printed : shown.toStdString());
        EXPECT_EQ(State(*c.dataset), QString("%1|%2|0").arg(c.filter).arg(*c.filter != 0));
        EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(' ').toStdString();
        c.dataset->SwitchFilter(QString(), false);
    }
}

TEST_F(GridTranscript, AFailingBuildGivesEverythingBack)
{
    Invoice("001", "2026-01-05", 50);
    auto& t = OpenInvoiceWindow();
    Mark(t, "DoklSCislo", {"001"});
    t.SwitchFilter("(Celkem>10)", true);
    t.DisableControls();   // the window's own
    boxes.Expect(ui::IDOK, "Sloupec bez prirazeneho Field");
    reports::PrintTranscript(t, {{"DoklSCislo", 1}, {"", 1}}, "Faktury", true);
    EXPECT_TRUE(dialog->Calls.isEmpty());
    EXPECT_EQ(State(t), "(Celkem>10)|1|1");
    EXPECT_TRUE(WorkFiles().isEmpty());
    t.EnableControls();

    // The designer is opened on the template, which goes afterwards too.
    QString designed;
    dialog->OnDesign = [&](const QString& path) { designed = QFile::exists(path) ? "existed" : "missing"; };
    reports::PrintTranscript(t, columns, "Faktury", false);
    EXPECT_EQ(designed, "existed");
    EXPECT_EQ(State(t), "(Celkem>10)|1|0");
    EXPECT_TRUE(WorkFiles().isEmpty());
    EXPECT_TRUE(reports::TranscriptReport()->UsedTables.empty());
}

// A control of the window on the transcript's dataset: asked for its value
// before a save, told of every change of the dataset.
class TControlLink : public db::TDataLink {
public:
    std::function<void()> onUpdate;
    std::function<void()> onChanged;

protected:
    void UpdateData() override
    {
        if (onUpdate)
            onUpdate();
    }
    void DataSetChanged() override
    {
        if (onChanged)
            onChanged();
    }
};

TEST_F(GridTranscript, ARecordInEditIsSavedFirstOrTheTranscriptRefusesWithItsMessage)
{
    Invoice("001", "2026-01-05", 50);
    Invoice("002", "2026-01-15", 150);
    auto& t = OpenInvoiceWindow();
    t.ConfirmUsrPost = false;
    db::TDataSource source(&t);
    TControlLink control;
    control.SetDataSource(&source);
    const struct {
        const char* name;
        std::function<void()> typed; // the control's value written when asked
        const char* box;             // the refusal's message ("": none)
        bool printed;
        const char* stored;          // Celkem of record 002 afterwards
    } cases[] = {
        {"no value typed", [] {}, "", true, "150"},
        {"a refused value", [] { throw db::EDatabaseError("Neplatná částka."); }, "Neplatná částka.", false, "150"},
        {"a refusal that said why", [] { throw db::EAbort(); }, "", false, "150"},
        {"a valid value typed", [&] { t.FieldByName("Celkem").SetAsFloat(77); }, "", true, "77"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(t.Locate("DoklSCislo", "002"));
        t.Edit();
        control.onUpdate = c.typed;
        if (*c.box)
            boxes.Expect(ui::IDOK, c.box);
        dialog->Calls.clear();
        reports::PrintTranscript(t, columns, "Faktury", true);
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(dialog->Calls.join(", "), c.printed ? "Preview Laser 1" : "");
        if (c.printed) {
            EXPECT_TRUE(Texts("Celkem").join(' ').contains(c.stored)) << "the record's own value is printed";
        }
        EXPECT_EQ(t.State(), c.printed ? db::TDataSetState::dsBrowse : db::TDataSetState::dsEdit)
            << "saved first, or left in edit";
        EXPECT_EQ(t.FieldByName("DoklSCislo").AsString(), "002") << "the window stays on its record";
        EXPECT_EQ(State(t), "|0|0");
        control.onUpdate = nullptr;
        t.Cancel();
        EXPECT_EQ(t.Lookup("DoklSCislo", "002", "Celkem").toString(), c.stored);
    }

    // A control refusing when its controls come back on: the transcript ends,
    // the program goes on and the controls are on again.
    control.onChanged = [] { throw db::EAbort(); };
    dialog->Calls.clear();
    reports::PrintTranscript(t, columns, "Faktury", true);
    EXPECT_EQ(dialog->Calls.join(", "), "Preview Laser 1");
    EXPECT_EQ(State(t), "|0|0");
    control.onChanged = [] { throw db::EDatabaseError("Ovládací prvek selhal."); };
    reports::PrintTranscript(t, columns, "Faktury", false);
    EXPECT_EQ(State(t), "|0|0");
    control.onChanged = nullptr;
}

// An amount shows at its field's decimals in its rows and in their sum alike
// (a field without a display format shows at its decimals).
TEST_F(GridTranscript, ASumShowsAtTheDecimalsOfItsRows)
{
    Invoice("001", "2026-01-05", 10000);
    Invoice("002", "2026-01-15", 150.5);
    Invoice("003", "2026-02-01", 0.5);
    auto& t = OpenInvoiceWindow();
    t.FieldByName("Celkem").Decimals = 2; // an amount of money, as a module's table marks it
    reports::PrintTranscript(t, columns, "Faktury", true);
    EXPECT_EQ(Texts("Celkem").join(' ').toStdString(), "10000,00 150,50 0,50");
    EXPECT_EQ(Texts("CelkemCelkem").join(' ').toStdString(), "10151,00"); // whole, yet at hundredths
}

TEST_F(GridTranscript, TenThousandMarksOfALargeTablePrintExactlyThoseRows)
{
    Other("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
          " INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, Datum, Celkem) SELECT 'R' || (i % 7), printf('%06d', i),"
          " '2026-01-01', i FROM n");
    auto& t = OpenInvoiceWindow();
    ASSERT_TRUE(t.Locate("DoklSRada;DoklSCislo", QVariantList{"R0", "000007"}));
    t.MarkedRows().SetCurrentMarked(true);
    const db::TBookmark first = t.GetBookmark();
    ASSERT_TRUE(t.Locate("DoklSRada;DoklSCislo", QVariantList{"R0", "070000"}));
    t.MarkedRows().MarkRange(first, t.GetBookmark());
    ASSERT_EQ(t.MarkedRows().Count(), 10000);
    QStringList expected;
    for (int i = 1; i <= 10000; ++i)
        expected << QString("%1").arg(i * 7, 6, 10, QChar('0'));

    reports::PrintTranscript(t, {{"DoklSRada", 1}, {"DoklSCislo", 1}}, "Faktury", true);
    EXPECT_EQ(Texts("DoklSCislo"), expected);
    EXPECT_EQ(Texts("DoklSRada").removeDuplicates(), 9999);
    EXPECT_EQ(State(t), "|0|0");
    EXPECT_EQ(t.RecordCount(), 100000);
}

} // namespace
} // namespace orbela::test
