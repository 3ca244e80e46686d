#pragma once
// Cumulation: the running totals that detail records carry into a sum field of
// their master record (a trip's kilometres into its vehicle, a journal row into
// its column's turnover), moved when a detail is saved or deleted; the question
// when that fails; and the depth that tells the data modules' handlers a
// cumulation is running.
//
// The callers (the ledger and office modules) run Kumuluj inside their own
// StartTransaction … Commit within BeforePost or BeforeDelete of the detail. On
// a failure they roll their transaction back, refresh the master table and let
// ConfirmSaveWithoutKumulace decide: its answer is theirs.

#include "lib/table/FTable.h"
#include "platform/db/Field.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace orbela::db {
class TDatabase;
class TSession;
}

namespace orbela::shell {

// The cumulation through the master's cursor refused because the master
// table holds a record in edit or insert (a user's unsaved work, in whichever
// window): that record is left as it is, and nothing of the master is
// written. KumulaceInTransaction passes it on after its rollback, with no
// question: the detail's save fails with this message and may be repeated
// once the master record is saved or cancelled.
class EKumulaceRefused : public db::EDatabaseError {
public:
    using db::EDatabaseError::EDatabaseError;
};

// True when no cumulation runs. The modules' own dataset handlers return at once
// while it is false, so the master's edits and posts inside Kumuluj do not run
// the master's business rules.
bool NotInKumulace();

// Moves the change of detailField's amount into masterField of the master record.
//   masterKeyFields  the master's key fields ("a;b"), as Locate takes them
//   linkFieldNos     0-based indexes in the detail dataset's field list (calculated
//                    fields count) of the fields that hold the master key, in the
//                    order of masterKeyFields
//   detailField      the amount; its dataset stands on the record being saved or
//                    deleted
//   masterField      the sum; its dataset is the master table (a TFTable)
//   oldValues        null for a new record; else the record as it was before the
//                    change, a list indexed like the field list (RecordToVarArray)
//   deleting         only the old amount leaves its master
//   accumulate       add the difference (true) or store the detail value (false)
//   mustExist        a missing master raises "Neexistuje nadřízený záznam - "
//                    and the master's component name; else it is skipped
// A master table in edit or insert refuses the cumulation (EKumulaceRefused,
// "Nelze provést kumulace: v tabulce <label> je rozpracovaný záznam. …")
// before anything is touched.
// The master is located, edited and posted with its confirmation, controls,
// filter and handlers (field OnValidate and OnChange, every dataset handler) out
// of the way; its filter, position, handlers, confirmation and controls are back
// afterwards, also after an error (a failed step cancels the master's edit and
// the error goes on). Null amounts count as 0. The new value is computed in long
// double from the stored values and stored as the nearest double at 15
// significant digits of the largest of them (0.1 + 0.2 − 0.3 stores 0); an
// integer field takes it through its field type.
void Kumuluj(const QString& masterKeyFields, const std::vector<int>& linkFieldNos, db::TField& detailField,
             db::TField& masterField, const QVariant& oldValues, bool deleting, bool accumulate, bool mustExist);

// Writes a difference into masterField of the master record with the key values
// by the caller's own means (a relative update of the stored sum) and answers
// whether that record exists. The master table's cursor is not to be moved.
using TKumulaceWriter = std::function<bool(lib::TFTable& master, const QVariant& keyValues,
                                           db::TField& masterField, double difference)>;

// The same cumulation in add mode through a writer in place of locating, editing
// and posting the master's cursor: the old amount leaves the old master on delete
// or key change, the difference (the whole new amount after a key change) goes to
// the current one, a missing master raises as above when mustExist, and the depth
// is raised meanwhile. The master table is not touched (it need not be open). A
// difference of 0 is written too, so a missing master is always noticed.
void Kumuluj(const QString& masterKeyFields, const std::vector<int>& linkFieldNos, db::TField& detailField,
             db::TField& masterField, const QVariant& oldValues, bool deleting, bool mustExist,
             const TKumulaceWriter& writer);

// The question after a failed cumulation (the caller has rolled its transaction
// back), asked through session.Ask with the key "Kumulace:" + context: at once
// with nothing open; inside a post or delete the outermost one rolls everything
// back, asks with nothing open and runs again, the re-run taking the answer
// without a box. The error box (Yes/No, No the default) and on Yes the warning
// that the sums need the data maintenance; answers true on Yes, raises the
// silent abort (db::EAbort) on No. With only a caller's own transaction open
// (outside any post or delete) no box may wait on it: raises db::EDatabaseError
// "Nelze provést kumulace", which the caller shows after its rollback.
bool ConfirmSaveWithoutKumulace(db::TSession& session, const QString& context);

// The callers' frame around their cumulations: steps run inside a transaction
// of database, committed after the last. On any failure the transaction is
// rolled back, refresh runs (the master tables drop what they read meanwhile)
// and ConfirmSaveWithoutKumulace(context) decides. The silent abort and a locked
// or busy file and a refused cumulation (EKumulaceRefused) are no failure of
// the totals: they pass on after the rollback. Answers true when the steps
// succeeded or the user saves anyway; No is the silent abort. A deferred
// question of the steps passes on after the rollback, to be asked by the
// outermost post or delete.
bool KumulaceInTransaction(db::TDatabase& database, const QString& context, const std::function<void()>& steps,
                           const std::function<void()>& refresh = {});

// The texts of the question and of the warning after Yes.
QString KumulaceQuestionText();
QString KumulaceWarningText();

} // namespace orbela::shell
