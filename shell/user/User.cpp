/*
 * Keeps one user's values together with the stored password text that seals them, and moves them
 * to and from the users table. The value setters stop when nothing changed; otherwise they store
 * the value and call Reseal, which rebuilds the code from the members. Load instead keeps the
 * stored text as the row holds it, so that StoredIntegrityCode can still be compared with
 * IntegrityCode. Save writes that text as it stands and computes no code. Load, Save and
 * PasswordRequired reach the program-wide data module through UsersTable, which throws when there
 * is none.
 */
#include "shell/user/User.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"
#include "lib/sys/FSysSystem.h"
#include "shell/user/PasswordHash.h"
#include "shell/user/UserDetail.h"

namespace orbela::shell {

TUser CurrentUser;

QString SpravceName()
{
    return QStringLiteral("Správce");
}

bool SameDateTimeText(lib::TDateTime a, lib::TDateTime b)
{
    return DateTimeText(a) == DateTimeText(b);
}

QString DateTimeText(lib::TDateTime value)
{
    return lib::DateTimeToQDateTime(value).toString(QStringLiteral("d.M.yyyy H:mm:ss"));
}

// Counts UTF-16 units, and size must be at least 1 when the text is too long. With size 2, a
// letter followed by an emoji (three units) has the high surrogate at index 1, so cut is 1 and
// only the letter stays.
QString FitField(const QString& text, int size)
{
    if (text.size() <= size)
        return text;
    // Never half of a character written as a surrogate pair.
    const int cut = text.at(size - 1).isHighSurrogate() ? size - 1 : size;
    return text.left(cut);
}

// --- the users table ------------------------------------------------------------------------------

lib::TFTable& UsersTable()
{
    // Load, Save and PasswordRequired dereference data::dmG right after this call and rely on the
    // throw to stop them first.
    if (!data::dmG)
        throw db::EDatabaseError(QStringLiteral("Tabulka uživatelů není otevřena."));
    return data::dmG->Table(QStringLiteral("taUzivatele"));
}

lib::TFTable& StationLogTable()
{
    if (!data::dmG)
        throw db::EDatabaseError(QStringLiteral("Tabulka přihlášení stanic není otevřena."));
    return data::dmG->Table(QStringLiteral("taLogStanice"));
}

// --- the object -----------------------------------------------------------------------------------

TUser::TUser() = default;

std::unique_ptr<TUser> TUser::Clone() const
{
    return std::make_unique<TUser>(*this);
}

bool TUser::HasRight(int index) const
{
    // The administrator keeps every right whatever its row holds: an
    // installation with one user works with all of them.
    return index >= 0 && index < kRightCount && (rights_[size_t(index)] || IsSpravce());
}

void TUser::SetRight(int index, bool value)
{
    if (index < 0 || index >= kRightCount || rights_[size_t(index)] == value)
        return;
    rights_[size_t(index)] = value;
    Reseal(HasPassword() ? PasswordHash() : QString());
}

QString TUser::RightsText() const
{
    QString text;
    text.reserve(kRightCount);
    for (bool r : rights_)
        text += r ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

// A short text switches the missing rights off: "11" leaves rights 0 and 1 on and the other 37
// off. Characters past the 39th are ignored.
void TUser::SetRightsText(const QString& text)
{
    for (int i = 0; i < kRightCount; ++i)
        rights_[size_t(i)] = i < text.size() && text.at(i) == QLatin1Char('1');
}

void TUser::SetUserName(const QString& value)
{
    // Compared after the cut: a longer name whose first 15 characters equal the current name is no
    // change, and the stored code stays untouched.
    const QString v = FitField(value, kUserNameSize);
    if (v == userName_)
        return;
    userName_ = v;
    Reseal(HasPassword() ? PasswordHash() : QString());
}

void TUser::SetDisplayName(const QString& value)
{
    const QString v = FitField(value, kDisplayNameSize);
    if (v == displayName_)
        return;
    displayName_ = v;
    Reseal(HasPassword() ? PasswordHash() : QString());
}

void TUser::SetUID(const QString& value)
{
    const QString v = FitField(value, kUIDSize);
    if (v == uid_)
        return;
    uid_ = v;
    Reseal(HasPassword() ? PasswordHash() : QString());
}

void TUser::SetVsechnyFirmy(bool value)
{
    if (value == vsechnyFirmy_)
        return;
    vsechnyFirmy_ = value;
    Reseal(HasPassword() ? PasswordHash() : QString());
}

QString TUser::GetFirmy() const
{
    return firmy_.join(QStringLiteral("\r\n"));
}

QStringList TUser::FirmLines(const QString& text)
{
    QStringList lines;
    int length = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Whole lines only: a cut name could be the name of another firm.
        const int needed = length + (lines.isEmpty() ? 0 : 2) + int(line.size());
        // Each line after the first costs two more characters for the CR LF that GetFirmy puts
        // between them. Lines of 100, 100 and 60 characters need 100, 202 and 264, so the third is
        // left out, and with it every line after it, even a short one.
        if (needed > kFirmySize)
            break;
        lines << line;
        length = needed;
    }
    return lines;
}

void TUser::SetFirmy(const QString& text)
{
    const QStringList lines = FirmLines(text);
    if (lines == firmy_)
        return;
    firmy_ = lines;
    Reseal(HasPassword() ? PasswordHash() : QString());
}

bool TUser::MayUseFirma(const QString& firma) const
{
    // Only whole names match. Unlike in HasRight, the administrator gets no exception here: it
    // depends on vsechnyFirmy_, which InitSpravce sets.
    return vsechnyFirmy_ || firmy_.contains(firma, Qt::CaseInsensitive);
}

bool TUser::IsSpravce() const
{
    return userName_ == SpravceName();
}

// --- password -------------------------------------------------------------------------------------

QString TUser::PasswordHash() const
{
    return storedPassword_.size() > kIntegrityCodeLength ? storedPassword_.mid(kIntegrityCodeLength) : QString();
}

bool TUser::HasPassword() const
{
    return StoredTextHasPassword(storedPassword_);
}

bool TUser::VerifyPassword(const QString& text) const
{
    if (storedPassword_.size() < kIntegrityCodeLength)
        return false; // damaged: nothing is the password
    // Tests the tail itself, not HasPassword: a tail that is no well-formed hash must fail in
    // VerifyPasswordHash and not count as the empty password.
    const QString hash = PasswordHash();
    if (hash.isEmpty())
        return text.isEmpty();
    return VerifyPasswordHash(hash, text);
}

void TUser::SetPassword(const QString& password)
{
    // HashPassword runs before anything is assigned, so when it throws the old stored text
    // remains.
    Reseal(password.isEmpty() ? QString() : HashPassword(password));
}

void TUser::SetPasswordHash(const QString& hash)
{
    Reseal(hash);
}

QString TUser::IntegrityCode() const
{
    return UserIntegrityCode(RightsText(), vsechnyFirmy_, firmy_, userName_, uid_, displayName_, PasswordHash());
}

QString TUser::StoredIntegrityCode() const
{
    return storedPassword_.size() >= kIntegrityCodeLength ? storedPassword_.left(kIntegrityCodeLength) : QString();
}

// The new values must be in the members before this runs. Afterwards the stored and the computed
// code agree whatever they were before, so a loaded row's seal has to be checked ahead of any
// change.
void TUser::Reseal(const QString& hashPart)
{
    storedPassword_ =
        UserIntegrityCode(RightsText(), vsechnyFirmy_, firmy_, userName_, uid_, displayName_, hashPart) + hashPart;
}

QString TUser::LoggedUserName() const
{
    return loggedIn_ ? userName_ : QString();
}

void TUser::InitSpravce()
{
    userName_ = SpravceName();
    displayName_ = FitField(sys::GetRegisteredOwner(), kDisplayNameSize);
    uid_ = QStringLiteral("00");
    firmy_.clear();
    vsechnyFirmy_ = true;
    rights_.fill(true);
    // Has to stay last: the members above were set without their setters, and this one call seals
    // them all.
    SetPassword(QString());
}

void TUser::InitNewUser()
{
    rights_.fill(true);
    rights_[0] = false; // firm management
    rights_[1] = false; // user management
    firmy_.clear();
    vsechnyFirmy_ = true;
    userName_ = QStringLiteral("Nový");
    displayName_ = QStringLiteral("Nový uživatel");
    uid_ = data::dmG ? FitField(data::dmG->NewUID(QStringLiteral("00")), kUIDSize) : QStringLiteral("00");
    SetPassword(QString());
}

bool TUser::SameRights(const TUser& other) const
{
    if (vsechnyFirmy_ != other.vsechnyFirmy_)
        return false;
    // Firm lists count only when neither user has all firms, and then their order and letter case
    // matter: A, B differs from B, A.
    if (!vsechnyFirmy_ && firmy_ != other.firmy_)
        return false;
    return rights_ == other.rights_;
}

void TUser::Clear()
{
    loggedIn_ = false;
    uid_.clear();
    userName_.clear();
    displayName_.clear();
    // An empty text is shorter than a code, so after this VerifyPassword refuses even the empty
    // password.
    storedPassword_.clear();
    firmy_.clear();
    vsechnyFirmy_ = false;
    rights_.fill(false);
}

// --- the users table ------------------------------------------------------------------------------

bool TUser::Load(const QString& name)
{
    if (name.isEmpty())
        return false;
    lib::TFTable& users = UsersTable();
    data::TOpenFor open(*data::dmG, users);
    // Read beside the table's cursor: a window showing the users stays where it is.
    const QVariant row = users.Lookup(QStringLiteral("UserName"), name,
                                      QStringLiteral("UserName;DisplayName;UID;VsechnyFirmy;Firmy;Opravneni;Heslo"));
    if (!row.isValid() || row.isNull())
        return false;
    const QVariantList v = row.toList();
    userName_ = v.value(0).toString();
    displayName_ = v.value(1).toString();
    uid_ = v.value(2).toString();
    vsechnyFirmy_ = v.value(3).toBool();
    firmy_ = FirmLines(v.value(4).toString());
    SetRightsText(v.value(5).toString());
    // Taken as read, with no Reseal after it: a fresh code would match any row and hide a change
    // made with another tool.
    storedPassword_ = v.value(6).toString();
    return true;
}

bool IsUsableUserName(const QString& name)
{
    return !name.trimmed().isEmpty();
}

QString EmptyUserNameText()
{
    return QStringLiteral("Přihlašovací jméno nesmí být prázdné.\nZadejte přihlašovací jméno.");
}

// Replaces whatever row has this name. A row under the user's former name stays; SaveUserReplacing
// removes that one.
void TUser::Save()
{
    if (!IsUsableUserName(userName_))
        throw db::EDatabaseError(EmptyUserNameText());
    lib::TFTable& users = UsersTable();
    data::TOpenFor open(*data::dmG, users);
    data::TNoConfirm quiet(users);
    db::TDatabase& database = *users.Database();
    database.StartTransaction();
    try {
        // Delete and insert together: a failed insert (a mark already used, a
        // full disk) must not lose the user.
        if (users.Locate(QStringLiteral("UserName"), userName_))
            users.Delete();
        users.Append();
        users.FieldByName(QStringLiteral("UserName")).SetAsString(userName_);
        users.FieldByName(QStringLiteral("Heslo")).SetAsString(storedPassword_);
        users.FieldByName(QStringLiteral("DisplayName")).SetAsString(displayName_);
        users.FieldByName(QStringLiteral("UID")).SetAsString(uid_);
        users.FieldByName(QStringLiteral("Opravneni")).SetAsString(RightsText());
        users.FieldByName(QStringLiteral("VsechnyFirmy")).SetAsBoolean(vsechnyFirmy_);
        users.FieldByName(QStringLiteral("Firmy")).SetAsString(GetFirmy());
        users.Post();
        database.Commit();
    } catch (...) {
        // A failure between Append and Post can leave the table in the middle of an insert, which
        // is dropped before the rollback.
        if (users.Active() && users.State() != db::TDataSetState::dsBrowse)
            users.Cancel();
        database.Rollback();
        throw;
    }
}

bool TUser::PasswordRequired()
{
    lib::TFTable& users = UsersTable();
    data::TOpenFor open(*data::dmG, users);
    const QVariant row = users.Lookup(QStringLiteral("UserName"), SpravceName(), QStringLiteral("UserName;Heslo"));
    if (!row.isValid() || row.isNull()) {
        // A temporary object: whoever is logged in keeps their own rights.
        TUser spravce;
        spravce.InitSpravce();
        spravce.Save();
        return false;
    }
    return StoredTextHasPassword(row.toList().value(1).toString());
}

// Looks at the text alone, so PasswordRequired can ask without loading a user. Whether the code in
// front matches is not checked.
bool StoredTextHasPassword(const QString& storedText)
{
    return storedText.size() > kIntegrityCodeLength && IsPasswordHash(storedText.mid(kIntegrityCodeLength));
}

} // namespace orbela::shell
