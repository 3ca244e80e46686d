#include "shell/ui/StartupUi.h"
#include "data/paths/Globals.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/TfmLogon.h"
#include "shell/ui/TfmMain.h"
#include "shell/ui/TfmUvodni.h"

#include <QApplication>
#include <QProgressBar>

namespace orbela::shell {

TStartupUi::TStartupUi()
{
    WindowHooks().ShowLogon = [] { ShowLogon(); };
}

TStartupUi::~TStartupUi()
{
    FreeSplash();
    WindowHooks().ShowLogon = nullptr;
}

void TStartupUi::CreateSplash(int progressMax, int progressStep)
{
    // Not through the main-window path: the splash never becomes the main window.
    splash_ = CreateForm<TfmUvodni>();
    splash_->Progress()->setRange(0, progressMax);
    splash_->Progress()->setProperty("step", progressStep);
    splash_->show();
    splash_->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TStartupUi::AdvanceSplash()
{
    if (!splash_)
        return;
    splash_->StepIt();
    splash_->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TStartupUi::FreeSplash()
{
    if (splash_)
        splash_->Free();
    splash_ = nullptr;
}

void TStartupUi::CreateMainWindow()
{
    // Hidden until ShowMainWindow; it reads its settings and the options now,
    // from the ini of the user who logged on last.
    CreateForm<TfmMain>(&fmMain);
}

void TStartupUi::ShowMainWindow()
{
    fmMain->RefreshCaption();
    fmMain->show();
}

void TStartupUi::FreeMainWindow()
{
    if (fmMain)
        fmMain->Free(); // clears fmMain; nobody is logged in, so nothing is written
}

void TStartupUi::BringAppToFront()
{
    if (fmMain)
        fmMain->BringAppToFront();
    if (AfterBringToFront)
        AfterBringToFront();
}

void TStartupUi::LoadToolbars()
{
    if (fmMain)
        fmMain->LoadToolbars();
}

void TStartupUi::UpdateMenus()
{
    if (fmMain)
        fmMain->UpdateMenus();
}

int TStartupUi::RunMessageLoop()
{
    // The loop runs until the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(fmMain, &TfmMain::Closed, qApp, &QApplication::quit, Qt::QueuedConnection);
    if (BeforeMessageLoop)
        BeforeMessageLoop();
    const int code = QApplication::exec();
    if (fmMain)
        fmMain->Free(); // clears fmMain; the user has logged off, so nothing is written
    return code;
}

} // namespace orbela::shell
