// The data grid over the table cursor, offscreen: what it reads, which row it
// shows as current, new records, painting and the mouse.
#include "lib/support/GridFormFixture.h"
#include "lib/table/ui/GridCells.h"
#include "lib/utils/UtilsErrors.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <thread>
#include <condition_variable>
#include <mutex>

using namespace orbela;
using namespace orbela::lib;

namespace {

// Base of the grid tests below, which name records by Cislo. The generated numbers run from 1
// without gaps, so in key order record 104 is also the 104th.
class DataGrid : public lib::test::GridFormFixture {
protected:
    int Cislo(db::TDataSet& ds) { return int(ds.FieldByName("Cislo").AsInteger()); }
};

// --- what the grid reads -------------------------------------------------------------------

class DataGridCost : public DataGrid {
protected:
    void SetUp() override
    {
        DataGrid::SetUp();
        // With this many records a read of the whole table costs far more than kBound, so a step
        // that stays below it has read only a small part.
        Generate(100000);
    }
    // VM steps of everything run, and a check that no step passed over the table.
    template <class F>
    quint64 StepsOf(F f)
    {
        // The difference of two readings covers f and the events it posted; without processEvents,
        // reads that the grid puts off until later would escape the count.
        const quint64 before = session->VmStepsRun();
        f();
        QCoreApplication::processEvents();
        return session->VmStepsRun() - before;
    }
    // A pass over 100,000 records takes well over this.
    static constexpr quint64 kBound = 20000;
};

TEST_F(DataGridCost, ScreensAndPostReadOnlyTheRowsAroundTheCurrentRecord)
{
    TFTable& t = NewItems();
    MakeForm(t);
    EXPECT_LT(StepsOf([&] { t.Open(); }), kBound) << "first screen";
    const int screen = Model().Capacity();
    ASSERT_GE(screen, 5);
    EXPECT_EQ(Model().rowCount(), screen);
    EXPECT_EQ(WindowNumbers().front(), 1);
    EXPECT_TRUE(ShowsCurrentRecord(t));
    EXPECT_EQ(HighlightedRow(), 0);

    EXPECT_LT(StepsOf([&] { t.Last(); }), kBound) << "last screen";
    EXPECT_EQ(WindowNumbers().back(), 100000);
    // At the end of the table the last record stands in the bottom row, so the window is full
    // rather than showing one record and empty space.
    EXPECT_EQ(HighlightedRow(), screen - 1);
    EXPECT_TRUE(ShowsCurrentRecord(t));

    EXPECT_LT(StepsOf([&] { ASSERT_TRUE(t.Locate("Cislo", 60000)); }), kBound) << "a screen at row 60,000";
    EXPECT_TRUE(ShowsCurrentRecord(t));
    EXPECT_EQ(Cislo(t), 60000);
    // Either the neighbour 59999 is in the window or the current record is its top row and has
    // nothing above it.
    EXPECT_TRUE(WindowNumbers().contains(60000 - 1) || HighlightedRow() == 0);

    EXPECT_LT(StepsOf([&] { t.MoveBy(screen); }), kBound) << "a page down";
    EXPECT_LT(StepsOf([&] { t.MoveBy(-3); }), kBound) << "rows up";
    EXPECT_TRUE(ShowsCurrentRecord(t));

    const int row = HighlightedRow();
    EXPECT_LT(StepsOf([&] {
                  t.Edit();
                  t.FieldByName("Nazev").SetAsString("Změněno");
                  t.Post();
              }),
              kBound)
        << "the screen after a post";
    EXPECT_EQ(HighlightedRow(), row);
    EXPECT_TRUE(ShowsCurrentRecord(t));
    EXPECT_EQ(Model().index(row, 1).data().toString(), QStringLiteral("Změněno"));
    // A counted bar runs to the record count less one, here 99999; a maximum of at most 1000 shows
    // that the records were not counted.
    EXPECT_FALSE(grid->verticalScrollBar()->maximum() > 1000) << "no count was made for the scroll bar";
}

// --- the current row ------------------------------------------------------------------------

class DataGridFollows : public DataGrid {
protected:
    void SetUp() override
    {
        DataGrid::SetUp();
        Generate(300);
    }
};

TEST_F(DataGridFollows, TheHighlightedRowIsTheCurrentRecord)
{
    TFTable& t = Items();
    MakeForm(t);
    const int screen = Model().Capacity();
    // The moves build on one another: First gives 1, 3 further is 4, 100 further 104, 2 back 102.
    // A target of -1 marks a move whose end depends on the size of the window; for it the
    // agreement of grid and table is checked, with the click and the key looked at more closely
    // below.
    const struct {
        const char* what;
        std::function<void()> move;
        int cislo;
    } cases[] = {
        {"Last", [&] { t.Last(); }, 300},
        {"First", [&] { t.First(); }, 1},
        {"MoveBy 3", [&] { t.MoveBy(3); }, 4},
        {"MoveBy 100", [&] { t.MoveBy(100); }, 104},
        {"MoveBy -2", [&] { t.MoveBy(-2); }, 102},
        {"Locate", [&] { t.Locate("Cislo", 250); }, 250},
        {"click", [&] { ClickCell(2, 1); }, -1},
        {"scroll bar page down", [&] { grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); }, -1},
        {"key down", [&] { QTest::keyClick(grid, Qt::Key_Down); }, -1},
    };
    for (const auto& c : cases) {
        const int before = Cislo(t);
        const int rowBefore = HighlightedRow();
        c.move();
        QCoreApplication::processEvents();
        if (c.cislo > 0) {
            EXPECT_EQ(Cislo(t), c.cislo) << c.what;
        }
        EXPECT_TRUE(ShowsCurrentRecord(t)) << c.what;
        EXPECT_LE(Model().rowCount(), screen) << c.what;
        if (std::string(c.what) == "click") {
            // The clicked row becomes current where it stands; the window must not scroll under
            // the mouse.
            EXPECT_EQ(HighlightedRow(), 2);
            EXPECT_EQ(Cislo(t), Model().index(2, 0).data().toInt());
        }
        if (std::string(c.what) == "key down") {
            // Numbers have no gaps in this order, so one record down is the old number plus one.
            EXPECT_EQ(Cislo(t), before + 1) << "row " << rowBefore;
        }
    }
}

TEST_F(DataGridFollows, ARefusedMoveLeavesBothOnTheEditedRecord)
{
    TFTable& t = Items();
    t.ConfirmUsrPost = true;
    MakeForm(t);
    ui::TScriptedMessageService script;
    t.Edit();
    t.FieldByName("Nazev").SetAsString("Rozepsáno");
    const int row = HighlightedRow();
    // Leaving an edited record asks whether to save it, and No refuses the move; the answer has to
    // be queued before the click that asks.
    script.Expect(ui::IDNO, "Uložit záznam?");
    ClickCell(row + 3, 1);
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
    EXPECT_EQ(t.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Cislo(t), 1);
    EXPECT_EQ(HighlightedRow(), row);
    EXPECT_TRUE(ShowsCurrentRecord(t));
    EXPECT_EQ(t.FieldByName("Nazev").AsString(), QStringLiteral("Rozepsáno"));
    t.Cancel();
}

TEST_F(DataGridFollows, NewRecordsStandInPlace)
{
    TFTable& t = Items();
    MakeForm(t);
    ASSERT_TRUE(t.Locate("Cislo", 5));
    const int at = HighlightedRow();
    const QList<int> before = WindowNumbers();

    t.Insert();
    EXPECT_TRUE(Model().IsNewRow(at)) << "an inserted row stands before the record inserted at";
    EXPECT_EQ(HighlightedRow(), at);
    // The new row takes the place of record 5 and pushes it one row down.
    EXPECT_EQ(Model().index(at + 1, 0).data().toInt(), 5);
    t.Cancel();
    EXPECT_EQ(WindowNumbers(), before);
    EXPECT_TRUE(ShowsCurrentRecord(t));

    t.Append();
    const int last = Model().rowCount() - 1;
    EXPECT_TRUE(Model().IsNewRow(last)) << "an appended row stands at the end";
    EXPECT_EQ(HighlightedRow(), last);
    EXPECT_EQ(Model().index(last - 1, 0).data().toInt(), 300);
    t.Cancel();
    // Cancelling an append leaves the table on its last record, not on record 5 where it started.
    EXPECT_EQ(Cislo(t), 300);
    EXPECT_EQ(WindowNumbers().back(), 300);
    EXPECT_TRUE(ShowsCurrentRecord(t));

    // A posted record shows in its sorted place among its neighbours.
    ASSERT_TRUE(t.Locate("Cislo", 5));
    // Inserted at record 5 but numbered 100001, past the 300 others, the record moves to the end
    // when posted; the guard below allows for a window that starts with it.
    t.Insert();
    t.FieldByName("Cislo").SetAsInteger(100001);
    t.Post();
    EXPECT_TRUE(ShowsCurrentRecord(t));
    const int r = HighlightedRow();
    EXPECT_EQ(Model().index(r, 0).data().toInt(), 100001);
    if (r > 0) {
        EXPECT_EQ(Model().index(r - 1, 0).data().toInt(), 300);
    }
    EXPECT_FALSE(Model().IsNewRow(r));
}

TEST_F(DataGridFollows, NothingReachesTheModelWhileControlsAreDisabled)
{
    TFTable& t = Items();
    MakeForm(t);
    QSignalSpy resets(&Model(), &QAbstractItemModel::modelReset);
    const QList<int> shown = WindowNumbers();
    t.DisableControls();
    // From record 1 this leads to 121; the grid meanwhile goes on showing the rows it had.
    for (int i = 0; i < 120; ++i)
        t.Next();
    t.Edit();
    t.FieldByName("Nazev").SetAsString("Jinak");
    t.Post();
    grid->grab(); // paints what it holds
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(WindowNumbers(), shown);
    t.EnableControls();
    // 120 moves, an edit and a post are made up for by a single reset.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_TRUE(ShowsCurrentRecord(t));
    EXPECT_EQ(Cislo(t), 121);
}

// --- painting ---------------------------------------------------------------------------------

class DataGridPaint : public DataGrid {
protected:
    void SetUp() override
    {
        DataGrid::SetUp();
        Generate(60);
    }
    int RowOf(int cislo)
    {
        // Finds only records within the window and returns -1 for others, so a caller needs a form
        // tall enough for the records it names.
        for (int r = 0; r < Model().rowCount(); ++r)
            if (Model().index(r, 0).data().toInt() == cislo)
                return r;
        return -1;
    }
    QImage CellImage(const QImage& shot, int row, int col)
    {
        // visualRect counts from the viewport, the picture from the corner of the whole grid with
        // its headers, hence the shift.
        const QRect r = grid->visualRect(Model().index(row, col)).translated(grid->viewport()->pos());
        return shot.copy(r);
    }
    static bool HasInk(const QImage& img, const QColor& background)
    {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (QColor(img.pixel(x, y)) != background)
                    return true;
        return false;
    }
};

TEST_F(DataGridPaint, TheColourHookSeesEachPaintedRowsValuesAndBookmark)
{
    TFTable& t = Items();
    MakeForm(t);
    ASSERT_TRUE(t.Locate("Cislo", 10));
    struct Seen {
        int row, cislo;
        db::TBookmark bookmark;
        double twice, castka;
        QString code;
    };
    std::vector<Seen> seen;
    // The hook reads through the data set as if the painted row were current: plain, calculated
    // and looked-up fields and the bookmark all have to belong to that row while the table itself
    // stands on record 10.
    grid->OnCalcCellColor = [&](TFDBGrid& g, int, int dataRow, TCellPaintState& st) {
        db::TDataSet& ds = *g.DataSource()->DataSet();
        seen.push_back({dataRow, int(ds.FieldByName("Cislo").AsInteger()), ds.GetBookmark(),
                        ds.FieldByName("Dvojnasobek").AsFloat(), ds.FieldByName("Castka").AsFloat(),
                        ds.FieldByName("KodNazev").AsString()});
        EXPECT_EQ(st.DataRow, dataRow);
    };
    grid->grab();
    // The hook may run more than once for a row, so the number of calls has only a lower bound and
    // the set below counts distinct rows.
    ASSERT_GE(seen.size(), size_t(Model().rowCount()));
    QSet<int> rows;
    for (const Seen& s : seen) {
        rows.insert(s.row);
        EXPECT_EQ(s.cislo, Model().index(s.row, 0).data().toInt()) << "row " << s.row;
        EXPECT_EQ(db::TDataSet::BookmarkRid(s.bookmark), Model().RowRid(s.row)) << "row " << s.row;
        EXPECT_DOUBLE_EQ(s.twice, s.castka * 2) << "row " << s.row;
        // Codes repeat every five records: 7 has the name of code 2 and 10 that of code 0.
        EXPECT_EQ(s.code, CodeName(s.cislo % 5)) << "row " << s.row;
    }
    EXPECT_EQ(rows.size(), Model().rowCount());
    EXPECT_EQ(Cislo(t), 10) << "the current record is back after painting";
}

TEST_F(DataGridPaint, MarkedRowsNullBooleansAndMemoErrors)
{
    TFTable& t = Items();
    t.SetMarkColor(0x0000FF00); // green
    // Record 3 fails while its text is asked for during painting; the grid has to catch this and
    // draw a substitute.
    t.FieldByName("Pozn").OnGetText = [](db::TField& f, QString& text, bool) {
        if (f.DataSet().FieldByName("Cislo").AsInteger() == 3)
            throw db::EDBEngineError(db::kErrGeneral, "poškozená poznámka");
        text = f.AsString();
    };
    MakeForm(t, QSize(1600, 420));
    for (int cislo : {4, 6}) {
        ASSERT_TRUE(t.Locate("Cislo", cislo));
        t.MarkedRows().SetCurrentMarked(true);
    }
    // Back to the first record, so the highlight does not lie on one of the rows compared by
    // colour.
    t.First();
    grid->setFocus();
    const QImage shot = grid->grab().toImage();
    const int nazev = ColumnOf("Nazev");
    // The pixel near the right edge lies beyond the end of the name, so it shows the background:
    // green for 4 and 6, the palette's base colour for 5.
    auto edgePixel = [&](int cislo) {
        const QRect r = grid->visualRect(Model().index(RowOf(cislo), nazev)).translated(grid->viewport()->pos());
        return QColor(shot.pixel(r.right() - 2, r.center().y()));
    };
    EXPECT_EQ(edgePixel(4), QColor(0, 255, 0));
    EXPECT_EQ(edgePixel(6), QColor(0, 255, 0));
    EXPECT_EQ(edgePixel(5), grid->palette().base().color());

    // Plati: null on every seventh record, true on the even ones.
    const int plati = ColumnOf("Plati");
    // 7 is null, 9 false as an odd number and 8 true, so the first two cells must look the same
    // and the third must not.
    const QImage nullGlyph = CellImage(shot, RowOf(7), plati);
    EXPECT_EQ(nullGlyph, CellImage(shot, RowOf(9), plati)) << "a null Boolean is unchecked";
    EXPECT_NE(nullGlyph, CellImage(shot, RowOf(8), plati)) << "a true one is checked";
    EXPECT_TRUE(HasInk(nullGlyph, grid->palette().base().color()));

    // The memo that cannot be read shows "(Memo)+".
    const int pozn = ColumnOf("Pozn");
    const QRect cell = grid->visualRect(Model().index(RowOf(3), pozn));
    // The expected cell is painted with the grid's own font and colours and in the picture's
    // format, since the images are compared pixel for pixel; the text starts 2 pixels in from the
    // left and top.
    QImage expected(cell.size(), shot.format());
    expected.fill(grid->palette().base().color());
    {
        QPainter p(&expected);
        p.setFont(grid->font());
        p.setPen(grid->palette().text().color());
        p.drawText(QRect(QPoint(0, 0), cell.size()).adjusted(2, 2, 0, 0), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap),
                   QStringLiteral("(Memo)+"));
    }
    EXPECT_EQ(CellImage(shot, RowOf(3), pozn), expected);

    t.FieldByName("Pozn").OnGetText = nullptr;
}

// --- the mouse ------------------------------------------------------------------------------------

class DataGridMouse : public DataGridPaint {};

TEST_F(DataGridMouse, TitleClicksSortAndABorderDragDoesNot)
{
    TFTable& t = Items();
    MakeForm(t);
    const int nazev = ColumnOf("Nazev"), castka = ColumnOf("Castka");
    // The clicks run on from one another. Plain clicks on Nazev go through two orders by that
    // column, then back to Cislo, and the fourth starts again; a Shift click adds Castka as a
    // second key and another takes it away.
    const struct {
        int col;
        Qt::KeyboardModifiers mods;
        const char* indexName;
        QStringList keys;
    } cases[] = {
        {nazev, {}, "Nazvy", {"Nazev"}},
        {nazev, {}, "PracIndex", {"Nazev"}},
        {nazev, {}, "", {"Cislo"}},
        {nazev, {}, "Nazvy", {"Nazev"}},
        {castka, Qt::ShiftModifier, "PracIndex", {"Nazev", "Castka"}},
        {castka, Qt::ShiftModifier, "PracIndex", {"Nazev"}},
    };
    for (const auto& c : cases) {
        ClickTitle(c.col, c.mods);
        EXPECT_EQ(t.IndexName(), QString(c.indexName)) << c.indexName;
        QStringList keys;
        for (int i = 0; i < info->SortKeyCount(); ++i)
            keys << info->Items()[size_t(i)].FieldName;
        EXPECT_EQ(keys, c.keys) << c.indexName;
        EXPECT_TRUE(ShowsCurrentRecord(t));
    }
    // A drag of a column's border changes its width, not the order.
    QHeaderView* h = grid->horizontalHeader();
    const int width = h->sectionSize(castka);
    const int border = h->sectionViewportPosition(castka) + width - 1;
    const int y = h->height() / 2;
    const QString order = t.IndexName();
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    // The move is built by hand so that it carries the left button as held; the header resizes
    // only while it is.
    QMouseEvent move(QEvent::MouseMove, QPointF(border + 30, y), h->viewport()->mapToGlobal(QPointF(border + 30, y)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(h->viewport(), &move);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(border + 30, y));
    EXPECT_GT(h->sectionSize(castka), width);
    EXPECT_EQ(t.IndexName(), order);
}

TEST_F(DataGridMouse, TheIndicatorMarksAndTheCornerClicks)
{
    TFTable& t = Items();
    MakeForm(t);
    // Bookmarks are matched with rows by record id and read back as numbers, in the order the
    // table keeps them; a mark outside the window would be left out.
    auto marked = [&] {
        QList<int> r;
        for (const db::TBookmark& b : t.MarkedRows().Bookmarks()) {
            for (int i = 0; i < Model().rowCount(); ++i)
                if (Model().RowRid(i) == db::TDataSet::BookmarkRid(b))
                    r << Model().index(i, 0).data().toInt();
        }
        return r;
    };
    // Each case goes on from the marks of the one before. Row 0 holds record 1, so row 5 is record
    // 6. The last but one leaves record 4 current and marked, which is why Shift on row 5 marks 4,
    // 5 and 6.
    const struct {
        int row;
        Qt::KeyboardModifiers mods;
        QList<int> marks;
    } cases[] = {
        {2, {}, {3}},                       // a plain click marks the clicked record only
        {4, {}, {5}},
        {4, {}, {}},                        // ... and unmarks it when it was the only one
        {1, Qt::ControlModifier, {2}},      // Ctrl toggles
        {3, Qt::ControlModifier, {2, 4}},
        {3, Qt::ControlModifier, {2}},
        {3, Qt::ControlModifier, {2, 4}},
        {5, Qt::ShiftModifier, {2, 4, 5, 6}}, // Shift: the range from the record before the click takes its state
    };
    for (const auto& c : cases) {
        ClickIndicator(c.row, c.mods);
        EXPECT_EQ(HighlightedRow(), c.row);
        EXPECT_EQ(Cislo(t), c.row + 1);
        EXPECT_EQ(marked(), c.marks) << "row " << c.row;
        EXPECT_FALSE(grid->MouseMarking()) << "released";
    }

    std::vector<std::pair<Qt::MouseButton, Qt::KeyboardModifiers>> clicks;
    grid->OnUpperLeftClick = [&](Qt::MouseButton b, Qt::KeyboardModifiers m) { clicks.emplace_back(b, m); };
    ASSERT_NE(Corner(), nullptr);
    QTest::mouseClick(Corner(), Qt::LeftButton, {}, Corner()->rect().center());
    QTest::mouseClick(Corner(), Qt::RightButton, Qt::ShiftModifier, Corner()->rect().center());
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(Qt::LeftButton, Qt::KeyboardModifiers()));
    EXPECT_EQ(clicks[1], std::make_pair(Qt::RightButton, Qt::KeyboardModifiers(Qt::ShiftModifier)));
    // A table view's corner button selects all cells by default; here the click goes to the
    // handler instead.
    EXPECT_LE(grid->selectionModel()->selectedIndexes().size(), 1) << "no select-all";
}

// --- layout --------------------------------------------------------------------------------------

TEST(DataGridLayout, TitleMarkersShareTheWidthWithTheText)
{
    // The order marker takes 12 pixels and the tab marker 9, and one is shown only if the text
    // keeps at least 26: 37 - 12 is 25, too little, and 38 - 12 is 26. At 40 there is no room for
    // both, and the tab marker goes first, leaving 31.
    const struct {
        int width;
        bool order, tab;
        TTitleLayout expected;
    } cases[] = {
        {30, true, true, {30, false, false}},  // neither marker
        {40, true, true, {31, false, true}},   // the tab marker only
        {60, true, true, {39, true, true}},
        {37, true, false, {25 + 12, false, false}},
        {38, true, false, {26, true, false}},
        {34, false, true, {25 + 9, false, false}},
    };
    for (const auto& c : cases) {
        const TTitleLayout l = LayoutTitle(c.width, c.order, c.tab);
        EXPECT_EQ(l.TextWidth, c.expected.TextWidth) << c.width;
        EXPECT_EQ(l.ShowOrder, c.expected.ShowOrder) << c.width;
        EXPECT_EQ(l.ShowTab, c.expected.ShowTab) << c.width;
    }
}

TEST(DataGridLayout, TitleRowHeightAndPictures)
{
    // 13-pixel lines; a caption wraps at 6 pixels a character.
    const TTextMeasure measure = [](const QString& text, int width, bool wrap) {
        // At least one character a line, since a width below 6 would otherwise divide by zero.
        const int perLine = std::max(1, width / 6);
        return wrap ? 13 * int((text.size() + perLine - 1) / perLine) : 13;
    };
    // With 21 pixels for both markers, 59 of the 80 are left for the second title, 9 characters a
    // line, so its 13 characters take two lines: 26 pixels and 4 more make 30. One line makes 13 +
    // 4 = 17.
    const std::vector<TTitleColumn> wrapping = {{"Krátký", 100, false, false}, {"Dlouhý nadpis", 80, true, true}};
    const std::vector<TTitleColumn> oneLine = {{"Krátký", 100, false, false}};
    EXPECT_EQ(TitleRowHeight(wrapping, true, true, measure), 30);
    EXPECT_EQ(TitleRowHeight(wrapping, false, true, measure), 17);
    EXPECT_EQ(TitleRowHeight(oneLine, true, true, measure), 17);

    // A picture is scaled to fit and centred: 50 by 50 in a cell 100 wide and 20 high becomes 20
    // by 20 at (100 - 20) / 2 = 40. One without a width gives a rectangle of no height at the
    // middle of the cell.
    const struct {
        QRect cell;
        QSize picture;
        QRect expected;
    } pictures[] = {
        {QRect(0, 0, 100, 20), QSize(50, 50), QRect(40, 0, 20, 20)},
        {QRect(10, 10, 20, 100), QSize(50, 50), QRect(10, 50, 20, 20)},
        {QRect(0, 0, 100, 20), QSize(0, 50), QRect(0, 10, 100, 0)},
    };
    for (const auto& p : pictures)
        EXPECT_EQ(AdjustPicture(p.cell, p.picture), p.expected) << p.picture.width();

    // The glyph is 11 pixels wide with 5 at the side; centred, (60 - 11) / 2 is 24.5, cut to 24.
    EXPECT_EQ(CheckGlyphLeft(Qt::AlignLeft, 60), 5);
    EXPECT_EQ(CheckGlyphLeft(Qt::AlignRight, 60), 60 - 11 - 5);
    EXPECT_EQ(CheckGlyphLeft(Qt::AlignHCenter, 60), 24);
}

// A column without a width of its own shows its title whole beside the sort
// marker, and a short code in capitals whole ("Firma" over "NOVAK" was cut).
TEST_F(DataGridPaint, ADefaultWidthShowsTheTitleAndACodeInCapitalsWhole)
{
    TFTable& t = Items();
    t.FieldByName("Kod").SetDisplayLabel("Firma");
    MakeForm(t);
    const QFontMetrics cells(grid->font()), titles(grid->horizontalHeader()->font());
    for (int col = 0; col < grid->ColumnCount(); ++col) {
        // The width allows for the sort marker even in a column that is not sorted, so the title
        // is not cut once sorting starts.
        const int width = grid->DefaultColumnWidth(col);
        EXPECT_GE(width, titles.horizontalAdvance(grid->ColumnTitle(col)) + kOrderMarkerWidth + 4)
            << grid->ColumnTitle(col).toStdString();
    }
    EXPECT_GE(grid->DefaultColumnWidth(ColumnOf("Kod")), cells.horizontalAdvance("NOVAKOVA01") + 4);
    // A column whose field the dataset does not have keeps its title whole
    // too, so the titles stay one line high.
    const int oneLine = grid->TitleHeight();
    std::vector<TColumn> columns = grid->Columns();
    TColumn none;
    // No field of this name is in the data set, so the title has to come from the column itself,
    // and its length would force a second line if the width were too small.
    none.FieldName = "ZbyvaZaplatitVeVlastniMene";
    columns.push_back(none);
    grid->SetColumns(columns);
    const int col = grid->ColumnCount() - 1;
    EXPECT_GE(grid->DefaultColumnWidth(col), titles.horizontalAdvance(grid->ColumnTitle(col)) + kOrderMarkerWidth + 4);
    grid->UpdateTitleHeight();
    EXPECT_EQ(grid->TitleHeight(), oneLine);

    // Measured widths follow a larger font of the cells or of the titles,
    // and a label changed meanwhile.
    const int kod = ColumnOf("Kod");
    QFont larger = grid->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    // The two fonts are changed one after the other, so a width kept from the old font shows up
    // for the cells and then for the titles.
    grid->setFont(larger);
    EXPECT_GE(grid->DefaultColumnWidth(kod), QFontMetrics(larger).horizontalAdvance("NOVAKOVA01") + 4);
    grid->horizontalHeader()->setFont(larger);
    t.FieldByName("Kod").SetDisplayLabel("Odběratel s dlouhým názvem");
    EXPECT_GE(grid->DefaultColumnWidth(kod),
              QFontMetrics(larger).horizontalAdvance(grid->ColumnTitle(kod)) + kOrderMarkerWidth + 4);
}

// A grid not shown lays its title row out once, when it is shown, with all
// that changed meanwhile (a window being built changes its columns many
// times); its height asked meanwhile is laid out at once.
TEST_F(DataGridPaint, AHiddenGridLaysItsTitlesOutOnceWhenShown)
{
    TFTable& t = Items();
    MakeForm(t);
    const int oneLine = grid->TitleHeight();
    EXPECT_EQ(grid->horizontalHeader()->height(), oneLine);
    form->hide();
    // Layouts are counted from here; the changes that follow must not add one until the form is
    // shown.
    const int layouts = grid->TitleLayouts();
    std::vector<TColumn> columns = grid->Columns();
    columns[0].Title = "Velmi dlouhý nadpis prvního sloupce";
    columns[0].Width = 40;
    grid->SetColumns(columns);
    grid->ApplyColumnWidths();
    grid->UpdateTitleHeight();
    grid->SetMultiLineHeader(false);
    grid->SetMultiLineHeader(true);
    EXPECT_EQ(grid->TitleLayouts(), layouts) << "nothing measured while hidden";
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(grid->TitleLayouts(), layouts + 1);
    const int wrapped = grid->TitleHeight();
    EXPECT_GT(wrapped, oneLine) << "the long title wraps in its narrow column";
    EXPECT_EQ(grid->horizontalHeader()->height(), wrapped);

    form->hide();
    columns[0].Title.clear();
    columns[0].Width = -1;
    grid->SetColumns(columns);
    EXPECT_EQ(grid->TitleHeight(), oneLine) << "asked while hidden";
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(grid->horizontalHeader()->height(), oneLine);
}

// The program's grids share the measures of their texts: a second grid over
// the same fields and fonts measures nothing, and a label changed since is
// measured anew.
TEST_F(DataGridPaint, TextsAreMeasuredOnceForAllGridsAndAnewWhenTheyChange)
{
    TFTable& t = Items();
    MakeForm(t);
    const int kod = ColumnOf("Kod");
    const int width = grid->columnWidth(kod);
    // The counter belongs to the class and not to one grid, so a difference shows what the second
    // grid measured.
    const int measured = TFDBGrid::TextMeasurements();
    auto* other = new TFDBGrid(form.get());
    other->SetDataSource(&source);
    other->ApplyColumnWidths();
    ASSERT_EQ(other->ColumnCount(), grid->ColumnCount());
    EXPECT_EQ(other->columnWidth(kod), width);
    EXPECT_EQ(TFDBGrid::TextMeasurements(), measured);

    t.FieldByName("Kod").SetDisplayLabel("Odběratel s dlouhým názvem firmy");
    other->ApplyColumnWidths();
    EXPECT_GT(TFDBGrid::TextMeasurements(), measured);
    EXPECT_GE(other->columnWidth(kod), QFontMetrics(other->horizontalHeader()->font())
                                               .horizontalAdvance("Odběratel s dlouhým názvem firmy") + 4);
}

TEST_F(DataGridPaint, GoToColumnTakesTheNextTabStop)
{
    TFTable& t = Items();
    MakeForm(t);
    const int nazev = ColumnOf("Nazev"), datum = ColumnOf("Datum");
    const struct {
        QStringList tabs;
        int start, go, expected;
    } cases[] = {
        {{}, 3, 0, 0},                       // every column is a tab stop
        {{}, 0, 4, 4},
        {{"Nazev", "Datum"}, 5, 0, nazev},   // the first tab stop from column 0
        {{"Nazev", "Datum"}, 0, nazev + 1, datum},
        {{"Nazev", "Datum"}, 1, datum + 1, datum}, // none after: the one before it when that is a tab stop
        {{"Nazev", "Datum"}, 1, datum + 2, 1},     // else the selected column stays
        {{"Nazev", "Datum"}, 2, datum, datum},
    };
    for (const auto& c : cases) {
        // Each column gets its flag, not only the chosen ones, so stops of the case before are
        // cleared; BatchApply then puts the whole set into force.
        for (const auto& item : info->Items())
            info->BatchSetTabelator(item.FieldName, c.tabs.contains(item.FieldName));
        info->BatchApply();
        grid->SetSelectedIndex(c.start);
        grid->GoToColumn(c.go);
        EXPECT_EQ(grid->SelectedIndex(), c.expected) << c.tabs.join(',').toStdString() << " go " << c.go;
        EXPECT_TRUE(ShowsCurrentRecord(t));
    }
}

TEST_F(DataGridPaint, AWorkerOwningTheConnectionMakesRepaintsTouchNoSQLite)
{
    TFTable& t = Items();
    MakeForm(t);
    ASSERT_TRUE(t.Locate("Cislo", 20));
    t.MarkedRows().SetCurrentMarked(true);
    // Sorting, a mark and one painting come first, so that what the repaint needs is already held
    // when the connection goes to the worker.
    info->TitleClick(&t.FieldByName("Misto"), false);
    grid->grab();

    std::mutex m;
    std::condition_variable cv;
    // 1 says that the worker owns the connection, 2 that it may give it back. The value is changed
    // and tested under m, so a wakeup sent before the wait starts is not missed.
    int phase = 0;
    // This thread has to let go first: the worker takes ownership itself, and the test takes it
    // back after the join.
    session->ReleaseOwnership();
    std::thread worker([&] {
        session->TakeOwnership();
        {
            std::lock_guard<std::mutex> lock(m);
            phase = 1;
        }
        cv.notify_all();
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return phase == 2; });
        session->ReleaseOwnership();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return phase == 1; });
    }
    // Counted between the two phases, while the worker owns the connection for certain; painting,
    // reading cells and updating the scroll bar have to do without a statement.
    const quint64 statements = session->StatementsRun();
    const QImage shot = grid->grab().toImage();
    for (int r = 0; r < Model().rowCount(); ++r)
        (void)Model().index(r, 1).data();
    grid->UpdateScrollBar();
    const quint64 after = session->StatementsRun();
    {
        std::lock_guard<std::mutex> lock(m);
        phase = 2;
    }
    cv.notify_all();
    // No ASSERT stands between the start of the thread and this join: returning with a joinable
    // thread would terminate the program.
    worker.join();
    session->TakeOwnership();
    EXPECT_EQ(after, statements);
    EXPECT_FALSE(shot.isNull());
}

} // namespace

namespace {

// --- editing and leaving ----------------------------------------------------------------------

// Refuses every record lock, as another station holding the record would.
class TLockedEverywhere : public db::IRecordLockProvider {
public:
    bool LockRecord(db::TTable&, qint64, QString& error) override
    {
        error = QStringLiteral("Záznam upravuje jiný uživatel.");
        return false;
    }
    void UnlockRecord(db::TTable&, qint64) override {}
};

class DataGridEditing : public DataGridPaint {
protected:
    // Null when no editor is open or when it is another kind, such as a lookup column's combo box.
    QLineEdit* LineEditor() { return qobject_cast<QLineEdit*>(grid->OpenEditor()); }
    void Type(const QString& text)
    {
        // The editor is asked for again at each key: the first goes to the grid and opens it, the
        // next ones go to the editor. toLatin1 turns characters outside Latin-1 into 0, so use
        // plain letters.
        for (QChar c : text)
            QTest::keyClick(grid->OpenEditor() ? grid->OpenEditor() : static_cast<QWidget*>(grid), c.toLatin1());
    }
};

TEST_F(DataGridEditing, TypedTextReachesItsOwnRecordBeforeEveryPostAndMove)
{
    TFTable& t = Items();
    MakeForm(t, QSize(1600, 420));
    Activate();
    ui::TScriptedMessageService script;
    const int nazev = ColumnOf("Nazev");
    grid->SetSelectedIndex(nazev);

    Type("Xy");
    ASSERT_NE(LineEditor(), nullptr);
    EXPECT_EQ(t.State(), db::TDataSetState::dsEdit) << "the first typed change edits";
    // Post stores the record's fields, so the open editor must hand over its text before that.
    t.Post(); // program code posts: the editor's text goes first
    EXPECT_EQ(t.FieldByName("Nazev").AsString(), QStringLiteral("Xy"));

    // A move by a click posts the typed text into the record it was typed in.
    grid->SetSelectedIndex(nazev);
    Type("Nove");
    const int row = HighlightedRow();
    ClickCell(row + 2, nazev);
    EXPECT_EQ(HighlightedRow(), row + 2);
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
    // The old row has the text and the new one has not: the text was posted before the table
    // moved.
    EXPECT_EQ(Model().index(row, nazev).data().toString(), QStringLiteral("Nove"));
    EXPECT_NE(Model().index(row + 2, nazev).data().toString(), QStringLiteral("Nove"));

    // A text the field refuses stops the move and keeps the editor with it.
    t.FieldByName("Nazev").OnValidate = [](db::TField& f) {
        if (f.AsString() == "Zle")
            throw db::EDatabaseError("Takový název nelze.");
    };
    Type("Zle");
    script.Expect(ui::IDOK, "Takový název nelze.");
    // The click first has to store "Zle"; the validator throws, its message is shown and the table
    // stays on row + 2.
    ClickCell(row, nazev);
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
    EXPECT_EQ(HighlightedRow(), row + 2);
    ASSERT_NE(LineEditor(), nullptr);
    EXPECT_EQ(LineEditor()->text(), QStringLiteral("Zle"));
    t.FieldByName("Nazev").OnValidate = nullptr;
    t.Cancel();
}

TEST_F(DataGridEditing, ALockedRecordRefusesTheKeystroke)
{
    TFTable& t = Items();
    MakeForm(t, QSize(1600, 420));
    Activate();
    TLockedEverywhere locks;
    session->SetLockProvider(&locks);
    ui::TScriptedMessageService script;
    script.Expect(ui::IDOK, "Záznam upravuje jiný uživatel.");
    grid->SetSelectedIndex(ColumnOf("Nazev"));
    const QString before = t.FieldByName("Nazev").AsString();
    Type("Q");
    EXPECT_TRUE(script.Verify()) << script.Report().toStdString();
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
    // Whether an editor opens at all is left open; if it does, it must show the stored text and
    // not the Q.
    if (LineEditor()) {
        EXPECT_EQ(LineEditor()->text(), before);
    }
    // The session was given a pointer to a local object, so it must let go of it before locks is
    // destroyed.
    session->SetLockProvider(nullptr);
}

TEST_F(DataGridEditing, ALookupColumnWritesTheKeyFields)
{
    TFTable& t = Items();
    MakeForm(t, QSize(1600, 420));
    Activate();
    const int col = ColumnOf("KodNazev");
    grid->SetSelectedIndex(col);
    grid->edit(grid->currentIndex());
    auto* box = qobject_cast<QComboBox*>(grid->OpenEditor());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 5);
    box->setCurrentIndex(3);
    // setCurrentIndex alone emits no activated, the signal of a choice by the user, so the test
    // sends it.
    emit box->activated(3);
    EXPECT_EQ(t.State(), db::TDataSetState::dsEdit);
    t.Post();
    // Entry 3 of the list is code K3: the choice sets the key field, and the looked-up name
    // follows from it.
    EXPECT_EQ(t.FieldByName("Kod").AsString(), QStringLiteral("K3"));
    EXPECT_EQ(t.FieldByName("KodNazev").AsString(), CodeName(3));
}

// A control of a data source, as the data edits are.
class TSourceEdit : public QLineEdit, public IDataControl {
public:
    TSourceEdit(db::TDataSource& source, QWidget* parent) : QLineEdit(parent), source_(source) {}
    db::TDataSource* DataSource() const override { return &source_; }

private:
    db::TDataSource& source_;
};

TEST_F(DataGridEditing, AnUntouchedNewRecordStaysInItsWindowAndGoesForAnotherDataSetsControl)
{
    TFTable& t = Items();
    MakeForm(t);
    auto* plain = new QLineEdit(form.get()); // a tab, a button: no data control
    auto* own = new TSourceEdit(source, form.get()); // the form's edit of the grid's record
    db::TDataSource codes(&Codes());
    auto* other = new TSourceEdit(codes, form.get());
    for (QWidget* w : {static_cast<QWidget*>(plain), static_cast<QWidget*>(own), static_cast<QWidget*>(other)})
        form->layout()->addWidget(w);
    Activate();
    EXPECT_FALSE(grid->tabKeyNavigation()) << "Tab leaves the grid";

    t.Insert();
    QFocusEvent box(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(grid, &box);
    EXPECT_EQ(t.State(), db::TDataSetState::dsInsert) << "a box or another window is not leaving";
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(grid, &popup);
    EXPECT_EQ(t.State(), db::TDataSetState::dsInsert);
    t.Cancel();

    // Of these, only the control of another data set makes the grid give up the untouched record;
    // Tab, a shortcut or a click to the other two leaves it in place.
    const struct {
        const char* what;
        QWidget* to;
        Qt::FocusReason reason;
        bool kept;
    } cases[] = {
        {"another widget of the window", plain, Qt::TabFocusReason, true},
        {"the form's edit by its key", own, Qt::ShortcutFocusReason, true},
        {"the form's edit by a click", own, Qt::MouseFocusReason, true},
        {"another data set's control", other, Qt::MouseFocusReason, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->setFocus();
        t.Insert();
        c.to->setFocus(c.reason);
        QCoreApplication::processEvents();
        EXPECT_EQ(t.State(), c.kept ? db::TDataSetState::dsInsert : db::TDataSetState::dsBrowse);
        EXPECT_TRUE(ShowsCurrentRecord(t));
        if (t.State() == db::TDataSetState::dsInsert)
            t.Cancel();
    }

    // What the form's edit writes fills the new record, not the one before it.
    const qint64 count = t.RecordCount();
    const QString before = t.FieldByName("Nazev").AsString();
    const int cislo = Cislo(t);
    grid->setFocus();
    t.Insert();
    own->setFocus(Qt::MouseFocusReason);
    // Past the 60 generated numbers, so the key is free.
    t.FieldByName("Cislo").SetValue(100000);
    t.FieldByName("Nazev").SetValue("Nova");
    t.Post();
    EXPECT_EQ(t.RecordCount(), count + 1);
    EXPECT_EQ(t.FieldByName("Nazev").AsString(), "Nova");
    EXPECT_EQ(t.Lookup("Cislo", cislo, "Nazev").toString(), before);
}

TEST_F(DataGridEditing, TheScrollBarShowsWhatIsKnownAndItsThumbJumps)
{
    TFTable& t = Items();
    MakeForm(t);
    QScrollBar* bar = grid->verticalScrollBar();
    // Pressing, moving and releasing are told to the bar apart, as in a drag by the mouse; the
    // jump is checked after the release.
    auto drag = [&](int to) {
        bar->setSliderDown(true);
        bar->setSliderPosition(to);
        bar->setSliderDown(false);
    };
    // Without a count the bar knows only three places in 0 to 100: 0 on the first record, 100 on
    // the last and 50 in between.
    EXPECT_EQ(bar->maximum(), 100) << "no count for the scroll bar";
    EXPECT_EQ(bar->value(), 0);
    t.Last();
    EXPECT_EQ(bar->value(), 100);
    t.MoveBy(-10);
    EXPECT_EQ(bar->value(), 50);

    // 25 of 100 over 60 records leaves 15 in front, so record 16 becomes current. From then on the
    // bar has one step for each record, 0 to 59, and record n stands at n - 1.
    drag(25); // a quarter of the way: the one move that may count the records
    EXPECT_EQ(Cislo(t), 16);
    EXPECT_TRUE(ShowsCurrentRecord(t));
    EXPECT_EQ(bar->maximum(), 59) << "the position index is at hand now";
    EXPECT_EQ(bar->value(), 15);
    drag(40);
    EXPECT_EQ(Cislo(t), 41);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(Cislo(t), 1);
    EXPECT_EQ(bar->value(), 0);
}

// Without a count the thumb stands at an end whenever no record lies beyond
// the current one, however the record was reached (a window opens on its
// bookmark), and between the ends otherwise.
TEST_F(DataGridEditing, TheThumbStandsAtAnEndOnTheFirstOrLastRecordHoweverReached)
{
    TFTable& t = Items();
    MakeForm(t);
    QScrollBar* bar = grid->verticalScrollBar();
    t.First();
    const db::TBookmark first = t.GetBookmark();
    t.Last();
    const db::TBookmark last = t.GetBookmark();
    struct TCase {
        const char* name;
        std::function<void()> go;
        int value;
    };
    const TCase cases[] = {
        {"the first by its bookmark", [&] { t.GotoBookmark(first); }, 0},
        {"back onto the first", [&] { t.First(); t.Next(); t.Prior(); }, 0},
        {"the last by its bookmark", [&] { t.First(); t.GotoBookmark(last); }, 100},
        {"on onto the last", [&] { t.Last(); t.Prior(); t.Next(); }, 100},
        {"the second", [&] { t.First(); t.Next(); }, 50},
    };
    for (const TCase& c : cases) {
        c.go();
        QApplication::processEvents();
        // Neither flag is set after these moves, so the bar cannot rely on them and has to find
        // out whether a record lies beyond.
        EXPECT_FALSE(t.Bof() || t.Eof()) << c.name;
        EXPECT_EQ(bar->maximum(), 100) << c.name << ": no count for the scroll bar";
        EXPECT_EQ(bar->value(), c.value) << c.name;
    }
}

} // namespace

namespace {

TEST_F(DataGridPaint, OptionsAndTheCompanionsDataSource)
{
    TFTable& t = Items();
    MakeForm(t);
    grid->SetOptions(dgTitles | dgIndicator);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // imNew brings dgEditing back but leaves out tabs, multiple selection and the always open
    // editor: typing opens an editor, moving to a cell does not.
    grid->SetInterfaceMode(TInterfaceMode::imNew); // editing comes back with either variant
    EXPECT_TRUE(grid->Options() & dgEditing);
    EXPECT_FALSE(grid->Options() & (dgTabs | dgMultiSelect | dgAlwaysShowEditor));
    EXPECT_NE(grid->editTriggers() & QAbstractItemView::AnyKeyPressed, 0);
    EXPECT_EQ(grid->editTriggers() & QAbstractItemView::CurrentChanged, 0);
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection);

    // A companion of another data source is a programming error.
    db::TDataSource other(&Codes());
    TFFieldsInfo foreign;
    foreign.SetDataSource(&other);
    grid->SetFieldsInfo(&foreign);
    try {
        grid->FieldsInfoActive();
        FAIL() << "no error";
    } catch (const EInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("grPolozky.DataSource<>grPolozky.FieldsInfo.DataSource (FDBGrids)"));
    }
    // The grid outlives this local companion, so it must let go of it first; the count of 0 shows
    // that the companion has forgotten the grid as well.
    grid->SetFieldsInfo(nullptr);
    EXPECT_EQ(foreign.GridCount(), 0);
}

} // namespace

namespace {

TEST_F(DataGridPaint, TheWheelMovesByRowsAndNeverJumps)
{
    TFTable& t = Items();
    MakeForm(t);
    t.MoveBy(10);
    const QPoint at = CellCenter(HighlightedRow(), 1);
    auto turn = [&](int delta) {
        QWheelEvent wheel(QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
    };
    // A notch is 120 and moves one record, down for a negative turn: 11 to 12, then 240 back to
    // 10. Two halves of 60 add up to one more step, to 9.
    turn(-120);
    EXPECT_EQ(Cislo(t), 12);
    turn(240);
    EXPECT_EQ(Cislo(t), 10);
    turn(60);
    turn(60);
    EXPECT_EQ(Cislo(t), 9);
    EXPECT_TRUE(ShowsCurrentRecord(t));
}

} // namespace
