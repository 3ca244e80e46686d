// The ledger module's import of a firm of the other program, end to end
// through its hook on real files: the five tables announced, each target row
// field by field with the skip rules, the headlines and summaries of the log,
// the padded codes that must still match, and the empty dates.
#include "ImportAgendaFirms.h"

#include "data/schema/DataSetup.h"
#include "ledger/modules/TdmL.h"

using namespace orbela;
using namespace orbela::test;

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
