#pragma once
// TUser: the logged-in user of the program (CurrentUser) and the temporary
// users of the users manager and the user properties window: logon name,
// display name, two-character mark, 39 rights, the firms the user may open,
// and the stored password text. It owns the program's use of the users table
// "GUziv.DB", of the station log "GLogSt.DB" written at every logon and logoff,
// and of section "Logon" of the system ini.
//
// The stored password text ("Heslo") is the integrity code followed by the
// password's Argon2id hash (nothing after the code for the empty password; see
// PasswordHash.h). The password itself is never stored and cannot be read back:
// VerifyPassword answers whether a text is the password. Every setter of a
// value the code covers recomputes the code, so the program's own changes keep
// the row valid while a change made with another tool breaks it.
//
// The object keeps every value within its field of the users table (name 15,
// display name 30, mark 2, firms 255 characters), so the code is computed over
// exactly what the row holds and a save never fails on a long text.
//
// The administrator "Správce" always exists: it is created (all rights, every
// firm, mark "00", no password) whenever its row is missing, and with no
// password the program logs it on without asking.

#include "lib/utils/DateUtils.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace orbela::shell {

class TUser {
public:
    static constexpr int kRightCount = 39;
    static constexpr int kUserNameSize = 15;
    static constexpr int kDisplayNameSize = 30;
    static constexpr int kUIDSize = 2;
    static constexpr int kFirmySize = 255;

    TUser();
    // A copy of every value (LoggedIn included); the caller owns it.
    std::unique_ptr<TUser> Clone() const;

    // --- values ------------------------------------------------------------------------------
    bool LoggedIn() const { return loggedIn_; }
    const QString& UserName() const { return userName_; }
    // Exactly what "Heslo" holds: the integrity code and the hash part.
    const QString& StoredPassword() const { return storedPassword_; }
    const QString& DisplayName() const { return displayName_; }
    const QString& UID() const { return uid_; }
    bool VsechnyFirmy() const { return vsechnyFirmy_; }
    const QStringList& Firmy() const { return firmy_; }

    static int RightCount() { return kRightCount; }
    // Rights[index]; false outside 0..38. Whether anybody is logged in does
    // not matter. The administrator ("Správce") has every right, whatever
    // the stored rights say (RightsText keeps what is stored).
    bool HasRight(int index) const;
    void SetRight(int index, bool value);
    // 39 characters "1"/"0", character i+1 holding right i.
    QString RightsText() const;
    // Right i is on when the text has a character i+1 and it is "1"; nothing
    // is recomputed (the caller sets the code, or the row is being read).
    void SetRightsText(const QString& text);

    // These setters cut the value to its field, do nothing when it is
    // unchanged, and recompute the integrity code.
    void SetUserName(const QString& value);
    void SetDisplayName(const QString& value);
    void SetUID(const QString& value);
    void SetVsechnyFirmy(bool value);
    // The firm lines joined by CR LF.
    QString GetFirmy() const;
    // The lines of text (CR LF or LF, empty lines left out); the lines that do
    // not fit the field whole are left out, a firm name is never cut.
    void SetFirmy(const QString& text);
    // VsechnyFirmy, or firma is one of the lines (ignoring case).
    bool MayUseFirma(const QString& firma) const;
    bool IsSpravce() const;

    // --- password ----------------------------------------------------------------------------
    // A well-formed hash follows the code (parsed, not computed: cheap enough
    // for every status-bar update). An empty or damaged text has no password.
    bool HasPassword() const;
    // Whether text is the password: with no hash exactly the empty text, with
    // a hash the text it was made from, with a damaged stored text nothing.
    bool VerifyPassword(const QString& text) const;
    // Hashes the password with a new salt (nothing for the empty password) and
    // recomputes the code.
    void SetPassword(const QString& password);
    // The hash part of the stored text; empty when there is none.
    QString PasswordHash() const;
    // Takes a hash part as it is (one made earlier by SetPassword of another
    // object) and recomputes the code.
    void SetPasswordHash(const QString& hash);
    // The code of the current values and hash part.
    QString IntegrityCode() const;
    // The code held in the stored text; empty when the text is too short.
    QString StoredIntegrityCode() const;

    // UserName while logged in, else empty.
    QString LoggedUserName() const;
    // The administrator: "Správce", the owner of the account as display name,
    // mark "00", every firm, every right, no password.
    void InitSpravce();
    // A new user: every right but firm and user management, every firm, name
    // "Nový", display name "Nový uživatel", the first free mark from "00", no
    // password.
    void InitNewUser();
    // Same all-firms flag, same firms when not all, the same 39 rights.
    bool SameRights(const TUser& other) const;

    // --- the users table ---------------------------------------------------------------------
    // Reads the row of exactly that name (case counts); false and the object
    // unchanged when there is none. LoggedIn stays as it is.
    bool Load(const QString& name);
    // Writes the object as the row of its name in one transaction: the old row
    // goes and the new one comes, or (on any error, which goes on to the
    // caller) the table stays as it was. A name that is not usable
    // (IsUsableUserName) is refused before anything is written.
    void Save();

    // --- logon and logoff --------------------------------------------------------------------
    // Whether the administrator has a password. A missing administrator row is
    // created (by a temporary object: this one is left alone) and the answer is
    // false. Neither hashes nor moves the users table.
    bool PasswordRequired();
    // Logs the administrator on without a box when it has no password.
    void AutoLogin();
    // Checks the user (name, seal, password; each failure with its box) on a
    // copy aside: a failure there leaves whoever is logged on as before and
    // answers false. Then logs the previous user off, checks the station,
    // records the logon (station log, "Logon" of the system ini), closes a
    // firm the user may not use, and tells the main window; a refused station
    // leaves nobody logged on. Answers LoggedIn, or false after a failed check.
    bool Login(const QString& name, const QString& password);
    // Login for a user who logged on (or saved a password) earlier in this
    // run: the password step passes when the row's "Heslo" is still exactly
    // storedText and fails like a wrong password otherwise.
    bool Relogin(const QString& name, const QString& storedText);
    // Records the logoff in the station log (when somebody is logged in),
    // clears the object and tells the main window.
    void Logout();
    // Logs the user on for a tool that runs without a window (the set-up,
    // tests), which has no right otherwise: the row is loaded and its seal
    // checked, no password is asked, and neither the station log, the logon
    // ini nor a window is told. False (nobody logged on) when there is no such
    // row or its seal fails.
    bool LogonWithoutWindow(const QString& name);
    // Finds and loads the user and checks the integrity code and the password,
    // each failure with its box. The tried user's values stay in the object.
    bool CheckLogin(const QString& name, const QString& password);
    // The station-log check of this computer's station id and the write of the
    // logon row; loginTime is the logon time (to the millisecond).
    bool CheckStation(lib::TDateTime loginTime);

private:
    // Tests of windows stand a logged-in user in without a logon.
    friend struct TUserTestAccess;

    using TPasswordCheck = std::function<bool(const TUser& loaded)>;
    bool DoLogin(const QString& name, const TPasswordCheck& passwordOk);
    bool DoCheckLogin(const QString& name, const TPasswordCheck& passwordOk);
    void Clear();
    void Reseal(const QString& hashPart);
    static QStringList FirmLines(const QString& text);

    bool loggedIn_ = false;
    QString userName_;
    QString storedPassword_;
    QString displayName_;
    QString uid_;
    std::array<bool, kRightCount> rights_{};
    bool vsechnyFirmy_ = false;
    QStringList firmy_;
};

// The one user of the run.
extern TUser CurrentUser;

// The administrator's logon name.
QString SpravceName();

// Whether a logon name may be saved: it holds more than blanks. A row without
// a name could never be logged on as nor selected, so Save refuses it with
// EmptyUserNameText (db::EDatabaseError), and the properties window asks for
// a name before it saves.
bool IsUsableUserName(const QString& name);
QString EmptyUserNameText();

// Whether the two times give the same date-and-time text (d.M.yyyy H:mm:ss):
// they are equal to the second.
bool SameDateTimeText(lib::TDateTime a, lib::TDateTime b);

} // namespace orbela::shell
