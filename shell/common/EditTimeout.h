#pragma once
// The edit timeout without its windows: a record left in edit locks it for the
// other users, so an agenda window times the keyboard's silence while one of its
// datasets is in edit, and then a countdown dialog offers to save, to cancel or
// to go on editing, and cancels when the countdown runs out. Records being
// inserted lock nothing and are not timed, but the save saves them too.
//
// Here: the timer's interval from the main window's settings, the countdown the
// dialog shows, and what the dialog's answer does to the window's data sources.

#include "platform/db/DataSet.h"

#include <QString>
#include <vector>

namespace orbela::shell {

// The main window's settings of the timeout.
struct TEditTimeoutSettings {
    bool Enabled = true;     // "TiEdEn"
    int EditSeconds = 30;    // "TiToEd": silence before the dialog; 0 switches the timer off
    int AbortSeconds = 30;   // "TiToAb": the countdown
};

// The interval of the agenda window's timer in milliseconds; 0 when no timer
// runs (switched off, or no seconds set). msPerSecond is 1000 in the program;
// tests make it small.
int EditTimerInterval(const TEditTimeoutSettings& settings, int msPerSecond = 1000);

// The countdown of the dialog: Prepare with the seconds, then one Tick a second.
class TEditCountdown {
public:
    explicit TEditCountdown(int seconds = 0) { Prepare(seconds); }
    void Prepare(int seconds);
    int Seconds() const { return seconds_; }
    int Elapsed() const { return elapsed_; }
    // The counter's text, "30 s" … "0 s".
    const QString& Text() const { return text_; }
    // A second passed: the counter moves while it is not past the seconds.
    // True when the countdown has ended (the dialog ends with Cancel).
    bool Tick();

private:
    int seconds_ = 0;
    int elapsed_ = 0;
    QString text_;
};

// What the dialog's modal result (ui::IDYES, IDCANCEL, IDIGNORE) does to the
// window's data sources (the window's list, its main source first):
//   IDYES     posts every dataset in edit or insert, from the last source to
//             the first (as the save key does)
//   IDCANCEL  cancels every dataset, each detail before its master (as the
//             close question's Ano does); nothing is stored
//   IDIGNORE  nothing
// Answers whether the window's timer starts again (IDIGNORE). A refused post
// raises as any refused post does; the timer then stays off until the next key.
bool ApplyAbortEditResult(int result, const std::vector<db::TDataSource*>& sources);

} // namespace orbela::shell
