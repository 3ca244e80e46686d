/*
 * Ties an agenda window to its tables. A window's own table is found by walking its data sources,
 * while the ledger and books modules come from global pointers, which must be set before they are
 * asked for.
 */
#include "agendas/ui/WindowTables.h"

#include "data/global/TableNames.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Table.h"
#include "shell/ui/TfmAbsDb.h"

namespace orbela::agendas {

db::TTable* WindowTable(const shell::TfmAbsDb& window, const QString& tableName)
{
    // The sources are tried in order and the first match wins; one whose data set is missing or is
    // not a TTable is passed over.
    for (int i = 0; i < window.DataSources.Count(); ++i) {
        auto* table = dynamic_cast<db::TTable*>(window.DataSources.GetDataSource(i)->DataSet());
        if (!table)
            continue;
        if (tableName.isEmpty()
            || data::TableFileName(*table).compare(data::TableFileName(tableName), Qt::CaseInsensitive) == 0)
            return table;
    }
    return nullptr;
}

void BindMainSource(shell::TfmAbsDb& window, db::TDataSource& source)
{
    // WindowTable with an empty name starts from the first source, so this must run before any
    // other source is added.
    window.DataSources.AddDataSource(&source);
    window.fiMaster->SetDataSource(&source);
    window.FDBGrid1->SetDataSource(&source);
    window.FDBGrid1->SetFieldsInfo(window.fiMaster);
}

void SetGridColumns(lib::TFDBGrid& grid, const QStringList& fields)
{
    std::vector<lib::TColumn> columns;
    for (const QString& f : fields) {
        lib::TColumn c;
        c.FieldName = f;
        columns.push_back(c);
    }
    grid.SetColumns(columns);
}

ledger::TdmL& LedgerModule()
{
    // Thrown here so that callers can use the reference without a null check.
    if (!ledger::dmL)
        throw lib::EInternalError(QStringLiteral("Datový modul účetnictví neexistuje"));
    return *ledger::dmL;
}

db::TDataSource& BooksSource(const QString& componentName)
{
    if (!ledger::dmC)
        throw lib::EInternalError(QStringLiteral("Datový modul peněžního deníku neexistuje"));
    return ledger::dmC->DataSourceOf(componentName);
}

} // namespace orbela::agendas
