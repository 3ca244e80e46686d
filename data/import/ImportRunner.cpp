/*
 * Imports one source table: the two public functions open its reader through the data module and
 * RunTable does the rest. It installs an error sink on the reader, asks the progress callbacks
 * whether to go on, runs the routine in a savepoint and turns exceptions into error boxes. A false
 * result may mean a missing reader, a stop, an absent routine or a failure.
 */
#include "data/import/ImportRunner.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/import/ImportMessages.h"
#include "data/import/QGBrixData.h"
#include "data/paths/Paths.h"
#include "platform/db/Session.h"

#include <algorithm>
#include <memory>

namespace orbela::data {

namespace {

bool RunTable(std::unique_ptr<TBrixData> reader, const TImportTableRoutine& routine, quint8 flag,
              const TProgressCallback& tables, const TProgressCallback& records, int tableNo, int tableCount)
{
    if (!reader)
        return false;
    const QString file = reader->FileName();
    const qint64 count = reader->RecordCount();
    // The progress callbacks take an int, so a larger count is capped for them, while the step is
    // computed from the full count.
    const int total = static_cast<int>(std::min<qint64>(count, std::numeric_limits<int>::max()));
    // Every failed conversion is logged; the first of the table is told.
    bool told = false;
    // The sink refers to a local flag, so it must not outlive this call; the reader that holds it
    // is owned here.
    reader->SetErrorSink([&told](const TBrixFieldError& e) {
        AddImportLog(QStringLiteral("%1 (záznam %2, položka %3): %4").arg(e.FileName).arg(e.RecNo).arg(e.Field, e.Text));
        if (!told) {
            told = true;
            ImportErrorBox(QStringLiteral("%1\n%2").arg(e.Text, e.FileName));
        }
    });
    int notTransferred = 0;
    const int step = ImportStep(count);
    if (tables && !tables(tableNo, tableCount, file))
        return false;
    if (records && !records(0, total, file))
        return false;
    bool result = false;
    if (routine) {
        db::TSession& session = dmG->Session();
        const int savepoint = session.ArmLazySavepoint();
        try {
            result = routine(*reader, flag, step, records, notTransferred);
            session.ReleaseSavepoint(savepoint);
        } catch (const std::exception& e) {
            // The table keeps the rows it had before its routine.
            session.RollbackSavepoint(savepoint, true);
            const auto* brix = dynamic_cast<const EBrixError*>(&e);
            ImportErrorBox(QStringLiteral("Chyba při importu ") + file + QLatin1Char('\n') +
                           (brix ? brix->Message() : ErrorMessageOf(e)));
            // The rows are rolled back, so a count of skipped records gathered before the failure
            // would only add a misleading second box.
            notTransferred = 0;
            result = false;
        }
    }
    // Sent after a failure or a stop too, so the display ends at the full count; the answer no
    // longer matters.
    if (records)
        records(total, total, file);
    if (notTransferred > 0)
        ImportErrorBox(QStringLiteral("Při importu %1 nebylo přeneseno %2 záznamů").arg(file).arg(notTransferred));
    return result;
}

} // namespace

// 1234 records give a step of 123 and 5 records a step of 1; the upper bound keeps the quotient
// within an int.
int ImportStep(qint64 recordCount) { return static_cast<int>(std::clamp<qint64>(recordCount / 10, 1, 1 << 30)); }

bool ImportOrbela5xTable(TOrbela5xCatalog& catalog, int version, const QString& installationFolder,
                         const QString& firmFolder, const QString& serverFirmFolder, const QString& table,
                         const TImportTableRoutine& routine, quint8 flag, const TProgressCallback& tables,
                         const TProgressCallback& records, int tableNo, int tableCount)
{
    // The folders go on in another order than they came in. All are QString, so the compiler would
    // not notice a swap.
    return RunTable(dmG->OpenOrbela5xTable(catalog, version, table, serverFirmFolder, firmFolder, installationFolder),
                    routine, flag, tables, records, tableNo, tableCount);
}

bool ImportRofaTable(TRofaCatalog& catalog, int version, const QString& installationFolder,
                     const QString& adr01Folder, const QString& firmSubfolder, const QString& table,
                     const TImportTableRoutine& routine, quint8 flag, const TProgressCallback& tables,
                     const TProgressCallback& records, int tableNo, int tableCount)
{
    return RunTable(dmG->OpenRofaTable(catalog, version, table, firmSubfolder, adr01Folder, installationFolder),
                    routine, flag, tables, records, tableNo, tableCount);
}

} // namespace orbela::data
