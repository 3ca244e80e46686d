/*
 * Turns what a grid shows at the moment into a printed transcript: the visible columns bound to a
 * field are collected with their relative widths and handed, with the dataset, to PrintTranscript.
 */
#include "reports/ui/GridTranscript.h"

#include "lib/table/ui/FDBGrid.h"
#include "platform/db/DataSet.h"
#include "reports/groups/DefaultReport.h"

namespace orbela::reports {

void PrintGridTranscript(lib::TFDBGrid& grid, const QString& title, bool preview)
{
    db::TDataSource* source = grid.DataSource();
    db::TDataSet* dataset = source ? source->DataSet() : nullptr;
    // Without an open dataset nothing is printed and no message appears.
    if (!dataset || !dataset->Active())
        return;
    std::vector<TGridColumn> columns;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const lib::TColumn& c = grid.Columns()[size_t(i)];
        if (!c.Visible || c.FieldName.isEmpty())
            continue;
        const int standard = grid.DefaultColumnWidth(i);
        const int shown = grid.columnWidth(i);
        // A column of standard width 100 shown at 150 gets 1.5. A width of 0 or less on either
        // side gives 1.0, which also avoids a division by zero.
        columns.push_back({c.FieldName, standard > 0 && shown > 0 ? double(shown) / standard : 1.0});
    }
    PrintTranscript(*dataset, columns, title, preview);
}

} // namespace orbela::reports
