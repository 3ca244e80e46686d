#include "ledger/modules/TdmL.h"

#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/schema/Schema.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/PeriodHandler.h"
#include "lib/utils/DateUtils.h"

namespace orbela::ledger {

QString ComponentNameOf(const QString& tableFileName)
{
    if (tableFileName.compare(QLatin1String("LFirma.DB"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("taFirma");
    return QStringLiteral("ta") + tableFileName.section(QLatin1Char('.'), 0, 0);
}

TdmL::TdmL(db::TSession& session)
    : TdmAbsSL(session, QStringLiteral("OrbelaLS"), QStringLiteral("OrbelaLL"))
{
    dmL = this;
    data::dmLModule = this;
    data::TypOrganizaceSource = [this] { return GetTypOrganizace(); };
}

TdmL::~TdmL()
{
    if (dmL == this)
        dmL = nullptr;
    if (data::dmLModule == this) {
        data::dmLModule = nullptr;
        data::TypOrganizaceSource = nullptr;
    }
}

void TdmL::Create()
{
    // The notes belong to the system module, as do the counters and messages.
    AddSchemaTables(
        schema::TablesLS(), true, [](const schema::TableDef& def) { return !schema::SameName(def.fileName, "LMemo.DB"); },
        ComponentNameOf);
    AddSchemaTables(
        schema::TablesLL(), false, [](const schema::TableDef& def) { return schema::SameName(def.fileName, "Lagendy.DB"); },
        ComponentNameOf);
    taFirma_ = &TableByName(QStringLiteral("taFirma"));
    for (const char* name : {"taLBanka", "taLPokl", "taLPrePr", "taLpz"})
        InstallPeriodHandler(TableByName(QString::fromLatin1(name)), *this);
}

void TdmL::OpenTables()
{
    for (auto* t : Tables())
        if (data::TableFileName(*t).compare(QLatin1String("Lpzp.DB"), Qt::CaseInsensitive) != 0)
            OpenTable(*t);
    if (data::dmLsys)
        for (const char* name : {"taLPrePrP", "taLBankap", "taLpzp"})
            data::dmLsys->InitKeyCounter(FindTable(QString::fromLatin1(name)));

    lib::TDateTime od = 0, do_ = 0;
    if (!taFirma_->IsEmpty()) {
        taFirma_->First();
        const auto& fOd = taFirma_->FieldByName(QStringLiteral("ZpracovavaneObdobiOd"));
        const auto& fDo = taFirma_->FieldByName(QStringLiteral("ZpracovavaneObdobiDo"));
        if (!fOd.IsNull())
            od = lib::QDateToDateTime(fOd.AsDate());
        if (!fDo.IsNull())
            do_ = lib::QDateToDateTime(fDo.AsDate());
    }
    SetObdobi(od, do_);
    SetCheckObdobi(od > 0 || do_ > 0);
}

void TdmL::SetConfirmFlags(bool confirmPost, bool confirmDelete)
{
    TdmAbsSL::SetConfirmFlags(confirmPost, confirmDelete);
    if (auto* t = FindTable(QStringLiteral("taLdoklady")))
        t->ConfirmUsrPost = true;
}

QString TdmL::GetTypOrganizace() const
{
    if (!taFirma_ || !taFirma_->Active() || taFirma_->IsEmpty())
        return {};
    return taFirma_->FieldByName(QStringLiteral("TypOrganizace")).AsString();
}

} // namespace orbela::ledger
