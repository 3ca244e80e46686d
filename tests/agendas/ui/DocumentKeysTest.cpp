// The agenda windows by keys, opened as the main window opens them: the focus
// each takes when it opens, the focus after an item's save, the main menu's
// keys from a window's grid, the save key from a control that shows no data,
// Enter's walk over a new document's fields, and the keyboard's way to the
// main window's menu bar, and a document's first item saved before the
// document by each key that saves it, in every window of documents with items.

#include "InvoiceWindowFixture.h"

#include "lib/sys/ui/FSysFocus.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/TfmAbortEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTimerEvent>

#include <tuple>

namespace orbela::test {
namespace {

using db::TDataSetState;

class DocumentKeys : public InvoiceWindowFixture {
protected:
    // The invoices' firm with a bank account of the series "b" and the
    // payment orders' series "pp".
    void Books()
    {
        Firm("J");
        Other("INSERT INTO %1.LFirmaUc(NazevUctu, BaUcet, KodBanky, DoklRada, Hlavni)"
              " VALUES ('B', '19-123', '0800', 'b', 1)");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
              " VALUES ('pp', 'Příkazy', 'PP', '0001', 'CZK', 0, 0, 0)");
        for (lib::TFTable* t : {&dmL->taFirmaUct(), &dmL->taDoklRady()})
            t->Refresh();
    }
    shell::TfmAbsDb* OpenByKey(Qt::Key key, const char* className)
    {
        keys->Key(key, Qt::ControlModifier);
        return keys->WaitActive(QLatin1String(className));
    }
    shell::TfmAbsDb* OpenByMenu(const char* item, const char* className)
    {
        auto* action = shell::fmMain->findChild<QAction*>(QLatin1String(item));
        if (!action)
            return nullptr;
        action->trigger();
        return keys->WaitActive(QLatin1String(className));
    }
    // Opens the window by its key (Ctrl and the letter) or its menu item.
    shell::TfmAbsDb* Open(const char* how, const char* className)
    {
        const QString h = QLatin1String(how);
        if (h.startsWith(QLatin1String("Ctrl+")))
            return OpenByKey(Qt::Key(Qt::Key_A + (h.back().unicode() - 'A')), className);
        return OpenByMenu(how, className);
    }
    // The series chosen in the window's tree by keys (Alt+B and the arrows),
    // and Enter into its detail.
    void ChooseSeries(shell::TfmAbsDb* w, const QString& series)
    {
        keys->Key(Qt::Key_B, Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget(), static_cast<shell::TfmAbsDbNvg*>(w)->twNavig);
        for (int i = 0; i < 12 && Tree(w).SelectedSeries() != series; ++i)
            keys->Key(Qt::Key_Down);
        ASSERT_EQ(Tree(w).SelectedSeries(), series);
        keys->Key(Qt::Key_Return);
    }
    // A new invoice of the series saved with its kind and partner, and the
    // items' grid shown by Alt+P.
    void SavedInvoice(agendas::TInvoiceWindow* w, const QString& series, const QString& druh)
    {
        ChooseSeries(w, series);
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(w->Header().State(), TDataSetState::dsInsert);
        keys->Focus("fedDruh");
        keys->Type(druh);
        keys->Focus("fedFirma");
        keys->Type("00001");
        keys->Key(Qt::Key_F9);
        ASSERT_EQ(w->Header().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
        keys->Key(Qt::Key_P, Qt::AltModifier);
        ASSERT_EQ(w->Tabs->Tab(), 1);
    }
    // Text typed into the focused grid's cell of the field.
    void TypeCell(agendas::TInvoiceWindow* w, const QString& field, const QString& text)
    {
        lib::TFDBGrid* grid = w->Tabs->FDBGrid2;
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->ColumnField(c) && grid->ColumnField(c)->FieldName() == field)
                grid->SetSelectedIndex(c);
        TKeyDriver::Settle();
        keys->Type(text.left(1)); // the first key opens the cell's editor
        keys->Type(text.mid(1));
    }
    static QString Focused()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
};

// From the cash book, whose window has no functions of its own, F10 opens the
// menu bar's first menu; a lone Alt press puts the menu bar in keyboard mode.
TEST_F(DocumentKeys, F10AndALoneAltReachTheMenuBar)
{
    Books();
    shell::TfmAbsDb* w = OpenByKey(Qt::Key_H, "TfmLPokladna");
    ASSERT_TRUE(w);
    keys->Focus("fedText");
    QMenuBar* bar = shell::fmMain->menuBar();
    keys->Key(Qt::Key_F10);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(bar->activeAction());
    EXPECT_EQ(popup, bar->activeAction()->menu());
    // The arrows walk the bar.
    QAction* first = bar->activeAction();
    QTest::keyClick(popup, Qt::Key_Right);
    TKeyDriver::Settle();
    EXPECT_NE(bar->activeAction(), first);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    TKeyDriver::Settle();
    if (QApplication::activePopupWidget())
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    TKeyDriver::Settle();

    keys->Focus("fedText");
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::NoModifier);
    TKeyDriver::Settle();
    EXPECT_TRUE(bar->hasFocus());
    EXPECT_TRUE(bar->activeAction());
    QTest::keyClick(bar, Qt::Key_Escape);
    TKeyDriver::Settle();
}

// Each window opened from the shown main window by its key or menu item has
// the focus in its grid once its events are processed, so Ctrl+N at once
// starts a new record.
TEST_F(DocumentKeys, EveryWindowOpensWithTheFocusInItsGridAndCtrlNStartsARecord)
{
    Books();
    const struct {
        const char* how;
        const char* className;
    } cases[] = {
        {"Ctrl+K", "TfmLVydaneDokl"},   {"miLPrijateDokl", "TfmLPrijateDokl"}, {"Ctrl+H", "TfmLPokladna"},
        {"Ctrl+O", "TfmLPZ"},           {"Ctrl+A", "TfmLAdresy"},             {"miLAdresy", "TfmLAdresy"},
        {"miLDruhy", "TfmLDruhy"},      {"miLIntDokl", "TfmLIntDokl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + c.className);
        shell::TfmAbsDb* w = Open(c.how, c.className);
        ASSERT_TRUE(w);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused) << "no control has the focus";
        auto* grid = qobject_cast<lib::TFDBGrid*>(focused);
        EXPECT_TRUE(grid && w->isAncestorOf(grid)) << focused->metaObject()->className() << " "
                                                   << Focused().toStdString();
        db::TDataSet* ds = grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
        if (!ds) {
            CloseWindows();
            continue;
        }
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(ds->State(), TDataSetState::dsInsert) << dialogs.Report().toStdString();
        ds->Cancel();
        CloseWindows();
    }
}

// F9 on a new item typed into the items' grid saves it and leaves the focus
// in that grid on the saved row: Ctrl+N starts the next item there, and the
// main menu's Ctrl+O opens the receivables from it.
TEST_F(DocumentKeys, AnItemSavedByF9KeepsTheFocusOnItsRowAndTheMainMenusKeysWorkFromTheGrid)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Books();
    const struct {
        const char* how;
        const char* className;
        const char* series;
        const char* druh;
    } cases[] = {{"Ctrl+K", "TfmLVydaneDokl", "vs", "TR"}, {"miLPrijateDokl", "TfmLPrijateDokl", "pf", "NA"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        auto* w = dynamic_cast<agendas::TInvoiceWindow*>(Open(c.how, c.className));
        ASSERT_TRUE(w);
        SavedInvoice(w, c.series, c.druh);
        lib::TFDBGrid* grid = w->Tabs->FDBGrid2;
        ASSERT_EQ(QApplication::focusWidget(), grid);
        lib::TFTable& p = w->Items();
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(p.State(), TDataSetState::dsInsert) << dialogs.Report().toStdString();
        TypeCell(w, "Text", "Lak");
        TypeCell(w, "JednCena", "33,33");
        keys->Key(Qt::Key_F9);
        ASSERT_EQ(p.State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), grid) << Focused().toStdString();
        EXPECT_EQ(p.FieldByName("Text").AsString(), "Lak") << "the saved row is current";
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(p.State(), TDataSetState::dsInsert) << "a new item";

        // A box during the save (the check of the item) takes the activation:
        // once it is back, the focus is in the grid again.
        TypeCell(w, "Text", "Barva");
        TypeCell(w, "JednCena", "5");
        QWidget* editor = grid->OpenEditor();
        ASSERT_TRUE(editor && editor->hasFocus());
        QApplication::setActiveWindow(nullptr);
        QTest::keyClick(editor, Qt::Key_F9);
        keys->Activate();
        ASSERT_EQ(p.State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), grid) << Focused().toStdString();
        EXPECT_EQ(p.FieldByName("Text").AsString(), "Barva");

        grid->setFocus(Qt::OtherFocusReason);
        keys->Key(Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(keys->WaitActive("TfmLPZ", 500)) << "Ctrl+O from the items' grid";
        CloseWindows();
    }
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// F9 with the focus on a control that shows no data (the series tree) saves
// the window's records being edited: a new cash document, and a new item of
// an invoice whose header is saved.
TEST_F(DocumentKeys, F9FromAControlWithoutDataSavesTheRecordsInEdit)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Books();
    Other("UPDATE %1.LFirma SET PlatDPH = 0");
    dmL->taFirma().Refresh();
    auto* cash = Open("Ctrl+H", "TfmLPokladna");
    ASSERT_TRUE(cash);
    ChooseSeries(cash, "p");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    lib::TFTable& pokl = Pokl();
    ASSERT_EQ(pokl.State(), TDataSetState::dsInsert);
    keys->Focus("fedDatum");
    keys->Focus("fedDruh");
    keys->Type("TR");
    keys->Focus("fedCastka");
    keys->Type("100");
    keys->Focus("twNavig");
    keys->Key(Qt::Key_F9);
    EXPECT_EQ(pokl.State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(Value("SELECT Druh || ' ' || Castka FROM %1.LPokl WHERE Doklad = 'p0001'").toString(), "TR 100.0");
    CloseWindows();

    auto* w = dynamic_cast<agendas::TInvoiceWindow*>(Open("Ctrl+K", "TfmLVydaneDokl"));
    ASSERT_TRUE(w);
    SavedInvoice(w, "vs", "TR");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    lib::TFTable& p = w->Items();
    ASSERT_EQ(p.State(), TDataSetState::dsInsert);
    TypeCell(w, "Text", "Lak");
    TypeCell(w, "JednCena", "10");
    keys->Focus("twNavig");
    keys->Key(Qt::Key_F9);
    EXPECT_EQ(p.State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(Value("SELECT Text FROM %1.Lpzp WHERE DoklSRada = 'vs'").toString(), "Lak");
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

// Enter walks a new document's fields forward from the first to the last,
// never coming back to a field it has passed, in every document window.
TEST_F(DocumentKeys, EnterWalksANewDocumentsFieldsToTheLastWithoutGoingRound)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Books();
    Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej, TypDokladu)"
          " VALUES ('z', 'Pohledávky', 'PZ', '0001', 'CZK', 0, 0, 0, '')");
    dmL->taDoklRady().Refresh();
    const struct {
        const char* how;
        const char* className;
        const char* series;
    } cases[] = {
        {"Ctrl+H", "TfmLPokladna", "p"},   {"Ctrl+B", "TfmLBanka", "b"},
        {"Ctrl+O", "TfmLPZ", "z"},         {"miLPrijateDokl", "TfmLPrijateDokl", "pf"},
        {"Ctrl+K", "TfmLVydaneDokl", "vs"}, {"Ctrl+D", "TfmCDenik", "p"},
        {"miLIntDokl", "TfmLIntDokl", "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        shell::TfmAbsDb* w = Open(c.how, c.className);
        ASSERT_TRUE(w);
        ChooseSeries(w, c.series);
        QWidget* first = sys::NextDataControl(w->ScrollBox1->widget(), sys::fdFirst);
        QWidget* last = sys::NextDataControl(first, sys::fdLast);
        ASSERT_TRUE(first && last && first != last);
        first->setFocus(Qt::TabFocusReason);
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        db::TDataSet* ds = w->MainDataSet();
        ASSERT_TRUE(ds);
        ASSERT_EQ(ds->State(), TDataSetState::dsInsert) << dialogs.Report().toStdString();
        ASSERT_EQ(QApplication::focusWidget(), first);
        QStringList walk{Focused()};
        while (QApplication::focusWidget() != last && walk.size() < 100) {
            keys->Key(Qt::Key_Return);
            const QString now = Focused();
            ASSERT_FALSE(walk.contains(now)) << "back to " << now.toStdString() << " after "
                                             << walk.join(" ").toStdString();
            walk << now;
        }
        EXPECT_EQ(QApplication::focusWidget(), last) << walk.join(" ").toStdString();
        EXPECT_EQ(ds->State(), TDataSetState::dsInsert) << "still the new record";
        ds->Cancel();
        CloseWindows();
    }
}

// The windows of documents with items on an empty agenda, each with the
// item cells a first item is typed with and what its document then holds.
struct TItemsWindow {
    const char* how;
    const char* className;
    const char* series;
    const char* header;  // the document's table
    const char* items;   // the items' table
    const char* rada;    // the designation's fields, alike in both tables
    const char* cislo;
    const char* sums;    // the document's item count and sums, as SQL
    std::vector<std::pair<QString, QString>> cells;
    const char* summed;  // the sums the one item typed gives
    bool warns;          // the document's save warns (a received invoice without the partner's account)
};
const TItemsWindow kItemsWindows[] = {
    {"Ctrl+K", "TfmLVydaneDokl", "vs", "Lpz", "Lpzp", "DoklSRada", "DoklSCislo", "PocetPolozek || '|' || Celkem",
     {{"Text", "Lak"}, {"JednCena", "10"}}, "1|10.0", false},
    {"miLPrijateDokl", "TfmLPrijateDokl", "pf", "Lpz", "Lpzp", "DoklSRada", "DoklSCislo",
     "PocetPolozek || '|' || Celkem", {{"Text", "Lak"}, {"JednCena", "10"}}, "1|10.0", true},
    // The statement's date and the order's date and account are the
    // suggestions the document takes when its first item begins it.
    {"Ctrl+B", "TfmLBanka", "b", "LBanka", "LBankap", "DoklRada", "DoklCislo",
     "PocetPolozek || '|' || CelkemKredit || '|' || CelkemDebet", {{"Druh", "TR"}, {"Castka", "100"}},
     "1|100.0|0.0", false},
    {"Ctrl+R", "TfmLPrevPrik", "pp", "LPrePr", "LPrePrP", "DoklRada", "DoklCislo", "PocetPolozek || '|' || Celkem",
     {{"BaUcet", "1234567899"}, {"KodBanky", "0800"}, {"Castka", "70"}}, "1|70.0", false},
};

// The ways a user leaves a new item: each but the click saves it.
enum class TLeave { Enter, CtrlEnter, RowUp, F9, HeaderClick };
const char* const kLeaveNames[] = {"Enter", "CtrlEnter", "RowUp", "F9", "HeaderClick"};

// A first item typed into a window of the table on an empty agenda, as a
// user types it: the items' page, a click into its grid, Ctrl+N, its cells.
class FirstItemBase : public DocumentKeys {
protected:
    virtual const TItemsWindow& Window() const = 0;
    shell::TfmAbsDb* w = nullptr;
    lib::TFDBGrid* grid = nullptr;
    db::TDataSet* header = nullptr;
    db::TDataSet* items = nullptr;

    // The books of the windows: no VAT, the firm's own account among its
    // accounts (the payment order's suggested one), the banks.
    void WindowBooks()
    {
        Books();
        Other("UPDATE %1.LFirma SET PlatDPH = 0");
        Other("UPDATE %1.LFirmaUc SET BaUcet = '19-2000145399'");
        for (lib::TFTable* t : {&dmL->taFirma(), &dmL->taFirmaUct()})
            t->Refresh();
        TMainWindowHarness::Dictionary(*session, *dmG, {&dmL->taPrevPrik(), &dmL->taPrevPrikP()});
        session->ExecSQL(QStringLiteral("INSERT INTO %1(Kod, Zkratka, Nazev) VALUES ('0800', 'ČS', 'Česká spořitelna')")
                             .arg(ledger::StoredTableName(dmG->Table("taBanky"))));
        dmG->Table("taBanky").Refresh();
    }
    // The window opened on its series with its items' page shown by a click
    // on the tab "Položky".
    void OpenItems()
    {
        const TItemsWindow& c = Window();
        w = Open(c.how, c.className);
        ASSERT_TRUE(w);
        ChooseSeries(w, QLatin1String(c.series));
        QTest::mouseClick(w->TabSet1, Qt::LeftButton, Qt::NoModifier, w->TabSet1->tabRect(1).center());
        TKeyDriver::Settle();
        grid = w->findChild<lib::TFDBGrid*>(QStringLiteral("FDBGrid2"));
        ASSERT_TRUE(grid && grid->isVisible());
        header = w->FDBGrid1->DataSource()->DataSet();
        items = grid->DataSource()->DataSet();
    }
    // A click into the items' grid, Ctrl+N and the item's cells typed.
    void BeginFirstItem()
    {
        const TItemsWindow& c = Window();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        TKeyDriver::Settle();
        ASSERT_EQ(QApplication::focusWidget(), grid) << Focused().toStdString();
        ASSERT_TRUE(header->IsEmpty() && items->IsEmpty());
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(items->State(), TDataSetState::dsInsert) << boxes.Report().toStdString();
        // The first item begins its document, numbered in the series.
        ASSERT_EQ(header->State(), TDataSetState::dsInsert);
        EXPECT_EQ(items->FieldByName(QLatin1String(c.rada)).AsString()
                      + items->FieldByName(QLatin1String(c.cislo)).AsString(),
                  QLatin1String(c.series) + QStringLiteral("0001"));
        TypeItemCells();
    }
    // The item's cells typed into the grid's new row, each opened by its
    // first key.
    void TypeItemCells()
    {
        const TItemsWindow& c = Window();
        for (const auto& [field, text] : c.cells) {
            int column = -1;
            for (int i = 0; i < grid->ColumnCount(); ++i)
                if (grid->ColumnField(i) && grid->ColumnField(i)->FieldName() == field)
                    column = i;
            ASSERT_GE(column, 0) << field.toStdString();
            grid->SetSelectedIndex(column);
            TKeyDriver::Settle();
            keys->Type(text.left(1)); // the first key opens the cell's editor
            keys->Type(text.mid(1));
        }
    }
    // The window's frame in the main window's area.
    QMdiSubWindow* SubWindow() const
    {
        QMdiSubWindow* sub = nullptr;
        for (QWidget* p = w->parentWidget(); p && !sub; p = p->parentWidget())
            sub = qobject_cast<QMdiSubWindow*>(p);
        return sub;
    }
    // The window's close button, or the main menu's "Konec".
    void CloseOrExit(bool exit)
    {
        if (exit) {
            auto* konec = shell::fmMain->findChild<QAction*>(QStringLiteral("miKonec"));
            ASSERT_TRUE(konec);
            konec->trigger();
        } else {
            QMdiSubWindow* sub = SubWindow();
            ASSERT_TRUE(sub);
            sub->close();
        }
        TKeyDriver::Settle();
    }
    bool StillOpen() const
    {
        return TMainWindowHarness::Window<shell::TfmAbsDb>(QLatin1String(Window().className)) == w;
    }
    // Whatever is still being typed in the open window given up, for the
    // fixture's close.
    void CancelOpenEdits()
    {
        for (db::TDataSet* ds : {items, header})
            if (StillOpen() && ds->Active() && ds->State() != TDataSetState::dsBrowse)
                ds->Cancel();
    }
    // What the window's table holds of the series, as another station reads
    // it: the designation and what is asked of each row, one row a line.
    QString Stored(const char* table, const QString& what)
    {
        const TItemsWindow& c = Window();
        QStringList rows;
        TOther& o = OtherDb();
        db::TStmt st(*o.session,
                     QStringLiteral("SELECT %1 || %2 || '|' || %3 FROM %4.%5 WHERE %1 = ? ORDER BY _rid")
                         .arg(QLatin1String(c.rada), QLatin1String(c.cislo), what,
                              QStringLiteral("\"%1\"").arg(o.db->EnsureAttached()), QLatin1String(table)));
        st.Bind(1, QString::fromLatin1(c.series));
        while (st.Step())
            rows << st.Column(0).toString();
        return rows.join(QLatin1Char('\n'));
    }
};

class FirstItem : public FirstItemBase, public ::testing::WithParamInterface<std::tuple<size_t, TLeave>> {
protected:
    const TItemsWindow& Window() const override { return kItemsWindows[std::get<0>(GetParam())]; }
};

// On an empty agenda, the items' page, a click into its grid and Ctrl+N: the
// first item begins its document, and left by a key it saves that document
// once and itself once (under the series' first designation, the document's
// sums those of its item and what a rebuild gives); the program goes on. A
// click into the document leaves the item unsaved with nothing of it stored
// (at most the document alone), and F9 back in the items saves both.
TEST_P(FirstItem, IsSavedWithItsDocumentOrNotAtAll)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    WindowBooks();
    const TItemsWindow& c = Window();
    const TLeave leave = std::get<1>(GetParam());
    OpenItems();
    BeginFirstItem();
    if (HasFatalFailure())
        return;

    if (c.warns && leave != TLeave::HeaderClick)
        dialogs.ExpectCheck(ui::IDCANCEL); // saved all the same
    switch (leave) {
    case TLeave::Enter:
        // Enter walks the cells, and from the last one into the next row.
        for (int i = 0; i < 40 && items->State() == TDataSetState::dsInsert; ++i)
            keys->Key(Qt::Key_Return);
        break;
    case TLeave::CtrlEnter:
        keys->Key(Qt::Key_Return, Qt::ControlModifier);
        break;
    case TLeave::RowUp:
        keys->Key(Qt::Key_Up);
        break;
    case TLeave::F9:
        keys->Key(Qt::Key_F9);
        break;
    case TLeave::HeaderClick: {
        QWidget* first = sys::NextDataControl(w->ScrollBox1->widget(), sys::fdFirst);
        ASSERT_TRUE(first && first->isVisible());
        QTest::mouseClick(first, Qt::LeftButton);
        TKeyDriver::Settle();
        break;
    }
    }
    for (const auto& l : dialogs.Lists())
        if (!l.errors.isEmpty())
            ADD_FAILURE() << l.errors.join("; ").toStdString();
    const QString designation = QLatin1String(c.series) + QStringLiteral("0001");

    if (leave == TLeave::HeaderClick && items->State() != TDataSetState::dsBrowse) {
        // The click leaves the item being typed, not stored: at most its
        // document is, on its own.
        EXPECT_EQ(Stored(c.items, QStringLiteral("1")), "");
        EXPECT_TRUE(QStringList({"", designation + "|0"}).contains(Stored(c.header, QStringLiteral("PocetPolozek"))));
        // Back in the items' grid, F9 saves it.
        if (c.warns)
            dialogs.ExpectCheck(ui::IDCANCEL);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        TKeyDriver::Settle();
        keys->Key(Qt::Key_F9);
    }
    // Saved: the document with its one item under its designation.
    EXPECT_EQ(items->State(), TDataSetState::dsBrowse) << boxes.Report().toStdString();
    EXPECT_EQ(Stored(c.header, QLatin1String(c.sums)), designation + "|" + c.summed)
        << boxes.Report().toStdString();
    EXPECT_EQ(Stored(c.items, QStringLiteral("1")), designation + "|1");
    EXPECT_EQ(header->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(items->RecordCount(), 1) << "the item shows under its document";
    // Every running total is what a rebuild gives.
    const std::string kept = Book();
    Maintenance();
    EXPECT_EQ(Book(), kept);
    if (items->State() != TDataSetState::dsBrowse)
        items->Cancel();
    if (header->State() != TDataSetState::dsBrowse)
        header->Cancel();
    CloseWindows();
}

INSTANTIATE_TEST_SUITE_P(WindowsAndKeys, FirstItem,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kItemsWindows)),
                                            ::testing::Values(TLeave::Enter, TLeave::CtrlEnter, TLeave::RowUp,
                                                              TLeave::F9, TLeave::HeaderClick)),
                         [](const ::testing::TestParamInfo<FirstItem::ParamType>& p) {
                             return std::string(kItemsWindows[std::get<0>(p.param)].className) + "_"
                                 + kLeaveNames[int(std::get<1>(p.param))];
                         });

// An issued invoice in a firm without a bank account of its own (as a new
// firm starts): its first item's F9 warns that the account is missing, and
// "Ignorovat" stores the invoice with its item at once.
class FirstItemWithoutAccount : public FirstItemBase {
protected:
    const TItemsWindow& Window() const override
    {
        static const TItemsWindow issued = {"Ctrl+K", "TfmLVydaneDokl", "vs", "Lpz", "Lpzp", "DoklSRada", "DoklSCislo",
                                            "PocetPolozek || '|' || Celkem", {{"Text", "Lak"}, {"JednCena", "10"}},
                                            "1|10.0", true};
        return issued;
    }
};

TEST_F(FirstItemWithoutAccount, F9ThenIgnorovatStoresTheInvoiceWithItsItem)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    WindowBooks();
    Other("DELETE FROM %1.LFirmaUc");
    Other("UPDATE %1.LFirma SET BaUcet = '', KodBanky = ''");
    for (lib::TFTable* t : {&dmL->taFirma(), &dmL->taFirmaUct()})
        t->Refresh();
    const TItemsWindow& c = Window();
    OpenItems();
    BeginFirstItem();
    if (HasFatalFailure())
        return;
    dialogs.ExpectCheck(ui::IDCANCEL); // "Ignorovat"
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(dialogs.Lists().size(), 1u) << "the warning once";
    EXPECT_TRUE(dialogs.Lists()[0].warnings.join(' ').contains(QStringLiteral("W002")))
        << dialogs.Lists()[0].warnings.join("; ").toStdString();
    EXPECT_TRUE(dialogs.Lists()[0].errors.isEmpty()) << dialogs.Lists()[0].errors.join("; ").toStdString();
    EXPECT_EQ(items->State(), TDataSetState::dsBrowse) << boxes.Report().toStdString();
    EXPECT_EQ(header->State(), TDataSetState::dsBrowse);
    const QString designation = QLatin1String(c.series) + QStringLiteral("0001");
    EXPECT_EQ(Stored(c.header, QLatin1String(c.sums)), designation + "|" + c.summed);
    EXPECT_EQ(Stored(c.items, QStringLiteral("1")), designation + "|1") << "the item stored by the first F9";
    const std::string kept = Book();
    Maintenance();
    EXPECT_EQ(Book(), kept);
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    CancelOpenEdits();
    CloseWindows();
}

// The ways a user gives up a begun first item, or leaves its window with it:
// Esc and Ctrl+Del give the item up, the window's close button and the main
// menu's "Konec" ask whether to end without saving (Ano: nothing stored;
// Ne: everything stays as typed, and F9 then saves it).
enum class TGiveUp { Esc, CtrlDel, CloseYes, ExitYes, CloseNo };
const char* const kGiveUpNames[] = {"Esc", "CtrlDel", "CloseYes", "ExitYes", "CloseNo"};

class FirstItemGivenUp : public FirstItemBase, public ::testing::WithParamInterface<std::tuple<size_t, TGiveUp>> {
protected:
    const TItemsWindow& Window() const override { return kItemsWindows[std::get<0>(GetParam())]; }
};

// The program comes back to the user after at most one box, and what is
// stored is what the user chose: nothing of the document (no header, no item,
// no number taken from the series), or the document with its item.
TEST_P(FirstItemGivenUp, StoresNothingOrWhatTheUserKept)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    WindowBooks();
    const TItemsWindow& c = Window();
    const TGiveUp how = std::get<1>(GetParam());
    const QString next = Pristi(QLatin1String(c.series));
    OpenItems();
    BeginFirstItem();
    if (HasFatalFailure())
        return;
    const QString question = QStringLiteral("Změny nebudou uloženy");
    switch (how) {
    case TGiveUp::Esc:
        // The first Esc may only close the cell's editor.
        for (int i = 0; i < 3 && items->State() == TDataSetState::dsInsert; ++i)
            keys->Key(Qt::Key_Escape);
        break;
    case TGiveUp::CtrlDel:
        for (int i = 0; i < 3 && items->State() == TDataSetState::dsInsert; ++i)
            keys->Key(Qt::Key_Delete, Qt::ControlModifier);
        break;
    case TGiveUp::CloseYes:
    case TGiveUp::CloseNo:
    case TGiveUp::ExitYes:
        boxes.Expect(how == TGiveUp::CloseNo ? ui::IDNO : ui::IDYES, question);
        CloseOrExit(how == TGiveUp::ExitYes);
        break;
    }
    EXPECT_LE(boxes.Shown().size(), 1u);
    for (const auto& l : dialogs.Lists())
        ADD_FAILURE() << "a check's list: " << l.errors.join("; ").toStdString();
    if (how == TGiveUp::CloseNo) {
        // Still open with both as typed; F9 saves them.
        ASSERT_EQ(TMainWindowHarness::Window<shell::TfmAbsDb>(QLatin1String(c.className)), w);
        EXPECT_EQ(items->State(), TDataSetState::dsInsert);
        if (c.warns)
            dialogs.ExpectCheck(ui::IDCANCEL);
        keys->Key(Qt::Key_F9);
        EXPECT_EQ(items->State(), TDataSetState::dsBrowse) << boxes.Report().toStdString();
        const QString designation = QLatin1String(c.series) + QStringLiteral("0001");
        EXPECT_EQ(Stored(c.header, QLatin1String(c.sums)), designation + "|" + c.summed);
        EXPECT_EQ(Stored(c.items, QStringLiteral("1")), designation + "|1");
    } else {
        if (how == TGiveUp::Esc || how == TGiveUp::CtrlDel) {
            EXPECT_EQ(items->State(), TDataSetState::dsBrowse);
            EXPECT_EQ(TMainWindowHarness::Window<shell::TfmAbsDb>(QLatin1String(c.className)), w) << "the window stays open";
        }
        EXPECT_EQ(Stored(c.items, QStringLiteral("1")), "") << "no item";
        EXPECT_EQ(Stored(c.header, QStringLiteral("1")), "") << "no document";
        EXPECT_EQ(Pristi(QLatin1String(c.series)), next) << "no number taken";
    }
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    CancelOpenEdits();
    CloseWindows();
}

INSTANTIATE_TEST_SUITE_P(WindowsAndWays, FirstItemGivenUp,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kItemsWindows)),
                                            ::testing::Values(TGiveUp::Esc, TGiveUp::CtrlDel, TGiveUp::CloseYes,
                                                              TGiveUp::ExitYes, TGiveUp::CloseNo)),
                         [](const ::testing::TestParamInfo<FirstItemGivenUp::ParamType>& p) {
                             return std::string(kItemsWindows[std::get<0>(p.param)].className) + "_"
                                 + kGiveUpNames[int(std::get<1>(p.param))];
                         });

// The windows whose item has a cell the rules refuse with their own box, as
// the first item is typed with the refused text left last in the open cell
// editor.
const TItemsWindow kRefusedCellWindows[] = {
    {"Ctrl+R", "TfmLPrevPrik", "pp", "LPrePr", "LPrePrP", "DoklRada", "DoklCislo", "PocetPolozek || '|' || Celkem",
     {{"BaUcet", "1234567899"}, {"Castka", "70"}, {"KodBanky", "0"}}, "1|70.0", false},
};

class RefusedCellLeftOpen : public FirstItemBase,
                            public ::testing::WithParamInterface<std::tuple<size_t, TGiveUp>> {
protected:
    const TItemsWindow& Window() const override { return kRefusedCellWindows[std::get<0>(GetParam())]; }
};

// A value the rules refused stays in the item's open cell editor (a click on
// the window's title bar took the focus out of it: the refusal once, the
// focus back in the editor). Every further click and the window's close, or
// the main menu's "Konec", reach the question without the refusal again:
// Ano stores nothing, Ne keeps the window with the refused text in the cell.
TEST_P(RefusedCellLeftOpen, TheCloseQuestionIsReachedAfterOneRefusal)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    WindowBooks();
    const TItemsWindow& c = Window();
    const TGiveUp how = std::get<1>(GetParam());
    const QString next = Pristi(QLatin1String(c.series));
    OpenItems();
    BeginFirstItem();
    if (HasFatalFailure())
        return;
    const QString refused = c.cells.back().second;
    QMdiSubWindow* sub = SubWindow();
    ASSERT_TRUE(sub);
    const QPoint titleBar(sub->width() / 2, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) / 2);
    auto clickTitleBar = [&] {
        QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, titleBar);
        TKeyDriver::Settle();
    };
    // The refusal's list, closed by "Opravit".
    dialogs.ExpectCheck(ui::IDOK, 0);
    clickTitleBar();
    ASSERT_EQ(dialogs.Lists().size(), 1u) << "the refusal";
    auto* editor = qobject_cast<QLineEdit*>(grid->OpenEditor());
    ASSERT_TRUE(editor) << "the refused text stays in the open editor";
    EXPECT_EQ(editor->text(), refused);
    EXPECT_EQ(QApplication::focusWidget(), editor);

    const QString question = QStringLiteral("Změny nebudou uloženy");
    boxes.Expect(how == TGiveUp::CloseNo ? ui::IDNO : ui::IDYES, question);
    clickTitleBar();
    CloseOrExit(how == TGiveUp::ExitYes);
    EXPECT_EQ(dialogs.Lists().size(), 1u) << "the refusal again";
    EXPECT_EQ(boxes.Shown().size(), 1u) << boxes.Report().toStdString();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
    if (how == TGiveUp::CloseNo) {
        // Still open, the refused text in the cell for the user to mend.
        ASSERT_EQ(TMainWindowHarness::Window<shell::TfmAbsDb>(QLatin1String(c.className)), w);
        EXPECT_EQ(items->State(), TDataSetState::dsInsert);
        editor = qobject_cast<QLineEdit*>(grid->OpenEditor());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), refused);
    } else if (how == TGiveUp::CloseYes) {
        EXPECT_FALSE(TMainWindowHarness::Window<shell::TfmAbsDb>(QLatin1String(c.className))) << "closed";
    }
    EXPECT_EQ(Stored(c.items, QStringLiteral("1")), "") << "no item";
    EXPECT_EQ(Stored(c.header, QStringLiteral("1")), "") << "no document";
    EXPECT_EQ(Pristi(QLatin1String(c.series)), next) << "no number taken";
    CancelOpenEdits();
    CloseWindows();
}

INSTANTIATE_TEST_SUITE_P(WindowsAndWays, RefusedCellLeftOpen,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kRefusedCellWindows)),
                                            ::testing::Values(TGiveUp::CloseYes, TGiveUp::ExitYes,
                                                              TGiveUp::CloseNo)),
                         [](const ::testing::TestParamInfo<RefusedCellLeftOpen::ParamType>& p) {
                             return std::string(kRefusedCellWindows[std::get<0>(p.param)].className) + "_"
                                 + kGiveUpNames[int(std::get<1>(p.param))];
                         });

// The ways a user ends a further item typed into a stored document.
enum class TFurther { Enter, CtrlEnter, Down, F9, HeaderClick, Tab, Esc, CtrlDel, CloseYes, CloseNo, ExitYes };
const char* const kFurtherNames[] = {"Enter",       "CtrlEnter", "Down",    "F9",       "HeaderClick", "Tab",
                                     "Esc",         "CtrlDel",   "CloseYes", "CloseNo", "ExitYes"};

class FurtherItem : public FirstItemBase, public ::testing::WithParamInterface<std::tuple<size_t, TFurther>> {
protected:
    const TItemsWindow& Window() const override { return kItemsWindows[std::get<0>(GetParam())]; }
};

// A document stored with its first item, then a further item typed (Ctrl+N in
// the items' grid, its cells): the program comes back after at most one box,
// and the document holds what the user chose: both items with the sums a
// rebuild gives, or the document as it was stored.
TEST_P(FurtherItem, IsSavedWithTheRebuiltSumsOrLeavesTheDocumentAsStored)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    WindowBooks();
    const TItemsWindow& c = Window();
    const TFurther how = std::get<1>(GetParam());
    OpenItems();
    BeginFirstItem();
    if (HasFatalFailure())
        return;
    if (c.warns)
        dialogs.ExpectCheck(ui::IDCANCEL); // "Ignorovat": saved all the same
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(items->State(), TDataSetState::dsBrowse) << boxes.Report().toStdString();
    const QString designation = QLatin1String(c.series) + QStringLiteral("0001");
    const QString storedHeader = Stored(c.header, QLatin1String(c.sums));
    ASSERT_EQ(storedHeader, designation + "|" + c.summed);
    const QString storedItems = Stored(c.items, QStringLiteral("1"));
    ASSERT_EQ(storedItems, designation + "|1");
    const QString next = Pristi(QLatin1String(c.series));
    const size_t listsBefore = dialogs.Lists().size();

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    TKeyDriver::Settle();
    ASSERT_EQ(QApplication::focusWidget(), grid) << Focused().toStdString();
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(items->State(), TDataSetState::dsInsert) << boxes.Report().toStdString();
    TypeItemCells();
    if (HasFatalFailure())
        return;

    const QString question = QStringLiteral("Změny nebudou uloženy");
    switch (how) {
    case TFurther::Enter:
        if (c.warns)
            dialogs.ExpectCheck(ui::IDCANCEL); // the document's save warns again: "Ignorovat"
        for (int i = 0; i < 40 && items->State() == TDataSetState::dsInsert; ++i)
            keys->Key(Qt::Key_Return);
        break;
    case TFurther::CtrlEnter:
        if (c.warns)
            dialogs.ExpectCheck(ui::IDCANCEL);
        keys->Key(Qt::Key_Return, Qt::ControlModifier);
        break;
    case TFurther::Down:
        if (c.warns)
            dialogs.ExpectCheck(ui::IDCANCEL);
        keys->Key(Qt::Key_Down);
        break;
    case TFurther::F9:
        if (c.warns)
            dialogs.ExpectCheck(ui::IDCANCEL);
        keys->Key(Qt::Key_F9);
        break;
    case TFurther::HeaderClick: {
        QWidget* first = sys::NextDataControl(w->ScrollBox1->widget(), sys::fdFirst);
        ASSERT_TRUE(first && first->isVisible());
        QTest::mouseClick(first, Qt::LeftButton);
        TKeyDriver::Settle();
        break;
    }
    case TFurther::Tab:
        keys->Key(Qt::Key_Tab);
        break;
    case TFurther::Esc:
        for (int i = 0; i < 3 && items->State() == TDataSetState::dsInsert; ++i)
            keys->Key(Qt::Key_Escape);
        break;
    case TFurther::CtrlDel:
        for (int i = 0; i < 3 && items->State() == TDataSetState::dsInsert; ++i)
            keys->Key(Qt::Key_Delete, Qt::ControlModifier);
        break;
    case TFurther::CloseYes:
    case TFurther::CloseNo:
    case TFurther::ExitYes:
        boxes.Expect(how == TFurther::CloseNo ? ui::IDNO : ui::IDYES, question);
        CloseOrExit(how == TFurther::ExitYes);
        break;
    }
    EXPECT_LE(boxes.Shown().size(), 1u) << boxes.Report().toStdString();
    for (size_t i = listsBefore; i < dialogs.Lists().size(); ++i)
        if (!dialogs.Lists()[i].errors.isEmpty())
            ADD_FAILURE() << "a check's list: " << dialogs.Lists()[i].errors.join("; ").toStdString();

    const bool givenUp = how == TFurther::Esc || how == TFurther::CtrlDel || how == TFurther::CloseYes
        || how == TFurther::ExitYes;
    if (givenUp) {
        if (how == TFurther::Esc || how == TFurther::CtrlDel) {
            EXPECT_TRUE(StillOpen()) << "the window stays open";
            EXPECT_EQ(items->State(), TDataSetState::dsBrowse);
        } else if (how == TFurther::CloseYes) {
            EXPECT_FALSE(StillOpen()) << "closed";
        }
        EXPECT_EQ(Stored(c.header, QLatin1String(c.sums)), storedHeader) << "the document as stored";
        EXPECT_EQ(Stored(c.items, QStringLiteral("1")), storedItems) << "no further item";
    } else {
        ASSERT_TRUE(StillOpen());
        if (items->State() == TDataSetState::dsInsert) {
            // Left unsaved (the close's "Ne", a click into the document, a
            // Tab to the next cell): nothing of it stored yet, and F9 back
            // in the items saves it.
            EXPECT_EQ(Stored(c.items, QStringLiteral("1")), storedItems);
            EXPECT_EQ(Stored(c.header, QLatin1String(c.sums)), storedHeader);
            if (QApplication::focusWidget() != grid && !grid->isAncestorOf(QApplication::focusWidget())) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
                TKeyDriver::Settle();
            }
            if (c.warns)
                dialogs.ExpectCheck(ui::IDCANCEL);
            keys->Key(Qt::Key_F9);
        } else {
            EXPECT_NE(how, TFurther::CloseNo) << "Ne keeps the item as typed";
        }
        EXPECT_EQ(items->State(), TDataSetState::dsBrowse) << boxes.Report().toStdString();
        EXPECT_EQ(Stored(c.header, QStringLiteral("PocetPolozek")), designation + "|2");
        EXPECT_EQ(Stored(c.items, QStringLiteral("1")), designation + "|1\n" + designation + "|1");
        EXPECT_EQ(header->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(items->RecordCount(), 2) << "both items show under their document";
        const std::string kept = Book();
        Maintenance();
        EXPECT_EQ(Book(), kept);
    }
    EXPECT_EQ(Pristi(QLatin1String(c.series)), next) << "no further number taken";
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    CancelOpenEdits();
    CloseWindows();
}

INSTANTIATE_TEST_SUITE_P(WindowsAndWays, FurtherItem,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kItemsWindows)),
                                            ::testing::Values(TFurther::Enter, TFurther::CtrlEnter, TFurther::Down,
                                                              TFurther::F9, TFurther::HeaderClick, TFurther::Tab,
                                                              TFurther::Esc, TFurther::CtrlDel, TFurther::CloseYes,
                                                              TFurther::CloseNo, TFurther::ExitYes)),
                         [](const ::testing::TestParamInfo<FurtherItem::ParamType>& p) {
                             return std::string(kItemsWindows[std::get<0>(p.param)].className) + "_"
                                 + kFurtherNames[int(std::get<1>(p.param))];
                         });

// The roads that end a window's edit, with a further item being typed under a
// stored document (its header put in edit by the item), the header's note
// typed too or not.
enum class TEndRoad { CloseYes, CloseNo, CloseEsc, ExitYes, ItemEsc, TimeoutZrusit, TimeoutCountdown, TimeoutUlozit };
const char* const kEndRoadNames[] = {"CloseYes",      "CloseNo",          "CloseEsc",     "ExitYes",
                                     "ItemEsc",       "TimeoutZrusit",    "TimeoutCountdown", "TimeoutUlozit"};

class EndOfEdit : public FirstItemBase,
                  public ::testing::WithParamInterface<std::tuple<size_t, bool, TEndRoad>> {
protected:
    const TItemsWindow& Window() const override { return kItemsWindows[std::get<0>(GetParam())]; }
    // Every column of the document's stored row, as another station reads it.
    QString HeaderRow()
    {
        TOther& o = OtherDb();
        db::TStmt st(*o.session, QStringLiteral("SELECT * FROM %1.%2")
                                     .arg(QStringLiteral("\"%1\"").arg(o.db->EnsureAttached()),
                                          QLatin1String(Window().header)));
        QStringList rows;
        while (st.Step()) {
            QStringList row;
            for (int i = 0; i < st.ColumnCount(); ++i)
                row << st.Column(i).toString();
            rows << row.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }
    // The window's edit timer fires (it runs while the header is in edit).
    void FireTimer()
    {
        ASSERT_NE(w->EditTimerId(), 0);
        QTimerEvent e(w->EditTimerId());
        QApplication::sendEvent(w, &e);
        TKeyDriver::Settle();
    }
};

// Whatever road ends the edit, nothing is stored that the user did not save:
// Ano, the timeout's "Zrušit" and its countdown leave the document's row as
// stored (its note and its stamp of change too); Ne and Esc on the question
// keep the typing in the open window; the timeout's "Uložit" saves the new
// item and the note as F9 would. The program comes back after at most one box.
TEST_P(EndOfEdit, StoresOnlyWhatTheUserSaved)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    struct TTimeout {
        bool on = shell::MainOptions.TiEdEn;
        int edit = shell::MainOptions.TiToEd, abort = shell::MainOptions.TiToAb;
        ~TTimeout() { std::tie(shell::MainOptions.TiEdEn, shell::MainOptions.TiToEd, shell::MainOptions.TiToAb) = std::tie(on, edit, abort); }
    } timeout;
    shell::MainOptions.TiEdEn = true;
    shell::MainOptions.TiToEd = 30;
    shell::MainOptions.TiToAb = 3;
    WindowBooks();
    const TItemsWindow& c = Window();
    const bool noteTyped = std::get<1>(GetParam());
    const TEndRoad road = std::get<2>(GetParam());
    OpenItems();
    BeginFirstItem();
    if (HasFatalFailure())
        return;
    if (c.warns)
        dialogs.ExpectCheck(ui::IDCANCEL); // "Ignorovat"
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(items->State(), TDataSetState::dsBrowse) << boxes.Report().toStdString();
    const QString designation = QLatin1String(c.series) + QStringLiteral("0001");
    const QString storedRow = HeaderRow();
    const QString storedItems = Stored(c.items, QStringLiteral("1"));
    ASSERT_EQ(storedItems, designation + "|1");

    // A further item, then (a click into the document) its note.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    TKeyDriver::Settle();
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(items->State(), TDataSetState::dsInsert) << boxes.Report().toStdString();
    TypeItemCells();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(header->State(), TDataSetState::dsEdit) << "the item's start puts its document in edit";
    // The note typed into its field where it shows beside the items (the
    // statement's), else given to the document as its field's edit gives it.
    auto* note = w->findChild<QLineEdit*>(QStringLiteral("fedPoznamka"));
    const bool noteShown = note && note->isVisible();
    auto noteText = [&] {
        return noteShown ? note->text() : header->FieldByName(QStringLiteral("Poznamka")).AsString();
    };
    if (noteTyped && noteShown) {
        QTest::mouseClick(note, Qt::LeftButton);
        TKeyDriver::Settle();
        ASSERT_EQ(QApplication::focusWidget(), note);
        keys->Type(QStringLiteral("ZMENA"));
        ASSERT_EQ(items->State(), TDataSetState::dsInsert) << "the click leaves the item unsaved";
    } else if (noteTyped) {
        header->FieldByName(QStringLiteral("Poznamka")).SetAsString(QStringLiteral("ZMENA"));
    }
    if (noteTyped) {
        ASSERT_EQ(noteText(), QStringLiteral("ZMENA"));
    }
    const size_t boxesBefore = boxes.Shown().size();
    const QString question = QStringLiteral("Změny nebudou uloženy");
    auto answer = [](int result) {
        return [result](QDialog& d) {
            auto& f = dynamic_cast<shell::TfmAbortEdit&>(d);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activeWindow(), &d) << "the box is in front";
            QTest::mouseClick(result == ui::IDYES ? f.btUlozit : f.btZrusit, Qt::LeftButton);
        };
    };
    switch (road) {
    case TEndRoad::CloseYes:
    case TEndRoad::CloseNo:
    case TEndRoad::CloseEsc:
    case TEndRoad::ExitYes:
        boxes.Expect(road == TEndRoad::CloseNo ? ui::IDNO : road == TEndRoad::CloseEsc ? ui::IDCANCEL : ui::IDYES,
                     question);
        CloseOrExit(road == TEndRoad::ExitYes);
        break;
    case TEndRoad::ItemEsc:
        // The first Esc may only close the cell's editor.
        for (int i = 0; i < 3 && items->State() != TDataSetState::dsBrowse; ++i)
            keys->Key(Qt::Key_Escape);
        break;
    case TEndRoad::TimeoutZrusit:
        modal.Expect(answer(ui::IDCANCEL), "fmAbortEdit");
        FireTimer();
        break;
    case TEndRoad::TimeoutUlozit:
        if (c.warns)
            dialogs.ExpectCheck(ui::IDCANCEL);
        modal.Expect(answer(ui::IDYES), "fmAbortEdit");
        FireTimer();
        break;
    case TEndRoad::TimeoutCountdown:
        modal.Expect(
            [](QDialog& d) {
                auto& f = dynamic_cast<shell::TfmAbortEdit&>(d);
                while (f.TimerId() != 0) {
                    QTimerEvent e(f.TimerId());
                    QApplication::sendEvent(&f, &e);
                }
            },
            "fmAbortEdit");
        FireTimer();
        break;
    }
    EXPECT_LE(boxes.Shown().size() - boxesBefore, 1u) << boxes.Report().toStdString();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    for (const auto& l : dialogs.Lists())
        if (!l.errors.isEmpty())
            ADD_FAILURE() << "a check's list: " << l.errors.join("; ").toStdString();

    switch (road) {
    case TEndRoad::CloseNo:
    case TEndRoad::CloseEsc:
        // Kept, as typed.
        ASSERT_TRUE(StillOpen());
        EXPECT_EQ(items->State(), TDataSetState::dsInsert);
        EXPECT_EQ(header->State(), TDataSetState::dsEdit);
        if (noteTyped) {
            EXPECT_EQ(noteText(), QStringLiteral("ZMENA"));
        }
        EXPECT_EQ(HeaderRow(), storedRow) << "nothing stored";
        EXPECT_EQ(Stored(c.items, QStringLiteral("1")), storedItems);
        break;
    case TEndRoad::TimeoutUlozit:
        // Saved as F9 saves: the item with its document, the note too.
        ASSERT_TRUE(StillOpen());
        EXPECT_EQ(items->State(), TDataSetState::dsBrowse) << boxes.Report().toStdString();
        EXPECT_EQ(header->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(Stored(c.items, QStringLiteral("1")), designation + "|1\n" + designation + "|1");
        EXPECT_EQ(Stored(c.header, QStringLiteral("PocetPolozek || '|' || Poznamka")),
                  designation + "|2|" + (noteTyped ? "ZMENA" : ""));
        break;
    default:
        // Given up: the document's row exactly as stored, no further item.
        EXPECT_EQ(HeaderRow(), storedRow) << "the document rewritten by a cancel";
        EXPECT_EQ(Stored(c.items, QStringLiteral("1")), storedItems);
        if (road == TEndRoad::CloseYes) {
            EXPECT_FALSE(StillOpen());
        }
        if (road == TEndRoad::ItemEsc || road == TEndRoad::TimeoutZrusit || road == TEndRoad::TimeoutCountdown) {
            // The window stays; the statement's and the order's edit the item
            // began went with the item (an invoice keeps its own, unsaved).
            ASSERT_TRUE(StillOpen());
            EXPECT_EQ(items->State(), TDataSetState::dsBrowse);
            if (road != TEndRoad::ItemEsc || c.header != std::string("Lpz")) {
                EXPECT_EQ(header->State(), TDataSetState::dsBrowse);
            }
        }
        break;
    }
    EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
    CancelOpenEdits();
    CloseWindows();
}

const auto kEndOfEditName = [](const ::testing::TestParamInfo<EndOfEdit::ParamType>& p) {
    return std::string(kItemsWindows[std::get<0>(p.param)].className)
        + (std::get<1>(p.param) ? "_NoteTyped_" : "_ItemOnly_") + kEndRoadNames[int(std::get<2>(p.param))];
};
INSTANTIATE_TEST_SUITE_P(ItemOnly, EndOfEdit,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kItemsWindows)),
                                            ::testing::Values(false),
                                            ::testing::Values(TEndRoad::CloseYes, TEndRoad::CloseNo,
                                                              TEndRoad::CloseEsc, TEndRoad::ExitYes,
                                                              TEndRoad::ItemEsc, TEndRoad::TimeoutZrusit,
                                                              TEndRoad::TimeoutCountdown, TEndRoad::TimeoutUlozit)),
                         kEndOfEditName);
// The statement (its note shows beside its items) and the payment order.
INSTANTIATE_TEST_SUITE_P(NoteTyped, EndOfEdit,
                         ::testing::Combine(::testing::Values(size_t(2), size_t(3)), ::testing::Values(true),
                                            ::testing::Values(TEndRoad::CloseYes, TEndRoad::CloseNo,
                                                              TEndRoad::CloseEsc, TEndRoad::ExitYes,
                                                              TEndRoad::TimeoutZrusit, TEndRoad::TimeoutCountdown,
                                                              TEndRoad::TimeoutUlozit)),
                         kEndOfEditName);

class RefusedHeaderValue : public FirstItemBase, public ::testing::WithParamInterface<std::tuple<size_t, TGiveUp>> {
protected:
    const TItemsWindow& Window() const override { return kItemsWindows[std::get<0>(GetParam())]; }
};

// A new document whose designation the user overtyped with a text no series
// has, and a click into its items: the refusal once; then the window's close
// or the main menu's "Konec" reaches the question without the refusal again:
// Ano stores nothing and takes no number, Ne keeps the window with the
// document being typed.
TEST_P(RefusedHeaderValue, TheCloseQuestionIsReachedAfterOneRefusal)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    WindowBooks();
    const TItemsWindow& c = Window();
    const TGiveUp how = std::get<1>(GetParam());
    const QString next = Pristi(QLatin1String(c.series));
    const QString count = QStringLiteral("SELECT count(*) FROM %1.") + QLatin1String(c.header);
    const int rowsBefore = Value(count).toInt();
    OpenItems();
    if (HasFatalFailure())
        return;
    w->FDBGrid1->setFocus(Qt::OtherFocusReason);
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(header->State(), TDataSetState::dsInsert) << boxes.Report().toStdString();
    // The designation: the invoices' "DokladS", the others' "Doklad".
    auto* doklad = w->findChild<QLineEdit*>(QStringLiteral("fedDokladS"));
    if (!doklad)
        doklad = w->findChild<QLineEdit*>(QStringLiteral("fedDoklad"));
    ASSERT_TRUE(doklad && doklad->isVisible());
    QTest::mouseClick(doklad, Qt::LeftButton);
    TKeyDriver::Settle();
    ASSERT_EQ(QApplication::focusWidget(), doklad);
    keys->SelectAll();
    keys->Type(QStringLiteral("1.1.2020"));

    // The refusal's list, closed by "Opravit".
    dialogs.ExpectCheck(ui::IDOK, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    TKeyDriver::Settle();
    ASSERT_EQ(dialogs.Lists().size(), 1u) << "the refusal " << dialogs.Report().toStdString();
    EXPECT_TRUE(dialogs.Lists()[0].errors.join(' ').contains(QStringLiteral("Řada dokladu není v seznamu")))
        << dialogs.Lists()[0].errors.join("; ").toStdString();
    EXPECT_EQ(boxes.Shown().size(), 0u) << boxes.Report().toStdString();

    const QString question = QStringLiteral("Změny nebudou uloženy");
    boxes.Expect(how == TGiveUp::CloseNo ? ui::IDNO : ui::IDYES, question);
    CloseOrExit(how == TGiveUp::ExitYes);
    EXPECT_EQ(dialogs.Lists().size(), 1u) << "the refusal again";
    EXPECT_EQ(boxes.Shown().size(), 1u) << boxes.Report().toStdString();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
    if (how == TGiveUp::CloseNo) {
        ASSERT_TRUE(StillOpen());
        EXPECT_EQ(header->State(), TDataSetState::dsInsert) << "the document still being typed";
    } else if (how == TGiveUp::CloseYes) {
        EXPECT_FALSE(StillOpen()) << "closed";
    }
    EXPECT_EQ(Stored(c.items, QStringLiteral("1")), "") << "no item";
    EXPECT_EQ(Stored(c.header, QStringLiteral("1")), "") << "no document";
    EXPECT_EQ(Value(count).toInt(), rowsBefore) << "no document under another designation";
    EXPECT_EQ(Pristi(QLatin1String(c.series)), next) << "no number taken";
    CancelOpenEdits();
    CloseWindows();
}

INSTANTIATE_TEST_SUITE_P(WindowsAndWays, RefusedHeaderValue,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kItemsWindows)),
                                            ::testing::Values(TGiveUp::CloseYes, TGiveUp::ExitYes, TGiveUp::CloseNo)),
                         [](const ::testing::TestParamInfo<RefusedHeaderValue::ParamType>& p) {
                             return std::string(kItemsWindows[std::get<0>(p.param)].className) + "_"
                                 + kGiveUpNames[int(std::get<1>(p.param))];
                         });

// A new payment order left empty and the items entered (the tab "Položky"):
// its save is refused once, the focus goes to the order's field to mend, and
// neither the focus the refusal's box gives back to the items' grid nor the
// program's own asks again.
TEST_F(DocumentKeys, AnOrderRefusedOnEnteringItsItemsAsksOnceAndLeavesTheFocusOnTheOrder)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Books();
    shell::TfmAbsDb* w = Open("Ctrl+R", "TfmLPrevPrik");
    ASSERT_TRUE(w);
    ChooseSeries(w, QStringLiteral("pp"));
    db::TDataSet* header = w->MainDataSet();
    w->FDBGrid1->setFocus(Qt::OtherFocusReason);
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(header->State(), TDataSetState::dsInsert);
    // The check's list of what the order lacks, closed by "Opravit" on its
    // first line.
    dialogs.ExpectCheck(ui::IDOK, 0);
    QTest::mouseClick(w->TabSet1, Qt::LeftButton, Qt::NoModifier, w->TabSet1->tabRect(1).center());
    TKeyDriver::Settle();
    ASSERT_EQ(dialogs.Lists().size() + boxes.Shown().size(), 1u) << boxes.Report().toStdString();
    EXPECT_EQ(header->State(), TDataSetState::dsInsert) << "the order stays as typed";
    auto* grid = w->findChild<lib::TFDBGrid*>(QStringLiteral("FDBGrid2"));
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused && focused != grid && w->ScrollBox1->isAncestorOf(focused)) << Focused().toStdString();
    // The box's focus given back, and the program's own.
    grid->setFocus(Qt::ActiveWindowFocusReason);
    TKeyDriver::Settle();
    grid->setFocus(Qt::OtherFocusReason);
    TKeyDriver::Settle();
    EXPECT_EQ(dialogs.Lists().size() + boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
    header->Cancel();
    CloseWindows();
}

// Each window with an items' page shows it by Alt+P and its list by Alt+S,
// whatever letters the main menu has: the window's own come first.
TEST_F(DocumentKeys, AltPAndAltSSwitchTheItemsPagesOfEveryWindowWithItems)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Books();
    for (const TItemsWindow& c : kItemsWindows) {
        SCOPED_TRACE(c.className);
        shell::TfmAbsDb* w = Open(c.how, c.className);
        ASSERT_TRUE(w);
        keys->Key(Qt::Key_P, Qt::AltModifier);
        EXPECT_FALSE(QApplication::activePopupWidget()) << "a menu opened";
        if (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        TKeyDriver::Settle();
        // (The items' grid may be built only as its page is first shown.)
        auto* grid = w->findChild<lib::TFDBGrid*>(QStringLiteral("FDBGrid2"));
        ASSERT_TRUE(grid);
        EXPECT_TRUE(grid->isVisible());
        keys->Key(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(QApplication::activePopupWidget()) << "a menu opened";
        if (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        TKeyDriver::Settle();
        EXPECT_TRUE(w->FDBGrid1->isVisible());
        CloseWindows();
    }
}

} // namespace
} // namespace orbela::test
