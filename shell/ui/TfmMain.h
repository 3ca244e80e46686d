#pragma once
// The program's main window: the MDI frame every agenda window opens in. It
// paints the background behind the children, shows the user in its status
// bar, keeps its settings and the program options (MainOptions) in section
// "Main" of the user ini, and carries out for the windows what the current
// firm and the options decide (closing data windows, recolouring, hints).

#include "shell/startup/MainOptions.h"
#include "shell/ui/TfmAbs.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QMdiArea;
class QMetaObject;

namespace orbela::lib {
class TFMainStatusBar;
}

namespace orbela::shell {

class TMdiClient;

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
    // Closes every MDI child that is a data window, from the last to the first.
    void CloseAllDbForms();

    // --- the MDI children ---------------------------------------------------------------------
    // The active child's window, or nullptr; ActiveDbForm only a data window.
    TfmAbs* ActiveMdiForm() const;
    TfmAbs* ActiveDbForm() const;
    // Data windows whose name begins with the three characters prefix.
    int CountDbForms(const QString& prefix) const;
    // Children of that class or a descendant (by class name).
    int CountMdiChildren(const QString& className) const;
    int CountOpenDbForms() const;
    // Closes the children of that class, from the last to the first.
    void CloseMdiChildren(const QString& className);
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
    // Menus and toolbars: nothing while MenuUpdateLocked.
    void UpdateMenus();
    void LoadToolbars();
    void SaveToolbars(ini::TIniFile& ini);
    // Repaints the MDI area after a change of the background.
    void MinimizeRestore();
    // Every window takes the main window's hint display.
    void PropagateShowHint();

    // --- TfmAbs -------------------------------------------------------------------------------
    QString GetUserIniFileName() const override;
    int DefaultWidth() const override { return 800; }
    int DefaultHeight() const override { return 573; }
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

    TMdiClient* mdi_;
    lib::TFMainStatusBar* sbMain;
    bool created_ = false;
    QMetaObject::Connection focusWatch_;
};

// The one main window; null before start-up creates it and after it is freed.
extern QPointer<TfmMain> fmMain;

} // namespace orbela::shell
