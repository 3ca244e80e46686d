#pragma once
// TUcRozvrh: the firm's chart of accounts as the statement formulas read it.
//
// An account symbol is a value-kind prefix and the account number:
//   PM, PD, P   opening balance debit, credit, and (debit - credit) x sign
//   OM, OD, O   turnover debit, credit, and (debit - credit) x sign
//   UM, UD, U   balance debit, credit, and (debit - credit) x sign
//   UA, UP      the balance of an asset ("A") or liability ("P") account, else 0
// The two-letter prefixes are tried first (PM311, then P311). An account of 3
// characters is a synthetic account, any other length an analytic one; a
// range sums only the accounts of its left end's level.
//
// The chart is read whole, in the order of its key (the text order every
// range compares by), by a statement of its own: the chart window's table,
// its filter and its position are never touched, so a filter a user has set
// there cannot change a statement. The balances, the type letter and the sign
// are those the chart's calculated fields show, computed by the chart's own
// rule (ledger::UcetZustatek) as each account is read.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace orbela::ledger {
class TdmL;
}

namespace orbela::reports {

class TUcRozvrh {
public:
    struct TUcRozvrhRec {
        QString Ucet;
        double PSMD = 0, PSD = 0, ObratMD = 0, ObratD = 0;
        double ZustatekMD = 0, ZustatekD = 0; // balance debit and credit
        QString Typ;                          // "A" asset, "P" liability, others
        int Sign = 1;
    };

    TUcRozvrh();
    ~TUcRozvrh();
    TUcRozvrh(const TUcRozvrh&) = delete;
    TUcRozvrh& operator=(const TUcRozvrh&) = delete;

    // Reads every account of the module's chart.
    void Load(ledger::TdmL& module);

    // The value of an account symbol; 0 for an unknown prefix or account. In
    // thousands: divided by 1000 and rounded half away from zero.
    double AccountValue(const QString& symbol, bool thousands) const;
    // The sum of the accounts from the symbol's account up to the upper account
    // that are of the left end's level.
    double RangeValue(const QString& symbol, const QString& upper, bool thousands) const;
    // Raise EExprError with the user's message when the symbol or the range is
    // not acceptable; the range appends a warning per end not in the chart.
    void CheckAccount(const QString& symbol) const;
    void CheckRange(const QString& symbol, const QString& upper, QStringList& warnings) const;
    // The first account whose number, read as an integer, equals the given one:
    // its type letter (empty when none) and its balance (0 when none), in
    // thousands when asked.
    QString AccountType(const QString& number) const;
    double Balance(const QString& number, bool thousands) const;

private:
    enum class TKind { None, PM, PD, P, OM, OD, O, UM, UD, U, UA, UP };
    struct TSymbol {
        TKind Kind = TKind::None;
        QString Account;
    };
    static TSymbol Split(const QString& symbol);
    static long double ValueOf(const TUcRozvrhRec& account, TKind kind);
    static double InThousands(long double value, bool thousands);
    // The index of the first account not below / above the number.
    size_t LowerBound(const QString& number) const;
    size_t UpperBound(const QString& number) const;
    const TUcRozvrhRec* Find(const QString& number) const;
    const TUcRozvrhRec* FindByInteger(const QString& number) const;

    std::vector<TUcRozvrhRec> accounts_; // in text order of the numbers
    // The first account of each integer number, built when first asked.
    mutable QHash<int, int> byInteger_;
    mutable bool integersIndexed_ = false;
};

} // namespace orbela::reports
