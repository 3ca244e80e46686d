// The ledger module's frame: its tables and hubs, the order it opens them in,
// the captions by organisation type, the tracked period, the variable-symbol
// count and the text handlers of its fields.
#include "ledger/LedgerFixture.h"

#include "data/notify/NotifyEvents.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"

using namespace orbela;
using namespace orbela::test;

// The component name does not follow from the file name by a rule: LPokl.DB gives taPokladna,
// while LPrePrP.DB gives taPrevPrikP. The pairs therefore have to be spelled out. They also cover
// a name without an extension and one in lower case.
TEST(LedgerModuleNames, ComponentNamesAreThoseTheWindowsBind)
{
    struct Case { const char* file; const char* component; };
    for (const Case c : {Case{"LFirma.DB", "taFirma"}, Case{"LPokl.DB", "taPokladna"}, Case{"Lpz.DB", "taPZ"},
                         Case{"LPrePrP.DB", "taPrevPrikP"}, Case{"Ldoklady", "taDoklRady"},
                         Case{"Lrozvrh.DB", "taRozvrh"}, Case{"lagendy.db", "taAgendy"},
                         Case{"LDphz.DB", "taLDphz"}})
        EXPECT_EQ(ledger::ComponentNameOf(c.file), c.component) << c.file;
}

// A zero bound leaves that side of the period open, and a bound that is set belongs to the period.
// With od 45000 and do_ 0, the date 44999 is out while 45000 and 45600 are in. With do_ 45100 the
// last day that fits is 45100 itself.
TEST(LedgerModuleNames, TrackedPeriodBounds)
{
    const lib::TDateTime start = 45000, end = 45100;
    struct Case { lib::TDateTime od, do_, date; bool in; };
    for (const Case c : {Case{0, 0, 1, true}, Case{start, 0, start - 1, false}, Case{start, 0, start, true},
                         Case{start, 0, end + 500, true}, Case{0, end, 1, true}, Case{0, end, end, true},
                         Case{0, end, end + 1, false}, Case{start, end, start - 1, false},
                         Case{start, end, end + 1, false}, Case{start, end, end, true}})
        EXPECT_EQ(ledger::IsInPeriod(c.date, c.od, c.do_), c.in) << c.od << " " << c.do_ << " " << c.date;
}

// Indexes start at zero, so Items(3) is the last of the four types. A code has to match whole and
// in the same case: "f", the empty text and the joined "FZ" are all refused.
TEST(LedgerModuleNames, InvoiceTypesCompareExactly)
{
    const auto& t = ledger::TypyDokladu();
    ASSERT_EQ(t.Count(), 4);
    EXPECT_EQ(t.Items(1).Kod, "Z");
    EXPECT_EQ(t.Items(1).Nazev, "Zálohová faktura");
    EXPECT_EQ(t.Items(3).Nazev, "Dobropis");
    for (const char* code : {"F", "Z", "P", "D"})
        EXPECT_TRUE(t.IsTypDokladu(code)) << code;
    for (const char* code : {"f", "", "FZ", "X"})
        EXPECT_FALSE(t.IsTypDokladu(code)) << code;
}

class LedgerModule : public LedgerFixture {};

// No Connect is called here, so the module stands as constructed: tables and hubs exist, but there
// is no firm record to read a type from.
TEST_F(LedgerModule, WithoutAFirmTheTypeIsEmptyAndTheFrameIsComplete)
{
    // Held in a local pointer so that it can be released before dmL at the end of the test.
    auto dmC = data::CreateDataModule<ledger::TdmC>(*session);
    EXPECT_EQ(ledger::dmL, dmL.get());
    EXPECT_EQ(data::dmLModule, dmL.get());
    EXPECT_EQ(dmL->GetTypOrganizace(), QString());
    EXPECT_FALSE(dmL->IsJednoduche() || dmL->IsPodvojne() || dmL->IsDomaci());
    // The firm tables but the notes, a second cursor on the chart of accounts
    // and the agenda names of the local folder.
    EXPECT_EQ(dmL->Tables().size(), 32u);
    // taRozvrhW and taRozvrh are two table objects over the one file Lrozvrh.DB, so each has a
    // position of its own.
    EXPECT_EQ(&dmL->taRozvrhW(), &dmL->TableByName("taRozvrhW"));
    EXPECT_NE(&dmL->taRozvrhW(), &dmL->taRozvrh());
    EXPECT_EQ(dmL->taRozvrhW().TableName(), "Lrozvrh.DB");
    EXPECT_FALSE(dmL->EntryOf(dmL->taAgendy())->Shared);
    EXPECT_EQ(dmL->FindTable("taLMemo"), nullptr);
    // The item tables are details of their documents.
    EXPECT_EQ(dmL->taBankaP().MasterSource(), &dmL->DataSource("Banka"));
    EXPECT_EQ(dmL->taBankaP().MasterFields(), "DoklRada;DoklCislo");
    EXPECT_EQ(dmL->taAdrOs().MasterFields(), "Firma");

    // 28 hubs, each on its data source; the firm record has none.
    ASSERT_EQ(ledger::TdmL::HubNames().size(), 28);
    // A missing hub has to end the test at once, because the checks below dereference what Notify
    // returns.
    for (const QString& hub : ledger::TdmL::HubNames())
        ASSERT_NE(dmL->Notify(hub), nullptr) << hub.toStdString();
    EXPECT_EQ(&dmL->Notify("nePokladna")->DataSource(), &dmL->DataSource("Pokladna"));
    EXPECT_EQ(&dmL->Notify("nePrevPrikP")->DataSource(), &dmL->DataSource("PrevPrikP"));
    EXPECT_EQ(dmL->Notify("neFirma"), nullptr);

    // Both confirmations are switched off for the module, yet taDoklRady keeps its question on
    // saving. A caller cannot silence that table through these flags.
    dmL->SetConfirmFlags(false, false);
    EXPECT_TRUE(dmL->taDoklRady().ConfirmUsrPost);   // the series always ask
    EXPECT_FALSE(dmL->taPokladna().ConfirmUsrPost);
    EXPECT_FALSE(dmL->taPokladna().ConfirmUsrDelete);

    // Destroying dmL has to clear both the global module pointer and the organisation type
    // callback, otherwise later code would reach into a module that no longer exists.
    dmC.reset();
    dmL.reset();
    EXPECT_EQ(data::dmLModule, nullptr);
    EXPECT_FALSE(static_cast<bool>(data::TypOrganizaceSource));
}

TEST_F(LedgerModule, OpeningFollowsTheFixedOrderAndLeavesTheInvoiceTablesClosed)
{
    // The handlers go on before Connect, because Connect is what opens the tables. Each one
    // appends its table's name, so the vector holds the real order of opening.
    std::vector<QString> opened;
    for (auto* t : dmL->Tables())
        t->AfterOpen = [&opened](db::TDataSet& ds) { opened.push_back(ds.Name); };
    Connect();
    // These are 30 of the module's 32 tables; the two missing ones are checked as closed below.
    // Masters come before their details, as with taAdresy before taAdrOs and taBanka before
    // taBankaP.
    const std::vector<QString> expected{
        "taAlgoritmy", "taAgendy",   "taMeny",    "taStred",    "taVykony",   "taZakazky", "taRozvrh",
        "taRozvrhW",   "taDoklRady", "taTridy",   "taSloupce",  "taDruhy",    "taSDph",    "taSkupPol",
        "taAdresy",    "taAdrOs",    "taAdrUct",  "taFirma",    "taFirmaUct", "taPZ",      "taCeny",
        "taCenik",     "taCenikC",   "taCenikS",  "taPokladna", "taIntDokl",  "taBanka",   "taBankaP",
        "taPrevPrik",  "taPrevPrikP"};
    EXPECT_EQ(opened, expected);
    EXPECT_FALSE(dmL->taPZP().Active());
    EXPECT_FALSE(dmL->TableByName("taLDphz").Active());
    // The key counters exist once the firm is connected, including the one for Lpzp.DB, although
    // taPZP itself stays closed.
    for (const char* counter : {"LPrePrP.DB", "LBankap.DB", "Lpzp.DB"})
        EXPECT_TRUE(sys->taKlice().Locate("Nazev", QString::fromLatin1(counter))) << counter;
}

TEST_F(LedgerModule, CaptionsFollowTheOrganisationType)
{
    // Household, then the other types, then a firm record whose type is empty.
    struct Case { const char* type; bool household; };
    const QStringList household{"Hotovost", "Plánované příjmy a výdaje", "Druhy příjmů a výdajů",
                                "Skupiny příjmů a výdajů", "Místa", "Činnosti", "Osoby",
                                "Přepsat hodnoty údajů podle záznamu plánovaných příjmů a výdajů?"};
    const QStringList firm{"Pokladna", "Pohledávky a závazky", "Druhy účtování", "Sloupce peněžního deníku",
                           "Střediska", "Výkony", "Zakázky",
                           "Přepsat hodnoty údajů podle záznamu pohledávek a závazků?"};
    // The order of the captions here must match the two lists above, since they are compared as
    // whole lists.
    auto captions = [this] {
        return QStringList{dmL->NazevPokladna,  dmL->NazevPZ,     dmL->NazevDruhy,   dmL->NazevSloupce,
                           dmL->NazevStrediska, dmL->NazevVykony, dmL->NazevZakazky, dmL->DotazPrepsatPZ};
    };
    // The firm wording is also the default, so windows have usable captions before a firm is
    // connected.
    EXPECT_EQ(captions(), firm);  // before any firm
    Connect("H");
    EXPECT_EQ(captions(), household);
    // An empty type falls back to the firm wording. The closing "H" shows that the captions can
    // change back to the household ones, not just away from them.
    for (const Case c : {Case{"J", false}, Case{"P", false}, Case{"", false}, Case{"H", true}}) {
        dmL->taFirma().Edit();
        dmL->taFirma().FieldByName("TypOrganizace").SetAsString(c.type);
        dmL->taFirma().Post();
        // The captions are compared only after FirmChanged, which follows the saved change of
        // type.
        dmL->FirmChanged();
        EXPECT_EQ(captions(), c.household ? household : firm) << c.type;
    }
}

// The date 1 June 2030 turns from inside to outside with no Refresh in between. The bounds must
// therefore come from the stored row at the time of the call, not from values kept by the module
// or its cursor.
TEST_F(LedgerModule, TheTrackedPeriodIsReadFreshOnEveryTest)
{
    Connect("J", "SledovaneObdobiOd", {"2024-01-01"});
    EXPECT_FALSE(dmL->IsInSledovaneObdobi(D(31, 12, 2023)));
    EXPECT_TRUE(dmL->IsInSledovaneObdobi(D(1, 6, 2030)));  // no end: every later date
    // Another station sets the end; the module's cursor has not moved.
    Other("UPDATE %1.LFirma SET SledovaneObdobiDo = '2024-12-31'");
    EXPECT_FALSE(dmL->IsInSledovaneObdobi(D(1, 6, 2030)));
    EXPECT_TRUE(dmL->IsInSledovaneObdobi(D(31, 12, 2024)));
}

// The symbol has to be treated as plain data. An apostrophe must not break the query, and % and _
// must not act as wildcards: as a LIKE pattern "12%" would match all five rows, but the expected
// count is 1. A mere beginning such as "12" counts nothing.
TEST_F(LedgerModule, CountVarSymCountsExactlyTheSymbol)
{
    Connect();
    int n = 0;
    // The running number gives each row its own document number, so the symbol 12'3 can be stored
    // twice.
    for (const char* vs : {"12'3", "12'3", "12%", "123", "12_"})
        Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, VarSym) VALUES('F', ?, ?)",
              {QString::number(++n), QString::fromUtf8(vs)});
    struct Case { const char* symbol; int count; };
    for (const Case c : {Case{"12'3", 2}, Case{"12%", 1}, Case{"12_", 1}, Case{"12", 0}, Case{"'", 0},
                         Case{"123", 1}})
        EXPECT_EQ(dmL->CountVarSym(QString::fromUtf8(c.symbol)), c.count) << c.symbol;
}

// The count answers zero instead of throwing, so it can be asked for before a firm is open.
TEST_F(LedgerModule, CountVarSymIsZeroWithoutTheTable)
{
    EXPECT_EQ(dmL->CountVarSym("1"), 0);  // no firm connected
}

TEST_F(LedgerModule, CodeFieldsAreUpperCasedAndDatesCompletedFromToday)
{
    Connect();
    // Today is pinned to 15 March 2024, because the expected dates below take their missing month
    // or year from it.
    lib::TClockOverride clock(QDate(2024, 3, 15));
    auto& pokl = dmL->taPokladna();
    pokl.FieldByName("DoklRada").OnSetText = &ledger::TdmL::UpCaseText;
    pokl.FieldByName("Datum").OnSetText = &ledger::TdmL::DatumSetText;
    // The typed texts go into the buffer of a new record, which is cancelled at the end, so
    // nothing is saved.
    pokl.Insert();
    struct CodeCase { const char* typed; const char* stored; };
    // Letters outside ASCII are raised too, "Čx" to "ČX", and an empty text stays empty.
    for (const CodeCase c : {CodeCase{"pv", "PV"}, CodeCase{"Čx", "ČX"}, CodeCase{"", ""}}) {
        pokl.FieldByName("DoklRada").SetText(QString::fromUtf8(c.typed));
        EXPECT_EQ(pokl.FieldByName("DoklRada").AsString(), QString::fromUtf8(c.stored)) << c.typed;
    }
    struct DateCase { const char* typed; QDate date; };
    // A lone "5" takes month and year from the clock and gives 5 March 2024. "0504" is read as day
    // then month, 5 April, with the year added. A two-digit 23 becomes 2023, and an empty text
    // leaves the date unset.
    for (const DateCase c : {DateCase{"5", QDate(2024, 3, 5)}, DateCase{"0504", QDate(2024, 4, 5)},
                             DateCase{"1.2.23", QDate(2023, 2, 1)}, DateCase{"", QDate()}}) {
        pokl.FieldByName("Datum").SetText(QString::fromUtf8(c.typed));
        EXPECT_EQ(pokl.FieldByName("Datum").AsDate(), c.date) << c.typed;
    }
    pokl.Cancel();
}

// Both ends of the period are probed from one day outside: 31 December 2023 and 1 January 2025 are
// refused, while a day in the middle can be edited.
TEST_F(LedgerModule, TheBooksRefuseRecordsOutsideTheFirmsProcessingPeriod)
{
    Connect("P", "ZpracovavaneObdobiOd, ZpracovavaneObdobiDo", {"2024-01-01", "2024-12-31"});
    EXPECT_TRUE(dmL->CheckObdobi());
    EXPECT_EQ(dmL->ObdobiDo(), D(31, 12, 2024));
    // The day also serves as the document number, so a record can be located by its date below.
    for (const char* day : {"2023-12-31", "2024-06-30", "2025-01-01"})
        Other("INSERT INTO %1.LPokl(DoklRada, DoklCislo, Datum) VALUES('P', ?, ?)",
              {QString::fromLatin1(day), QString::fromLatin1(day)});
    auto& pokl = dmL->taPokladna();
    // The rows were written past this cursor, so it has to be refreshed before Locate can find
    // them.
    pokl.Refresh();
    struct Case { const char* day; bool editable; };
    for (const Case c : {Case{"2023-12-31", false}, Case{"2024-06-30", true}, Case{"2025-01-01", false}}) {
        ASSERT_TRUE(pokl.Locate("DoklCislo", QString::fromLatin1(c.day)));
        // The message must be announced before Edit, because the box is shown while Edit runs.
        if (!c.editable)
            boxes.Expect(ui::IDOK, QStringLiteral("Záznam nelze editovat, protože není ve zpracovávaném období"));
        // A refusal may arrive as EAbort. It is swallowed here because the table's state
        // afterwards decides the outcome.
        try {
            pokl.Edit();
        } catch (const db::EAbort&) {
        }
        EXPECT_EQ(pokl.State() == db::TDataSetState::dsEdit, c.editable) << c.day;
        if (pokl.State() == db::TDataSetState::dsEdit)
            pokl.Cancel();
        EXPECT_EQ(dmL->IsRecordInObdobi(pokl), c.editable) << c.day;
    }
    // With the check switched off, the record refused above counts as inside the interval, though
    // neither its date nor the firm's period has changed.
    dmL->SetCheckObdobi(false);
    ASSERT_TRUE(pokl.Locate("DoklCislo", "2023-12-31"));
    EXPECT_TRUE(pokl.IsInDTInterval());
}

TEST_F(LedgerModule, WithoutProcessedPeriodEveryRecordCanBeEdited)
{
    // No processing dates are given to Connect, so the check stays off.
    Connect();
    EXPECT_FALSE(dmL->CheckObdobi());
}
