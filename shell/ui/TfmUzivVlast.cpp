/*
 * Edits one user in a modal window: Init fills the controls, the toggles keep the ticks and the
 * basic-settings box in step, and Confirm checks, saves and copies the result back to the caller's
 * user. Two working users support the ticks: template_ has the rights of a new user, scratch_ the
 * custom ticks. suppress_ tells changes made by the code from those of the person at the window. A
 * new password lives only as pendingHash_ until Confirm saves it. Init must run before the window
 * is shown, since user_ is null until then.
 */
#include "shell/ui/TfmUzivVlast.h"
#include "data/modules/DataModule.h"
#include "data/global/UserIds.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/TfmHesloZmena.h"
#include "shell/user/PasswordHash.h"
#include "shell/user/UserList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orbela::shell {

QPointer<TfmUzivVlast> fmUzivVlast;

namespace {

// The memo's text as the firm field stores it: the lines joined by CR LF.
int StoredLength(const QString& text)
{
    // Qt gives each line break as one character, the field takes two: "AB\nCD" has 5 characters
    // and counts as 6. No break is added after the last line, unlike in FirmyTextLength.
    return int(text.size() + text.count(QLatin1Char('\n')));
}

QLineEdit* Edit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

TfmUzivVlast::TfmUzivVlast(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmUzivVlast"));
    setWindowTitle(QStringLiteral("Vlastnosti uživatele"));
    auto* layout = new QVBoxLayout(this);

    auto* head = new QGridLayout;
    edUserName = Edit(this, "edUserName", TUser::kUserNameSize);
    edUID = Edit(this, "edUID", TUser::kUIDSize);
    edDisplayName = Edit(this, "edDisplayName", TUser::kDisplayNameSize);
    const std::pair<const char*, QLineEdit*> edits[] = {
        {"&Přihlašovací jméno", edUserName}, {"Zn&ačka ", edUID}, {"Zo&brazované jméno", edDisplayName}};
    int row = 0;
    for (const auto& [caption, edit] : edits) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(edit);
        head->addWidget(label, row, 0);
        head->addWidget(edit, row, 1);
        ++row;
    }
    btHeslo = new QPushButton(QStringLiteral("&Změna hesla"), this);
    btHeslo->setObjectName(QStringLiteral("btHeslo"));
    head->addWidget(btHeslo, 0, 2);
    layout->addLayout(head);

    auto* lists = new QHBoxLayout;
    auto* rights = new QVBoxLayout;
    laOpravneni = new QLabel(QStringLiteral("Opráv&nění"), this);
    laOpravneni->setObjectName(QStringLiteral("laOpravneni"));
    cklbOpravneni = new QListWidget(this);
    cklbOpravneni->setObjectName(QStringLiteral("cklbOpravneni"));
    // The row number is the number of the right: TicksInto and ShowTicks address item(i) for each
    // i below kRightCount without a null check. The captions must therefore come in the order of
    // the rights and be at least that many.
    for (const QString& caption : RightCaptions()) {
        auto* item = new QListWidgetItem(caption, cklbOpravneni);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    laOpravneni->setBuddy(cklbOpravneni);
    rights->addWidget(laOpravneni);
    rights->addWidget(cklbOpravneni, 1);
    lists->addLayout(rights, 1);

    auto* firms = new QVBoxLayout;
    laFirmy = new QLabel(QStringLiteral("Povol&ené firmy"), this);
    laFirmy->setObjectName(QStringLiteral("laFirmy"));
    meFirmy = new QPlainTextEdit(this);
    meFirmy->setObjectName(QStringLiteral("meFirmy"));
    // Tab leaves the memo, so it cannot put a tab character into a firm name.
    meFirmy->setTabChangesFocus(true);
    laFirmy->setBuddy(meFirmy);
    laPridatFirmu = new QLabel(QStringLiteral("Přidat fir&mu"), this);
    laPridatFirmu->setObjectName(QStringLiteral("laPridatFirmu"));
    cbFirmy = new QComboBox(this);
    cbFirmy->setObjectName(QStringLiteral("cbFirmy"));
    cbFirmy->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    laPridatFirmu->setBuddy(cbFirmy);
    ckVsechnyFirmy = new QCheckBox(QStringLiteral("&Všechny firmy"), this);
    ckVsechnyFirmy->setObjectName(QStringLiteral("ckVsechnyFirmy"));
    firms->addWidget(laFirmy);
    firms->addWidget(meFirmy, 1);
    firms->addWidget(laPridatFirmu);
    firms->addWidget(cbFirmy);
    firms->addWidget(ckVsechnyFirmy);
    lists->addLayout(firms, 1);
    layout->addLayout(lists, 1);

    auto* bottom = new QHBoxLayout;
    ckZakladniNastaveni = new QCheckBox(QStringLiteral("Zá&kladní nastavení"), this);
    ckZakladniNastaveni->setObjectName(QStringLiteral("ckZakladniNastaveni"));
    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btStorno = new QPushButton(QStringLiteral("&Storno"), this);
    btStorno->setObjectName(QStringLiteral("btStorno"));
    SetCancelButton(btStorno);
    btNapoveda = new QPushButton(QStringLiteral("&Nápověda"), this);
    btNapoveda->setObjectName(QStringLiteral("btNapoveda"));
    bottom->addWidget(ckZakladniNastaveni);
    bottom->addStretch();
    bottom->addWidget(btOK);
    bottom->addWidget(btStorno);
    bottom->addWidget(btNapoveda);
    layout->addLayout(bottom);

    connect(btHeslo, &QPushButton::clicked, this, [this] { ChangePassword(); });
    connect(btOK, &QPushButton::clicked, this, [this] {
        // Confirm reads the users before its own try block, so an error there arrives here; an
        // exception must not pass through Qt's event loop.
        try {
            Confirm();
        } catch (const std::exception& e) {
            sys::ErrorBoxOf(e);
        }
    });
    connect(btStorno, &QPushButton::clicked, this, [this] { done(ui::IDCANCEL); });
    // itemChanged also fires for ticks set by the code, which is why ShowTicks raises suppress_
    // around them.
    connect(cklbOpravneni, &QListWidget::itemChanged, this, [this] { RightToggled(); });
    connect(ckVsechnyFirmy, &QCheckBox::toggled, this, [this] { VsechnyFirmyToggled(); });
    connect(ckZakladniNastaveni, &QCheckBox::toggled, this, [this] { ZakladniToggled(); });
    // The memo refuses text beyond what the firm field holds.
    connect(meFirmy, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = meFirmy->toPlainText();
        if (StoredLength(text) <= TUser::kFirmySize) {
            acceptedFirmy_ = text;
            return;
        }
        // Putting the old text back would emit textChanged and enter this handler again.
        // acceptedFirmy_ is the last text that fitted, so one paste that is too long is dropped as
        // a whole, not cut.
        const QSignalBlocker block(meFirmy);
        meFirmy->setPlainText(acceptedFirmy_);
        meFirmy->moveCursor(QTextCursor::End);
    });
    cbFirmy->installEventFilter(this);

    resize(560, 460);
}

int TfmUzivVlast::FirmyTextLength(const QString& text)
{
    // Each line followed by its CR LF, as the memo's text reads.
    QStringList lines = text.split(QLatin1Char('\n'));
    // A closing line break leaves an empty last piece that is no line of its own. "A\nB" gives 3 +
    // 3 = 6, "A\n" gives 3 and an empty text 0.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int length = 0;
    for (const QString& line : lines)
        length += int(line.size()) + 2;
    return length;
}

void TfmUzivVlast::Init(TUser& user, bool isNew)
{
    // Emptying the memo leaves acceptedFirmy_ empty too, through textChanged, so nothing of a user
    // shown before can come back.
    meFirmy->clear();
    // Only the address is kept: the caller's user must outlive the window, and Confirm writes the
    // saved values into it.
    user_ = &user;
    isNew_ = isNew;
    pendingHash_ = user.PasswordHash();
    template_.InitNewUser();

    const bool mayManage = CurrentUser.HasRight(1);
    // For the administrator the names, mark, rights and firms stay locked even with the right to
    // manage; the display name and the password depend on that right alone.
    editable_ = mayManage && !user.IsSpravce();
    for (QWidget* w : std::initializer_list<QWidget*>{edUserName, edUID, ckVsechnyFirmy, ckZakladniNastaveni,
                                                      cklbOpravneni, laOpravneni, laFirmy, laPridatFirmu})
        w->setEnabled(editable_);
    edDisplayName->setEnabled(mayManage);
    btHeslo->setEnabled(mayManage);

    // The ticks and the basic-settings box are set here without their handlers running. Otherwise
    // ticking the box would run ZakladniToggled and lay the template over the user's rights.
    suppress_ = true;
    ShowTicks(user);
    meFirmy->setPlainText(user.Firmy().join(QLatin1Char('\n')));
    scratch_ = user;
    // scratch_ now matches the ticks on show; it is what the basic-settings box is compared by and
    // what comes back when that box is unticked.
    TicksInto(scratch_);
    ckZakladniNastaveni->setChecked(scratch_.SameRights(template_));
    suppress_ = false;

    edUserName->setText(user.UserName());
    edUID->setText(user.UID());
    edDisplayName->setText(user.DisplayName());
    cbFirmy->clear();
    cbFirmy->addItems(RegisteredFirmNames());
    if (cbFirmy->count() > 0)
        cbFirmy->setCurrentIndex(0);
    UpdateFirmyEnabled();
    edDisplayName->setFocus();
}

// Sets the rights and the all-firms flag alone; names, mark, firm list and password hash of user
// stay as they were. That lets it serve both scratch_ and the copy Confirm saves.
void TfmUzivVlast::TicksInto(TUser& user) const
{
    for (int i = 0; i < TUser::kRightCount; ++i)
        user.SetRight(i, cklbOpravneni->item(i)->checkState() == Qt::Checked);
    user.SetVsechnyFirmy(ckVsechnyFirmy->isChecked());
}

void TfmUzivVlast::ShowTicks(const TUser& user)
{
    // The former value is put back instead of false, because Init calls this with suppress_
    // already raised and sets more ticks afterwards.
    const bool was = suppress_;
    suppress_ = true;
    for (int i = 0; i < TUser::kRightCount; ++i)
        cklbOpravneni->item(i)->setCheckState(user.HasRight(i) ? Qt::Checked : Qt::Unchecked);
    ckVsechnyFirmy->setChecked(user.VsechnyFirmy());
    suppress_ = was;
    // The all-firms handler returned early under suppress_, so the firm controls have to be
    // brought in line here.
    UpdateFirmyEnabled();
}

// Compares scratch_, not the controls, so TicksInto(scratch_) has to come first. With suppress_
// raised the box changes alone; its handler would replace the ticks just made.
void TfmUzivVlast::UpdateZakladni()
{
    const bool was = suppress_;
    suppress_ = true;
    ckZakladniNastaveni->setChecked(scratch_.SameRights(template_));
    suppress_ = was;
}

void TfmUzivVlast::UpdateFirmyEnabled()
{
    // The firm list has no use while all firms are allowed; its text stays in the memo all the
    // same and is saved by Confirm.
    const bool enabled = editable_ && !ckVsechnyFirmy->isChecked();
    meFirmy->setEnabled(enabled);
    cbFirmy->setEnabled(enabled);
}

void TfmUzivVlast::RightToggled()
{
    if (suppress_)
        return;
    // Any change by hand makes the present ticks the custom ones. If the basic settings were on
    // show, the ticks kept from before them are replaced by the template's with this one change.
    TicksInto(scratch_);
    UpdateZakladni();
}

void TfmUzivVlast::VsechnyFirmyToggled()
{
    if (suppress_)
        return;
    TicksInto(scratch_);
    UpdateZakladni();
    // With single firms allowed again the combo starts at its first firm, so AddFirma has one to
    // add.
    if (!ckVsechnyFirmy->isChecked() && cbFirmy->count() > 0)
        cbFirmy->setCurrentIndex(0);
    UpdateFirmyEnabled();
}

void TfmUzivVlast::ZakladniToggled()
{
    if (suppress_)
        return;
    if (ckZakladniNastaveni->isChecked()) {
        // The custom ticks are kept to come back when the box is unticked.
        TicksInto(scratch_);
        // The order counts: once the template is on show the custom ticks can no longer be read
        // from the controls.
        ShowTicks(template_);
    } else {
        ShowTicks(scratch_);
    }
}

// Enter or a double click on the firm combo adds the firm. The key is consumed because the dialog
// would otherwise take Enter as its default button "&OK", which saves and closes.
bool TfmUzivVlast::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbFirmy) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                AddFirma();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            AddFirma();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmUzivVlast::AddFirma()
{
    if (cbFirmy->currentIndex() < 0)
        return;
    const QString name = cbFirmy->currentText();
    const QString text = meFirmy->toPlainText();
    // The new name counts with its line break, and the sum may reach kFirmySize but not pass it.
    // Memo "A" and firm "BC" need 3 + 2 + 2 = 7, while the memo's own check counts 5 for "A\nBC";
    // text let through here is therefore not refused there.
    if (FirmyTextLength(text) + int(name.size()) + 2 >= TUser::kFirmySize + 1) {
        sys::ErrorBox(QString(), QStringLiteral("Seznam povolených firem je příliš dlouhý.\nFirmu ") + name
                                     + QStringLiteral(" již nelze přidat"));
        return;
    }
    // A break goes in only where the text does not end with one, so no empty line arises between
    // the firms.
    const bool newLine = !text.isEmpty() && !text.endsWith(QLatin1Char('\n'));
    meFirmy->setPlainText(text + (newLine ? QStringLiteral("\n") : QString()) + name);
    meFirmy->moveCursor(QTextCursor::End);
}

// Changes pendingHash_ and nothing else: the user gets the new password when Confirm saves, and
// "&Storno" drops it. A second change in the same window starts from the hash of the first.
void TfmUzivVlast::ChangePassword()
{
    if (!user_)
        return;
    // The one logged on knows their own password, the administrator may set
    // anybody's, and a new user has none yet.
    const bool knowsCurrent =
        isNew_ || (CurrentUser.LoggedIn() && (user_->UserName() == CurrentUser.UserName() || CurrentUser.IsSpravce()));
    TFormPtr<TfmHesloZmena> change(CreateForm<TfmHesloZmena>());
    // A new user's box names the login being made, as typed so far.
    change->Init(isNew_ ? edUserName->text() : user_->UserName(), pendingHash_, knowsCurrent);
    if (ui::RunModal(*change) != ui::IDOK)
        return;
    const QString password = change->edNove->text();
    change->edNove->clear();
    change->edOvereni->clear();
    try {
        // An empty password is kept as an empty hash, not as the hash of an empty text. When
        // hashing throws, the assignment does not happen and the earlier hash remains.
        pendingHash_ = password.isEmpty() ? QString() : HashPassword(password);
    } catch (const std::exception& e) {
        sys::ErrorBoxOf(e);
    }
}

void TfmUzivVlast::Confirm()
{
    if (!user_)
        return;
    // Nothing is editable without the right to manage users: nothing is
    // written either, so such a user cannot seal a row changed by another tool.
    if (!CurrentUser.HasRight(1)) {
        done(ui::IDCANCEL);
        return;
    }
    const QString newName = edUserName->text();
    const QString newUID = edUID->text();
    // Must be found out before the user is overwritten below: after a rename the names would no
    // longer match and the new logon would be left out.
    const bool wasLoggedIn = CurrentUser.LoggedIn() && user_->UserName() == CurrentUser.UserName();

    if (!IsUsableUserName(newName)) {
        sys::ErrorBox(QString(), EmptyUserNameText());
        edUserName->setFocus();
        return;
    }
    bool replace = false;
    // An unchanged name is not looked up, as the search would find the user's own row and report
    // it as taken. The mark below is treated the same way.
    if (isNew_ || newName != user_->UserName()) {
        if (const auto owner = FindUserRow(QStringLiteral("UserName"), newName)) {
            sys::ErrorBox(QString(), QStringLiteral("Přihlašovací jméno ") + newName
                                         + QStringLiteral(" již používá uživatel ") + owner->Text()
                                         + QStringLiteral(".\nZměňte přihlašovací jméno."));
            edUserName->setFocus();
            return;
        }
        replace = true;
    }
    if (isNew_ || newUID != user_->UID()) {
        // The mark names the user's ini file: a mark that cannot name a file
        // would put the user's settings among everybody's.
        if (!data::IsUsableUID(newUID)) {
            sys::ErrorBox(QString(), QStringLiteral("Značka ") + newUID
                                         + QStringLiteral(" obsahuje nepovolený znak (/ nebo \\).\n"
                                                          "Změňte značku uživatele."));
            edUID->setFocus();
            return;
        }
        if (const auto owner = FindUserRow(QStringLiteral("UID"), newUID)) {
            sys::ErrorBox(QString(), QStringLiteral("Značku ") + newUID + QStringLiteral(" již používá uživatel ")
                                         + owner->Text() + QStringLiteral(".\nZměňte značku uživatele."));
            edUID->setFocus();
            return;
        }
        replace = true;
    }

    // The changes go to a copy: a failed save leaves the user as it was, so
    // another "&OK" again replaces the right row.
    std::unique_ptr<TUser> edited = user_->Clone();
    // Ticks are read from the controls, not from scratch_, which still has the custom ones while
    // the basic settings are on show.
    TicksInto(*edited);
    edited->SetFirmy(meFirmy->toPlainText());
    edited->SetUserName(newName);
    edited->SetUID(newUID);
    edited->SetDisplayName(edDisplayName->text());
    edited->SetPasswordHash(pendingHash_);
    // A new user has no row of its own yet: its first name may be another
    // user's, whose row must stay.
    const QString oldName = replace && !isNew_ ? user_->UserName() : QString();
    try {
        SaveUserReplacing(*edited, oldName);
    } catch (const std::exception& e) {
        // The window stays open with everything typed, and the caller's user is still untouched.
        sys::ErrorBox(QString(), data::ErrorMessageOf(e) + QStringLiteral("\nChyba při zápisu uživatele ")
                                     + edited->UserName() + QLatin1Char('.'));
        return;
    }
    *user_ = *edited;
    // The new rights and firms apply at once.
    if (wasLoggedIn)
        CurrentUser.Relogin(user_->UserName(), user_->StoredPassword());
    done(ui::IDOK);
}

// The caller's user takes the new values only after a successful save, so on true it already
// carries a changed name.
bool EditUserProperties(TUser& user, bool isNew)
{
    TFormPtr<TfmUzivVlast> window(CreateForm(&fmUzivVlast));
    window->Init(user, isNew);
    return ui::RunModal(*window) == ui::IDOK;
}

} // namespace orbela::shell
