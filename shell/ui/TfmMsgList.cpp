/*
 * Shows a list of messages in a modal dialog and reports how it was closed and which line was
 * chosen. The plain list and the delete list share RunList, while the check of errors and warnings
 * sets up the same dialog itself. Lines pass through SetLines to the list view, which lets its
 * delegate measure the row heights before the model takes them. OwnerDrawn and BoldRows must
 * therefore be set before SetLines, since measuring reads both. The chosen index is -1 unless the
 * dialog ended with OK.
 */
#include "shell/ui/TfmMsgList.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>
#include <climits>

namespace orbela::shell {

// Drawn once at the first call and then shared. As it is a pixmap type, the application object
// must exist by then.
const QBitmap& TinyArrowRight()
{
    static const QBitmap bitmap = [] {
        // A filled triangle pointing right, 4 × 7.
        QImage image(4, 7, QImage::Format_MonoLSB);
        image.setColor(0, qRgb(255, 255, 255));
        image.setColor(1, qRgb(0, 0, 0));
        image.fill(0);
        for (int y = 0; y < 7; ++y) {
            // The rows grow to the middle and shrink again: y = 0 gives 1 pixel, y = 3 gives 4, y
            // = 6 gives 1.
            const int len = 4 - std::abs(3 - y);
            for (int x = 0; x < len; ++x)
                image.setPixel(x, y, 1);
        }
        return QBitmap::fromImage(image);
    }();
    return bitmap;
}

// --- TMsgLineDelegate -------------------------------------------------------------------------------

TMsgLineDelegate::TMsgLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TMsgLineDelegate::Measure(const QStringList& lines, int width, const QFont& font)
{
    width_ = width;
    // Cleared even when the delegate does not draw itself, so no old heights remain and sizeHint
    // falls back to the standard size.
    heights_.clear();
    if (!OwnerDrawn)
        return;
    heights_.reserve(static_cast<size_t>(lines.size()));
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics plain(font), strong(bold);
    // The 4 is the gap of 2 on each side of the arrow, the same as textLeft in paint. With a width
    // of 300 the text gets 292. At least 1 is kept for a very narrow view.
    const int textWidth = std::max(1, width - TinyArrowRight().width() - 4);
    for (int row = 0; row < lines.size(); ++row) {
        // Bold text is wider and may wrap earlier, so each row is measured in the weight paint
        // will use for it.
        const QFontMetrics& fm = row < BoldRows ? strong : plain;
        // The height is practically unlimited, so only the width makes the text wrap. Half of
        // INT_MAX leaves room for arithmetic on the rectangle's edges.
        const QRect r = fm.boundingRect(QRect(0, 0, textWidth, INT_MAX / 2), Qt::TextWordWrap, lines.at(row));
        heights_.push_back(r.height() + 2);
    }
}

int TMsgLineDelegate::LineHeight(int row) const
{
    return row >= 0 && static_cast<size_t>(row) < heights_.size() ? heights_[static_cast<size_t>(row)] : 0;
}

QSize TMsgLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A row not yet measured takes the standard size. A row of -1 turns into a huge number in the
    // cast and ends here too.
    if (!OwnerDrawn || static_cast<size_t>(index.row()) >= heights_.size())
        return QStyledItemDelegate::sizeHint(option, index);
    return QSize(width_, heights_[static_cast<size_t>(index.row())]);
}

void TMsgLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!OwnerDrawn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    const QColor ink = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    QFont font = option.font;
    font.setBold(index.row() < BoldRows);
    painter->setFont(font);
    const QBitmap& arrow = TinyArrowRight();
    // Centres the arrow on the first line of text, not on the whole row: a font height of 16 gives
    // (16 - 7 + 2) / 2 = 5. A tiny font gives 0 at the least.
    const int top = std::max(0, (QFontMetrics(font).height() - arrow.height() + 2) / 2);
    // The arrow's set pixels in the ink colour, the others left as they are.
    painter->setPen(ink);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->drawPixmap(option.rect.left() + 2, option.rect.top() + top, arrow);
    // Must match the width taken off in Measure, or the text would wrap differently here and no
    // longer fit its row.
    const int textLeft = 2 + arrow.width() + 2;
    const QRect text = option.rect.adjusted(textLeft, 0, 0, 0);
    painter->drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    painter->restore();
}

// --- TMsgListView ------------------------------------------------------------------------------------

TMsgListView::TMsgListView(QWidget* parent)
    : QListView(parent), delegate_(new TMsgLineDelegate(this)), model_(new QStringListModel(this))
{
    setObjectName(QStringLiteral("lbMsgs"));
    setModel(model_);
    setItemDelegate(delegate_);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows wrap to the width of the viewport, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TMsgListView::AssignLines(const QStringList& lines, int index)
{
    // Measured before the model changes, because the view asks for the size hints once it has the
    // new lines.
    delegate_->Measure(lines, viewport()->width(), font());
    model_->setStringList(lines);
    // An index outside the lines, such as -1, sets no current line.
    if (index >= 0 && index < lines.size())
        setCurrentIndex(model_->index(index));
}

// Goes by the selection and not by the current index, and gives -1 when nothing is selected.
int TMsgListView::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TMsgListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The heights are measured for the new width once, here.
    delegate_->Measure(model_->stringList(), viewport()->width(), font());
    // The view keeps its old row positions until it is laid out again with the new heights.
    doItemsLayout();
}

// --- TfmMsgList ----------------------------------------------------------------------------------------

namespace {

QPixmap DrawIcon(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pixmap;
}

} // namespace

QIcon TfmMsgList::ListIcon()
{
    static const QIcon icon(DrawIcon([](QPainter& p) {
        p.setPen(QPen(QColor(0, 0, 128), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        for (int y : {5, 8, 11})
            p.drawLine(QPointF(4, y), QPointF(12, y));
    }));
    return icon;
}

QIcon TfmMsgList::DeleteIcon()
{
    static const QIcon icon(DrawIcon([](QPainter& p) {
        p.setPen(QPen(QColor(192, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
    }));
    return icon;
}

TfmMsgList::TfmMsgList(QWidget* parent)
    : ui::TDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      TfmAbs(this)
{
    setObjectName(QStringLiteral("fmMsgList"));
    setSizeGripEnabled(true);
    lbMsgs = new TMsgListView(this);
    lbMsgs->setToolTip(QStringLiteral("Seznam hlášení"));
    lbMsgs->setStatusTip(lbMsgs->toolTip());
    btOpravit = new QPushButton(QStringLiteral("&Opravit"), this);
    btOpravit->setObjectName(QStringLiteral("btOpravit"));
    btOpravit->setToolTip(QStringLiteral("Opravit vybranou chybu"));
    btOpravit->setStatusTip(btOpravit->toolTip());
    btOpravit->setDefault(true);
    btIgnorovat = new QPushButton(QStringLiteral("&Ignorovat"), this);
    btIgnorovat->setObjectName(QStringLiteral("btIgnorovat"));
    btIgnorovat->setToolTip(QStringLiteral("Ignorovat všechna chybová hlášení"));
    btIgnorovat->setStatusTip(btIgnorovat->toolTip());
    // Makes this the dialog's cancel button as well, besides its own click handler below.
    SetCancelButton(btIgnorovat);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbMsgs, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOpravit);
    buttons->addWidget(btIgnorovat);
    layout->addLayout(buttons);
    resize(440, 280);

    connect(btOpravit, &QPushButton::clicked, this, [this] { done(ui::IDOK); });
    connect(btIgnorovat, &QPushButton::clicked, this, [this] { done(ui::IDIGNORE); });
    // A double click counts as OK only on the selected row, so the index read afterwards is the
    // row that was clicked.
    connect(lbMsgs, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.row() == ItemIndex())
            done(ui::IDOK);
    });
}

void TfmMsgList::SetLines(const QStringList& lines)
{
    // The first line starts selected, so OK has a choice from the beginning; an empty list selects
    // nothing.
    lbMsgs->AssignLines(lines, lines.isEmpty() ? -1 : 0);
}

void TfmMsgList::SetCheckMessages(int errorCount)
{
    // Call it before SetLines: the first errorCount rows are then measured and drawn in bold.
    lbMsgs->LineDelegate()->BoldRows = errorCount;
}

int MsgListResult(int dialogResult)
{
    switch (dialogResult) {
    case ui::IDOK:
    case ui::IDIGNORE:
        return dialogResult;
    default:
        return ui::IDCANCEL; // closed by the window's close button or Esc without a cancel button
    }
}

namespace {

int RunList(const QString& caption, const QStringList& lines, const QString& ok, const QIcon& icon, bool ownerDrawn,
            int& index)
{
    TFormPtr<TfmMsgList> dialog(CreateForm<TfmMsgList>());
    dialog->setWindowTitle(caption);
    dialog->setWindowIcon(icon);
    dialog->btOpravit->setText(ok);
    // Only the label changes. The click handler still ends with IDIGNORE, so callers see that code
    // for this button and IDCANCEL for the window's close button.
    dialog->btIgnorovat->setText(QStringLiteral("&Storno"));
    dialog->lbMsgs->LineDelegate()->OwnerDrawn = ownerDrawn;
    dialog->SetLines(lines);
    const int result = MsgListResult(ui::RunModal(*dialog));
    // The selection is read after the modal run, while the dialog object still exists.
    index = result == ui::IDOK ? dialog->ItemIndex() : -1;
    return result;
}

} // namespace

int ShowMsgListDialog(const QString& caption, const QStringList& lines, int& index)
{
    return RunList(caption, lines, QStringLiteral("&OK"), TfmMsgList::ListIcon(), true, index);
}

int ShowDeleteList(const QString& caption, const QStringList& lines, int& index)
{
    return RunList(caption, lines, QStringLiteral("S&mazat"), TfmMsgList::DeleteIcon(), false, index);
}

int ShowCheckMessagesDialog(const QString& caption, const QStringList& errors, const QStringList& warnings,
                            int& index, bool& isWarning)
{
    TFormPtr<TfmMsgList> dialog(CreateForm<TfmMsgList>());
    dialog->setWindowTitle(caption);
    dialog->SetCheckMessages(static_cast<int>(errors.size()));
    // Errors come first, so a row number below errors.size() is always an error. SetCheckMessages
    // counts on this order for its bold rows.
    dialog->SetLines(errors + warnings);
    // Errors must be mended: they cannot be ignored.
    dialog->btIgnorovat->setEnabled(errors.isEmpty());
    const int result = MsgListResult(ui::RunModal(*dialog));
    index = -1;
    isWarning = false;
    if (result == ui::IDOK) {
        const int line = dialog->ItemIndex();
        // With 3 errors and 2 warnings, row 4 is the warning with index 1 and row 2 the error with
        // index 2. If nothing is selected, -1 takes the other branch and stays -1.
        if (line >= errors.size()) {
            isWarning = true;
            index = line - static_cast<int>(errors.size());
        } else {
            index = line;
        }
    }
    return result;
}

} // namespace orbela::shell
