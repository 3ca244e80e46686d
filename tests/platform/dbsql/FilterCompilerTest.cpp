// Filter texts of the program parsed and run against a real SQLite table.

#include "CzSqlite.h"

#include "platform/db/FilterCompiler.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QHash>
#include <set>

using namespace orbela::db;
using orbela::test::TTestDb;

namespace {

// The fields of the table "t". Its text columns hold no NULL, and the
// resolver says so as a table's does, unless told to leave it unsaid.
class TResolver : public IFilterFieldResolver {
public:
    explicit TResolver(bool textNeverNull = true) : textNeverNull_(textNeverNull)
    {
        // These names and types must match the columns created in FilterTest::SetUp, since the
        // compiled SQL addresses them directly.
        add("Klic", TFieldType::ftInteger);
        add("Nazev", TFieldType::ftString);
        add("Pocet", TFieldType::ftInteger);
        add("Castka", TFieldType::ftFloat);
        add("Datum", TFieldType::ftDate);
        add("Cas", TFieldType::ftTime);
        add("Zmena", TFieldType::ftDateTime);
        add("Plati", TFieldType::ftBoolean);
        add("Pozn", TFieldType::ftMemo);
        add("Field name", TFieldType::ftString);
        add("Form", TFieldType::ftString);
    }
    std::optional<TFilterField> ResolveField(const QString& name) const override
    {
        // Both the stored key and the looked-up name are lower-cased, which is how nazev='ABC'
        // finds Nazev. A name that is not in the table gives nullopt, and the tests of bad
        // expressions count on that becoming an EFilterError.
        auto it = fields_.find(name.toLower());
        if (it == fields_.end())
            return std::nullopt;
        return *it;
    }
private:
    void add(const QString& name, TFieldType type)
    {
        // The column is qualified with "t" and quoted, so "Field name" with its space becomes
        // "t"."Field name" and stays one identifier. The last member is true only for text types,
        // and only while textNeverNull_ is set; numbers, dates and Booleans may be missing in
        // either case.
        fields_.insert(name.toLower(), TFilterField{QStringLiteral("\"t\".\"%1\"").arg(name), type,
                                                    textNeverNull_ && IsTextType(type)});
    }
    bool textNeverNull_;
    QHash<QString, TFilterField> fields_;
};

class FilterTest : public ::testing::Test {
protected:
    // Each test gets its own fixture object and so its own database, which lets a test add rows or
    // an index without disturbing the others.
    void SetUp() override
    {
        db = std::make_unique<TTestDb>(tmp.file("f.db"));
        // The text columns carry COLLATE CZ, so plain comparisons follow Czech order and tell
        // upper from lower case. Their NOT NULL is what makes the resolver's claim true, and
        // DEFAULT '' lets a later INSERT leave them out.
        db->exec(R"(CREATE TABLE t(
            _rid INTEGER PRIMARY KEY AUTOINCREMENT,
            Klic INTEGER,
            Nazev VARCHAR(30) COLLATE CZ NOT NULL DEFAULT '',
            Pocet INTEGER, Castka REAL, Datum DATE_TEXT, Cas TIME_TEXT, Zmena TIMESTAMP_TEXT,
            Plati BOOL_INTEGER,
            Pozn TEXT COLLATE CZ NOT NULL DEFAULT '',
            "Field name" VARCHAR(10) COLLATE CZ NOT NULL DEFAULT '',
            Form VARCHAR(10) COLLATE CZ NOT NULL DEFAULT ''))");
        // Each row is there to tell two rules apart. Rows 1 and 2 differ only in case, 3 and 4 in
        // c against č, 5 holds an apostrophe, 6 a real asterisk, and 7 starts with the Czech
        // letter ch. Row 3 has NULL in its number, date, time and Boolean columns. Changing a
        // value here changes the expected sets below.
        db->exec(R"(INSERT INTO t(Klic,Nazev,Pocet,Castka,Datum,Cas,Zmena,Plati,Pozn,"Field name",Form) VALUES
            (1,'ABC',5,100.5,'2024-04-01','08:30:00.000','2024-04-01 08:30:00.000',1,'pozn x','x',''),
            (2,'abc',4,50,'2024-03-31','17:00:00.000','2024-03-31 17:00:00.000',0,'','','F1'),
            (3,'Bach',NULL,NULL,NULL,NULL,NULL,NULL,'','',''),
            (4,'Bač',10,0,'2024-12-24',NULL,'2024-12-24 00:00:00.000',0,'','y','F2'),
            (5,'O''Brien',6,1e6,'2023-01-15',NULL,NULL,1,'','','F1'),
            (6,'abc*',7,-3.25,'2024-04-02',NULL,NULL,0,'','','F2'),
            (7,'Chata',8,12,'2024-05-01',NULL,NULL,0,'','','F1'),
            (8,'Hrad',9,13,'2024-06-01',NULL,NULL,0,'','','F1'))");
    }

    // Returns the Klic values of the selected rows as a set, so neither their order nor a repeated
    // row shows. The filter is compiled before the query runs; an EFilterError therefore leaves
    // the method before the database is used. A failure in SQLite itself is reported by column()
    // as a test failure.
    std::set<int> Run(const QString& text, TFilterOptions options = {}, const IFilterFieldResolver* fields = nullptr)
    {
        const TSqlCondition c = CompileFilterText(text, fields ? *fields : resolver, options);
        std::set<int> keys;
        // A blank filter compiles to an empty condition, and WHERE with nothing after it would not
        // be valid SQL.
        const QString sql = c.Sql.isEmpty() ? QStringLiteral("SELECT Klic FROM t")
                                            : QStringLiteral("SELECT Klic FROM t WHERE ") + c.Sql;
        for (const QVariant& v : db->column(sql, c.Params))
            keys.insert(v.toInt());
        return keys;
    }

    // Declared before db and therefore destroyed after it, so the connection is closed before the
    // temporary folder's object goes.
    orbela::test::TempDir tmp;
    std::unique_ptr<TTestDb> db;
    TResolver resolver;
};

struct TCase {
    const char* text;
    bool ci;
    bool noPartial;
    std::set<int> expected;
};

TEST_F(FilterTest, EveryFormSelectsTheRightRows)
{
    // The Klic values of all the rows written by SetUp.
    const std::set<int> all{1, 2, 3, 4, 5, 6, 7, 8};
    // A missing value sorts below every other but equals none. Datum<1.4.2024 thus takes row 2 (31
    // March), row 5 (2023) and row 3, which has no date, while Plati=false leaves row 3 out
    // because a missing Boolean is not false. A date without a time means midnight, so
    // Zmena=24.12.2024 finds row 4, stored as 00:00:00.000.
    const TCase cases[] = {
        {"", false, false, all},
        {"Nazev='ABC'", false, false, {1}},
        {"Nazev='ABC'", true, false, {1, 2}},
        {"nazev='ABC'", false, false, {1}},                      // field names ignore case
        {"(Pocet=5)and(Nazev='ABC')", false, false, {1}},
        {"(Pocet=4) and (Nazev='ABC')", true, false, {2}},
        {"Pocet = 5 AND Nazev = 'ABC'", false, false, {1}},
        {"not ((Nazev='ABC')or(Nazev='abc'))", false, false, {3, 4, 5, 6, 7, 8}},
        {"not (Pocet=5)", false, false, {2, 3, 4, 5, 6, 7, 8}},  // a missing value is not 5
        {"[Field name]='y'", false, false, {4}},
        {"Pocet>= 5", false, false, {1, 4, 5, 6, 7, 8}},
        {"Pocet<=4", false, false, {2, 3}},                       // missing values are the lowest
        {"Pocet<5", false, false, {2, 3}},
        {"Pocet>9", false, false, {4}},
        {"Pocet<>5", false, false, {2, 3, 4, 5, 6, 7, 8}},
        {"Castka=100.5", false, false, {1}},
        {"Castka=100,5", false, false, {1}},
        {"Castka<0", false, false, {3, 6}},
        {"Castka>=1e6", false, false, {5}},
        {"Nazev='abc*'", false, false, {2, 6}},                   // prefix
        {"Nazev='abc*'", true, false, {1, 2, 6}},
        {"Nazev='abc*'", false, true, {6}},                       // asterisk taken literally
        {"Nazev<>'abc*'", false, false, {1, 3, 4, 5, 7, 8}},
        {"Nazev='Bac*'", false, false, {3}},                      // Bach, not Bač
        {"Nazev='bač*'", true, false, {4}},
        {"(Nazev>='H')and(Nazev<'I')", false, false, {8, 7}},     // Czech order: ch after h
        {"Nazev='O''Brien'", false, false, {5}},
        {"Form=''", false, false, {1, 3}},
        {"(Form='')", false, false, {1, 3}},
        {"Form<>''", false, false, {2, 4, 5, 6, 7, 8}},
        {"Datum=''", false, false, {3}},
        {"Datum='1.4.2024'", false, false, {1}},
        {"Datum=1.4.2024", false, false, {1}},
        {"Datum='01.04.2024'", false, false, {1}},
        {"Datum>='31.3.2024'", false, false, {1, 2, 4, 6, 7, 8}},
        {"Datum<1.4.2024", false, false, {2, 3, 5}},
        {"Zmena='1.4.2024 8:30'", false, false, {1}},
        {"Zmena=24.12.2024", false, false, {4}},
        {"Zmena>='31.3.2024 17:00:00.000'", false, false, {1, 2, 4}},
        {"Cas='8:30'", false, false, {1}},
        {"Cas>='12:00:00'", false, false, {2}},
        {"Plati=True", false, false, {1, 5}},
        {"Plati=false", false, false, {2, 4, 6, 7, 8}},
        {"Pozn='pozn X'", true, false, {1}},                      // memo
        {"Klic=3", false, false, {3}},
        // key conditions write values as the fields show them, unquoted
        {"(Nazev=Hrad)", false, false, {8}},
        {"(Zmena=1.4.2024 8:30:00)and(Klic=1)", false, false, {1}},
        {"(Datum=24.12.2024)and(Nazev=Bač)", false, false, {4}},
        {"(Klic=1)or(Klic=4)or(Klic=8)", false, false, {1, 4, 8}},
        {"((Nazev='ABC')and(Pocet=5))or((Nazev='Bač')and(Pocet=10))or((Nazev='Bač')and(Pocet=1))",
         false, false, {1, 4}},
        {"((Nazev='abc')and(Pocet=5))or((Nazev='bač')and(Pocet=10))", true, false, {1, 4}},
        {"(Klic=1)or(Nazev='Hrad')or(Klic=2)or(Nazev='abc*')", false, false, {1, 2, 6, 8}},
        {"(Form='F1')and((Pocet<5)or(Pocet>7))and not (Nazev='Hrad')", false, false, {2, 7}},
    };
    for (const TCase& c : cases) {
        TFilterOptions o;
        o.CaseInsensitive = c.ci;
        o.NoPartialCompare = c.noPartial;
        // Names the filter text in a failure; otherwise every case would report the same line.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Run(QString::fromUtf8(c.text), o), c.expected);
        EXPECT_EQ(ParseFilter(QString::fromUtf8(c.text)).Text(), QString::fromUtf8(c.text)); // shown as written
    }
}

// A blank text of a column that holds no NULL is the empty text: it selects
// the same rows as the general form of a blank, and an index over the column
// serves it, alone and in an or-chain with other values of the field.
TEST_F(FilterTest, ABlankTextOfAColumnWithoutNullsSelectsTheSameRowsThroughAnIndex)
{
    // The index uses the columns' own collation. SQLite can seek in an index for a text comparison
    // only when the two collations agree.
    db->exec("CREATE INDEX t_form ON t(Form COLLATE CZ, Nazev COLLATE CZ)");
    // This resolver makes no promise about NULL, so the compiler has to use the form that also
    // allows for missing texts.
    const TResolver general(false);
    const std::set<int> all{1, 2, 3, 4, 5, 6, 7, 8};
    // The blank is the lowest text there is: Form>='' takes all the rows and Form<'' none.
    const TCase cases[] = {
        {"Form=''", false, false, {1, 3}},
        {"Form<=''", false, false, {1, 3}},
        {"Form<>''", false, false, {2, 4, 5, 6, 7, 8}},
        {"Form>''", false, false, {2, 4, 5, 6, 7, 8}},
        {"Form>=''", false, false, all},
        {"Form<''", false, false, {}},
        {"not (Form='')", false, false, {2, 4, 5, 6, 7, 8}},
        {"(Form='F2')or(Form='')", false, false, {1, 3, 4, 6}},
        {"((Form='F2')or(Form=''))and(Nazev='Bač')", false, false, {4}},
        {"(Form='')or(Form='f2')", true, false, {1, 3, 4, 6}}, // ignoring case: the general form
        {"Pozn=''", false, false, {2, 3, 4, 5, 6, 7, 8}},     // memo
    };
    for (const TCase& c : cases) {
        TFilterOptions o;
        o.CaseInsensitive = c.ci;
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Run(QString::fromUtf8(c.text), o), c.expected);
        // The same expected set is required from both resolvers, so knowing that a column has no
        // NULL may change the SQL but not the result.
        EXPECT_EQ(Run(QString::fromUtf8(c.text), o, &general), c.expected);
    }
    // The three shapes are the blank alone, the blank in an or-chain, and that chain joined with a
    // condition on the index's second column.
    for (const char* text : {"Form=''", "(Form='F2')or(Form='')", "((Form='F2')or(Form=''))and(Nazev='Bač')"}) {
        SCOPED_TRACE(text);
        const TSqlCondition c = CompileFilterText(QString::fromUtf8(text), resolver, {});
        EXPECT_FALSE(c.Sql.contains(QStringLiteral("''"))) << c.Sql.toStdString(); // bound, not written
        QStringList plan;
        // Column 3 of EXPLAIN QUERY PLAN is the readable detail text of a step.
        for (const QVariantList& row : db->rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT Klic FROM t WHERE ") + c.Sql,
                                                c.Params))
            plan << row.value(3).toString();
        // SEARCH means SQLite seeks in the index, where SCAN would mean walking through all of it.
        // The wording also depends on Klic not being part of t_form: with Klic in the index the
        // plan would say COVERING INDEX and this check would fail.
        EXPECT_TRUE(plan.join(u'\n').contains(QStringLiteral("SEARCH t USING INDEX t_form")))
            << plan.join(u'\n').toStdString();
    }
}

TEST_F(FilterTest, ParsingKeepsTheTextAndBindsValuesInsteadOfPastingThem)
{
    // The doubled apostrophe stands for one inside the value, so the quoted text ends only at the
    // last apostrophe and everything up to there, OR 1=1 included, is a single value for Nazev.
    const QString text = QStringLiteral("(Nazev='x'' OR 1=1 --')and(Pocet>= 5)");
    const TParsedFilter parsed = ParseFilter(text);
    EXPECT_EQ(parsed.Text(), text);
    const TSqlCondition c = CompileFilter(parsed, resolver, {});
    EXPECT_FALSE(c.Sql.contains(QStringLiteral("OR 1=1")));
    // One parameter for each condition, in the order in which they stand in the text.
    ASSERT_EQ(c.Params.size(), 2);
    EXPECT_EQ(c.Params[0].toString(), QStringLiteral("x' OR 1=1 --"));
    EXPECT_EQ(Run(text), std::set<int>{});
    // Stored forms: ISO dates, 0/1 Booleans.
    const TSqlCondition d = CompileFilterText(QStringLiteral("(Datum=5.1.2024)and(Plati=True)and(Zmena='2.3.2024 9:05')"),
                                              resolver, {});
    // Day comes before month, so 5.1.2024 is 5 January. Values are padded to the stored width,
    // 9:05 becoming 09:05:00.000, because dates and times are kept as text and compare correctly
    // only when their forms agree.
    ASSERT_EQ(d.Params.size(), 3);
    EXPECT_EQ(d.Params[0].toString(), QStringLiteral("2024-01-05"));
    EXPECT_EQ(d.Params[1].toInt(), 1);
    EXPECT_EQ(d.Params[2].toString(), QStringLiteral("2024-03-02 09:05:00.000"));
}

TEST_F(FilterTest, BadExpressionsRaiseAClearErrorAndTouchNothing)
{
    // The list mixes errors of syntax, unknown names and values that do not fit the field's type.
    // All of them must surface as the same exception with the same opening words.
    const char* bad[] = {
        "Nazev='ABC",                  // unbalanced quote
        "Neznama='x'",                 // unknown field
        "Nazev='O'Brien'",             // apostrophe not doubled
        "(Nazev='A'",                  // missing bracket
        "Nazev='A')",                  // stray bracket
        "Nazev 'A'",                   // no operator
        "='A'",                        // no field
        "Nazev='x' and",               // incomplete
        "Nazev='x'); DROP TABLE t; --",
        "Pocet=abc",                   // not a number
        "Pocet=5 OR 1=1",              // unknown field "1"
        "Datum='31.2.2024'",           // no such day
        "Datum='2024'",
        "Plati='snad'",
        "[Field name='x'",
        "Nazev=O'Brien",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            Run(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted";
        } catch (const EFilterError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Chybná podmínka filtru: "))) << e.what();
        }
    }
    // The eight rows are still there after every refused text, including the one with DROP TABLE.
    EXPECT_EQ(db->column(QStringLiteral("SELECT count(*) FROM t")).value(0).toInt(), 8);

    // The loop above already demands that this text and the next one are refused; these two blocks
    // look only at the detail in the message, the name of the unknown field and the hint about
    // doubling the apostrophe.
    try {
        Run(QStringLiteral("Neznama='x'"));
    } catch (const EFilterError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("neznámá položka „Neznama“"))) << e.what();
    }
    try {
        Run(QStringLiteral("Nazev='O'Brien'"));
    } catch (const EFilterError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("zdvojeně"))) << e.what();
    }
}

TEST_F(FilterTest, DeepNestingIsRefusedNotACrash)
{
    // The brackets are balanced and the condition inside is valid, so depth is the only ground for
    // refusal. With 50 levels accepted below, the limit lies somewhere between 50 and 5000.
    QString text = QString(5000, QLatin1Char('(')) + QStringLiteral("Klic=1") + QString(5000, QLatin1Char(')'));
    EXPECT_THROW(Run(text), EFilterError);
    QString nots;
    for (int i = 0; i < 5000; ++i)
        nots += QStringLiteral("not ");
    // A chain of "not" nests as brackets do and needs the same limit, though it has hardly any
    // brackets.
    EXPECT_THROW(Run(nots + QStringLiteral("(Klic=1)")), EFilterError);
    // Moderate nesting is fine.
    EXPECT_EQ(Run(QString(50, QLatin1Char('(')) + QStringLiteral("Klic=1") + QString(50, QLatin1Char(')'))),
              std::set<int>{1});
}

TEST_F(FilterTest, OrChainsOfThousandsOfKeysRunAsInLists)
{
    // Terms that cannot be listed (prefixes) still run: the SQL tree stays shallow.
    QStringList prefixes;
    for (int k = 0; k < 3000; ++k)
        prefixes << QStringLiteral("(Nazev='Q%1*')").arg(k);
    // The only match stands at the end of the chain, so a chain that lost its tail would select
    // nothing.
    prefixes << QStringLiteral("(Nazev='Hra*')");
    EXPECT_EQ(Run(prefixes.join(QStringLiteral("or"))), std::set<int>{8});
    // Adds 20,000 rows in which Klic and Pocet both equal i, from 100 to 20099, and Nazev is N0 to
    // N6 by the remainder, so i = 100 gives N2. Starting at 100 keeps clear of the keys and counts
    // of the first eight rows.
    db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i+1 FROM n WHERE i<20099) "
                            "INSERT INTO t(Klic,Nazev,Pocet) SELECT i, 'N'||(i%7), i FROM n"));
    // One key field: every third key of 15,000 gives 5,000 terms.
    QStringList terms;
    std::set<int> expected;
    for (int k = 100; k < 15100; k += 3) {
        terms << QStringLiteral("(Klic=%1)").arg(k);
        expected.insert(k);
    }
    ASSERT_EQ(terms.size(), 5000);
    const QString chain = terms.join(QStringLiteral("or"));
    const TSqlCondition c = CompileFilterText(chain, resolver, {});
    // The terms must be folded into one list. 5,000 separate OR terms could give the same rows, so
    // the result alone would not show it.
    EXPECT_TRUE(c.Sql.contains(QStringLiteral(" IN (")));
    EXPECT_EQ(Run(chain), expected);

    // Two key fields, as the marked records of a table with a compound key;
    // the second thousand of pairs names rows that do not exist.
    QStringList pairs;
    std::set<int> expected2;
    for (int k = 100; k < 4100; ++k) {
        // The name is worked out as in the INSERT: k = 100 gives N2 with 100, which is an existing
        // row.
        pairs << QStringLiteral("((Nazev='N%1')and(Pocet=%2))").arg(k % 7).arg(k);
        expected2.insert(k);
    }
    // The remainder is shifted by one on purpose. Row 6000 is named N1, but the pair asks for N2
    // with 6000. Both values occur in the chain, so comparing the two columns each with its own
    // list would wrongly select the row; only comparing them as a pair leaves it out.
    for (int k = 6000; k < 7000; ++k)
        pairs << QStringLiteral("((Nazev='N%1')and(Pocet=%2))").arg((k + 1) % 7).arg(k);
    const QString chain2 = pairs.join(QStringLiteral("or"));
    // VALUES lists whole pairs, which keeps each name tied to its own number.
    EXPECT_TRUE(CompileFilterText(chain2, resolver, {}).Sql.contains(QStringLiteral("IN (VALUES")));
    EXPECT_EQ(Run(chain2), expected2);
}

} // namespace

namespace {

// Every cut of real filter texts parses or gives a clear error.
TEST_F(FilterTest, FiltersBeyondAGenerousSizeAreRefusedWithAClearError)
{
    // Joins n conditions with "and"; for n = 2 the text is (Pocet<>0)and(Pocet<>1).
    auto anded = [](int n) {
        QStringList terms;
        for (int i = 0; i < n; ++i)
            terms << QStringLiteral("(Pocet<>%1)").arg(i);
        return terms.join(QStringLiteral("and"));
    };
    // Hundreds of conditions pass, and so does an or-chain of tens of thousands of keys.
    EXPECT_EQ(Run(anded(900)), (std::set<int>{3}));
    QStringList keys;
    for (int i = 0; i < 20000; ++i)
        keys << QStringLiteral("(Klic=%1)").arg(i);
    // Of the keys 0 to 19999 only 1 to 8 exist. The chain has as many terms as the refused text
    // below, so the limit must not treat an or-chain of keys like the same number of and-ed
    // conditions.
    EXPECT_EQ(Run(keys.join(QStringLiteral("or"))).size(), 8u);
    // Tens of thousands of conditions, or a text of megabytes, are refused.
    for (const QString& text : {anded(20000), QStringLiteral("Nazev='%1'").arg(QString(2000000, 'x'))}) {
        try {
            CompileFilterText(text, resolver, {});
            ADD_FAILURE() << "accepted a filter of " << text.size() << " characters";
        } catch (const EFilterError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Filtr je příliš rozsáhlý"))
                        || e.Message().startsWith(QStringLiteral("Text filtru je příliš dlouhý")))
                << e.Message().toStdString();
        }
    }
}

TEST_F(FilterTest, CutFilterTextsNeverCrashTheParser)
{
    const QString texts[] = {
        QStringLiteral("not ((Nazev='O''Brien')or([Field name]>= 'x*')) and (Datum<1.4.2024) OR (Zmena='1.4.2024 8:30')"),
        QStringLiteral("((Nazev='ABC')and(Pocet=5))or((Nazev='Bač')and(Pocet=10))"),
    };
    for (const QString& text : texts) {
        // The cuts run from the empty text, which is a valid filter, to the whole one. They fall
        // inside names, dates and quoted values, and also between the two apostrophes of O''Brien,
        // where the value looks closed.
        for (int n = 0; n <= text.size(); ++n) {
            try {
                // Run is used and not just the parser, because some cuts are complete filters,
                // such as ((Nazev='ABC')and(Pocet=5)) from the second text, and their SQL must
                // work as well. An exception of another type is not caught and fails the test.
                Run(text.left(n));
            } catch (const EFilterError&) {
            }
        }
    }
    SUCCEED();
}

} // namespace
