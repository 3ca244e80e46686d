#pragma once
// "Náhled": the program's preview window over a prepared report. It is the
// engine's preview interface (TQRMDIPreviewInterface), so every preview the
// engine opens comes here as an MDI child. It pages and zooms while the report
// is still being made, shows the progress, saves or exports the prepared pages,
// opens a saved ".qrp", prints, and cancels a preparation.
//
// Closing asks while the report is being made; while it prints the first close
// is refused and marks the window to close when the print ends, a second one
// closes. The main window reads the last answer (IPreviewWindow).

#include "platform/report/ui/RpPreview.h"
#include "platform/report/ui/RpPrintJob.h"
#include "platform/ui/RunningCommands.h"
#include "shell/ui/PreviewWindow.h"
#include "shell/ui/TfmAbsMdi.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QSpinBox;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace orbela::report {
class TRpPreviewControl;
}

namespace orbela::reports {

// The report record of the report being previewed, as the report routines hand
// it over: held weakly (a rescan of its group frees it), with its release of
// the tables, which the preview runs once when the preparation ends.
struct TPreviewReport {
    std::weak_ptr<void> Record;
    std::function<void()> ReleaseTables;
};
// The record the next preview window takes over.
void SetPreviewReport(TPreviewReport record);

class TfmPreview : public QWidget, public shell::TfmAbsMdi, public shell::IPreviewWindow {
    Q_OBJECT
public:
    enum class TStateIcon { Start, Ready, Finished, Cancelled };

    // The MDI preview of a report (shown); it takes the record of SetPreviewReport.
    static TfmPreview* CreateMdi(std::shared_ptr<report::TRpPreparedReport> report);

    explicit TfmPreview(std::shared_ptr<report::TRpPreparedReport> report, QWidget* parent = nullptr);
    ~TfmPreview() override;

    QToolBar* ToolBar1;
    QAction *acOpen, *acSave, *acPrint, *acPrintPageSetup, *acPrintFromPage, *acFirstPage, *acPriorPage,
        *acNextPage, *acLastPage, *acCancelPreview, *acZvetsit, *acZmensit, *acZoomToFit, *acZoomToWidth;
    QSpinBox* sePage;
    QComboBox* cbZoom;
    report::TRpPreviewControl* QRPreview1;
    QStatusBar* StatusBar1;
    QLabel* PageText;    // panel 0
    QLabel* StateText;   // panel 2
    QProgressBar* ProgressBar1;
    QMenu* PopupMenu1;

    report::TRpPreparedReport* Report() const { return report_.get(); }
    QString Title() const { return title_; }
    TStateIcon StateIcon() const { return stateIcon_; }
    static QIcon Icon(TStateIcon kind);

    // --- what the user does ------------------------------------------------------------------
    void ShowPage(int n);
    // A typed zoom: every "%" removed, an integer of 10-500; anything else
    // changes nothing. True when applied.
    bool ApplyZoomText(const QString& text);
    void ZoomIn();
    void ZoomOut();
    void ZoomToFit();
    void ZoomToWidth();
    void Save();
    void Open();
    // Prints the report (from the shown page to the last when fromCurrentPage)
    // page by page, then closes the window; with setup the page set-up dialog
    // runs first, and a refused dialog prints nothing.
    void Print(bool fromCurrentPage = false, bool setup = false);
    void CancelPreview();
    bool Printing() const { return printing_.has_value(); }

    // The print job's printer, for the page set-up (tests give an output file).
    static QString& PrintOutputFile();

    // --- TfmAbs / IPreviewWindow -------------------------------------------------------------
    bool CanClose() override;
    void CloseWaits() override;
    bool LastCloseAccepted() const override { return lastCloseAccepted_; }
    bool FormKeyDown(QKeyEvent* event) override;
    bool FormClaimsKey(const QKeyEvent* event) const override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;

    // Remembered print values (section "Preview").
    struct TPrintValues {
        bool Collate = false;
        bool ToFile = false;
        int Copies = 1;
        int From = 1;
        int To = 2147483647;
        int Range = 0;
    };
    const TPrintValues& PrintValues() const { return print_; }
    int JumpPage() const { return jumpPage_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Connect();
    void PageAvailable();
    void ProgressChanged(int percent);
    void InitFirstPage();
    void UpdatePageState();
    void SetState(const QString& text, TStateIcon icon);
    void SetZoomText();
    void ReleaseRecord();
    QString Caption() const;

    std::shared_ptr<report::TRpPreparedReport> report_;
    TPreviewReport record_;
    QPointer<QWidget> opener_; // the window active when the preview opened
    bool released_ = false;
    QString title_;
    int jumpPage_ = 1;
    bool zoomToFit_ = false, zoomToWidth_ = false;
    int zoom_ = 100;
    TPrintValues print_;
    bool firstPagePending_ = false;
    bool cancelled_ = false;
    bool closeWhenPrinted_ = false;
    bool abortPrint_ = false;
    // The print's mark: while it runs, an end of the window waits for it.
    std::optional<ui::TRunningCommand> printing_;
    // A close while printing: the first is refused with a word, a later one
    // stops the print; answers whether the window may close.
    bool AnswerCloseWhilePrinting();
    bool lastCloseAccepted_ = false;
    int progress_ = 0;
    TStateIcon stateIcon_ = TStateIcon::Ready;
};

// The engine's preview interface of the program: MDI previews.
class TQRMDIPreviewInterface final : public report::IRpPreviewInterface {
public:
    QWidget* Show(std::shared_ptr<report::TRpPreparedReport> report) override;
    void ShowModal(std::shared_ptr<report::TRpPreparedReport> report) override;
};

// Installs the program's preview interface and the picture export filters.
void InstallPreview();

} // namespace orbela::reports
