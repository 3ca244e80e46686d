#pragma once
// The statement being computed and its chart of accounts, as the formulas
// see them.
//
// While a statement is computed its engine installs an IStatementContext with
// a TStatementScope; the formulas' identifiers, qualified names and ranges are
// resolved through it. Outside a computation nothing is installed and every
// identifier evaluates to the empty value.
//
// Symbols:
// - an account symbol starts with O, P or U (a value-kind prefix and the
//   account number: PM311, O311, UA311);
// - a row symbol starts with R (R12, RA12);
// - a row reference is R12, R12.LAST, V01.R12 or V01.R12.LAST (the statement
//   id, the row symbol, and LAST for the previous period's value).

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace orbela::reports {

class TEvalNode;

// A formula that refers to something the statement or the chart does not
// have; the message is shown to the user as it stands.
class EExprError : public std::runtime_error {
public:
    explicit EExprError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

struct TRowReference {
    QString StatementId; // empty: the statement being computed
    QString Row;         // the row symbol as written ("R12", "RA5")
    bool Previous = false;
    // The reference as the messages name it: the parts joined by ".".
    QString Text;
};

// The symbol tests of the formulas.
bool IsAccountSymbol(const QString& name);
bool IsRowSymbol(const QString& name);
// Recognises a row reference in an identifier or a "." node. Text is filled
// also when the answer is false (the joined parts, for the message).
bool SplitRowReference(const TEvalNode& node, TRowReference& reference);

class IStatementContext {
public:
    virtual ~IStatementContext() = default;

    virtual bool IsAccountSymbol(const QString& name) const { return reports::IsAccountSymbol(name); }
    virtual bool IsRowSymbol(const QString& name) const { return reports::IsRowSymbol(name); }
    virtual bool SplitRowReference(const TEvalNode& node, TRowReference& reference) const
    {
        return reports::SplitRowReference(node, reference);
    }

    // --- the chart of accounts -------------------------------------------------------------
    // The value of an account symbol, in thousands when asked.
    virtual double AccountValue(const QString& symbol, bool thousands) = 0;
    // The sum of the accounts from the symbol's account up to the upper account.
    virtual double AccountRangeValue(const QString& symbol, const QString& upper, bool thousands) = 0;
    // Raise EExprError when the symbol or the range is not acceptable; the
    // range appends its warnings (one per line).
    virtual void CheckAccount(const QString& symbol) = 0;
    virtual void CheckRange(const QString& symbol, const QString& upper, QStringList& warnings) = 0;
    // The type letter and the balance of the account whose number, read as an
    // integer, equals the given one; empty and 0 when there is none. The
    // balance in thousands when asked, as an account symbol's value.
    virtual QString AccountType(const QString& number) = 0;
    virtual double Balance(const QString& number, bool thousands) = 0;

    // --- the rows --------------------------------------------------------------------------
    virtual double RowValue(const QString& statementId, const QString& row, bool previous) = 0;
    virtual double RowRangeValue(const QString& statementId, const QString& row, const QString& upper,
                                 bool previous) = 0;
    // Register the rows a formula refers to in its dependency list.
    virtual void AddReference(const QString& statementId, const QString& row, bool previous,
                              QStringList& dependencies) = 0;
    virtual void AddRangeReference(const QString& statementId, const QString& row, const QString& upper,
                                   bool previous, QStringList& dependencies) = 0;
};

// The installed context; nullptr outside a computation.
IStatementContext* CurrentStatement();

// Installs a context for its lifetime and puts the previous one back, also
// when the computation ends by an exception.
class TStatementScope {
public:
    explicit TStatementScope(IStatementContext& context);
    ~TStatementScope();
    TStatementScope(const TStatementScope&) = delete;
    TStatementScope& operator=(const TStatementScope&) = delete;

private:
    IStatementContext* previous_;
};

} // namespace orbela::reports
