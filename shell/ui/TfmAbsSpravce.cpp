/*
 * Lays out the list with its button column and routes clicks, double clicks and keys to the
 * virtual operations that a derived manager fills in. Those that work on an item first check
 * through GetSelectedName that one is selected, and the operations run inside Guarded, which marks
 * the window as busy. CanClose and closeEvent read that mark, so a close during an operation is
 * refused. The list is loaded by InitList in FormCreate, and selection, focus and key events then
 * keep the buttons current through UpdateButtons.
 */
#include "shell/ui/TfmAbsSpravce.h"
#include "platform/ui/ErrorGuard.h"
#include "platform/ui/RunningCommands.h"
#include "shell/startup/ProgramData.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace orbela::shell {

namespace {

QPushButton* AddButton(QWidget* parent, QVBoxLayout* column, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    column->addWidget(button);
    return button;
}

void RebuildMainMenus()
{
    // The hook may be unassigned; the menus are then left as they are.
    if (WindowHooks().UpdateMenus)
        WindowHooks().UpdateMenus();
}

} // namespace

TfmAbsSpravce::TfmAbsSpravce(QWidget* parent) : QWidget(parent), TfmAbsMdi(this)
{
    setObjectName(QStringLiteral("fmAbsSpravce"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    outer->addLayout(body, 1);

    auto* listColumn = new QVBoxLayout;
    laObsah = new QLabel(QStringLiteral("O&bsah"), this);
    laObsah->setObjectName(QStringLiteral("laObsah"));
    lbSeznam = new QListWidget(this);
    lbSeznam->setObjectName(QStringLiteral("lbSeznam"));
    lbSeznam->setSelectionMode(QAbstractItemView::SingleSelection);
    laObsah->setBuddy(lbSeznam);
    listColumn->addWidget(laObsah);
    listColumn->addWidget(lbSeznam, 1);
    body->addLayout(listColumn, 1);

    auto* buttons = new QVBoxLayout;
    btNovy = AddButton(this, buttons, "btNovy", QStringLiteral("&Nová ..."));
    btZkopirovat = AddButton(this, buttons, "btZkopirovat", QStringLiteral("K&opie ..."));
    btSmazat = AddButton(this, buttons, "btSmazat", QStringLiteral("Sm&azat"));
    btVlastnosti = AddButton(this, buttons, "btVlastnosti", QStringLiteral("&Vlastnosti ..."));
    btPouzit = AddButton(this, buttons, "btPouzit", QStringLiteral("&Použít"));
    buttons->addStretch();
    btKonec = AddButton(this, buttons, "btKonec", QStringLiteral("&Konec"));
    btPouzit->setDefault(true);
    SetCancelButton(btKonec);
    body->addLayout(buttons);

    sbStatus = new QStatusBar(this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    outer->addWidget(sbStatus);

    connect(btNovy, &QPushButton::clicked, this, [this] { Guarded([this] { NewItem(); }); });
    connect(btZkopirovat, &QPushButton::clicked, this, [this] { RunIfSelected(&TfmAbsSpravce::CopyItem); });
    connect(btSmazat, &QPushButton::clicked, this, [this] { RunIfSelected(&TfmAbsSpravce::DeleteItem); });
    connect(btVlastnosti, &QPushButton::clicked, this, [this] { RunIfSelected(&TfmAbsSpravce::EditProperties); });
    connect(btPouzit, &QPushButton::clicked, this, [this] { RunIfSelected(&TfmAbsSpravce::UseItem); });
    // Closing stays outside Guarded: there the window would count as busy and CanClose would
    // refuse the very close being asked for.
    connect(btKonec, &QPushButton::clicked, this, [this] { CloseManager(); });

    // A click, entering the list and every key in it: the buttons follow.
    connect(lbSeznam, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(lbSeznam, &QListWidget::itemClicked, this, [this] { UpdateButtons(); });
    connect(lbSeznam, &QListWidget::itemDoubleClicked, this, [this] { ListDoubleClicked(); });
    lbSeznam->installEventFilter(this);

    resize(420, 300);
}

QString TfmAbsSpravce::GetSelectedName() const
{
    // Single selection gives at most one item. The callers take an empty name for no selection, so
    // an item with an empty text cannot be used, copied, edited or deleted.
    const QList<QListWidgetItem*> selected = lbSeznam->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TfmAbsSpravce::CloseManager()
{
    Close();
}

void TfmAbsSpravce::FormCreate()
{
    TfmAbsMdi::FormCreate();
    // InitList is virtual: called from the constructor, it would run the empty version of this
    // class instead of the derived manager's.
    InitList();
    if (QMdiSubWindow* sub = SubWindow())
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // The signal also reports minimizing and maximizing, so only a change of the
                    // active bit counts. An active window that is maximized has it set before and
                    // after, and nothing runs.
                    const bool was = before & Qt::WindowActive;
                    const bool is = now & Qt::WindowActive;
                    if (was != is)
                        ActivationChanged(is);
                });
}

void TfmAbsSpravce::ActivationChanged(bool active)
{
    RebuildMainMenus();
    // An existing selection is kept when the window is activated again; an empty list stays
    // without one.
    if (active && lbSeznam->selectedItems().isEmpty() && lbSeznam->count() > 0)
        lbSeznam->setCurrentRow(0);
}

bool TfmAbsSpravce::FormKeyDown(QKeyEvent* event)
{
    const bool selected = !GetSelectedName().isEmpty();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The keys bypass the buttons, so the enabled state that UpdateButtons gave them has to be
        // checked here. Enter edits the properties, while a double click uses the item.
        if (btVlastnosti->isEnabled() && selected)
            Guarded([this] { EditProperties(); });
        return true;
    case Qt::Key_Insert:
        if (btNovy->isEnabled())
            Guarded([this] { NewItem(); });
        return true;
    case Qt::Key_Delete:
        if (btSmazat->isEnabled() && selected)
            Guarded([this] { DeleteItem(); });
        return true;
    default:
        return false;
    }
}

void TfmAbsSpravce::SelectLine(const QString& text, Qt::CaseSensitivity cs)
{
    // The first match wins: when case is ignored, "abc" selects an "ABC" that stands above it.
    for (int i = 0; i < lbSeznam->count(); ++i)
        if (lbSeznam->item(i)->text().compare(text, cs) == 0) {
            lbSeznam->setCurrentRow(i);
            return;
        }
    // Qt keeps the current row apart from the selection, so both are reset; otherwise the old row
    // would remain current.
    lbSeznam->clearSelection();
    lbSeznam->setCurrentRow(-1);
}

bool TfmAbsSpravce::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches: the event goes on to the list. The key's release is used because
    // the press has moved the selection by then.
    if (watched == lbSeznam && (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyRelease))
        UpdateButtons();
    return QWidget::eventFilter(watched, event);
}

void TfmAbsSpravce::ListDoubleClicked()
{
    if (btPouzit->isEnabled() && !GetSelectedName().isEmpty())
        Guarded([this] { UseItem(); });
}

void TfmAbsSpravce::RunIfSelected(void (TfmAbsSpravce::*operation)())
{
    // The operation is called through a member pointer to a virtual method, so the derived
    // manager's override runs. A disabled button sends no click, so only the selection needs
    // checking.
    if (!GetSelectedName().isEmpty())
        Guarded([this, operation] { (this->*operation)(); });
}

void TfmAbsSpravce::Guarded(const std::function<void()>& operation)
{
    // This local must outlive the call below, since CanClose refuses only while it exists.
    const ui::TRunningCommand running(this);
    ui::RunFromQt(operation);
}

bool TfmAbsSpravce::CanClose()
{
    return !ui::CommandRuns(this);
}

void TfmAbsSpravce::closeEvent(QCloseEvent* event)
{
    if (!CanClose()) {
        // An ignored close event leaves the window open.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace orbela::shell
