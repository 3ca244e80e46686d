#pragma once
// TMemoEdit: the grid's popup editor of memo fields. A frameless, stay-on-top,
// resizable dialog holding one plain-text editor (a memo that looks like HTML
// is never rendered) without word wrap, with both scroll bars, in which Tab is
// typed. Esc and a right-button press on the text close it with OK; Ctrl+U
// puts back the field's text it was opened with. It runs through the modal
// runner.

#include <QDialog>
#include <QRect>
#include <QString>

class QPlainTextEdit;

namespace orbela::lib {

class TMemoEdit : public QDialog {
    Q_OBJECT
public:
    explicit TMemoEdit(QWidget* owner);

    // The text shown is typed when given (not null), else fieldText; the caret
    // at the start or the end; with selectAll the whole text selected. A typed
    // text counts as a change.
    void LoadText(const QString& fieldText, const QString& typed, bool selectAll, bool caretAtStart);
    QString EditedText() const;
    bool Modified() const { return modified_; }
    QPlainTextEdit* Editor() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* edit_;
    QString fieldText_;
    bool modified_ = false;
    bool loading_ = false;
};

// Where the memo editor of width × height opens for a cell (global rectangle)
// on a screen (its geometry; screens may stand at an offset): below the cell
// when it fits, else down to the screen's bottom when the cell's top is
// nearer the top than the room below, else above the cell; horizontally from
// the cell's left when it fits, else to the screen's right edge, else ending at
// the cell's right.
QRect PlaceMemoEditor(const QRect& cell, const QRect& screen, int width, int height);

} // namespace orbela::lib
