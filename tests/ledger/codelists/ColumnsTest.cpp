// The journal's columns as masters of its totals, the fixed columns of a
// single-entry firm, the statement lines and the price list's rules.
#include "support/JournalFirmFixture.h"

#include "lib/sys/FSysUtils.h"

using namespace orbela;
using namespace orbela::test;

namespace {

const QString kPevne = QStringLiteral(
    "Změny do seznamu sloupců peněžního deníku nejsou povoleny. Struktura peněžního deníku je pevně daná.");
const QString kKlic = QStringLiteral("Změna klíčového údaje může způsobit problémy při výpočtech součtovaných údajů.");
const QString kSmazat = QStringLiteral("Smazání záznamu může způsobit problémy při výpočtech součtovaných údajů.");

class Columns : public JournalFixture {
protected:
    // The firm with its journal open.
    void Open(const QString& type)
    {
        JournalFixture::Open(type);
        if (dmC)
            dmC->taDenik().Open();
    }
    lib::TFTable& Sloupce() { return dmL->taSloupce(); }
    // Rows under the codes PR and XY (a code no column has yet), one of them an
    // opening balance, one outside the tracked period.
    void OpenWithJournal(const QString& type)
    {
        Open(type);
        WriteRow("0001", QDate(2026, 3, 1), "TR", "P", "PR", 100);
        WriteRow("0002", QDate(2026, 1, 2), "PS", "V", "PR", 30);
        RawRow("0003", QDate(2026, 4, 1), "TR", "P", "XY", 12.5);
        RawRow("0004", QDate(2026, 1, 2), "PS", "P", "XY", 8);
        RawRow("0005", QDate(2025, 4, 1), "TR", "P", "XY", 1000);
        Sloupce().Open();
    }
    // "Obrat PS" of a stored column.
    QString ColumnTotals(const QString& code)
    {
        return QStringLiteral("%1 %2")
            .arg(Total("LSloupce", "Sloupec", code, "Obrat"))
            .arg(Total("LSloupce", "Sloupec", code, "PS"));
    }
    QString RebuiltTotals(const QString& code)
    {
        return QStringLiteral("%1 %2").arg(Rebuilt(Sloupce(), code, "Obrat")).arg(Rebuilt(Sloupce(), code, "PS"));
    }
};

} // namespace

TEST_F(Columns, ASingleEntryFirmsColumnsAreFixedAHouseholdsAreNot)
{
    OpenWithJournal("J");
    auto& t = Sloupce();
    for (int i = 0; i < 3; ++i)
        boxes.Expect(ui::IDOK, kPevne);
    EXPECT_THROW(t.Insert(), db::EAbort);
    ASSERT_TRUE(t.Locate("Sloupec", "PR"));
    EXPECT_THROW(t.Edit(), db::EAbort);
    EXPECT_THROW(t.Delete(), db::EAbort);
    EXPECT_EQ(boxes.Shown().back().caption, sys::AppCaption("Sloupce peněžního deníku"));
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Value("SELECT count(*) FROM %1.LSloupce").toInt(), 2);

    // A household changes its groups; a delete asks first, and Yes keeps the group.
    SetType("H");
    ASSERT_TRUE(t.Locate("Sloupec", "VY"));
    t.Edit();
    t.FieldByName("Nazev").SetAsString("Výdaje domácnosti");
    t.Post();
    boxes.Expect(ui::IDYES, kSmazat);
    EXPECT_THROW(t.Delete(), db::EAbort);
    EXPECT_EQ(boxes.Shown().back().caption, sys::AppCaption("Skupiny příjmů a výdajů"));
    boxes.Expect(ui::IDNO, kSmazat);
    t.Delete();
    EXPECT_EQ(Value("SELECT count(*) FROM %1.LSloupce").toInt(), 1);
}

TEST_F(Columns, AChangedOrNewCodeCarriesTheTotalsOfTheJournalRowsWithThatCode)
{
    OpenWithJournal("P");
    auto& t = Sloupce();
    ASSERT_EQ(ColumnTotals("PR"), "100 -30");
    struct Step { const char* from; const char* to; int answer; const char* stored; const char* totals; };
    const Step steps[] = {
        {"PR", "XY", ui::IDYES, "PR", "100 -30"},  // Yes puts the code back, totals and all
        {"PR", "XY", ui::IDNO, "XY", "12.5 8"},    // onto a code journal rows carry
        {"XY", "ZZ", ui::IDNO, "ZZ", "0 0"},       // onto a free code
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(t.Locate("Sloupec", s.from)) << s.from;
        t.Edit();
        boxes.Expect(s.answer, kKlic);
        t.FieldByName("Sloupec").SetText(QString(s.to).toLower()); // typed in lower case
        t.Post();
        EXPECT_EQ(ColumnTotals(s.stored), s.totals) << s.from << ">" << s.to;
        EXPECT_EQ(ColumnTotals(s.stored), RebuiltTotals(s.stored)) << s.from << ">" << s.to;
    }
    // A new column under a code the journal carries starts with its rows' totals.
    t.Insert();
    t.FieldByName("Sloupec").SetText("pr");
    t.FieldByName("Nazev").SetAsString("Příjmy");
    t.FieldByName("Typ").SetText("p");
    EXPECT_EQ(t.FieldByName("Obrat").AsFloat(), 0);
    t.Post();
    EXPECT_EQ(ColumnTotals("PR"), "100 -30");
    EXPECT_EQ(ColumnTotals("PR"), RebuiltTotals("PR"));
}

TEST_F(Columns, TheTypeIsCheckedWhenTypedAndTheBudgetOfZeroIsNone)
{
    Open("P");
    auto& t = Sloupce();
    t.Open();
    ASSERT_TRUE(t.Locate("Sloupec", "PR"));
    t.Edit();
    dialogs.ExpectCheck(ui::IDOK, 0);
    EXPECT_THROW(t.FieldByName("Typ").SetText("z"), db::EAbort);
    EXPECT_EQ(dialogs.Lists().back().caption, "Nesrovnalosti - Sloupce peněžního deníku");
    EXPECT_EQ(dialogs.Lists().back().errors,
              QStringList{"Chybný typ Z (povolené hodnoty jsou uvedeny v nápovědě v dolní části formuláře)."});
    EXPECT_EQ(t.FieldByName("Typ").AsString(), "P");
    struct Case { const char* typ; const char* nazev; };
    const Case cases[] = {{"x", "Průběžné položky"}, {"op", "Ostatní příjmy"}, {"ov", "Ostatní výdaje"},
                          {"v", "Výdaje"},            {"p", "Příjmy"}};
    for (const Case& c : cases) {
        t.FieldByName("Typ").SetText(c.typ);
        EXPECT_EQ(t.FieldByName("CaNazevTypu").AsString(), c.nazev) << c.typ;
    }
    // A save checks nothing: a column without a type is kept.
    t.FieldByName("Typ").Clear();
    t.FieldByName("Rozpocet").SetAsFloat(0);
    t.Post();
    EXPECT_TRUE(Value("SELECT Rozpocet FROM %1.LSloupce WHERE Sloupec = 'PR'").isNull());
    EXPECT_EQ(Value("SELECT Typ FROM %1.LSloupce WHERE Sloupec = 'PR'").toString(), "");
    // The budget's difference and fulfilment.
    Other("UPDATE %1.LSloupce SET Obrat = 50, Rozpocet = 200 WHERE Sloupec = 'PR'");
    t.Refresh();
    ASSERT_TRUE(t.Locate("Sloupec", "PR"));
    EXPECT_DOUBLE_EQ(t.FieldByName("CaRozdil").AsFloat(), 150);
    EXPECT_DOUBLE_EQ(t.FieldByName("CaPlneni").AsFloat(), 25);
}

TEST_F(Columns, StatementLinesAreSavedInUpperCase)
{
    Open("P");
    auto& t = dmL->taAlgoritmy();
    t.Open();
    t.Insert();
    EXPECT_EQ(t.FieldByName("Obdobi").AsInteger(), 0);
    t.FieldByName("VykazId").SetAsString("rzv");
    t.FieldByName("Spec").SetAsString("a");
    t.FieldByName("Radek").SetAsInteger(1);
    t.Post();
    EXPECT_EQ(Value("SELECT VykazId || Spec FROM %1.LAlgorit").toString(), "RZVA");
}

// --- the price list ---------------------------------------------------------------------------------

TEST_F(Columns, PriceListSuggestionsAndItemTypes)
{
    Connect("P");
    auto& t = dmL->taCenik();
    t.Open();
    t.Insert();
    EXPECT_EQ(t.FieldByName("Sklad").AsString(), "00000");
    // Empty values are written as null.
    struct Case { QVariant nakupni, rabat, marze, prirazka, prodejni; const char* field; const char* suggested; };
    const QVariant e;
    const Case cases[] = {
        {100, e, 20, 5, e, "ProdejniCena", "125"},
        {100, e, 20, e, e, "ProdejniCena", "120"},
        {100, e, e, 5, e, "ProdejniCena", "105"},
        {100, e, e, e, 7, "ProdejniCena", "7"},       // neither margin nor surcharge: no suggestion
        {100, 10, 20, 5, 7, "ProdejniCena", "7"},     // a discount set: none
        {100, 0, 20, 5, 7, "ProdejniCena", "125"},    // a discount of 0 counts as none
        {e, e, 20, e, 7, "ProdejniCena", "0"},        // an empty purchase price counts as 0
        {10.005, e, 0, 0, e, "ProdejniCena", "10.01"},
        {e, 21, e, e, 121, "NakupniCena", "100"},
        {e, 21, 0, 0, 121, "NakupniCena", "100"},
        {3, e, e, e, 121, "NakupniCena", "3"},        // no discount: none
        {3, 21, 5, e, 121, "NakupniCena", "3"},       // a margin set: none
        {3, -100, e, e, 121, "NakupniCena", "3"},     // nothing to divide by: none, and no infinity
        {3, -50, e, e, 121, "NakupniCena", "242"},
    };
    for (const Case& c : cases) {
        const char* names[] = {"NakupniCena", "Rabat", "Marze", "Prirazka", "ProdejniCena"};
        const QVariant values[] = {c.nakupni, c.rabat, c.marze, c.prirazka, c.prodejni};
        for (int i = 0; i < 5; ++i) {
            if (values[i].isValid())
                t.FieldByName(names[i]).SetAsFloat(values[i].toDouble());
            else
                t.FieldByName(names[i]).Clear();
        }
        QVariant v = t.FieldByName(c.field).Value();
        dmL->taCenikDefaultValue(t.FieldByName(c.field), v);
        EXPECT_EQ(v.toString(), c.suggested) << c.field << " " << c.rabat.toString().toStdString() << " "
                                             << c.marze.toString().toStdString();
    }
    // No item code and no bar code are suggested.
    t.FieldByName("PolozkaSkladu").SetAsString("A-1");
    QVariant v = t.FieldByName("PolozkaSkladu").Value();
    dmL->taCenikDefaultValue(t.FieldByName("PolozkaSkladu"), v);
    EXPECT_EQ(v.toString(), "A-1");
    v = QVariant();
    dmL->taCenikDefaultValue(t.FieldByName("CarovyKod"), v);
    EXPECT_TRUE(v.isNull());

    // The item type's name, and the stock's value.
    struct Typ { const char* typ; const char* nazev; };
    const Typ types[] = {{"L", "Služba"}, {"M", "Materiál"}, {"O", "Obal"},    {"P", "Polotovar"}, {"S", "Sestava"},
                         {"V", "Výrobek"}, {"Z", "Zboží"},   {"X", "Neurčeno"}, {"", "Neurčeno"},   {"z", "Neurčeno"}};
    for (const Typ& c : types) {
        t.FieldByName("TypPolozky").SetAsString(c.typ);
        EXPECT_EQ(t.FieldByName("CaTypPolozky").AsString(), c.nazev) << c.typ;
    }
    t.FieldByName("Mnozstvi").SetAsFloat(3);
    t.FieldByName("SkladovaCena").SetAsFloat(10);
    t.FieldByName("MnozstviPocSt").SetAsFloat(2);
    t.FieldByName("CenaPocSt").SetAsFloat(5);
    EXPECT_DOUBLE_EQ(t.FieldByName("CaHodnotaSkladu").AsFloat(), 40);
    t.Cancel();
}
