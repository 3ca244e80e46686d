/*
 * Splits the amount of one document row in two independent ways: by direction and kind for its
 * series, and by its own and the paid document's direction for what is paid. Both splits fill
 * parts of a TDokladAmounts that starts at zero, and an empty row leaves it so. The two
 * DokladAmounts functions run both splits for a caller that holds a row, while DokladCumulations
 * wraps the same splits in closures, one amount per total. The code computes and reads but writes
 * to no table.
 */
#include "ledger/rules/DokladTotals.h"

#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"

namespace orbela::ledger {

namespace {

const QString kP = QStringLiteral("P");
const QString kV = QStringLiteral("V");

// Sets at most one of the three series parts and leaves the others as the caller made them, so the
// caller passes fresh zeros. A direction other than "P" or "V" sets none.
void SeriesSplit(const TRecordValues& row, const TFirmValues& firm, const TDokladFields& f, TDokladAmounts& a)
{
    const long double castka = row.AsFloat(f.Castka);
    const QString smer = row.AsString(f.SmerPlatby);
    const QString druhPS = firm.DruhPS();
    // Without the test for an empty DruhPS, a firm with no opening-balance kind would have its
    // documents without a kind counted as opening balances.
    if (!druhPS.isEmpty() && row.AsString(f.Druh) == druhPS) {
        if (smer == kP)
            a.PS = castka;
        else if (smer == kV)
            a.PS = -castka;
        // Leaving here keeps an opening balance out of the receipts and expenses: an expense of
        // 500 gives PS -500 and Vydej 0.
        return;
    }
    if (smer == kP)
        a.Prijem = castka;
    else if (smer == kV)
        a.Vydej = castka;
}

// The signed amount for a paid document of the direction and its
// own-currency value.
void PaidSplit(const TRecordValues& row, const TFirmValues& firm, const TDokladFields& f, const QString& paidSmer,
               TDokladAmounts& a)
{
    const long double castka = row.AsFloat(f.Castka);
    // Here a direction other than "V" counts as a receipt, whereas the series split ignores an
    // unknown one.
    long double zn = row.AsString(f.SmerPlatby) == kV ? -castka : castka;
    // An expense of 100 paying a payable goes from -100 to 100; a receipt of 100 on the same
    // payable ends as -100 and lowers what is paid.
    if (paidSmer == kV)
        zn = -zn;
    a.Zn = zn;
    // With Zn 100, a rate of 25 for quantity 1 gives 2500, and for quantity 100 gives 25.
    a.VlastniZn = firm.PouzitCiziMeny() ? zn * row.AsFloat(f.Kurz) / KurzMnOf(row, f.KurzMn) : zn;
}

// The same with the paid document's direction as stored now.
void PaidSplit(const TdmL& m, const TRecordValues& row, const TFirmValues& firm, const TDokladFields& f,
               TDokladAmounts& a)
{
    QString paidSmer;
    const QString rada = row.AsString(f.PaidRada), cislo = row.AsString(f.PaidCislo);
    // One filled part of the designation is enough for a read. With no designation or no row
    // found, the direction stays empty and the sign is not turned, as for a receivable.
    if (!rada.isEmpty() || !cislo.isEmpty()) {
        const auto paid = ReadByKey(m.taPZ(), {QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")}, {rada, cislo});
        if (paid)
            paidSmer = paid->AsString(QStringLiteral("SmerPlatby"));
    }
    PaidSplit(row, firm, f, paidSmer, a);
}

TCumulation Cumulation(lib::TFTable& master, const QStringList& masterKey, const QStringList& detailKey,
                       const QString& field, bool required,
                       std::function<long double(const TRecordValues&, const TFirmValues&)> contribution)
{
    TCumulation c;
    c.Master = &master;
    c.MasterKey = masterKey;
    c.DetailKey = detailKey;
    c.MasterField = field;
    c.Required = required;
    c.Contribution = std::move(contribution);
    return c;
}

} // namespace

long double KurzMnOf(const TRecordValues& row, const QString& kurzMnField)
{
    // PaidSplit divides by this result, so a stored 0 must not reach it.
    const qint64 mn = row.AsInteger(kurzMnField);
    return mn == 0 ? 1.0L : static_cast<long double>(mn);
}

TDokladAmounts DokladAmounts(const TdmL& module, const TRecordValues& row, const TFirmValues& firm,
                             const TDokladFields& fields)
{
    TDokladAmounts a;
    if (row.IsEmpty())
        return a;
    SeriesSplit(row, firm, fields, a);
    PaidSplit(module, row, firm, fields, a);
    return a;
}

// Makes no table read; an empty paidSmer gives the same sign as a receivable.
TDokladAmounts DokladAmounts(const TRecordValues& row, const TFirmValues& firm, const QString& paidSmer,
                             const TDokladFields& fields)
{
    TDokladAmounts a;
    if (row.IsEmpty())
        return a;
    SeriesSplit(row, firm, fields, a);
    PaidSplit(row, firm, fields, paidSmer, a);
    return a;
}

// The closures copy the field names, because they outlive this call, but hold the module by
// reference, so the module must outlive the returned list.
std::vector<TCumulation> DokladCumulations(TdmL& m, const TDokladFields& f)
{
    // Each total computes only its own part: the series' parts need no read
    // of the paid document.
    auto series = [f](long double TDokladAmounts::*part) {
        return [f, part](const TRecordValues& row, const TFirmValues& firm) {
            TDokladAmounts a;
            if (!row.IsEmpty())
                SeriesSplit(row, firm, f, a);
            return a.*part;
        };
    };
    auto paid = [&m, f](long double TDokladAmounts::*part) {
        return [&m, f, part](const TRecordValues& row, const TFirmValues& firm) {
            TDokladAmounts a;
            if (!row.IsEmpty())
                PaidSplit(m, row, firm, f, a);
            return a.*part;
        };
    };
    // A paid document being saved (new, renamed or turned the other way) sums
    // its payments with its own direction as it is saved.
    auto paidTo = [f](long double TDokladAmounts::*part) {
        // A read by key would find the direction before the save, or no row for a new designation,
        // so the sign comes from the master row handed in.
        return [f, part](const TRecordValues& row, const TRecordValues& master, const TFirmValues& firm) {
            TDokladAmounts a;
            if (!row.IsEmpty())
                PaidSplit(row, firm, f, master.AsString(QStringLiteral("SmerPlatby")), a);
            return a.*part;
        };
    };
    const QStringList rada{QStringLiteral("Rada")};
    const QStringList pzKey{QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")};
    // Listed in the order of pzKey, series first and then number, so that the parts of the two
    // keys correspond.
    const QStringList paidKey{f.PaidRada, f.PaidCislo};
    std::vector<TCumulation> list{
        Cumulation(m.taDoklRady(), rada, {f.Rada}, QStringLiteral("Prijem"), true, series(&TDokladAmounts::Prijem)),
        Cumulation(m.taDoklRady(), rada, {f.Rada}, QStringLiteral("Vydej"), true, series(&TDokladAmounts::Vydej)),
        Cumulation(m.taDoklRady(), rada, {f.Rada}, QStringLiteral("PS"), true, series(&TDokladAmounts::PS)),
        Cumulation(m.taPZ(), pzKey, paidKey, QStringLiteral("Uhrazeno"), false, paid(&TDokladAmounts::Zn)),
        Cumulation(m.taPZ(), pzKey, paidKey, QStringLiteral("UhrazVlastni"), false, paid(&TDokladAmounts::VlastniZn)),
    };
    // The indexes 3 and 4 rely on the order of the list above; an entry put before "Uhrazeno"
    // would attach these functions to the wrong totals.
    list[3].ContributionTo = paidTo(&TDokladAmounts::Zn);
    list[4].ContributionTo = paidTo(&TDokladAmounts::VlastniZn);
    // Both totals depend on this field of the paid document: turned from "P" to "V", a payment
    // that counted as 100 counts as -100.
    for (TCumulation* c : {&list[3], &list[4]})
        c->MasterFields = {QStringLiteral("SmerPlatby")};
    return list;
}

} // namespace orbela::ledger
