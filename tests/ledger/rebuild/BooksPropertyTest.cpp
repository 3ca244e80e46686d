// The running totals kept by the saves agree with the rebuild, whatever the
// users do: random sequences of saves, edits, deletes, renumberings, changed
// rates and firm values, payment orders, declined questions and failed writes,
// with a second station's saves interleaved, each sequence on a fresh firm;
// every total compared with an independent SQL aggregate of the same sums
// after each step, and with two rebuilds at the end.
//
// The seed of a failing case is printed; RC_PARAMS="reproduce=..." replays it
// (further parameters, such as max_success, may be given there too).
#include "ledger/rebuild/BooksCommands.h"
#include "ledger/rebuild/BooksFailureCommands.h"
#include "ledger/rebuild/BooksJournalCommands.h"
#include "ledger/rebuild/BooksRenumberCommands.h"
#include "ledger/rebuild/BooksStationCommands.h"

#include "support/RapidParams.h"
#include "support/WrappingVfs.h"

using namespace orbela::test;
using namespace orbela::test::books;

namespace {

// One command drawn from the joined lists.
template <class... Cs>
auto OneOf(TCommandList<Cs...>)
{
    return rc::state::gen::execOneOfWithArgs<Cs...>();
}

// --- files without syncs ----------------------------------------------------------------------------

// The cases write little but often: the default file system's syncs are
// skipped for this test program (a crash is not what it tests), so that a
// case costs its work, not the disk's flushes.
int SkipSync(sqlite3_file*, int)
{
    return SQLITE_OK;
}

// Made the default before the first case opens anything.
void InstallNoSyncVfs()
{
    InstallWrappingVfs("orbela-test-nosync", SkipSync);
}

// --- the property ---------------------------------------------------------------------------------

bool Holds(const char* type)
{
    DefaultRapidParams("max_success=15 max_size=25");
    InstallNoSyncVfs();
    return rc::check(std::string("the saved totals equal a rebuild (") + type + ")", [type] {
        TBooks books;
        books.Start(QString::fromLatin1(type));
        TModel model;
        model.Type = type;
        struct TStop {
            TBooks& b;
            ~TStop() { b.Stop(); }
        } stop{books};
        // Every total equals what the rebuild sums after each step, this
        // station's or the other station's.
        const auto commands = *rc::state::gen::commands(
            model, OneOf(CoreCommands{} + JournalCommands{} + RenumberCommands{} + FailureCommands{} + StationCommands{}));
        TModel state = model;
        for (const auto& command : commands) {
            command->checkPreconditions(state);
            command->run(state, books);
            command->apply(state);
            books.CheckAgainstSql();
        }
        // 1. the stored totals; 2.-3. two rebuilds change nothing; 4. an
        // independent aggregate gives the same (5. and the payment orders'
        // sums are their items').
        const std::string s0 = books.Book();
        books.Maintenance();
        const std::string s1 = books.Book();
        RC_ASSERT(s1 == s0);
        books.Maintenance();
        const std::string s2 = books.Book();
        RC_ASSERT(s2 == s1);
        books.CheckAgainstSql();
    });
}

TEST(BooksProperty, SingleEntryFirm)
{
    EXPECT_TRUE(Holds("J"));
}

TEST(BooksProperty, Household)
{
    EXPECT_TRUE(Holds("H"));
}

TEST(BooksProperty, DoubleEntryFirm)
{
    EXPECT_TRUE(Holds("P"));
}

} // namespace
