// A recalculation that fails: the message, false, the failing row's bookmark
// for the caller's table, and not one value written.
#include "StatementsFixture.h"

#include "platform/db/locks/FileLockProvider.h"
#include "platform/db/locks/LockFile.h"

using namespace orbela;
using namespace orbela::test;

namespace {

// Makes recalculations of statement T01 fail and checks that the message, the bookmark handed back
// and the stored values agree. One test stores formulas that cannot be evaluated and goes through
// Recalc. The other builds the TVykaz itself, so that a second station can delete or lock a row
// between the reading of the rows and Calc. Both start from the rows Statement writes and compare
// the values afterwards with the ones it stored. The lock provider belongs to this class and is
// attached only by the test that needs it.
class StatementFailures : public StatementsFixture {
protected:
    void DestroyModules() override
    {
        // The data module goes while the provider still exists, then the session drops its raw
        // pointer, and only then is the provider destroyed. Another order would leave one of them
        // pointing at a dead object.
        if (locks) {
            dmL.reset();
            session->SetLockProvider(nullptr);
            locks.reset();
        }
        StatementsFixture::DestroyModules();
    }
    // Rows 1 to 3 whose formulas give new values, and the row under test.
    void Statement(const char* failing)
    {
        // The formulas give 11, 22 and 33 against the stored 1, 2 and 3, so one value written too
        // early shows up.
        Rows("T01", {{1, "", "11", 1}, {2, "", "R1 + 11", 2}, {3, "", "R2 + 11", 3}, {4, "", failing, 4}});
    }
    std::unique_ptr<db::locks::TFileLockProvider> locks;
};

const std::string kBefore = "1.00 2.00 3.00 4.00";

} // namespace

TEST_F(StatementFailures, AFormulaThatFailsStopsBeforeAnythingIsWritten)
{
    struct Case {
        const char* formula;
        int failingRow;
        std::string box;
    } cases[] = {
        {"R1 + )", 4, "\rNalezen symbol: )\rOčekávaný symbol: "},
        {"FOO(1)", 4, "Chyba na řádku T01.R4.\nNeznámý název funkce FOO.\n\nVýpočet nebyl proveden."},
        {"R9", 4, "Chyba na řádku T01.R4.\nOdkaz na neexistující řádek R9.\n\nVýpočet nebyl proveden."},
        // R4 needs R5 and R5 needs R4: R4 is the first row left over.
        {"R5", 4, "Výpočet nelze provést protože obsahuje nekonečnou smyčku\nna řádku: R4 = R5."},
    };
    dmL->taAlgoritmy().Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Statement(c.formula);
        // Closes the loop for the "R5" case; in the others it is one more row whose stored 5 must
        // survive. Rows clears the whole statement on the next pass, so it is not inserted twice.
        Other("INSERT INTO %1.LAlgorit(Obdobi, VykazId, Radek, Vzorec, Hodnota) VALUES (0, 'T01', 5, 'R4', 5)");
        const size_t before = boxes.Shown().size();
        const TRecalc r = Recalc("T01", false, true);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(BoxSince(before).find(c.box), std::string::npos) << BoxSince(before);
        EXPECT_EQ(r.bookmark, Bookmark("T01", c.failingRow));
        EXPECT_EQ(Values("T01"), kBefore + " 5.00");
        // The caller's table lands on the failing row.
        dmL->taAlgoritmy().GotoBookmark(r.bookmark);
        EXPECT_EQ(dmL->taAlgoritmy().FieldByName("Radek").AsInteger(), c.failingRow);
    }
}

TEST_F(StatementFailures, ARowThatCannotBeWrittenRollsBackEveryValue)
{
    enum class TFault { Deleted, Locked };
    struct Case {
        TFault fault;
        std::string box;
    } cases[] = {
        {TFault::Deleted, "Řádek R4 výkazu T01 nenalezen."},
        {TFault::Locked, "Chyba při zápisu řádku R4 výkazu T01."},
    };
    locks = std::make_unique<db::locks::TFileLockProvider>("Jan");
    session->SetLockProvider(locks.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Statement("R3 + 11");
        // Taken while the row still exists, because a deleted row can no longer be looked up.
        const db::TBookmark failing = Bookmark("T01", 4);
        std::optional<db::locks::TLockFile> otherStation;
        bool ok = true;
        db::TBookmark bookmark;
        const size_t before = boxes.Shown().size();
        boxes.Expect(ui::IDOK);
        {
            // Read as the recalculation reads it; then the other station acts.
            reports::TVykaz vykaz(*dmL, 0, "T01", false);
            if (c.fault == TFault::Deleted) {
                Other("DELETE FROM %1.LAlgorit WHERE VykazId = 'T01' AND Radek = 4");
            } else {
                // Declared outside the block, so the lock is still held while Calc tries to write.
                otherStation.emplace(dmL->taAlgoritmy().Database()->FilePath(), "Eva");
                otherStation->OpenTable("LAlgorit.DB");
                otherStation->LockRecord("LAlgorit.DB", db::TDataSet::BookmarkRid(failing));
            }
            QStringList warnings;
            ok = vykaz.Calc(warnings);
            bookmark = vykaz.RowBookmark();
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(BoxSince(before), c.box);
        EXPECT_EQ(bookmark, failing);
        // Three old values after the deletion show that rows 1 to 3 were rolled back too.
        EXPECT_EQ(Values("T01"), c.fault == TFault::Deleted ? "1.00 2.00 3.00" : kBefore);
        EXPECT_FALSE(session->InTransaction());
        if (otherStation) {
            otherStation->UnlockRecord("LAlgorit.DB", db::TDataSet::BookmarkRid(failing));
            otherStation->CloseTable("LAlgorit.DB");
        }
    }
}
