// The cash journal of a firm of the other program: every row becomes a
// journal row with the document it would have come from (a cash document, a
// bank statement and its item, an internal document), its designation built
// from the firm's series, its symbols cut out by the prefixes, the partner and
// the VAT values as the row has them; a row whose journal row is refused
// leaves no document behind.
#include "ImportDenikFixture.h"

using namespace orbela;
using namespace orbela::test;

TEST_F(ImportDenik, EveryRowGetsItsJournalRowAndTheDocumentItWouldHaveComeFrom)
{
    WriteDenik({
        {"P/5,v/123", "H", "TR", "AB", 12100, true},   // cash: the series' number padded, VarSym cut
        {"Z12", "Z", "NA", "AB", 500, false},          // no agenda and no series of it: an internal document
        {"X7", "C", "NA", "AB", 600, false},           // the same empty designation again: a duplicate
        {"B/1,k/0308", "B", "TR", "00000", 1000, false}, // bank: no partner, no VAT date
        {"B/1", "B", "NA", "AB", 250, false},          // a second item of the same statement
    });
    // Another item's key counter has gone on before: the items take the next ones.
    const qint64 first = sys->NextKey("LBankap.DB") + 1;
    Import();
    const QString k1 = QString::number(first), k2 = QString::number(first + 1);
    EXPECT_EQ(Journal(), QStringList({"B|B/0001|B/|0001|" + k1 + "|||TR||10|P|10|||0|0",
                                      "B|B/0001|B/|0001|" + k2 + "|||NA|AB|15|V|2.5|||0|0",
                                      "ID||||0|Z12||NA|AB|15|V|5|||0|0",
                                      "P|P/0005|P/|0005|0||123|TR|AB|10|P|121|U|2026-03-02|100|21"}))
        << Journal().join("\n").toStdString();
    EXPECT_EQ(Rows("SELECT Doklad, DokladS, VarSym, Castka, CastkaVlastni, SmerPlatby, TypDPH, ZaklDPHz, DPHz,"
                   " FirmaNazev, FirmaMisto, ZpusobUctovani, Uctovano, Sloupec FROM %1.LPokl"),
              QStringList{"P/0005||123|121|121|P|U|100|21|Alfa a.s.|Brno|A|A|10"});
    EXPECT_EQ(Rows("SELECT Doklad, DokladS, Castka, Firma FROM %1.LIntdokl ORDER BY DokladS"),
              QStringList{"|Z12|5|AB"});
    EXPECT_EQ(Rows("SELECT Doklad, DoklRada, DoklCislo, ZaznamPS, Kurz FROM %1.LBanka"),
              QStringList{"B/0001|B/|0001|0|1"});
    EXPECT_EQ(Rows("SELECT Klic, DokladS, Castka, Firma, SmerPlatby FROM %1.LBankap ORDER BY Klic"),
              QStringList({k1 + "||10||P", k2 + "||2.5|AB|V"}));
    EXPECT_TRUE(ImportBoxes::Log().contains("Import peněžního deníku\nX7 Řádek X7\n  chyba: "))
        << ImportBoxes::Log().toStdString();
    EXPECT_TRUE(ImportBoxes::Log().contains("přeneseno záznamů: 4\nnepřeneseno: 1\n\n"));
    EXPECT_EQ(collected.texts, QStringList{"Při importu " + install + "/DENIK.DAT nebylo přeneseno 1 záznamů"});
}

// A row whose journal row is refused commits none of its writes; the rows
// around it are stored.
TEST_F(ImportDenik, ARefusedJournalRowLeavesNoDocument)
{
    WriteDenik({{"P/5", "H", "TR", "AB", 100, false}, {"P/6", "H", "TR", "AB", 200, false},
                {"B/2", "B", "TR", "AB", 300, false}, {"P/7", "H", "TR", "AB", 400, false}});
    const QString journal = dmC->taDenik().QualifiedName();
    for (const char* doklad : {"P/0006", "B/0002"})
        session->ExecSQL(QStringLiteral("CREATE TEMP TRIGGER \"refuse%1\" BEFORE INSERT ON %2 WHEN NEW.Doklad = '%1'"
                                        " BEGIN SELECT RAISE(ABORT, 'UNIQUE constraint failed: Cdenik.Klic'); END")
                             .arg(doklad, journal.section('.', 1)));
    Import();
    EXPECT_EQ(Rows("SELECT group_concat(Doklad) FROM (SELECT Doklad FROM %1.Cdenik ORDER BY Doklad)"),
              QStringList{"P/0005,P/0007"});
    EXPECT_EQ(Rows("SELECT group_concat(Doklad) FROM (SELECT Doklad FROM %1.LPokl ORDER BY Doklad)"),
              QStringList{"P/0005,P/0007"});
    EXPECT_EQ(Rows("SELECT count(*) FROM %1.LBanka"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT count(*) FROM %1.LBankap"), QStringList{"0"});
    const QString log = ImportBoxes::Log();
    EXPECT_TRUE(log.contains("P/6 Řádek P/6\n  chyba: ")) << log.toStdString();
    EXPECT_TRUE(log.contains("přeneseno záznamů: 2\nnepřeneseno: 2\n")) << log.toStdString();
    EXPECT_EQ(collected.texts, QStringList{"Při importu " + install + "/DENIK.DAT nebylo přeneseno 2 záznamů"});
}

// A row whose tax date is the stored zero writes none of the VAT values it
// carries, neither to its journal row nor to its document.
TEST_F(ImportDenik, VatValuesUnderAZeroTaxDateAreNotWritten)
{
    struct Case {
        const char* what;
        Row row;
        const char* document;
    };
    const Case cases[] = {
        {"a cash row", {"P/8", "H", "TR", "AB", 2085, false, true}, "LPokl"},
        {"an internal row", {"Z9", "Z", "NA", "AB", 2085, false, true}, "LIntdokl"},
    };
    const QString vat = "SELECT ifnull(TypDPH, '') || '|' || ifnull(DatumDPH, '') || '|' || (ifnull(ZaklDPHz, 0)"
                        " + ifnull(DPHz, 0) + ifnull(ZaklDPHs, 0) + ifnull(DPHs, 0) + ifnull(BezDane, 0)) FROM %1.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDenik({c.row});
        Import();
        EXPECT_EQ(Rows(vat + "Cdenik"), QStringList{"||0.0"});
        EXPECT_EQ(Rows(vat + c.document), QStringList{"||0.0"});
    }
}
