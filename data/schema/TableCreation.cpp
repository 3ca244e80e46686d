/*
 * Creates or repairs the tables of one group in a TableStore. CreateTables announces the total,
 * takes the store for exclusive use and passes the tables one by one to ProcessTable, which gives
 * each its own transaction. A database error ends the run as ETableCreationError, with the tables
 * done before it already committed. The routines at the end only fix the group.
 */
#include "data/schema/TableCreation.h"

namespace orbela::schema {

namespace {

QString Text(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Puts the routine's own message in front, so that the engine's entries follow it in their order.
std::vector<db::TDBErrorEntry> WithLead(const QString& message, int code,
                                        std::vector<db::TDBErrorEntry> rest)
{
    std::vector<db::TDBErrorEntry> out;
    out.reserve(rest.size() + 1);
    out.push_back({code, message, 0});
    for (auto& e : rest)
        out.push_back(std::move(e));
    return out;
}

int LeadCode(const std::vector<db::TDBErrorEntry>& entries)
{
    return entries.empty() ? db::kErrGeneral : entries.front().ErrorCode;
}

// Holds the folder exclusively for the routine's run, whatever way it ends.
class ExclusiveUse {
public:
    // If BeginExclusive throws, the destructor does not run, so EndExclusive is called only after
    // a successful start.
    explicit ExclusiveUse(TableStore& store) : store_(store) { store_.BeginExclusive(); }
    ~ExclusiveUse() { store_.EndExclusive(); }
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;
private:
    TableStore& store_;
};

void ProcessTable(TableStore& store, const TableDef& def)
{
    bool existed = false;
    try {
        // In a try of its own: when the start fails there is no transaction to roll back.
        store.StartTransaction();
    } catch (const db::EDBEngineError& e) {
        throw ETableCreationError(Text(def.fileName), store.FolderName(), e.Message(), e.Entries());
    }
    try {
        // Asked inside the transaction, so the answer and the change that rests on it belong
        // together.
        existed = store.TableExists(def);
        if (existed)
            store.RepairTable(def);
        else
            store.CreateTable(def);
        // Inside the try as well, so a commit that fails is rolled back and reported like a failed
        // repair.
        store.Commit();
    } catch (const db::EDBEngineError& e) {
        store.Rollback();
        throw ETableCreationError(Text(def.fileName), store.FolderName(), e.Message(), e.Entries());
    } catch (const db::EDatabaseError& e) {
        store.Rollback();
        // This error has no engine entries, so LeadCode falls back to kErrGeneral.
        throw ETableCreationError(Text(def.fileName), store.FolderName(), e.Message(), {});
    } catch (...) {
        store.Rollback();
        throw;
    }
}

} // namespace

ETableCreationError::ETableCreationError(const QString& table, const QString& folder,
                                         const QString& reason,
                                         std::vector<db::TDBErrorEntry> engineEntries)
    : db::EDBEngineError(WithLead(
          QStringLiteral("Tabulku %1 ve složce %2 se nepodařilo vytvořit ani opravit.\n%3")
              .arg(table, folder, reason),
          LeadCode(engineEntries), std::move(engineEntries)))
    , table_(table)
{
}

bool CreateTables(TableGroup group, TableStore& store, const ProgressCallback& progress)
{
    const std::span<const TableDef> tables = Tables(group);
    const int total = int(tables.size());
    // Asked before the folder is taken, so a refusal here needs no lock.
    if (progress && !progress(0, total, QString()))
        return false;

    ExclusiveUse exclusive(store);
    bool completed = true;
    int processed = 0;
    for (int i = 0; i < total; ++i) {
        const TableDef& def = tables[size_t(i)];
        // With three tables and a refusal at the second, progress sees (0, 3), (1, 3) and (2, 3);
        // the first table stays committed, the file is compacted and the answer is false.
        if (progress && !progress(i + 1, total, Text(def.fileName))) {
            completed = false;
            break;
        }
        ProcessTable(store, def);
        ++processed;
    }
    // Runs after the last table's transaction has ended and while the folder is still held. An
    // exception from ProcessTable skips it.
    if (processed > 0)
        store.Compact();
    return completed;
}

bool CreateTablesGL(TableStore& store, const ProgressCallback& progress)
{
    return CreateTables(TableGroup::GL, store, progress);
}

bool CreateTablesGS(TableStore& store, const ProgressCallback& progress)
{
    return CreateTables(TableGroup::GS, store, progress);
}

bool CreateTablesLL(TableStore& store, const ProgressCallback& progress)
{
    return CreateTables(TableGroup::LL, store, progress);
}

bool CreateTablesLS(TableStore& store, const ProgressCallback& progress)
{
    return CreateTables(TableGroup::LS, store, progress);
}

bool CreateTablesCS(TableStore& store, const ProgressCallback& progress)
{
    return CreateTables(TableGroup::CS, store, progress);
}

bool CreateTablesKS(TableStore& store, const ProgressCallback& progress)
{
    return CreateTables(TableGroup::KS, store, progress);
}

} // namespace orbela::schema
