// A record started by Ctrl+N in a data window's grid stays new while the
// focus goes into the window's own form (by a field's Alt letter or by a
// click): what is typed there fills it and F9 stores it beside the records
// before it; a move to another row drops it while it is untouched.

#include "InvoiceWindowFixture.h"

#include "agendas/ui/SeriesTree.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/sys/ui/FSysFocus.h"
#include "platform/db/Table.h"
#include "platform/ui/MessageService.h"
#include "shell/forms/Openers.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/ui/MainMenuBar.h"
#include "shell/ui/TfmMain.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <utility>

namespace orbela::test {
namespace {

using db::TDataSetState;

// The data windows: the field of the form typed into, three texts typed into
// three new records in turn, and what the rules ask for besides (set in the
// record i before it is stored).
struct TWindowCase {
    const char* window;
    bool (*open)();
    const char* field;
    const char* texts[3];
    void (*fill)(db::TDataSet& ds, int i);
    int node = 1; // the series chosen in the window's tree
};
void Kind(db::TDataSet& ds, int) { ds.FieldByName("Druh").SetValue(QStringLiteral("TR")); }
const TWindowCase kWindows[] = {
    {"TfmLPokladna", shell::OpenLPokladna, "Datum", {"20.3.2026", "21.3.2026", "22.3.2026"}, Kind},
    // Each operation given a number of its own.
    {"TfmCUzavOp", shell::OpenCUzavOp, "Text", {"Prvni", "Druha", "Treti"},
     [](db::TDataSet& ds, int i) {
         Kind(ds, i);
         ds.FieldByName("DoklCislo").SetValue(QStringLiteral("000%1").arg(i + 1));
         ds.FieldByName("Doklad").SetValue(QStringLiteral("d000%1").arg(i + 1));
     }},
    {"TfmLPZ", shell::OpenLPZ, "Druh", {"TR", "TR", "TR"},
     [](db::TDataSet& ds, int) {
         ds.FieldByName("SmerPlatby").SetValue(QStringLiteral("P"));
         ds.FieldByName("DatumSpl").SetValue(QDate(2026, 4, 1));
     },
     3},
    {"TfmLVydaneDokl", shell::OpenLVydaneDokl, "Datum", {"20.3.2026", "21.3.2026", "22.3.2026"}, Kind},
    {"TfmLAdresy", shell::OpenLAdresy, "Nazev", {"Gama", "Delta", "Epsilon"},
     [](db::TDataSet& ds, int i) { ds.FieldByName("Firma").SetValue(QStringLiteral("N%1").arg(i)); }},
};

class NewRecordFocus : public InvoiceWindowFixture {
protected:
    static QStringList Lines(const QString& rows) { return rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // The window of a case opened, on its series, with its data set, table
    // and the edit of its field; every member empty when one is missing.
    struct TOpened {
        shell::TfmAbsDb* w = nullptr;
        db::TDataSet* ds = nullptr;
        db::TTable* table = nullptr;
        lib::TFDBEdit* edit = nullptr;
    };
    TOpened Open(const TWindowCase& c)
    {
        c.open();
        TOpened o;
        o.w = keys->WaitActive(QString::fromUtf8(c.window));
        if (!o.w)
            return {};
        o.ds = o.w->FDBGrid1->DataSource()->DataSet();
        o.table = dynamic_cast<db::TTable*>(o.ds);
        if (agendas::TSeriesTree* tree = agendas::TSeriesTree::Of(o.w); tree && !tree->Select(c.node))
            return {};
        o.edit = EditOf(*o.w, QString::fromUtf8(c.field));
        return o.table && o.edit ? o : TOpened{};
    }
    void EnterOnTheLastControl(const QString& type);
};

TEST_F(NewRecordFocus, TheFormFillsTheNewRecordAndAMoveInTheGridDropsItUntouched)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    Firm("J");
    for (const TWindowCase& c : kWindows) {
        SCOPED_TRACE(c.window);
        const TOpened o = Open(c);
        ASSERT_TRUE(o.edit) << "the window, its table, series and field";
        auto [w, ds, table, edit] = o;
        const Qt::Key letter = LetterOf(*w, edit);
        ASSERT_NE(letter, Qt::Key_unknown);

        for (int i = 0; i < 3; ++i) {
            const bool byClick = i == 2;
            SCOPED_TRACE(byClick ? "by a click" : "by its Alt letter");
            const QStringList before = Lines(Rows(*table));
            keys->Focus("FDBGrid1");
            keys->Key(Qt::Key_N, Qt::ControlModifier);
            ASSERT_EQ(ds->State(), TDataSetState::dsInsert);
            if (byClick)
                QTest::mouseClick(edit, Qt::LeftButton);
            else
                keys->Key(letter, Qt::AltModifier);
            keys->Settle();
            ASSERT_EQ(QApplication::focusWidget(), edit);
            ASSERT_EQ(ds->State(), TDataSetState::dsInsert) << "the new record stays new in its form";
            edit->selectAll();
            keys->Type(QString::fromUtf8(c.texts[i]));
            c.fill(*ds, i);
            keys->Key(Qt::Key_F9);
            ASSERT_EQ(ds->State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.texts[i]));
            const QStringList after = Lines(Rows(*table));
            EXPECT_EQ(after.size(), before.size() + 1) << "one new record stored";
            for (const QString& row : before)
                EXPECT_TRUE(after.contains(row)) << "unchanged: " << row.toStdString();
        }

        // An untouched new record is dropped by a move to another row.
        const QString before = Rows(*table);
        keys->Focus("FDBGrid1");
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(ds->State(), TDataSetState::dsInsert);
        keys->Key(Qt::Key_Up);
        EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(Rows(*table), before);
        w->Free();
        keys->Settle();
    }
}

// Enter on the last control of a new record stores it and goes to the first
// control, in the books of the type (the last control differs with it).
void NewRecordFocus::EnterOnTheLastControl(const QString& type)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    Firm(type);
    for (const TWindowCase& c : kWindows) {
        SCOPED_TRACE(c.window);
        const TOpened o = Open(c);
        ASSERT_TRUE(o.edit) << "the window, its table, series and field";
        auto [w, ds, table, edit] = o;
        const qsizetype before = Lines(Rows(*table)).size();
        edit->setFocus(Qt::TabFocusReason);
        keys->Settle();
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(ds->State(), TDataSetState::dsInsert);
        edit->setFocus(Qt::TabFocusReason);
        keys->Settle();
        edit->selectAll();
        keys->Type(QString::fromUtf8(c.texts[0]));
        c.fill(*ds, 0);
        QWidget* last = sys::NextDataControl(edit, sys::fdLast);
        QWidget* first = sys::NextDataControl(edit, sys::fdFirst);
        ASSERT_TRUE(last && first && last != first);
        last->setFocus(Qt::TabFocusReason);
        keys->Settle();
        ASSERT_EQ(QApplication::focusWidget(), last);
        keys->Key(Qt::Key_Return);
        EXPECT_EQ(ds->State(), TDataSetState::dsBrowse) << last->objectName().toStdString();
        EXPECT_EQ(Lines(Rows(*table)).size(), before + 1) << last->objectName().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), first) << last->objectName().toStdString();
        if (ds->State() != TDataSetState::dsBrowse)
            ds->Cancel();
        w->Free();
        keys->Settle();
    }

    // A new record the rules refuse stays new, and the focus stays on the
    // field the check's "Opravit" chose, not on the first control.
    shell::OpenLPZ();
    shell::TfmAbsDb* w = keys->WaitActive(QStringLiteral("TfmLPZ"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(agendas::TSeriesTree::Of(w)->Select(3));
    db::TDataSet* ds = w->FDBGrid1->DataSource()->DataSet();
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(ds->State(), TDataSetState::dsInsert);
    lib::TFDBEdit* kind = EditOf(*w, QStringLiteral("Druh"));
    kind->setFocus(Qt::TabFocusReason);
    keys->Settle();
    keys->Type(QStringLiteral("TR"));
    ds->FieldByName("SmerPlatby").SetValue(QStringLiteral("P"));
    ds->FieldByName("DatumSpl").Clear(); // the one line of the check
    QWidget* last = sys::NextDataControl(kind, sys::fdLast);
    last->setFocus(Qt::TabFocusReason);
    keys->Settle();
    dialogs.ExpectCheck(ui::IDOK, 0);
    keys->Key(Qt::Key_Return);
    EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), EditOf(*w, QStringLiteral("DatumSpl")))
        << last->objectName().toStdString() << " " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    ds->Cancel();
    w->Free();
    keys->Settle();
}

// The windows and a new record their rules refuse: the field typed into and
// its text, what else makes the record refused, and the field the check
// names first.
struct TRefusedCase {
    const char* window;
    bool (*open)();
    int node;
    const char* field;
    const char* text;
    void (*refuse)(db::TDataSet& ds);
    const char* mend;
};
void WithVatDate(db::TDataSet& ds) { ds.FieldByName("DatumDPH").SetValue(QDate(2026, 3, 20)); }
const TRefusedCase kRefused[] = {
    {"TfmLPokladna", shell::OpenLPokladna, 1, "Druh", "TR",
     [](db::TDataSet& ds) {
         ds.FieldByName("Datum").SetValue(QDate(2026, 3, 20));
         WithVatDate(ds);
     },
     "DatumDPH"},
    {"TfmLPZ", shell::OpenLPZ, 3, "Druh", "NA",
     [](db::TDataSet& ds) {
         ds.FieldByName("Text").SetValue(QStringLiteral("Pokus"));
         WithVatDate(ds);
     },
     "SmerPlatby"},
    {"TfmLPrijateDokl", shell::OpenLPrijateDokl, 2, "Text", "Pokus", WithVatDate, "TypDPH"},
};

// Enter on the last control of a new record the rules refuse leaves the focus
// where the check's "Opravit" put it, as F9 does, also when the window is not
// the active one as the answer comes back (a modal box has just closed and
// the window is not yet active again).
// A new record in a list that a filter made empty starts in the grid's first
// column, by the key, the menu and the toolbar alike, wherever the selection
// stood.
TEST_F(NewRecordFocus, ANewRecordInAListEmptiedByAFilterStartsInTheFirstColumn)
{
    Firm("J");
    const TOpened o = Open(kWindows[4]); // the address book
    ASSERT_TRUE(o.edit);
    o.ds->SetFilter(QStringLiteral("Nazev='nikdo'"));
    o.ds->SetFiltered(true);
    ASSERT_TRUE(o.ds->IsEmpty());
    lib::TFDBGrid& grid = *o.w->FDBGrid1;
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"Ctrl+N", [&] { keys->Key(Qt::Key_N, Qt::ControlModifier); }},
        {"Záznam › Nový", [&] { o.w->Commands->miNovy->trigger(); }},
        {"the toolbar's new record", [&] { shell::fmMain->Menus()->Action(QStringLiteral("NvgInsert"))->trigger(); }},
    };
    for (const auto& [name, road] : roads) {
        SCOPED_TRACE(name);
        keys->Focus("FDBGrid1");
        grid.SetSelectedIndex(2);
        road();
        keys->Settle();
        ASSERT_EQ(o.ds->State(), TDataSetState::dsInsert);
        EXPECT_EQ(grid.SelectedIndex(), 0);
        o.ds->Cancel();
    }
    o.ds->SetFiltered(false);
    o.w->Free();
}

TEST_F(NewRecordFocus, EnterOnTheLastControlOfARefusedRecordLeavesTheFocusWhereTheCheckPutIt)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    Firm("J");
    QWidget elsewhere;
    elsewhere.resize(100, 100);
    for (const TRefusedCase& c : kRefused) {
        SCOPED_TRACE(c.window);
        c.open();
        shell::TfmAbsDb* w = keys->WaitActive(QString::fromUtf8(c.window));
        ASSERT_TRUE(w);
        if (agendas::TSeriesTree* tree = agendas::TSeriesTree::Of(w)) {
            ASSERT_TRUE(tree->Select(c.node));
        }
        db::TDataSet* ds = w->FDBGrid1->DataSource()->DataSet();
        keys->Focus("FDBGrid1");
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(ds->State(), TDataSetState::dsInsert);
        lib::TFDBEdit* edit = EditOf(*w, QString::fromUtf8(c.field));
        ASSERT_TRUE(edit);
        edit->setFocus(Qt::TabFocusReason);
        keys->Settle();
        keys->Type(QString::fromUtf8(c.text));
        c.refuse(*ds);
        QWidget* first = sys::NextDataControl(edit, sys::fdFirst);
        QWidget* last = sys::NextDataControl(edit, sys::fdLast);

        // F9 and "Opravit" on the check's first line: the field it chose.
        dialogs.ExpectCheck(ui::IDOK, 0);
        keys->Key(Qt::Key_F9);
        ASSERT_EQ(dialogs.Pending(), 0u) << "the rules refuse the record";
        ASSERT_EQ(ds->State(), TDataSetState::dsInsert);
        QWidget* chosen = EditOf(*w, QString::fromUtf8(c.mend));
        ASSERT_TRUE(chosen && chosen != first && chosen != last);
        ASSERT_EQ(QApplication::focusWidget(), chosen) << dialogs.Lists().back().errors.join("\n").toStdString();

        // Enter on the last control, the same answer.
        for (bool active : {true, false}) {
            SCOPED_TRACE(active ? "the window active" : "another window active");
            last->setFocus(Qt::TabFocusReason);
            keys->Settle();
            ASSERT_EQ(QApplication::focusWidget(), last);
            if (!active) {
                elsewhere.show();
                QApplication::setActiveWindow(&elsewhere);
                keys->Settle();
            }
            dialogs.ExpectCheck(ui::IDOK, 0);
            QTest::keyClick(last, Qt::Key_Return);
            keys->Settle();
            EXPECT_EQ(dialogs.Pending(), 0u);
            EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
            EXPECT_EQ(shell::fmMain->focusWidget(), chosen)
                << last->objectName().toStdString() << " to "
                << (shell::fmMain->focusWidget() ? shell::fmMain->focusWidget()->objectName().toStdString() : "");
            if (!active) {
                elsewhere.hide();
                keys->Activate();
            }
            EXPECT_EQ(QApplication::focusWidget(), chosen);
        }
        ds->Cancel();
        w->Free();
        keys->Settle();
    }
}

TEST_F(NewRecordFocus, EnterOnTheLastControlStoresTheNewRecordInSingleEntryBooks)
{
    EnterOnTheLastControl(QStringLiteral("J"));
}

TEST_F(NewRecordFocus, EnterOnTheLastControlStoresTheNewRecordInDoubleEntryBooks)
{
    EnterOnTheLastControl(QStringLiteral("P"));
}

} // namespace
} // namespace orbela::test
