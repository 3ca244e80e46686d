#pragma once
// The rules of one table, as data.
//
// Every table of the ledger, journal and office modules follows one rule
// pattern (suggested values, coded checks, field validation, the discrepancy
// dialog before a save, stored messages, the delete question, the key-change
// guard, saving code lists before insert and edit, running totals). The pattern
// is written once, in TRulesBinding (RulesBinding.h); a table supplies only what
// its own rules give, in a TTableRules:
//
//   caption, window class     the dialogs' caption and the class its messages
//                             are stored under
//   StoresMessages            whether its messages are stored per record
//   BusyCursor                whether computing the messages shows the busy
//                             cursor and holds the message table's controls
//   Dialog                    the discrepancy dialog's variant
//   AskBeforeDelete           the question before deleting a code-list record
//                             whose key other records use
//   ValidatedFields           the fields whose change runs their checks at once
//                             (while ValidatesNow says so)
//   EmptyWhenZero             number fields whose 0 means "not set", cleared
//                             when the record is saved
//   TextHandlers              the fields' text-entry handlers
//   KeyGuard                  the key field whose change is questioned, and the
//                             totals set to 0 when the new key is kept
//   PostCodeLists             the code lists saved before an insert or edit
//   Cumulations               the running totals it adds into master records
//   ItemSums                  a document's sums from its stored items
//   RequiredFields, Checks    the record checks, as a table of cases
//   CalculatedFields          the calculated fields, declared with the binding
//   DisplayFormats            how the table's number fields show
//   DuplicateNumber           a document table's offer of the next number when
//                             its number is taken (its post-error handler)
//
// Optional hooks carry what is not a case of the pattern (filling the
// calculated fields, suggested values, a new record's values, the save's other
// writes).

#include "data/paths/Globals.h"
#include "ledger/rules/DuplicateNumber.h"
#include "ledger/rules/RecordValues.h"

#include "platform/db/DataSet.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace orbela::lib {
class TFTable;
}

namespace orbela::ledger {

// The values of the firm record that the rules read, read fresh by key at the
// start of each save and delete (another station may have changed them).
struct TFirmValues {
    TRecordValues Record; // empty when the firm has no record
    lib::TDateTime SledovaneOd() const { return Record.AsDate(QStringLiteral("SledovaneObdobiOd")); }
    lib::TDateTime SledovaneDo() const { return Record.AsDate(QStringLiteral("SledovaneObdobiDo")); }
    bool IsInSledovaneObdobi(lib::TDateTime date) const;
    QString DruhPS() const { return Record.AsString(QStringLiteral("DruhPS")); }
    bool PouzitCiziMeny() const { return Record.AsBoolean(QStringLiteral("PouzitCiziMeny")); }
    QString TypOrganizace() const { return Record.AsString(QStringLiteral("TypOrganizace")); }
};

enum class TMsgKind { mkError, mkWarning, mkTip };

// What a check reads: the table with the record being checked (its fields are
// the lines' objects) and the firm values of this step.
struct TCheckContext {
    db::TDataSet& DataSet;
    const TFirmValues& Firm;
    db::TField& Field(const QString& name) const { return DataSet.FieldByName(name); }
};

// One case of a table's checks.
struct TCheck {
    TMsgKind Kind = TMsgKind::mkError;
    // The field the finding concerns: the line's object, and the field whose
    // validation runs the case. Empty: a finding about the whole record, run
    // only when the whole record is checked.
    QString Field;
    // The line's text when the record fails the case; an empty text when it passes.
    std::function<QString(const TCheckContext&)> Test;
    // The field whose validation runs the case when it is not the line's own
    // field (a finding about one field checked as another is typed).
    QString Gate = {};
};

// One running total a detail table adds into a master table.
struct TCumulation {
    // The master table and its key fields; the detail's fields that carry the
    // key, in the same order.
    lib::TFTable* Master = nullptr;
    QStringList MasterKey;
    QStringList DetailKey;
    // The master's total field.
    QString MasterField;
    // What a detail record adds (rounded to Decimals places by the pattern);
    // the firm values are those read once for the save or delete.
    std::function<long double(const TRecordValues& detail, const TFirmValues& firm)> Contribution;
    // The places the total is kept to: 2 for money (whole hundredths), 3 for
    // litres and meter units. Every contribution enters as a whole number of
    // these units, in the saves and in a rebuild alike.
    int Decimals = 2;
    // A missing master fails the save's totals ("Neexistuje nadřízený záznam");
    // otherwise the amount is skipped.
    bool Required = false;
    // What a detail record adds to the given master record, for a contribution
    // that depends on the master's own values (a payment's sign on the paid
    // document's direction): a master being saved is summed with its values as
    // saved, not as stored. Empty: Contribution, whatever the master.
    std::function<long double(const TRecordValues& detail, const TRecordValues& master, const TFirmValues& firm)>
        ContributionTo;
    // The master's fields ContributionTo reads: a save of the master that
    // changes one sums its total anew from the details.
    QStringList MasterFields;
};

// A document whose sums are what its stored items give (a bank statement's
// count, credit and debit, a payment order's count and sum). Inside the
// save's transaction, after the save's own writes, `Set` reads the stored
// items and sets the sums into the record (false: it leaves them as they
// are); the running totals then take the stored row's sums as the old ones,
// and the sums set are written into the stored row, whatever the record
// showed when its edit began (an item another station saved since is in
// them).
struct TItemSums {
    QStringList Fields;
    std::function<bool(db::TDataSet& dataSet, const TFirmValues& firm)> Set;
};

enum class TDialogVariant {
    dvNesrovnalosti,     // the chosen field gets its own focus; a chosen warning stops the save
    dvNesrovnalostiForm, // the window brings the chosen field forward; only errors stop the save
};

struct TKeyGuard {
    QString KeyField;
    // The totals of documents booked under the old key, set to 0 when the new
    // key is kept (the save then sums what carries the new key).
    QStringList ZeroFields;
};

// A calculated field the rules fill (OnCalcFields).
struct TCalcField {
    QString Name;
    db::TFieldType Type = db::TFieldType::ftString;
    int Size = 0;
    QString DisplayFormat;
};

struct TTableRules {
    std::function<QString()> Caption;
    QString FormClass;
    bool StoresMessages = false;
    bool BusyCursor = true;
    TDialogVariant Dialog = TDialogVariant::dvNesrovnalosti;
    bool AskBeforeDelete = false;
    QStringList ValidatedFields;
    // Whether the validated fields' checks run now (the office tables check
    // as the user types only while their window is open); empty: always.
    std::function<bool()> ValidatesNow;
    QStringList EmptyWhenZero;
    std::vector<std::pair<QString, db::TFieldSetTextEvent>> TextHandlers;
    std::optional<TKeyGuard> KeyGuard;
    std::function<bool()> PostCodeLists;
    std::vector<TCumulation> Cumulations;
    std::optional<TItemSums> ItemSums;
    QStringList RequiredFields;
    std::vector<TCheck> Checks;
    std::vector<TCalcField> CalculatedFields;
    std::vector<std::pair<QString, QString>> DisplayFormats; // field, format

    // --- hooks beside the pattern ---------------------------------------------------------------
    db::TDataSetNotifyEvent CalcFields;                           // OnCalcFields
    std::function<void(db::TField& field, QVariant& value)> DefaultValue;
    db::TDataSetNotifyEvent NewRecord;                            // OnNewRecord
    // Before an insert, edit or delete: a refusal throws the silent abort.
    std::function<void()> BeforeChange;
    // True while the table's records are written by another table's rules
    // (inside that table's save): no checks, no dialog, no field validation
    // of the pattern; only the writes and the totals.
    std::function<bool()> WrittenByRules;
    // A field's own validation (run before the pattern's checks of a validated
    // field; a refusal throws the silent abort) and its own change reaction.
    std::vector<std::pair<QString, db::TFieldNotifyEvent>> FieldValidations;
    std::vector<std::pair<QString, db::TFieldNotifyEvent>> FieldChanges;
    // Outside the processed period the save and the delete run none of the
    // rules: the module's period guard refuses them.
    bool SkipOutsidePeriod = false;
    // Before an insert only, ahead of BeforeChange.
    std::function<void()> BeforeInsert;
    // Before an edit only, and before a delete only, ahead of BeforeChange.
    std::function<void()> BeforeEdit;
    std::function<void()> BeforeDelete;
    // Whether a save runs the record's checks and the discrepancy dialog (a
    // table whose checks belong to its field validation alone says no).
    bool CheckOnSave = true;
    // The save's writes before the totals (the journal row, the series' next
    // number), inside the save's transaction, with the firm values of the save.
    std::function<void(db::TDataSet& dataSet, const TFirmValues& firm)> Writes;
    // A document's series and number fields ("DoklRada", "DoklCislo"): the
    // series' next number is raised from the number saved, as the save's last
    // write before the record's own, so both commit together or not at all.
    std::optional<std::pair<QString, QString>> Numbering;
    // A delete's writes (details deleted with the record, amounts leaving
    // other tables), inside the delete's transaction, after its question.
    std::function<void(db::TDataSet& dataSet, const TFirmValues& firm)> Deletes;
    // A delete's writes after its amounts left the masters, inside the
    // delete's transaction.
    std::function<void(db::TDataSet& dataSet, const TFirmValues& firm)> DeletesAfterTotals;
    // After the running totals of a save or delete moved (their own savepoint
    // released; the caller's save may still roll them back).
    std::function<void()> TotalsMoved;
    // A document table's post-error handler: the next number offered on a
    // duplicate key (its caption, when empty, the table's).
    std::optional<TDuplicateNumber> DuplicateNumber;
    // After a save has been written and its messages stored.
    db::TDataSetNotifyEvent AfterPost;
    // The messages as a cascade: the warnings only without errors, the tips
    // only without warnings either.
    bool MsgsCascade = false;
    // The save's last writes to the record itself, after the totals of a new
    // or changed master are summed (what depends on them), inside the save's
    // transaction.
    std::function<void(db::TDataSet& dataSet, const TFirmValues& firm)> WritesAfterTotals;
    // After a cancel (its messages handled) and after a delete: with nothing
    // of the operation open.
    db::TDataSetNotifyEvent AfterCancel;
    db::TDataSetNotifyEvent AfterDelete;
    // After the layer's own write of a save or delete failed, with everything
    // the operation wrote rolled back (before the table's post- or delete-error
    // handler decides whether it runs again).
    std::function<void()> WriteFailed;
    // After WriteFailed, ahead of the table's post-error handler: the rules'
    // own answer to a failed write of a save (daRetry runs the save again from
    // its start; the handler after it is then skipped).
    db::TDataSetErrorEvent PostError;
    // The save's rules failed (an exception leaves them, the save's writes
    // are being rolled back): what they set into the record is put back.
    std::function<void()> SaveFailed;
    // Another cursor on the same stored table whose rows the details'
    // running totals are declared into (the module's receivables for an
    // invoice window's own cursor): a new, renamed or turned row of this
    // table sums them from the details as a row of that one does.
    lib::TFTable* TotalsOf = nullptr;
    // Whether this save runs neither the record's checks nor the discrepancy
    // dialog (its writes still run); empty: CheckOnSave decides alone.
    std::function<bool()> SkipChecksOnSave;
};

} // namespace orbela::ledger
