// The firm record and the firm's accounts: a new tracked period recomputes the
// journal's totals in the record's own save, the main account moves in the
// account's own save, and the record's other rules.
#include "support/JournalFirmFixture.h"

#include "data/forms/FormRegistry.h"
#include "platform/db/locks/FileLockProvider.h"
#include "platform/db/locks/LockFile.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class FirmRecord : public JournalFixture {
protected:
    // The firm with its journal open.
    void Open(const QString& type = "J")
    {
        JournalFixture::Open(type);
        if (dmC)
            dmC->taDenik().Open();
    }
    // Rows in and out of the tracked period 2026, an opening balance among them.
    void OpenWithJournal(const QString& type = "J")
    {
        Open(type);
        WriteRow("0001", Day(1, 3, 2026), "TR", "P", "PR", 100);
        WriteRow("0002", Day(1, 8, 2026), "NA", "V", "VY", 40);
        WriteRow("0003", Day(2, 1, 2026), "PS", "P", "PR", 30);
        WriteRow("0004", Day(1, 12, 2025), "TR", "P", "PR", 7);
        dmL->taFirma().Open();
        dmL->taFirma().First();
    }
    lib::TFTable& Firma() { return dmL->taFirma(); }
    // The firm record's tracked period typed in its window.
    void TypePeriod(const QDate& od, const QDate& do_)
    {
        Firma().Edit();
        Firma().FieldByName("SledovaneObdobiOd").SetValue(od);
        Firma().FieldByName("SledovaneObdobiDo").SetValue(do_);
    }
    QString StoredPeriod()
    {
        return Value("SELECT SledovaneObdobiOd || '..' || SledovaneObdobiDo FROM %1.LFirma").toString();
    }
    // The kinds window, open, counting its refreshes.
    std::unique_ptr<data::TFormPublication> KindsWindow()
    {
        data::TFormEntry e;
        e.ClassName = "TfmLDruhy";
        e.Refresh = {{"RefreshTotals", [this] { ++refreshes; }}};
        return std::make_unique<data::TFormPublication>(std::move(e));
    }
    int refreshes = 0;

    void DestroyModules() override
    {
        JournalFixture::DestroyModules();
        session->SetLockProvider(nullptr);
        locks.reset();
    }
    std::unique_ptr<db::locks::TFileLockProvider> locks;
};

const char* const kYear = "100 30 40 0 | 100 40 30";
const char* const kSecondHalf = "0 30 40 0 | 0 40 0";

} // namespace

TEST_F(FirmRecord, ATrackedPeriodTypedAndCancelledChangesNoTotal)
{
    OpenWithJournal();
    ASSERT_EQ(Totals(), kYear);
    const auto kinds = KindsWindow();
    TypePeriod(Day(1, 7, 2026), Day(31, 12, 2026));
    EXPECT_EQ(Totals(), kYear);
    Firma().Cancel();
    EXPECT_EQ(Totals(), kYear);
    EXPECT_EQ(StoredPeriod(), "2026-01-01..2026-12-31");
    EXPECT_EQ(refreshes, 0);
}

TEST_F(FirmRecord, ASavedTrackedPeriodRecomputesTheTotalsInTheSave)
{
    OpenWithJournal();
    const auto kinds = KindsWindow();
    TypePeriod(Day(1, 7, 2026), Day(31, 12, 2026));
    Firma().Post();
    EXPECT_EQ(StoredPeriod(), "2026-07-01..2026-12-31");
    EXPECT_EQ(Totals(), kSecondHalf);
    EXPECT_EQ(Totals(), Rebuilt());
    EXPECT_EQ(refreshes, 1);
    // The next journal rows are posted for the saved period.
    WriteRow("0005", Day(1, 3, 2026), "TR", "P", "PR", 5);
    WriteRow("0006", Day(1, 9, 2026), "TR", "P", "PR", 3);
    EXPECT_EQ(Totals(), "3 30 40 0 | 3 40 0");
    EXPECT_EQ(Totals(), Rebuilt());
    // A save that leaves the period alone recomputes nothing.
    Other("UPDATE %1.LSloupce SET Obrat = 99 WHERE Sloupec = 'PR'");
    Firma().Edit();
    Firma().FieldByName("Telefon").SetAsString("603 111 222");
    Firma().Post();
    EXPECT_EQ(Total("LSloupce", "Sloupec", "PR", "Obrat"), 99);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(FirmRecord, TheSaveSucceedsWhileAnotherStationHasTheKindsAndColumnsOpen)
{
    locks = std::make_unique<db::locks::TFileLockProvider>("Jan");
    session->SetLockProvider(locks.get());
    OpenWithJournal();
    for (auto* t : {&dmL->taSloupce(), &dmL->taDruhy()})
        t->Open();
    db::locks::TLockFile otherStation(dmL->taSloupce().Database()->FilePath(), "Eva");
    otherStation.OpenTable("LSloupce.DB");
    otherStation.OpenTable("Ldruhy.DB");
    TypePeriod(Day(1, 7, 2026), Day(31, 12, 2026));
    Firma().Post();
    EXPECT_EQ(Totals(), kSecondHalf);
    otherStation.CloseTable("LSloupce.DB");
    otherStation.CloseTable("Ldruhy.DB");
}

TEST_F(FirmRecord, ADoubleEntryFirmRecomputesNothing)
{
    OpenWithJournal("P");
    Other("UPDATE %1.LSloupce SET Obrat = 99");
    Other("UPDATE %1.Ldruhy SET Obrat = 99");
    const QString before = Totals();
    const auto kinds = KindsWindow();
    TypePeriod(Day(1, 7, 2026), Day(31, 12, 2026));
    Firma().Post();
    EXPECT_EQ(StoredPeriod(), "2026-07-01..2026-12-31");
    EXPECT_EQ(Totals(), before);
    // The kinds window shows its totals again all the same.
    EXPECT_EQ(refreshes, 1);
}

TEST_F(FirmRecord, AFailedRecomputationFailsTheSaveAndKeepsEverything)
{
    OpenWithJournal();
    dmC->RebuildFault = [] { throw db::EDatabaseError("injected"); };
    TypePeriod(Day(1, 7, 2026), Day(31, 12, 2026));
    EXPECT_THROW(Firma().Post(), db::EDatabaseError);
    EXPECT_EQ(Firma().State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(StoredPeriod(), "2026-01-01..2026-12-31");
    EXPECT_EQ(Totals(), kYear);
    dmC->RebuildFault = nullptr;
    Firma().Post();
    EXPECT_EQ(Totals(), kSecondHalf);
}

// Another station saves a journal row (its row and its relative additions to
// the column and kind, in one transaction) while this station's firm record
// recomputes the totals: between the journal's read and the write of the
// totals. Its save waits or is told the file is locked and saves again after;
// either way the row is in the totals.
TEST_F(FirmRecord, ARowAnotherStationSavesDuringTheRecomputationIsKept)
{
    OpenWithJournal();
    db::TSessionOptions quick;
    quick.BusyTimeoutMs = 100;
    db::TSession station(tmp.file("station.sqlite"), quick);
    db::TDatabase ledger(station, "StationLS", firmRoot + "/LDATA/S");
    db::TDatabase journal(station, "StationCS", firmRoot + "/CDATA/S");
    const QString l = QStringLiteral("\"%1\"").arg(ledger.EnsureAttached());
    const QString c = QStringLiteral("\"%1\"").arg(journal.EnsureAttached());
    auto save = [&] {
        ledger.StartTransaction();
        try {
            station.ExecSQL("INSERT INTO " + c + ".Cdenik(DoklRada, DoklCislo, Klic, Datum, Druh, SmerPlatby, Sloupec,"
                            " Celkem) VALUES ('PD', '0009', 0, '2026-09-01', 'TR', 'P', 'PR', 25)");
            station.ExecSQL("UPDATE " + l + ".LSloupce SET Obrat = Obrat + 25 WHERE Sloupec = 'PR'");
            station.ExecSQL("UPDATE " + l + ".Ldruhy SET Obrat = Obrat + 25 WHERE Druh = 'TR'");
            ledger.Commit();
            return true;
        } catch (const db::EDBEngineError&) {
            ledger.Rollback();
            return false;
        }
    };
    bool saved = false;
    dmC->AfterJournalRead = [&] { saved = save(); };
    TypePeriod(Day(1, 7, 2026), Day(31, 12, 2026));
    Firma().Post();
    dmC->AfterJournalRead = nullptr;
    if (!saved) {
        ASSERT_TRUE(save());
    }
    EXPECT_EQ(Totals(), "25 30 40 0 | 25 40 0");
    EXPECT_EQ(Totals(), Rebuilt());
}

TEST_F(FirmRecord, TheRecordIsUniqueWarnsOfABadNumberAndSetsTheProcessedPeriod)
{
    Open();
    Firma().Open();
    // A second record is refused without a word.
    EXPECT_THROW(Firma().Insert(), db::EAbort);
    EXPECT_EQ(Firma().State(), db::TDataSetState::dsBrowse);

    // The identification number's warning comes before the save; fixing it
    // keeps the record in edit, ignoring it saves.
    Firma().First();
    Firma().Edit();
    Firma().FieldByName("ICO").SetAsString("12345678");
    dialogs.ExpectCheck(ui::IDOK, 0, true);
    EXPECT_FALSE(TryPost(Firma()));
    EXPECT_EQ(dialogs.Lists().back().caption, "Nesrovnalosti - Nastavení firmy");
    EXPECT_EQ(dialogs.Lists().back().warnings,
              QStringList{"Chybné IČO. Není splněna kontrola na modulo 11. Prověřte jej."});
    EXPECT_EQ(Firma().State(), db::TDataSetState::dsEdit);

    // The processed period guards the documents from the save on.
    Firma().FieldByName("ZpracovavaneObdobiOd").SetText("1.4.2026");
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_TRUE(TryPost(Firma()));
    EXPECT_EQ(dmL->ObdobiOd(), D(1, 4, 2026));
    EXPECT_EQ(dmL->ObdobiDo(), 0);
    EXPECT_TRUE(dmL->CheckObdobi());
    Firma().Edit();
    Firma().FieldByName("ZpracovavaneObdobiOd").Clear();
    Firma().FieldByName("ICO").SetAsString("12345679");
    Firma().Post();
    EXPECT_FALSE(dmL->CheckObdobi());

    // Calculated when read.
    Other("UPDATE %1.LFirma SET TypOrganizace = 'H', Stat = 'SK', PSC = '81101'");
    Firma().Refresh();
    EXPECT_EQ(Firma().FieldByName("CaTypOrgText").AsString(), "Domácí");
    EXPECT_TRUE(Firma().FieldByName("CaSlovensko").AsBoolean());
    EXPECT_EQ(Firma().FieldByName("CaPSC6").AsString(), "811 01");
}

// --- the firm's accounts --------------------------------------------------------------------------

namespace {

class FirmAccounts : public CodeListsFixture {
protected:
    void SetUp() override
    {
        CodeListsFixture::SetUp();
        if (HasFatalFailure())
            return;
        session->ExecSQL(QStringLiteral("INSERT INTO %1(Kod, Nazev) VALUES ('0800', 'Česká spořitelna'), ('0100', 'KB')")
                             .arg(ledger::StoredTableName(dmG->Table("taBanky"))));
        Connect("J");
        Ucty().Open();
        dmL->taFirma().Open();
        dmL->taFirma().First();
        AddUcet("A", "2000145399", "0800", "", true);
        AddUcet("B", "2000145399", "0800", "7", false);
        AddUcet("C", "1234567899", "0100", "", false);
    }
    lib::TFTable& Ucty() { return dmL->taFirmaUct(); }
    void AddUcet(const QString& nazev, const QString& ucet, const QString& banka, const QString& spec, bool hlavni)
    {
        Ucty().Insert();
        Ucty().FieldByName("NazevUctu").SetAsString(nazev);
        Ucty().FieldByName("BaUcet").SetAsString(ucet);
        Ucty().FieldByName("KodBanky").SetAsString(banka);
        Ucty().FieldByName("SpecSym").SetAsString(spec);
        Ucty().FieldByName("Hlavni").SetAsBoolean(hlavni);
        Ucty().Post();
    }
    void SetHlavni(const QString& nazev, bool hlavni)
    {
        ASSERT_TRUE(Ucty().Locate("NazevUctu", nazev));
        Ucty().Edit();
        Ucty().FieldByName("Hlavni").SetAsBoolean(hlavni);
    }
    // The main accounts and the firm's account: "B | 2000145399/0800/7".
    QString State()
    {
        QStringList main;
        db::TStmt st(*session, QStringLiteral("SELECT NazevUctu FROM %1 WHERE Hlavni = 1 ORDER BY NazevUctu")
                                   .arg(ledger::StoredTableName(Ucty())));
        while (st.Step())
            main << st.Text(0);
        return main.join(",") + " | "
               + Value("SELECT BaUcet || '/' || KodBanky || '/' || SpecSym FROM %1.LFirma").toString();
    }
};

} // namespace

TEST_F(FirmAccounts, TheMainAccountMovesInTheAccountsSave)
{
    EXPECT_EQ(State(), "A | 2000145399/0800/");
    // A new account has a statement file kept after processing.
    Ucty().Insert();
    EXPECT_FALSE(Ucty().FieldByName("SmazatVypisPoZprac").IsNull());
    EXPECT_FALSE(Ucty().FieldByName("SmazatVypisPoZprac").AsBoolean());
    Ucty().Cancel();

    struct Step { const char* account; bool hlavni; bool save; const char* state; };
    const Step steps[] = {
        {"B", true, false, "A | 2000145399/0800/"},   // cancelled: nothing changed
        {"B", true, true, "B | 2000145399/0800/7"},   // differs from A only in the symbol
        {"C", true, true, "C | 1234567899/0100/"},
        {"C", false, true, " | //"},                  // no main account left
        {"A", true, true, "A | 2000145399/0800/"},
        {"A", true, true, "A | 2000145399/0800/"},    // saved again: still the one
    };
    for (const Step& s : steps) {
        SetHlavni(s.account, s.hlavni);
        if (s.save)
            Ucty().Post();
        else
            Ucty().Cancel();
        EXPECT_EQ(State(), s.state) << s.account << " " << s.hlavni << " " << s.save;
    }
}

TEST_F(FirmAccounts, AFirmRecordHeldInEditKeepsItsEditAndShowsTheNewAccount)
{
    auto& firma = dmL->taFirma();
    firma.Edit();
    firma.FieldByName("Telefon").SetAsString("603 111 222");
    SetHlavni("B", true);
    Ucty().Post();
    EXPECT_EQ(firma.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(firma.FieldByName("Telefon").AsString(), "603 111 222");
    EXPECT_EQ(firma.FieldByName("SpecSym").AsString(), "7");
    EXPECT_EQ(State(), "B | 2000145399/0800/7");
    firma.Post();
    EXPECT_EQ(State(), "B | 2000145399/0800/7");
    EXPECT_EQ(Value("SELECT Telefon FROM %1.LFirma").toString(), "603 111 222");

    // Cancelling the firm's edit keeps the account saved meanwhile.
    firma.Edit();
    SetHlavni("C", true);
    Ucty().Post();
    firma.Cancel();
    EXPECT_EQ(State(), "C | 1234567899/0100/");
}

TEST_F(FirmAccounts, AnAccountThatCannotBeSavedMovesNothing)
{
    // The account's own write fails (its short name is taken).
    Ucty().Insert();
    Ucty().FieldByName("NazevUctu").SetAsString("A");
    Ucty().FieldByName("BaUcet").SetAsString("1234567899");
    Ucty().FieldByName("KodBanky").SetAsString("0100");
    Ucty().FieldByName("Hlavni").SetAsBoolean(true);
    EXPECT_THROW(Ucty().Post(), db::EDatabaseError);
    Ucty().Cancel();
    EXPECT_EQ(State(), "A | 2000145399/0800/");
}
