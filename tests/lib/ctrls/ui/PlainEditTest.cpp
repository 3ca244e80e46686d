// The plain edit and the plain check box of dialogs, offscreen: numbers,
// dates, display texts, the framed state and the suggested value.
#include "lib/ctrls/ui/FEdit.h"
#include "lib/ctrls/ui/FFramedEdit.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/sys/ui/FSysBeep.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/ui/ui/TitleIconStyle.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace orbela;
using namespace orbela::lib;

namespace {

class PlainEdit : public ::testing::Test {
protected:
    // Puts two edits into a shown and active window, with the focus on the first one. Focus events
    // need an active window, and starting on the first edit makes a later Enter() a real change of
    // focus.
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(form.get());
        first = new TFEdit(form.get());
        edit = new TFEdit(form.get());
        layout->addWidget(first);
        layout->addWidget(edit);
        form->resize(300, 120);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        first->setFocus();
        QApplication::processEvents();
    }
    // Moves the focus to the edit under test as the Tab key would; this is the entry that frames
    // it.
    void Enter()
    {
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    void Leave()
    {
        first->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Sends one key press for each character straight to the edit, wherever the focus is. The key
    // code is the upper-case letter or the character itself, so "a" goes as key A with the text
    // "a", and a comma as the comma key. No releases are sent.
    void Type(const QString& text)
    {
        for (const QChar ch : text) {
            const int key = ch.isLetterOrNumber() ? int(ch.toUpper().unicode()) : int(ch.unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
    }

    std::unique_ptr<QWidget> form;
    TFEdit* first = nullptr;
    TFEdit* edit = nullptr;
    // Take() gives the beeps since the last call, so each case starts again from zero.
    sys::TBeepCounter beeps;
};

TEST_F(PlainEdit, ANumberEditTakesTheDecimalCommaAndRefusesAThirdDecimal)
{
    struct Case {
        const char* typed;
        const char* text;
        int beeps;
    };
    // A refused character costs one beep and the rest goes on: in "1,2,3" the second comma is
    // dropped and the 3 becomes the second decimal, giving "1,23". A point is taken as a comma,
    // and a comma without a digit before it is refused, so ",5" leaves "5".
    const Case cases[] = {
        {"1,23", "1,23", 0},   {"1,234", "1,23", 1}, {"1.5", "1,5", 0},   {"12a", "12", 1},
        {"-3", "-3", 0},       {"1,2,3", "1,23", 1}, {"0,5", "0,5", 0}, {",5", "5", 1},
    };
    edit->SetEditValueType(TEditValueType::evtFloat);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->clear();
        Enter();
        Type(QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(beeps.Take(), c.beeps);
        // Leaving makes the next round's Enter() a new entry.
        Leave();
    }
    // A text edit takes every character.
    edit->SetEditValueType(TEditValueType::evtText);
    edit->clear();
    Enter();
    // The third decimal and the letter, both refused above, are now kept without a beep.
    Type("1,234a");
    EXPECT_EQ(edit->text(), "1,234a");
    EXPECT_EQ(beeps.Take(), 0);
}

TEST_F(PlainEdit, DisplayTextsOfNumbersAndDates)
{
    struct Case {
        TEditValueType type;
        const char* format;
        const char* text;
        QString shown;
    };
    // A leading comma in the number format groups the thousands with a no-break space, and the
    // decimal point is shown as a comma. In dates the slash becomes a dot, dd pads to two digits
    // while d does not, and mm after hh means minutes: "5.3.2024 7:09:00" gives "05.03.2024
    // 07:09". A text that is no number or date, or an empty format, leaves the text as it is.
    const Case cases[] = {
        {TEditValueType::evtFloat, ",0.00", "1234,5", QStringLiteral("1\u00A0234,50")},
        {TEditValueType::evtFloat, "0.00", "-5", "-5,00"},
        {TEditValueType::evtFloat, ",0.00", "abc", "abc"},
        {TEditValueType::evtDate, "dd/mm/yyyy", "5.3.2024", "05.03.2024"},
        {TEditValueType::evtDate, "d/m/yy", "5.3.2024", "5.3.24"},
        {TEditValueType::evtDate, "dd/mm/yyyy hh:mm", "5.3.2024 7:09:00", "05.03.2024 07:09"},
        {TEditValueType::evtDate, "", "5.3.2024", "5.3.2024"},
        {TEditValueType::evtDate, "dd/mm/yyyy", "---", "---"},
        {TEditValueType::evtText, "", "text", "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit->SetEditValueType(c.type);
        // The format has to follow the value type, because choosing a type brings its own format
        // and would replace one set earlier.
        edit->SetDisplayFormat(QString::fromUtf8(c.format));
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit->DisplayText(), c.shown);
    }
    // The value type brings its usual format along.
    TFEdit e;
    e.SetEditValueType(TEditValueType::evtFloat);
    EXPECT_EQ(e.DisplayFormat(), ",0.00");
    e.SetEditValueType(TEditValueType::evtDate);
    EXPECT_EQ(e.DisplayFormat(), "dd/mm/yyyy");
}

TEST_F(PlainEdit, UnfocusedItPaintsTheDisplayTextFocusedTheRawText)
{
    edit->SetEditValueType(TEditValueType::evtFloat);
    edit->setText("1234,5");
    EXPECT_EQ(edit->DisplayText(), QStringLiteral("1\u00A0234,50"));
    // Typing (not framed) shows the raw text.
    Enter();
    // The first key typed into the framed edit replaces the whole text, so "1234,5" gives way to
    // "6" and the frame goes off.
    Type("6");
    EXPECT_FALSE(edit->Frame());
    EXPECT_EQ(edit->text(), "6");
    // While the edit is being typed in, a text set from code stays raw and is not grouped or
    // padded.
    edit->setText("1234,5");
    EXPECT_EQ(edit->text(), "1234,5");
}

TEST_F(PlainEdit, NegativeNumbersInTheirColourAndALoneMinusBecomesDashes)
{
    edit->SetEditValueType(TEditValueType::evtFloat);
    edit->setText("-5");
    const QColor red = ToQColor(clRed);
    // The colour is set through the palette's text role as soon as the text changes, with no focus
    // needed; the positive number below must give it up again.
    EXPECT_EQ(edit->palette().color(QPalette::Text).rgb(), red.rgb());
    edit->setText("5");
    EXPECT_NE(edit->palette().color(QPalette::Text).rgb(), red.rgb());
    edit->setText("-");
    Enter();
    // The dashes come with the entry. The text was still a lone minus when it was set.
    EXPECT_EQ(edit->text(), "---");
    EXPECT_TRUE(edit->Frame());
}

TEST_F(PlainEdit, ADateIsCompletedWhenFramedOrBeepsAndStays)
{
    // Fixes today at 15 March 2024, because a lone day is completed from the current month and
    // year: "5" becomes "5.3.2024".
    TClockOverride today(QDate(2024, 3, 15));
    struct Case {
        const char* text;
        const char* after;
        int beeps;
    };
    // The 31st of February does not exist, so that text stays as typed and beeps once. Empty text
    // and the dashes stand for no date and pass without a beep.
    const Case cases[] = {{"5", "5.3.2024", 0}, {"31.2.", "31.2.", 1}, {"-", "---", 0}, {"", "", 0}, {"---", "---", 0}};
    edit->SetEditValueType(TEditValueType::evtDate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit->setText(QString::fromUtf8(c.text));
        Enter();
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(beeps.Take(), c.beeps);
        Leave();
    }
}

TEST_F(PlainEdit, TheSuggestedValueOnlyOnTheFirstEntryWithAnEmptyText)
{
    int calls = 0;
    edit->OnDefaultValue = [&] {
        ++calls;
        // Checked inside the callback, since only there can the order be seen: the value is asked
        // for first and the frame follows.
        EXPECT_FALSE(edit->Frame()) << "asked before the framed state goes on";
    };
    edit->setText("x");
    // This entry finds a text, so nothing is suggested, yet it uses up the one first entry. That
    // is why the later entry with an empty text asks for nothing.
    Enter();
    Leave();
    EXPECT_EQ(calls, 0);
    edit->clear();
    Enter();
    Leave();
    EXPECT_EQ(calls, 0) << "the first entry is past";

    // A new edit is needed to see the call, as the fixture's edit has its first entry behind it.
    // The form owns it.
    TFEdit* fresh = new TFEdit(form.get());
    form->layout()->addWidget(fresh);
    fresh->show();
    int freshCalls = 0;
    fresh->OnDefaultValue = [&] { ++freshCalls; };
    fresh->setFocus(Qt::TabFocusReason);
    Leave();
    // The text is still empty on this second entry, so the count of 1 shows that being first
    // matters as well.
    fresh->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(freshCalls, 1);
}

TEST_F(PlainEdit, ThePlainCheckBoxNotesClicksAndAsksForItsValueOnEveryEntry)
{
    auto* box = new TFCheckBox(form.get());
    form->layout()->addWidget(box);
    box->show();
    QStringList trace;
    // Notes the state at the moment of the call. The expected "sys 1" before "click" shows that
    // the box is already checked then and that this callback runs before the clicked signal.
    box->OnSysChange = [&] { trace << QStringLiteral("sys %1").arg(box->isChecked()); };
    QObject::connect(box, &QCheckBox::clicked, [&] { trace << "click"; });
    int defaults = 0;
    box->OnDefaultValue = [&] { ++defaults; };
    box->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(defaults, 1);
    // The point lies a few pixels from the left edge at half height, to hit the box itself.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_EQ(trace, (QStringList{"sys 1", "click"}));
    EXPECT_TRUE(box->ClickedSinceEntry());
    // The state on entry keeps the value from before the click, which is what Esc can go back to.
    EXPECT_FALSE(box->StateOnEntry());
    Leave();
    box->setFocus(Qt::TabFocusReason);
    // Unlike the edit, the check box asks again on a later entry. That entry also forgets the
    // click and takes the present state as its new starting point.
    EXPECT_EQ(defaults, 2);
    EXPECT_FALSE(box->ClickedSinceEntry());
    EXPECT_TRUE(box->StateOnEntry());
}

TEST(FramedEditPanel, ACopiedPanelLooksAsTheStyleDrawsItAndIsDrawnOncePerSizeStateAndColours)
{
    QWidget parent;
    // The comparison with a plain line edit holds for the Fusion style; under another one the test
    // is skipped and not failed.
    if (qstrcmp(ui::DrawingStyle(parent.style())->metaObject()->className(), "QFusionStyle") != 0)
        GTEST_SKIP() << "the panel is copied in the style known to draw it from its option";
    // Sizes no other test paints: the panels are kept for the program.
    auto make = [&](QLineEdit* e, int width) {
        e->setParent(&parent);
        e->setText(QStringLiteral("12 345,60"));
        e->resize(width, 23);
        return e;
    };
    QLineEdit* plain = make(new QLineEdit, 137);
    // make() returns the object it was given, so the cast back to the framed type is right.
    TFFramedEdit* a = static_cast<TFFramedEdit*>(make(new TFFramedEdit, 137));
    TFFramedEdit* b = static_cast<TFFramedEdit*>(make(new TFFramedEdit, 137));
    // Returns how many panels were drawn while f ran, as a difference, since the counter is shared
    // by the whole program.
    auto drawn = [](const std::function<void()>& f) {
        const int before = TFFramedEdit::PanelsDrawn();
        f();
        return TFFramedEdit::PanelsDrawn() - before;
    };
    QImage first, second;
    EXPECT_EQ(drawn([&] { first = a->grab().toImage(); }), 1);
    EXPECT_EQ(drawn([&] { second = b->grab().toImage(); }), 0) << "the same size and colours: a copy";
    // The framed edit has colours of its own; the plain one takes them over so that the images can
    // differ just by the way the panel is painted.
    plain->setPalette(a->palette());
    EXPECT_EQ(first, plain->grab().toImage()) << "the copy looks as Qt paints a line edit";
    EXPECT_EQ(second, first);

    struct Case {
        const char* what;
        std::function<void(QLineEdit*)> change;
    };
    // The changes add up: the new base colour is tried at the width of 151, and the disabled state
    // with both. Each step therefore asks for a panel not seen before.
    const Case cases[] = {
        {"another width", [](QLineEdit* e) { e->resize(151, 23); }},
        {"another base colour",
         [](QLineEdit* e) {
             QPalette p = e->palette();
             p.setColor(QPalette::Base, QColor(255, 255, 170));
             e->setPalette(p);
         }},
        {"disabled", [](QLineEdit* e) { e->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three edits get the change, so that the plain one stays a fair model and the second
        // framed one can reuse the panel drawn for the first.
        c.change(plain);
        c.change(a);
        c.change(b);
        EXPECT_EQ(drawn([&] { first = a->grab().toImage(); }), 1) << "a panel not drawn yet";
        EXPECT_EQ(drawn([&] { second = b->grab().toImage(); }), 0);
        plain->setPalette(a->palette()); // the framed edit keeps its colours in every state
        EXPECT_EQ(first, plain->grab().toImage());
        EXPECT_EQ(second, first);
    }
}

} // namespace

namespace {

// Counts the Enter notices the form receives.
class TNotices : public QObject {
public:
    int count = 0;
    // Counts and returns false, so the form still receives the event as it would without the
    // filter.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == TEnterNoticeEvent::kType)
            ++count;
        return false;
    }
};

TEST_F(PlainEdit, TheKeysOfThePlainEditFramedAndWhileTyping)
{
    TNotices notices;
    form->installEventFilter(&notices);
    edit->setText("abc");
    // Enter, framed: the next control and a posted notice.
    first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(first->Frame());
    QTest::keyClick(first, Qt::Key_Return);
    // The notice is posted and not sent, so it arrives only when the event loop runs.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(notices.count, 1);
    EXPECT_TRUE(edit->Frame());

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool framed;
        // The value -2 means that the caret is not checked in that case.
        int caret; // -1: the end
    };
    const Case cases[] = {
        {"Insert", Qt::Key_Insert, {}, false, 0},
        {"F2", Qt::Key_F2, {}, false, -1},
        {"Shift+Left keeps the frame", Qt::Key_Left, Qt::ShiftModifier, true, -2},
        {"F5 keeps the frame", Qt::Key_F5, {}, true, -2},
        {"Delete leaves it", Qt::Key_Delete, {}, false, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setText("abc");
        Leave();
        // Leaving and entering again frames the edit, so each key meets the same starting state
        // whatever the case before did.
        Enter();
        ASSERT_TRUE(edit->Frame());
        QTest::keyClick(edit, c.key, c.mods);
        EXPECT_EQ(edit->Frame(), c.framed);
        if (c.caret != -2) {
            // The end of "abc" is position 3.
            EXPECT_EQ(edit->cursorPosition(), c.caret < 0 ? 3 : c.caret);
        }
    }

    // Esc and Ctrl+U while typing undo the typing and frame again.
    for (const auto& undo : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
                             std::pair{Qt::Key_U, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        edit->setText("abc");
        Leave();
        Enter();
        // Typing starts on the framed text and replaces it, so "xy" stands alone and "abc" can
        // come back only from what the edit kept at the entry.
        Type("xy");
        ASSERT_EQ(edit->text(), "xy");
        QTest::keyClick(edit, undo.first, undo.second);
        EXPECT_EQ(edit->text(), "abc");
        EXPECT_TRUE(edit->Frame());
    }
    // Enter while typing: framed again, the focus goes on, no notice.
    Type("z");
    // Clears the notice counted at the start of the test, so that zero below speaks for this key
    // alone.
    notices.count = 0;
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(notices.count, 0);
}

TEST_F(PlainEdit, SpaceAndShiftF4GiveTheSuggestedValue)
{
    edit->setText("abc");
    int calls = 0;
    edit->OnDefaultValue = [&] {
        ++calls;
        edit->setText("návrh");
    };
    // The text is not empty, so the entry asks for nothing and the first call counted comes from
    // Shift+F4.
    Enter();
    QTest::keyClick(edit, Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("návrh"));
    // Space in the framed edit asks as well, but goes on to typing: the frame is off and the
    // suggestion is selected, so the next character would replace it.
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(edit->Frame());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("návrh"));
}

TEST_F(PlainEdit, ThePlainCheckBoxKeys)
{
    auto* box = new TFCheckBox(form.get());
    form->layout()->addWidget(box);
    box->show();
    box->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool checked;
    };
    // The expected states alternate, starting from an unchecked box, so a key that did nothing
    // would fail its case. A, Y and the keypad plus check the box; N, F and the keypad minus clear
    // it.
    const Case cases[] = {{Qt::Key_A, {}, true},  {Qt::Key_N, {}, false}, {Qt::Key_Y, {}, true},
                          {Qt::Key_F, {}, false}, {Qt::Key_Plus, Qt::KeypadModifier, true},
                          {Qt::Key_Minus, Qt::KeypadModifier, false}};
    for (const Case& c : cases) {
        QTest::keyClick(box, c.key, c.mods);
        EXPECT_EQ(box->isChecked(), c.checked) << QKeySequence(c.key).toString().toStdString();
    }
    // Esc after a click: the state on entry again.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    // The last case left the box unchecked, so the click must have checked it; otherwise the Esc
    // below would prove nothing.
    ASSERT_TRUE(box->isChecked());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->isChecked());
    // Up goes to the control above.
    QTest::keyClick(box, Qt::Key_Up);
    // The box was added to the layout last, right under the edit.
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

} // namespace
