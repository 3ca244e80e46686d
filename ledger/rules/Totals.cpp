#include "ledger/rules/Totals.h"

#include "ledger/rules/ReadBeside.h"
#include "lib/utils/Rounding.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

#include <sqlite3.h>

#include <cmath>

namespace orbela::ledger {

qint64 ToHundredths(long double amount)
{
    return ToUnits(amount, 2);
}

double FromHundredths(qint64 hundredths)
{
    return FromUnits(hundredths, 2);
}

qint64 ToUnits(long double amount, int decimals)
{
    // RoundEx gives the amount at its places up to the representation error of
    // the extended type; the whole number of units is the nearest integer.
    long double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return static_cast<qint64>(lib::RoundInt(lib::RoundEx(-decimals, amount) * scale));
}

double FromUnits(qint64 units, int decimals)
{
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Both operands are exact doubles (|units| < 2^53), so the quotient is the
    // double nearest to the exact sum, as SQLite's division gives it too.
    return static_cast<double>(units) / scale;
}

bool SameAmount(long double a, long double b)
{
    return lib::RoundEx(-2, a - b) == 0.0L;
}

bool AddToTotal(db::TTable& master, const QStringList& keyFields, const QVariantList& keyValues,
                const QString& field, qint64 hundredths, int decimals)
{
    db::TDatabase* database = master.Database();
    const QString from = StoredTableName(master);
    if (!database || from.isEmpty())
        return false;
    if (keyFields.size() != keyValues.size())
        throw db::EDatabaseError(QStringLiteral("Počet hodnot klíče neodpovídá počtu jeho polí."));
    const QString col = db::QuoteIdentifier(field);
    QStringList where;
    QVariantList params{hundredths};
    const QString scale = QString::number(qint64(std::llround(std::pow(10.0, decimals))));
    for (qsizetype i = 0; i < keyFields.size(); ++i) {
        where << QStringLiteral("%1 = ?").arg(db::QuoteIdentifier(keyFields[i]));
        const db::TField* f = master.FindField(keyFields[i]);
        params << (f ? db::TField::ToStored(f->DataType(), keyValues[i]) : keyValues[i]);
    }
    db::TSession& session = database->Session();
    session.BeforeWrite();
    db::TStmt st(session, QStringLiteral("UPDATE %1 SET %2 = (round(coalesce(%2, 0) * %4) + ?) / %4.0 WHERE %3")
                              .arg(from, col, where.isEmpty() ? QStringLiteral("1") : where.join(QStringLiteral(" AND ")),
                                   scale));
    st.BindAll(params);
    // Only the master's cursors need to read again: the write moves the
    // master table's change stamp, not every cursor's.
    session.BumpTable(db::TableKey(*database, master.TableName()));
    st.Run();
    const bool found = sqlite3_changes(session.Handle()) > 0;
    return found;
}

void SetBudgetCalcFields(db::TDataSet& ds)
{
    const db::TField& rozpocet = ds.FieldByName(QStringLiteral("Rozpocet"));
    db::TField& rozdil = ds.FieldByName(QStringLiteral("CaRozdil"));
    db::TField& plneni = ds.FieldByName(QStringLiteral("CaPlneni"));
    if (rozpocet.IsNull()) {
        rozdil.Clear();
        plneni.Clear();
        return;
    }
    const long double r = rozpocet.AsFloat();
    const long double o = ds.FieldByName(QStringLiteral("Obrat")).AsFloat();
    rozdil.SetAsFloat(double(r - o));
    plneni.SetAsFloat(o != 0 && r != 0 ? double(o / r * 100.0L) : 0.0);
}

} // namespace orbela::ledger
