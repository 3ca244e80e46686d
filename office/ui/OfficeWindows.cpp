/*
 * Gives the office windows their shared parts: data sources from dmK, the description of a master
 * tree, default values taken from the rules, form lookup by class name, and a refresh of the trees
 * when a code list is left. The callbacks look up dmK, the rules or the window's frame when they
 * run, not when they are set.
 */
#include "office/ui/OfficeWindows.h"

#include "ledger/rules/RulesBinding.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/table/ui/KeyMap.h"
#include "lib/utils/UtilsErrors.h"
#include "office/modules/TdmK.h"
#include "shell/forms/Openers.h"
#include "shell/ui/TfmAbsDb.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace orbela::office {

db::TDataSource& OfficeSource(const QString& shortName)
{
    if (!dmK)
        throw lib::EInternalError(QStringLiteral("Datový modul knihy jízd neexistuje"));
    return dmK->DataSource(shortName);
}

agendas::TNavigSpec OfficeTree(const QString& tableName, const QString& keyField, const QString& hint,
                               std::function<void()> openList)
{
    agendas::TNavigSpec s;
    s.TableName = tableName;
    s.KeyField = keyField;
    s.IniKey = QStringLiteral("SelectedNode");
    s.Hint = hint;
    // dmK is read at each call, not captured, so a tree asking while it is null gets null.
    s.Database = []() -> db::TDatabase* { return dmK ? &dmK->dbS() : nullptr; };
    s.OpenList = std::move(openList);
    return s;
}

void SuggestFromRules(lib::TFDBGrid& grid, const QList<lib::TFDBEdit*>& edits)
{
    const lib::TDefaultValueEvent suggest = [](db::TDataSet& ds, db::TField& field) {
        ledger::TRulesBinding* rules = ledger::TRulesBinding::Of(ds);
        if (!rules)
            return;
        QVariant value;
        rules->DefaultValue(field, value);
        if (value.isValid() && !value.isNull() && !value.toString().isEmpty())
            field.SetValue(value);
    };
    grid.OnDefaultValue = suggest;
    for (lib::TFDBEdit* e : edits)
        e->OnDefaultValue = suggest;
}

shell::TfmAbs* OpenOfficeFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open)
{
    wasOpen = false;
    known = false;
    // The cast also gives null for a form that is not a TfmAbs, so null alone does not say the
    // class was unknown.
    return dynamic_cast<shell::TfmAbs*>(shell::OpenKFormByClassName(className, wasOpen, open, known));
}

TRefreshTreesWhenLeft::TRefreshTreesWhenLeft(shell::TfmAbsDb& window) : QObject(&window), window_(window) {}

void TRefreshTreesWhenLeft::Attach()
{
    QMdiSubWindow* sub = window_.SubWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    active_ = area->activeSubWindow() == sub;
    // Only the step from active to inactive refreshes: a switch between two other windows finds
    // active_ false before and after. A null window, sent when none is active, counts as leaving.
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* now) {
        const bool was = active_;
        active_ = now && now == window_.SubWindow();
        if (was && !active_)
            Leave();
    });
}

void TRefreshTreesWhenLeft::Leave()
{
    // Cleared before the refresh, so an activation change that follows a close does not fill the
    // trees a second time.
    active_ = false;
    db::TDataSet* table = window_.MainDataSet();
    lib::RunGuarded([&] { window_.RefreshNavigators(table); });
}

} // namespace orbela::office
