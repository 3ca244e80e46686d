#pragma once
// The financial statements engine: RecalcVykaz recalculates one statement.
//
// A statement is the set of rows of "LAlgorit.DB" with one period ("Obdobi")
// and one statement id ("VykazId"). Each row's formula ("Vzorec") is parsed
// and checked against the statement and the chart of accounts, the rows are
// put in dependency order, evaluated in it (optionally in thousands) and each
// value is written into "Hodnota".
//
// Rows are named by their row symbol: "R", the row's "Spec" letter and its
// number ("R12", "RA12"). Inside a formula a row symbol without a letter means
// the formula's own "Spec" letter. Symbols compare as exact texts: "R05" is not row 5,
// and since formulas are upper-cased a lower-case "Spec" letter cannot be referred to.
// A reference to another statement ("V01.R12") reads that row as stored; a
// ".LAST" reference reads the previous period's value ("MinulaHodnota") and
// is no dependency.
//
// In thousands: a row that refers to no row sums its accounts in full and its
// result is rounded to thousands once; a row that refers to rows (already in
// thousands) takes each account value and account range in thousands.
//
// The engine reads and writes through datasets of its own over the files of
// the ledger module's "LAlgorit.DB" and "Lrozvrh.DB": the windows' tables keep
// their filters, positions and pending edits. The values are written in one
// transaction: a row that cannot be written leaves every value as it was.
// While a TVykaz lives it is the formulas' statement context; it is removed
// on every way out, an exception included.

#include "platform/db/DataSet.h"
#include "platform/db/Table.h"
#include "reports/expr/ExprTree.h"
#include "reports/expr/StatementContext.h"
#include "reports/statements/UcRozvrh.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace orbela::ledger {
class TdmL;
}

namespace orbela::reports {

// One row of the statement under computation.
struct TRadekVykazu {
    qint64 Rid = 0;           // the row's bookmark in "LAlgorit.DB"
    QVariant RadekKey;        // "Radek" as stored (the key to write it back by)
    int Radek = 0;
    QString Spec;
    QString Vzorec;
    QString Symbol;           // "R", the "Spec" letter and the number
    std::optional<double> Hodnota;       // none: empty
    std::optional<double> MinulaHodnota; // none: empty
    QStringList Dependencies; // the local rows its formula needs first
    TEvalTree Tree;
    bool RefersToRows = false;
};

class TVykaz : public IStatementContext {
public:
    // Reads the chart and the statement's rows and installs itself as the
    // formulas' statement context.
    TVykaz(ledger::TdmL& module, int period, const QString& statementId, bool thousands);
    ~TVykaz() override;
    TVykaz(const TVykaz&) = delete;
    TVykaz& operator=(const TVykaz&) = delete;

    // Parses, checks, orders, evaluates and writes the rows. The check's
    // warnings are added as one line per row. False after an error shown to
    // the user; then RowBookmark points at the failing row and no value is
    // written.
    bool Calc(QStringList& warnings);
    // The bookmark of the row processed last (of the failing row after a
    // failed Calc); empty when there is none.
    db::TBookmark RowBookmark() const;

    // The rows, in load order until Calc has ordered them.
    const std::vector<std::unique_ptr<TRadekVykazu>>& Rows() const { return rows_; }
    const TUcRozvrh& Chart() const { return chart_; }

    // --- the formulas' statement context -------------------------------------------------------
    double AccountValue(const QString& symbol, bool thousands) override;
    double AccountRangeValue(const QString& symbol, const QString& upper, bool thousands) override;
    void CheckAccount(const QString& symbol) override;
    void CheckRange(const QString& symbol, const QString& upper, QStringList& warnings) override;
    QString AccountType(const QString& number) override;
    double Balance(const QString& number, bool thousands) override;
    double RowValue(const QString& statementId, const QString& row, bool previous) override;
    double RowRangeValue(const QString& statementId, const QString& row, const QString& upper,
                         bool previous) override;
    void AddReference(const QString& statementId, const QString& row, bool previous,
                      QStringList& dependencies) override;
    void AddRangeReference(const QString& statementId, const QString& row, const QString& upper, bool previous,
                           QStringList& dependencies) override;

private:
    // A row symbol split after its "R": the "Spec" letter (when it has one) and
    // the number as written, checked to be a decimal integer.
    struct TRowSymbol {
        QString Spec = QStringLiteral(""); // never null: bound as the stored empty text
        QString Number;
        int Value = 0;
    };
    static TRowSymbol SplitRow(const QString& symbol);
    // A cached row of another statement, by (statement id, "Spec" letter, number).
    using TExtKey = std::tuple<QString, QString, int>;
    struct TExtValue {
        double Hodnota = 0;
        double MinulaHodnota = 0;
    };

    void LoadRows();
    bool Local(const QString& statementId) const { return statementId.isEmpty() || statementId == id_; }
    // The symbol completed with the current "Spec" letter when it has no letter.
    QString Complete(const QString& symbol) const;
    TRadekVykazu* FindRow(const QString& symbol) const;
    int RowIndex(const QString& symbol) const;
    void IndexRows();
    // A row of another statement, cached on first use; false when it has none.
    bool CacheExternal(const QString& statementId, const TRowSymbol& row);
    void ReadExternal(const QString& where, const QVariantList& params);

    bool Prepare(TRadekVykazu& row, QStringList& warnings);
    bool OrderRows();
    void Evaluate(TRadekVykazu& row);
    // Positions the statement's dataset on the row; false when it is gone.
    bool LocateRow(const TRadekVykazu& row);
    bool WriteValues();

    ledger::TdmL& module_;
    int period_;
    QString id_;
    bool thousands_;
    TUcRozvrh chart_;
    db::TTable algoritmy_;
    std::vector<std::unique_ptr<TRadekVykazu>> rows_;
    QHash<QString, int> bySymbol_; // the first row of each symbol in the list
    std::map<TExtKey, TExtValue> external_;
    QString currentSpec_;
    const TRadekVykazu* last_ = nullptr;
    // Last, so that it goes first: nothing outlives it as the current context.
    std::optional<TStatementScope> scope_;
};

// Recalculates one statement of the ledger module's firm (dmL). Warnings gets
// the check's warnings, a line per row. On failure (the error was shown) the
// result is false and bookmark receives the failing row's bookmark in
// "LAlgorit.DB", for the caller's table over that file; on success bookmark
// is left as it was.
bool RecalcVykaz(int period, const QString& statementId, bool thousands, QStringList& warnings,
                 db::TBookmark& bookmark);
bool RecalcVykaz(ledger::TdmL& module, int period, const QString& statementId, bool thousands,
                 QStringList& warnings, db::TBookmark& bookmark);

} // namespace orbela::reports
