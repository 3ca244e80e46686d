/*
 * Holds the steps the data controls share and finds the data behind a widget whatever its class.
 * GetControlDataInfo is the centre: GetActiveDataInfo and the DataTabFlag hook both read through
 * it. The hooks are shared state filled from the controls' constructors, so they are in place once
 * one of those controls exists.
 */
#include "lib/ctrls/ui/FDBControls.h"

#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FDBRadioGroup.h"
#include "lib/ctrls/ui/FEdPopMenu.h"
#include <QApplication>
#include "lib/sys/ui/FSysFocus.h"

namespace orbela::lib {

void RunDefaultValue(const TDefaultValueEvent& event, db::TField* field)
{
    if (!event || !field)
        return;
    // Edit comes before the event so that the handler may assign the field; an exception from Edit
    // skips the event.
    db::TDataSet& ds = field->DataSet();
    if (ds.State() != db::TDataSetState::dsInsert)
        ds.Edit();
    event(ds, *field);
}

TFDBGrid* FindShowingGrid(QWidget* owner, db::TDataSource* source)
{
    // A source without a dataset is turned away here; otherwise null would equal null in the loop
    // and a grid without a dataset would match.
    if (!owner || !source || !source->DataSet())
        return nullptr;
    // findChildren lists the children in creation order, depth first.
    for (TFDBGrid* g : owner->findChildren<TFDBGrid*>())
        if (g->isVisible() && g->DataSource() && g->DataSource()->DataSet() == source->DataSet())
            return g;
    return nullptr;
}

bool GetControlDataInfo(QWidget* control, TInterfaceToMarkedRows*& markedRows, TFFieldsInfo*& fieldsInfo,
                     db::TField*& field)
{
    // Cleared first, so a false return leaves no old pointer behind. True speaks for the kind of
    // widget only: field may still be null, and DataTabFlag tests it for that reason.
    markedRows = nullptr;
    fieldsInfo = nullptr;
    field = nullptr;
    if (!control)
        return false;
    // None of the casts below matches a button, so its group takes its place first.
    if (auto* b = qobject_cast<TFDBRadioButton*>(control))
        control = &b->Group();
    if (auto* e = qobject_cast<TFDBEdit*>(control)) {
        markedRows = &e->MarkedRowsAdapter();
        fieldsInfo = e->FieldsInfo();
        field = e->Field();
        return true;
    }
    if (auto* c = qobject_cast<TFDBCheckBox*>(control)) {
        markedRows = &c->MarkedRowsAdapter();
        fieldsInfo = c->FieldsInfo();
        field = c->Field();
        return true;
    }
    if (auto* r = qobject_cast<TFDBRadioGroup*>(control)) {
        markedRows = &r->MarkedRowsAdapter();
        fieldsInfo = r->FieldsInfo();
        field = r->Field();
        return true;
    }
    // A grid, or one of its editors (children of its viewport).
    for (QWidget* w = control; w; w = w->parentWidget())
        if (auto* g = qobject_cast<TFDBGrid*>(w)) {
            markedRows = &g->MarkedRowsAdapter();
            fieldsInfo = g->FieldsInfo();
            field = g->SelectedField();
            return true;
        }
    return false;
}

bool GetActiveDataInfo(TInterfaceToMarkedRows*& markedRows, TFFieldsInfo*& fieldsInfo, db::TField*& field)
{
    return GetControlDataInfo(QApplication::focusWidget(), markedRows, fieldsInfo, field);
}

void InstallDataTabFlagHooks()
{
    if (!PopupMenuPreparer())
        PopupMenuPreparer() = [](QMenu& menu, QWidget* control) { PrepareControlPopup(control, &menu); };
    sys::TTabFlagHooks& hooks = sys::TabFlagHooks();
    // Each new control comes through here; hooks already filled are kept.
    if (hooks.HasTabFlags && hooks.DataTabFlag)
        return;
    hooks.HasTabFlags = [](QWidget* origin) {
        auto* edit = qobject_cast<TFDBEdit*>(origin);
        return edit && edit->FieldsInfo() && edit->FieldsInfo()->TabCount() > 0;
    };
    hooks.DataTabFlag = [](QWidget* candidate, QWidget* origin) {
        TInterfaceToMarkedRows* rows = nullptr;
        TFFieldsInfo* info = nullptr;
        db::TField* field = nullptr;
        // The result is -1 for a candidate that is not judged here, 1 when the origin's fields
        // companion has a tabelator for its field, else 0. Buttons and grids are named because
        // GetControlDataInfo would accept them.
        if (qobject_cast<TFDBRadioButton*>(candidate) || qobject_cast<TFDBGrid*>(candidate) ||
            !GetControlDataInfo(candidate, rows, info, field))
            return -1;
        auto* edit = qobject_cast<TFDBEdit*>(origin);
        TFFieldsInfo* originInfo = edit ? edit->FieldsInfo() : nullptr;
        return originInfo && field && originInfo->GetTabelator(field->FieldName()) ? 1 : 0;
    };
}

bool FocusIfShowing(QWidget* control)
{
    // A control inside a hidden window is not visible either, so it refuses the focus.
    if (!control->isVisible() || !control->isEnabled())
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace orbela::lib
