/*
 * Lists the users and carries out what the buttons ask for: new, copy, delete, properties and
 * logging on as another. New, copy and properties meet in RunProperties, which opens the
 * properties window and rebuilds the list after a save. Deleting and logging on can change
 * CurrentUser, so they end in Refresh, which also renews the main status bar. The list holds names
 * only; a user is loaded by the selected name when needed.
 */
#include "shell/ui/TfmUzivatele.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "lib/sys/FSysUtils.h"
#include "shell/common/UnsavedRecord.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/TfmLogon.h"
#include "shell/ui/TickLineDelegate.h"
#include "shell/ui/TfmUzivVlast.h"
#include "shell/user/User.h"
#include "shell/user/UserList.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

namespace orbela::shell {

QPointer<TfmUzivatele> fmUzivatele;

namespace {

void UpdateMainStatusBar()
{
    // The hook may be unset, and then there is nothing to update.
    if (WindowHooks().UpdateStatusBar)
        WindowHooks().UpdateStatusBar();
}

} // namespace

TfmUzivatele::TfmUzivatele(QWidget* parent) : TfmAbsSpravce(parent)
{
    setObjectName(QStringLiteral("fmUzivatele"));
    setWindowTitle(QStringLiteral("Uživatelé"));
    SetBaseCaption(QStringLiteral("Uživatelé"));
    setToolTip(QStringLiteral("Správce uživatelů"));
    btNovy->setText(QStringLiteral("&Nový ..."));
    btZkopirovat->setText(QStringLiteral("K&opie ..."));
    btSmazat->setText(QStringLiteral("Sm&azat"));
    btVlastnosti->setText(QStringLiteral("&Vlastnosti ..."));
    btPouzit->setText(QStringLiteral("&Přihlásit  ..."));
    btKonec->setText(QStringLiteral("&Zavřít"));
    lbSeznam->setItemDelegate(new TTickLineDelegate(
        [](const QModelIndex& index) {
            // Asked for each line as it is drawn, so the tick follows CurrentUser without being
            // stored in the items.
            return CurrentUser.LoggedIn() && index.data(Qt::DisplayRole).toString() == CurrentUser.UserName();
        },
        lbSeznam));
    lbSeznam->setUniformItemSizes(true);
    // Lines of a fixed height and the list's width: nothing to scroll sideways.
    lbSeznam->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TfmUzivatele::SelectUser(const QString& name)
{
    // The exact name is tried over the whole list first; otherwise a line differing only in case
    // could win by standing earlier.
    for (int i = 0; i < lbSeznam->count(); ++i)
        if (lbSeznam->item(i)->text() == name) {
            lbSeznam->setCurrentRow(i);
            return;
        }
    SelectLine(name, Qt::CaseInsensitive);
}

void TfmUzivatele::FillNames()
{
    const QStringList names = UserNames();
    lbSeznam->clear();
    lbSeznam->addItems(names);
}

void TfmUzivatele::FillList()
{
    FillNames();
    sbStatus->showMessage(QStringLiteral("Uživatel: ") + CurrentUser.UserName() + QStringLiteral(" - ")
                          + CurrentUser.DisplayName());
}

// The order counts: filling clears the selection, and the buttons depend on the selected name.
void TfmUzivatele::InitList()
{
    FillList();
    SelectUser(CurrentUser.UserName());
    UpdateButtons();
}

void TfmUzivatele::Refresh()
{
    InitList();
    UpdateMainStatusBar();
}

void TfmUzivatele::UpdateButtons()
{
    const QString selected = GetSelectedName();
    const bool any = !selected.isEmpty();
    const bool mayManage = CurrentUser.HasRight(1);
    btNovy->setEnabled(mayManage);
    btZkopirovat->setEnabled(any && mayManage);
    // The administrator cannot be deleted, even by a user with the right to manage.
    btSmazat->setEnabled(any && mayManage && selected != SpravceName());
    btVlastnosti->setEnabled(any);
    btPouzit->setEnabled(any);
}

bool TfmUzivatele::RunProperties(TUser& user, bool isNew)
{
    if (!EditUserProperties(user, isNew))
        return false;
    // The list is read anew because a save may have added or renamed a user; user already has the
    // saved name, so its line is found.
    FillList();
    SelectUser(user.UserName());
    UpdateButtons();
    return true;
}

void TfmUzivatele::NewItem()
{
    TUser user;
    try {
        user.InitNewUser();
    } catch (const std::exception& e) {
        sys::ErrorBoxOf(e);
        return;
    }
    if (RunProperties(user, true))
        UpdateMainStatusBar();
}

void TfmUzivatele::CopyItem()
{
    TUser source;
    std::unique_ptr<TUser> copy;
    try {
        // The user may be gone since the list was filled; then nothing opens.
        if (!source.Load(GetSelectedName()))
            return;
        copy = source.Clone();
        // The copy keeps the password hash (it logs on with the source's
        // password); its new name and mark get their own code.
        copy->SetUserName(QStringLiteral("Kopie %1").arg(source.UserName()));
        // Comes after the renaming because the mark is made from the new name: a copy of "ucto"
        // asks for the mark of "Kopie ucto".
        copy->SetUID(data::dmG->NewUID(copy->UserName()));
    } catch (const std::exception& e) {
        sys::ErrorBoxOf(e);
        return;
    }
    // Passed as new, so saving the copy does not replace the source's row.
    if (RunProperties(*copy, true))
        UpdateMainStatusBar();
}

void TfmUzivatele::DeleteItem()
{
    const QString name = GetSelectedName();
    const bool loggedIn = CurrentUser.LoggedIn() && name == CurrentUser.UserName();
    QString extra;
    if (loggedIn) {
        extra = QStringLiteral("Uživatel je nyní přihlášen!");
        // Deleting the logged-on user also logs them out, so an unsaved record is dealt with
        // before the question is asked.
        if (!CheckNoUnsavedRecord())
            return;
    }
    if (sys::QuestionBox(BaseCaption, QStringLiteral("Opravdu chcete smazat uživatele ") + name
                                          + QStringLiteral("?\n") + extra,
                         sys::MB_YESNO | sys::MB_DEFBUTTON2)
        == sys::IDYES) {
        // The logout comes before the deletion and is not undone when that fails; the logon window
        // below appears in both cases.
        if (loggedIn)
            CurrentUser.Logout();
        try {
            DeleteUser(name);
        } catch (const std::exception& e) {
            sys::ErrorBoxOf(e);
        }
        // Nobody is logged on now, and nobody has a right: the program asks
        // for a logon at once.
        if (loggedIn && !CurrentUser.LoggedIn())
            ShowLogon();
        UpdateMainStatusBar();
    }
    // Runs after a "No" or a failed deletion too, and selects the current user's line again.
    Refresh();
}

void TfmUzivatele::EditProperties()
{
    TUser user;
    try {
        if (!user.Load(GetSelectedName()))
            return;
    } catch (const std::exception& e) {
        sys::ErrorBoxOf(e);
        return;
    }
    RunProperties(user, false);
}

void TfmUzivatele::UseItem()
{
    if (!CheckNoUnsavedRecord())
        return;
    // Who was logged on comes back when nobody is afterwards; the text the
    // row held at that logon stands for the password.
    const bool wasLoggedIn = CurrentUser.LoggedIn();
    // Name and stored password are copied beforehand, as the logon may leave CurrentUser with
    // nobody in it.
    const QString name = CurrentUser.UserName();
    const QString stored = CurrentUser.StoredPassword();
    ShowLogon(GetSelectedName());
    if (!CurrentUser.LoggedIn() && wasLoggedIn)
        CurrentUser.Relogin(name, stored);
    Refresh();
}

TfmUzivatele* ShowUsers()
{
    // Keeps a single users window: the QPointer turns null once that window is destroyed, and the
    // next call makes a new one.
    if (fmUzivatele) {
        fmUzivatele->RestoreOrBringToFront();
        return fmUzivatele;
    }
    TfmUzivatele* form = CreateForm(&fmUzivatele);
    form->Frame()->show();
    return form;
}

} // namespace orbela::shell
