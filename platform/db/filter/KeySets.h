#pragma once
// Key sets: the long or-chains of keys of a filter (the marked records of a
// window, a list of chosen codes) held in a keyed table of the connection's
// temporary database, which the condition reads instead of a list written out
// in the statement. SQLite would sort such a list into a set again at every
// run of every statement that uses it: each page a cursor reads, each count.
//
// A set is made only outside a transaction, whose rollback would take the
// table with it; inside one the list stays in the statement. The table is no
// data of the program: making or dropping it counts as no write. The
// condition names the sets it reads (KeySetsIn), so whoever holds the
// condition drops them with it.

#include "platform/db/FilterCompiler.h"

#include <QStringList>
#include <vector>

namespace orbela::db {

class TSession;

// Where the compiler puts a long or-chain of keys.
class IFilterKeySets {
public:
    virtual ~IFilterKeySets() = default;
    // Holds rows of values (each in stored form, one per field) in a table
    // keyed by all its columns, each column compared as the field is (text
    // under CZ, held by its bytes since CZ-equal texts are byte-equal, or
    // under CZ_CI when caseInsensitive). Returns the table's qualified,
    // quoted SQL name, whose columns are k1, k2, …; empty when the list has
    // to stay in the statement.
    virtual QString KeySet(const std::vector<TFieldType>& types, bool caseInsensitive,
                           const std::vector<QVariantList>& rows) = 0;
};

// From this many keys on, an or-chain goes to a key set when one is offered.
inline constexpr int kKeySetMinRows = 64;

// CompileFilter with a place for the long or-chains (keySets may be nullptr).
TSqlCondition CompileFilter(const TParsedFilter& filter, const IFilterFieldResolver& fields,
                            const TFilterOptions& options, IFilterKeySets* keySets);

// A key set of the session's connection (see IFilterKeySets::KeySet); empty
// inside a transaction or when it cannot be made.
QString CreateKeySet(TSession& session, const std::vector<TFieldType>& types, bool caseInsensitive,
                     const std::vector<QVariantList>& rows);
void DropKeySet(TSession& session, const QString& name);
// The key sets an SQL condition reads.
QStringList KeySetsIn(const QString& sql);

} // namespace orbela::db
