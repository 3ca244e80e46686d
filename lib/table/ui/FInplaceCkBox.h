#pragma once
// TFInplaceCkBox: the grid's in-place check box for Boolean columns. A child of
// the grid's viewport placed over the current cell; the grid binds it when the
// current cell moves to a Boolean column while the grid has the focus, and
// places it again after scrolling and resizing (never from painting: Qt must
// not show widgets or move the focus while it paints).
//
// Two looks: selected (the highlight colours of a selected cell; the look it
// gets when bound) and editing (the window colours). Its keys are the key
// map's; a key it hands to the grid runs the grid's key handling and is then
// consumed. Deactivating writes a changed value into the field and hides the
// box. It asks the grid's question of every in-place editor (the grid's, the
// column's and the link's read-only, the editing option, the field): a cell
// that takes no value never changes, and a click or key on it is ignored
// without a box.

#include "lib/table/ui/KeyMap.h"

#include <QVariant>
#include <QWidget>

namespace orbela::lib {

class TFDBGrid;

class TFInplaceCkBox : public QWidget {
    Q_OBJECT
public:
    explicit TFInplaceCkBox(TFDBGrid& grid);

    TFDBGrid& Grid() const { return grid_; }
    bool Active() const { return field_ != nullptr; }
    db::TField* Field() const { return field_; }
    int Column() const { return column_; }

    // Binds the box to a data column, whose field must be Boolean.
    void Activate(int dataCol);
    // Writes a value changed since the last write into the field, unbinds
    // and hides the box.
    void Deactivate();
    // The dataset into edit when the cell takes a value.
    void StartEdit();
    // The value shown (null reads as unchecked).
    bool Checked() const;
    const QVariant& Value() const { return current_; }
    const QVariant& ActivationValue() const { return activation_; }
    // Only when the cell takes a value: the value shown becomes v; the first
    // change puts the dataset into edit.
    void SetChecked(bool v);
    bool SelectedLook() const { return selectedLook_; }
    void SetSelectedLook(bool v);
    // Reads the value again from the field; when a value was copied (F4),
    // deactivates and moves the grid to its next tab-stop column.
    void ReloadValue(bool copied);
    // The dataset asks the controls for their values: a changed value into
    // the field, the box staying bound.
    void WriteValue();
    // The record the box was bound on (0: a new record).
    qint64 BoundRid() const { return boundRid_; }
    // The dataset moved: unbinds without writing (the dataset took the value
    // before it moved).
    void Drop();
    // The data changed on the same record: the value shown follows the field
    // unless the user changed it.
    void Resync();
    Qt::Alignment Alignment = Qt::AlignHCenter;
    QColor FontColor;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool BoxKey(TKeyStroke& key);
    // Hands the key to the grid's key handling, errors ignored.
    void ToGrid(const TKeyStroke& key);
    void FocusGrid();
    bool FieldCanModify() const;

    TFDBGrid& grid_;
    db::TField* field_ = nullptr;
    int column_ = -1;
    QVariant activation_;
    QVariant current_;
    bool selectedLook_ = false;
    bool changed_ = false; // a value shown that the field has not taken yet
    qint64 boundRid_ = 0;
};

} // namespace orbela::lib
