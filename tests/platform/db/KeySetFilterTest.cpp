// Long or-chains of keys in a table's filter (the marked records of a window,
// a list of chosen codes) are read from a keyed set of this connection: the
// rows they select, under every field type and filter option, inside and
// outside a transaction, and the sets going with the filter.
#include "DbFixture.h"

#include "platform/db/filter/KeySets.h"

#include <QStringList>
#include <set>

namespace orbela::db::test {
namespace {

class KeySetFilterTest : public DbFixture {
protected:
    // "Doklady.DB": Rada A10, Cislo I, Datum D, Castka N; primary on Rada;Cislo.
    TTable& Documents()
    {
        TTableDef d;
        d.TableName = "Doklady.DB";
        d.FieldDefs.Add("Rada", TFieldType::ftString, 10, true);
        d.FieldDefs.Add("Cislo", TFieldType::ftInteger, 0, true);
        d.FieldDefs.Add("Datum", TFieldType::ftDate);
        d.FieldDefs.Add("Castka", TFieldType::ftFloat);
        d.IndexDefs.Add("", "Rada;Cislo", ixPrimary);
        CreateTable(*db, d);
        TTable& t = OpenTable("Doklady.DB");
        t.Open();
        // Series that only case, accents or the Czech "ch" tell apart.
        session->ExecSQL(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)"
            " INSERT INTO %1(Rada, Cislo, Datum, Castka)"
            " SELECT CASE i % 6 WHEN 0 THEN 'ch' WHEN 1 THEN 'CH' WHEN 2 THEN 'h' WHEN 3 THEN 'č'"
            " WHEN 4 THEN 'c' ELSE 'O''B' END, i, date('2026-01-01', '+' || (i % 300) || ' days'), i * 0.5 FROM n")
                             .arg(t.QualifiedName()));
        t.Refresh();
        return t;
    }
    static QString Series(int i)
    {
        static const char* const s[] = {"ch", "CH", "h", "č", "c", "O''B"};
        return QString::fromUtf8(s[i % 6]);
    }
    static std::set<int> Numbers(TTable& t)
    {
        std::set<int> r;
        for (t.First(); !t.Eof(); t.Next())
            r.insert(int(t.FieldByName("Cislo").AsInteger()));
        return r;
    }
    qint64 KeySetTables() { return Scalar("SELECT count(*) FROM temp.sqlite_schema WHERE type = 'table'"); }
};

TEST_F(KeySetFilterTest, LongChainsOfKeysSelectExactlyTheirRows)
{
    TTable& t = Documents();
    // Every fifth document by its compound key, some keys naming no row.
    QStringList pairs, numbers, dates, cis;
    std::set<int> byPairs, byNumbers, byDates, byCi;
    for (int i = 5; i <= 700; i += 5) {
        pairs << QStringLiteral("((Rada='%1')and(Cislo=%2))").arg(Series(i)).arg(i);
        if (i <= 600)
            byPairs.insert(i);
    }
    for (int i = 2; i <= 400; i += 4) {
        numbers << QStringLiteral("(Cislo=%1)").arg(i);
        byNumbers.insert(i);
    }
    for (int d = 10; d < 110; ++d)
        dates << QStringLiteral("(Datum=%1)").arg(QDate(2026, 1, 1).addDays(d).toString("d.M.yyyy"));
    for (int i = 1; i <= 600; ++i)
        if (i % 300 >= 10 && i % 300 < 110)
            byDates.insert(i);
    // Case-insensitive: "CH" names "ch" too, never "h" nor "č" nor "c".
    for (int i = 1; i <= 600; i += 6) {
        cis << QStringLiteral("((Rada='CH')and(Cislo=%1))").arg(i) << QStringLiteral("((Rada='C')and(Cislo=%1))").arg(i + 5);
        byCi.insert(i);   // i % 6 == 1: 'CH'
    }
    for (int i = 6; i <= 600; i += 6) {
        cis << QStringLiteral("((Rada='CH')and(Cislo=%1))").arg(i);
        byCi.insert(i);   // i % 6 == 0: 'ch'
    }
    struct Case {
        const char* what;
        QString filter;
        bool caseInsensitive;
        std::set<int> expected;
    };
    std::set<int> pairsAndSmall;
    for (int i : byPairs)
        if (i * 0.5 < 100)
            pairsAndSmall.insert(i);
    std::set<int> pairsOrNumbers = byPairs;
    pairsOrNumbers.insert(byNumbers.begin(), byNumbers.end());
    const Case cases[] = {
        {"compound keys", pairs.join("or"), false, byPairs},
        {"one integer key", numbers.join("or"), false, byNumbers},
        {"dates", dates.join("or"), false, byDates},
        {"case-insensitive texts", cis.join("or"), true, byCi},
        {"with another condition", QStringLiteral("(%1)and(Castka<100)").arg(pairs.join("or")), false, pairsAndSmall},
        {"two chains", QStringLiteral("%1or%2").arg(pairs.join("or"), numbers.join("or")), false, pairsOrNumbers},
        {"negated", QStringLiteral("not (%1)").arg(numbers.join("or")), false, [&] {
             std::set<int> r;
             for (int i = 1; i <= 600; ++i)
                 if (!byNumbers.count(i))
                     r.insert(i);
             return r;
         }()},
    };
    for (const Case& c : cases) {
        t.SetFilterOptions(c.caseInsensitive, false);
        t.SwitchFilter(c.filter, true);
        EXPECT_EQ(Numbers(t), c.expected) << c.what;
        EXPECT_EQ(t.RecordCount(), int(c.expected.size())) << c.what;
        EXPECT_GT(KeySetTables(), 0) << c.what;
    }
    // The key order stays the table's: "c" < "č" < "h" < "ch" (Czech), case last.
    t.SetFilterOptions(false, false);
    QStringList order;
    std::vector<QString> seen;
    for (int i = 1; i <= 120; ++i)
        order << QStringLiteral("((Rada='%1')and(Cislo=%2))").arg(Series(i)).arg(i);
    t.SwitchFilter(order.join("or"), true);
    for (t.First(); !t.Eof(); t.Next())
        if (seen.empty() || seen.back() != t.FieldByName("Rada").AsString())
            seen.push_back(t.FieldByName("Rada").AsString());
    EXPECT_EQ(seen, (std::vector<QString>{"c", "č", "h", "ch", "CH", "O'B"}));
}

TEST_F(KeySetFilterTest, AKeySetSelectsWhatTheSameKeyWrittenOutSelects)
{
    TTable& t = Documents();
    // A precomposed and a decomposed "č", each also in capitals, and "cH":
    // texts that only case or the way a letter is written tell apart.
    const QString forms[] = {QString::fromUtf8("\u010D"), QString::fromUtf8("c\u030C"), QString::fromUtf8("\u010C"),
                             QString::fromUtf8("C\u030C"), QStringLiteral("cH")};
    for (int i = 0; i < int(std::size(forms)); ++i) {
        t.Append();
        t.FieldByName("Rada").SetAsString(forms[i]);
        t.FieldByName("Cislo").SetAsInteger(1000 + i);
        t.Post();
    }
    // Keys naming no row carry the chain to a key set.
    QStringList padding;
    for (int i = 0; i < kKeySetMinRows; ++i)
        padding << QStringLiteral("((Rada='x')and(Cislo=%1))").arg(2000 + i);
    for (const bool caseInsensitive : {false, true}) {
        t.SetFilterOptions(caseInsensitive, false);
        for (int i = 0; i < int(std::size(forms)); ++i) {
            for (int n = 1000; n < 1000 + int(std::size(forms)); ++n) {
                const QString key = QStringLiteral("((Rada='%1')and(Cislo=%2))").arg(forms[i]).arg(n);
                t.SwitchFilter(key, true);
                EXPECT_EQ(KeySetTables(), 0);
                const std::set<int> alone = Numbers(t);
                t.SwitchFilter(QStringLiteral("%1or%2").arg(key, padding.join("or")), true);
                EXPECT_EQ(KeySetTables(), 1);
                EXPECT_EQ(Numbers(t), alone) << caseInsensitive << ' ' << i << ' ' << n;
                // Minding case, a key selects only the row whose text is its own,
                // character by character.
                if (!caseInsensitive) {
                    EXPECT_EQ(alone, n == 1000 + i ? std::set<int>{n} : std::set<int>{}) << i << ' ' << n;
                }
            }
        }
        // Ignoring case, "č" selects "Č".
        if (caseInsensitive) {
            t.SwitchFilter(QStringLiteral("((Rada='%1')and(Cislo=1002))or%2").arg(forms[0], padding.join("or")), true);
            EXPECT_EQ(Numbers(t), std::set<int>{1002});
        }
    }
}

TEST_F(KeySetFilterTest, SetsGoWithTheFilterAndATransactionKeepsTheListInline)
{
    TTable& t = Documents();
    QStringList numbers;
    std::set<int> expected;
    for (int i = 1; i <= 200; ++i) {
        numbers << QStringLiteral("(Cislo=%1)").arg(i * 3);
        expected.insert(i * 3);
    }
    const QString chain = numbers.join("or");
    struct Case {
        int keys;
        qint64 sets;
    };
    // Below the bound the list stays in the statement.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{kKeySetMinRows - 1, 0}, Case{kKeySetMinRows, 1}, Case{200, 1}}) {
        const QString filter = numbers.mid(0, c.keys).join("or");
        t.SwitchFilter(filter, !filter.isEmpty());
        std::set<int> want;
        for (int i = 1; i <= c.keys; ++i)
            want.insert(i * 3);
        EXPECT_EQ(Numbers(t), c.keys ? want : [] {
            std::set<int> all;
            for (int i = 1; i <= 600; ++i)
                all.insert(i);
            return all;
        }()) << c.keys;
        EXPECT_EQ(KeySetTables(), c.sets) << c.keys;
    }
    // A refused filter leaves the one the table had, with its set.
    EXPECT_THROW(t.SwitchFilter(chain + "or(Nic=1)", true), EDatabaseError);
    EXPECT_EQ(Numbers(t), expected);
    t.SwitchFilter(QString(), false);
    EXPECT_EQ(KeySetTables(), 0);
    t.SwitchFilter(chain, true);
    t.Close();
    EXPECT_EQ(KeySetTables(), 0);
    t.Open();
    EXPECT_EQ(Numbers(t), expected);

    // Set inside a transaction that is rolled back: the list is read from the
    // statement, so nothing of the filter goes with the rollback.
    t.SwitchFilter(QString(), false);
    db->StartTransaction();
    t.SwitchFilter(chain, true);
    EXPECT_EQ(KeySetTables(), 0);
    db->Rollback();
    EXPECT_EQ(Numbers(t), expected);
    EXPECT_EQ(t.RecordCount(), 200);
    tables.clear();
    EXPECT_EQ(KeySetTables(), 0);
}

} // namespace
} // namespace orbela::db::test
