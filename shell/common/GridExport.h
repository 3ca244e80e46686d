#pragma once
// The export of a grid's records into a new spreadsheet workbook, without the
// grid: the fields of the grid's field-bound columns (in column order), the
// table, the marked records or all of them, and the workbook client. The
// window part (shell/ui/ExportGridToExcel.h) adds the save question, the
// progress dialog and the boxes.
//
// One run: WriteHeader (the display labels in row 1), Begin (controls off,
// the bookmark kept, the first marked record or the first record), Step once
// per record until Max or an interruption, End (back to the kept bookmark
// while the record exists, controls on). End runs also when Begin's caller
// leaves by an exception (the destructor ends a run left open).

#include "platform/xlsx/AdvExcel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace orbela::db {
class TField;
}
namespace orbela::lib {
class TFTable;
}

namespace orbela::shell {

class TGridExport {
public:
    TGridExport(lib::TFTable& table, QList<db::TField*> fields, xlsx::TAdvExcel& client);
    ~TGridExport();
    TGridExport(const TGridExport&) = delete;
    TGridExport& operator=(const TGridExport&) = delete;

    // A new book in data::ProcessTempDir(), written to the right.
    void NewBook();
    // Row 1: the fields' display labels; the active cell goes to the first
    // cell of row 2.
    void WriteHeader();
    // Disables the table's controls, keeps its bookmark and goes to the first
    // marked record, or the first record; Max is the number to export.
    void Begin();
    int Max() const { return max_; }
    // Writes the current record's values as one row, moves to the next marked
    // record (or the next record) and raises position. False, writing nothing,
    // when the sheet has no row left for it.
    bool Step(int& position);
    // Back to the kept bookmark (when the record still exists) and the
    // controls enabled. Nothing without Begin.
    void End();

    // Every record, header included, in one go (no dialog); answers the number
    // of records written. Interrupted when the sheet ran out of rows.
    int RunAll(bool* interrupted = nullptr);

    lib::TFTable& Table() const { return table_; }
    const QList<db::TField*>& Fields() const { return fields_; }

private:
    lib::TFTable& table_;
    QList<db::TField*> fields_;
    xlsx::TAdvExcel& client_;
    QByteArray bookmark_;
    bool begun_ = false;
    int max_ = 0;
};

} // namespace orbela::shell
