/*
 * Tests a status bar whose first panel shows hints and whose next three show the state of the lock
 * keys. Each stage puts the bar into a real main window with an edit, and the tests send status
 * tips and key presses to that edit and read the panel texts back. The lock state comes from a
 * replaceable source, so no real keyboard is involved where it is injected. That source has to be
 * in place before the stage is built, because the bar reads it on creation.
 */
#include "lib/ctrls/ui/FMainStatusBar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusTipEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

#include "support/QtPrinters.h"

using namespace orbela::lib;

namespace {

// The lock keys as the test says.
struct TInjectedLocks {
    // The source reads keys at each call, so a test can change them midway. It captures this, so
    // the object must stay where it was built. Being declared before previous, keys exists before
    // the source is installed.
    TInjectedLocks() : previous(SetLockKeySource([this] { return keys; })) {}
    ~TInjectedLocks() { SetLockKeySource(previous); }
    std::optional<TLockKeys> keys = TLockKeys{};
    TLockKeySource previous;
};

struct TStage {
    // The bar and the edit are children of the main window and are deleted with it.
    TStage()
    {
        bar = new TFMainStatusBar(&main);
        main.setStatusBar(bar);
        edit = new QLineEdit(&main);
        main.setCentralWidget(edit);
        main.resize(800, 600);
        main.show();
        QApplication::processEvents();
    }
    QStringList Texts() const
    {
        QStringList t;
        for (int i = 0; i < bar->PanelCount(); ++i)
            t << bar->Panel(i)->text();
        return t;
    }
    QMainWindow main;
    TFMainStatusBar* bar;
    QLineEdit* edit;
};

TEST(MainStatusBar, FivePanelsAndTheHintOnOneLineOnceTheOptionIsSet)
{
    TStage s;
    ASSERT_EQ(s.bar->PanelCount(), 5);
    EXPECT_EQ(s.bar->Panel(1)->width(), 35);
    EXPECT_EQ(s.bar->Panel(4)->width(), 95);
    EXPECT_TRUE(s.bar->ShowAppHint()); // reads true, but takes no hint yet
    // Before the option is set, the tip passes on to the main window, which shows it as an
    // ordinary message.
    QStatusTipEvent before("nic");
    QApplication::sendEvent(s.edit, &before);
    EXPECT_EQ(s.bar->Panel(0)->text(), "");

    s.bar->SetShowAppHint(true);
    // A line break becomes one space, and so does the pair \r\n.
    QStatusTipEvent tip("Kód firmy\r\na její název\nve zkratce");
    QApplication::sendEvent(s.edit, &tip);
    EXPECT_EQ(s.bar->Panel(0)->text(), QString::fromUtf8("Kód firmy a její název ve zkratce"));
    EXPECT_EQ(s.bar->currentMessage(), "nic"); // taken: the main window showed only the one before

    s.bar->SetShowAppHint(false);
    QStatusTipEvent after("jiná");
    QApplication::sendEvent(s.edit, &after);
    // Switching the option off keeps the last hint in the panel; it is neither cleared nor
    // replaced.
    EXPECT_EQ(s.bar->Panel(0)->text(), QString::fromUtf8("Kód firmy a její název ve zkratce"));
}

TEST(MainStatusBar, KeyStatusFromTheInjectedState)
{
    TInjectedLocks locks;
    locks.keys = TLockKeys{true, false, true};
    TStage s;
    // No key was pressed yet: these texts come from the reading made when the bar was built.
    EXPECT_EQ(s.Texts(), (QStringList{"", "CAPS", "", "NUM", ""}));
    locks.keys = TLockKeys{false, true, true};
    // The state changed without the bar knowing; the press of a lock key is what makes it read
    // again.
    QTest::keyClick(s.edit, Qt::Key_ScrollLock);
    EXPECT_EQ(s.Texts(), (QStringList{"", "", "SCRL", "NUM", ""}));
    locks.keys = TLockKeys{true, true, true};
    QTest::keyClick(s.edit, Qt::Key_A); // not a lock key: nothing read
    EXPECT_EQ(s.Texts(), (QStringList{"", "", "SCRL", "NUM", ""}));
    EXPECT_EQ(s.edit->text(), "a");      // the key went on to the edit
    locks.keys = std::nullopt;           // a platform without the indicators
    QTest::keyClick(s.edit, Qt::Key_CapsLock);
    EXPECT_EQ(s.Texts(), (QStringList{"", "", "", "", ""}));
    locks.keys = TLockKeys{true, true, true};
    s.bar->SetShowKeyStatus(false);
    QTest::keyClick(s.edit, Qt::Key_CapsLock);
    // With the key status off, a lock key brings no text back, though all three are reported as
    // on.
    EXPECT_EQ(s.Texts(), (QStringList{"", "", "", "", ""}));
}

TEST(MainStatusBar, AfterThePanelsAreReplacedCapsLockChangesNoText)
{
    TInjectedLocks locks;
    TStage s;
    // Panel 1 used to show CAPS and now belongs to other text, so a lock key must not write there
    // any more.
    s.bar->ReplacePanels({-1, 150});
    s.bar->Panel(1)->setText("Uživatel: Novák");
    locks.keys = TLockKeys{true, true, true};
    QTest::keyClick(s.edit, Qt::Key_CapsLock);
    EXPECT_EQ(s.Texts(), (QStringList{"", QString::fromUtf8("Uživatel: Novák")}));
}

TEST(MainStatusBar, ThePlatformAnswersOnlyOnX11)
{
    // The X server's indicators on xcb; nothing elsewhere (the panels stay empty).
    EXPECT_EQ(ReadLockKeys().has_value(), QGuiApplication::platformName() == QLatin1String("xcb"));
}

} // namespace
