/*
 * Hands out the five stored tables of views and filters, each opened on demand, and runs a piece
 * of work on them as one all-or-nothing transaction. The accessors share Component, so a table
 * closed in the meantime is opened again at the next call. StoredUnit goes through the same
 * accessors, so the tables are open before its transaction starts.
 */
#include "shell/views/ViewStore.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Session.h"

#include <memory>
#include <vector>

namespace orbela::shell::views {

namespace {

lib::TFTable& Component(const char* name)
{
    if (!data::dmG)
        throw lib::EInternalError(QStringLiteral("Saved views need the global data module"));
    lib::TFTable& t = data::dmG->Table(QString::fromLatin1(name));
    if (!t.Active())
        data::dmG->OpenTable(t);
    return t;
}

} // namespace

lib::TFTable& Filtry() { return Component("taFiltry"); }
lib::TFTable& Filtr() { return Component("taFiltr"); }
lib::TFTable& Pohledy() { return Component("taPohledy"); }
lib::TFTable& PohlData() { return Component("taPohlData"); }
lib::TFTable& PohlSloupce() { return Component("taPohlSloupce"); }

bool StoreInTransaction()
{
    return Filtry().Database()->InTransaction();
}

void StoredUnit(const std::function<void()>& work)
{
    std::vector<lib::TFTable*> tables{&Filtry(), &Filtr(), &Pohledy(), &PohlData(), &PohlSloupce()};
    std::vector<std::unique_ptr<data::TNoConfirm>> quiet;
    for (lib::TFTable* t : tables)
        quiet.push_back(std::make_unique<data::TNoConfirm>(*t));
    db::TDatabase& database = *tables.front()->Database();
    database.StartTransaction();
    try {
        work();
        database.Commit();
    } catch (...) {
        // Pending edits are dropped first, so no table holds a half-made record after the
        // rollback; a browsing table has none.
        for (lib::TFTable* t : tables)
            if (t->Active() && t->State() != db::TDataSetState::dsBrowse)
                t->Cancel();
        database.Rollback();
        throw;
    }
}

} // namespace orbela::shell::views
