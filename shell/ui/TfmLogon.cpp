#include "shell/ui/TfmLogon.h"
#include "data/modules/DataModule.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/forms/RootForm.h"
#include "shell/startup/Startup.h"
#include "shell/user/User.h"
#include "shell/user/UserList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbela::shell {

TfmLogon::TfmLogon(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmLogon"));
    setWindowTitle(QStringLiteral("Přihlášení uživatele"));
    // Only the system menu and its close box: neither minimised nor resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    laUserName = new QLabel(QStringLiteral("&Uživatel"), this);
    cbUserName = new QComboBox(this);
    cbUserName->setObjectName(QStringLiteral("cbUserName"));
    cbUserName->setEditable(true);
    cbUserName->setInsertPolicy(QComboBox::NoInsert);
    cbUserName->lineEdit()->setMaxLength(TUser::kUserNameSize);
    laUserName->setBuddy(cbUserName);
    laHeslo = new QLabel(QStringLiteral("&Heslo"), this);
    edHeslo = new QLineEdit(this);
    edHeslo->setObjectName(QStringLiteral("edHeslo"));
    edHeslo->setEchoMode(QLineEdit::Password);
    edHeslo->setMaxLength(15);
    laHeslo->setBuddy(edHeslo);
    grid->addWidget(laUserName, 0, 0);
    grid->addWidget(cbUserName, 0, 1);
    grid->addWidget(laHeslo, 1, 0);
    grid->addWidget(edHeslo, 1, 1);
    layout->addLayout(grid);

    AddOkCancelRow(*this, *this, *layout, btOK, btStorno);

    resize(280, 120);
    edHeslo->setFocus();
}

void TfmLogon::Init()
{
    history_.Restore();
    cbUserName->clear();
    // Only the users that still exist: a deleted user's name is not offered.
    QStringList existing;
    try {
        existing = UserNames();
    } catch (const std::exception&) {
        existing = history_.History(); // the users table unreadable: the logon says so itself
    }
    QStringList offered;
    for (const QString& name : history_.History())
        if (existing.contains(name))
            offered << name;
    cbUserName->addItems(offered);
    const QString current = history_.GetValue().toString();
    cbUserName->setEditText(current.isEmpty() || !existing.contains(current) ? SpravceName() : current);
}

QString TfmLogon::GetUserIniFileName() const
{
    return UserLoggedIn() ? data::UserIniFile() : LastUserIniFile();
}

bool TfmLogon::FormKeyDown(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        QWidget* focus = focusWidget();
        if (focus == cbUserName || focus == cbUserName->lineEdit()) {
            edHeslo->setFocus();
            return true;
        }
        if (focus == edHeslo) {
            done(ui::IDOK);
            return true;
        }
    }
    return TfmAbs::FormKeyDown(event);
}

void TfmLogon::End(int result)
{
    // "Storno" and the last failed attempt leave whoever is logged on (the
    // user who asked for another logon) logged on as before.
    if (result != ui::IDOK) {
        QDialog::done(result);
        return;
    }
    bool loggedIn = false;
    try {
        loggedIn = CurrentUser.Login(cbUserName->currentText(), edHeslo->text());
    } catch (const std::exception& e) {
        // A data error (the users table unreadable) counts as a failed attempt.
        sys::ErrorBoxOf(e);
    }
    if (loggedIn) {
        history_.SetValue(CurrentUser.UserName());
        history_.Store();
        QDialog::done(result);
        return;
    }
    if (--attempts_ > 0)
        return; // the window stays for another attempt
    QDialog::done(ui::IDCANCEL);
}

bool ShowLogon(const QString& userName)
{
    TFormPtr<TfmLogon> logon(CreateForm<TfmLogon>());
    logon->Init();
    if (!userName.isEmpty())
        logon->cbUserName->setEditText(userName);
    ui::RunModal(*logon);
    return CurrentUser.LoggedIn();
}

} // namespace orbela::shell
