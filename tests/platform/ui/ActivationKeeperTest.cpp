// A modal window's end gives the activation back to the window it came from,
// as a window manager would: without it, no window is active after a box and
// no key reaches a control or a shortcut.

#include "platform/ui/ui/ModalRunner.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace orbela::ui {
namespace {

void Activate(QWidget& w)
{
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
}

TEST(ActivationKeeper, TheWindowActiveBeforeAModalWindowIsActiveAgainAfterIt)
{
    QWidget main;
    main.setObjectName("main");
    main.show();
    QWidget other;
    other.setObjectName("other");
    other.show();
    struct TCase {
        const char* what;
        QWidget* activeAtEnd; // nullptr: no window is active when the box has gone
        QWidget* expected;
    } cases[] = {
        {"the box gone, no window active", nullptr, &main},
        {"another window activated meanwhile", &other, &other},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        Activate(main);
        ASSERT_EQ(QApplication::activeWindow(), &main);
        {
            QDialog box(&main);
            const TActivationKeeper keeper(&box);
            box.show();
            Activate(box);
            box.hide();
            if (c.activeAtEnd)
                Activate(*c.activeAtEnd);
            else
                QApplication::setActiveWindow(nullptr);
        }
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), c.expected);
    }
}

} // namespace
} // namespace orbela::ui
