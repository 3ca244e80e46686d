#pragma once
// The list dialog: a list of messages or names to choose one from. Three
// uses: a plain list ("&OK", "&Storno"), the list of templates to delete
// ("S&mazat", "&Storno", plain lines), and the check messages of a record
// ("&Opravit", "&Ignorovat"; errors in bold, then the warnings).
//
// Each line shows a small arrow and its text word-wrapped to the list's width.
// The line heights are measured once per resize (never while painting).

#include "shell/ui/TfmAbs.h"

#include "platform/ui/ui/Dialog.h"
#include <QListView>
#include <QStyledItemDelegate>
#include <vector>

class QPushButton;
class QStringListModel;

namespace orbela::shell {

// Measures and paints the lines of the list dialog.
class TMsgLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TMsgLineDelegate(QObject* parent = nullptr);

    bool OwnerDrawn = true;
    // Lines below this row are plain; rows before it are bold errors.
    int BoldRows = 0;

    // Measures the heights of lines for a list whose lines are width wide.
    void Measure(const QStringList& lines, int width, const QFont& font);
    int LineHeight(int row) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::vector<int> heights_;
    int width_ = 0;
};

// The list: measures its lines again whenever its width changes.
class TMsgListView : public QListView {
    Q_OBJECT
public:
    explicit TMsgListView(QWidget* parent = nullptr);
    TMsgLineDelegate* LineDelegate() const { return delegate_; }
    QStringListModel* Lines() const { return model_; }
    // Assigns the lines (measured anew) and selects the line index.
    void AssignLines(const QStringList& lines, int index);
    int ItemIndex() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TMsgLineDelegate* delegate_;
    QStringListModel* model_;
};

class TfmMsgList : public ui::TDialog, public TfmAbs {
    Q_OBJECT
public:
    explicit TfmMsgList(QWidget* parent = nullptr);

    TMsgListView* lbMsgs;
    QPushButton* btOpravit;
    QPushButton* btIgnorovat;

    // The lines, the first selected.
    void SetLines(const QStringList& lines);
    // Check-messages mode: the first errorCount lines are errors (bold).
    void SetCheckMessages(int errorCount);
    int ItemIndex() const { return lbMsgs->ItemIndex(); }

    // The two icons the dialog offers as its window icon.
    static QIcon ListIcon();
    static QIcon DeleteIcon();
};

// The modal result of the list dialog as the program's numbers: IDOK,
// IDIGNORE, or IDCANCEL when the window was closed otherwise.
int MsgListResult(int dialogResult);

// The list to choose one line from; index is the chosen line on IDOK, else -1.
int ShowMsgListDialog(const QString& caption, const QStringList& lines, int& index);
// The list of names to delete one of ("S&mazat").
int ShowDeleteList(const QString& caption, const QStringList& lines, int& index);
// The check messages; see IDialogService::ShowCheckMessages.
int ShowCheckMessagesDialog(const QString& caption, const QStringList& errors, const QStringList& warnings,
                            int& index, bool& isWarning);

// The arrow drawn before each line, in the brush colour.
const QBitmap& TinyArrowRight();

} // namespace orbela::shell
