// The totals a cash document keeps in its series and the paid document: read
// from the stored row, exact, summed anew for a new series, and the remaining
// amount of a paid document read fresh; saves that meet a busy file or a
// deferred question.
#include "ledger/cash/CashFixture.h"

#include "platform/db/locks/FileLockProvider.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class CashTotals : public CashFixture {
protected:
    int Count(db::TTable& table)
    {
        db::TStmt st(*session, QStringLiteral("SELECT count(*) FROM %1").arg(ledger::StoredTableName(table)));
        return st.Step() ? int(st.Int64(0)) : -1;
    }
    // The journal's totals as "PR.Obrat VY.Obrat" and as its rows sum them.
    QString JournalTotals()
    {
        return QStringLiteral("%1 %2")
            .arg(Num("SELECT Obrat FROM %1.LSloupce WHERE Sloupec = 'PR'"))
            .arg(Num("SELECT Obrat FROM %1.LSloupce WHERE Sloupec = 'VY'"));
    }
    QString JournalRebuilt()
    {
        const ledger::TFirmValues firm = ledger::TRulesBinding::ReadFirm();
        QStringList parts;
        for (const char* code : {"PR", "VY"}) {
            qint64 s = 0;
            for (const auto& feed : ledger::TRulesBinding::FeedsInto(dmL->taSloupce()))
                if (feed.Cumulation->MasterField == "Obrat")
                    s += ledger::TRulesBinding::SumOfDetails(feed, {code}, firm);
            parts << QString::number(ledger::FromHundredths(s));
        }
        return parts.join(' ');
    }
};

TEST_F(CashTotals, AStalePageEditsAndDeletesWithTheAmountsAsStored)
{
    Open();
    Add("p0001", "TR", 100, "f0001");
    Add("p0002", "TR", 50, "f0001");
    Pokl().First();
    ASSERT_DOUBLE_EQ(Pokl().FieldByName("Castka").AsFloat(), 100);
    // Another station saves both documents anew, 150 and 70, with their totals.
    for (const auto& [cislo, difference] : {std::pair{"0001", 50}, {"0002", 20}}) {
        Other("UPDATE %1.LPokl SET Castka = Castka + ? WHERE DoklCislo = ?", {difference, cislo});
        Other("UPDATE %1.Ldoklady SET Prijem = Prijem + ? WHERE Rada = 'p'", {difference});
        Other("UPDATE %1.Lpz SET Uhrazeno = Uhrazeno + ?, UhrazVlastni = UhrazVlastni + ? WHERE DoklSCislo = '0001'",
              {difference, difference});
    }
    // This station still shows 100 and edits it to 120.
    Pokl().Edit();
    EXPECT_DOUBLE_EQ(Pokl().FieldByName("Castka").AsFloat(), 150); // the edit begins from the stored row
    Pokl().FieldByName("Castka").SetAsFloat(120);
    Pokl().Post();
    EXPECT_EQ(Totals(), "p: 190 0 0 | pa: 0 0 0 | f0001: 190 190 | f0002: 0 0");
    EXPECT_EQ(Totals(), Rebuilt());
    // The second is deleted from what this station read before.
    ASSERT_TRUE(Go("p0002"));
    Pokl().Delete();
    EXPECT_EQ(Totals(), "p: 120 0 0 | pa: 0 0 0 | f0001: 120 120 | f0002: 0 0");
    EXPECT_EQ(Totals(), Rebuilt());
    EXPECT_EQ(JournalTotals(), JournalRebuilt());
}

TEST_F(CashTotals, ASeriesCreatedUnderACodeDocumentsCarryGetsTheirSums)
{
    Open();
    Add("p0001", "TR", 100.10);
    Add("p0002", "NA", 30.05);
    Fill("p0003", "PS", 40);
    Pokl().Post();
    Add("pa0001", "TR", 7);
    auto& rady = dmL->taDoklRady();
    ASSERT_TRUE(rady.Locate("Rada", "p"));
    boxes.Expect(ui::IDNO, "Chcete záznam ponechat?");
    rady.Delete();
    EXPECT_EQ(Value("SELECT count(*) FROM %1.Ldoklady WHERE Rada = 'p'").toInt(), 0);
    for (const char* code : {"p", "q"}) {
        rady.Insert();
        rady.FieldByName("Rada").SetAsString(code);
        rady.FieldByName("Nazev").SetAsString("Nová");
        rady.FieldByName("Agenda").SetAsString("P");
        boxes.Expect(ui::IDYES, "Uložit záznam?");
        rady.Post();
    }
    EXPECT_EQ(Totals(), "p: 100.1 30.05 40 | pa: 7 0 0 | f0001: 0 0 | f0002: 0 0");
    EXPECT_EQ(Totals(), Rebuilt());
    EXPECT_EQ(Value("SELECT Prijem || ' ' || Vydej || ' ' || PS FROM %1.Ldoklady WHERE Rada = 'q'").toString(),
              "0.0 0.0 0.0");
}

TEST_F(CashTotals, OwnCurrencyAmountsOfForeignPaymentsAreExact)
{
    Open("J", true);
    Other("UPDATE %1.Lpz SET Mena = 'EUR' WHERE DoklSCislo = '0001'");
    struct Payment {
        const char* doklad;
        double castka, kurz;
        int mn;
    };
    // Own-currency amounts with more than two decimals: 33.33 x 25.123 = 837.34959 …
    const Payment payments[] = {
        {"e0001", 33.33, 25.123, 1}, {"e0002", 0.07, 25.125, 1},   {"e0003", 12.34, 2512.345, 100},
        {"e0004", 1.01, 25.0049, 1}, {"e0005", 99.99, 25.1251, 1}, {"e0006", 0.05, 25.1, 1},
    };
    for (const Payment& p : payments) {
        Fill(p.doklad, "TR", p.castka);
        Pokl().FieldByName("Kurz").SetAsFloat(p.kurz);
        Pokl().FieldByName("KurzMn").SetAsInteger(p.mn);
        Pays("f0001");
        Pokl().Post();
    }
    // An edit of the rate and a delete in between.
    ASSERT_TRUE(Go("e0002"));
    Pokl().Edit();
    Pokl().FieldByName("Kurz").SetAsFloat(24.987);
    Pokl().Post();
    ASSERT_TRUE(Go("e0004"));
    Pokl().Delete();
    const ledger::TFirmValues firm = ledger::TRulesBinding::ReadFirm();
    qint64 rebuilt = 0, uhrazeno = 0;
    for (const auto& feed : ledger::TRulesBinding::FeedsInto(dmL->taPZ())) {
        if (feed.Cumulation->MasterField == "UhrazVlastni")
            rebuilt += ledger::TRulesBinding::SumOfDetails(feed, {"f", "0001"}, firm);
        if (feed.Cumulation->MasterField == "Uhrazeno")
            uhrazeno += ledger::TRulesBinding::SumOfDetails(feed, {"f", "0001"}, firm);
    }
    const double stored = Num("SELECT UhrazVlastni FROM %1.Lpz WHERE DoklSCislo = '0001'");
    EXPECT_EQ(stored, ledger::FromHundredths(rebuilt)); // bit for bit
    EXPECT_EQ(Num("SELECT Uhrazeno FROM %1.Lpz WHERE DoklSCislo = '0001'"), ledger::FromHundredths(uhrazeno));
    // 837.34959 + 1.74909 (e0002 at 24.987) + 310.0233… + 2512.258749 + 1.255, each at hundredths
    EXPECT_EQ(rebuilt, 83735 + 175 + 31002 + 251226 + 126);
}

// Amounts are kept at hundredths as they are typed or computed, so that every
// total is the sum of the stored rows: the series', the paid document's in
// both currencies, and the journal's.
TEST_F(CashTotals, EveryTotalIsTheSumOfTheStoredAmounts)
{
    Open("J", true);
    Other("UPDATE %1.Lpz SET Mena = 'EUR' WHERE DoklSCislo = '0001'");
    const struct {
        const char* doklad;
        double typed;
        const char* stored; // "Castka CastkaVlastni" as stored
    } cases[] = {
        {"p0001", 0.005, "0.01 0.01"},   {"p0002", 0.005, "0.01 0.01"},   {"p0003", 0.0049, "0 0"},
        {"e0001", 0.001, "0 0"},         {"e0002", 0.125, "0.13 3.29"},   {"e0003", 1.2345, "1.23 31.12"},
    };
    for (const auto& c : cases) {
        Fill(c.doklad, "TR", c.typed);
        Pokl().FieldByName("Kurz").SetAsFloat(c.doklad[0] == 'e' ? 25.3 : 1);
        if (c.doklad[0] == 'e')
            Pays("f0001");
        ASSERT_TRUE(TryPost(Pokl())) << c.doklad;
        EXPECT_EQ(QStringLiteral("%1 %2")
                      .arg(Num("SELECT Castka FROM %1.LPokl WHERE Doklad = ?", {c.doklad}))
                      .arg(Num("SELECT CastkaVlastni FROM %1.LPokl WHERE Doklad = ?", {c.doklad})),
                  c.stored)
            << c.doklad;
    }
    // The stored rows summed (each a whole number of hundredths).
    EXPECT_EQ(Num("SELECT Prijem FROM %1.Ldoklady WHERE Rada = 'p'"),
              Num("SELECT round(sum(Castka), 2) FROM %1.LPokl WHERE DoklRada = 'p'"));
    EXPECT_EQ(Num("SELECT Prijem FROM %1.Ldoklady WHERE Rada = 'p'"), 0.02);
    EXPECT_EQ(Num("SELECT Uhrazeno FROM %1.Lpz WHERE DoklSCislo = '0001'"),
              Num("SELECT round(sum(Castka), 2) FROM %1.LPokl WHERE DoklRada = 'e'"));
    EXPECT_EQ(Num("SELECT UhrazVlastni FROM %1.Lpz WHERE DoklSCislo = '0001'"),
              Num("SELECT round(sum(CastkaVlastni), 2) FROM %1.LPokl WHERE DoklRada = 'e'"));
    EXPECT_EQ(Num("SELECT Obrat FROM %1.LSloupce WHERE Sloupec = 'PR'"),
              Num("SELECT round(sum(CastkaVlastni), 2) FROM %1.LPokl"));
    EXPECT_EQ(Totals(), Rebuilt());
}

TEST_F(CashTotals, ThePaidDocumentsRemainingAmountIsReadFresh)
{
    Open();
    Other("UPDATE %1.Lpz SET ZaklDPHz = 800, DPHz = 200, BezDane = NULL WHERE DoklSCislo = '0001'");
    auto& pz = dmL->taPZ();
    pz.Last();
    const QString position = pz.FieldByName("DokladS").AsString();
    // Another station's payment of 400 has committed since this station read the list.
    Other("UPDATE %1.Lpz SET Uhrazeno = 400, UhrazVlastni = 400 WHERE DoklSCislo = '0001'");
    Fill("p0001", "NA", 0);
    boxes.Expect(ui::IDYES, "Přepsat hodnoty údajů podle záznamu pohledávek a závazků?");
    Pokl().FieldByName("DokladS").SetAsString("f0001");
    EXPECT_EQ(Pokl().FieldByName("DoklSRada").AsString(), "f");
    EXPECT_EQ(Pokl().FieldByName("Druh").AsString(), "TR");
    EXPECT_EQ(Pokl().FieldByName("SmerPlatby").AsString(), "P");
    EXPECT_EQ(Pokl().FieldByName("Text").AsString(), "Pohledávka");
    EXPECT_DOUBLE_EQ(Pokl().FieldByName("Castka").AsFloat(), 600);
    EXPECT_DOUBLE_EQ(Pokl().FieldByName("ZaklDPHz").AsFloat(), 800);
    EXPECT_DOUBLE_EQ(Pokl().FieldByName("DPHz").AsFloat(), 200); // copied, not computed from the base
    EXPECT_TRUE(Pokl().FieldByName("BezDane").IsNull());
    EXPECT_EQ(pz.FieldByName("DokladS").AsString(), position);
    Pokl().Cancel();
    // A document in another currency leaves the amount to the user.
    Fill("e0001", "TR", 5);
    boxes.Expect(ui::IDYES, "Přepsat hodnoty");
    boxes.Expect(ui::IDOK, "Měna závazku je jiná než je měna v převodním příkazu, doplňte uhrazovanou částku ručně.");
    Pokl().FieldByName("DokladS").SetAsString("f0001");
    EXPECT_DOUBLE_EQ(Pokl().FieldByName("Castka").AsFloat(), 5);
    Pokl().Cancel();
    // The variable symbol of exactly one paid document names it.
    Fill("p0001", "NA", 1);
    boxes.Expect(ui::IDNO, "Přepsat hodnoty");
    Pokl().FieldByName("VarSym").SetAsString("222");
    EXPECT_EQ(Pokl().FieldByName("DokladS").AsString(), "f0002");
    EXPECT_EQ(Pokl().FieldByName("DoklSCislo").AsString(), "0002");
    Pokl().Cancel();
}

TEST_F(CashTotals, ABusyFileEndsTheSaveWithoutTheQuestionAndWithoutAHalfPosting)
{
    Open();
    Add("p0001", "TR", 100, "f0001");
    for (const bool journalFile : {false, true}) {
        const QString before = Snapshot();
        // Another connection holds the write lock of the ledger's or the journal's shared file.
        sqlite3* holder = nullptr;
        const QByteArray path =
            (journalFile ? dmC->dbS().FilePath() : dmL->dbS().FilePath()).toUtf8();
        ASSERT_EQ(sqlite3_open(path.constData(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        Fill("p0002", "TR", 60);
        Pays("f0001");
        try {
            Pokl().Post();
            ADD_FAILURE() << "saved while the file was held";
        } catch (const db::EDBEngineError& e) {
            EXPECT_TRUE(e.HasCode(db::kErrLocked)) << e.Message().toStdString();
        }
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        EXPECT_EQ(Snapshot(), before) << journalFile;
        // Saved again once the file is free: the document, its journal row and its totals.
        Pokl().Post();
        EXPECT_EQ(Count(Pokl()), Count(dmC->taDenik())) << journalFile;
        EXPECT_EQ(Totals(), Rebuilt()) << journalFile;
        ASSERT_TRUE(Go("p0002"));
        Pokl().Delete();
    }
}

TEST_F(CashTotals, ADeferredQuestionRunsTheSaveAgainWithoutAskingTwice)
{
    Open();
    Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Plneni, Zahranicni) VALUES ('T', 'Tuzemsko', 'U', 0)");
    Pokl().ConfirmUsrPost = true;
    Fill(dmL->GetPristiDoklad("p"), "TR", 121.13);
    Pokl().FieldByName("DatumDPH").SetValue(QDate(2026, 3, 1));
    Pokl().FieldByName("TypDPH").SetAsString("T");
    Quiet(Pokl().FieldByName("ZaklDPHz"), 100.10);
    Quiet(Pokl().FieldByName("DPHz"), 21.02);
    // The series' raise fails inside the save: its box waits for the rollback.
    Fault("UPDATE OF PristiCislo", dmL->taDoklRady(), false);
    boxes.Expect(ui::IDYES, "Uložit záznam?");
    dialogs.ExpectCheck(ui::IDCANCEL); // the total's warning, ignored
    boxes.Expect(ui::IDOK, "Nepodařilo se zvýšit číslo dokladu v řadě p,");
    Pokl().Post();
    DropFaults();
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_EQ(Journal(), "p/0001:121.13:P:PR");
    EXPECT_EQ(Count(Pokl()), 1);
    EXPECT_EQ(Totals(), Rebuilt());
}

class CashLocks : public CashTotals {
protected:
    void SetUp() override
    {
        CashTotals::SetUp();
        // Record locks between stations, for every firm table opened from now on.
        session->SetLockProvider(&locks);
    }
    db::locks::TFileLockProvider locks{QStringLiteral("Novák")};
};

TEST_F(CashLocks, ADocumentAnotherStationEditsIsNeitherEditedNorDeletedHere)
{
    Open();
    Add("p0001", "TR", 100, "f0001");
    // Another station holds the document in edit.
    db::TSession otherSession(tmp.file("station.sqlite"));
    db::locks::TFileLockProvider otherLocks(QStringLiteral("Svoboda"));
    otherSession.SetLockProvider(&otherLocks);
    db::TDatabase otherDb(otherSession, "OtherLS", firmRoot + "/LDATA/S");
    {
        db::TTable held(otherSession);
        held.SetDatabase(&otherDb);
        held.SetTableName("LPokl.DB");
        held.Open();
        held.Edit();
        const QString before = Snapshot();
        ASSERT_TRUE(Go("p0001"));
        auto locked = [](const std::function<void()>& op) {
            try {
                op();
            } catch (const db::EDBEngineError& e) {
                return e.HasCode(db::kErrLocked);
            }
            return false;
        };
        EXPECT_TRUE(locked([this] { Pokl().Edit(); }));
        EXPECT_EQ(Pokl().State(), db::TDataSetState::dsBrowse);
        EXPECT_TRUE(locked([this] { Pokl().Delete(); }));
        EXPECT_EQ(Snapshot(), before);
        held.Cancel();
        held.Close();
    }
    // Given back, the document is edited here, its totals with it.
    ASSERT_TRUE(Go("p0001"));
    Pokl().Edit();
    Pokl().FieldByName("Castka").SetAsFloat(80);
    Pokl().Post();
    EXPECT_EQ(Totals(), "p: 80 0 0 | pa: 0 0 0 | f0001: 80 80 | f0002: 0 0");
    EXPECT_EQ(Totals(), Rebuilt());
}

} // namespace
