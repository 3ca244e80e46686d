// Logon and logoff of a user: the checks of the user and of the station, the
// station log, section "Logon" of the system ini, and what the main window
// and the record locks learn of the change.
#include "shell/user/User.h"

#include "data/global/TableNames.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysSystem.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/NumberUtils.h"
#include "platform/db/Session.h"
#include "platform/ini/IniFile.h"
#include "shell/startup/ProgramData.h"
#include "shell/user/UserDetail.h"

namespace orbela::shell {

namespace {

const QString kLogon = QStringLiteral("Logon");
constexpr int kSysNameSize = 60; // "SysUserName" and "SysComputerName" of the station log

// "Prihlaseni" of section "Logon": this computer's last logon. False when
// none is recorded (or the text is no number).
bool LastLogonTime(lib::TDateTime& value)
{
    const ini::TIniFile systemIni(data::SystemIniFile());
    const QString text = systemIni.ReadString(kLogon, QStringLiteral("Prihlaseni"));
    long double read = 0;
    if (text.isEmpty() || !lib::TryTextToFloat(text, read))
        return false;
    value = lib::TDateTime(read);
    return true;
}

void RunHook(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

// The station log's write: one short transaction. Fills error with the
// cause when it fails; the caller shows its box after the rollback. The
// program's own write: it passes the log's guard, which only the
// administrator passes otherwise.
bool WriteLogRow(lib::TFTable& log, const std::function<void()>& write, QString& error)
{
    const lib::TFTable::TOwnWrite own(log);
    db::TDatabase& database = *log.Database();
    bool started = false;
    try {
        database.StartTransaction();
        started = true;
        write();
        log.Post();
        database.Commit();
        return true;
    } catch (const std::exception& e) {
        error = data::ErrorMessageOf(e);
        if (log.Active() && log.State() != db::TDataSetState::dsBrowse)
            log.Cancel();
        if (started)
            database.Rollback();
        return false;
    }
}

} // namespace

bool TUser::Login(const QString& name, const QString& password)
{
    return DoLogin(name, [&password](const TUser& user) { return user.VerifyPassword(password); });
}

bool TUser::Relogin(const QString& name, const QString& storedText)
{
    // The row must still hold the very text remembered: a password changed
    // (or a row edited) since then fails like a wrong password.
    return DoLogin(name, [&storedText](const TUser& user) { return user.StoredPassword() == storedText; });
}

bool TUser::LogonWithoutWindow(const QString& name)
{
    TUser candidate;
    if (!candidate.Load(name) || candidate.StoredIntegrityCode() != candidate.IntegrityCode()) {
        Clear();
        return false;
    }
    *this = candidate;
    loggedIn_ = true;
    data::SetLoggedInUserId(uid_);
    return true;
}

void TUser::AutoLogin()
{
    if (!PasswordRequired())
        Login(SpravceName(), QString());
}

bool TUser::DoLogin(const QString& name, const TPasswordCheck& passwordOk)
{
    // The user is checked aside first: a wrong name or password leaves the
    // user logged on as before, with the windows and menus of that user.
    TUser candidate;
    if (!candidate.DoCheckLogin(name, passwordOk))
        return false;
    if (loggedIn_)
        Logout();
    *this = candidate;
    // One logon time, to the millisecond the station log keeps: the row and
    // "Prihlaseni" get the same value, so the logoff finds its own row.
    const lib::TDateTime t = lib::Now();
    if (CheckStation(t)) {
        loggedIn_ = true;
        data::SetLoggedInUserId(uid_);
        SetLockHolderName(LockHolderName(userName_));
        {
            ini::TIniFile systemIni(data::SystemIniFile());
            systemIni.EraseSection(kLogon);
            systemIni.WriteString(kLogon, QStringLiteral("UID"), uid_);
            systemIni.WriteString(kLogon, QStringLiteral("Prihlaseni"), lib::FloatToFixedStr(t));
            systemIni.WriteString(kLogon, QStringLiteral("SysUserName"), sys::GetUserNameStr());
            if (!systemIni.UpdateFile())
                sys::ErrorBox(QString(), QStringLiteral("Nastavení nelze uložit do souboru %1.\n%2")
                                             .arg(systemIni.FileName(), systemIni.LastError()));
        }
        const QString firma = Firma();
        if (!firma.isEmpty() && !MayUseFirma(firma)) {
            sys::ErrorBox(QString(), QStringLiteral("Uživatel %1 nemá oprávnění pro firmu %2.").arg(name, firma));
            CloseFirma();
        } else {
            RunHook(WindowHooks().UpdateMenus);
            RunHook(WindowHooks().UpdateStatusBar);
        }
    } else {
        Clear();
    }
    // The windows apply the rights of the new user, or of nobody.
    RunHook(WindowHooks().AfterCreateAll);
    return loggedIn_;
}

bool TUser::CheckLogin(const QString& name, const QString& password)
{
    return DoCheckLogin(name, [&password](const TUser& user) { return user.VerifyPassword(password); });
}

bool TUser::DoCheckLogin(const QString& name, const TPasswordCheck& passwordOk)
{
    if (!Load(name)) {
        sys::ErrorBox(QString(), QStringLiteral("Uživatel %1 nenalezen v tabulce uživatelů\n"
                                                "Ve jméně se rozlišují malá a VELKÁ písmena")
                                     .arg(name));
        return false;
    }
    // The seal first: a changed row is refused whatever password is given.
    if (StoredIntegrityCode() != IntegrityCode()) {
        sys::ErrorBox(QString(), QStringLiteral("V nastavení uživatele %1 došlo k neevidované změně.\n"
                                                "Protože se může jednat o nepovolenou změnu oprávnění,\n"
                                                "přihlášení nelze provést.")
                                     .arg(name));
        return false;
    }
    if (!passwordOk(*this)) {
        sys::ErrorBox(QString(), QStringLiteral("Zadáno chybné heslo uživatele %1.\n"
                                                "V hesle se rozlišují malá a VELKÁ písmena.")
                                     .arg(name));
        return false;
    }
    return true;
}

bool TUser::CheckStation(lib::TDateTime loginTime)
{
    const lib::TDateTime t = loginTime;
    lib::TDateTime p = t; // no earlier logon of this computer: it counts as this one
    LastLogonTime(p);
    lib::TFTable& log = StationLogTable();
    data::TOpenFor open(*data::dmG, log);
    data::TNoConfirm quiet(log);

    // Every question is asked here, before anything is written.
    const auto ask = [&](const QString& first) {
        const QString text =
            first + QStringLiteral("\nPřihlášení proběhlo ")
            + log.FieldByName(QStringLiteral("CasPrihlaseni")).AsString() + QStringLiteral(", uživatel ")
            + log.FieldByName(QStringLiteral("CaUserFull")).AsString() + QStringLiteral(", počítač ")
            + log.FieldByName(QStringLiteral("CaCompUser")).AsString()
            + QStringLiteral("\n\nPoslední přihlášení z Vašeho počítače proběhlo ") + DateTimeText(p)
            + QStringLiteral("\n\nPro správnou funkci programu musí být identifikace stanic jednoznačná.\n"
                             "Doporučuje se ukončit přihlášení.\nChcete ukončit přihlášení?");
        return sys::WarningBox(QStringLiteral("Nejednoznačná identifikace stanice ") + data::StationId, text,
                               sys::MB_YESNO)
               == sys::IDYES;
    };
    bool insert = false;
    if (!log.Locate(QStringLiteral("SID"), data::StationId)) {
        insert = true;
    } else {
        const lib::TDateTime rowTime =
            lib::QDateTimeToDateTime(log.FieldByName(QStringLiteral("CasPrihlaseni")).AsDateTime());
        if (log.FieldByName(QStringLiteral("CaPrihlasena")).AsBoolean()) {
            // Logged in: this computer's own logon that never logged off, or
            // another computer with the same station id.
            if (!SameDateTimeText(rowTime, p)) {
                if (ask(QStringLiteral("V síti je přihlášena stanice se stejným označením.")))
                    return false;
                insert = true;
            }
        } else if (!SameDateTimeText(t, p) && !SameDateTimeText(rowTime, p)) {
            // Logged off, but last used by another computer since this one's logon.
            if (ask(QStringLiteral("Nesouhlasí čas posledního přihlášení.")))
                return false;
        }
    }

    QString error;
    const bool written = WriteLogRow(log, [&] {
        if (insert)
            log.Append();
        else
            log.Edit();
        log.FieldByName(QStringLiteral("SID")).SetAsString(data::StationId);
        log.FieldByName(QStringLiteral("UID")).SetAsString(uid_);
        log.FieldByName(QStringLiteral("CasPrihlaseni")).SetAsDateTime(lib::DateTimeToQDateTime(t));
        log.FieldByName(QStringLiteral("CasOdhlaseni")).Clear();
        log.FieldByName(QStringLiteral("SysUserName")).SetAsString(FitField(sys::GetUserNameStr(), kSysNameSize));
        log.FieldByName(QStringLiteral("SysComputerName"))
            .SetAsString(FitField(sys::GetComputerNameStr(), kSysNameSize));
    }, error);
    if (!written) {
        sys::ErrorBox(QStringLiteral("Kontrola přihlášení ze stanice"),
                      QStringLiteral("Chyba při zápisu do ") + data::TableFileName(log));
        return false;
    }
    return true;
}

void TUser::Logout()
{
    if (loggedIn_) {
        QString error;
        try {
            const lib::TDateTime n = lib::Now();
            lib::TDateTime p = n;
            const bool recorded = LastLogonTime(p);
            lib::TFTable& log = StationLogTable();
            data::TOpenFor open(*data::dmG, log);
            data::TNoConfirm quiet(log);
            const bool found =
                log.Locate(QStringLiteral("SID;CasPrihlaseni"), QVariantList{data::StationId, lib::DateTimeToQDateTime(p)})
                || log.Locate(QStringLiteral("SID"), data::StationId);
            WriteLogRow(log, [&] {
                if (found) {
                    log.Edit();
                } else {
                    log.Append();
                    log.FieldByName(QStringLiteral("SID")).SetAsString(data::StationId);
                    log.FieldByName(QStringLiteral("UID")).SetAsString(uid_);
                    // No logon time recorded: none is invented.
                    if (recorded)
                        log.FieldByName(QStringLiteral("CasPrihlaseni")).SetAsDateTime(lib::DateTimeToQDateTime(p));
                    log.FieldByName(QStringLiteral("SysUserName"))
                        .SetAsString(FitField(sys::GetUserNameStr(), kSysNameSize));
                    log.FieldByName(QStringLiteral("SysComputerName"))
                        .SetAsString(FitField(sys::GetComputerNameStr(), kSysNameSize));
                }
                log.FieldByName(QStringLiteral("CasOdhlaseni")).SetAsDateTime(lib::DateTimeToQDateTime(n));
            }, error);
        } catch (const std::exception& e) {
            error = data::ErrorMessageOf(e);
        }
        // The user is logged off all the same.
        if (!error.isEmpty())
            sys::ErrorBox(QString(), error);
    }
    Clear();
    data::SetLoggedInUserId(QString());
    SetLockHolderName(LockHolderName());
    RunHook(WindowHooks().UpdateMenus);
    RunHook(WindowHooks().UpdateStatusBar);
}

} // namespace orbela::shell
