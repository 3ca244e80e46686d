#include "agendas/ui/ItemsTabs.h"

#include "lib/table/FFieldsInfo.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "shell/ui/TfmAbsDb.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QVBoxLayout>

namespace orbela::agendas {

TItemsTabs::TItemsTabs(shell::TfmAbsDb& window, const QString& fieldsInfoName) : QObject(&window), window_(window)
{
    FDBGrid2 = new lib::TFDBGrid(window.paGrid);
    FDBGrid2->setObjectName(QStringLiteral("FDBGrid2"));
    FDBGrid2->setMinimumSize(0, 0);
    FDBGrid2->hide();
    auto* layout = static_cast<QVBoxLayout*>(window.paGrid->layout());
    layout->insertWidget(layout->indexOf(window.FDBGrid1) + 1, FDBGrid2, 1);
    fiItems = new lib::TFFieldsInfo(&window);
    fiItems->setObjectName(fieldsInfoName);

    QTabBar* tabs = window.TabSet1;
    tabs->addTab(QStringLiteral("&Seznam"));
    tabs->addTab(QStringLiteral("&Položky"));
    tabs->setToolTip(QStringLiteral(
        "Záložku lze přepnout také poklepáním myší na tabulku nebo klávesami Alt+S, Alt+P"));
    tabs->setFocusPolicy(Qt::NoFocus);
    tabs->show();
    connect(tabs, &QTabBar::currentChanged, this, [this](int tab) { Changed(tab); });
    connect(window.FDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { ShowTab(1); });
    connect(FDBGrid2, &QAbstractItemView::doubleClicked, this, [this] { ShowTab(0); });
    FDBGrid2->installEventFilter(this);
}

void TItemsTabs::Bind(db::TDataSource& items)
{
    fiItems->SetDataSource(&items);
    FDBGrid2->SetDataSource(&items);
    FDBGrid2->SetFieldsInfo(fiItems);
}

int TItemsTabs::Tab() const
{
    return shown_;
}

bool TItemsTabs::ShowTab(int tab)
{
    if (tab != shown_)
        window_.TabSet1->setCurrentIndex(tab);
    return shown_ == tab;
}

void TItemsTabs::Changed(int tab)
{
    if (switching_ || tab < 0 || tab > 1)
        return;
    if (tab != shown_ && BeforeChange) {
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
    lib::TFDBGrid* shown = tab == 0 ? window_.FDBGrid1 : FDBGrid2;
    lib::TFDBGrid* hidden = tab == 0 ? FDBGrid2 : window_.FDBGrid1;
    hidden->hide();
    shown->show();
    shown->setFocus(Qt::OtherFocusReason);
    db::TDataSource* source = shown->DataSource();
    window_.ShowRecordCount(source ? source->DataSet() : nullptr);
}

bool TItemsTabs::KeyDown(const QKeyEvent* event)
{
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

bool TItemsTabs::FocusGridColumn(db::TField* field)
{
    if (!field)
        return false;
    auto holds = [field](lib::TFDBGrid* grid) {
        db::TDataSource* s = grid->DataSource();
        return s && s->DataSet() == &field->DataSet();
    };
    lib::TFDBGrid* grid = holds(window_.FDBGrid1) ? window_.FDBGrid1 : holds(FDBGrid2) ? FDBGrid2 : nullptr;
    if (!grid || !ShowTab(grid == FDBGrid2 ? 1 : 0))
        return false;
    grid->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < grid->ColumnCount(); ++i)
        if (grid->ColumnField(i) == field) {
            grid->SetSelectedIndex(i);
            break;
        }
    return true;
}

bool TItemsTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FDBGrid2 && event->type() == QEvent::FocusIn && ItemsEntered)
        lib::RunGuarded(ItemsEntered);
    return QObject::eventFilter(watched, event);
}

} // namespace orbela::agendas
