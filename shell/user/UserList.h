#pragma once
// The users table as the users manager and the user properties window use it:
// the list of logon names, the owner of a name or a mark, and the two writes
// of the windows (deleting a user, saving an edited user in place of its old
// row). The windows only collect input; the rows are read and written here.

#include <QString>
#include <QStringList>
#include <optional>

namespace orbela::shell {

class TUser;

// The captions of the 39 rights, right 0 first.
const QStringList& RightCaptions();

// "Nazev" of every firm of the firm list, in the table's order.
QStringList RegisteredFirmNames();

// Sorts logon names in Czech order ignoring case and puts the administrator
// ("Správce", exactly) first. Names differing only in case are separate users
// and both stay.
void SortUserNames(QStringList& names);
// "UserName" of every row of the users table, sorted by SortUserNames.
QStringList UserNames();

// Who a row of the users table belongs to.
struct TUserRowOwner {
    QString UserName;
    QString DisplayName;
    QString UID;
    // "UserName - DisplayName/UID", as the duplicate messages name a user.
    QString Text() const;
};
// The row whose field ("UserName" or "UID") is exactly value; none when absent.
std::optional<TUserRowOwner> FindUserRow(const QString& field, const QString& value);

// Deletes the row of exactly that name (nothing when there is none); an error
// goes on to the caller with the table unchanged.
void DeleteUser(const QString& name);

// Saves user; when oldName is not empty, the row of that name goes in the same
// transaction, so a failed save (a full disk, a mark taken meanwhile) keeps
// the old row. An error goes on to the caller with the table unchanged.
void SaveUserReplacing(TUser& user, const QString& oldName);

} // namespace orbela::shell
