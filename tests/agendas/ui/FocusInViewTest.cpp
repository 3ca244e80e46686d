// Whatever moves the focus to a control of a window's form — Home/End and
// the arrows of the key map, the Enter walk, a label's Alt letter, the
// discrepancy list's "Opravit", the control a window restores when it opens —
// brings it into view when the form is larger than its scroll box: what the
// user types lands where it is seen.

#include "InvoiceWindowFixture.h"

#include "agendas/ui/SeriesTree.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/sys/ui/FSysFocus.h"
#include "platform/ui/DialogService.h"
#include "shell/forms/Openers.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QScrollBar>

namespace orbela::test {
namespace {

using db::TDataSetState;

struct TScrolledWindow {
    const char* window;
    bool (*open)();
    const char* field; // an edit at the form's top left
    const char* lettered; // a field whose label has an Alt letter
    int node;             // the series chosen in the window's tree (-1: none)
    bool check;           // a new record with a text only is refused by the checks
};
const TScrolledWindow kScrolledWindows[] = {
    {"TfmLPokladna", shell::OpenLPokladna, "Doklad", "UcetD", 1, true},
    {"TfmLIntDokl", shell::OpenLIntDokl, "Doklad", "Castka", 1, false},
    {"TfmLPrijateDokl", shell::OpenLPrijateDokl, "DokladS", "Text", 2, true},
    {"TfmLVydaneDokl", shell::OpenLVydaneDokl, "DokladS", "Text", 1, false},
    {"TfmLPZ", shell::OpenLPZ, "DokladS", "DatumDPH", 3, true},
};

class FocusInView : public InvoiceWindowFixture {
protected:
    // The control's place in the box's content.
    static QRect InContent(lib::TFScrollBox& box, QWidget* control)
    {
        return QRect(control->mapTo(box.widget(), QPoint(0, 0)), control->size());
    }
    // What of the content the box shows at the bars' values.
    static QRect View(lib::TFScrollBox& box, QPoint at)
    {
        return QRect(at, box.viewport()->size());
    }
    static QPoint Bars(lib::TFScrollBox& box)
    {
        return {box.horizontalScrollBar()->value(), box.verticalScrollBar()->value()};
    }
    // Whether the box shows the whole control, or its top left corner when
    // it is larger than the box.
    static bool Shown(lib::TFScrollBox& box, QWidget* control, QPoint at)
    {
        const QRect view = View(box, at);
        const QRect r = InContent(box, control);
        auto across = [](int from, int length, int viewFrom, int viewLength) {
            return length > viewLength ? from >= viewFrom && from < viewFrom + viewLength
                                       : from >= viewFrom && from + length <= viewFrom + viewLength;
        };
        return across(r.x(), r.width(), view.x(), view.width()) && across(r.y(), r.height(), view.y(), view.height());
    }
    static bool Shown(lib::TFScrollBox& box, QWidget* control) { return Shown(box, control, Bars(box)); }
    // Scrolls the box to the far corner from the control, so that it is not shown.
    static void Away(lib::TFScrollBox& box, QWidget* control)
    {
        const QRect r = InContent(box, control);
        const QSize content = box.widget()->size();
        QScrollBar* h = box.horizontalScrollBar();
        QScrollBar* v = box.verticalScrollBar();
        h->setValue(r.center().x() < content.width() / 2 ? h->maximum() : h->minimum());
        v->setValue(r.center().y() < content.height() / 2 ? v->maximum() : v->minimum());
        TKeyDriver::Settle();
    }
    static QString Name(QWidget* w) { return w ? w->objectName() : QStringLiteral("(none)"); }
    // The focused control is in the box and shown; the move had to scroll:
    // it was not shown from where the box stood before it.
    static void ExpectShown(lib::TFScrollBox& box, QPoint before, const char* move)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && box.widget()->isAncestorOf(focus)) << move << ": " << Name(focus).toStdString();
        EXPECT_TRUE(Shown(box, focus)) << move << ": " << Name(focus).toStdString() << " at "
                                       << InContent(box, focus).x() << "," << InContent(box, focus).y()
                                       << ", the box shows " << Bars(box).x() << "," << Bars(box).y() << " "
                                       << box.viewport()->width() << "x" << box.viewport()->height();
        EXPECT_FALSE(Shown(box, focus, before)) << move << ": " << Name(focus).toStdString()
                                                << " was in view already; the case proves nothing";
    }
    struct TOpened {
        shell::TfmAbsDb* w = nullptr;
        db::TDataSet* ds = nullptr;
        lib::TFDBEdit* edit = nullptr;
    };
    // The window opened on its series, at a size whose form scrolls both ways.
    TOpened Open(const TScrolledWindow& c)
    {
        c.open();
        TOpened o;
        o.w = keys->WaitActive(QString::fromUtf8(c.window));
        if (!o.w)
            return {};
        if (c.node >= 0 && !agendas::TSeriesTree::Of(o.w)->Select(c.node)) {
            ADD_FAILURE() << "the series " << c.node << " of " << Nodes(dynamic_cast<shell::TfmAbsDbNvg&>(*o.w)).join(", ").toStdString();
            return {};
        }
        o.w->SubWindow()->resize(440, 300);
        keys->Settle();
        o.ds = o.w->FDBGrid1->DataSource()->DataSet();
        o.edit = EditOf(*o.w, QString::fromUtf8(c.field));
        return o.edit ? o : TOpened{};
    }
    static bool Scrolls(lib::TFScrollBox& box)
    {
        return box.horizontalScrollBar()->maximum() > 0 || box.verticalScrollBar()->maximum() > 0;
    }
};

TEST_F(FocusInView, EveryFocusMoveShowsTheFocusedControlInTheScrolledForm)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    Firm("P");
    for (const TScrolledWindow& c : kScrolledWindows) {
        SCOPED_TRACE(c.window);
        TOpened o = Open(c);
        ASSERT_TRUE(o.edit) << "the window, its series and field";
        auto [w, ds, edit] = o;
        lib::TFScrollBox& box = *w->ScrollBox1;
        ASSERT_TRUE(Scrolls(box)) << box.viewport()->width() << "x" << box.viewport()->height() << " of " << box.widget()->width() << "x" << box.widget()->height();
        keys->Focus("FDBGrid1");
        keys->Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(ds->State(), TDataSetState::dsInsert);
        QWidget* first = sys::NextDataControl(edit, sys::fdFirst);
        QWidget* last = sys::NextDataControl(edit, sys::fdLast);
        ASSERT_TRUE(first && last && first != last);

        // From a control, the box scrolled away from where the move goes.
        auto move = [&](QWidget* from, QWidget* awayFrom, const char* name, auto&& keysOfMove) {
            from->setFocus(Qt::TabFocusReason);
            keys->Settle();
            Away(box, awayFrom);
            const QPoint before = Bars(box);
            keysOfMove();
            ExpectShown(box, before, name);
        };
        move(first, last, "End", [&] { keys->Key(Qt::Key_End); });
        EXPECT_EQ(QApplication::focusWidget(), last);
        move(last, first, "Home", [&] { keys->Key(Qt::Key_Home); });
        EXPECT_EQ(QApplication::focusWidget(), first);
        move(first, last, "Ctrl+Right", [&] { keys->Key(Qt::Key_Right, Qt::ControlModifier); });
        EXPECT_EQ(QApplication::focusWidget(), last);
        move(last, first, "Ctrl+Left", [&] { keys->Key(Qt::Key_Left, Qt::ControlModifier); });
        EXPECT_EQ(QApplication::focusWidget(), first);
        QWidget* beforeLast = sys::NextDataControl(last, sys::fdPrevious);
        move(beforeLast, beforeLast, "Right", [&] { keys->Key(Qt::Key_Right); });
        EXPECT_EQ(QApplication::focusWidget(), last);
        QWidget* second = sys::NextDataControl(first, sys::fdNext);
        move(second, second, "Left", [&] { keys->Key(Qt::Key_Left); });
        EXPECT_EQ(QApplication::focusWidget(), first);
        QWidget* named = EditOf(*w, QString::fromUtf8(c.lettered));
        ASSERT_TRUE(named);
        const Qt::Key letter = LetterOf(*w, named);
        ASSERT_NE(letter, Qt::Key_unknown);
        move(named == first ? last : first, named, "Alt letter", [&] { keys->Key(letter, Qt::AltModifier); });
        EXPECT_EQ(QApplication::focusWidget(), named);

        // The Enter walk shows each control as it reaches it.
        first->setFocus(Qt::TabFocusReason);
        keys->Settle();
        QSet<QWidget*> reached;
        for (int i = 0; i < 80 && QApplication::focusWidget() != last; ++i) {
            keys->Key(Qt::Key_Return);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && box.widget()->isAncestorOf(focus)) << "Enter " << i << ": " << Name(focus).toStdString();
            EXPECT_TRUE(Shown(box, focus)) << "Enter " << i << ": " << Name(focus).toStdString();
            reached << focus;
        }
        EXPECT_EQ(QApplication::focusWidget(), last) << "the walk reaches the last control";
        EXPECT_GT(reached.size(), 5);

        // "Opravit" on the first line of the checks of a record with a text only.
        if (c.check) {
            ds->FieldByName("Text").SetValue(QStringLiteral("Pokus"));
            first->setFocus(Qt::TabFocusReason);
            keys->Settle();
            Away(box, first);
            const QPoint before = Bars(box);
            dialogs.ExpectCheck(ui::IDOK, 0);
            keys->Key(Qt::Key_F9);
            EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
            ExpectShown(box, before, "Opravit");
        }
        ds->Cancel();

        // The control focused when the window closed is focused and shown
        // when it opens again, at the size it closed at.
        last->setFocus(Qt::TabFocusReason);
        keys->Settle();
        const QString restored = last->objectName();
        w->Free();
        keys->Settle();
        c.open();
        w = keys->WaitActive(QString::fromUtf8(c.window));
        ASSERT_TRUE(w);
        keys->Settle();
        lib::TFScrollBox& again = *w->ScrollBox1;
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(Name(focus), restored);
        ASSERT_TRUE(Scrolls(again));
        EXPECT_TRUE(Shown(again, focus)) << "at the opening";
        EXPECT_FALSE(Shown(again, focus, QPoint(0, 0))) << "out of view unscrolled; the case proves nothing";
        w->Free();
        keys->Settle();
    }
}

} // namespace
} // namespace orbela::test
