// A cash document's save and delete commit whole or not at all: a failure is
// injected at each of their writes, refused by the file or locked by another
// connection, and the questions are answered both ways.
#include "ledger/cash/CashFixture.h"

#include "ledger/rules/DuplicateNumber.h"
#include "lib/utils/TextUtils.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class CashAtomicity : public CashFixture {
protected:
    int Count(db::TTable& table)
    {
        db::TStmt st(*session, QStringLiteral("SELECT count(*) FROM %1").arg(ledger::StoredTableName(table)));
        return st.Step() ? int(st.Int64(0)) : -1;
    }
};

enum class TEnd {
    Unchanged,      // every row exactly as before
    WithoutTotals,  // the document and its journal row written, no total of the document moved
    WithoutRaise,   // written with its totals, the series' next number not raised
};

struct TFaultCase {
    const char* step;
    const char* event; // the write that fails
    const char* table; // "LPokl", "Ldoklady", "Lpz", "Cdenik"
    bool locked;
    int answer;        // to the box the failure brings (0: none comes)
    const char* box;   // its text
    const char* thrown;
    TEnd end;
};

const QString kPosting = ledger::PostingErrorText();

void ExpectBoxes(ui::TScriptedMessageService& boxes, const TFaultCase& c)
{
    if (!c.answer)
        return;
    boxes.Expect(c.answer, QString::fromUtf8(c.box));
    // Yes to saving without totals is followed by the advice to rebuild them.
    if (c.answer == ui::IDYES && c.end == TEnd::WithoutTotals)
        boxes.Expect(ui::IDOK, shell::KumulaceWarningText().left(20));
}

TEST_F(CashAtomicity, AFailureAtAnyStepOfASaveLeavesTheBooksAsTheyWere)
{
    Open();
    Add(dmL->GetPristiDoklad("p"), "TR", 100, "f0001");
    const QByteArray question = shell::KumulaceQuestionText().left(30).toUtf8();
    const QByteArray posting = kPosting.left(30).toUtf8();
    std::vector<TFaultCase> cases = {
        {"journal row refused", "INSERT", "Cdenik", false, ui::IDOK, posting.constData(), "abort", TEnd::Unchanged},
        {"journal row locked", "INSERT", "Cdenik", true, 0, "", "locked", TEnd::Unchanged},
        {"series raise refused", "UPDATE OF PristiCislo", "Ldoklady", false, ui::IDOK, "Nepodařilo se zvýšit číslo dokladu v řadě p,",
         "", TEnd::WithoutRaise},
        {"series raise locked", "UPDATE OF PristiCislo", "Ldoklady", true, 0, "", "locked", TEnd::Unchanged},
        {"document's write refused", "INSERT", "LPokl", false, 0, "", "error", TEnd::Unchanged},
        {"document's write locked", "INSERT", "LPokl", true, 0, "", "locked", TEnd::Unchanged},
    };
    for (const char* total : {"UPDATE OF Prijem", "UPDATE OF Vydej", "UPDATE OF PS"}) {
        cases.push_back({total, total, "Ldoklady", false, ui::IDNO, question.constData(), "abort", TEnd::Unchanged});
        cases.push_back({total, total, "Ldoklady", false, ui::IDYES, question.constData(), "", TEnd::WithoutTotals});
        cases.push_back({total, total, "Ldoklady", true, 0, "", "locked", TEnd::Unchanged});
    }
    for (const char* total : {"UPDATE OF Uhrazeno", "UPDATE OF UhrazVlastni"}) {
        cases.push_back({total, total, "Lpz", false, ui::IDNO, question.constData(), "abort", TEnd::Unchanged});
        cases.push_back({total, total, "Lpz", false, ui::IDYES, question.constData(), "", TEnd::WithoutTotals});
        cases.push_back({total, total, "Lpz", true, 0, "", "locked", TEnd::Unchanged});
    }
    for (const TFaultCase& c : cases) {
        const std::string what = std::string(c.step) + (c.locked ? " (locked)" : "") + " answer " + std::to_string(c.answer);
        const QString doklad = dmL->GetPristiDoklad("p");
        Fill(doklad, "TR", 60);
        Pays("f0001");
        const QString before = Snapshot(), totals = Totals(), pristi = Pristi("p");
        const int documents = Count(Pokl()), rows = Count(dmC->taDenik());
        Fault(c.event, TableOf(QLatin1String(c.table)), c.locked);
        ExpectBoxes(boxes, c);
        EXPECT_EQ(Outcome([this] { Pokl().Post(); }), c.thrown) << what;
        DropFaults();
        switch (c.end) {
        case TEnd::Unchanged:
            EXPECT_EQ(Snapshot(), before) << what;
            // The record waits in insert to be saved again.
            EXPECT_EQ(Pokl().State(), db::TDataSetState::dsInsert) << what;
            Pokl().Cancel();
            break;
        case TEnd::WithoutTotals:
            EXPECT_EQ(Count(Pokl()), documents + 1) << what;
            EXPECT_EQ(Count(dmC->taDenik()), rows + 1) << what;
            EXPECT_EQ(Totals(), totals) << what;
            EXPECT_NE(Pristi("p"), pristi) << what;
            break;
        case TEnd::WithoutRaise:
            EXPECT_EQ(Count(Pokl()), documents + 1) << what;
            EXPECT_EQ(Count(dmC->taDenik()), rows + 1) << what;
            EXPECT_NE(Totals(), totals) << what;
            EXPECT_EQ(Pristi("p"), pristi) << what;
            // The next number is the user's to set now.
            Other("UPDATE %1.Ldoklady SET PristiCislo = ? WHERE Rada = 'p'", {lib::IncrementText(pristi)});
            break;
        }
        EXPECT_TRUE(boxes.Verify()) << what << boxes.Report().toStdString();
    }
}

// A save whose write meets a failure of the file (a full disk, a read-only,
// damaged or failing file) fails with that cause, wherever in the save it is
// met: inside the series' raise, the totals or the journal row it is not
// turned into "the number could not be raised" nor into the question of
// saving without totals. No box comes before the one the save's caller shows
// with the cause; the number and the totals stay as they were, the record
// waits in insert, and the same save goes through once the file is sound.
TEST_F(CashAtomicity, ASaveFailingOnTheFileFailsWithItsCauseAndChangesNothing)
{
    Open();
    Add(dmL->GetPristiDoklad("p"), "TR", 100, "f0001");
    const struct {
        const char* Event;
        const char* Table;
    } steps[] = {
        {"UPDATE OF PristiCislo", "Ldoklady"}, {"UPDATE OF Prijem", "Ldoklady"}, {"UPDATE OF Uhrazeno", "Lpz"},
        {"INSERT", "Cdenik"},                  {"INSERT", "LPokl"},
    };
    const struct {
        int Code;
        const char* Text;
    } failures[] = {
        {SQLITE_FULL, "Na disku není dost místa."},
        {SQLITE_READONLY, "Databázi nelze zapisovat (jen pro čtení)."},
        {SQLITE_IOERR_WRITE, "Soubor databáze nelze číst ani zapisovat (chyba disku)."},
        {SQLITE_CORRUPT, "Databázový soubor je poškozen."},
    };
    for (const auto& step : steps) {
        for (const auto& failure : failures) {
            const std::string what = std::string(step.Event) + " " + step.Table + " " + failure.Text;
            const QString doklad = dmL->GetPristiDoklad("p");
            Fill(doklad, "TR", 60);
            Pays("f0001");
            const QString before = Snapshot(), pristi = Pristi("p");
            FileFault(QString::fromUtf8(step.Event), TableOf(QLatin1String(step.Table)), failure.Code);
            QString said;
            try {
                Pokl().Post();
            } catch (const db::EDBEngineError& e) {
                said = e.Message();
            }
            DropFaults();
            EXPECT_EQ(said, QString::fromUtf8(failure.Text)) << what;
            EXPECT_EQ(Snapshot(), before) << what;
            EXPECT_EQ(Pristi("p"), pristi) << what;
            ASSERT_EQ(Pokl().State(), db::TDataSetState::dsInsert) << what;
            EXPECT_TRUE(boxes.Verify()) << what << boxes.Report().toStdString();
            // Once the file is sound the same record is saved, its number raised once.
            EXPECT_EQ(Outcome([this] { Pokl().Post(); }), "") << what;
            EXPECT_EQ(Pristi("p"), lib::IncrementText(pristi)) << what;
            EXPECT_EQ(Totals(), Rebuilt()) << what;
        }
    }
}

// The messages of a saved document are stored after its save has committed:
// a locked file met there leaves the document saved, and the user is not told
// the save failed (entering it again would store it twice).
TEST_F(CashAtomicity, ASaveThatCommittedIsNotReportedAsFailedWhenItsMessagesMeetALockedFile)
{
    Open();
    Fill("p0001", "TR", 60);
    HoldLocalFile();
    const QString outcome = Outcome([&] { Pokl().Post(); });
    DropFaults();
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(Pokl().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Pokl().FieldByName("Doklad").AsString(), "p0001");
    EXPECT_EQ(Count(Pokl()), 1);
    EXPECT_EQ(Num("SELECT Prijem FROM %1.Ldoklady WHERE Rada = 'p'"), 60);
}

TEST_F(CashAtomicity, AFailureAtAnyStepOfADeleteLeavesTheBooksAsTheyWere)
{
    Open();
    const QByteArray question = shell::KumulaceQuestionText().left(30).toUtf8();
    const QByteArray posting = kPosting.left(30).toUtf8();
    std::vector<TFaultCase> cases = {
        {"journal row refused", "DELETE", "Cdenik", false, ui::IDOK, posting.constData(), "abort", TEnd::Unchanged},
        {"journal row locked", "DELETE", "Cdenik", true, 0, "", "locked", TEnd::Unchanged},
        {"document's delete refused", "DELETE", "LPokl", false, 0, "", "error", TEnd::Unchanged},
        {"document's delete locked", "DELETE", "LPokl", true, 0, "", "locked", TEnd::Unchanged},
    };
    for (const auto& [total, table] : {std::pair{"UPDATE OF Prijem", "Ldoklady"}, {"UPDATE OF Vydej", "Ldoklady"},
                                       {"UPDATE OF PS", "Ldoklady"}, {"UPDATE OF Uhrazeno", "Lpz"},
                                       {"UPDATE OF UhrazVlastni", "Lpz"}}) {
        cases.push_back({total, total, table, false, ui::IDNO, question.constData(), "abort", TEnd::Unchanged});
        cases.push_back({total, total, table, false, ui::IDYES, question.constData(), "", TEnd::WithoutTotals});
        cases.push_back({total, total, table, true, 0, "", "locked", TEnd::Unchanged});
    }
    for (const TFaultCase& c : cases) {
        const std::string what = std::string(c.step) + (c.locked ? " (locked)" : "") + " answer " + std::to_string(c.answer);
        const QString doklad = dmL->GetPristiDoklad("p");
        Add(doklad, "TR", 60, "f0001");
        const QString before = Snapshot(), totals = Totals();
        const int documents = Count(Pokl()), rows = Count(dmC->taDenik());
        ASSERT_TRUE(Go(doklad));
        Fault(c.event, TableOf(QLatin1String(c.table)), c.locked);
        ExpectBoxes(boxes, c);
        EXPECT_EQ(Outcome([this] { Pokl().Delete(); }), c.thrown) << what;
        DropFaults();
        if (c.end == TEnd::Unchanged) {
            EXPECT_EQ(Snapshot(), before) << what;
        } else {
            EXPECT_EQ(Count(Pokl()), documents - 1) << what;
            EXPECT_EQ(Count(dmC->taDenik()), rows - 1) << what;
            EXPECT_EQ(Totals(), totals) << what;
        }
        EXPECT_EQ(Pokl().State(), db::TDataSetState::dsBrowse) << what;
        EXPECT_TRUE(boxes.Verify()) << what << boxes.Report().toStdString();
    }
}

} // namespace
