#include "ledger/rules/DocumentItems.h"

#include "data/modules/DataModule.h"
#include "data/system/TdmLsys.h"
#include "data/global/Modules.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "platform/db/Session.h"

#include <optional>

namespace orbela::ledger {

namespace {

// The values put back into the header's fields (those named, or all).
void PutBackTyped(lib::TFTable& h, const TRecordValues& values, const std::optional<QStringList>& only = {})
{
    lib::TStoreEvents quiet(h);
    quiet.Detach(lib::seOnValidate | lib::seOnChange);
    for (int i = 0; i < h.FieldCount(); ++i) {
        db::TField& f = h.Fields(i);
        if (only && !only->contains(f.FieldName(), Qt::CaseInsensitive))
            continue;
        if (!f.Calculated() && values.Has(f.FieldName()) && f.Value() != values.Value(f.FieldName()))
            f.SetValue(values.Value(f.FieldName()));
    }
}

// The fields of a header in edit whose values the user changed since its
// edit began.
QStringList Typed(const lib::TFTable& h, const TRecordValues& values)
{
    QStringList typed;
    const TRulesBinding* b = TRulesBinding::Of(h);
    if (h.State() != db::TDataSetState::dsEdit || !b || b->OldValues().IsEmpty())
        return typed;
    for (int i = 0; i < h.FieldCount(); ++i) {
        const QString name = h.Fields(i).FieldName();
        if (!h.Fields(i).Calculated() && values.Has(name) && b->OldValues().Has(name)
            && values.Value(name) != b->OldValues().Value(name))
            typed << name;
    }
    return typed;
}

} // namespace

void THeaderCopy::Save(lib::TFTable& h, const QStringList& keyFields, const QVariantList& key, const QString& notFound,
                       const std::function<void(db::TDataSet&)>& set)
{
    if (!h.Active())
        return;
    // No document shown (none stored in its range yet): its save inserts it.
    const bool none = h.IsEmpty() && h.State() == db::TDataSetState::dsBrowse;
    if (!none && TRecordValues::Current(h).Values(keyFields) != key
        && !h.Locate(keyFields.join(QLatin1Char(';')), QVariant(key)))
        throw db::EDatabaseError(notFound);
    pending_ = true;
    saved_ = false;
    state_ = h.State();
    values_ = TRecordValues::Current(h);
    typed_ = Typed(h, values_);
    try {
        if (h.State() == db::TDataSetState::dsBrowse)
            h.Edit();
        {
            lib::TStoreEvents quiet(h);
            quiet.Detach(lib::seOnValidate | lib::seOnChange);
            set(h);
        }
        h.Post();
    } catch (...) {
        RestoreAfterFailedSave(h);
        throw;
    }
}

// After the document's own save failed inside the item's save: the failed
// save left it in edit, with the sums set into it.
void THeaderCopy::RestoreAfterFailedSave(lib::TFTable& h)
{
    if (!pending_)
        return;
    if (h.State() == db::TDataSetState::dsBrowse && state_ == db::TDataSetState::dsEdit) {
        // Its save went through and what came after failed (its messages'
        // store on a locked file): with the whole save rolled back already
        // it is read again now, else after the rollback.
        if (!h.Database()->Session().InTransaction())
            RestoreAfterRollback(h);
        return;
    }
    pending_ = false;
    if (state_ == db::TDataSetState::dsEdit)
        PutBackTyped(h, values_);
    else if (h.State() == db::TDataSetState::dsEdit)
        h.Cancel();
}

void THeaderCopy::RestoreAfterRollback(lib::TFTable& h)
{
    if (!pending_)
        return;
    pending_ = false;
    const bool saved = saved_;
    saved_ = false;
    if (!saved && (h.State() == db::TDataSetState::dsEdit || h.State() == db::TDataSetState::dsInsert))
        return; // its save did not run
    if (h.State() == db::TDataSetState::dsEdit)
        h.Cancel();
    h.Refresh();
    if (state_ == db::TDataSetState::dsEdit) {
        // Read again as stored now: what another station saved since shows
        // (the sums its items gave), and what the user typed goes back on it.
        h.Edit();
        PutBackTyped(h, values_, typed_);
    }
}

void THeaderCopy::Settle()
{
    pending_ = saved_ = false;
    values_ = TRecordValues();
    typed_.clear();
}

void EditDocument(lib::TFTable& h)
{
    // On an empty table the edit begins an insert: the first item of an
    // agenda without documents is keyed under the new document's designation
    // from its start, and its save saves that document with it.
    if (h.Active() && h.State() == db::TDataSetState::dsBrowse)
        h.Edit();
}

void EndDocumentEditOfCancelledItem(lib::TFTable& h)
{
    if (h.Active() && h.State() == db::TDataSetState::dsEdit && !h.Modified())
        h.Cancel();
}

namespace {

// Saves the document with the item in flight; the document's key is the one
// it shows while in edit (a new designation typed that its items do not
// carry yet), else the item's.
void SaveDocument(TDocumentOfItems& doc, lib::TFTable& h, const QStringList& keyFields, const QVariantList& key,
                  TItemInFlight inFlight, const QString& notFound)
{
    if (!h.Active())
        return;
    const QVariantList docKey = h.State() == db::TDataSetState::dsEdit ? TRecordValues::Current(h).Values(keyFields) : key;
    doc.InFlight = std::move(inFlight);
    try {
        // The sums are set in the document's own save (its ItemSums).
        doc.Copy.Save(h, keyFields, docKey, notFound, [](db::TDataSet&) {});
    } catch (...) {
        doc.InFlight = {};
        throw;
    }
    doc.InFlight = {};
}

} // namespace

void SaveDocumentWithItem(TDocumentOfItems& doc, lib::TFTable& h, db::TDataSet& ds, const QStringList& keyFields,
                          const QString& notFound)
{
    auto& table = dynamic_cast<db::TTable&>(ds);
    db::TDatabase& database = *table.Database();
    database.StartTransaction();
    try {
        const bool inserting = ds.State() == db::TDataSetState::dsInsert;
        const TRecordValues now = TRecordValues::Current(ds);
        SaveDocument(doc, h, keyFields, now.Values(keyFields), {true, inserting ? 0 : table.CurrentRid(), now},
                     notFound);
        lib::TStoreEvents quiet(ds);
        quiet.Detach(lib::seOnValidate | lib::seOnChange);
        if (h.Active() && TRecordValues::Current(h).Values(keyFields) != now.Values(keyFields))
            for (const QString& f : keyFields)
                ds.FieldByName(f).SetValue(h.FieldByName(f).Value());
        // "Klic" comes from this station's own counter, set above the stored
        // keys only when the station connected.
        const QStringList itemKey = keyFields + QStringList{QStringLiteral("Klic")};
        if (inserting && data::dmLsys && ReadByKey(table, itemKey, TRecordValues::Current(ds).Values(itemKey)))
            ds.FieldByName(QStringLiteral("Klic")).SetValue(data::dmLsys->NextKeyAbove(table));
        database.Commit();
    } catch (...) {
        database.Rollback();
        throw;
    }
}

void SaveDocumentWithoutItem(TDocumentOfItems& doc, lib::TFTable& h, db::TDataSet& ds, const QStringList& keyFields,
                             const QString& notFound)
{
    if (doc.Deleting)
        return;
    auto& table = dynamic_cast<db::TTable&>(ds);
    db::TDatabase& database = *table.Database();
    database.StartTransaction();
    try {
        if (const auto stored = ReadByRid(table, table.CurrentRid()))
            SaveDocument(doc, h, keyFields, stored->Values(keyFields), {true, table.CurrentRid(), {}}, notFound);
        database.Commit();
    } catch (...) {
        database.Rollback();
        throw;
    }
}

void ForEachItemInFlight(db::TTable& items, const QStringList& keyFields, const QVariantList& key,
                         const TItemInFlight& inFlight, const std::function<void(const TRecordValues&)>& row)
{
    const bool replaces = inFlight.Active && inFlight.SkipRid != 0;
    ForEachRow(items, keyFields, key, [&](const TRecordValues& stored) {
        if (replaces && stored.Rid() == inFlight.SkipRid) {
            if (!inFlight.Item.IsEmpty())
                row(inFlight.Item);
            return;
        }
        row(stored);
    });
    if (inFlight.Active && inFlight.SkipRid == 0 && !inFlight.Item.IsEmpty())
        row(inFlight.Item);
}

void DeleteDetails(data::TdmAbs& module, lib::TFTable& detail, const QStringList& keyFields, const QVariantList& key,
                   const QString& caption, const QString& text, const QString& askKey)
{
    if (!detail.Active())
        detail.Open();
    const TConfirmFlags saved = DisableConfirm(detail);
    try {
        qint64 last = -1;
        // Each round reads from the start: a run again after a rollback (a
        // question asked on the way) finds the rows the rollback brought
        // back, which the cursor its first run emptied does not show.
        for (detail.First(); !detail.IsEmpty(); detail.First()) {
            // A row that stays after its delete would loop for ever.
            if (detail.CurrentRid() == last)
                throw db::EDatabaseError(text);
            last = detail.CurrentRid();
            detail.Delete();
        }
        bool left = false;
        ForEachRow(detail, keyFields, key, [&left](const TRecordValues&) { left = true; });
        if (left)
            throw db::EDatabaseError(text);
    } catch (const db::EDeferredQuestion&) {
        RestoreConfirm(detail, saved);
        throw;
    } catch (...) {
        RestoreConfirm(detail, saved);
        module.AskOutsideTransaction(askKey, [caption, text] {
            sys::ErrorBox(caption, text);
            return false;
        });
        throw db::EAbort();
    }
    RestoreConfirm(detail, saved);
}

} // namespace orbela::ledger
