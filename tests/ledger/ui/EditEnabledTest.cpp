// A data edit switched between editable and read-only.
#include "ledger/ui/EditEnabled.h"

#include "lib/utils/Colors.h"
#include "lib/utils/ui/QtColors.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace orbela;

TEST(EditEnabled, AReadOnlyEditIsSkippedAndShowsItsValueInTheWindowTextOnTheBase)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    const QPalette system = QApplication::palette(edit);
    const QColor text = lib::ToQColor(lib::clWindowText, system);
    const QColor base = system.color(QPalette::Active, QPalette::Base);
    ASSERT_NE(text, system.color(QPalette::Disabled, QPalette::Text));

    for (bool enabled : {false, true, false}) {
        SCOPED_TRACE(enabled);
        ledger::SetEditEnabled(edit, enabled);
        EXPECT_EQ(edit->isReadOnly(), !enabled);
        EXPECT_EQ(edit->focusPolicy(), enabled ? Qt::StrongFocus : Qt::ClickFocus);
        // Not the grey of a disabled control, nor of the window behind it:
        // it reads as a value.
        EXPECT_EQ(edit->palette().color(QPalette::Text), text);
        EXPECT_EQ(edit->palette().color(QPalette::Base), base);
    }
    ledger::SetEditEnabled(nullptr, true); // no edit: nothing
}
