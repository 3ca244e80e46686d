/*
 * Lets a report read rows the same way from memory or from the data layer's TDataSet, and turns a
 * template's names into a dataset and a field number. TRpResolverScope finds the dataset through
 * the resolver, then asks it for the field's index; TRpLiveContext later reads that pair from the
 * current row. The data layer adapter reaches its dataset through Ds(), which throws once the
 * dataset is freed, so code that must not raise asks Alive() first. BeginRun, EndRun and the
 * destructor share disabled_, which tells whether controls still have to be enabled.
 */
#include "platform/report/RpDataset.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldText.h"
#include "platform/db/QuietRestore.h"

#include <QDate>

namespace orbela::report {

TRpRowSnapshot IRpDataset::Snapshot(const std::vector<int>& fields) const
{
    TRpRowSnapshot s;
    const int n = FieldCount();
    // Both lists span the whole row so that they are indexed by field number. With 4 fields, a
    // request for {2, 7} fills slot 2, skips 7 and leaves the others null.
    s.Values.resize(size_t(n));
    s.Texts.resize(size_t(n));
    for (int i : fields)
        if (i >= 0 && i < n) {
            s.Values[size_t(i)] = Value(i);
            s.Texts[size_t(i)] = DisplayTextOf(i, s.Values[size_t(i)]);
        }
    return s;
}

// --- memory ---------------------------------------------------------------------------

TRpMemDataset::TRpMemDataset(QString name, QStringList fields) : name_(std::move(name))
{
    for (const QString& f : fields) {
        TRpFieldInfo i;
        i.Name = f;
        i.Label = f;
        info_.push_back(i);
    }
}

void TRpMemDataset::AddRow(const std::vector<QVariant>& values)
{
    rows_.push_back(values);
    // Keeps rows as wide as info_, which Value relies on when it indexes them. With three fields,
    // a row of two gets a null third value and a row of five loses its last two.
    rows_.back().resize(info_.size());
}

int TRpMemDataset::FieldIndex(const QString& name) const
{
    for (size_t i = 0; i < info_.size(); ++i)
        if (info_[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant TRpMemDataset::Value(int field) const
{
    if (Eof() || field < 0 || field >= FieldCount())
        return QVariant();
    return rows_[size_t(pos_)][size_t(field)];
}

QString TRpMemDataset::DisplayText(int field) const
{
    return DisplayTextOf(field, Value(field));
}

QString TRpMemDataset::DisplayTextOf(int field, const QVariant& v) const
{
    // This test must stay ahead of the format lookup: DisplayText passes an out-of-range field on
    // with the null Value gave for it, and info_ is indexed unchecked.
    if (v.isNull())
        return QString();
    const QString& fmt = info_[size_t(field)].Format;
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(fmt.isEmpty() ? QStringLiteral("d.M.yyyy") : fmt);
    if (v.typeId() == QMetaType::Double && !fmt.isEmpty())
        return db::FormatNumber(v.toDouble(), fmt);
    return v.toString();
}

// --- data layer -------------------------------------------------------------------------

TRpDbDataset::TRpDbDataset(QString name, db::TDataSet& dataSet, bool keepControls)
    : name_(std::move(name)), source_(std::make_unique<db::TDataSource>(&dataSet)), keepControls_(keepControls)
{
}

TRpDbDataset::~TRpDbDataset()
{
    // Still set only when a run ended without EndRun, for instance through an exception. An
    // exception leaving this destructor would end the program.
    if (disabled_ && Alive())
        db::EnableControlsQuietly(Ds());
}

bool TRpDbDataset::Alive() const { return source_->DataSet() != nullptr; }

db::TDataSet& TRpDbDataset::Ds() const
{
    if (!source_->DataSet())
        throw ERpError(QStringLiteral("Datová sada %1 byla během sestavy uvolněna.").arg(name_));
    return *source_->DataSet();
}

void TRpDbDataset::First() { Ds().First(); }
void TRpDbDataset::Next() { Ds().Next(); }
bool TRpDbDataset::Eof() const { return Ds().Eof(); }
qint64 TRpDbDataset::RecordCount() { return Ds().RecordCount(); }
qint64 TRpDbDataset::RecNo() { return Ds().RecNo(); }
int TRpDbDataset::FieldCount() const { return Ds().FieldCount(); }

int TRpDbDataset::FieldIndex(const QString& name) const
{
    db::TField* f = Ds().FindField(name);
    return f ? f->Index() : -1;
}

TRpFieldInfo TRpDbDataset::FieldInfo(int field) const
{
    const db::TField& f = Ds().Fields(field);
    TRpFieldInfo i;
    i.Name = f.FieldName();
    i.Label = f.DisplayLabel();
    i.Width = f.DisplayWidth();
    // A number shows at the field's decimals where it has no format of its own,
    // so its sums and other elements show as its rows do.
    i.Format = f.DataType() == db::TFieldType::ftFloat ? db::ShownNumberFormat(f) : f.DisplayFormat;
    // Alignment is a set of flags, so single bits are tested: AlignRight with AlignVCenter gives
    // Right, and neither horizontal bit gives Left.
    i.Alignment = (f.Alignment & Qt::AlignRight) ? TRpAlignment::Right
                  : (f.Alignment & Qt::AlignHCenter) ? TRpAlignment::Center : TRpAlignment::Left;
    i.Visible = f.Visible;
    // The type is the field's, not its current value's: a null or a dataset
    // without rows must not turn an amount into a text (its sums would print
    // without the amount's format).
    switch (f.DataType()) {
    case db::TFieldType::ftFloat: i.Type = QMetaType::Double; break;
    case db::TFieldType::ftInteger:
    case db::TFieldType::ftSmallint:
    case db::TFieldType::ftAutoInc: i.Type = QMetaType::LongLong; break;
    case db::TFieldType::ftBoolean: i.Type = QMetaType::Bool; break;
    case db::TFieldType::ftDate: i.Type = QMetaType::QDate; break;
    case db::TFieldType::ftTime: i.Type = QMetaType::QTime; break;
    case db::TFieldType::ftDateTime: i.Type = QMetaType::QDateTime; break;
    case db::TFieldType::ftString:
    case db::TFieldType::ftMemo: i.Type = QMetaType::QString; break;
    case db::TFieldType::ftUnknown: {
        // The one case where the current value decides, so the answer may change from row to row;
        // without a valid value the field counts as text.
        const QVariant v = f.Value();
        i.Type = QMetaType::Type(v.isValid() ? v.typeId() : QMetaType::QString);
        break;
    }
    }
    i.Blob = false;   // the data layer has no binary fields
    return i;
}

QVariant TRpDbDataset::Value(int field) const
{
    const db::TDataSet& d = Ds();
    // A dataset without rows still has fields but no record to read. The same guard gives an empty
    // text in the two methods below.
    if (d.IsEmpty())
        return QVariant();
    return d.Fields(field).Value();
}

QString TRpDbDataset::DisplayText(int field) const
{
    const db::TDataSet& d = Ds();
    if (d.IsEmpty())
        return QString();
    return d.Fields(field).DisplayText();
}

QString TRpDbDataset::DisplayTextOf(int field, const QVariant& value) const
{
    const db::TDataSet& d = Ds();
    if (d.IsEmpty())
        return QString();
    return d.Fields(field).DisplayText(value);
}

QByteArray TRpDbDataset::Bookmark()
{
    db::TDataSet& d = Ds();
    // An empty bookmark means there was no record to return to; Restore answers it by going to the
    // first one.
    return d.Active() && !d.IsEmpty() ? d.GetBookmark() : QByteArray();
}

void TRpDbDataset::Restore(const QByteArray& bookmark)
{
    // Tested before Ds(), which would throw: putting the position back after a run is simply
    // skipped when the dataset is freed or closed.
    if (!Alive())
        return;
    db::TDataSet& d = Ds();
    if (!d.Active())
        return;
    // The bookmarked record may have gone since the bookmark was taken, hence the validity check.
    if (!bookmark.isEmpty() && d.BookmarkValid(bookmark))
        d.GotoBookmark(bookmark);
    else
        d.First();
}

void TRpDbDataset::BeginRun()
{
    if (!disabled_ && !keepControls_) {
        Ds().DisableControls();
        // Set after the call, so a throw from Ds() leaves nothing to undo. A second BeginRun does
        // nothing, which keeps one disable for one enable.
        disabled_ = true;
    }
}

void TRpDbDataset::EndRun()
{
    // Once only, also when a control's notification raises.
    const bool enable = disabled_ && Alive();
    disabled_ = false;
    if (enable)
        Ds().EnableControls();
}

// --- resolver ---------------------------------------------------------------------------

void TRpDatasetResolver::Add(IRpDataset* dataset) { list_.push_back(dataset); }

void TRpDatasetResolver::Add(std::unique_ptr<IRpDataset> dataset)
{
    // The pointer has to be taken before the move empties dataset. It stays valid as owned_ grows,
    // since only the unique_ptr moves, not the object.
    list_.push_back(dataset.get());
    owned_.push_back(std::move(dataset));
}

IRpDataset* TRpDatasetResolver::Find(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // The first dataset added under a name wins, and it also hides a dataset the lookup would give
    // for that name.
    for (IRpDataset* d : list_)
        if (d->Name().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return lookup_ ? lookup_(name) : nullptr;
}

QStringList TRpDatasetResolver::Names() const
{
    // Names known only to the lookup are not listed.
    QStringList r;
    for (IRpDataset* d : list_)
        r << d->Name();
    return r;
}

bool TRpResolverScope::ResolveField(const QString& dataset, const QString& field, TRpFieldRef& out)
{
    IRpDataset* d = resolver_.Find(dataset);
    // The resolver goes first; the main dataset answers to its own name only when the resolver
    // finds nothing. On failure out is left untouched.
    if (!d && main_ && main_->Name().compare(dataset, Qt::CaseInsensitive) == 0)
        d = main_;
    if (!d || !d->Alive())
        return false;
    const int i = d->FieldIndex(field);
    if (i < 0)
        return false;
    out = {d, i};
    return true;
}

bool TRpResolverScope::ResolveBareName(const QString& name, TRpFieldRef& out)
{
    if (!main_ || !main_->Alive())
        return false;
    const int i = main_->FieldIndex(name);
    if (i < 0)
        return false;
    out = {main_, i};
    return true;
}

TRpValue TRpLiveContext::FieldValue(const TRpFieldRef& f)
{
    // The dataset may be freed between resolving the name and this read. The IRpDataset itself
    // must still exist, as the reference holds a plain pointer to it.
    if (!f.DataSet->Alive())
        throw ERpError(QStringLiteral("Datová sada byla během sestavy uvolněna."));
    return TRpValue::FromVariant(f.DataSet->Value(f.Field));
}

} // namespace orbela::report
