#include "platform/db/DataSet.h"

#include "platform/db/FieldAlignment.h"
#include "platform/db/Session.h"
#include "platform/text/PlainNames.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sqlite3.h>

namespace orbela::db {

namespace {

// A field given a new type takes the new type's alignment, unless the program
// chose another one.
void AlignToType(TField& field, TFieldType type)
{
    if (field.Alignment == DefaultAlignment(field.DataType()))
        field.Alignment = DefaultAlignment(type);
}

// After a failed write has been rolled back, the dataset's error handler
// chooses: retry (true), a silent abort (EAbort), or the error itself (false).
bool RetryAfterWriteError(TDataSet& dataSet, const TDataSetErrorEvent& handler, EDatabaseError& e)
{
    TDataAction action = TDataAction::daFail;
    if (handler)
        handler(dataSet, e, action);
    if (action == TDataAction::daAbort)
        throw EAbort();
    return action == TDataAction::daRetry;
}

} // namespace

// --- packed rows ----------------------------------------------------------------------

void TPackedRows::AddBytes(quint8 type, const char* p, qsizetype n)
{
    TCell c;
    c.Type = type;
    c.Offset = qsizetype(bytes_.size());
    c.Length = n;
    if (n > 0)
        bytes_.insert(bytes_.end(), p, p + n);
    cells_.push_back(c);
}

void TPackedRows::AddValue(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: AddInt(sqlite3_value_int64(v)); break;
    case SQLITE_FLOAT: AddDouble(sqlite3_value_double(v)); break;
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        AddText(p, sqlite3_value_bytes(v));
        break;
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        AddBlob(p, sqlite3_value_bytes(v));
        break;
    }
    default: AddNull();
    }
}

QVariant TPackedRows::Value(int row, int column, qint64 rid) const
{
    const TCell& c = cells_[size_t(row) * size_t(columns_) + size_t(column)];
    if (source_)
        source_->Read |= quint64(1) << column;
    switch (c.Type) {
    case kAbsent:
        if (fetchedRid_ != rid || rid <= 0) {
            fetched_.clear();
            fetchedRid_ = 0;
            if (!source_ || !source_->Fetch || !source_->Fetch(rid, fetched_))
                return QVariant();
            fetchedRid_ = rid;
        }
        return column < fetched_.size() ? fetched_[column] : QVariant();
    case kInt: return QVariant(c.I);
    case kDouble: return QVariant(c.D);
    case kText: // empty text is an empty (not a null) string, as a statement column gives it
        return QVariant(c.Length > 0 ? QString::fromUtf8(bytes_.data() + c.Offset, c.Length) : QString::fromUtf8("", 0));
    case kBlob: // an empty blob reads as SQLite gives it: no bytes at all
        return QVariant(c.Length > 0 ? QByteArray(bytes_.data() + c.Offset, c.Length) : QByteArray());
    default: return QVariant();
    }
}

void TRow::Unpack()
{
    if (!Packed)
        return;
    const int n = Packed->Columns();
    if (Values.size() < n)
        Values.resize(n);
    for (int i = 0; i < n; ++i)
        if (IsPacked(i))
            Values[i] = Packed->Value(PackedRow, i, Rid);
    Packed.reset();
    Have = 0;
}

// ---------------------------------------------------------------------------
// TDataLink / TDataSource

TDataLink::~TDataLink()
{
    if (source_)
        source_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source_ == source)
        return;
    if (source_)
        source_->RemoveLink(this);
    source_ = source;
    if (source_)
        source_->AddLink(this);
    wasActive_ = Active();
    wasEditing_ = Editing();
    ActiveChanged();
}

TDataSet* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

bool TDataLink::Active() const
{
    return source_ && source_->Enabled() && source_->DataSet() && source_->DataSet()->Active();
}

bool TDataLink::Editing() const
{
    if (!Active())
        return false;
    auto s = source_->DataSet()->State();
    return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert;
}

TDataSource::~TDataSource()
{
    for (auto* l : std::vector<TDataLink*>(links_))
        l->source_ = nullptr;
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* ds)
{
    if (dataSet_ == ds)
        return;
    if (dataSet_)
        dataSet_->sources_.erase(std::remove(dataSet_->sources_.begin(), dataSet_->sources_.end(), this),
                                 dataSet_->sources_.end());
    dataSet_ = ds;
    if (dataSet_)
        dataSet_->sources_.push_back(this);
    lastState_ = State();
    for (auto* l : std::vector<TDataLink*>(links_)) {
        l->wasActive_ = l->Active();
        l->wasEditing_ = l->Editing();
        l->ActiveChanged();
    }
}

void TDataSource::SetEnabled(bool v)
{
    if (enabled_ == v)
        return;
    enabled_ = v;
    for (auto* l : std::vector<TDataLink*>(links_)) {
        l->wasActive_ = l->Active();
        l->ActiveChanged();
    }
}

TDataSetState TDataSource::State() const
{
    return dataSet_ && enabled_ ? dataSet_->State() : TDataSetState::dsInactive;
}

void TDataSource::RemoveLink(TDataLink* l)
{
    links_.erase(std::remove(links_.begin(), links_.end(), l), links_.end());
}

void TDataSource::Notify(TDataEvent event, TField* field, int distance)
{
    if (!enabled_)
        return;
    // A link may leave the list (or re-enter the dataset) from its notification:
    // walk a copy and skip links that went away.
    const auto links = links_;
    auto alive = [this](TDataLink* l) { return std::find(links_.begin(), links_.end(), l) != links_.end(); };
    if (event == TDataEvent::deUpdateState) {
        for (auto* l : links) {
            if (!alive(l))
                continue;
            const bool active = l->Active();
            if (active != l->wasActive_) {
                l->wasActive_ = active;
                l->ActiveChanged();
            }
            const bool editing = l->Editing();
            if (alive(l) && editing != l->wasEditing_) {
                l->wasEditing_ = editing;
                l->EditingChanged();
            }
        }
        const auto s = State();
        if (s != lastState_) {
            lastState_ = s;
            if (OnStateChange)
                OnStateChange(*this);
        }
        return;
    }
    for (auto* l : links) {
        if (!alive(l) || !l->Active())
            continue;
        switch (event) {
        case TDataEvent::deFieldChange:
        case TDataEvent::deRecordChange: l->RecordChanged(field); break;
        case TDataEvent::deDataSetChange: l->DataSetChanged(); break;
        case TDataEvent::deDataSetScroll: l->DataSetScrolled(distance); break;
        case TDataEvent::deLayoutChange: l->LayoutChanged(); break;
        case TDataEvent::deUpdateRecord: l->UpdateData(); break;
        case TDataEvent::deCheckBrowseMode: l->CheckBrowseMode(); break;
        case TDataEvent::deUpdateState: break;
        }
    }
    switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
        if (OnDataChange) OnDataChange(*this, field);
        break;
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange:
        if (OnDataChange) OnDataChange(*this, nullptr);
        break;
    case TDataEvent::deUpdateRecord:
        if (OnUpdateData) OnUpdateData(*this);
        break;
    default:
        break;
    }
}

bool TDataSource::NotifyFocus(TField& field)
{
    if (!enabled_)
        return false;
    const auto links = links_;
    for (auto* l : links) {
        if (std::find(links_.begin(), links_.end(), l) == links_.end() || !l->Active())
            continue;
        if (l->FocusControl(field))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet() = default;

TDataSet::~TDataSet()
{
    for (auto* s : std::vector<TDataSource*>(sources_))
        s->SetDataSet(nullptr);
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent handler)
{
    onFilterRecord_ = std::move(handler);
    if (Active() && filtered_)
        FilterChanged();
}

void TDataSet::SetReadOnly(bool v)
{
    // Settable while open: closing a table to change it would drop a record in
    // edit and move every control on the table. Edits begun afterwards are
    // refused (CanModify); a record already in edit keeps its changes and may
    // still be posted or cancelled.
    readOnly_ = v;
}

void TDataSet::SetFilter(const QString& text)
{
    if (text == filterText_)
        return;
    const QString old = filterText_;
    filterText_ = text;
    if (Active() && filtered_)
        ApplyFilterChange([&] { filterText_ = old; });
}

void TDataSet::SetFiltered(bool v)
{
    if (v == filtered_)
        return;
    filtered_ = v;
    if (Active())
        ApplyFilterChange([&] { filtered_ = !v; });
}

void TDataSet::SetFilterOptions(bool caseInsensitive, bool noPartialCompare)
{
    if (caseInsensitive == filterCaseInsensitive_ && noPartialCompare == filterNoPartial_)
        return;
    const bool oldCi = filterCaseInsensitive_, oldNp = filterNoPartial_;
    filterCaseInsensitive_ = caseInsensitive;
    filterNoPartial_ = noPartialCompare;
    if (Active() && filtered_)
        ApplyFilterChange([&] { filterCaseInsensitive_ = oldCi; filterNoPartial_ = oldNp; });
}

void TDataSet::ApplyFilterChange(const std::function<void()>& undo)
{
    try {
        FilterChanged();
    } catch (...) {
        // A filter that cannot be applied (a bad expression) leaves the former one.
        undo();
        try {
            FilterChanged();
        } catch (...) {
        }
        throw;
    }
}

void TDataSet::SwitchFilter(const QString& text, bool filtered)
{
    if (text == filterText_ && filtered == filtered_)
        return;
    // The text matters only while the dataset is filtered before or after.
    const bool reapply = Active() && (filtered_ || filtered);
    if (reapply)
        CheckBrowseMode();
    const QString oldText = filterText_;
    const bool oldFiltered = filtered_;
    filterText_ = text;
    filtered_ = filtered;
    if (!reapply)
        return;
    try {
        RebuildFilter();
    } catch (...) {
        filterText_ = oldText;
        filtered_ = oldFiltered;
        try {
            RebuildFilter();
        } catch (...) {
        }
        throw;
    }
}

void TDataSet::FilterChanged()
{
    CheckBrowseMode();
    RebuildFilter();
    First();
}

void TDataSet::SetState(TDataSetState s)
{
    if (state_ == s)
        return;
    state_ = s;
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event, TField* field, int distance)
{
    if (disableCount_ > 0) {
        if (event != TDataEvent::deUpdateRecord && event != TDataEvent::deCheckBrowseMode)
            pendingChange_ = true;
        return;
    }
    if (sources_.empty())
        return;
    if (sources_.size() == 1) {
        sources_.front()->Notify(event, field, distance);
        return;
    }
    for (auto* s : std::vector<TDataSource*>(sources_))
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end())
            s->Notify(event, field, distance);
}

void TDataSet::FocusControl(TField& field)
{
    if (disableCount_ > 0)
        return;
    for (auto* s : std::vector<TDataSource*>(sources_))
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end() && s->NotifyFocus(field))
            return;
}

void TDataSet::DisableControls()
{
    ++disableCount_;
}

void TDataSet::EnableControls()
{
    if (disableCount_ == 0)
        return;
    if (--disableCount_ == 0 && pendingChange_) {
        pendingChange_ = false;
        DataEvent(TDataEvent::deUpdateState);
        DataEvent(TDataEvent::deDataSetChange);
    }
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Operaci nelze provést se zavřenou tabulkou%1.")
                                 .arg(Name.isEmpty() ? QString() : QStringLiteral(" ") + Name));
}

void TDataSet::CheckCanModify(TDataChange change) const
{
    if (!CanModify() && readOnly_)
        if (const QString text = ReadOnlyText(change); !text.isEmpty())
            throw EDatabaseError(text);
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Tabulku%1 nelze měnit.")
                                 .arg(Name.isEmpty() ? QString() : QStringLiteral(" ") + Name));
}

void TDataSet::ReindexFields()
{
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = int(i);
    fieldIndexBuilt_ = false;
}

void TDataSet::BuildFieldIndex() const
{
    fieldIndex_.Clear();
    fieldIndexLinear_ = false;
    for (const auto& f : fields_) {
        if (!orbela::text::IsPlainName(f->FieldName())) {
            fieldIndexLinear_ = true;
            fieldIndex_.Clear();
            break;
        }
        fieldIndex_.AddFirst(f->FieldName(), f.get());
    }
    fieldIndexBuilt_ = true;
}

TField& TDataSet::CreateDataField(const QString& name, TFieldType type, int size, bool required)
{
    // The field of that name set aside by ClearDataFields keeps its object.
    std::unique_ptr<TField> f;
    for (auto it = setAside_.begin(); it != setAside_.end(); ++it) {
        if ((*it)->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
            f = std::move(*it);
            setAside_.erase(it);
            break;
        }
    }
    if (f) {
        AlignToType(*f, type);
        f->type_ = type;
        f->size_ = size;
        if (f->autoCreated_) {
            f->name_ = name;
            f->Required = required;
        } else {
            f->Required = f->Required || required;
        }
    } else {
        f = std::make_unique<TField>(*this, name, type, size, TFieldKind::fkData);
        f->autoCreated_ = true;
        f->Required = required;
    }
    fields_.insert(fields_.begin() + dataFieldCount_, std::move(f));
    ++dataFieldCount_;
    ReindexFields();
    return *fields_[size_t(dataFieldCount_ - 1)];
}

void TDataSet::ClearDataFields()
{
    for (int i = 0; i < dataFieldCount_; ++i)
        setAside_.push_back(std::move(fields_[size_t(i)]));
    fields_.erase(fields_.begin(), fields_.begin() + dataFieldCount_);
    dataFieldCount_ = 0;
    ReindexFields();
}

QString TDataSet::SettleDataFields()
{
    QStringList missing;
    std::vector<std::unique_ptr<TField>> kept;
    for (auto& f : setAside_) {
        if (!f->autoCreated_) {
            missing << f->FieldName();
            kept.push_back(std::move(f));
        }
    }
    setAside_ = std::move(kept);
    if (missing.isEmpty())
        return {};
    return QStringLiteral("Pole '%1' nebylo nalezeno.").arg(missing.front());
}

void TDataSet::RestoreDataFields()
{
    for (auto& f : setAside_) {
        fields_.insert(fields_.begin() + dataFieldCount_, std::move(f));
        ++dataFieldCount_;
    }
    setAside_.clear();
    ReindexFields();
}

TField& TDataSet::AddDataField(const QString& name, TFieldType type, int size)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Datové pole lze přidat jen k zavřené tabulce."));
    if (name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Pole nemá jméno."));
    if (TField* existing = FindField(name)) {
        if (existing->FieldKind() != TFieldKind::fkData || !existing->autoCreated_)
            throw EDatabaseError(QStringLiteral("Pole %1 již existuje.").arg(name));
        // A field the dataset created at an earlier Open becomes the program's own.
        existing->autoCreated_ = false;
        existing->name_ = name;
        AlignToType(*existing, type);
        existing->type_ = type;
        existing->size_ = size;
        return *existing;
    }
    auto f = std::make_unique<TField>(*this, name, type, size, TFieldKind::fkData);
    fields_.insert(fields_.begin() + dataFieldCount_, std::move(f));
    ++dataFieldCount_;
    ReindexFields();
    return *fields_[size_t(dataFieldCount_ - 1)];
}

TField& TDataSet::AddCalcField(const QString& name, TFieldType type, int size)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Počítané pole lze přidat jen k zavřené tabulce."));
    if (FindField(name))
        throw EDatabaseError(QStringLiteral("Pole %1 již existuje.").arg(name));
    fields_.push_back(std::make_unique<TField>(*this, name, type, size, TFieldKind::fkCalculated));
    fields_.back()->index_ = int(fields_.size() - 1);
    fieldIndexBuilt_ = false;
    return *fields_.back();
}

TField& TDataSet::AddLookupField(const QString& name, TFieldType type, int size, const QString& keyFields,
                                 TDataSet* lookupDataSet, const QString& lookupKeyFields,
                                 const QString& lookupResultField)
{
    TField& f = AddCalcField(name, type, size);
    f.kind_ = TFieldKind::fkLookup;
    f.KeyFields = keyFields;
    f.LookupDataSet = lookupDataSet;
    f.LookupKeyFields = lookupKeyFields;
    f.LookupResultField = lookupResultField;
    return f;
}

TField* TDataSet::FindField(const QString& name) const
{
    for (const auto& f : fields_) // exact spelling first: the common case, and cheap
        if (f->FieldName() == name)
            return f.get();
    if (!fieldIndexBuilt_)
        BuildFieldIndex();
    if (!fieldIndexLinear_ && orbela::text::IsPlainName(name)) {
        // Another spelling: the first field of the same name in another case, if any.
        TField* const* f = fieldIndex_.Find(name);
        return f ? *f : nullptr;
    }
    for (const auto& f : fields_)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("Pole „%1“ nebylo nalezeno%2.")
                             .arg(name, Name.isEmpty() ? QString() : QStringLiteral(" v tabulce ") + Name));
}

QVariant TDataSet::FieldValues(const QString& names) const
{
    const QStringList parts = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() == 1)
        return FieldByName(parts[0].trimmed()).Value();
    QVariantList r;
    for (const auto& p : parts)
        r << FieldByName(p.trimmed()).Value();
    return r;
}

const QVariant& TDataSet::StoredValue(int i) const
{
    static const QVariant null;
    if (i < 0 || qsizetype(i) >= cur_.Values.size())
        return null;
    // Reading a column of a packed record keeps its value: the record itself is
    // unchanged, only which of its columns are already converted.
    return const_cast<TRow&>(cur_).At(i);
}

namespace {

// A number of a data field is finite, and one kept at fixed decimals (an
// amount of money at 2) has at most 15 significant digits, which a double
// holds exactly and its sums keep at those decimals: at 2 decimals that is
// up to 9 999 999 999 999,99 either way.
void CheckNumberRange(const TField& field, double value)
{
    const int decimals = field.Decimals;
    constexpr int kDigits = 15;
    if (decimals >= 0 && decimals < kDigits) {
        const double limit = std::pow(10.0, kDigits - decimals);
        if (std::isfinite(value) && std::fabs(value) < limit)
            return;
        const QString max = FormatNumber(limit - std::pow(10.0, -decimals),
                                         decimals > 0 ? QStringLiteral("#,##0.") + QString(decimals, u'0')
                                                      : QStringLiteral("#,##0"));
        throw EDatabaseError(QStringLiteral("Hodnota pole %1 musí být v rozsahu od -%2 do %2.")
                                 .arg(field.DisplayLabel(), max));
    }
    if (!std::isfinite(value))
        throw EDatabaseError(QStringLiteral("Hodnota pole %1 není platné číslo.").arg(field.DisplayLabel()));
}

} // namespace

void TDataSet::SetStoredValue(TField& field, const QVariant& given)
{
    QVariant stored = given;
    const bool number = field.DataType() == TFieldType::ftFloat && stored.typeId() == QMetaType::Double;
    if (number && !field.Calculated())
        CheckNumberRange(field, stored.toDouble());
    if (field.Decimals >= 0 && number)
        stored = DoRoundValue(field, stored.toDouble());
    // The rounding may carry the last allowed value over the range.
    if (number && !field.Calculated())
        CheckNumberRange(field, stored.toDouble());
    if (field.Calculated()) {
        if (state_ != TDataSetState::dsCalc && state_ != TDataSetState::dsInsert && state_ != TDataSetState::dsEdit)
            throw EDatabaseError(QStringLiteral("Počítané pole %1 lze nastavit jen při výpočtu.").arg(field.FieldName()));
        cur_.Values[size_t(field.index_)] = stored;
        return;
    }
    if (state_ == TDataSetState::dsFilter || state_ == TDataSetState::dsCalc)
        throw EDatabaseError(QStringLiteral("Pole %1 nelze měnit při výpočtu nebo filtrování.").arg(field.FieldName()));
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Tabulka%1 není v režimu úprav.")
                                 .arg(Name.isEmpty() ? QString() : QStringLiteral(" ") + Name));
    if (field.ReadOnly)
        throw EDatabaseError(QStringLiteral("Pole %1 nelze měnit.").arg(field.DisplayLabel()));
    if (field.DataType() == TFieldType::ftString && field.Size() > 0 && stored.toString().size() > field.Size())
        throw EDatabaseError(QStringLiteral("Text pole %1 je delší než %2 znaků.").arg(field.DisplayLabel()).arg(field.Size()));
    cur_.Unpack();
    const qsizetype at = qsizetype(field.index_);
    const QVariant old = cur_.Values[at];
    if (old.isNull() == stored.isNull() && (old.isNull() || old == stored)) {
        // The value the field holds, set again, is no change: no validation
        // and no change reaction. The record counts as touched all the same,
        // and the controls show the value as it is kept.
        modified_ = true;
        DataEvent(TDataEvent::deFieldChange, &field);
        return;
    }
    // The record before the change, for a change its reaction refuses (a COW
    // copy: nothing is copied unless a field is set after it).
    const QVariantList before = field.OnChange ? cur_.Values : QVariantList();
    const bool wasModified = modified_;
    cur_.Values[at] = stored;
    if (field.OnValidate) {
        // The validation may read the record again (a cancel, refresh or move,
        // a nested post) or let a copy of it share the values: no reference
        // into the record's values outlives it.
        const int generation = editGeneration_;
        try {
            field.OnValidate(field);
        } catch (...) {
            // A refused value leaves the field as it was, in the record it was
            // typed into; a record read since never held it.
            if ((state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
                && generation == editGeneration_ && at < cur_.Values.size())
                cur_.Values[at] = old;
            throw;
        }
    }
    modified_ = true;
    const int generation = editGeneration_;
    try {
        AfterFieldChange(field);
    } catch (...) {
        // A change whose reaction fails (a value it computes beyond its
        // field's range, or an amount the record computes from it beyond
        // that amount's range) is refused as a value refused by its
        // validation: the record is as it was before the change, nothing of
        // it is kept.
        if ((state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) && generation == editGeneration_) {
            bool restored = false;
            if (field.OnChange && before.size() == cur_.Values.size()) {
                for (qsizetype i = 0; i < qsizetype(dataFieldCount_) && i < before.size(); ++i)
                    cur_.Values[i] = before[i];
                restored = true;
            } else if (!field.OnChange && at < cur_.Values.size()) {
                cur_.Values[at] = old;
                restored = true;
            }
            if (restored) {
                modified_ = wasModified;
                RecalculateAfterRefusal();
            }
        }
        throw;
    }
}

void TDataSet::RecalculateAfterRefusal()
{
    try {
        if (AutoCalcFields && int(fields_.size()) > dataFieldCount_)
            CalculateFields(cur_);
        DataEvent(TDataEvent::deRecordChange);
    } catch (...) {
        // The refusal is what is reported.
    }
}

void TDataSet::CheckCalculatedRanges() const
{
    // The amounts the record's own values compute (a total of its bases and
    // VAT) are held to the range of a stored amount, before anything shows
    // them: the change that computes one beyond it is refused.
    for (int i = dataFieldCount_; i < int(fields_.size()) && i < int(cur_.Values.size()); ++i) {
        const TField& f = *fields_[size_t(i)];
        if (!f.Calculated() || f.Decimals < 0 || f.DataType() != TFieldType::ftFloat)
            continue;
        const QVariant& v = cur_.Values[qsizetype(i)];
        if (v.typeId() == QMetaType::Double)
            CheckNumberRange(f, v.toDouble());
    }
}

void TDataSet::AfterFieldChange(TField& field)
{
    if (field.OnChange)
        field.OnChange(field);
    if (AutoCalcFields && int(fields_.size()) > dataFieldCount_) {
        CalculateFields(cur_);
        CheckCalculatedRanges();
    }
    DataEvent(TDataEvent::deFieldChange, &field);
}

void TDataSet::CalculateFields(TRow& row)
{
    if (int(fields_.size()) == dataFieldCount_) {
        row.CalcPending = false;
        return;
    }
    row.Fit(qsizetype(fields_.size()));
    // Calculated fields are computed on the row as the current record.
    const bool isCur = &row == &cur_;
    TRow saved;
    if (!isCur) {
        saved = std::move(cur_);
        cur_ = row;
    }
    const auto prev = state_;
    state_ = TDataSetState::dsCalc;
    try {
        for (size_t i = size_t(dataFieldCount_); i < fields_.size(); ++i)
            cur_.Values[i] = QVariant();
        for (size_t i = size_t(dataFieldCount_); i < fields_.size(); ++i) {
            TField& f = *fields_[i];
            if (f.FieldKind() != TFieldKind::fkLookup || !f.LookupDataSet || !f.LookupDataSet->Active())
                continue;
            QVariant keys = FieldValues(f.KeyFields);
            cur_.Values[i] = TField::ToStored(f.DataType(),
                                              f.LookupDataSet->Lookup(f.LookupKeyFields, keys, f.LookupResultField));
        }
        if (AutoCalcFields)
            DoOnCalcFields();
    } catch (...) {
        state_ = prev;
        if (!isCur) {
            row = std::move(cur_);
            cur_ = std::move(saved);
        }
        throw;
    }
    state_ = prev;
    if (!isCur) {
        row = std::move(cur_);
        cur_ = std::move(saved);
    }
    row.CalcPending = false;
}

void TDataSet::WithRow(const TRow& row, const std::function<void()>& read, bool calculate)
{
    CheckActive();
    TRow shown = row;
    shown.Fit(qsizetype(fields_.size()));
    if (calculate)
        CalculateFields(shown);
    TRow saved = std::move(cur_);
    const auto prev = state_;
    cur_ = std::move(shown);
    state_ = TDataSetState::dsBrowse; // field setters refuse while reading
    struct Restore {
        TDataSet& d; TRow& saved; TDataSetState prev;
        ~Restore() { d.cur_ = std::move(saved); d.state_ = prev; }
    } restore{*this, saved, prev};
    read();
}

std::vector<TRow> TDataSet::ReadRows(const TRow* from, bool forward, int count, bool calculate)
{
    CheckActive();
    std::vector<TRow> out;
    if (count <= 0)
        return out;
    out.reserve(size_t(count));
    TRow row;
    bool ok = from ? (forward ? FetchNextAccepted(*from, row) : FetchPriorAccepted(*from, row))
                   : (forward ? FetchFirstAccepted(row) : FetchLastAccepted(row));
    while (ok) {
        out.push_back(std::move(row));
        if (int(out.size()) >= count)
            break;
        row = TRow();
        ok = forward ? FetchNextAccepted(out.back(), row) : FetchPriorAccepted(out.back(), row);
    }
    if (int(fields_.size()) > dataFieldCount_)
        for (TRow& r : out) {
            if (calculate)
                CalculateFields(r);
            else
                r.CalcPending = true;
        }
    return out;
}

TRow TDataSet::CalculatePending(TRow row)
{
    if (!row.CalcPending)
        return row;
    CheckActive();
    CalculateFields(row);
    return row;
}

bool TDataSet::AcceptRow(TRow& row)
{
    if (!FilterEventActive())
        return true;
    TRow saved = std::move(cur_);
    cur_ = row;
    cur_.Fit(qsizetype(fields_.size()));
    const auto prev = state_;
    state_ = TDataSetState::dsFilter;
    bool accept = true;
    try {
        onFilterRecord_(*this, accept);
    } catch (...) {
        state_ = prev;
        cur_ = std::move(saved);
        throw;
    }
    state_ = prev;
    cur_ = std::move(saved);
    return accept;
}

bool TDataSet::FetchFirstAccepted(TRow& row)
{
    if (!CursorFirst(row))
        return false;
    while (!AcceptRow(row)) {
        TRow next;
        if (!CursorNext(row, next))
            return false;
        row = std::move(next);
    }
    return true;
}

bool TDataSet::FetchLastAccepted(TRow& row)
{
    if (!CursorLast(row))
        return false;
    while (!AcceptRow(row)) {
        TRow prev;
        if (!CursorPrior(row, prev))
            return false;
        row = std::move(prev);
    }
    return true;
}

bool TDataSet::FetchNextAccepted(const TRow& from, TRow& row)
{
    if (!CursorNext(from, row))
        return false;
    while (!AcceptRow(row)) {
        TRow at = std::move(row);
        if (!CursorNext(at, row))
            return false;
    }
    return true;
}

bool TDataSet::FetchPriorAccepted(const TRow& from, TRow& row)
{
    if (!CursorPrior(from, row))
        return false;
    while (!AcceptRow(row)) {
        TRow at = std::move(row);
        if (!CursorPrior(at, row))
            return false;
    }
    return true;
}

void TDataSet::SetCurrent(TRow&& row)
{
    const qsizetype n = qsizetype(fields_.size());
    if (row.Packed && row.Values.isEmpty() && cur_.Values.size() == n && cur_.Values.isDetached()) {
        // A packed record reuses the current record's list: no allocation per move.
        // Of a packed record only the columns already read hold a value.
        for (qsizetype i = 0; i < n; ++i)
            if (!cur_.IsPacked(int(i)) && cur_.Values[i].isValid())
                cur_.Values[i] = QVariant();
        cur_.Rid = row.Rid;
        cur_.Packed = std::move(row.Packed);
        cur_.PackedRow = row.PackedRow;
        cur_.Have = 0;
    } else {
        cur_ = std::move(row);
        cur_.Fit(n);
    }
    empty_ = false;
    if (int(fields_.size()) > dataFieldCount_)
        CalculateFields(cur_);
}

void TDataSet::SetCurrent(const TRow& row)
{
    cur_ = row;
    cur_.Fit(qsizetype(fields_.size()));
    empty_ = false;
    if (int(fields_.size()) > dataFieldCount_)
        CalculateFields(cur_);
}

void TDataSet::Resync(qint64 rid)
{
    TRow row;
    if (rid > 0 && CursorFetch(rid, row) && CursorInRange(row) && AcceptRow(row)) {
        SetCurrent(row);
        bof_ = eof_ = false;
        return;
    }
    // The record left the view: the nearest after it in the order, else before it.
    TRow next;
    if (rid > 0 && !cur_.Values.empty() && FetchNextAccepted(cur_, next)) {
        SetCurrent(next);
        bof_ = eof_ = false;
        return;
    }
    if (rid > 0 && !cur_.Values.empty() && FetchPriorAccepted(cur_, next)) {
        SetCurrent(next);
        bof_ = false;
        eof_ = true;
        return;
    }
    if (FetchFirstAccepted(row)) {
        SetCurrent(row);
        bof_ = true;
        eof_ = false;
    } else {
        cur_ = TRow();
        cur_.Fit(qsizetype(fields_.size()));
        empty_ = true;
        bof_ = eof_ = true;
    }
}

void TDataSet::Open()
{
    if (Active())
        return;
    DoBeforeOpen();
    try {
        InternalOpen();
    } catch (...) {
        RestoreDataFields();
        throw;
    }
    const QString missing = SettleDataFields();
    if (!missing.isEmpty()) {
        try {
            InternalClose();
        } catch (...) {
        }
        RestoreDataFields();
        throw EDatabaseError(missing);
    }
    ReindexFields();
    modified_ = false;
    state_ = TDataSetState::dsBrowse;
    try {
        TRow row;
        if (FetchFirstAccepted(row)) {
            SetCurrent(row);
            bof_ = true;
            eof_ = false;
        } else {
            cur_ = TRow();
            cur_.Fit(qsizetype(fields_.size()));
            empty_ = bof_ = eof_ = true;
        }
    } catch (...) {
        state_ = TDataSetState::dsInactive;
        InternalClose();
        throw;
    }
    DataEvent(TDataEvent::deUpdateState);
    DoAfterOpen();
    if (!empty_)
        DoAfterScroll();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    DoBeforeClose();
    // Unsaved changes are dropped, as the classic dataset does on close.
    UnlockCurrentRecord();
    InternalClose();
    cur_ = TRow();
    modified_ = false;
    empty_ = bof_ = eof_ = true;
    SetState(TDataSetState::dsInactive);
    DoAfterClose();
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    InternalRefresh();
    Resync(cur_.Rid);
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    TRow row;
    if (FetchFirstAccepted(row)) {
        SetCurrent(row);
        eof_ = false;
    } else {
        cur_ = TRow();
        cur_.Fit(qsizetype(fields_.size()));
        empty_ = true;
        eof_ = true;
    }
    bof_ = true;
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    TRow row;
    if (FetchLastAccepted(row)) {
        SetCurrent(row);
        bof_ = false;
    } else {
        cur_ = TRow();
        cur_.Fit(qsizetype(fields_.size()));
        empty_ = true;
        bof_ = true;
    }
    eof_ = true;
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterScroll();
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    if (distance == 0 || empty_ || (distance > 0 && eof_) || (distance < 0 && bof_))
        return 0;
    DoBeforeScroll();
    int moved = 0;
    TRow row;
    if (std::abs(distance) > 1 && !FilterEventActive() && CursorJump(cur_, distance, row, moved)) {
        if (moved != 0)
            SetCurrent(row);
        if (moved != distance)
            (distance > 0 ? eof_ : bof_) = true;
    } else {
        const int step = distance > 0 ? 1 : -1;
        while (moved != distance) {
            TRow next;
            const bool ok = step > 0 ? FetchNextAccepted(cur_, next) : FetchPriorAccepted(cur_, next);
            if (!ok) {
                (step > 0 ? eof_ : bof_) = true;
                break;
            }
            SetCurrent(std::move(next));
            moved += step;
        }
    }
    if (moved != 0) {
        if (moved > 0) bof_ = false;
        if (moved < 0) eof_ = false;
        if (moved == distance) {
            (distance > 0 ? bof_ : eof_) = false;
        }
        DataEvent(TDataEvent::deDataSetScroll, nullptr, moved);
        DoAfterScroll();
    }
    return moved;
}

qint64 TDataSet::RecordCount()
{
    CheckActive();
    if (FilterEventActive()) {
        // OnFilterRecord runs in C++: count by walking the records.
        qint64 n = 0;
        TRow row;
        if (!FetchFirstAccepted(row))
            return 0;
        do {
            ++n;
            TRow next;
            if (!FetchNextAccepted(row, next))
                break;
            row = std::move(next);
        } while (true);
        return n;
    }
    return CursorCount();
}

int TDataSet::RecNo()
{
    CheckActive();
    if (empty_ || state_ == TDataSetState::dsInsert)
        return 0;
    if (FilterEventActive()) {
        int n = 1;
        TRow row = cur_, prev;
        while (FetchPriorAccepted(row, prev)) {
            ++n;
            row = std::move(prev);
        }
        return n;
    }
    return CursorRecNo(cur_);
}

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    const int now = RecNo();
    if (recNo < 1 || recNo == now)
        return;
    MoveBy(recNo - now);
}

TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || empty_ || cur_.Rid <= 0)
        return {};
    return QByteArray::number(cur_.Rid);
}

qint64 TDataSet::BookmarkRid(const TBookmark& b)
{
    bool ok = false;
    qint64 rid = b.trimmed().toLongLong(&ok);
    return ok && rid > 0 ? rid : 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckActive();
    CheckBrowseMode();
    const qint64 rid = BookmarkRid(bookmark);
    TRow row;
    if (rid <= 0 || !CursorFetch(rid, row) || !CursorInRange(row) || !AcceptRow(row))
        throw EDBEngineError(kErrRecordNotFound, QStringLiteral("Záznam nebyl nalezen (mohl být smazán jiným uživatelem)."));
    DoBeforeScroll();
    SetCurrent(row);
    bof_ = eof_ = false;
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterScroll();
}

// --- editing -----------------------------------------------------------------

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(TDataEvent::deCheckBrowseMode);
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        UpdateRecord();
        if (modified_)
            RunOuterOperation([this] { DoPost(); });
        else
            Cancel();
    }
}

void TDataSet::UpdateRecord()
{
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Tabulka není v režimu úprav."));
    DataEvent(TDataEvent::deUpdateRecord);
}

void TDataSet::InitNewRecord(TRow& row)
{
    row.Rid = 0;
    row.Packed.reset();
    row.Have = 0;
    row.Values = QVariantList(qsizetype(fields_.size()));
    for (int i = 0; i < dataFieldCount_; ++i)
        if (IsTextType(fields_[size_t(i)]->DataType()))
            row.Values[size_t(i)] = QString();
}

void TDataSet::CheckRequiredFields()
{
    for (int i = 0; i < dataFieldCount_; ++i) {
        TField& f = *fields_[size_t(i)];
        if (f.Required && f.IsNull())
            throw EDBEngineError(kErrRequired, QStringLiteral("Musí být zadána hodnota pole „%1“.").arg(f.DisplayLabel()));
    }
}

void TDataSet::Insert() { InternalInsert(false); }
void TDataSet::Append() { InternalInsert(true); }

void TDataSet::InternalInsert(bool append)
{
    CheckActive();
    CheckCanModify(TDataChange::Insert);
    CheckBrowseMode();
    DoBeforeInsert();
    DoBeforeScroll();
    const bool bof = bof_, eof = eof_;
    // The new record comes after the last one, and a cancel returns there. The
    // last record is read only if the insert is cancelled: nothing else of it is
    // seen meanwhile, and appending a batch reads no page per record.
    appendLastPending_ = append;
    beforeInsert_ = cur_;
    beforeInsertEmpty_ = empty_;
    TRow fresh;
    InitNewRecord(fresh);
    cur_ = fresh;
    modified_ = false;
    ++editGeneration_;
    // An inserted record stands before the one it was inserted at; an appended
    // one at the end.
    if (append) {
        bof_ = false;
        eof_ = true;
    } else {
        eof_ = false;
    }
    state_ = TDataSetState::dsInsert;
    // A new record that fails before it is offered (a control that cannot show
    // it, a handler of the new record) is cancelled quietly, back on the former
    // record: no empty record stays shown in insert.
    auto giveUp = [&](int generation) {
        if (state_ != TDataSetState::dsInsert || generation != editGeneration_)
            return;
        auto backToFormer = [&] {
            appendLastPending_ = false;
            cur_ = beforeInsert_;
            empty_ = beforeInsertEmpty_;
            bof_ = bof;
            eof_ = eof;
        };
        try {
            if (append)
                BackToLastAfterAppend();
            else
                backToFormer();
        } catch (...) {
            backToFormer(); // the last record could not be read: stand on the former one
        }
        modified_ = false;
        state_ = TDataSetState::dsBrowse;
        try {
            DataEvent(TDataEvent::deUpdateState);
            DataEvent(TDataEvent::deDataSetChange);
        } catch (...) {
            // The insert's own failure is the one reported; the controls read
            // what they lack at their next move.
        }
    };
    const int offered = editGeneration_;
    try {
        DataEvent(TDataEvent::deUpdateState);
        DataEvent(TDataEvent::deDataSetChange);
    } catch (...) {
        giveUp(offered);
        throw;
    }
    if (state_ != TDataSetState::dsInsert)
        return; // a data link cancelled the new record
    // A data link may have cancelled and inserted again from that notification
    // (the grid copying the previous record's values): that insert has run its
    // own events, and this insert's handlers run after them on its record.
    const int generation = editGeneration_;
    try {
        FillLinkFields();
        DoOnNewRecord();
        if (AutoCalcFields)
            CalculateFields(cur_);
    } catch (...) {
        giveUp(generation);
        throw;
    }
    modified_ = false;
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::LockCurrentRecord()
{
    // Datasets over shared tables lock through the session's lock provider.
}

void TDataSet::UnlockCurrentRecord()
{
    lockedRid_ = 0;
}

void TDataSet::Edit()
{
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        return;
    CheckCanModify(TDataChange::Edit);
    if (empty_) {
        Insert();
        return;
    }
    CheckBrowseMode();
    DoBeforeEdit();
    for (;;) {
        try {
            LockCurrentRecord();
            // Whatever fails after the lock (a busy file, a vanished record, a
            // calculated field) gives it back: else this process and every other
            // station are refused the record until the program ends.
            try {
                TRow fresh;
                if (!CursorFetch(cur_.Rid, fresh))
                    throw EDBEngineError(kErrRecordNotFound,
                                         QStringLiteral("Záznam nebyl nalezen (mohl být smazán jiným uživatelem)."));
                SetCurrent(fresh);
            } catch (...) {
                UnlockCurrentRecord();
                throw;
            }
            break;
        } catch (EDatabaseError& e) {
            TDataAction action = TDataAction::daFail;
            if (OnEditError)
                OnEditError(*this, e, action);
            if (action == TDataAction::daRetry)
                continue;
            if (action == TDataAction::daAbort)
                throw EAbort();
            throw;
        }
    }
    cur_.Unpack(); // the record before editing and the edited one hold all their values
    old_ = cur_;
    ++editGeneration_;
    modified_ = false;
    SetState(TDataSetState::dsEdit);
    DataEvent(TDataEvent::deRecordChange);
    DoAfterEdit();
}

template <class Op>
void TDataSet::RunOuterOperation(Op&& op)
{
    TSession* s = Session();
    const bool outermost = s && s->OuterOperationDepth() == 0 && !s->InTransaction();
    if (!s) {
        op();
        return;
    }
    TOuterOperation depth(*s, outermost);
    for (;;) {
        // The question is taken out of the handler and asked after it: g++ 12
        // at -O2 loses the depth's restoring when an exception other than the
        // deferred question leaves a later run of the loop whose handler asked
        // (the depth then stays raised and every later post counts as nested).
        std::optional<EDeferredQuestion> pending;
        try {
            op();
        } catch (const EDeferredQuestion& q) {
            if (!outermost)
                throw;
            pending = q;
        }
        if (!pending)
            return;
        // Everything is rolled back by now: ask with nothing open, then run the
        // operation again with the answer remembered.
        const bool answer = depth.AskOutside(*pending);
        s->AnsweredQuestions().insert(pending->Key(), answer);
    }
}

TDataSet::TOuterOperation::TOuterOperation(TSession& session, bool outermost)
    : session_(session), outermost_(outermost)
{
    ++session_.OuterOperationDepth();
}

TDataSet::TOuterOperation::~TOuterOperation()
{
    --session_.OuterOperationDepth();
    if (outermost_)
        session_.AnsweredQuestions().clear();
}

bool TDataSet::TOuterOperation::AskOutside(const EDeferredQuestion& question)
{
    --session_.OuterOperationDepth();
    try {
        const bool answer = question.AskNow();
        ++session_.OuterOperationDepth();
        return answer;
    } catch (...) {
        ++session_.OuterOperationDepth();
        throw;
    }
}

TDataSet::TOwnWrite::~TOwnWrite()
{
    if (ended_)
        return;
    ds_.ownWrite_ = outer_;
    if (outer_)
        return;
    try {
        ds_.OwnWriteEnded(false);
    } catch (...) {
        // The operation's own failure is the one reported.
    }
}

void TDataSet::TOwnWrite::Written()
{
    ended_ = true;
    ds_.ownWrite_ = outer_;
    if (!outer_)
        ds_.OwnWriteEnded(true);
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    UpdateRecord();
    RunOuterOperation([this] { DoPost(); });
}

void TDataSet::DoPost()
{
    TSession* s = Session();
    TOwnWrite own(*this);
    for (;;) {
        const int sp = s ? s->ArmLazySavepoint() : 0;
        bool writing = false;
        try {
            DoBeforePost();
            if (state_ == TDataSetState::dsBrowse) {
                // A handler cancelled the record: nothing is written, and what the
                // handlers wrote is undone; AfterPost still runs.
                if (s) s->RollbackSavepoint(sp, true);
                DoAfterPost();
                return;
            }
            writing = true;
            CheckRequiredFields();
            // No handler wrote anything: the record's write is one statement and
            // atomic by itself, so the savepoint need not open at all.
            if (s && !s->SavepointMaterialized(sp))
                s->ReleaseSavepoint(sp);
            if (state_ == TDataSetState::dsInsert) {
                TRow row = cur_;
                row.Fit(qsizetype(size_t(dataFieldCount_)));
                cur_.Rid = CursorInsert(row);
            } else {
                TRow before = old_, row = cur_;
                before.Fit(qsizetype(size_t(dataFieldCount_)));
                row.Fit(qsizetype(size_t(dataFieldCount_)));
                CursorUpdate(before, row);
            }
            if (s) s->ReleaseSavepoint(sp);
        } catch (EDatabaseError& e) {
            if (s) s->RollbackSavepoint(sp, true);
            if (!writing)
                throw;
            if (RetryAfterWriteError(*this, OnPostError, e))
                continue;
            throw;
        } catch (...) {
            if (s) s->RollbackSavepoint(sp, true);
            throw;
        }
        break;
    }
    const qint64 rid = cur_.Rid;
    const bool inserted = state_ == TDataSetState::dsInsert;
    UnlockCurrentRecord();
    modified_ = false;
    state_ = TDataSetState::dsBrowse;
    {
        TRow before = old_, after = cur_;
        before.Fit(qsizetype(size_t(dataFieldCount_)));
        after.Fit(qsizetype(size_t(dataFieldCount_)));
        AfterOwnPost(before, after, inserted);
    }
    own.Written();
    // The record holds what was written: show it without reading it back, unless
    // it left the range (a master link or filter no longer takes it). A save of
    // its own has committed: a locked file met while the record is shown again
    // (that check, its calculated fields, the controls' reads) is not reported
    // as the save's failure (the user would enter it again); the view reads
    // what it lacks at its next move.
    const bool committed = !s || !s->InTransaction();
    auto show = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const EDBEngineError& e) {
            if (!committed || !e.HasCode(kErrLocked))
                throw;
        }
    };
    show([&] {
        TRow posted = cur_;
        posted.Fit(qsizetype(size_t(dataFieldCount_)));
        if (rid > 0 && CursorInRange(posted) && AcceptRow(posted)) {
            SetCurrent(std::move(posted));
            bof_ = eof_ = false;
        } else {
            Resync(rid);
        }
    });
    show([&] { DataEvent(TDataEvent::deUpdateState); });
    show([&] { DataEvent(TDataEvent::deDataSetChange); });
    DoAfterPost();
}

void TDataSet::Cancel()
{
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    DoBeforeCancel();
    const bool wasInsert = state_ == TDataSetState::dsInsert;
    UnlockCurrentRecord();
    modified_ = false;
    state_ = TDataSetState::dsBrowse;
    if (wasInsert && appendLastPending_) {
        BackToLastAfterAppend();
    } else if (wasInsert) {
        cur_ = beforeInsert_;
        empty_ = beforeInsertEmpty_;
        if (!empty_)
            Resync(cur_.Rid);
        else
            bof_ = eof_ = true;
    } else {
        cur_ = old_;
        Resync(cur_.Rid);
    }
    {
        // The links notified here include the details' master links: a
        // detail record begun under the cancelled record goes with it.
        const bool was = cancelling_;
        cancelling_ = true;
        try {
            DataEvent(TDataEvent::deUpdateState);
            DataEvent(TDataEvent::deDataSetChange);
        } catch (...) {
            cancelling_ = was;
            throw;
        }
        cancelling_ = was;
    }
    DoAfterCancel();
}

void TDataSet::BackToLastAfterAppend()
{
    appendLastPending_ = false;
    TRow last;
    if (FetchLastAccepted(last)) {
        SetCurrent(std::move(last));
        bof_ = false;
    } else {
        cur_ = TRow();
        cur_.Fit(qsizetype(fields_.size()));
        empty_ = bof_ = true;
    }
    eof_ = true;
}

void TDataSet::Delete()
{
    CheckActive();
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (empty_)
        throw EDatabaseError(QStringLiteral("Nelze mazat v prázdné tabulce."));
    CheckCanModify(TDataChange::Delete);
    CheckBrowseMode();
    if (empty_)
        throw EDatabaseError(QStringLiteral("Nelze mazat v prázdné tabulce."));
    RunOuterOperation([this] { DoDelete(); });
}

void TDataSet::DoDelete()
{
    TSession* s = Session();
    TOwnWrite own(*this);
    for (;;) {
        const int sp = s ? s->ArmLazySavepoint() : 0;
        bool writing = false;
        try {
            // The record's lock first, as for an edit: a record another station
            // edits is not deleted under it. A refused lock goes to OnDeleteError.
            writing = true;
            LockCurrentRecord();
            writing = false;
            DoBeforeDelete();
            DoBeforeScroll();
            writing = true;
            TRow row = cur_;
            row.Fit(qsizetype(size_t(dataFieldCount_)));
            CursorDelete(row);
            if (s) s->ReleaseSavepoint(sp);
        } catch (EDatabaseError& e) {
            if (s) s->RollbackSavepoint(sp, true);
            UnlockCurrentRecord();
            if (!writing)
                throw;
            if (RetryAfterWriteError(*this, OnDeleteError, e))
                continue;
            throw;
        } catch (...) {
            if (s) s->RollbackSavepoint(sp, true);
            UnlockCurrentRecord();
            throw;
        }
        UnlockCurrentRecord();
        break;
    }
    own.Written();
    InternalRefresh();
    // Next record after the deleted one in the order, else the one before it.
    TRow next;
    if (FetchNextAccepted(cur_, next)) {
        SetCurrent(next);
        bof_ = eof_ = false;
    } else if (FetchPriorAccepted(cur_, next)) {
        SetCurrent(next);
        bof_ = false;
        eof_ = true;
    } else {
        cur_ = TRow();
        cur_.Fit(qsizetype(fields_.size()));
        empty_ = bof_ = eof_ = true;
    }
    DataEvent(TDataEvent::deDataSetChange);
    DoAfterDelete();
    DoAfterScroll();
}

} // namespace orbela::db
