// The ledger module's import of a firm of the other program, end to end
// through its hook on real files: the five tables announced, each target row
// field by field with the skip rules, the headlines and summaries of the log,
// the padded codes that must still match, and the empty dates.
#include "ImportAgendaFixture.h"

#include "data/schema/DataSetup.h"
#include "ledger/modules/TdmL.h"

using namespace orbela;
using namespace orbela::test;

namespace {

struct Col {
    const char* typ;
    const char* name;
    int size;
};

// Columns one after another behind the deletion byte.
struct Layout {
    std::vector<CatalogField> fields;
    std::map<QString, int> at;
    int length = 1;
    Layout(std::initializer_list<Col> cols)
    {
        for (const Col& c : cols) {
            CatalogField f{c.typ, QString::fromUtf8(c.name), length};
            if (QString(c.typ) == "A")
                f.Size = c.size;
            if (QString(c.typ) == "F") {
                f.L1 = 10;
                f.L2 = 2;
            }
            fields.push_back(f);
            at[f.Name] = length;
            length += c.size;
        }
    }
    int operator[](const char* name) const { return at.at(QString::fromUtf8(name)); }
};

// "F" of 9.2 digits: 6 bytes.
const Layout kAdresy{{"A", "Cislo", 5},  {"A", "Firma", 30},  {"A", "Oddeleni", 30}, {"A", "Jmeno", 30},
                     {"A", "Ulice", 20}, {"A", "PSC", 5},     {"A", "Misto", 30},    {"A", "Stat", 4},
                     {"A", "Tlf", 20},   {"A", "Fax", 20},    {"A", "Ico10", 10},    {"A", "Dic", 14},
                     {"B", "PlatDPH", 1}, {"A", "Banka", 20}, {"A", "Ucet", 24},     {"A", "SpecSym", 10},
                     {"A", "Kod", 10}};
const Layout kDruhy{{"A", "Druh", 5}, {"A", "NazevDruhu", 30}, {"A", "Sloupec", 2}, {"B", "DPH", 1}};
const Layout kDoklady{{"A", "Doklad", 4}, {"A", "NazevDokladu", 30}, {"A", "Cislo", 11}, {"A", "Plat", 1}};
const Layout kVykony{{"A", "Vykon", 5}, {"A", "NazevVykonu", 30}};
const Layout kPz{{"D", "DatumVyst", 6}, {"D", "DatumSpl", 6}, {"D", "Datum", 6},    {"A", "Doklad", 30},
                 {"A", "Text", 30},     {"A", "Druh", 5},     {"A", "Firma", 5},    {"A", "Vykon", 5},
                 {"F", "Celkem", 6},    {"D", "DatumDPH", 6}, {"F", "BezDaneZ", 6}, {"F", "DphZ", 6},
                 {"F", "BezDaneS", 6},  {"F", "DphS", 6},     {"F", "BezDane0", 6}};

// The day number of a date (day 1 = 1 January of year 1).
double Day(int y, int m, int d) { return QDate(1, 1, 1).daysTo(QDate(y, m, d)) + 1; }

} // namespace

void ImportAgenda::PrepareRofaFirm()
{
    {
        std::vector<CatalogEntry> entries;
        for (const auto& [table, layout] : {std::pair{"ADRESY", &kAdresy}, {"CISDRUH", &kDruhy},
                                            {"CISDOKL", &kDoklady}, {"CISVYKON", &kVykony}, {"POHLZAV", &kPz}}) {
            AddCatalogTable(*dmG, "Rofa99", table, true, layout->fields);
            entries.push_back({table, "03", QStringLiteral("C:\\ROFA99\\%1.DAT").arg(table)});
        }
        WriteCatalogFile(install + "/ROFA99.CAT", entries);
        tables = [this](int i, int n, const QString& text) {
            announced << QStringLiteral("%1/%2 %3").arg(i).arg(n).arg(QFileInfo(text).fileName());
            return true;
        };
    }
}

void ImportAgenda::WriteRofaSources()
{
    {
        BrixFileWriter adresy(kAdresy.length);
        adresy.Add().A(kAdresy["Cislo"], "AB", 5).A(kAdresy["Firma"], "Alfa a.s.", 30)
            .A(kAdresy["Jmeno"], "Paní Nováková", 30).A(kAdresy["Ulice"], "Dlouhá 5", 20)
            .A(kAdresy["Misto"], "Brno", 30).A(kAdresy["Ico10"], "0012345678", 10).A(kAdresy["Dic"], "CZ12345678", 14)
            .B(kAdresy["PlatDPH"], 1).A(kAdresy["Banka"], "KB", 20).A(kAdresy["Ucet"], "19-123/0800", 24)
            .A(kAdresy["SpecSym"], "77", 10);
        adresy.Add().A(kAdresy["Cislo"], "00000", 5).A(kAdresy["Firma"], "Nikdo", 30);
        adresy.Add().A(kAdresy["Cislo"], "AB", 5).A(kAdresy["Firma"], "Alfa podruhé", 30); // the key again
        adresy.Save(install + "/ADRESY.DAT");

        BrixFileWriter druhy(kDruhy.length);
        druhy.Add().A(1, "TR", 5).A(6, "Tržby", 30).A(36, "10", 2).B(38, 1);
        druhy.Add().A(1, "NA", 5).A(6, "Nákup", 30).A(36, "15", 2).B(38, 1);
        druhy.Add().A(1, "OS", 5).A(6, "Ostatní", 30).A(36, "05", 2).B(38, 1);
        druhy.Add().A(1, "   ", 5).A(6, "Bez druhu", 30);
        druhy.Save(install + "/CISDRUH.DAT");

        BrixFileWriter doklady(kDoklady.length);
        for (const auto& [rada, plat] : {std::pair{"FA", "B"}, {"P", "H"}, {"ID", "C"}, {"X", "Z"}, {"", "B"}})
            doklady.Add().A(1, rada, 4).A(5, QStringLiteral("Řada %1").arg(rada), 30).A(35, "0001", 11).A(46, plat, 1);
        doklady.Save(install + "/CISDOKL.DAT");

        BrixFileWriter vykony(kVykony.length);
        vykony.Add().A(1, "V1", 5).A(6, "Montáž", 30);
        vykony.Add().A(1, "", 5).A(6, "Nic", 30);
        vykony.Save(install + "/CISVYKON.DAT");

        BrixFileWriter pz(kPz.length);
        pz.Add().R(kPz["DatumVyst"], Day(2026, 3, 1)).R(kPz["DatumSpl"], Day(2026, 3, 15))
            .A(kPz["Doklad"], "FA/123,v/456,k/0308", 30).A(kPz["Text"], "Faktura", 30).A(kPz["Druh"], "TR", 5)
            .A(kPz["Firma"], "AB", 5).A(kPz["Vykon"], "V1", 5).F(kPz["Celkem"], 121000, 6)
            .R(kPz["DatumDPH"], Day(2026, 3, 1)).F(kPz["BezDaneZ"], 100000, 6).F(kPz["DphZ"], 21000, 6);
        // No partner, no tax date, no due date: no VAT values, the number as VarSym.
        pz.Add().R(kPz["DatumVyst"], Day(2026, 4, 2)).A(kPz["Doklad"], "FA/7", 30).A(kPz["Text"], "Nákup", 30)
            .A(kPz["Druh"], "NA", 5).A(kPz["Firma"], "00000", 5).F(kPz["Celkem"], 5000, 6)
            .F(kPz["BezDaneZ"], 4000, 6).F(kPz["DphZ"], 1000, 6);
        // The same designation again: refused by the key, counted and logged.
        pz.Add().R(kPz["DatumVyst"], Day(2026, 4, 3)).A(kPz["Doklad"], "FA/7", 30).A(kPz["Text"], "Znovu", 30);
        pz.Save(install + "/POHLZAV.DAT");
    }
}

void ImportAgenda::ImportRofa() { dmL->ImportRofa(install, 99, install, install, QString(), 1, tables, records); }

TEST_F(ImportAgenda, TheOtherProgramsFirmIsImportedTableByTableFieldByField)
{
    PrepareRofaFirm();
    Other("UPDATE %1.LFirma SET ImplZpusobUctovani = 'F'");
    WriteRofaSources();
    ImportRofa();
    EXPECT_EQ(announced, QStringList({"0/5 ", "1/5 ADRESY.DAT", "2/5 CISDRUH.DAT", "3/5 CISDOKL.DAT", "4/5 CISVYKON.DAT",
                                      "5/5 POHLZAV.DAT"}));
    EXPECT_EQ(Rows("SELECT Firma, Nazev, Titul, KrestniJmeno, Prijmeni, Ulice, Misto, ICO, DIC, PlatDPH, BaUcet,"
                   " KodBanky, SpecSym, TypCeny, Poznamka, Dodavatel FROM %1.LAdresy ORDER BY Firma"),
              QStringList{"AB|Alfa a.s.|||Nováková|Dlouhá 5|Brno|12345678|CZ12345678|1|19-123|0800|77|||0"});
    EXPECT_EQ(Rows("SELECT Druh, Nazev, Sloupec, SmerPlatby, TypDPH FROM %1.Ldruhy ORDER BY Druh"),
              QStringList({"NA|Nákup|15|V|P", "OS|Ostatní|05||", "TR|Tržby|10|P|U"}));
    EXPECT_EQ(Rows("SELECT Rada, Nazev, PristiCislo, Agenda, Mena, PS, Prijem, Vydej FROM %1.Ldoklady ORDER BY Rada"),
              QStringList({"FA/|Řada FA|0001|B|Kč|0|0|0", "ID/|Řada ID|0001|ID|Kč|0|0|0", "P/|Řada P|0001|P|Kč|0|0|0",
                           "X/|Řada X|0001||Kč|0|0|0"}));
    EXPECT_EQ(Rows("SELECT Vykon, Nazev FROM %1.Lvykony"), QStringList{"V1|Montáž"});
    EXPECT_EQ(Rows("SELECT DoklSRada, DoklSCislo, DokladS, ParovaciZnak, VarSym, KonSym, Datum, DatumSpl, Text, Druh,"
                   " Firma, FirmaNazev, FirmaJmeno, FirmaUlice, FirmaICO, BaUcet, KodBanky, SpecSym, Vykon, Celkem,"
                   " CelkemVlastni, DatumDPH, SmerPlatby, TypDPH, ZaklDPHz, DPHz, ZpusobUctovani, Mena, Kurz, Agenda,"
                   " Uhrazeno FROM %1.Lpz ORDER BY DoklSCislo"),
              QStringList({"FA/|123|FA/123|FA/123|456|0308|2026-03-01|2026-03-15|Faktura|TR|AB|Alfa a.s.|  Nováková |"
                           "Dlouhá 5|12345678|19-123|0800|77|V1|1210|1210|2026-03-01|P|U|1000|210|F|Kč|1|PZ|0",
                           "FA/|7|FA/7|FA/7|7||2026-04-02||Nákup|NA||||||||||50|50||V||0|0|F|Kč|1|PZ|0"}));
    const QString log = ImportBoxes::Log();
    for (const char* part : {"Import adresáře\n", "Import seznamu druhů účtování\n", "Import seznamu dokladových řad\n",
                             "Import seznamu výkonů\n", "Import pohledávek a závazků\n",
                             // two addresses skipped or failed; the long name logged with its values
                             "přeneseno záznamů: 1\nnepřeneseno: 2\n\n", "AB Alfa podruhé\n  chyba: ", "přeneseno záznamů: 3\nnepřeneseno: 1\n\n",
                             "přeneseno záznamů: 4\nnepřeneseno: 1\n\n", "přeneseno záznamů: 2\nnepřeneseno: 1\n\n",
                             "FA/7 Znovu\n  chyba: "})
        EXPECT_TRUE(log.contains(QString::fromUtf8(part))) << part << "\n" << log.toStdString();
    EXPECT_EQ(collected.texts, QStringList({"Při importu " + install + "/ADRESY.DAT nebylo přeneseno 1 záznamů",
                                            "Při importu " + install + "/POHLZAV.DAT nebylo přeneseno 1 záznamů"}));
}

// Codes padded to their source width still match their address, and a
// receivable whose tax date is the stored zero keeps its dates empty.
TEST_F(ImportAgenda, PaddedCodesMatchTheirAddressAndAZeroDateStaysEmpty)
{
    PrepareRofaFirm();
    WriteRofaSources();
    BrixFileWriter pz(kPz.length);
    pz.Add().R(kPz["DatumVyst"], 0).R(kPz["DatumSpl"], 0).R(kPz["DatumDPH"], 0).A(kPz["Doklad"], "FA/1", 30)
        .A(kPz["Druh"], "TR   ", 5).A(kPz["Firma"], "AB   ", 5).F(kPz["BezDaneZ"], 100, 6);
    pz.Save(install + "/POHLZAV.DAT");
    ImportRofa();
    EXPECT_EQ(Rows("SELECT Firma, FirmaNazev, Druh, SmerPlatby, TypDPH, Datum IS NULL OR Datum = '',"
                   " DatumSpl IS NULL OR DatumSpl = '', DatumDPH IS NULL OR DatumDPH = '', ZaklDPHz FROM %1.Lpz"),
              QStringList{"AB|Alfa a.s.|TR|P||1|1|1|0"});
}

// The catalog that the installation delivers describes the files the import
// reads: loaded over the tests' own rows, both firms import as before.
TEST_F(ImportAgenda, TheDeliveredCatalogDescribesTheTablesOfBothPrograms)
{
    PrepareRofaFirm();
    PrepareOrbelaFirm();
    QString error;
    ASSERT_TRUE(schema::LoadDeliveredImportCatalog(dataRoot, ORBELA_SOURCE_DIR "/data/delivered/Import", &error))
        << error.toStdString();
    for (const char* program : {"Orbela5", "Orbela6", "Rofa98", "Rofa99"})
        EXPECT_TRUE(dmG->IsIndexedTable(program, program[0] == 'O' ? "GSHRPAR" : "DENIK")) << program;
    WriteRofaSources();
    ImportRofa();
    EXPECT_EQ(Rows("SELECT DoklSRada || DoklSCislo, VarSym, Firma, Celkem FROM %1.Lpz ORDER BY 1"),
              QStringList({"FA/123|456|AB|1210", "FA/7|7||50"}));
    ImportOrbela();
    EXPECT_EQ(Rows("SELECT Firma, Nazev, Prijmeni, Splatnost FROM %1.LAdresy"), QStringList{"AB|Alfa a.s.|Novák|14"});
    EXPECT_EQ(TridyRows(), QStringList{"0|Dlouhodobý majetek|A"});
}
