// The grid's in-place editors while the focus leaves them and a box with its
// own event loop runs inside the write: a refused value's message, a rule's
// box after which the rows are read anew, a rule that closes the window. The
// editor Qt still holds is never freed inside such a box, the program goes on,
// and the value is written or refused as the field's rules say.
#include "lib/support/GridFormFixture.h"
#include "lib/table/ui/FInplaceCkBox.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>

using namespace orbela;
using namespace orbela::lib;

namespace {

// Boxes as the real ones behave: each runs an event loop of its own, in which
// what the test queues for it runs (the rows read anew, as a timer or a
// posted key would do there). Watches an editor that must outlive every box.
class TLoopingBoxes final : public ui::IMessageService {
public:
    TLoopingBoxes() : previous_(ui::SetMessageService(this)) {}
    ~TLoopingBoxes() override { ui::SetMessageService(previous_); }

    int MessageBox(const QString& text, const QString&, int flags) override
    {
        shown << text;
        const bool watching = !watched.isNull();
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            if (auto during = std::exchange(duringBox, {}))
                during();
            // One more turn of the loop: what was freed later goes now.
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        loop.exec();
        if (watching && watched.isNull())
            freedInsideBox = true;
        return ui::DefaultButtonOf(flags);
    }
    void SetBusyCursor(bool) override {}

    QStringList shown;
    std::function<void()> duringBox;
    QPointer<QWidget> watched;
    bool freedInsideBox = false;

private:
    ui::IMessageService* previous_;
};

enum class TEditor { Text, Date, Number, Combo, Check };
enum class TRule { Refused, AcceptedRowsReadAnew, AcceptedClosesWindow };
enum class TRoad { AltLetter, OtherControl, CloseButton, Box };

const char* Name(TEditor e)
{
    switch (e) {
    case TEditor::Text: return "text";
    case TEditor::Date: return "date";
    case TEditor::Number: return "number";
    case TEditor::Combo: return "combo";
    case TEditor::Check: return "check box";
    }
    return "";
}
const char* Name(TRule r)
{
    switch (r) {
    case TRule::Refused: return "refused";
    case TRule::AcceptedRowsReadAnew: return "accepted, rows read anew";
    case TRule::AcceptedClosesWindow: return "accepted, window closed";
    }
    return "";
}
const char* Name(TRoad r)
{
    switch (r) {
    case TRoad::AltLetter: return "Alt letter";
    case TRoad::OtherControl: return "click into another control";
    case TRoad::CloseButton: return "close button";
    case TRoad::Box: return "a box";
    }
    return "";
}

struct TEditorCase {
    TEditor editor;
    const char* field;    // the field the value lands in
    const char* column;   // the grid's column
    const char* refused;  // typed text the field refuses itself; null: a rule refuses
    const char* accepted; // typed text (text editors)
    QVariant written;     // the value written when accepted
};

const TEditorCase kEditors[] = {
    {TEditor::Text, "Nazev", "Nazev", nullptr, "Dobre", QStringLiteral("Dobre")},
    {TEditor::Date, "Datum", "Datum", "b", "5.3.2021", QDate(2021, 3, 5)},
    {TEditor::Number, "Castka", "Castka", "x", "125", 125.0},
    {TEditor::Combo, "Kod", "KodNazev", nullptr, nullptr, QStringLiteral("K1")},
    {TEditor::Check, "Plati", "Plati", nullptr, nullptr, true},
};

const QString kRuleRefusal = QStringLiteral("Tuto hodnotu nelze přijmout.");
const QString kRuleNotice = QStringLiteral("Hodnota přijata.");

class GridEditorLifetime : public lib::test::GridItemsFixture {
protected:
    void SetUp() override
    {
        GridItemsFixture::SetUp();
    }
    void TearDown() override
    {
        CloseWindow();
        GridItemsFixture::TearDown();
    }

    // The window: a menu bar, the grid, another control; it frees itself when
    // closed, and a close asks the record to be saved first, as an agenda
    // window's close does (a refusal keeps it open).
    void BuildWindow()
    {
        MakeItemsForm();
        win = form.release();
        win->setAttribute(Qt::WA_DeleteOnClose);
        bar = new QMenuBar(win);
        bar->addMenu(QStringLiteral("&Kniha"))->addAction(QStringLiteral("Položka"));
        win->layout()->setMenuBar(bar);
        other = new QLineEdit(win);
        win->layout()->addWidget(other);
        closeGuard = std::make_unique<TCloseGuard>(*t);
        win->installEventFilter(closeGuard.get());
        win->activateWindow();
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win));
    }
    void CloseWindow()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (win)
            delete win.data();
        QCoreApplication::processEvents();
        grid = nullptr;
        info = nullptr;
        closeGuard.reset();
    }


    // Opens the editor of the case's column on record 3 and gives it the value.
    QWidget* Enter(const TEditorCase& c, bool refusedValue)
    {
        EXPECT_TRUE(t->Locate("Cislo", 3));
        grid->setFocus();
        grid->SetSelectedIndex(ColumnOf(c.column));
        if (c.editor == TEditor::Check) {
            TFInplaceCkBox& box = grid->InplaceCheckBox();
            EXPECT_TRUE(box.Active());
            QTest::keyClick(&box, Qt::Key_A); // checked (record 3 is not)
            return &box;
        }
        if (c.editor == TEditor::Combo) {
            grid->edit(grid->currentIndex());
            auto* box = qobject_cast<QComboBox*>(grid->OpenEditor());
            EXPECT_NE(box, nullptr);
            if (!box)
                return nullptr;
            box->setFocus();
            box->setCurrentIndex(1);
            emit box->activated(1);
            return box;
        }
        const QString text = QString::fromUtf8(refusedValue && c.refused ? c.refused : c.accepted);
        for (QChar ch : text)
            QTest::keyClick(grid->OpenEditor() ? grid->OpenEditor() : static_cast<QWidget*>(grid), ch.toLatin1());
        return grid->OpenEditor();
    }

    // The rules of the row on the case's field.
    void InstallRule(const TEditorCase& c, TRule rule, TLoopingBoxes& boxes)
    {
        db::TField& f = t->FieldByName(c.field);
        // Whatever box comes, the rows are read anew inside its loop.
        auto readAnew = [this] {
            if (grid)
                grid->GridModel().Reload();
        };
        boxes.duringBox = readAnew;
        switch (rule) {
        case TRule::Refused:
            if (!c.refused)
                f.OnValidate = [](db::TField&) { throw db::EDatabaseError(kRuleRefusal); };
            break;
        case TRule::AcceptedRowsReadAnew:
            f.OnChange = [](db::TField&) { ui::MessageService().MessageBox(kRuleNotice, QString(), ui::MB_OK); };
            break;
        case TRule::AcceptedClosesWindow:
            f.OnChange = [this](db::TField&) {
                if (win)
                    win->close();
                ui::MessageService().MessageBox(kRuleNotice, QString(), ui::MB_OK);
            };
            break;
        }
    }

    void Leave(TRoad road, QWidget* editor)
    {
        switch (road) {
        case TRoad::AltLetter:
            // What Qt's menu bar does on its Alt letter: it takes the focus
            // for its keyboard mode, then opens the menu.
            bar->setFocus(Qt::MenuBarFocusReason);
            if (win && bar)
                bar->actions().first()->menu()->popup(bar->mapToGlobal(QPoint(0, bar->height())));
            break;
        case TRoad::OtherControl:
            QTest::mouseClick(other, Qt::LeftButton);
            if (win && other && QApplication::focusWidget() != other)
                other->setFocus(Qt::MouseFocusReason);
            break;
        case TRoad::CloseButton:
            win->close();
            break;
        case TRoad::Box: {
            // A box takes the activation (the editor or the check box hears
            // of it, and nothing is written then); the window's save
            // afterwards writes the value.
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(editor, &out);
            RunKeyAction([&] { t->CheckBrowseMode(); });
            break;
        }
        }
        QCoreApplication::processEvents();
    }

    // The value of record 3's field: the edited record's own, else the stored one.
    QVariant Value(const QString& field)
    {
        if (t->State() != db::TDataSetState::dsBrowse && t->FieldByName("Cislo").AsInteger() == 3)
            return t->FieldByName(field).Value();
        t->Refresh();
        return t->Lookup("Cislo", 3, field);
    }

    class TCloseGuard : public QObject {
    public:
        explicit TCloseGuard(db::TDataSet& ds) : ds_(ds) {}

    protected:
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Close && !RunKeyAction([&] { ds_.CheckBrowseMode(); })) {
                e->ignore();
                return true;
            }
            return QObject::eventFilter(o, e);
        }

    private:
        db::TDataSet& ds_;
    };

    QPointer<QWidget> win;
    QPointer<QMenuBar> bar;
    QPointer<QLineEdit> other;
    std::unique_ptr<TCloseGuard> closeGuard;
};

TEST_F(GridEditorLifetime, EveryEditorOutlivesTheBoxesOfItsWriteOnEveryRoadOut)
{
    const TRule rules[] = {TRule::Refused, TRule::AcceptedRowsReadAnew, TRule::AcceptedClosesWindow};
    const TRoad roads[] = {TRoad::AltLetter, TRoad::OtherControl, TRoad::CloseButton, TRoad::Box};
    for (const TEditorCase& c : kEditors)
        for (TRule rule : rules)
            for (TRoad road : roads) {
                SCOPED_TRACE(QStringLiteral("%1 editor, %2, %3")
                                 .arg(Name(c.editor), Name(rule), Name(road))
                                 .toStdString());
                BuildWindow();
                const QVariant before = Value(c.field);
                TLoopingBoxes boxes;
                QWidget* editor = Enter(c, rule == TRule::Refused);
                ASSERT_NE(editor, nullptr);
                boxes.watched = editor;
                InstallRule(c, rule, boxes);

                Leave(road, editor);

                // Inside the editor's own events (its focus-out) the editor is
                // held by Qt while the box runs; on the other roads the window's
                // save runs outside of them.
                if (road == TRoad::AltLetter || road == TRoad::OtherControl) {
                    EXPECT_FALSE(boxes.freedInsideBox) << "an editor was freed inside a box of its own write";
                }
                EXPECT_FALSE(boxes.shown.isEmpty()) << "the refusal or the rule's box";
                if (rule == TRule::Refused) {
                    if (!c.refused) {
                        EXPECT_EQ(boxes.shown.value(0), kRuleRefusal);
                    }
                    EXPECT_EQ(Value(c.field).toString(), before.toString()) << "refused: nothing written";
                    if (road == TRoad::CloseButton) {
                        EXPECT_FALSE(win.isNull()) << "a refused save keeps the window";
                    }
                } else {
                    EXPECT_EQ(boxes.shown.value(0), kRuleNotice);
                    EXPECT_EQ(Value(c.field).toString(), c.written.toString()) << "accepted: written";
                }
                if (rule == TRule::AcceptedClosesWindow) {
                    QCoreApplication::processEvents();
                    EXPECT_TRUE(win.isNull()) << "the rule closed the window";
                }
                db::TField& f = t->FieldByName(c.field);
                f.OnValidate = nullptr;
                f.OnChange = nullptr;
                CloseWindow();
                // Record 3 as it was, for the next case.
                t->Cancel();
                ASSERT_TRUE(t->Locate("Cislo", 3));
                t->Edit();
                f.SetValue(before);
                t->Post();
            }
}

// A rule that shows its own box and aborts (an unknown code's list) refuses
// the text once: further focus-outs of the editor still holding it (clicks
// elsewhere in the window, each on the way to its close) neither show the
// box again nor write anything; the text stays in the open editor, which
// keeps the focus, until the user changes it.
TEST_F(GridEditorLifetime, ATextARuleRefusedWithItsOwnBoxIsNotWrittenAgainByLaterExits)
{
    BuildWindow();
    const QVariant before = Value("Nazev");
    TLoopingBoxes boxes;
    t->FieldByName("Nazev").OnValidate = [](db::TField&) {
        ui::MessageService().MessageBox(kRuleRefusal, QString(), ui::MB_OK);
        throw db::EAbort();
    };
    QWidget* editor = Enter(kEditors[0], true);
    ASSERT_NE(editor, nullptr);
    for (int i = 0; i < 3; ++i) {
        Leave(TRoad::OtherControl, editor);
        ASSERT_EQ(grid->OpenEditor(), editor) << "exit " << i;
        EXPECT_EQ(QApplication::focusWidget(), editor) << "exit " << i;
    }
    EXPECT_EQ(boxes.shown, QStringList{kRuleRefusal});
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), QStringLiteral("Dobre"));
    EXPECT_EQ(Value("Nazev").toString(), before.toString()) << "refused: nothing written";
    // A changed text is written again.
    QTest::keyClick(editor, Qt::Key_X);
    Leave(TRoad::OtherControl, editor);
    EXPECT_EQ(boxes.shown.size(), 2);
    t->FieldByName("Nazev").OnValidate = nullptr;
    t->Cancel();
}

} // namespace
