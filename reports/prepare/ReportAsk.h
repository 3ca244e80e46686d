#pragma once
// The questions report preparation asks, answered by the windows (reports/ui
// fills them at start-up; tests fill them with scripted answers). An unset
// question is answered as cancelled; an unset progress runs to its end.

#include <QRect>
#include <QString>

#include <atomic>
#include <functional>

namespace orbela::db {
class TSession;
}

namespace orbela::reports {

struct TReportAsk {
    // A number from min to max, starting at value; left and top place the
    // dialog unless they are -1. True on OK.
    std::function<bool(int& value, int min, int max, const QString& caption, const QString& text, int left, int top)>
        AskInteger;
    // The screen rectangle of the report manager's button of the mode ("Nahled"
    // for 0, "Tisk" for 1) while the manager is open; an empty rectangle otherwise.
    std::function<QRect(int mode)> ManagerButton;
    // Runs step (each call does a piece of the work and raises the position)
    // under a progress dialog with the text until the position reaches max;
    // false when the user stopped it. Unset: the steps run to the end unseen.
    std::function<bool(const QString& text, const std::function<void(int& position)>& step, int max)> RunProgress;
};

TReportAsk& ReportAsk();

// Runs work (one long read of the data, such as a report's query) on a worker
// thread that holds the session meanwhile, behind the progress dialog of
// RunProgress with the text: the window thread paints and waits, input to the
// other windows waits for the dialog, and its Storno sets cancel, which the
// work reads. The session is back with the calling thread when this returns.
// False when the user stopped the work (whatever the work did then); an
// exception of the work leaves through here. Without RunProgress the work
// runs here, on the calling thread.
bool RunBehindProgress(db::TSession& session, const QString& text, const std::function<void()>& work,
                       std::atomic<bool>& cancel);

} // namespace orbela::reports
