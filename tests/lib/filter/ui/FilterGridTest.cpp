// The condition grid, offscreen, on the shared items table.
#include "lib/filter/ui/FDBFilterGrid.h"

#include "lib/support/DataControlsFixture.h"
#include "lib/utils/FilterTexts.h"
#include "lib/utils/UtilsErrors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <set>

using namespace orbela;
using namespace orbela::lib;
using filtergrid::TColumn;

namespace {

// Used both to generate the records and to work out the expected selection, so the two cover the
// same numbers 1 to 2000.
constexpr int kItemsCount = 2000;

// The window the grid sits in; it records the keys the grid passed on.
class TWindow : public QWidget {
public:
    // Qt hands a key to the parent when the focused widget ignores it, so an empty list means that
    // the grid consumed the key.
    std::vector<int> PassedKeys;
protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // A click with a modifier presses the modifier key first: not a key of the grid.
        if (e->key() != Qt::Key_Control && e->key() != Qt::Key_Shift && e->key() != Qt::Key_Alt)
            PassedKeys.push_back(e->key());
    }
};

// What the grid reported since the last reset. Assigning {} brings back the starting values below,
// which the key test does before sending each key.
struct TEvents {
    int FilterChanged = 0, FilterCommand = 0, SearchChanged = 0;
    // The argument of each search command in order of arrival: true for a confirmed search, false
    // for one ended with Esc.
    std::vector<bool> SearchCommands;
    QString LastChangedText, LastCommandText;
    // -1 means that no command came yet, as 0 is a valid count for an empty filter.
    int LastCommandNodes = -1;
};

// Puts a grid on the generated items into a window and records its events. The window owns the
// grid through the layout, so the raw pointer is valid until TearDown.
class FilterGrid : public lib::test::DataControlsFixture {
protected:
    void SetUp() override
    {
        DataControlsFixture::SetUp();
        Generate(kItemsCount);
        Items();
        window = std::make_unique<TWindow>();
        auto* layout = new QVBoxLayout(window.get());
        grid = new TFDBFilterGrid;
        layout->addWidget(grid);
        // The stretch takes up the spare height, so the grid can keep the height that follows from
        // its rows, which the tests compare exactly.
        layout->addStretch();
        window->resize(600, 300);
        // The listener gets a reference to the grid's owning pointer. It only reads here, so the
        // filter stays with the grid, which frees it after the call.
        grid->OnFilterChanged = [this](std::unique_ptr<TFFilter>& f) {
            ++events.FilterChanged;
            events.LastChangedText = f->GetConditionText();
        };
        grid->OnFilterCommand = [this](std::unique_ptr<TFFilter>& f) {
            ++events.FilterCommand;
            events.LastCommandText = f->GetConditionText();
            events.LastCommandNodes = f->Count();
        };
        grid->OnSearchChanged = [this](std::unique_ptr<TFFilter>&) { ++events.SearchChanged; };
        grid->OnSearchCommand = [this](bool ok) { events.SearchCommands.push_back(ok); };
    }
    void TearDown() override
    {
        // The window with the grid goes first, then whatever waits for deferred deletion, and the
        // data last, so no control outlives the dataset it was made for.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataControlsFixture::TearDown();
    }

    // Every field of the items, the memo, calculated and lookup ones included.
    std::vector<TFilterFieldName> AllFields()
    {
        // The entries point at field objects of the Items() dataset and don't own them. Fields the
        // grid has to refuse are included on purpose.
        std::vector<TFilterFieldName> list;
        for (int i = 0; i < Items().FieldCount(); ++i)
            list.push_back({Items().Fields(i).FieldName(), &Items().Fields(i)});
        return list;
    }
    QStringList OfferedNames() const
    {
        QStringList names;
        for (const TFilterFieldName& f : grid->FieldNames())
            names << f.Name;
        return names;
    }
    // The position among the offered fields is also the item index in a field combo. A name that
    // isn't offered gives -1, which would leave the combo without a selection.
    int FieldNo(const QString& name) const { return int(OfferedNames().indexOf(name)); }

    // Needed by tests that look at the focus, as a widget gets it only in the active window. A
    // failed ASSERT leaves this helper only; the calling test goes on.
    void ShowActive()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // What a user does with the mouse: chooses an item of a combo.
    static void Choose(QComboBox* combo, int index)
    {
        // Changing the index in code doesn't emit activated(), which Qt keeps for a choice by the
        // user, so the helper emits it itself.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void ChooseField(int row, const QString& name) { Choose(grid->Row(row).FieldCombo, FieldNo(name)); }
    // Replaces the whole value one key at a time, so a listener sees one change per character:
    // "15" gives two.
    void Type(int row, const QString& text)
    {
        QLineEdit* e = grid->Row(row).ValueEdit;
        // With the old text selected the first key replaces it. An empty text has no key to do so,
        // hence the Delete.
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        for (const QChar ch : text) {
            if (ch.unicode() < 128)
                QTest::keyClick(e, ch.toLatin1());
            else   // no key code of its own: the typed text alone
                QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    // The fc constants serve directly as item indexes of the connector combo, so their order and
    // that of the items must agree.
    void SetConnector(int row, int connector) { Choose(grid->Row(row).ConnectorCombo, connector); }
    void Enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    // Finds the control at the time of the call. Rows come and go, so a pointer kept from an
    // earlier call may belong to a deleted row.
    QWidget* Cell(int row, TColumn column) const
    {
        const TCtrlRow& r = grid->Row(row);
        switch (column) {
        case TColumn::Field: return r.FieldCombo;
        case TColumn::Operator: return r.OperatorCombo;
        case TColumn::Value: return r.ValueEdit;
        case TColumn::Connector: return r.ConnectorCombo;
        }
        return nullptr;
    }
    // The connectors from top to bottom; comparing the list checks the number of rows as well.
    std::vector<int> Connectors() const
    {
        std::vector<int> c;
        for (int i = 0; i < grid->RowCount(); ++i)
            c.push_back(grid->Row(i).Connector());
        return c;
    }
    // The Cislo of every record the dataset shows under the condition text.
    std::set<int> Selected(const QString& condition)
    {
        // Runs the text through the dataset's real filter. Afterwards the filter is off again but
        // the cursor is no longer where it was, so a caller that needs a certain record has to
        // move there again.
        Items().SetFilter(condition);
        Items().SetFiltered(true);
        std::set<int> result;
        for (Items().First(); !Items().Eof(); Items().Next())
            result.insert(int(Items().FieldByName("Cislo").AsInteger()));
        Items().SetFiltered(false);
        return result;
    }

    std::unique_ptr<TWindow> window;
    TFDBFilterGrid* grid = nullptr;
    TEvents events;
};

} // namespace

// --- offered fields, rows and layout --------------------------------------------------------

TEST_F(FilterGrid, OffersOnlyFieldsThatMayBeFilteredAndFillsTheRowsThatExist)
{
    // The dialogs make the grid first and offer the fields afterwards.
    ASSERT_EQ(grid->RowCount(), 1);
    // Without offered fields the one starting row has nothing to choose from; SetFieldNames must
    // fill this existing row too, not just later ones.
    EXPECT_EQ(grid->Row(0).FieldCombo->count(), 0);
    Items().First();
    Items().MoveBy(41);   // record 42
    grid->SetFieldNames(AllFields());
    EXPECT_EQ(OfferedNames(), QStringList({"Cislo", "Nazev", "Misto", "Castka", "Datum", "Plati", "Kod"}))
        << "no memo, no calculated and no lookup field";

    // The row that existed before now has the first offered field and the value of the current
    // record, 42. Its connector is fcUnused, so it doesn't yet take part in a condition.
    const TCtrlRow& first = grid->Row(0);
    EXPECT_EQ(first.FieldCombo->count(), 7);
    EXPECT_EQ(first.FieldCombo->currentIndex(), 0);
    EXPECT_EQ(first.FieldName, QStringLiteral("Cislo"));
    EXPECT_EQ(first.Value(), QStringLiteral("42"));
    EXPECT_EQ(first.OperatorCombo->count(), 6);
    EXPECT_EQ(first.Operator(), 0);
    EXPECT_EQ(first.ConnectorCombo->count(), 5);
    EXPECT_EQ(first.Connector(), fcUnused);
    // The item index is what Operator() returns, so the items must stand in the order of
    // FilterOperators.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(first.OperatorCombo->itemText(i), FilterOperators[size_t(i)]);

    // Later rows take the field after the previous row's, wrapping to the first.
    for (int i = 1; i < 8; ++i)
        grid->AddRow();
    // Seven fields are offered, so the eighth row starts again at Cislo.
    const QStringList expected = {"Cislo", "Nazev", "Misto", "Castka", "Datum", "Plati", "Kod", "Cislo"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(grid->Row(i).FieldName, expected[i]) << i;
    // A new row also offers the current record's value; index 1 of the generated values is Nazev.
    EXPECT_EQ(grid->Row(1).Value(), TDataControlsData::ItemValues(42)[1].toString());
}

TEST_F(FilterGrid, RowsAreLaidOutInTheirColumns)
{
    grid->SetFieldNames(AllFields());
    for (int i = 0; i < 3; ++i)
        grid->AddRow();
    grid->SetSplitterPos(200);   // as a dialog sets it from its settings, before showing
    EXPECT_EQ(grid->SplitterPos(), 200);
    window->show();
    QApplication::processEvents();
    // 22 pixels per row and 3 more: four rows give 91.
    EXPECT_EQ(grid->height(), 22 * 4 + 3);
    EXPECT_EQ(grid->SplitterPos(), 200);
    const int op = grid->OperatorColumnWidth(), conn = grid->ConnectorColumnWidth();
    const QFontMetrics fm(grid->font());
    // ">= " is the text that sets the width of the operator column; 26 pixels are added to its
    // width in the grid's font.
    EXPECT_EQ(op, fm.horizontalAdvance(">= ") + 26);
    EXPECT_EQ(conn, std::max(fm.horizontalAdvance(".^"), fm.horizontalAdvance("&")) + 26);
    const int rightWidth = grid->Row(0).ValueEdit->parentWidget()->width();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TCtrlRow& r = grid->Row(i);
        // Cells are 21 high in a pitch of 22, which leaves one pixel between rows: row 2 starts at
        // y 45. The field ends at pixel 199 - op and the operator starts at 201 - op, so one
        // column stays free there too.
        EXPECT_EQ(r.FieldCombo->geometry(), QRect(1, 22 * i + 1, 200 - op - 1, 21));
        EXPECT_EQ(r.OperatorCombo->geometry(), QRect(200 - op + 1, 22 * i + 1, op - 1, 21));
        // Value and connector sit in the right pane, whose own coordinates start at 0 again; the
        // splitter position therefore doesn't enter here.
        EXPECT_EQ(r.ValueEdit->geometry(), QRect(1, 22 * i + 1, rightWidth - conn - 1, 21));
        EXPECT_EQ(r.ConnectorCombo->geometry(), QRect(rightWidth - conn + 1, 22 * i + 1, conn - 1, 21));
    }

    // A larger font widens the operator and connector columns.
    QFont big = grid->font();
    // A font set in points has a pixelSize() of -1, so the size really in use is taken from
    // QFontInfo before doubling.
    big.setPixelSize(QFontInfo(big).pixelSize() * 2);
    grid->setFont(big);
    EXPECT_GT(grid->OperatorColumnWidth(), op);
    EXPECT_EQ(grid->Row(2).OperatorCombo->width(), grid->OperatorColumnWidth() - 1);
    EXPECT_EQ(grid->Row(2).ConnectorCombo->width(), grid->ConnectorColumnWidth() - 1);
}

TEST_F(FilterGrid, AddAllFieldRowsAndClearRows)
{
    grid->SetFieldNames(AllFields());
    grid->AddRow();                 // Nazev
    // Two rows are there already, yet the outcome is one row per offered field, seven and not
    // nine.
    grid->AddAllFieldRows();
    ASSERT_EQ(grid->RowCount(), 7);
    QStringList fields;
    for (int i = 0; i < 7; ++i)
        fields << grid->Row(i).FieldName;
    EXPECT_EQ(fields, QStringList({"Cislo", "Nazev", "Misto", "Castka", "Datum", "Plati", "Kod"}));
    // Unlike AddRow, which offers the current record's value, this leaves the value of the added
    // field empty.
    EXPECT_TRUE(grid->Row(4).Value().isEmpty());
    EXPECT_EQ(grid->CurrentRow(), 0);
    EXPECT_EQ(grid->height(), 22 * 7 + 3);

    grid->ClearRows();
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_TRUE(grid->Row(0).Value().isEmpty());
    // Clearing leaves the connector combo without a selection, which differs from fcUnused, the
    // item a row has after the fields are offered.
    EXPECT_EQ(grid->Row(0).Connector(), -1);
    EXPECT_EQ(grid->height(), 22 + 3);
}

TEST_F(FilterGrid, CreatingAFilterWithoutOfferedFieldsIsAnInternalError)
{
    try {
        // SetFieldNames wasn't called, so there is no field list to build nodes from.
        grid->CreateFilter();
        ADD_FAILURE() << "no error";
    } catch (const EInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Prazdny seznam FFieldNames v TFDBFilterGrid.CreateFilter (FDBFilterGrid)"));
    }
}

// --- the behaviour at the edges ---------------------------------------------------------------

TEST_F(FilterGrid, ASingleRowTakesNoPartWhileTypingAndEndsTheConditionOnEnter)
{
    grid->SetFieldNames(AllFields());
    ShowActive();
    Type(0, "15");
    EXPECT_EQ(events.FilterChanged, 2) << "one change per key";
    EXPECT_EQ(events.LastChangedText, QString()) << "the row's connector \" \" takes no part";
    EXPECT_EQ(grid->GetFilterDisplayText(), QStringLiteral("<všechny záznamy>"));

    // Enter turns the connector from fcUnused into fcEnd. Only then does the row count, and the
    // text changes from empty to "Cislo=15".
    Enter(grid->Row(0).ConnectorCombo);
    EXPECT_EQ(grid->Row(0).Connector(), fcEnd);
    EXPECT_EQ(events.FilterCommand, 1);
    EXPECT_EQ(events.LastCommandNodes, 1);
    EXPECT_EQ(events.LastCommandText, QStringLiteral("Cislo=15"));
    EXPECT_TRUE(window->PassedKeys.empty()) << "Enter never reaches the dialog's default button";
}

TEST_F(FilterGrid, EnterOnAnEndTurnsEveryOtherEndIntoARowNotTakingPart)
{
    grid->SetFieldNames(AllFields());
    grid->AddRow();
    grid->AddRow();
    // Several ends may stand at the same time until one is confirmed; the Enter on row 2 decides
    // which one holds.
    SetConnector(0, fcEnd);
    SetConnector(1, fcEndNot);
    SetConnector(2, fcEnd);
    Enter(grid->Row(2).ConnectorCombo);
    EXPECT_EQ(Connectors(), std::vector<int>({fcUnused, fcUnused, fcEnd}));
    // Rows 0 and 1 no longer take part, so the third field stands alone. Misto is a text field,
    // hence the quotes around the value.
    EXPECT_EQ(events.LastCommandText, QStringLiteral("Misto='") + grid->Row(2).Value() + "'");
}

TEST_F(FilterGrid, EnterOnAndInTheLastRowAddsTheNextFieldWithItsCurrentValue)
{
    grid->SetFieldNames(AllFields());
    ShowActive();
    Items().First();
    Items().MoveBy(99);   // record 100
    ChooseField(0, "Castka");
    SetConnector(0, fcAnd);
    // The choices above fire changes of their own, so the count is taken just before the Enter and
    // a difference of exactly one is expected.
    const int changed = events.FilterChanged;
    // On "and" in the last row, Enter continues the condition and doesn't confirm it: a row is
    // added and gets the focus, and no filter command is sent.
    Enter(grid->Row(0).ConnectorCombo);
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Row(1).FieldName, QStringLiteral("Datum"));
    // The offered date has no leading zeros, in the form 1.2.2020.
    EXPECT_EQ(grid->Row(1).Value(), TDataControlsData::ItemValues(100)[4].toDate().toString("d.M.yyyy"));
    EXPECT_EQ(QApplication::focusWidget(), grid->Row(1).FieldCombo);
    EXPECT_EQ(events.FilterChanged, changed + 1);
    EXPECT_EQ(events.FilterCommand, 0);
    EXPECT_EQ(grid->height(), 2 * 22 + 3);
    EXPECT_TRUE(window->PassedKeys.empty());
}

TEST_F(FilterGrid, SearchModeKnowsOnlyEndAndAnd)
{
    grid->SetFieldNames(AllFields());
    for (int i = 0; i < 4; ++i)
        grid->AddRow();
    const int ops[] = {1, 2, 3, 4, 5};
    // Gives every row an operator other than 0, so that the reset to = in search mode can be seen.
    for (int i = 0; i < 5; ++i)
        Choose(grid->Row(i).OperatorCombo, ops[i]);
    // Search mode turns "or" into "and" and the unused row 2 into the end. Rows 3 and 4 come after
    // that end and go, so five rows become three.
    SetConnector(0, fcOr);
    SetConnector(1, fcAnd);
    SetConnector(2, fcUnused);
    SetConnector(3, fcAnd);
    window->show();
    grid->SetSplitterPos(200);
    const int op = grid->OperatorColumnWidth();

    grid->SetFunctionMode(TFunctionMode::fmSearch);
    EXPECT_EQ(Connectors(), std::vector<int>({fcAnd, fcAnd, fcEnd})) << "rows after the first end are deleted";
    for (int i = 0; i < grid->RowCount(); ++i) {
        EXPECT_EQ(grid->Row(i).Operator(), 0);
        EXPECT_FALSE(grid->Row(i).OperatorCombo->isVisibleTo(grid));
        EXPECT_EQ(grid->Row(i).ConnectorCombo->count(), 2);
    }
    EXPECT_EQ(grid->height(), 3 * 22 + 3);
    // Hiding the operators moves the splitter left by op - op / 2. With an op of 41 the position
    // goes from 200 to 179.
    EXPECT_EQ(grid->SplitterPos(), 200 - op + op / 2);
    EXPECT_EQ(grid->Row(0).FieldCombo->width(), grid->SplitterPos() - 1);

    // Going back shows the operators and the five connectors again, but the deleted rows and the
    // changed connectors don't return.
    grid->SetFunctionMode(TFunctionMode::fmFilter);
    EXPECT_EQ(Connectors(), std::vector<int>({fcAnd, fcAnd, fcEnd}));
    EXPECT_EQ(grid->Row(0).ConnectorCombo->count(), 5);
    EXPECT_TRUE(grid->Row(0).OperatorCombo->isVisibleTo(grid));
    // Both halves are whole-number divisions, so an odd width loses a pixel on the way there and
    // back: an op of 41 ends at 199, an op of 40 at 200.
    EXPECT_EQ(grid->SplitterPos(), 200 - op + op / 2 + op / 2);
}

TEST_F(FilterGrid, AnEndWithNegationBecomesAPlainEndInSearchMode)
{
    grid->SetFieldNames(AllFields());
    grid->AddRow();
    // The negated end counts as an end too: it loses its negation, and row 1 after it is deleted.
    SetConnector(0, fcEndNot);
    SetConnector(1, fcEnd);
    grid->SetFunctionMode(TFunctionMode::fmSearch);
    EXPECT_EQ(Connectors(), std::vector<int>({fcEnd}));
}

TEST_F(FilterGrid, LoadingAnEmptyFilterLeavesOneRowWithoutAField)
{
    grid->SetFieldNames(AllFields());
    grid->AddRow();
    TFFilter empty(Items());
    // A null filter is refused and leaves both rows standing, whereas an empty one below replaces
    // them.
    EXPECT_FALSE(grid->LoadFilter(nullptr));
    EXPECT_EQ(grid->RowCount(), 2);
    ASSERT_TRUE(grid->LoadFilter(&empty));
    ASSERT_EQ(grid->RowCount(), 1);
    const TCtrlRow& r = grid->Row(0);
    EXPECT_TRUE(r.FieldName.isEmpty());
    EXPECT_EQ(r.FieldCombo->currentIndex(), -1);
    EXPECT_EQ(r.Operator(), 0);
    EXPECT_EQ(r.Connector(), fcEnd);
    EXPECT_TRUE(r.Value().isEmpty());
    // A row without a field makes no node even though its connector is fcEnd, so an empty filter
    // comes back empty.
    EXPECT_EQ(grid->CreateFilter()->Count(), 0);
    EXPECT_EQ(grid->height(), 22 + 3);
}

TEST_F(FilterGrid, WithHideUnusedConfirmingRemovesRowsThatTakeNoPart)
{
    grid->SetFieldNames(AllFields());
    for (int i = 0; i < 3; ++i)
        grid->AddRow();
    // Row 1 has a connector but no value and row 3 has a value but no connector in use, so the two
    // ways of not taking part are both covered.
    Type(0, "5");
    Type(1, "");            // an empty value takes no part
    Type(2, "Praha");
    Type(3, "9");
    SetConnector(0, fcAnd);
    SetConnector(1, fcOr);
    SetConnector(2, fcEnd);
    SetConnector(3, fcUnused);
    // Switching the option on removes only row 3, whose connector is fcUnused. The row with the
    // empty value stays until the condition is confirmed.
    grid->SetHideUnused(true);
    EXPECT_EQ(grid->RowCount(), 3) << "the row not taking part goes at once";

    Enter(grid->Row(2).ConnectorCombo);
    // Removed rows leave their controls to deferred deletion; this runs it now, so the checks
    // below see the grid without them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Row(0).FieldName, QStringLiteral("Cislo"));
    EXPECT_EQ(grid->Row(1).FieldName, QStringLiteral("Misto"));
    EXPECT_EQ(grid->Row(1).Index, 1);
    EXPECT_EQ(grid->Row(1).ValueEdit->y(), 22 + 1) << "renumbered to its new place";
    EXPECT_EQ(Connectors(), std::vector<int>({fcAnd, fcEnd}));
    EXPECT_EQ(grid->height(), 2 * 22 + 3);
    // The "or" belonged to the removed row and went with it; the "and" of row 0 now joins Cislo to
    // Misto.
    EXPECT_EQ(events.LastCommandText, QStringLiteral("(Cislo=5)and(Misto='Praha')"));
}

TEST_F(FilterGrid, ConfirmingWithoutAnyRowTakingPartEndsTheCurrentRow)
{
    grid->SetFieldNames(AllFields());
    grid->AddRow();
    grid->AddRow();
    // The order of these two calls matters: the row changed last is the current one, and that must
    // be row 1.
    Type(2, "");
    Type(1, "Hrad");        // the current row: changed last
    // No row has an end, so the grid puts fcEnd on the current row and a condition comes out all
    // the same.
    grid->FilterCommand();   // as the dialog's OK does
    EXPECT_EQ(Connectors(), std::vector<int>({fcUnused, fcEnd, fcUnused}));
    EXPECT_EQ(events.LastCommandText, QStringLiteral("Nazev='Hrad'"));
}

// --- keys ------------------------------------------------------------------------------------

TEST_F(FilterGrid, Keys)
{
    using TCheck = std::function<void()>;
    // One key sent to one control, with the state it needs and the result to check. The members
    // are functions because the table is built while the grid has a single row; row 1 exists only
    // once a case has loaded its filter.
    struct TKeyCase {
        std::string Name;
        TFunctionMode Mode;
        std::function<QWidget*()> Target;   // the widget that has the focus and gets the key
        int Key;
        Qt::KeyboardModifiers Modifiers;
        // Runs after the filter is loaded and before the focus is set. The events are reset
        // afterwards, so changes made here aren't counted.
        TCheck Prepare;
        TCheck Check;
    };
    const auto F = TFunctionMode::fmFilter, S = TFunctionMode::fmSearch;
    const auto none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    const auto at = [this](int row, TColumn column) { return [this, row, column] { return Cell(row, column); }; };
    // Both loaded values, "12" and "ab", have two characters: position 0 is the start, 1 the
    // inside and 2 the end.
    const auto caret = [this](int row, int position) {
        return [this, row, position] { grid->Row(row).ValueEdit->setCursorPosition(position); };
    };
    // The cast holds for the field, operator and connector columns only, as the value cell is a
    // line edit.
    const auto combo = [this](int row, TColumn column) { return static_cast<QComboBox*>(Cell(row, column)); };
    // Only the focus moved: no connector changed, no command, no key reached the dialog.
    const auto focusOn = [this, at](int row, TColumn column) -> TCheck {
        return [this, at, row, column] {
            EXPECT_EQ(QApplication::focusWidget(), at(row, column)());
            EXPECT_EQ(Connectors(), (std::vector<int>{fcAnd, fcEnd}));
            EXPECT_EQ(events.FilterCommand, 0);
            EXPECT_TRUE(events.SearchCommands.empty());
            EXPECT_TRUE(window->PassedKeys.empty());
        };
    };
    // A negative item stands for the last one. The popup opens first because opening puts the list
    // on the combo's own item, which would undo a selection made earlier.
    const auto openList = [combo](int row, TColumn column, int item) -> TCheck {
        return [combo, row, column, item] {
            QComboBox* c = combo(row, column);
            c->showPopup();
            c->view()->setCurrentIndex(c->model()->index(item < 0 ? c->count() - 1 : item, 0));
        };
    };
    // While the list is open the keys go to its view, so this is the target and not the combo.
    const auto listOf = [combo](int row, TColumn column) {
        return [combo, row, column] { return static_cast<QWidget*>(combo(row, column)->view()); };
    };

    std::vector<TKeyCase> cases = {
        {"Right: field to operator", F, at(0, TColumn::Field), Qt::Key_Right, none, {}, focusOn(0, TColumn::Operator)},
        {"Right: operator to value", F, at(0, TColumn::Operator), Qt::Key_Right, none, {}, focusOn(0, TColumn::Value)},
        {"Right: value at its end to connector", F, at(0, TColumn::Value), Qt::Key_Right, none, caret(0, 2),
         focusOn(0, TColumn::Connector)},
        {"Right: value inside stays", F, at(0, TColumn::Value), Qt::Key_Right, none, caret(0, 1),
         focusOn(0, TColumn::Value)},
        {"Ctrl+Right: value inside to connector", F, at(0, TColumn::Value), Qt::Key_Right, ctrl, caret(0, 1),
         focusOn(0, TColumn::Connector)},
        {"Right: connector to the next row's field", F, at(0, TColumn::Connector), Qt::Key_Right, none, {},
         focusOn(1, TColumn::Field)},
        {"Right: the last connector stays", F, at(1, TColumn::Connector), Qt::Key_Right, none, {},
         focusOn(1, TColumn::Connector)},
        {"Left: connector to value", F, at(1, TColumn::Connector), Qt::Key_Left, none, {}, focusOn(1, TColumn::Value)},
        {"Left: value at its start to operator", F, at(1, TColumn::Value), Qt::Key_Left, none, caret(1, 0),
         focusOn(1, TColumn::Operator)},
        {"Left: value inside stays", F, at(1, TColumn::Value), Qt::Key_Left, none, caret(1, 2),
         focusOn(1, TColumn::Value)},
        {"Ctrl+Left: value inside to operator", F, at(1, TColumn::Value), Qt::Key_Left, ctrl, caret(1, 2),
         focusOn(1, TColumn::Operator)},
        {"Left: operator to field", F, at(1, TColumn::Operator), Qt::Key_Left, none, {}, focusOn(1, TColumn::Field)},
        {"Left: field to the previous row's connector", F, at(1, TColumn::Field), Qt::Key_Left, none, {},
         focusOn(0, TColumn::Connector)},
        {"Left: the first field stays", F, at(0, TColumn::Field), Qt::Key_Left, none, {}, focusOn(0, TColumn::Field)},
        {"Enter: field to operator", F, at(0, TColumn::Field), Qt::Key_Return, none, {}, focusOn(0, TColumn::Operator)},
        {"Enter: operator to value", F, at(0, TColumn::Operator), Qt::Key_Enter, none, {}, focusOn(0, TColumn::Value)},
        {"Enter: value to connector", F, at(0, TColumn::Value), Qt::Key_Return, none, caret(0, 1),
         focusOn(0, TColumn::Connector)},
        {"search Right: field to value", S, at(0, TColumn::Field), Qt::Key_Right, none, {}, focusOn(0, TColumn::Value)},
        {"search Enter: field to value", S, at(0, TColumn::Field), Qt::Key_Return, none, {}, focusOn(0, TColumn::Value)},
        {"search Left: value to field", S, at(0, TColumn::Value), Qt::Key_Left, none, caret(0, 0),
         focusOn(0, TColumn::Field)},
        {"Ctrl+Up: first row stays", F, at(0, TColumn::Value), Qt::Key_Up, ctrl, {}, focusOn(0, TColumn::Value)},
        {"Ctrl+Down: last row stays", F, at(1, TColumn::Connector), Qt::Key_Down, ctrl, {},
         focusOn(1, TColumn::Connector)},

        {"Up opens the closed list and keeps the item", F, at(0, TColumn::Field), Qt::Key_Up, none, {},
         [this, combo] {
             EXPECT_TRUE(combo(0, TColumn::Field)->view()->isVisible());
             // The arrow only opened the list; moving the item as well would have changed the
             // field without a choice by the user.
             EXPECT_EQ(grid->Row(0).FieldName, QStringLiteral("Cislo"));
         }},
        {"Down opens the closed list and keeps the item", F, at(0, TColumn::Connector), Qt::Key_Down, none, {},
         [this, combo] {
             EXPECT_TRUE(combo(0, TColumn::Connector)->view()->isVisible());
             EXPECT_EQ(grid->Row(0).Connector(), fcAnd);
         }},
        {"Up on the first item of an open list jumps to the last", F, listOf(0, TColumn::Operator), Qt::Key_Up, none,
         openList(0, TColumn::Operator, 0),
         [combo] { EXPECT_EQ(combo(0, TColumn::Operator)->view()->currentIndex().row(), 5); }},
        {"Down on the last item of an open list jumps to the first", F, listOf(1, TColumn::Field), Qt::Key_Down, none,
         openList(1, TColumn::Field, -1),
         [combo] { EXPECT_EQ(combo(1, TColumn::Field)->view()->currentIndex().row(), 0); }},
        {"elsewhere an open list moves as usual", F, listOf(0, TColumn::Connector), Qt::Key_Up, none,
         openList(0, TColumn::Connector, 2),
         [combo] { EXPECT_EQ(combo(0, TColumn::Connector)->view()->currentIndex().row(), 1); }},
        {"End is the connector combo's own", F, at(0, TColumn::Connector), Qt::Key_End, none, {},
         [this] { EXPECT_EQ(grid->Row(0).Connector(), fcUnused); }},
        {"Esc in a value edit is consumed", F, at(0, TColumn::Value), Qt::Key_Escape, none, {},
         focusOn(0, TColumn::Value)},
        {"Esc on a connector in filter mode reaches the dialog", F, at(0, TColumn::Connector), Qt::Key_Escape, none, {},
         [this] { EXPECT_EQ(window->PassedKeys, std::vector<int>({Qt::Key_Escape})); }},
        {"Esc on a connector in search mode ends the search with false", S, at(1, TColumn::Connector),
         Qt::Key_Escape, none, {},
         [this] {
             // The single false also shows that Esc wasn't reported as a confirmed search.
             EXPECT_EQ(events.SearchCommands, std::vector<bool>({false}));
             EXPECT_TRUE(window->PassedKeys.empty());
         }},
        {"search Enter in a value edit acts as Enter on its connector", S, at(1, TColumn::Value), Qt::Key_Return,
         none, {},
         [this] {
             EXPECT_EQ(events.SearchCommands, std::vector<bool>({true}));
             EXPECT_GE(events.SearchChanged, 1);
             // The value edit had the focus, so the grid moved it to the connector and confirmed
             // from there with the same key.
             EXPECT_EQ(QApplication::focusWidget(), grid->Row(1).ConnectorCombo);
             EXPECT_TRUE(window->PassedKeys.empty());
         }},
        {"search Enter on \".\" deletes the rows after it", S, at(0, TColumn::Connector), Qt::Key_Return, none,
         [this] { SetConnector(0, fcEnd); },
         [this] {
             EXPECT_EQ(grid->RowCount(), 1);
             EXPECT_EQ(events.SearchCommands, std::vector<bool>({true}));
         }},
        {"Enter on a connector with HideUnused deleting its own row", F, at(2, TColumn::Connector), Qt::Key_Return,
         none,
         [this] {
             grid->SetHideUnused(true);
             // Row 1 ended the chain. With "and" the chain runs on into the new row 2, whose empty
             // value makes it drop out on Enter.
             SetConnector(1, fcAnd);
             grid->AddRow();
             Type(2, "");
         },
         [this] {
             EXPECT_EQ(grid->RowCount(), 2);
             EXPECT_EQ(events.LastCommandText, QStringLiteral("(Cislo=12)and(Nazev='ab')"));
             // Row 2 held the key's target and is gone. The end has moved back to row 1, as a
             // chain can't finish with "and".
             EXPECT_EQ(Connectors(), (std::vector<int>{fcAnd, fcEnd}));
         }},
    };
    // Ctrl with an arrow changes the row and keeps the column, which is checked in both directions
    // for the four columns.
    for (TColumn column : {TColumn::Field, TColumn::Operator, TColumn::Value, TColumn::Connector}) {
        const std::string name = std::to_string(int(column));
        cases.push_back({"Ctrl+Down in column " + name, F, at(0, column), Qt::Key_Down, ctrl, {}, focusOn(1, column)});
        cases.push_back({"Ctrl+Up in column " + name, F, at(1, column), Qt::Key_Up, ctrl, {}, focusOn(0, column)});
    }
    for (int key : {int(Qt::Key_A), int(Qt::Key_Period), int(Qt::Key_Bar), int(Qt::Key_Space), int(Qt::Key_PageDown)})
        cases.push_back({"a key of no meaning in the connector combo changes nothing: " + std::to_string(key), F,
                         at(0, TColumn::Connector), key, none, {}, focusOn(0, TColumn::Connector)});

    grid->SetFieldNames(AllFields());
    ShowActive();
    // The starting point of the cases: two rows, Cislo=12 and Nazev='ab'. LoadFilter only reads
    // it, so one object serves for the whole loop.
    TFFilter start(Items());
    start.Add("Cislo", 0, "12", false, fcAnd);
    start.Add("Nazev", 0, "ab", true, fcEnd);
    for (const TKeyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Undoes what the previous case may have left behind. The grid is back in filter mode
        // before loading, so a search case always starts by converting the same two rows.
        grid->SetHideUnused(false);
        grid->SetFunctionMode(TFunctionMode::fmFilter);
        grid->LoadFilter(&start);
        grid->SetFunctionMode(c.Mode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.Prepare)
            c.Prepare();
        QWidget* target = c.Target();
        // The view of an open list belongs to its popup and gets the key directly; moving the
        // focus by hand is for the controls of the grid.
        if (!target->inherits("QAbstractItemView")) {
            target->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), target);
        }
        // The key may delete the target's own row. The guarded pointer turns null when the widget
        // is destroyed, so the check after the key can't touch a dead one.
        QPointer<QWidget> alive = target;
        // Loading, the mode change and the preparation fire events as well; the reset comes last
        // so that only the key's effects are counted.
        events = {};
        window->PassedKeys.clear();
        QTest::keyClick(target, Qt::Key(c.Key), c.Modifiers);
        c.Check();
        // A list left open would go on taking the input meant for the next case.
        for (int i = 0; i < grid->RowCount(); ++i)
            for (TColumn column : {TColumn::Field, TColumn::Operator, TColumn::Connector})
                combo(i, column)->hidePopup();
        if (alive && !alive->isVisible())   // a deleted row's controls go with the next turn of the loop
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FilterGrid, DoubleClickOnAnItemOfTheConnectorListActsAsEnter)
{
    grid->SetFieldNames(AllFields());
    ShowActive();
    Type(0, "3");
    QComboBox* connector = grid->Row(0).ConnectorCombo;
    connector->showPopup();
    QAbstractItemView* view = connector->view();
    ASSERT_TRUE(view->isVisible());
    // visualRect is in coordinates of the viewport, so the double click goes to the viewport and
    // not to the view itself.
    const QRect item = view->visualRect(connector->model()->index(fcEndNot, 0));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(connector->currentIndex(), fcEndNot);
    EXPECT_EQ(events.FilterCommand, 1);
    // The double click both chose the negated end and confirmed it, which otherwise takes a choice
    // and an Enter.
    EXPECT_EQ(events.LastCommandText, QStringLiteral("not (Cislo=3)"));
}

// --- round trips -----------------------------------------------------------------------------

TEST_F(FilterGrid, LoadingACreatedFilterGivesRowsThatCreateAnEqualFilter)
{
    grid->SetFieldNames(AllFields());
    TFFilter source(Items());
    // The nodes differ in operator, quoting and connector, so a property lost in the rows would
    // show up in the comparison below.
    source.Add("Nazev", 1, "Hrad", true, fcAnd);
    source.Add("Castka", 4, "50.5", false, fcOr);
    source.Add("Datum", 5, "1.2.2020", true, fcAnd);
    source.Add("Kod", 0, "K3", true, fcEndNot);
    ASSERT_TRUE(grid->LoadFilter(&source));
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->height(), 4 * 22 + 3);
    EXPECT_EQ(grid->Row(1).ValueEdit->y(), 22 + 1);
    // Built from the controls alone; node by node it must match the source, including quoting,
    // which follows from the kind of field.
    const auto copy = grid->CreateFilter();
    ASSERT_EQ(copy->Count(), source.Count());
    for (int i = 0; i < source.Count(); ++i) {
        SCOPED_TRACE(i);
        const TFFilterNode &a = source.Item(i), &b = copy->Item(i);
        EXPECT_EQ(b.FieldName, a.FieldName);
        EXPECT_EQ(b.Operator, a.Operator);
        EXPECT_EQ(b.Value, a.Value);
        EXPECT_EQ(b.Quoted, a.Quoted);
        EXPECT_EQ(b.Connector, a.Connector);
    }
    EXPECT_EQ(copy->GetConditionText(),
              QStringLiteral("not ((Nazev>= 'Hrad')and(Castka<50.5)or(Datum<>'1.2.2020')and(Kod='K3'))"));
}

TEST_F(FilterGrid, ConditionsBuiltInTheGridSelectTheExpectedRows)
{
    grid->SetFieldNames(AllFields());
    ShowActive();
    // A text prefix, an amount and a date, joined by "and" as the user types them.
    ChooseField(0, "Nazev");
    // The star makes it a comparison by prefix, matching the startsWith() in the expected set.
    Type(0, QStringLiteral("Čaj*"));
    SetConnector(0, fcAnd);
    Enter(grid->Row(0).ConnectorCombo);
    ChooseField(1, "Castka");
    Choose(grid->Row(1).OperatorCombo, 1);   // ">= "
    // The decimal comma stays in the text as typed, and the dataset reads it as 10.5.
    Type(1, "10,5");
    SetConnector(1, fcAnd);
    Enter(grid->Row(1).ConnectorCombo);
    ASSERT_EQ(grid->Row(2).FieldName, QStringLiteral("Datum"));
    Choose(grid->Row(2).OperatorCombo, 4);   // "<"
    Type(2, "1.7.2020");
    // In a value edit Enter just moves on to the connector; the next Enter, on the connector,
    // sends the command.
    Enter(grid->Row(2).ValueEdit);
    Enter(grid->Row(2).ConnectorCombo);
    ASSERT_EQ(events.FilterCommand, 1);
    EXPECT_EQ(events.LastCommandText, QStringLiteral("(Nazev='Čaj*')and(Castka>= 10,5)and(Datum<'1.7.2020')"));

    // Worked out from the generated values without the filter, so an error in the grid or in the
    // parser can't hide in both sets. Indexes 1, 3 and 4 are Nazev, Castka and Datum.
    std::set<int> expected;
    for (int n = 1; n <= kItemsCount; ++n) {
        const QVariantList v = TDataControlsData::ItemValues(n);
        if (v[1].toString().startsWith(QStringLiteral("Čaj")) && v[3].toDouble() >= 10.5
            && v[4].toDate() < QDate(2020, 7, 1))
            expected.insert(n);
    }
    // Guards against two empty or tiny sets being equal by chance.
    ASSERT_GT(expected.size(), 10u);
    EXPECT_EQ(Selected(events.LastCommandText), expected);
}

TEST_F(FilterGrid, TheOfferedValueOfEachKindReadsBackAsTheCurrentRecord)
{
    grid->SetFieldNames(AllFields());
    Items().First();
    Items().MoveBy(1233);   // record 1234: Castka 56.58
    for (const QString name : {"Nazev", "Castka", "Datum", "Cislo", "Plati"}) {
        SCOPED_TRACE(name.toStdString());
        // Choosing the field fills in the value of the current record, so the condition is made
        // from record 1234 without any typing.
        ChooseField(0, name);
        Enter(grid->Row(0).ConnectorCombo);
        ASSERT_EQ(events.LastCommandNodes, 1);
        const std::set<int> rows = Selected(events.LastCommandText);
        // Other records can share the value, such as one of two for Plati, so 1234 has to be among
        // the rows but needn't be the only one.
        EXPECT_TRUE(rows.count(1234)) << events.LastCommandText.toStdString();
        // Selected() walked through the dataset; without going back, the next field would offer
        // the value of another record.
        Items().First();
        Items().MoveBy(1233);
    }
}

// --- the events pass ownership ----------------------------------------------------------------

TEST_F(FilterGrid, AListenerThatKeepsTheFilterOwnsItOtherwiseTheGridFreesIt)
{
    grid->SetFieldNames(AllFields());
    const int before = TFFilter::LiveCount();
    std::vector<std::unique_ptr<TFFilter>> history;
    int seen = 0;
    grid->OnFilterChanged = [&](std::unique_ptr<TFFilter>&) {
        ++seen;
        // During the call the live filters are those kept so far and the one being passed.
        EXPECT_EQ(TFFilter::LiveCount(), before + int(history.size()) + 1) << "alive during the call";
    };
    // Moving out of the reference leaves the grid with an empty pointer, so it has nothing to free
    // and the listener is the owner.
    grid->OnFilterCommand = [&](std::unique_ptr<TFFilter>& f) { history.push_back(std::move(f)); };
    Type(0, "12");
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(TFFilter::LiveCount(), before) << "not kept: freed by the grid";
    // Two commands in a row without a change still make two separate filters, as the count of two
    // below shows.
    grid->FilterCommand();
    grid->FilterCommand();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(TFFilter::LiveCount(), before + 2) << "kept: owned by the listener";
    EXPECT_EQ(history[1]->GetConditionText(), QStringLiteral("Cislo=12"));
    history.clear();
    EXPECT_EQ(TFFilter::LiveCount(), before);

    grid->SetFunctionMode(TFunctionMode::fmSearch);
    grid->OnSearchChanged = [&](std::unique_ptr<TFFilter>& f) { history.push_back(std::move(f)); };
    // The search command passes a filter through OnSearchChanged too, and the listener keeps it:
    // one more is alive.
    grid->SearchCommand(true);
    EXPECT_EQ(TFFilter::LiveCount(), before + 1);
    history.clear();
    // This listener doesn't take the filter, so the count returns to its start after the call, as
    // in filter mode.
    grid->OnSearchChanged = [&](std::unique_ptr<TFFilter>&) {};
    grid->SearchChanged();
    EXPECT_EQ(TFFilter::LiveCount(), before);
}
