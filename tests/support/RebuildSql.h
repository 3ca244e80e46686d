#pragma once
// The running totals of a firm's books computed by hand-written SQL, apart
// from the program's code: the series' receipts, expenses and opening
// balances, the paid amounts of the receivables and payables, and the bank
// statements' sums. Each contribution is rounded to hundredths as the program
// rounds it (half away from zero) and summed as whole hundredths, a
// statement's credit and debit too.
//
// The property test compares the program's rebuild with it, so that an error
// both program paths share is caught too; the rebuild benchmark uses it as its
// floor. `%1` stands for the quoted schema of the firm's shared file; the
// firm's opening-balance kind and its use of foreign currencies are bound as
// ?1 and ?2.

#include <QString>

namespace orbela::test::rebuildsql {

// Whole hundredths of an amount.
#define ORBELA_H(x) "CAST(round(round(" x ", 2) * 100) AS INTEGER)"
// A journal row in the tracked period (?2 to ?3, either empty when not set).
#define ORBELA_IN_PERIOD "(?2 = '' OR coalesce(d.Datum, '') >= ?2) AND (?3 = '' OR coalesce(d.Datum, '') <= ?3)"

// The statements' sums from their items: DoklRada, DoklCislo, the count, the
// credit and debit in hundredths, the opening-balance mark.
inline QString StatementSums()
{
    return QStringLiteral(
        "SELECT b.DoklRada AS DoklRada, b.DoklCislo AS DoklCislo, count(i._rid) AS Pocet,"
        " coalesce(sum(CASE i.SmerPlatby WHEN 'P' THEN " ORBELA_H("i.Castka") " END), 0) AS Kredit,"
        " coalesce(sum(CASE i.SmerPlatby WHEN 'V' THEN " ORBELA_H("i.Castka") " END), 0) AS Debet,"
        " coalesce(max(?1 <> '' AND i.Druh = ?1), 0) AS ZaznamPS"
        " FROM %1.LBanka b LEFT JOIN %1.LBankap i ON i.DoklRada = b.DoklRada AND i.DoklCislo = b.DoklCislo"
        " GROUP BY b.DoklRada, b.DoklCislo");
}

// The series' sums: Rada, PS, Prijem, Vydej in hundredths, from the cash
// documents and the statements (with the sums their items give).
inline QString SeriesSums()
{
    return QStringLiteral(
        "WITH s AS (" ) + StatementSums() + QStringLiteral("),"
        " c AS ("
        "  SELECT DoklRada AS Rada,"
        "   CASE WHEN ?1 <> '' AND Druh = ?1 THEN"
        "    CASE SmerPlatby WHEN 'P' THEN " ORBELA_H("Castka") " WHEN 'V' THEN " ORBELA_H("-Castka") " ELSE 0 END"
        "   ELSE 0 END AS PS,"
        "   CASE WHEN NOT (?1 <> '' AND Druh = ?1) AND SmerPlatby = 'P' THEN " ORBELA_H("Castka") " ELSE 0 END AS Prijem,"
        "   CASE WHEN NOT (?1 <> '' AND Druh = ?1) AND SmerPlatby = 'V' THEN " ORBELA_H("Castka") " ELSE 0 END AS Vydej"
        "  FROM %1.LPokl"
        "  UNION ALL"
        "  SELECT DoklRada, CASE WHEN ZaznamPS THEN Kredit - Debet ELSE 0 END,"
        "   CASE WHEN ZaznamPS THEN 0 ELSE Kredit END, CASE WHEN ZaznamPS THEN 0 ELSE Debet END FROM s)"
        " SELECT d.Rada, coalesce(sum(c.PS), 0), coalesce(sum(c.Prijem), 0), coalesce(sum(c.Vydej), 0)"
        " FROM %1.Ldoklady d LEFT JOIN c ON c.Rada = d.Rada GROUP BY d.Rada");
}

// The paid amounts: DoklSRada, DoklSCislo, Uhrazeno, UhrazVlastni in
// hundredths, from the cash documents (at their own rate) and the bank items
// (at their statement's rate).
inline QString PaidSums()
{
    // The signed amount: an expense negative, turned once more for a payable.
    const char* zn = "(CASE d.SmerPlatby WHEN 'V' THEN -coalesce(d.Castka, 0) ELSE coalesce(d.Castka, 0) END"
                     " * CASE p.SmerPlatby WHEN 'V' THEN -1 ELSE 1 END)";
    // The own-currency amount as the rules compute it: amount x rate / quantity.
    const QString own = QStringLiteral("%1 * coalesce(%2.Kurz, 0) / CASE coalesce(%2.KurzMn, 0) WHEN 0 THEN 1"
                                       " ELSE %2.KurzMn END");
    const QString h = QStringLiteral("CAST(round(round(%1, 2) * 100) AS INTEGER)");
    const QString one = QStringLiteral(
        "SELECT p.DoklSRada AS R, p.DoklSCislo AS C, %1 AS U, %2 AS V FROM %3 d JOIN %4.Lpz p"
        " ON p.DoklSRada = d.DoklSRada AND p.DoklSCislo = d.DoklSCislo %5 WHERE d.DoklSRada <> '' OR d.DoklSCislo <> ''");
    const QString cash = one.arg(h.arg(QLatin1String(zn)),
                                 QStringLiteral("CASE WHEN ?2 THEN %1 ELSE %2 END")
                                     .arg(h.arg(own.arg(QLatin1String(zn), QStringLiteral("d"))), h.arg(QLatin1String(zn))),
                                 QStringLiteral("%1.LPokl"), QStringLiteral("%1"), QString());
    // Without its statement an item has no rate: its own-currency amount is 0
    // when the firm uses foreign currencies.
    const QString bank = one.arg(h.arg(QLatin1String(zn)),
                                 QStringLiteral("CASE WHEN NOT ?2 THEN %1 WHEN r._rid IS NULL THEN 0 ELSE %2 END")
                                     .arg(h.arg(QLatin1String(zn)), h.arg(own.arg(QLatin1String(zn), QStringLiteral("r")))),
                                 QStringLiteral("%1.LBankap"), QStringLiteral("%1"),
                                 QStringLiteral("LEFT JOIN %1.LBanka r ON r.DoklRada = d.DoklRada AND r.DoklCislo = d.DoklCislo"));
    return QStringLiteral("WITH x AS (%1 UNION ALL %2)"
                          " SELECT p.DoklSRada, p.DoklSCislo, coalesce(sum(x.U), 0), coalesce(sum(x.V), 0)"
                          " FROM %3.Lpz p LEFT JOIN x ON x.R = p.DoklSRada AND x.C = p.DoklSCislo"
                          " GROUP BY p.DoklSRada, p.DoklSCislo")
        .arg(cash, bank, QStringLiteral("%1"));
}

// The journal's column totals: Sloupec, Obrat and PS in hundredths, from the
// journal rows (`%2` the journal's schema; the opening-balance kind and the
// tracked period's bounds, empty when not set, bound as ?1, ?2 and ?3).
inline QString ColumnSums()
{
    return QStringLiteral(
        "SELECT s.Sloupec,"
        " coalesce(sum(CASE WHEN NOT (?1 <> '' AND d.Druh = ?1) AND " ORBELA_IN_PERIOD " THEN " ORBELA_H("d.Celkem")
        " ELSE 0 END), 0),"
        " coalesce(sum(CASE WHEN ?1 <> '' AND d.Druh = ?1 THEN CASE d.SmerPlatby WHEN 'P' THEN " ORBELA_H("d.Celkem")
        " WHEN 'V' THEN " ORBELA_H("-d.Celkem") " ELSE 0 END ELSE 0 END), 0)"
        " FROM %1.LSloupce s LEFT JOIN %2.Cdenik d ON d.Sloupec = s.Sloupec GROUP BY s.Sloupec");
}

// The kinds' totals: Druh and Obrat in hundredths, parameters as above.
inline QString KindSums()
{
    return QStringLiteral(
        "SELECT k.Druh, coalesce(sum(CASE WHEN " ORBELA_IN_PERIOD " THEN " ORBELA_H("d.Celkem") " ELSE 0 END), 0)"
        " FROM %1.Ldruhy k LEFT JOIN %2.Cdenik d ON d.Druh = k.Druh GROUP BY k.Druh");
}

#undef ORBELA_IN_PERIOD
#undef ORBELA_H

} // namespace orbela::test::rebuildsql
