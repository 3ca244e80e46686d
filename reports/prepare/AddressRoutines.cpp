/*
 * Supplies the rows for the address, label and invoice reports from the conditions that the
 * preparation has already built. A routine that needs a dataset of its own creates it under a
 * fixed name, leaves it with the report record, which owns it, and points the arguments at it. The
 * source-table routine works on the table the preparation found and records its state first, so
 * the record can undo the filter later. Changes to a template cannot be made yet at this stage, so
 * they are left as a hook that runs once the template is loaded. A false result ends the
 * preparation.
 */
#include "reports/prepare/AddressRoutines.h"

#include "data/paths/Paths.h"
#include "lib/tables/TableUtils.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/report/RpModel.h"
#include "reports/defs/ReportRec.h"
#include "reports/prepare/ReportAsk.h"
#include "reports/prepare/ReportConditions.h"
#include "reports/prepare/ReportPrepare.h"
#include "reports/prepare/ReportTables.h"

#include <QDir>
#include <QUuid>

#include <algorithm>

namespace orbela::reports {

namespace {

// An empty condition gives no clause at all, so the statement stays valid and reads all rows. The
// leading blank lets the clause follow the table name directly: "PSC = '1'" becomes " WHERE PSC =
// '1'".
QString Where(const QString& condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
}

// A work query of the routine, opened and made the report's dataset. nullptr
// when its name is held (the warning shown); errors of the SQL propagate.
db::TQuery* OpenWorkQuery(TReportRoutineArgs& args, const QString& name, const QString& sql)
{
    db::TQuery* q = MakeAuxQuery(args.Rec, name);
    if (!q)
        return nullptr;
    q->SetSQL(sql);
    q->Open();
    // Adopted only after it is open: the adoption goes through the query's fields to copy display
    // settings onto them.
    args.Rec.AdoptWorkDataset(*q);
    args.DataSet = args.Rec.DataSet;
    return q;
}

// TRIM works on the joined text, so an empty Titul or POBox leaves no blank at either end of the
// line.
const char kLabelColumns[] =
    "SELECT Nazev AS Radek1, Oddeleni AS Radek2,"
    " TRIM(Titul || ' ' || KrestniJmeno || ' ' || Prijmeni || ' ' || ZaPrijmenim) AS Radek3,"
    " TRIM(Ulice || ' ' || POBox) AS Radek4,"
    " TRIM(PSC || ' ' || Misto || ' ' || Stat) AS Radek5"
    " FROM :ORBELALS:LAdresy";

// Copies the addresses into a new table of the work database, one row per label, and hands that
// table to the report. With blanks set, the user is first asked how many places to skip, except in
// mode 2. A cancelled question, a held name or a missing session gives false before any table
// exists.
bool LabelData(TReportRoutineArgs& args, bool blanks)
{
    TReportRec& rec = args.Rec;
    int skip = 0;
    if (blanks) {
        // Prepare sets the flag for range 1 before it calls the routine, and AfterReportLoaded
        // would then clear the report's dataset. Labels are printed from the table's rows, so the
        // flag is taken back.
        rec.CurrentOnly = false;
        if (args.Mode != 2) {
            const TReportAsk& ask = ReportAsk();
            int left = -1, top = -1;
            if (ask.ManagerButton && (args.Mode == 0 || args.Mode == 1)) {
                const QRect button = ask.ManagerButton(args.Mode);
                if (!button.isEmpty()) {
                    // The question opens just under the button, shifted to the left: a button at
                    // left 500, top 300 and 25 high gives 325 and 327.
                    left = button.left() - 175;
                    top = button.top() + button.height() + 2;
                }
            }
            if (!ask.AskInteger
                || !ask.AskInteger(skip, 0, 24, rec.GetTitle(), SkipLabelsQuestionText(), left, top))
                return false;
            // The answer comes from a replaceable handler and drives the insert loop below, so its
            // range is enforced here again.
            skip = std::clamp(skip, 0, 24);
        }
    }
    const QString name = QStringLiteral("ZdrojDat");
    db::TSession* session = ReportSession();
    if (FindWorkDataset(name)) {
        sys::WarningBox(QString(), WorkNameHeldText());
        return false;
    }
    if (!session)
        return false;
    // Must come before the steps below, which attach the table to rec.WorkDatabase and write the
    // copy into it.
    ReportWorkDatabase(rec);
    const QString tableName = QStringLiteral("_%1.DB").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    auto owned = std::make_unique<db::TTable>(*session);
    db::TTable& table = *owned;
    table.Name = name;
    table.SetDatabase(rec.WorkDatabase.get());
    table.SetTableName(tableName);
    HoldWorkDatasetName(table);
    // The record takes the table before it is filled. If the copy throws, FreeWorkDatasets still
    // drops the name and deletes the table; the reference stays valid, as only the ownership
    // moves.
    rec.WorkDatasets.push_back(std::move(owned));

    lib::QueryToParadoxTable(*rec.WorkDatabase, tableName,
                             QString::fromLatin1(kLabelColumns) + Where(args.Conditions.RangeAndPeriodSql));
    table.Open();
    if (skip > 0) {
        // The engine reads the table in its stored order: the answer's rows move
        // up by the number of blank labels, which take the first places.
        const QString t = table.QualifiedName();
        table.Close();
        // Two updates keep the numbers from colliding on the way. With skip 3, rows 1, 2, 3 become
        // -1, -2, -3 and then 3 + 1, 3 + 2, 3 + 3, that is 4, 5, 6; a direct shift would turn 1
        // into 4 while another row may still hold 4.
        rec.WorkDatabase->ExecSQL(QStringLiteral("UPDATE %1 SET _rid = -_rid").arg(t));
        rec.WorkDatabase->ExecSQL(QStringLiteral("UPDATE %1 SET _rid = ? - _rid").arg(t), {skip});
        for (int i = 1; i <= skip; ++i)
            rec.WorkDatabase->ExecSQL(QStringLiteral("INSERT INTO %1(_rid) VALUES (?)").arg(t), {i});
        table.Open();
    }
    rec.AdoptWorkDataset(table);
    args.DataSet = rec.DataSet;
    return true;
}

} // namespace

QString SkipLabelsQuestionText()
{
    return QStringLiteral("Zadejte počet štítků, které se mají vynechat \npři tisku první strany");
}

bool AddressListData(TReportRoutineArgs& args)
{
    const QString sql = QStringLiteral("SELECT Firma, Nazev, TRIM(Titul || ' ' || Prijmeni) AS caCeleJmeno, PSC, "
                                       "Misto, Prijmeni FROM :ORBELALS:LAdresy")
        + Where(args.Conditions.RangeAndPeriodSql);
    return OpenWorkQuery(args, QStringLiteral("ADRESY"), sql) != nullptr;
}

bool SourceTableData(TReportRoutineArgs& args)
{
    db::TDataSet* ds = args.DataSet;
    // With no table found there is nothing to filter, and the preparation goes on.
    if (!ds)
        return true;
    TReportRec& rec = args.Rec;
    if (auto* table = dynamic_cast<db::TTable*>(ds)) {
        const data::TFormEntry* form = nullptr;
        FindTableComponent(ds->Name, &form);
        // A form's table is recorded by name only, because its window may close before the filter
        // is given back. The false says that no controls were disabled for this entry, so
        // ReleaseTables enables none.
        rec.UsedTables.push_back({ds->Name, form ? nullptr : table, false});
    }
    // Taken again with the new entry included, and before FilterSource: afterwards it would save
    // the report's own filter as the one to restore.
    rec.SaveFilters();
    if (!args.DataSetNames.contains(ds->Name, Qt::CaseInsensitive))
        args.DataSetNames << ds->Name;
    const TReportConditions& c = args.Conditions;
    // Marked records are filtered without the period, and range 1 leaves the table's filter as it
    // is.
    if (c.Range == 2)
        rec.FilterSource(*ds, c.RangeFilter);
    else if (c.Range != 1)
        rec.FilterSource(*ds, AndConditions(c.RangeFilter, c.Period.Filter));
    return true;
}

bool NoReportData(TReportRoutineArgs&)
{
    return true;
}

bool FirmLogoData(TReportRoutineArgs& args)
{
    // AfterLoad holds one hook, so a routine that sets its own, as InvoiceHeadersData does,
    // replaces the logo hook Prepare put there.
    args.Rec.AfterLoad = FirmLogoHook;
    return true;
}

bool AddressLabelsData(TReportRoutineArgs& args)
{
    return LabelData(args, true);
}

bool AddressLabelTableData(TReportRoutineArgs& args)
{
    return LabelData(args, false);
}

bool InvoiceHeadersData(TReportRoutineArgs& args)
{
    // The issued invoices only: the receivables and payables table holds the
    // received ones and those of other agendas too.
    db::TQuery* q = OpenWorkQuery(args, QStringLiteral("FakturaHlavicky"),
                                  QStringLiteral("SELECT * FROM :ORBELALS:LPZ")
                                      + Where(AndConditions(QStringLiteral("Agenda = 'VF'"),
                                                            args.Conditions.RangeAndPeriodSql)));
    if (!q)
        return false;
    {
        ini::TIniFile ini(data::ReportsIniFile());
        ini.WriteInteger(QStringLiteral("NazevSekce"), QStringLiteral("NazevUdaje"), int(q->RecordCount()));
        ini.UpdateFile();
    }
    const QString firstField = q->FieldCount() > 0 ? q->Fields(0).FieldName() : QStringLiteral("*");
    // The field name is captured by value, since the hook runs after this routine has returned. A
    // template without the label is left unchanged.
    args.Rec.AfterLoad = [firstField](report::TRpReport& report) {
        auto* label = report.Find<report::TRpLabel>(QStringLiteral("MujReportLabel"));
        db::TSession* session = ReportSession();
        if (!label || !session)
            return;
        db::TQuery count(*session);
        count.SetSQL(QStringLiteral("SELECT COUNT(%1) FROM :ORBELALS:LPZ").arg(firstField));
        count.Open();
        label->Caption = QStringLiteral("Hodnota nastavená programem = %1").arg(count.Fields(0).AsString());
    };
    return true;
}

} // namespace orbela::reports
