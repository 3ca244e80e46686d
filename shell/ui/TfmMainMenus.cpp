// The main window's menus, toolbars, navigator and commands.
#include "data/global/Modules.h"
#include "data/modules/DataModule.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/utils/ui/MenuClone.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "shell/forms/FormRegistry.h"
#include "shell/forms/Openers.h"
#include "shell/menus/MainCommands.h"
#include "shell/ui/MainMenuBar.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/ui/MainNavigator.h"
#include "shell/ui/MdiClient.h"
#include "shell/ui/MenuClients.h"
#include "shell/ui/TfmAbsDb.h"
#include "shell/ui/TfmAbout.h"
#include "shell/ui/TfmAbsMdi.h"
#include "shell/ui/TfmMain.h"
#include "shell/ui/TfmNastPrg.h"
#include "shell/ui/TfmPohEditor.h"
#include "shell/ui/TfmPohledy.h"
#include "shell/ui/UnsavedForms.h"
#include "shell/user/User.h"
#include "shell/user/UserRights.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace orbela::shell {

namespace {

// The version of our own layout of the toolbars in the user ini.
constexpr int kToolbarsVersion = 1;
// The whole toolbar layout is kept as one string under this section and key. LoadToolbars and
// SaveToolbars share the pair, so a change here drops the layouts users already have.
const QString kToolbars = QStringLiteral("Toolbars");
const QString kState = QStringLiteral("State");

// ShowMaintenance counts and closes the data forms by this class name, which IsFormClass matches
// as text. Renaming the class means changing the string too.
const QString kTfmAbsMdiData = QStringLiteral("TfmAbsMdiData");

// A child whose MDI subwindow is hidden counts as closed even though the form object still exists.
// A form that is no TfmAbsMdi, or has no subwindow, does not count as closed.
bool IsClosedChild(TfmAbs* form)
{
    auto* mdi = dynamic_cast<TfmAbsMdi*>(form);
    return mdi && mdi->SubWindow() && mdi->SubWindow()->isHidden();
}

// The data source of the firm's own settings record ("LFirma.DB" of the
// ledger module), which the navigator never takes.
db::TDataSource* FirmSettingsSource()
{
    // Null when the ledger module or its table is not there, so a caller must cope with having
    // nothing to compare with.
    if (!data::dmLModule || !data::dmLModule->FindTable(QStringLiteral("taFirma")))
        return nullptr;
    return &data::dmLModule->DataSourceOf(QStringLiteral("taFirma"));
}

// The agenda window as the menus see it, for an agenda window that does not
// answer the menus itself.
class TAgendaWindowClient final : public IAgendaMenuClient {
public:
    // Holds only a reference, so the client must not be used after its window is gone.
    // ActiveAgenda makes a new one for each request.
    explicit TAgendaWindowClient(TfmAbsDb& window) : w_(window) {}
    int ViewMode() const override { return w_.ViewMode; }
    void SetViewMode(int mode) override { w_.SetViewMode(mode); }
    // A window on its way out has closed its frame, and so is no longer active.
    bool IsBeingDestroyed() const override { return false; }
    data::TPopupMenu* EditorPopup() override { return w_.pmEditor; }
    bool PopupFunctions(TAgendaSubmenu submenu) override { return w_.Commands->PopupFunctions(submenu); }
    void SwitchGridDetail() override { w_.SwitchGridDetail(); }
    bool FillTemplateMenu(QMenu* menu) override
    {
        // The window fills the menu, and the return value tells whether it has any templates.
        // ApplyMenuRules enables the templates button by it.
        w_.FillTemplateMenu(menu);
        return !w_.Templates().isEmpty();
    }
    db::TDataSource* ActiveDataSource() override { return w_.ActiveDataSource(); }
    QString GetReportKey() const override { return w_.GetReportKey(); }

private:
    TfmAbsDb& w_;
};

} // namespace

// --- binding ----------------------------------------------------------------------------------------

void TfmMain::BindCommands()
{
    // Connects a named action to a method of this window that takes no arguments. The call goes
    // through TMainMenuBar::RunCommand, as do the other commands bound here that work on the
    // active window.
    const auto bind = [this](const char* name, auto method) {
        connect(menus_->Action(QLatin1String(name)), &QAction::triggered, this,
                [this, method] { TMainMenuBar::RunCommand([this, method] { (this->*method)(); }); });
    };
    // The action is bound to a fixed view mode, but the agenda is looked up at each click. The
    // toolbar is refreshed even when no agenda is active, so the state shown is worked out again
    // after every click.
    const auto agendaView = [this](const char* name, int mode) {
        connect(menus_->Action(QLatin1String(name)), &QAction::triggered, this, [this, mode] {
            TMainMenuBar::RunCommand([this, mode] {
                if (IAgendaMenuClient* agenda = ActiveAgenda())
                    agenda->SetViewMode(mode);
                UpdateFunctionToolbar();
            });
        });
    };
    // Works on any active MDI form, agenda or not, and does nothing when there is none. The flag
    // chooses between printing (true) and preview (false).
    const auto childReport = [this](const char* name, bool print) {
        connect(menus_->Action(QLatin1String(name)), &QAction::triggered, this, [this, print] {
            TMainMenuBar::RunCommand([this, print] {
                if (TfmAbs* form = ActiveMdiForm())
                    print ? form->PrintBasicReport() : form->PreviewBasicReport();
            });
        });
    };
    // "&Soubor"
    bind("miMapaProgramu", &TfmMain::ShowProgramMap);
    bind("miFirmy", &TfmMain::ShowFirmManager);
    bind("miSestavy", &TfmMain::ShowReports);
    childReport("miNahled", false);
    childReport("miTisk", true);
    // The data transfer of each older program, by its kind (1 the older DOS
    // versions, 2 the other program).
    for (const auto& [name, kind] : {std::pair{"miImportOrbela5", 1}, std::pair{"miImportRofa", 2}})
        connect(menus_->Action(QLatin1String(name)), &QAction::triggered, this, [kind] {
            // The hook is tested at each click and not while binding, so it may be set after
            // BindCommands has run. While it is unset the item does nothing.
            if (MainCommandHooks().ShowImportPruv)
                TMainMenuBar::RunCommand([kind] { MainCommandHooks().ShowImportPruv(kind); });
        });
    // Leaving goes through QWidget::close, so the window's close event still has its say and can
    // refuse.
    connect(menus_->Action(QStringLiteral("miKonec")), &QAction::triggered, this, &QWidget::close);
    // "&Kancelář", "Os&tatní"
    bind("miKalkulacka", &TfmMain::ShowCalculator);
    bind("miUzivatele", &TfmMain::ShowUsers);
    bind("miNastaveniProgramu", &TfmMain::ShowProgramSettings);
    bind("miUdrzba", &TfmMain::ShowMaintenance);
    bind("miZalohovani", &TfmMain::ShowBackup);
    bind("miObnova", &TfmMain::ShowRestore);
    // "&Okno"
    agendaView("miKombinovany", 5);
    agendaView("miSeznam", 4);
    bind("miZakladniVelikost", &TfmMain::ToggleBaseSize);
    bind("miSvisle", &TfmMain::TileSideBySide);
    bind("miVodorovne", &TfmMain::TileStacked);
    bind("miNaSebe", &TfmMain::Cascade);
    for (const auto& [item, toolbar] : {std::pair{"miPanelFunkci", "tbFunkce"}, std::pair{"miPanelAgend", "tbAgendy"},
                                        std::pair{"miPanelNavigace", "tbNavigator"}}) {
        QToolBar* bar = menus_->Toolbar(QLatin1String(toolbar));
        QAction* action = menus_->Action(QLatin1String(item));
        // QAction::triggered is not emitted by setChecked, so a check mark set from code does not
        // show or hide the bar. With the bar as context object the connection ends when the bar is
        // destroyed.
        connect(action, &QAction::triggered, bar, [bar](bool checked) { bar->setVisible(checked); });
    }
    connect(menus_, &TMainMenuBar::ToolbarVisibilityChanged, this, &TfmMain::UpdateWindowMenu);
    // The list of windows is built only when the menu opens, so nothing has to keep it current
    // while windows come and go.
    connect(menus_->Menu(QStringLiteral("miOkno")), &QMenu::aboutToShow, this, &TfmMain::FillWindowList);
    // "Nápo&věda"
    bind("miObsah", &TfmMain::ShowHelp);
    bind("miZprostredkovani", &TfmMain::ShowHelp); // no jump to a topic: the help opens on its contents
    bind("miTiskopisObjednavky", &TfmMain::ShowOrderForm);
    bind("miOAplikaci", &TfmMain::ShowAbout);
    // Toolbars
    bind("tbbJinaFirma", &TfmMain::ShowFirmManager);
    bind("tbbZalohovaniDat", &TfmMain::ShowBackup);
    bind("tbbNastPrg", &TfmMain::ShowProgramSettings);
    // The same modes as miKombinovany and miSeznam above. The number goes unchanged to
    // SetViewMode, so menu item and button must carry the same one.
    agendaView("tbbNPohledDefault", 5);
    agendaView("tbbNPohledSeznam", 4);
    bind("tbbNDefaultSize", &TfmMain::ToggleBaseSize);
    bind("tbbNSpravcePohledu", &TfmMain::ShowViewsManager);
    childReport("tbbSPreviewZakladniSestava", false);

    // "N&ástroje": the active agenda window's commands, copied anew each time
    // it opens, and its hidden keys as keys of the main window.
    connect(menus_->Menu(QStringLiteral("miNastroje")), &QMenu::aboutToShow, this, &TfmMain::FillToolsMenu);
    const std::pair<const char*, TAgendaSubmenu> popups[] = {
        {"Shift+F3", TAgendaSubmenu::VyberZaznamu}, {"Shift+F5", TAgendaSubmenu::Pohledy},
        {"Shift+F6", TAgendaSubmenu::Sestavy},      {"Ctrl+Alt+V", TAgendaSubmenu::Vzory},
    };
    for (const auto& [key, submenu] : popups) {
        // The key names are read as portable text, so they do not depend on the language of the
        // user's system.
        auto* shortcut = new QShortcut(QKeySequence::fromString(QLatin1String(key), QKeySequence::PortableText), this);
        connect(shortcut, &QShortcut::activated, this, [this, submenu = submenu] {
            if (IAgendaMenuClient* agenda = ActiveAgenda())
                TMainMenuBar::RunCommand([agenda, submenu] { agenda->PopupFunctions(submenu); });
        });
    }
    // F10 pops up the active window's functions; where it has none, F10 is
    // the keyboard's way to the menu bar, as on the desktop.
    auto* functionsKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(functionsKey, &QShortcut::activated, this, [this] {
        // Stays false both when no agenda is active and when the agenda reports that it popped up
        // nothing; either way the menu bar opens. The lambda writes it by reference, so this
        // relies on RunCommand running the command before it returns.
        bool popped = false;
        if (IAgendaMenuClient* agenda = ActiveAgenda())
            TMainMenuBar::RunCommand([agenda, &popped] { popped = agenda->PopupFunctions(TAgendaSubmenu::Funkce); });
        if (!popped)
            OpenMenuBar();
    });
    auto* switchKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(switchKey, &QShortcut::activated, this, [this] {
        if (IAgendaMenuClient* agenda = ActiveAgenda())
            TMainMenuBar::RunCommand([agenda] { agenda->SwitchGridDetail(); });
    });

    // The menus follow the active child; a destroyed child is gone only
    // after its destructor, so its rebuild waits for the event loop.
    connect(this, &TfmMain::ChildActivated, this, &TfmMain::UpdateMenus);
    // Moving or sizing a child can change whether it is in its base size, which the menus show.
    // The lighter refresh is used here, as it leaves the caption, the templates and the navigator
    // alone.
    connect(this, &TfmMain::ChildMovedOrResized, this, &TfmMain::UpdateWindowMenu);
    connect(this, &TfmMain::ChildDestroyed, this, &TfmMain::UpdateMenus, Qt::QueuedConnection);
}

// --- the rebuild -------------------------------------------------------------------------------------

IAgendaMenuClient* TfmMain::ActiveAgenda() const
{
    TfmAbs* form = ActiveMdiForm();
    if (!form || IsClosedChild(form))
        return nullptr;
    // A form that implements the interface itself is taken first; the adapter below is only for a
    // TfmAbsDb that does not.
    if (auto* client = dynamic_cast<IAgendaMenuClient*>(form))
        return client;
    if (auto* agenda = dynamic_cast<TfmAbsDb*>(form)) {
        // The adapter belongs to the main window and is replaced at each call, which destroys the
        // one before. Use the returned pointer at once and do not keep it across anything that may
        // call ActiveAgenda again, such as a menu update.
        agendaClient_ = std::make_unique<TAgendaWindowClient>(*agenda);
        return agendaClient_.get();
    }
    return nullptr;
}

// Takes a snapshot of all that the menu rules depend on: the firm, the printer, the user's rights,
// the active child and the visible toolbars. ComputeMainMenus gets only this, so a new rule that
// needs another fact needs a field filled here.
TMenuInput TfmMain::MenuInput() const
{
    TMenuInput in;
    ReadFirmMenuInput(in);
    in.HasPrinter = MainOptions.HasPrinter();
    in.MainBeingDestroyed = destroying_;
    // IsSpravce is asked only for a logged-in user; with nobody logged in the flag is false.
    in.Administrator = CurrentUser.LoggedIn() && CurrentUser.IsSpravce();
    in.ReadsBooks = UserHasRight(rights::CistDataUcetnictvi);
    in.ManagesFirms = UserMayRun(TCommand::Restore);
    // With no active child, or a closed one, the child fields keep their defaults. Otherwise the
    // agenda test comes first, then the firm settings window, and whatever remains is Other.
    if (TfmAbs* form = ActiveMdiForm(); form && !IsClosedChild(form)) {
        if (IAgendaMenuClient* agenda = ActiveAgenda()) {
            in.Child = TActiveChild::Agenda;
            in.ViewMode = agenda->ViewMode();
            in.ChildBeingDestroyed = agenda->IsBeingDestroyed();
        } else if (IsFormClass(form->Form(), QStringLiteral("TfmFirmaNastaveni"))) {
            in.Child = TActiveChild::FirmSettings;
        } else {
            in.Child = TActiveChild::Other;
        }
        // Read for each kind of child, since reports and the base size are not limited to agendas.
        in.ChildHasBasicReport = form->HasBasicReport();
        if (auto* mdi = dynamic_cast<TfmAbsMdi*>(form))
            in.ChildInBaseSize = IsInBaseSize(*mdi);
    }
    // isHidden gives the bar's own state. isVisible would also be false while the main window
    // itself is not shown, and the menu would then lose its check marks.
    in.FunkceVisible = !menus_->Toolbar(QStringLiteral("tbFunkce"))->isHidden();
    in.AgendyVisible = !menus_->Toolbar(QStringLiteral("tbAgendy"))->isHidden();
    in.NavigatorVisible = !menus_->Toolbar(QStringLiteral("tbNavigator"))->isHidden();
    return in;
}

void TfmMain::ApplyMenuRules(bool templates)
{
    // The general rules go first, because the templates button is set afterwards from what the
    // agenda really offers and that result has to stand.
    menus_->Apply(ComputeMainMenus(MenuInput()));
    if (!templates)
        return;
    QAction* vzory = menus_->Action(QStringLiteral("tbbVzory"));
    // Cleared before the agenda is looked up, so the templates of the previous window do not stay
    // behind when the new child is not an agenda.
    menus_->TemplatesMenu()->clear();
    if (IAgendaMenuClient* agenda = ActiveAgenda())
        vzory->setEnabled(agenda->FillTemplateMenu(menus_->TemplatesMenu()));
}

void TfmMain::UpdateMenus()
{
    // While the lock is set the whole rebuild is skipped and nothing here remembers it. Whoever
    // releases the lock has to ask for an update if one is needed.
    if (data::MenuUpdateLocked)
        return;
    RefreshCaption();
    ApplyMenuRules(true);
    BindNavigator();
    if (MainCommandHooks().RefreshPlugins)
        MainCommandHooks().RefreshPlugins();
}

// The light refresh, for changes to window size or toolbars: the rules are applied again, but the
// template menu is not refilled.
void TfmMain::UpdateWindowMenu()
{
    if (!data::MenuUpdateLocked)
        ApplyMenuRules(false);
}

// Applies the rules and refills the templates, but leaves the caption, the navigator and the
// plugins to UpdateMenus.
void TfmMain::UpdateFunctionToolbar()
{
    if (!data::MenuUpdateLocked)
        ApplyMenuRules(true);
}

void TfmMain::BindNavigator()
{
    TfmAbs* form = ActiveMdiForm();
    // Without a live child the navigator lets go of its source, so its buttons cannot act on the
    // data of a window already closed.
    if (!form || IsClosedChild(form)) {
        navigator_->Bind(nullptr);
        return;
    }
    if (IAgendaMenuClient* agenda = ActiveAgenda()) {
        // An agenda on its way out gives no source, as the navigator would otherwise stay tied to
        // data about to disappear.
        navigator_->Bind(agenda->IsBeingDestroyed() ? nullptr : agenda->ActiveDataSource());
        return;
    }
    if (IsFormClass(form->Form(), QStringLiteral("TfmFirmaNastaveni"))) {
        auto* window = dynamic_cast<IActiveDataSource*>(form);
        db::TDataSource* source = window ? window->ActiveDataSource() : nullptr;
        // The window may show several sources in turn; any of them is bound except the firm's own
        // record, for which the navigator is emptied.
        navigator_->Bind(source && source == FirmSettingsSource() ? nullptr : source);
        return;
    }
    navigator_->Update(); // another window keeps the binding
}

db::TDataSource* TfmMain::NavigatorSource() const
{
    return navigator_->DataSource();
}

void TfmMain::FillToolsMenu()
{
    QMenu* menu = menus_->Menu(QStringLiteral("miNastroje"));
    // The copies from the last opening go first, even when no agenda is active now. Without this
    // each opening would add the same items again.
    data::RemoveClonedSubItems(menu->menuAction());
    IAgendaMenuClient* agenda = ActiveAgenda();
    menu->menuAction()->setEnabled(agenda != nullptr);
    if (!agenda || !agenda->EditorPopup())
        return;
    // As a right click over the window's focused control prepares it.
    QWidget* focused = ActiveMdiForm()->Form()->focusWidget();
    // QWidget::focusWidget remembers the window's last focused control, so it is still known while
    // the menu has the keyboard. ActiveMdiForm needs no null test above, since a non-null agenda
    // comes from that form.
    data::CopyPopupToMenu(agenda->EditorPopup(), menu, menu, focused);
}

void TfmMain::FillWindowList()
{
    QMenu* menu = menus_->Menu(QStringLiteral("miOkno"));
    // Deleting an action also takes it out of the menu. The QPointers turn null if something else
    // deleted an action first, and deleting null does nothing.
    for (const QPointer<QAction>& action : std::as_const(windowList_))
        delete action.data();
    windowList_.clear();
    const QList<QMdiSubWindow*> subs = mdi_->subWindowList();
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        // Closed windows are hidden and left out, while a minimized one is always listed so that
        // it can be brought back from here.
        if (sub->isHidden() && !sub->isMinimized())
            continue;
        // The separator comes with the first listed window only, so an empty list leaves no stray
        // line. It is kept in windowList_ as well and removed with the rest.
        if (n == 0)
            windowList_ << menu->addSeparator();
        ++n;
        // The number is also the access key: the first window gives "&1" followed by its title.
        // The title is put in last, so a "%1" inside it is not taken for a placeholder.
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(n).arg(sub->windowTitle()));
        action->setCheckable(true);
        action->setChecked(sub == mdi_->currentSubWindow());
        // The window can be destroyed while its action still exists, so the action holds a
        // QPointer and checks it when clicked.
        QPointer<QMdiSubWindow> target = sub;
        connect(action, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            // Restored before it is activated, or the chosen window would become active while
            // still an icon.
            if (target->isMinimized())
                target->showNormal();
            mdi_->setActiveSubWindow(target);
        });
        windowList_ << action;
    }
}

// --- toolbars ------------------------------------------------------------------------------------------

void TfmMain::LoadToolbars()
{
    const ini::TIniFile ini(GetUserIniFileName());
    const QString text = ini.ReadString(kToolbars, kState);
    // Nothing saved yet, so the designed layout stays as it is.
    if (text.isEmpty())
        return;
    // With the abort flag a damaged string is refused as a whole, where the default would skip the
    // bad characters and pass on a wrong state.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return;
    // A layout Qt refuses may have been taken in part: the designed one comes back whole.
    const QByteArray designed = saveState(kToolbarsVersion);
    // restoreState also refuses a state saved under another version number. Raising
    // kToolbarsVersion therefore discards the users' old layouts and leaves them the designed one.
    if (!restoreState(decoded.decoded, kToolbarsVersion))
        restoreState(designed, kToolbarsVersion);
    // The restored state may have shown or hidden bars, so the check marks in the window menu are
    // brought in line.
    UpdateWindowMenu();
}

void TfmMain::SaveToolbars(ini::TIniFile& ini)
{
    // The state is binary, hence base64 to fit one ini line. The caller supplies the open ini, and
    // the version must be the one LoadToolbars passes.
    ini.WriteString(kToolbars, kState, QString::fromLatin1(saveState(kToolbarsVersion).toBase64()));
}

void TfmMain::DockToolbars()
{
    menus_->DockToolbars();
    UpdateWindowMenu();
}

// --- commands --------------------------------------------------------------------------------------------

void TfmMain::ShowProgramMap()
{
    OpenGrMapa();
}

void TfmMain::ShowViewsManager()
{
    // The views manager opens only over an agenda window; for another form, or none, the command
    // does nothing.
    TfmAbs* form = ActiveDbForm();
    if (form && AsAgendaForm(form->Form()))
        ShowPohledy();
}

void TfmMain::EditView()
{
    TfmAbs* form = ActiveDbForm();
    if (TfmAbsDb* agenda = form ? AsAgendaForm(form->Form()) : nullptr)
        EditWindowView(*agenda, agenda->ActiveDataSource());
}

namespace {

// Runs the item of the active agenda window's commands.
void RunAgendaItem(const TfmMain& main, QAction* TAgendaCommands::*item)
{
    // The command is picked by a pointer to member, so one function serves all the wrappers below.
    // It does nothing when there is no active database form, when that form is no agenda, or when
    // the agenda has no commands object.
    TfmAbs* form = main.ActiveDbForm();
    if (TfmAbsDb* agenda = form ? AsAgendaForm(form->Form()) : nullptr; agenda && agenda->Commands)
        agenda->Commands->RunItem(agenda->Commands->*item);
}

} // namespace

// These wrappers let other code start an agenda command without knowing the window. They reach
// only what AsAgendaForm recognizes, not every window that ActiveAgenda finds through the
// interface.
void TfmMain::Novy() { RunAgendaItem(*this, &TAgendaCommands::miNovy); }
void TfmMain::Smazat() { RunAgendaItem(*this, &TAgendaCommands::miSmazat); }
void TfmMain::Editovat() { RunAgendaItem(*this, &TAgendaCommands::miEditovat); }
void TfmMain::ZrusitZmeny() { RunAgendaItem(*this, &TAgendaCommands::miZrusitZmeny); }
void TfmMain::Ulozit() { RunAgendaItem(*this, &TAgendaCommands::miUlozit); }
void TfmMain::Oznacit() { RunAgendaItem(*this, &TAgendaCommands::miOznacit); }
void TfmMain::OdznacitVse() { RunAgendaItem(*this, &TAgendaCommands::mixOdznacitVse); }
void TfmMain::Vzestupne() { RunAgendaItem(*this, &TAgendaCommands::miVzestupne); }
void TfmMain::Sestupne() { RunAgendaItem(*this, &TAgendaCommands::miSestupne); }
void TfmMain::Netridit() { RunAgendaItem(*this, &TAgendaCommands::miNetridit); }
void TfmMain::Duplikovat() { RunAgendaItem(*this, &TAgendaCommands::miDuplikovat); }
void TfmMain::Naplnit() { RunAgendaItem(*this, &TAgendaCommands::miNaplnit); }
void TfmMain::Tabelator() { RunAgendaItem(*this, &TAgendaCommands::miTabelator); }
void TfmMain::Duplikace() { RunAgendaItem(*this, &TAgendaCommands::miDuplikace); }
void TfmMain::ExportExcel() { RunAgendaItem(*this, &TAgendaCommands::miExportExcel); }
void TfmMain::ExportText() { RunAgendaItem(*this, &TAgendaCommands::miExportText); }
void TfmMain::ImportText() { RunAgendaItem(*this, &TAgendaCommands::miImportText); }
void TfmMain::Filtr() { RunAgendaItem(*this, &TAgendaCommands::miFiltr); }
void TfmMain::Hledani() { RunAgendaItem(*this, &TAgendaCommands::miHledani); }
void TfmMain::Navigator() { RunAgendaItem(*this, &TAgendaCommands::miNavigator); }

void TfmMain::ShowUsers()
{
    OpenUzivatele();
}

void TfmMain::ShowReports()
{
    // The key is read before the reports window opens, because that window may become the active
    // one and the agenda could no longer be asked.
    IAgendaMenuClient* agenda = ActiveAgenda();
    const QString key = agenda ? agenda->GetReportKey() : QString();
    OpenSestavy();
    // The pointer is only tested here and not used: opening a window can trigger a menu update,
    // which replaces the adapter it may point to.
    if (agenda)
        if (auto* manager = dynamic_cast<IReportManager*>(FormRegistry().Instance(QStringLiteral("TfmSestavy"))))
            manager->SelectGroup(key);
}

void TfmMain::ShowProgramSettings()
{
    // A hook takes the place of the shell's own window. The fallback needs its shell:: prefix,
    // since the plain name would find this method again and call it without end.
    if (MainCommandHooks().ShowProgramSettings)
        MainCommandHooks().ShowProgramSettings();
    else
        shell::ShowProgramSettings(); // the shell's own settings window
}

void TfmMain::ShowBackup()
{
    if (!CheckCommandRight(TCommand::Backup))
        return;
    if (MainCommandHooks().ShowBackup)
        MainCommandHooks().ShowBackup();
}

void TfmMain::ShowRestore()
{
    // Asked before any question about the open windows.
    if (!CheckCommandRight(TCommand::Restore))
        return;
    // The message appears only when some open window blocks the restore. Cancel ends the command;
    // any other answer goes on to the hook.
    if (AnyBlocksRestore()
        && sys::InfoBox(QString(),
                        QStringLiteral("Před provedením obnovy dat ze zálohy je nutné nejprve\n"
                                       "zavřít všechny otevřené tiskopisy."),
                        ui::MB_OKCANCEL)
               == ui::IDCANCEL)
        return;
    // The hook returns whether the restore took place; the list of firms is read again only then,
    // as the restored data may hold other firms.
    if (!MainCommandHooks().ShowRestore || !MainCommandHooks().ShowRestore())
        return;
    RefreshFirmList();
}

// Hidden subwindows are not counted, because a closed child can stay in the MDI area's list until
// it is freed.
int TfmMain::CountOpenMdiChildren(const QString& className) const
{
    int n = 0;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (!sub->isHidden() && sub->widget() && IsFormClass(sub->widget(), className))
            ++n;
    return n;
}

void TfmMain::ShowMaintenance()
{
    if (!CheckCommandRight(TCommand::Maintenance))
        return;
    if (CountOpenMdiChildren(kTfmAbsMdiData) > 0) {
        // The forms are closed only after a Yes and after EndUnsavedForms agrees. A No simply
        // falls through to the second count below, which then stops the command.
        if (sys::QuestionBox(QString(), QStringLiteral("Údržbu lze spustit pouze, když jsou uzavřeny všechny datové "
                                                       "formuláře.\nChcete zavřít všechny datové formuláře?"))
                == ui::IDYES
            && EndUnsavedForms())
            CloseMdiChildren(kTfmAbsMdiData);
        // The closed windows are freed by the close itself; one that refused stays.
        QApplication::processEvents();
        // Counted afresh instead of relying on the close, as a form may have refused it or the
        // user may have answered No.
        if (CountOpenMdiChildren(kTfmAbsMdiData) > 0) {
            sys::InfoBox(QString(), QStringLiteral("Údržbu dat nelze spustit, zavřete nejprve všechny datové formuláře."));
            return;
        }
    }
    if (MainCommandHooks().ShowMaintenance)
        MainCommandHooks().ShowMaintenance();
}

void TfmMain::ShowCalculator()
{
    // An active agenda gets the first chance, and true from RunCalculator means it has dealt with
    // the command. The general calculator is the fallback.
    if (ActiveAgenda() && ActiveMdiForm()->RunCalculator())
        return;
    if (MainCommandHooks().ShowKalkulacka)
        MainCommandHooks().ShowKalkulacka();
}

void TfmMain::OpenDocument(const QString& file)
{
    if (file.isEmpty())
        return;
    if (!QFileInfo::exists(file)) {
        sys::ErrorBox(QString(), QStringLiteral("Soubor %1 nebyl nalezen.").arg(file));
        return;
    }
    // The hook, when set, replaces the desktop's way of opening files. Both return false on
    // failure, so the error message below covers either.
    const auto& open = MainCommandHooks().OpenDocument;
    const bool opened = open ? open(file) : QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    if (!opened)
        sys::ErrorBox(QString(),
                      QStringLiteral("Soubor %1 nelze otevřít: žádný program jej neumí zobrazit.").arg(file));
}

void TfmMain::ShowHelp()
{
    OpenDocument(data::HelpDir() + QStringLiteral("/Main.hlp"));
}

void TfmMain::ShowOrderForm()
{
    OpenDocument(data::OrderFormFile()); // nothing when there is no order form
}

void TfmMain::ShowAbout()
{
    if (MainCommandHooks().ShowAbout)
        MainCommandHooks().ShowAbout();
    else
        shell::ShowAbout(); // the shell's own about box
}

void TfmMain::ToggleBaseSize()
{
    auto* form = dynamic_cast<TfmAbsMdi*>(ActiveMdiForm());
    if (form) {
        // A minimized or maximized window does not have its ordinary geometry, so it is made
        // normal before its size is compared with the base size.
        if (QMdiSubWindow* sub = form->SubWindow(); sub && (sub->isMinimized() || sub->isMaximized()))
            sub->showNormal();
        if (IsInBaseSize(*form))
            form->RestoreSize();
        else
            form->SetBaseSize();
    }
    BindNavigator();
    UpdateWindowMenu();
}

// Besides collecting the windows to tile it changes them: a maximized one is set back to normal,
// so that it can take the geometry given next. Hidden and minimized ones are left out and keep
// their place.
QList<QMdiSubWindow*> TfmMain::TiledChildren() const
{
    QList<QMdiSubWindow*> subs;
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        if (sub->isHidden() || sub->isMinimized())
            continue;
        if (sub->isMaximized())
            sub->showNormal();
        subs << sub;
    }
    return subs;
}

void TfmMain::TileSideBySide()
{
    const QList<QMdiSubWindow*> subs = TiledChildren();
    const QSize area = mdi_->viewport()->size();
    const int n = static_cast<int>(subs.size());
    for (int i = 0; i < n; ++i) {
        // Each edge is computed from the full width, so rounding never adds up. For a width of
        // 1000 and three windows the left edges are 0, 333 and 666 and the widths 333, 333 and
        // 334, with no gap. With no windows the loop does not run, so nothing is divided by zero.
        const int left = area.width() * i / n;
        subs[i]->setGeometry(left, 0, area.width() * (i + 1) / n - left, area.height());
    }
}

void TfmMain::TileStacked()
{
    const QList<QMdiSubWindow*> subs = TiledChildren();
    const QSize area = mdi_->viewport()->size();
    const int n = static_cast<int>(subs.size());
    for (int i = 0; i < n; ++i) {
        // The same sharing out by height: 500 pixels for three windows give the tops 0, 166 and
        // 333 and the heights 166, 167 and 167.
        const int top = area.height() * i / n;
        subs[i]->setGeometry(0, top, area.width(), area.height() * (i + 1) / n - top);
    }
}

void TfmMain::Cascade()
{
    mdi_->cascadeSubWindows();
}

} // namespace orbela::shell
