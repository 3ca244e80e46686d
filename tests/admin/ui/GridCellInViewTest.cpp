// Every key and command that makes another cell of a list current shows the
// whole cell, across and down, in the lists of every kind of window: an agenda
// window's list, a document's items, a code list and a settings page's list.
// The lists' columns are wider together than the grid, so a cell past the
// edge is out of view until the grid scrolls to it; a mouse click keeps the
// view where the user clicked.

#include "FirmSettingsFixture.h"

#include "agendas/ui/InvoiceWindow.h"
#include "agendas/ui/ItemsTabs.h"
#include "lib/table/ui/FDBGrid.h"
#include "shell/forms/Openers.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <functional>

namespace orbela::test {
namespace {

using admin::TfmFirmaNastaveni;

class GridCellInView : public FirmSettingsFixture {
protected:
    void Books()
    {
        Firm(QStringLiteral("J"));
        // Four receipts of the cash book, and a received invoice of four items.
        for (int i = 1; i <= 4; ++i)
            Other("INSERT INTO %1.LPokl(DoklRada, DoklCislo, Doklad, Datum, Text, Castka, SmerPlatby)"
                  " VALUES ('p', ?1, 'p' || ?1, '2026-03-0' || ?2, 'Příjem ' || ?2, 100 * ?2, 'P')",
                  {QStringLiteral("000%1").arg(i), i});
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej, TypDokladu)"
              " VALUES ('pf', 'Přijaté', 'PF', '0002', 'CZK', 0, 0, 0, 'F')");
        Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, Agenda, Datum, DatumDPH, Druh, Firma, FirmaNazev,"
              " Celkem, CelkemVlastni, PocetPolozek)"
              " VALUES ('pf', '0001', 'pf0001', 'PF', '2026-03-14', '2026-03-14', 'TR', '00001', 'Beta', 40, 40, 4)");
        for (int i = 1; i <= 4; ++i)
            Other("INSERT INTO %1.Lpzp(DoklSRada, DoklSCislo, Klic, Text, Mnozstvi, JednCena)"
                  " VALUES ('pf', '0001', ?1, 'Položka ' || ?1, 1, 10)",
                  {i});
        for (lib::TFTable* t : {&Pokl(), &dmL->taDoklRady(), &dmL->taPZ()})
            t->Refresh();
    }

    struct TList {
        QWidget* window = nullptr;
        lib::TFDBGrid* grid = nullptr;
    };
    TList OpenList(const QString& which)
    {
        if (which == "cash book") {
            shell::OpenLPokladna();
            shell::TfmAbsDb* w = keys->WaitActive("TfmLPokladna");
            if (!w || !agendas::TSeriesTree::Of(w) || !agendas::TSeriesTree::Of(w)->SelectRoot())
                return {};
            return {w, w->FDBGrid1};
        }
        if (which == "invoice items") {
            shell::OpenLPrijateDokl();
            auto* w = dynamic_cast<agendas::TInvoiceWindow*>(keys->WaitActive("TfmLPrijateDokl"));
            if (!w || !w->Series->SelectRoot() || !w->Header().Locate("DokladS", QStringLiteral("pf0001")))
                return {};
            // The items have their room under the header's form.
            w->SubWindow()->showMaximized();
            if (!w->Tabs->ShowTab(1))
                return {};
            TKeyDriver::Settle();
            return {w, w->Tabs->FDBGrid2};
        }
        if (which == "code list") {
            shell::FormRegistry().Create(QStringLiteral("TfmLDruhy"));
            shell::TfmAbsDb* w = keys->WaitActive("TfmLDruhy");
            return {w, w ? w->FDBGrid1 : nullptr};
        }
        TfmFirmaNastaveni* w = OpenSettings();
        if (!w)
            return {};
        Select(*w, QStringLiteral("Dokladové řady"));
        return {w, w->Page() ? w->Page()->findChild<lib::TFDBGrid*>(QStringLiteral("FDBGrid1")) : nullptr};
    }
    static void CloseList(TList& l)
    {
        if (auto* mdi = dynamic_cast<shell::TfmAbsMdiData*>(l.window))
            mdi->Free();
        else if (auto* s = dynamic_cast<TfmFirmaNastaveni*>(l.window))
            s->Free();
        TKeyDriver::Settle();
    }

    // The columns shown, in order.
    static std::vector<int> Shown(const lib::TFDBGrid& g)
    {
        std::vector<int> cols;
        for (int v = 0; v < g.horizontalHeader()->count(); ++v) {
            const int c = g.horizontalHeader()->logicalIndex(v);
            if (!g.isColumnHidden(c))
                cols.push_back(c);
        }
        return cols;
    }
    // Every column at least two fifths of the grid wide: together far wider.
    static void WideColumns(lib::TFDBGrid& g)
    {
        const int wide = g.viewport()->width() * 2 / 5;
        for (int c : Shown(g))
            if (g.columnWidth(c) < wide)
                g.horizontalHeader()->resizeSection(c, wide);
        TKeyDriver::Settle();
    }
    // The cell's rectangle lies inside the viewport (its start, when it is
    // wider than the viewport).
    static bool InView(const lib::TFDBGrid& g, const QModelIndex& i)
    {
        const QRect r = g.visualRect(i);
        const QRect v = g.viewport()->rect();
        if (!i.isValid() || r.isEmpty())
            return false;
        if (r.top() < v.top() || r.bottom() > v.bottom())
            return false;
        return r.width() > v.width() ? r.left() == 0 : r.left() >= 0 && r.right() <= v.right();
    }
    static std::string Where(const lib::TFDBGrid& g)
    {
        const QModelIndex i = g.currentIndex();
        const QRect r = g.visualRect(i);
        return "cell " + std::to_string(i.row()) + "," + std::to_string(i.column()) + " at x " + std::to_string(r.x())
               + " y " + std::to_string(r.y()) + " w " + std::to_string(r.width()) + " in "
               + std::to_string(g.viewport()->width()) + "x" + std::to_string(g.viewport()->height());
    }
    // Whether the current cell was out of view with the bar at value.
    static bool HiddenAt(const lib::TFDBGrid& g, int value)
    {
        const QModelIndex i = g.currentIndex();
        const int left = g.horizontalHeader()->sectionPosition(i.column()) - value;
        const int width = g.columnWidth(i.column());
        return left < 0 || left + width > g.viewport()->width();
    }
    static void Bar(lib::TFDBGrid& g, bool right)
    {
        QScrollBar* h = g.horizontalScrollBar();
        h->setValue(right ? h->maximum() : h->minimum());
        TKeyDriver::Settle();
    }
    static void Column(lib::TFDBGrid& g, int c)
    {
        g.SetSelectedIndex(c);
        TKeyDriver::Settle();
    }
    static void Cancel(lib::TFDBGrid& g)
    {
        if (QApplication::focusWidget() != &g && g.isAncestorOf(QApplication::focusWidget()))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        db::TDataSet* ds = g.DataSource()->DataSet();
        if (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert)
            ds->Cancel();
        TKeyDriver::Settle();
    }
};

TEST_F(GridCellInView, EveryKeyAndCommandThatMovesTheCurrentCellShowsIt)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    Books();
    for (const QString which : {"cash book", "invoice items", "code list", "settings page"}) {
        SCOPED_TRACE(which.toStdString());
        TList l = OpenList(which);
        ASSERT_TRUE(l.grid) << "the list";
        lib::TFDBGrid& g = *l.grid;
        db::TDataSet& ds = *g.DataSource()->DataSet();
        ds.First();
        WideColumns(g);
        const std::vector<int> cols = Shown(g);
        ASSERT_GE(cols.size(), 3u);
        const int first = cols.front(), last = cols.back();
        ASSERT_GT(g.horizontalScrollBar()->maximum(), 0) << "the columns are wider than the grid";
        ASSERT_GE(ds.RecordCount(), 3) << "the rows to move across";

        auto focus = [&] {
            g.setFocus(Qt::OtherFocusReason);
            TKeyDriver::Settle();
        };
        auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            return [this, k, m] { keys->Key(k, m); };
        };
        // From the column `from` with the bar at the far side, the action
        // makes a cell current that was out of view: it is in view after.
        struct TCase {
            const char* name;
            bool fromLast; // the current cell starts at the last column (else the first)
            bool barRight; // the bar stands at the right end before the action
            std::function<void()> action;
            bool moved;    // the action makes another cell current
        };
        const TCase cases[] = {
            {"End", false, false, key(Qt::Key_End), true},
            {"Home", true, true, key(Qt::Key_Home), true},
            {"Down", true, false, key(Qt::Key_Down), true},
            {"Up", true, false, key(Qt::Key_Up), true},
            {"PgDn", true, false, key(Qt::Key_PageDown), true},
            {"PgUp", true, false, key(Qt::Key_PageUp), true},
            {"Ctrl+PgDn", true, false, key(Qt::Key_PageDown, Qt::ControlModifier), true},
            {"Ctrl+PgUp", true, false, key(Qt::Key_PageUp, Qt::ControlModifier), true},
            {"Ctrl+End", true, false, key(Qt::Key_End, Qt::ControlModifier), true},
            {"Ctrl+Home", true, false, key(Qt::Key_Home, Qt::ControlModifier), true},
            {"a find", true, false, [&] {
                 ds.First();
                 ds.Next();
             }, true},
            {"the program's column", false, false, [&] { g.SetSelectedIndex(last); }, true},
            {"the program's column again", true, false, [&] { g.SetSelectedIndex(last); }, false},
            {"the field's control (a check's Opravit)", false, false, [&] {
                 if (db::TField* f = g.ColumnField(last))
                     f->FocusControl();
             }, true},
            {"a typed key", true, false, key(Qt::Key_X), false},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.name);
            const QString name = QString::fromLatin1(c.name);
            if (name.contains("Up") || name.contains("Home"))
                ds.Last(); // the moves up start at the last record
            else
                ds.First();
            focus();
            Column(g, c.fromLast ? last : first);
            Bar(g, c.barRight);
            const int before = g.horizontalScrollBar()->value();
            const QModelIndex was = g.currentIndex();
            c.action();
            TKeyDriver::Settle();
            if (c.moved && g.currentIndex() == was)
                continue; // nothing moved (the key at the list's edge): no change to show
            EXPECT_TRUE(InView(g, g.currentIndex())) << Where(g);
            EXPECT_TRUE(HiddenAt(g, before)) << "in view already; the case proves nothing";
            Cancel(g);
        }

        // Walks across the row: Right, the Enter walk, Tab from the cell's
        // editor; each cell reached is in view, the last one too.
        struct TWalk {
            const char* name;
            std::function<void()> step;
        };
        const TWalk walks[] = {
            {"Right", key(Qt::Key_Right)},
            {"Enter", key(Qt::Key_Return)},
            {"Tab from the editor", [&] {
                 keys->Key(Qt::Key_Insert); // the cell's editor, its text kept
                 keys->Key(Qt::Key_Tab);
             }},
        };
        for (const TWalk& w : walks) {
            SCOPED_TRACE(w.name);
            ds.First();
            focus();
            Column(g, first);
            Bar(g, false);
            int reached = first;
            for (size_t i = 0; i + 1 < cols.size() * 2 && reached != last; ++i) {
                const int col = g.currentIndex().column();
                w.step();
                if (!g.isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != &g)
                    break; // the walk left the list (its form takes the Enter)
                if (g.currentIndex().column() == col)
                    break; // a column not reached by the walk (no tab stop)
                reached = g.currentIndex().column();
                EXPECT_TRUE(InView(g, g.currentIndex())) << i << ": " << Where(g);
            }
            EXPECT_GT(g.columnViewportPosition(reached) + g.horizontalScrollBar()->value() + g.columnWidth(reached),
                      g.viewport()->width())
                << "the walk reached past the first view";
            Cancel(g);
        }

        // A click on a cell partly in view keeps the view.
        ds.First();
        focus();
        Column(g, first);
        Bar(g, false);
        int partly = -1;
        for (int c : cols)
            if (g.columnViewportPosition(c) < g.viewport()->width()
                && g.columnViewportPosition(c) + g.columnWidth(c) > g.viewport()->width())
                partly = c;
        ASSERT_GE(partly, 0);
        const int before = g.horizontalScrollBar()->value();
        const QRect cell = g.visualRect(g.GridModel().index(g.GridModel().ActiveRow(), partly));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 4, cell.center().y()));
        TKeyDriver::Settle();
        EXPECT_EQ(g.currentIndex().column(), partly);
        EXPECT_EQ(g.horizontalScrollBar()->value(), before) << "the click keeps the view";
        Cancel(g);
        CloseList(l);
    }
}

} // namespace
} // namespace orbela::test
