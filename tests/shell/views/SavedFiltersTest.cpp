// Saved filters and the filter history: their texts, storage by view and by
// history, keys, transactions and the capture from a dataset.
#include "ViewsFixture.h"

#include "lib/filter/FFilter.h"
#include "lib/utils/DateUtils.h"

#include <sqlite3.h>
#include <utility>

using namespace orbela;
using namespace orbela::test;
using shell::TFilter;
using shell::TFilterHist;

// Runs TFilter and TFilterHist against the goods dataset and their two tables: taFiltry holds one
// row for a stored filter, taFiltr one row for each of its conditions. A filter is stored either
// through a TFormPohled, where window, view name and data source pick the row, or through a
// TFilterHist, whose rows have an empty Form. The tests build a filter with AddNode or SetText,
// save or add it, and mostly read it back through a fresh object, so that the result comes from
// the tables and not from memory. A write is made to fail by a throwing BeforePost, which has to
// be taken off again because the table object is shared.
class SavedFilters : public ViewsFixture {
protected:
    shell::TFilterSource Source() { return {&dsZbozi, "dsZbozi"}; }
    // A history filter of the goods whose only condition is Pocet >= n.
    std::unique_ptr<TFilter> PocetFilter(int n)
    {
        auto f = std::make_unique<TFilter>(nullptr);
        // The source gives the filter the goods fields, so it knows Pocet as a number and leaves
        // the value unquoted: PocetFilter(5) reads "Pocet>= 5".
        f->SetHistorySource(true, Source());
        f->AddNode("Pocet", 1, QString::number(n), lib::fcEnd);
        return f;
    }
};

TEST_F(SavedFilters, ExpressionAndDisplayTexts)
{
    // In the cases below op 0 is =, 1 is >=, 3 is >, 4 is < and 5 is <>. A next of 0 ends the
    // list, 1 joins with "and", 2 with "or", and 3 on the last condition negates the whole.
    struct Node { const char* field; int op; const char* value; int next; };
    struct Case {
        std::vector<Node> nodes;
        const char* text;  // a free expression, or null
        // These show up in the display text alone, as V and C after the semicolon: both give
        // "(V,C)", the second by itself "(C)", neither leaves the semicolon bare. The expression
        // is the same either way.
        bool caseSensitive, fullCompare;
        const char* expression;
        const char* display;
    };
    // A single condition stands without parentheses; from two on, each gets its own. A field name
    // with a space is put in brackets. With neither conditions nor text the expression is empty,
    // and the display text names all records without the semicolon.
    const Case cases[] = {
        {{{"Nazev", 0, "ABC", 0}}, nullptr, false, false, "Nazev='ABC'", "Nazev='ABC'; "},
        {{{"Pocet", 1, "5", 0}}, nullptr, true, true, "Pocet>= 5", "Pocet>= 5; (V,C)"},
        {{{"Druh zbozi", 5, "A", 0}}, nullptr, false, true, "[Druh zbozi]<>'A'", "[Druh zbozi]<>'A'; (C)"},
        {{{"A", 0, "x", 2}, {"B", 0, "y", 2}, {"C", 0, "z", 3}}, nullptr, true, false,
         "not ((A='x')or(B='y')or(C='z'))", "not ((A='x')or(B='y')or(C='z')); (V)"},
        {{{"Nazev", 3, "A", 1}, {"Pocet", 4, "10", 0}}, nullptr, false, false, "(Nazev>'A')and(Pocet<10)",
         "(Nazev>'A')and(Pocet<10); "},
        {{}, nullptr, false, false, "", "<všechny záznamy>"},
        {{}, "Pocet>2", true, false, "Pocet>2", "Pocet>2; (V)"},
        // Written unchanged: the data layer's parser decides (see below).
        {{{"Nazev", 0, "O'Brien", 0}}, nullptr, false, false, "Nazev='O'Brien'", "Nazev='O'Brien'; "},
    };
    for (const auto& c : cases) {
        TFilter f(nullptr);
        f.SetHistorySource(true, Source());  // the goods fields decide the quotes
        for (const auto& n : c.nodes)
            f.AddNode(n.field, n.op, n.value, n.next);
        if (c.text)
            f.SetText(c.text);
        f.SetOptions(c.caseSensitive, c.fullCompare);
        EXPECT_EQ(f.GetExpression(), QString::fromUtf8(c.expression));
        EXPECT_EQ(f.DisplayText(), QString::fromUtf8(c.display));
    }
    // A free expression replaces the conditions.
    TFilter f(nullptr);
    f.AddNode("Nazev", 0, "ABC", 0);
    f.SetText("Pocet>1");
    EXPECT_EQ(f.Count(), 0);
    // Without a dataset every value is quoted.
    TFilter bare(nullptr);
    bare.AddNode("Pocet", 0, "5", 0);
    EXPECT_EQ(bare.GetExpression(), "Pocet='5'");
}

TEST_F(SavedFilters, AnApostropheIsRefusedWithTheBoxAndADoubledOneFilters)
{
    // A valid filter that lets 2 records through stands first, so that a refused one can be seen
    // to leave text, switch and record count alone.
    zboziT->SetFilter("Pocet>= 5");
    zboziT->SetFiltered(true);
    TFilter f(nullptr);
    f.SetHistorySource(true, Source());
    f.AddNode("Nazev", 0, "O'Brien", 0);
    // The box has to be announced before Apply, which shows it during the call and then returns
    // normally.
    boxes.Expect(ui::IDOK, "Chybná podmínka filtru: \nNazev='O'Brien'");
    f.Apply();
    EXPECT_EQ(zboziT->Filter(), "Pocet>= 5");  // unchanged
    EXPECT_TRUE(zboziT->Filtered());
    EXPECT_EQ(zboziT->RecordCount(), 2);

    // The value is put between the quotes as it stands, so the doubled apostrophe must already be
    // in it: 'O''Brien' matches the record holding O'Brien.
    f.Item(0).Value = "O''Brien";
    f.Apply();
    EXPECT_EQ(zboziT->Filter(), "Nazev='O''Brien'");
    ASSERT_EQ(zboziT->RecordCount(), 1);
    zboziT->First();
    EXPECT_EQ(zboziT->FieldByName("Nazev").AsString(), "O'Brien");

    // An empty filter clears the text and so shows everything.
    TFilter none(nullptr);
    none.SetHistorySource(true, Source());
    none.Apply();
    EXPECT_EQ(zboziT->Filter(), "");
    EXPECT_EQ(zboziT->RecordCount(), 3);
}

TEST_F(SavedFilters, AViewFilterIsStoredByFormViewAndDataAndAnEmptyOrFreeOneLeavesNoRow)
{
    shell::TFormPohled view(window);
    view.Name = "Sklad";
    // A reference into the view: the filter belongs to the view's first part, so its Save takes
    // the key from there, that is the window's form, the view's name and dsZbozi.
    TFilter& f = view.DataPohled(0).Filter;
    f.AddNode("Nazev", 0, "ABC", lib::fcOr);
    f.AddNode("Pocet", 3, "3", lib::fcEnd);
    f.SetOptions(true, false);
    f.Save();
    ASSERT_EQ(Count("taFiltry", "Form='Zbozi' AND Pohled='Sklad' AND Data='dsZbozi'"), 1);
    EXPECT_EQ(Count("taFiltr"), 2);

    // Same window and same name, but nothing shared in memory with the first view: equality here
    // shows that conditions, their joins and the options all went through the tables.
    shell::TFormPohled other(window);
    other.Name = "Sklad";
    ASSERT_TRUE(other.DataPohled(0).Filter.Load());
    EXPECT_TRUE(other.DataPohled(0).Filter.Equals(f));
    EXPECT_EQ(other.DataPohled(0).Filter.GetExpression(), "(Nazev='ABC')or(Pocet>3)");
    // Another view's filter is another row.
    shell::TFormPohled jiny(window);
    jiny.Name = "Jiny";
    EXPECT_FALSE(jiny.DataPohled(0).Filter.Load());
    EXPECT_EQ(jiny.DataPohled(0).Filter.Count(), 0);

    for (bool freeText : {true, false}) {
        // Gives each pass a stored filter to remove. In the second pass the filter still carries
        // the free text of the first, and adding a condition makes it one that can be stored
        // again.
        f.AddNode("Nazev", 0, "ABC", lib::fcEnd);
        f.Save();
        // Without this check the zero counts below would pass even if nothing had been stored.
        ASSERT_EQ(Count("taFiltry"), 1);
        if (freeText)
            f.SetText("Pocet>1");
        else
            f.Clear();
        // Saving a filter without conditions deletes its earlier rows from both tables; a free
        // text is not kept there either.
        f.Save();
        EXPECT_EQ(Count("taFiltry"), 0) << freeText;
        EXPECT_EQ(Count("taFiltr"), 0) << freeText;
    }
}


TEST_F(SavedFilters, AViewWithoutAFilterOfItsOwnReadsNoOtherFiltersRows)
{
    // Two views with filters stored before the one without.
    for (const char* name : {"Sklad", "Jiny"}) {
        shell::TFormPohled view(window);
        view.Name = name;
        view.DataPohled(0).Filter.AddNode("Nazev", 0, name, lib::fcOr);
        view.DataPohled(0).Filter.AddNode("Pocet", 3, "3", lib::fcEnd);
        view.DataPohled(0).Filter.Save();
    }
    ASSERT_EQ(Count("taFiltr"), 4);
    // Handed to the trace callback as its context. The two names are searched for in the SQL text,
    // and the counters tell how many statements mention each table.
    struct TSeen {
        QString filters, conditions;
        int lookups = 0, conditionReads = 0;
    } seen{dmG->Table("taFiltry").QualifiedName(), dmG->Table("taFiltr").QualifiedName()};
    auto load = [&](const char* name) {
        seen.lookups = seen.conditionReads = 0;
        // SQLite calls back as each statement starts, with the SQL text as the last argument. The
        // callback must be a plain function pointer, so the lambda captures nothing and reaches
        // the counters through the context.
        sqlite3_trace_v2(
            session->Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void*, void* sql) {
                auto* s = static_cast<TSeen*>(context);
                const QString text = QString::fromUtf8(static_cast<const char*>(sql));
                s->lookups += text.contains(s->filters) ? 1 : 0;
                s->conditionReads += text.contains(s->conditions) ? 1 : 0;
                return 0;
            },
            &seen);
        shell::TFormPohled view(window);
        view.Name = name;
        const bool found = view.DataPohled(0).Filter.Load();
        // Tracing has to end here: the session would otherwise go on writing through a pointer to
        // a local of this test. The expression is read after this, outside the counting.
        sqlite3_trace_v2(session->Handle(), 0, nullptr, nullptr);
        return std::pair{found, view.DataPohled(0).Filter.GetExpression()};
    };
    // Without its own filter: the one lookup by the view's key.
    EXPECT_EQ(load("Prazdny"), std::pair(false, QString()));
    EXPECT_EQ(seen.lookups, 1);
    EXPECT_EQ(seen.conditionReads, 0);
    // With one, after a view without: its own conditions, whatever stood before.
    EXPECT_EQ(load("Jiny"), std::pair(true, QString("(Nazev='Jiny')or(Pocet>3)")));
    EXPECT_EQ(load("Prazdny").first, false);
    EXPECT_EQ(load("Sklad"), std::pair(true, QString("(Nazev='Sklad')or(Pocet>3)")));
}
TEST_F(SavedFilters, TwoDataSourcesCapturedForOneViewBothStore)
{
    DictionaryAll();
    zboziT->SetFilter("Pocet>2");
    druhyT->SetFilter("Druh='A'");
    // Both filters were applied from conditions and so come back as conditions.
    for (auto [ds, name, field, op, value] :
         {std::tuple{&dsZbozi, "dsZbozi", "Pocet", 3, "2"}, {&dsDruhy, "dsDruhy", "Druh", 0, "A"}}) {
        TFilter h(nullptr);
        // Each condition spells the text set on its dataset above: op 3 with 2 is Pocet>2, op 0
        // with A is Druh='A'.
        h.AddNode(field, op, value, lib::fcEnd);
        TFilterHist hist({ds, name});
        hist.Load();
        hist.Add(h);
    }
    shell::TFormPohled view(window);
    view.Name = "Oba";
    view.Capture(0);
    // One condition on each side means the capture took the history's conditions and not the bare
    // text. The two rows counted after Save depend on it, as a free text leaves no row.
    ASSERT_EQ(view.DataPohled(0).Filter.Count(), 1);
    ASSERT_EQ(view.DataPohled(1).Filter.Count(), 1);
    view.Save();
    EXPECT_EQ(Count("taFiltry", "Pohled='Oba'"), 2);
    shell::TFormPohled back(window);
    back.Name = "Oba";
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.DataPohled(0).Filter.GetExpression(), "Pocet>2");
    EXPECT_EQ(back.DataPohled(1).Filter.GetExpression(), "Druh='A'");
    // The history rows are untouched by the view's save.
    EXPECT_EQ(Count("taFiltry", "Form=''"), 2);
}

TEST_F(SavedFilters, AFailedConditionInsertLeavesTheFilterStoredBeforeComplete)
{
    shell::TFormPohled view(window);
    TFilter& f = view.DataPohled(0).Filter;
    f.AddNode("Nazev", 0, "ABC", lib::fcAnd);
    f.AddNode("Pocet", 1, "1", lib::fcEnd);
    f.Save();
    const qint64 key = f.FilterNo;

    // The second state has one condition instead of two, so saving it has to replace the stored
    // rows; if the insert fails after a delete, the rollback must bring both old ones back.
    f.Clear();
    f.AddNode("Pocet", 2, "9", lib::fcEnd);
    auto& items = dmG->Table("taFiltr");
    items.BeforePost = [](db::TDataSet&) { throw db::EDatabaseError("Disk je plný"); };
    // Save hands the error on to its caller, unlike TFilterHist::Add, which keeps it to itself.
    EXPECT_THROW(f.Save(), db::EDatabaseError);
    items.BeforePost = nullptr;

    shell::TFormPohled back(window);
    ASSERT_TRUE(back.DataPohled(0).Filter.Load());
    EXPECT_EQ(back.DataPohled(0).Filter.FilterNo, key);
    EXPECT_EQ(back.DataPohled(0).Filter.GetExpression(), "(Nazev='ABC')and(Pocet>= 1)");
    // The failed post must not leave the shared table in an insert state, or the next user of it
    // would start in the middle of a record.
    EXPECT_EQ(dmG->Table("taFiltr").State(), db::TDataSetState::dsBrowse);
}

TEST_F(SavedFilters, ElevenDifferentFiltersDropTheOldestRowAndItsConditions)
{
    TFilterHist hist(Source());
    hist.Load();
    qint64 first = -1;
    // The history holds 10 entries, so the eleventh pushes out Pocet>= 1 and leaves 11 down to 2,
    // newest at index 0.
    for (int i = 1; i <= 11; ++i) {
        auto f = PocetFilter(i);
        hist.Add(*f);
        EXPECT_FALSE(f->IsHistory());  // lent for the call only
        // Add writes the key of the stored row into the filter it was given, which makes the
        // dropped row findable by number afterwards.
        if (i == 1)
            first = f->FilterNo;
    }
    EXPECT_EQ(hist.Count(), 10);
    EXPECT_EQ(hist.Strings(0), "Pocet>= 11");
    EXPECT_EQ(hist.Strings(9), "Pocet>= 2");
    EXPECT_EQ(Count("taFiltry"), 10);
    EXPECT_EQ(Count("taFiltry", QStringLiteral("FilterNo=%1").arg(first)), 0);
    EXPECT_EQ(Count("taFiltr", QStringLiteral("FilterNo=%1").arg(first)), 0);
    EXPECT_EQ(Count("taFiltr"), 10);

    TFilterHist again(Source());
    again.Load();
    ASSERT_EQ(again.Count(), 10);
    auto newest = again.GetFilter(0);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->GetExpression(), "Pocet>= 11");
    EXPECT_EQ(again.GetFilterByNo(first), nullptr);
}

TEST_F(SavedFilters, ReAddingTheThirdEntryMovesItToTheTopWithItsKeyAndANewerStamp)
{
    TFilterHist hist(Source());
    hist.Load();
    for (int i = 1; i <= 5; ++i) {
        auto f = PocetFilter(i);
        hist.Add(*f);
    }
    // After 1 to 5 were added the newest stands first: index 0 is 5, index 1 is 4, index 2 is 3.
    const qint64 third = hist.FilterNoAt(2);  // Pocet>= 3
    auto stamp = [&] {
        db::TStmt st(*session, QStringLiteral("SELECT Zmeneno FROM %1 WHERE FilterNo=%2")
                                   .arg(dmG->Table("taFiltry").QualifiedName()).arg(third));
        return st.Step() ? st.Text(0) : QString();
    };
    const QString before = stamp();
    // Loaded anew, so the match for Pocet>= 3 is found among entries read from the tables. The
    // filter takes over the key of the entry it matches, and the count stays at 5.
    TFilterHist fresh(Source());
    fresh.Load();
    auto f = PocetFilter(3);
    fresh.Add(*f);
    EXPECT_EQ(f->FilterNo, third);
    EXPECT_EQ(fresh.Count(), 5);
    EXPECT_EQ(fresh.FilterNoAt(0), third);
    // The stamps are compared as text, so the later one must also sort later as a string.
    EXPECT_GT(stamp(), before);
    EXPECT_EQ(Count("taFiltry"), 5);

    // A new expression from a filter that carries that key gets a key of its own:
    // the entry it came from stays.
    f->Item(0).Value = "99";
    fresh.Add(*f);
    EXPECT_NE(f->FilterNo, third);
    EXPECT_EQ(Count("taFiltry", QStringLiteral("FilterNo=%1").arg(third)), 1);
}

TEST_F(SavedFilters, AnEntryThatCannotBeStoredIsListedAndTheStoredHistoryStaysAsItWas)
{
    TFilterHist hist(Source());
    hist.Load();
    for (int i = 1; i <= 3; ++i) {
        auto f = PocetFilter(i);
        hist.Add(*f);
    }
    // The oldest of three, Pocet>= 1, the same expression that is added again below while
    // condition rows cannot be written.
    const qint64 first = hist.FilterNoAt(2);
    dmG->Table("taFiltr").BeforePost = [](db::TDataSet&) { throw db::EDatabaseError("Disk je plný"); };
    auto again = PocetFilter(1);
    hist.Add(*again);  // no box: a history is no error for the user
    dmG->Table("taFiltr").BeforePost = nullptr;
    // The list in memory still moves the repeated expression to the top in place of its older
    // entry, so there are 3 and not 4. The source lent to the filter is taken back although
    // storing failed.
    EXPECT_EQ(hist.Count(), 3);
    EXPECT_EQ(hist.Strings(0), "Pocet>= 1");
    EXPECT_FALSE(again->IsHistory());
    // The entry it was to replace is still stored with its condition.
    EXPECT_EQ(Count("taFiltry", QStringLiteral("FilterNo=%1").arg(first)), 1);
    EXPECT_EQ(Count("taFiltr", QStringLiteral("FilterNo=%1").arg(first)), 1);
    EXPECT_EQ(dmG->Table("taFiltry").State(), db::TDataSetState::dsBrowse);
}

TEST_F(SavedFilters, EntriesAddedWithinOneClockTickKeepTheirOrder)
{
    // Holds the clock at one moment until the test ends, so plain clock readings could not tell
    // the four entries apart.
    lib::TClockOverride still(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    TFilterHist hist(Source());
    // With room for 3, adding 1 to 4 drops the first. Read back, index 0 is 4 - 0 = 4 and index 2
    // is 4 - 2 = 2.
    hist.SetCntMax(3);
    hist.Load();
    for (int i = 1; i <= 4; ++i) {
        auto f = PocetFilter(i);
        hist.Add(*f);
    }
    TFilterHist stored(Source());
    stored.Load();
    ASSERT_EQ(stored.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto f = stored.GetFilter(i);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->GetExpression(), QStringLiteral("Pocet>= %1").arg(4 - i));
    }
}

TEST_F(SavedFilters, CaptureGivesATypedTextAsItIsAndAnAppliedConditionListBack)
{
    shell::TFormPohled view(window);
    // Typed by other code: the text, no conditions, default options.
    zboziT->SetFilter("Pocet>1");
    zboziT->SetFilterOptions(false, true);
    TFilter& f = view.DataPohled(0).Filter;
    f.CaptureFromDataSet();
    EXPECT_EQ(f.GetText(), "Pocet>1");
    EXPECT_EQ(f.Count(), 0);
    EXPECT_FALSE(f.CaseSensitive());
    EXPECT_FALSE(f.FullCompare());

    // Applied from conditions (and kept in the history): conditions and options back.
    TFilter applied(nullptr);
    applied.SetHistorySource(true, Source());
    applied.AddNode("Nazev", 0, "ABC", lib::fcOr);
    applied.AddNode("Druh zbozi", 0, "B", lib::fcEnd);
    applied.SetOptions(true, true);
    TFilterHist hist(Source());
    hist.Load();
    // The history must know the conditions before the capture below; that is what separates this
    // case from the typed text above, which comes back as text.
    hist.Add(applied);
    applied.ApplyTo(&dsZbozi);
    EXPECT_EQ(zboziT->RecordCount(), 2);

    // A new view, so nothing captured earlier can stand in for what the dataset and the history
    // give back.
    shell::TFormPohled again(window);
    TFilter& g = again.DataPohled(0).Filter;
    g.CaptureFromDataSet();
    EXPECT_FALSE(g.HasText());
    ASSERT_EQ(g.Count(), 2);
    EXPECT_EQ(g.Item(1).FieldName, "Druh zbozi");
    EXPECT_TRUE(g.CaseSensitive());
    EXPECT_TRUE(g.FullCompare());
    EXPECT_EQ(g.FilterNo, -1);  // a copy draws no key
}
