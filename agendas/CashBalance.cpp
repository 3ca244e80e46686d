#include "agendas/CashBalance.h"

#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/Totals.h"
#include "lib/utils/PartsFormat.h"

namespace orbela::agendas {

namespace {

qint64 Balance(const ledger::TRecordValues& row)
{
    return ledger::ToHundredths(row.AsFloat(QStringLiteral("PS"))) + ledger::ToHundredths(row.AsFloat(QStringLiteral("Prijem")))
           - ledger::ToHundredths(row.AsFloat(QStringLiteral("Vydej")));
}

} // namespace

std::optional<qint64> SeriesBalance(db::TTable& series, const QString& agenda, int node, const QString& rada)
{
    if (node < 0)
        return std::nullopt;
    if (node == 0) {
        qint64 sum = 0;
        ledger::ForEachRow(series, {QStringLiteral("Agenda")}, {agenda},
                           [&](const ledger::TRecordValues& row) { sum += Balance(row); });
        return sum;
    }
    const auto row = ledger::ReadByKey(series, {QStringLiteral("Rada")}, {rada});
    return row ? Balance(*row) : 0;
}

QString CashBalanceText(qint64 hundredths)
{
    return lib::FormatParts(QStringLiteral("Zůstatek %9.2n"), ledger::FromHundredths(hundredths));
}

} // namespace orbela::agendas
