/*
 * Reads and changes the users table for the windows, and supplies the right captions and firm
 * names. Users are read through a query or Lookup beside the table's cursor, while DeleteUser and
 * SaveUserReplacing move it with Locate. The functions that touch the users table start with
 * UsersTable, so a missing data module ends in an exception before data::dmG is used;
 * RegisteredFirmNames answers an empty list instead.
 */
#include "shell/user/UserList.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "platform/db/Collation.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "shell/user/User.h"
#include "shell/user/UserDetail.h"

#include <algorithm>

namespace orbela::shell {

const QStringList& RightCaptions()
{
    // The position is the right's number in TUser, so the order is bound to the stored rights
    // text. Seven common captions and 4 * 8 for the books make 39. "Editovat data mezd" is the
    // third caption of the third book: 7 + 2 * 8 + 2 = 25.
    static const QStringList captions = [] {
        QStringList c{QStringLiteral("Správa firem"), QStringLiteral("Správa  uživatelů"),
                      QStringLiteral("Správa pohledů"), QStringLiteral("Pořizovat společné číselníky"),
                      QStringLiteral("Editovat společné číselníky"), QStringLiteral("Mazat společné číselníky"),
                      QStringLiteral("Editovat společné parametry")};
        // The same eight rights for each book: accounting, stock, wages, assets.
        for (const char* book : {"účetnictví", "skladu", "mezd", "majetku"}) {
            const QString b = QString::fromUtf8(book);
            c << QStringLiteral("Číst data ") + b << QStringLiteral("Pořizovat data ") + b
              << QStringLiteral("Editovat data ") + b << QStringLiteral("Mazat data ") + b
              << QStringLiteral("Pořizovat číselníky ") + b << QStringLiteral("Editovat číselníky ") + b
              << QStringLiteral("Mazat číselníky ") + b << QStringLiteral("Editovat parametry ") + b;
        }
        return c;
    }();
    return captions;
}

QStringList RegisteredFirmNames()
{
    if (!data::dmG)
        return {};
    lib::TFTable& firms = data::dmG->Table(QStringLiteral("taUcFirmy"));
    data::TOpenFor open(*data::dmG, firms);
    QStringList names;
    for (firms.First(); !firms.Eof(); firms.Next())
        names << firms.FieldByName(QStringLiteral("Nazev")).AsString();
    return names;
}

void SortUserNames(QStringList& names)
{
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return db::CompareCzech(a, b, true) < 0; });
    // The search is exact; -1 (no administrator) and 0 (already first) need no move. The others
    // keep their order: A, Správce, Z becomes Správce, A, Z.
    const int at = int(names.indexOf(SpravceName()));
    if (at > 0)
        names.move(at, 0);
}

QStringList UserNames()
{
    lib::TFTable& users = UsersTable();
    // The whole column in one read, beside the table's own cursor.
    db::TQuery query(data::dmG->Session());
    query.SetDatabase(users.Database());
    query.SetSQL(QStringLiteral("SELECT UserName FROM \"%1\"").arg(users.TableName()));
    query.Open();
    QStringList names;
    // Fetched once for the whole loop: the field gives the value of whatever row the query stands
    // on.
    db::TField& name = query.FieldByName(QStringLiteral("UserName"));
    for (query.First(); !query.Eof(); query.Next())
        names << name.AsString();
    query.Close();
    SortUserNames(names);
    return names;
}

QString TUserRowOwner::Text() const
{
    return UserName + QStringLiteral(" - ") + DisplayName + QLatin1Char('/') + UID;
}

std::optional<TUserRowOwner> FindUserRow(const QString& field, const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    lib::TFTable& users = UsersTable();
    data::TOpenFor open(*data::dmG, users);
    const QVariant row = users.Lookup(field, value, QStringLiteral("UserName;DisplayName;UID"));
    if (!row.isValid() || row.isNull())
        return std::nullopt;
    const QVariantList v = row.toList();
    return TUserRowOwner{v.value(0).toString(), v.value(1).toString(), v.value(2).toString()};
}

void DeleteUser(const QString& name)
{
    lib::TFTable& users = UsersTable();
    data::TOpenFor open(*data::dmG, users);
    data::TNoConfirm quiet(users);
    if (!name.isEmpty() && users.Locate(QStringLiteral("UserName"), name))
        users.Delete();
}

void SaveUserReplacing(TUser& user, const QString& oldName)
{
    lib::TFTable& users = UsersTable();
    data::TOpenFor open(*data::dmG, users);
    data::TNoConfirm quiet(users);
    db::TDatabase& database = *users.Database();
    database.StartTransaction();
    try {
        // The old row goes first because it may still hold the mark that the new row repeats. With
        // an unchanged name, Save then finds no row to delete and only appends.
        if (!oldName.isEmpty() && users.Locate(QStringLiteral("UserName"), oldName))
            users.Delete();
        // Save starts and commits a transaction of its own inside this one, so the deletion above
        // must stay undoable until the Commit below.
        user.Save();
        database.Commit();
    } catch (...) {
        if (users.Active() && users.State() != db::TDataSetState::dsBrowse)
            users.Cancel();
        database.Rollback();
        throw;
    }
}

} // namespace orbela::shell
