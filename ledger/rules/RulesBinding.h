#pragma once
// TRulesBinding: the rule pattern, written once. It binds a table's rules
// (TTableRules) to the table's event slots and runs them in this order:
//
//   insert, edit     before: the code lists the table names are saved first
//                    (a failure is the silent abort); a new record has no old
//                    values; an edit takes them from the stored row after the
//                    layer's record lock and re-read (AfterEdit), with the key
//                    the key guard compares against
//   field change     validated fields: an empty text checks nothing; else the
//                    field's checks, its stored warnings (and tips) replaced,
//                    and errors shown and the change refused (silent abort);
//                    the key field: the key guard's question
//   save             one transaction from the first write on:
//                    1. the firm record read fresh by key;
//                    2. the record's checks and, unless a cumulation runs, the
//                       discrepancy dialog — nothing is open yet (neither for
//                       a record written by another table's rules);
//                    3. the writes: the table's own (journal row), a
//                       document's sums from its stored items, a new
//                       or renamed master's totals summed from the details that
//                       carry its key now (also a master whose change of a
//                       value the details' amounts depend on, such as a paid
//                       document's direction), the running totals into the
//                       masters (one relative update each, through Kumuluj's
//                       writer, the old amounts from the record as stored,
//                       read inside this transaction), the document's sums
//                       into its stored row, the table's writes that depend
//                       on those totals,
//                       the series' next number (compare-and-set);
//                    4. the layer's write of the record (and the period guard
//                       and audit stamp before it).
//                    Everything from the first write on lies in the post's lazy
//                    savepoint: a refused or failed write, or a question that
//                    must wait for the rollback, leaves nothing behind. Only a
//                    failure of the totals themselves (a required master
//                    missing, its write failing otherwise) asks whether to save
//                    without them; a locked or busy file has already rolled the
//                    whole save back and goes on to the caller. After a
//                    successful save the old values are the saved record's and
//                    its messages are stored.
//   cancel           the messages of an edited record are stored again; those of
//                    an abandoned new record deleted
//   delete           the code lists' question; the record's messages go; its
//                    amounts leave their masters, computed from the row read
//                    again inside the delete's transaction
//
// Every box goes through TdmAbs::AskOutsideTransaction, keyed by table, step and
// text, so none is shown while a transaction is open and none twice when a save
// runs again after a deferred question.
//
// The rules live in the event slots (never in overrides of the table's steps):
// batch mode detaches them, and a cumulation writes its master through a
// relative update that runs none of the master's rules. A binding must be made
// while its table is closed: each running total gets a hidden calculated field
// that carries the record's contribution to Kumuluj.

#include "ledger/rules/TableRules.h"

#include <memory>

namespace orbela::data {
class TdmAbs;
}

namespace orbela::lib {
class TFTable;
}

namespace orbela::ledger {

class TRulesBinding {
public:
    TRulesBinding(data::TdmAbs& module, lib::TFTable& table, TTableRules rules);
    // Clears the slots it assigned.
    ~TRulesBinding();
    TRulesBinding(const TRulesBinding&) = delete;
    TRulesBinding& operator=(const TRulesBinding&) = delete;

    lib::TFTable& Table() const { return table_; }
    const TTableRules& Rules() const { return rules_; }
    QString Caption() const;

    // Sets the table's post-error handler of the rules (the next number on a
    // duplicate key); a module whose general post-error hook runs after the
    // binding calls it again.
    void HookPostError();

    // --- the pattern's operations (the tables' own member names call these) ---------------
    // Add the lines of the checks of one kind for the field (all checks of the
    // record, its required fields included, for none); true when any was added.
    bool CheckErrs(data::TMsgList& errors, db::TField* field);
    bool CheckWarns(data::TMsgList& warnings, db::TField* field);
    bool CheckTips(data::TMsgList& tips, db::TField* field);
    // All three, each always.
    bool Msgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    // Clears the global lists and runs Msgs into them (busy cursor and the
    // message table's controls held where the rules say so).
    bool CalcMsgs(db::TField* field);
    // Moves the record's amounts into its masters' totals (remove: out of them,
    // as a delete does), with the firm values read now.
    void Aditivni(bool remove);
    // The suggested value of a field; a field without a rule keeps its value.
    void DefaultValue(db::TField& field, QVariant& value);
    // The record as stored when its edit began (empty for a new record): what
    // the user changed since. The running totals never move by a difference
    // from it: they take the record as stored inside the save's transaction.
    const TRecordValues& OldValues() const { return old_; }

    // The firm values as stored now.
    static TFirmValues ReadFirm();
    // The binding of a table, or nullptr.
    static TRulesBinding* Of(const db::TDataSet& dataSet);

    // A running total as the details declare it: one detail table's cumulation.
    struct TFeed {
        TRulesBinding* Detail = nullptr;
        const TCumulation* Cumulation = nullptr;
    };
    // Every declared cumulation into the master table.
    static std::vector<TFeed> FeedsInto(const lib::TFTable& master);
    // The sum, in whole units of the cumulation's places (hundredths for
    // money), of the contributions of the detail rows
    // that carry the master key now (what a new master and a rebuild store).
    static qint64 SumOfDetails(const TFeed& feed, const QVariantList& masterKey, const TFirmValues& firm);
    // The same for the master record with these values (its key among them), as
    // the details' amounts depend on them: a master being saved.
    static qint64 SumOfDetails(const TFeed& feed, const TRecordValues& master, const TFirmValues& firm);

private:
    struct TContext;
    void Bind();
    void Unbind();
    bool RunChecks(TMsgKind kind, data::TMsgList& list, db::TField* field, const TFirmValues& firm);
    bool CalcMsgs(db::TField* field, const TFirmValues& firm);
    void BeforeInsertOrEdit();
    void NewRecord(db::TDataSet& dataSet);
    void AfterEdit();
    bool WrittenByRules() const;
    void Validate(db::TField& field);
    void KeyChanged(db::TField& field);
    void BeforePost();
    void PostRules();
    void AfterPost();
    void AfterCancel();
    void BeforeDelete();
    bool ShowDiscrepancies(const QString& step);
    void StoreMsgs();
    bool SetItemSums(const TFirmValues& firm);
    void WriteItemSums();
    void SetNewMasterTotals(const TFirmValues& firm);
    void RunCumulations(bool remove, const TFirmValues& firm);
    void SaveWithoutTotals();
    QString Key(const QString& step, const QString& text) const;
    QVariant KeyValue() const;

    data::TdmAbs& module_;
    lib::TFTable& table_;
    TTableRules rules_;
    TRecordValues old_;
    QVariant guardKey_;
    bool restoringKey_ = false;
    std::vector<db::TField*> contributionFields_; // one hidden calculated field per cumulation
};

} // namespace orbela::ledger
