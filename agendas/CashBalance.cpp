/*
 * Adds up cash balances by currency and words them for display. SeriesBalance reads the series
 * rows and returns a list of balances, which the list form of CashBalanceText turns into text.
 * Amounts stay whole hundredths until they are formatted.
 */
#include "agendas/CashBalance.h"

#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/Totals.h"
#include "lib/utils/PartsFormat.h"

#include <QStringList>

#include <algorithm>

namespace orbela::agendas {

namespace {

qint64 Balance(const ledger::TRecordValues& row)
{
    // Each amount is rounded before the sum, so binary fractions do not add up: 100.10 + 50.25 -
    // 30.05 is 10010 + 5025 - 3005 = 12030.
    return ledger::ToHundredths(row.AsFloat(QStringLiteral("PS"))) + ledger::ToHundredths(row.AsFloat(QStringLiteral("Prijem")))
           - ledger::ToHundredths(row.AsFloat(QStringLiteral("Vydej")));
}

QString CurrencyOf(const ledger::TRecordValues& row, const QString& ownCurrency)
{
    const QString mena = row.AsString(QStringLiteral("Mena")).trimmed();
    return mena.isEmpty() ? ownCurrency : mena;
}

} // namespace

std::optional<TCurrencyBalances> SeriesBalance(db::TTable& series, const QString& agenda, int node, const QString& rada,
                                               const QString& ownCurrency)
{
    if (node < 0)
        return std::nullopt;
    if (node == 0) {
        TCurrencyBalances sums;
        ledger::ForEachRow(series, {QStringLiteral("Agenda")}, {agenda}, [&](const ledger::TRecordValues& row) {
            const QString currency = CurrencyOf(row, ownCurrency);
            // A linear search keeps the currencies in the order they first appear.
            auto it = std::find_if(sums.begin(), sums.end(),
                                   [&](const TCurrencyBalance& b) { return b.Currency == currency; });
            if (it == sums.end())
                sums.push_back({currency, Balance(row)});
            else
                it->Hundredths += Balance(row);
        });
        // An agenda without series still gives one zero balance, so the list is never empty.
        if (sums.empty())
            sums.push_back({ownCurrency, 0});
        return sums;
    }
    const auto row = ledger::ReadByKey(series, {QStringLiteral("Rada")}, {rada});
    // A missing series is a zero balance, unlike nullopt, which means no node.
    return TCurrencyBalances{row ? TCurrencyBalance{CurrencyOf(*row, ownCurrency), Balance(*row)}
                                 : TCurrencyBalance{ownCurrency, 0}};
}

QString CashBalanceText(qint64 hundredths)
{
    return lib::FormatParts(QStringLiteral("Zůstatek %9.2n"), ledger::FromHundredths(hundredths));
}

QString CashBalanceText(const TCurrencyBalances& balances)
{
    // A single balance is shown without its currency, even a foreign one.
    if (balances.size() == 1)
        return CashBalanceText(balances.front().Hundredths);
    QStringList parts;
    for (const TCurrencyBalance& b : balances)
        parts << lib::FormatParts(QStringLiteral("%.2n %s"), ledger::FromHundredths(b.Hundredths), b.Currency);
    return QStringLiteral("Zůstatek ") + parts.join(QStringLiteral("; "));
}

} // namespace orbela::agendas
