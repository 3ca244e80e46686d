/*
 * Lets the user build a filter as rows of four controls: field, operator, value and connector,
 * split over the two sides of a splitter. The controls hold the state and a row adds the name of
 * its field; CreateFilter reads them into a new TFFilter, LoadFilter writes one back. Keys and
 * double clicks go from the controls to the grid, which moves the focus, adds or deletes rows and
 * calls the listeners. The same rows serve two modes, filter and search, the latter with no
 * operators and just two connectors. Each control points back to its row, and that pointer is
 * cleared when the row is deleted, so handlers test it first.
 */
#include "lib/filter/ui/FDBFilterGrid.h"

#include "lib/sys/FSysUtils.h"
#include "lib/utils/FilterTexts.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Field.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSplitter>
#include <algorithm>

namespace orbela::lib {

using filtergrid::TColumn;
using filtergrid::TFilterCombo;
using filtergrid::TFilterEdit;

namespace {

constexpr int kRowHeight = 22;       // distance of two rows
constexpr int kControlHeight = 21;   // a control, one pixel above the next row
constexpr int kMinLeftWidth = 42;
constexpr int kDefaultLeftWidth = 160;

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Both kinds of end close the condition: CreateFilter takes no row below the first end that
// counts.
bool IsEnd(int connector) { return connector == fcEnd || connector == fcEndNot; }

// None chosen counts as a row not taking part.
bool TakesNoPart(int connector) { return connector < 0 || connector == fcUnused; }

[[noreturn]] void GridAssert(const QString& text)
{
    throw EInternalError(FilterGridAssertText(text));
}

} // namespace

QString FilterGridAssertText(const QString& text)
{
    return text + QStringLiteral(" (FDBFilterGrid)");
}

// With no operator chosen the first one counts, so the result can serve as an index into
// FilterOperators. Connector below lets -1 through, because TakesNoPart gives it a meaning of its
// own.
int TCtrlRow::Operator() const { return std::max(0, OperatorCombo->currentIndex()); }
int TCtrlRow::Connector() const { return ConnectorCombo->currentIndex(); }
QString TCtrlRow::Value() const { return ValueEdit->text(); }

namespace filtergrid {

// One side of the splitter. Its controls are placed by the grid: a change of
// width stretches them, a change of height (rows added or deleted) does not
// touch them.
class TGridPart : public QWidget {
public:
    explicit TGridPart(TFDBFilterGrid& grid) : grid_(grid) {}
protected:
    void resizeEvent(QResizeEvent* event) override
    {
        if (event->oldSize().width() != event->size().width())
            grid_.LayoutRows();
    }
private:
    TFDBFilterGrid& grid_;
};

TFilterCombo::TFilterCombo(TFDBFilterGrid& grid, TColumn column, QWidget* parent)
    : QComboBox(parent), Column(column), grid_(grid)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TFilterCombo::showPopup()
{
    // The list's keys and clicks go to its view: watched from the first opening
    // on (watching every combo's view at creation would build all the popups).
    if (!popupWatched_) {
        popupWatched_ = true;
        view()->installEventFilter(this);
        view()->viewport()->installEventFilter(this);
    }
    QComboBox::showPopup();
}

void TFilterCombo::keyPressEvent(QKeyEvent* event)
{
    // Row is null once the grid has deleted the row. The control lives on until the event loop
    // runs, and until then it behaves as a plain combo.
    if (Row && grid_.ComboKey(*this, *event)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TFilterCombo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (Row && Column == TColumn::Connector) {
        event->accept();
        grid_.ConnectorEnter(*Row);
        return;
    }
    QComboBox::mouseDoubleClickEvent(event);
}

bool TFilterCombo::eventFilter(QObject* watched, QEvent* event)
{
    // Row is tested first because PopupEvent reads the row through the combo. A true result stops
    // the event before the list sees it.
    if (Row && (watched == view() || watched == view()->viewport()) && grid_.PopupEvent(*this, *event))
        return true;
    return QComboBox::eventFilter(watched, event);
}

TFilterEdit::TFilterEdit(TFDBFilterGrid& grid, QWidget* parent) : QLineEdit(parent), grid_(grid) {}

void TFilterEdit::keyPressEvent(QKeyEvent* event)
{
    if (Row && grid_.EditKey(*this, *event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace filtergrid

// --- construction ----------------------------------------------------------------------

TFDBFilterGrid::TFDBFilterGrid(QWidget* parent) : QFrame(parent)
{
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setHandleWidth(2);
    splitter_->setChildrenCollapsible(false);
    left_ = new filtergrid::TGridPart(*this);
    right_ = new filtergrid::TGridPart(*this);
    left_->setMinimumWidth(kMinLeftWidth);
    splitter_->addWidget(left_);
    splitter_->addWidget(right_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter_);
    // The vertical policy is fixed because the height follows from the number of rows, see
    // UpdateHeight.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Must come before AddRow: PlaceRow needs both column widths.
    MeasureColumns();
    left_->resize(kDefaultLeftWidth, left_->height());
    splitter_->setSizes({kDefaultLeftWidth, 1});
    AddRow();
}

TFDBFilterGrid::~TFDBFilterGrid() = default;

void TFDBFilterGrid::MeasureColumns()
{
    const QFontMetrics fm(font());
    int op = 0, conn = 0;
    for (const QString& t : FilterOperators)
        op = std::max(op, fm.horizontalAdvance(t));
    for (const QString& t : FilterConnectors)
        conn = std::max(conn, fm.horizontalAdvance(t));
    operatorWidth_ = op + 26;
    connectorWidth_ = conn + 26;
}

void TFDBFilterGrid::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Measured before the rows are laid out, or they would be placed with the widths of the
        // old font.
        MeasureColumns();
        LayoutRows();
    }
}

// --- layout --------------------------------------------------------------------------------

void TFDBFilterGrid::PlaceRow(const TCtrlRow& row)
{
    // Row 0 starts at 1 and row 2 at 22 * 2 + 1 = 45; with its height of 21 the latter ends at 65,
    // which leaves pixel 66 free before row 3 at 67.
    const int top = kRowHeight * row.Index + 1;
    const int lw = left_->width();
    if (mode_ == TFunctionMode::fmFilter) {
        // With a left part of 160 and an operator column of 60, the field covers 1 to 99 and the
        // operator 101 to 159. The lower limit of 0 matters when the part is narrower than the
        // operator column, where the width would turn negative.
        const int fieldWidth = lw - operatorWidth_;
        row.FieldCombo->setGeometry(1, top, std::max(0, fieldWidth - 1), kControlHeight);
        row.OperatorCombo->setGeometry(fieldWidth + 1, top, operatorWidth_ - 1, kControlHeight);
    } else {
        row.FieldCombo->setGeometry(1, top, std::max(0, lw - 1), kControlHeight);
    }
    const int valueWidth = right_->width() - connectorWidth_;
    row.ValueEdit->setGeometry(1, top, std::max(0, valueWidth - 1), kControlHeight);
    row.ConnectorCombo->setGeometry(valueWidth + 1, top, connectorWidth_ - 1, kControlHeight);
}

void TFDBFilterGrid::LayoutRows()
{
    for (const auto& row : rows_)
        PlaceRow(*row);
}

void TFDBFilterGrid::UpdateHeight()
{
    // Two rows give 22 * 2 + 3 = 47. DeleteRow and NewRow do not call this, so that a caller
    // changing several rows sets the height once, at its end.
    setFixedHeight(kRowHeight * int(rows_.size()) + 3);
}

void TFDBFilterGrid::Renumber(int from)
{
    // A row's Index must equal its place in rows_, since the focus moves and the position on
    // screen are both worked out from it. Rows before from are still right and are skipped.
    for (int i = from; i < int(rows_.size()); ++i) {
        rows_[size_t(i)]->Index = i;
        PlaceRow(*rows_[size_t(i)]);
    }
}

int TFDBFilterGrid::SplitterPos() const
{
    return left_->width();
}

void TFDBFilterGrid::SetSplitterPos(int value)
{
    // A value of 20 becomes 42. The total is then at least value + 1, so the right part is given
    // one pixel or more even while the splitter has no real width yet.
    value = std::max(kMinLeftWidth, value);
    const int total = std::max(splitter_->width() - splitter_->handleWidth(), value + 1);
    splitter_->setSizes({value, total - value});
    // Resized directly as well, so that PlaceRow and SplitterPos, which read the width of left_,
    // find the new one at once.
    left_->resize(value, left_->height());
}

// --- rows ----------------------------------------------------------------------------------

TCtrlRow& TFDBFilterGrid::NewRow()
{
    auto row = std::make_unique<TCtrlRow>();
    // The row lives on the heap, so this reference and the Row pointers in the controls stay valid
    // when the unique_ptr moves into rows_ and when the vector grows.
    TCtrlRow& r = *row;
    r.Index = int(rows_.size());
    r.FieldCombo = new TFilterCombo(*this, TColumn::Field, left_);
    r.OperatorCombo = new TFilterCombo(*this, TColumn::Operator, left_);
    r.ValueEdit = new TFilterEdit(*this, right_);
    r.ConnectorCombo = new TFilterCombo(*this, TColumn::Connector, right_);
    r.FieldCombo->Row = r.OperatorCombo->Row = r.ConnectorCombo->Row = &r;
    r.ValueEdit->Row = &r;

    for (const TFilterFieldName& f : fields_)
        r.FieldCombo->addItem(f.Field->DisplayLabel());
    // Adding the first item to an empty combo selects it. The choice is taken back, so that the
    // combo agrees with the still empty FieldName.
    r.FieldCombo->setCurrentIndex(-1);
    for (const QString& t : FilterOperators)
        r.OperatorCombo->addItem(t);
    r.OperatorCombo->setCurrentIndex(0);
    FillConnectors(r);

    // The handlers find the row through the control: a deleted row's controls
    // may still deliver a signal before they are gone.
    TFilterCombo* fc = r.FieldCombo;
    // activated and textEdited are sent for the user's actions, not for setCurrentIndex or
    // setText. The grid can therefore fill its rows without calling the listeners.
    connect(fc, &QComboBox::activated, this, [this, fc] { if (fc->Row) FieldActivated(*fc->Row); });
    TFilterCombo* oc = r.OperatorCombo;
    connect(oc, &QComboBox::activated, this, [this, oc] { if (oc->Row) OperatorActivated(*oc->Row); });
    TFilterEdit* ve = r.ValueEdit;
    connect(ve, &QLineEdit::textEdited, this, [this, ve] { if (ve->Row) ValueEdited(*ve->Row); });
    TFilterCombo* cc = r.ConnectorCombo;
    connect(cc, &QComboBox::activated, this, [this, cc] { if (cc->Row) ConnectorActivated(*cc->Row); });

    rows_.push_back(std::move(row));
    PlaceRow(r);
    r.FieldCombo->show();
    r.OperatorCombo->setVisible(mode_ == TFunctionMode::fmFilter);
    r.ValueEdit->show();
    r.ConnectorCombo->show();
    return r;
}

// Fills the list so that an item's index is also its connector number, in both modes: search
// offers just the first two, fcEnd and fcAnd. A new row begins as an end in search, but as not
// taking part in a filter.
void TFDBFilterGrid::FillConnectors(TCtrlRow& row)
{
    QComboBox& c = *row.ConnectorCombo;
    c.clear();
    if (mode_ == TFunctionMode::fmSearch) {
        c.addItem(FilterConnectors[fcEnd]);
        c.addItem(FilterConnectors[fcAnd]);
        c.setCurrentIndex(fcEnd);
    } else {
        for (const QString& t : FilterConnectors)
            c.addItem(t);
        c.setCurrentIndex(fcUnused);
    }
}

// Unlike a bare NewRow, this also sets the height and chooses a field with its current value.
// LoadFilter and AddAllFieldRows use NewRow because they supply the field themselves.
TCtrlRow& TFDBFilterGrid::AddRow()
{
    TCtrlRow& row = NewRow();
    UpdateHeight();
    ChooseDefaultField(row);
    return row;
}

void TFDBFilterGrid::ChooseDefaultField(TCtrlRow& row)
{
    if (fields_.empty())
        return;
    int no = 0;
    if (row.Index > 0) {
        // The field after the previous row's (none there: the first field).
        const int previous = OfferedIndex(rows_[size_t(row.Index - 1)]->FieldName);
        // With three fields, a previous row on the last one gives (2 + 1) % 3 = 0, the first
        // again. A previous row without an offered field has index -1 and gives 0 too.
        no = (previous + 1) % int(fields_.size());
    }
    SetFieldNo(row, no);
    // A value already there is kept. SetFieldNames relies on this when a row loses its field and
    // gets another.
    if (row.ValueEdit->text().isEmpty())
        row.ValueEdit->setText(CurrentValueText(no));
}

// Sets the combo and FieldName together; the two must agree, because OfferedField takes the field
// from the one and tests the other. A number outside the offered fields is an internal error.
void TFDBFilterGrid::SetFieldNo(TCtrlRow& row, int fieldNo)
{
    if (fieldNo < 0 || fieldNo >= int(fields_.size()))
        GridAssert(QStringLiteral("SetFieldNo FieldNo=") + QString::number(fieldNo));
    row.FieldCombo->setCurrentIndex(fieldNo);
    row.FieldName = fields_[size_t(fieldNo)].Name;
}

void TFDBFilterGrid::SetField(TCtrlRow& row, const QString& name)
{
    const int no = OfferedIndex(name);
    // A field that is not offered leaves the row without one. The row stays visible with its
    // value, but CreateFilter passes over it.
    if (no < 0) {
        row.FieldName.clear();
        row.FieldCombo->setCurrentIndex(-1);
        return;
    }
    SetFieldNo(row, no);
}

int TFDBFilterGrid::OfferedIndex(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Gives null for a row without a usable field, which is how CreateFilter and NormalizeConnectors
// recognize one.
db::TField* TFDBFilterGrid::OfferedField(const TCtrlRow& row) const
{
    const int no = row.FieldCombo->currentIndex();
    if (row.FieldName.isEmpty() || no < 0 || no >= int(fields_.size()))
        return nullptr;
    return fields_[size_t(no)].Field;
}

QString TFDBFilterGrid::CurrentValueText(int fieldNo) const
{
    // The value as the filter reads it back: "." decimals and d.M.yyyy dates,
    // never a display text with thousands separators.
    return fields_[size_t(fieldNo)].Field->AsString();
}

TCtrlRow* TFDBFilterGrid::RowAt(int index) const
{
    if (index < 0 || index >= int(rows_.size()))
        return nullptr;
    return rows_[size_t(index)].get();
}

void TFDBFilterGrid::DeleteRow(int index)
{
    // Taken out of the vector but kept alive to the end of this method, because its controls are
    // still needed below.
    std::unique_ptr<TCtrlRow> row = std::move(rows_[size_t(index)]);
    rows_.erase(rows_.begin() + index);
    // One of the row's controls may be handling the very key that deleted the
    // row: it is hidden now and deleted when control returns to the event loop.
    for (QWidget* w : std::initializer_list<QWidget*>{row->FieldCombo, row->OperatorCombo, row->ValueEdit,
                                                      row->ConnectorCombo}) {
        w->hide();
        w->deleteLater();
    }
    // The row's memory goes when this method returns, while its controls wait for the event loop.
    // The cleared pointers tell their handlers that the row is gone.
    row->FieldCombo->Row = row->OperatorCombo->Row = row->ConnectorCombo->Row = nullptr;
    row->ValueEdit->Row = nullptr;
    Renumber(index);
    // With three rows and the last one current, deleting one moves currentRow_ from 2 to 1. An
    // empty grid gives 0, for which RowAt returns null.
    if (currentRow_ >= int(rows_.size()))
        currentRow_ = std::max(0, int(rows_.size()) - 1);
}

// Keeps the rows up to and including index: 0 leaves the first one, -1 leaves none.
void TFDBFilterGrid::DeleteRowsAfter(int index)
{
    // From the bottom: no row is renumbered.
    while (int(rows_.size()) > index + 1)
        DeleteRow(int(rows_.size()) - 1);
    UpdateHeight();
}

// --- properties ----------------------------------------------------------------------------

void TFDBFilterGrid::SetFunctionMode(TFunctionMode mode)
{
    if (mode == mode_ || rows_.empty())
        return;
    // Worked out before mode_ changes, because the operator column takes up room on the left in
    // filter mode alone.
    const int fieldWidth = mode_ == TFunctionMode::fmFilter ? left_->width() - operatorWidth_ : left_->width();
    mode_ = mode;
    setUpdatesEnabled(false);
    for (const auto& row : rows_) {
        // Read before FillConnectors, which clears the combo and puts its own default there.
        const int connector = row->Connector();
        FillConnectors(*row);
        // Search shows no operators, so each row goes back to the first one, and does so on the
        // way back to a filter too.
        row->OperatorCombo->setCurrentIndex(0);
        row->OperatorCombo->setVisible(mode == TFunctionMode::fmFilter);
        int next = connector;
        if (mode == TFunctionMode::fmSearch) {
            // Search knows only "." and "&". An end with negation becomes a plain
            // end: left unchosen, the row would silently drop out of the search.
            if (TakesNoPart(connector) || connector == fcEndNot)
                next = fcEnd;
            else if (connector == fcOr)
                next = fcAnd;
        }
        row->ConnectorCombo->setCurrentIndex(next);
    }
    // A search ends at its first end, so the rows below it go. Rows that took no part have just
    // become ends: connectors "&", unused, "&" turn into "&", ".", "&", and the third row is
    // deleted.
    if (mode == TFunctionMode::fmSearch) {
        for (int i = 0; i < int(rows_.size()); ++i)
            if (rows_[size_t(i)]->Connector() == fcEnd) {
                DeleteRowsAfter(i);
                break;
            }
    }
    // Half the operator column is given up in search and won back in a filter. With a column of 60
    // and a left part of 160, the field is 100 wide and the splitter goes to 130; switching back
    // gives 130 + 30 = 160 again.
    SetSplitterPos(fieldWidth + operatorWidth_ / 2);
    LayoutRows();
    setUpdatesEnabled(true);
}

void TFDBFilterGrid::SetHideUnused(bool value)
{
    // Turning it on clears the unused rows at once; after that FilterCommand repeats the clearing
    // each time.
    hideUnused_ = value;
    if (value && !rows_.empty())
        DelUnusedCtrlRow();
}

// --- operations ----------------------------------------------------------------------------

void TFDBFilterGrid::SetFieldNames(const std::vector<TFilterFieldName>& fields)
{
    // The entries keep pointing to their TField objects, which CreateFilter and CurrentValueText
    // read later. The fields must therefore outlive the grid's use of them, or a new list must be
    // set first.
    fields_.clear();
    for (const TFilterFieldName& f : fields)
        if (sys::CanFilterField(f.Field))
            fields_.push_back(f);
    for (const auto& row : rows_) {
        row->FieldCombo->clear();
        for (const TFilterFieldName& f : fields_)
            row->FieldCombo->addItem(f.Field->DisplayLabel());
        // A row keeps its field if the new list offers it too, though its index may differ.
        // Otherwise it gets a default field.
        const int no = OfferedIndex(row->FieldName);
        if (no >= 0)
            SetFieldNo(*row, no);
        else {
            row->FieldName.clear();
            row->FieldCombo->setCurrentIndex(-1);
            ChooseDefaultField(*row);
        }
    }
}

// Reads the rows without changing them, so it can run while the user is still typing. The caller
// owns the result, which may be empty. With no field offered it throws, since there is no dataset
// to take the options from.
std::unique_ptr<TFFilter> TFDBFilterGrid::CreateFilter() const
{
    if (fields_.empty())
        GridAssert(QStringLiteral("Prazdny seznam FFieldNames v TFDBFilterGrid.CreateFilter"));
    auto filter = std::make_unique<TFFilter>(fields_.front().Field->DataSet());
    for (const auto& row : rows_) {
        db::TField* field = OfferedField(*row);
        // Tested before the connector, so an incomplete row does not end the list even when it
        // holds an end. Rows A=1 with "&", B without a value with "." and C=2 with "&" give A=1
        // and C=2.
        if (!field || row->Value().isEmpty())
            continue;
        const int connector = TakesNoPart(row->Connector()) ? fcUnused : row->Connector();
        if (connector == fcUnused)
            continue;
        filter->Add(row->FieldName, row->Operator(), row->Value(), sys::IsQuotedField(field), connector);
        if (IsEnd(connector))
            break;
    }
    // Rows left out may have been the ones a connector led to. The last node is closed here, so
    // that no "&" or "|" is left pointing at nothing.
    if (filter->Count() > 0) {
        TFFilterNode& last = filter->Item(filter->Count() - 1);
        if (!IsEnd(last.Connector))
            last.Connector = fcEnd;
    }
    return filter;
}

// Replaces all rows by those of the filter. A null filter returns false and leaves the grid as it
// was. The filter's options are not taken over, and no listener is called, since the controls are
// set by code.
bool TFDBFilterGrid::LoadFilter(const TFFilter* filter)
{
    if (!filter)
        return false;
    // Painting is suspended, not the grid hidden: hiding would move the focus away.
    setUpdatesEnabled(false);
    DeleteRowsAfter(-1);
    for (int i = 0; i < filter->Count(); ++i) {
        const TFFilterNode& node = filter->Item(i);
        TCtrlRow& row = NewRow();
        SetField(row, node.FieldName);
        row.OperatorCombo->setCurrentIndex(node.Operator);
        row.ConnectorCombo->setCurrentIndex(node.Connector);
        row.ValueEdit->setText(node.Value);
    }
    // An empty filter still gives one row, without a field but with an end, so that the user has
    // somewhere to start.
    if (rows_.empty()) {
        TCtrlRow& row = NewRow();
        row.ConnectorCombo->setCurrentIndex(fcEnd);
    }
    currentRow_ = 0;
    UpdateHeight();
    setUpdatesEnabled(true);
    return true;
}

void TFDBFilterGrid::ClearRows()
{
    if (rows_.empty()) {
        AddRow();
    }
    // The first row stays with its field and operator; it loses its value and connector, so it
    // takes no part until both are given again. No listener is called.
    DeleteRowsAfter(0);
    TCtrlRow& first = *rows_.front();
    first.ValueEdit->clear();
    first.ConnectorCombo->setCurrentIndex(-1);
    currentRow_ = 0;
}

// Adds a row for each offered field that has none yet, below the present rows: fields A, B, C with
// a row for B give B, A, C. The new rows have no value, so CreateFilter passes over them until one
// is typed.
void TFDBFilterGrid::AddAllFieldRows()
{
    for (size_t i = 0; i < fields_.size(); ++i) {
        const bool hasRow = std::any_of(rows_.begin(), rows_.end(), [&](const auto& row) {
            return row->FieldName.compare(fields_[i].Name, Qt::CaseInsensitive) == 0;
        });
        if (hasRow)
            continue;
        TCtrlRow& row = NewRow();
        SetFieldNo(row, int(i));
    }
    UpdateHeight();
    currentRow_ = 0;
}

void TFDBFilterGrid::FocusLastValue()
{
    if (!rows_.empty())
        Focus(rows_.back().get(), TColumn::Value);
}

void TFDBFilterGrid::FocusLastField()
{
    if (!rows_.empty())
        Focus(rows_.back().get(), TColumn::Field);
}

// A null row is allowed and does nothing. The key handlers count on that: they pass RowAt of the
// row above or below without checking for the first or last one.
void TFDBFilterGrid::Focus(TCtrlRow* row, TColumn column)
{
    if (!row)
        return;
    QWidget* w = nullptr;
    switch (column) {
    case TColumn::Field: w = row->FieldCombo; break;
    case TColumn::Operator: w = row->OperatorCombo; break;
    case TColumn::Value: w = row->ValueEdit; break;
    case TColumn::Connector: w = row->ConnectorCombo; break;
    }
    if (w->isVisible() && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

QString TFDBFilterGrid::GetFilterDisplayText() const
{
    return CreateFilter()->GetDisplayText();
}

void TFDBFilterGrid::Pass(const TFFilterCommandEvent& event)
{
    // Without a listener no filter is built, so CreateFilter cannot throw over an empty field list
    // for nothing.
    if (rows_.empty() || !event)
        return;
    std::unique_ptr<TFFilter> filter = CreateFilter();
    event(filter);
    // Not moved out by the listener: freed here.
}

void TFDBFilterGrid::SearchChanged()
{
    Pass(OnSearchChanged);
}

// okExit is true for Enter on an ending connector and false for Escape there. Either way the
// listener of OnSearchChanged has had the latest conditions before this one is called.
void TFDBFilterGrid::SearchCommand(bool okExit)
{
    SearchChanged();
    if (OnSearchCommand)
        OnSearchCommand(okExit);
}

void TFDBFilterGrid::FilterChanged()
{
    Pass(OnFilterChanged);
}

void TFDBFilterGrid::FilterCommand()
{
    if (rows_.empty())
        return;
    // Must come before the deletion: it marks empty rows and rows below the end as unused, and
    // DelUnusedCtrlRow goes by that mark.
    NormalizeConnectors();
    if (hideUnused_)
        DelUnusedCtrlRow();
    Pass(OnFilterCommand);
}

// Brings the connectors in line with what CreateFilter would take. A=1 with "&", B without a value
// with "|" and C=3 with "&" become "&", unused and ".". Rows without an offered field are passed
// over unchanged.
void TFDBFilterGrid::NormalizeConnectors()
{
    const bool anyTakesPart =
        std::any_of(rows_.begin(), rows_.end(), [](const auto& row) { return !TakesNoPart(row->Connector()); });
    // When no row takes part, the row the user touched last becomes the end, so that the command
    // applies to it.
    if (!anyTakesPart)
        if (TCtrlRow* current = RowAt(currentRow_))
            current->ConnectorCombo->setCurrentIndex(fcEnd);

    TCtrlRow* lastTakingPart = nullptr;
    bool ended = false;
    for (const auto& row : rows_) {
        if (!OfferedField(*row))
            continue;
        if (ended || row->Value().isEmpty()) {
            row->ConnectorCombo->setCurrentIndex(fcUnused);
            continue;
        }
        const int connector = row->Connector();
        if (TakesNoPart(connector)) {
            row->ConnectorCombo->setCurrentIndex(fcUnused);
            continue;
        }
        lastTakingPart = row.get();
        ended = IsEnd(connector);
    }
    // The rows that followed may all have been marked unused, so the last one taking part must
    // close the condition.
    if (lastTakingPart && !IsEnd(lastTakingPart->Connector()))
        lastTakingPart->ConnectorCombo->setCurrentIndex(fcEnd);
}

void TFDBFilterGrid::DelUnusedCtrlRow()
{
    if (rows_.empty())
        GridAssert(QStringLiteral("DelUnusedCtrlRow: FCtrls.Count<1"));
    // Painting is suspended, not the grid hidden: hiding would move the focus away.
    setUpdatesEnabled(false);
    const bool anyTakesPart =
        std::any_of(rows_.begin(), rows_.end(), [](const auto& row) { return !TakesNoPart(row->Connector()); });
    if (!anyTakesPart) {
        // With nothing taking part the first row is kept even so, to leave a row to type into.
        DeleteRowsAfter(0);
    } else {
        int i = 0;
        while (i < int(rows_.size())) {
            const int connector = rows_[size_t(i)]->Connector();
            if (TakesNoPart(connector)) {
                // i stays where it is, because the next row has moved into this place. Adding one
                // here would skip that row.
                DeleteRow(i);   // renumbers the rows after it
                continue;
            }
            if (IsEnd(connector)) {
                DeleteRowsAfter(i);
                break;
            }
            ++i;
        }
        UpdateHeight();
    }
    setUpdatesEnabled(true);
}

// --- user changes ----------------------------------------------------------------------------

void TFDBFilterGrid::FieldActivated(TCtrlRow& row)
{
    currentRow_ = row.Index;
    const int no = row.FieldCombo->currentIndex();
    if (no >= 0 && no < int(fields_.size())) {
        row.FieldName = fields_[size_t(no)].Name;
        // Choosing a field replaces even a typed value, unlike ChooseDefaultField. setText does
        // not lead to ValueEdited, so the listener is called once, below.
        row.ValueEdit->setText(CurrentValueText(no));
    } else {
        row.FieldName.clear();
        row.ValueEdit->clear();
    }
    // The new value is a change of the value too, which the search follows.
    if (mode_ == TFunctionMode::fmFilter)
        FilterChanged();
    else
        SearchChanged();
}

void TFDBFilterGrid::OperatorActivated(TCtrlRow& row)
{
    currentRow_ = row.Index;
    if (mode_ == TFunctionMode::fmSearch)
        SearchChanged();
    else
        FilterChanged();
}

void TFDBFilterGrid::ValueEdited(TCtrlRow& row)
{
    currentRow_ = row.Index;
    if (mode_ == TFunctionMode::fmSearch)
        SearchChanged();
    else
        FilterChanged();
}

void TFDBFilterGrid::ConnectorActivated(TCtrlRow& row)
{
    // Choosing a connector just makes its row the current one, which NormalizeConnectors may need.
    // The listeners wait for Enter or a double click, handled by ConnectorEnter.
    currentRow_ = row.Index;
}

// --- keys ------------------------------------------------------------------------------------

bool TFDBFilterGrid::PopupEvent(TFilterCombo& combo, QEvent& event)
{
    QAbstractItemView* view = combo.view();
    if (event.type() == QEvent::KeyPress) {
        auto& key = static_cast<QKeyEvent&>(event);
        if (key.modifiers() & Qt::ControlModifier)
            return false;
        const int count = combo.count();
        const int current = view->currentIndex().row();
        if (count == 0)
            return false;
        // The list wraps around: with five items, Up on row 0 goes to row 4 and Down on row 4 to
        // row 0. With no current item the row is -1, which counts as the top here.
        if (key.key() == Qt::Key_Up && current <= 0) {
            view->setCurrentIndex(combo.model()->index(count - 1, combo.modelColumn(), combo.rootModelIndex()));
            return true;
        }
        if (key.key() == Qt::Key_Down && current >= count - 1) {
            view->setCurrentIndex(combo.model()->index(0, combo.modelColumn(), combo.rootModelIndex()));
            return true;
        }
        return false;
    }
    if (event.type() == QEvent::MouseButtonDblClick && combo.Column == TColumn::Connector) {
        // The first press of a double click opened the list: the second chooses
        // the item under the mouse, and the double click acts as Enter there.
        const QModelIndex index = view->indexAt(static_cast<QMouseEvent&>(event).position().toPoint());
        if (!index.isValid())
            return false;
        TCtrlRow& row = *combo.Row;
        combo.hidePopup();
        combo.setCurrentIndex(index.row());
        // setCurrentIndex sends no activated signal, so the handler is called directly to make
        // this row current before Enter acts on it.
        ConnectorActivated(row);
        ConnectorEnter(row);
        return true;
    }
    return false;
}

// Returns true for a key the grid has dealt with, and false to leave it to the combo.
bool TFDBFilterGrid::ComboKey(TFilterCombo& combo, QKeyEvent& event)
{
    const int key = event.key();
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    // Every combo: plain Up and Down open the list rather than change the item.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !ctrl) {
        combo.showPopup();
        return true;
    }
    TCtrlRow& row = *combo.Row;
    switch (combo.Column) {
    case TColumn::Field:
        if (IsEnter(key) || key == Qt::Key_Right) {
            // The operator combo is hidden in search and could not take the focus, so the move
            // goes straight to the value.
            Focus(&row, mode_ == TFunctionMode::fmFilter ? TColumn::Operator : TColumn::Value);
            return true;
        }
        if (key == Qt::Key_Left) {
            // In the first row there is no row above: the focus stays, but the key still counts as
            // used.
            Focus(RowAt(row.Index - 1), TColumn::Connector);
            return true;
        }
        break;
    case TColumn::Operator:
        if (IsEnter(key) || key == Qt::Key_Right) {
            Focus(&row, TColumn::Value);
            return true;
        }
        if (key == Qt::Key_Left) {
            Focus(&row, TColumn::Field);
            return true;
        }
        break;
    case TColumn::Connector:
        return ConnectorKey(row, event);
    case TColumn::Value:
        break;
    }
    if (ctrl && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        Focus(RowAt(row.Index + (key == Qt::Key_Up ? -1 : 1)), combo.Column);
        return true;
    }
    return false;
}

bool TFDBFilterGrid::EditKey(TFilterEdit& edit, QKeyEvent& event)
{
    const int key = event.key();
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    TCtrlRow& row = *edit.Row;
    switch (key) {
    case Qt::Key_Left:
        // Left leaves the edit from its very start, or from anywhere with Ctrl. In "12" with the
        // cursor after the 1 it is an ordinary cursor move, and with a selection it is left to the
        // edit.
        if (ctrl || (edit.cursorPosition() == 0 && !edit.hasSelectedText())) {
            Focus(&row, mode_ == TFunctionMode::fmFilter ? TColumn::Operator : TColumn::Field);
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (ctrl || (edit.cursorPosition() == edit.text().size() && !edit.hasSelectedText())) {
            Focus(&row, TColumn::Connector);
            return true;
        }
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!ctrl)
            return false;
        Focus(RowAt(row.Index + (key == Qt::Key_Up ? -1 : 1)), TColumn::Value);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The focus moves first because in search ConnectorEnter may add a row and take the focus
        // on to its field.
        Focus(&row, TColumn::Connector);
        if (mode_ == TFunctionMode::fmSearch)
            ConnectorEnter(row);
        return true;
    case Qt::Key_Escape:
        // Taken as used, so that Escape in a value does not travel on to the parent widgets.
        return true;
    default:
        return false;
    }
}

bool TFDBFilterGrid::ConnectorKey(TCtrlRow& row, QKeyEvent& event)
{
    const int key = event.key();
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Left:
        Focus(&row, TColumn::Value);
        return true;
    case Qt::Key_Right:
        Focus(RowAt(row.Index + 1), TColumn::Field);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Plain Up and Down were taken by every combo's rule before.
        if (ctrl)
            Focus(RowAt(row.Index + (key == Qt::Key_Up ? -1 : 1)), TColumn::Connector);
        return true;
    case Qt::Key_Escape:
        // Escape gives up a search. In a filter it is left to the combo.
        if (mode_ == TFunctionMode::fmSearch) {
            SearchCommand(false);
            return true;
        }
        return false;
    case Qt::Key_Home:
    case Qt::Key_End:
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ConnectorEnter(row);
        return true;
    default:
        // A letter would choose an item by its text: no key but those above
        // changes the connector.
        return true;
    }
}

void TFDBFilterGrid::ConnectorEnter(TCtrlRow& row)
{
    const int connector = row.Connector();
    const bool last = row.Index == int(rows_.size()) - 1;
    if (mode_ == TFunctionMode::fmSearch) {
        if (connector < 0 || connector == fcEnd) {
            // With no connector chosen, Enter counts as an end. The rows below are deleted before
            // the command, so the listener gets a search that stops here.
            row.ConnectorCombo->setCurrentIndex(fcEnd);
            DeleteRowsAfter(row.Index);
            SearchCommand(true);   // SearchChanged first, then OnSearchCommand
        } else if (connector == fcAnd) {
            // On "&" above other rows Enter does nothing, as the next row is there already.
            if (last)
                Focus(&AddRow(), TColumn::Field);
        } else {
            GridAssert(QStringLiteral("DoComboNextKeyDown invalid key in SearchMode"));
        }
        return;
    }
    // The condition goes on, so the change is reported but not yet the command. The new row starts
    // as unused: after A=1 with "&", CreateFilter still gives A=1 alone, closed with an end.
    if (last && (connector == fcAnd || connector == fcOr)) {
        Focus(&AddRow(), TColumn::Field);
        FilterChanged();
        return;
    }
    if (TakesNoPart(connector))
        row.ConnectorCombo->setCurrentIndex(fcEnd);
    // One end at most may remain. With "." in the first row, Enter on an unused second row gives
    // the second the "." and makes the first unused, which takes its condition out of the filter.
    if (IsEnd(row.Connector()))
        for (const auto& other : rows_)
            if (other.get() != &row && IsEnd(other->Connector()))
                other->ConnectorCombo->setCurrentIndex(fcUnused);
    FilterChanged();
    // Has to be last: with hideUnused_ set it can delete this very row, for instance when its
    // value is empty and another row takes part. row must not be used after it.
    FilterCommand();
}

} // namespace orbela::lib
