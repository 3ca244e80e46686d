#pragma once
// TFDBEdit: the data edit of the detail part of every agenda window, a framed
// line edit (FFramedEdit.h) on one field of its data source.
//
//  - unfocused it shows the field's display text, focused its edit text; the
//    maximum length follows the field's size; the alignment the field's;
//  - the first typed change puts the dataset into edit (a locked record
//    refuses the keystroke with its error);
//  - its link answers UpdateData (before every post and move) by writing the
//    typed text through the field (OnSetText, validation), and so does the
//    exit; a refused text on exit shows its error and keeps the focus; the
//    same text is not written again: a later exit leaves it typed (shown as
//    typed), a later post, move or close drops it for the record's value; a
//    text a fault from below kept out of the field is written again by the
//    next exit or save (RefusedText.h);
//  - a record change re-reads the text unless the user is typing;
//  - read-only when the field or the dataset cannot be modified; its value
//    keeps the normal text colour (a value the user cannot change is still a
//    value to read, not a disabled one);
//  - sized by its field in its own font: a number, date or time gets the room
//    of the widest value its format prints, and never less; a text the room
//    of its size (a long one up to a line of kHintChars characters, and at
//    least kMinChars), and it takes the width a layout has to spare;
//  - focus entry frames it, then an empty field of a new record gets its
//    suggested value (OnDefaultValue).

#include "lib/ctrls/ui/FDBControls.h"
#include "lib/ctrls/ui/FFramedEdit.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FieldDataLink.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/RefusedText.h"
#include "lib/table/ui/KeyMap.h"

#include <QPointer>
#include <memory>

namespace orbela::lib {

class TFDBEdit : public TFFramedEdit, public IKeyMapControl {
    Q_OBJECT
public:
    explicit TFDBEdit(QWidget* parent = nullptr);
    ~TFDBEdit() override;

    // --- data ---------------------------------------------------------------------------
    db::TDataSource* DataSource() const override { return link_->DataSource(); }
    void SetDataSource(db::TDataSource* source);
    QString DataField() const { return link_->FieldName(); }
    void SetDataField(const QString& name) { link_->SetFieldName(name); }
    db::TField* Field() const override { return link_->Field(); }
    TFieldDataLink& DataLink() const { return *link_; }
    TEditMarkedRows& MarkedRowsAdapter() { return markedRows_; }

    // --- size ---------------------------------------------------------------------------
    static constexpr int kHintChars = 30;
    static constexpr int kMinChars = 8;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // --- properties ---------------------------------------------------------------------
    bool ReadOnly() const { return link_->ReadOnly; }
    void SetReadOnly(bool readOnly);
    TInterfaceMode InterfaceMode() const { return interfaceMode_; }
    void SetInterfaceMode(TInterfaceMode mode) { interfaceMode_ = mode; }
    TFFieldsInfo* FieldsInfo() const { return fieldsInfo_; }
    void SetFieldsInfo(TFFieldsInfo* info);
    TDuplicateQueryEvent OnDuplicateQuery;
    TDefaultValueEvent OnDefaultValue;
    TKeyEnterPressEvent OnKeyEnterPress;

    // --- operations ---------------------------------------------------------------------
    void DoDefaultValue(db::TField* field) override;
    virtual void DoKeyEnterPress(QWidget* sender, QWidget*& next);
    // Writes the typed text through the field when the user changed it;
    // raises when the field refuses it.
    void UpdateData();
    // Shows the field's value again (drops the typed text).
    void Reset();
    // Whether the text typed is the one the field refused last, still
    // waiting for the user's mend.
    bool HoldsRefusedText() const { return isModified() && refused_.Holds(text()); }

    // --- the key map --------------------------------------------------------------------
    TKeyControlKind KeyControlKind() const override { return TKeyControlKind::Edit; }
    QWidget* KeyWidget() override { return this; }
    TInterfaceToMarkedRows* KeyMarkedRows() override { return &markedRows_; }
    bool KeyReadOnly() const override { return ReadOnly(); }
    TDuplicateQueryEvent KeyDuplicateQuery() const override { return OnDuplicateQuery; }
    QMenu* KeyPopupMenu() const override { return PopupMenu(); }

protected:
    QString OwnPaintText() const override;
    Qt::Alignment OwnPaintAlignment() const override;
    void Entered() override;
    void DoExit() override;
    void Exited() override;
    void PreparePopup(QMenu* menu) override;
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool FramedKey(TKeyStroke& k);
    bool EditingKey(TKeyStroke& k);
    void EnterFramed();
    void DataChange();
    // The link's UpdateData (before a post, a move, a close).
    void LinkUpdateData();
    void TextEdited();
    void ApplyReadOnly();
    // The width of the text the field needs shown (minimum: the least it
    // may get); -1 without a field.
    int TextRoom(bool minimum) const;
    // The edit's width around a text of that width (height: the edit's
    // hinted height, which the style may size by).
    int WidthFor(int room, int height) const;
    // A new field: its size policy, and the layouts learn its size.
    void FieldSized(db::TField* field);

    std::unique_ptr<TFieldDataLink> link_;
    TEditMarkedRows markedRows_;
    QPointer<TFFieldsInfo> fieldsInfo_;
    TInterfaceMode interfaceMode_ = TInterfaceMode::imOld;
    bool reverting_ = false;
    // The text the field refused last, while it stays typed.
    TRefusedText refused_;
    const db::TField* sizedField_ = nullptr;
};

} // namespace orbela::lib
