#pragma once
// The per-table runner of the import: it opens one source table of an older
// installation through the import catalog (TdmG), announces it, runs the
// table's routine and reports what failed. The import's boxes go through
// ImportErrorBox (the run's collector while its transaction is open).
//
// The routine runs in its own savepoint: when it raises, every row it wrote is
// rolled back (the target keeps the rows it had before) and the next table
// follows. A routine that answers false (a stop) keeps what it wrote; the run
// decides about the whole transaction.

#include "data/modules/DataModule.h"

#include <QString>
#include <functional>

namespace orbela::data {

class TBrixData;
class TOrbela5xCatalog;
class TRofaCatalog;

// A table's routine: (reader, flag, step, record callback, records not
// transferred) → whether it walked the table to its end. It calls the record
// callback (live record number, record count, reader's FileName) after every
// live record whose number is a multiple of the step and stops when it
// answers false.
using TImportTableRoutine =
    std::function<bool(TBrixData& reader, quint8 flag, int step, const TProgressCallback& records, int& notTransferred)>;

// The step of the record callback: count div 10, at least 1.
int ImportStep(qint64 recordCount);

// Folders as the hooks receive them: the installation folder, the firm folder,
// the server's firm folder.
bool ImportOrbela5xTable(TOrbela5xCatalog& catalog, int version, const QString& installationFolder,
                         const QString& firmFolder, const QString& serverFirmFolder, const QString& table,
                         const TImportTableRoutine& routine, quint8 flag, const TProgressCallback& tables,
                         const TProgressCallback& records, int tableNo, int tableCount);
// The installation folder, the ADR01 folder, the firm's subfolder.
bool ImportRofaTable(TRofaCatalog& catalog, int version, const QString& installationFolder,
                     const QString& adr01Folder, const QString& firmSubfolder, const QString& table,
                     const TImportTableRoutine& routine, quint8 flag, const TProgressCallback& tables,
                     const TProgressCallback& records, int tableNo, int tableCount);

} // namespace orbela::data
