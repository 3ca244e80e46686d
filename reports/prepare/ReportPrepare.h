#pragma once
// Report preparation (TReportRec::Prepare and its release, defined in
// ReportPrepare.cpp) and the process's designer dialog.

#include "reports/defs/ReportRec.h"

#include <memory>

namespace orbela::report {
class TReportDesignerDialogCore;
}

namespace orbela::reports {

// The process's designer dialog: a preparation sets it, the report manager
// previews, prints and designs through it. The window library installs its own
// at start-up; until then (and in headless code) it is the QtCore dialog.
report::TReportDesignerDialogCore& ReportDesignerDialog1();
void SetReportDesignerDialog(std::unique_ptr<report::TReportDesignerDialogCore> dialog);

// Releases a preparation when it goes out of scope: after success, a refusal,
// an exception or a cancelled run alike.
class TReportRelease {
public:
    explicit TReportRelease(TReportRec& rec) : rec_(rec) {}
    ~TReportRelease() { rec_.Release(); }
    TReportRelease(const TReportRelease&) = delete;
    TReportRelease& operator=(const TReportRelease&) = delete;

private:
    TReportRec& rec_;
};

// The after-load hook that gives the template's image "LogoFirmy" the firm's
// logo (cleared when the firm has no logo file).
void FirmLogoHook(report::TRpReport& report);

} // namespace orbela::reports
