#pragma once
// TFDBRadioGroup: a group box of radio buttons on one field of its data
// source. Each button stands for an item; the field holds the item's stored
// value (Values, or the caption itself when there are no values). A null or
// unknown value checks no button. A click puts the dataset into edit and
// writes the value; the buttons then show what the field holds, so a refused
// edit changes nothing.
//
// The group box takes the focus from the keyboard (Tab, the focus
// navigation) and hands it on to the checked button, or the first; the
// buttons take it by a click. Qt's buttons would act on the arrows
// themselves (move the focus and check the next button); here the group's
// keys come first: Up and Down on a button move one record, and the
// selection never changes by an arrow.

#include "lib/ctrls/ui/FDBControls.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FieldDataLink.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/ui/KeyMap.h"

#include <QGroupBox>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QStringList>
#include <memory>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QMenu;

namespace orbela::lib {

class TFDBRadioGroup;

// One button of the group: its click and its keys go to the group.
class TFDBRadioButton : public QRadioButton {
    Q_OBJECT
public:
    TFDBRadioButton(const QString& caption, TFDBRadioGroup& group);
    TFDBRadioGroup& Group() const { return group_; }

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    TFDBRadioGroup& group_;
};

class TFDBRadioGroup : public QGroupBox, public IKeyMapControl {
    Q_OBJECT
public:
    explicit TFDBRadioGroup(QWidget* parent = nullptr);
    ~TFDBRadioGroup() override;

    db::TDataSource* DataSource() const override { return link_->DataSource(); }
    void SetDataSource(db::TDataSource* source);
    QString DataField() const { return link_->FieldName(); }
    void SetDataField(const QString& name) { link_->SetFieldName(name); }
    db::TField* Field() const override { return link_->Field(); }
    TFieldDataLink& DataLink() const { return *link_; }
    TRgMarkedRows& MarkedRowsAdapter() { return markedRows_; }

    // The captions of the buttons and their stored values.
    const QStringList& Items() const { return items_; }
    void SetItems(const QStringList& items);
    const QStringList& Values() const { return values_; }
    void SetValues(const QStringList& values);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    // The stored value of item i (its caption when it has no value).
    QString ItemValue(int i) const;
    // The checked button's index; -1 when none is checked.
    int ItemIndex() const;
    const std::vector<TFDBRadioButton*>& Buttons() const { return buttons_; }

    bool ReadOnly() const { return link_->ReadOnly; }
    void SetReadOnly(bool readOnly) { link_->ReadOnly = readOnly; }
    TInterfaceMode InterfaceMode() const { return interfaceMode_; }
    void SetInterfaceMode(TInterfaceMode mode) { interfaceMode_ = mode; }
    TFFieldsInfo* FieldsInfo() const { return fieldsInfo_; }
    void SetFieldsInfo(TFFieldsInfo* info);
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
    TDuplicateQueryEvent OnDuplicateQuery;
    TDefaultValueEvent OnDefaultValue;

    void DoDefaultValue(db::TField* field) override;
    // Focuses the checked button (the first when none is checked) and shows
    // the field's value again; the changed note is cleared. Focusing a button
    // never checks it on Qt, so nothing on the record is to be undone.
    void FocusCheckedButton();
    // Writes item i's value into the field, the dataset put into edit first;
    // false when refused (its error shown).
    bool WriteItem(int i);
    // The selection changed since the group got the focus.
    bool ChangedSinceEntry() const { return changed_; }
    // Shows the field's value again.
    void Reset();
    // The group or one of its buttons has the focus.
    bool FocusInside() const;

    // --- the key map --------------------------------------------------------------------
    TKeyControlKind KeyControlKind() const override { return TKeyControlKind::RadioGroup; }
    QWidget* KeyWidget() override { return this; }
    TInterfaceToMarkedRows* KeyMarkedRows() override { return &markedRows_; }
    bool KeyReadOnly() const override { return ReadOnly(); }
    TDuplicateQueryEvent KeyDuplicateQuery() const override { return OnDuplicateQuery; }
    QMenu* KeyPopupMenu() const override { return PopupMenu(); }

protected:
    friend class TFDBRadioButton;
    // The group's key handling (a button's keys come here after its own).
    virtual void GroupKeyPress(QKeyEvent* e);
    void ButtonKeyPress(TFDBRadioButton& button, QKeyEvent* e);
    void ButtonFocusIn(QFocusEvent* e);
    void ButtonFocusOut(QFocusEvent* e);
    void ButtonContextMenu(TFDBRadioButton& button, QContextMenuEvent* e);
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool TableKey(TKeyStroke& k);
    void DataChange();
    void Rebuild();
    void Entry();
    void Leave(Qt::FocusReason reason);
    void CheckIndex(int index);

    std::unique_ptr<TFieldDataLink> link_;
    TRgMarkedRows markedRows_;
    QPointer<TFFieldsInfo> fieldsInfo_;
    QPointer<QMenu> popupMenu_;
    TInterfaceMode interfaceMode_ = TInterfaceMode::imOld;
    QStringList items_;
    QStringList values_;
    int columns_ = 1;
    std::vector<TFDBRadioButton*> buttons_;
    QButtonGroup* buttonGroup_;
    QGridLayout* layout_;
    bool changed_ = false;
    QString valueOnEntry_; // the field's text when the group got the focus (null: none)
    bool inside_ = false;     // the focus is in the group (entered, not left)
    bool fromButton_ = false; // the focus left a button of the group for the group itself
};

} // namespace orbela::lib
