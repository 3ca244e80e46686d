#pragma once
// What the data edit, the data check box and the data radio group share: the
// suggested-value step, the Enter event of the edit, the grid a radio group
// pages, and the tab flags they give the focus navigation.

#include "lib/table/FFieldsInfo.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/ui/FDBGrid.h"

#include <QWidget>
#include <functional>

class QMenu;

namespace orbela::lib {

class TFFieldsInfo;

// Enter in a framed data edit: sender is the edit, next the control chosen to
// be focused (already focused when the event runs); the handler may name
// another one.
using TKeyEnterPressEvent = std::function<void(QWidget* sender, QWidget*& next)>;

// The suggested-value step of the data controls: when event is assigned and
// there is a field, the field's dataset goes into edit unless it is inserting,
// then the event runs.
void RunDefaultValue(const TDefaultValueEvent& event, db::TField* field);

// The first grid among owner's children (in creation order) that is visible on
// screen and shows the dataset of source; none without a source.
TFDBGrid* FindShowingGrid(QWidget* owner, db::TDataSource* source);

// The marked-rows adapter, the fields companion and the field of a data
// control (the grid: its selected field; a grid's editor or a radio group's
// button answers for its parent); all none for other widgets. False when
// control is no data control.
bool GetControlDataInfo(QWidget* control, TInterfaceToMarkedRows*& markedRows, TFFieldsInfo*& fieldsInfo,
                     db::TField*& field);
// The same for the focused widget of the application.
bool GetActiveDataInfo(TInterfaceToMarkedRows*& markedRows, TFFieldsInfo*& fieldsInfo, db::TField*& field);

// Before a control's popup menu pops up: a TFEdPopMenu is prepared for the
// focused control (PrepareEdPopMenu); other menus stay as they are.
void PrepareControlPopup(QWidget* control, QMenu* menu);

// Fills the tab-flag hooks of the focus navigation (once; the data controls
// call it when they are made).
void InstallDataTabFlagHooks();

// A data control asked by its field to take the focus: only when it is shown
// and enabled; true when it took it.
bool FocusIfShowing(QWidget* control);

} // namespace orbela::lib
