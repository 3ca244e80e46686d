// The ledger module's import of a firm of the older DOS versions, end to end
// through its hook: the table announcements, the firm record (which keeps the
// firm's type), the account classes and the address book from real files, the
// tables that stay closed skipped, and a stop that ends every later table at
// its announcement.
#include "ImportAgendaFirms.h"

#include <QDirIterator>

using namespace orbela;
using namespace orbela::test;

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

// A firm cannot be opened without its settings record: a source without a
// live record leaves the one the firm's creation wrote.
TEST_F(ImportAgenda, AFirmRecordSourceWithoutALiveRecordLeavesTheFirmsOwnRecord)
{
    PrepareOrbelaFirm();
    const QString query = QStringLiteral("SELECT Nazev, ICO, TypOrganizace FROM %1.LFirma");
    const QStringList before = Rows(query);
    ASSERT_EQ(before.size(), 1);
    BrixFileWriter(kShrpar.length).Save(firm + "/GSHRPAR.DAT");
    ImportOrbela();
    EXPECT_EQ(Rows(query), before);
    EXPECT_FALSE(ImportBoxes::Log().contains("Typ organizace ve zdroji"));
    EXPECT_TRUE(ImportBoxes::Log().contains("Import parametrů firmy\nOK\n"));
    EXPECT_EQ(TridyRows(), QStringList{"0|Dlouhodobý majetek|A"});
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

// A damaged or hostile file in place of a source table: the table is skipped
// with its log line and keeps its rows from before, the other tables are
// imported, and no file of the installation or outside it changes.
TEST_F(ImportAgenda, AHostileFileInPlaceOfASourceTableIsSkippedAndTheOthersAreImported)
{
    PrepareOrbelaFirm();
    const auto header = [](qint32 count, int length) { return LittleEndian(count, 4) + LittleEndian(length, 2); };
    const QString outside = tmp.file("outside.dat");
    BrixFileWriter::SaveBytes(outside, header(1, 33) + QByteArray(33, 'x'));
    struct Case {
        const char* what;
        std::function<void(const QString& file)> make;
        // Shorter records than the layout's fields: refused with the
        // conversion box instead of the log line.
        bool refused = false;
    };
    const auto bytes = [](const QByteArray& b) { return [b](const QString& f) { BrixFileWriter::SaveBytes(f, b); }; };
    const Case cases[] = {
        {"count -2147483648", bytes(header(std::numeric_limits<qint32>::min(), 33) + QByteArray(66, 'x'))},
        {"count x length beyond 32 bits", bytes(header(65538, 65535) + QByteArray(65534, '\0'))},
        {"one byte too many", bytes(header(2, 33) + QByteArray(67, 'x'))},
        {"one byte too few", bytes(header(2, 33) + QByteArray(65, 'x'))},
        {"record length 0", bytes(header(1000000, 0))},
        {"shorter records", bytes(header(1, 20) + QByteArray(20, 'x')), true},
        {"longer records", bytes(header(1, 40) + QByteArray(40, 'x'))},
        {"short header", bytes(QByteArray("\x01\x00\x00", 3))},
        {"empty file", bytes(QByteArray())},
        {"a folder", [](const QString& f) { QDir().mkpath(f); }},
        {"a link out of the installation", [&](const QString& f) { QFile::link(outside, f); }},
    };
    const auto files = [&] {
        QStringList out;
        for (const QString& root : {install, tmp.file("outside.dat")}) {
            QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
            if (QFileInfo(root).isFile())
                out << root + " " + QString::number(qHash(QFileInfo(root).size()));
            while (it.hasNext()) {
                const QString f = it.next();
                QFile file(f);
                file.open(QIODevice::ReadOnly);
                out << f + " " + QString::number(qHash(file.readAll()));
            }
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(firm + "/GUCTTR.DAT");
        QDir(firm + "/GUCTTR.DAT").removeRecursively();
        c.make(firm + "/GUCTTR.DAT");
        Other("DELETE FROM %1.Ltridy");
        Other("INSERT INTO %1.Ltridy(Trida, Nazev, TypUctu) VALUES ('9', 'Podrozvahové', 'O')");
        Other("DELETE FROM %1.LAdresy");
        collected.texts.clear();
        announced.clear();
        QFile::remove(data::ImportLogFile());
        const QStringList before = files();
        ImportOrbela();
        EXPECT_EQ(TridyRows(), QStringList{"9|Podrozvahové|O"});
        EXPECT_EQ(Rows("SELECT Firma FROM %1.LAdresy"), QStringList{"AB"});
        EXPECT_EQ(announced, QStringList({"0/9 ", "1/9 GSHRPAR.DAT", "8/9 GADRESY.DAT"}));
        const QString adresy = "Při importu " + firm + "/GADRESY.DAT nebylo přeneseno 1 záznamů";
        if (c.refused) {
            ASSERT_EQ(collected.texts.size(), 2);
            EXPECT_TRUE(collected.texts[0].startsWith("Chyba při převodu dat z GUCTTR.DAT.\n"));
            EXPECT_EQ(collected.texts[1], adresy);
        } else {
            EXPECT_TRUE(ImportBoxes::Log().split('\n').filter("Tabulka GUCTTR (GUCTTR.DAT) nebyla otevřena").size() >= 1);
            EXPECT_EQ(collected.texts, QStringList{adresy});
        }
        EXPECT_EQ(files(), before);
    }
}
