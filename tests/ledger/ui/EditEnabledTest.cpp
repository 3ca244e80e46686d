// A data edit switched between editable and read-only.
#include "ledger/ui/EditEnabled.h"

#include "lib/utils/Colors.h"
#include "lib/utils/ui/QtColors.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace orbela;

TEST(EditEnabled, AReadOnlyEditIsSkippedAndFadesUnlessItHasTheFocus)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    window.show();
    const QColor text = lib::ToQColor(lib::clWindowText, QApplication::palette(edit));
    const QColor face = lib::ToQColor(lib::clBtnFace, QApplication::palette(edit));
    ASSERT_NE(text, face);

    ledger::SetEditEnabled(edit, false);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(edit->palette().color(QPalette::Text), face);
    ledger::SetEditEnabled(edit, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(edit->palette().color(QPalette::Text), text);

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
