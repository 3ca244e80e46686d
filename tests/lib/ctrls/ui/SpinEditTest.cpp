/*
 * Drives a TFSpinEdit with simulated keys, clicks and timer events and compares its text, value,
 * focus and beeps with fixed expectations. Tests that need focus or neighbours build a TStage,
 * which shows the spin edit between two line edits and hands it the focus. Moving the focus on
 * with Leave() is what sets off the clamping of typed text. Table tests build a new stage per
 * entry, so value and beep count start afresh.
 */
#include "lib/ctrls/ui/FSpinEdit.h"
#include "lib/sys/ui/FSysBeep.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "support/QtPrinters.h"

using namespace orbela;
using namespace orbela::lib;

namespace {

// A window with an edit above and below the spin edit (limits 1 and 24).
struct TStage {
    TStage()
    {
        auto* layout = new QVBoxLayout(&window);
        above = new QLineEdit(&window);
        spin = new TFSpinEdit(&window);
        below = new QLineEdit(&window);
        layout->addWidget(above);
        layout->addWidget(spin);
        layout->addWidget(below);
        // The limits go in before the value because SetValue clamps to them. 5 lies inside 1 to
        // 24, so it stays and is the start value that later checks compare with.
        spin->SetMinValue(1);
        spin->SetMaxValue(24);
        spin->SetValue(5);
        window.show();
        // Only a widget of the active window can hold the keyboard focus, so the window is
        // activated before setFocus.
        QApplication::setActiveWindow(&window);
        spin->setFocus();
        QApplication::processEvents();
    }
    void Leave()
    {
        below->setFocus();
        QApplication::processEvents();
    }
    // Parent and owner of the three edits; the raw pointers are valid only as long as it lives.
    QWidget window;
    QLineEdit* above;
    TFSpinEdit* spin;
    QLineEdit* below;
    sys::TBeepCounter beeps;
};

TEST(SpinEdit, TypingAndLeaving)
{
    const struct {
        const char* typed;
        bool editor;
        const char* shown;  // text before leaving
        int value;          // Value before leaving
        const char* after;  // text after leaving
        int beeps;
    } cases[] = {
        {"30", true, "30", 30, "24", 0},     // clamped on leaving
        {"0", true, "0", 0, "1", 0},
        {"12", true, "12", 12, "12", 0},
        {"-3", true, "-3", -3, "1", 0},
        {"ab", true, "", 1, "1", 2},         // letters beep and are dropped; empty reads 1
        {"1,5", true, "1,5", 1, "1", 0},     // no integer: shown as the value read
        {"--", true, "--", 1, "1", 0},
        {"7", false, "5", 5, "5", 1},        // the editor is off: nothing typed
        {"x", false, "5", 5, "5", 1},
    };
    for (const auto& c : cases) {
        TStage s;
        s.spin->SetEditorEnabled(c.editor);
        // With the editor off the starting "5" must stay, so that an unchanged text shows that
        // typing was refused.
        if (c.editor)
            s.spin->clear();
        QTest::keyClicks(s.spin, c.typed);
        EXPECT_EQ(s.spin->text(), QString::fromLatin1(c.shown)) << c.typed;
        // While the focus is inside, Value() gives the typed number unclamped: "30" reads 30 and
        // turns into 24 only in Leave().
        EXPECT_EQ(s.spin->Value(), c.value) << c.typed;
        s.Leave();
        EXPECT_EQ(s.spin->text(), QString::fromLatin1(c.after)) << c.typed;
        EXPECT_EQ(s.beeps.Count(), c.beeps) << c.typed;
    }
}

TEST(SpinEdit, ValueIsAlwaysClampedEvenBetweenEqualLimits)
{
    TStage s;
    s.spin->SetValue(99);
    EXPECT_EQ(s.spin->text(), "24");
    // Both limits become 3. Equal limits still count as limits, so the 0 set next comes out as 3.
    s.spin->SetMinValue(3);
    s.spin->SetMaxValue(3);
    s.spin->SetValue(0);
    EXPECT_EQ(s.spin->text(), "3");
    TFSpinEdit fresh;
    EXPECT_EQ(fresh.text(), "0");
}

TEST(SpinEdit, EditorOffRefusesDeletingAndPastingButTheButtonsStep)
{
    TStage s;
    s.spin->SetEditorEnabled(false);
    // 17 lies within the limits, so a text that stays "5" means the paste was refused and not
    // clamped.
    QApplication::clipboard()->setText("17");
    s.spin->selectAll();
    QTest::keySequence(s.spin, QKeySequence::Paste);
    QTest::keyClick(s.spin, Qt::Key_Backspace);
    QTest::keyClick(s.spin, Qt::Key_Delete);
    QTest::keySequence(s.spin, QKeySequence::Cut);
    EXPECT_EQ(s.spin->text(), "5");
    s.spin->UpClick();
    EXPECT_EQ(s.spin->Value(), 6);
    QTest::mouseClick(s.spin->Button()->DownButton(), Qt::LeftButton);
    EXPECT_EQ(s.spin->Value(), 5);

    s.spin->SetEditorEnabled(true);
    s.spin->selectAll();
    QTest::keySequence(s.spin, QKeySequence::Paste);
    EXPECT_EQ(s.spin->text(), "17");
    // Read-only blocks the paste even with the editor on. The clipboard gets a different number so
    // that a paste getting through would show.
    s.spin->setReadOnly(true);
    s.spin->selectAll();
    QApplication::clipboard()->setText("3");
    QTest::keySequence(s.spin, QKeySequence::Paste);
    EXPECT_EQ(s.spin->text(), "17");
}

TEST(SpinEdit, ReadOnlyButtonsBeepAndChangeNothing)
{
    TStage s;
    s.spin->setReadOnly(true);
    s.spin->UpClick();
    s.spin->DownClick();
    EXPECT_EQ(s.spin->Value(), 5);
    EXPECT_EQ(s.beeps.Count(), 2);
}

TEST(SpinEdit, EnterUpAndDownMoveTheFocusAndKeepTheValue)
{
    const struct {
        Qt::Key key;
        int target; // 0 above, 1 below
    } cases[] = {{Qt::Key_Up, 0}, {Qt::Key_Down, 1}, {Qt::Key_Return, 1}};
    for (const auto& c : cases) {
        TStage s;
        QTest::keyClick(s.spin, c.key);
        QApplication::processEvents();
        EXPECT_TRUE((c.target == 0 ? s.above : s.below)->hasFocus()) << c.key;
        EXPECT_EQ(s.spin->Value(), 5) << c.key;
        EXPECT_EQ(s.beeps.Count(), 0) << c.key;
    }
}

// Delivers the timeout of a running timer directly, so the test steps through the repeats without
// waiting 400 or 100 ms.
void FireTimer(QTimer* t)
{
    QTimerEvent e(t->timerId());
    QCoreApplication::sendEvent(t, &e);
}

// From 5 the press itself gives 6, the first timeout 7 and shortens the interval, and two more
// timeouts give 9.
TEST(SpinEdit, HoldingAButtonStepsAtOnceThenAfter400ThenEvery100UntilReleased)
{
    TStage s;
    TFTimerSpeedButton* up = s.spin->Button()->UpButton();
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(s.spin->Value(), 6);
    QTimer* t = up->RepeatTimer();
    EXPECT_TRUE(t->isActive());
    EXPECT_EQ(t->interval(), 400);
    FireTimer(t);
    EXPECT_EQ(s.spin->Value(), 7);
    EXPECT_EQ(t->interval(), 100);
    FireTimer(t);
    FireTimer(t);
    EXPECT_EQ(s.spin->Value(), 9);
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_FALSE(t->isActive());
    EXPECT_EQ(s.spin->Value(), 9); // no step on release
    EXPECT_TRUE(s.spin->hasFocus()); // a press gives the edit the focus
}

TEST(SpinEdit, ThePairOfButtonsSplitsTheHeight)
{
    TFSpinButton b;
    b.resize(20, 17);
    b.show();
    // Of 17 pixels, rows 0 to 7 go to the upper button and 9 to 16 to the lower; row 8 stays free
    // between them.
    EXPECT_EQ(b.UpButton()->geometry(), QRect(0, 0, 20, 8));
    EXPECT_EQ(b.DownButton()->geometry(), QRect(0, 9, 20, 8));
}

} // namespace
