#pragma once
// The user properties: logon name, mark, display name, the password change,
// the rights, the firms the user may open and the basic settings (the rights
// of a new user). Only a user with the right to manage users changes
// anything; the administrator's own rights and name stay as they are.
//
// The window never holds a password: it keeps the hash to be saved (the
// user's own until the password change gives a new one).

#include "shell/ui/TfmAbs.h"
#include "shell/user/User.h"

#include "platform/ui/ui/Dialog.h"
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace orbela::shell {

class TfmUzivVlast : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmUzivVlast(QWidget* parent = nullptr);

    QLineEdit* edUserName;
    QLineEdit* edUID;
    QLineEdit* edDisplayName;
    QPushButton* btHeslo;
    QLabel* laOpravneni;
    QListWidget* cklbOpravneni;
    QLabel* laFirmy;
    QPlainTextEdit* meFirmy;
    QLabel* laPridatFirmu;
    QComboBox* cbFirmy;
    QCheckBox* ckVsechnyFirmy;
    QCheckBox* ckZakladniNastaveni;
    QPushButton* btOK;
    QPushButton* btStorno;
    QPushButton* btNapoveda;

    // Prepares the window for user (owned by the caller), new or existing.
    void Init(TUser& user, bool isNew);
    // The hash part "&OK" saves: empty for no password.
    const QString& PendingHash() const { return pendingHash_; }

    // "&Změna hesla": the password change window, modally.
    void ChangePassword();
    // Adds the firm selected in cbFirmy to the memo (refused when the list
    // would not fit the field).
    void AddFirma();
    // "&OK": checks, saves, logs the edited logged-in user on again, closes.
    void Confirm();

    // The memo's length as the field counts it: each line and its line break.
    static int FirmyTextLength(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The ticks of the rights and of "&Všechny firmy" into user.
    void TicksInto(TUser& user) const;
    // Shows the rights and the all-firms flag of user as ticks.
    void ShowTicks(const TUser& user);
    void RightToggled();
    void VsechnyFirmyToggled();
    void ZakladniToggled();
    // "Zá&kladní nastavení" ticked exactly when the ticks are the template's.
    void UpdateZakladni();
    void UpdateFirmyEnabled();

    TUser* user_ = nullptr;
    bool isNew_ = false;
    bool editable_ = false;
    QString pendingHash_;
    TUser template_;
    TUser scratch_;
    bool suppress_ = false;
    QString acceptedFirmy_;
};

// The properties window while it is open.
extern QPointer<TfmUzivVlast> fmUzivVlast;

// Shows the properties of user modally; true when they were saved with "&OK".
bool EditUserProperties(TUser& user, bool isNew);

} // namespace orbela::shell
