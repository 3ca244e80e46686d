/*
 * Finds the tables a report reads and keeps the process-wide list of named work datasets.
 * MakeAuxQuery refuses a name already listed, otherwise lists a new query under it and gives the
 * query to the preparation's record. The list holds bare pointers and owns nothing, so a dataset
 * has to come off it through DropWorkDatasetName before it is destroyed. Work queries and the work
 * database both take their session from ReportSession, which needs a data module to exist.
 */
#include "reports/prepare/ReportTables.h"

#include "data/forms/FormRegistry.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/paths/Paths.h"
#include "data/system/TdmLsys.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "platform/db/DBError.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "reports/defs/ReportRec.h"

#include <algorithm>
#include <vector>

namespace orbela::reports {

namespace {

std::vector<db::TDataSet*>& Held()
{
    static std::vector<db::TDataSet*> list;
    return list;
}

} // namespace

lib::TFTable* FindTableComponent(const QString& name, const data::TFormEntry** form)
{
    // Cleared first, so a failed search or a module's table leaves no earlier window in the
    // caller's pointer.
    if (form)
        *form = nullptr;
    if (name.isEmpty())
        return nullptr;
    const data::TdmAbs* modules[] = {data::dmG, data::dmLsys, data::dmLModule, data::dmCModule, data::dmKModule};
    for (const data::TdmAbs* m : modules)
        if (m)
            if (lib::TFTable* t = m->FindTable(name))
                return t;
    // A published component of the right name that is not a TFTable is passed over and the search
    // goes on.
    for (const data::TFormEntry* entry : data::PublishedForms())
        for (const auto& [component, dataset] : entry->Tables)
            if (component.compare(name, Qt::CaseInsensitive) == 0)
                if (auto* t = dynamic_cast<lib::TFTable*>(dataset)) {
                    if (form)
                        *form = entry;
                    return t;
                }
    return nullptr;
}

db::TSession* ReportSession()
{
    const data::TdmAbs* modules[] = {data::dmLModule, data::dmG, data::dmLsys};
    for (const data::TdmAbs* m : modules)
        if (m)
            return &m->Session();
    return nullptr;
}

db::TDataSet* FindWorkDataset(const QString& name)
{
    for (db::TDataSet* d : Held())
        if (d->Name.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

bool HoldWorkDatasetName(db::TDataSet& dataset)
{
    // This also refuses to list the same dataset twice, as it finds itself under its own name.
    if (FindWorkDataset(dataset.Name))
        return false;
    Held().push_back(&dataset);
    return true;
}

void DropWorkDatasetName(db::TDataSet& dataset)
{
    // Compares addresses, not names, so a dataset renamed while listed still comes off; one that
    // is not listed changes nothing.
    auto& list = Held();
    list.erase(std::remove(list.begin(), list.end(), &dataset), list.end());
}

db::TDatabase& ReportWorkDatabase(TReportRec& rec)
{
    if (!rec.WorkDatabase) {
        db::TSession* session = ReportSession();
        if (!session)
            throw db::EDatabaseError(QStringLiteral("Data sestavy nejsou připojena."));
        // The counter gives each work database its own name: OrbelaReportWork1, then
        // OrbelaReportWork2.
        static int serial = 0;
        rec.WorkDatabase = std::make_unique<db::TDatabase>(
            *session, QStringLiteral("OrbelaReportWork%1").arg(++serial), data::ProcessWorkDir(), true);
    }
    return *rec.WorkDatabase;
}

QString WorkNameHeldText()
{
    return QStringLiteral("Prosím vyčkejte, až bude dokončena příprava sestavy.");
}

db::TQuery* MakeAuxQuery(TReportRec& rec, const QString& name)
{
    if (FindWorkDataset(name)) {
        sys::WarningBox(QString(), WorkNameHeldText());
        return nullptr;
    }
    db::TSession* session = ReportSession();
    if (!session)
        return nullptr;
    auto query = std::make_unique<db::TQuery>(*session);
    query->Name = name;
    query->SetReportSql(true);
    HoldWorkDatasetName(*query);
    db::TQuery* q = query.get();
    rec.WorkDatasets.push_back(std::move(query));
    return q;
}

} // namespace orbela::reports
