#include "platform/db/DatabaseDataSets.h"

#include "platform/db/DBError.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <algorithm>

namespace orbela::db {

namespace {

TDatabase* DatabaseOf(const TDataSet* d)
{
    if (auto* t = dynamic_cast<const TTable*>(d))
        return t->Database();
    if (auto* q = dynamic_cast<const TQuery*>(d))
        return q->Database();
    return nullptr;
}

QString NameOf(const TDataSet* d)
{
    if (!d->Name.isEmpty())
        return d->Name;
    if (auto* t = dynamic_cast<const TTable*>(d))
        return t->TableName();
    return QStringLiteral("dotaz");
}

// The failures of a reopen, one line each.
QString Describe(const std::vector<std::pair<TDataSet*, QString>>& failures)
{
    QStringList lines;
    for (const auto& [d, why] : failures)
        lines << QStringLiteral("%1: %2").arg(NameOf(d), why);
    return QStringLiteral("Některé tabulky nelze znovu otevřít:\n%1").arg(lines.join(QLatin1Char('\n')));
}

std::vector<std::pair<TDataSet*, QString>> TryReopen(const std::vector<TDataSet*>& closed)
{
    std::vector<std::pair<TDataSet*, QString>> failures;
    for (TDataSet* d : closed) {
        try {
            d->Open();
        } catch (const EDatabaseError& e) {
            failures.emplace_back(d, e.Message());
        } catch (const std::exception& e) {
            failures.emplace_back(d, QString::fromUtf8(e.what()));
        }
        d->EnableControls();
    }
    return failures;
}

} // namespace

std::vector<TDataSet*> CloseDataSets(TDatabase& database, const std::vector<TDataSet*>& dataSets)
{
    TSession& session = database.Session();
    session.CheckOwner();
    if (session.InTransaction())
        throw EDBInternalError(QStringLiteral("Tabulky databáze %1 nelze zavřít uvnitř transakce.")
                                   .arg(database.DatabaseName()));
    const QString file = database.FilePath();
    std::vector<TDataSet*> mine;
    std::vector<TDatabase*> aliases{&database};
    for (TDataSet* d : dataSets) {
        if (!d || !d->Active() || std::find(mine.begin(), mine.end(), d) != mine.end())
            continue;
        TDatabase* db = DatabaseOf(d);
        if (!db || db->FilePath() != file)
            continue;
        mine.push_back(d);
        if (std::find(aliases.begin(), aliases.end(), db) == aliases.end())
            aliases.push_back(db);
    }
    // A record still being typed is given up, never stored: the windows ask
    // their users before their data is taken away, and what they leave in
    // edit nobody chose to save. Details (registered after their masters) go
    // first, so that no master's cancel meets a detail still in edit.
    for (auto it = mine.rbegin(); it != mine.rend(); ++it)
        (*it)->Cancel();

    std::vector<TDataSet*> closed; // in closing order (last first)
    try {
        for (auto it = mine.rbegin(); it != mine.rend(); ++it) {
            (*it)->DisableControls();
            try {
                (*it)->Close();
            } catch (...) {
                (*it)->EnableControls();
                throw;
            }
            closed.push_back(*it);
        }
    } catch (...) {
        std::reverse(closed.begin(), closed.end());
        TryReopen(closed); // the close error is the one reported
        throw;
    }
    for (TDatabase* db : aliases)
        db->Close();
    std::reverse(closed.begin(), closed.end());
    return closed;
}

void ReopenDataSets(const std::vector<TDataSet*>& closed)
{
    const auto failures = TryReopen(closed);
    if (!failures.empty())
        throw EDatabaseError(Describe(failures));
}

} // namespace orbela::db
