#pragma once
// TFDBFilterGrid: the panel in which the user types conditions row by row (a
// field, an operator, a value and a connector that joins the row to the next
// one) and which hands them on as a TFFilter.
//
// Two modes: filter mode (all four columns, the record selection) and search
// mode (no operator column, only the "." and "&" connectors, the search).
// Almost everything is done from the keyboard: the arrow keys move between the
// columns and rows, Enter in the connector column adds the next row or
// finishes the condition.
//
// Layout: a splitter with a 2-pixel handle between the left part (field and
// operator columns) and the right part (value and connector columns). Rows are
// 22 pixels apart and the grid is 22 × rows + 3 high; the container that holds
// it scrolls. Adding, deleting and renumbering rows touch only the rows
// concerned, never the layout of every row.
//
// Ownership of the filters passed to the events: the listener receives an
// owning pointer; when it keeps the filter (the filter history does) it moves
// it out, otherwise the grid frees it after the call.
//
// Internal consistency errors (misuse by program code) are lib::EInternalError
// whose message ends with " (FDBFilterGrid)".

#include "lib/filter/FFilter.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QSplitter;

namespace orbela::db {
class TField;
}

namespace orbela::lib {

enum class TFunctionMode { fmFilter, fmSearch };

// The listener keeps the filter by moving it out of the pointer.
using TFFilterCommandEvent = std::function<void(std::unique_ptr<TFFilter>& filter)>;
using TSearchCommandEvent = std::function<void(bool okExit)>;

// One offered field: the name written into conditions and its field.
struct TFilterFieldName {
    QString Name;
    db::TField* Field = nullptr;
};

class TFDBFilterGrid;

class TCtrlRow;

namespace filtergrid {

class TGridPart;
enum class TColumn { Field, Operator, Value, Connector };

// The combos of a row: drop-down lists whose keys the grid handles first.
class TFilterCombo : public QComboBox {
public:
    TFilterCombo(TFDBFilterGrid& grid, TColumn column, QWidget* parent);
    const TColumn Column;
    TCtrlRow* Row = nullptr;   // null once the row is deleted
    void showPopup() override;
protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
private:
    TFDBFilterGrid& grid_;
    bool popupWatched_ = false;
};

// The value edit of a row.
class TFilterEdit : public QLineEdit {
public:
    TFilterEdit(TFDBFilterGrid& grid, QWidget* parent);
    TCtrlRow* Row = nullptr;
protected:
    void keyPressEvent(QKeyEvent* event) override;
private:
    TFDBFilterGrid& grid_;
};

} // namespace filtergrid

// One condition row. Its four controls belong to the grid's parts; the
// operator and connector shown are the combos' own choices (-1: none).
class TCtrlRow {
public:
    int Index = 0;                 // position in the grid (its controls' place)
    QString FieldName;             // empty when no offered field is chosen
    filtergrid::TFilterCombo* FieldCombo = nullptr;
    filtergrid::TFilterCombo* OperatorCombo = nullptr;
    filtergrid::TFilterEdit* ValueEdit = nullptr;
    filtergrid::TFilterCombo* ConnectorCombo = nullptr;

    int Operator() const;
    int Connector() const;         // -1 when none is chosen
    QString Value() const;
};

QString FilterGridAssertText(const QString& text);

class TFDBFilterGrid : public QFrame {
    Q_OBJECT
public:
    explicit TFDBFilterGrid(QWidget* parent = nullptr);
    ~TFDBFilterGrid() override;

    // --- properties -------------------------------------------------------------------------
    TFunctionMode FunctionMode() const { return mode_; }
    void SetFunctionMode(TFunctionMode mode);
    bool HideUnused() const { return hideUnused_; }
    // Set to true, it removes the rows that take no part at once.
    void SetHideUnused(bool value);
    // The width of the left part (field and operator columns).
    int SplitterPos() const;
    void SetSplitterPos(int value);

    TFFilterCommandEvent OnSearchChanged;   // search mode: the conditions changed
    TSearchCommandEvent OnSearchCommand;    // search mode: confirmed (true) or cancelled (false)
    TFFilterCommandEvent OnFilterChanged;   // filter mode: the conditions changed
    TFFilterCommandEvent OnFilterCommand;   // filter mode: the user confirmed the conditions

    // --- operations ---------------------------------------------------------------------------
    // The offered fields: those that may be filtered on. The rows that exist get
    // their field lists; a row keeps its field when it is offered, otherwise its
    // field and value are chosen as for a new row.
    void SetFieldNames(const std::vector<TFilterFieldName>& fields);
    const std::vector<TFilterFieldName>& FieldNames() const { return fields_; }
    // The conditions of the rows. No offered field is an internal error.
    std::unique_ptr<TFFilter> CreateFilter() const;
    // Rebuilds the rows from the filter; false for none.
    bool LoadFilter(const TFFilter* filter);
    // Keeps only the first row, with its value and connector choice cleared.
    void ClearRows();
    // An empty row (field chosen, no value) for every offered field without a row.
    void AddAllFieldRows();
    void FocusLastValue();
    void FocusLastField();

    virtual QString GetFilterDisplayText() const;
    virtual void SearchChanged();
    virtual void SearchCommand(bool okExit);
    virtual void FilterChanged();
    virtual void FilterCommand();

    // --- rows ---------------------------------------------------------------------------------
    int RowCount() const { return int(rows_.size()); }
    TCtrlRow& Row(int index) const { return *rows_.at(size_t(index)); }
    int CurrentRow() const { return currentRow_; }
    // Adds a row at the bottom as the user's "&" does: the operator and connector
    // lists filled, the field after the previous row's and that field's value.
    TCtrlRow& AddRow();

    // Widths of the operator and connector columns (widest text + 26 pixels).
    int OperatorColumnWidth() const { return operatorWidth_; }
    int ConnectorColumnWidth() const { return connectorWidth_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    friend class filtergrid::TFilterCombo;
    friend class filtergrid::TFilterEdit;
    friend class filtergrid::TGridPart;

    TCtrlRow& NewRow();
    void FillConnectors(TCtrlRow& row);
    void ChooseDefaultField(TCtrlRow& row);
    void SetFieldNo(TCtrlRow& row, int fieldNo);
    void SetField(TCtrlRow& row, const QString& name);
    int OfferedIndex(const QString& name) const;
    db::TField* OfferedField(const TCtrlRow& row) const;
    QString CurrentValueText(int fieldNo) const;
    void DeleteRow(int index);
    void DeleteRowsAfter(int index);
    void Renumber(int from);
    void PlaceRow(const TCtrlRow& row);
    // Stretches every row's controls to the columns (a change of width or font).
    void LayoutRows();
    void UpdateHeight();
    void MeasureColumns();
    void NormalizeConnectors();
    void DelUnusedCtrlRow();
    void Pass(const TFFilterCommandEvent& event);
    TCtrlRow* RowAt(int index) const;

    // User changes and keys (from the row controls).
    void FieldActivated(TCtrlRow& row);
    void OperatorActivated(TCtrlRow& row);
    void ValueEdited(TCtrlRow& row);
    void ConnectorActivated(TCtrlRow& row);
    bool ComboKey(filtergrid::TFilterCombo& combo, QKeyEvent& event);
    bool EditKey(filtergrid::TFilterEdit& edit, QKeyEvent& event);
    bool ConnectorKey(TCtrlRow& row, QKeyEvent& event);
    void ConnectorEnter(TCtrlRow& row);
    bool PopupEvent(filtergrid::TFilterCombo& combo, QEvent& event);
    void Focus(TCtrlRow* row, filtergrid::TColumn column);

    TFunctionMode mode_ = TFunctionMode::fmFilter;
    bool hideUnused_ = false;
    std::vector<TFilterFieldName> fields_;
    std::vector<std::unique_ptr<TCtrlRow>> rows_;
    int currentRow_ = 0;
    int operatorWidth_ = 40;
    int connectorWidth_ = 37;
    QSplitter* splitter_ = nullptr;
    filtergrid::TGridPart* left_ = nullptr;
    filtergrid::TGridPart* right_ = nullptr;
};

} // namespace orbela::lib
