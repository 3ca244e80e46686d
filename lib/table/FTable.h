#pragma once
// TFTable: the table of every data module and of every window that holds a table
// of its own. A TTable with the program's standing rules for work on records:
//
//   - a confirmation question before a save ("Uložit záznam?") or a delete
//     ("Smazat záznam?"), caption "<application title> - <DisplayLabel>";
//   - bans on inserting or deleting (ExMode); a refusal is the silent abort;
//   - InitNullValues: empty numeric, text and Boolean fields are filled (0, "",
//     false) before the ordinary BeforePost handler;
//   - continuous append mode (AppendMode, F2 of the data controls);
//   - a number field kept at fixed decimals (TField::Decimals, an amount of
//     money at hundredths) takes a value set into it rounded (lib::RoundEx,
//     halves away from zero), so that what is stored is what every sum adds;
//   - a second row of "system" events run after the ordinary handlers
//     (OnSysBeforeEdit, OnSysBeforeDelete, OnSysBeforePost, OnSysNewRecord),
//     bound by the data-module base to the period guard and the audit stamp;
//   - the marked records (MarkedRows), exclusive opening with a retry question
//     and a batch mode with every handler detached.
//
// Handlers. The table's standing rules run in its overrides of the dataset's
// steps (DoBeforePost …); the dataset's event slots hold only the program's
// handlers, whether assigned through TFTable or a TDataSet reference.
//
// Order of the steps (the dataset's events around them are those of TDataSet):
//   Edit    rights gate; EditBookmark := current; BeforeEdit; OnSysBeforeEdit
//   Insert  emNoInsert: silent abort (NoInsertText: that error); rights gate;
//           BeforeInsert … OnNewRecord; OnSysNewRecord
//   Post    rights gate; question (ConfirmUsrPost); InitNullValues; BeforePost; OnSysBeforePost;
//           the write (inside the post's savepoint: a failed write rolls the record
//           back); LastBookmark; AfterPost; in append mode Append and silent abort
//           (the record just saved stays saved)
//   Cancel  LastBookmark; AfterCancel; append mode off unless Tag is 100
//   Delete  emNoDelete: silent abort (NoDeleteText: that error); rights gate;
//           question (ConfirmUsrDelete); BeforeDelete; OnSysBeforeDelete
//   Scroll  EditBookmark := empty; LastBookmark := current; AfterScroll
//   Open    LastBookmark := current; AfterOpen
// Questions are asked through TSession::Ask, so none waits while a transaction
// is open, and one answered inside a save or delete is not asked again when the
// operation re-runs after a deferred question.
//
// What was set on the data fields (labels, formats, read-only marks, handlers)
// stays when the table is closed and opened again (the dataset keeps its fields).
//
// Internal consistency errors (misuse by program code) are lib::EInternalError
// whose message ends with " (FDBTable)"; they change no state.

#include "lib/utils/Colors.h"
#include "platform/db/Table.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

namespace orbela::lib {

class TFTable;
class TMarkedRows;
class TStoreEvents;

enum TTableExtendedModes : unsigned { emNoDelete = 1, emNoInsert = 2 };
using TTableExtendedMode = unsigned; // a set of TTableExtendedModes

// The gate of the logged-in user's rights over the data: it answers why the
// change of the table is refused (empty: allowed), and the table raises that
// text as a database error before anything else of the change runs. It stands
// apart from any window, so no window's settings can lift it. The program's
// own work on the table passes: a batch, and a TOwnWrite. Unassigned: every
// change passes.
using TTableRightsGate = std::function<QString(const TFTable& table, db::TDataChange change)>;
TTableRightsGate& TableRightsGate();

using TIsInDTIntervalEvent = std::function<void(TFTable& sender, bool& isIn)>;
using TOnAskCanDuplicateEvent = std::function<void(TFTable& sender, db::TField& field, bool& canDuplicate)>;

// The text of an internal consistency error of the table unit.
QString TableAssertText(const QString& text);
// Raises it (lib::EInternalError).
[[noreturn]] void TableAssert(const QString& text);

class TFTable : public db::TTable {
public:
    explicit TFTable(db::TSession& session);
    // An open batch at destruction is an internal error reported on stderr; the
    // batch is closed first so no handler is lost.
    ~TFTable() override;

    // --- published properties ---------------------------------------------------------
    QString DisplayLabel;           // the table's name for the user (confirmation captions)
    bool InitNullValues = true;
    TIsInDTIntervalEvent OnIsInDTInterval;
    TOnAskCanDuplicateEvent OnAskCanDuplicate;
    db::TDataSetNotifyEvent OnSysNewRecord, OnSysBeforePost, OnSysBeforeEdit, OnSysBeforeDelete;
    TTableExtendedMode ExMode = 0;
    // Why the user may not insert, edit or delete (the missing right): the
    // refusal by emNoInsert or emNoDelete says it as a database error instead
    // of the silent abort, and so does a refused change of the read-only
    // table (ReadOnlyText: the insert's or delete's own text, else the edit's).
    QString NoInsertText, NoEditText, NoDeleteText;
    QString ReadOnlyText(db::TDataChange change) const override;
    bool FlushAfterPost() const { return flushAfterPost_; }
    void SetFlushAfterPost(bool value);
    TColor MarkColor() const;
    void SetMarkColor(TColor color);
    bool ConfirmUsrDelete = true;
    bool ConfirmUsrPost = true;

    // --- public state -------------------------------------------------------------------
    bool AppendMode() const { return appendMode_; }
    // The F2 toggle: see the table unit's rules (posts or cancels an open record
    // when switching off; appends a new record when switching on). Setting the
    // value it has is an internal error.
    void SetAppendMode(bool value);
    TMarkedRows& MarkedRows() const { return *markedRows_; }
    // The record whose edit began last; empty after every scroll (so after an insert).
    const db::TBookmark& EditBookmark() const { return editBookmark_; }
    // The current record after open, save, cancel and scroll; empty on a new record.
    const db::TBookmark& LastBookmark() const { return lastBookmark_; }

    // --- operations ----------------------------------------------------------------------
    // Opens the table for exclusive use. A database error becomes the question
    // "<message>\nZkusit znovu ?" (OK, Cancel); Cancel puts back the former open
    // and exclusive state. Returns whether the table is open afterwards.
    bool OpenExclusive();
    // Starts batch mode: no confirmation, no calculated fields, no flush, every
    // handler of the table and its fields detached, controls disabled; with
    // exclusive also opened exclusively. Returns false and never raises: every
    // change is put back and the reason is kept in LastBatchError(). A batch
    // already open is an internal error (raised).
    bool OpenForBatch(bool exclusive);
    // Ends batch mode and restores the saved state. Without a batch: internal error.
    void CloseForBatch();
    bool InBatch() const { return storeEvents_ != nullptr; }

    // A write the program makes on its own account, not the user's (the
    // logon's and logoff's record in the station log): while one stands, the
    // rights gate lets the table's changes pass, as it lets a batch's, with
    // every handler of the table still in place. Scoped; nests.
    class TOwnWrite {
    public:
        explicit TOwnWrite(TFTable& table) : table_(table) { ++table_.ownWrites_; }
        ~TOwnWrite() { --table_.ownWrites_; }
        TOwnWrite(const TOwnWrite&) = delete;
        TOwnWrite& operator=(const TOwnWrite&) = delete;

    private:
        TFTable& table_;
    };

    // The table's write guard, which the user's rights set (ExMode, the
    // read-only table, the rights gate): whether its rows may take the change,
    // and why not (the missing right; empty for a ban without a text). Every
    // road that writes the table's rows asks it: its own insert, edit and
    // delete, and the writes past the dataset (the text import, a batch move,
    // the commands that append to it).
    bool MayChange(db::TDataChange change, QString* refusal = nullptr) const;
    // Raises the guard's refusal: a database error with its text, the silent
    // abort without one.
    void CheckChange(db::TDataChange change) const;
    // Why the last OpenForBatch returned false (empty after a success).
    const QString& LastBatchError() const { return lastBatchError_; }

    // The number of marked records, or the record count when none is marked.
    int MarkedOrAllCount();
    // The first marked record, or the first record when none is marked.
    void FirstMarkedOrAll();
    // The next marked record after the current one, or the next record.
    void NextMarkedOrAll();

    // True unless OnIsInDTInterval says the current record is outside the period.
    bool IsInDTInterval();

protected:
    // The table's standing rules around the dataset's events.
    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoBeforePost() override;
    void DoBeforeDelete() override;
    void DoAfterPost() override;
    void DoAfterCancel() override;
    void DoAfterScroll() override;
    void DoAfterOpen() override;
    void DoOnNewRecord() override;
    // A number field kept at fixed decimals (an amount of money) is rounded
    // with the program's routine (halves away from zero) when it is set.
    double DoRoundValue(const db::TField& field, double value) const override;

private:
    bool Ask(const QString& key, const QString& text);
    // Raises the rights gate's refusal of the change.
    void CheckRightsGate(db::TDataChange change) const;
    // The gate's refusal of the change (empty: it passes, the program's own
    // work always does).
    QString RightsGateRefusal(db::TDataChange change) const;
    void InitNulls();
    void Flush();

    std::unique_ptr<TMarkedRows> markedRows_;
    std::unique_ptr<TStoreEvents> storeEvents_;
    bool flushAfterPost_ = true;
    bool appendMode_ = false;
    int ownWrites_ = 0; // TOwnWrite scopes standing
    db::TBookmark editBookmark_;
    db::TBookmark lastBookmark_;
    // state saved by OpenForBatch
    bool batchActive_ = false, batchExclusive_ = false, batchConfirmPost_ = false;
    bool batchAutoCalc_ = false, batchFlush_ = false;
    QString lastBatchError_;
};

// Asks the write guard of each table for the change before a command that
// writes their rows begins (before it asks for a file or anything else): a
// refusal is told in the error box under the caption (a ban without a text
// is silent) and the answer is false. Null tables are skipped.
bool CheckTablesChange(std::initializer_list<const TFTable*> tables, db::TDataChange change,
                       const QString& caption = QString());

} // namespace orbela::lib
