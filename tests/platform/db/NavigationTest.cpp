// Navigation on a generated 100,000-row table: every order walks forward and back
// exactly as an independent sort says, and each page costs a bounded number of
// SQLite VM steps wherever it lies (a count, not a timing).
#include "DbFixture.h"

#include "platform/db/Collation.h"

#include <algorithm>
#include <random>

using namespace orbela::db;
using namespace orbela::db::test;

namespace {

constexpr int kRows = 100000;

// The copy of an inserted row from which the expected orders are sorted.
struct TRawRow {
    qint64 rid;
    QString kod;
    QVariant skupina; // null for every 7th row
    QString nazev;
};

} // namespace

// Fills the large table anew for each test and keeps the same rows in raw, so that Expected can
// sort them without asking the database.
class Navigation : public DbFixture {
protected:
    static void SetUpTestSuite() {}
    void SetUp() override
    {
        DbFixture::SetUp();
        TTableDef d;
        d.TableName = "Velka.DB";
        d.FieldDefs.Add("Cislo", TFieldType::ftInteger);
        d.FieldDefs.Add("Kod", TFieldType::ftString, 10);
        d.FieldDefs.Add("Skupina", TFieldType::ftFloat);
        d.FieldDefs.Add("Nazev", TFieldType::ftString, 20);
        d.IndexDefs.Add("", "Cislo", ixPrimary);
        d.IndexDefs.Add("Podle kódu", "Kod", 0);                 // one value shared by all rows
        d.IndexDefs.Add("Skupina sestupně", "Skupina", ixDescending);
        d.IndexDefs.Add("Název", "Nazev", ixCaseInsensitive);
        CreateTable(*db, d);
        const QStringList names{"Novák", "novák", "Čermák", "Chalupa", "Hrubý", "cihla", "Ábel", "adam", "Řezník", "Šťastný", "Zeman", "Žák"};
        std::mt19937 rng(7);
        db->StartTransaction();
        // Cislo falls while the bookmark rises: the first row has bookmark 1 and Cislo 100000, the
        // last one bookmark 100000 and Cislo 1. The primary order is therefore the exact reverse
        // of the order of insertion, and mixing up the two shows at once.
        for (int i = 0; i < kRows; ++i) {
            QVariant skupina = i % 7 == 0 ? QVariant() : QVariant(double(rng() % 50));
            QString nazev = names[int(rng() % names.size())] + QString::number(rng() % 100);
            session->ExecSQL(QStringLiteral("INSERT INTO %1.\"Velka.DB\"(Cislo, Kod, Skupina, Nazev) VALUES(?, 'SPOL', ?, ?)")
                                 .arg(QuoteIdentifier(db->SchemaName())),
                             {qint64(kRows - i), skupina, nazev});
            // Counts on bookmarks being handed out as 1, 2, 3 in the order of insertion.
            raw.push_back({i + 1, "SPOL", skupina, nazev});
        }
        db->Commit();
    }
    // The expected order of an index, sorted here without SQLite.
    std::vector<qint64> Expected(const QString& index)
    {
        std::vector<TRawRow> rows = raw;
        auto byRid = [](const TRawRow& a, const TRawRow& b) { return a.rid < b.rid; };
        if (index.isEmpty()) {
            std::sort(rows.begin(), rows.end(), [](const TRawRow& a, const TRawRow& b) { return a.rid > b.rid; }); // Cislo = kRows - i
        } else if (index == "Podle kódu") {
            // All rows share one Kod, so the bookmark alone gives the order. A page that began
            // again from the key value, without the bookmark, could not get past the first rows.
            std::sort(rows.begin(), rows.end(), byRid);
        } else if (index == "Skupina sestupně") {
            std::sort(rows.begin(), rows.end(), [](const TRawRow& a, const TRawRow& b) {
                // descending with NULL lowest (last), bookmark ascending within a key
                if (a.skupina.isNull() != b.skupina.isNull())
                    return b.skupina.isNull();
                if (!a.skupina.isNull() && a.skupina.toDouble() != b.skupina.toDouble())
                    return a.skupina.toDouble() > b.skupina.toDouble();
                return a.rid < b.rid;
            });
        } else {
            std::sort(rows.begin(), rows.end(), [](const TRawRow& a, const TRawRow& b) {
                int c = CompareCzech(a.nazev, b.nazev, true);
                // Equal names, such as "Novák5" and "novák5", compare as 0 without case and fall
                // back to the bookmark.
                return c != 0 ? c < 0 : a.rid < b.rid;
            });
        }
        std::vector<qint64> r;
        for (const auto& x : rows)
            r.push_back(x.rid);
        return r;
    }
    std::vector<TRawRow> raw;
};

TEST_F(Navigation, EveryOrderWalksBothWaysWithBoundedStepsPerPage)
{
    TTable& t = OpenTable("Velka.DB");
    t.Open();
    for (const QString index : {"", "Podle kódu", "Skupina sestupně", "Název"}) {
        SCOPED_TRACE(index.toStdString());
        t.SetIndexName(index);
        const std::vector<qint64> expected = Expected(index);

        std::vector<qint64> forward;
        int maxSteps = 0, pages = 0;
        t.First();
        while (!t.Eof()) {
            forward.push_back(t.CurrentRid());
            // The step count changes when a page is read and stays as it was when Next is served
            // from rows already held. The largest count may be 40 steps for each of 1024 rows plus
            // 400, that is 41,360.
            const int before = t.LastReadVmSteps();
            t.Next();
            if (t.LastReadVmSteps() != before) {
                ++pages;
                maxSteps = std::max(maxSteps, t.LastReadVmSteps());
            }
        }
        ASSERT_EQ(forward.size(), expected.size());
        EXPECT_TRUE(forward == expected);
        // Pages hold at most 1024 rows; a page must never rescan from the start
        // (the last page of 100,000 rows would cost well over a million steps).
        EXPECT_LE(maxSteps, 40 * 1024 + 400) << "pages " << pages;

        std::vector<qint64> backward;
        t.Last();
        // Bof becomes true only when Prior finds nothing before the first record, so the first
        // record is collected as well.
        while (!t.Bof()) {
            backward.push_back(t.CurrentRid());
            t.Prior();
        }
        std::reverse(backward.begin(), backward.end());
        EXPECT_TRUE(backward == expected);

        // A page from the middle costs about what one from the start does.
        t.First();
        t.Next();
        const int firstPage = t.LastReadVmSteps();
        // Cislo 50000 belongs to bookmark 50001, halfway through the table. A read that counted
        // its way from the start would far exceed three times the cost of the first page.
        ASSERT_TRUE(t.Locate("Cislo", qint64(kRows / 2)));
        t.Prior();
        t.Prior();
        EXPECT_LE(t.LastReadVmSteps(), 3 * firstPage + 400);
    }
}

TEST_F(Navigation, PositionsCountsAndLongMoves)
{
    TTable& t = OpenTable("Velka.DB");
    t.Open();
    t.SetIndexName("Název");
    t.First();
    const std::vector<qint64> expected = Expected("Název");
    EXPECT_EQ(t.RecordCount(), kRows);
    EXPECT_EQ(t.RecNo(), 1);
    // MoveBy returns the signed distance really moved. From position 54321 a move of -100000 stops
    // at the first record and gives -54321; from there kRows + 5 stops at the last one and gives
    // 99,999.
    EXPECT_EQ(t.MoveBy(54321), 54321);
    EXPECT_EQ(t.CurrentRid(), expected[54321]);
    EXPECT_EQ(t.RecNo(), 54322);
    EXPECT_EQ(t.MoveBy(-100000), -54321);
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.MoveBy(kRows + 5), kRows - 1);
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.CurrentRid(), expected.back());
    // RecNo counts from 1 while the expected order and RidAt count from 0, so record 77 is
    // expected[76]. RidAt past the end gives 0.
    t.SetRecNo(77);
    EXPECT_EQ(t.CurrentRid(), expected[76]);
    for (int pos : {0, 1, 4999, kRows - 1})
        EXPECT_EQ(t.RidAt(pos), expected[size_t(pos)]);
    EXPECT_EQ(t.RidAt(kRows), 0);
    // The rows come back in the order asked for, and a bookmark that does not exist is left out
    // without an error.
    const auto rows = t.FetchRows({expected[5], 999999999, expected[3]});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Rid, expected[5]);
    EXPECT_EQ(rows[1].Rid, expected[3]);

    // The count is cached, and a write of this connection invalidates it.
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(kRows + 1);
    t.FieldByName("Nazev").SetAsString("x");
    t.Post();
    EXPECT_EQ(t.RecordCount(), kRows + 1);
    // The cursor still stands on the row just posted, so this removes that row and the count
    // returns to 100,000.
    t.Delete();
    EXPECT_EQ(t.RecordCount(), kRows);
}

TEST_F(Navigation, IndexSwitchKeepsTheCurrentRecord)
{
    TTable& t = OpenTable("Velka.DB");
    t.Open();
    // Cislo 4242 is bookmark 95759. It stands at position 4242 in primary order but at 95759 under
    // "Podle kódu", so a kept position in place of a kept record would be noticed.
    ASSERT_TRUE(t.Locate("Cislo", qint64(4242)));
    const qint64 rid = t.CurrentRid();
    for (const QString index : {"Název", "Skupina sestupně", "Podle kódu", ""}) {
        t.SetIndexName(index);
        EXPECT_EQ(t.CurrentRid(), rid) << index.toStdString();
        const auto expected = Expected(index);
        const auto at = std::find(expected.begin(), expected.end(), rid) - expected.begin();
        EXPECT_EQ(t.RecNo(), at + 1);
        t.Next();
        EXPECT_EQ(t.CurrentRid(), expected[size_t(at) + 1]);
        // Goes back to the record, because the next index must start from the same one.
        t.Prior();
    }
    // A failed switch leaves the previous index in force, here the "" set by the last round of the
    // loop.
    EXPECT_THROW(t.SetIndexName("Neexistuje"), EDatabaseError);
    EXPECT_EQ(t.IndexName(), "");
    // No index defined in SetUp covers these two fields together; the order is given by field
    // names alone, and the record is kept here too.
    t.SetIndexFieldNames("Nazev;Cislo");
    EXPECT_EQ(t.IndexFields(), "Nazev;Cislo");
    EXPECT_EQ(t.CurrentRid(), rid);
}
