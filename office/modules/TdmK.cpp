#include "office/modules/TdmK.h"

#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/schema/Schema.h"
#include "data/notify/NotifyEvents.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/PeriodHandler.h"

namespace orbela::office {

namespace {

const char* const kEdited[] = {"taKauta", "taKjizdy", "taKcesty", "taKTypySP", "taKSpotreb"};

} // namespace

TdmK::TdmK(db::TSession& session)
    : TdmAbsSL(session, QStringLiteral("OrbelaKS"), QStringLiteral("OrbelaKL"))
{
    dmK = this;
    data::dmKModule = this;
}

TdmK::~TdmK()
{
    notify_.clear();
    if (dmK == this)
        dmK = nullptr;
    if (data::dmKModule == this)
        data::dmKModule = nullptr;
}

void TdmK::Create()
{
    AddSchemaTables(schema::TablesKS(), true);
    for (const char* name : {"taKjizdy", "taKSpotreb"})
        ledger::InstallPeriodHandler(TableByName(QString::fromLatin1(name)), *this);
    for (const char* name : kEdited) {
        const QString component = QString::fromLatin1(name);
        notify_.emplace_back(component, std::make_unique<data::TNotifyEvents>(DataSourceOf(component)));
    }
}

data::TNotifyEvents* TdmK::Notify(const QString& componentName) const
{
    for (const auto& [name, hub] : notify_)
        if (name.compare(componentName, Qt::CaseInsensitive) == 0)
            return hub.get();
    return nullptr;
}

void TdmK::OpenTables()
{
    for (const char* name : {"taKauta", "taKjizdy", "taKTypySP", "taKSpotreb", "taKcesty"})
        OpenTable(TableByName(QString::fromLatin1(name)));
    if (!data::dmLsys)
        return;
    auto& items = TableByName(QStringLiteral("taKtskpM"));
    OpenTable(items);
    data::dmLsys->InitKeyCounter(&items);
    items.Close();
    data::dmLsys->InitKeyCounter(&TableByName(QStringLiteral("taKjizdy")));
    data::dmLsys->InitKeyCounter(&TableByName(QStringLiteral("taKSpotreb")));
}

void TdmK::SetConfirmFlags(bool confirmPost, bool confirmDelete)
{
    for (const char* name : kEdited)
        if (auto* t = FindTable(QString::fromLatin1(name))) {
            t->ConfirmUsrPost = confirmPost;
            t->ConfirmUsrDelete = confirmDelete;
        }
}

} // namespace orbela::office
