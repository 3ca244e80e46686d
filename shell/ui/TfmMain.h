#pragma once
// The program's main window: the MDI frame every agenda window opens in.

#include "lib/utils/Colors.h"

#include <QMainWindow>

class QMdiArea;
class QLabel;

namespace orbela::shell {

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    QMdiArea* MdiArea() const { return mdi_; }
    // The code of the current firm; empty when none. Follows the program's
    // current firm (shell/startup/ProgramData.h), which the data rules read.
    QString Firma;

    // Opening, recording and closing the firm (the program's current firm).
    bool OpenFirma(const QString& code, bool showManager);
    void SetFirma(const QString& code);
    void CloseFirma();
    bool IsFirmaOpen() const { return !Firma.isEmpty(); }

    // The colours shared by every window that uses the root colours:
    // background, grid, calculated fields, links to code lists, marked records.
    lib::TColor clRForm = lib::clBtnFace;
    lib::TColor clRGrid = lib::clWindow;
    lib::TColor clRCalc = lib::clNavy;
    lib::TColor clRLkp = lib::clBlue;
    lib::TColor clRSel = lib::clYellow;
    // The hint display, which every window follows ("Hints" of section "Main").
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value) { showHint_ = value; }

    // Restores the window when minimised and brings it to the front.
    void BringAppToFront();
    // The caption: the application title, and ", " and the firm when one is open.
    void RefreshCaption();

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

private:
    QMdiArea* mdi_;
    QLabel* userPanel_;
    bool showHint_ = true;
};

// The one main window; null before start-up creates it and after it is freed.
extern TfmMain* fmMain;

} // namespace orbela::shell
