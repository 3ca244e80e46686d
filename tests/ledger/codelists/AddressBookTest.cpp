// The address book: suggestions from a postal code, the account checks, the
// next partner code written into the firm record, and a partner deleted with
// its contact persons and accounts, or not at all.
#include "ledger/codelists/CodeListsFixture.h"

#include "lib/sys/FSysUtils.h"
#include "platform/db/locks/FileLockProvider.h"
#include "platform/db/locks/LockFile.h"

using namespace orbela;
using namespace orbela::test;

namespace {

const QString kModulo =
    QStringLiteral("Chybný bankovní účet, není splněna kontrola na modulo 11. Zkontrolujte bankovní účet.");
const QString kBanka =
    QStringLiteral("Neznámý kód banky %1. Opravte kód banky, nebo jej doplňte do seznamu bank.");
const QString kIco = QStringLiteral("Chybné IČO. Není splněna kontrola na modulo 11. Prověřte jej.");

class AddressBook : public CodeListsFixture {
protected:
    void SetUp() override
    {
        CodeListsFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Record locks between stations, as the program runs.
        locks = std::make_unique<db::locks::TFileLockProvider>("Jan");
        session->SetLockProvider(locks.get());
        Global("taObce", "(PSC, Obec, UTO, HlavniPosta) VALUES ('11000', 'Praha 1', '1000', 1),"
                         " ('11000', 'Praha-Josefov', '1001', 0), ('81101', 'Bratislava', '5001', 0)");
        Global("taFinUrad", "(CisloFU, Nazev, PSC) VALUES (5, 'FÚ pro Prahu 1', '11000')");
        Global("taBanky", "(Kod, Zkratka, Nazev) VALUES ('0800', 'ČS', 'Česká spořitelna'),"
                          " ('0100', 'KB', 'Komerční banka')");
        Connect("J", "PristiCisloFirmy", {"00124"});
        for (auto* t : {&dmL->taAdresy(), &dmL->taAdrOs(), &dmL->taAdrUct(), &dmL->taFirma()})
            t->Open();
    }
    void DestroyModules() override
    {
        CodeListsFixture::DestroyModules();
        session->SetLockProvider(nullptr);
        locks.reset();
    }
    void Global(const char* component, const QString& values)
    {
        session->ExecSQL(QStringLiteral("INSERT INTO %1 ").arg(ledger::StoredTableName(dmG->Table(component))) + values);
    }
    lib::TFTable& Adresy() { return dmL->taAdresy(); }
    void AddAdresa(const QString& firma, const QString& nazev = "Beta")
    {
        Adresy().Insert();
        Adresy().FieldByName("Firma").SetAsString(firma);
        Adresy().FieldByName("Nazev").SetAsString(nazev);
        Adresy().Post();
    }
    QString Next() { return Value("SELECT PristiCisloFirmy FROM %1.LFirma").toString(); }
    int Count(const char* table, const QString& firma)
    {
        return Value(QStringLiteral("SELECT count(*) FROM %1.%2 WHERE Firma = ?").arg("%1", table), {firma}).toInt();
    }

    std::unique_ptr<db::locks::TFileLockProvider> locks;
};

// A value as the tests compare it: null, or its text.
QString Shown(const QVariant& v)
{
    return !v.isValid() || v.isNull() ? QStringLiteral("<null>") : v.toString();
}

} // namespace

TEST_F(AddressBook, SuggestionsFromThePostalCodeAndTheIdentificationNumber)
{
    struct Case { const char* psc; const char* ico; const char* misto; const char* stat; const char* dic; const char* uto; };
    // "=" where the current value stays (Stat "CZ", DIC "puvodni").
    const Case cases[] = {
        {"11000", "12345679", "Praha 1", "=", "005-12345679", "1000"},
        {"11000", "", "Praha 1", "=", "005-", "1000"},
        {"110 00", "12345679", "", "=", "=", "<null>"},      // six characters: no town, no office
        {"81101", "", "<null>", "SK", "=", "5001"},          // no main post office
        {"80000", "", "<null>", "=", "=", "<null>"},         // ends in four zeros
        {"08001", "", "<null>", "SK", "=", "<null>"},
        {"91000", "", "<null>", "SK", "=", "<null>"},
        {"12000", "12345679", "<null>", "=", "=", "<null>"}, // begins with 1; no tax office
        {"", "", "<null>", "=", "=", "<null>"},
    };
    auto check = [&](lib::TFTable& t, auto suggest, const Case& c) {
        t.FieldByName("Stat").SetAsString("CZ");
        t.FieldByName("DIC").SetAsString("puvodni");
        t.FieldByName("PSC").SetAsString(c.psc);
        t.FieldByName("ICO").SetAsString(c.ico);
        auto value = [&](const char* field) {
            QVariant v = QStringLiteral("?");
            suggest(t.FieldByName(field), v);
            return Shown(v);
        };
        const QString tag = QStringLiteral("%1 %2 %3").arg(t.Name, c.psc, c.ico);
        EXPECT_EQ(value("Misto"), c.misto) << tag.toStdString();
        EXPECT_EQ(value("Stat"), QString(c.stat) == "=" ? "CZ" : c.stat) << tag.toStdString();
        EXPECT_EQ(value("DIC"), QString(c.dic) == "=" ? "puvodni" : c.dic) << tag.toStdString();
        EXPECT_EQ(value("UTO"), c.uto) << tag.toStdString();
    };
    // The partner and the firm record suggest alike.
    Adresy().Insert();
    for (const Case& c : cases)
        check(Adresy(), [&](db::TField& f, QVariant& v) { dmL->taAdresyDefaultValue(f, v); }, c);
    // The partner's code is the firm's next one; another field keeps its value.
    QVariant v;
    dmL->taAdresyDefaultValue(Adresy().FieldByName("Firma"), v);
    EXPECT_EQ(v.toString(), "00124");
    Adresy().FieldByName("Nazev").SetAsString("Beta");
    dmL->taAdresyDefaultValue(Adresy().FieldByName("Nazev"), v);
    EXPECT_EQ(v.toString(), "Beta");
    Adresy().Cancel();

    auto& firma = dmL->taFirma();
    firma.First();
    firma.Edit();
    for (const Case& c : cases)
        check(firma, [&](db::TField& f, QVariant& v) { dmL->taFirmaDefaultValue(f, v); }, c);
    firma.Cancel();
}

TEST_F(AddressBook, APostalCodeTypedFillsTheTown)
{
    // A partner's town follows a code that is not empty.
    Adresy().Insert();
    auto& a = Adresy();
    a.FieldByName("Misto").SetAsString("Brno");
    a.FieldByName("PSC").SetAsString("11000");
    EXPECT_EQ(a.FieldByName("Misto").AsString(), "Praha 1");
    a.FieldByName("PSC").SetAsString("");
    EXPECT_EQ(a.FieldByName("Misto").AsString(), "Praha 1");
    a.FieldByName("PSC").SetAsString("110 00");
    EXPECT_EQ(a.FieldByName("Misto").AsString(), "");
    // A new partner's marks, and the e-mail's "@".
    for (const char* f : {"Dodavatel", "Odberatel", "OznamPovin", "PlatDPH"}) {
        EXPECT_FALSE(a.FieldByName(f).IsNull()) << f;
        EXPECT_FALSE(a.FieldByName(f).AsBoolean()) << f;
    }
    EXPECT_EQ(a.FieldByName("Email").AsString(), "@");
    a.FieldByName("Firma").SetAsString("00001");
    a.Post();

    // A contact person's town follows every change, also to nothing.
    auto& os = dmL->taAdrOs();
    os.Insert();
    os.FieldByName("Prijmeni").SetAsString("Nováková");
    os.FieldByName("PSC").SetAsString("11000");
    EXPECT_EQ(os.FieldByName("Misto").AsString(), "Praha 1");
    os.FieldByName("PSC").SetAsString("99999");
    EXPECT_TRUE(os.FieldByName("Misto").IsNull());
    os.Cancel();

    // The firm record's town follows the code, also when it is emptied; a
    // crown currency is "Kč", another currency kind keeps the currency.
    auto& firma = dmL->taFirma();
    firma.First();
    firma.Edit();
    firma.FieldByName("PSC").SetAsString("11000");
    EXPECT_EQ(firma.FieldByName("Misto").AsString(), "Praha 1");
    firma.FieldByName("PSC").SetAsString("");
    EXPECT_TRUE(firma.FieldByName("Misto").IsNull());
    firma.FieldByName("Mena").SetAsString("EUR");
    firma.FieldByName("TypMeny").SetAsString("D");
    EXPECT_EQ(firma.FieldByName("Mena").AsString(), "EUR");
    firma.FieldByName("TypMeny").SetAsString("K");
    EXPECT_EQ(firma.FieldByName("Mena").AsString(), "Kč");
    firma.Cancel();
}

TEST_F(AddressBook, AccountChecksOfPartnersTheirAccountsAndTheFirmsAccounts)
{
    // "req" stands for the required-value line of the field.
    struct Case { const char* ucet; const char* banka; QStringList adresa; QStringList firma; };
    const Case cases[] = {
        {"", "", {}, {"req BaUcet", "req KodBanky"}},
        {"", "0800", {}, {"req BaUcet"}},               // an empty account is not tested
        {"2000145399", "", {kBanka.arg("")}, {"req KodBanky"}},
        {"2000145399", "9999", {kBanka.arg("9999")}, {kBanka.arg("9999")}},
        {"1234567890", "0800", {kModulo}, {kModulo}},
        {"19-2000145399", "0800", {}, {}},              // tested without the dash
        {"19-20001453", "0100", {kModulo}, {kModulo}},
        {"123/0800", "", {kModulo, kBanka.arg("")},
         {"req KodBanky", kModulo,
          "Nepovolený znak (/) v čísle účtu. Odstraňte lomítko z čísla účtu, kód banky zadejte do samostatného údaje."}},
    };
    auto lines = [](const data::TMsgList& list) {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << (list.At(i).text.startsWith("Nezadaná hodnota údaje") ? "req " + list.At(i).field->FieldName()
                                                                          : list.At(i).text);
        return out;
    };
    Adresy().Insert();
    Adresy().FieldByName("Firma").SetAsString("00001");
    auto& adrUct = dmL->taAdrUct();
    auto& firmaUct = dmL->taFirmaUct();
    firmaUct.Open();
    for (const Case& c : cases) {
        for (lib::TFTable* t : {&Adresy(), &adrUct, &firmaUct}) {
            if (t != &Adresy())
                t->Insert();
            Quiet(t->FieldByName("BaUcet"), QString(c.ucet));
            Quiet(t->FieldByName("KodBanky"), QString(c.banka));
            data::TMsgList errors;
            if (t == &Adresy())
                dmL->taAdresyCheckErrs(errors, nullptr);
            else if (t == &adrUct)
                dmL->taAdrUctCheckErrs(errors, nullptr);
            else
                dmL->taFirmaUctCheckErrs(errors, nullptr);
            const QStringList expected = t == &firmaUct ? c.firma : c.adresa;
            EXPECT_EQ(lines(errors), expected) << t->Name.toStdString() << " " << c.ucet << " " << c.banka;
            if (t != &Adresy())
                t->Cancel();
        }
    }
    // The identification number warns; a good one does not.
    data::TMsgList warnings;
    Quiet(Adresy().FieldByName("ICO"), QString("12345678"));
    EXPECT_TRUE(dmL->taAdresyCheckWarns(warnings, nullptr));
    EXPECT_EQ(warnings.Texts(), QStringList{kIco});
    Quiet(Adresy().FieldByName("ICO"), QString("12345679"));
    EXPECT_FALSE(dmL->taAdresyCheckWarns(warnings = {}, nullptr));

    // A wrong account typed is refused at once with the address book's caption.
    Quiet(Adresy().FieldByName("BaUcet"), QString());
    dialogs.ExpectCheck(ui::IDOK, 0);
    EXPECT_THROW(Adresy().FieldByName("BaUcet").SetText("1234567890"), db::EAbort);
    EXPECT_TRUE(Adresy().FieldByName("BaUcet").IsNull());
    EXPECT_EQ(dialogs.Lists().back().caption, "Nesrovnalosti - Adresář");
    EXPECT_EQ(dialogs.Lists().back().errors, QStringList{kModulo});
    Adresy().Cancel();
    // The firm's account, with the settings caption.
    firmaUct.Insert();
    dialogs.ExpectCheck(ui::IDOK, 0);
    EXPECT_THROW(firmaUct.FieldByName("BaUcet").SetText("123/0800"), db::EAbort);
    EXPECT_EQ(dialogs.Lists().back().caption, "Nesrovnalosti - Nastavení firmy");
    EXPECT_EQ(dialogs.Lists().back().errors.size(), 2);
    firmaUct.Cancel();
}

TEST_F(AddressBook, ThePartnersSaveSetsTheNextPartnerCode)
{
    // Each save in turn; the firm's next code after it.
    struct Case { const char* firma; const char* next; };
    const Case cases[] = {
        {"00123", "00124"},
        {"ABC", "00124"},   // not a number: unchanged
        {"00005", "00006"}, // a lower code sets it back, as each save sets it
        {"00129", "00130"},
        {"99999", "00130"}, // no next code of five characters
    };
    for (const Case& c : cases) {
        AddAdresa(c.firma);
        EXPECT_EQ(Next(), c.next) << c.firma;
    }
    // An edit saves the code again.
    ASSERT_TRUE(Adresy().Locate("Firma", "00123"));
    Adresy().Edit();
    Adresy().FieldByName("Nazev").SetAsString("Gama");
    Adresy().Post();
    EXPECT_EQ(Next(), "00124");

    // A firm record held in edit in the settings window keeps its edit and its
    // typed values; its own save later writes only what it changed.
    auto& firma = dmL->taFirma();
    firma.First();
    firma.Edit();
    firma.FieldByName("Telefon").SetAsString("603 111 222");
    AddAdresa("00200");
    EXPECT_EQ(firma.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(firma.FieldByName("Telefon").AsString(), "603 111 222");
    EXPECT_EQ(Next(), "00201");
    firma.Post();
    EXPECT_EQ(Next(), "00201");
    EXPECT_EQ(Value("SELECT Telefon FROM %1.LFirma").toString(), "603 111 222");

    // A save that fails leaves the code as it was: the second station that
    // took the same suggested code is refused by the key.
    Adresy().Insert();
    Adresy().FieldByName("Firma").SetAsString("00123");
    EXPECT_THROW(Adresy().Post(), db::EDatabaseError);
    Adresy().Cancel();
    EXPECT_EQ(Next(), "00201");
}

TEST_F(AddressBook, APartnerGoesWithItsPersonsAndAccountsOrNotAtAll)
{
    AddAdresa("00001");
    AddAdresa("00002", "Delta");
    Other("INSERT INTO %1.LAdros(Firma, Prijmeni, KrestniJmeno) VALUES ('00001', 'Alfa', 'Jan'),"
          " ('00001', 'Beta', 'Eva'), ('00001', 'Gama', 'Petr'), ('00002', 'Delta', 'Ida')");
    Other("INSERT INTO %1.LAdruct(Firma, BaUcet, KodBanky, SpecSym, Hlavni) VALUES ('00001', '2000145399', '0800', '', 1),"
          " ('00001', '2000145399', '0800', '7', 0), ('00002', '1234567899', '0100', '', 1)");
    dmL->taAdrOs().Refresh();
    dmL->taAdrUct().Refresh();

    // Another station edits the second person of 00001.
    const qint64 rid = Value("SELECT _rid FROM %1.LAdros WHERE Prijmeni = 'Beta'").toLongLong();
    db::locks::TLockFile otherStation(dmL->taAdrOs().Database()->FilePath(), "Eva");
    otherStation.OpenTable("LAdros.DB");
    otherStation.LockRecord("LAdros.DB", rid);

    // The details ask before a delete of their own; not inside the partner's.
    dmL->taAdrOs().ConfirmUsrDelete = true;
    ASSERT_TRUE(Adresy().Locate("Firma", "00001"));
    // The box comes after the rollback (the scripted service fails one shown
    // inside a transaction).
    boxes.Expect(ui::IDOK, "Chyba při mazání osob. Otevřete záložku Osoby a zrušte nejprve všechny další osoby.");
    EXPECT_THROW(Adresy().Delete(), db::EAbort);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown().back().caption, sys::AppCaption("Adresář"));
    EXPECT_EQ(Count("LAdresy", "00001"), 1);
    EXPECT_EQ(Count("LAdros", "00001"), 3);
    EXPECT_EQ(Count("LAdruct", "00001"), 2);

    // Once the person is free, the partner goes with all its persons and
    // accounts; the other partner keeps its own.
    otherStation.UnlockRecord("LAdros.DB", rid);
    ASSERT_TRUE(Adresy().Locate("Firma", "00001"));
    Adresy().Delete();
    EXPECT_EQ(Count("LAdresy", "00001"), 0);
    EXPECT_EQ(Count("LAdros", "00001"), 0);
    EXPECT_EQ(Count("LAdruct", "00001"), 0);
    EXPECT_EQ(Count("LAdros", "00002"), 1);
    EXPECT_EQ(Count("LAdruct", "00002"), 1);
    EXPECT_TRUE(dmL->taAdrOs().ConfirmUsrDelete);
    otherStation.CloseTable("LAdros.DB");
}
