/*
 * Sums the kinds' turnovers and budget differences into TKindsTotals and formats them for the
 * status bar. ReadKindsTotals runs one query and adds up whole hundredths, so rounding errors of
 * doubles do not pile up over the rows. The text functions only convert a finished total back to a
 * decimal amount, so one reading can serve all four of them.
 */
#include "agendas/KindsTotals.h"

#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/Totals.h"
#include "lib/table/FTable.h"
#include "lib/utils/PartsFormat.h"
#include "platform/db/Session.h"

namespace orbela::agendas {

namespace {

double Amount(qint64 hundredths)
{
    return ledger::FromHundredths(hundredths);
}

} // namespace

TKindsTotals ReadKindsTotals(ledger::TdmL& module)
{
    TKindsTotals t;
    lib::TFTable& druhy = module.taDruhy();
    const QString from = ledger::StoredTableName(druhy);
    // Without a stored table name there is nothing to select from, and all totals stay 0.
    if (from.isEmpty())
        return t;
    db::TStmt st(module.Session(), QStringLiteral("SELECT SmerPlatby, Obrat, Rozpocet FROM %1").arg(from));
    while (st.Step()) {
        const QString smer = st.Column(0).toString();
        const qint64 obrat = ledger::ToHundredths(st.Column(1).toDouble());
        const qint64 rozpocet = ledger::ToHundredths(st.Column(2).toDouble()); // an empty budget reads 0
        // The two pointers choose the pair of sums once, so that both directions share the
        // arithmetic below.
        qint64* total = nullptr;
        qint64* rozdil = nullptr;
        if (smer == QLatin1String("P")) {
            total = &t.Prijmy;
            rozdil = &t.RozdilPrijmy;
        } else if (smer == QLatin1String("V")) {
            total = &t.Vydaje;
            rozdil = &t.RozdilVydaje;
        } else {
            continue;
        }
        *total += obrat;
        // A kind without a budget must stay out of the difference, or its whole turnover would
        // count as overspent. With a budget of 1000.00 and a turnover of 1200.50 it adds 100000 -
        // 120050 = -20050, so a negative difference means the budget was exceeded.
        if (rozpocet != 0)
            *rozdil += rozpocet - obrat;
    }
    return t;
}

QString KindsIncomeText(const TKindsTotals& t)
{
    return lib::FormatParts(QStringLiteral("Příjmy %9.2n"), Amount(t.Prijmy));
}

QString KindsExpenseText(const TKindsTotals& t)
{
    return lib::FormatParts(QStringLiteral("Výdaje %9.2n"), Amount(t.Vydaje));
}

QString KindsIncomeHint(const TKindsTotals& t, const QString& currency)
{
    return lib::FormatParts(
        QStringLiteral("Příjmy celkem za sledované období (rozdíl plánovaných a skutečných příjmů je %9.2n %s)"),
        Amount(t.RozdilPrijmy), currency);
}

QString KindsExpenseHint(const TKindsTotals& t, const QString& currency)
{
    return lib::FormatParts(
        QStringLiteral("Výdaje celkem za sledované období (rozdíl plánovaných a skutečných výdajů je %9.2n %s)"),
        Amount(t.RozdilVydaje), currency);
}

} // namespace orbela::agendas
