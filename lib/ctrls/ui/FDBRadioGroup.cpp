/*
 * Shows a field's value as one checked button of a list and writes the value of the button
 * clicked. Both directions meet in DataChange: the link calls it when data changes and WriteItem
 * calls it after every attempt, so the marks follow the field, not the click. The buttons pass
 * keys, menus and focus events to the group, which treats itself and its buttons as one stop:
 * Entry opens a visit when the focus comes from outside, and Leave closes it.
 */
#include "lib/ctrls/ui/FDBRadioGroup.h"

#include "lib/ctrls/ui/FFramedEdit.h"
#include "platform/db/DBError.h"

#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>

namespace orbela::lib {

namespace {

// A popup or a window switch borrows the focus for a while; the visit to the control goes on, and
// its entry values with it.
bool IsExitReason(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

} // namespace

// --- the buttons -----------------------------------------------------------------------------

TFDBRadioButton::TFDBRadioButton(const QString& caption, TFDBRadioGroup& group)
    : QRadioButton(caption, &group), group_(group)
{
    // Radio buttons exclude their siblings by default; here buttonGroup_ does it, so that
    // CheckIndex can lift the exclusion in one place.
    setAutoExclusive(false);
    // Tab reaches the group, which hands the focus on; a click focuses the button.
    setFocusPolicy(Qt::ClickFocus);
}

void TFDBRadioButton::nextCheckState()
{
    // The exclusive group unchecks the button checked before through this
    // step; only a click on an unchecked button writes.
    if (isChecked()) {
        QRadioButton::nextCheckState();
        return;
    }
    // The button does not check itself: WriteItem writes, and DataChange then checks whichever
    // button the field asks for. The position in this list is the item index, because Rebuild
    // appends the buttons in item order.
    const auto& b = group_.Buttons();
    const auto it = std::find(b.begin(), b.end(), this);
    if (it != b.end())
        group_.WriteItem(int(it - b.begin()));
}

void TFDBRadioButton::keyPressEvent(QKeyEvent* e)
{
    // The accepted flag is the answer: a key the group leaves ignored goes on to Qt's own
    // handling.
    group_.ButtonKeyPress(*this, e);
    if (!e->isAccepted())
        QRadioButton::keyPressEvent(e);
}

void TFDBRadioButton::mousePressEvent(QMouseEvent* e)
{
    QRadioButton::mousePressEvent(e);
}

void TFDBRadioButton::contextMenuEvent(QContextMenuEvent* e)
{
    group_.ButtonContextMenu(*this, e);
}

void TFDBRadioButton::focusInEvent(QFocusEvent* e)
{
    QRadioButton::focusInEvent(e);
    group_.ButtonFocusIn(e);
}

void TFDBRadioButton::focusOutEvent(QFocusEvent* e)
{
    QRadioButton::focusOutEvent(e);
    group_.ButtonFocusOut(e);
}

// --- the group -------------------------------------------------------------------------------

TFDBRadioGroup::TFDBRadioGroup(QWidget* parent)
    : QGroupBox(parent), link_(std::make_unique<TFieldDataLink>()), markedRows_(*this),
      buttonGroup_(new QButtonGroup(this)), layout_(new QGridLayout(this))
{
    InstallDataTabFlagHooks();
    buttonGroup_->setExclusive(true);
    setFocusPolicy(Qt::TabFocus);
    link_->OnDataChange = [this] { DataChange(); };
    link_->OnActiveChange = [this] { markedRows_.Connect(); };
    link_->OnFocusControl = [this] { return FocusIfShowing(this); };
}

TFDBRadioGroup::~TFDBRadioGroup()
{
    link_->Detach();
}

void TFDBRadioGroup::SetDataSource(db::TDataSource* source)
{
    link_->SetDataSource(source);
    markedRows_.Connect();
    DataChange();
}

void TFDBRadioGroup::SetFieldsInfo(TFFieldsInfo* info)
{
    fieldsInfo_ = info;
    update();
}

void TFDBRadioGroup::SetItems(const QStringList& items)
{
    items_ = items;
    Rebuild();
}

void TFDBRadioGroup::SetValues(const QStringList& values)
{
    values_ = values;
    // New values change only which item matches the field; the captions stay, so the buttons need
    // no rebuild.
    DataChange();
}

void TFDBRadioGroup::SetColumns(int columns)
{
    // Rebuild divides by columns_, so it must be at least 1.
    columns_ = std::max(1, columns);
    Rebuild();
}

// An item past the end of the values stands for its own caption: items A, B, C with values 1, 2
// give 1, 2, C. An index out of range gives a null string.
QString TFDBRadioGroup::ItemValue(int i) const
{
    if (i < 0 || i >= items_.size())
        return {};
    return i < values_.size() ? values_[i] : items_[i];
}

// Replaces all buttons, so pointers to the old ones end here. The grid fills column by column:
// five items in two columns give (5 + 2 - 1) / 2 = 3 rows, and item 3 lands in row 0, column 1.
// The new buttons start unchecked, hence the DataChange at the end.
void TFDBRadioGroup::Rebuild()
{
    for (auto* b : buttons_) {
        buttonGroup_->removeButton(b);
        delete b;
    }
    buttons_.clear();
    const int rows = int((items_.size() + columns_ - 1) / columns_);
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new TFDBRadioButton(items_[i], *this);
        buttonGroup_->addButton(b, i);
        layout_->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        buttons_.push_back(b);
    }
    DataChange();
}

int TFDBRadioGroup::ItemIndex() const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return int(i);
    return -1;
}

void TFDBRadioGroup::CheckIndex(int index)
{
    if (index == ItemIndex())
        return;
    if (index < 0 || index >= int(buttons_.size())) {
        // An exclusive group keeps one button checked: none is checked only
        // with the exclusion lifted for the moment.
        buttonGroup_->setExclusive(false);
        for (auto* b : buttons_)
            b->setChecked(false);
        buttonGroup_->setExclusive(true);
        return;
    }
    // The group unchecks the former button through its nextCheckState, which finds it still
    // checked and writes nothing.
    buttons_[size_t(index)]->setChecked(true);
}

// Compares the field's text with each ItemValue; of items with equal values the first wins.
// Without a field, with a null, or with a value no item has, index stays -1 and CheckIndex clears
// every button.
void TFDBRadioGroup::DataChange()
{
    db::TField* f = Field();
    int index = -1;
    if (f && !f->IsNull()) {
        const QString v = f->Text();
        for (int i = 0; i < items_.size(); ++i)
            if (ItemValue(i) == v) {
                index = i;
                break;
            }
    }
    CheckIndex(index);
}

void TFDBRadioGroup::Reset()
{
    DataChange();
}

bool TFDBRadioGroup::WriteItem(int i)
{
    const bool ok = RunControlAction([&] {
        db::TField* f = Field();
        if (!f || !link_->CanModify() || !link_->Edit())
            throw db::EAbort();
        f->SetText(ItemValue(i));
        // Reached only after SetText returned, so a refused write does not count as a change.
        changed_ = true;
    });
    DataChange();
    return ok;
}

void TFDBRadioGroup::DoDefaultValue(db::TField* field)
{
    RunDefaultValue(OnDefaultValue, field);
}

bool TFDBRadioGroup::FocusInside() const
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f));
}

void TFDBRadioGroup::FocusCheckedButton()
{
    if (buttons_.empty())
        return;
    const int i = ItemIndex();
    // With none checked the first button gets the focus, but it stays unchecked and nothing is
    // written.
    TFDBRadioButton* b = buttons_[size_t(i >= 0 ? i : 0)];
    b->setFocus(Qt::OtherFocusReason);
    DataChange();
    changed_ = false;
}

void TFDBRadioGroup::Entry()
{
    // Focus moving between the group and its buttons may come here again; the values of the first
    // entry must stand.
    if (inside_)
        return;
    inside_ = true;
    changed_ = false;
    db::TField* v = Field();
    // Read before the suggested value is filled in, so it holds what the field had on arrival; a
    // null is kept as an empty text.
    valueOnEntry_ = v && !v->IsNull() ? v->Text() : QString();
    db::TField* f = Field();
    if (f && f->IsNull() && link_->Inserting())
        RunControlAction([&] { DoDefaultValue(f); });
}

void TFDBRadioGroup::Leave(Qt::FocusReason reason)
{
    if (!IsExitReason(reason))
        return;
    // The focus widget is already the new one: moving among the buttons and
    // the group itself is no exit.
    if (!FocusInside())
        inside_ = false;
}

void TFDBRadioGroup::focusInEvent(QFocusEvent* e)
{
    QGroupBox::focusInEvent(e);
    // Without this step the code below would hand the focus back to a button, and Tab could not
    // get out of the group.
    if (fromButton_ && (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)) {
        // Tabbing out of a button reached the group itself: go on past it.
        fromButton_ = false;
        focusNextPrevChild(e->reason() == Qt::TabFocusReason);
        return;
    }
    fromButton_ = false;
    if (!IsExitReason(e->reason()) && inside_)
        return;
    Entry();
    // Moving the focus to a button fires this widget's focus-out and the button's focus-in.
    // FocusInside keeps the first from ending the visit, and inside_ keeps the second from
    // starting another.
    FocusCheckedButton();
}

void TFDBRadioGroup::focusOutEvent(QFocusEvent* e)
{
    QGroupBox::focusOutEvent(e);
    Leave(e->reason());
}

void TFDBRadioGroup::ButtonFocusIn(QFocusEvent* e)
{
    fromButton_ = false;
    if (!IsExitReason(e->reason()) && inside_)
        return;
    Entry();
}

void TFDBRadioGroup::ButtonFocusOut(QFocusEvent* e)
{
    // Qt has already set the new focus widget here. The flag lets focusInEvent tell a Tab out of a
    // button from a Tab arriving from outside.
    fromButton_ = QApplication::focusWidget() == this;
    Leave(e->reason());
}

void TFDBRadioGroup::ButtonContextMenu(TFDBRadioButton&, QContextMenuEvent* e)
{
    if (!popupMenu_)
        return;
    // PrepareControlPopup works for the focused control, so the focus has to be inside the group
    // first.
    FocusCheckedButton();
    PrepareControlPopup(this, popupMenu_);
    popupMenu_->popup(e->globalPos());
}

void TFDBRadioGroup::ButtonKeyPress(TFDBRadioButton&, QKeyEvent* e)
{
    const int key = e->key();
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !(e->modifiers() & Qt::ControlModifier)) {
        // A button's own keys: one record back or forward.
        e->accept();
        // The key is already accepted, so without an open dataset it does nothing and still does
        // not reach Qt's button handling. With Ctrl held, Up and Down skip this branch.
        if (db::TDataSet* ds = link_->DataSet(); ds && ds->Active())
            RunControlAction([&] { ds->MoveBy(key == Qt::Key_Up ? -1 : 1); });
        return;
    }
    // Key events arrive accepted; clearing the flag makes its later state the answer of
    // GroupKeyPress.
    e->ignore();
    GroupKeyPress(e);
    // Qt's buttons would move the focus and check the next button by an arrow.
    if (arrow)
        e->accept();
}

void TFDBRadioGroup::keyPressEvent(QKeyEvent* e)
{
    GroupKeyPress(e);
    if (!e->isAccepted())
        QGroupBox::keyPressEvent(e);
}

void TFDBRadioGroup::showEvent(QShowEvent* e)
{
    QGroupBox::showEvent(e);
    markedRows_.Connect();
}

} // namespace orbela::lib
