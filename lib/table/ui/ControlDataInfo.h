#pragma once
// The lookup from a control to its data: the marked-rows adapter, the fields
// companion and the field of a data control. The shell's commands on marked
// records, sorting and templates act on what the focused control answers.

#include "lib/table/FFieldsInfo.h"
#include "lib/table/MarkedRows.h"

class QWidget;

namespace orbela::lib {

// For a data control (grid, data edit, data check box, data radio group): its
// marked-rows adapter, its fields companion and its field (a grid's selected
// field); for any other control all three are none. A control inside a data
// control (the grid's in-place editor and check box, a button of a radio
// group) is answered by that data control.
void GetControlDataInfo(QWidget* control, TInterfaceToMarkedRows*& markedRows, TFFieldsInfo*& fieldsInfo,
                        db::TField*& field);
// GetControlDataInfo of the application's focused control.
void GetActiveDataInfo(TInterfaceToMarkedRows*& markedRows, TFFieldsInfo*& fieldsInfo, db::TField*& field);

} // namespace orbela::lib
