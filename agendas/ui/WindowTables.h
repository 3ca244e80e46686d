#pragma once
// The tables of an agenda window's data sources, found by their file name.

#include <QString>
#include <QStringList>

namespace orbela::db {
class TDataSource;
class TTable;
} // namespace orbela::db
namespace orbela::ledger {
class TdmL;
}
namespace orbela::lib {
class TFDBGrid;
}
namespace orbela::shell {
class TfmAbsDb;
}

namespace orbela::agendas {

// The window's table of that name ("LBankap.DB", any case); the first of its
// data sources for an empty name; nullptr when it has none.
db::TTable* WindowTable(const shell::TfmAbsDb& window, const QString& tableName);

// The window's main data source: first of its sources, and the source of its
// fields companion and grid.
void BindMainSource(shell::TfmAbsDb& window, db::TDataSource& source);
// The grid's columns: the fields, each with its own label and width.
void SetGridColumns(lib::TFDBGrid& grid, const QStringList& fields);
// The ledger module; an internal error without it.
ledger::TdmL& LedgerModule();
// A data source of the single-entry books module by its table's component
// name ("taCdenik"); an internal error without the module.
db::TDataSource& BooksSource(const QString& componentName);

} // namespace orbela::agendas
