#pragma once
// TfmAbortEdit: the countdown dialog of the edit timeout. An agenda window
// whose record has stayed in edit without a key press for the set time shows
// it: "&Uložit" saves the record, "&Zrušit" cancels the changes, "&Dále
// editovat" (Esc) lets the user go on, and when the countdown runs out the
// changes are cancelled, so that a forgotten edit does not keep the record
// locked for the other users.

#include "shell/common/EditTimeout.h"
#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"

class QLabel;
class QPushButton;

namespace orbela::shell {

class TfmAbortEdit : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmAbortEdit(QWidget* parent = nullptr);
    ~TfmAbortEdit() override;

    // Milliseconds of one second of both timers: the agenda window's silence
    // and the dialog's countdown. Tests make it small.
    static inline int MsPerSecond = 1000;

    QLabel* imIcon;
    QLabel* laCounter;
    QPushButton* btUlozit;
    QPushButton* btZrusit;
    QPushButton* btDaleEditovat;

    // The countdown from seconds, the window's caption, and the dialog at the
    // window's client top-left corner.
    void Prepare(int seconds, QWidget* window);
    const TEditCountdown& Countdown() const { return countdown_; }
    // The identifier of the dialog's one-second timer (0 when none runs).
    int TimerId() const { return timerId_; }

    // Beeps and starts the one-second timer; "Nedostatek zdrojů pro vytvoření
    // časovače" when the timer cannot be had.
    void FormCreate() override;
    void FormDestroy() override;

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void KillTimer();

    TEditCountdown countdown_;
    int timerId_ = 0;
};

} // namespace orbela::shell
