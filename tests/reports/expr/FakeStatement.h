#pragma once
// A statement and chart for the formula tests: a few accounts and rows with
// fixed values; every registration and every value asked is noted.

#include "lib/utils/UtilsErrors.h"
#include "reports/expr/StatementContext.h"

#include <QMap>

namespace orbela::test {

class TFakeStatement : public reports::IStatementContext {
public:
    // Values of account symbols (before thousands), and of rows by "id.row"
    // with ".LAST" for the previous value (an empty id is this statement).
    QMap<QString, double> accounts{{"PM311", 12345678}, {"O311", 2000}, {"UD321", 300}};
    QMap<QString, double> rows{{".R1", 10}, {".R2", 20}, {"V01.R5", 7}, {".R5.LAST", 3}, {"V01.R12.LAST", 4}};
    QStringList asked;

    double AccountValue(const QString& symbol, bool thousands) override
    {
        if (!accounts.contains(symbol))
            throw reports::EExprError("Nedefinovaný účet " + symbol + ".");
        return thousands ? qRound64(accounts[symbol] / 1000) : accounts[symbol];
    }
    double AccountRangeValue(const QString& symbol, const QString& upper, bool thousands) override
    {
        asked << symbol + ".." + upper + (thousands ? " in thousands" : "");
        return 100;
    }
    void CheckAccount(const QString& symbol) override
    {
        if (!accounts.contains(symbol))
            throw reports::EExprError("Nedefinovaný účet " + symbol.mid(2) + ".");
    }
    void CheckRange(const QString& symbol, const QString& upper, QStringList& warnings) override
    {
        if (upper < symbol.mid(2))
            throw reports::EExprError("Rozsah " + symbol + ".." + upper + " neobsahuje žádný účet.");
        if (upper == "316")
            warnings << "nedefinovaný účet 316 v rozsahu " + symbol + "..316.";
    }
    QString AccountType(const QString& number) override
    {
        return number == "311" ? "A" : number == "321" ? "P" : QString();
    }
    double Balance(const QString& number, bool) override { return number == "311" ? 50 : number == "321" ? 60 : 0; }

    static QString Key(const QString& id, const QString& row, bool previous)
    {
        return id + "." + row + (previous ? ".LAST" : "");
    }
    double RowValue(const QString& id, const QString& row, bool previous) override
    {
        const QString key = Key(id, row, previous);
        if (!rows.contains(key))
            throw reports::EExprError("no row " + key);
        return rows[key];
    }
    double RowRangeValue(const QString& id, const QString& row, const QString& upper, bool previous) override
    {
        asked << Key(id, row, previous) + ".." + upper;
        return 1000;
    }
    void AddReference(const QString& id, const QString& row, bool previous, QStringList& dependencies) override
    {
        // A row symbol whose number is no integer, as the statement reads it.
        if (row == "RAB")
            throw lib::EConvertError("'B' není platné celé číslo");
        dependencies << Key(id, row, previous);
    }
    void AddRangeReference(const QString& id, const QString& row, const QString& upper, bool previous,
                           QStringList& dependencies) override
    {
        dependencies << Key(id, row, previous) + ".." + upper;
    }
};

} // namespace orbela::test
