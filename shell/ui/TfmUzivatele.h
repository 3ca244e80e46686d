#pragma once
// The users manager: every user of the installation, the logged-in one ticked.
// New, copy, delete and properties need the right to manage users (except
// the properties, which anybody may look at); "&Přihlásit  ..." logs another
// user on through the logon window.

#include "shell/ui/TfmAbsSpravce.h"

#include <QPointer>

namespace orbela::shell {

class TUser;

class TfmUzivatele : public TfmAbsSpravce {
    Q_OBJECT
public:
    explicit TfmUzivatele(QWidget* parent = nullptr);

    // Selects the line of name: exactly that name, else one differing only in
    // case; none when absent.
    void SelectUser(const QString& name);
    // Every user, in Czech order ignoring case, the administrator first.
    void FillNames();

    void NewItem() override;
    void CopyItem() override;
    void DeleteItem() override;
    void EditProperties() override;
    void UseItem() override;
    void UpdateButtons() override;
    void FillList() override;
    void InitList() override;

private:
    // The properties of user (new or not); on OK the list shows it selected.
    bool RunProperties(TUser& user, bool isNew);
    // After a change of users or of who is logged on: list, selection,
    // buttons and the main window's status bar.
    void Refresh();
};

// The users manager while it is open.
extern QPointer<TfmUzivatele> fmUzivatele;

// Opens the users manager, or brings the open one to the front.
TfmUzivatele* ShowUsers();

} // namespace orbela::shell
