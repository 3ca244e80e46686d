// The grid's row window as the current record moves past its edges, the window
// is resized and records change at its edges: after every step the window must
// hold the dataset's neighbouring records in order, with their values as the
// files hold them now, and the current record on the highlighted row.
#include "lib/support/GridFormFixture.h"
#include "platform/db/DBError.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace orbela;
using namespace orbela::lib;

namespace {

class GridWindow : public lib::test::GridFormFixture {
protected:
    int Cislo(db::TDataSet& ds) { return int(ds.FieldByName("Cislo").AsInteger()); }
    void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        QWidget* target = grid->OpenEditor() ? grid->OpenEditor() : static_cast<QWidget*>(grid);
        QTest::keyClick(target, Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }
    // Typing on the cell opens its editor with the typed text.
    QLineEdit* Type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = grid->OpenEditor() ? grid->OpenEditor() : static_cast<QWidget*>(grid);
            QTest::keyClicks(target, QString(c));
        }
        return qobject_cast<QLineEdit*>(grid->OpenEditor());
    }
    void Wheel(int rows)
    {
        const QPoint at = grid->viewport()->rect().center();
        QWheelEvent e(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * rows), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &e);
    }

    // What the window must show, read afresh by the dataset around its current
    // record: every row's bookmark and shown texts, in order.
    ::testing::AssertionResult WindowIsTrue(db::TDataSet& ds)
    {
        TFDBGridModel& m = Model();
        const int n = m.rowCount(), active = m.ActiveRow();
        if (n == 0 || active < 0)
            return ::testing::AssertionFailure() << "empty window";
        if (HighlightedRow() != active || m.RowRid(active) != ds.CurrentRid())
            return ::testing::AssertionFailure() << "the current record is not on the highlighted row";
        if (n > m.Capacity())
            return ::testing::AssertionFailure() << n << " rows for " << m.Capacity();
        const db::TRow cur = ds.CurrentRecord();
        std::vector<db::TRow> above = ds.ReadRows(&cur, false, active);
        std::vector<db::TRow> below = ds.ReadRows(&cur, true, n - 1 - active);
        if (int(above.size()) != active || int(below.size()) != n - 1 - active)
            return ::testing::AssertionFailure() << "the window goes past the records";
        std::vector<db::TRow> fresh(above.rbegin(), above.rend());
        fresh.push_back(cur);
        fresh.insert(fresh.end(), below.begin(), below.end());
        // A short window is only right when the records end there.
        if (n < m.Capacity() && (!ds.ReadRows(&fresh.front(), false, 1).empty() || !ds.ReadRows(&fresh.back(), true, 1).empty()))
            return ::testing::AssertionFailure() << "a short window with records beyond it";
        for (int r = 0; r < n; ++r) {
            if (m.RowRid(r) != fresh[size_t(r)].Rid)
                return ::testing::AssertionFailure() << "row " << r << " holds bookmark " << m.RowRid(r) << ", the record there is "
                                                     << fresh[size_t(r)].Rid;
            for (int c = 0; c < m.columnCount(); ++c) {
                QString want;
                db::TField* f = grid->ColumnField(c);
                ds.WithRow(fresh[size_t(r)], [&] { want = f->DisplayText(); });
                const QString shown = m.index(r, c).data().toString();
                if (shown != want)
                    return ::testing::AssertionFailure() << "row " << r << " column " << f->FieldName().toStdString() << " shows \""
                                                         << shown.toStdString() << "\" for \"" << want.toStdString() << "\"";
            }
        }
        return ::testing::AssertionSuccess();
    }
};

// --- moves past the edges ------------------------------------------------------------------------

class GridWindowMoves : public GridWindow {
protected:
    void SetUp() override
    {
        GridWindow::SetUp();
        Generate(400);
    }
};

TEST_F(GridWindowMoves, EveryMovePastAnEdgeShowsTheNeighbouringRecords)
{
    // The orders and filters the window is read in.
    const struct {
        const char* what;
        std::function<void(TFTable&)> set;
    } orders[] = {
        {"primary key", [](TFTable&) {}},
        {"names (repeated, Czech order)", [](TFTable& t) { t.SetIndexName("Nazvy"); }},
        {"dates descending", [](TFTable& t) { t.SetIndexName("Data"); }},
        {"a filter of the program",
         [](TFTable& t) {
             t.SetOnFilterRecord([](db::TDataSet& d, bool& accept) { accept = d.FieldByName("Cislo").AsInteger() % 3 != 0; });
             t.SetFiltered(true);
         }},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(o.what);
        TFTable& t = NewItems();
        o.set(t);
        t.Open();
        MakeForm(t);
        grid->setFocus();
        const int screen = Model().Capacity();
        ASSERT_GE(screen, 6);
        QSignalSpy resets(&Model(), &QAbstractItemModel::modelReset);
        // Each step from where the last one left; `resetless` steps are moves by
        // a few rows past an edge, which shift the window without reading it anew.
        const struct {
            const char* what;
            std::function<void()> step;
            bool resetless;
        } steps[] = {
            {"Down to the bottom row", [&] { for (int i = 0; i < screen - 1; ++i) Key(Qt::Key_Down); }, true},
            {"Down past the bottom", [&] { Key(Qt::Key_Down); }, true},
            {"Down past the bottom again", [&] { Key(Qt::Key_Down); }, true},
            {"three rows down past the bottom", [&] { t.MoveBy(3); }, true},
            {"half a screen down from the bottom", [&] { t.MoveBy(screen / 2); }, true},
            {"Page Down", [&] { Key(Qt::Key_PageDown); }, false},
            {"Up to the top row", [&] { for (int i = Model().ActiveRow(); i > 0; --i) Key(Qt::Key_Up); }, true},
            {"Up past the top", [&] { Key(Qt::Key_Up); }, true},
            {"half a screen up from the top", [&] { t.MoveBy(-(screen / 2)); }, true},
            {"from the middle one row below the bottom", [&] {
                 for (int i = 0; i < screen / 2; ++i) Key(Qt::Key_Down);
                 t.MoveBy(screen - Model().ActiveRow());
             }, true},
            {"Page Up", [&] { Key(Qt::Key_PageUp); }, false},
            {"the wheel three rows down from the bottom", [&] {
                 t.MoveBy(screen - 1 - Model().ActiveRow());
                 Wheel(3);
             }, true},
            {"the scroll bar's arrow below", [&] { grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, true},
            {"the scroll bar's arrow above", [&] { grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); }, true},
            {"Ctrl+End", [&] { Key(Qt::Key_End, Qt::ControlModifier); }, false},
            {"Last", [&] { t.Last(); }, false},
            {"Up past the top at the end", [&] {
                 for (int i = Model().ActiveRow(); i >= 0; --i) Key(Qt::Key_Up);
             }, true},
            {"Down to the last record", [&] { for (int i = 0; i < screen + 2; ++i) Key(Qt::Key_Down); }, true},
            {"Down at the last record", [&] { Key(Qt::Key_Down); }, true},
            {"Ctrl+Home", [&] { Key(Qt::Key_Home, Qt::ControlModifier); }, false},
            {"First", [&] { t.First(); }, false},
            {"Up at the first record", [&] { Key(Qt::Key_Up); }, true},
        };
        for (const auto& s : steps) {
            const qsizetype before = resets.count();
            s.step();
            QCoreApplication::processEvents();
            EXPECT_TRUE(WindowIsTrue(t)) << s.what;
            EXPECT_EQ(Model().rowCount(), screen) << s.what;
            if (s.resetless) {
                EXPECT_EQ(resets.count(), before) << s.what << ": the window was read anew";
            }
        }
        form.reset();
        grid = nullptr;
        info = nullptr;
    }
}

// --- changes at the edges ----------------------------------------------------------------------

TEST_F(GridWindowMoves, ChangesAtTheEdgesShowAfterTheNextMove)
{
    TFTable& t = Items();
    MakeForm(t);
    grid->setFocus();
    const int screen = Model().Capacity();
    TFTable& other = NewItems();
    other.Open();
    auto toBottom = [&] { t.MoveBy(screen - 1 - Model().ActiveRow()); };
    auto toTop = [&] { t.MoveBy(-Model().ActiveRow()); };
    // The number of the record shown on window row r.
    auto shownAt = [&](int r) { return Model().index(r, ColumnOf("Cislo")).data().toInt(); };
    const struct {
        const char* what;
        std::function<void()> step;
    } steps[] = {
        {"another dataset changes a shown record, then Down past the bottom", [&] {
             ASSERT_TRUE(WindowIsTrue(t));
             toBottom();
             ASSERT_TRUE(other.Locate("Cislo", shownAt(2)));
             other.Edit();
             other.FieldByName("Nazev").SetAsString("Jinde změněno");
             other.Post();
             Key(Qt::Key_Down);
         }},
        {"another dataset deletes a shown record, then Up past the top", [&] {
             toTop();
             ASSERT_TRUE(other.Locate("Cislo", shownAt(3)));
             other.Delete();
             Key(Qt::Key_Up);
         }},
        {"program SQL changes a shown record, then Down past the bottom", [&] {
             toBottom();
             db->ExecSQL("UPDATE " + SqlName(*db, lib::test::kItems) + " SET Nazev = 'Přes SQL' WHERE Cislo = ?",
                         {shownAt(1)});
             Key(Qt::Key_Down);
         }},
        {"a record inserted at the bottom row and cancelled", [&] {
             toBottom();
             t.Insert();
             t.Cancel();
         }},
        {"Down past the bottom after the cancelled insert", [&] { Key(Qt::Key_Down); }},
        {"a record inserted at the bottom row and posted", [&] {
             toBottom();
             t.Insert();
             t.FieldByName("Cislo").SetAsInteger(Cislo(t) + 100000);
             t.Post();
         }},
        {"Down past the bottom after the post", [&] { toBottom(); Key(Qt::Key_Down); }},
        {"the top row's record deleted", [&] { toTop(); t.Delete(); }},
        {"Up past the top after the delete", [&] { toTop(); Key(Qt::Key_Up); }},
        {"the bottom row's record deleted", [&] { toBottom(); t.Delete(); }},
        {"Down past the bottom after the delete", [&] { toBottom(); Key(Qt::Key_Down); }},
        {"an append at the end, then Up past the top", [&] {
             t.Append();
             t.FieldByName("Cislo").SetAsInteger(900000);
             t.Post();
             for (int i = Model().ActiveRow(); i >= 0; --i)
                 Key(Qt::Key_Up);
         }},
    };
    for (const auto& s : steps) {
        s.step();
        QCoreApplication::processEvents();
        EXPECT_TRUE(WindowIsTrue(t)) << s.what;
    }
}

TEST_F(GridWindowMoves, TextTypedOnTheBottomRowLandsInItsRecordAsTheWindowShifts)
{
    TFTable& t = Items();
    MakeForm(t);
    Activate();
    const int screen = Model().Capacity();
    const int nazev = ColumnOf("Nazev");
    grid->SetSelectedIndex(nazev);
    t.MoveBy(screen - 1);
    ASSERT_EQ(Model().ActiveRow(), screen - 1);
    const int typedIn = Cislo(t);
    ASSERT_NE(Type("Dole"), nullptr);
    Key(Qt::Key_Down);
    EXPECT_EQ(Cislo(t), typedIn + 1);
    EXPECT_EQ(grid->OpenEditor(), nullptr) << "the editor stayed on a row that now shows another record";
    EXPECT_TRUE(WindowIsTrue(t));
    EXPECT_EQ(Model().index(screen - 2, nazev).data().toString(), QStringLiteral("Dole"));
    EXPECT_NE(Model().index(screen - 1, nazev).data().toString(), QStringLiteral("Dole"));
    ASSERT_TRUE(t.Locate("Cislo", typedIn));
    EXPECT_EQ(t.FieldByName("Nazev").AsString(), QStringLiteral("Dole"));
}

// --- the window's size ---------------------------------------------------------------------------

TEST_F(GridWindowMoves, AResizeKeepsTheRowsAndTheOpenEditor)
{
    TFTable& t = Items();
    MakeForm(t, QSize(700, 600));
    Activate();
    const int nazev = ColumnOf("Nazev");
    grid->SetSelectedIndex(nazev);
    const struct {
        const char* what;
        int currentRow; // from the window's top; -1: the bottom row
        int height;
    } cases[] = {
        {"smaller, the current record near the top", 2, 300},
        {"larger again", 2, 600},
        {"smaller, the current record on the bottom row", -1, 300},
        {"larger, the current record at the end", -1, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what).find("at the end") != std::string::npos) {
            t.Last();
            t.MoveBy(-1);
        } else {
            t.First();
            t.MoveBy(20);
            t.MoveBy(c.currentRow >= 0 ? c.currentRow - Model().ActiveRow() : Model().Capacity() - 1 - Model().ActiveRow());
        }
        const int cislo = Cislo(t);
        grid->SetSelectedIndex(nazev);
        QLineEdit* line = Type("Psano");
        ASSERT_NE(line, nullptr);
        const int capacity = Model().Capacity();
        form->resize(700, c.height);
        QCoreApplication::processEvents();
        EXPECT_NE(Model().Capacity(), capacity);
        EXPECT_TRUE(WindowIsTrue(t));
        ASSERT_EQ(grid->OpenEditor(), line) << "the resize closed the editor";
        EXPECT_EQ(line->text(), QStringLiteral("Psano"));
        EXPECT_EQ(grid->currentIndex(), Model().index(Model().ActiveRow(), nazev));
        EXPECT_EQ(Model().rowCount(), Model().Capacity());
        Key(Qt::Key_Return);
        EXPECT_EQ(grid->OpenEditor(), nullptr);
        t.Post();
        EXPECT_TRUE(WindowIsTrue(t));
        ASSERT_TRUE(t.Locate("Cislo", cislo));
        EXPECT_EQ(t.FieldByName("Nazev").AsString(), QStringLiteral("Psano"));
    }
}

TEST_F(GridWindowMoves, AResizeDuringANewRecordKeepsItBetweenItsNeighbours)
{
    TFTable& t = Items();
    MakeForm(t, QSize(700, 600));
    const struct {
        const char* what;
        bool append;
        int height;
    } cases[] = {
        {"inserted on the bottom row, smaller", false, 300},
        {"inserted on the bottom row, larger", false, 600},
        {"appended, smaller", true, 300},
        {"appended, larger", true, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->resize(700, c.height == 300 ? 600 : 300);
        QCoreApplication::processEvents();
        t.First();
        t.MoveBy(20);
        t.MoveBy(Model().Capacity() - 1 - Model().ActiveRow());
        const int at = Cislo(t);
        if (c.append)
            t.Append();
        else
            t.Insert();
        form->resize(700, c.height);
        QCoreApplication::processEvents();
        const int active = Model().ActiveRow();
        ASSERT_TRUE(Model().IsNewRow(active));
        EXPECT_EQ(HighlightedRow(), active);
        EXPECT_EQ(Model().rowCount(), Model().Capacity());
        // The records around the new one, in order: the one inserted at after
        // it, or none after an appended one.
        const QList<int> shown = WindowNumbers();
        const int last = c.append ? 400 : at - 1;
        for (int r = 0; r < active; ++r)
            EXPECT_EQ(shown[r], last - (active - 1 - r)) << "row " << r;
        for (int r = active + 1; r < shown.size(); ++r)
            EXPECT_EQ(shown[r], at + (r - active - 1)) << "row " << r;
        if (c.append) {
            EXPECT_EQ(active, shown.size() - 1);
        }
        t.Cancel();
        EXPECT_TRUE(WindowIsTrue(t));
    }
}

// A new record its own handler gave up while the records cannot be read (the
// file lost its table under the program) leaves no empty row: the window
// shows the records it showed, on the one the dataset stands on again.
TEST_F(GridWindowMoves, ANewRecordGivenUpWhileTheRecordsCannotBeReadLeavesNoRow)
{
    TFTable& t = Items();
    MakeForm(t);
    const QString table = "\"" + db->SchemaName() + "\".\"" + lib::test::kItems + "\"";
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "appended" : "inserted");
        t.First();
        t.MoveBy(append ? 399 : 5);
        const QList<int> before = WindowNumbers();
        const int at = Cislo(t);
        t.OnNewRecord = [&](db::TDataSet&) {
            session->ExecSQL("ALTER TABLE " + table + " RENAME TO Jinam");
            throw db::EDBEngineError(db::kErrGeneral, QStringLiteral("Tabulka Polozky.DB v souboru dat chybí."));
        };
        EXPECT_THROW(append ? t.Append() : t.Insert(), db::EDBEngineError);
        t.OnNewRecord = nullptr;
        session->ExecSQL("ALTER TABLE \"" + db->SchemaName() + "\".Jinam RENAME TO \"" + QString(lib::test::kItems) + "\"");
        EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
        EXPECT_EQ(Cislo(t), at);
        EXPECT_FALSE(Model().IsNewRow(Model().ActiveRow()));
        // The rows it showed around the new one, in order (the one the new
        // row pushed out of a full window comes back at the next move).
        const QList<int> shown = WindowNumbers();
        ASSERT_GE(shown.size(), before.size() - 1);
        for (int r = 0; r < shown.size(); ++r)
            EXPECT_EQ(shown[r], shown[0] + r) << "row " << r;
        EXPECT_TRUE(before.contains(shown.first()) && before.contains(shown.last()));
        EXPECT_EQ(Model().RowRid(Model().ActiveRow()), t.CurrentRid());
        EXPECT_EQ(HighlightedRow(), Model().ActiveRow());
    }
}

// --- calculated fields ---------------------------------------------------------------------------

TEST_F(GridWindowMoves, ARowGetsItsCalculatedFieldsWhenShownAndKeepsThem)
{
    TFTable& t = Items();
    // How often each record was computed.
    QHash<int, int> computed;
    bool counting = true; // not while the check reads the records afresh
    const auto calc = t.OnCalcFields;
    t.OnCalcFields = [&, calc](db::TDataSet& d) {
        calc(d);
        if (counting)
            ++computed[int(d.FieldByName("Cislo").AsInteger())];
    };
    // A short window asked for its rows before it is laid out (as a window
    // whose grid takes the focus while it is built): it reads a first
    // screenful of rows, more than it shows.
    MakeForm(t, QSize(700, 200), [&] { EXPECT_GT(Model().rowCount(), 0); });
    grid->setFocus();
    // The records the grid paints, as far as they lie in its viewport.
    auto shown = [&] {
        QSet<int> r;
        const QRect view = grid->viewport()->rect();
        for (int i = 0; i < Model().rowCount(); ++i)
            if (grid->visualRect(Model().index(i, 0)).intersects(view))
                r << Model().index(i, ColumnOf("Cislo")).data().toInt();
        return r;
    };
    const QList<QPair<const char*, std::function<void()>>> steps = {
        {"the first paint", [] {}},
        {"Down past the bottom", [&] { for (int i = 0; i < Model().Capacity() + 2; ++i) Key(Qt::Key_Down); }},
        {"Page Down", [&] { Key(Qt::Key_PageDown); }},
        {"Up past the top", [&] { for (int i = 0; i < Model().Capacity() + 2; ++i) Key(Qt::Key_Up); }},
    };
    QSet<int> everShown;
    for (const auto& [what, step] : steps) {
        step();
        QCoreApplication::processEvents();
        grid->grab();
        everShown += shown();
        everShown << Cislo(t);
        for (auto it = computed.cbegin(); it != computed.cend(); ++it)
            EXPECT_TRUE(everShown.contains(it.key())) << what << ": record " << it.key() << " computed, never shown";
        // Painted again, the rows keep what they computed.
        const QHash<int, int> before = computed;
        grid->viewport()->update();
        QCoreApplication::processEvents();
        grid->grab();
        EXPECT_EQ(computed, before) << what << ": painted again";
        counting = false;
        ASSERT_TRUE(WindowIsTrue(t)) << what; // every shown value, calculated ones too
        counting = true;
    }
}

// A calculation that fails while the grid paints (its file held or damaged):
// the failure is told once, after the paint, the rows that failed are not read
// again at every paint, and the window's next reading computes them.
TEST_F(GridWindowMoves, ACalculationFailingWhileTheGridPaintsIsToldOnceAndNotTriedAtEveryPaint)
{
    const QString damaged = QStringLiteral("Soubor dat je poškozen nebo nečitelný.");
    ui::TScriptedMessageService boxes;
    boxes.Expect(ui::IDOK, damaged);
    TFTable& t = Items();
    QHash<int, int> tries; // failed calculations of each record
    bool failing = true;
    const auto calc = t.OnCalcFields;
    t.OnCalcFields = [&, calc](db::TDataSet& d) {
        const int cislo = Cislo(d);
        // The current record (the first) is computed as ever; the others fail.
        if (failing && cislo != 1) {
            ++tries[cislo];
            throw db::EDBEngineError(db::kErrCorrupt, damaged);
        }
        calc(d);
    };
    MakeForm(t);
    const int doubled = ColumnOf("Dvojnasobek");
    ASSERT_GE(doubled, 0);
    for (int paint = 0; paint < 3; ++paint) {
        grid->viewport()->update();
        QCoreApplication::processEvents();
        grid->grab();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    ASSERT_GT(tries.size(), 3);
    for (auto it = tries.cbegin(); it != tries.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "record " << it.key() << " tried again";
    // The rows show their stored values meanwhile.
    EXPECT_EQ(Model().index(1, ColumnOf("Cislo")).data().toInt(), 2);
    EXPECT_TRUE(Model().index(1, doubled).data().toString().isEmpty());

    failing = false;
    t.Refresh();
    QCoreApplication::processEvents();
    grid->grab();
    EXPECT_TRUE(WindowIsTrue(t));
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

// A calculation whose handler runs a nested loop in which the window changes
// (the grid made smaller, rows leaving its top) writes its result into no
// other record's row.
TEST_F(GridWindowMoves, ACalculationWhoseWindowChangesMeanwhileWritesIntoNoOtherRow)
{
    TFTable& t = Items();
    MakeForm(t);
    qint64 shrinkAt = -1;
    const auto calc = t.OnCalcFields;
    t.OnCalcFields = [&, calc](db::TDataSet& d) {
        calc(d);
        if (d.CurrentRid() == shrinkAt) {
            shrinkAt = -1;
            Model().SetCapacity(Model().Capacity() - 2);
        }
    };
    // The current record on the bottom row; the rows above it read without
    // their calculated fields, computed when first asked for.
    t.Last();
    const int r = 2;
    ASSERT_LT(r, Model().ActiveRow());
    shrinkAt = Model().RowRid(r);
    Model().index(r, ColumnOf("Dvojnasobek")).data();
    EXPECT_EQ(shrinkAt, -1);
    EXPECT_TRUE(WindowIsTrue(t));
}

// --- master and detail -----------------------------------------------------------------------------

TEST_F(GridWindow, ADetailGridFollowsItsMasterAndShiftsWithinItsRecords)
{
    Generate(3);
    QList<QPair<int, int>> lines;
    for (int doklad = 1; doklad <= 3; ++doklad)
        for (int radek = 1; radek <= 80; ++radek)
            lines << qMakePair(doklad, radek);
    AddLines(lines);
    TFTable& master = Items();
    db::TDataSource masterSource(&master);
    TFTable& detail = DetailOf(masterSource);
    detail.Open();
    MakeForm(detail);
    grid->setFocus();
    const int screen = Model().Capacity();
    auto linesShown = [&] {
        QList<int> r;
        for (int i = 0; i < Model().rowCount(); ++i)
            r << Model().index(i, 0).data().toInt();
        return r;
    };
    for (int i = 0; i < screen + 3; ++i)
        Key(Qt::Key_Down);
    EXPECT_TRUE(WindowIsTrue(detail));
    master.Next();
    QCoreApplication::processEvents();
    EXPECT_TRUE(WindowIsTrue(detail)) << "the second master record";
    EXPECT_EQ(linesShown(), QList<int>(screen, 2));
    for (int i = 0; i < screen + 3; ++i)
        Key(Qt::Key_Down);
    EXPECT_TRUE(WindowIsTrue(detail));
    EXPECT_EQ(linesShown(), QList<int>(screen, 2));
    detail.Last();
    Key(Qt::Key_Down);
    EXPECT_EQ(int(detail.FieldByName("Radek").AsInteger()), 80) << "no line of the next master record";
    master.Next();
    QCoreApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Up);
    EXPECT_TRUE(WindowIsTrue(detail)) << "the third master record";
    EXPECT_EQ(linesShown(), QList<int>(screen, 3));
}

} // namespace
