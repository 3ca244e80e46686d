#pragma once
// The questions report preparation asks, answered by the windows (reports/ui
// fills them at start-up; tests fill them with scripted answers). An unset
// question is answered as cancelled.

#include <QRect>
#include <QString>

#include <functional>

namespace orbela::reports {

struct TReportAsk {
    // A number from min to max, starting at value; left and top place the
    // dialog unless they are -1. True on OK.
    std::function<bool(int& value, int min, int max, const QString& caption, const QString& text, int left, int top)>
        AskInteger;
    // The screen rectangle of the report manager's button of the mode ("Nahled"
    // for 0, "Tisk" for 1) while the manager is open; an empty rectangle otherwise.
    std::function<QRect(int mode)> ManagerButton;
};

TReportAsk& ReportAsk();

} // namespace orbela::reports
