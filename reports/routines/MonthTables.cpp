/*
 * Copies the journal and the meter readings into work tables that carry each row's month, ready to
 * be grouped. Both go the same way: Recreate drops and creates the table, then Fill copies the
 * rows in batches by ascending _rid inside one transaction. A TMonthTable holds the names and
 * statements that differ between them. An error in Fill rolls the copy back, while a stop commits
 * the rows copied until then.
 */
#include "reports/routines/MonthTables.h"

#include "lib/sys/FSysUtils.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "reports/prepare/ReportAsk.h"
#include "reports/routines/RoutineSql.h"
#include "reports/routines/RoutineTable.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace orbela::reports {

namespace {

struct TMonthTable {
    const char* Name;
    const char* Create;
    const char* Source;   // the table copied
    const char* Insert;   // its rows with _rid in (?, ?]
};

// An income of 500 dated 2024-03-15 becomes MesRok 03/2024, DenMesRok 2024-03-01, Prijem 500 and
// Vydej 0.
const TMonthTable kJournalMonths = {
    "RDenikMes",
    "CREATE TABLE RDenikMes (SmerPlatby CHARACTER(1), DoklRada CHARACTER(5), Datum DATE, MesRok CHAR(7),"
    " DenMesRok DATE, Prijem NUMERIC(12,2), Vydej NUMERIC(12,2))",
    ":ORBELACS:Cdenik",
    "INSERT INTO RDenikMes (SmerPlatby, DoklRada, Datum, MesRok, DenMesRok, Prijem, Vydej)"
    " SELECT SmerPlatby, DoklRada, Datum, strftime('%m/%Y', Datum), date(Datum, 'start of month'),"
    " CASE WHEN SmerPlatby = 'P' THEN COALESCE(Celkem, 0) ELSE 0 END,"
    " CASE WHEN SmerPlatby = 'V' THEN COALESCE(Celkem, 0) ELSE 0 END"
    " FROM :ORBELACS:Cdenik WHERE _rid > ? AND _rid <= ? AND Datum IS NOT NULL AND Datum <> ''",
};

// Unlike the journal's, this copy has no condition on the date: a reading without one gets NULL in
// both month columns.
const TMonthTable kConsumptionMonths = {
    "RSpotrebyMes",
    "CREATE TABLE RSpotrebyMes (Spotreba CHAR(10), Datum DATE, MesRok CHAR(7), DenMesRok DATE,"
    " Celkem NUMERIC(12,2), Zalohy NUMERIC(12,2))",
    ":ORBELAKS:KSpotreb",
    "INSERT INTO RSpotrebyMes (Spotreba, Datum, MesRok, DenMesRok, Celkem, Zalohy)"
    " SELECT R.Spotreba, R.Datum, strftime('%m/%Y', R.Datum), date(R.Datum, 'start of month'),"
    " " ORBELA_READING_AMOUNT ", COALESCE(R.Zaloha, 0)"
    " FROM :ORBELAKS:KSpotreb R WHERE R._rid > ? AND R._rid <= ?",
};

// A statement of the routine's own on the work database.
qint64 Exec(db::TDatabase& work, const QString& sql, const QVariantList& params = {})
{
    db::TQuery q(work.Session());
    q.SetDatabase(&work);
    q.SetSQL(sql);
    q.Params = params;
    return q.ExecSQL();
}

QVariant Value(db::TDatabase& work, const QString& sql, const QVariantList& params = {})
{
    db::TQuery q(work.Session());
    q.SetDatabase(&work);
    q.SetSQL(sql);
    q.Params = params;
    q.Open();
    // An invalid QVariant stands for no row; Fill takes it as the end of the source.
    return q.Eof() ? QVariant() : q.Fields(0).Value();
}

// Drops the table when present and creates it anew (outside any transaction:
// the work file may have to be attached).
void Recreate(db::TDatabase& work, const TMonthTable& table)
{
    work.EnsureAttached(true);
    const QString name = QString::fromLatin1(table.Name);
    if (db::TableExists(work, name))
        db::DeleteTable(work, name);
    Exec(work, QString::fromLatin1(table.Create));
}

// Copies the source's rows in steps of about a hundredth of them, in one
// transaction; with progress, under the progress dialog. False when stopped.
bool Fill(db::TDatabase& work, const TMonthTable& table, bool progress)
{
    const QString source = QString::fromLatin1(table.Source);
    const int max = int(std::min<qint64>(
        Value(work, QStringLiteral("SELECT COUNT(*) FROM %1").arg(source)).toLongLong(), std::numeric_limits<int>::max()));
    // An empty source leaves an empty table and counts as finished, without a dialog.
    if (max <= 0)
        return true;
    // With 1250 rows a batch is 12, and bound finds the 12th row after last with OFFSET 11. Below
    // 200 rows a batch is a single row.
    const int batch = std::max(1, max / 100);
    const QString bound = QStringLiteral("SELECT _rid FROM %1 WHERE _rid > ? ORDER BY _rid LIMIT 1 OFFSET ?").arg(source);
    const QString insert = QString::fromLatin1(table.Insert);
    qint64 last = 0;
    std::exception_ptr error;
    const auto step = [&](int& position) {
        try {
            const QVariant upper = Value(work, bound, {last, batch - 1});
            // Without an upper row less than a full batch is left, so the last insert is open at
            // the top.
            const qint64 to = upper.isValid() ? upper.toLongLong() : std::numeric_limits<qint64>::max();
            Exec(work, insert, {last, to});
            last = to;
            // The end comes with the last rows, also when rows were added meanwhile.
            position = upper.isValid() ? std::min(position + batch, max - 1) : max;
        } catch (...) {
            // Kept here rather than thrown through the dialog that calls step. Setting position to
            // max ends the loop, and the error is thrown again below.
            error = std::current_exception();
            position = max;
        }
    };

    bool finished = true;
    work.StartTransaction();
    try {
        const auto& run = ReportAsk().RunProgress;
        if (progress && run) {
            finished = run(QStringLiteral("Příprava dat"), step, max);
        } else {
            for (int position = 0; position < max;)
                step(position);
        }
        if (error)
            std::rethrow_exception(error);
        // Reached after a stop as well, which is how the rows copied so far stay.
        work.Commit();
    } catch (...) {
        work.Rollback();
        throw;
    }
    return finished;
}

} // namespace

void BuildJournalMonthTable(db::TDatabase& work)
{
    Recreate(work, kJournalMonths);
    if (!Fill(work, kJournalMonths, true))
        sys::InfoBox(QString(), InterruptedPreparationText());
}

void BuildConsumptionMonthTable(db::TDatabase& work)
{
    Recreate(work, kConsumptionMonths);
    // The result is not needed: without the dialog nothing can stop the copy, and errors arrive as
    // exceptions.
    Fill(work, kConsumptionMonths, false);
}

} // namespace orbela::reports
