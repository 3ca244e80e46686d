#include "reports/statements/UcRozvrh.h"

#include "ledger/modules/TdmL.h"
#include "lib/table/FTable.h"
#include "lib/utils/NumberUtils.h"
#include "lib/utils/Rounding.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "reports/expr/StatementContext.h"

#include <algorithm>

namespace orbela::reports {

namespace {

// The order of the chart's key, which the ranges compare by.
bool AccountLess(const QString& a, const QString& b)
{
    return db::CompareCzech(a, b, false) < 0;
}

bool Synthetic(const QString& account)
{
    return account.size() == 3;
}

EExprError UnknownPrefix(const QString& symbol)
{
    return EExprError(QStringLiteral("Účet %1 nezačíná známým prefixem\rp - počáteční stav, pm - má dáti, pd - dal\r"
                                     "o - obrat, om - má dáti, od - dal\ru - zůstatek, um - má dáti, ud - dal.")
                          .arg(symbol));
}

} // namespace

void TUcRozvrh::Load(ledger::TdmL& module)
{
    const lib::TFTable& rozvrh = module.taRozvrh();
    db::TTable chart(rozvrh.Database()->Session());
    chart.SetDatabase(rozvrh.Database());
    chart.SetTableName(rozvrh.TableName());
    // The chart's calculated fields as its rules declare them, filled by the
    // rules' own handler.
    for (int i = 0; i < rozvrh.FieldCount(); ++i) {
        const db::TField& f = rozvrh.Fields(i);
        if (f.FieldKind() == db::TFieldKind::fkCalculated)
            chart.AddCalcField(f.FieldName(), f.DataType(), f.Size());
    }
    chart.OnCalcFields = [&module](db::TDataSet& ds) { module.taRozvrhCalcFields(ds); };
    chart.Open();
    db::TField& ucet = chart.FieldByName(QStringLiteral("Ucet"));
    db::TField& psmd = chart.FieldByName(QStringLiteral("PSMD"));
    db::TField& psd = chart.FieldByName(QStringLiteral("PSD"));
    db::TField& obratMD = chart.FieldByName(QStringLiteral("ObratMD"));
    db::TField& obratD = chart.FieldByName(QStringLiteral("ObratD"));
    db::TField& zustatekMD = chart.FieldByName(QStringLiteral("CaZustatekMD"));
    db::TField& zustatekD = chart.FieldByName(QStringLiteral("CaZustatekD"));
    db::TField& typ = chart.FieldByName(QStringLiteral("CaTyp"));
    db::TField& sign = chart.FieldByName(QStringLiteral("CaSign"));
    std::vector<TUcRozvrhRec> accounts;
    for (chart.First(); !chart.Eof(); chart.Next()) {
        TUcRozvrhRec r;
        r.Ucet = ucet.AsString();
        r.PSMD = psmd.AsFloat();
        r.PSD = psd.AsFloat();
        r.ObratMD = obratMD.AsFloat();
        r.ObratD = obratD.AsFloat();
        r.ZustatekMD = zustatekMD.AsFloat();
        r.ZustatekD = zustatekD.AsFloat();
        r.Typ = typ.AsString();
        r.Sign = int(sign.AsInteger());
        accounts.push_back(std::move(r));
    }
    chart.Close();
    SetAccounts(std::move(accounts));
}

void TUcRozvrh::SetAccounts(std::vector<TUcRozvrhRec> accounts)
{
    accounts_ = std::move(accounts);
    // Read in the key's order already; anything else is put in it.
    const auto less = [](const TUcRozvrhRec& a, const TUcRozvrhRec& b) { return AccountLess(a.Ucet, b.Ucet); };
    if (!std::is_sorted(accounts_.begin(), accounts_.end(), less))
        std::stable_sort(accounts_.begin(), accounts_.end(), less);
    byNumber_.clear();
    byInteger_.clear();
    byNumber_.reserve(qsizetype(accounts_.size()));
    for (size_t i = 0; i < accounts_.size(); ++i) {
        byNumber_.insert(accounts_[i].Ucet, int(i));
        int n = 0;
        if (lib::TryTextToInt(accounts_[i].Ucet, n) && !byInteger_.contains(n))
            byInteger_.insert(n, int(i));
    }
}

TUcRozvrh::TSymbol TUcRozvrh::Split(const QString& symbol)
{
    TSymbol s;
    if (symbol.isEmpty())
        return s;
    const QChar first = symbol.at(0);
    const QChar second = symbol.size() > 1 ? symbol.at(1) : QChar();
    struct TPrefix {
        char first, second;
        TKind kind;
    };
    static constexpr TPrefix kTwoLetters[] = {
        {'P', 'M', TKind::PM}, {'P', 'D', TKind::PD}, {'O', 'M', TKind::OM}, {'O', 'D', TKind::OD},
        {'U', 'M', TKind::UM}, {'U', 'D', TKind::UD}, {'U', 'A', TKind::UA}, {'U', 'P', TKind::UP},
    };
    for (const TPrefix& p : kTwoLetters)
        if (first == QLatin1Char(p.first) && second == QLatin1Char(p.second))
            return {p.kind, symbol.mid(2)};
    if (first == QLatin1Char('P'))
        return {TKind::P, symbol.mid(1)};
    if (first == QLatin1Char('O'))
        return {TKind::O, symbol.mid(1)};
    if (first == QLatin1Char('U'))
        return {TKind::U, symbol.mid(1)};
    return s;
}

long double TUcRozvrh::ValueOf(const TUcRozvrhRec& a, TKind kind)
{
    const long double balance = ((long double)a.ZustatekMD - a.ZustatekD) * a.Sign;
    switch (kind) {
    case TKind::PM: return a.PSMD;
    case TKind::PD: return a.PSD;
    case TKind::P: return ((long double)a.PSMD - a.PSD) * a.Sign;
    case TKind::OM: return a.ObratMD;
    case TKind::OD: return a.ObratD;
    case TKind::O: return ((long double)a.ObratMD - a.ObratD) * a.Sign;
    case TKind::UM: return a.ZustatekMD;
    case TKind::UD: return a.ZustatekD;
    case TKind::U: return balance;
    case TKind::UA: return a.Typ == QLatin1String("A") ? balance : 0;
    case TKind::UP: return a.Typ == QLatin1String("P") ? balance : 0;
    case TKind::None: break;
    }
    return 0;
}

double TUcRozvrh::InThousands(long double value, bool thousands)
{
    return double(thousands ? lib::RoundInt(value / 1000) : value);
}

size_t TUcRozvrh::LowerBound(const QString& number) const
{
    return size_t(std::partition_point(accounts_.begin(), accounts_.end(),
                                       [&](const TUcRozvrhRec& a) { return AccountLess(a.Ucet, number); })
                  - accounts_.begin());
}

size_t TUcRozvrh::UpperBound(const QString& number) const
{
    return size_t(std::partition_point(accounts_.begin(), accounts_.end(),
                                       [&](const TUcRozvrhRec& a) { return !AccountLess(number, a.Ucet); })
                  - accounts_.begin());
}

const TUcRozvrh::TUcRozvrhRec* TUcRozvrh::Find(const QString& number) const
{
    const auto it = byNumber_.constFind(number);
    return it == byNumber_.cend() ? nullptr : &accounts_[size_t(*it)];
}

const TUcRozvrh::TUcRozvrhRec* TUcRozvrh::FindByInteger(const QString& number) const
{
    int n = 0;
    if (!lib::TryTextToInt(number, n))
        return nullptr;
    const auto it = byInteger_.constFind(n);
    return it == byInteger_.cend() ? nullptr : &accounts_[size_t(*it)];
}

double TUcRozvrh::AccountValue(const QString& symbol, bool thousands) const
{
    const TSymbol s = Split(symbol);
    const TUcRozvrhRec* account = s.Kind == TKind::None ? nullptr : Find(s.Account);
    return account ? InThousands(ValueOf(*account, s.Kind), thousands) : 0;
}

double TUcRozvrh::RangeValue(const QString& symbol, const QString& upper, bool thousands) const
{
    const TSymbol s = Split(symbol);
    if (s.Kind == TKind::None)
        return 0;
    const bool synthetic = Synthetic(s.Account);
    long double sum = 0;
    const size_t end = UpperBound(upper);
    for (size_t i = LowerBound(s.Account); i < end; ++i)
        if (Synthetic(accounts_[i].Ucet) == synthetic)
            sum += ValueOf(accounts_[i], s.Kind);
    return InThousands(sum, thousands);
}

void TUcRozvrh::CheckAccount(const QString& symbol) const
{
    const TSymbol s = Split(symbol);
    if (s.Kind == TKind::None)
        throw UnknownPrefix(symbol);
    if (!Find(s.Account))
        throw EExprError(QStringLiteral("Nedefinovaný účet %1.").arg(s.Account));
}

void TUcRozvrh::CheckRange(const QString& symbol, const QString& upper, QStringList& warnings) const
{
    const TSymbol s = Split(symbol);
    if (s.Kind == TKind::None)
        throw UnknownPrefix(symbol);
    for (const QString& end : {s.Account, upper})
        if (!Find(end))
            warnings << QStringLiteral("nedefinovaný účet %1 v rozsahu %2..%3.").arg(end, symbol, upper);
    if (AccountLess(upper, s.Account))
        throw EExprError(QStringLiteral("Rozsah %1..%2 neobsahuje žádný účet.").arg(symbol, upper));
    if (Synthetic(s.Account) != Synthetic(upper))
        throw EExprError(
            QStringLiteral("Oba účty rozsahu %1..%2 musí být buď analytické nebo syntetické.").arg(s.Account, upper));
}

QString TUcRozvrh::AccountType(const QString& number) const
{
    const TUcRozvrhRec* account = FindByInteger(number);
    return account ? account->Typ : QString();
}

double TUcRozvrh::Balance(const QString& number) const
{
    const TUcRozvrhRec* account = FindByInteger(number);
    return account ? double(ValueOf(*account, TKind::U)) : 0;
}

} // namespace orbela::reports
