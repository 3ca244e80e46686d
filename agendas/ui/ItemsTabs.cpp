/*
 * Switches a document window between its headers' grid and its items' grid and decides when the
 * user counts as having entered the items. Tab clicks, double clicks, Alt keys and field focus
 * come together in Changed, which asks BeforeChange, swaps the widgets and runs Enter for the
 * items. shown_ holds the accepted tab, while the tab bar's index may briefly be ahead of it. The
 * items' grid is made in the constructor or later by a lazy part, so FDBGrid2 can be null, and
 * Bind may come before or after the grid exists.
 */
#include "agendas/ui/ItemsTabs.h"

#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FScrollBox.h"
#include "lib/sys/ui/FSysFocus.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "shell/ui/LazyPart.h"
#include "shell/ui/TfmAbsDb.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSizePolicy>
#include <QTabBar>
#include <QVBoxLayout>

namespace orbela::agendas {

namespace {

// MakeGrid and both AddLateGrid calls take this one name, so the late grid is announced under the
// name it gets when built.
const QString kItemsGridName = QStringLiteral("FDBGrid2");

} // namespace

TItemsTabs::TItemsTabs(shell::TfmAbsDb& window, const QString& fieldsInfoName, bool late)
    : QObject(&window), window_(window)
{
    QWidget* items = nullptr;
    if (late) {
        // The builder runs after the constructor, so it may use members set further down, such as
        // fiItems and a SetUpGrid assigned by the window later.
        part_ = window.AddLazyPart(window.paGrid, "paFDBGrid2", [this](QWidget& part) {
            auto* layout = new QVBoxLayout(&part);
            layout->setContentsMargins(0, 0, 0, 0);
            FDBGrid2 = MakeGrid(&part);
            layout->addWidget(FDBGrid2);
            if (SetUpGrid)
                SetUpGrid(*FDBGrid2);
            // If Bind has already run, the new grid takes its source here; otherwise items_ is
            // null and Bind connects the grid itself. Both orders end with the same connections.
            if (items_) {
                FDBGrid2->SetDataSource(items_);
                FDBGrid2->SetFieldsInfo(fiItems);
            }
        });
        part_->setMinimumSize(0, 0);
        part_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        window.AddLateGrid(*part_, kItemsGridName);
        items = part_;
    } else {
        FDBGrid2 = MakeGrid(window.paGrid);
        FDBGrid2->hide();
        items = FDBGrid2;
    }
    auto* layout = static_cast<QVBoxLayout*>(window.paGrid->layout());
    // The items take the place right after the headers' grid, so whichever of the two is shown
    // fills the same area. The cast needs the panel's layout to be a QVBoxLayout.
    layout->insertWidget(layout->indexOf(window.FDBGrid1) + 1, items, 1);
    fiItems = new lib::TFFieldsInfo(&window);
    fiItems->setObjectName(fieldsInfoName);

    QTabBar* tabs = window.TabSet1;
    tabs->addTab(QStringLiteral("&Seznam"));
    tabs->addTab(QStringLiteral("&Položky"));
    tabs->setToolTip(QStringLiteral(
        "Záložku lze přepnout také poklepáním myší na tabulku nebo klávesami Alt+S, Alt+P"));
    tabs->setFocusPolicy(Qt::NoFocus);
    tabs->show();
    // Connected after the tabs are added, because the first addTab makes tab 0 current and its
    // signal would run Changed during construction.
    connect(tabs, &QTabBar::currentChanged, this, [this](int tab) { Changed(tab); });
    window.FDBGrid1->OnDblClick = [this] { ShowTab(1); };
}

lib::TFDBGrid* TItemsTabs::MakeGrid(QWidget* parent)
{
    auto* grid = new lib::TFDBGrid(parent);
    grid->setObjectName(kItemsGridName);
    grid->setMinimumSize(0, 0);
    grid->OnDblClick = [this] { ShowTab(0); };
    grid->installEventFilter(this);
    return grid;
}

QWidget* TItemsTabs::ItemsWidget() const
{
    return part_ ? static_cast<QWidget*>(part_) : FDBGrid2;
}

lib::TFDBGrid* TItemsTabs::Grid()
{
    if (part_)
        part_->Build();
    return FDBGrid2;
}

void TItemsTabs::Bind(db::TDataSource& items)
{
    items_ = &items;
    fiItems->SetDataSource(&items);
    // Announces the late grid again, now with its source, which the constructor did not have yet.
    if (part_)
        window_.AddLateGrid(*part_, kItemsGridName, &items);
    if (FDBGrid2) {
        FDBGrid2->SetDataSource(&items);
        FDBGrid2->SetFieldsInfo(fiItems);
    }
}

int TItemsTabs::Tab() const
{
    return shown_;
}

bool TItemsTabs::ShowTab(int tab)
{
    // setCurrentIndex runs Changed before it returns, so shown_ already tells the outcome. With
    // shown_ 0, ShowTab(1) and a BeforeChange answering false, the index is put back to 0 and the
    // result is false. Asking for the tab already shown gives true without BeforeChange or Enter.
    if (tab != shown_)
        window_.TabSet1->setCurrentIndex(tab);
    return shown_ == tab;
}

void TItemsTabs::Changed(int tab)
{
    // switching_ drops the signal caused by putting the index back below, which would otherwise
    // pass through here as a second change.
    if (switching_ || tab < 0 || tab > 1)
        return;
    if (tab != shown_ && BeforeChange) {
        // Starts as false, so a BeforeChange that raises instead of answering counts as a refusal.
        bool allowed = false;
        lib::RunGuarded([&] { allowed = BeforeChange(shown_); });
        if (!allowed) {
            // The refused change keeps the tab.
            switching_ = true;
            window_.TabSet1->setCurrentIndex(shown_);
            switching_ = false;
            return;
        }
    }
    shown_ = tab;
    (tab == 0 ? ItemsWidget() : window_.FDBGrid1)->hide();
    (tab == 0 ? window_.FDBGrid1 : ItemsWidget())->show();
    // Comes after show, since showing a late part is what builds FDBGrid2, dereferenced here for
    // tab 1.
    window_.FocusShownGrid(*(tab == 0 ? window_.FDBGrid1 : FDBGrid2));
    if (tab == 1)
        Enter();
}

void TItemsTabs::Enter()
{
    if (!ItemsEntered || entering_)
        return;
    // A header field's text refused on the way here waits for its mend: the
    // focus goes back to it and nothing is saved (the save would drop the
    // text and store the record's older value).
    for (lib::TFDBEdit* e : window_.findChildren<lib::TFDBEdit*>())
        if (e->HoldsRefusedText() && e->isVisible()) {
            e->setFocus(Qt::OtherFocusReason);
            return;
        }
    // Keeps focus moves made by ItemsEntered itself from starting a second entry; it is cleared
    // before FocusHeader moves the focus.
    entering_ = true;
    const bool done = lib::RunKeyAction(ItemsEntered);
    entering_ = false;
    if (!done)
        FocusHeader();
}

void TItemsTabs::FocusHeader()
{
    // Focus already in this window but outside the items' grid is left alone; with no focus, or
    // focus in the grid or in another window, a header control is looked for.
    QWidget* focused = QApplication::focusWidget();
    const bool inItems = FDBGrid2 && (focused == FDBGrid2 || FDBGrid2->isAncestorOf(focused));
    if (focused && !inItems && window_.isAncestorOf(focused))
        return;
    db::TDataSource* source = window_.FDBGrid1->DataSource();
    db::TDataSet* header = source ? source->DataSet() : nullptr;
    if (!header)
        return;
    // (A field without a control of its own is answered with the first one.)
    auto controlOf = [this](db::TField* f) -> QWidget* {
        QWidget* w = window_.DetailControlFor(f);
        auto* c = dynamic_cast<lib::IDataControl*>(w);
        return c && c->Field() == f ? w : nullptr;
    };
    QWidget* control = nullptr;
    // A required empty field without its own control leaves control null and the search goes on:
    // if the first such field has none and the second has one, the second gets the focus.
    for (int i = 0; i < header->FieldCount() && !control; ++i)
        if (db::TField& f = header->Fields(i); f.Required && f.IsNull())
            control = controlOf(&f);
    if (!control)
        control = sys::NextDataControl(window_.ScrollBox1->widget(), sys::fdFirst);
    // A disabled or hidden control cannot take the focus, so the headers' grid is shown instead,
    // which BeforeChange may still refuse.
    if (control && control->isEnabled() && control->isVisibleTo(&window_))
        control->setFocus(Qt::OtherFocusReason);
    else
        ShowTab(0);
}

bool TItemsTabs::KeyDown(const QKeyEvent* event)
{
    // The keypad flag is ignored, but any further modifier, as in Alt+Shift+S, leaves the key to
    // others. A matching key counts as taken even when the tab change is refused.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    if (event->key() == Qt::Key_S) {
        ShowTab(0);
        return true;
    }
    if (event->key() == Qt::Key_P) {
        ShowTab(1);
        return true;
    }
    return false;
}

void TItemsTabs::ItemInserted(db::TDataSet& dataSet)
{
    db::TDataSource* source = window_.FDBGrid1->DataSource();
    db::TDataSet* header = source ? source->DataSet() : nullptr;
    if (!items_ || items_->DataSet() != &dataSet || !header || header->State() != db::TDataSetState::dsInsert)
        return;
    // Every header field with an edit gets its suggestion, also where the
    // edit's part is not shown yet.
    shell::TLazyPart::BuildAll(*window_.ScrollBox1);
    // Only null fields are filled, so typed values stay. The test is made at each edit's turn, so
    // a field filled through one edit is skipped at the next.
    for (lib::TFDBEdit* edit : window_.ScrollBox1->findChildren<lib::TFDBEdit*>())
        if (db::TField* f = edit->Field(); f && &f->DataSet() == header && f->IsNull() && !f->Calculated()
                                            && edit->DataSource() == source)
            lib::RunGuarded([&] { edit->DoDefaultValue(f); });
}

bool TItemsTabs::FocusGridColumn(db::TField* field)
{
    if (!field)
        return false;
    auto holds = [field](db::TDataSource* s) { return s && s->DataSet() == &field->DataSet(); };
    // -1 stands for a field of neither table; the headers' source is tried first.
    const int tab = holds(window_.FDBGrid1->DataSource()) ? 0 : holds(items_) ? 1 : -1;
    if (tab < 0 || !ShowTab(tab))
        return false;
    lib::TFDBGrid* grid = tab == 0 ? window_.FDBGrid1 : Grid();
    grid->setFocus(Qt::OtherFocusReason);
    // A field without a column still gives true: its grid has the focus and keeps its selected
    // column.
    for (int i = 0; i < grid->ColumnCount(); ++i)
        if (grid->ColumnField(i) == field) {
            grid->SetSelectedIndex(i);
            break;
        }
    return true;
}

bool TItemsTabs::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and goes on to the grid through the base class's result.
    if (FDBGrid2 && watched == FDBGrid2 && event->type() == QEvent::FocusIn) {
        // Only the user's own moves enter: the focus given back by a closing
        // window or box, or set by the program, is none.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason)
            Enter();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orbela::agendas
