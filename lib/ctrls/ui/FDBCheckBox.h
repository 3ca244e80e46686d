#pragma once
// TFDBCheckBox: a check box on a Boolean field of its data source. A null
// value shows unchecked. A click (or Space) puts the dataset into edit and
// writes the opposite value; the box then shows what the field holds, so a
// refused edit (a locked record, a read-only field) changes nothing. It
// remembers its state on focus entry and whether it was clicked since (Esc
// goes back to it).

#include "lib/ctrls/ui/FDBControls.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FieldDataLink.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/ui/KeyMap.h"

#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <memory>

class QMenu;

namespace orbela::lib {

class TFDBCheckBox : public QCheckBox, public IKeyMapControl {
    Q_OBJECT
public:
    explicit TFDBCheckBox(QWidget* parent = nullptr);
    ~TFDBCheckBox() override;

    db::TDataSource* DataSource() const override { return link_->DataSource(); }
    void SetDataSource(db::TDataSource* source);
    QString DataField() const { return link_->FieldName(); }
    void SetDataField(const QString& name) { link_->SetFieldName(name); }
    db::TField* Field() const override { return link_->Field(); }
    TFieldDataLink& DataLink() const { return *link_; }
    TCbMarkedRows& MarkedRowsAdapter() { return markedRows_; }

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
    std::function<void(QMouseEvent*)> OnMouseDown;

    void DoDefaultValue(db::TField* field) override;
    // Writes value into the field, the dataset put into edit first; false
    // when that was refused (its error shown).
    bool WriteValue(bool value);
    bool StateOnEntry() const { return stateOnEntry_; }
    bool ClickedSinceEntry() const { return clicked_; }

    // --- the key map --------------------------------------------------------------------
    TKeyControlKind KeyControlKind() const override { return TKeyControlKind::CheckBox; }
    QWidget* KeyWidget() override { return this; }
    TInterfaceToMarkedRows* KeyMarkedRows() override { return &markedRows_; }
    bool KeyReadOnly() const override { return ReadOnly(); }
    TDuplicateQueryEvent KeyDuplicateQuery() const override { return OnDuplicateQuery; }
    QMenu* KeyPopupMenu() const override { return PopupMenu(); }

protected:
    void nextCheckState() override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool TableKey(TKeyStroke& k);
    void DataChange();

    std::unique_ptr<TFieldDataLink> link_;
    TCbMarkedRows markedRows_;
    QPointer<TFFieldsInfo> fieldsInfo_;
    QPointer<QMenu> popupMenu_;
    TInterfaceMode interfaceMode_ = TInterfaceMode::imOld;
    bool stateOnEntry_ = false;
    bool clicked_ = false;
    bool entered_ = false;
};

} // namespace orbela::lib
