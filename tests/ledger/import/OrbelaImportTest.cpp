// The ledger module's import of a firm of the older DOS versions, end to end
// through its hook: the table announcements, the firm record (which keeps the
// firm's type), the account classes and the address book from real files, the
// tables that stay closed skipped, and a stop that ends every later table at
// its announcement.
#include "ImportAgendaFixture.h"

#include <map>

using namespace orbela;
using namespace orbela::test;

namespace {

struct Col {
    const char* typ;
    const char* name;
    int size;
};

// A layout of the columns one after another behind the deletion byte.
struct SeqLayout {
    std::vector<CatalogField> fields;
    std::map<QString, int> at;
    int length = 1;
    SeqLayout(std::initializer_list<Col> cols)
    {
        for (const Col& c : cols) {
            CatalogField f{c.typ, QString::fromUtf8(c.name), length};
            if (QString(c.typ) == "A")
                f.Size = c.size;
            if (QString(c.typ) == "F")
                f.L1 = 3;
            fields.push_back(f);
            at[f.Name] = length;
            length += c.size;
        }
    }
    int operator[](const char* name) const { return at.at(QString::fromUtf8(name)); }
};

const SeqLayout kShrpar{{"A", "Firma", 40},     {"A", "Oddělení", 30},  {"A", "Ulice", 20},     {"A", "PSČ", 6},
                        {"A", "Místo", 30},     {"A", "Telefon", 20},   {"A", "Fax", 20},       {"A", "IČO", 10},
                        {"A", "DIČ", 14},       {"A", "Účet", 24},      {"A", "SpecSym", 10},   {"B", "PlátceDPH", 1},
                        {"A", "TypOrg", 1},     {"B", "S", 1},          {"B", "V", 1},          {"B", "Z", 1},
                        {"A", "Měna", 3},       {"B", "ZaokDPH", 1},    {"A", "PrefVarSym", 4}, {"A", "PrefKonSym", 4},
                        {"A", "ČísOrgOSSZ", 12}};
const SeqLayout kAdresy{{"A", "ZkrFy", 5},     {"A", "Firma", 50},     {"A", "Oddělení", 30}, {"A", "Jméno", 40},
                        {"A", "Ulice", 20},    {"A", "PSČ", 6},        {"A", "Místo", 30},    {"A", "Stát", 4},
                        {"A", "Telefon", 20},  {"A", "Fax", 20},       {"A", "IČO", 10},      {"A", "DIČ", 14},
                        {"B", "Plát_DPH", 1},  {"A", "Účet", 24},      {"A", "Spec_Sym", 10}, {"A", "Kód", 10},
                        {"A", "TypSlevy", 5},  {"F", "Splatnost", 2},  {"A", "Poznámka", 40}};

} // namespace

void ImportAgenda::PrepareOrbelaFirm()
{
    {
        AddCatalogTable(*dmG, "Orbela5", "GSHRPAR", true, kShrpar.fields);
        AddCatalogTable(*dmG, "Orbela5", "GADRESY", true, kAdresy.fields);
        std::vector<CatalogEntry> entries;
        for (const char* t : {"GSHRPAR", "GUCTTR", "GROZVRH", "UVYKR", "UVYKV", "UVYKC", "UVYKD", "GADRESY", "GADRUCT"})
            entries.push_back({t, "05", QStringLiteral("C:\\UCTO\\FIRMA1\\%1.DAT").arg(t)});
        WriteCatalogFile(install + "/S.CAT", entries);
        // Tables without a file here: skipped with a log line.
        for (const char* t : {"UVYKR", "UVYKV", "UVYKC", "UVYKD", "GADRUCT"})
            AddCatalogTable(*dmG, "Orbela5", t, true, {{"A", "Kód", 1, 5}});

        BrixFileWriter shrpar(kShrpar.length);
        shrpar.Add().A(kShrpar["Firma"], "Beta s.r.o.   ", 40).A(kShrpar["Ulice"], "Dlouhá 5", 20)
            .A(kShrpar["IČO"], "12345678", 10).A(kShrpar["Účet"], "19-123/0800", 24).B(kShrpar["PlátceDPH"], 1)
            .A(kShrpar["TypOrg"], "R", 1).B(kShrpar["V"], 1).A(kShrpar["Měna"], "Kč", 3)
            .A(kShrpar["ČísOrgOSSZ"], "  4711 ", 12);
        shrpar.Save(firm + "/GSHRPAR.DAT");
        WriteTridy({{"0", "Dlouhodobý majetek", "A"}});
        BrixFileWriter adresy(kAdresy.length);
        adresy.Add().A(kAdresy["ZkrFy"], "AB", 5).A(kAdresy["Firma"], "Alfa a.s.", 50)
            .A(kAdresy["Jméno"], "Ing.Jan Novák, CSc.", 40).A(kAdresy["Účet"], "123456789/0800", 24)
            .F(kAdresy["Splatnost"], 14, 2).A(kAdresy["Poznámka"], "Poznámka, která je delší než třicet znaků", 40);
        adresy.Add().A(kAdresy["ZkrFy"], "CD", 5).A(kAdresy["Firma"], QString(45, u'n'), 50);
        adresy.Save(firm + "/GADRESY.DAT");
        tables = [this](int i, int n, const QString& text) {
            announced << QStringLiteral("%1/%2 %3").arg(i).arg(n).arg(QFileInfo(text).fileName());
            return stopAfter < 0 || i <= stopAfter;
        };
    }
}

void ImportAgenda::ImportOrbela()
{
    ledger::ImportOrbelaAgenda(*dmL, install, 5, install, firm, tmp.file("server"), 1, tables, records);
}

TEST_F(ImportAgenda, AnOlderFirmsRecordClassesAndAddressesAreImportedAndClosedTablesSkipped)
{
    PrepareOrbelaFirm();
    ImportOrbela();
    EXPECT_EQ(announced, QStringList({"0/9 ", "1/9 GSHRPAR.DAT", "2/9 GUCTTR.DAT", "8/9 GADRESY.DAT"}));
    // The firm keeps its type; the source's is logged.
    EXPECT_EQ(Rows("SELECT Nazev, Ulice, ICO, BaUcet, PlatDPH, Vykony, Strediska, Mena, TskpOsszVS, TypOrganizace"
                   " FROM %1.LFirma"),
              QStringList{"Beta s.r.o.|Dlouhá 5|12345678|19-123/0800|1|1|0|Kč|4711|P"});
    EXPECT_TRUE(ImportBoxes::Log().contains("Typ organizace ve zdroji: R\nOK\n"));
    EXPECT_EQ(TridyRows(), QStringList{"0|Dlouhodobý majetek|A"});
    EXPECT_EQ(Rows("SELECT Firma, Nazev, Titul, KrestniJmeno, Prijmeni, ZaPrijmenim, BaUcet, KodBanky, Splatnost,"
                   " Poznamka, Dodavatel, Odberatel FROM %1.LAdresy"),
              QStringList{"AB|Alfa a.s.|Ing.|Jan|Novák|CSc.|123456789|0800|14|Poznámka, která je delší než t|0|0"});
    // The too long name fails its record; the address book keeps no counts in the log.
    EXPECT_EQ(collected.texts, QStringList{"Při importu " + firm + "/GADRESY.DAT nebylo přeneseno 1 záznamů"});
    EXPECT_TRUE(ImportBoxes::Log().contains("Tabulka GROZVRH (GROZVRH.DAT) nebyla otevřena"));
}

TEST_F(ImportAgenda, AStopEndsEveryLaterTableOfAnOlderFirmAtItsAnnouncement)
{
    PrepareOrbelaFirm();
    const QStringList adresyBefore = Rows("SELECT Firma FROM %1.LAdresy");
    stopAfter = 1;
    ImportOrbela();
    EXPECT_EQ(announced, QStringList({"0/9 ", "1/9 GSHRPAR.DAT", "2/9 GUCTTR.DAT", "8/9 GADRESY.DAT"}));
    EXPECT_EQ(TridyRows(), QStringList{"9|Podrozvahové|O"});
    EXPECT_EQ(Rows("SELECT Firma FROM %1.LAdresy"), adresyBefore);
    EXPECT_TRUE(collected.texts.isEmpty());
}
