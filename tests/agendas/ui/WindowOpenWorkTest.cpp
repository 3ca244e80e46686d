// Opening and closing a window of the books does its work once: each of the
// issued invoices window's grids reads its rows once before it is first
// painted, showing the rows, the current record and the items it showed when
// reading them at every change; a close reads no rows for the grids going
// away; a window with details opened again stands as it was left, and its
// close that changed nothing writes no settings file and captures no view,
// while a column the user widened is still kept; and the views are applied
// once at the open.

#include "InvoiceWindowFixture.h"

#include "agendas/ui/TfmLPrijateDokl.h"
#include "agendas/ui/TfmLVydaneDokl.h"
#include "data/paths/Paths.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/FDBGridModel.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ui/ScreenArea.h"
#include "shell/forms/Openers.h"
#include "shell/ui/LazyPart.h"
#include "shell/ui/TfmAbsDb.h"
#include "shell/ui/TfmMain.h"
#include "shell/views/Views.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QThread>
#include <vector>

namespace orbela::test {
namespace {

using agendas::TfmLPrijateDokl;
using agendas::TfmLVydaneDokl;

// For each grid (by name): how many times its rows had been read when its
// rows were first painted.
class TFirstPaints : public QObject {
public:
    QMap<QString, int> fills;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* w = qobject_cast<QWidget*>(watched))
                if (auto* g = qobject_cast<lib::TFDBGrid*>(w->parentWidget()); g && w == g->viewport())
                    if (!fills.contains(g->objectName()))
                        fills.insert(g->objectName(), g->GridModel().Fills());
        return false;
    }
};

class WindowOpenWork : public InvoiceWindowFixture {
protected:
    // Issued invoices of "vs" with three items each, beside received ones.
    void Invoices(int count)
    {
        Other(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1)"
                             " INSERT INTO %2.Lpz(DoklSRada, DoklSCislo, DokladS, Agenda, TypDokladu, Datum, DatumSpl,"
                             " DatumDPH, Druh, SmerPlatby, Text, Mena, Kurz, KurzMn, Celkem, CelkemVlastni,"
                             " PocetPolozek, ZpusobUctovani) SELECT CASE i % 2 WHEN 0 THEN 'vs' ELSE 'pf' END,"
                             " substr('000' || i, -4), '', CASE i % 2 WHEN 0 THEN 'VF' ELSE 'PF' END, 'F', '2026-03-01',"
                             " '2026-03-15', '2026-03-01', 'TR', 'P', 'Faktura ' || i, 'CZK', 1, 1, 30, 30, 3, 'A'"
                             " FROM n")
                  .arg(count * 2)
                  .arg(QStringLiteral("%1")));
        Other("UPDATE %1.Lpz SET DokladS = DoklSRada || DoklSCislo WHERE DokladS = ''");
        Other(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1)"
                             " INSERT INTO %2.Lpzp(DoklSRada, DoklSCislo, Klic, Sklad, PolozkaSkladu, Text, Mnozstvi,"
                             " Jednotka, ZaklJednVJedn, JednCena, ZkrDPH) SELECT 'vs', substr('000' || ((i / 3) * 2), -4), i,"
                             " '00000', '', 'Položka ' || i, 1, 'ks', 1, 10, 'Z' FROM n")
                  .arg(count * 3)
                  .arg(QStringLiteral("%1")));
        dmL->taPZ().Refresh();
    }
    TfmLVydaneDokl* OpenByKeys()
    {
        keys->Key(Qt::Key_K, Qt::ControlModifier);
        return dynamic_cast<TfmLVydaneDokl*>(keys->WaitActive("TfmLVydaneDokl"));
    }
    void CloseByEsc()
    {
        keys->Key(Qt::Key_Escape);
        TKeyDriver::Settle();
        ASSERT_TRUE(shell::DataForms().isEmpty()) << "Esc closes the window";
    }
    // The rows a grid shows: their records, the current one marked.
    static QStringList Shown(lib::TFDBGrid& g)
    {
        QStringList rows;
        const lib::TFDBGridModel& m = g.GridModel();
        for (int r = 0; r < m.rowCount(); ++r)
            rows << (r == m.ActiveRow() ? QStringLiteral("> ") : QString()) + QString::number(m.RowRid(r));
        return rows;
    }
    struct TFileState {
        QByteArray bytes;
        QDateTime modified;
        bool operator==(const TFileState&) const = default;
    };
    static TFileState StateOf(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return {f.readAll(), QFileInfo(file).fileTime(QFileDevice::FileModificationTime)};
    }
};

TEST_F(WindowOpenWork, EachGridReadsItsRowsOnceBeforeItsFirstPaintAndShowsWhatItShowedBefore)
{
    Firm("J");
    Invoices(30);
    TFirstPaints paints;
    qApp->installEventFilter(&paints);
    TfmLVydaneDokl* w = OpenByKeys();
    qApp->removeEventFilter(&paints);
    ASSERT_TRUE(w);
    lib::TFDBGrid& list = *w->FDBGrid1;
    lib::TFDBGrid& items = *w->Tabs->FDBGrid2;
    ASSERT_TRUE(paints.fills.contains(list.objectName())) << "the list was painted";
    EXPECT_EQ(paints.fills.value(list.objectName()), 1) << "the list's rows read once before its first paint";
    if (paints.fills.contains(items.objectName())) {
        EXPECT_EQ(paints.fills.value(items.objectName()), 1) << "the items read once before their first paint";
    }

    // The list shows the series' first screen from its first invoice, the
    // items those of the current invoice.
    lib::TFTable& h = w->Header();
    ASSERT_EQ(h.FieldByName("DokladS").AsString(), "vs0000");
    const QStringList shown = Shown(list);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith("> ")) << shown.join(" | ").toStdString();
    EXPECT_EQ(shown.size(), std::min(30, list.GridModel().Capacity()));
    EXPECT_EQ(items.GridModel().rowCount(), 3);

    // Moves after the first paint follow the record as before: the current
    // row moves within the screen, the items are those of the record reached.
    // (The list is given room for several rows first.)
    w->Splitter1->setSizes({400, 300});
    TKeyDriver::Settle();
    ASSERT_GE(list.GridModel().Capacity(), 4);
    ASSERT_EQ(list.GridModel().ActiveRow(), 0);
    h.MoveBy(2);
    TKeyDriver::Settle();
    EXPECT_EQ(list.GridModel().ActiveRow(), 2);
    EXPECT_EQ(h.FieldByName("DokladS").AsString(), "vs0004");
    EXPECT_EQ(items.GridModel().rowCount(), 3);
    EXPECT_EQ(list.GridModel().RowRid(2), h.CurrentRid());
}

TEST_F(WindowOpenWork, AGridHiddenWhileItsRecordMovesShowsTheRowsItWouldHaveShown)
{
    Firm("J");
    Invoices(30);
    TfmLVydaneDokl* w = OpenByKeys();
    ASSERT_TRUE(w);
    lib::TFDBGrid& list = *w->FDBGrid1;
    lib::TFTable& h = w->Header();
    w->Splitter1->setSizes({400, 300}); // room for several rows
    TKeyDriver::Settle();
    ASSERT_GE(list.GridModel().Capacity(), 4);
    // Shown: the window's rows as the record moves, as the reference.
    h.MoveBy(3);
    h.MoveBy(-1);
    TKeyDriver::Settle();
    const QStringList reference = Shown(list);
    const int fills = list.GridModel().Fills();
    h.First();
    TKeyDriver::Settle();

    // Hidden, the same moves read nothing; shown again, the same rows and row.
    list.hide();
    const int hiddenFrom = list.GridModel().Fills();
    h.MoveBy(3);
    h.MoveBy(-1);
    h.Refresh();
    EXPECT_EQ(list.GridModel().Fills(), hiddenFrom) << "nothing read while hidden";
    list.show();
    EXPECT_EQ(list.GridModel().Fills(), hiddenFrom + 1);
    EXPECT_EQ(Shown(list), reference);
    EXPECT_GE(fills, 1);

    // Asked while hidden, the grid reads its rows at once.
    list.hide();
    h.Last();
    EXPECT_EQ(list.GridModel().RowRid(list.GridModel().ActiveRow()), h.CurrentRid());
    list.show();
}

TEST_F(WindowOpenWork, TheCloseReadsNoRowsForTheGridsGoingAway)
{
    Firm("J");
    Invoices(5);
    TfmLVydaneDokl* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_FALSE(w->Series->SelectedSeries().isEmpty()) << "the list follows a series";
    TKeyDriver::Settle();
    const lib::TFDBGridModel& list = w->FDBGrid1->GridModel();
    const lib::TFDBGridModel& items = w->Tabs->FDBGrid2->GridModel();
    const int listFills = list.Fills();
    const int itemsFills = items.Fills();
    w->FormDestroy(); // what the close does before the widgets go
    EXPECT_EQ(list.Fills(), listFills);
    EXPECT_EQ(items.Fills(), itemsFills);
    EXPECT_FALSE(w->Header().Active()) << "the window's own table is closed";
    w->Close();
    TKeyDriver::Settle();
    EXPECT_TRUE(shell::DataForms().isEmpty());
}

TEST_F(WindowOpenWork, ACloseThatChangedNothingWritesNoSettingsAndAWidenedColumnIsKept)
{
    Firm("J");
    Invoices(3);
    ui::SetAvailableScreenArea(QRect(0, 0, 1280, 800));
    shell::fmMain->ReadIni(ini::TIniFile(data::UserIniFile()));
    TKeyDriver::Settle();
    // The payment orders' fields in the dictionary: their columns are shown.
    dmL->taPrevPrikP().Open();
    TMainWindowHarness::Dictionary(*session, *dmG, {&dmL->taPrevPrik(), &dmL->taPrevPrikP()});
    struct TWindow {
        bool (*open)();
        const char* className;
    };
    // Every window with details; the issued invoices, the bank statements
    // and the payment orders with a grid of items beside their list.
    for (const TWindow& t : {TWindow{shell::OpenLVydaneDokl, "TfmLVydaneDokl"},
                             TWindow{shell::OpenLPrijateDokl, "TfmLPrijateDokl"},
                             TWindow{shell::OpenLBanka, "TfmLBanka"}, TWindow{shell::OpenLPrevPrik, "TfmLPrevPrik"},
                             TWindow{shell::OpenLPokladna, "TfmLPokladna"}, TWindow{shell::OpenLPZ, "TfmLPZ"},
                             TWindow{shell::OpenLIntDokl, "TfmLIntDokl"}, TWindow{shell::OpenLCenik, "TfmLCenik"},
                             TWindow{shell::OpenCDenik, "TfmCDenik"}}) {
        SCOPED_TRACE(t.className);
        auto open = [&] {
            t.open();
            return dynamic_cast<shell::TfmAbsDb*>(keys->WaitActive(QLatin1String(t.className)));
        };
        shell::TfmAbsDb* w = open();
        ASSERT_TRUE(w);
        const QRect first = w->Frame()->geometry();
        CloseByEsc();
        const QString ini = data::UserIniFile();
        const TFileState before = StateOf(ini);
        ASSERT_FALSE(before.bytes.isEmpty()) << "the first close keeps the window's settings";

        QThread::msleep(20); // a file written now would show another time
        w = open();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Frame()->geometry(), first) << "the window stands as it was left";
        const int captures = shell::TFormPohled::Captures();
        CloseByEsc();
        EXPECT_TRUE(StateOf(ini) == before) << "nothing changed: the settings file is not written";
        EXPECT_EQ(shell::TFormPohled::Captures(), captures) << "nothing changed: no view is captured to be compared";

        // A column widened by hand, in the list and in the items, is kept for
        // the next opening.
        w = open();
        ASSERT_TRUE(w);
        auto grids = [](shell::TfmAbsDb* w) {
            // (An items' grid built when first shown is built to be read.)
            if (auto* items = w->findChild<shell::TLazyPart*>(QStringLiteral("paFDBGrid2")))
                items->Build();
            std::vector<lib::TFDBGrid*> grids{w->FDBGrid1};
            if (auto* items = w->findChild<lib::TFDBGrid*>(QStringLiteral("FDBGrid2")))
                grids.push_back(items);
            return grids;
        };
        std::vector<int> widths;
        for (lib::TFDBGrid* g : grids(w)) {
            widths.push_back(g->columnWidth(1) + 37);
            g->horizontalHeader()->resizeSection(1, widths.back());
        }
        TKeyDriver::Settle();
        CloseByEsc();
        w = open();
        ASSERT_TRUE(w);
        const std::vector<lib::TFDBGrid*> again = grids(w);
        ASSERT_EQ(again.size(), widths.size());
        for (size_t i = 0; i < again.size(); ++i)
            EXPECT_EQ(again[i]->columnWidth(1), widths[i]) << (i == 0 ? "the list" : "the items");
        CloseByEsc();
    }
    ui::SetAvailableScreenArea(QRect());
}

// The form of the issued invoices is shorter on the recipient's page than on
// the customer's, and the window opens on the customer's again. Closed on the
// recipient's page, with the window as its first opening fitted it, the next
// opening finds its form whole as before: it neither grows the window nor
// writes the settings at its close.
TEST_F(WindowOpenWork, AFormClosedOnItsShorterPageOpensAsItWasAndItsCloseWritesNothing)
{
    Firm("J");
    Invoices(3);
    TfmLVydaneDokl* w = OpenByKeys();
    ASSERT_TRUE(w);
    const QRect fitted = w->Frame()->geometry();
    const int longer = w->ScrollBox1->widget()->sizeHint().height();
    w->TabSet2->setCurrentIndex(1);
    TKeyDriver::Settle();
    ASSERT_LT(w->ScrollBox1->widget()->sizeHint().height(), longer) << "the recipient's page is the shorter";
    CloseByEsc();
    const QString ini = data::UserIniFile();
    const TFileState before = StateOf(ini);
    ASSERT_FALSE(before.bytes.isEmpty());

    QThread::msleep(20); // a file written now would show another time
    w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->TabSet2->currentIndex(), 0);
    EXPECT_EQ(w->Frame()->geometry(), fitted);
    EXPECT_FALSE(w->ScrollBox1->verticalScrollBar()->isVisible()) << "the form is whole";
    CloseByEsc();
    EXPECT_TRUE(StateOf(ini) == before) << "nothing changed: the settings file is not written";
}

// The views applied while the window is created are not captured and
// applied again by the firm change told at its creation: doing so would
// leave the columns as they are, as a later firm change of the same firm
// shows.
TEST_F(WindowOpenWork, TheViewsAreNotAppliedTwiceAtTheOpenAndAFirmChangeStillAppliesThem)
{
    Firm("J");
    Invoices(3);
    TfmLVydaneDokl* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ViewColumnsAdapted(), 0);
    auto columns = [&] {
        QStringList all;
        for (lib::TFDBGrid* g : {w->FDBGrid1, w->Tabs->FDBGrid2})
            for (int c = 0; c < g->ColumnCount(); ++c)
                all << QStringLiteral("%1 %2 %3 %4")
                           .arg(g->Columns()[size_t(c)].FieldName)
                           .arg(int(g->Columns()[size_t(c)].Visible))
                           .arg(int(g->isColumnHidden(c)))
                           .arg(g->columnWidth(c));
        return all.join(" | ").toStdString();
    };
    const std::string opened = columns();
    w->FirmChanged();
    TKeyDriver::Settle();
    EXPECT_EQ(w->ViewColumnsAdapted(), 1);
    EXPECT_EQ(columns(), opened);
    CloseByEsc();
}

// Both invoice windows fill their series tree once as they open; a firm
// change fills it again, showing a series added since and keeping the one
// chosen.
TEST_F(WindowOpenWork, TheSeriesTreeIsFilledOnceAtTheOpenAndAgainAtAFirmChange)
{
    Firm("J");
    Invoices(2);
    struct TCase {
        const char* menu;
        const char* window;
        QString agenda, added, name;
    };
    for (const TCase& c : {TCase{"miLVydaneDokl", "TfmLVydaneDokl", "VF", "vx", "Další vystavené"},
                           TCase{"miLPrijateDokl", "TfmLPrijateDokl", "PF", "px", "Další přijaté"}}) {
        SCOPED_TRACE(c.window);
        auto* item = shell::fmMain->findChild<QAction*>(QLatin1String(c.menu));
        ASSERT_TRUE(item);
        item->trigger();
        auto* w = dynamic_cast<agendas::TInvoiceWindow*>(keys->WaitActive(c.window));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Series->Fills(), 1);
        const QString chosen = w->Series->SelectedSeries();
        EXPECT_FALSE(chosen.isEmpty()) << "the first series is chosen";
        const QStringList opened = Nodes(*w);
        Other(QStringLiteral("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej,"
                             " TypDokladu) VALUES ('%2', '%3', '%4', '0001', 'CZK', 0, 0, 0, 'F')")
                  .arg(QStringLiteral("%1"), c.added, c.name, c.agenda));
        dmL->taDoklRady().Refresh();
        w->FirmChanged();
        TKeyDriver::Settle();
        EXPECT_EQ(w->Series->Fills(), 2);
        const QStringList refilled = Nodes(*w);
        ASSERT_EQ(refilled.size(), opened.size() + 1) << refilled.join(" | ").toStdString();
        EXPECT_EQ(refilled.mid(0, opened.size()), opened);
        EXPECT_TRUE(refilled.last().startsWith(c.added) && refilled.last().endsWith(c.name))
            << refilled.last().toStdString();
        EXPECT_EQ(w->Series->SelectedSeries(), chosen);
        CloseByEsc();
    }
}

// The window finds each edit of its panels by its field, also after the
// firm's layout hid some of them; the texts above and below the items, which
// no tab shows, are built when they are shown.
TEST_F(WindowOpenWork, EachEditIsFoundByItsFieldAndTheTextsAreBuiltWhenShown)
{
    Firm("P");
    TfmLVydaneDokl* w = OpenByKeys();
    ASSERT_TRUE(w);
    int edits = 0;
    for (lib::TFDBEdit* e : w->findChildren<lib::TFDBEdit*>())
        if (e->objectName().startsWith(QLatin1String("fed"))) {
            EXPECT_EQ(w->Edit(e->objectName().mid(3)), e) << e->objectName().toStdString();
            ++edits;
        }
    EXPECT_GT(edits, 40);
    EXPECT_EQ(w->Edit(QStringLiteral("Nic")), nullptr);
    EXPECT_TRUE(w->Edit(QStringLiteral("ZpusobUctovani"))->isVisibleTo(w)) << "double-entry books post";
    EXPECT_FALSE(w->findChild<QWidget*>("laStredisko")->isVisibleTo(w));

    EXPECT_TRUE(w->paTexty->findChildren<QPlainTextEdit*>().isEmpty());
    w->paTexty->show();
    EXPECT_EQ(w->paTexty->findChildren<QPlainTextEdit*>().size(), 2);
    EXPECT_EQ(w->paTexty->findChildren<QLabel*>().size(), 2);
    w->paTexty->hide();
    w->paTexty->show();
    EXPECT_EQ(w->paTexty->findChildren<QPlainTextEdit*>().size(), 2) << "built once";
    CloseByEsc();
}

// The calculated fields of the list, found once for the header table, hold
// each row's own values, also after the table was closed and opened again
// (its stored fields made anew).
TEST_F(WindowOpenWork, TheCalculatedFieldsFollowEachRowAlsoAfterTheTableOpensAgain)
{
    Firm("J");
    Invoices(2);
    Other("UPDATE %1.Lpz SET Celkem = 100, Zalohy = 30, ZaklDPHz = 50, ZaklDPHs = 20, BezDane = 5, DatumDPH = NULL,"
          " ZpusobUctovani = 'P', ZpusobUhrady = 'H' WHERE DokladS = 'vs0002'");
    dmL->taPZ().Refresh();
    TfmLVydaneDokl* w = OpenByKeys();
    ASSERT_TRUE(w);
    lib::TFTable& h = w->Header();
    auto calculated = [&h] {
        QStringList all;
        for (h.First(); !h.Eof(); h.Next())
            all << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(h.FieldByName("DokladS").AsString(), h.FieldByName("CaKUhradeCizi").AsString(),
                            h.FieldByName("CaSumZakladDPH").AsString(), h.FieldByName("CaZpusobUct").AsString(),
                            h.FieldByName("CaNazevZpUhrady").AsString(), h.FieldByName("CaOznDPHz").AsString(),
                            h.FieldByName("CaNazevDruhu").AsString());
        return all;
    };
    const QStringList first = calculated();
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(first[0].startsWith("vs0000 30 0 Neurčeno Neurčeno ")) << first[0].toStdString();
    EXPECT_EQ(first[1], "vs0002 70 75 Pozdeji Hotově  " + h.FieldByName("CaNazevDruhu").AsString())
        << first[1].toStdString();
    h.Close();
    h.Open();
    EXPECT_EQ(calculated(), first);
    CloseByEsc();
}

} // namespace
} // namespace orbela::test
