// Keys go to the widget that has the focus: a window's key preview takes only
// the keys of its own controls, never those of a popup menu, the menu bar or
// a message box, which answer their own Esc and Enter; and an MDI child's own
// letters (Alt) come before the main window's menu bar while it is active.
// The program's real boxes are answered by keys here.
#include "UsersWindowsFixture.h"

#include "platform/ui/ui/QtMessageService.h"
#include "shell/ui/MainMenuBar.h"
#include "shell/ui/TfmLogon.h"
#include "shell/ui/TfmMain.h"
#include "shell/ui/TfmUzivVlast.h"
#include "support/BoxKeys.h"

#include <QDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace orbela;
using namespace orbela::shell;

namespace orbela::test {

// A modal window with its own edit and OK and Storno, as the settings window.
class TfmVolby : public QDialog, public TfmAbs {
    Q_OBJECT
public:
    TfmVolby() : QDialog(nullptr), TfmAbs(this), edit(new QLineEdit(this))
    {
        setObjectName("fmVolby");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        AddOkCancelRow(*this, *this, *layout, ok, cancel);
    }
    QLineEdit* edit;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

namespace {

class WindowKeys : public UsersWindows {
protected:
    void SetUp() override
    {
        UsersWindows::SetUp();
        LogOnSpravce();
        CreateForm<TfmMain>(&fmMain);
        SetMdiAreaForChildren(nullptr); // the children open in the main window
        fmMain->resize(900, 700);
        fmMain->show();
        ActivateMain();
    }
    void TearDown() override
    {
        if (fmUzivatele)
            fmUzivatele->Free();
        if (fmMain)
            fmMain->Free();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UsersWindows::TearDown();
    }
    static void ActivateMain()
    {
        fmMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fmMain));
    }
    // A key where the platform delivers it: to an open popup menu, else to
    // the focused control.
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* to = QApplication::activePopupWidget();
        if (to && to->focusWidget())
            to = to->focusWidget();
        if (!to)
            to = QApplication::focusWidget();
        ASSERT_TRUE(to);
        QTest::keyClick(to, key, mods);
    }
    // The users manager open and active, its list focused, with Jan in it.
    TfmUzivatele* ManagerWithJan()
    {
        if (!RowExists("Jan"))
            AddUser("Jan", "JN", "");
        TfmUzivatele* m = OpenManager();
        m->SelectUser("Jan");
        m->lbSeznam->setFocus();
        QApplication::processEvents();
        return m;
    }

    ui::TQtMessageService qtBoxes;
    ui::TScopedMessageService realBoxes{&qtBoxes};
};

TEST_F(WindowKeys, EscAndEnterOfAMenuOrABoxStayWithItAndTheWindowsUnderItStayOpen)
{
    TfmUzivatele* m = ManagerWithJan();
    ASSERT_EQ(QApplication::focusWidget(), m->lbSeznam);
    QMenu* soubor = fmMain->Menus()->Menu("miSoubor");

    // The menu: Alt+S opens it, Esc closes it (the menu bar keeps the
    // keyboard), the next Esc leaves the menu bar; nothing else closes.
    Key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), soubor);
    Key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(fmMain->isVisible());
    EXPECT_TRUE(m->SubWindow()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), m->lbSeznam);

    // A box of each kind over each kind of window, answered by Esc or Enter.
    enum Under { Main, Manager, Modal };
    struct Case {
        const char* what;
        Under under;
        int flags;
        Qt::Key key;
        int answer;
    } cases[] = {
        {"main: error box, Esc", Main, ui::MB_OK | ui::MB_ICONHAND, Qt::Key_Escape, ui::IDOK},
        {"main: error box, Enter", Main, ui::MB_OK | ui::MB_ICONHAND, Qt::Key_Return, ui::IDOK},
        {"main: OK/Storno, Esc", Main, ui::MB_OKCANCEL, Qt::Key_Escape, ui::IDCANCEL},
        {"manager: question, Esc", Manager, ui::MB_YESNO | ui::MB_ICONQUESTION, Qt::Key_Escape, ui::IDNO},
        {"manager: question, Enter on No", Manager, ui::MB_YESNO | ui::MB_DEFBUTTON2, Qt::Key_Return, ui::IDNO},
        {"manager: Yes/No/Storno, Enter", Manager, ui::MB_YESNOCANCEL, Qt::Key_Return, ui::IDYES},
        {"modal window: error box, Esc", Modal, ui::MB_OK | ui::MB_ICONHAND, Qt::Key_Escape, ui::IDOK},
        {"modal window: error box, Enter", Modal, ui::MB_OK | ui::MB_ICONHAND, Qt::Key_Return, ui::IDOK},
        {"modal window: Yes/No/Storno, Esc", Modal, ui::MB_YESNOCANCEL, Qt::Key_Escape, ui::IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBoxKeys keys;
        keys.Press(c.key);
        int answer = 0;
        const auto box = [&] { answer = ui::MessageService().MessageBox("Chybná hodnota.", "Orbela", c.flags); };
        if (c.under == Modal) {
            bool open = false;
            QString typed;
            modal.Expect([&](QDialog& d) {
                auto& w = dynamic_cast<TfmVolby&>(d);
                w.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
                w.edit->setFocus();
                QTest::keyClicks(w.edit, "99999");
                box();
                open = w.isVisible();
                typed = w.edit->text();
                w.cancel->click();
            }, "fmVolby");
            TFormPtr<TfmVolby> w(CreateForm<TfmVolby>());
            ui::RunModal(*w);
            EXPECT_TRUE(open);
            EXPECT_EQ(typed, QStringLiteral("99999"));
        } else {
            if (c.under == Manager)
                m->lbSeznam->setFocus();
            else
                fmMain->MdiArea()->setFocus(); // where Esc would close the main window
            box();
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(keys.Shown(), QStringList{"Chybná hodnota."});
        EXPECT_TRUE(fmMain->isVisible());
        EXPECT_TRUE(m->SubWindow()->isVisible());
        ActivateMain();
    }

    // The program's own: F1 without the help file, Esc; "Sm&azat", Esc on its question.
    {
        TBoxKeys keys;
        keys.Press(Qt::Key_Escape).Press(Qt::Key_Escape);
        fmMain->MdiArea()->setFocus();
        Key(Qt::Key_F1);
        m->lbSeznam->setFocus();
        m->btSmazat->click();
        ASSERT_EQ(keys.Shown().size(), 2);
        EXPECT_TRUE(keys.Shown()[0].endsWith("Main.hlp nebyl nalezen."));
        EXPECT_EQ(keys.Shown()[1], QStringLiteral("Opravdu chcete smazat uživatele Jan?\n"));
    }
    EXPECT_TRUE(fmMain->isVisible());
    EXPECT_TRUE(m->SubWindow()->isVisible());
    EXPECT_TRUE(RowExists("Jan"));
}

TEST_F(WindowKeys, EnterOnTheWrongPasswordBoxDismissesItAloneAndSpendsNoAttempt)
{
    AddUser("Jan", "JN", "heslo");
    TBoxKeys keys;
    keys.Press(Qt::Key_Return).Press(Qt::Key_Return);
    QList<int> attempts;
    QList<bool> open;
    ExpectWindow<TfmLogon>("fmLogon", [&](TfmLogon& w) {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.cbUserName->setEditText("Jan");
        for (int i = 0; i < 2; ++i) {
            w.edHeslo->setFocus();
            w.edHeslo->setText("Heslo");
            QTest::keyClick(w.edHeslo, Qt::Key_Return);
            attempts << w.Attempts();
            open << w.isVisible();
        }
        w.btStorno->click();
    });
    EXPECT_TRUE(ShowLogon()) << "the administrator stays logged on";
    EXPECT_EQ(keys.Shown(), QStringList(2, "Zadáno chybné heslo uživatele Jan.\n"
                                           "V hesle se rozlišují malá a VELKÁ písmena."));
    EXPECT_EQ(attempts, (QList<int>{2, 1}));
    EXPECT_EQ(open, (QList<bool>{true, true}));
}

TEST_F(WindowKeys, TheActiveChildsOwnLettersComeBeforeTheMenuBar)
{
    TfmUzivatele* m = ManagerWithJan();
    fmMain->Menus()->Action("miNakup")->setVisible(true); // "&Nákup", as with a firm open
    struct Case {
        const char* what;
        Qt::Key key;
        const char* window; // the modal window the letter opens
        const char* menu;   // or the main menu it opens
        QWidget* focus;     // or the control it focuses
    } cases[] = {
        {"Alt+N: \"&Nový ...\", not \"&Nákup\"", Qt::Key_N, "fmUzivVlast", nullptr, nullptr},
        {"Alt+V: \"&Vlastnosti ...\", not \"Nápo&věda\"", Qt::Key_V, "fmUzivVlast", nullptr, nullptr},
        {"Alt+B: the list of \"O&bsah\"", Qt::Key_B, nullptr, nullptr, m->lbSeznam},
        {"Alt+S: a letter the window lacks opens \"&Soubor\"", Qt::Key_S, nullptr, "miSoubor", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActivateMain(); // again after the window a case opened
        m->btNovy->setFocus(); // not the list, so that Alt+B shows
        QApplication::processEvents();
        QString opened;
        if (c.window)
            modal.Expect([&](QDialog& d) {
                opened = d.objectName();
                d.reject();
            });
        Key(c.key, Qt::AltModifier);
        if (c.window) {
            EXPECT_EQ(opened, QString::fromLatin1(c.window));
        }
        if (c.menu) {
            EXPECT_EQ(QApplication::activePopupWidget(), fmMain->Menus()->Menu(c.menu));
            Key(Qt::Key_Escape);
            Key(Qt::Key_Escape);
        } else {
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), c.focus);
        }
        EXPECT_TRUE(m->SubWindow()->isVisible());
    }
}

} // namespace
} // namespace orbela::test

#include "WindowKeysTest.moc"
