#pragma once
// The logon window: a name from the history of logon names and a password.
// OK logs the user on (TUser.Login of CurrentUser, whose boxes explain a
// failure); a failure keeps the window open until three attempts have failed,
// then nobody is logged on and the window closes. Cancel logs off.

#include "shell/ui/TfmAbs.h"
#include "shell/user/HistUsers.h"

#include "platform/ui/ui/Dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orbela::shell {

class TfmLogon : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    static constexpr int kAttempts = 3;

    explicit TfmLogon(QWidget* parent = nullptr);

    QLabel* laUserName;
    QComboBox* cbUserName;
    QLabel* laHeslo;
    QLineEdit* edHeslo;
    QPushButton* btOK;
    QPushButton* btStorno;

    // The history's names in the name box, its current value the text
    // ("Správce" when there is none).
    void Init();
    int Attempts() const { return attempts_; }
    const THistUsers& History() const { return history_; }

    // While nobody is logged on, the ini of the user who logged on last, so the
    // window keeps that user's place.
    QString GetUserIniFileName() const override;
    bool FormKeyDown(QKeyEvent* event) override;

    // OK logs on (and refuses the close while attempts remain after a
    // failure); anything else logs off.
    void End(int result) override;

private:
    int attempts_ = kAttempts;
    THistUsers history_;
};

// The logon window, shown modally and freed: with the name given, else the
// history's. Answers whether somebody is logged on afterwards.
bool ShowLogon(const QString& userName = QString());

} // namespace orbela::shell
