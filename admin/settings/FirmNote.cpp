/*
 * The note is reached through the two link fields of the firm record, and the system module does
 * the reading and writing. Load sets isNew_, and Save follows it either into Add or into an update
 * in place, so Load has to run first for an existing note to be updated. A successful Add clears
 * isNew_, which turns later saves into updates.
 */
#include "admin/settings/FirmNote.h"
#include "admin/settings/PageSave.h"

#include "data/global/TableNames.h"
#include "data/system/TdmLsys.h"
#include "lib/table/FTable.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"

namespace orbela::admin {

namespace {
const QString kStanice = QStringLiteral("PoznStanice");
const QString kKlic = QStringLiteral("PoznKlic");
} // namespace

QString TFirmNote::Load()
{
    QString text;
    // The order of the tests matters: the link fields are read only from an active, non-empty
    // table. A ReadMemo that answers false also makes the note new, so the next save replaces the
    // link.
    isNew_ = !firma_.Active() || firma_.IsEmpty()
        || !sys_.ReadMemo(firma_.FieldByName(kStanice).Value(), firma_.FieldByName(kKlic).Value(), text);
    return text;
}

bool TFirmNote::Save(const QString& text, QString& error)
{
    error.clear();
    if (isNew_)
        return Add(text, error);
    if (!sys_.UpdateMemo(firma_.FieldByName(kStanice).AsString(), firma_.FieldByName(kKlic).AsInteger(), text)) {
        error = QStringLiteral("Chyba při zápisu poznámky do ") + data::TableFileName(sys_.taMemo());
        return false;
    }
    return true;
}

bool TFirmNote::Add(const QString& text, QString& error)
{
    const QString failed = QStringLiteral("Chyba při zápisu nové poznámky do ");
    // What the user changed on the other pages goes first, through its own
    // checks and outside the note's transaction.
    QString postError;
    if (!PostPending({&firma_}, postError)) {
        error = failed + data::TableFileName(firma_);
        return false;
    }
    // PostPending answers true for a refused record too, so the edit state is the only sign of it
    // here.
    if (IsEditing(&firma_))
        return false; // a check refused the record and told the user
    db::TDatabase* database = firma_.Database();
    if (!database || !firma_.Active() || firma_.IsEmpty()) {
        error = failed + data::TableFileName(firma_);
        return false;
    }
    database->StartTransaction();
    QString station;
    qint64 key = 0;
    if (!sys_.AddMemo(text, station, key)) {
        database->Rollback();
        error = failed + data::TableFileName(sys_.taMemo());
        return false;
    }
    try {
        firma_.Edit();
        firma_.FieldByName(kStanice).SetAsString(station);
        firma_.FieldByName(kKlic).SetAsInteger(key);
        firma_.Post();
        database->Commit();
    } catch (const std::exception&) {
        database->Rollback();
        // A failed Post can leave the record in edit with the new link in it. Cancelling drops
        // that link, since the rollback took its note away.
        if (IsEditing(&firma_))
            firma_.Cancel();
        error = failed + data::TableFileName(firma_);
        return false;
    }
    isNew_ = false;
    return true;
}

} // namespace orbela::admin
