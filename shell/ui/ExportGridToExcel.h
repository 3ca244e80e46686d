#pragma once
// "Export do Excelu": the records of a grid (the marked ones, or all) into a
// new spreadsheet workbook, saved where the user says and opened with the
// desktop's default program.
//
// Order: a closed table does nothing. The save question comes first (nothing
// stays open in a spreadsheet program to ask later); Cancel writes nothing.
// Then the header row, then the records under the progress dialog; a stop
// (or a sheet without rows left) gives "Export byl přerušen\nPřevedeno %d z
// %d". The table's position and controls come back in every case; the book,
// also a partial one, is saved and opened. When no program takes it: "Excel
// nelze spustit", and the file stays.

namespace orbela::lib {
class TFDBGrid;
}

namespace orbela::shell {

// A grid whose data source does not lead to a TFTable is an internal error
// (lib::EInternalError). Errors of writing the book reach the caller after
// the table is restored.
void ExportGridToExcel(lib::TFDBGrid& grid);

} // namespace orbela::shell
