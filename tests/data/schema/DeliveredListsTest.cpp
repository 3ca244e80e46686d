// The delivered program-wide lists loaded into a data root's program data:
// lists of one table joined by its key, only the missing rows added (what a
// user changed stays, a second load writes nothing), and a faulty list named
// with its line while nothing is written.

#include "data/schema/DataSetup.h"
#include "platform/db/Collation.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>

namespace {

using orbela::test::TempDir;

class DeliveredLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = tmp.file(QStringLiteral("root"));
        QString error;
        ASSERT_TRUE(orbela::schema::SetupDataRoot(root, &error)) << error.toStdString();
        lists = tmp.file(QStringLiteral("lists"));
        QDir().mkpath(lists);
    }
    void Write(const QString& name, const QString& text)
    {
        QFile f(lists + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    bool Load(QString* error) { return orbela::schema::CompleteDeliveredLists(root, lists, error); }
    // Rows of a query on the program data, cells joined by '|'.
    QStringList Rows(const QString& sql)
    {
        sqlite3* db = nullptr;
        QStringList out;
        const QByteArray file = (root + QStringLiteral("/DATAPRG/GDATA/L/data.sqlite")).toUtf8();
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            orbela::db::RegisterCzechCollations(db);
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    QStringList cells;
                    for (int i = 0; i < sqlite3_column_count(st); ++i) {
                        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                        cells << (v ? QString::fromUtf8(v) : QStringLiteral("<null>"));
                    }
                    out << cells.join(QLatin1Char('|'));
                }
            } else {
                out << QString::fromUtf8(sqlite3_errmsg(db));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
    TempDir tmp;
    QString root;
    QString lists;
};

TEST_F(DeliveredLists, ListsOfOneTableAreJoinedByItsKey)
{
    Write(QStringLiteral("a-svatky.txt"), QStringLiteral("# holidays\n[GSvatky.DB]\nMesic\tDen\tSvatek\n"
                                                          "12\t24\t1\t# Štědrý den\n12\t25\t1\n"));
    Write(QStringLiteral("b-jmeniny.txt"), QStringLiteral("[GSvatky.DB]\r\nMesic\tDen\tJmeno\r\n\r\n"
                                                           "12\t23\tVlasta\r\n12\t24\tAdam a Eva\r\n"));
    Write(QStringLiteral("c-dane.txt"), QStringLiteral("[gsvatky]\nmesic\tden\tdan\n12\t23\tDPH;\n"));
    Write(QStringLiteral("ignored.csv"), QStringLiteral("not a list"));
    QString error;
    ASSERT_TRUE(Load(&error)) << error.toStdString();
    // A day no list marks as a holiday is no holiday (false, not unknown); a
    // field no list gives stays empty.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Mesic, Den, Jmeno, Svatek, Dan FROM GSvatky ORDER BY Mesic, Den")),
              QStringList({"12|23|Vlasta|0|DPH;", "12|24|Adam a Eva|1|", "12|25||1|"}));
}

// A date is kept as the data layer keeps dates.
TEST_F(DeliveredLists, ADateIsStoredAsTheDataLayerStoresDates)
{
    Write(QStringLiteral("dph.txt"), QStringLiteral("[Gdph.DB]\nDatumDPH\tSazbaDPHz\tZkrDPHz\n2024-01-01\t21\tZ\n"));
    QString error;
    ASSERT_TRUE(Load(&error)) << error.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT DatumDPH, SazbaDPHz, ZkrDPHz FROM Gdph")), QStringList{"2024-01-01|21.0|Z"});
}

TEST_F(DeliveredLists, OnlyMissingRowsAreAddedSoUserChangesStayAndASecondLoadWritesNothing)
{
    Write(QStringLiteral("banky.txt"), QStringLiteral("[Gbanky.DB]\nKod\tZkratka\tNazev\n"
                                                       "0100\tKB\tKomerční banka, a.s.\n"
                                                       "0800\tČS\tČeská spořitelna, a.s.\n"
                                                       "2010\tFIO\tFio banka, a.s.\n"));
    // A key held as text keeps its leading zeros; a row the user renamed and
    // one the user added are there before the load.
    Rows(QStringLiteral("INSERT INTO Gbanky(Kod, Zkratka, Nazev) VALUES ('0800', 'SPO', 'Moje spořitelna'), "
                        "('9999', '', 'Vlastní banka')"));
    QString error;
    ASSERT_TRUE(Load(&error)) << error.toStdString();
    const QStringList expected = {"0100|KB|Komerční banka, a.s.", "0800|SPO|Moje spořitelna",
                                  "2010|FIO|Fio banka, a.s.", "9999||Vlastní banka"};
    const QString all = QStringLiteral("SELECT Kod, Zkratka, Nazev FROM Gbanky ORDER BY Kod");
    EXPECT_EQ(Rows(all), expected);

    const QStringList before = Rows(QStringLiteral("SELECT _rid FROM Gbanky ORDER BY _rid"));
    ASSERT_TRUE(Load(&error)) << error.toStdString();
    EXPECT_EQ(Rows(all), expected);
    EXPECT_EQ(Rows(QStringLiteral("SELECT _rid FROM Gbanky ORDER BY _rid")), before) << "no row rewritten";
}

TEST_F(DeliveredLists, AFaultyListIsNamedWithItsLineAndNothingIsWritten)
{
    struct Case {
        const char* text;
        const char* message; // a part of the error
    };
    const Case cases[] = {
        {"Kod\tNazev\n0100\tKB\n", "řádek 1: seznam musí začínat názvem tabulky"},
        {"[Gbanka.DB]\nKod\tNazev\n", "řádek 1: tabulka [Gbanka.DB] mezi tabulkami programu není"},
        {"[Gbanky.DB]\nKod\tJmeno\n", "řádek 2: tabulka Gbanky.DB nemá údaj „Jmeno“"},
        {"[Gbanky.DB]\nZkratka\tNazev\n", "řádek 2: chybí údaj Kod klíče tabulky"},
        {"[Gbanky.DB]\nKod\tNazev\n\n01000\tKB\n", "řádek 4: hodnota „01000“ je delší než 4 znaků údaje Kod"},
        {"[Gbanky.DB]\nKod\tNazev\n0100\tKB\tnavíc\n", "řádek 3: řádek má 3 hodnot, údajů je 2"},
        {"[GSvatky.DB]\nMesic\tDen\tSvatek\n12\t24\tano\n", "řádek 3: logická hodnota údaje Svatek musí být 1 nebo 0"},
        {"[GSvatky.DB]\nMesic\tDen\n12\tXXIV\n", "řádek 3: „XXIV“ není číslo (údaj Den)"},
        {"[Gdph.DB]\nDatumDPH\tSazbaDPHz\n1.1.2024\t21\n", "řádek 3: „1.1.2024“ není datum ve tvaru rok-měsíc-den"},
        {"[Gbanky.DB]\n", "nemá název tabulky a řádek s názvy údajů"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A good list beside the faulty one: it is not loaded either.
        Write(QStringLiteral("a.txt"), QStringLiteral("[GPravFrm.DB]\nPravniForma\tNazev\n112\tSpolečnost s ručením omezeným\n"));
        Write(QStringLiteral("b.txt"), QString::fromUtf8(c.text));
        QString error;
        EXPECT_FALSE(Load(&error));
        EXPECT_TRUE(error.contains(QStringLiteral("b.txt"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM GPravFrm")), QStringList{"0"});
    }

    // Two lists that give one field of one row two values: the second is
    // named, and the first list's rows are not written either.
    Write(QStringLiteral("b.txt"), QStringLiteral("[GPravFrm.DB]\nPravniForma\tNazev\n121\tAkciová společnost\n"
                                                   "112\tS.r.o.\n"));
    QString error;
    EXPECT_FALSE(Load(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("b.txt, řádek 4: údaj Nazev"))) << error.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM GPravFrm")), QStringList{"0"});
}

} // namespace
