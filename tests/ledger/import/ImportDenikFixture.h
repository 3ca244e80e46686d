/*
 * Prepares a firm in which the journal import through TdmC runs on its own. SetUp creates the
 * module and writes a catalog naming just DENIK; a test then hands its rows to WriteDenik, calls
 * Import and compares Journal. PrepareRofaFirm does not belong in this sequence, as it writes a
 * ROFA99.CAT without DENIK to the same path.
 */
#pragma once
// A firm of the other program with its cash journal's layout (the delivered one),
// the series of every agenda, two kinds, a partner, and the journal module.
#include "ImportAgendaFirms.h"

#include "ledger/modules/TdmC.h"

namespace orbela::test {

namespace importfirms {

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
    // Splits `celkem` into base and tax under a valid tax date.
    bool dph;
    bool vatWithoutDate = false; // VAT values under a tax date of zero
};

} // namespace importfirms

class ImportDenik : public ImportAgenda {
protected:
    void SetUp() override
    {
        // Comes first: the session, the firm and the `install` folder used below exist only after
        // it.
        ImportAgenda::SetUp();
        dmC = data::CreateDataModule<ledger::TdmC>(*session);
        QString error;
        ASSERT_TRUE(dmC->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        dmC->SetConfirmFlags(false, false);
        WriteCatalogFile(install + "/ROFA99.CAT", {{"DENIK", "03", "C:\\ROFA99\\DENIK.DAT"}});
        // Emptied so that just the four series below exist, one of them without an agenda.
        Other("DELETE FROM %1.Ldoklady");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda) VALUES ('P/', 'Pokladna', 'P'), ('B/', 'Banka', 'B'),"
              " ('ID/', 'Interní', 'ID'), ('Z/', 'Bez agendy', '')");
        Other("DELETE FROM %1.Ldruhy");
        // One income column and one expense column, so that rows can go in both directions.
        Other("INSERT INTO %1.Ldruhy(Druh, Nazev, Sloupec) VALUES ('TR', 'Tržby', '10'), ('NA', 'Nákup', '15')");
        Other("INSERT INTO %1.LAdresy(Firma, Nazev, Misto) VALUES ('AB', 'Alfa a.s.', 'Brno')");
    }
    void DestroyModules() override
    {
        // dmC was created on the fixture's session, so it goes before the base's modules.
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
            // The base is rounded down and the tax is the remainder, so both always add up to
            // `celkem`: 121000 gives 100000 and 21000, 100 gives 82 and 18.
            if (r.dph)
                rec.R(kDenik["DatumDPH"], Day(2026, 3, 2)).F(kDenik["BezDaneZ"], r.celkem * 100 / 121, 6)
                    .F(kDenik["DphZ"], r.celkem - r.celkem * 100 / 121, 6);
            // With both flags set, this block writes the date, BezDaneZ and DphZ a second time.
            if (r.vatWithoutDate)
                rec.R(kDenik["DatumDPH"], 0).F(kDenik["BezDaneZ"], 1000, 6).F(kDenik["DphZ"], 210, 6)
                    .F(kDenik["BezDaneS"], 500, 6).F(kDenik["DphS"], 75, 6).F(kDenik["BezDane0"], 300, 6);
        }
        w.Save(install + "/DENIK.DAT");
    }
    void Import() { dmC->ImportRofa(install, 99, install, install, QString(), 1, tables, records); }
    QStringList Journal()
    {
        return Rows("SELECT Agenda, Doklad, DoklRada, DoklCislo, Klic, DokladS, VarSym, Druh, Firma, Sloupec,"
                    " SmerPlatby, Celkem, TypDPH, DatumDPH, ZaklDPHz, DPHz FROM %1.Cdenik ORDER BY Agenda, Klic, DokladS");
    }
    // Hides the base's Rows, which reads the firm's database through `other`. A query naming
    // Cdenik must not use a second %1 table, since only "%1.Cdenik" is replaced here.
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

} // namespace orbela::test
