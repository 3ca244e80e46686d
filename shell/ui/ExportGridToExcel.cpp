/*
 * Writes the records of a grid's table into a new workbook at a path the user picks, then opens
 * the file. The table is checked and its typed record saved before the question, and the grid's
 * columns decide which fields go out. TGridExport does the writing, one step at a time, driven by
 * the modal progress dialog. A stopped run still goes on to the saving and opening.
 */
#include "shell/ui/ExportGridToExcel.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/tables/TableUtils.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/common/GridExport.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/TfmProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace orbela::shell {

namespace {

const QString kContext = QStringLiteral("Export do Excelu");

} // namespace

void ExportGridToExcel(lib::TFDBGrid& grid)
{
    db::TDataSet* ds = grid.DataSource() ? grid.DataSource()->DataSet() : nullptr;
    // The cast of a null dataset is null too, so a missing data source, a missing dataset and a
    // dataset of another kind all end in the error below.
    auto* table = dynamic_cast<lib::TFTable*>(ds);
    if (!table)
        throw lib::EInternalError(
            QStringLiteral("Export do Excelu: mřížka %1 není napojena na tabulku").arg(grid.objectName()));
    if (!table->Active())
        return;
    // The record being typed is saved first, its refusal shown, before the
    // user is asked for a file.
    lib::SaveTypedRecord(*table);

    const QString proposed = QDir(MainOptions.DirIE).filePath(table->Name + QStringLiteral(".xlsx"));
    QString path = ui::DialogService().SaveFileName(
        kContext, proposed, QStringLiteral("Sešity Excelu (*.xlsx *.XLSX);;Všechny soubory (*)"));
    if (path.isEmpty())
        return;
    // A path ending in "report" becomes "report.xlsx"; an ending the user typed is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");

    // Fields follow the order of the grid's columns. A column without a field is skipped, so the
    // list can be shorter than the column count.
    QList<db::TField*> fields;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        if (db::TField* f = grid.ColumnField(i))
            fields << f;

    // Declared before the export that receives it, so it is destroyed after it.
    xlsx::TAdvExcel client;
    TGridExport work(*table, fields, client);
    {
        sys::TWaitCursor busy;
        work.NewBook();
        work.WriteHeader();
    }
    work.Begin();
    {
        TFormPtr<TfmProgress> progress(CreateForm(&fmProgress));
        TfmProgress* dialog = progress.get();
        progress->Prepare(kContext, QStringLiteral("Převod tabulky ") + table->Name,
                          [&work, dialog](int& position) {
                              // A sheet without rows left ends the export as a stop does.
                              if (!work.Step(position))
                                  dialog->done(ui::IDCANCEL);
                          },
                          work.Max());
        // The message reads its counts from the dialog, so it has to be shown inside this block,
        // while the dialog still exists.
        if (ui::RunModal(*progress) != ui::IDOK)
            sys::InfoBox(kContext, QStringLiteral("Export byl přerušen\nPřevedeno %1 z %2")
                                       .arg(progress->Position())
                                       .arg(progress->Max()));
    }
    // Ends the export before the file is saved, so an error from Save comes when the table has
    // already been released.
    work.End();

    client.GotoCell(1, 1);
    client.Save(path);
    if (!ui::OpenUrl(QUrl::fromLocalFile(path)))
        sys::ErrorBox(kContext, QStringLiteral("Excel nelze spustit"));
}

} // namespace orbela::shell
