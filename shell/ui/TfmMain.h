#pragma once
// The program's main window: the MDI frame every agenda window opens in. It
// paints the background behind the children, shows the user in its status
// bar, keeps its settings and the program options (MainOptions) in section
// "Main" of the user ini, and carries out for the windows what the current
// firm and the options decide (closing data windows, recolouring, hints).

#include "shell/menus/MainMenus.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/TfmAbs.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMetaObject;

namespace orbela::lib {
class TFMainStatusBar;
}

namespace orbela::db {
class TDataSource;
}

namespace orbela::shell {

class TMdiClient;
class TMainMenuBar;
class TMainNavigator;
class IAgendaMenuClient;

class TfmMain : public QMainWindow, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    QMdiArea* MdiArea() const;
    TMdiClient* Client() const { return mdi_; }
    lib::TFMainStatusBar* StatusBar() const { return sbMain; }

    // The code of the current firm; empty when none. Follows the program's
    // current firm (shell/startup/ProgramData.h), which the data rules read.
    QString Firma;

    // --- the firm (the program's current firm) ------------------------------------------------
    bool OpenFirma(const QString& code, bool showManager);
    void SetFirma(const QString& code);
    void CloseFirma();
    bool IsFirmaOpen() const { return !Firma.isEmpty(); }
    // The firm manager: the opener the firm administration registers, under
    // the busy cursor; nothing without one.
    void ShowFirmManager();
    static void SetFirmManagerOpener(std::function<void()> opener);
    // Closes the report previews; true when none is left (or one is closing).
    bool ClosePreviews();
    // Closes every MDI child that is a data window, from the last to the
    // first, each asking as its own close does; false when one stayed open.
    bool CloseAllDbForms();

    // --- the MDI children ---------------------------------------------------------------------
    // The active child's window, or nullptr; ActiveDbForm only a data window.
    TfmAbs* ActiveMdiForm() const;
    TfmAbs* ActiveDbForm() const;
    // Data windows whose name begins with the three characters prefix.
    int CountDbForms(const QString& prefix) const;
    // Children of that class or a descendant (by class name).
    int CountMdiChildren(const QString& className) const;
    int CountOpenDbForms() const;
    // Closes the children of that class, from the last to the first; false
    // when one refused.
    bool CloseMdiChildren(const QString& className);
    bool AnyBlocksRestore() const;
    // ApplyFirmOptions of every window.
    void BroadcastFirmOptions();

    // --- the frame ----------------------------------------------------------------------------
    // Restores the window when minimised and brings it to the front.
    void BringAppToFront();
    // The caption: the application title, and ", " and the firm when one is open.
    void RefreshCaption();
    // The user panel: a second panel with the user's name while passwords are in use.
    void UpdateStatusBar();
    // --- menus and toolbars (nothing while MenuUpdateLocked) ----------------------------------
    TMainMenuBar* Menus() const { return menus_; }
    // The whole rebuild: every menu and button by the rules, the templates
    // button from the active agenda window, the navigator's binding, the
    // plug-ins' items.
    void UpdateMenus();
    // The states alone, after a child moved, was resized or changed its view
    // mode (the function toolbar also rebuilds its templates button).
    void UpdateWindowMenu();
    void UpdateFunctionToolbar();
    void UpdatePrintMenu() { UpdateWindowMenu(); }
    // What the rules look at now.
    TMenuInput MenuInput() const;
    // The navigator follows the active child: an agenda window's active data
    // source, the firm settings window's (none for the firm's own record), no
    // source without a child; another child leaves it as it is.
    void BindNavigator();
    db::TDataSource* NavigatorSource() const;
    // The toolbars' layout in the user ini ("Toolbars"/"State"); a missing,
    // damaged or foreign layout leaves the designed one.
    void LoadToolbars();
    void SaveToolbars(ini::TIniFile& ini);
    void DockToolbars();
    // The active agenda window, or nullptr.
    IAgendaMenuClient* ActiveAgenda() const;

    // --- commands -----------------------------------------------------------------------------
    void ShowProgramMap();
    void ShowUsers();
    // The report manager, on the active agenda window's report group.
    void ShowReports();
    void ShowProgramSettings();
    void ShowBackup();
    // Asks first when a window blocks a restore (OK goes on).
    void ShowRestore();
    // Only with every data window closed: offers to close them.
    void ShowMaintenance();
    // The active agenda window's own calculator on its field, else the calculator.
    void ShowCalculator();
    // The help file, and the order form, with the desktop's default program.
    void ShowHelp();
    void ShowOrderForm();
    void ShowAbout();
    // The active agenda window's "&Správce pohledů" and "&Úprava pohledu";
    // nothing without one.
    void ShowViewsManager();
    void EditView();
    // The active agenda window's other commands of the same meaning, run as
    // its menu prepared for its focused control runs them (only when enabled
    // there); nothing without an agenda window. OdznacitVse clears every mark.
    void Novy();
    void Smazat();
    void Editovat();
    void ZrusitZmeny();
    void Ulozit();
    void Oznacit();
    void OdznacitVse();
    void Vzestupne();
    void Sestupne();
    void Netridit();
    void Duplikovat();
    void Naplnit();
    void Tabelator();
    void Duplikace();
    void ExportExcel();
    void ExportText();
    void ImportText();
    void Filtr();
    void Hledani();
    void Navigator();
    // The active child between its base size and the size it had before.
    void ToggleBaseSize();
    // The children side by side, one above another, or cascaded.
    void TileSideBySide();
    void TileStacked();
    void Cascade();
    // Repaints the MDI area after a change of the background.
    void MinimizeRestore();
    // Every window takes the main window's hint display.
    void PropagateShowHint();

    // --- TfmAbs -------------------------------------------------------------------------------
    QString GetUserIniFileName() const override;
    // The first start's size: the screen's available area on a screen larger
    // than 800 x 600, else 800 x 573 (MainWindowFirstSize).
    int DefaultWidth() const override;
    int DefaultHeight() const override;
    bool CanCloseByEsc() const override { return true; }
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    void AfterCreate() override;
    void FirmChanged() override;
    void RefreshCaptions() override;
    void SetFormColor(TColor color) override;
    void SetShowHint(bool value) override;
    void FormCreate() override;
    void FormDestroy() override;
    // Esc closes the main window only when the focus is not in an MDI child.
    bool FormKeyDown(QKeyEvent* event) override;
    // Opens the first menu of the menu bar, for the arrows to walk the bar.
    void OpenMenuBar();

signals:
    // The window has closed (after the start-up state was written).
    void Closed();
    // An MDI child was activated, moved or resized, or destroyed: the menus
    // and the function toolbar follow the active child.
    void ChildActivated(QWidget* form);
    void ChildMovedOrResized(QWidget* form);
    void ChildDestroyed();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Centred on the primary screen.
    QRect PlacingArea() const override;

private:
    QList<TfmAbs*> MdiForms() const;
    void RootColorChanged(TRootColor which, TColor color);
    void InstallHooks();
    void RemoveHooks();
    void BindCommands();
    void ApplyMenuRules(bool templates);
    void FillToolsMenu();
    void FillWindowList();
    // Opens a file with the desktop's default program; a clear error when it
    // is missing or nothing opens it.
    void OpenDocument(const QString& file);
    QList<QMdiSubWindow*> TiledChildren() const;
    int CountOpenMdiChildren(const QString& className) const;

    TMdiClient* mdi_;
    lib::TFMainStatusBar* sbMain;
    TMainMenuBar* menus_;
    std::unique_ptr<TMainNavigator> navigator_;
    // The menus' view of an agenda window that does not answer them itself.
    mutable std::unique_ptr<IAgendaMenuClient> agendaClient_;
    QList<QPointer<QAction>> windowList_;
    bool created_ = false;
    bool destroying_ = false;
    QMetaObject::Connection focusWatch_;
};

// The one main window; null before start-up creates it and after it is freed.
extern QPointer<TfmMain> fmMain;

} // namespace orbela::shell
