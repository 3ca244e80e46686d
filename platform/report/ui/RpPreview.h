#pragma once
// The preview interface and the progressive preview.
//
// The program installs its preview window as the preview interface; without one
// the engine shows TRpDefaultPreview. RpPreview prepares a report in time slices
// on this thread (the datasets are live tables with one owner thread): the window
// shows page 1 at once and pages on while the rest is made, and RpPreview returns
// only when the report is finished or cancelled, so the caller may release its
// tables afterwards while the window stays open on the spooled pages.
//
// While a report is being made an application event filter passes user input
// only to the preview window and to dialogs and menus: the user pages, zooms and
// cancels, but cannot start another report or edit a table that is being read.
// A close of the main window meanwhile asks the preview first; when the preview
// agrees the run is cancelled and the main window's close is repeated after the
// run has returned.

#include "platform/report/RpPreparedReport.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace orbela::report {

class TRpPreviewControl;

class IRpPreviewInterface {
public:
    virtual ~IRpPreviewInterface() = default;
    // Shows the report in a window of its own (in the program: an MDI child) that
    // shares it, and answers that window.
    virtual QWidget* Show(std::shared_ptr<TRpPreparedReport> report) = 0;
    // Shows the report in a modal window (designer previews); returns when the
    // window has been closed.
    virtual void ShowModal(std::shared_ptr<TRpPreparedReport> report) = 0;
};

// The installed interface (the default preview when none is).
IRpPreviewInterface& RpPreviewInterface();
IRpPreviewInterface* SetRpPreviewInterface(IRpPreviewInterface* previews);

// A plain window with the preview control; pages follow the report.
class TRpDefaultPreview final : public IRpPreviewInterface {
public:
    QWidget* Show(std::shared_ptr<TRpPreparedReport> report) override;
    void ShowModal(std::shared_ptr<TRpPreparedReport> report) override;
};

// Slices of work between events while a report is made.
inline constexpr int kRpPreviewSliceMs = 25;

// Prepares the report and shows it through the installed interface (modal:
// ShowModal), stepping the preparation in slices of 25 ms from a 0 ms timer of
// a local event loop. Returns when the report is finished or cancelled; throws
// ERpError when the template does not compile or the run fails.
std::shared_ptr<TRpPreparedReport> RpPreview(const TRpReport& report, TRpDatasetResolver& resolver,
                                             IRpTextMeasurer& measurer, bool modal = false);

// True while RpPreview is making a report.
bool RpPreviewRunning();

// Adds the PDF and PNG filters of the window library to the export filter list.
void RpRegisterPictureExports();

} // namespace orbela::report
