// The invoice rules as the windows use them: what the two agendas do
// differently, the items' recapitulation into the VAT table, the price list's
// items and units, the currency and its rate, the refusals of the header,
// and the root listing its own agenda with nothing written on opening.
#include "ledger/invoices/InvoiceFixture.h"

#include "data/schema/SchemaUpgrade.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/TableDefs.h"
#include "shell/common/KeyViolation.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class InvoiceRules : public InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        lib::SetClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); });
    }
    QString F(const char* name) const { return H().FieldByName(QLatin1String(name)).AsString(); }
    QString I(const char* name) const { return items->FieldByName(QLatin1String(name)).AsString(); }
};

// The two difference tables of the invoices as one table over the agendas.
TEST_F(InvoiceRules, TheReceivedAndTheIssuedInvoicesDifferAsTheirOptionsSay)
{
    struct Case {
        ledger::TInvoiceOptions options;
        const char* rada;
        // a new invoice
        const char* agenda;
        const char* konSym;
        const char* zpusobUctovani;
        const char* datumSpl;
        const char* baUcet;
        // the partner typed
        const char* partnerBaUcet;
        // a kind typed by a firm that pays no VAT
        const char* typDPHNeplatce;
        // suggested
        const char* datum;
        // the recapitulation of 10.40 at the firm's order of units
        const char* celkemZaokrouhleny;
        // an item of 2 x 100 with 10 % off
        const char* celkemSlevy;
        // the price list's item
        const char* ucet;
        const char* zkrDPH;
        // the import or export flag with a VAT date
        const char* e009;
    };
    const Case cases[] = {
        {ledger::TInvoiceOptions::Prijate(), "pf", "PF", "0308", "", "", "", "1234567899", "", "2026-03-10", "10.40",
         "200", "", "", "E009 Pro dovoz nelze mít vyplněno datum DPH "},
        {ledger::TInvoiceOptions::Vydane(), "vf", "VF", "", "A", "2026-03-24", "19-2000145399", "19-2000145399", "TU",
         "2026-03-01", "10.00", "180", "504000", "Z", "E009 Pro vývoz nelze mít vyplněno datum DPH "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.Agenda.toStdString());
        if (!inv)
            OpenInvoices(c.options);
        else
            Bind(c.options);
        Other("UPDATE %1.LFirma SET PlatDPH = 1, ZaokCelkem = -2");
        Rada(c.rada);
        H().Insert();
        H().FieldByName("DatumDPH").SetValue(QDate(2026, 3, 1));
        const QString doklad = QString::fromLatin1(c.rada) + "0001";
        EXPECT_EQ(F("DokladS"), doklad);
        EXPECT_EQ(F("VarSym"), "0001");
        EXPECT_EQ(F("ParovaciZnak"), doklad);
        EXPECT_EQ(F("TypDokladu"), "F");
        EXPECT_EQ(F("Agenda"), c.agenda);
        EXPECT_EQ(F("Mena"), "CZK");
        EXPECT_EQ(H().FieldByName("Datum").AsDate(), QDate(2026, 3, 10));
        EXPECT_EQ(F("KonSym"), c.konSym);
        EXPECT_EQ(F("ZpusobUctovani"), c.zpusobUctovani);
        EXPECT_EQ(H().FieldByName("DatumSpl").IsNull() ? QString() : H().FieldByName("DatumSpl").AsDate().toString(Qt::ISODate),
                  c.datumSpl);
        EXPECT_EQ(F("BaUcet"), c.baUcet);
        H().FieldByName("Firma").SetAsString("00001");
        EXPECT_EQ(F("FirmaNazev"), "Beta");
        EXPECT_EQ(F("TypCeny"), "VO");
        EXPECT_EQ(F("BaUcet"), c.partnerBaUcet);
        // The suggested due date is the partner's, the suggested date the agenda's.
        H().FieldByName("Datum").SetValue(QDate(2026, 3, 1));
        QVariant value = H().FieldByName("Datum").Value();
        inv->FaktHDefaultValue(H().FieldByName("Datum"), value);
        EXPECT_EQ(value.toDate().toString(Qt::ISODate), c.datum);
        value = QVariant();
        inv->FaktHDefaultValue(H().FieldByName("DatumSpl"), value);
        EXPECT_EQ(value.toDate(), QDate(2026, 3, 11));
        Other("UPDATE %1.LFirma SET PlatDPH = 0");
        H().FieldByName("Druh").SetAsString("NA");
        EXPECT_EQ(F("TypDPH"), c.typDPHNeplatce);
        H().FieldByName("TypDPH").SetAsString("TU");
        Other("UPDATE %1.LFirma SET PlatDPH = 1, ZaokCelkem = 0");
        H().Post();

        AddItem(1, 10.4);
        EXPECT_EQ(QString::number(H().FieldByName("Celkem").AsFloat(), 'f', 2), c.celkemZaokrouhleny);
        Other("UPDATE %1.LFirma SET ZaokCelkem = -2");
        FillItem(2, 100);
        P().FieldByName("ProcSlevy").SetAsFloat(10);
        EXPECT_EQ(QString::number(P().FieldByName("CaCelkem").AsFloat()), c.celkemSlevy);
        P().Post();
        FillItem(1, 1);
        P().FieldByName("PolozkaSkladu").SetAsString("SROUB");
        EXPECT_EQ(I("Text"), "Šroub");
        EXPECT_EQ(P().FieldByName("JednCena").AsFloat(), 10);
        EXPECT_EQ(I("Jednotka"), "ks");
        EXPECT_EQ(I("Ucet"), c.ucet);
        EXPECT_EQ(I("ZkrDPH"), c.zkrDPH);
        P().Cancel();

        // Import or export beside a VAT date is an error of its own wording.
        // (Typed, the flag empties the date: set behind the rules' back, the
        // check finds both.)
        H().Edit();
        {
            lib::TStoreEvents quiet(H());
            quiet.Detach(lib::seOnChange | lib::seOnValidate);
            H().FieldByName("DovozVyvoz").SetAsBoolean(true);
            H().FieldByName("DatumDPH").SetValue(QDate(2026, 3, 1));
        }
        data::TMsgList errors;
        inv->FaktHCheckErrs(errors, nullptr);
        EXPECT_EQ(errors.Texts().join('|'), c.e009);
        H().Cancel();
        if (!c.options.Issued) {
            // The received agenda: the root lists its rows only.
            inv->ShowAll();
            H().First();
            EXPECT_EQ(F("Agenda"), "PF");
        }
    }

}

TEST_F(InvoiceRules, TheItemsGiveTheVatTableAdvancesCountAndTotal)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    struct Item {
        double mnozstvi, cena;
        const char* zkr;
        bool zaloha;
    };
    struct Case {
        const char* what;
        const char* firm; // the firm's options
        bool vat;         // a VAT date
        bool cenySDPH;
        std::vector<Item> items;
        std::function<void()> then;
        const char* sums; // ZaklDPHz DPHz ZaklDPHs DPHs BezDane | Zalohy Pocet Celkem
    };
    auto header = [this](const char* field, const QVariant& value) {
        return [this, field, value] {
            H().Edit();
            H().FieldByName(QLatin1String(field)).SetValue(value);
            if (H().State() != db::TDataSetState::dsBrowse)
                H().Post();
        };
    };
    const Case cases[] = {
        {"no VAT date: the unmarked items form the total", "", false, false, {{2, 100, "", false}, {1, 50, "", false}},
         {}, "0.00 0.00 0.00 0.00 0.00 | 0.00 2 250.00"},
        {"each rate's VAT once from the rate's total", "", true, false,
         {{2, 100, "Z", false}, {1, 100, "S", false}, {1, 30, "N", false}, {1, 50, "", false}}, {},
         "200.00 42.00 100.00 12.00 30.00 | 0.00 4 434.00"},
        {"prices with VAT: the base is the gross less its VAT", "", true, true,
         {{1, 121, "Z", false}, {1, 121, "Z", false}}, {}, "199.99 42.01 0.00 0.00 0.00 | 0.00 2 242.00"},
        {"VAT from the items: the sum of each item's VAT rounded up", "PocitatDPHZPol = 1, DPHNahoru = 1", true, false,
         {{1, 10.05, "Z", false}, {1, 10.05, "Z", false}, {1, 10.05, "Z", false}}, {},
         "30.15 6.60 0.00 0.00 0.00 | 0.00 3 36.75"},
        {"VAT of the rate's total rounded up once", "PocitatDPHZPol = 0, DPHNahoru = 1", true, false,
         {{1, 10.05, "Z", false}, {1, 10.05, "Z", false}, {1, 10.05, "Z", false}}, {},
         "30.15 6.40 0.00 0.00 0.00 | 0.00 3 36.55"},
        {"an advance counts in the advances only", "DPHNahoru = 0", true, false,
         {{1, 100, "", true}, {1, 200, "Z", false}}, {}, "200.00 42.00 0.00 0.00 0.00 | 100.00 2 242.00"},
        {"a VAT date emptied: an item with an abbreviation counts at its own amount", "", true, false,
         {{1, 100, "Z", false}, {1, 50, "", false}}, header("DatumDPH", QVariant()),
         "0.00 0.00 0.00 0.00 0.00 | 0.00 2 150.00"},
        {"the import flag empties the VAT date and its table, the items still count", "", true, false,
         {{1, 100, "Z", false}, {1, 50, "", false}}, header("DovozVyvoz", true),
         "0.00 0.00 0.00 0.00 0.00 | 0.00 2 150.00"},
        {"prices with VAT switched on an invoice with items", "", true, false,
         {{1, 121, "Z", false}, {1, 121, "Z", false}}, header("CenySDPH", true),
         "199.99 42.01 0.00 0.00 0.00 | 0.00 2 242.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.firm)
            Other(QStringLiteral("UPDATE %1.LFirma SET ") + QString::fromLatin1(c.firm));
        NewInvoice("pf", c.vat ? QDate(2026, 3, 1) : QDate());
        H().FieldByName("CenySDPH").SetAsBoolean(c.cenySDPH);
        H().Post();
        const QString doklad = QStringLiteral("pf%1").arg(++n, 4, 10, QLatin1Char('0'));
        ASSERT_EQ(F("DokladS"), doklad);
        for (const Item& i : c.items)
            AddItem(i.mnozstvi, i.cena, QString::fromLatin1(i.zkr), i.zaloha);
        if (c.then)
            c.then();
        EXPECT_EQ(Sums(doklad), c.sums);
        // The header shows what is stored, saved.
        EXPECT_EQ(H().State(), db::TDataSetState::dsBrowse);
        EXPECT_EQ(ledger::ToHundredths(H().FieldByName("Celkem").AsFloat()),
                  ledger::ToHundredths(QString(c.sums).section(' ', -1).toDouble()));
        // A recapitulation of a header's change keeps the flag until the next item.
        EXPECT_EQ(inv->Prepocet(), bool(c.then));
    }

    // The VAT date emptied took the VAT type with it; the import flag the date.
    ASSERT_TRUE(GoInvoice("pf0007"));
    EXPECT_EQ(F("TypDPH"), "");
    ASSERT_TRUE(GoInvoice("pf0008"));
    EXPECT_TRUE(H().FieldByName("DatumDPH").IsNull());
    EXPECT_TRUE(H().FieldByName("DovozVyvoz").AsBoolean());
}

// What an item shows is what the invoice adds: each item's total and VAT at
// hundredths, the header's sums of them.
TEST_F(InvoiceRules, EachItemShowsItsAmountsInHundredthsAndTheInvoiceAddsWhatTheyShow)
{
    struct Item {
        double mnozstvi, cena, sleva;
        const char* zkr;
    };
    struct Case {
        const char* what;
        ledger::TInvoiceOptions options;
        const char* rada;
        const char* firm;
        std::vector<Item> items;
        const char* shown; // each item's "CaCelkem/CaDPH"
        const char* sums;  // ZaklDPHz DPHz ZaklDPHs DPHs BezDane | Zalohy Pocet Celkem
    };
    const Item sleva{1, 33.33, 5, ""}, pulHaleru{1, 2.5, 0, "Z"}, zbytek{1, 10.004, 0, "Z"};
    const Case cases[] = {
        {"a discount leaving parts of a hundredth", ledger::TInvoiceOptions::Vydane(), "vf", "PocitatDPHZPol = 0",
         {sleva, sleva, sleva}, "31.66/0.00 31.66/0.00 31.66/0.00", "0.00 0.00 0.00 0.00 0.00 | 0.00 3 94.98"},
        {"VAT from the items, each half a hundredth over", ledger::TInvoiceOptions::Prijate(), "pf",
         "PocitatDPHZPol = 1, DPHNahoru = 0", {pulHaleru, pulHaleru}, "2.50/0.53 2.50/0.53",
         "5.00 1.06 0.00 0.00 0.00 | 0.00 2 6.06"},
        {"the firm now rounds VAT up: each item shows its VAT rounded up", ledger::TInvoiceOptions::Prijate(), "pf",
         "PocitatDPHZPol = 1, DPHNahoru = 1", {pulHaleru, pulHaleru}, "2.50/0.60 2.50/0.60",
         "5.00 1.20 0.00 0.00 0.00 | 0.00 2 6.20"},
        {"VAT of the rate's base, the base what the items show", ledger::TInvoiceOptions::Prijate(), "pf",
         "PocitatDPHZPol = 0, DPHNahoru = 0", {zbytek, zbytek, zbytek}, "10.00/2.10 10.00/2.10 10.00/2.10",
         "30.00 6.30 0.00 0.00 0.00 | 0.00 3 36.30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!inv)
            OpenInvoices(c.options);
        else
            Bind(c.options);
        Other(QStringLiteral("UPDATE %1.LFirma SET ") + QString::fromLatin1(c.firm));
        AddInvoice(c.rada);
        const QString doklad = F("DokladS");
        for (const Item& i : c.items) {
            FillItem(i.mnozstvi, i.cena, QString::fromLatin1(i.zkr));
            if (i.sleva != 0)
                P().FieldByName("ProcSlevy").SetAsFloat(i.sleva);
            P().Post();
        }
        QStringList shown;
        for (P().First(); !P().Eof(); P().Next())
            shown << QStringLiteral("%1/%2").arg(P().FieldByName("CaCelkem").AsFloat(), 0, 'f', 2)
                         .arg(P().FieldByName("CaDPH").AsFloat(), 0, 'f', 2);
        EXPECT_EQ(shown.join(' '), c.shown);
        // Shown at hundredths exactly, not only formatted so.
        EXPECT_EQ(P().FieldByName("CaCelkem").AsFloat(),
                  ledger::FromHundredths(ledger::ToHundredths(P().FieldByName("CaCelkem").AsFloat())));
        EXPECT_EQ(Sums(doklad), c.sums);
    }
}

// A typed VAT table gives the total of an invoice without items, every value
// typed counting, 0 and an emptied part too, in a new invoice as in a saved one.
TEST_F(InvoiceRules, ATypedVatTableGivesTheTotalOfANewInvoiceAsOfASavedOne)
{
    OpenInvoices(ledger::TInvoiceOptions::Vydane());
    AddInvoice("vf");
    struct Step {
        const char* field;
        QVariant value;
        double celkem;
    };
    const Step steps[] = {{"ZaklDPHz", 1000, 1000}, {"DPHz", 210, 1210},      {"DPHz", 0, 1000},
                          {"DPHz", 210, 1210},      {"DPHz", QVariant(), 1000}, {"BezDane", 50, 1050}};
    for (const bool inserting : {true, false}) {
        SCOPED_TRACE(inserting ? "a new invoice" : "a saved one");
        if (inserting) {
            NewInvoice("vf");
        } else {
            ASSERT_TRUE(GoInvoice("vf0001"));
            H().Edit();
        }
        for (const Step& s : steps) {
            H().FieldByName(QLatin1String(s.field)).SetValue(s.value);
            EXPECT_EQ(H().FieldByName("Celkem").AsFloat(), s.celkem) << s.field << " " << s.value.toString().toStdString();
        }
        const QString doklad = F("DokladS");
        H().Post();
        EXPECT_EQ(Sums(doklad), "1000.00 0.00 0.00 0.00 50.00 | 0.00 0 1050.00");
    }
}

// A total that a typed VAT would carry beyond its field's range refuses the
// VAT as a typed total is refused, with the same message: the invoice keeps
// what it had and nothing beyond the range is stored or shown.
TEST_F(InvoiceRules, AVatWhoseTotalIsBeyondItsRangeIsRefusedAsATypedTotal)
{
    OpenInvoices(ledger::TInvoiceOptions::Vydane());
    NewInvoice("vf");
    auto refusal = [](db::TField& field, double value) {
        try {
            field.SetAsFloat(value);
        } catch (const db::EDatabaseError& e) {
            return e.Message();
        }
        return QString();
    };
    const QString typed = refusal(H().FieldByName("Celkem"), 10890000000000.0);
    ASSERT_FALSE(typed.isEmpty());
    H().FieldByName("ZaklDPHz").SetAsFloat(9000000000000.0);
    ASSERT_EQ(H().FieldByName("Celkem").AsFloat(), 9000000000000.0);
    EXPECT_EQ(refusal(H().FieldByName("DPHz"), 1890000000000.0), typed);
    EXPECT_EQ(H().FieldByName("DPHz").AsFloat(), 0);
    EXPECT_EQ(H().FieldByName("Celkem").AsFloat(), 9000000000000.0);
    EXPECT_EQ(H().FieldByName("CaCelkemTabDPH").AsFloat(), 9000000000000.0);
    const QString doklad = F("DokladS");
    H().Post();
    EXPECT_EQ(Sums(doklad), "9000000000000.00 0.00 0.00 0.00 0.00 | 0.00 0 9000000000000.00");
}

// An item's key another station took: found stored before the write, the
// item takes the next free key; met at the write itself, the key's message
// as every table gives it, and nothing saved.
TEST_F(InvoiceRules, AnItemWhoseKeyAnotherStationTookIsSavedUnderTheNextKeyOrRefusedWithTheKeysMessage)
{
    struct THandler {
        THandler() { data::KeyViolationHandler = shell::KeyViolationHandler; } // as the program installs it
        ~THandler() { data::KeyViolationHandler = nullptr; }
    } handler;
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    AddInvoice("pf");
    AddItem(1, 100);
    FillItem(2, 50);
    const qint64 klic = P().FieldByName("Klic").AsInteger();
    // Another station, its key counter behind, saved an item of the invoice
    // under the same key meanwhile.
    Other("INSERT INTO %1.Lpzp(DoklSRada, DoklSCislo, Klic, Sklad, Text, Mnozstvi, JednCena, ZaklJednVJedn)"
          " VALUES ('pf', '0001', ?, '00000', 'Jinde', 1, 30, 1)",
          {klic});
    P().Post();
    EXPECT_EQ(P().State(), db::TDataSetState::dsBrowse);
    EXPECT_GT(P().FieldByName("Klic").AsInteger(), klic);
    // The invoice adds all three, its own two and the other station's.
    EXPECT_EQ(Sums("pf0001"), "0.00 0.00 0.00 0.00 0.00 | 0.00 3 230.00");

    // The key taken only as the item's row is written.
    const QString before = InvoiceSnapshot();
    FillItem(4, 10);
    // (A trigger of the file itself: a trigger writes only into its own file.)
    const QString schema = ledger::StoredTableName(P()).section('.', 0, 0);
    session->ExecSQL(QStringLiteral("CREATE TRIGGER %1.taken BEFORE INSERT ON Lpzp WHEN NEW.Klic = %2 BEGIN"
                                    " INSERT INTO Lpzp(DoklSRada, DoklSCislo, Klic, Sklad, PolozkaSkladu)"
                                    " VALUES (NEW.DoklSRada, NEW.DoklSCislo, NEW.Klic, NEW.Sklad, NEW.PolozkaSkladu);"
                                    " END")
                         .arg(schema)
                         .arg(P().FieldByName("Klic").AsInteger()));
    dialogs.ExpectCheck(ui::IDOK);
    EXPECT_EQ(Outcome([this] { P().Post(); }), "abort");
    session->ExecSQL(QStringLiteral("DROP TRIGGER %1.taken").arg(schema));
    ASSERT_FALSE(dialogs.Lists().empty());
    EXPECT_EQ(dialogs.Lists().back().errors, QStringList{shell::KeyViolationText()});
    EXPECT_TRUE(dialogs.Lists().back().caption.startsWith("Nesrovnalosti - "));
    EXPECT_EQ(P().State(), db::TDataSetState::dsInsert);
    P().Cancel();
    EXPECT_EQ(InvoiceSnapshot(), before);
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

TEST_F(InvoiceRules, DeletingTheLastItemLeavesAnEmptyTableAndTheInvoiceCanTakeATypedOne)
{
    OpenInvoices(ledger::TInvoiceOptions::Vydane());
    AddInvoice("vf");
    AddItem(1, 100, "Z");
    EXPECT_EQ(Sums("vf0001"), "100.00 21.00 0.00 0.00 0.00 | 0.00 1 121.00");
    P().Delete();
    EXPECT_EQ(Sums("vf0001"), "0.00 0.00 0.00 0.00 0.00 | 0.00 0 0.00");
    // Without items the issued invoice's total follows its typed VAT table.
    H().Edit();
    H().FieldByName("ZaklDPHz").SetAsFloat(1000);
    H().FieldByName("DPHz").SetAsFloat(210);
    EXPECT_EQ(H().FieldByName("Celkem").AsFloat(), 1210);
    H().Post();
    EXPECT_EQ(Sums("vf0001"), "1000.00 210.00 0.00 0.00 0.00 | 0.00 0 1210.00");
}

TEST_F(InvoiceRules, APackingUnitOfThePriceListMultipliesThePriceAndTheBaseUnitTakesItBack)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    AddInvoice("pf");
    FillItem(1, 1);
    P().FieldByName("PolozkaSkladu").SetAsString("SROUB");
    struct Case {
        const char* unit;
        double factor, price;
    };
    const Case cases[] = {{"kar", 12, 120}, {"ks", 1, 10}, {"bal", 10, 100}, {"kar", 12, 120}, {"xx", 1, 10}};
    for (const Case& c : cases) {
        P().FieldByName("Jednotka").SetAsString(c.unit);
        // Exactly: in the extended type 120 / 12 is 10.
        EXPECT_EQ(P().FieldByName("ZaklJednVJedn").AsFloat(), c.factor) << c.unit;
        EXPECT_EQ(P().FieldByName("JednCena").AsFloat(), c.price) << c.unit;
    }
    P().Post();
    // Any factor converts both ways, one below 1 as well.
    Other("INSERT INTO %1.LCenik(Sklad, PolozkaSkladu, Nazev, Jednotka, Jednotka1, MnozstviJ1, Jednotka2, MnozstviJ2,"
          " SazbaDPHp, ProdejniCena, Ucet) VALUES ('00000', 'LAK', 'Lak', 'l', 'pul', 0.5, 'ml', 0.001, 'Z', 10,"
          " '504000')");
    dmL->taCenik().Refresh();
    FillItem(1, 1);
    P().FieldByName("PolozkaSkladu").SetAsString("LAK");
    const Case fractions[] = {{"pul", 0.5, 5}, {"l", 1, 10}, {"ml", 0.001, 0.01}, {"pul", 0.5, 5}, {"ml", 0.001, 0.01},
                              {"l", 1, 10}};
    for (const Case& c : fractions) {
        P().FieldByName("Jednotka").SetAsString(c.unit);
        EXPECT_EQ(P().FieldByName("ZaklJednVJedn").AsFloat(), c.factor) << c.unit;
        EXPECT_EQ(P().FieldByName("JednCena").AsFloat(), c.price) << c.unit;
    }
    P().Cancel();
    P().First();

    // The picker offers the three units of the item's row; the chosen one is set.
    ui::TScriptedDialogService dialogs;
    dialogs.ExpectList(ui::IDOK, 2);
    EXPECT_EQ(inv->VyberJednotky(), "kar");
    EXPECT_EQ(P().State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(P().FieldByName("JednCena").AsFloat(), 120);
    ASSERT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_EQ(dialogs.Lists()[0].caption, "Vyberte jednotku");
    EXPECT_EQ(dialogs.Lists()[0].lines,
              QStringList({"ks        1         ", "bal       10        ks        ", "kar       12        ks        "}));
    P().Post();
    EXPECT_EQ(Sums("pf0001"), "0.00 0.00 0.00 0.00 0.00 | 0.00 1 120.00");
    // Cancelled, nothing is set; an item without a price-list code offers nothing.
    dialogs.ExpectList(ui::IDCANCEL);
    EXPECT_EQ(inv->VyberJednotky(), "");
    AddItem(1, 5);
    EXPECT_EQ(inv->VyberJednotky(), "");
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
    EXPECT_EQ(dialogs.Lists().size(), 2u);
}

TEST_F(InvoiceRules, TheCurrencyGivesTheRateAndTheOwnAmountsFollowButNotThePaidOne)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    Other("INSERT INTO %1.Lmeny(Mena, Nazev, Kurz, Mnozstvi) VALUES ('HUF', 'Forint', 6.5, 100), ('XXX', 'Nula', 2, 0)");
    dmL->taMeny().Refresh();
    NewInvoice("pf", QDate());
    struct Case {
        const char* mena;
        double kurz;
        int kurzMn;
        double celkemVlastni; // of a total of 1000
    };
    const Case cases[] = {{"EUR", 25.3, 1, 25300}, {"HUF", 6.5, 100, 65}, {"XXX", 2, 0, 2000}, {"CZK", 1, 1, 1000}};
    for (const Case& c : cases) {
        H().FieldByName("Mena").SetAsString(c.mena);
        H().FieldByName("Celkem").SetAsFloat(1000);
        EXPECT_EQ(H().FieldByName("Kurz").AsFloat(), c.kurz) << c.mena;
        EXPECT_EQ(H().FieldByName("KurzMn").AsInteger(), c.kurzMn) << c.mena;
        EXPECT_EQ(H().FieldByName("CelkemVlastni").AsFloat(), c.celkemVlastni) << c.mena;
    }
    H().FieldByName("Mena").SetAsString("EUR");
    H().FieldByName("Zalohy").SetAsFloat(100);
    H().Post();
    Pay("p0001", "NA", 500, "pf0001");
    H().Refresh();
    EXPECT_EQ(Paid("pf0001"), RebuiltPaid("pf0001"));
    const QString paid = Paid("pf0001");
    // A new rate converts the total and the advances again, never the paid amount.
    H().Edit();
    H().FieldByName("Kurz").SetAsFloat(26);
    EXPECT_EQ(H().FieldByName("CelkemVlastni").AsFloat(), 26000);
    EXPECT_EQ(H().FieldByName("ZalohyVlastni").AsFloat(), 2600);
    // So does a new quantity the rate is quoted for, 0 counting as 1.
    const struct {
        int kurzMn;
        double celkemVlastni, zalohyVlastni;
    } quantities[] = {{100, 260, 26}, {0, 26000, 2600}, {10, 2600, 260}};
    for (const auto& q : quantities) {
        H().FieldByName("KurzMn").SetAsInteger(q.kurzMn);
        EXPECT_EQ(H().FieldByName("CelkemVlastni").AsFloat(), q.celkemVlastni) << q.kurzMn;
        EXPECT_EQ(H().FieldByName("ZalohyVlastni").AsFloat(), q.zalohyVlastni) << q.kurzMn;
    }
    H().Post();
    EXPECT_EQ(Paid("pf0001"), paid);
    EXPECT_EQ(Paid("pf0001"), RebuiltPaid("pf0001"));
}

TEST_F(InvoiceRules, TheHeaderRefusesAnInsertWithoutASeriesAndANewDesignationOfASavedInvoice)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    boxes.Expect(ui::IDOK, "Pokud není vybraná řada dokladů, nelze pořizovat záznamy");
    EXPECT_THROW(H().Insert(), db::EAbort);
    EXPECT_EQ(H().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption(QString()));

    AddInvoice("pf");
    H().Edit();
    boxes.Expect(ui::IDOK, "Klíčový údaj (Doklad) nelze měnit, můžete záznam smazat a pořídit nový");
    EXPECT_THROW(H().FieldByName("DokladS").SetAsString("pf0009"), db::EAbort);
    EXPECT_EQ(F("DokladS"), "pf0001");
    EXPECT_EQ(F("DoklSCislo"), "0001");
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption("Přijaté faktury"));
    H().Cancel();
}

TEST_F(InvoiceRules, TheRootListsItsOwnAgendaAndOpeningTheWindowWritesNothing)
{
    // Rows of the three agendas, some before the index existed.
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    Unbind();
    Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, Agenda, Datum) VALUES"
          " ('a', '0001', 'a0001', 'VF', '2026-01-01'), ('pf', '0007', 'pf0007', 'PF', '2026-01-01'),"
          " ('vf', '0003', 'vf0003', 'VF', '2026-01-01'), ('a', '0002', 'a0002', 'PF', '2026-01-01')");
    struct Case {
        const char* what;
        bool before; // a firm made before the index: its file upgraded as the program opens it
    };
    for (const Case c : {Case{"current", false}, Case{"made before the index", true}}) {
        SCOPED_TRACE(c.what);
        if (c.before) {
            Unbind();
            {
                db::TDatabase look(*session, "Look", firmRoot + "/LDATA/S");
                db::DeleteIndex(look, "Lpz", "ixAgenda");
                session->ExecSQL(
                    QStringLiteral("PRAGMA %1.user_version = 0").arg(db::QuoteIdentifier(look.EnsureAttached())));
                look.Close();
            }
            // Opening the firm brings its files up first.
            QString error;
            ASSERT_TRUE(dmG->ConnectFirma(firmRoot, firmRoot, error, "Alfa")) << error.toStdString();
            dmL->FirmChanged();
            dmL->SetConfirmFlags(false, false);
        }
        for (const ledger::TInvoiceOptions& o : {ledger::TInvoiceOptions::Prijate(), ledger::TInvoiceOptions::Vydane()}) {
            const qint64 version = SharedDataVersion();
            Bind(o);
            (void)inv->FirmOptions();
            inv->ShowAll();
            QStringList listed;
            for (H().First(); !H().Eof(); H().Next())
                listed << F("DokladS");
            EXPECT_EQ(listed.join(' '), o.Issued ? "a0001 vf0003" : "a0002 pf0007");
            EXPECT_EQ(SharedDataVersion(), version) << o.Agenda.toStdString();
            EXPECT_EQ(H().IndexName(), "ixAgenda");
        }
    }
}

} // namespace

// The calculated fields of every row a grid shows take the VAT rates and the
// kind's name from the module's read cache: a change another station commits
// shows at the next calculation, the program's own at once.
TEST_F(InvoiceRules, TheShownRatesAndKindNameFollowAChangeOfAnotherStationOrOfThisOne)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    AddInvoice("pf");
    auto shown = [&] {
        H().Refresh();
        return QStringList{F("CaSazbaDPHz"), F("CaOznDPHz"), F("CaZkrDPHs"), F("CaNazevDruhu")}.join(' ').toStdString();
    };
    ASSERT_EQ(shown(), "21 21% S Nákup");
    EXPECT_EQ(shown(), "21 21% S Nákup");
    {
        // Another station: the program data's VAT row and the firm's kind.
        OtherDb();
        db::TDatabase global(*other->session, "OtherG", dmG->Table("taDph").Database()->Folder());
        other->session->ExecSQL(QStringLiteral("UPDATE %1 SET SazbaDPHz = 23, OznDPHz = '23%', ZkrDPHs = 'R'")
                                    .arg(db::QuoteIdentifier(global.EnsureAttached()) + ".Gdph"));
        Other("UPDATE %1.Ldruhy SET Nazev = 'Nákup zboží' WHERE Druh = 'NA'");
        global.Close();
    }
    EXPECT_EQ(shown(), "23 23% R Nákup zboží");
    // This station's own change through the VAT table.
    lib::TFTable& dph = dmG->Table("taDph");
    dph.Refresh();
    dph.First();
    data::TNoConfirm quiet(dph);
    dph.Edit();
    dph.FieldByName("SazbaDPHz").SetAsFloat(20);
    dph.Post();
    EXPECT_EQ(shown(), "20 23% R Nákup zboží");
}
