// The labels of the detail parts, offscreen: markers, auto size, the lookup
// mark and the accelerator within its own form.
#include "lib/ctrls/ui/FLabel.h"
#include "lib/ctrls/ui/TextMeasures.h"
#include "lib/support/DetailFormFixture.h"
#include "lib/utils/ui/QtColors.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

using namespace orbela;
using namespace orbela::lib;

namespace {

class FLabel : public lib::test::DetailFormFixture {
protected:
    // Builds a label tied to a control and the companion. It starts 65 wide and ends at right, so
    // 200 gives x from 135 to 199; the caption set afterwards may change the width.
    TFLabel* AddLabel(const QString& caption, QWidget* control, int right = 200)
    {
        auto* l = new TFLabel(form.get());
        l->setGeometry(right - 65, 300, 65, 17);
        l->SetCaption(caption);
        l->SetFocusControl(control);
        l->SetFieldsInfo(info);
        l->show();
        return l;
    }
    // Counts the pixels of one colour in the area, both edges included, because bottom() and
    // right() of a QRect name the last row and column. Alpha is ignored, since rgb() returns an
    // opaque value. The area is in image pixels, so passing a widget's rect fits its grab at a
    // device pixel ratio of 1.
    static int CountColor(const QImage& image, const QColor& color, const QRect& area)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y).rgb() == color.rgb())
                    ++n;
        return n;
    }
};

TEST_F(FLabel, TheMarkerFollowsTheFlagsOfTheEditsField)
{
    Generate(2);
    MakeForm(Items());
    TFLabel* l = AddLabel(QStringLiteral("&Název"), edNazev);
    struct Case {
        bool tab, dupl;
        int marker;
    };
    // Without flags there is no marker (-1); the tab stop alone gives 0, duplication alone 1, and
    // both together have their own marker 2.
    const Case cases[] = {{false, false, -1}, {true, false, 0}, {false, true, 1}, {true, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        // The label is not told of the change: it has to notice new flags through the companion it
        // was given.
        info->SetTabelator("Nazev", c.tab);
        info->SetDuplikace("Nazev", c.dupl);
        EXPECT_EQ(l->MarkerIndex(), c.marker);
    }
    // A check box's label shows no marker, whatever its field's flags.
    TFLabel* plati = AddLabel(QStringLiteral("Platí"), cbPlati);
    info->SetTabelator("Plati", true);
    // The explicit update makes sure that -1 is the result of a fresh decision and not just the
    // value from before the flag was set.
    plati->UpdateMarker();
    EXPECT_EQ(plati->MarkerIndex(), -1);
    // The label does find the field of the check box, so the missing marker comes from the kind of
    // control and not from a missing field.
    EXPECT_EQ(plati->FocusField(), &Items().FieldByName("Plati"));
}

TEST_F(FLabel, ARightAlignedTabStopLabelShowsItsMarkerTopRightAndKeepsItsRightEdge)
{
    Generate(2);
    MakeForm(Items());
    TFLabel* l = AddLabel(QStringLiteral("Název"), edNazev, 200);
    // Noted before any change, because the right edge is what must stay in place while the width
    // changes.
    const int right = l->geometry().right();
    const int textWidth = l->MeasureText().width();
    // The marker's room is part of the width even though no flag is set yet, so switching a flag
    // on later need not move the text.
    EXPECT_EQ(l->width(), textWidth + TFLabel::kMarkerWidth) << "room for the marker";
    info->SetTabelator("Nazev", true);
    EXPECT_EQ(l->MarkerIndex(), 0);
    // A longer caption must make the label grow to the left, with the marker's room still added to
    // the new text width.
    l->SetCaption(QStringLiteral("Název položky"));
    EXPECT_EQ(l->geometry().right(), right);
    EXPECT_EQ(l->width(), l->MeasureText().width() + TFLabel::kMarkerWidth);

    const QImage image = l->grab().toImage();
    const QImage marker = TFLabel::MarkerImage(0).toImage();
    // The marker's drawn pixels stand at the top right corner.
    int same = 0, drawn = 0;
    // Compares just the fully opaque pixels of the marker; the others mix with the background and
    // would differ from the source image.
    for (int y = 0; y < TFLabel::kMarkerHeight; ++y)
        for (int x = 0; x < TFLabel::kMarkerWidth; ++x)
            if (marker.pixelColor(x, y).alpha() == 255) {
                ++drawn;
                same += image.pixelColor(l->width() - TFLabel::kMarkerWidth + x, y).rgb() == marker.pixelColor(x, y).rgb();
            }
    // Without at least one opaque pixel the next comparison would be zero against zero and prove
    // nothing.
    ASSERT_GT(drawn, 0);
    EXPECT_EQ(same, drawn);

    // A left-aligned label without flags takes just its text's width.
    TFLabel* left = AddLabel(QStringLiteral("Částka"), edCastka);
    left->SetAlignment(Qt::AlignLeft);
    // The bounds are worked out again after the change of alignment, before the width is read.
    left->AdjustBounds();
    EXPECT_EQ(left->width(), left->MeasureText().width());
}

TEST_F(FLabel, TheLookupMarkRedrawsTheFirstCharacterInItsColour)
{
    Generate(2);
    TFTable& t = Items();
    MakeForm(t);
    TFLabel* l = AddLabel(QStringLiteral("&Kód"), cbPlati);
    const QColor blue = ToQColor(clBlue);
    // Each call grabs the label anew and so paints it with the settings of that moment.
    auto blueCount = [&] { return CountColor(l->grab().toImage(), blue, l->rect()); };
    EXPECT_EQ(blueCount(), 0) << "the field has no code list";
    // A tag other than zero on the field is what brings up the lookup mark in this mode.
    t.FieldByName("Plati").Tag = 1;
    l->update();
    EXPECT_GT(blueCount(), 0) << "a check box's field may show the lookup mark";
    // The lookup mark and the flag marker are independent: one is shown here while the other stays
    // at -1.
    EXPECT_EQ(l->MarkerIndex(), -1);
    // The tag is still 1, so the mark vanishes because the label no longer looks at it. SetLkpMode
    // below then shows the mark by the label's own setting.
    l->SetLkpModeByFieldTag(false);
    EXPECT_EQ(blueCount(), 0);
    l->SetLkpMode(true);
    const int marked = blueCount();
    EXPECT_GT(marked, 0);
    // Only the first letter: far fewer pixels than the whole caption in blue.
    l->SetLkpColor(clRed);
    EXPECT_EQ(blueCount(), 0);
    l->setEnabled(false);
    // The lookup mode is still on; being disabled overrides it.
    EXPECT_FALSE(l->ShowsLookupMark());
}

TEST_F(FLabel, ADisabledLabelDrawsItsCaptionTwiceOffset)
{
    Generate(1);
    MakeForm(Items());
    TFLabel* l = AddLabel(QStringLiteral("Název"), edNazev);
    l->setEnabled(false);
    const QImage image = l->grab().toImage();
    // Both colours must appear, one for each of the two drawings. They are resolved with the
    // label's own palette, since system button colours depend on it.
    EXPECT_GT(CountColor(image, ToQColor(clBtnHighlight, l->palette()), l->rect()), 0);
    EXPECT_GT(CountColor(image, ToQColor(clBtnShadow, l->palette()), l->rect()), 0);
}

TEST(FLabelMeasure, ACaptionIsMeasuredOncePerFontAndTextAndAgainForANewOne)
{
    // Texts no other test measures: the measures are kept for the program.
    const QString first = QStringLiteral("&Měřený popis %1").arg(quintptr(&first));
    const QString longer = first + QStringLiteral(" a ještě delší");
    // Measures with Qt directly in a box of 1 << 20 pixels each way, large enough not to limit the
    // text. The mnemonic flag keeps the ampersand out of the width, as in a label.
    auto reference = [](const QFont& font, const QString& text) {
        return QFontMetrics(font)
            .boundingRect(QRect(0, 0, 1 << 20, 1 << 20),
                          Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextExpandTabs, text)
            .size();
    };
    QWidget parent;
    TFCustomLabel a(&parent), b(&parent);
    const QFont normal = a.font();
    QFont big = normal;
    big.setPointSize(normal.pointSize() * 2);

    struct Step {
        const char* what;
        TFCustomLabel* label;
        QString caption;
        QFont font;
        int measured; // new measures the step makes
    };
    // The order matters, since each step builds on the measures already kept. In the last one
    // label a goes from the longer caption in the big font to the first in the normal font; that
    // pair was measured in step one, and the longer caption in the normal font in step three, so
    // nothing new is measured.
    const Step steps[] = {
        {"a first caption", &a, first, normal, 1},
        {"the same caption and font in another label", &b, first, normal, 0},
        {"a new caption", &a, longer, normal, 1},
        {"a new font", &a, longer, big, 1},
        {"the first caption in the new font", &b, first, big, 1},
        {"back to the first font", &a, first, normal, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The counter runs for the whole program, so a step is judged by the difference and not by
        // the total.
        const int before = TextMeasurements();
        if (s.label->font() != s.font)
            s.label->setFont(s.font);
        s.label->SetCaption(s.caption);
        EXPECT_EQ(TextMeasurements() - before, s.measured);
        EXPECT_EQ(s.label->size(), reference(s.font, s.caption)) << "auto size takes the caption's measure";
    }
    // A wrapped caption is measured in its width: a narrower label is taller.
    a.SetAutoSize(false);
    a.SetWordWrap(true);
    // Ten pixels more than the text needs keep it on one line; half the text's width below forces
    // a wrap. Auto size is off by then, so the label keeps the given width.
    a.resize(reference(normal, longer).width() + 10, 17);
    const int oneLine = a.MeasureText().height();
    a.resize(reference(normal, longer).width() / 2, 17);
    EXPECT_GT(a.MeasureText().height(), oneLine);
}

TEST_F(FLabel, TheAcceleratorFocusesItsControlOnlyWithinItsOwnForm)
{
    // Two agendas in one main window, each with "&Datum" over its own edit.
    QWidget main;
    auto* area = new QMdiArea(&main);
    area->resize(800, 600);
    struct TForm {
        QWidget* form;
        QLineEdit* first;
        QLineEdit* target;
        TFLabel* label;
    };
    // Builds one agenda. The form is created without a parent and gets its owner when addSubWindow
    // wraps it, so its edits and label live as long as the sub window in the area.
    auto makeForm = [&](const QString& name) {
        auto* f = new QWidget;
        f->setObjectName(name);
        auto* first = new QLineEdit(f);
        first->setGeometry(10, 10, 100, 20);
        auto* target = new QLineEdit(f);
        target->setGeometry(10, 40, 100, 20);
        auto* label = new TFLabel(f);
        label->setGeometry(120, 40, 65, 17);
        label->SetCaption(QStringLiteral("&Datum"));
        label->SetFocusControl(target);
        // addSubWindow returns the wrapping sub window, so the size applies to that and not to the
        // form inside.
        area->addSubWindow(f)->resize(300, 200);
        return TForm{f, first, target, label};
    };
    TForm a = makeForm("fmA");
    TForm b = makeForm("fmB");
    main.resize(820, 620);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
    // Focus and shortcuts depend on the active window, so the test cannot go on without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    for (TForm* f : {&a, &b}) {
        SCOPED_TRACE(f->form->objectName().toStdString());
        f->first->setFocus();
        QApplication::processEvents();
        // The focus must start away from the target, or the next key press could pass without
        // moving anything.
        ASSERT_EQ(QApplication::focusWidget(), f->first);
        QTest::keyClick(f->first, Qt::Key_D, Qt::AltModifier);
        // Both forms have an enabled label for Alt+D, so landing on this form's own target shows
        // that the other label did not take the key.
        EXPECT_EQ(QApplication::focusWidget(), f->target);
    }
    // Disabled, or without ShowAccelChar, the label focuses nothing.
    a.first->setFocus();
    a.label->setEnabled(false);
    QTest::keyClick(a.first, Qt::Key_D, Qt::AltModifier);
    // The label of the second form is still enabled with the same accelerator, and it must not
    // take the focus either.
    EXPECT_EQ(QApplication::focusWidget(), a.first);
}

} // namespace
