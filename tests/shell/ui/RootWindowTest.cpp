/*
 * Tests the common behaviour of windows with three small ones defined here: a dialog, a window
 * that fails while being created, and an MDI child. They are made through CreateForm, so messages,
 * registry, colours and saved places work on them as on other forms. Places and colours pass
 * through the fixture's ini, where the section is the object name without "fm"; a test fills it
 * before creating the window or reads it after closing. An MDI child needs CreateMain first, and
 * one test shows the failure without it. Closed children are deleted later, so tests that check
 * for this deliver the deferred deletions themselves.
 */
#include "ShellUiFixture.h"

#include "platform/ini/IniFile.h"
#include "shell/ui/TfmAbs.h"
#include "shell/ui/TfmAbsMdi.h"
#include "shell/ui/TfmUvodni.h"

#include <QAction>
#include <QDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace orbela;
using namespace orbela::shell;

namespace orbela::agendas {

// A dialog window with an edit.
class TfmDialogX : public QDialog, public TfmAbs {
    Q_OBJECT
public:
    // The object name matters: it gives the section "DialogX" that the tests read and write in the
    // ini.
    TfmDialogX() : QDialog(nullptr), TfmAbs(this), edit(new QLineEdit(this))
    {
        setObjectName("fmDialogX");
        resize(300, 200);
    }
    bool CanCloseByEsc() const override { return closeByEsc; }
    // The answer to CanCloseByEsc, changed by a test before it sends the key.
    bool closeByEsc = true;
    QLineEdit* edit;
};

// A window whose creation fails.
class TfmX : public QWidget, public TfmAbs {
    Q_OBJECT
public:
    TfmX() : QWidget(nullptr), TfmAbs(this) { setObjectName("fmX"); }
    void FormCreate() override
    {
        // The inherited part runs first, so the error strikes a window that is already partly set
        // up and has to be removed again.
        TfmAbs::FormCreate();
        throw std::runtime_error("Tabulka nenalezena");
    }
};

// An agenda-like MDI child.
class TfmAgenda : public QWidget, public TfmAbsMdi {
    Q_OBJECT
public:
    // The name can be chosen so that two children can stand side by side under different names.
    explicit TfmAgenda(const QString& name = "fmAgenda") : QWidget(nullptr), TfmAbsMdi(this), edit(new QLineEdit(this))
    {
        setObjectName(name);
        // This is the size of the client area; the subwindow around it is larger by its frame.
        resize(400, 300);
    }
    QLineEdit* edit;
};

} // namespace orbela::agendas

using agendas::TfmAgenda;
using agendas::TfmDialogX;
using agendas::TfmX;

namespace {

using RootWindow = test::ShellUiTest;
using MdiChild = test::ShellUiTest;

// Qt lists hidden top-level widgets too, so a leftover window is found even if it was never shown.
bool IsTopLevelNamed(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return true;
    return false;
}

TEST_F(RootWindow, AnErrorInFormCreateShowsOneMessageAndLeavesNoWindow)
{
    messages.Expect(ui::IDOK, "TfmX.FormCreate <fmX>: Tabulka nenalezena");
    QPointer<TfmX> fmX;
    // The message does not swallow the error: the exception still reaches the caller, and neither
    // the global, the widget list nor the registry may keep the window.
    EXPECT_THROW(CreateForm(&fmX), std::runtime_error);
    EXPECT_TRUE(fmX.isNull());
    EXPECT_FALSE(IsTopLevelNamed("fmX"));
    for (TfmAbs* f : Forms())
        EXPECT_NE(f->Name(), "fmX");
}

TEST_F(RootWindow, TheFactorySetsTheGlobalWhichClearsItselfAndTheRegistryKeepsCreationOrder)
{
    QPointer<TfmDialogX> fmDialogX;
    TfmDialogX* a = CreateForm(&fmDialogX);
    EXPECT_EQ(fmDialogX, a);
    TfmDialogX* b = CreateForm<TfmDialogX>();
    const QList<TfmAbs*> forms = Forms();
    // Other forms may be registered already, so only the last two are compared. The assertion also
    // keeps the index size - 2 from becoming negative.
    ASSERT_GE(forms.size(), 2);
    EXPECT_EQ(forms.at(forms.size() - 2), a);
    EXPECT_EQ(forms.back(), b);
    EXPECT_EQ(AsForm(a), a);
    EXPECT_EQ(a->ClassName(), "TfmDialogX");
    a->Free();
    // No events are processed in between, so Free must delete the window at once for the global to
    // be null here.
    EXPECT_TRUE(fmDialogX.isNull());
    EXPECT_FALSE(Forms().contains(a));
    b->Free();
}

TEST_F(RootWindow, EscClosesWhenAllowedAndIsSwallowed)
{
    for (const bool allowed : {true, false}) {
        // Each pass gets a fresh dialog, since the first one is closed by the key.
        TFormPtr<TfmDialogX> d(CreateForm<TfmDialogX>());
        d->closeByEsc = allowed;
        int rejected = 0;
        QObject::connect(d.get(), &QDialog::rejected, [&] { ++rejected; });
        d->show();
        d->edit->setFocus();
        QTest::keyClick(d->edit, Qt::Key_Escape);
        EXPECT_EQ(d->isVisible(), !allowed) << allowed;
        // Closing is the key handler's: the dialog's own Esc (reject) never
        // comes on top of it, and never without it.
        EXPECT_EQ(rejected, allowed ? 1 : 0) << allowed;
    }
}

TEST_F(RootWindow, ACancelButtonTakesEscBeforeTheKeyHandler)
{
    TFormPtr<TfmDialogX> d(CreateForm<TfmDialogX>());
    auto* cancel = new QPushButton("&Storno", d.get());
    int clicked = 0;
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++clicked; });
    d->SetCancelButton(cancel);
    d->show();
    // closeByEsc is still true, so the key handler would close the window if the key got that far.
    QTest::keyClick(d->edit, Qt::Key_Escape);
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(d->isVisible()); // the button decides, not the key handler
}

TEST_F(RootWindow, TopLevelPlaceRoundTripsWithoutCreeping)
{
    test::TLoggedIn loggedIn;
    QRect placed;
    {
        TfmDialogX* d = CreateForm<TfmDialogX>();
        d->show();
        d->setGeometry(QRect(120, 130, 333, 222));
        QApplication::processEvents();
        // Read back after the events instead of reusing the requested rectangle, as the platform
        // may adjust it.
        placed = d->geometry();
        d->Free();
    }
    // Several rounds, because an error by the width of the frame would be added again at each
    // saving and loading and so become visible.
    for (int run = 0; run < 3; ++run) {
        TfmDialogX* d = CreateForm<TfmDialogX>();
        d->show();
        QApplication::processEvents();
        EXPECT_EQ(d->geometry(), placed) << run;
        d->Free();
    }
    const ini::TIniFile ini(iniFile);
    // The order counts as well: the colour keys come first, then the place, and the window state
    // last.
    EXPECT_EQ(ini.ReadSection("DialogX"), (QStringList{"RootColors", "clForm", "L", "T", "W", "H", "WS"}));
}

TEST_F(RootWindow, ColourCommandAndHintDisplay)
{
    CreateMain();
    fmMain->SetShowHint(false);
    TFormPtr<TfmDialogX> d(CreateForm<TfmDialogX>());
    ASSERT_NE(d->ColorCommand(), nullptr);
    EXPECT_EQ(d->ColorCommand()->data().toInt(), cmChangeColor);
    EXPECT_EQ(d->ColorCommand()->text(), QString::fromUtf8("Z&měnit barvu ..."));
    EXPECT_TRUE(d->actions().contains(d->ColorCommand())); // the context menu of a top-level window
    EXPECT_FALSE(d->ShowHint());                          // follows the main window
    d->edit->setToolTip("tip");
    // The event is sent by hand, so there is no waiting for the tooltip delay. The result true
    // means that it was handled and no tip appears.
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), d->edit->mapToGlobal(QPoint(1, 1)));
    EXPECT_TRUE(QApplication::sendEvent(d->edit, &help)); // swallowed
    // After the reset the pointer must be null, not left on a removed action, and the context menu
    // must be empty.
    d->ResetSystemMenu();
    EXPECT_EQ(d->ColorCommand(), nullptr);
    EXPECT_TRUE(d->actions().isEmpty());
}

TEST_F(RootWindow, RootColorsFollowTheMainWindowsBackground)
{
    CreateMain();
    MainOptions.clRForm = lib::clAqua;
    {
        ini::TIniFile ini(iniFile);
        ini.WriteBool("DialogX", "RootColors", true);
        // A saved colour of the window's own, there to show that RootColors wins: the window takes
        // the aqua of the main window instead.
        ini.WriteInteger("DialogX", "clForm", 255);
        ASSERT_TRUE(ini.UpdateFile());
    }
    TFormPtr<TfmDialogX> d(CreateForm<TfmDialogX>());
    EXPECT_TRUE(d->RootColors);
    EXPECT_EQ(d->GetFormColor(), lib::clAqua);
    EXPECT_EQ(d->palette().color(QPalette::Window), QColor(0, 255, 255));
}

TEST_F(MdiChild, FirstOpeningIsCentredThenClampedAndTheCommandIsInTheSystemMenu)
{
    CreateMain(QSize(900, 700));
    TfmAgenda* a = CreateForm<TfmAgenda>();
    ASSERT_NE(a->SubWindow(), nullptr);
    EXPECT_EQ(a->SubWindow()->widget(), a);
    const QSize area = PlacingSize();
    const QRect r = a->FormGeometry();
    EXPECT_EQ(r.size(), QSize(a->BaseWidth, a->BaseHeight));
    // Centred within the placing area: with an area 880 wide and a child 410 wide the left edge is
    // (880 - 410) / 2 = 235.
    EXPECT_EQ(r.left(), (area.width() - r.width()) / 2);
    EXPECT_EQ(r.top(), (area.height() - r.height()) / 2);
    EXPECT_GE(a->width(), 400); // the designed size is the client's
    EXPECT_TRUE(a->SubWindow()->systemMenu()->actions().contains(a->ColorCommand()));
    EXPECT_TRUE(a->SubWindow()->testAttribute(Qt::WA_DeleteOnClose));
    a->Close();

    // Larger than the area: pulled to the corner, never negative.
    auto* big = CreateForm<TfmAgenda>();
    // 50 pixels larger than the area each way. Centring such a window would give -25, which would
    // put the title bar out of reach; KeepInside has to stop at 0.
    big->SubWindow()->resize(area + QSize(50, 50));
    big->KeepInside();
    EXPECT_EQ(big->FormGeometry().topLeft(), QPoint(0, 0));
    big->Close();
}

TEST_F(MdiChild, ASavedPlaceOutsideTheAreaIsPulledBack)
{
    CreateMain(QSize(900, 700));
    {
        ini::TIniFile ini(iniFile);
        // Far off to the right and above the top edge, so both directions of the correction are
        // needed.
        ini.WriteInteger("Agenda", "L", 5000);
        ini.WriteInteger("Agenda", "T", -40);
        ini.WriteInteger("Agenda", "W", 300);
        ini.WriteInteger("Agenda", "H", 200);
        ASSERT_TRUE(ini.UpdateFile());
    }
    TfmAgenda* a = CreateForm<TfmAgenda>();
    // The size stays as saved. At the right, 4 pixels are left free: in an area 880 wide the left
    // edge becomes 880 - 300 - 4 = 576. The top of -40 becomes 0.
    EXPECT_EQ(a->FormGeometry(), QRect(PlacingSize().width() - 300 - 4, 0, 300, 200));
    // The saved rectangle is taken after the ini was applied.
    EXPECT_EQ(QRect(a->SavedLeft, a->SavedTop, a->SavedWidth, a->SavedHeight), a->FormGeometry());
    a->Close();
}

TEST_F(MdiChild, BaseSizeAndBack)
{
    CreateMain(QSize(900, 700));
    TfmAgenda* a = CreateForm<TfmAgenda>();
    const QSize base(a->BaseWidth, a->BaseHeight);
    EXPECT_TRUE(IsInBaseSize(*a));
    a->SetFormGeometry(QRect(30, 40, 250, 180));
    EXPECT_FALSE(IsInBaseSize(*a));
    // Changes only the size, keeps the corner at (30, 40) and remembers 250 x 180 for RestoreSize.
    a->SetBaseSize();
    EXPECT_EQ(a->FormGeometry(), QRect(QPoint(30, 40), base));
    EXPECT_TRUE(IsInBaseSize(*a));
    // Moved before restoring, to tell a restored size from a restored position.
    a->SetFormGeometry(QRect(60, 70, base.width(), base.height()));
    a->RestoreSize();
    // The earlier width and height, not the earlier position.
    EXPECT_EQ(a->FormGeometry(), QRect(60, 70, 250, 180));
    a->Close();
}

TEST_F(MdiChild, EscClosesTheChildAndLeavesTheMainWindowOpen)
{
    CreateMain();
    QPointer<TfmAgenda> a = CreateForm<TfmAgenda>();
    a->SubWindow()->show();
    fmMain->MdiArea()->setActiveSubWindow(a->SubWindow());
    a->edit->setFocus();
    QTest::keyClick(a->edit, Qt::Key_Escape);
    QApplication::processEvents();
    // The subwindow deletes itself on closing, but only through a deferred event. Delivering it
    // here makes the child vanish before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull()); // closed and freed
    EXPECT_TRUE(fmMain->isVisible());
}

TEST_F(MdiChild, ClosingWritesTheSettingsOfTheSubwindowAndTellsTheMainWindow)
{
    test::TLoggedIn loggedIn;
    CreateMain();
    // The spies are attached before the child exists, so that signals sent during its creation are
    // caught as well.
    QSignalSpy activated(fmMain, &TfmMain::ChildActivated);
    QSignalSpy moved(fmMain, &TfmMain::ChildMovedOrResized);
    QSignalSpy destroyed(fmMain, &TfmMain::ChildDestroyed);
    TfmAgenda* a = CreateForm<TfmAgenda>();
    a->SubWindow()->show();
    fmMain->MdiArea()->setActiveSubWindow(a->SubWindow());
    // At least one: how many signals an activation or a move gives is not fixed, while the
    // destruction below must be told exactly once.
    EXPECT_GE(activated.count(), 1);
    a->SetFormGeometry(QRect(11, 12, 310, 210));
    EXPECT_GE(moved.count(), 1);
    // Closed while maximised, so that both the state and a width have to be found in the ini.
    a->SubWindow()->showMaximized();
    a->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(destroyed.count(), 1);
    const ini::TIniFile ini(iniFile);
    EXPECT_EQ(ini.ReadInteger("Agenda", "WS", -1), wsMaximized);
    EXPECT_TRUE(ini.ValueExists("Agenda", "W"));

    // Opened again: maximised as it was left.
    TfmAgenda* again = CreateForm<TfmAgenda>();
    again->SubWindow()->show();
    EXPECT_TRUE(again->SubWindow()->isMaximized());
    again->Close();
}

TEST_F(MdiChild, RestoreOrBringToFrontActivatesTheChild)
{
    CreateMain();
    TfmAgenda* a = CreateForm<TfmAgenda>("fmA");
    TfmAgenda* b = CreateForm<TfmAgenda>("fmB");
    a->SubWindow()->show();
    b->SubWindow()->show();
    fmMain->MdiArea()->setActiveSubWindow(b->SubWindow());
    // The child starts at a double disadvantage, minimised and behind an active sibling; one call
    // has to undo both.
    a->SubWindow()->showMinimized();
    a->RestoreOrBringToFront();
    EXPECT_EQ(fmMain->MdiArea()->activeSubWindow(), a->SubWindow());
    EXPECT_FALSE(a->SubWindow()->isMinimized());
}

TEST_F(MdiChild, WithoutAMainWindowAChildCannotBeMade)
{
    // The message names Create and not FormCreate, because the failure comes at an earlier stage
    // than that of TfmX.
    messages.Expect(ui::IDOK, "TfmAgenda.Create <fmAgenda>:");
    QPointer<TfmAgenda> fmAgenda;
    EXPECT_THROW(CreateForm(&fmAgenda), std::runtime_error);
    EXPECT_TRUE(fmAgenda.isNull());
}

TEST_F(RootWindow, TheSplashStandsWhereTheMainWindowWasLeftAndWritesNothing)
{
    test::TLoggedIn loggedIn;
    {
        ini::TIniFile ini(iniFile);
        ini.WriteInteger("Main", "L", 100);
        ini.WriteInteger("Main", "T", 50);
        ini.WriteInteger("Main", "W", 600);
        ini.WriteInteger("Main", "H", 400);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Read before the splash exists, for comparison after it is freed.
    const QStringList before = ini::TIniFile(iniFile).ReadSectionValues("Main");
    TfmUvodni* splash = CreateForm<TfmUvodni>();
    // The splash of 420 x 220 is centred on the saved rectangle of the main window: 100 + 90 = 190
    // and 50 + 90 = 140.
    EXPECT_EQ(splash->pos(), QPoint(100 + (600 - 420) / 2, 50 + (400 - 220) / 2)); // inside the screen
    EXPECT_EQ(splash->size(), QSize(420, 220));
    splash->show();
    splash->Free();
    EXPECT_EQ(ini::TIniFile(iniFile).ReadSectionValues("Main"), before);
    // "Main" is still the only section, so the splash has not saved a place under its own name
    // either.
    EXPECT_EQ(ini::TIniFile(iniFile).ReadSections(), QStringList{"Main"});
}

} // namespace

#include "RootWindowTest.moc"
