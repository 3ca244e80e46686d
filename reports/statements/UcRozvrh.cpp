/*
 * Keeps a sorted copy of the chart of accounts in memory and answers the formulas' account symbols
 * from it. Load fills the list; until it has run, no account is found. A symbol is split into
 * prefix and number, the number is found by binary search, and the prefix picks the amount. The
 * type and balance functions go by integer number instead, through an index built on first use.
 * The value functions turn what they cannot find into 0, while the check functions throw or warn
 * about it.
 */
#include "reports/statements/UcRozvrh.h"

#include "ledger/modules/TdmL.h"
#include "ledger/rules/RozvrhRules.h"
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

// Only the characters 0 to 9 count, and an empty text passes, so an empty number compares by
// characters and sorts first.
bool Digits(const QString& text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The order of the chart's key, which the ranges compare by. Numbers of
// digits alone compare there as they do character by character.
bool AccountLess(const QString& a, const QString& b)
{
    // By characters "311" < "311100" < "32": a number sorts directly before its own extensions,
    // whatever their length.
    if (Digits(a) && Digits(b))
        return a < b;
    // This must agree with the collation that ORDER BY uses in Load; otherwise the binary searches
    // would run over a list that is unsorted for them.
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

TUcRozvrh::TUcRozvrh() = default;

TUcRozvrh::~TUcRozvrh() = default;

void TUcRozvrh::Load(ledger::TdmL& module)
{
    // A cursor of its own names the chart's file and table (and closes as it goes).
    const lib::TFTable& rozvrh = module.taRozvrh();
    db::TTable chart(rozvrh.Database()->Session());
    chart.SetDatabase(rozvrh.Database());
    chart.SetTableName(rozvrh.TableName());
    chart.Open();
    db::TSession& session = chart.Database()->Session();
    // Filled aside and moved in at the end, so an exception while reading leaves the list loaded
    // earlier as it was.
    std::vector<TUcRozvrhRec> accounts;
    {
        // Room for every account at once: no copying while the list grows.
        db::TStmt count(session, QStringLiteral("SELECT count(*) FROM %1").arg(chart.QualifiedName()));
        accounts.reserve(count.Step() ? size_t(count.Int64(0)) : 0);
    }
    // In the order of the key ("Ucet" in the collation of its column, then
    // the bookmark), the order the ranges compare by.
    db::TStmt st(session, QStringLiteral("SELECT Ucet, PSMD, PSD, ObratMD, ObratD, TypUctu FROM %1 ORDER BY Ucet, \"_rid\"")
                              .arg(chart.QualifiedName()));
    while (st.Step()) {
        TUcRozvrhRec r;
        r.Ucet = st.Text(0);
        r.PSMD = st.Double(1);
        r.PSD = st.Double(2);
        r.ObratMD = st.Double(3);
        r.ObratD = st.Double(4);
        const ledger::TUcetZustatek z = ledger::UcetZustatek(st.Text(5), r.PSMD, r.PSD, r.ObratMD, r.ObratD);
        r.ZustatekMD = double(z.ZustatekMD);
        r.ZustatekD = double(z.ZustatekD);
        r.Typ = z.Typ;
        r.Sign = z.Sign;
        accounts.push_back(std::move(r));
    }
    accounts_ = std::move(accounts);
    // The index holds positions in the replaced list, so it must go whenever accounts_ changes.
    byInteger_.clear();
    integersIndexed_ = false;
}

// Only upper-case prefixes match, and the account part is not checked: "PM311" gives PM and "311",
// "P" gives P and an empty account, "X311" gives None.
TUcRozvrh::TSymbol TUcRozvrh::Split(const QString& symbol)
{
    TSymbol s;
    if (symbol.isEmpty())
        return s;
    const QChar first = symbol.at(0);
    // A one-character symbol gets a null second character, which matches no two-letter prefix.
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

// Works in long double so that RangeValue can add up unrounded amounts. With an opening debit of
// 200, a credit of 500 and a Sign of -1, P gives (200 - 500) x -1 = 300, while PM and PD stay 200
// and 500 without the sign.
long double TUcRozvrh::ValueOf(const TUcRozvrhRec& a, TKind kind)
{
    switch (kind) {
    case TKind::PM: return a.PSMD;
    case TKind::PD: return a.PSD;
    case TKind::OM: return a.ObratMD;
    case TKind::OD: return a.ObratD;
    case TKind::None: return 0;
    default: break;
    }
    const long double balance = ((long double)a.ZustatekMD - a.ZustatekD) * a.Sign;
    switch (kind) {
    case TKind::P: return ((long double)a.PSMD - a.PSD) * a.Sign;
    case TKind::O: return ((long double)a.ObratMD - a.ObratD) * a.Sign;
    case TKind::UM: return a.ZustatekMD;
    case TKind::UD: return a.ZustatekD;
    case TKind::U: return balance;
    // An account of another type gives 0 under both UA and UP; only U, UM and UD show its balance.
    case TKind::UA: return a.Typ == QLatin1String("A") ? balance : 0;
    case TKind::UP: return a.Typ == QLatin1String("P") ? balance : 0;
    default: return 0;
    }
}

// 1499 becomes 1 and 2500 becomes 3. Without the flag the value is only narrowed to double, not
// rounded to a whole number.
double TUcRozvrh::InThousands(long double value, bool thousands)
{
    return double(thousands ? lib::RoundInt(value / 1000) : value);
}

size_t TUcRozvrh::LowerBound(const QString& number) const
{
    // Needs accounts_ sorted by AccountLess. With 311, 311100 and 321 loaded, "311" gives 0 and
    // the absent "312" gives 2.
    return size_t(std::partition_point(accounts_.begin(), accounts_.end(),
                                       [&](const TUcRozvrhRec& a) { return AccountLess(a.Ucet, number); })
                  - accounts_.begin());
}

// One past the last account equal to the number, so it serves as the open end of a loop. In the
// same list "311" gives 1, and "312" gives 2, equal to its lower bound: an empty span.
size_t TUcRozvrh::UpperBound(const QString& number) const
{
    return size_t(std::partition_point(accounts_.begin(), accounts_.end(),
                                       [&](const TUcRozvrhRec& a) { return !AccountLess(number, a.Ucet); })
                  - accounts_.begin());
}

const TUcRozvrh::TUcRozvrhRec* TUcRozvrh::Find(const QString& number) const
{
    const size_t i = LowerBound(number);
    // The bound only says where the number would stand, so the text must still match exactly. The
    // pointer holds until the next Load.
    return i < accounts_.size() && accounts_[i].Ucet == number ? &accounts_[i] : nullptr;
}

const TUcRozvrh::TUcRozvrhRec* TUcRozvrh::FindByInteger(const QString& number) const
{
    int n = 0;
    if (!lib::TryTextToInt(number, n))
        return nullptr;
    if (!integersIndexed_) {
        // Asked only by the account functions: indexed on their first call.
        for (size_t i = 0; i < accounts_.size(); ++i) {
            int k = 0;
            if (lib::TryTextToInt(accounts_[i].Ucet, k) && !byInteger_.contains(k))
                byInteger_.insert(k, int(i));
        }
        // A flag is needed because a chart without integer numbers leaves the hash empty, and it
        // would be scanned again on every call.
        integersIndexed_ = true;
    }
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
    // Keeps an account and its extensions from being added together: 311..321 takes 311 and 321
    // but skips 311100.
    const bool synthetic = Synthetic(s.Account);
    long double sum = 0;
    const size_t end = UpperBound(upper);
    // The ends need not exist in the chart. When the upper end sorts before the left one, the loop
    // does not run and the sum is 0.
    for (size_t i = LowerBound(s.Account); i < end; ++i)
        if (Synthetic(accounts_[i].Ucet) == synthetic)
            sum += ValueOf(accounts_[i], s.Kind);
    // Rounded once, after the sum: 1400 + 1400 gives 3, where rounding each account first would
    // give 2.
    return InThousands(sum, thousands);
}

void TUcRozvrh::CheckAccount(const QString& symbol) const
{
    const TSymbol s = Split(symbol);
    // Tested first, because an unknown prefix leaves the account part empty and the message below
    // would have no number to name.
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
    // A missing end is only a warning, since the bounds in RangeValue also work for numbers that
    // are not in the chart.
    for (const QString& end : {s.Account, upper})
        if (!Find(end))
            warnings << QStringLiteral("nedefinovaný účet %1 v rozsahu %2..%3.").arg(end, symbol, upper);
    // Only the order of the ends is tested; equal ends pass as a range of one number.
    if (AccountLess(upper, s.Account))
        throw EExprError(QStringLiteral("Rozsah %1..%2 neobsahuje žádný účet.").arg(symbol, upper));
    // RangeValue goes by the left end's level alone, so 311..321100 would leave out its own upper
    // account.
    if (Synthetic(s.Account) != Synthetic(upper))
        throw EExprError(
            QStringLiteral("Oba účty rozsahu %1..%2 musí být buď analytické nebo syntetické.").arg(s.Account, upper));
}

QString TUcRozvrh::AccountType(const QString& number) const
{
    const TUcRozvrhRec* account = FindByInteger(number);
    return account ? account->Typ : QString();
}

double TUcRozvrh::Balance(const QString& number, bool thousands) const
{
    const TUcRozvrhRec* account = FindByInteger(number);
    return account ? InThousands(ValueOf(*account, TKind::U), thousands) : 0;
}

} // namespace orbela::reports
