#pragma once
// TReportDesignerDialog: how the program's report code previews and prints a
// template file. It loads the template, lets the program change it by name
// (OnAfterLoad: margins, captions, the logo, the detail height), resolves its
// datasets through the program's resolver and previews it progressively or
// prints it on the chosen printer.
//
// What a preparation sets (names, resolver, hooks, printer) and the run to the
// end are the QtCore half (ReportDesignerDialogCore.h); this adds the preview
// window and the printer.

#include "platform/report/ReportDesignerDialogCore.h"

namespace orbela::report {

class TReportDesignerDialog : public TReportDesignerDialogCore {
public:
    // Loads, prepares and shows the template through the preview interface;
    // returns when the report is finished or cancelled. False (with the message
    // shown) when the file is missing or unreadable or the report cannot be made.
    bool Preview(const QString& path, bool modal = false) override;
    // Loads and prepares the template, then prints its pages. False as for Preview.
    bool Print(const QString& path) override;
    // Opens the template in the designer (TRpDesigner) and returns when it is
    // closed: true when a change was saved. A template that cannot be read gives
    // the engine's message and no designer; nothing is written then.
    bool Design(const QString& path) override;
};

} // namespace orbela::report
