// The cash journal of a firm of the other program: every row becomes a
// journal row with the document it would have come from (a cash document, a
// bank statement and its item, an internal document), its designation built
// from the firm's series, its symbols cut out by the prefixes, the partner and
// the VAT values as the row has them; a row whose journal row is refused
// leaves no document behind.
#include "ImportAgendaFirms.h"

#include "ledger/modules/TdmC.h"

using namespace orbela;
using namespace orbela::test;

namespace {

const Layout kDenik{{"D", "Datum", 6},     {"A", "Doklad", 30},   {"A", "Text", 30},     {"A", "Druh", 5},
                    {"A", "Firma", 5},     {"A", "Vykon", 5},     {"A", "Plat", 1},      {"F", "Celkem", 6},
                    {"D", "DatumDPH", 6},  {"F", "BezDaneZ", 6},  {"F", "DphZ", 6},      {"F", "BezDaneS", 6},
                    {"F", "DphS", 6},      {"F", "BezDane0", 6}};

struct Row {
    const char* doklad;
    const char* plat;
    const char* druh;
    const char* firma;
    qint64 celkem; // hundredths
    bool dph;
};

} // namespace

class ImportDenik : public ImportAgenda {
protected:
    void SetUp() override
    {
        ImportAgenda::SetUp();
        dmC = data::CreateDataModule<ledger::TdmC>(*session);
        QString error;
        ASSERT_TRUE(dmC->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        dmC->SetConfirmFlags(false, false);
        AddCatalogTable(*dmG, "Rofa99", "DENIK", true, kDenik.fields);
        WriteCatalogFile(install + "/ROFA99.CAT", {{"DENIK", "03", "C:\\ROFA99\\DENIK.DAT"}});
        Other("DELETE FROM %1.Ldoklady");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda) VALUES ('P/', 'Pokladna', 'P'), ('B/', 'Banka', 'B'),"
              " ('ID/', 'Interní', 'ID'), ('Z/', 'Bez agendy', '')");
        Other("DELETE FROM %1.Ldruhy");
        Other("INSERT INTO %1.Ldruhy(Druh, Nazev, Sloupec) VALUES ('TR', 'Tržby', '10'), ('NA', 'Nákup', '15')");
        Other("INSERT INTO %1.LAdresy(Firma, Nazev, Misto) VALUES ('AB', 'Alfa a.s.', 'Brno')");
    }
    void DestroyModules() override
    {
        dmC.reset();
        ImportAgenda::DestroyModules();
    }
    void WriteDenik(const std::vector<Row>& rows)
    {
        BrixFileWriter w(kDenik.length);
        w.Add().B(0, 1).A(kDenik["Doklad"], "P/99", 30); // deleted
        for (const Row& r : rows) {
            auto& rec = w.Add().R(kDenik["Datum"], Day(2026, 3, 1)).A(kDenik["Doklad"], r.doklad, 30)
                            .A(kDenik["Text"], QStringLiteral("Řádek %1").arg(r.doklad), 30).A(kDenik["Druh"], r.druh, 5)
                            .A(kDenik["Firma"], r.firma, 5).A(kDenik["Plat"], r.plat, 1)
                            .F(kDenik["Celkem"], r.celkem, 6);
            if (r.dph)
                rec.R(kDenik["DatumDPH"], Day(2026, 3, 2)).F(kDenik["BezDaneZ"], r.celkem * 100 / 121, 6)
                    .F(kDenik["DphZ"], r.celkem - r.celkem * 100 / 121, 6);
        }
        w.Save(install + "/DENIK.DAT");
    }
    void Import() { dmC->ImportRofa(install, 99, install, install, QString(), 1, tables, records); }
    QStringList Journal()
    {
        return Rows("SELECT Agenda, Doklad, DoklRada, DoklCislo, Klic, DokladS, VarSym, Druh, Firma, Sloupec,"
                    " SmerPlatby, Celkem, TypDPH, DatumDPH, ZaklDPHz, DPHz FROM %1.Cdenik ORDER BY Agenda, Klic, DokladS");
    }
    QStringList Rows(const QString& sql)
    {
        // Cdenik lives in the single-entry module's own file.
        if (sql.contains("Cdenik")) {
            QStringList out;
            db::TStmt st(*session, QString(sql).replace("%1.Cdenik", dmC->taDenik().QualifiedName()));
            while (st.Step()) {
                QStringList cells;
                for (int i = 0; i < st.ColumnCount(); ++i)
                    cells << st.Column(i).toString();
                out << cells.join('|');
            }
            return out;
        }
        return ImportAgenda::Rows(sql);
    }
    std::unique_ptr<ledger::TdmC> dmC;
};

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
