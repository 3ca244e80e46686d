// The agenda import's table routines on a firm: the chart of accounts and the
// account classes of an older DOS version's firm, read through the catalog and
// the per-table runner from real files, field by field, with the log's
// headlines, failed records and summaries; a table that fails midway keeps its
// rows from before and the next table follows.
#include "ImportAgendaFixture.h"

using namespace orbela;
using namespace orbela::test;

TEST_F(ImportAgenda, TheChartOfAccountsIsImportedFieldByFieldAndAFailedRecordIsCountedAndLogged)
{
    WriteRozvrh({
        {"211   ", "Pokladna   ", "A", 1500.5, 0, 200, 100.25, 1, 0},
        {"  311", "Odběratelé", " ", 0, 0, 0, 0, 0, 1},
        {"518", QString(61, u'x'), "N", 0, 0, 0, 0, 0, 0}, // a name longer than the target's 60
    });
    EXPECT_TRUE(Run("GROZVRH", Rozvrh()));
    // Padding goes, leading blanks stay, one blank of TypÚčtu is "O".
    EXPECT_EQ(RozvrhRows(), QStringList({"  311|Odběratelé|O|0|0|0|0|0|1", "211|Pokladna|A|1500.5|0|200|100.25|1|0"}));
    EXPECT_EQ(collected.texts, QStringList{"Při importu " + firm + "/GROZVRH.DAT nebylo přeneseno 1 záznamů"});
    const QStringList log = ImportBoxes::Log().split('\n');
    ASSERT_GE(log.size(), 6);
    EXPECT_EQ(log[0], "Import účetního rozvrhu");
    EXPECT_EQ(log[1], "518 " + QString(61, u'x'));
    EXPECT_TRUE(log[2].startsWith("  chyba: Text")) << log[2].toStdString();
    EXPECT_EQ(log.mid(3, 3), QStringList({"přeneseno záznamů: 2", "nepřeneseno: 1", ""}));
}

TEST_F(ImportAgenda, AccountClassesSkipThoseWithoutAClassAndTheSummaryCountsThem)
{
    WriteTridy({{"0", "Dlouhodobý majetek", "A"}, {"", "Bez třídy", "A"}, {"5", "Náklady", " "}});
    EXPECT_TRUE(Run("GUCTTR", Tridy()));
    EXPECT_EQ(TridyRows(), QStringList({"0|Dlouhodobý majetek|A", "5|Náklady|O"}));
    // A skipped record is in the summary, not in the runner's count.
    EXPECT_TRUE(collected.texts.isEmpty());
    EXPECT_EQ(ImportBoxes::Log(), "Import účtových tříd\npřeneseno záznamů: 2\nnepřeneseno: 1\n\n");
}

TEST_F(ImportAgenda, ATableThatFailsMidwayKeepsItsRowsFromBeforeAndTheNextTableFollows)
{
    const QStringList rozvrhBefore = RozvrhRows();
    WriteRozvrh({{"011", "Nehmotný", "A", 0, 0, 0, 0, 0, 0},
                 {"012", "Výzkum", "A", 0, 0, 0, 0, 0, 0},
                 {"013", "Software", "A", 0, 0, 0, 0, 0, 0},
                 {"014", "Ocenitelná práva", "A", 0, 0, 0, 0, 0, 0}});
    WriteTridy({{"1", "Zásoby", "A"}});
    records = [](int i, int, const QString&) {
        if (i == 2)
            throw std::runtime_error("Disk je plný");
        return true;
    };
    EXPECT_FALSE(Run("GROZVRH", Rozvrh()));
    EXPECT_EQ(RozvrhRows(), rozvrhBefore);
    records = {};
    EXPECT_TRUE(Run("GUCTTR", Tridy()));
    EXPECT_EQ(TridyRows(), QStringList{"1|Zásoby|A"});
    EXPECT_EQ(collected.texts, QStringList{"Chyba při importu " + firm + "/GROZVRH.DAT\nDisk je plný"});
    EXPECT_FALSE(session->InTransaction());

    // A layout without a required field ends the table the same way.
    collected.texts.clear();
    AddCatalogTable(*dmG, "Orbela6", "GUCTTR", true, {{"A", "Třída", 1, 1}, {"A", "Název", 2, 31}});
    data::TOrbela5xCatalog catalog(install);
    catalog.Open();
    EXPECT_FALSE(data::ImportOrbela5xTable(catalog, 6, install, firm, {}, "GUCTTR", Tridy(), 1, {}, {}, 2, 9));
    EXPECT_EQ(TridyRows(), QStringList{"1|Zásoby|A"});
    EXPECT_EQ(collected.texts, QStringList{"Chyba při importu " + firm + "/GUCTTR.DAT\nNebyly nalezeny definice údajů pro " +
                                           firm + "/GUCTTR.DAT"});
}
