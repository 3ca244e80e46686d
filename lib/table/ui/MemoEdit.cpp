/*
 * Lets the user edit a text in a small frameless dialog, and works out where that dialog fits
 * beside a cell. LoadText fills the editor and sets the starting state of the modified flag, later
 * text changes raise the flag, and EditedText reads the result. The event filter sees the editor's
 * keys and mouse presses first, so it decides what closes the dialog.
 */
#include "lib/table/ui/MemoEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

namespace orbela::lib {

TMemoEdit::TMemoEdit(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MemoEdit"));
    resize(213, 119);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("RichEdit1"));
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setTabChangesFocus(false);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(edit_);
    // A frameless window has no frame to drag: the grip resizes it.
    auto* grip = new QSizeGrip(this);
    layout->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
    edit_->installEventFilter(this);
    // Mouse presses in a scroll area arrive at its viewport, while keys go to the editor itself,
    // so both need the filter.
    edit_->viewport()->installEventFilter(this);
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_)
            modified_ = true;
    });
}

void TMemoEdit::LoadText(const QString& fieldText, const QString& typed, bool selectAll, bool caretAtStart)
{
    // Keeps the textChanged handler from counting this filling as an edit by the user.
    loading_ = true;
    edit_->clear();
    fieldText_ = fieldText;
    edit_->setPlainText(typed.isNull() ? fieldText : typed);
    QTextCursor c = edit_->textCursor();
    c.movePosition(caretAtStart ? QTextCursor::Start : QTextCursor::End);
    if (selectAll) {
        c.movePosition(QTextCursor::Start);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    edit_->setTextCursor(c);
    // A null typed text means the field's own text is shown unchanged; an empty but non-null one
    // replaces it and counts as a change.
    modified_ = !typed.isNull();
    loading_ = false;
}

QString TMemoEdit::EditedText() const
{
    return edit_->toPlainText();
}

// Returning true consumes the event. Escape must be caught here because QDialog itself would
// answer it with a reject.
bool TMemoEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Escape) {
            accept(); // the text shown is taken
            return true;
        }
        if (k->key() == Qt::Key_U && (k->modifiers() & Qt::ControlModifier)) {
            // Restores the field's text even when the editor was opened with a typed text.
            edit_->clear();
            edit_->setPlainText(fieldText_);
            return true;
        }
    }
    if (watched == edit_->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Works relative to the screen's origin and adds the offset back at the end. On a 1920×1080
// screen, a 119 high editor for a cell with rows 500 to 519 has 560 rows below and takes 520 to
// 638.
QRect PlaceMemoEditor(const QRect& cell, const QRect& screen, int width, int height)
{
    // In the screen's own coordinates; right and bottom are inclusive.
    const int W = screen.width(), H = screen.height();
    const int L = cell.left() - screen.left(), T = cell.top() - screen.top();
    const int R = cell.right() - screen.left(), B = cell.bottom() - screen.top();
    int top, bottom, left, right;
    const int below = H - (B + 1);
    if (height < below) {
        top = B + 1;
        bottom = B + height;
    } else if (T < below) {
        // The editor is cut to the room left: with height 600 in that example it gets rows 520 to
        // 1079.
        top = B + 1;
        bottom = H - 1;
    } else {
        // For cell rows 1000 to 1019 only 60 rows remain below, so height 119 takes 881 to 999.
        bottom = T - 1;
        top = std::max(0, T - height);
    }
    const int rightRoom = W - (L + 1);
    if (width < rightRoom) {
        left = L;
        right = L + width - 1;
    } else if (R < rightRoom) {
        left = L;
        right = W - 1;
    } else {
        right = R;
        left = std::max(0, R - width + 1);
    }
    return QRect(QPoint(left + screen.left(), top + screen.top()), QPoint(right + screen.left(), bottom + screen.top()));
}

} // namespace orbela::lib
