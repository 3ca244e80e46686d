/*
 * Turns the ten navigator actions into calls on whatever dataset the link is bound to, and keeps
 * their enabled state in step with it. A click goes through Act, which runs the action's TDataSet
 * method and then Update; the data link's notifications lead to the same Update. No button state
 * is stored here: it is worked out afresh from the link each time.
 */
#include "shell/ui/MainNavigator.h"
#include "lib/table/ui/KeyMap.h"
#include "shell/ui/MainMenuBar.h"

#include <QAction>
#include <QApplication>

namespace orbela::shell {

TMainNavigator::TMainNavigator(TMainMenuBar& bar)
    : first_(bar.Action(QStringLiteral("NvgFirst"))), prior_(bar.Action(QStringLiteral("NvgPrior"))),
      next_(bar.Action(QStringLiteral("NvgNext"))), last_(bar.Action(QStringLiteral("NvgLast"))),
      insert_(bar.Action(QStringLiteral("NvgInsert"))), delete_(bar.Action(QStringLiteral("NvgDelete"))),
      edit_(bar.Action(QStringLiteral("NvgEdit"))), post_(bar.Action(QStringLiteral("NvgPost"))),
      cancel_(bar.Action(QStringLiteral("NvgCancel"))), refresh_(bar.Action(QStringLiteral("NvgRefresh")))
{
    const std::pair<QAction*, void (db::TDataSet::*)()> bindings[] = {
        {first_, &db::TDataSet::First},   {prior_, &db::TDataSet::Prior},   {next_, &db::TDataSet::Next},
        {last_, &db::TDataSet::Last},     {insert_, &db::TDataSet::Insert}, {delete_, &db::TDataSet::Delete},
        {edit_, &db::TDataSet::Edit},     {post_, &db::TDataSet::Post},     {cancel_, &db::TDataSet::Cancel},
        {refresh_, &db::TDataSet::Refresh},
    };
    // The method pointer is captured by value, since the table is gone once the constructor
    // returns.
    for (const auto& [action, operation] : bindings)
        QObject::connect(action, &QAction::triggered, action, [this, operation = operation] { Act(operation); });
    Update();
}

TMainNavigator::~TMainNavigator()
{
    SetDataSource(nullptr);
}

void TMainNavigator::Bind(db::TDataSource* source)
{
    if (source != DataSource())
        SetDataSource(source);
    // Also for an unchanged source: its link is left alone, but the buttons are set again.
    Update();
}

void TMainNavigator::Act(void (db::TDataSet::*operation)())
{
    db::TDataSet* dataSet = Active() ? DataSet() : nullptr;
    if (!dataSet)
        return;
    TMainMenuBar::RunCommand([dataSet, operation] {
        // The new record starts as the focused control's Ctrl+N starts it.
        if (operation == &db::TDataSet::Insert)
            lib::TKeyActions::InsertFor(QApplication::focusWidget(), *dataSet);
        else
            (dataSet->*operation)();
    });
    Update();
}

void TMainNavigator::Update()
{
    const bool active = Active();
    db::TDataSet* ds = active ? DataSet() : nullptr;
    const bool up = ds && !ds->Bof();
    const bool down = ds && !ds->Eof();
    const bool canModify = ds && ds->CanModify();
    const bool editing = active && Editing();
    first_->setEnabled(up);
    prior_->setEnabled(up);
    next_->setEnabled(down);
    last_->setEnabled(down);
    insert_->setEnabled(canModify);
    // canModify is tested first because it is false for a null ds, which guards the calls after
    // it. Bof and Eof both true mean there is no record to delete.
    delete_->setEnabled(canModify && !(ds->Bof() && ds->Eof()) && !ds->IsEmpty());
    edit_->setEnabled(canModify && !editing);
    post_->setEnabled(canModify && editing);
    cancel_->setEnabled(canModify && editing);
    // Does not ask canModify, so a read-only dataset can still be refreshed, though not during an
    // edit.
    refresh_->setEnabled(active && !editing);
}

} // namespace orbela::shell
