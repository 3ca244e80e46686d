#pragma once
// The progress dialog that drives a step procedure: each step does one piece
// of work and raises the position; the bar follows, and "&Storno" stops the
// work before the next step. Reaching the maximum ends the dialog with OK.
//
// The work starts once the dialog is shown or activated, once per Prepare:
// a start asked for while the work runs (a re-activation) is ignored.

#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <QPointer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orbela::shell {

// One piece of work: takes the position and raises it.
using TProgressStep = std::function<void(int& position)>;

class TfmProgress : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmProgress(QWidget* parent = nullptr);

    QLabel* laPopisAkce;
    QProgressBar* ProgressBar1;
    QPushButton* btStorno;

    // Caption, action text, step procedure and maximum; position 0.
    void Prepare(const QString& caption, const QString& actionText, TProgressStep step, int max);
    int Position() const { return position_; }
    int Max() const { return max_; }
    // The steps run (their command marks the dialog, RunningCommands.h).
    bool Running() const;

    // Runs the steps (the queued start of show and activation).
    void RunSteps();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void RequestStart();
    TProgressStep step_;
    int max_ = 0;
    int position_ = 0;
};

// The program's one progress dialog; empty until created.
extern QPointer<TfmProgress> fmProgress;

} // namespace orbela::shell
