/*
 * Ties a control to one field found by name: what the dataset reports arrives in the overrides and
 * leaves through the control's callbacks. The field is looked up again at each use, so no field
 * pointer is kept across a close or a change of dataset.
 */
#include "lib/table/FieldDataLink.h"

namespace orbela::lib {

void TFieldDataLink::SetFieldName(const QString& name)
{
    if (name == fieldName_)
        return;
    fieldName_ = name;
    Changed();
}

db::TField* TFieldDataLink::Field() const
{
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || fieldName_.isEmpty())
        return nullptr;
    return ds->FindField(fieldName_);
}

bool TFieldDataLink::CanModify() const
{
    db::TField* f = Field();
    return !ReadOnly && f && f->CanModify();
}

bool TFieldDataLink::Edit()
{
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return false;
    if (ds->State() == db::TDataSetState::dsBrowse && CanModify() && DataSource()->AutoEdit)
        ds->Edit();
    return Editing();
}

bool TFieldDataLink::Inserting() const
{
    db::TDataSet* ds = DataSet();
    return ds && ds->State() == db::TDataSetState::dsInsert;
}

void TFieldDataLink::Detach()
{
    // The callbacks go first, because leaving the data source can itself report a change, which
    // would then call into a control that is being destroyed.
    OnDataChange = nullptr;
    OnEditingChange = nullptr;
    OnActiveChange = nullptr;
    OnUpdateData = nullptr;
    OnFocusControl = nullptr;
    SetDataSource(nullptr);
}

void TFieldDataLink::ActiveChanged()
{
    if (OnActiveChange)
        OnActiveChange();
    Changed();
}

void TFieldDataLink::DataSetChanged()
{
    Changed();
}

void TFieldDataLink::RecordChanged(db::TField* field)
{
    // A null field means the whole record changed; that still gets through during the control's
    // own write, and only single-field echoes are dropped.
    if (writing_ > 0 && field)
        return;
    // A calculated or looked-up field is computed again whenever another
    // field of the record changes: its control shows the new value at once.
    db::TField* own = Field();
    if (!field || field == own || (own && own->Calculated()))
        Changed();
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::UpdateData()
{
    if (OnUpdateData)
        OnUpdateData();
}

bool TFieldDataLink::FocusControl(db::TField& field)
{
    return &field == Field() && OnFocusControl && OnFocusControl();
}

} // namespace orbela::lib
