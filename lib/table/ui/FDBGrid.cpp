#include "lib/table/ui/FDBGrid.h"

#include "lib/sys/FSysUtils.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/ui/CellText.h"
#include "lib/table/ui/FInplaceCkBox.h"
#include "lib/table/ui/GridCells.h"
#include "lib/table/ui/GridTitle.h"
#include "lib/tables/TableUtils.h"
#include "lib/utils/UtilsErrors.h"
#include "lib/utils/ui/QtColors.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldText.h"
#include "platform/db/Table.h"
#include "platform/text/ClearedCache.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orbela::lib {

const QWidget* OwnWindow(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<const QMdiSubWindow*>(p) || p->isWindow())
            return p;
    return nullptr;
}

namespace {

// Whether the focus going to w is going to a control of a data set other than
// ds: a data control (or a widget inside one, such as a grid's cell editor)
// bound to another data set. A control of ds itself, a tab, a button or any
// other widget of the window leaves the record where it is.
bool IsOtherDataSetsControl(const QWidget* w, const db::TDataSet* ds)
{
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (const auto* control = dynamic_cast<const IDataControl*>(p))
            if (const db::TDataSource* source = control->DataSource())
                return source->DataSet() != ds;
        if (qobject_cast<const QMdiSubWindow*>(p) || p->isWindow())
            break;
    }
    return false;
}

// Positions of the scroll bar when the position is not known without reading.
constexpr int kUnknownSpan = 100;
// The most entries a lookup column's drop-down offers.
constexpr int kLookupRows = 10000;
// A lookup editor's property: the user chose an entry.
constexpr const char* kChosen = "orbelaChosen";

bool IsBooleanField(const db::TField* f)
{
    return f && f->DataType() == db::TFieldType::ftBoolean;
}

// The measures of texts, shared by every grid of the program: a window opened
// again finds its titles and widest values measured. A text is measured anew
// in a font of another key; the key of a font is taken once per pass, as it
// costs more to make than a look-up.
int textMeasurements = 0;

// Titles typed and widths dragged by hand: the memo stays small.
text::TClearedCache<QString, int>& MeasureMemo()
{
    static text::TClearedCache<QString, int> memo(8192);
    return memo;
}

template <typename Measure>
int Measured(const QString& key, Measure measure)
{
    text::TClearedCache<QString, int>& memo = MeasureMemo();
    if (const int* kept = memo.Find(key))
        return *kept;
    const int value = measure();
    ++textMeasurements;
    memo.Insert(key, value);
    return value;
}

// A text's width on one line in a font.
int TextWidth(const QString& fontKey, const QFont& font, const QString& text)
{
    return Measured(fontKey + u'\x1f' + text, [&] { return QFontMetrics(font).horizontalAdvance(text); });
}

// The height of a title laid out in a width, wrapped or on one line.
int TitleTextHeight(const QString& fontKey, const QFontMetrics& fm, const QString& text, int width, bool wrap)
{
    const QString key = fontKey + (wrap ? u'\x1e' : u'\x1d') + QString::number(width) + u'\x1f' + text;
    return Measured(key, [&] {
        return fm.boundingRect(QRect(0, 0, width, 10000), (wrap ? Qt::TextWordWrap : Qt::TextSingleLine) | Qt::AlignLeft,
                               text)
            .height();
    });
}

} // namespace

QString GridAssertText(const QString& text)
{
    return text + QStringLiteral(" (FDBGrids)");
}

void GridAssert(const QString& text)
{
    throw EInternalError(GridAssertText(text));
}

// --- the title row ---------------------------------------------------------------------------

class TFDBGrid::TTitles : public QHeaderView {
public:
    explicit TTitles(TFDBGrid& grid) : QHeaderView(Qt::Horizontal, &grid), grid_(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setSortIndicatorShown(false);
        connect(this, &QHeaderView::sectionClicked, this, [this](int section) {
            grid_.TitleClicked(section, releaseModifiers_);
        });
        auto relayout = [this] {
            if (grid_.MultiLineHeader() && !grid_.applyingWidths_)
                grid_.UpdateTitleHeight();
        };
        connect(this, &QHeaderView::sectionResized, this, relayout);
        connect(this, &QHeaderView::sectionResized, this, [this] {
            if (!grid_.applyingWidths_)
                grid_.PlaceCheckBox();
        });
        connect(this, &QHeaderView::sectionMoved, this, relayout);
        connect(this, &QHeaderView::sectionResized, this, [this] { ++grid_.columnsRevision_; });
        connect(this, &QHeaderView::sectionMoved, this, [this] { ++grid_.columnsRevision_; });
        // A title dragged to another place moves its column: the grid's own
        // columns (which its views keep and its cells follow) take the new
        // order, and the titles show them in that order again.
        connect(this, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
            if (movingBack_)
                return;
            movingBack_ = true;
            moveSection(to, from);
            movingBack_ = false;
            // The text typed in a cell goes to its field first (a refused one
            // keeps its editor, and the columns stay).
            if (grid_.CommitEditor())
                grid_.DoMoveColumn(grid_.DataToRawColumn(from), grid_.DataToRawColumn(to));
        });
    }
    int pressed = -1;

    // The height is the grid's own title height, the width the sections'
    // length: the base class would measure every section's text (fonts,
    // style) after each new window of rows, only for the height to be
    // replaced.
    // The height laid out last (a grid not shown lays its titles out when it is shown).
    QSize sizeHint() const override { return QSize(length(), grid_.titleHeight_); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->save();
        grid_.DrawTitleCell(*painter, grid_.DataToRawColumn(logicalIndex), rect);
        if (logicalIndex == pressed) // the pressed title is shown inverted
            painter->fillRect(rect, QColor(0, 0, 0, 60));
        painter->restore();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const int section = logicalIndexAt(e->position().toPoint());
        const int x = int(e->position().x());
        const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
        bool border = false;
        if (section >= 0) {
            const int left = sectionViewportPosition(section);
            border = x - left < grip || left + sectionSize(section) - x < grip;
        }
        grid_.downCol_ = section < 0 ? -1 : grid_.DataToRawColumn(section);
        grid_.downRow_ = 0;
        grid_.downButton_ = e->button();
        grid_.downShift_ = e->modifiers();
        grid_.sizingAtPress_ = border;
        if (e->button() == Qt::LeftButton && !border && grid_.CanSortOnTitleClick()) {
            pressed = section;
            viewport()->update();
        }
        QHeaderView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        releaseModifiers_ = e->modifiers();
        if (pressed >= 0) {
            pressed = -1;
            viewport()->update();
        }
        // sectionClicked comes from here: only for a press and release on one
        // title without a resize or move between them.
        QHeaderView::mouseReleaseEvent(e);
        grid_.sizingAtPress_ = false;
    }

private:
    TFDBGrid& grid_;
    Qt::KeyboardModifiers releaseModifiers_;
    bool movingBack_ = false; // the titles put back in the columns' order
};

// --- the indicator column ---------------------------------------------------------------------

class TFDBGrid::TIndicator : public QHeaderView {
public:
    explicit TIndicator(TFDBGrid& grid) : QHeaderView(Qt::Vertical, &grid), grid_(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setDefaultSectionSize(fontMetrics().height() + 4);
        setMinimumSectionSize(8);
        setFixedWidth(12);
    }

    // The width is fixed: the base class would measure every row's section
    // (fonts, style) each time rows come and go, which is most of what a
    // move past the window's edge costs.
    QSize sizeHint() const override { return QSize(minimumWidth(), length()); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->save();
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().mid().color());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        const TFDBGridModel& m = grid_.GridModel();
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        auto glyphAt = [&](const QPixmap& p) {
            painter->drawPixmap(inner.left(), (inner.top() + inner.bottom() + 1 - p.height()) / 2, p);
        };
        db::TDataSet* ds = m.DataSet();
        auto* table = dynamic_cast<TFTable*>(ds);
        if (grid_.mouseMarking_ && logicalIndex == grid_.markingRow_) {
            painter->fillRect(inner, palette().dark()); // the pressed cell, inverted
            glyphAt(IndicatorImage(1));
        } else if (logicalIndex == m.ActiveRow() && table && table->AppendMode()) {
            glyphAt(IndicatorImage(0));
        } else if (logicalIndex == m.ActiveRow() && ds) {
            // The current record: an arrow in browse, a bar while edited, a star when new.
            painter->setPen(palette().text().color());
            painter->setBrush(palette().text());
            const QPoint c(inner.center());
            switch (ds->State()) {
            case db::TDataSetState::dsEdit:
                painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
                painter->drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
                painter->drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
                break;
            case db::TDataSetState::dsInsert:
                painter->drawText(inner, Qt::AlignCenter, QStringLiteral("*"));
                break;
            default: {
                QPolygon tri;
                tri << QPoint(c.x() - 2, c.y() - 4) << QPoint(c.x() + 2, c.y()) << QPoint(c.x() - 2, c.y() + 4);
                painter->drawPolygon(tri);
            }
            }
        }
        painter->restore();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const int row = logicalIndexAt(e->position().toPoint());
        grid_.downCol_ = 0;
        grid_.downRow_ = row < 0 ? -1 : row + 1;
        grid_.downButton_ = e->button();
        grid_.downShift_ = e->modifiers();
        grid_.sizingAtPress_ = false;
        if (grid_.RowSizingAllowed() && cursor().shape() == Qt::SplitVCursor) {
            grid_.sizingAtPress_ = true;
            QHeaderView::mousePressEvent(e);
            return;
        }
        if (row >= 0)
            grid_.IndicatorPressed(row, e->button(), e->modifiers());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Moving with the button held marks nothing more; only row sizing goes on.
        if (grid_.RowSizingAllowed())
            QHeaderView::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (grid_.sizingAtPress_)
            QHeaderView::mouseReleaseEvent(e);
        grid_.IndicatorReleased();
    }

private:
    TFDBGrid& grid_;
};

// --- cells and editors ------------------------------------------------------------------------

class TFDBGrid::TDelegate : public QStyledItemDelegate {
public:
    explicit TDelegate(TFDBGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        grid_.PaintCell(*painter, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        db::TField* f = grid_.ColumnField(index.column());
        if (!f)
            return nullptr;
        QWidget* editor = nullptr;
        if (f->FieldKind() == db::TFieldKind::fkLookup && f->LookupDataSet) {
            // A lookup column edits through the lookup dataset: its rows in a
            // drop-down, the chosen row's key into the key fields.
            auto* box = new QComboBox(parent);
            // The code list is read beside its cursor: it does not move.
            db::TDataSet* lk = f->LookupDataSet;
            RunGuarded([&] {
                if (!lk->Active())
                    return;
                for (const db::TRow& r : lk->ReadRows(nullptr, true, kLookupRows))
                    lk->WithRow(r, [&] {
                        box->addItem(lk->FieldByName(f->LookupResultField).DisplayText(), lk->FieldValues(f->LookupKeyFields));
                    }, false);
            });
            connect(box, &QComboBox::activated, &grid_, [this, box](int) {
                box->setProperty(kChosen, true);
                grid_.EditorTextEdited(box, QString());
            });
            editor = box;
        } else {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            if (f->Size() > 0 && f->DataType() == db::TFieldType::ftString)
                line->setMaxLength(f->Size());
            connect(line, &QLineEdit::textEdited, &grid_, [this, line](const QString&) {
                grid_.EditorTextEdited(line, QString());
            });
            editor = line;
        }
        grid_.editor_ = editor;
        grid_.refused_.Forget();
        editingColumn = index.column();
        grid_.editorRecord_ = grid_.CurrentRecordKey();
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        db::TField* f = grid_.ColumnField(index.column());
        if (!f)
            return;
        RunGuarded([&] {
            // A change the user made stays when the record's data changes under it.
            if (auto* box = qobject_cast<QComboBox*>(editor)) {
                if (!box->property(kChosen).toBool())
                    box->setCurrentIndex(box->findText(f->DisplayText()));
            }
            else if (auto* line = qobject_cast<QLineEdit*>(editor))
                if (!line->isModified())
                    line->setText(f->Text());
        });
    }
    void setModelData(QWidget*, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Qt's commit (a change of the current cell) holds the editor across
        // this call and touches it afterwards.
        TKeep keep(const_cast<TDelegate&>(*this));
        model->setData(index, QVariant(), Qt::EditRole);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (grid_.editor_ == editor)
            grid_.editor_ = nullptr;
        if (keepDepth_ > 0) {
            editor->hide();
            kept_.emplace_back(editor);
            return;
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    mutable int editingColumn = -1;

    // While the grid writes an editor's value or handles one of its events, a
    // box with its own event loop may run (a refused value, a rule's
    // question), and in that loop the record may move, the rows be read anew
    // or the editor be closed. An editor Qt releases meanwhile is hidden and
    // freed only after the outermost keep ends: Qt's commit and the event's
    // dispatch still hold it, and an editor freed inside the box's loop would
    // be touched after it.
    class TKeep {
    public:
        explicit TKeep(TDelegate& delegate) : delegate_(&delegate) { ++delegate.keepDepth_; }
        ~TKeep()
        {
            if (delegate_ && --delegate_->keepDepth_ == 0)
                delegate_->FreeKept();
        }
        TKeep(const TKeep&) = delete;
        TKeep& operator=(const TKeep&) = delete;

    private:
        QPointer<TDelegate> delegate_;
    };

protected:
    // The key map's keys of the in-place editor run before the delegate's own
    // Tab/Enter/Esc handling (a filter installed later would run first). A
    // focus-out is the grid's: it writes the value itself.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (!editor)
            return QStyledItemDelegate::eventFilter(object, event);
        QPointer<TDelegate> self(this);
        TKeep keep(*this);
        if (event->type() == QEvent::KeyPress) {
            const TUserCommit user;
            // What is typed lands in a cell the user sees (the view may
            // have been scrolled away from the editor).
            grid_.ShowCurrentCell();
            bool consumed = false;
            RunGuarded([&] { consumed = grid_.EditorKey(editor, static_cast<QKeyEvent*>(event)); });
            if (consumed || !self)
                return true;
        }
        if (event->type() == QEvent::FocusOut) {
            if (grid_.EditorMayCommitOnFocusOut(editor))
                CommitOnFocusOut(editor);
            return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // The focus left the editor for another widget of the window (the menu
    // bar by an Alt letter, a button, another control): the value goes
    // through the field and the editor closes; a refused value shows its
    // message once and stays in the open editor, which takes the focus back,
    // the key-error mark set.
    // Qt's own commit is not used here: it holds the editor across the write.
    void CommitOnFocusOut(QWidget* editor)
    {
        QPointer<TDelegate> self(this);
        const QPointer<QWidget> alive(editor);
        const bool written = RunKeyAction([&] { grid_.WriteEditorText(); });
        if (!self)
            return;
        if (!written) {
            // As after a refused Enter: the focus goes back to the value,
            // unless a menu was opened meanwhile.
            grid_.keyError_ = true;
            if (alive && grid_.editor_ == alive && !QApplication::activePopupWidget())
                alive->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (alive && grid_.editor_ == alive)
            grid_.CloseEditorNow();
    }
    void FreeKept() const
    {
        std::vector<QPointer<QWidget>> kept;
        kept.swap(kept_);
        for (const QPointer<QWidget>& e : kept)
            if (e)
                e->deleteLater();
    }

    TFDBGrid& grid_;
    mutable int keepDepth_ = 0;
    mutable std::vector<QPointer<QWidget>> kept_;
};

// --- the current cell --------------------------------------------------------------------------

// Every change of the current cell passes here, whatever asked for it (a
// click, a key, the program): while a cell's editor is open, the cell is left
// only after the field took the editor's text. A refused text keeps the
// editor, its cell current and the focus in it, so that the cell the view
// shows and the editor the keys go to never part. The view following the
// dataset's record is not asked: the dataset took the text before it moved.
class TFDBGrid::TSelection : public QItemSelectionModel {
public:
    TSelection(TFDBGrid& grid, QAbstractItemModel* model) : QItemSelectionModel(model, &grid), grid_(grid) {}

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (!grid_.rowFollowing_ && !grid_.LeaveEditorCell(index))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

private:
    TFDBGrid& grid_;
};

// --- the grid ---------------------------------------------------------------------------------

TFDBGrid::TFDBGrid(QWidget* parent)
    : QTableView(parent), model_(std::make_unique<TFDBGridModel>(*this)), markedRows_(*this)
{
    titles_ = new TTitles(*this);
    indicator_ = new TIndicator(*this);
    setHorizontalHeader(titles_);
    setVerticalHeader(indicator_);
    delegate_ = new TDelegate(*this);
    setItemDelegate(delegate_);
    setModel(model_.get());
    setSelectionModel(new TSelection(*this, model_.get()));
    checkBox_ = new TFInplaceCkBox(*this);
    setSortingEnabled(false);
    // Qt's own scrolling to the current cell is off (it would move the rows,
    // which never scroll inside the view); ShowCurrentCell scrolls across.
    setAutoScroll(false);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(SingleSelection);
    setWordWrap(false);
    // The corner button's presses are the grid's upper-left click.
    if (auto* corner = findChild<QAbstractButton*>())
        corner->installEventFilter(this);
    connect(model_.get(), &TFDBGridModel::ActiveRowChanged, this, &TFDBGrid::ActiveRowChanged);
    connect(model_.get(), &TFDBGridModel::StateChanged, this, &TFDBGrid::ModelStateChanged);
    connect(model_.get(), &TFDBGridModel::UpdateDataRequested, this, [this] {
        if (checkBoxActive_)
            checkBox_->WriteValue();
        WriteEditorText();
    });
    verticalScrollBar()->setTracking(false);
    SetInterfaceMode(TInterfaceMode::imOld);
    UpdateTitleHeight();
}

TFDBGrid::~TFDBGrid()
{
    if (fieldsInfo_) {
        try {
            fieldsInfo_->RemoveGrid(this);
        } catch (const EInternalError&) {
            // registered with another companion meanwhile: nothing to take back here
        }
    }
    gridLink_.reset();
    model_->SetDataSource(nullptr);
    // The model goes with the grid: its end tells the views (a setModel(nullptr)
    // here would rebuild the selection and the titles for an empty model first).
}

db::TDataSource* TFDBGrid::DataSource() const
{
    return model_->DataSource();
}

void TFDBGrid::SetDataSource(db::TDataSource* source)
{
    if (source == model_->DataSource())
        return;
    // The model's link first: when the insert step runs, the model knows the new row.
    gridLink_.reset();
    model_->SetDataSource(source);
    gridLink_ = std::make_unique<TFGridDataLink>([this] { InsertStep(); });
    // A field asking for its control: the grid, when it shows the field's column.
    gridLink_->OnFocusControl = [this](db::TField& field) {
        if (!isVisible() || !isEnabled())
            return false;
        for (int i = 0; i < ColumnCount(); ++i)
            if (ColumnField(i) == &field) {
                SetSelectedIndex(i);
                setFocus(Qt::OtherFocusReason);
                return true;
            }
        return false;
    };
    gridLink_->SetDataSource(source);
    markedRows_.Connect();
}

void TFDBGrid::DataSourceActivated()
{
    markedRows_.Connect();
    if (defaultColumns_)
        MakeDefaultColumns();
    ApplyColumnWidths();
    ApplyTabStops();
}

void TFDBGrid::MakeDefaultColumns()
{
    ++columnsRevision_;
    columns_.clear();
    db::TDataSet* ds = model_->DataSet();
    if (!ds)
        return;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields(i).Visible) {
            TColumn c;
            c.FieldName = ds->Fields(i).FieldName();
            columns_.push_back(c);
        }
    model_->ColumnsChanged();
}

void TFDBGrid::SetColumns(const std::vector<TColumn>& columns)
{
    ++columnsRevision_;
    columns_ = columns;
    defaultColumns_ = columns.empty();
    if (defaultColumns_)
        MakeDefaultColumns();
    else
        model_->ColumnsChanged();
    ApplyColumnWidths();
    ApplyTabStops();
}

void TFDBGrid::ColumnsChanged()
{
    ++columnsRevision_;
    defaultColumns_ = false;
    model_->ColumnsChanged();
    if (layoutDepth_ == 0)
        ApplyColumnWidths();
    ApplyTabStops();
}

// The fonts of one pass over the columns' widths.
struct TFDBGrid::TWidthFonts {
    explicit TWidthFonts(const TFDBGrid& grid)
        : Data(grid.font()), Titles(grid.horizontalHeader()->font()), DataKey(Data.key()), TitlesKey(Titles.key())
    {
        const QFontMetrics fm(Data);
        Digit = fm.horizontalAdvance(QLatin1Char('0'));
        Letter = std::max(Digit, fm.horizontalAdvance(QLatin1Char('O')));
    }
    QFont Data, Titles;
    QString DataKey, TitlesKey;
    int Digit = 0;  // the advance of "0" in the data's font
    int Letter = 0; // of "0" or "O", the wider
};

void TFDBGrid::ApplyColumnWidths()
{
    // Each resized section would lay the whole title row out again: once after all is enough.
    applyingWidths_ = true;
    bool changed = false;
    const TWidthFonts fonts(*this);
    QHeaderView* titles = horizontalHeader();
    for (int i = 0; i < ColumnCount(); ++i) {
        const TColumn& c = columns_[size_t(i)];
        const int width = c.Width < 0 ? DefaultColumnWidth(i, fonts) : c.Width;
        const int before = titles->sectionSize(i);
        const bool hidden = isColumnHidden(i);
        titles->resizeSection(i, width);
        setColumnHidden(i, !c.Visible);
        changed = changed || titles->sectionSize(i) != before || isColumnHidden(i) != hidden;
    }
    applyingWidths_ = false;
    if (!changed)
        return;
    ++columnsRevision_;
    if (multiLineHeader_)
        UpdateTitleHeight();
    PlaceCheckBox();
}

int TFDBGrid::DefaultColumnWidth(int dataCol) const
{
    return DefaultColumnWidth(dataCol, TWidthFonts(*this));
}

int TFDBGrid::DefaultColumnWidth(int dataCol, const TWidthFonts& fonts) const
{
    db::TField* f = ColumnField(dataCol);
    const int digit = fonts.Digit;
    // The values: a number's or a date's widest text; a short text is mostly a
    // code in capitals, wider than digits; a column without its field the
    // room of ten digits.
    int values = digit * 10;
    if (f) {
        const QString widest = db::WidestDisplayText(*f);
        const int chars = std::clamp(f->DisplayWidth(), 2, 40);
        const int letter = chars <= 12 ? fonts.Letter : digit;
        values = widest.isEmpty() ? chars * letter : TextWidth(fonts.DataKey, fonts.Data, widest);
    }
    // The title on one line beside its sort marker and the tab marker it
    // shows, inside the title's inset, up to the room of 40 digits. The tab
    // marker is looked up only where its room could change the width.
    const int most = digit * 40;
    int title = TextWidth(fonts.TitlesKey, fonts.Titles, ColumnTitle(dataCol)) + kOrderMarkerWidth;
    if (title < most && title + kTabMarkerWidth > values && fieldsInfo_ && fieldsInfo_->IsActive()) {
        bool dupl = false, tab = false;
        fieldsInfo_->GetDuplTab(columns_[size_t(dataCol)].FieldName, dupl, tab);
        if (dupl || tab)
            title += kTabMarkerWidth;
    }
    return std::max(values, std::min(title, most)) + 4;
}

int TFDBGrid::TitleTextWidth(const QString& text) const
{
    const QFont font = horizontalHeader()->font();
    return TextWidth(font.key(), font, text);
}

int TFDBGrid::TextMeasurements()
{
    return textMeasurements;
}

db::TField* TFDBGrid::ColumnField(int dataCol) const
{
    db::TDataSet* ds = model_->DataSet();
    if (!ds || dataCol < 0 || dataCol >= ColumnCount())
        return nullptr;
    return ds->FindField(columns_[size_t(dataCol)].FieldName);
}

QString TFDBGrid::ColumnTitle(int dataCol) const
{
    if (dataCol < 0 || dataCol >= ColumnCount())
        return {};
    const TColumn& c = columns_[size_t(dataCol)];
    if (!c.Title.isEmpty())
        return c.Title;
    db::TField* f = ColumnField(dataCol);
    return f ? f->DisplayLabel() : c.FieldName;
}

bool TFDBGrid::ColumnTabStop(int dataCol) const
{
    return dataCol >= 0 && dataCol < int(tabStops_.size()) ? tabStops_[size_t(dataCol)] : true;
}

int TFDBGrid::SelectedIndex() const
{
    const QModelIndex c = currentIndex();
    return c.isValid() ? c.column() : (ColumnCount() > 0 ? std::min(selectedCol_, ColumnCount() - 1) : -1);
}

void TFDBGrid::SetSelectedIndex(int dataCol)
{
    if (dataCol < 0 || dataCol >= ColumnCount())
        return;
    const int row = model_->ActiveRow();
    if (row >= 0) {
        following_ = true;
        selectionModel()->setCurrentIndex(model_->index(row, dataCol), QItemSelectionModel::ClearAndSelect);
        following_ = false;
        // The open editor's text was refused: its cell stays the current one.
        if (currentIndex().column() != dataCol)
            return;
    }
    selectedCol_ = dataCol;
    // Also when the column was current already: the view may stand elsewhere.
    if (!clicking_)
        ShowCurrentCell();
}

void TFDBGrid::ShowCurrentCell()
{
    const QModelIndex i = currentIndex();
    if (!i.isValid() || isColumnHidden(i.column()))
        return;
    if (!isVisible()) {
        showPending_ = true;
        return;
    }
    showPending_ = false;
    QHeaderView* titles = horizontalHeader();
    QScrollBar* bar = horizontalScrollBar();
    const int view = viewport()->width();
    // Column widths changed a moment ago: the bar's range is laid out first.
    if (bar->maximum() != std::max(0, titles->length() - view))
        updateGeometries();
    const int left = titles->sectionViewportPosition(i.column());
    const int width = titles->sectionSize(i.column());
    int shift = 0;
    if (left < 0 || width > view)
        shift = left;
    else if (left + width > view)
        shift = left + width - view;
    if (shift != 0)
        bar->setValue(bar->value() + shift);
}

db::TField* TFDBGrid::SelectedField() const
{
    return ColumnField(SelectedIndex());
}

// --- properties ------------------------------------------------------------------------------

void TFDBGrid::SetLkpMode(bool v)
{
    lkpMode_ = v;
    InvalidateRow(0);
}

void TFDBGrid::SetLkpModeByFieldTag(bool v)
{
    lkpModeByFieldTag_ = v;
    InvalidateRow(0);
}

void TFDBGrid::SetLkpColor(TColor v)
{
    lkpColor_ = v;
    InvalidateRow(0);
}

void TFDBGrid::SetInterfaceMode(TInterfaceMode mode)
{
    interfaceMode_ = mode;
    // Both variants use the same options; the keys differ (the key map).
    TGridOptions o = options_;
    o &= ~(dgAlwaysShowEditor | dgTabs | dgAlwaysShowSelection | dgMultiSelect);
    o |= dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgCancelOnExit;
    SetOptions(o);
}

void TFDBGrid::SetOptions(TGridOptions o)
{
    options_ = o;
    horizontalHeader()->setVisible(o & dgTitles);
    verticalHeader()->setVisible(o & dgIndicator);
    horizontalHeader()->setSectionResizeMode((o & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(o & dgColumnResize);
    setShowGrid(o & (dgColLines | dgRowLines));
    setTabKeyNavigation(o & dgTabs); // without it Tab leaves the grid
    setSelectionBehavior((o & dgRowSelect) ? SelectRows : SelectItems);
    setSelectionMode(SingleSelection);
    // Editing starts on a key or F2, never on a change of the current cell.
    setEditTriggers((o & dgEditing) ? (EditKeyPressed | AnyKeyPressed | DoubleClicked) : NoEditTriggers);
}

void TFDBGrid::SetRowSizingAllowed(bool v)
{
    rowSizingAllowed_ = v;
    verticalHeader()->setSectionResizeMode(v ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TFDBGrid::SetMultiLineHeader(bool v)
{
    if (multiLineHeader_ == v)
        return;
    multiLineHeader_ = v;
    UpdateTitleHeight();
}

void TFDBGrid::SetFieldsInfo(TFFieldsInfo* info)
{
    if (info == fieldsInfo_)
        return;
    // A previous companion hears of it only when none replaces it.
    if (!info && fieldsInfo_)
        fieldsInfo_->RemoveGrid(this);
    fieldsInfo_ = info;
    if (info)
        info->AddGrid(this);
    InvalidateRow(0);
}

bool TFDBGrid::FieldsInfoActive() const
{
    if (!fieldsInfo_ || !fieldsInfo_->IsActive())
        return false;
    CheckFieldsInfoSource();
    return true;
}

void TFDBGrid::CheckFieldsInfoSource() const
{
    if (fieldsInfo_->DataSource() != DataSource())
        GridAssert(objectName() + QStringLiteral(".DataSource<>") + objectName() + QStringLiteral(".FieldsInfo.DataSource"));
}

bool TFDBGrid::CanSortOnTitleClick() const
{
    return SortOnTitleClick && fieldsInfo_ && fieldsInfo_->IsActive();
}

bool TFDBGrid::IsLookupColumn(int dataCol) const
{
    if (lkpMode_)
        return true;
    db::TField* f = ColumnField(dataCol);
    return lkpModeByFieldTag_ && f && f->Tag != 0;
}

// --- operations --------------------------------------------------------------------------------

void TFDBGrid::DoBeginUpdate()
{
    if (updateDepth_++ == 0)
        setUpdatesEnabled(false);
}

void TFDBGrid::DoEndUpdate()
{
    if (updateDepth_ > 0 && --updateDepth_ == 0)
        setUpdatesEnabled(true);
}

void TFDBGrid::DoBeginLayout()
{
    ++layoutDepth_;
    DoBeginUpdate();
}

void TFDBGrid::DoEndLayout()
{
    if (layoutDepth_ > 0 && --layoutDepth_ == 0) {
        ApplyColumnWidths();
        UpdateTitleHeight();
    }
    DoEndUpdate();
}

void TFDBGrid::DoMoveColumn(int fromIndex, int toIndex)
{
    const int from = RawToDataColumn(fromIndex), to = RawToDataColumn(toIndex);
    if (from < 0 || to < 0 || from >= ColumnCount() || to >= ColumnCount() || from == to)
        return;
    const TColumn c = columns_[size_t(from)];
    ++columnsRevision_;
    columns_.erase(columns_.begin() + from);
    columns_.insert(columns_.begin() + to, c);
    defaultColumns_ = false;
    model_->ColumnsChanged();
    ApplyColumnWidths();
    ApplyTabStops();
}

void TFDBGrid::InvalidateRow(int rawRow)
{
    if (rawRow == 0) {
        horizontalHeader()->viewport()->update();
        return;
    }
    const int r = rawRow - 1;
    if (r >= 0 && r < model_->rowCount())
        viewport()->update(visualRect(model_->index(r, 0)).united(visualRect(model_->index(r, std::max(0, ColumnCount() - 1))))
                               .adjusted(-viewport()->width(), 0, viewport()->width(), 0));
    verticalHeader()->viewport()->update();
}

void TFDBGrid::InvalidateCell(int rawCol, int rawRow)
{
    const int c = RawToDataColumn(rawCol);
    if (rawRow == 0) {
        if (c >= 0)
            horizontalHeader()->headerDataChanged(Qt::Horizontal, c, c);
        horizontalHeader()->viewport()->update();
        return;
    }
    if (c < 0) {
        verticalHeader()->viewport()->update();
        return;
    }
    viewport()->update(visualRect(model_->index(rawRow - 1, c)));
}

void TFDBGrid::InvalidateCurrentRows()
{
    const int r = model_->ActiveRow();
    if (r < 0)
        return;
    for (int d : {-1, 0, 1})
        InvalidateRow(r + 1 + d);
}

int TFDBGrid::NextTabStopColumn(int dataCol) const
{
    for (int i = dataCol + 1; i < ColumnCount(); ++i)
        if (ColumnTabStop(i) && columns_[size_t(i)].Visible)
            return i;
    return dataCol;
}

void TFDBGrid::GoToColumn(int dataCol)
{
    const int c = NextTabStopColumn(dataCol - 1);
    // With no tab stop there, the selected column stays (the next tab stop of
    // dataCol - 1 would otherwise be that very number, even -1 for column 0).
    if (c < 0 || c >= ColumnCount() || !ColumnTabStop(c))
        return;
    SetSelectedIndex(c);
    if (IsBooleanField(SelectedField())) {
        setFocus();
        BooleanColumnEntered();
    }
}

void TFDBGrid::ApplyTabStops()
{
    if (!FieldsInfoActive()) {
        tabStops_.assign(size_t(ColumnCount()), true);
        return;
    }
    tabStops_.assign(size_t(ColumnCount()), true);
    if (fieldsInfo_->TabCount() > 0) {
        for (int i = 0; i < ColumnCount(); ++i) {
            const QString name = columns_[size_t(i)].FieldName;
            const bool hasItem = std::any_of(fieldsInfo_->Items().begin(), fieldsInfo_->Items().end(),
                                             [&](const TFFieldsInfoItem& it) { return it.FieldName.compare(name, Qt::CaseInsensitive) == 0; });
            tabStops_[size_t(i)] = hasItem ? fieldsInfo_->GetTabelator(name) : true;
        }
    }
    UpdateTitleHeight();
}

void TFDBGrid::InvalidateFieldTitles(const QString& fieldName)
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (columns_[size_t(i)].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            InvalidateCell(DataToRawColumn(i), 0);
}

void TFDBGrid::FieldsInfoLayoutChanged()
{
    UpdateTitleHeight();
    InvalidateRow(0);
}

void TFDBGrid::UpdateTitleHeight()
{
    // A window being built changes its grids' columns, widths and markers
    // many times before it is shown: a grid not shown lays its titles out
    // once, when it is shown (or its title height is asked).
    if (!isVisible()) {
        titleLayoutPending_ = true;
        return;
    }
    LayOutTitles();
}

int TFDBGrid::TitleHeight() const
{
    if (titleLayoutPending_)
        const_cast<TFDBGrid*>(this)->LayOutTitles();
    return titleHeight_;
}

void TFDBGrid::LayOutTitles(bool geometries)
{
    titleLayoutPending_ = false;
    ++titleLayouts_;
    std::vector<TTitleColumn> cols;
    const bool info = fieldsInfo_ && fieldsInfo_->IsActive();
    for (int i = 0; i < ColumnCount(); ++i) {
        if (isColumnHidden(i))
            continue;
        TTitleColumn c;
        c.Caption = ColumnTitle(i);
        c.Width = columnWidth(i);
        if (info && ColumnField(i)) {
            int pos = -1;
            const QString name = columns_[size_t(i)].FieldName;
            bool dupl = false, tab = false;
            fieldsInfo_->GetDuplTab(name, dupl, tab);
            c.Order = fieldsInfo_->GetOrder(name, &pos) != 0;
            c.Tab = dupl || tab;
        }
        cols.push_back(c);
    }
    const QFont font = horizontalHeader()->font();
    const QString fontKey = font.key();
    const QFontMetrics fm(font);
    const bool both = (options_ & dgColLines) && (options_ & dgRowLines);
    titleHeight_ = TitleRowHeight(cols, multiLineHeader_, both, [&](const QString& text, int width, bool wrap) {
        return TitleTextHeight(fontKey, fm, text, width, wrap);
    });
    horizontalHeader()->setMinimumHeight(titleHeight_);
    horizontalHeader()->setMaximumHeight(titleHeight_);
    if (geometries)
        updateGeometries();
}

void TFDBGrid::CellAt(const QPoint& pos, int& rawCol, int& rawRow) const
{
    rawCol = rawRow = -1;
    const QPoint vp = viewport()->mapFrom(this, pos);
    const bool titles = horizontalHeader()->isVisible();
    const bool indicator = verticalHeader()->isVisible();
    const int col = columnAt(vp.x());
    const int row = rowAt(vp.y());
    if (vp.x() < 0 && indicator)
        rawCol = 0;
    else if (col >= 0)
        rawCol = DataToRawColumn(col);
    if (vp.y() < 0 && titles)
        rawRow = 0;
    else if (row >= 0)
        rawRow = row + 1;
}

bool TFDBGrid::IsUpperLeftCell() const
{
    return downButton_ == Qt::LeftButton && downCol_ == 0 && downRow_ == 0 && (options_ & dgTitles) && (options_ & dgIndicator);
}

bool TFDBGrid::IsTitleCell() const
{
    return downButton_ == Qt::LeftButton && downRow_ == 0 && downCol_ > 0 && (options_ & dgTitles);
}

bool TFDBGrid::IsIndicatorCell() const
{
    return downButton_ == Qt::LeftButton && downCol_ == 0 && downRow_ > 0 && (options_ & dgIndicator);
}

void TFDBGrid::UpperLeftClick(Qt::MouseButton button, Qt::KeyboardModifiers shift)
{
    if (OnUpperLeftClick)
        OnUpperLeftClick(button, shift);
}


// --- following the dataset ------------------------------------------------------------------------

bool TFDBGrid::Run(const std::function<void()>& f)
{
    bool ok = false;
    RunGuarded([&] {
        f();
        ok = true;
    });
    return ok;
}

void TFDBGrid::ActiveRowChanged(int row)
{
    // Scrolling first deactivates the in-place check box (the dataset took its
    // value before it moved); on the same record its value follows the field.
    RunGuarded([&] {
        if (!checkBoxActive_)
            return;
        db::TDataSet* ds = model_->DataSet();
        if (!ds || row < 0 || ds->CurrentRid() != checkBox_->BoundRid() ||
            (ds->CurrentRid() == 0 && ds->State() != db::TDataSetState::dsInsert))
            checkBox_->Drop();
        else
            checkBox_->Resync();
    });
    // The dataset moved to another record (it took the editor's text first,
    // or gave the record up): an editor still open belongs to the record
    // left, and its text must not be written into the one reached.
    if (editor_ && editorRecord_ != CurrentRecordKey())
        CloseEditorNow();
    following_ = true;
    rowFollowing_ = true;
    if (row >= 0 && ColumnCount() > 0) {
        const int col = std::clamp(selectedCol_, 0, ColumnCount() - 1);
        selectionModel()->setCurrentIndex(model_->index(row, col), QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clearCurrentIndex();
    }
    following_ = false;
    rowFollowing_ = false;
    if (!clicking_)
        ShowCurrentCell();
    UpdateScrollBar();
    verticalHeader()->viewport()->update();
    RunGuarded([&] {
        if (row >= 0 && GridHasFocus() && IsBooleanColumn(SelectedIndex()))
            ShowCheckBox();
        SuggestValue();
    });
}

void TFDBGrid::ModelStateChanged()
{
    // A cancel gives up the record with the text still in its editor: the
    // editor closes unwritten before the rows are read again, so that nothing
    // (the focus it hands back to the grid) writes the text into a new edit.
    if (db::TDataSet* ds = model_->DataSet(); editor_ && ds && ds->Cancelling()) {
        editorRefused_ = false;
        CloseEditorNow();
    }
    verticalHeader()->viewport()->update();
    if (!model_->Active())
        UpdateScrollBar();
}

bool TFDBGrid::MoveToRow(int row)
{
    db::TDataSet* ds = model_->DataSet();
    const int active = model_->ActiveRow();
    if (!ds || row < 0 || row >= model_->rowCount())
        return false;
    if (row == active)
        return true;
    const qint64 wanted = model_->RowRid(row);
    if (!Run([&] {
            if (model_->IsNewRow(active) && row > active)
                ds->MoveBy(row - active - 1); // the new record is not among the records
            else
                ds->MoveBy(row - active);
        }))
        return false;
    return ds->CurrentRid() == wanted && ds->State() == db::TDataSetState::dsBrowse;
}

void TFDBGrid::UpdateScrollBar()
{
    QScrollBar* sb = verticalScrollBar();
    const QSignalBlocker block(sb);
    db::TDataSet* ds = model_->DataSet();
    if (!ds || ds->IsEmpty()) {
        sb->setRange(0, 0);
        return;
    }
    qint64 recNo = 0, count = 0;
    auto* table = dynamic_cast<db::TTable*>(ds);
    if (table && ds->State() == db::TDataSetState::dsBrowse && table->KnownPosition(recNo, count) && count > 0) {
        sb->setRange(0, int(std::min<qint64>(count - 1, INT_MAX)));
        sb->setPageStep(std::max(1, model_->Capacity()));
        sb->setSingleStep(1);
        sb->setValue(int(recNo - 1));
        return;
    }
    // Not known without counting: the start, the end or somewhere between.
    // Bof and Eof tell it only after a move that ran into an end; a record
    // reached otherwise (a window opened on its bookmark, a move back onto
    // the first record) is placed by the rows around it.
    sb->setRange(0, kUnknownSpan);
    sb->setPageStep(kUnknownSpan / 10);
    sb->setSingleStep(1);
    const bool browse = ds->State() == db::TDataSetState::dsBrowse;
    const bool atStart = ds->Bof() || (browse && NoRecordBeyond(false));
    const bool atEnd = ds->Eof() || (browse && NoRecordBeyond(true));
    if (atEnd && !atStart)
        sb->setValue(kUnknownSpan);
    else if (atStart)
        sb->setValue(0);
    else
        sb->setValue(kUnknownSpan / 2);
}

bool TFDBGrid::NoRecordBeyond(bool forward) const
{
    const int active = model_->ActiveRow();
    if (active < 0)
        return false;
    if (forward ? active < model_->rowCount() - 1 : active > 0)
        return false; // the window shows one
    db::TDataSet* ds = model_->DataSet();
    bool none = false;
    // A file that cannot answer now, or a worker that owns the connection
    // (the session refuses this thread before any statement), leaves the
    // thumb between the ends.
    RunIgnoringErrors([&] {
        const db::TRow current = ds->CurrentRecord();
        none = ds->ReadRows(&current, forward, 1, false).empty();
    });
    return none;
}

void TFDBGrid::verticalScrollbarAction(int action)
{
    db::TDataSet* ds = model_->DataSet();
    QScrollBar* sb = verticalScrollBar();
    if (!ds) {
        return;
    }
    const int active = std::max(0, model_->ActiveRow());
    const int rows = model_->rowCount();
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        Run([&] { ds->MoveBy(rows - active); }); // the row below the window comes in at the bottom
        break;
    case QAbstractSlider::SliderSingleStepSub:
        Run([&] { ds->MoveBy(-active - 1); });
        break;
    case QAbstractSlider::SliderPageStepAdd:
        Run([&] { ds->MoveBy(model_->Capacity()); });
        break;
    case QAbstractSlider::SliderPageStepSub:
        Run([&] { ds->MoveBy(-model_->Capacity()); });
        break;
    case QAbstractSlider::SliderToMinimum:
        Run([&] { ds->First(); });
        break;
    case QAbstractSlider::SliderToMaximum:
        Run([&] { ds->Last(); });
        break;
    case QAbstractSlider::SliderMove:
        if (!sb->isSliderDown()) // the thumb was let go
            ThumbJump(sb->sliderPosition());
        break;
    default:
        break;
    }
    UpdateScrollBar();
    sb->setSliderPosition(sb->value()); // the bar shows where the dataset stands
}

void TFDBGrid::verticalScrollbarValueChanged(int)
{
    // The dataset leads: the value follows it (see verticalScrollbarAction).
}

void TFDBGrid::ThumbJump(int value)
{
    db::TDataSet* ds = model_->DataSet();
    QScrollBar* sb = verticalScrollBar();
    if (!ds)
        return;
    const int max = sb->maximum();
    Run([&] {
        if (value <= 0) {
            ds->First();
            return;
        }
        if (value >= max) {
            ds->Last();
            return;
        }
        qint64 recNo = 0, count = 0;
        auto* table = dynamic_cast<db::TTable*>(ds);
        qint64 target;
        if (table && table->KnownPosition(recNo, count) && max == count - 1) {
            target = value + 1;
        } else {
            // A drag to an arbitrary place: the one thing that may count the
            // records. The position comes first: its index gives the count too.
            ds->RecNo();
            count = ds->RecordCount();
            target = qint64(std::llround(double(value) / max * double(count - 1))) + 1;
        }
        ds->SetRecNo(int(target));
    });
}

void TFDBGrid::scrollContentsBy(int dx, int dy)
{
    // Rows never scroll inside the view: the window moves with the dataset.
    (void)dy;
    QTableView::scrollContentsBy(dx, 0);
    if (dx != 0)
        PlaceCheckBox();
}

void TFDBGrid::updateGeometries()
{
    {
        const QSignalBlocker block(verticalScrollBar());
        QTableView::updateGeometries();
    }
    UpdateScrollBar();
    if (showPending_ && isVisible())
        ShowCurrentCell();
}

void TFDBGrid::keyboardSearch(const QString&)
{
    // No search by typing: typed keys edit.
}

void TFDBGrid::showEvent(QShowEvent* event)
{
    if (titleLayoutPending_)
        LayOutTitles();
    // The rows the grid waited with while hidden are read before its first paint.
    model_->Settle();
    QTableView::showEvent(event);
}

void TFDBGrid::resizeEvent(QResizeEvent* event)
{
    {
        // A grid being shown gets its size first: the rows it holds are
        // counted below the title row as it will be shown (the view lays
        // itself out below), and read for that size, not while the view is
        // laid out.
        const TFDBGridModel::TSettleHold hold(*model_);
        if (titleLayoutPending_)
            LayOutTitles(false);
        QTableView::resizeEvent(event);
    }
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    RunGuarded([&] { model_->SetCapacity(std::max(1, viewport()->height() / rowHeight)); });
    PlaceCheckBox();
}

QModelIndex TFDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    db::TDataSet* ds = model_->DataSet();
    const QModelIndex cur = currentIndex();
    if (!ds)
        return QTableView::moveCursor(action, modifiers);
    const int col = cur.isValid() ? cur.column() : SelectedIndex();
    auto at = [&] { return model_->index(model_->ActiveRow(), std::max(0, col)); };
    switch (action) {
    case MoveUp:
        Run([&] { ds->Prior(); });
        return at();
    case MoveDown:
        Run([&] { ds->Next(); });
        return at();
    case MovePageUp:
        Run([&] { ds->MoveBy(-model_->Capacity()); });
        return at();
    case MovePageDown:
        Run([&] { ds->MoveBy(model_->Capacity()); });
        return at();
    case MoveHome:
        if (modifiers & Qt::ControlModifier) {
            Run([&] { ds->First(); });
            return at();
        }
        break;
    case MoveEnd:
        if (modifiers & Qt::ControlModifier) {
            Run([&] { ds->Last(); });
            return at();
        }
        break;
    default:
        break;
    }
    // Moves within the row: the neighbouring column.
    QModelIndex i = QTableView::moveCursor(action, modifiers);
    if (i.isValid() && i.row() != model_->ActiveRow())
        i = model_->index(model_->ActiveRow(), i.column());
    return i;
}

void TFDBGrid::wheelEvent(QWheelEvent* event)
{
    // The wheel moves the current record, as the arrow keys do; it never
    // jumps the way a drag of the thumb does.
    db::TDataSet* ds = model_->DataSet();
    const int delta = event->angleDelta().y();
    if (!ds || delta == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    wheelRest_ += delta;
    const int rows = wheelRest_ / 120;
    wheelRest_ %= 120;
    if (rows != 0)
        Run([&] { ds->MoveBy(-rows); });
    event->accept();
}

void TFDBGrid::mousePressEvent(QMouseEvent* event)
{
    // The click chooses the cell where the user sees it: the view stays.
    const QScopedValueRollback<bool> clicking(clicking_, true);
    const TUserCommit user;
    RunGuarded([&] {
        const QPoint pos = event->position().toPoint();
        lastClickX_ = pos.x();
        lastClickY_ = pos.y();
        const QModelIndex index = indexAt(pos);
        DeactivateCheckBox();
        // A press on the memo cell shown as selected opens the memo editor
        // with everything selected; the view does not see the press.
        if (event->button() == Qt::LeftButton && index.isValid() && index == currentIndex() &&
            index.row() == model_->ActiveRow() && SelectedIsMemo() && GridHasFocus()) {
            OpenMemoEditor(true, false);
            return;
        }
        if (event->button() == Qt::RightButton && popupMenu_ && PopupMenuPreparer())
            PopupMenuPreparer()(*popupMenu_, this);
        downCol_ = index.isValid() ? DataToRawColumn(index.column()) : -1;
        downRow_ = index.isValid() ? index.row() + 1 : -1;
        downButton_ = event->button();
        downShift_ = event->modifiers();
        sizingAtPress_ = false;
        if (index.isValid() && index.row() != model_->ActiveRow()) {
            // The dataset moves first; a refused move leaves both in place.
            if (event->button() != Qt::LeftButton)
                return;
            if (!MoveToRow(index.row())) {
                FocusOpenEditor();
                return;
            }
        }
        // The editor's text goes through the field before another cell of
        // the record is chosen; a refusal keeps the editor and its cell.
        const QModelIndex now = indexAt(pos);
        if (now.isValid() && !LeaveEditorCell(now))
            return;
        if (now.isValid() && now.row() == model_->ActiveRow()) {
            selectedCol_ = now.column();
            QTableView::mousePressEvent(event);
            if (IsBooleanColumn(SelectedIndex()) && GridHasFocus())
                ShowCheckBox();
        }
    });
}

void TFDBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    RunGuarded([&] { QTableView::mouseReleaseEvent(event); });
}

void TFDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() != model_->ActiveRow())
        return;
    if (!OnDblClick || event->button() != Qt::LeftButton) {
        RunGuarded([&] { QTableView::mouseDoubleClickEvent(event); });
        return;
    }
    RunGuarded([&] {
        // The double click is the command's: the edit the first click may have
        // set off is called off (Qt's edit by a double click does that before
        // it asks the triggers) and none opens.
        const EditTriggers triggers = editTriggers();
        setEditTriggers(triggers & ~DoubleClicked);
        QTableView::edit(index, DoubleClicked, nullptr);
        setEditTriggers(triggers);
        OnDblClick();
    });
}

bool TFDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Only the current record is edited.
    if (index.isValid() && index.row() != model_->ActiveRow())
        return false;
    // An editor opened by a key, a double click or the program opens in view.
    if (index == currentIndex() && (trigger & (AllEditTriggers & ~(CurrentChanged | SelectedClicked))))
        ShowCurrentCell();
    return QTableView::edit(index, trigger, event);
}

void TFDBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // A box, another window or a popup is not leaving the grid (the question
    // "Uložit záznam?" would otherwise cancel the very record it asks about),
    // nor is the focus going to the grid's own editor.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    QWidget* to = QApplication::focusWidget();
    if (to && (to == this || isAncestorOf(to)))
        return;
    // Nor is the focus going to another window of the program (another MDI
    // child, such as the code list a cell's pick opened; the window being
    // left clears its focus first): the new record waits there for what is
    // picked into it.
    if (!to || OwnWindow(to) != OwnWindow(this))
        return;
    RunGuarded([&] { DeactivateCheckBox(); });
    viewport()->update();
    // An untouched new record is left only for another data set's controls:
    // the form's edits of the same record, its tabs and buttons are where the
    // user goes to fill it (the record shown there must be the new one).
    db::TDataSet* ds = model_->DataSet();
    if ((options_ & dgCancelOnExit) && ds && ds->State() == db::TDataSetState::dsInsert && !ds->Modified()
        && IsOtherDataSetsControl(to, ds))
        RunGuarded([&] { ds->Cancel(); });
}

bool TFDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (qobject_cast<QAbstractButton*>(watched) && watched->parent() == this) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            downCol_ = downRow_ = 0;
            downButton_ = e->button();
            downShift_ = e->modifiers();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (downCol_ == 0 && downRow_ == 0)
                RunGuarded([&] { UpperLeftClick(e->button(), e->modifiers()); });
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
    }
    return QTableView::eventFilter(watched, event);
}

// --- titles and marking -------------------------------------------------------------------------

void TFDBGrid::TitleClicked(int section, Qt::KeyboardModifiers modifiers)
{
    RunGuarded([&] {
        if (sizingAtPress_)
            return;
        if (SortOnTitleClick && FieldsInfoActive()) {
            fieldsInfo_->TitleClick(ColumnField(section), modifiers & Qt::ShiftModifier);
            if (multiLineHeader_)
                UpdateTitleHeight();
            if (modifiers & Qt::ShiftModifier)
                InvalidateCell(DataToRawColumn(section), 0);
            else
                InvalidateRow(0);
        }
    });
    sizingAtPress_ = false;
}

void TFDBGrid::IndicatorPressed(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (button != Qt::LeftButton)
        return;
    const QScopedValueRollback<bool> clicking(clicking_, true);
    RunGuarded([&] {
        db::TDataSet* ds = model_->DataSet();
        const db::TBookmark before = ds ? ds->GetBookmark() : db::TBookmark();
        if (!MoveToRow(row))
            return;
        mouseMarking_ = true;
        markingRow_ = row;
        verticalHeader()->grabMouse();
        if (ds && model_->Active()) {
            if (modifiers & Qt::ShiftModifier)
                markedRows_.MarkRange(before, ds->GetBookmark());
            else
                markedRows_.Mark(modifiers);
        }
        verticalHeader()->viewport()->update();
        viewport()->update();
    });
}

void TFDBGrid::IndicatorReleased()
{
    if (!mouseMarking_)
        return;
    mouseMarking_ = false;
    markingRow_ = -1;
    verticalHeader()->releaseMouse();
    verticalHeader()->viewport()->update();
}

// --- editing --------------------------------------------------------------------------------------

void TFDBGrid::EditorTextEdited(QWidget* editor, const QString&)
{
    // Run from inside the editor's own key or choice: it is kept alive
    // across a box of a refused edit.
    TDelegate::TKeep keep(*delegate_);
    refused_.Forget();
    db::TDataSet* ds = model_->DataSet();
    if (!ds || ds->State() != db::TDataSetState::dsBrowse)
        return;
    // The first typed change puts the dataset into edit; a refusal (a locked
    // record) takes the keystroke back.
    if (revertingEditor_)
        return;
    if (!Run([&] { ds->Edit(); })) {
        revertingEditor_ = true;
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->undo();
            line->setModified(false);
        } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setProperty(kChosen, false);
            delegate_->setEditorData(box, currentIndex());
        }
        revertingEditor_ = false;
    }
}

void TFDBGrid::WriteEditorText()
{
    // The field's rules may show a box and the rows be read anew meanwhile:
    // the editor this holds stays alive until the write returns.
    TDelegate::TKeep keep(*delegate_);
    QWidget* editor = editor_;
    db::TDataSet* ds = model_->DataSet();
    if (!editor || !ds)
        return;
    db::TField* f = ColumnField(delegate_->editingColumn);
    if (!f)
        return;
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (box->currentIndex() < 0 || !box->property(kChosen).toBool() || box->currentText() == f->DisplayText())
            return;
        const QVariant key = box->currentData();
        const QStringList keys = f->KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QVariantList values = keys.size() == 1 ? QVariantList{key} : key.toList();
        if (ds->State() == db::TDataSetState::dsBrowse)
            ds->Edit();
        for (int i = 0; i < keys.size() && i < values.size(); ++i)
            ds->FieldByName(keys[i].trimmed()).SetValue(values[i]);
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !line->isModified() || line->text() == f->Text())
        return;
    // A text refused once stops every later operation quietly (its error was
    // shown), but the user's own command to write it shows the refusal again.
    if (refused_.Holds(line->text()) && !TUserCommit::Running())
        throw db::EAbort();
    if (ds->State() == db::TDataSetState::dsBrowse)
        ds->Edit();
    // A rule's refusal (an error, or a rule that showed its own box and
    // aborted: an unknown code's list) is kept: the same text is not written
    // again by every later exit, save or close, each showing the box anew and
    // taking the focus back, so that not even the window's close question
    // could be reached. A fault from below is written again by the next one.
    const QString typed = line->text();
    refused_.Write(*f, typed, [&] { f->SetText(typed); });
    line->setModified(false);
}

qint64 TFDBGrid::CurrentRecordKey() const
{
    db::TDataSet* ds = model_->DataSet();
    if (!ds)
        return 0;
    return ds->State() == db::TDataSetState::dsInsert ? -1 : ds->CurrentRid();
}

QModelIndex TFDBGrid::EditorIndex() const
{
    if (!editor_)
        return {};
    return model_->index(model_->ActiveRow(), delegate_->editingColumn);
}

bool TFDBGrid::LeaveEditorCell(const QModelIndex& to)
{
    if (!editor_ || to == EditorIndex())
        return true;
    return CommitEditor();
}

void TFDBGrid::FocusOpenEditor()
{
    if (editor_ && editor_->isVisible() && GridHasFocus())
        editor_->setFocus(Qt::OtherFocusReason);
}

void TFDBGrid::reset()
{
    // Qt hides the editor of a reset view; a hidden focused widget passes the
    // focus on along the window's chain (to a document's header after an
    // item's save), so the grid takes it first.
    // The window's focus widget, also while a box has the activation.
    if (QWidget* focused = window()->focusWidget(); editor_ && focused
        && (focused == editor_ || editor_->isAncestorOf(focused)))
        setFocus(Qt::OtherFocusReason);
    QTableView::reset();
}

void TFDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editorRefused_) {
        // The field refused the text: the editor stays with it (unless the
        // rows were read anew meanwhile and Qt released it).
        editorRefused_ = false;
        if (editor && editor == editor_)
            editor->setFocus();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

// --- painting ---------------------------------------------------------------------------------

void TFDBGrid::DrawTitleCell(QPainter& painter, int rawCol, const QRect& rect)
{
    const int col = RawToDataColumn(rawCol);
    const bool both = (options_ & dgColLines) && (options_ & dgRowLines);
    QRect r = both ? rect.adjusted(0, 0, -1, -1) : rect;
    const int inset = both ? 1 : 2;
    painter.fillRect(r, palette().button());
    if (both) {
        painter.setPen(palette().mid().color());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    db::TField* f = ColumnField(col);
    if (!f)
        return;
    int tabImage = -1, orderImage = -1;
    if (fieldsInfo_ && fieldsInfo_->IsActive()) {
        const QString name = f->FieldName();
        bool dupl = false, tab = false;
        fieldsInfo_->GetDuplTab(name, dupl, tab);
        tabImage = tab && dupl ? 2 : dupl ? 1 : tab ? 0 : -1;
        const quint8 order = fieldsInfo_->GetOrder(name);
        orderImage = order == 1 ? 0 : order == 2 ? 1 : -1;
    }
    const TTitleLayout layout = LayoutTitle(r.width(), orderImage >= 0, tabImage >= 0);
    painter.setFont(horizontalHeader()->font());
    painter.setPen(palette().buttonText().color());
    const QRect textRect(r.left(), r.top(), layout.TextWidth, r.height());
    const TColumn& column = columns_[size_t(col)];
    DrawGridTitleText(painter, textRect, inset, inset, ColumnTitle(col), column.TitleAlignment, multiLineHeader_,
                      IsLookupColumn(col), ToQColor(lkpColor_, palette()));
    if (layout.ShowOrder)
        painter.drawPixmap(textRect.right() + 1, r.top(), OrderMarkerImage(orderImage));
    if (both) {
        painter.setPen(palette().light().color());
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
    }
    if (layout.ShowTab)
        painter.drawPixmap(rect.right() + 1 - kTabMarkerWidth, rect.top(), TabMarkerImage(tabImage));
}

void TFDBGrid::PaintCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const int col = index.column(), row = index.row();
    db::TField* f = ColumnField(col);
    const TColumn& column = columns_[size_t(col)];
    const QRect cell = option.rect;
    TCellPaintState st;
    st.Brush = column.Color.isValid() ? column.Color : palette().base().color();
    st.FontColor = column.FontColor.isValid() ? column.FontColor : palette().text().color();
    st.DrawState = option.state;
    st.DataRow = row;
    // The platform's decision: the selected cell is shown highlighted.
    st.Highlighted = (option.state & QStyle::State_Selected) &&
                     (hasFocus() || (options_ & dgAlwaysShowSelection) || editor_ != nullptr);
    painter.save();
    try {
        model_->WithRowOf(row, [&] {
            db::TDataSet& ds = f ? f->DataSet() : *model_->DataSet();
            // The drawn record's marks (the set answers from memory).
            if (TMarkedRows* rows = markedRows_.MarkedRows()) {
                const qint64 rid = model_->RowRid(row);
                st.Marked = rid > 0 && rows->IsMarked(QByteArray::number(rid));
                if (st.Marked)
                    st.Brush = ToQColor(rows->Table().MarkColor(), palette());
            }
            if (OnCalcCellColor)
                OnCalcCellColor(*this, col, row, st);
            QColor back = st.Brush, fore = st.FontColor;
            if (st.Highlighted) {
                back = palette().highlight().color();
                fore = palette().highlightedText().color();
            }
            painter.fillRect(cell, back);
            if (OnDrawDataCell && OnDrawDataCell(*this, painter, cell, col, st))
                return;
            if (!f)
                return;
            const Qt::Alignment align = column.Alignment ? column.Alignment : f->Alignment;
            if (f->DataType() == db::TFieldType::ftBoolean) {
                const bool checked = !f->DisplayText().isEmpty() && !f->IsNull() && f->AsBoolean();
                const QPixmap glyph = CheckGlyph(checked, fore);
                painter.drawPixmap(cell.left() + CheckGlyphLeft(align, cell.width()),
                                   cell.top() + (cell.height() - glyph.height()) / 2, glyph);
                return;
            }
            painter.setPen(fore);
            if (GraphicMode != TGraphicMode::gmNo) {
                const QVariant raw = ds.StoredValue(f->Index());
                if (raw.typeId() == QMetaType::QByteArray) {
                    QImage picture;
                    if (picture.loadFromData(raw.toByteArray())) {
                        const QRect target = GraphicMode == TGraphicMode::gmAdjust ? AdjustPicture(cell, picture.size()) : cell;
                        painter.drawImage(target, picture);
                        return;
                    }
                }
            }
            if (f->DataType() == db::TFieldType::ftMemo) {
                const QRect text = cell.adjusted(2, 2, 0, 0);
                try {
                    painter.drawText(text, int(Qt::AlignLeft | Qt::AlignTop), f->DisplayText());
                } catch (const db::EDBEngineError&) {
                    painter.drawText(text, int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), QStringLiteral("(Memo)+"));
                }
                return;
            }
            const QRect text = cell.adjusted(2, 0, -2, 0);
            const QString shown = painter.fontMetrics().elidedText(f->DisplayText(), Qt::ElideNone, text.width());
            DrawCellText(painter, text, align & Qt::AlignHorizontal_Mask, shown);
        });
    } catch (const std::exception&) {
        // Other errors of painting go on: the cell stays as far as it was drawn.
    }
    painter.restore();
    if (option.state & QStyle::State_HasFocus) {
        painter.save();
        painter.setPen(QPen(palette().text().color(), 1, Qt::DotLine));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.restore();
    }
}

} // namespace orbela::lib
