// Payment orders and their items: the order's count, sum and common constant
// symbol move with each item in one transaction, a failure anywhere leaves
// the order and its items as they were, the account checks, the warning past
// the usual number of items, and the order's delete taking its items.
#include "ledger/payorders/PaymentOrderFixture.h"

#include "ledger/rules/DuplicateNumber.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/locks/LockFile.h"

using namespace orbela;
using namespace orbela::test;

namespace {

const QString kModulo =
    QStringLiteral("Chybný bankovní účet, není splněna kontrola na modulo 11. Zkontrolujte bankovní účet.");
const QString kLomitko = QStringLiteral(
    "Nepovolený znak (/) v čísle účtu. Odstraňte lomítko z čísla účtu, kód banky zadejte do samostatného údaje.");
const QString kChybiKod =
    QStringLiteral("Neúplné číslo bankovního účtu - chybí kód banky. Zadejte kód banky do odpovídajícího údaje.");
const QString kChybiUcet =
    QStringLiteral("Neúplné číslo bankovního účtu - chybí číslo účtu. Zadejte číslo účtu do odpovídajícího údaje.");

QString BankaText(const char* kod)
{
    return QStringLiteral("Neznámý kód banky %1. Opravte kód banky, nebo jej doplňte do seznamu bank.")
        .arg(QLatin1String(kod));
}

QString Required(const char* label)
{
    return QStringLiteral("Nezadaná hodnota údaje %1. Údaj musí obsahovat nějakou hodnotu, zadejte ji.")
        .arg(QString::fromUtf8(label));
}

class PaymentOrders : public PaymentOrderFixture {};

// The same in a single-entry, a double-entry and a household firm.
class PaymentOrdersOfFirm : public PaymentOrderFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(PaymentOrdersOfFirm, EachItemChangeGivesTheOrderTheCountSumAndCommonSymbolOfItsStoredItems)
{
    Open(QString::fromLatin1(GetParam()));
    NewOrder("pp0001");
    // A new order starts from the firm's constant symbol, with no items.
    EXPECT_EQ(Stored("pp0001"), "0 0 0308");
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* stored; // count sum symbol
    };
    const Case cases[] = {
        {"first item", [this] { AddItem(100); }, "1 100 0308"},
        {"three with one symbol", [this] { AddItem(20.5); AddItem(0.25); }, "3 120.75 0308"},
        {"one other symbol", [this] { AddItem(9, "0008"); }, "4 129.75 "},
        {"the other one edited to the common symbol",
         [this] {
             ASSERT_TRUE(GoItem(9));
             Items().Edit();
             Items().FieldByName("KonSym").SetAsString("0308");
             Items().FieldByName("Castka").SetAsFloat(10);
             Items().Post();
         },
         "4 130.75 0308"},
        {"an item without a symbol", [this] { AddItem(1, ""); }, "5 131.75 "},
        {"that one deleted",
         [this] {
             ASSERT_TRUE(GoItem(1));
             Items().Delete();
         },
         "4 130.75 0308"},
        {"the first deleted",
         [this] {
             ASSERT_TRUE(GoItem(100));
             Items().Delete();
         },
         "3 30.75 0308"},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(Stored("pp0001"), c.stored) << c.what;
        EXPECT_EQ(FromItems("pp", "0001"), QString(c.stored)) << c.what;
        // The order shown is the one stored, saved and no longer in edit.
        EXPECT_EQ(Prik().State(), db::TDataSetState::dsBrowse) << c.what;
        EXPECT_EQ(Prik().FieldByName("PocetPolozek").AsInteger(), QString(c.stored).section(' ', 0, 0).toInt())
            << c.what;
    }
    // With no item left the order has no common symbol.
    while (!Items().IsEmpty())
        Items().Delete();
    EXPECT_EQ(Stored("pp0001"), "0 0 ");
    // A payment order moves no series totals and no paid amounts, and writes no journal rows.
    EXPECT_EQ(Num("SELECT Prijem + Vydej + PS FROM %1.Ldoklady WHERE Rada = 'pp'"), 0);
    EXPECT_EQ(Rows(dmC->taDenik(), "count(*)"), "0");
}

TEST_P(PaymentOrdersOfFirm, TheItemAfterTheUsualFifteenIsWarnedAboutAndCreatedAllTheSame)
{
    Open(QString::fromLatin1(GetParam()));
    NewOrder("pp0001");
    // The scripted service fails on any box not expected: none up to the 15th.
    for (int i = 1; i <= 15; ++i)
        AddItem(i);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    boxes.Expect(ui::IDOK, "Překročen obvyklý počet položek 15. Pokud je u vašeho peněžního ústavu omezen počet "
                           "položek na převodním příkaze, zadejte další položky na nový doklad.");
    AddItem(16);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(boxes.Shown().back().caption, sys::AppCaption("Příkazy k úhradě"));
    EXPECT_EQ(Stored("pp0001"), "16 136 0308");
}

TEST_P(PaymentOrdersOfFirm, TheAccountChecksOfTheOrderAndOfItsItems)
{
    Open(QString::fromLatin1(GetParam()));
    NewOrder("pp0001");
    struct Case {
        const char* ucet;
        const char* kod;
        QStringList order; // the order's error lines, in order
        QStringList item;
    };
    const Case cases[] = {
        {"2000145399", "0800", {}, {}},
        // A dash between prefix and number: one digit string. 28 and 2000145398
        // fail each alone, together they pass; 19 passes alone, together not.
        {"28-2000145398", "0800", {}, {}},
        {"19-2000145398", "0800", {kModulo}, {kModulo}},
        {"2000145398", "0800", {kModulo}, {kModulo}},
        {"2000145399/0800", "0800", {kModulo, kLomitko}, {kModulo, kLomitko}},
        {"2000145399", "9999", {BankaText("9999")}, {BankaText("9999")}},
        {"2000145399", "", {kChybiKod, Required("Kód banky")}, {Required("Kód banky")}},
        {"", "0800", {kChybiUcet, Required("Číslo účtu")}, {Required("Číslo účtu")}},
    };
    auto errors = [](const std::function<bool(data::TMsgList&)>& check) {
        data::TMsgList list;
        check(list);
        return list.Texts().join(QLatin1Char('\n')).toStdString();
    };
    FillItem(1);
    for (const Case& c : cases) {
        for (lib::TFTable* t : {&Prik(), &Items()}) {
            Quiet(t->FieldByName("BaUcet"), QString::fromUtf8(c.ucet));
            Quiet(t->FieldByName("KodBanky"), QString::fromUtf8(c.kod));
        }
        EXPECT_EQ(errors([this](data::TMsgList& l) { return dmL->taPrevPrikCheckErrs(l, nullptr); }),
                  c.order.join(QLatin1Char('\n')).toStdString())
            << c.ucet << "/" << c.kod;
        EXPECT_EQ(errors([this](data::TMsgList& l) { return dmL->taPrevPrikPCheckErrs(l, nullptr); }),
                  c.item.join(QLatin1Char('\n')).toStdString())
            << c.ucet << "/" << c.kod;
    }
    // The item's cancel saves nothing: the order changed under it stays in
    // edit for the window's save or close.
    Quiet(Prik().FieldByName("BaUcet"), QStringLiteral("2000145399"));
    Quiet(Prik().FieldByName("KodBanky"), QStringLiteral("0800"));
    Items().Cancel();
    EXPECT_EQ(Prik().State(), db::TDataSetState::dsEdit);
    Prik().Cancel();

    // Typing a wrong account shows the errors and keeps the one there.
    FillItem(1);
    dialogs.ExpectCheck(ui::IDOK);
    EXPECT_THROW(Items().FieldByName("BaUcet").SetAsString("2000145398"), db::EAbort);
    EXPECT_EQ(dialogs.Lists().back().errors.join('\n').toStdString(), kModulo.toStdString());
    EXPECT_EQ(Items().FieldByName("BaUcet").AsString(), "1234567899");
    // A save of an item without a bank code is refused by the discrepancy dialog.
    Quiet(Items().FieldByName("KodBanky"), QString());
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_THROW(Items().Post(), db::EAbort);
    EXPECT_EQ(dialogs.Lists().back().errors.join('\n').toStdString(), Required("Kód banky").toStdString());
    Items().Cancel();
    EXPECT_EQ(ItemCount("pp", "0001"), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, PaymentOrdersOfFirm, ::testing::Values("J", "P", "H"));

// An item's start puts its order in edit; the item's save saves the order
// with it, its cancel saves nothing: an order typed into stays in edit for
// the window's save or close, one untouched leaves the edit the item began.
TEST_F(PaymentOrders, AnItemsStartPutsTheOrderInEditAndItsCancelSavesNothing)
{
    Open();
    NewOrder("pp0001");
    const QString note = "SELECT Poznamka FROM %1.LPrePr WHERE Doklad = 'pp0001'";
    FillItem(5);
    EXPECT_EQ(Prik().State(), db::TDataSetState::dsEdit);
    Prik().FieldByName("Poznamka").SetAsString("po pořízení");
    Items().Post();
    EXPECT_EQ(Prik().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Value(note).toString(), "po pořízení");

    const struct {
        const char* what;
        bool typed;
        db::TDataSetState after;
    } cases[] = {
        {"the order typed into stays in edit", true, db::TDataSetState::dsEdit},
        {"an untouched order leaves its edit", false, db::TDataSetState::dsBrowse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(GoItem(5));
        Items().Edit();
        EXPECT_EQ(Prik().State(), db::TDataSetState::dsEdit);
        if (c.typed)
            Prik().FieldByName("Poznamka").SetAsString("po úpravě");
        Items().Cancel();
        EXPECT_EQ(Prik().State(), c.after);
        EXPECT_EQ(Value(note).toString(), "po pořízení") << "nothing stored";
        if (Prik().State() != db::TDataSetState::dsBrowse)
            Prik().Cancel();
    }
    EXPECT_EQ(Stored("pp0001"), "1 5 0308");
}

TEST_F(PaymentOrders, ThePayeeComesFromThePartnerOrFromThePayableChosenWithItsRemainingAmount)
{
    Open();
    // Another station has paid 250 of the payable already.
    Other("UPDATE %1.Lpz SET Uhrazeno = 250, BaUcet = '2000145399', KodBanky = '0800', SpecSym = '9',"
          " Firma = '00001', KonSym = '0558' WHERE DokladS = 'f0002'");
    Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, VarSym, Text, Druh, SmerPlatby, Mena, Celkem,"
          " Uhrazeno, UhrazVlastni, Datum, DatumSpl, ZpusobUctovani) VALUES ('f', '0003', 'f0003', '333',"
          " 'V eurech', 'NA', 'V', 'EUR', 100, 0, 0, '2026-02-01', '2026-02-15', 'A')");
    NewOrder("pp0001");
    FillItem(1);
    EXPECT_EQ(Items().FieldByName("BaUcet").AsString() + "/" + Items().FieldByName("KodBanky").AsString() + "/"
                  + Items().FieldByName("SpecSym").AsString(),
              "1234567899/0100/5");
    EXPECT_EQ(Items().FieldByName("CaNazevFirmy").AsString(), "Beta/ Brno");

    boxes.Expect(ui::IDYES, dmL->DotazPrepsatPZ);
    Items().FieldByName("DokladS").SetAsString("f0002");
    EXPECT_EQ(Items().FieldByName("DoklSRada").AsString() + Items().FieldByName("DoklSCislo").AsString(), "f0002");
    EXPECT_EQ(Items().FieldByName("BaUcet").AsString(), "2000145399");
    EXPECT_EQ(Items().FieldByName("SpecSym").AsString(), "9");
    EXPECT_EQ(Items().FieldByName("VarSym").AsString(), "222");
    EXPECT_EQ(Items().FieldByName("KonSym").AsString(), "0558");
    EXPECT_EQ(Items().FieldByName("Castka").AsFloat(), 750);
    Items().Post();
    EXPECT_EQ(Items().FieldByName("CaTextPZ").AsString(), "Závazek");
    EXPECT_EQ(Stored("pp0001"), "1 750 0558");
    // The paid amounts stay: an order pays nothing by itself.
    EXPECT_EQ(Num("SELECT Uhrazeno FROM %1.Lpz WHERE DokladS = 'f0002'"), 250);

    // A payable in another currency: the amount is left to the user.
    FillItem(3);
    boxes.Expect(ui::IDYES, dmL->DotazPrepsatPZ);
    boxes.Expect(ui::IDOK, "Měna závazku je jiná než je měna v převodním příkazu, doplňte uhrazovanou částku ručně.");
    Items().FieldByName("DokladS").SetAsString("f0003");
    EXPECT_EQ(Items().FieldByName("Castka").AsFloat(), 3);
    EXPECT_EQ(Items().FieldByName("VarSym").AsString(), "333");
    Items().Cancel();
}

TEST_F(PaymentOrders, ANewDesignationReKeysTheItemsInTheOrdersSaveAndACancelMovesNothing)
{
    Open();
    NewOrder("pp0001");
    AddItem(10);
    AddItem(20);
    AddItem(30);
    const QString question =
        QStringLiteral("Změnil(a) jste označení dokladu, což není obvyklý úkon. Uložit změněné označení dokladu?");
    for (bool save : {false, true}) {
        Prik().Edit();
        boxes.Expect(ui::IDYES, question);
        Prik().FieldByName("Doklad").SetAsString("pp0007");
        // Nothing moves before the save.
        EXPECT_EQ(ItemCount("pp", "0001"), 3);
        if (save)
            Prik().Post();
        else
            Prik().Cancel();
        const char* now = save ? "0007" : "0001";
        const char* old = save ? "0001" : "0007";
        EXPECT_EQ(ItemCount("pp", now), 3) << save;
        EXPECT_EQ(ItemCount("pp", old), 0) << save;
        EXPECT_EQ(Items().RecordCount(), 3) << save;
        EXPECT_EQ(Stored(QStringLiteral("pp") + now), "3 60 0308") << save;
    }
    // An item added after is under the new designation, and the sums hold.
    AddItem(40);
    EXPECT_EQ(ItemCount("pp", "0007"), 4);
    EXPECT_EQ(Stored("pp0007"), "4 100 0308");
}

TEST_F(PaymentOrders, ANewOrderIsSavedBeforeItsFirstItemAndATakenNumberNeverKeepsAnItem)
{
    Open();
    TypeOrder("pp0001");
    FillItem(40);
    // The order is stored under its designation before the item exists.
    EXPECT_EQ(Value("SELECT count(*) FROM %1.LPrePr WHERE Doklad = 'pp0001'").toInt(), 1);
    Items().Post();
    EXPECT_EQ(Stored("pp0001"), "1 40 0308");
    EXPECT_EQ(Value("SELECT PristiCislo FROM %1.Ldoklady WHERE Rada = 'pp'").toString(), "0002");

    // Another station has taken pp0002 meanwhile: the offer of the next
    // number comes when the order is saved before its first item, and the
    // item is not created under the taken number.
    Other("INSERT INTO %1.LPrePr(DoklRada, DoklCislo, Doklad, Datum, Celkem, PocetPolozek)"
          " VALUES ('pp', '0002', 'pp0002', '2026-03-01', 0, 0)");
    TypeOrder("pp0002");
    boxes.Expect(ui::IDYES, ledger::DuplicateNumberText());
    EXPECT_THROW(Items().Insert(), db::EAbort);
    EXPECT_EQ(Prik().State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(Prik().FieldByName("Doklad").AsString(), "pp0003");
    AddItem(5);
    EXPECT_EQ(ItemCount("pp", "0002"), 0);
    EXPECT_EQ(ItemCount("pp", "0003"), 1);
    EXPECT_EQ(Stored("pp0003"), "1 5 0308");
    EXPECT_EQ(Stored("pp0002"), "0 0 ");
}

struct TFault {
    const char* step;
    const char* event; // the write that fails
    const char* table; // "LPrePrP" or "LPrePr"
    bool locked;
    const char* thrown;
};

TEST_F(PaymentOrders, AFailureAtAnyWriteOfAnItemSaveOrDeleteLeavesTheItemsAndTheTypedOrder)
{
    Open();
    NewOrder("pp0001");
    AddItem(100);
    AddItem(20, "0008");
    struct Op {
        const char* name;
        const char* rowEvent;
        std::function<void()> run;
    };
    const Op ops[] = {
        {"insert", "INSERT", [this] { AddItem(60); }},
        {"edit", "UPDATE",
         [this] {
             ASSERT_TRUE(GoItem(100));
             Items().Edit();
             Items().FieldByName("Castka").SetAsFloat(70);
             Items().Post();
         }},
        {"delete", "DELETE",
         [this] {
             ASSERT_TRUE(GoItem(100));
             Items().Delete();
         }},
    };
    for (const Op& op : ops) {
        const std::vector<TFault> cases = {
            {"order's write refused", "UPDATE", "LPrePr", false, "error"},
            {"order's write locked", "UPDATE", "LPrePr", true, "locked"},
            {"item row refused", op.rowEvent, "LPrePrP", false, "error"},
            {"item row locked", op.rowEvent, "LPrePrP", true, "locked"},
            // The order's own checks refuse it (the user had emptied its
            // account): the discrepancy dialog after the rollback, declined.
            {"order's checks declined", nullptr, nullptr, false, "abort"},
        };
        for (const TFault& c : cases) {
            const std::string what = std::string(op.name) + ": " + c.step;
            // The user is typing into the order when the item is saved.
            Prik().Edit();
            Prik().FieldByName("Poznamka").SetAsString("rozepsáno");
            if (!c.event) {
                Quiet(Prik().FieldByName("BaUcet"), QString());
                dialogs.ExpectCheck(ui::IDCANCEL);
            }
            const QString before = OrderSnapshot();
            if (c.event)
                Fault(c.event, QString::fromUtf8(c.table) == "LPrePr" ? static_cast<db::TTable&>(Prik()) : Items(),
                      c.locked);
            const QString outcome = Outcome(op.run);
            EXPECT_EQ(outcome, c.thrown) << what << " " << outcome.toStdString();
            DropFaults();
            EXPECT_EQ(OrderSnapshot(), before) << what;
            EXPECT_EQ(Prik().State(), db::TDataSetState::dsEdit) << what;
            EXPECT_EQ(Prik().FieldByName("Poznamka").AsString(), "rozepsáno") << what;
            EXPECT_EQ(Prik().FieldByName("PocetPolozek").AsInteger(), 2) << what;
            EXPECT_TRUE(dialogs.Verify()) << what << dialogs.Report().toStdString();
            // The item stays as typed for another try. Cancelled, it saves
            // the order left in edit; a delete leaves the order's edit here.
            if (!c.event)
                Quiet(Prik().FieldByName("BaUcet"), QStringLiteral("2000145399"));
            if (Items().State() != db::TDataSetState::dsBrowse)
                Items().Cancel();
            if (Prik().State() != db::TDataSetState::dsBrowse)
                Prik().Cancel();
        }
    }
    EXPECT_EQ(Stored("pp0001"), "2 120 ");
    // Without a fault the save goes through with the typed note.
    Prik().Edit();
    Prik().FieldByName("Poznamka").SetAsString("hotovo");
    ASSERT_TRUE(GoItem(20));
    Items().Delete();
    EXPECT_EQ(Stored("pp0001"), "1 100 0308");
    EXPECT_EQ(Value("SELECT Poznamka FROM %1.LPrePr WHERE Doklad = 'pp0001'").toString(), "hotovo");
}

TEST_F(PaymentOrders, AnOrdersDeleteTakesItsItemsOrNothingWhenOneIsLocked)
{
    Open();
    NewOrder("pp0001");
    AddItem(1);
    AddItem(2);
    AddItem(3);
    NewOrder("pp0002");
    AddItem(7);
    ASSERT_TRUE(Prik().Locate("Doklad", "pp0001"));
    const QString before = OrderSnapshot();

    // Another station edits the second item of pp0001.
    const qint64 rid = Value("SELECT _rid FROM %1.LPrePrP WHERE Castka = 2").toLongLong();
    db::locks::TLockFile otherStation(Items().Database()->FilePath(), "Eva");
    otherStation.OpenTable("LPrePrP.DB");
    otherStation.LockRecord("LPrePrP.DB", rid);
    // The box comes after the rollback (the scripted service fails one shown
    // inside a transaction).
    boxes.Expect(ui::IDOK,
                 "Chyba při mazání položek. Otevřete záložku Položky a zrušte nejprve všechny položky dokladu.");
    EXPECT_THROW(Prik().Delete(), db::EAbort);
    EXPECT_EQ(boxes.Shown().back().caption, sys::AppCaption("Příkazy k úhradě"));
    EXPECT_EQ(OrderSnapshot(), before);

    otherStation.UnlockRecord("LPrePrP.DB", rid);

    // An item the window's filter hides is not left behind without its order.
    Items().SetFilter("Castka > 1");
    Items().SetFiltered(true);
    boxes.Expect(ui::IDOK,
                 "Chyba při mazání položek. Otevřete záložku Položky a zrušte nejprve všechny položky dokladu.");
    EXPECT_THROW(Prik().Delete(), db::EAbort);
    EXPECT_EQ(OrderSnapshot(), before);
    Items().SetFiltered(false);

    // Once they are free and shown the order goes with all its items; the
    // other keeps its own.
    ASSERT_TRUE(Prik().Locate("Doklad", "pp0001"));
    Prik().Delete();
    EXPECT_EQ(Value("SELECT count(*) FROM %1.LPrePr WHERE Doklad = 'pp0001'").toInt(), 0);
    EXPECT_EQ(ItemCount("pp", "0001"), 0);
    EXPECT_EQ(ItemCount("pp", "0002"), 1);
    EXPECT_EQ(Stored("pp0002"), "1 7 0308");
    otherStation.CloseTable("LPrePrP.DB");
}

} // namespace

namespace {

// What an item's save remembers of the order (to put it back after a
// failure) ends with that save: a later item's delete neither brings back
// values the order had before nor leaves them shown.
TEST_F(PaymentOrders, AnItemsDeletePutsBackNothingOfAnEarlierItemsSave)
{
    Open();
    NewOrder("pp0001");
    AddItem(100);
    AddItem(20);
    // A note saved on the order after its items.
    ASSERT_TRUE(Prik().Locate("Doklad", "pp0001"));
    Prik().Edit();
    Prik().FieldByName("Poznamka").SetAsString("hotovo");
    Prik().Post();

    // A delete that fails at the item's own row leaves the browsing order
    // as stored; saved again it keeps the sums of its two items.
    ASSERT_TRUE(GoItem(20));
    const QString before = OrderSnapshot();
    Fault("DELETE", Items(), false);
    EXPECT_EQ(Outcome([this] { Items().Delete(); }), "error");
    DropFaults();
    EXPECT_EQ(OrderSnapshot(), before);
    EXPECT_EQ(Prik().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Prik().FieldByName("PocetPolozek").AsInteger(), 2);
    EXPECT_EQ(Prik().FieldByName("Celkem").AsFloat(), 120);
    Prik().Edit();
    Prik().Post();
    EXPECT_EQ(Stored("pp0001"), "2 120 0308");

    // The delete done keeps the note saved after the items.
    ASSERT_TRUE(GoItem(20));
    Items().Delete();
    if (Prik().State() == db::TDataSetState::dsEdit)
        Prik().Post();
    EXPECT_EQ(Stored("pp0001"), "1 100 0308");
    EXPECT_EQ(Value("SELECT Poznamka FROM %1.LPrePr WHERE Doklad = 'pp0001'").toString(), "hotovo");
}

// An order given a new designation after its items were saved: a later
// item's delete finds the item under it (nothing of the earlier items'
// saves puts the old designation back into the order on the way).
TEST_F(PaymentOrders, AnItemOfARenumberedOrderIsDeletedUnderItsNewDesignation)
{
    Open();
    NewOrder("pp0001");
    AddItem(10);
    AddItem(20);
    Prik().Edit();
    boxes.Expect(ui::IDYES, "Uložit změněné označení dokladu?");
    Prik().FieldByName("Doklad").SetAsString("pp0002");
    Prik().Post();
    ASSERT_TRUE(GoItem(10));
    Items().Delete();
    EXPECT_EQ(ItemCount("pp", "0002"), 1);
    EXPECT_EQ(Stored("pp0002"), "1 20 0308");
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

// An item's delete saves its own order only, never the order another item's
// save saved before (whose designation, put into this order, would collide).
TEST_F(PaymentOrders, AnItemsDeleteSavesItsOwnOrderNotTheOneSavedBefore)
{
    Open();
    NewOrder("pp0001");
    NewOrder("pp0002");
    ASSERT_TRUE(Prik().Locate("Doklad", "pp0001"));
    AddItem(10);
    ASSERT_TRUE(Prik().Locate("Doklad", "pp0002"));
    AddItem(20, "0008");
    ASSERT_TRUE(Prik().Locate("Doklad", "pp0001"));
    Items().First();
    Items().Delete();
    EXPECT_EQ(ItemCount("pp", "0001"), 0);
    EXPECT_EQ(Stored("pp0001"), FromItems("pp", "0001"));
    EXPECT_EQ(Stored("pp0002"), "1 20 0008");
    EXPECT_EQ(Value("SELECT group_concat(Doklad, ' ') FROM %1.LPrePr").toString(), "pp0001 pp0002");
}

} // namespace
