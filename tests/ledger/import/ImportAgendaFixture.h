#pragma once
// A firm of double-entry books with an older DOS version's installation beside
// it: the delivered import catalog's layouts, the installation's
// catalog naming the files of GROZVRH and GUCTTR in the firm's folder, the template rows of the
// chart of accounts and the account classes, and the import's boxes collected.
#include "ledger/LedgerFixture.h"

#include "data/import/QGBrixData.h"
#include "data/schema/DataSetup.h"
#include "ledger/import/TableImport.h"
#include "support/ImportCatalogWriter.h"

namespace orbela::test {

// GROZVRH: deletion byte, Účet, Název (70 wide, wider than the target),
// TypÚčtu, four amounts (F 12.2), Sald, Daň.
inline constexpr int kRozvrhLength = 1 + 6 + 70 + 1 + 4 * 8 + 1 + 1;

struct Ucet {
    const char* ucet;
    QString nazev;
    const char* typ;
    double psmd, psd, md, d;
    int sald, dan;
};

class ImportAgenda : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        Connect("P");
        // The layouts are those the program delivers, as a data root has them.
        QString error;
        ASSERT_TRUE(schema::LoadDeliveredImportCatalog(dataRoot, ORBELA_SOURCE_DIR "/data/delivered/Import", &error))
            << error.toStdString();
        ASSERT_TRUE(dmG->OpenImportCatalog());
        install = tmp.file("UCTO");
        firm = install + "/FIRMA1";
        QDir().mkpath(firm);
        ASSERT_TRUE(data::StartImportLog("import.txt"));
        WriteCatalogFile(install + "/S.CAT", {{"GROZVRH", "05", "C:\\UCTO\\FIRMA1\\GROZVRH.DAT"},
                                              {"GUCTTR", "05", "C:\\UCTO\\FIRMA1\\GUCTTR.DAT"}});
        // The template's rows, which an import that fails must leave.
        Other("INSERT INTO %1.Lrozvrh(Ucet, Nazev, TypUctu) VALUES ('211', 'Pokladna', 'A'), ('311', 'Odběratelé', 'A')");
        Other("INSERT INTO %1.Ltridy(Trida, Nazev, TypUctu) VALUES ('9', 'Podrozvahové', 'O')");
    }
    void TearDown() override
    {
        data::ClearImportLog();
        LedgerFixture::TearDown();
    }
    void WriteRozvrh(const std::vector<Ucet>& rows)
    {
        BrixFileWriter w(kRozvrhLength);
        w.Add().B(0, 1).A(1, "999", 6); // deleted
        for (const Ucet& u : rows)
            w.Add().A(1, u.ucet, 6).A(7, u.nazev, 70).A(77, u.typ, 1).F(78, std::llround(u.psmd * 100), 8)
                .F(86, std::llround(u.psd * 100), 8).F(94, std::llround(u.md * 100), 8).F(102, std::llround(u.d * 100), 8)
                .B(110, u.sald).B(111, u.dan);
        w.Save(firm + "/GROZVRH.DAT");
    }
    void WriteTridy(const std::vector<std::array<const char*, 3>>& rows)
    {
        BrixFileWriter w(33);
        for (const auto& r : rows)
            w.Add().A(1, r[0], 1).A(2, r[1], 30).A(32, r[2], 1);
        w.Save(firm + "/GUCTTR.DAT");
    }
    bool Run(const QString& table, const data::TImportTableRoutine& routine)
    {
        data::TOrbela5xCatalog catalog(install);
        catalog.Open();
        return data::ImportOrbela5xTable(catalog, 5, install, firm, tmp.file("server"), table, routine, 1, {},
                                         records, 1, 9);
    }
    data::TImportTableRoutine Rozvrh()
    {
        return [this](data::TBrixData& r, quint8, int step, const data::TProgressCallback& rec, int& failed) {
            return ledger::ImportGROZVRH(*dmL, r, step, rec, failed);
        };
    }
    data::TImportTableRoutine Tridy()
    {
        return [this](data::TBrixData& r, quint8, int step, const data::TProgressCallback& rec, int& failed) {
            return ledger::ImportGUCTTR(*dmL, r, step, rec, failed);
        };
    }
    QStringList Rows(const QString& sql)
    {
        QStringList out;
        OtherDb();
        db::TStmt st(*other->session, sql.arg(QStringLiteral("\"%1\"").arg(other->db->EnsureAttached())));
        while (st.Step()) {
            QStringList cells;
            for (int i = 0; i < st.ColumnCount(); ++i)
                cells << st.Column(i).toString();
            out << cells.join('|');
        }
        return out;
    }
    QStringList RozvrhRows()
    {
        return Rows("SELECT Ucet, Nazev, TypUctu, PSMD, PSD, ObratMD, ObratD, Saldokontni, Danovy"
                    " FROM %1.Lrozvrh ORDER BY Ucet");
    }
    QStringList TridyRows() { return Rows("SELECT Trida, Nazev, TypUctu FROM %1.Ltridy ORDER BY Trida"); }

    // The whole firm of an older DOS version (OrbelaImportTest.cpp), its tables
    // announced into `announced` (a stop after table `stopAfter`), imported.
    void PrepareOrbelaFirm();
    void ImportOrbela();
    // A firm of the other program (RofaImportTest.cpp): the catalog rows of
    // its five tables and the installation's catalog, then its files.
    void PrepareRofaFirm();
    void WriteRofaSources();
    void ImportRofa();

    QString install, firm;
    ImportBoxes collected;
    data::TProgressCallback records, tables;
    QStringList announced;
    int stopAfter = -1;
};

} // namespace orbela::test
