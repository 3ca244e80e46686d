/*
 * Checks the texts a TFFilter makes from its nodes: the condition, the history form with or
 * without blanks around the connectors, and the display text that ends in the option letters. The
 * fixture opens a table in a temporary directory, and Make() builds a filter on it by adding nodes
 * in order. Condition texts are also fed to the dataset's own filter parser, so a change of format
 * has to suit both sides. Further tests cover copied options, a chain ended too early and the
 * count of live filters.
 */
#include "lib/filter/FFilter.h"

#include "lib/utils/UtilsErrors.h"
#include "platform/db/FilterCompiler.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "support/TempDir.h"

#include "../utils/QStringPrinter.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orbela;
using namespace orbela::lib;

namespace {

// One call of TFFilter::Add, with the fields in the order of its arguments.
struct TNodeCase {
    QString Field;
    // Index of the comparison: 0 is =, 1 is ">= " with its blank, 2 is <=, 3 is >, 4 is < and 5 is
    // <>.
    int Operator;
    QString Value;
    bool Quoted;
    // Joins the node to the next one or ends the text; fcEndNot also negates the whole chain.
    int Connector;
};

struct TTextCase {
    const char* Name;
    std::vector<TNodeCase> Nodes;
    bool CaseSensitive, NoPartialCompare;
    QString Condition;        // without blanks
    QString WithBlanks;
    QString Display;
};

class FFilterTexts : public ::testing::Test {
protected:
    // The order of these three matters: each is built from the one before. Destruction runs
    // backwards, so the session is gone before the directory that holds its file.
    test::TempDir tmp;
    db::TSession session{tmp.file("main.sqlite")};
    db::TTable table{session};

    std::unique_ptr<TFFilter> Make(const std::vector<TNodeCase>& nodes)
    {
        // The filter copies the table's options at this point; later changes to the table don't
        // reach it.
        auto f = std::make_unique<TFFilter>(table);
        for (const TNodeCase& n : nodes)
            f->Add(n.Field, n.Operator, n.Value, n.Quoted, n.Connector);
        return f;
    }
};

} // namespace

// A single node stands without brackets, and from two nodes on each gets its own pair. Negation
// puts "not" and one more pair around the whole.
TEST_F(FFilterTexts, ConditionAndDisplayTexts)
{
    const QString all = QStringLiteral("<všechny záznamy>");
    const std::vector<TTextCase> cases = {
        {"empty list", {}, true, true, "", "", all},
        {"one node has no brackets", {{"A", 0, "1", false, fcEnd}}, false, false, "A=1", "A=1", "A=1; "},
        {"one node negated", {{"A", 0, "1", false, fcEndNot}}, true, false, "not (A=1)", "not (A=1)",
         "not (A=1); (V)"},
        {"and without and with blanks", {{"A", 0, "1", false, fcAnd}, {"B", 0, "x", true, fcEnd}}, false, true,
         "(A=1)and(B='x')", "(A=1) and (B='x')", "(A=1)and(B='x'); (C)"},
        {"or", {{"A", 0, "1", false, fcOr}, {"B", 0, "x", true, fcEnd}}, true, true,
         "(A=1)or(B='x')", "(A=1) or (B='x')", "(A=1)or(B='x'); (V,C)"},
        {"field name with a blank", {{"Cislo dokladu", 5, "7", false, fcEnd}}, false, false,
         "[Cislo dokladu]<>7", "[Cislo dokladu]<>7", "[Cislo dokladu]<>7; "},
        {"greater-or-equal keeps its blank", {{"Castka", 1, "100", false, fcAnd}, {"Datum", 2, "1.2.2024", true, fcEnd}},
         false, false, "(Castka>= 100)and(Datum<='1.2.2024')", "(Castka>= 100) and (Datum<='1.2.2024')",
         "(Castka>= 100)and(Datum<='1.2.2024'); "},
        {"negation of a chain",
         {{"A", 3, "1", false, fcAnd}, {"B", 4, "2", false, fcOr}, {"C", 5, "y", true, fcEndNot}}, false, false,
         "not ((A>1)and(B<2)or(C<>'y'))", "not ((A>1) and (B<2) or (C<>'y'))", "not ((A>1)and(B<2)or(C<>'y')); "},
        {"a last node that joins the next one ends the text", {{"A", 0, "1", false, fcAnd}}, false, false,
         "A=1", "A=1", "A=1; "},
        {"value as typed", {{"Nazev", 0, "Ab*", true, fcEnd}}, false, false, "Nazev='Ab*'", "Nazev='Ab*'",
         "Nazev='Ab*'; "},
    };
    for (const TTextCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto f = Make(c.Nodes);
        // Replaces the options copied from the table, so that the suffix of the display text
        // depends on the case alone.
        f->SetOptions(c.CaseSensitive, c.NoPartialCompare, true);
        EXPECT_EQ(f->GetConditionText(), c.Condition);
        EXPECT_EQ(f->GetHistoryString(false), c.Condition);
        EXPECT_EQ(f->GetHistoryString(true), c.WithBlanks);
        EXPECT_EQ(f->GetDisplayText(), c.Display);
        // Both forms are texts the dataset's filter reads.
        EXPECT_NO_THROW(db::ParseFilter(c.Condition));
        EXPECT_NO_THROW(db::ParseFilter(c.WithBlanks));
    }
}

// Node A ends the condition although B follows. Both kinds of end must raise the error, in the
// history text with and without blanks and in the display text.
TEST_F(FFilterTexts, AnEndBeforeTheLastNodeIsAnInternalError)
{
    for (int connector : {fcEnd, fcEndNot}) {
        SCOPED_TRACE(connector);
        auto f = Make({{"A", 0, "1", false, connector}, {"B", 0, "2", false, fcEnd}});
        for (bool blanks : {false, true}) {
            try {
                f->GetHistoryString(blanks);
                // Reached only when the call above didn't throw.
                ADD_FAILURE() << "no error";
            } catch (const EInternalError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("GetHistoryString structure violated (FFilter)"));
            }
        }
        EXPECT_THROW(f->GetDisplayText(), EInternalError);
    }
}

// The first flag adds V and the second C. An empty text gives the fixed wording for all records,
// without any suffix even with both flags on.
TEST(FFilterHistoryText, EachPairOfOptions)
{
    const QString text = QStringLiteral("(A=1)and(B='x')");
    EXPECT_EQ(FilterHistoryText(text, true, true), text + "; (V,C)");
    EXPECT_EQ(FilterHistoryText(text, false, true), text + "; (C)");
    EXPECT_EQ(FilterHistoryText(text, true, false), text + "; (V)");
    EXPECT_EQ(FilterHistoryText(text, false, false), text + "; ");
    EXPECT_EQ(FilterHistoryText(QString(), true, true), QStringLiteral("<všechny záznamy>"));
}

TEST_F(FFilterTexts, OptionsAreCopiedFromTheDataSetAndKeptApartFromIt)
{
    // The table's flag has the opposite sense: caseInsensitive false reads back from the filter as
    // CaseSensitive true.
    table.SetFilterOptions(/*caseInsensitive*/ false, /*noPartialCompare*/ true);
    table.SetFiltered(true);
    auto f = Make({{"A", 0, "1", false, fcEnd}});
    EXPECT_TRUE(f->CaseSensitive());
    EXPECT_TRUE(f->NoPartialCompare());
    EXPECT_TRUE(f->Filtered());
    EXPECT_EQ(f->GetDisplayText(), QStringLiteral("A=1; (V,C)"));

    table.SetFilterOptions(true, false);
    table.SetFiltered(false);
    EXPECT_TRUE(f->CaseSensitive()) << "the list never looks back at its dataset";

    f->SetOptions(false, false, false);
    EXPECT_FALSE(f->CaseSensitive());
    EXPECT_FALSE(f->NoPartialCompare());
    EXPECT_FALSE(f->Filtered());
    EXPECT_EQ(f->GetDisplayText(), QStringLiteral("A=1; "));
    EXPECT_EQ(f->GetFieldName(0), QStringLiteral("A"));
}

TEST_F(FFilterTexts, TheListOwnsItsNodesAndCountsLiveFilters)
{
    // The count is shared by the whole process, so the test compares with the number at its start
    // and not with zero.
    const int before = TFFilter::LiveCount();
    {
        auto f = Make({{"A", 0, "1", false, fcAnd}, {"B", 0, "2", false, fcEnd}});
        EXPECT_EQ(TFFilter::LiveCount(), before + 1);
        ASSERT_EQ(f->Count(), 2);
        EXPECT_EQ(f->Item(1).FieldName, QStringLiteral("B"));
        EXPECT_EQ(f->Item(1).Connector, fcEnd);
    }
    EXPECT_EQ(TFFilter::LiveCount(), before);
}
