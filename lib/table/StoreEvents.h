#pragma once
// TStoreEvents: saves, clears and restores the event handlers of a dataset and of
// its fields, by a bit mask. Batch mode of TFTable, cumulation, reopening of
// datasets and the posting routines use it to run a routine through the records
// with the handlers out of the way.
//
// Mask bits (bit n stands for 2 to the power n):
//    0  all four field handlers          6..27  one dataset handler each, in the
//    1  OnGetText of every field                order of TStoreEvents::kHandlerNames
//    2  OnValidate of every field               (BeforeOpen = bit 6 …
//    3  OnSetText of every field                 OnFilterRecord = bit 27)
//    4  OnChange of every field
//    5  all 22 dataset handlers
// Detach takes the field part, DetachTable the dataset part.
//
// The slots hold only the program's handlers (a TFTable keeps its standing rules
// in its own steps), so the table's rules keep running while they are detached.

#include "platform/db/DataSet.h"

#include <array>
#include <optional>
#include <vector>

namespace orbela::lib {

// Field part of the mask.
inline constexpr int seAllFieldHandlers = 1 << 0;
inline constexpr int seOnGetText = 1 << 1;
inline constexpr int seOnValidate = 1 << 2;
inline constexpr int seOnSetText = 1 << 3;
inline constexpr int seOnChange = 1 << 4;
// Dataset part of the mask.
inline constexpr int seAllDataSetHandlers = 1 << 5;
inline constexpr int seBeforePost = 1 << 14;
inline constexpr int seAfterPost = 1 << 15;
// The bit of the dataset handler with this index (0 = BeforeOpen … 21 = OnFilterRecord).
constexpr int seDataSetHandler(int index) { return 1 << (6 + index); }

class TStoreEvents {
public:
    // The 22 dataset handlers in the order of their bits.
    static constexpr int kHandlerCount = 22;
    static const std::array<const char*, kHandlerCount> kHandlerNames;

    explicit TStoreEvents(db::TDataSet& dataSet);
    // Puts back whatever is still detached (handlers are never lost); use
    // Release() where the order of the calls is to be checked.
    virtual ~TStoreEvents();
    TStoreEvents(const TStoreEvents&) = delete;
    TStoreEvents& operator=(const TStoreEvents&) = delete;

    db::TDataSet& DataSet() const { return dataSet_; }

    // Saves and clears the field handlers selected by the mask. A kind saved
    // already is an internal error ("FOnGetTextList neni nil, duplicitni volani
    // Detach", …) and changes nothing.
    void Detach(int mask);
    // Restores every saved kind in field order and forgets it.
    void Attach();
    // Saves all 22 dataset handlers and clears those the mask selects (bit 5:
    // all). An internal error ("Duplicitni volani DetachTable") when detached.
    void DetachTable(int mask);
    // Puts all 22 back (OnFilterRecord through its setter). An internal error
    // ("Chybi volani DetachTable") when not detached.
    void AttachTable();
    void DetachAll();   // Detach(1), then DetachTable(32)
    void AttachAll();   // Attach, then AttachTable

    bool TableDetached() const { return tableDetached_; }
    bool FieldsDetached() const;

    // The checks of the object's end: an internal error when a field list is
    // still saved ("FOnGetTextList neni nil", …) or the table is still detached
    // ("Chybi volani AttachTable"); nothing changes then.
    void Release() const;

private:
    db::TDataSet& dataSet_;
    std::optional<std::vector<db::TFieldGetTextEvent>> onGetTextList_;
    std::optional<std::vector<db::TFieldNotifyEvent>> onValidateList_;
    std::optional<std::vector<db::TFieldSetTextEvent>> onSetTextList_;
    std::optional<std::vector<db::TFieldNotifyEvent>> onChangeList_;
    std::array<db::TDataSetNotifyEvent, 18> savedNotify_; // handlers 0..17
    std::array<db::TDataSetErrorEvent, 3> savedError_;    // 18..20
    db::TFilterRecordEvent savedFilter_;                  // 21
    bool tableDetached_ = false;
};

} // namespace orbela::lib
