// Czech order of the collations CZ and CZ_CI and prefix matching, checked through
// SQLite (ORDER BY and an index) as the tables use them.
#include "DbFixture.h"

#include "platform/db/Collation.h"

using namespace orbela::db;
using namespace orbela::db::test;

TEST(CzechCollation, PairsOrderAsCzechDoes)
{
    struct Case { const char* lo; const char* hi; };
    const Case cases[] = {
        {"c", "č"}, {"č", "d"}, {"h", "ch"}, {"ch", "i"}, {"hz", "ch"}, {"r", "ř"}, {"ř", "s"},
        {"s", "š"}, {"z", "ž"}, {"Ábel", "Adam"}, {"Bacz", "Bač"}, {"Bah", "Bach"}, {"cz", "č"},
    };
    for (const auto& c : cases) {
        EXPECT_LT(CompareCzech(QString::fromUtf8(c.lo), QString::fromUtf8(c.hi), false), 0) << c.lo << " < " << c.hi;
        EXPECT_GT(CompareCzech(QString::fromUtf8(c.hi), QString::fromUtf8(c.lo), false), 0) << c.hi << " > " << c.lo;
    }
}

TEST(CzechCollation, CaseIsTertiaryInCzAndIgnoredOnlyByCzCi)
{
    // "p" and "P" are distinct under CZ, ordered as ICU orders them (lower first),
    // and equal under CZ_CI; accents still count under CZ_CI.
    EXPECT_LT(CompareCzech("p", "P", false), 0);
    EXPECT_EQ(CompareCzech("p", "P", true), 0);
    EXPECT_EQ(CompareCzech("ADAM", "adam", true), 0);
    EXPECT_NE(CompareCzech("Čáp", "cap", true), 0);
    // The tie-break keeps CZ a total order: different texts never compare equal.
    EXPECT_NE(CompareCzech(QString::fromUtf8("e\u0301"), QString::fromUtf8("é"), false), 0);
}

TEST(CzechCollation, PrefixMatchesCharacterWise)
{
    struct Case { const char* value; const char* prefix; bool ci; bool match; };
    const Case cases[] = {
        {"Bach", "Bac", false, true},    // "ch" is one letter in order, but not for a prefix
        {"Bač", "Bac", false, false},
        {"bach", "Bac", false, false},
        {"bach", "Bac", true, true},
        {"Bäch", "Bac", true, false},   // accents count even case-insensitively
        {"Ba", "Bac", false, false},
        {"cokoli", "", false, true},
        {"Bac\u030C", "Bac", false, false}, // c + combining caron is "č"
    };
    for (const auto& c : cases)
        EXPECT_EQ(CzechPrefixMatches(QString::fromUtf8(c.value), QString::fromUtf8(c.prefix), c.ci), c.match)
            << c.value << " / " << c.prefix << " ci=" << c.ci;
}

TEST(CzechCollation, PrefixUpperBoundCoversEveryContinuation)
{
    const QStringList prefixes{"Bac", "BAC", "c", "Ch", "Novák", "ž"};
    const QStringList tails{"", "a", "h", "hz", "zzzz", "ž", "Ž", "ch", "ř", "~", "9"};
    for (const auto& p : prefixes)
        for (const auto& t : tails)
            for (bool ci : {false, true}) {
                const QString v = p + t;
                EXPECT_GE(CompareCzech(v, p, ci), 0) << v.toStdString();
                EXPECT_LE(CompareCzech(v, CzechPrefixUpperBound(p), ci), 0) << v.toStdString();
            }
}

class CzechCollationSql : public DbFixture {};

TEST_F(CzechCollationSql, IndexOrderAndCaseInsensitiveIndex)
{
    TTableDef d;
    d.TableName = "Slova.DB";
    d.FieldDefs.Add("Slovo", TFieldType::ftString, 20);
    d.IndexDefs.Add("CS", "Slovo", 0);
    d.IndexDefs.Add("CI", "Slovo", ixCaseInsensitive);
    CreateTable(*db, d);
    TTable& t = OpenTable("Slova.DB");
    t.Open();
    for (const char* w : {"d", "ch", "i", "č", "c", "h", "P", "p", "Adam", "Ábel", "ž", "z"}) {
        t.Append();
        t.FieldByName("Slovo").SetAsString(QString::fromUtf8(w));
        t.Post();
    }
    auto order = [&](const QString& index) {
        t.SetIndexName(index);
        QStringList r;
        for (t.First(); !t.Eof(); t.Next())
            r << t.FieldByName("Slovo").AsString();
        return r.join(' ');
    };
    EXPECT_EQ(order("CS"), QString::fromUtf8("Ábel Adam c č d h ch i p P z ž"));
    // Case-insensitive: "p" and "P" tie and keep insertion (bookmark) order.
    EXPECT_EQ(order("CI"), QString::fromUtf8("Ábel Adam c č d h ch i P p z ž"));
    EXPECT_TRUE(t.Locate("Slovo", "P", 0));
    EXPECT_EQ(t.FieldByName("Slovo").AsString(), "P");
    EXPECT_TRUE(t.Locate("Slovo", "ADAM", loCaseInsensitive));
    EXPECT_EQ(t.FieldByName("Slovo").AsString(), "Adam");
    EXPECT_FALSE(t.Locate("Slovo", "ABEL", loCaseInsensitive)); // accents count
}
