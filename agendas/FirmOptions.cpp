/*
 * Copies the firm record's options into one plain struct, so a caller holds a snapshot that a
 * later change of the record does not touch. The whole record is read once and each option is then
 * taken from it by field name.
 */
#include "agendas/FirmOptions.h"

#include "ledger/modules/TdmL.h"
#include "ledger/rules/RecordValues.h"
#include "ledger/rules/RulesBinding.h"

namespace orbela::agendas {

TFirmOptions ReadFirmOptions()
{
    TFirmOptions o;
    // Without the ledger module there is no record to ask, so the defaults go back.
    if (!ledger::dmL)
        return o;
    const ledger::TFirmValues firm = ledger::TRulesBinding::ReadFirm();
    o.Strediska = firm.Record.AsBoolean(QStringLiteral("Strediska"));
    o.Vykony = firm.Record.AsBoolean(QStringLiteral("Vykony"));
    o.Zakazky = firm.Record.AsBoolean(QStringLiteral("Zakazky"));
    o.PouzitCiziMeny = firm.Record.AsBoolean(QStringLiteral("PouzitCiziMeny"));
    o.PrepMenyPomerem = firm.Record.AsBoolean(QStringLiteral("PrepMenyPomerem"));
    o.Mena = firm.Record.AsString(QStringLiteral("Mena"));
    return o;
}

} // namespace orbela::agendas
