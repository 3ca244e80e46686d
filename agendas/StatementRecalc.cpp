/*
 * Runs a supplied recalculation over one statement or over all ids found in the formulas table,
 * telling the user after each success.
 */
#include "agendas/StatementRecalc.h"

#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "platform/db/Session.h"

namespace orbela::agendas {

QStringList StatementIds(ledger::TdmL& module)
{
    QStringList ids;
    lib::TFTable& algoritmy = module.taAlgoritmy();
    const QString from = ledger::StoredTableName(algoritmy);
    // Without a stored table there is nothing to select from, and the empty list makes
    // RecalcAllStatements answer true.
    if (from.isEmpty())
        return ids;
    db::TStmt st(module.Session(), QStringLiteral("SELECT DISTINCT VykazId FROM %1 ORDER BY VykazId").arg(from));
    while (st.Step())
        ids << st.Column(0).toString();
    return ids;
}

bool RecalcStatement(const QString& statementId, const TRecalcStatement& recalc)
{
    QString text;
    if (!recalc(statementId, text))
        return false;
    sys::InfoBox(QString(), QStringLiteral("Proběhl přepočet výkazu %1.\n\n%2").arg(statementId, text));
    return true;
}

bool RecalcAllStatements(ledger::TdmL& module, const TRecalcStatement& recalc)
{
    // The ids are read completely before the first recalculation, so no query is open while it
    // runs.
    for (const QString& id : StatementIds(module))
        if (!RecalcStatement(id, recalc))
            return false;
    return true;
}

} // namespace orbela::agendas
