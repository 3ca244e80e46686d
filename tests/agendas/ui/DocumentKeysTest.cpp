// The document windows by keys: the keyboard's way from them to the main
// window's menu bar.

#include "InvoiceWindowFixture.h"

#include <QAction>
#include <QMenuBar>

namespace orbela::test {
namespace {

using db::TDataSetState;

class DocumentKeys : public InvoiceWindowFixture {
protected:
    // The invoices' firm with a bank account of the series "b" and the
    // payment orders' series "pp".
    void Books()
    {
        Firm("J");
        Other("INSERT INTO %1.LFirmaUc(NazevUctu, BaUcet, KodBanky, DoklRada, Hlavni)"
              " VALUES ('B', '19-123', '0800', 'b', 1)");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
              " VALUES ('pp', 'Příkazy', 'PP', '0001', 'CZK', 0, 0, 0)");
        for (lib::TFTable* t : {&dmL->taFirmaUct(), &dmL->taDoklRady()})
            t->Refresh();
    }
    shell::TfmAbsDb* OpenByKey(Qt::Key key, const char* className)
    {
        keys->Key(key, Qt::ControlModifier);
        return keys->WaitActive(QLatin1String(className));
    }
    shell::TfmAbsDb* OpenByMenu(const char* item, const char* className)
    {
        auto* action = shell::fmMain->findChild<QAction*>(QLatin1String(item));
        if (!action)
            return nullptr;
        action->trigger();
        return keys->WaitActive(QLatin1String(className));
    }
    static QString Focused()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
};

// From the cash book, whose window has no functions of its own, F10 opens the
// menu bar's first menu; a lone Alt press puts the menu bar in keyboard mode.
TEST_F(DocumentKeys, F10AndALoneAltReachTheMenuBar)
{
    Books();
    shell::TfmAbsDb* w = OpenByKey(Qt::Key_H, "TfmLPokladna");
    ASSERT_TRUE(w);
    keys->Focus("fedText");
    QMenuBar* bar = shell::fmMain->menuBar();
    keys->Key(Qt::Key_F10);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(bar->activeAction());
    EXPECT_EQ(popup, bar->activeAction()->menu());
    // The arrows walk the bar.
    QAction* first = bar->activeAction();
    QTest::keyClick(popup, Qt::Key_Right);
    TKeyDriver::Settle();
    EXPECT_NE(bar->activeAction(), first);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    TKeyDriver::Settle();
    if (QApplication::activePopupWidget())
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    TKeyDriver::Settle();

    keys->Focus("fedText");
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::NoModifier);
    TKeyDriver::Settle();
    EXPECT_TRUE(bar->hasFocus());
    EXPECT_TRUE(bar->activeAction());
    QTest::keyClick(bar, Qt::Key_Escape);
    TKeyDriver::Settle();
}

} // namespace
} // namespace orbela::test
