#include "ledger/modules/TdmC.h"

#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/schema/Schema.h"

namespace orbela::ledger {

TdmC::TdmC(db::TSession& session)
    : TdmAbsSL(session, QStringLiteral("OrbelaCS"), QStringLiteral("OrbelaCL"))
{
    dmC = this;
    data::dmCModule = this;
}

TdmC::~TdmC()
{
    if (dmC == this)
        dmC = nullptr;
    if (data::dmCModule == this)
        data::dmCModule = nullptr;
}

void TdmC::Create()
{
    for (const auto& def : schema::TablesCS()) {
        data::TTableEntry e;
        const QString file = QString::fromLatin1(def.fileName.data(), qsizetype(def.fileName.size()));
        e.TableName = data::SqlTableName(file);
        e.ComponentName = QStringLiteral("ta") + e.TableName;
        e.Shared = true;
        AddTable(e);
    }
}

void TdmC::OpenTables()
{
    OpenTable(TableByName(QStringLiteral("taCdenik")));
    OpenTable(TableByName(QStringLiteral("taCUzavop")));
}

} // namespace orbela::ledger
