// The document series services of the ledger module: splitting a designation,
// the next designation of a series, raising the next number inside a save and
// checking a designation against the agenda and the window's series.
#include "ledger/modules/TdmL.h"

#include "data/forms/FormRegistry.h"
#include "data/paths/Globals.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/TextUtils.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

#include <sqlite3.h>

namespace orbela::ledger {

namespace {

// The longest lengths of the stored designations of documents and of the
// series' next number: a longer text would be refused by the data layer.
constexpr int kDokladLen = 12;
constexpr int kPristiCisloLen = 11;

const QString kNotInList = QStringLiteral(
    "Řada dokladu není v seznamu dokladových řad, opravte označení dokladu, nebo vyberte doklad ze seznamu "
    "dokladových řad.");

} // namespace

bool TdmL::SplitDoklad(const QString& doklad, QString& rada, QString& cislo) const
{
    rada.clear();
    cislo.clear();
    if (doklad.isEmpty())
        return true;
    lib::TFTable& table = taDoklRady();
    const QString from = StoredTableName(table);
    if (from.isEmpty())
        return false;
    // The series codes that begin the designation, looked up by key among
    // all its beginnings (the empty one too) rather than read from the whole
    // list; the series' collation tells every character apart, as the
    // comparison below does.
    QStringList marks;
    QVariantList beginnings;
    for (qsizetype n = doklad.size(); n >= 0; --n) {
        marks << QStringLiteral("?");
        beginnings << doklad.left(n);
    }
    db::TStmt st(table.Database()->Session(),
                 QStringLiteral("SELECT \"Rada\" FROM %1 WHERE \"Rada\" IN (%2)").arg(from, marks.join(QLatin1Char(','))));
    st.BindAll(beginnings);
    // The longest code that begins the designation wins; the empty code, which
    // begins every designation, comes last.
    bool found = false;
    while (st.Step()) {
        const QString code = st.Text(0);
        if ((!found || code.size() > rada.size()) && doklad.startsWith(code, Qt::CaseSensitive)) {
            rada = code;
            found = true;
        }
    }
    if (found)
        cislo = doklad.mid(rada.size());
    return found;
}

void TdmL::SplitDokladFields(db::TField& doklad, const QString& caption, db::TField& rada, db::TField& cislo)
{
    QString r, c;
    if (!SplitDoklad(doklad.AsString(), r, c)) {
        data::TMsgList errors;
        errors.Add(kNotInList, &doklad);
        AskOutsideTransaction(QStringLiteral("SplitDokladFields:%1:%2").arg(doklad.FieldName(), doklad.AsString()),
                              [caption, errors] {
                                  ShowChyby(caption, errors);
                                  return false;
                              });
        throw db::EAbort();
    }
    rada.SetAsString(r);
    cislo.SetAsString(c);
}

QString TdmL::GetPristiDoklad(const QString& rada) const
{
    // Fresh from the stored row: another station may have raised the number
    // since any cursor fetched it.
    const auto row = ReadByKey(taDoklRady(), {QStringLiteral("Rada")}, {rada});
    if (!row)
        return {};
    const QString doklad = rada + row->AsString(QStringLiteral("PristiCislo"));
    return doklad.size() <= kDokladLen ? doklad : QString();
}

bool TdmL::IncPristiCislo(const QString& rada, const QString& cislo)
{
    auto fail = [this, &rada](const QString& text) {
        const QString message = text.arg(rada);
        AskOutsideTransaction(QStringLiteral("IncPristiCislo:%1:%2").arg(rada, message), [message] {
            sys::ErrorBox(QString(), message);
            return false;
        });
        return false;
    };
    const QString missing = QStringLiteral(
        "Nepodařilo se zvýšit číslo dokladu v řadě %1 (nenalezena dokladová řada), opravte označení dokladu, "
        "případně zkontrolujte seznam dokladových řad.");
    const QString failed = QStringLiteral(
        "Nepodařilo se zvýšit číslo dokladu v řadě %1, nastavte příští číslo v seznamu dokladových řad ručně.");

    lib::TFTable& table = taDoklRady();
    db::TDatabase* database = table.Database();
    const QString from = StoredTableName(table);
    if (!database || from.isEmpty())
        return fail(missing);
    // Its own savepoint inside the caller's save: a failed raise is undone
    // alone and the document is saved all the same.
    database->StartTransaction();
    bool found = false;
    try {
        found = ReadByKey(table, {QStringLiteral("Rada")}, {rada}).has_value();
        if (found) {
            const QString next = lib::IncrementText(cislo);
            if (next.size() > kPristiCisloLen)
                throw db::EDatabaseError(QStringLiteral("Příští číslo %1 je delší než %2 znaků.").arg(next).arg(kPristiCisloLen));
            // Compare and set: only where the number is still the one used, so
            // a raise by another station in between is never undone, and no
            // record lock is needed (a series held in edit keeps its edit).
            db::TSession& session = database->Session();
            session.BeforeWrite();
            db::TStmt st(session, QStringLiteral("UPDATE %1 SET \"PristiCislo\" = ? WHERE \"Rada\" = ? AND \"PristiCislo\" = ?")
                                      .arg(from));
            st.BindAll({next, rada, cislo});
            session.BumpTable(db::TableKey(*database, table.TableName()));
            st.Run();
        }
        database->Commit();
    } catch (const db::EDBEngineError& e) {
        database->Rollback();
        // A failure of the file (locked, busy, full, read-only, damaged) is
        // the save's own: the number was not raised because nothing could be
        // written, and nothing is to be set by hand. The save fails with its
        // cause (a locked file's retry saves it again, the raise with it).
        if (db::IsFileError(e))
            throw;
        return fail(failed);
    } catch (const db::EDeferredQuestion&) {
        database->Rollback();
        throw;
    } catch (const std::exception&) {
        database->Rollback();
        return fail(failed);
    }
    return found ? true : fail(missing);
}

int TdmL::CheckDoklad(data::TMsgList& errors, db::TField& doklad, const QString& agenda,
                      const data::TFormEntry* window) const
{
    if (!window)
        return 0;
    const int before = errors.Count();
    QString rada, cislo;
    if (!SplitDoklad(doklad.AsString(), rada, cislo)) {
        errors.Add(kNotInList, &doklad);
        return errors.Count() - before;
    }
    if (cislo.isEmpty())
        errors.Add(QStringLiteral("Nezadané číslo dokladu, opravte označení dokladu (musí obsahovat řadu dokladu a "
                                  "číslo, např. p0001)."),
                   &doklad);
    const QString chosen = window->NavigatorSeries ? window->NavigatorSeries() : QString();
    if (chosen.isEmpty()) {
        // "Vše": any series of the window's agenda.
        const auto row = ReadByKey(taDoklRady(), {QStringLiteral("Rada")}, {rada});
        if (!row || row->AsString(QStringLiteral("Agenda")) != agenda)
            errors.Add(QStringLiteral("Chybná řada dokladů, můžete použít pouze řadu odpovídající zpracovávané agendě. "
                                      "Agenda je určena v seznamu dokladových řad."),
                       &doklad);
    } else if (rada != chosen) {
        errors.Add(QStringLiteral("Chybná řada dokladů, můžete použít pouze řadu %1 nastavenou v obsahu.").arg(chosen),
                   &doklad);
    }
    return errors.Count() - before;
}

} // namespace orbela::ledger
