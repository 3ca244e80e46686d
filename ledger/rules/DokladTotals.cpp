#include "ledger/rules/DokladTotals.h"

#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"

namespace orbela::ledger {

namespace {

const QString kP = QStringLiteral("P");
const QString kV = QStringLiteral("V");

void SeriesSplit(const TRecordValues& row, const TFirmValues& firm, const TDokladFields& f, TDokladAmounts& a)
{
    const long double castka = row.AsFloat(f.Castka);
    const QString smer = row.AsString(f.SmerPlatby);
    const QString druhPS = firm.DruhPS();
    if (!druhPS.isEmpty() && row.AsString(f.Druh) == druhPS) {
        if (smer == kP)
            a.PS = castka;
        else if (smer == kV)
            a.PS = -castka;
        return;
    }
    if (smer == kP)
        a.Prijem = castka;
    else if (smer == kV)
        a.Vydej = castka;
}

// The signed amount for the paid document and its own-currency value.
void PaidSplit(const TdmL& m, const TRecordValues& row, const TFirmValues& firm, const TDokladFields& f,
               TDokladAmounts& a)
{
    const long double castka = row.AsFloat(f.Castka);
    long double zn = row.AsString(f.SmerPlatby) == kV ? -castka : castka;
    const QString rada = row.AsString(f.PaidRada), cislo = row.AsString(f.PaidCislo);
    if (!rada.isEmpty() || !cislo.isEmpty()) {
        const auto paid = ReadByKey(m.taPZ(), {QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")}, {rada, cislo});
        if (paid && paid->AsString(QStringLiteral("SmerPlatby")) == kV)
            zn = -zn;
    }
    a.Zn = zn;
    a.VlastniZn = firm.PouzitCiziMeny() ? zn * row.AsFloat(f.Kurz) / KurzMnOf(row, f.KurzMn) : zn;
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
    const QStringList rada{QStringLiteral("Rada")};
    const QStringList pzKey{QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")};
    const QStringList paidKey{f.PaidRada, f.PaidCislo};
    return {
        Cumulation(m.taDoklRady(), rada, {f.Rada}, QStringLiteral("Prijem"), true, series(&TDokladAmounts::Prijem)),
        Cumulation(m.taDoklRady(), rada, {f.Rada}, QStringLiteral("Vydej"), true, series(&TDokladAmounts::Vydej)),
        Cumulation(m.taDoklRady(), rada, {f.Rada}, QStringLiteral("PS"), true, series(&TDokladAmounts::PS)),
        Cumulation(m.taPZ(), pzKey, paidKey, QStringLiteral("Uhrazeno"), false, paid(&TDokladAmounts::Zn)),
        Cumulation(m.taPZ(), pzKey, paidKey, QStringLiteral("UhrazVlastni"), false, paid(&TDokladAmounts::VlastniZn)),
    };
}

} // namespace orbela::ledger
