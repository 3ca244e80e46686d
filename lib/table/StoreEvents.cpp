/*
 * Takes event handlers off a dataset and its fields for a while and puts them back later. Field
 * handlers are held in one optional list per kind, filled by Detach and emptied by Attach; dataset
 * handlers go into fixed slots guarded by one flag, through DetachTable and AttachTable. A second
 * detach of the same kind before its attach is refused, as it would save the emptied slots over
 * the real handlers. Release checks that nothing is still held, while the destructor puts back
 * what is.
 */
#include "lib/table/StoreEvents.h"

#include "lib/table/FTable.h"

namespace orbela::lib {

// The position is the handler's index in the slot functions and masks below: 0 to 17 notify, 18 to
// 20 error, 21 the record filter. Reordering the names means reordering the switches too.
const std::array<const char*, TStoreEvents::kHandlerCount> TStoreEvents::kHandlerNames = {
    "BeforeOpen",   "AfterOpen",   "BeforeClose",  "AfterClose",   "BeforeInsert",  "AfterInsert",
    "BeforeEdit",   "AfterEdit",   "BeforePost",   "AfterPost",    "BeforeCancel",  "AfterCancel",
    "BeforeDelete", "AfterDelete", "BeforeScroll", "AfterScroll",  "OnNewRecord",   "OnCalcFields",
    "OnEditError",  "OnPostError", "OnDeleteError", "OnFilterRecord"};

namespace {

// The slot of a notify handler (index 0..17).
db::TDataSetNotifyEvent& NotifySlot(db::TDataSet& d, int i)
{
    switch (i) {
    case 0: return d.BeforeOpen;
    case 1: return d.AfterOpen;
    case 2: return d.BeforeClose;
    case 3: return d.AfterClose;
    case 4: return d.BeforeInsert;
    case 5: return d.AfterInsert;
    case 6: return d.BeforeEdit;
    case 7: return d.AfterEdit;
    case 8: return d.BeforePost;
    case 9: return d.AfterPost;
    case 10: return d.BeforeCancel;
    case 11: return d.AfterCancel;
    case 12: return d.BeforeDelete;
    case 13: return d.AfterDelete;
    case 14: return d.BeforeScroll;
    case 15: return d.AfterScroll;
    case 16: return d.OnNewRecord;
    default: return d.OnCalcFields;
    }
}

// Takes the same overall index as the names, so 18 to 20; the default branch answers for 20.
db::TDataSetErrorEvent& ErrorSlot(db::TDataSet& d, int i)
{
    switch (i) {
    case 18: return d.OnEditError;
    case 19: return d.OnPostError;
    default: return d.OnDeleteError;
    }
}

template <class TEvent, class TGet>
void SaveKind(db::TDataSet& d, std::optional<std::vector<TEvent>>& list, const char* name, TGet get)
{
    // An engaged list means detached even when it is empty, as for a dataset without fields.
    if (list)
        TableAssert(QStringLiteral("%1 neni nil, duplicitni volani Detach").arg(QLatin1String(name)));
    std::vector<TEvent> saved;
    saved.reserve(size_t(d.FieldCount()));
    for (int i = 0; i < d.FieldCount(); ++i) {
        TEvent& e = get(d.Fields(i));
        saved.push_back(std::move(e));
        // Moving from a handler need not leave it empty, so the slot is cleared explicitly.
        e = nullptr;
    }
    list = std::move(saved);
}

template <class TEvent, class TGet>
void RestoreKind(db::TDataSet& d, std::optional<std::vector<TEvent>>& list, TGet get)
{
    if (!list)
        return;
    // The fields may have been built anew meanwhile (a reopen): the handlers go
    // to the fields of the same position.
    const int n = std::min(d.FieldCount(), int(list->size()));
    // With 5 saved handlers and 3 fields now, positions 0 to 2 are written; with more fields than
    // handlers, the extra fields keep what they have.
    for (int i = 0; i < n; ++i)
        get(d.Fields(i)) = std::move((*list)[size_t(i)]);
    // Disengaging the list allows the next Detach and turns a repeated Attach into a no-op.
    list.reset();
}

} // namespace

TStoreEvents::TStoreEvents(db::TDataSet& dataSet) : dataSet_(dataSet) {}

// Writes into the dataset, which must therefore still exist here. AttachTable raises when nothing
// is detached, hence the test of the flag; an exception must not leave a destructor.
TStoreEvents::~TStoreEvents()
{
    // Never lose a handler: whatever is still detached goes back.
    try {
        if (FieldsDetached())
            Attach();
        if (tableDetached_)
            AttachTable();
    } catch (...) {
    }
}

bool TStoreEvents::FieldsDetached() const
{
    return onGetTextList_ || onValidateList_ || onSetTextList_ || onChangeList_;
}

// Different kinds may be detached by separate calls; only a kind already held is refused.
void TStoreEvents::Detach(int mask)
{
    const bool all = mask & seAllFieldHandlers;
    // Check every selected kind first, so a refused call changes nothing.
    if ((all || (mask & seOnGetText)) && onGetTextList_)
        TableAssert(QStringLiteral("FOnGetTextList neni nil, duplicitni volani Detach"));
    if ((all || (mask & seOnValidate)) && onValidateList_)
        TableAssert(QStringLiteral("FOnValidateList neni nil, duplicitni volani Detach"));
    if ((all || (mask & seOnSetText)) && onSetTextList_)
        TableAssert(QStringLiteral("FOnSetTextList neni nil, duplicitni volani Detach"));
    if ((all || (mask & seOnChange)) && onChangeList_)
        TableAssert(QStringLiteral("FOnChangeList neni nil, duplicitni volani Detach"));
    if (all || (mask & seOnGetText))
        SaveKind(dataSet_, onGetTextList_, "FOnGetTextList", [](db::TField& f) -> auto& { return f.OnGetText; });
    if (all || (mask & seOnValidate))
        SaveKind(dataSet_, onValidateList_, "FOnValidateList", [](db::TField& f) -> auto& { return f.OnValidate; });
    if (all || (mask & seOnSetText))
        SaveKind(dataSet_, onSetTextList_, "FOnSetTextList", [](db::TField& f) -> auto& { return f.OnSetText; });
    if (all || (mask & seOnChange))
        SaveKind(dataSet_, onChangeList_, "FOnChangeList", [](db::TField& f) -> auto& { return f.OnChange; });
}

void TStoreEvents::Attach()
{
    RestoreKind(dataSet_, onGetTextList_, [](db::TField& f) -> auto& { return f.OnGetText; });
    RestoreKind(dataSet_, onValidateList_, [](db::TField& f) -> auto& { return f.OnValidate; });
    RestoreKind(dataSet_, onSetTextList_, [](db::TField& f) -> auto& { return f.OnSetText; });
    RestoreKind(dataSet_, onChangeList_, [](db::TField& f) -> auto& { return f.OnChange; });
}

void TStoreEvents::DetachTable(int mask)
{
    if (tableDetached_)
        TableAssert(QStringLiteral("Duplicitni volani DetachTable"));
    const bool all = mask & seAllDataSetHandlers;
    auto selected = [&](int i) { return all || (mask & seDataSetHandler(i)); };
    for (int i = 0; i < 18; ++i) {
        // Copied, not moved: an unselected handler has to go on working in the dataset. Every slot
        // is saved, selected or not, because AttachTable writes all of them back.
        savedNotify_[size_t(i)] = NotifySlot(dataSet_, i);
        if (selected(i))
            NotifySlot(dataSet_, i) = nullptr;
    }
    for (int i = 18; i < 21; ++i) {
        // Error handlers 18 to 20 land in saved slots 0 to 2.
        savedError_[size_t(i - 18)] = ErrorSlot(dataSet_, i);
        if (selected(i))
            ErrorSlot(dataSet_, i) = nullptr;
    }
    savedFilter_ = dataSet_.OnFilterRecord();
    // Set before the filter setter runs, so that if the setter raised, AttachTable could still
    // restore everything saved so far.
    tableDetached_ = true;
    if (selected(21))
        dataSet_.SetOnFilterRecord(nullptr);
}

// Unlike Attach, raises when nothing is detached. A handler assigned to a slot in the meantime is
// replaced by the saved one.
void TStoreEvents::AttachTable()
{
    if (!tableDetached_)
        TableAssert(QStringLiteral("Chybi volani DetachTable"));
    for (int i = 0; i < 18; ++i)
        NotifySlot(dataSet_, i) = std::move(savedNotify_[size_t(i)]);
    for (int i = 18; i < 21; ++i)
        ErrorSlot(dataSet_, i) = std::move(savedError_[size_t(i - 18)]);
    tableDetached_ = false;
    dataSet_.SetOnFilterRecord(std::move(savedFilter_));
    savedFilter_ = nullptr;
}

// Fields go first, so a refusal by DetachTable leaves the field handlers detached until Attach.
void TStoreEvents::DetachAll()
{
    Detach(seAllFieldHandlers);
    DetachTable(seAllDataSetHandlers);
}

void TStoreEvents::AttachAll()
{
    Attach();
    AttachTable();
}

// Restores nothing; it raises at the first kind found still detached.
void TStoreEvents::Release() const
{
    if (onGetTextList_)
        TableAssert(QStringLiteral("FOnGetTextList neni nil"));
    if (onValidateList_)
        TableAssert(QStringLiteral("FOnValidateList neni nil"));
    if (onSetTextList_)
        TableAssert(QStringLiteral("FOnSetTextList neni nil"));
    if (onChangeList_)
        TableAssert(QStringLiteral("FOnChangeList neni nil"));
    if (tableDetached_)
        TableAssert(QStringLiteral("Chybi volani AttachTable"));
}

} // namespace orbela::lib
