/*
 * Binds a check mark to a field through a data link. Changes the link reports run into DataChange,
 * which sets the mark from the field; a click runs through nextCheckState into WriteValue, which
 * writes the field and reads it back through DataChange. The focus events keep the state on entry,
 * from which the click flag counts.
 */
#include "lib/ctrls/ui/FDBCheckBox.h"

#include "lib/ctrls/ui/FFramedEdit.h"
#include "platform/db/DBError.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QMouseEvent>

namespace orbela::lib {

TFDBCheckBox::TFDBCheckBox(QWidget* parent)
    : QCheckBox(parent), link_(std::make_unique<TFieldDataLink>()), markedRows_(*this)
{
    InstallDataTabFlagHooks();
    link_->OnDataChange = [this] { DataChange(); };
    link_->OnActiveChange = [this] { markedRows_.Connect(); };
    link_->OnFocusControl = [this] { return FocusIfShowing(this); };
}

TFDBCheckBox::~TFDBCheckBox()
{
    link_->Detach();
}

void TFDBCheckBox::SetDataSource(db::TDataSource* source)
{
    link_->SetDataSource(source);
    markedRows_.Connect();
    DataChange();
}

void TFDBCheckBox::SetFieldsInfo(TFFieldsInfo* info)
{
    fieldsInfo_ = info;
    update();
}

void TFDBCheckBox::DataChange()
{
    db::TField* f = Field();
    const bool on = f && !f->IsNull() && f->AsBoolean();
    if (isChecked() != on)
        setChecked(on);
}

bool TFDBCheckBox::WriteValue(bool value)
{
    return RunControlAction([&] {
        db::TField* f = Field();
        // The abort leaves before the write, so a refusal leaves the field as it was.
        if (!f || !link_->CanModify() || !link_->Edit())
            throw db::EAbort();
        f->SetAsBoolean(value);
        DataChange();
    });
}

void TFDBCheckBox::nextCheckState()
{
    // The field decides: the box shows what it holds afterwards.
    WriteValue(!isChecked());
    // Set after a refused write too: it records the click, not a change.
    clicked_ = true;
}

void TFDBCheckBox::focusInEvent(QFocusEvent* e)
{
    QCheckBox::focusInEvent(e);
    // Coming back from a popup or another window is no new entry: focusOutEvent left entered_
    // true, so stateOnEntry_ keeps its older value. A first focus counts whatever its reason.
    const bool entry = !entered_ || (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason);
    if (!entry)
        return;
    entered_ = true;
    stateOnEntry_ = isChecked();
    clicked_ = false;
    db::TField* f = Field();
    if (f && f->IsNull() && link_->Inserting())
        RunControlAction([&] { DoDefaultValue(f); });
}

void TFDBCheckBox::focusOutEvent(QFocusEvent* e)
{
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        entered_ = false;
    QCheckBox::focusOutEvent(e);
}

void TFDBCheckBox::DoDefaultValue(db::TField* field)
{
    RunDefaultValue(OnDefaultValue, field);
}

void TFDBCheckBox::mousePressEvent(QMouseEvent* e)
{
    // Taking the focus runs the entry step, which clears clicked_, before the release of the mouse
    // button toggles the box.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    if (OnMouseDown)
        OnMouseDown(e);
    QCheckBox::mousePressEvent(e);
}

void TFDBCheckBox::contextMenuEvent(QContextMenuEvent* e)
{
    if (!popupMenu_) {
        QCheckBox::contextMenuEvent(e);
        return;
    }
    PrepareControlPopup(this, popupMenu_);
    popupMenu_->popup(e->globalPos());
}

void TFDBCheckBox::showEvent(QShowEvent* e)
{
    QCheckBox::showEvent(e);
    markedRows_.Connect();
}

} // namespace orbela::lib
