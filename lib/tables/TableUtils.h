#pragma once
// Helpers over tables and datasets that the data modules and windows share:
// the key condition of the current record, the primary index, a copy of a
// table component, a record's values as a list and back, an SQL answer kept as
// a table, the text export and import of a table, flushing a dataset, the
// largest value of an integer key and the emptiness test.

#include "lib/tables/KeyCondition.h"
#include "platform/db/Table.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace orbela::db {
class TDatabase;
}

namespace orbela::lib {

// The fields of the table's order ("a;b"): IndexFieldNames when set, else the
// fields of the index definition named IndexName (empty: the primary index).
QString GetIndexFields(const db::TTable& Table);

// The table's primary index as stored now; nullopt when it has none or the
// table does not exist.
std::optional<db::TIndexDef> FindPrimaryIndex(db::TTable& Table);

// The key condition of the table's current record in the filter language
// ("(Rada=FV)and(Cislo=15)"); empty for no table or no primary index. It finds
// exactly that record (see KeyCondition.h).
QString GetKeyCondition(db::TTable* Table);

// The same for an SQL text: (a.'Rada'='FV')and(a.'Cislo'=15).
QString GetKeyConditionQuoted(const QString& Alias, db::TTable& Table);

// A new closed table on the same database and table name; the caller owns it.
std::unique_ptr<db::TTable> CloneTable(const db::TTable& Table);

// Rebuilds the indexes of an open table from its rows (the table is closed,
// its IndexName cleared and opened again). An internal error for a closed table.
void DeleteAuxTableFiles(db::TTable& Table);

// The values of all fields of the current record, in field order.
QVariantList RecordToVarArray(const db::TDataSet& DataSet);
// Each value into the field of the same index, when that field can be modified.
void VarArrayToRecord(db::TDataSet& DataSet, const QVariantList& Values);

// Asked before a value copied from the previous record is written into field:
// the proposed value, and whether it may overwrite (true at first).
using TDuplicateQueryEvent = std::function<void(db::TField& field, const QVariant& value, bool& mayOverwrite)>;
// Copies Field's value from the record before the current one (F4 of the data
// controls); true when a value was copied. Nothing when the field may not be
// duplicated (sys::CanDuplicateField). The pending edit or insert is cancelled,
// the previous record read, and the record made again as it was (edited,
// inserted or appended, its modifiable fields back), all with the controls
// disabled and Tag 100 (a TFTable keeps its append mode); both are put back
// also on failure. An appended record's previous one is the last record; a
// browsed record is put into edit when a value was found. QueryHandler (when
// assigned) may refuse the value, which leaves the field as it was.
bool DuplicateFromPrevious(db::TDataSet& DataSet, db::TField* Field, const TDuplicateQueryEvent& QueryHandler);
// A field that the text export writes and the import reads: visible, a data
// field (not calculated or lookup), of a type a text table can hold (not memo).
bool IsTextExportField(const db::TField& Field);

// Runs the program's SQL text (aliases :ALIAS:, "Table.DB", d.m.yyyy dates) and
// keeps its answer as the table TableName of Database, replacing a table of
// that name; returns the number of records.
qint64 QueryToParadoxTable(db::TDatabase& Database, const QString& TableName, const QString& SqlText);

// Where a copy goes: the destination's own kind (a name ending in ".TXT" is a
// text table), a table of the data layer, or a text table.
enum class TTableType { ttDefault, ttParadox, ttASCII };

// How a batch move writes: append to the destination, or make the destination
// anew with the structure of the moved fields and fill it.
enum class TBatchMode { batAppend, batCopy };

// Moves the records of Source (RecordCount > 0: only the first RecordCount)
// into Dest. Mappings are "Dest=Source" or one name for both; without them
// every data field of Source goes to the field of its name. All records or
// none: a duplicate key or an empty required field leaves Dest as it was and
// raises the error. Returns the number of records moved. A null Source is an
// internal error ("SrcTable je nil").
int BatchMoveTable(db::TDataSet* Source, db::TTable& Dest, int RecordCount, const QStringList& Mappings,
                   TBatchMode Mode);

// Copies Source into Dest: for a text destination (ttASCII, or ttDefault with a
// ".TXT" name) the text-exportable fields into that text table, its schema
// with CharSet ("ascii" when empty) and the varying or fixed format, the file
// in the folder of Dest's database unless the name has one; otherwise a batch
// copy that makes Dest anew. Returns the number of records copied.
int CopyTable(db::TDataSet* Source, db::TTable& Dest, TTableType TableType, const QString& CharSet,
              bool Varying, int RecordCount = 0);

// Writes the table's text-exportable fields of all records (RecordCount > 0:
// only the first RecordCount) into the text table named like FileName with the
// extension ".TXT" (a ".SCH" name writes the ".TXT" of the same name), character
// set "anczechw". A text that code page 1250 cannot hold stops the export before
// anything is written (db::text::ETextTableError names the characters). The
// table keeps its current record.
void ExportTableToText(db::TTable& Table, const QString& FileName, bool Varying, int RecordCount = 0);

// Appends the records of the text table named like FileName (".TXT") to Table:
// its text-exportable fields by name. All records or none: a bad value or a
// duplicate key leaves the table as it was and raises the error. Returns the
// number of records appended.
int ImportTableFromText(db::TTable& Table, const QString& FileName, int RecordCount = 0);

// The user's own command to write what is typed (the save key and command,
// Enter and Tab in a grid cell, a click on another cell, an export's end of
// the record): while one runs, a control holding a text its field refused
// before writes it again, so the refusal is shown again. Outside of them (the
// focus passing elsewhere, a window's close) such a text stops the operation
// quietly: its refusal was shown.
class TUserCommit {
public:
    TUserCommit();
    ~TUserCommit();
    TUserCommit(const TUserCommit&) = delete;
    TUserCommit& operator=(const TUserCommit&) = delete;
    static bool Running();
};

// Posts a pending edit or insert and reads the dataset again; false (nothing
// done) for a closed dataset. The user's save (F9): runs as a TUserCommit.
bool FlushDataSet(db::TDataSet& DataSet);
// Before a command reads a dataset's records (an export): a record being
// typed is saved the way the save key saves it (FlushDataSet); a refusal
// raises, its message shown.
void SaveTypedRecord(db::TDataSet& DataSet);

// The largest value of an integer field over the whole table (filter and
// master link aside), 0 when there is none; callers add 1 for the next key.
qint64 GetMaxValue(const db::TField& Field, db::TTable& Table);

// The dataset is closed, or at its beginning and its end at once.
bool IsTableEmpty(const db::TDataSet& Table);

} // namespace orbela::lib
