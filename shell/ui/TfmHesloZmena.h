#pragma once
// The password change: the current password (unless the one changing it may
// set it without), the new one and its verification. The window never holds
// a stored password: the current password typed is checked against the hash
// it was given.

#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orbela::shell {

class TfmHesloZmena : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmHesloZmena(QWidget* parent = nullptr);

    QLabel* laUserName;
    QLineEdit* edStavajici;
    QLineEdit* edNove;
    QLineEdit* edOvereni;
    QPushButton* btOK;
    QPushButton* btStorno;

    // passwordHash: the hash part of the password being changed (empty: no
    // password). knowsCurrent: no current password is asked for.
    void Init(const QString& userName, const QString& passwordHash, bool knowsCurrent);

    // OK closes only when the current password is right and the new one
    // matches its verification; each failure shows its box.
    void End(int result) override;

private:
    QString passwordHash_;
    bool knowsCurrent_ = false;
};

} // namespace orbela::shell
