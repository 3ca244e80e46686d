// A data edit switched between editable and read-only.
#include "ledger/ui/EditEnabled.h"

#include "lib/utils/Colors.h"
#include "lib/utils/ui/QtColors.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace orbela;

TEST(EditEnabled, AReadOnlyEditIsSkippedAndShowsDisabledTextOnTheBaseUnlessItHasTheFocus)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    window.show();
    const QPalette system = QApplication::palette(edit);
    const QColor text = lib::ToQColor(lib::clWindowText, system);
    const QColor face = system.color(QPalette::Disabled, QPalette::Text);
    const QColor base = system.color(QPalette::Active, QPalette::Base);
    ASSERT_NE(text, face);
    ASSERT_NE(face, base);

    ledger::SetEditEnabled(edit, false);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(edit->palette().color(QPalette::Text), face);
    EXPECT_EQ(edit->palette().color(QPalette::Base), base);
    // Not the grey of the window behind it: it reads as a value.
    EXPECT_NE(edit->palette().color(QPalette::Base), system.color(QPalette::Window));
    ledger::SetEditEnabled(edit, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(edit->palette().color(QPalette::Text), text);
    EXPECT_EQ(edit->palette().color(QPalette::Base), base);

    // The edit being typed in keeps its colour, not its state.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    ledger::SetEditEnabled(edit, false);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Text), text);
    ledger::SetEditEnabled(other, false);
    EXPECT_EQ(other->palette().color(QPalette::Text), face);
    ledger::SetEditEnabled(nullptr, true);   // no edit: nothing
}
