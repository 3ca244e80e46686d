/*
 * Lists the named views of one agenda window and changes them through that window's Views object.
 * InitList picks the active agenda window, RefreshList rebuilds the lines and the window's views
 * menu, and UpdateButtons derives the button states from the selection and the user's right. The
 * item commands share a pattern: take a view object, let a dialog change or name it, hand it back
 * to Views, then refresh list and buttons. The served window is held in a QPointer, so its
 * destruction shows up as null and sends UpdateButtons into Detach.
 */
#include "shell/ui/TfmPohledy.h"
#include "data/paths/ui/CheckBoxBitmap.h"
#include "lib/sys/FSysUtils.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/ui/TfmAbsDb.h"
#include "shell/ui/TfmMain.h"
#include "shell/ui/TfmPohEditor.h"
#include "shell/ui/TfmUlozJako.h"
#include "shell/user/User.h"
#include "shell/views/Views.h"

#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>

namespace orbela::shell {

// Becomes null by itself when the form is destroyed, so the functions at the end can test it to
// learn whether a manager exists.
QPointer<TfmPohledy> fmPohledy;

namespace {

const QString kCaption = QStringLiteral("Pohledy");

bool MayManageViews()
{
    return CurrentUser.HasRight(2);
}

} // namespace

// --- the lines ---------------------------------------------------------------------------------------

void TPohledLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    const QColor pen = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
    painter->save();
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    const QBitmap& tick = data::CheckBoxBitmap();
    if (index.data(ActiveRole).toBool()) {
        // The picture's set pixels in the line's text colour.
        painter->setBackgroundMode(Qt::TransparentMode);
        painter->setPen(pen);
        painter->drawPixmap(option.rect.left() + 2, option.rect.top() + 1, tick);
    }
    QFont font = option.font;
    font.setBold(index.data(SystemRole).toBool());
    painter->setFont(font);
    painter->setPen(pen);
    // The text is shifted on unmarked lines too, so the names stay aligned: 2 pixels before the
    // picture, its width, and 2 pixels after it.
    const QRect text = option.rect.adjusted(tick.width() + 4, 0, 0, 0);
    painter->drawText(text, int(Qt::AlignLeft | Qt::AlignVCenter), index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize TPohledLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The 2 extra pixels match paint, which draws the picture 1 pixel below the line's top. With a
    // font 12 high and a picture 13 high the line would be 15 high. The index plays no part, which
    // setUniformItemSizes in the constructor relies on.
    const int height = std::max(option.fontMetrics.height(), data::CheckBoxBitmap().height() + 2);
    return QSize(option.rect.width(), height);
}

// --- the manager -------------------------------------------------------------------------------------

TfmPohledy::TfmPohledy(QWidget* parent) : TfmAbsSpravce(parent)
{
    setObjectName(QStringLiteral("fmPohledy"));
    setWindowTitle(kCaption);
    SetBaseCaption(kCaption);
    setToolTip(QStringLiteral("Správce pohledů"));
    btNovy->setText(QStringLiteral("&Nový ..."));
    btPouzit->setText(QStringLiteral("&Zavřít"));
    lbSeznam->setItemDelegate(new TPohledLineDelegate(lbSeznam));
    lbSeznam->setUniformItemSizes(true);
    lbSeznam->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TfmAbsDb* TfmPohledy::Window() const
{
    return window_;
}

void TfmPohledy::InitList()
{
    // Both steps can end in null: no active form, or an active form that is no agenda window.
    // UpdateButtons then detaches the manager.
    TfmAbs* active = fmMain ? fmMain->ActiveDbForm() : nullptr;
    window_ = active ? AsAgendaForm(active->Form()) : nullptr;
    UpdateButtons();
    if (window_ && window_->Views) {
        window_->Views->RealizeActive();
        RefreshList();
        UpdateButtons();
    }
}

void TfmPohledy::RefreshList(const QString& select)
{
    {
        // Signals are blocked while the list is cleared and refilled, so nothing connected to the
        // selection runs on a half-built list. For the same reason callers run UpdateButtons
        // themselves afterwards.
        const QSignalBlocker quiet(lbSeznam);
        lbSeznam->clear();
    }
    const QString status = QStringLiteral("Pohled: %1");
    TFormPohledy* views = window_ ? window_->Views.get() : nullptr;
    if (!views) {
        sbStatus->showMessage(status.arg(QString()));
        return;
    }
    const QString active = views->ActiveName();
    {
        const QSignalBlocker quiet(lbSeznam);
        for (int i = 0; i < views->Count(); ++i) {
            auto* item = new QListWidgetItem(views->Names(i), lbSeznam);
            item->setData(TPohledLineDelegate::SystemRole, views->Info(i).System);
            // An empty active name means that no view is active, so no line is marked. Otherwise
            // names match regardless of case, as in DeleteItem.
            item->setData(TPohledLineDelegate::ActiveRole,
                          !active.isEmpty() && views->Names(i).compare(active, Qt::CaseInsensitive) == 0);
        }
        sbStatus->showMessage(status.arg(active));
        // The row is chosen in steps: the requested name, then the active view, then the first
        // line. With select empty and the active view at index 2, row goes from -1 to 2. An empty
        // list keeps -1, which leaves no current line.
        int row = select.isEmpty() ? -1 : views->IndexOf(select);
        if (row < 0 && !active.isEmpty())
            row = views->IndexOf(active);
        if (row < 0 && views->Count() > 0)
            row = 0;
        lbSeznam->setCurrentRow(row);
    }
    window_->Commands->BuildViewsMenu(false);
}

void TfmPohledy::UpdateButtons()
{
    // Also reached when the window was destroyed without notice, since the QPointer is null then.
    if (!window_) {
        Detach();
        return;
    }
    setWindowTitle(kCaption + QStringLiteral(" - ") + window_->windowTitle());
    lbSeznam->setEnabled(true);
    const QString name = GetSelectedName();
    const bool any = !name.isEmpty();
    // A system view can be copied and used, but neither deleted nor edited. A user without the
    // right who selects an ordinary view gets only Vlastnosti and the btPouzit button enabled.
    const bool system = any && window_->Views && window_->Views->IsSystem(name);
    const bool may = MayManageViews();
    btNovy->setEnabled(may);
    btZkopirovat->setEnabled(any && may);
    btSmazat->setEnabled(any && !system && may);
    btVlastnosti->setEnabled(any && !system);
    btPouzit->setEnabled(any);
}

void TfmPohledy::Detach()
{
    // Cleared first, so that RefreshList below takes its branch without a window and just empties
    // the list and the status text. Calling UpdateButtons from here would recurse, because it
    // calls Detach when there is no window.
    window_ = nullptr;
    setWindowTitle(kCaption);
    for (QPushButton* b : {btNovy, btZkopirovat, btSmazat, btVlastnosti, btPouzit})
        b->setEnabled(false);
    lbSeznam->setEnabled(false);
    RefreshList();
}

// The caller owns the returned object. Null covers both a missing window and a name that GetPohled
// cannot deliver, so each caller tests the result before using it.
std::unique_ptr<TFormPohled> TfmPohledy::SelectedView()
{
    if (!window_ || !window_->Views)
        return nullptr;
    return window_->Views->GetPohled(GetSelectedName());
}

void TfmPohledy::NewItem()
{
    if (!window_ || !window_->Views || !window_->ViewWindow())
        return;
    // The editor runs its own event loop, during which the agenda window may be destroyed. The
    // guarded pointer is tested again before the result is used.
    QPointer<TfmAbsDb> window = window_;
    auto view = std::make_unique<TFormPohled>(*window->ViewWindow());
    // SavePohledAs reads the existing names through this pointer; with null it would accept a
    // taken name without asking.
    view->Pohledy = window->Views.get();
    view->Capture(1);
    const bool ok = EditPohled(*window, *view, window->ActiveDataSource(), this);
    if (ok && window) {
        view->Kind = 0;
        if (SavePohledAs(*view)) {
            // Copied now because view is empty once it has been moved into SetActive, and
            // RefreshList still needs the name. Apply has to come before the move for the same
            // reason.
            const QString name = view->Name;
            window->Views->AddPohled(*view);
            view->Apply();
            window->Views->SetActive(std::move(view));
            RefreshList(name);
        }
    }
    UpdateButtons();
}

void TfmPohledy::CopyItem()
{
    std::unique_ptr<TFormPohled> source = SelectedView();
    if (!source)
        return;
    std::unique_ptr<TFormPohled> copy = source->Clone();
    // Just a proposal for the dialog: "Moje" is offered as "Kopie Moje". SavePohledAs replaces it
    // with the name the user confirmed, which the lines below then use.
    copy->Name = QStringLiteral("Kopie %1").arg(source->Name);
    if (!SavePohledAs(*copy))
        return;
    window_->Views->AddPohled(*copy);
    RefreshList(copy->Name);
    UpdateButtons();
}

void TfmPohledy::DeleteItem()
{
    const QString name = GetSelectedName();
    TFormPohledy* views = window_ ? window_->Views.get() : nullptr;
    if (!views)
        return;
    // Checked here as well as in UpdateButtons, so the refusal does not depend on the button's
    // state. For other views the second button, No, is the default answer.
    if (views->IsSystem(name)) {
        sys::WarningBox(windowTitle(), QStringLiteral("Systémový pohled nelze odstranit"));
    } else if (sys::WarningBox(windowTitle(), QStringLiteral("Opravdu smazat pohled %1?").arg(name),
                                   sys::MB_YESNO | sys::MB_DEFBUTTON2)
               == sys::IDYES) {
        if (std::unique_ptr<TFormPohled> view = views->GetPohled(name)) {
            // The active view is let go before it is deleted: nothing may read it again.
            if (views->ActiveName().compare(view->Name, Qt::CaseInsensitive) == 0)
                views->SetActive(nullptr);
            views->DeletePohled(*view);
        }
    }
    // Without a name the selection falls to the active view or the first line, as the deleted name
    // can no longer be found.
    RefreshList();
    UpdateButtons();
}

void TfmPohledy::EditProperties()
{
    std::unique_ptr<TFormPohled> view = SelectedView();
    if (!view)
        return;
    QPointer<TfmAbsDb> window = window_;
    // The edited object is saved just when the editor ended with OK and the window still exists;
    // otherwise the changes are dropped with it.
    if (EditPohled(*window, *view, window->ActiveDataSource(), this) && window)
        view->Save();
    UpdateButtons();
}

void TfmPohledy::UseItem()
{
    const QString name = GetSelectedName();
    if (!window_ || !window_->ApplyNamedView(name))
        return;
    // Moves the mark to the view now in use and keeps it selected. When applying fails, the list
    // stays as it was.
    RefreshList(name);
    UpdateButtons();
}

TfmPohledy* ShowPohledy()
{
    if (fmPohledy) {
        fmPohledy->RestoreOrBringToFront();
        return fmPohledy;
    }
    TfmPohledy* form = CreateForm(&fmPohledy);
    form->Frame()->show();
    return form;
}

void PohledyWindowGoing(TfmAbsDb& window)
{
    // A null Window() counts too: the QPointer may already have been cleared by the window's
    // destruction while the buttons still show its state. A manager that serves another window is
    // left alone.
    if (fmPohledy && (fmPohledy->Window() == &window || !fmPohledy->Window()))
        fmPohledy->Detach();
}

void PohledyReload()
{
    // InitList serves whichever agenda window is active now, which need not be the one served
    // before.
    if (fmPohledy)
        fmPohledy->InitList();
}

} // namespace orbela::shell
