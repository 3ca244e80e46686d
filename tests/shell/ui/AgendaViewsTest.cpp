// The saved views of a real agenda window: the first opening filtered by the
// field dictionary, the current state stored at close and shown again, a named
// view applied and kept active, a firm change, and the column adapter over the
// data grid (its locks, its customised mark and its default widths).
#include "AgendaFixture.h"

#include "lib/utils/ui/QtColors.h"
#include "shell/ui/AgendaViews.h"
#include "lib/filter/FFilter.h"
#include "shell/views/Filters.h"
#include "shell/views/ViewStore.h"
#include "shell/views/Views.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>
#include <functional>

using namespace orbela;
using namespace orbela::shell;
using namespace orbela::test;

namespace {

// Opens agenda windows over the fixture's shared table, changes what a user could change, closes
// them and checks what the next opening shows. The table outlives the windows, so the tests take
// its filter and index off between two openings: what then comes back can only have been stored
// with the view. Columns gives the field names in grid order, and its positions serve as column
// numbers for the width, move and erase calls. CloseWindow ends with Flush, and a window's pointer
// is not used after it. The last two tests drive the column adapter on a bare grid, without a
// window.
class SavedViewsAgenda : public AgendaFixture {
protected:
    void TearDown() override
    {
        // The firm test puts its own function in this global. Resetting it here works even when an
        // ASSERT has ended the test early, so the next test does not inherit a firm type.
        data::TypOrganizaceSource = nullptr;
        AgendaFixture::TearDown();
    }
    static QStringList Columns(const lib::TFDBGrid& grid)
    {
        QStringList l;
        // Follows the order of the grid's own column list. A field without a column gives indexOf
        // -1 in the result, so callers that erase or resize by it need the column to be there.
        for (const lib::TColumn& c : grid.Columns())
            l << c.FieldName;
        return l;
    }
    static const lib::TColumn& Column(const lib::TFDBGrid& grid, const QString& field)
    {
        for (const lib::TColumn& c : grid.Columns())
            if (c.FieldName == field)
                return c;
        // The failure is recorded but the test runs on, so the caller still needs an object to
        // refer to; a static one outlives the call.
        static const lib::TColumn none;
        ADD_FAILURE() << "no column " << field.toStdString();
        return none;
    }
    // Drags a column's title by the mouse to the place of another's.
    static void DragTitle(lib::TFDBGrid& grid, int column, int to)
    {
        // The mouse events go to the header's viewport, and the section positions are viewport
        // coordinates too, so no conversion is needed.
        QHeaderView* titles = grid.horizontalHeader();
        QWidget* area = titles->viewport();
        const int y = titles->height() / 2;
        auto middle = [&](int section) {
            return QPoint(titles->sectionViewportPosition(section) + titles->sectionSize(section) / 2, y);
        };
        // A title dragged to the left takes another's place only when the mouse is before that
        // title's middle, hence the quarter of its width: a title at 200 that is 100 wide has its
        // middle at 250 and the target at 225.
        const QPoint from = middle(column), target = middle(to) - QPoint(titles->sectionSize(to) / 4, 0);
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            // Multiplying before dividing makes the last step land exactly on the target. From 450
            // to 225 the first of the eight steps is at 422.
            const QPoint at = from + (target - from) * i / steps;
            // A move is caused by no button but reports the left one as held; without it the
            // header would not take the move for a drag.
            QMouseEvent move(QEvent::MouseMove, at, area->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &move);
        }
        QTest::mouseRelease(area, Qt::LeftButton, {}, target);
    }
    void CloseWindow(TfmAbsDb* w)
    {
        w->Close();
        Flush();
    }
};

TEST_F(SavedViewsAgenda, TheFirstOpeningShowsTheAllowedDesignColumnsInTheirColours)
{
    // The calculated field is added while the table is closed and becomes part of the field set at
    // the next Open.
    items->Close();
    items->AddCalcField("CaCena", db::TFieldType::ftFloat);
    items->Open();
    AddDictionary("Polozky.DB", "CaCena", "", "", "Cena");
    // No dictionary row: hidden.
    auto& f = dmG->Table("taFields");
    f.ConfirmUsrDelete = false;
    ASSERT_TRUE(f.Locate("Table;Field", QVariantList{"Polozky.DB", "Pozn"}));
    f.Delete();

    auto* w = OpenWindow<TfmPolozky>(dsItems);
    // Pozn is missing because its dictionary row was deleted above, and CaCena stands last because
    // it was added after the table's own fields.
    EXPECT_EQ(Columns(*w->FDBGrid1),
              QStringList({"Cislo", "Nazev", "Misto", "Castka", "Datum", "Plati", "Kod", "CaCena"}));
    EXPECT_EQ(Column(*w->FDBGrid1, "CaCena").FontColor, lib::ToQColor(lib::clNavy));
    EXPECT_EQ(Column(*w->FDBGrid1, "Misto").FontColor, lib::ToQColor(lib::clGray)); // read-only by the dictionary
    EXPECT_TRUE(Column(*w->FDBGrid1, "Misto").ReadOnly);
    EXPECT_FALSE(Column(*w->FDBGrid1, "Nazev").ReadOnly);
    // An invalid colour means that the column has none of its own, in contrast to the gray and
    // navy ones above.
    EXPECT_FALSE(Column(*w->FDBGrid1, "Nazev").FontColor.isValid());
    // No view is stored yet: leaving out columns by the dictionary is enough to mark the set as
    // customised.
    EXPECT_TRUE(w->FDBGrid1->ColumnsCustomized());
}

TEST_F(SavedViewsAgenda, TheStateAtCloseIsShownAtTheNextOpening)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    lib::TFDBGrid* g = w->FDBGrid1;
    // The user hides Datum, widens Nazev, drags Kod to the front, sorts by
    // Castka descending and filters.
    auto& cols = g->Columns();
    // Erasing works on the grid's list directly, so ColumnsChanged has to follow before anything
    // asks the grid for columns again.
    cols.erase(cols.begin() + Columns(*g).indexOf("Datum"));
    g->ColumnsChanged();
    // DoMoveColumn counts in raw columns, so both positions are converted from data columns first.
    g->DoMoveColumn(g->DataToRawColumn(Columns(*g).indexOf("Kod")), g->DataToRawColumn(0));
    // The position of Nazev is looked up anew, because the erase and the move above have shifted
    // the columns.
    g->horizontalHeader()->resizeSection(Columns(*g).indexOf("Nazev"), 123);
    // SetOrder only notes the order, here 2 for descending; ReOrderDataSet then applies it to the
    // table.
    w->fiMaster->SetOrder("Castka", 2, false);
    w->fiMaster->ReOrderDataSet();
    // A filter from conditions, as the selection dialog applies one (kept in
    // the history of the window's data source).
    TFilter applied(nullptr);
    applied.SetHistorySource(true, TFilterSource{&dsItems, w->DataSourceName(&dsItems)});
    applied.AddNode("Kod", 0, "K1", lib::fcEnd);
    // The history is opened for the same source that the filter carries, so the entry added here
    // belongs to this window's data source.
    TFilterHist history(applied.HistorySource());
    history.Load();
    history.Add(applied);
    applied.ApplyTo(&dsItems);
    const QString expression = items->Filter();
    ASSERT_FALSE(expression.isEmpty());
    // Taken after all the column changes, so the comparison at the next opening covers the hidden
    // column and the order at once.
    const QStringList shown = Columns(*g);
    CloseWindow(w);

    // The data module's table as another window left it.
    items->SetFiltered(false);
    // With the old filter or index still on the table, the checks below would pass even if the
    // view had restored nothing.
    items->SetFilter(QString());
    items->SetIndexName(QString());
    w = OpenWindow<TfmPolozky>(dsItems);
    g = w->FDBGrid1;
    EXPECT_EQ(Columns(*g), shown);
    EXPECT_EQ(Columns(*g).first(), "Kod");
    EXPECT_FALSE(Columns(*g).contains("Datum"));
    EXPECT_EQ(g->columnWidth(Columns(*g).indexOf("Nazev")), 123);
    // Starts at a value that is no position, so the 0 expected below must have been written by
    // GetOrder: Castka is the first sort key.
    int position = -1;
    EXPECT_EQ(w->fiMaster->GetOrder("Castka", &position), 2);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(w->DataSourceName(&dsItems), "dsPolozky");
    EXPECT_EQ(items->Filter(), expression);
    EXPECT_TRUE(items->Filtered());
    EXPECT_EQ(w->StatusBar1->Text(0), "Výběr 4");
    items->First();
    double last = items->FieldByName("Castka").AsFloat();
    // Descending means that no amount is greater than the one before it; equal neighbours are
    // allowed.
    for (items->Next(); !items->Eof(); items->Next()) {
        EXPECT_LE(items->FieldByName("Castka").AsFloat(), last);
        last = items->FieldByName("Castka").AsFloat();
    }
}

// Every stored row of the views, with its audit stamps.
QStringList StoredViewRows()
{
    QStringList rows;
    for (lib::TFTable* t : {&views::Pohledy(), &views::PohlData(), &views::PohlSloupce()}) {
        // Reading in rowid order gives equal lists for untouched tables, so two results can be
        // compared directly, and a row added, removed or altered in one of the three tables makes
        // them differ.
        db::TStmt st(t->Database()->Session(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t->QualifiedName()));
        while (st.Step()) {
            QStringList row;
            for (int i = 0; i < st.ColumnCount(); ++i)
                row << st.Column(i).toString();
            rows << row.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// A close after an opening that changed nothing captures no view and writes
// none; a change made and undone is captured but not written; and each kind
// of change made after an unchanged opening is still stored and shown again.
TEST_F(SavedViewsAgenda, EachChangeAfterAnUnchangedOpeningIsStoredAndNoChangeWritesNothing)
{
    CloseWindow(OpenWindow<TfmPolozky>(dsItems)); // the first close stores the view
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    // Read after the second opening, so that anything the opening itself may write is already in
    // the baseline and only the close is measured.
    const QStringList stored = StoredViewRows();
    int captures = TFormPohled::Captures();
    CloseWindow(w);
    EXPECT_EQ(TFormPohled::Captures(), captures) << "nothing changed: nothing is captured";
    EXPECT_EQ(StoredViewRows(), stored) << "nothing changed: nothing is written";

    w = OpenWindow<TfmPolozky>(dsItems);
    lib::TFDBGrid* g = w->FDBGrid1;
    const int nazev = Columns(*g).indexOf("Nazev");
    const int width = g->columnWidth(nazev);
    // The width goes up by 20 and back, so the header reports two changes while the final state
    // equals the stored one.
    g->horizontalHeader()->resizeSection(nazev, width + 20);
    g->horizontalHeader()->resizeSection(nazev, width);
    const int kod = Columns(*g).indexOf("Kod");
    // Moving from kod to 0 and then from 0 to kod restores the order: the columns in between shift
    // right by one and back again.
    g->horizontalHeader()->moveSection(kod, 0);
    g->horizontalHeader()->moveSection(0, kod);
    // The counter is read again after the changes, so the increase expected below comes from the
    // close alone.
    captures = TFormPohled::Captures();
    CloseWindow(w);
    EXPECT_GT(TFormPohled::Captures(), captures) << "a change undone is compared with the stored view";
    EXPECT_EQ(StoredViewRows(), stored) << "a change undone writes nothing";

    // Expected values that are known only once a change has run; the change and its check share
    // them by reference.
    QString filter;
    QStringList dragged;
    struct TCase {
        const char* what;
        std::function<void(TfmAbsDb&)> change;
        std::function<void(TfmAbsDb&)> kept;
    };
    // The cases build on each other, since each starts from the view the one before has stored.
    // The second one puts Kod first, which is why the named view at the end shows Kod before Nazev
    // and not the design order.
    const TCase cases[] = {
        {"a widened column",
         [](TfmAbsDb& w) {
             lib::TFDBGrid& g = *w.FDBGrid1;
             g.horizontalHeader()->resizeSection(Columns(g).indexOf("Nazev"), 141);
         },
         [](TfmAbsDb& w) { EXPECT_EQ(w.FDBGrid1->columnWidth(Columns(*w.FDBGrid1).indexOf("Nazev")), 141); }},
        {"a column moved",
         [](TfmAbsDb& w) {
             lib::TFDBGrid& g = *w.FDBGrid1;
             g.DoMoveColumn(g.DataToRawColumn(Columns(g).indexOf("Kod")), g.DataToRawColumn(0));
         },
         [](TfmAbsDb& w) { EXPECT_EQ(Columns(*w.FDBGrid1).first(), "Kod"); }},
        {"a column dragged by its title",
         [&](TfmAbsDb& w) {
             lib::TFDBGrid& g = *w.FDBGrid1;
             dragged = Columns(g);
             const int at = dragged.indexOf("Castka");
             // An ASSERT in a lambda leaves only the lambda; the loop still closes the window and
             // goes on.
             ASSERT_GT(at, 0);
             dragged.move(at, at - 1);
             DragTitle(g, at, at - 1);
             EXPECT_EQ(Columns(g), dragged) << "the grid's columns follow the title";
         },
         [&](TfmAbsDb& w) {
             lib::TFDBGrid& g = *w.FDBGrid1;
             EXPECT_EQ(Columns(g), dragged);
             // After the reopening the order is carried by the grid's columns themselves, so no
             // title may be displaced against its column: visual position i shows column i.
             for (int i = 0; i < g.horizontalHeader()->count(); ++i)
                 EXPECT_EQ(g.horizontalHeader()->logicalIndex(i), i) << "the titles show the columns in their order";
         }},
        {"a column hidden",
         [](TfmAbsDb& w) {
             lib::TFDBGrid& g = *w.FDBGrid1;
             g.Columns().erase(g.Columns().begin() + Columns(g).indexOf("Datum"));
             g.ColumnsChanged();
         },
         [](TfmAbsDb& w) { EXPECT_FALSE(Columns(*w.FDBGrid1).contains("Datum")); }},
        {"a sort by a title",
         [&](TfmAbsDb& w) { w.fiMaster->TitleClick(items->FindField("Castka"), false); },
         [](TfmAbsDb& w) { EXPECT_NE(w.fiMaster->GetOrder("Castka"), 0); }},
        {"a column duplicated into new records",
         [](TfmAbsDb& w) { w.fiMaster->SetDuplikace("Nazev", true); },
         [](TfmAbsDb& w) { EXPECT_TRUE(w.fiMaster->GetDuplikace("Nazev")); }},
        {"a filter from conditions",
         [&](TfmAbsDb& w) {
             TFilter applied(nullptr);
             applied.SetHistorySource(true, TFilterSource{&dsItems, w.DataSourceName(&dsItems)});
             applied.AddNode("Kod", 0, "K1", lib::fcEnd);
             TFilterHist history(applied.HistorySource());
             history.Load();
             history.Add(applied);
             applied.ApplyTo(&dsItems);
             filter = items->Filter();
             ASSERT_FALSE(filter.isEmpty());
         },
         [&](TfmAbsDb&) {
             EXPECT_EQ(items->Filter(), filter);
             // The filter comes off while the window is still open, before the close that follows
             // the check, so it does not run on into the next case.
             items->SetFiltered(false);
             items->SetFilter(QString());
         }},
        {"a named view chosen",
         [](TfmAbsDb& w) {
             TFormPohled narrow(*w.ViewWindow());
             narrow.Capture(0);
             narrow.Name = QStringLiteral("Úzký");
             TSloupce& s = narrow.DataPohled(0).Sloupce;
             // Only the visibility is changed; the captured order stays and decides the order in
             // which the two columns appear.
             for (int i = 0; i < s.Count(); ++i)
                 s.Item(i).Visible = s.Item(i).FieldName == "Nazev" || s.Item(i).FieldName == "Kod";
             w.Views->AddPohled(narrow);
             ASSERT_TRUE(w.ApplyNamedView("Úzký"));
         },
         [](TfmAbsDb& w) { EXPECT_EQ(Columns(*w.FDBGrid1), QStringList({"Kod", "Nazev"})); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        w = OpenWindow<TfmPolozky>(dsItems);
        c.change(*w);
        CloseWindow(w);
        // The data module's table as another window left it.
        items->SetFiltered(false);
        items->SetFilter(QString());
        items->SetIndexName(QString());
        w = OpenWindow<TfmPolozky>(dsItems);
        c.kept(*w);
        CloseWindow(w);
    }
}

TEST_F(SavedViewsAgenda, AnUnsavedRecordOfTheTableStaysInEditWhenAWindowAppliesItsView)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    // Gives the stored view an order, so that the next opening has something it must hold back.
    w->fiMaster->SetOrder("Castka", 2, false);
    w->fiMaster->ReOrderDataSet();
    CloseWindow(w);
    // Without the index reset the order 0 expected below could not be told from the descending
    // order left by the first window.
    items->SetIndexName(QString());
    ASSERT_TRUE(items->Locate("Cislo", 3));
    // The edit starts before the window opens. Applying an order or a filter then would move the
    // table off the unsaved record.
    items->Edit();
    items->FieldByName("Nazev").SetAsString("rozepsáno");

    w = OpenWindow<TfmPolozky>(dsItems);
    EXPECT_EQ(items->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(items->FieldByName("Nazev").AsString(), "rozepsáno");
    EXPECT_EQ(items->FieldByName("Cislo").AsInteger(), 3);
    EXPECT_EQ(w->fiMaster->GetOrder("Castka"), 0); // the stored order waits
    EXPECT_TRUE(w->FDBGrid1->ColumnsCustomized()); // the columns are the window's own
    // Ends the edit, so that the teardown does not meet an unsaved record.
    items->Cancel();
}

TEST_F(SavedViewsAgenda, ANamedViewIsAppliedAndStaysActiveAcrossOpenings)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    ASSERT_TRUE(w->Views);
    const QStringList design = Columns(*w->FDBGrid1);
    {
        // The view is a local of this block and is gone when ApplyNamedView runs below, so that
        // call must work from what AddPohled has stored.
        TFormPohled narrow(*w->ViewWindow());
        narrow.Capture(0);
        narrow.Name = QStringLiteral("Úzký");
        TSloupce& s = narrow.DataPohled(0).Sloupce;
        for (int i = 0; i < s.Count(); ++i)
            s.Item(i).Visible = s.Item(i).FieldName == "Nazev" || s.Item(i).FieldName == "Kod";
        w->Views->AddPohled(narrow);
    }
    EXPECT_EQ(Columns(*w->FDBGrid1), design); // stored, not applied
    // An unknown name returns false and makes no view active.
    EXPECT_FALSE(w->ApplyNamedView("Jiný"));
    EXPECT_EQ(w->ActiveViewName(), "");
    // The name is found regardless of case: asked for as "úzký", it is reported below in its
    // stored spelling "Úzký".
    EXPECT_TRUE(w->ApplyNamedView("úzký"));
    EXPECT_EQ(Columns(*w->FDBGrid1), QStringList({"Nazev", "Kod"}));
    EXPECT_EQ(w->ActiveViewName(), "Úzký");
    CloseWindow(w);

    // Shown as it was closed; the active view is known by name and loaded when asked for.
    w = OpenWindow<TfmPolozky>(dsItems);
    EXPECT_EQ(Columns(*w->FDBGrid1), QStringList({"Nazev", "Kod"}));
    // Checked before ActiveViewName, because asking for the name is what loads the pending view.
    EXPECT_EQ(w->Views->PendingActive, "Úzký");
    EXPECT_EQ(w->ActiveViewName(), "Úzký");
}

TEST_F(SavedViewsAgenda, AfterAFirmChangeTheNewFirmsDictionaryDecidesTheShownColumns)
{
    // ProUcto set to P ties Castka to firms of type P: with the source returning P the column
    // shows, with J it goes.
    ChangeDictionary("Polozky.DB", "Castka", [](db::TDataSet& f) { f.FieldByName("ProUcto").SetAsString("P"); });
    data::TypOrganizaceSource = [] { return QStringLiteral("P"); };
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    EXPECT_TRUE(Columns(*w->FDBGrid1).contains("Castka"));
    const int shown = w->FDBGrid1->ColumnCount();

    // Changing the source alone does not touch the open window; FirmChanged makes it read the
    // dictionary again.
    data::TypOrganizaceSource = [] { return QStringLiteral("J"); };
    w->FirmChanged();
    EXPECT_FALSE(Columns(*w->FDBGrid1).contains("Castka"));
    EXPECT_EQ(w->FDBGrid1->ColumnCount(), shown - 1);
}

TEST_F(SavedViewsAgenda, TheGridAdapterShowsItsChangesAfterTheLocksAndKeepsAnEmptySet)
{
    lib::TFDBGrid grid;
    grid.SetDataSource(&dsItems);
    grid.resize(600, 300);
    TViewGrid adapter(grid);
    ASSERT_FALSE(adapter.Customized()); // one column per field, remade at activations
    const int fields = grid.ColumnCount();

    // The two locks are nested and released in the opposite order. Columns can be looked up,
    // removed and added by position in between.
    adapter.BeginUpdate();
    adapter.BeginLayout();
    const int pozn = adapter.FindColumn("Pozn");
    adapter.RemoveColumn(adapter.FindColumn("Datum"));
    const int added = adapter.AddColumn("Datum", "Den");
    adapter.SetColumnWidth(added, 77);
    EXPECT_EQ(adapter.ColumnWidth(added), 77); // set, not shown yet
    // The column is at 0 after this, so the number in added no longer points to it and the next
    // calls use 0.
    adapter.MoveColumn(added, 0);
    adapter.SetColumnReadOnly(0, true);
    adapter.SetColumnFontColor(0, lib::clGray);
    adapter.EndLayout();
    adapter.EndUpdate();
    // Marks the set as the view's own; a set without the mark would be remade with one column per
    // field.
    adapter.SetCustomized();
    EXPECT_GE(pozn, 0);
    // One column removed and one added leave the count as it was.
    EXPECT_EQ(grid.ColumnCount(), fields);
    EXPECT_EQ(adapter.FindColumn("Datum"), 0);
    EXPECT_EQ(grid.ColumnTitle(0), "Den");
    EXPECT_EQ(grid.columnWidth(0), 77);
    EXPECT_EQ(adapter.ColumnWidth(0), 77);
    EXPECT_TRUE(grid.Columns()[0].ReadOnly);
    EXPECT_EQ(grid.Columns()[0].FontColor, lib::ToQColor(lib::clGray));
    EXPECT_TRUE(grid.updatesEnabled());
    // The width the user drags is the one a view captures.
    grid.horizontalHeader()->resizeSection(1, 99);
    EXPECT_EQ(adapter.ColumnWidth(1), 99);

    // A view without shown columns leaves none, also when the data opens again.
    adapter.BeginLayout();
    // Removing shifts the rest down, so taking position 0 until none is left visits each column.
    while (adapter.ColumnCount() > 0)
        adapter.RemoveColumn(0);
    adapter.EndLayout();
    // Reopening the data is where a default set would be filled again from the fields; an empty
    // customised set must stay at 0 columns.
    items->Close();
    items->Open();
    EXPECT_EQ(grid.ColumnCount(), 0);
    EXPECT_TRUE(adapter.Customized());
}

TEST_F(SavedViewsAgenda, TheDefaultWidthMeasuresTheGridsFonts)
{
    lib::TFDBGrid grid;
    grid.SetDataSource(&dsItems);
    TViewGrid adapter(grid);
    db::TField& nazev = items->FieldByName("Nazev");
    db::TField& kod = items->FieldByName("Kod");
    kod.SetDisplayLabel(QStringLiteral("Kód položky podle číselníku kódů"));
    QFont big = grid.font();
    big.setPointSize(big.pointSize() * 2);
    // The measures are kept between the cases, as between a window's opens:
    // each case must still follow its own fonts and title.
    struct Case {
        const char* what;
        bool titles;
        bool bigFont;
        bool noColumns;
        db::TField* field;
        bool byTitle; // the title is wider than the data
        bool bigTitles = false;
        const char* label = nullptr; // the field's title, when renamed
    } cases[] = {
        {"data width", true, false, false, &nazev, false},
        {"a long title", true, false, false, &kod, true},
        {"a long title without titles", false, false, false, &kod, false},
        {"a long title in a larger title font", true, false, false, &kod, true, true},
        {"a long title renamed", true, false, false, &kod, true, false, "Kód položky podle celního sazebníku zboží"},
        {"a larger font", true, true, false, &nazev, false},
        {"a grid without columns", true, true, true, &nazev, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the titles bit is switched; the other options keep their values.
        grid.SetOptions(c.titles ? grid.Options() | lib::dgTitles : grid.Options() & ~lib::dgTitles);
        // An empty QFont takes back a font set by an earlier case, so the widget follows its
        // inherited font again.
        grid.setFont(c.bigFont ? big : QFont());
        grid.horizontalHeader()->setFont(c.bigTitles ? big : QFont());
        if (c.label)
            c.field->SetDisplayLabel(QString::fromUtf8(c.label));
        if (c.noColumns) {
            grid.Columns().clear();
            grid.ColumnsChanged();
        }
        // The data width is the width of a zero times the display width plus 4: with 8 pixels per
        // zero and a display width of 10 that makes 84.
        const int data = QFontMetrics(grid.font()).horizontalAdvance('0') * c.field->DisplayWidth() + 4;
        // The title is measured in the header's font, which can differ from the grid's, with the
        // same 4 added.
        const int title = QFontMetrics(grid.horizontalHeader()->font()).horizontalAdvance(c.field->DisplayLabel()) + 4;
        if (c.titles) {
            // Guards against a test font in which the label is not really the wider of the two. It
            // is skipped without titles, where a long label must not count at all.
            ASSERT_EQ(title > data, c.byTitle) << "the case's premise";
        }
        EXPECT_EQ(adapter.DefaultColumnWidth(*c.field), c.byTitle ? title : data);
    }
}

} // namespace
