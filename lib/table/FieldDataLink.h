#pragma once
// TFieldDataLink: the data link of a control that shows one field of its data
// source (the data edit, check box and radio group). The control hands it
// callbacks; the link calls them when the record, the state or the activity of
// the dataset changes, when the dataset asks the controls to write their values
// (UpdateData, before every post and move) and when a rule asks the control of
// the field to take the focus.

#include "platform/db/DataSet.h"

#include <QString>
#include <functional>

namespace orbela::lib {

class TFieldDataLink : public db::TDataLink {
public:
    // The field shown; setting it re-reads the control.
    const QString& FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    // The field of the active dataset by that name; none when inactive or absent.
    db::TField* Field() const;
    // A value may be written: the link is not read-only and the field can be
    // modified (a data field, not read-only, of a dataset that can be modified).
    bool CanModify() const;
    // Puts a browsing dataset into edit (when the data source allows it) and
    // answers whether the dataset is editing or inserting afterwards. Raises
    // what the dataset raises (a locked record).
    bool Edit();
    // The dataset is inserting.
    bool Inserting() const;
    // Leaves the data source without calling the control back (its destructor).
    void Detach();

    std::function<void()> OnDataChange;    // the record, the field or the dataset changed
    std::function<void()> OnEditingChange; // edit or insert began or ended
    std::function<void()> OnActiveChange;  // opened, closed, another dataset
    std::function<void()> OnUpdateData;    // write the control's value into the field
    std::function<bool()> OnFocusControl;  // take the focus; true when taken

    // The control's value is being written by the control itself: notifications
    // of that field change are not echoed back to it.
    bool Writing() const { return writing_ > 0; }
    class TWriteGuard {
    public:
        explicit TWriteGuard(TFieldDataLink& link) : link_(link) { ++link_.writing_; }
        ~TWriteGuard() { --link_.writing_; }
        TWriteGuard(const TWriteGuard&) = delete;
        TWriteGuard& operator=(const TWriteGuard&) = delete;
    private:
        TFieldDataLink& link_;
    };

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void RecordChanged(db::TField* field) override;
    void EditingChanged() override;
    void UpdateData() override;
    bool FocusControl(db::TField& field) override;

private:
    void Changed() { if (OnDataChange) OnDataChange(); }
    QString fieldName_;
    int writing_ = 0;
};

} // namespace orbela::lib
