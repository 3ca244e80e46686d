// The grid's in-place editors as one state with the view: after a refused
// value and its box the cell the view shows as current and the editor the
// keys go to never part, whatever road leaves the cell (a click on another
// cell of the record or of another record, the program selecting another
// column as a check's "Opravit" does); keys typed after a click on the scroll
// bar go into the open editor; every in-place editor of a cell that takes no
// value ignores the user without a box.
#include "lib/support/GridFormFixture.h"
#include "lib/table/ui/FInplaceCkBox.h"
#include "lib/table/ui/MemoEdit.h"
#include "platform/ui/ui/ModalRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

using namespace orbela;
using namespace orbela::lib;

namespace {

class GridEditorState : public lib::test::GridItemsFixture {
protected:
    void SetUp() override
    {
        GridItemsFixture::SetUp();
        MakeItemsForm();
        Activate();
    }
    void TearDown() override
    {
        for (const char* name : {"Nazev", "Castka", "Datum", "Kod", "Plati"}) {
            t->FieldByName(name).OnValidate = nullptr;
        }
        GridItemsFixture::TearDown();
    }
    // Keys as the user types them: into whatever has the focus.
    void Type(const QString& text)
    {
        for (QChar c : text) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr) << "no focus";
            QTest::keyClick(focused, c.toLatin1());
        }
        QCoreApplication::processEvents();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "no focus";
        QTest::keyClick(focused, key, mods);
        QCoreApplication::processEvents();
    }
    // Opens record 5's cell of the column on a fresh start.
    void Start(const QString& column)
    {
        t->Cancel();
        ASSERT_TRUE(t->Locate("Cislo", 5));
        grid->setFocus();
        grid->SetSelectedIndex(ColumnOf(column));
        QCoreApplication::processEvents();
    }
    QString EditorText() const
    {
        if (auto* line = qobject_cast<QLineEdit*>(grid->OpenEditor()))
            return line->text();
        if (auto* box = qobject_cast<QComboBox*>(grid->OpenEditor()))
            return box->currentText();
        return {};
    }
    // The stored value of record n's field.
    QVariant Stored(int n, const QString& field)
    {
        return t->Lookup("Cislo", n, field);
    }
    bool FocusInEditor() const
    {
        QWidget* editor = grid->OpenEditor();
        QWidget* focused = QApplication::focusWidget();
        return editor && focused && (focused == editor || editor->isAncestorOf(focused));
    }

};

const QString kStateRefusal = QStringLiteral("Tuto hodnotu nelze přijmout.");

enum class TStateEditor { Text, Date, Number, Combo };
enum class TStateRoad { ClickSameRecord, ClickOtherRecord, ProgramSelects };

// After a refused value and its box, each road out of the cell either leaves
// it (the value accepted) or leaves the editor and its cell current with the
// focus, so that what is typed next goes into the cell the user sees; and
// once the value is mended the same road reaches the other cell, whose editor
// the next typing opens and whose field it goes into.
TEST_F(GridEditorState, AfterARefusedValueTheCursorAndTheEditorStayTogether)
{
    ui::TScriptedMessageService boxes;
    t->FieldByName("Nazev").OnValidate = [](db::TField& f) {
        if (f.AsString() == "Zle")
            throw db::EDatabaseError(kStateRefusal);
    };
    t->FieldByName("Kod").OnValidate = [](db::TField& f) {
        if (f.AsString() == "K1")
            throw db::EDatabaseError(kStateRefusal);
    };
    const struct {
        const char* what;
        TStateEditor editor;
        const char* column;
        const char* refused; // typed (text editors)
        const char* mended;  // typed after the refused text was selected
        const char* refusal; // part of the refusal's text
    } editors[] = {
        {"text", TStateEditor::Text, "Nazev", "Zle", "Dobre", "Tuto hodnotu"},
        {"date", TStateEditor::Date, "Datum", "b", "5.3.2021", "není platné datum"},
        {"number", TStateEditor::Number, "Castka", "x", "125", ""},
        {"combo", TStateEditor::Combo, "KodNazev", nullptr, nullptr, "Tuto hodnotu"},
    };
    const struct {
        const char* what;
        TStateRoad road;
    } roads[] = {
        {"a click on another cell of the record", TStateRoad::ClickSameRecord},
        {"a click on a cell of another record", TStateRoad::ClickOtherRecord},
        {"the program selects another column", TStateRoad::ProgramSelects},
    };
    for (const auto& e : editors)
        for (const auto& r : roads) {
            SCOPED_TRACE(std::string(e.what) + " editor, " + r.what);
            Start(e.column);
            const int column = ColumnOf(e.column);
            const QVariant before = Stored(5, e.column == QStringLiteral("KodNazev") ? "Kod" : e.column);
            if (e.editor == TStateEditor::Combo) {
                grid->edit(grid->currentIndex());
                auto* box = qobject_cast<QComboBox*>(grid->OpenEditor());
                ASSERT_NE(box, nullptr);
                box->setFocus();
                const int k1 = box->findText(CodeName(1));
                ASSERT_GE(k1, 0);
                box->setCurrentIndex(k1);
                emit box->activated(k1);
            } else {
                Type(QString::fromLatin1(e.refused));
            }
            ASSERT_NE(grid->OpenEditor(), nullptr) << "the typing opened no editor";
            const QString held = EditorText();
            const int other = ColumnOf("Misto");
            auto leave = [&] {
                switch (r.road) {
                case TStateRoad::ClickSameRecord:
                    ClickCell(Model().ActiveRow(), other);
                    break;
                case TStateRoad::ClickOtherRecord:
                    ClickCell(Model().ActiveRow() + 1, other);
                    break;
                case TStateRoad::ProgramSelects:
                    grid->SetSelectedIndex(other);
                    break;
                }
                QCoreApplication::processEvents();
            };
            boxes.Expect(ui::IDOK, QString::fromUtf8(e.refusal));
            leave();
            EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
            ASSERT_NE(grid->OpenEditor(), nullptr) << "the refused text's editor stays";
            EXPECT_EQ(EditorText(), held);
            EXPECT_EQ(grid->currentIndex().column(), column) << "the cursor left the editor's cell";
            EXPECT_EQ(grid->SelectedIndex(), column);
            EXPECT_EQ(Cislo(), 5);
            EXPECT_TRUE(FocusInEditor()) << "the keys go elsewhere than the editor";
            if (e.editor != TStateEditor::Combo) {
                // What is typed now goes into the editor the cursor shows.
                Type("7");
                EXPECT_EQ(EditorText(), held + "7");
                // The value mended, the road leaves the cell.
                auto* line = qobject_cast<QLineEdit*>(grid->OpenEditor());
                ASSERT_NE(line, nullptr);
                line->selectAll();
                Type(QString::fromLatin1(e.mended));
            } else {
                auto* box = qobject_cast<QComboBox*>(grid->OpenEditor());
                ASSERT_NE(box, nullptr);
                const int k2 = box->findText(CodeName(2));
                ASSERT_GE(k2, 0);
                box->setCurrentIndex(k2);
                emit box->activated(k2);
            }
            leave();
            EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
            EXPECT_EQ(grid->OpenEditor(), nullptr) << "the mended value's editor closes";
            EXPECT_EQ(grid->currentIndex().column(), other);
            const int reached = Cislo();
            EXPECT_EQ(reached, r.road == TStateRoad::ClickOtherRecord ? 6 : 5);
            // Typing opens the reached cell's editor and goes into its field.
            grid->setFocus();
            Type("Rovne");
            ASSERT_NE(grid->OpenEditor(), nullptr) << "typing opened no editor in the cell reached";
            EXPECT_EQ(grid->currentIndex().column(), other);
            EXPECT_EQ(EditorText(), QStringLiteral("Rovne"));
            Key(Qt::Key_Return);
            EXPECT_EQ(grid->OpenEditor(), nullptr);
            if (t->State() != db::TDataSetState::dsBrowse)
                t->Post();
            t->Refresh();
            EXPECT_EQ(Stored(reached, "Misto").toString(), QStringLiteral("Rovne"));
            EXPECT_NE(Stored(reached == 5 ? 6 : 5, "Misto").toString(), QStringLiteral("Rovne"));
            // Record 5 as it was, for the next case.
            ASSERT_TRUE(t->Locate("Cislo", 5));
            t->Edit();
            t->FieldByName("Misto").SetAsString(QStringLiteral("Praha"));
            t->FieldByName(e.column == QStringLiteral("KodNazev") ? "Kod" : e.column).SetValue(before);
            t->Post();
            if (reached == 6) {
                ASSERT_TRUE(t->Locate("Cislo", 6));
                t->Edit();
                t->FieldByName("Misto").SetAsString(QStringLiteral("Praha"));
                t->Post();
            }
        }
}

// Enter and Tab on a refused text are never dead: each shows the refusal
// (the rule's own text) once, and the editor keeps the text and the focus.
TEST_F(GridEditorState, EnterAndTabOnARefusedTextShowItsRefusalEachTime)
{
    ui::TScriptedMessageService boxes;
    t->FieldByName("Nazev").OnValidate = [](db::TField& f) {
        if (f.AsString() == "Zle")
            throw db::EDatabaseError(kStateRefusal);
    };
    Start("Nazev");
    Type("Zle");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Enter");
        boxes.Expect(ui::IDOK, kStateRefusal);
        Key(key);
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_EQ(EditorText(), QStringLiteral("Zle"));
        EXPECT_TRUE(FocusInEditor());
        EXPECT_EQ(grid->SelectedIndex(), ColumnOf("Nazev"));
    }
    EXPECT_EQ(boxes.Shown().size(), 4u);
    Key(Qt::Key_Escape);
}

// A cell's text whose write failed from below (a damaged file under the
// field's check) refused nothing: its box names the field, and the next save
// of any road, not only the user's own, writes it again and stores it.
TEST_F(GridEditorState, ATextAFaultFromBelowKeptOutIsWrittenByTheNextSave)
{
    ui::TScriptedMessageService boxes;
    int fails = 1;
    t->FieldByName("Nazev").OnValidate = [&fails](db::TField&) {
        if (fails-- > 0)
            throw db::EDBEngineError(db::kErrCorrupt, QStringLiteral("Databázový soubor je poškozen."));
    };
    Start("Nazev");
    Type("Novy");
    boxes.Expect(ui::IDOK, QStringLiteral("Hodnotu pole „Nazev“ nelze zapsat: Databázový soubor je poškozen."));
    Key(Qt::Key_Return);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    ASSERT_EQ(EditorText(), QStringLiteral("Novy"));
    t->Post();
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Stored(5, "Nazev").toString(), QStringLiteral("Novy"));
    EXPECT_EQ(fails, -1);
}

// Keys typed after clicks elsewhere on the grid, while a cell's editor is
// open, go into that editor, after the view scrolled it into sight.
TEST_F(GridEditorState, KeysAfterAClickBesideTheCellGoIntoItsOpenEditor)
{
    form->resize(500, 420); // narrower than the columns: the view scrolls across
    QCoreApplication::processEvents();
    const struct {
        const char* what;
        std::function<void()> click;
    } clicks[] = {
        {"the horizontal scroll bar's arrow, many times",
         [this] {
             QScrollBar* bar = grid->horizontalScrollBar();
             for (int i = 0; i < 15; ++i)
                 QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
         }},
        {"the scroll bar's end", [this] { grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum()); }},
        {"a column title (no order by it)",
         [this] {
             grid->SortOnTitleClick = false;
             ClickTitle(ColumnOf("Cislo"));
             grid->SortOnTitleClick = true;
         }},
        {"the grid itself (the focus taken)", [this] { grid->setFocus(Qt::MouseFocusReason); }},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        Start("Misto");
        grid->horizontalScrollBar()->setValue(0);
        Type("1");
        ASSERT_NE(grid->OpenEditor(), nullptr);
        c.click();
        QCoreApplication::processEvents();
        Type("2345");
        EXPECT_EQ(EditorText(), QStringLiteral("12345")) << "keys were lost";
        EXPECT_TRUE(FocusInEditor());
        const QRect cell = grid->visualRect(grid->currentIndex());
        EXPECT_TRUE(grid->viewport()->rect().contains(cell.center())) << "the cell is not in sight";
        Key(Qt::Key_Return);
        if (t->State() != db::TDataSetState::dsBrowse)
            t->Post();
        t->Refresh();
        EXPECT_EQ(Stored(5, "Misto").toString(), QStringLiteral("12345"));
        ASSERT_TRUE(t->Locate("Cislo", 5));
        t->Edit();
        t->FieldByName("Misto").SetAsString(QStringLiteral("Praha"));
        t->Post();
    }
}

// A cell that takes no value (the grid or the column read-only, editing off) is never changed by its check box: not by Space, a letter or a
// click; the record stays in browse and no box is shown.
TEST_F(GridEditorState, TheCheckBoxOfACellThatTakesNoValueIgnoresTheUser)
{
    ui::TScriptedMessageService boxes; // any box fails
    // The record's edit is refused as a right the user lacks would refuse it.
    t->BeforeEdit = [](db::TDataSet&) { throw db::EDatabaseError(QStringLiteral("Nemáte oprávnění.")); };
    const int plati = ColumnOf("Plati");
    const struct {
        const char* what;
        std::function<void(bool)> set;
    } readOnly[] = {
        {"the grid read-only", [this](bool on) { grid->ReadOnly = on; }},
        {"the column read-only", [this, plati](bool on) { grid->Columns()[size_t(plati)].ReadOnly = on; }},
        {"editing off",
         [this](bool on) { grid->SetOptions(on ? grid->Options() & ~dgEditing : grid->Options() | dgEditing); }},
    };
    const struct {
        const char* what;
        std::function<void(TFInplaceCkBox&)> act;
    } roads[] = {
        {"Space", [](TFInplaceCkBox& box) { QTest::keyClick(&box, Qt::Key_Space); }},
        {"a letter", [](TFInplaceCkBox& box) { QTest::keyClick(&box, Qt::Key_N); }},
        {"two clicks", [](TFInplaceCkBox& box) {
             QTest::mouseClick(&box, Qt::LeftButton);
             QTest::mouseClick(&box, Qt::LeftButton);
         }},
    };
    for (const auto& ro : readOnly)
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(ro.what) + ", " + road.what);
            ro.set(true);
            ASSERT_TRUE(t->Locate("Cislo", 2)); // checked
            grid->setFocus();
            grid->SetSelectedIndex(ColumnOf("Pozn"));
            grid->SetSelectedIndex(plati);
            TFInplaceCkBox& box = grid->InplaceCheckBox();
            ASSERT_TRUE(box.Active());
            road.act(box);
            QCoreApplication::processEvents();
            EXPECT_TRUE(box.Checked()) << "the box shows a change";
            // Leaving the cell writes nothing either.
            grid->SetSelectedIndex(ColumnOf("Pozn"));
            EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
            EXPECT_TRUE(t->FieldByName("Plati").AsBoolean()) << "the field changed";
            EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text.toStdString();
            ro.set(false);
        }
    t->BeforeEdit = nullptr;
}

// The memo editor of a cell that takes no value shows the text only: a
// character typed on the cell opens nothing, and what is typed into the
// editor opened by Space is not written.
TEST_F(GridEditorState, TheMemoEditorOfACellThatTakesNoValueWritesNothing)
{
    ui::TScriptedMessageService boxes;
    ui::TScriptedModalRunner runner;
    ASSERT_TRUE(t->Locate("Cislo", 2));
    const QString text = t->FieldByName("Pozn").AsString();
    grid->ReadOnly = true;
    grid->setFocus();
    grid->SetSelectedIndex(ColumnOf("Pozn"));
    Key(Qt::Key_X); // no editor is expected: the runner fails on one
    bool readOnly = false;
    runner.Expect([&](QDialog& d) {
        auto* edit = d.findChild<QPlainTextEdit*>();
        ASSERT_NE(edit, nullptr);
        readOnly = edit->isReadOnly();
        edit->setPlainText(QStringLiteral("jiny text"));
        d.accept();
    });
    Key(Qt::Key_Space);
    EXPECT_TRUE(runner.Verify()) << runner.Report().toStdString();
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(t->FieldByName("Pozn").AsString(), text);
    EXPECT_TRUE(boxes.Shown().empty());
    grid->ReadOnly = false;
}

// A cancel from the program (a window's close answered Ano, the edit
// timeout's Zrušit) while a cell's editor holds typed text gives the text up
// with the record: the editor closes unwritten, the record is not put into
// edit again by the focus the closing editor hands back to the grid.
TEST_F(GridEditorState, ACancelWhileAnEditorHoldsTypedTextGivesTheTextUp)
{
    ui::TScriptedMessageService boxes;
    for (const bool newRecord : {false, true}) {
        SCOPED_TRACE(newRecord ? "a new record" : "a stored record");
        Start("Nazev");
        const qint64 count = t->RecordCount();
        const QString stored = Stored(5, "Nazev").toString();
        if (newRecord) {
            t->Insert();
            QCoreApplication::processEvents();
            ASSERT_EQ(t->State(), db::TDataSetState::dsInsert);
            grid->setFocus();
            grid->SetSelectedIndex(ColumnOf("Nazev"));
        }
        Type(QStringLiteral("Zahozeno"));
        ASSERT_TRUE(FocusInEditor());
        ASSERT_EQ(EditorText().right(8), QStringLiteral("Zahozeno"));
        ASSERT_NE(t->State(), db::TDataSetState::dsBrowse);

        t->Cancel();
        QCoreApplication::processEvents();
        EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
        EXPECT_EQ(grid->OpenEditor(), nullptr);
        EXPECT_EQ(t->RecordCount(), count);
        EXPECT_EQ(Stored(5, "Nazev").toString(), stored);
        EXPECT_FALSE(t->Locate("Nazev", QStringLiteral("Zahozeno")));
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Report().toStdString();
    }
}

} // namespace

// A column title dragged while a cell holds typed text: the text goes to its
// field before the columns take their new order (a reset of the columns would
// drop the editor and its text).
TEST_F(GridEditorState, ATitleDraggedWhileACellIsTypedKeepsTheText)
{
    Start("Misto");
    Type("12");
    ASSERT_NE(grid->OpenEditor(), nullptr);
    const int misto = ColumnOf("Misto");
    grid->horizontalHeader()->moveSection(misto, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ColumnOf("Misto"), 0) << "the column moved";
    EXPECT_EQ(t->FieldByName("Misto").AsString(), QStringLiteral("12"));
    t->Post();
    EXPECT_EQ(Stored(5, "Misto").toString(), QStringLiteral("12"));
}
