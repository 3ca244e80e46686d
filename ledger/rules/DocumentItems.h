#pragma once
// What the rules of a document with items share (bank statements, payment
// orders, a partner's details).
//
// A document's sums are what its stored items give, and an item's save or
// delete carries its document with it: inside the item's one transaction the
// document's sums are recomputed from the stored items and the document is
// saved through its own rules. When the item's save fails or waits for a
// question, everything rolls back and the document must show what it showed
// before, usually an edit with what the user had typed into it: THeaderCopy
// keeps that state and puts it back.

#include "ledger/rules/TableRules.h"

#include "platform/db/Table.h"

#include <QStringList>
#include <QVariantList>
#include <functional>

namespace orbela::data {
class TdmAbs;
}

namespace orbela::lib {
class TFTable;
}

namespace orbela::ledger {

class THeaderCopy {
public:
    // Saves the document (header) inside the running item's transaction: the
    // document with the key made current (its items are its detail, so it
    // normally is; `notFound` is the error when it is not there), its state
    // and values kept, put in edit when browsing, `set` writes the sums into
    // it (its fields' validation and change reactions detached) and it is
    // posted through its rules. A failure puts it back at once where it can,
    // else after the rollback (RestoreAfterRollback), and goes on.
    void Save(lib::TFTable& header, const QStringList& keyFields, const QVariantList& key, const QString& notFound,
              const std::function<void(db::TDataSet& header)>& set);
    // After the item's whole save or delete was rolled back (its own write
    // failed, or it runs again after a question): a document whose save went
    // through is read again, and one that was in edit is put in edit again
    // as stored now, with the values the user had typed (the values the
    // failed save started from may be older than another station's save). Nothing when no save is pending.
    void RestoreAfterRollback(lib::TFTable& header);
    // The document's save went through and it was put in edit again after it
    // (a new designation still waiting for its own save): a rollback of the
    // item's save cancels that edit, reads it again and puts it back.
    void Reopened() { saved_ = true; }
    // The item's save or delete has ended: nothing of it is put back by a
    // later one.
    void Settle();

private:
    void RestoreAfterFailedSave(lib::TFTable& header);

    bool pending_ = false;
    bool saved_ = false;
    db::TDataSetState state_ = db::TDataSetState::dsBrowse;
    TRecordValues values_;
    QStringList typed_; // the fields the user changed in the header's edit
};

// The item whose save or delete is saving its document now: the document's
// save sums the stored items without the item's stored row and with the item
// as saved (none for a delete).
struct TItemInFlight {
    bool Active = false;
    qint64 SkipRid = 0;
    TRecordValues Item; // empty for a delete
};

// What an item table's rules keep of its document while an item's save or
// delete carries it.
struct TDocumentOfItems {
    THeaderCopy Copy;
    TItemInFlight InFlight;
    // The document's own delete is taking its items: they leave it alone.
    bool Deleting = false;
};

// A browsing document is put in edit when one of its items starts to change
// (with no document yet, a new one is inserted): the item's save saves it.
void EditDocument(lib::TFTable& header);
// An item's cancel never saves its document: the edit its start began goes
// with it while nothing of the document was changed; a document the user
// typed into stays in edit for the window's save or close to end.
void EndDocumentEditOfCancelledItem(lib::TFTable& header);

// An item's last writes before its own row, inside its save: in a nested
// transaction the document (the item's master, its key fields named alike in
// both tables) is saved through its rules with the item in flight, the item
// takes the document's key as saved, and a new item whose "Klic" another
// station has used on this document since takes a free one (the document's
// write holds the file's write lock then, so the key found free stays free).
void SaveDocumentWithItem(TDocumentOfItems& doc, lib::TFTable& header, db::TDataSet& item, const QStringList& keyFields,
                          const QString& notFound);
// The same inside an item's delete, before the item's own row goes; nothing
// while the document's own delete takes its items.
void SaveDocumentWithoutItem(TDocumentOfItems& doc, lib::TFTable& header, db::TDataSet& item,
                             const QStringList& keyFields, const QString& notFound);
// The document's stored items with the one in flight in its place, in
// bookmark order: an edited item where it stands, a new one last, a deleted
// one left out.
void ForEachItemInFlight(db::TTable& items, const QStringList& keyFields, const QVariantList& key,
                         const TItemInFlight& inFlight, const std::function<void(const TRecordValues&)>& row);

// Deletes every row of a detail table linked to the master record being
// deleted, each through its own rules, inside the master's delete; the rows
// stored with the master's key (the detail's fields `keyFields` holding
// `key`) must all be gone then, also those the detail's cursor does not show
// (a filter). When one cannot be deleted (a locked row, a refusal), the
// master's delete fails whole (the rows deleted so far come back with the
// rollback), and the error box with the text comes after the rollback (asked
// under `askKey`); the delete then ends silently.
void DeleteDetails(data::TdmAbs& module, lib::TFTable& detail, const QStringList& keyFields, const QVariantList& key,
                   const QString& caption, const QString& text, const QString& askKey);

} // namespace orbela::ledger
