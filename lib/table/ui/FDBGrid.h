#pragma once
// TFDBGrid: the data grid of every agenda window. A QTableView over a model
// that keeps a window of the rows around the dataset's current record (see
// FDBGridModel.h), with the program's conventions:
//
//  - the dataset leads: a click, a key or the scroll bar asks the dataset to
//    move, and the view follows its notifications; a refused move (a post
//    question answered No, a failed check, a locked record) leaves both where
//    they were. Nothing is moved from a selection-model signal;
//  - the scroll bar shows what is known without reading: the exact position
//    when the table has a fresh position index at hand, else only the start,
//    the middle or the end. Only a drag of its thumb to an arbitrary place may
//    build the position index;
//  - marking records with the mouse in the indicator column (the marks live
//    with the table), sorting by a click on a column title through the fields
//    companion, tab stops per column from the companion;
//  - painting: check glyphs for Boolean fields, memo texts, pictures of fields
//    holding image bytes, the marked rows' colour and a colour hook for the
//    window, titles with order and tab/duplicate markers and the lookup mark,
//    a title row that grows for wrapped titles.
//
// Columns are the grid's own collection. Numbers crossing the grid's interface
// keep the classic raw numbering: raw column 0 is the indicator (data column i
// is raw column i + 1) and raw row 0 the title row.
//
// The keyboard map of the data controls, the insert step with duplication,
// suggested values and the in-place check box and memo editor are added by the
// key map of the data controls; InsertStep, BooleanColumnEntered and the key
// handlers are their hooks.
//
// No exception leaves a Qt event handler: the silent abort ends quietly, any
// other error reaches the error box. Internal consistency errors are
// lib::EInternalError whose message ends with " (FDBGrids)".

#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/RefusedText.h"
#include "lib/table/ui/FDBGridModel.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/Colors.h"

#include <QColor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

namespace orbela::lib {

class TFDBGrid;

// The window a widget is part of: its MDI child's frame, else its top level.
const QWidget* OwnWindow(const QWidget* w);

QString GridAssertText(const QString& text);
[[noreturn]] void GridAssert(const QString& text);

enum class TGraphicMode { gmNo, gmStretch, gmAdjust };

// The classic grid options.
enum TGridOption : unsigned {
    dgEditing = 1 << 0,
    dgAlwaysShowEditor = 1 << 1,
    dgTitles = 1 << 2,
    dgIndicator = 1 << 3,
    dgColumnResize = 1 << 4,
    dgColLines = 1 << 5,
    dgRowLines = 1 << 6,
    dgTabs = 1 << 7,
    dgRowSelect = 1 << 8,
    dgAlwaysShowSelection = 1 << 9,
    dgConfirmDelete = 1 << 10,
    dgCancelOnExit = 1 << 11,
    dgMultiSelect = 1 << 12,
};
using TGridOptions = unsigned;

// One column of the grid.
struct TColumn {
    QString FieldName;
    QString Title;                       // empty: the field's display label
    int Width = -1;                      // pixels; -1: from the field's display width
    Qt::Alignment Alignment = {};        // {}: the field's
    Qt::Alignment TitleAlignment = Qt::AlignLeft;
    QColor Color;                        // invalid: the grid's base colour
    QColor FontColor;                    // invalid: the grid's text colour
    bool Visible = true;
    bool ReadOnly = false;
};

// How one data cell is painted; OnCalcCellColor may change it.
struct TCellPaintState {
    QColor Brush;                  // background (the column's colour, or the marked colour)
    QColor FontColor;              // text and glyph colour
    bool Highlighted = false;      // painted in the selection's colours
    QStyle::State DrawState = {};  // the cell's state as the view paints it
    int DataRow = 0;               // the cell's row in the window (0 the top row)
    bool Marked = false;           // the drawn record is marked
};

// The grid's OnKeyDown: runs first for every key; setting the key to 0 consumes it.
using TKeyDownEvent = std::function<void(TFDBGrid& sender, TKeyStroke& key)>;
using TCalcCellColorEvent = std::function<void(TFDBGrid& sender, int dataCol, int dataRow, TCellPaintState& state)>;
// Draws a data cell's content itself (its background is painted); answers
// false to leave the cell to the grid.
using TDrawDataCellEvent = std::function<bool(TFDBGrid& sender, QPainter& painter, const QRect& rect, int dataCol,
                                              const TCellPaintState& state)>;
using TUpperLeftClickEvent = std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift)>;

class TFInplaceCkBox;
class TMemoEdit;

class TFDBGrid : public QTableView, public IKeyMapControl, public IFieldsInfoGrid {
    Q_OBJECT
public:
    explicit TFDBGrid(QWidget* parent = nullptr);
    ~TFDBGrid() override;

    // --- data -----------------------------------------------------------------------------
    db::TDataSource* DataSource() const override;
    void SetDataSource(db::TDataSource* source);
    // The selected column's field.
    db::TField* Field() const override { return SelectedField(); }
    db::TField* SelectedField() const;
    TFDBGridModel& GridModel() const { return *model_; }
    TGridMarkedRows& MarkedRowsAdapter() { return markedRows_; }

    // --- columns ---------------------------------------------------------------------------
    // With no columns given, the grid shows one per visible field (made anew at
    // every activation).
    std::vector<TColumn>& Columns() { return columns_; }
    const std::vector<TColumn>& Columns() const { return columns_; }
    void SetColumns(const std::vector<TColumn>& columns);
    // Whether the columns are the grid's own set (given, or changed since)
    // rather than one per visible field remade at every activation.
    bool ColumnsCustomized() const { return !defaultColumns_; }
    // Keeps the present columns, also none at all, at later activations.
    void SetColumnsCustomized() { defaultColumns_ = false; }
    // After Columns() was changed in place: the grid shows the new set (its
    // widths wait for the end of a layout lock).
    void ColumnsChanged();
    // Raised by each change of the column set, a column's order, shown width
    // or hiding: equal revisions mean the columns are as they were.
    quint64 ColumnsRevision() const { return columnsRevision_; }
    // Sets each column's width: its own, else its field's default (the widest
    // value or the title on one line), as its field is now, e.g. after the
    // field's label changed.
    void ApplyColumnWidths();
    int ColumnCount() const { return int(columns_.size()); }
    db::TField* ColumnField(int dataCol) const;
    // The width of a column without a width of its own: its field's display
    // width (or its label's, if longer) in digits of the grid's font.
    int DefaultColumnWidth(int dataCol) const;
    // A text's width on one line in the titles' font (measured once per font).
    int TitleTextWidth(const QString& text) const;
    QString ColumnTitle(int dataCol) const;
    bool ColumnTabStop(int dataCol) const;
    int SelectedIndex() const;
    void SetSelectedIndex(int dataCol);
    // Raw numbering: the indicator is raw column 0.
    int DataToRawColumn(int dataCol) const { return dataCol + 1; }
    int RawToDataColumn(int rawCol) const { return rawCol - 1; }

    // --- properties ------------------------------------------------------------------------
    bool LkpMode() const { return lkpMode_; }
    void SetLkpMode(bool v);
    bool LkpModeByFieldTag() const { return lkpModeByFieldTag_; }
    void SetLkpModeByFieldTag(bool v);
    TColor LkpColor() const { return lkpColor_; }
    void SetLkpColor(TColor v);
    TInterfaceMode InterfaceMode() const { return interfaceMode_; }
    void SetInterfaceMode(TInterfaceMode mode);
    bool RowSizingAllowed() const { return rowSizingAllowed_; }
    void SetRowSizingAllowed(bool v);
    TGraphicMode GraphicMode = TGraphicMode::gmNo;
    int MemoEditWidth = 120;
    int MemoEditHeight = 45;
    bool MultiLineHeader() const { return multiLineHeader_; }
    void SetMultiLineHeader(bool v);
    bool SortOnTitleClick = true;
    TFFieldsInfo* FieldsInfo() const { return fieldsInfo_; }
    void SetFieldsInfo(TFFieldsInfo* info);
    bool FieldsInfoActive() const;
    TCalcCellColorEvent OnCalcCellColor;
    TDuplicateQueryEvent OnDuplicateQuery;
    TDefaultValueEvent OnDefaultValue;
    TUpperLeftClickEvent OnUpperLeftClick;
    TKeyDownEvent OnKeyDown;
    TDrawDataCellEvent OnDrawDataCell;
    // The window's command for a double click on the current record (the
    // menu item it stands for): with one, the double click runs it and opens
    // no cell editor, so the window the command brings forward keeps the focus.
    std::function<void()> OnDblClick;
    // The grid's ReadOnly: no cell takes typing or a paste (the model's flags
    // read it) and no record is inserted or deleted from the keyboard.
    bool ReadOnly = false;
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu);

    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions options);

    // --- operations ------------------------------------------------------------------------
    void DoBeginUpdate();
    void DoEndUpdate();
    void DoBeginLayout();
    void DoEndLayout();
    // Moves a column (raw numbers).
    void DoMoveColumn(int fromIndex, int toIndex);
    void InvalidateRow(int rawRow);
    void InvalidateCell(int rawCol, int rawRow);
    void InvalidateCurrentRows();
    // The first data column after dataCol that is a tab stop; dataCol itself
    // when there is none.
    int NextTabStopColumn(int dataCol) const;
    // Selects the column dataCol or the first tab stop after it; with no tab
    // stop there the selected column stays.
    void GoToColumn(int dataCol);
    // Scrolls the view across so that the whole current cell is in view (its
    // left part when it is wider than the view). Rows need no scrolling: the
    // window of rows is the view's own. Every change of the current cell but a
    // mouse click's runs it, and so does every key the grid gets, so what is
    // typed lands in a cell the user sees; a grid not shown yet does it when
    // it is laid out.
    void ShowCurrentCell();
    // The title row's height laid out again (multi-line titles). A grid not
    // shown lays it out once when it is shown, or when its height is asked.
    void UpdateTitleHeight();
    int TitleHeight() const;
    // How many times the title row was laid out (its titles measured).
    int TitleLayouts() const { return titleLayouts_; }
    // How many texts the program's grids have measured: a width on one line
    // or a title's height. A text is measured once per font (and width).
    static int TextMeasurements();
    // The raw cell under a point of the grid (-1 when none).
    virtual void CellAt(const QPoint& pos, int& rawCol, int& rawRow) const;

    // Draws the title of a raw column into rect.
    virtual void DrawTitleCell(QPainter& painter, int rawCol, const QRect& rect);
    // Paints a data cell (called by the grid's delegate).
    void PaintCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index);
    // The lookup mark of a column's title.
    bool IsLookupColumn(int dataCol) const;

    // --- keys, new records and the in-place editors -----------------------------------------
    // The key-error mark: an error arose while the grid handled a key since the
    // in-place editor's last Enter; that Enter then moves nothing.
    bool KeyError() const { return keyError_; }
    TFInplaceCkBox& InplaceCheckBox() const { return *checkBox_; }
    bool CheckBoxActive() const { return checkBoxActive_; }
    // The focus is on the grid or inside it (its editor, its check box),
    // whether or not its window is active.
    bool GridHasFocus() const;
    // Binds the in-place check box to the current cell when its column shows a
    // Boolean field and places it; otherwise deactivates it.
    void ShowCheckBox();
    void HideCheckBox();
    void PlaceCheckBox();
    // The memo editor over the current cell; Typed is the text typed on the
    // cell (null: none).
    void OpenMemoEditor(bool selectAll, bool caretAtStart, const QString& typed = QString());
    // Runs the memo editor over the screen rectangle; true with text when it
    // was closed with OK after a change. Read-only: the text is shown only.
    bool RunMemoEditor(QString& text, const QString& typed, const QRect& rect, bool selectAll, bool caretAtStart,
                       bool readOnly = false);
    TMemoEdit* MemoEditor() const { return memoEdit_; }
    // Whether the last insert copied values from the previous record.
    bool Duplicated() const { return duplicated_; }

    // --- IKeyMapControl ----------------------------------------------------------------------
    TInterfaceToMarkedRows* ControlMarkedRows() override { return &markedRows_; }
    TFFieldsInfo* ControlFieldsInfo() const override { return fieldsInfo_; }
    TKeyControlKind KeyControlKind() const override { return TKeyControlKind::Grid; }
    QWidget* KeyWidget() override { return this; }
    TInterfaceToMarkedRows* KeyMarkedRows() override { return &markedRows_; }
    bool KeyReadOnly() const override { return ReadOnly; }
    bool KeyFieldReadOnly() const override;
    // A suggested value for a field: when OnDefaultValue is assigned and there
    // is a field, its dataset into edit unless inserting, then OnDefaultValue.
    void DoDefaultValue(db::TField* field) override;
    TDuplicateQueryEvent KeyDuplicateQuery() const override { return OnDuplicateQuery; }
    QMenu* KeyPopupMenu() const override { return popupMenu_; }
    QPoint KeyMenuPoint() override;
    IDataControl* KeyGoToFirst() override;
    void KeyNextRecordFirst() override;
    void KeyAfterDuplicate() override;
    void KeyAfterDelete() override;

    // --- the last mouse press --------------------------------------------------------------
    bool IsUpperLeftCell() const;
    bool IsTitleCell() const;
    bool IsIndicatorCell() const;
    bool IsTitleOrIndicatorCell() const { return IsTitleCell() || IsIndicatorCell(); }
    bool CanSortOnTitleClick() const;
    bool MouseMarking() const { return mouseMarking_; }
    int MarkingRow() const { return markingRow_; }

    // --- IFieldsInfoGrid ---------------------------------------------------------------------
    QObject* GridObject() override { return this; }
    void ApplyTabStops() override;
    void InvalidateTitles() override { InvalidateRow(0); }
    void InvalidateFieldTitles(const QString& fieldName) override;
    void FieldsInfoLayoutChanged() override;

    // Moves the dataset so that window row r is current; false when refused.
    bool MoveToRow(int row);
    // The scroll bar's picture of the position, from what is known without
    // reading (at the window's edge: the one row beyond it, from the cursor's page).
    void UpdateScrollBar();
    // The open editor's text written through the field (the dataset asks
    // before every post and move). Raises when the field refuses it.
    void WriteEditorText();
    QWidget* OpenEditor() const { return editor_; }
    using QTableView::edit;
    // The rows read anew close the cell's editor; its focus stays in the grid.
    void reset() override;

protected:
    // The insert step: run by the second data link when the dataset has
    // entered insert, before the dataset's own new-record handlers.
    virtual void InsertStep();
    virtual void BooleanColumnEntered();
    virtual void UpperLeftClick(Qt::MouseButton button, Qt::KeyboardModifiers shift);
    // The suggested value of the selected field when it is empty and the
    // dataset is inserting (focus entry, column entry, after every scroll).
    void SuggestValue();
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void keyboardSearch(const QString& search) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

protected slots:
    void verticalScrollbarAction(int action) override;
    void verticalScrollbarValueChanged(int value) override;

public slots:
    // Select-all is off: the corner button fires UpperLeftClick instead.
    void selectAll() override {}

private:
    // Whether no record lies beyond the current one in the direction: known
    // from the window's rows, or at its edge by reading the one row beyond.
    bool NoRecordBeyond(bool forward) const;
    class TTitles;
    class TIndicator;
    class TDelegate;
    class TSelection;
    friend class TTitles;
    friend class TIndicator;
    friend class TDelegate;
    friend class TSelection;
    friend class TFDBGridModel;

    friend class TFInplaceCkBox;
    // The grid's key table (after OnKeyDown); true when the key is consumed.
    bool GridKey(TKeyStroke& key);
    void GridEnter(TKeyStroke& key);
    void GridTab(bool backwards);
    bool GridUp(TKeyStroke& key);
    bool GridDown(TKeyStroke& key);
    // Keys on the in-place text editor before Qt's delegate sees them; true
    // when the key is consumed.
    bool EditorKey(QWidget* editor, QKeyEvent* event);
    // A focus-out of the in-place text editor: true when the delegate may
    // commit and close it (the focus went to another widget of the window,
    // outside the grid).
    bool EditorMayCommitOnFocusOut(QWidget* editor) const;
    // Writes the open editor's text and closes it; false (editor kept, error
    // shown once, key-error mark set) when the field refused the text.
    bool CommitEditor();
    void CloseEditorNow();
    // The open editor's cell (invalid when none is open).
    QModelIndex EditorIndex() const;
    // Before the current cell moves to `to`: an editor open on another cell
    // writes its text and closes; false, the editor kept with the focus and
    // its refusal shown, when the field refused the text.
    bool LeaveEditorCell(const QModelIndex& to);
    // An open editor takes the focus back from the grid (a refused move).
    void FocusOpenEditor();
    // The dataset's current record as the open editor remembers its record:
    // its bookmark, -1 for a new record.
    qint64 CurrentRecordKey() const;
    void OpenCellEditor(bool caretAtStart, bool selectAll);
    bool SelectedIsMemo() const;
    bool SelectedIsLookup() const;
    bool DuplicateNewRecord(db::TDataSet& ds);
    void OneShotAfterInsert(db::TDataSet& ds);
    void DeactivateCheckBox();
    bool IsBooleanColumn(int dataCol) const;
    bool RunKey(const std::function<void()>& f);

    void ActiveRowChanged(int row);
    void ModelStateChanged();
    void DataSourceActivated();
    void MakeDefaultColumns();
    void TitleClicked(int section, Qt::KeyboardModifiers modifiers);
    void IndicatorPressed(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void IndicatorReleased();
    void ThumbJump(int value);
    void EditorTextEdited(QWidget* editor, const QString& previous);
    void CheckFieldsInfoSource() const;
    bool Run(const std::function<void()>& f);

    std::vector<TColumn> columns_;
    bool defaultColumns_ = true;
    std::vector<bool> tabStops_;
    std::unique_ptr<TFDBGridModel> model_;
    TTitles* titles_ = nullptr;
    TIndicator* indicator_ = nullptr;
    TDelegate* delegate_ = nullptr;
    TGridMarkedRows markedRows_;
    std::unique_ptr<TFGridDataLink> gridLink_;
    QPointer<TFFieldsInfo> fieldsInfo_;
    QPointer<QWidget> editor_;
    qint64 editorRecord_ = 0;     // the record the open editor edits (CurrentRecordKey)
    bool editorRefused_ = false; // the field refused the editor's text: it stays open
    int selectedCol_ = 0;
    bool revertingEditor_ = false;
    int wheelRest_ = 0;         // wheel turns short of a whole row
    TRefusedText refused_;       // the editor's text the field refused last

    bool lkpMode_ = false;
    bool lkpModeByFieldTag_ = true;
    TColor lkpColor_ = clBlue;
    TInterfaceMode interfaceMode_ = TInterfaceMode::imOld;
    bool rowSizingAllowed_ = false;
    bool multiLineHeader_ = true;
    TGridOptions options_ = 0;
    int titleHeight_ = 17;
    int updateDepth_ = 0;
    int layoutDepth_ = 0;
    // A pass over the columns' widths: the title row is laid out once after it.
    bool applyingWidths_ = false;
    // The title row waits to be laid out until the grid is shown.
    bool titleLayoutPending_ = false;
    int titleLayouts_ = 0;
    quint64 columnsRevision_ = 0;
    // Measures the titles and sets the title row's height; with geometries the
    // view is laid out below it at once.
    void LayOutTitles(bool geometries = true);
    // The fonts of one pass over the columns' widths, each with its key.
    struct TWidthFonts;
    int DefaultColumnWidth(int dataCol, const TWidthFonts& fonts) const;

    // the last mouse press
    int downCol_ = -1, downRow_ = -1;
    Qt::MouseButton downButton_ = Qt::NoButton;
    Qt::KeyboardModifiers downShift_;
    bool sizingAtPress_ = false;
    bool mouseMarking_ = false;
    int markingRow_ = -1;
    bool following_ = false; // the view follows the dataset (no move back)
    bool rowFollowing_ = false; // the current cell follows the dataset's record
    bool clicking_ = false;     // a mouse press is being handled: the view stays
    bool showPending_ = false;  // the current cell is to be shown once the grid is

    // keys, new records, in-place editors
    QPointer<QMenu> popupMenu_;
    TFInplaceCkBox* checkBox_ = nullptr;
    bool checkBoxActive_ = false;
    bool boxDeactivating_ = false; // the box hands the focus back
    TMemoEdit* memoEdit_ = nullptr;
    int memoRow_ = -1, memoCol_ = -1;
    bool keyError_ = false;
    bool insertGuard_ = false;     // an Insert is being turned into a new record
    bool insertStepRunning_ = false;
    bool duplicated_ = false;
    bool afterInsertSaved_ = false;
    db::TDataSetNotifyEvent savedAfterInsert_;
    std::vector<int> copiedFields_; // the fields that received a copied value
    int lastClickX_ = 0, lastClickY_ = 0;
    bool settingScrollBar_ = false;
};

} // namespace orbela::lib
