#pragma once
// Recalculating the firm's financial statements from the statement-formulas
// window: one statement, or every statement the formulas table holds, each
// with its information box, the first failure ending the walk. The
// recalculation itself belongs to the statements engine above this layer; the
// window hands it over as a function.

#include <QString>
#include <QStringList>

#include <functional>

namespace orbela::ledger {
class TdmL;
}

namespace orbela::agendas {

// Recalculates one statement; false on failure (the engine has shown why),
// true with the text of its warnings.
using TRecalcStatement = std::function<bool(const QString& statementId, QString& text)>;

// The distinct statement ids of "LAlgorit.DB", in order, by one statement on
// the table's file (the window's cursor does not move).
QStringList StatementIds(ledger::TdmL& module);

// One statement: the recalculation, then on success the information box
// "Proběhl přepočet výkazu …" with its text. Answers whether it succeeded.
bool RecalcStatement(const QString& statementId, const TRecalcStatement& recalc);
// Every statement in turn; the first failure stops. Answers whether all succeeded.
bool RecalcAllStatements(ledger::TdmL& module, const TRecalcStatement& recalc);

} // namespace orbela::agendas
