#include "ledger/modules/TdmC.h"

#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/schema/Schema.h"
#include "data/notify/NotifyEvents.h"
#include "ledger/modules/PeriodHandler.h"
#include "ledger/modules/TdmL.h"

namespace orbela::ledger {

TdmC::TdmC(db::TSession& session)
    : TdmAbsSL(session, QStringLiteral("OrbelaCS"), QStringLiteral("OrbelaCL"))
{
    dmC = this;
    data::dmCModule = this;
}

TdmC::~TdmC()
{
    notify_.clear();
    if (dmC == this)
        dmC = nullptr;
    if (data::dmCModule == this)
        data::dmCModule = nullptr;
}

void TdmC::Create()
{
    AddSchemaTables(schema::TablesCS(), true);
    // The journal lies in the ledger module's period.
    if (dmL)
        InstallPeriodHandler(TableByName(QStringLiteral("taCdenik")), *dmL);
    for (const char* name : {"taCdenik", "taCUzavop"})
        notify_.push_back(std::make_unique<data::TNotifyEvents>(DataSourceOf(QString::fromLatin1(name))));
}

void TdmC::OpenTables()
{
    OpenTable(TableByName(QStringLiteral("taCdenik")));
    OpenTable(TableByName(QStringLiteral("taCUzavop")));
}

} // namespace orbela::ledger
