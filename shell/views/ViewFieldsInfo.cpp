/*
 * Forwards a view's field flags and sort order to a lib::TFFieldsInfo that may be gone, and skips
 * fields it does not list. Order changes are made by SetOrder and finished by ReOrderDataSet, with
 * a pending clear carried between them.
 */
#include "shell/views/ViewFieldsInfo.h"

#include "lib/table/FFieldsInfo.h"

namespace orbela::shell {

TViewFieldsInfo::TViewFieldsInfo(lib::TFFieldsInfo& info) : info_(&info) {}

lib::TFFieldsInfo* TViewFieldsInfo::Info() const
{
    return info_.data();
}

bool TViewFieldsInfo::Active() const
{
    return info_ && info_->IsActive();
}

// True also means info_ is set, so callers use it without a test of their own.
bool TViewFieldsInfo::Knows(const QString& fieldName) const
{
    if (!info_)
        return false;
    for (const lib::TFFieldsInfoItem& item : info_->Items())
        if (item.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TViewFieldsInfo::GetDuplTab(const QString& fieldName, bool& duplicate, bool& tabelator)
{
    duplicate = tabelator = false;
    if (Knows(fieldName))
        info_->GetDuplTab(fieldName, duplicate, tabelator);
}

void TViewFieldsInfo::ReadOrderFromIndex()
{
    if (info_)
        info_->ReadOrderFromIndex();
}

void TViewFieldsInfo::GetOrder(const QString& fieldName, int& dir, int& index)
{
    dir = 0;
    index = -1;
    if (!info_)
        return;
    int position = -1;
    dir = info_->GetOrder(fieldName, &position);
    // The position counts just for a sorted field.
    index = dir == 0 ? -1 : position;
}

void TViewFieldsInfo::SetOrder(const QString& fieldName, int dir, bool keepOthers)
{
    if (!Knows(fieldName)) {
        // An unknown field cannot be sorted by, but its request to drop the other orders is kept
        // for the next known field, whose call then passes keepOthers as false.
        clearPending_ = clearPending_ || !keepOthers;
        return;
    }
    info_->SetOrder(fieldName, quint8(dir), keepOthers && !clearPending_);
    clearPending_ = false;
}

void TViewFieldsInfo::ReOrderDataSet()
{
    // Ends the sequence, so an unused clear cannot affect the next one.
    clearPending_ = false;
    if (info_)
        info_->ReOrderDataSet();
}

void TViewFieldsInfo::BatchSetDuplTab(const QString& fieldName, bool duplicate, bool tabelator)
{
    if (Knows(fieldName))
        info_->BatchSetDuplTab(fieldName, duplicate, tabelator);
}

void TViewFieldsInfo::BatchApply()
{
    if (info_)
        info_->BatchApply();
}

} // namespace orbela::shell
