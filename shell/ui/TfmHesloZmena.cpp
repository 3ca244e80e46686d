/*
 * Lets a user replace a password by typing the current one, the new one and the new one again. The
 * constructor builds the rows, Init then sets whose password it is and which hash counts, and End
 * decides whether the dialog may close. End only checks the entries; nothing here stores the new
 * password, so the caller reads edNove after an OK result.
 */
#include "shell/ui/TfmHesloZmena.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ui/MessageService.h"
#include "shell/user/PasswordHash.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbela::shell {

namespace {

const QString kCaseHint = QStringLiteral("V hesle musíte brát ohled na velká a malá písmena. "
                                         "Ujistěte se, že CapsLock není náhodou zapnutý.");

QLineEdit* PasswordEdit(QWidget* parent, const char* name)
{
    // Text beyond 15 characters, typed or pasted, is cut by the field itself.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(15);
    return edit;
}

} // namespace

TfmHesloZmena::TfmHesloZmena(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmHesloZmena"));
    setWindowTitle(QStringLiteral("Změna hesla"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Přihlašovací jméno"), this), 0, 0);
    laUserName = new QLabel(this);
    laUserName->setObjectName(QStringLiteral("laUserName"));
    QPalette navy = laUserName->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    laUserName->setPalette(navy);
    grid->addWidget(laUserName, 0, 1);
    edStavajici = PasswordEdit(this, "edStavajici");
    edNove = PasswordEdit(this, "edNove");
    edOvereni = PasswordEdit(this, "edOvereni");
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"Stávající &heslo", edStavajici}, {"&Nové heslo", edNove}, {"O&věření hesla", edOvereni}};
    // Row 0 already holds the login name, so the three password rows take 1 to 3.
    int r = 1;
    for (const auto& [caption, edit] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(edit);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        ++r;
    }
    layout->addLayout(grid);
    AddOkCancelRow(*this, *this, *layout, btOK, btStorno);
    resize(300, 160);
}

void TfmHesloZmena::Init(const QString& userName, const QString& passwordHash, bool knowsCurrent)
{
    laUserName->setText(userName);
    passwordHash_ = passwordHash;
    knowsCurrent_ = knowsCurrent;
    edNove->clear();
    edOvereni->clear();
    // Whoever may set the password without the current one is not asked for
    // it; the window never shows (nor holds) the stored password.
    edStavajici->clear();
    edStavajici->setEnabled(!knowsCurrent);
    if (knowsCurrent)
        edNove->setFocus();
    else
        edStavajici->setFocus();
}

void TfmHesloZmena::End(int result)
{
    if (result == ui::IDOK) {
        // Three cases pass: no current password is asked for, there is no password and nothing was
        // typed, or the typed text matches the hash. With an empty hash, typing "a" fails.
        const bool currentOk =
            knowsCurrent_
            || (passwordHash_.isEmpty() ? edStavajici->text().isEmpty()
                                        : VerifyPasswordHash(passwordHash_, edStavajici->text()));
        if (!currentOk) {
            sys::ErrorBox(QString(), QStringLiteral("Stávající heslo není platné.\n") + kCaseHint);
            edStavajici->setFocus();
            // Returning before QDialog::done keeps the dialog open with the entries intact.
            return;
        }
        // The comparison is exact, including case. Two empty fields are equal, so an empty new
        // password passes.
        if (edNove->text() != edOvereni->text()) {
            sys::ErrorBox(QString(), QStringLiteral("Nové heslo neodpovídá ověření hesla.\n") + kCaseHint);
            edNove->setFocus();
            return;
        }
    }
    // Results other than OK arrive here unchecked.
    QDialog::done(result);
}

} // namespace orbela::shell
