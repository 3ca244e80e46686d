#include "shell/ui/TfmMain.h"
#include "shell/ui/LiveForms.h"
#include "data/global/Modules.h"
#include "data/paths/Globals.h"
#include "lib/ctrls/ui/FMainStatusBar.h"
#include "lib/sys/FSysUtils.h"
#include "lib/sys/ui/FSysPrinters.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ErrorGuard.h"
#include "platform/ui/ui/ScreenArea.h"
#include "shell/common/ReportServices.h"
#include "shell/common/UnsavedRecord.h"
#include "shell/forms/FormClass.h"
#include "shell/startup/ProgramData.h"
#include "shell/startup/Startup.h"
#include "data/modules/DataModule.h"
#include "data/utils/ui/MenuClone.h"
#include "shell/forms/FormRegistry.h"
#include "shell/forms/Openers.h"
#include "shell/menus/MainCommands.h"
#include "shell/ui/MainMenuBar.h"
#include "shell/ui/MainNavigator.h"
#include "shell/ui/MdiClient.h"
#include "shell/ui/MenuClients.h"
#include "shell/ui/PreviewWindow.h"
#include "shell/ui/TfmAbsDb.h"
#include "shell/ui/TfmAbsMdi.h"
#include "shell/ui/UnsavedForms.h"
#include "shell/user/User.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>

namespace orbela::shell {

QPointer<TfmMain> fmMain;

namespace {

const QString kTfmAbsDb = QStringLiteral("TfmAbsDb");

// An MDI child closed and waiting to be freed: it takes no more part (its
// data may already be gone, as after closing the firm).
bool IsClosed(TfmAbs* form)
{
    auto* mdi = dynamic_cast<TfmAbsMdi*>(form);
    return mdi && mdi->SubWindow() && mdi->SubWindow()->isHidden();
}

std::function<void()>& FirmManagerOpener()
{
    static std::function<void()> opener;
    return opener;
}

} // namespace

TfmMain::TfmMain(QWidget* parent)
    : QMainWindow(parent), TfmAbs(this), mdi_(new TMdiClient(this)), sbMain(new lib::TFMainStatusBar(this)),
      menus_(new TMainMenuBar(*this)), navigator_(std::make_unique<TMainNavigator>(*menus_))
{
    setObjectName(QStringLiteral("fmMain"));
    setCentralWidget(mdi_);
    setStatusBar(sbMain);
    BindCommands();
    resize(DefaultWidth(), DefaultHeight());
    // The options start from their defaults (no printer chosen) before the
    // settings are read.
    MainOptions.Reset();
    if (!MainOptions.Printers.Names) {
        MainOptions.Printers.Names = [] { return sys::GetPrinterNames(); };
        MainOptions.Printers.DefaultName = [] { return sys::GetCurrentPrinterName(); };
    }
    Firma = shell::Firma();
    RefreshCaption();
    InstallHooks();
}

TfmMain::~TfmMain()
{
    destroying_ = true;
    RemoveHooks();
    // Cleared before the children go: an MDI child tells the main window of
    // its end only while there is one.
    if (fmMain == this)
        fmMain = nullptr;
}

void TfmMain::InstallHooks()
{
    FirmaHooks().FirmChanged = [this] {
        Firma = shell::Firma();
        RefreshCaption();
        // A window's answer may free another (a box runs the deletes of the
        // windows the firm's close closed): each is asked only while it lives.
        ForEachLiveForm(Forms(), [](TfmAbs* form) {
            if (!IsClosed(form))
                form->FirmChanged();
        });
        UpdateMenus();
    };
    FirmaHooks().ShowFirmManager = [this] { ShowFirmManager(); };
    FirmaHooks().ClosePreviews = [this] { return ClosePreviews(); };
    FirmaHooks().CloseAllDbForms = [this] { return CloseAllDbForms(); };
    WindowHooks().UpdateMenus = [this] { UpdateMenus(); };
    WindowHooks().UpdateStatusBar = [this] { UpdateStatusBar(); };
    WindowHooks().AfterCreateAll = [this] { AfterCreate(); };
    CheckNoUnsavedRecordHook() = [] { return CheckNoUnsavedForms(); };
    EndUnsavedRecordsHook() = [] { return EndUnsavedForms(); };
    TMainOptionsHooks& options = MainOptions.Hooks;
    options.SaveSettings = [this] { SaveSettings(); };
    options.RootColorChanged = [this](TRootColor which, TColor color) { RootColorChanged(which, color); };
    options.LoadBkgPicture = [this](const QString& file) { return mdi_->LoadPicture(file); };
    // The data windows are found by the class test by name, as the program names them.
    options.ResetPick = [] {
        ForEachLiveForm(DataForms(), [](TfmAbsMdiData* form) {
            if (IsFormClass(form, QStringLiteral("TfmAbsMdiData")))
                form->ResetPick();
        });
    };
    options.SepThousandChanged = [this] {
        for (TfmAbs* form : MdiForms())
            if (IsFormClass(form->Form(), kTfmAbsDb))
                if (auto* agenda = dynamic_cast<TfmAbsDb*>(form))
                    agenda->ApplyThousandsSeparator();
    };
    options.ConfirmFlagsChanged = [this] {
        for (TfmAbs* form : MdiForms())
            if (auto* agenda = dynamic_cast<TfmAbsDb*>(form))
                agenda->SetConfirmFlags(MainOptions.ConfPost, MainOptions.ConfDel);
    };
    options.InterfaceModeChanged = [this] {
        for (TfmAbs* form : MdiForms())
            if (IsFormClass(form->Form(), kTfmAbsDb))
                if (auto* agenda = dynamic_cast<TfmAbsDb*>(form))
                    agenda->SetInterfaceMode(MainOptions.InterfaceMode);
    };
    RestoreHooks().ScreenForms = [] {
        QList<TRootForm*> forms;
        for (TfmAbs* form : Forms())
            forms << form;
        return forms;
    };
    RestoreHooks().Repaint = [](QObject* object) {
        if (TfmAbs* form = AsForm(object))
            form->Frame()->repaint();
    };
}

void TfmMain::RemoveHooks()
{
    FirmaHooks().FirmChanged = nullptr;
    FirmaHooks().ShowFirmManager = nullptr;
    FirmaHooks().ClosePreviews = nullptr;
    FirmaHooks().CloseAllDbForms = nullptr;
    WindowHooks().UpdateMenus = nullptr;
    WindowHooks().UpdateStatusBar = nullptr;
    WindowHooks().AfterCreateAll = nullptr;
    CheckNoUnsavedRecordHook() = nullptr;
    EndUnsavedRecordsHook() = nullptr;
    TMainOptionsHooks& options = MainOptions.Hooks;
    options.SaveSettings = nullptr;
    options.RootColorChanged = nullptr;
    options.LoadBkgPicture = nullptr;
    options.ResetPick = nullptr;
    options.SepThousandChanged = nullptr;
    options.ConfirmFlagsChanged = nullptr;
    options.InterfaceModeChanged = nullptr;
    RestoreHooks() = {};
}

QMdiArea* TfmMain::MdiArea() const
{
    return mdi_;
}

// --- the firm ----------------------------------------------------------------------------------

bool TfmMain::OpenFirma(const QString& code, bool showManager)
{
    return shell::OpenFirma(code, showManager);
}

void TfmMain::SetFirma(const QString& code)
{
    shell::SetFirma(code);
}

void TfmMain::CloseFirma()
{
    shell::CloseFirma();
}

void TfmMain::SetFirmManagerOpener(std::function<void()> opener)
{
    FirmManagerOpener() = std::move(opener);
}

void TfmMain::ShowFirmManager()
{
    if (!FirmManagerOpener())
        return;
    sys::TWaitCursor busy;
    FirmManagerOpener()();
}

bool TfmMain::ClosePreviews()
{
    QList<QPointer<QMdiSubWindow>> previews;
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        auto* preview = dynamic_cast<IPreviewWindow*>(sub->widget());
        if (!preview)
            continue;
        if (preview->LastCloseAccepted())
            return true; // already on its way out
        previews << sub;
    }
    bool allClosed = true;
    for (auto it = previews.crbegin(); it != previews.crend(); ++it)
        if (*it && !(*it)->close()) // a preview refuses while it prints
            allClosed = false;
    QApplication::processEvents();
    return allClosed;
}

bool TfmMain::CloseAllDbForms()
{
    return CloseMdiChildren(kTfmAbsDb);
}

// --- the MDI children --------------------------------------------------------------------------

QList<TfmAbs*> TfmMain::MdiForms() const
{
    QList<TfmAbs*> forms;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (TfmAbs* form = AsForm(sub->widget()))
            forms << form;
    return forms;
}

TfmAbs* TfmMain::ActiveMdiForm() const
{
    // The current child also while another application is active.
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    return sub ? AsForm(sub->widget()) : nullptr;
}

TfmAbs* TfmMain::ActiveDbForm() const
{
    TfmAbs* form = ActiveMdiForm();
    return form && IsFormClass(form->Form(), kTfmAbsDb) ? form : nullptr;
}

int TfmMain::CountDbForms(const QString& prefix) const
{
    int n = 0;
    for (TfmAbs* form : MdiForms())
        if (IsFormClass(form->Form(), kTfmAbsDb) && form->Name().left(3) == prefix)
            ++n;
    return n;
}

int TfmMain::CountMdiChildren(const QString& className) const
{
    int n = 0;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub->widget() && IsFormClass(sub->widget(), className))
            ++n;
    return n;
}

int TfmMain::CountOpenDbForms() const
{
    return CountMdiChildren(kTfmAbsDb);
}

bool TfmMain::CloseMdiChildren(const QString& className)
{
    QList<QPointer<QMdiSubWindow>> subs;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub->widget() && IsFormClass(sub->widget(), className))
            subs << sub;
    bool all = true;
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        if (*it && !(*it)->close())
            all = false;
    // A closed child is freed by its deferred deletion, and only then lets go
    // of its tables: freed now, so that a firm's connection can move at once
    // (also from a handler or a modal window, where the event loop would
    // free it only afterwards). Only the children closed here: another
    // window waiting for its deletion may still run a command of its own.
    for (const QPointer<QMdiSubWindow>& sub : subs)
        if (sub)
            QCoreApplication::sendPostedEvents(sub, QEvent::DeferredDelete);
    return all;
}

bool TfmMain::AnyBlocksRestore() const
{
    for (TfmAbs* form : MdiForms())
        if (form->BlocksRestore())
            return true;
    return false;
}

void TfmMain::BroadcastFirmOptions()
{
    ForEachLiveForm(Forms(), [](TfmAbs* form) { form->ApplyFirmOptions(); });
}

void TfmMain::RootColorChanged(TRootColor which, TColor color)
{
    if (which == TRootColor::Form) {
        for (TfmAbs* form : Forms())
            if (form->RootColors)
                form->SetFormColor(color);
        return;
    }
    for (TfmAbs* form : MdiForms()) {
        if (!form->RootColors || !IsFormClass(form->Form(), kTfmAbsDb))
            continue;
        switch (which) {
        case TRootColor::Grid:
            form->SetGridColor(color);
            break;
        case TRootColor::Calc:
            form->SetCalcColor(color);
            break;
        case TRootColor::Lkp:
            form->SetLkpColor(color);
            break;
        case TRootColor::Sel:
            form->SetMarkColor(color);
            break;
        case TRootColor::Form:
            break;
        }
    }
}

// --- the frame ---------------------------------------------------------------------------------

void TfmMain::RefreshCaption()
{
    const QString title = orbela::sys::ApplicationTitle();
    setWindowTitle(Firma.isEmpty() ? title : title + QStringLiteral(", ") + Firma);
}

void TfmMain::BringAppToFront()
{
    if (isMinimized())
        showNormal();
    if (!isVisible())
        return; // not shown yet (start-up still runs): nothing to bring forward
    raise();
    activateWindow();
}

void TfmMain::UpdateStatusBar()
{
    // Without the global module nobody can have a password yet.
    const bool passwords = data::dmG && CurrentUser.PasswordRequired();
    const int wanted = passwords ? 2 : 1;
    sbMain->setUpdatesEnabled(false);
    if (sbMain->PanelCount() != wanted)
        sbMain->ReplacePanels(passwords ? QList<int>{105, -1} : QList<int>{-1});
    if (passwords)
        sbMain->Panel(1)->setText(CurrentUser.LoggedUserName());
    sbMain->setUpdatesEnabled(true);
    sbMain->repaint();
}


void TfmMain::MinimizeRestore()
{
    // The background changed: the MDI area paints anew (a minimise and
    // restore is not needed for that here).
    mdi_->Repaint();
}

void TfmMain::PropagateShowHint()
{
    for (TfmAbs* form : Forms())
        if (form != this)
            form->SetShowHint(ShowHint());
}

// --- TfmAbs ------------------------------------------------------------------------------------

QString TfmMain::GetUserIniFileName() const
{
    return TMainOptions::UserIniFileName();
}

QRect TfmMain::PlacingArea() const
{
    return ui::AvailableScreenArea();
}

int TfmMain::DefaultWidth() const
{
    return MainWindowFirstSize(PlacingArea().size()).width();
}

int TfmMain::DefaultHeight() const
{
    return MainWindowFirstSize(PlacingArea().size()).height();
}

void TfmMain::ReadIni(const ini::TIniFile& ini)
{
    TfmAbs::ReadIni(ini);
    SetFormGeometry(PullOntoScreen(FormGeometry(), PlacingArea()));
    MainOptions.ReadIni(ini);
    SetShowHint(MainOptions.Hints);
    PropagateShowHint();
}

void TfmMain::WriteIni(ini::TIniFile& ini)
{
    TfmAbs::WriteIni(ini);
    SaveToolbars(ini);
    MainOptions.Hints = ShowHint();
    MainOptions.WriteIni(ini);
}

void TfmMain::AfterCreate()
{
    // After a logon every child applies the (new) user's rights again.
    ForEachLiveForm(MdiForms(), [](TfmAbs* form) {
        if (dynamic_cast<TfmAbsMdi*>(form)) {
            form->AfterCreate();
            form->CloseUnlessUserMayOpen();
        }
    });
}

void TfmMain::FirmChanged()
{
    UpdateMenus();
}

void TfmMain::RefreshCaptions()
{
    UpdateMenus();
    UpdateStatusBar();
}

void TfmMain::SetFormColor(TColor color)
{
    const bool changed = color != FormColor;
    TfmAbs::SetFormColor(color);
    if (changed && created_)
        MinimizeRestore();
}

void TfmMain::SetShowHint(bool value)
{
    TfmAbs::SetShowHint(value);
    MainOptions.Hints = value;
}

void TfmMain::FormCreate()
{
    TfmAbs::FormCreate();
    RefreshCaptions();
    if (ReportServices().BuildReportGroups)
        ReportServices().BuildReportGroups();
    MainOptions.FirmaTypUcet.clear();
    // The window whose focused control changed learns of it (its own, or
    // the MDI child's that holds the control); the navigator follows the
    // active child's focused control. Qt tells of a change of the active
    // window outside an event's delivery: the application's guard does not
    // stand there.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        ui::RunFromQt([&] {
            for (QWidget* w = now; w; w = w->parentWidget())
                if (TfmAbs* form = AsForm(w)) {
                    form->ActiveControlChanged();
                    if (form == ActiveMdiForm())
                        BindNavigator();
                    return;
                }
        });
    });
    created_ = true;
}

void TfmMain::FormDestroy()
{
    destroying_ = true;
    // The children go first, each as its own close frees it: they leave the
    // data modules' notifications while the modules are still there.
    ForEachLiveForm(MdiForms(), [](TfmAbs* form) { form->Free(); });
    TfmAbs::FormDestroy();
    disconnect(focusWatch_);
}

bool TfmMain::FormKeyDown(QKeyEvent* event)
{
    // The children's keys pass through the main window's preview too: Esc
    // there is the child's business.
    if (event->key() == Qt::Key_Escape)
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (qobject_cast<QMdiSubWindow*>(w))
                return false;
    return TfmAbs::FormKeyDown(event);
}

void TfmMain::OpenMenuBar()
{
    QMenuBar* bar = menuBar();
    for (QAction* a : bar->actions())
        if (a->menu() && a->isVisible() && a->isEnabled()) {
            bar->setActiveAction(a);
            return;
        }
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // Every child is asked first, in window order, as closing it would ask;
    // one that says no keeps the program open (with the children asked
    // before it as their answers left them).
    for (TfmAbs* form : MdiForms())
        if (IsLiveForm(form) && !IsClosed(form) && !form->CanClose()) {
            event->ignore();
            return;
        }
    // Every window of the program writes its settings and is reopened at the
    // next start; the active child comes to the front then.
    QList<TRootForm*> forms;
    for (TfmAbs* form : Forms())
        forms << form;
    QString active;
    if (QMdiSubWindow* sub = mdi_->currentSubWindow(); sub && sub->widget())
        active = FormClassName(sub->widget());
    SaveStartUpAndLogout(forms, active, Firma);
    event->accept();
    emit Closed();
}

} // namespace orbela::shell
