// The journal window driven by keys: opened by Ctrl+D, a series chosen in
// its tree, a row typed and saved; a household's read-only journal; the
// rules seeing the window's series while it is open and no window after; a
// reopening on the same series counting its rows again only when they changed.

#include "AgendaWindowFixture.h"

#include "agendas/ui/TfmCDenik.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "shell/forms/Openers.h"

#include <sqlite3.h>

#include <functional>
#include <optional>

namespace orbela::test {
namespace {

using agendas::TfmCDenik;
using db::TDataSetState;

class JournalWindow : public AgendaWindowFixture {
protected:
    void Books()
    {
        JournalRow("p", "0001", "P", "TR", 100);
        JournalRow("p", "0002", "P", "NA", 40);
        JournalRow("b", "0001", "B", "TR", 70);
        Other("UPDATE %1.Ldoklady SET PristiCislo = '0003' WHERE Rada = 'p'");
        dmL->taDoklRady().Refresh();
    }
    // A new row typed with the designation p0009.
    static void OfSeriesP(lib::TFTable& denik)
    {
        Quiet(denik.FieldByName("Doklad"), "p0009");
        denik.FieldByName("DoklRada").SetAsString("p");
        denik.FieldByName("DoklCislo").SetAsString("0009");
        denik.FieldByName("Datum").SetValue(QDate(2026, 3, 5));
        denik.FieldByName("Druh").SetAsString("TR");
        denik.FieldByName("Celkem").SetAsFloat(5);
    }
    // The statements counting the journal's rows, from its start to its end.
    class TCounts {
    public:
        TCounts(db::TSession& session, const QString& table) : session_(session), table_(table)
        {
            sqlite3_trace_v2(
                session_.Handle(), SQLITE_TRACE_STMT,
                [](unsigned, void* context, void*, void* sql) {
                    auto* self = static_cast<TCounts*>(context);
                    const QString text = QString::fromUtf8(static_cast<const char*>(sql));
                    if (text.contains(QLatin1String("count("), Qt::CaseInsensitive) && text.contains(self->table_))
                        self->seen << text;
                    return 0;
                },
                this);
        }
        ~TCounts() { sqlite3_trace_v2(session_.Handle(), 0, nullptr, nullptr); }
        QStringList seen;

    private:
        db::TSession& session_;
        QString table_;
    };
    TfmCDenik* OpenByKeys()
    {
        keys->Key(Qt::Key_D, Qt::ControlModifier);
        return dynamic_cast<TfmCDenik*>(keys->WaitActive("TfmCDenik"));
    }
};

TEST_F(JournalWindow, CtrlDOpensItAndARowTypedIntoTheChosenSeriesIsSavedWithF9)
{
    OpenFirm("J");
    Books();
    TfmCDenik* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Peněžní deník");
    for (const char* column : {"Doklad", "Datum", "Druh", "Text", "Celkem", "DokladS", "Firma", "CaNazevFirmy"})
        EXPECT_TRUE(keys->GridShows(column)) << column;
    EXPECT_FALSE(keys->GridShows("VarSym"));
    EXPECT_EQ(Nodes(*w), QStringList({"Vše", "b ... Banka", "be ... Banka EUR", "d ... Interní", "e ... Pokladna EUR",
                                      "p ... Pokladna", "pa ... Pokladna A"}));
    // Without a stored choice the first series.
    EXPECT_EQ(Tree(w).SelectedSeries(), "b");
    EXPECT_EQ(keys->GridRows({"Doklad"}), QStringList{"b0001"});

    keys->Key(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), w->twNavig);
    keys->Keys(Qt::Key_Down, 4);
    EXPECT_EQ(Tree(w).SelectedSeries(), "p");
    EXPECT_EQ(keys->GridRows({"Doklad", "Druh"}), QStringList({"p0001|TR", "p0002|NA"}));
    EXPECT_EQ(keys->Status(0), "Vše 2");

    const double before = Obrat("TR");
    keys->Key(Qt::Key_Return); // from the tree into the detail
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    lib::TFTable& denik = dmC->taDenik();
    ASSERT_EQ(denik.State(), TDataSetState::dsInsert);
    EXPECT_EQ(denik.FieldByName("Doklad").AsString(), "p0003");
    keys->Focus("fedDatum");
    keys->Type("10.3.2026");
    keys->Focus("fedDruh");
    keys->Type("TR");
    keys->Focus("fedCelkem");
    keys->Type("500");
    keys->Focus("fedText");
    keys->Type("Prodej");
    keys->Key(Qt::Key_F9);
    EXPECT_EQ(denik.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Obrat("TR"), before + 500);
    EXPECT_EQ(keys->GridRows({"Doklad", "Druh"}), QStringList({"p0001|TR", "p0002|NA", "p0003|TR"}));
    EXPECT_EQ(Scalar("SELECT Sloupec || SmerPlatby FROM " + ledger::StoredTableName(denik)
                     + " WHERE DoklRada = 'p' AND DoklCislo = '0003'")
                  .toString(),
              "PRP");
}

// The detail's control of a field is its own edit while shown, a read-only
// one included (a name looked up); a field whose edit the firm hides, and no
// field, get the first edit that takes the focus, never a read-only one.
TEST_F(JournalWindow, TheDetailControlOfAFieldIsItsShownEditElseTheFirstThatTakesTheFocus)
{
    OpenFirm("J");
    Books();
    TfmCDenik* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->paDomaci->findChildren<QWidget*>().isEmpty()) << "a household's panel is built for a household only";
    lib::TFTable& denik = dmC->taDenik();
    auto* hidden = w->findChild<lib::TFDBEdit*>("fedStredisko");
    ASSERT_TRUE(hidden);
    hidden->setVisible(false);
    const struct {
        const char* field; // "" none
        const char* control;
    } cases[] = {
        {"CaNazevDruhu", "fedCaNazevDruhu"}, {"Celkem", "fedCelkem"}, {"Stredisko", "fedDoklad"}, {"", "fedDoklad"},
    };
    for (const auto& c : cases) {
        db::TField* f = *c.field ? &denik.FieldByName(c.field) : nullptr;
        QWidget* found = w->DetailControlFor(f);
        ASSERT_TRUE(found) << c.field;
        EXPECT_EQ(found->objectName(), c.control) << c.field;
    }
    EXPECT_TRUE(w->findChild<lib::TFDBEdit*>("fedCaNazevDruhu")->ReadOnly());
}

TEST_F(JournalWindow, AHouseholdSeesItsReadOnlyPanelAndTheJournalRefusesANewRow)
{
    OpenFirm("H");
    Books();
    TfmCDenik* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->paDomaci->isVisible());
    EXPECT_FALSE(w->paStandard->isVisible());
    for (lib::TFDBEdit* e : w->paDomaci->findChildren<lib::TFDBEdit*>())
        EXPECT_TRUE(e->ReadOnly()) << e->objectName().toStdString();
    // The firm keeps no cost centres, activities or jobs: their fields go.
    EXPECT_FALSE(w->findChild<QWidget*>("fedStrediskoH")->isVisibleTo(w));

    keys->Focus("FDBGrid1");
    boxes.Expect(ui::IDOK, QStringLiteral("Změny do peněžního deníku nejsou povoleny"));
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(dmC->taDenik().State(), TDataSetState::dsBrowse);
}

TEST_F(JournalWindow, TheRulesSeeItsSeriesWhileItIsOpenAndNoWindowAfter)
{
    OpenFirm("J");
    Books();
    ASSERT_FALSE(shell::OpenCDenik());
    auto* w = Window<TfmCDenik>("TfmCDenik");
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(3)); // "d"
    const data::TFormEntry* entry = data::FindForm("TfmCDenik");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->NavigatorSeries(), "d");
    EXPECT_EQ(data::FormCaption("TfmCDenik"), "Peněžní deník");

    lib::TFTable& denik = dmC->taDenik();
    denik.Insert();
    EXPECT_EQ(denik.FieldByName("Doklad").AsString(), "d0001");
    // A designation of another series is refused while the window shows "d".
    OfSeriesP(denik);
    dialogs.ExpectCheck(ui::IDOK);
    EXPECT_FALSE(TryPost(denik));
    ASSERT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_TRUE(dialogs.Lists()[0].errors.join("\n").contains("pouze řadu d nastavenou v obsahu"));
    denik.Cancel();

    w->Close();
    TKeyDriver::Settle();
    EXPECT_FALSE(Window<TfmCDenik>("TfmCDenik"));
    EXPECT_FALSE(data::FindForm("TfmCDenik"));
    // The journal no longer follows the closed window's tree.
    EXPECT_EQ(denik.MasterSource(), nullptr);
    denik.Insert();
    EXPECT_TRUE(denik.FieldByName("Doklad").IsNull());
    OfSeriesP(denik);
    EXPECT_TRUE(TryPost(denik));
}

// Closing the window releases the journal to show every row; the count of
// those rows is for no one to see: a large journal would be walked for nothing.
TEST_F(JournalWindow, ClosingItCountsNoneOfTheJournalsRows)
{
    OpenFirm("J");
    Books();
    ASSERT_FALSE(shell::OpenCDenik());
    auto* w = Window<TfmCDenik>("TfmCDenik");
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(5)); // "p"
    EXPECT_EQ(w->StatusBar1->Text(0), "Vše 2");

    lib::TFTable& denik = dmC->taDenik();
    QStringList counts;
    {
        const TCounts seen(*session, ledger::StoredTableName(denik));
        w->Close();
        TKeyDriver::Settle();
        counts = seen.seen;
    }

    EXPECT_FALSE(Window<TfmCDenik>("TfmCDenik"));
    EXPECT_EQ(denik.MasterSource(), nullptr);
    EXPECT_TRUE(counts.isEmpty()) << counts.join(QLatin1Char('\n')).toStdString();
    // The journal itself still counts all of its rows when asked.
    EXPECT_EQ(denik.RecordCount(), 3);
}

// The count of a series' rows is read once while the rows stay as they were:
// reopening the window on the same series shows it without counting again; a
// row added by another station, by the program or a series changed in between
// is counted afresh.
TEST_F(JournalWindow, ReopenedOnTheSameSeriesItCountsItsRowsAgainOnlyWhenTheyChanged)
{
    OpenFirm("J");
    Books();
    lib::TFTable& denik = dmC->taDenik();
    const QString table = ledger::StoredTableName(denik);
    int counts = 0;
    auto open = [&](int node = -1) {
        std::optional<TCounts> seen;
        seen.emplace(*session, table);
        EXPECT_FALSE(shell::OpenCDenik());
        auto* w = Window<TfmCDenik>("TfmCDenik");
        if (w && node >= 0) {
            EXPECT_TRUE(Tree(w).Select(node));
        }
        TKeyDriver::Settle();
        counts = int(seen->seen.size());
        seen.reset();
        const QString status = w ? w->StatusBar1->Text(0) : QString();
        if (w)
            w->Close();
        TKeyDriver::Settle();
        return status;
    };
    EXPECT_EQ(open(5), "Vše 2"); // "p"
    EXPECT_EQ(open(), "Vše 2");
    EXPECT_EQ(counts, 0) << "the same series, its rows unchanged";

    struct TCase {
        const char* what;
        std::function<void()> change;
        const char* status;
    };
    const TCase cases[] = {
        {"another station's row", [&] {
             db::TSession station(tmp.file("station.sqlite"));
             db::TDatabase books(station, "OtherCS", denik.Database()->Folder());
             station.ExecSQL(QStringLiteral("INSERT INTO \"%1\".%2(DoklRada, DoklCislo, Klic, Doklad, Datum, Agenda, "
                                            "Druh, SmerPlatby, Sloupec, Celkem) VALUES ('p', '0007', 0, 'p0007', "
                                            "'2026-03-02', 'P', 'TR', 'P', 'PR', 5)")
                                 .arg(books.EnsureAttached(), table.section(QLatin1Char('.'), 1)));
         }, "Vše 3"},
        {"the program's own row", [&] { JournalRow("p", "0008", "P", "TR", 6); }, "Vše 4"},
        {"a row of another series moved into it",
         [&] { session->ExecSQL(QStringLiteral("UPDATE %1 SET DoklRada = 'p', DoklCislo = '0009' WHERE DoklRada = 'b'").arg(table)); },
         "Vše 5"},
    };
    for (const TCase& c : cases) {
        c.change();
        EXPECT_EQ(open(), c.status) << c.what;
        EXPECT_EQ(counts, 1) << c.what;
    }
    // Another series is counted; back on the first, its count is still known.
    EXPECT_EQ(open(3), "Vše 0"); // "d"
    EXPECT_EQ(open(5), "Vše 5");
    EXPECT_EQ(counts, 0);
}

} // namespace
} // namespace orbela::test
