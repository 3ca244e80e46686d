#pragma once
// The views manager: the named views of the active agenda window, which it
// creates, copies, deletes, edits (in the view editor) and applies. It serves
// the agenda window that was active when its list was last loaded; without
// one (the window went) everything is disabled. Changing views needs right 2
// ("Správa pohledů"); without it the manager only lists, applies and shows
// properties.

#include "shell/ui/TfmAbsSpravce.h"

#include <QPointer>
#include <QStyledItemDelegate>

namespace orbela::shell {

class TfmAbsDb;
class TFormPohled;

// Draws a line of the views list: a system view in bold, the check-box
// picture before the active view's name.
class TPohledLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The item data of a line's marks.
    static constexpr int SystemRole = Qt::UserRole + 1;
    static constexpr int ActiveRole = Qt::UserRole + 2;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TfmPohledy : public TfmAbsSpravce {
    Q_OBJECT
public:
    explicit TfmPohledy(QWidget* parent = nullptr);

    // The agenda window served; nullptr when none.
    TfmAbsDb* Window() const;

    void NewItem() override;
    void CopyItem() override;
    void DeleteItem() override;
    void EditProperties() override;
    void UseItem() override;
    void UpdateButtons() override;
    void FillList() override {}
    // Serves the active agenda window and shows its views.
    void InitList() override;

    int DefaultTop() const override { return TfmAbsSpravce::DefaultTop() + 20; }
    int DefaultLeft() const override { return TfmAbsSpravce::DefaultLeft() + 20; }

    // The served window is going away: the manager serves none.
    void Detach();
    // The served window's views, the selection on select (else the active
    // view, else the first line); then the window's views menu and caption.
    void RefreshList(const QString& select = QString());

private:
    // The selected view, loaded; nullptr when it cannot be.
    std::unique_ptr<TFormPohled> SelectedView();
    QPointer<TfmAbsDb> window_;
};

// The views manager while it is open.
extern QPointer<TfmPohledy> fmPohledy;

// Opens the views manager, or brings the open one to the front.
TfmPohledy* ShowPohledy();

// An agenda window is going: the manager, when it serves it, serves none.
void PohledyWindowGoing(TfmAbsDb& window);
// An agenda window rebuilt its views menu: the open manager loads its list.
void PohledyReload();

} // namespace orbela::shell
