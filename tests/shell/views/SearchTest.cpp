// Search commands: Locate over the names table, the texts, the conversions to
// and from the condition list, and the history kept in the user ini.
#include "shell/NamesTable.h"
#include "support/TempDir.h"

#include "lib/filter/FFilter.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/Field.h"
#include "platform/ini/IniFile.h"
#include "shell/views/Hledani.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace orbela::test {
namespace {

using shell::THledani;
using shell::THledaniHist;

// Gives each test its own temporary directory with a session, a database and the open names table,
// so nothing a test writes reaches the next one. The tests read the outcome of a search from the
// table's current record, which the search reaches through ds.
class SearchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(tmp.path()).mkpath("data");
        session = std::make_unique<db::TSession>(tmp.file("main.sqlite"));
        database = std::make_unique<db::TDatabase>(*session, "Fixture", tmp.file("data"));
        CreateNamesTable(*session, *database);
        table = std::make_unique<db::TTable>(*session);
        table->Name = "taJmena";
        table->SetDatabase(database.get());
        table->SetTableName("Jmena.DB");
        table->Open();
        ds.SetDataSet(table.get());
    }
    void TearDown() override
    {
        // The data source lets go of the table before the table is destroyed. The rest goes in
        // reverse order of creation, because the table was built on the session and points to the
        // database by a raw pointer.
        ds.SetDataSet(nullptr);
        table.reset();
        database.reset();
        session.reset();
    }
    int Cislo() const { return table->FieldByName("Cislo").AsInteger(); }
    // A failed ASSERT here ends just this helper. The calling test is marked as failed but runs
    // on.
    void GoTo(int cislo) { ASSERT_TRUE(table->Locate("Cislo", cislo, {})); }

    TempDir tmp;
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> database;
    std::unique_ptr<db::TTable> table;
    db::TDataSource ds;
};

// --- Locate ------------------------------------------------------------------------------------

class SearchLocate : public SearchFixture {};

// The prefix "ab" with case ignored also fits records 50, 60 and 70, yet 40 is expected because it
// comes first in the table's order. With whole values only "AB" is left, so the same text leads to
// 70.
TEST_F(SearchLocate, FindsTheFirstMatchInTheCurrentOrderOrStays)
{
    // A zero in expected doubles as the "not found" mark, so no case can expect a record numbered
    // 0.
    struct Case {
        bool caseSensitive, fullCompare;
        std::vector<std::pair<const char*, const char*>> pairs;
        int expected; // 0: not found, the record stays
    };
    const Case cases[] = {
        // Default options: a prefix, case ignored, accents count.
        {false, false, {{"Nazev", "ab"}}, 40},           // "ABC"
        {false, false, {{"Nazev", "čap"}}, 30},          // "Čapek"
        {false, false, {{"Nazev", "ČAP"}}, 30},
        {false, false, {{"Nazev", "cap"}}, 20},          // "Capri", not "Čapek"
        {false, false, {{"Nazev", "x"}}, 0},
        // Case-sensitive prefix.
        {true, false, {{"Nazev", "ab"}}, 50},            // "abeceda"
        {true, false, {{"Nazev", "Ab"}}, 60},            // "Abeceda"
        {true, false, {{"Nazev", "čap"}}, 0},
        // Whole values only.
        {false, true, {{"Nazev", "ab"}}, 70},            // "AB"
        {false, true, {{"Nazev", "abc"}}, 40},
        {false, true, {{"Nazev", "abec"}}, 0},
        {true, true, {{"Nazev", "ab"}}, 0},
        {true, true, {{"Nazev", "AB"}}, 70},
        // Two pairs: both must match.
        {false, false, {{"Nazev", "strom"}, {"Pocet", "850"}}, 85},
        {false, false, {{"Nazev", "chata"}, {"Pocet", "850"}}, 0},
        // Errors count as not found.
        {false, false, {{"Neni", "ab"}}, 0},
        {false, false, {{"Pocet", "abc"}}, 0},
        {false, false, {{"Nazev", "ab"}, {"Pocet", "1,5x"}}, 0},
    };
    for (const Case& c : cases) {
        QString trace;
        for (const auto& [f, v] : c.pairs)
            trace += QString("%1=%2 ").arg(f, QString::fromUtf8(v));
        SCOPED_TRACE(QString("%1 cs=%2 fc=%3").arg(trace).arg(c.caseSensitive).arg(c.fullCompare).toStdString());
        // The case before may have moved the table. Starting from a known record lets the last
        // check tell "stayed" (100) from "found".
        GoTo(100);
        THledani h(&ds, "dsJmena");
        for (const auto& [f, v] : c.pairs)
            h.Add(f, QString::fromUtf8(v));
        h.SetOptions(c.caseSensitive, c.fullCompare);
        // The answer and the position are checked apart: a search that fails must answer false and
        // also leave record 100 current.
        EXPECT_EQ(h.Locate(), c.expected != 0);
        EXPECT_EQ(Cislo(), c.expected ? c.expected : 100);
    }
}

// Without pairs Locate answers false instead of accepting the first record. With the filter on,
// the prefix "ab", which finds 40 in the whole table, passes on to 50.
TEST_F(SearchLocate, SearchesWithinTheFilterAndWithoutPairsFindsNothing)
{
    table->SetFilter("Pocet>450");
    table->SetFiltered(true);
    table->First();
    THledani h(&ds);
    EXPECT_FALSE(h.Locate());
    h.SetSingle("Nazev", "ab");
    ASSERT_TRUE(h.Locate());
    EXPECT_EQ(Cislo(), 50); // "ABC" lies outside the filter
}

// --- texts and conversions ---------------------------------------------------------------------

class SearchCommand : public SearchFixture {};

// The display text is the expression, "; " and then the options in brackets: U for case-sensitive,
// W for whole values, nothing when both are off. A single condition stands bare, while two get
// brackets of their own and "and" between them. Quotes follow the field's type, so Nazev has them
// and Pocet has not.
TEST_F(SearchCommand, ExpressionAndDisplayTexts)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> pairs;
        bool caseSensitive, fullCompare;
        const char* display;
    };
    const Case cases[] = {
        {{{"Nazev", "ABC"}}, false, false, "Nazev='ABC'; "},
        {{{"Nazev", "ABC"}, {"Pocet", "5"}}, true, true, "(Nazev='ABC')and(Pocet=5); (U,W)"},
        {{{"Pocet", "5"}}, false, true, "Pocet=5; (W)"},
        {{{"Pozn", "x"}}, true, false, "Pozn='x'; (U)"},
        // A field the dataset lacks is written as it is; a blank asks for brackets.
        {{{"Moje pole", "x"}}, false, false, "[Moje pole]=x; "},
        {{}, false, false, "<prázdný příkaz hledání>"},
    };
    for (const Case& c : cases) {
        THledani h(&ds);
        for (const auto& [f, v] : c.pairs)
            h.Add(f, v);
        h.SetOptions(c.caseSensitive, c.fullCompare);
        EXPECT_EQ(h.DisplayText(), QString::fromUtf8(c.display));
    }
    // Without a dataset every value is quoted.
    THledani free(nullptr);
    free.Add("Pocet", "5");
    // With the dataset the same pair reads Pocet=5. Without one there is no field to tell the type
    // from.
    EXPECT_EQ(free.GetExpression(), "Pocet='5'");
}

// Runs all four option combinations through both conversions. The command keeps its options as
// negatives: cs=false and fc=false set both loCaseInsensitive and loPartialKey, while cs=true and
// fc=true clear both.
TEST_F(SearchCommand, OptionBitsTranslateToAndFromTheConditionList)
{
    // The condition list's "no partial compare" is the command's FullCompare;
    // the command's option bit 1 means the opposite ("partial key").
    for (bool cs : {false, true})
        for (bool fc : {false, true}) {
            SCOPED_TRACE(QString("cs=%1 fc=%2").arg(cs).arg(fc).toStdString());
            THledani h(&ds);
            h.Add("Nazev", "ab");
            h.Add("Pocet", "5");
            h.SetOptions(cs, fc);
            EXPECT_EQ(bool(h.Options & db::loPartialKey), !fc);
            EXPECT_EQ(bool(h.Options & db::loCaseInsensitive), !cs);
            const auto f = h.ToFFilter();
            ASSERT_TRUE(f);
            EXPECT_EQ(f->CaseSensitive(), cs);
            EXPECT_EQ(f->NoPartialCompare(), fc);
            ASSERT_EQ(f->Count(), 2);
            // An item's connector joins it to the one after it, so the last item carries fcEnd.
            EXPECT_EQ(f->Item(0).Connector, lib::fcAnd);
            EXPECT_EQ(f->Item(1).Connector, lib::fcEnd);
            EXPECT_TRUE(f->Item(0).Quoted);
            EXPECT_FALSE(f->Item(1).Quoted);
            EXPECT_EQ(f->GetConditionText(), "(Nazev='ab')and(Pocet=5)");

            THledani back(&ds);
            back.AssignFFilter(*f);
            EXPECT_TRUE(back.Equals(h));
            // Equality of the commands is not enough here: the raw bits must also come back
            // unchanged, since the partial key bit is inverted once on the way out and once on the
            // way back.
            EXPECT_EQ(back.Options, h.Options);
        }
    // The saved filter's bit means "no partial compare" itself: its whole
    // values stay whole on the way to the condition list, back, and to the dataset.
    for (bool cs : {false, true})
        for (bool fc : {false, true}) {
            SCOPED_TRACE(QString("filter cs=%1 fc=%2").arg(cs).arg(fc).toStdString());
            // The filter is created without a data source and gets one from SetHistorySource,
            // before the node is added and the list is made.
            shell::TFilter f(nullptr);
            f.SetHistorySource(true, {&ds, "dsJmena"});
            f.AddNode("Nazev", 0, "AB", lib::fcEnd);
            f.SetOptions(cs, fc);
            const auto list = f.ToFFilter();
            ASSERT_TRUE(list);
            EXPECT_EQ(list->CaseSensitive(), cs);
            EXPECT_EQ(list->NoPartialCompare(), fc);
            shell::TFilter back(nullptr);
            back.AssignFFilter(*list);
            EXPECT_EQ(back.CaseSensitive(), cs);
            EXPECT_EQ(back.FullCompare(), fc);
            // ApplyTo passes the options on to the table itself. Case sensitivity is inverted
            // there, but "no partial compare" is not.
            f.ApplyTo(&ds);
            EXPECT_EQ(table->FilterCaseInsensitive(), !cs);
            EXPECT_EQ(table->FilterNoPartialCompare(), fc);
        }
    // The loop left its last filter on the table that the fixture shares with the rest of this
    // test.
    table->SetFiltered(false);
    // Operators and connectors are dropped.
    lib::TFFilter list(*table);
    list.SetOptions(false, true, false);
    // Neither the Or nor the operators 3 and 1 have a counterpart in a search, so both conditions
    // come out as equalities joined by "and". The options do survive: partial compare is off in
    // the list, hence FullCompare is true.
    list.Add("Nazev", 3, "A", true, lib::fcOr);
    list.Add("Pocet", 1, "7", false, lib::fcEnd);
    THledani h(&ds);
    h.AssignFFilter(list);
    EXPECT_EQ(h.GetExpression(), "(Nazev='A')and(Pocet=7)");
    EXPECT_FALSE(h.CaseSensitive());
    EXPECT_TRUE(h.FullCompare());
    // Without a dataset no condition list can be made and the result is null, which is why the
    // checks above assert the pointer before they use it.
    EXPECT_EQ(THledani(nullptr).ToFFilter(), nullptr);
}

// A command is named after the clock at its creation, with no leading zero in day, month or hour.
// The name is its identity in the history but no part of its content: Assign leaves the target's
// own name alone, and Equals passes over it.
TEST_F(SearchCommand, SetSingleSetValueAssignAndEquals)
{
    lib::TClockOverride clock(QDateTime(QDate(2026, 12, 13), QTime(12, 30, 5)));
    THledani h(&ds);
    EXPECT_EQ(h.Name, "<13.12.2026 12:30:05>");
    EXPECT_FALSE(h.CaseSensitive());
    EXPECT_FALSE(h.FullCompare());
    h.SetOptions(true, true);
    h.Add("A", "1");
    // SetSingle replaces all the pairs and puts the options back to their defaults, so options
    // have to be set after it.
    h.SetSingle("Nazev", "x");
    EXPECT_EQ(h.Count(), 1);
    EXPECT_FALSE(h.CaseSensitive()); // reset
    h.SetValue("nazev", "y");        // exact case: no such pair
    EXPECT_EQ(h.Item(0).Value, "x");
    h.SetValue("Nazev", "y");
    EXPECT_EQ(h.Item(0).Value, "y");

    // The second override takes over from the first, so the copy is created under another name
    // than h.
    lib::TClockOverride later(QDateTime(QDate(2026, 1, 2), QTime(8, 0, 0)));
    THledani copy(&ds);
    copy.Assign(h);
    EXPECT_EQ(copy.Name, "<2.1.2026 8:00:00>");
    EXPECT_TRUE(copy.Equals(h));
    copy.SetOptions(true, false);
    EXPECT_FALSE(copy.Equals(h));
    // Brings the options level with those of h again, so the last comparison can fail only on the
    // value. Values are compared with case, "Y" against "y".
    copy.ResetOptions();
    copy.SetValue("Nazev", "Y");
    EXPECT_FALSE(copy.Equals(h));

    // An empty field name adds no pair, so this call clears the command.
    h.SetSingle("", "");
    EXPECT_TRUE(h.IsEmpty());
}

// --- history -----------------------------------------------------------------------------------

class SearchHistory : public SearchFixture {
protected:
    // Loads a new history from the ini on every call. What the tests see through it has therefore
    // been through the file and is not left over in memory.
    THledaniHist Hist()
    {
        THledaniHist hist({&ds, "dsJmena"});
        hist.IniFileName = tmp.file("user.ini");
        hist.Load();
        return hist;
    }
    // A search for Nazev = value made at 12:30:sec.
    void AddSearch(const QString& value, int sec, bool caseSensitive = false)
    {
        // The clock must be set before the command is created, because the command takes its name
        // from it then.
        lib::TClockOverride clock(QDateTime(QDate(2026, 12, 13), QTime(12, 30, sec)));
        THledani h(&ds, "dsJmena");
        h.SetSingle("Nazev", value);
        h.SetOptions(caseSensitive, false);
        THledaniHist hist = Hist();
        // Add writes the ini by itself. This object is dropped right after, and the next Hist()
        // finds the entry in the file.
        hist.Add(h);
    }
    // The values of the entries, newest first.
    QStringList Values()
    {
        THledaniHist hist = Hist();
        QStringList out;
        for (int i = 0; i < hist.Count(); ++i) {
            const auto h = hist.GetHledani(i);
            // An empty command has no Item(0), so its placeholder text stands for it.
            out << (h->IsEmpty() ? h->DisplayText() : h->Item(0).Value);
        }
        return out;
    }
    // The dot at the end of the filter keeps out the list's own section, "dsJmena.sHist", and
    // leaves those of the entries.
    QStringList EntrySections()
    {
        ini::TIniFile ini(tmp.file("user.ini"));
        return ini.ReadSections().filter("dsJmena.sHist.");
    }
    void WriteIni(const QString& text)
    {
        // Opening for writing alone truncates the file, so the text replaces all earlier history.
        QFile f(tmp.file("user.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
};

// With the default limit of three the fourth search pushes out "a", and the section named by
// 12:30:01 goes with it.
TEST_F(SearchHistory, KeepsTheLastThreeNewestFirstAndDropsTheOldestSection)
{
    AddSearch("a", 1);
    AddSearch("b", 2);
    AddSearch("c", 3, true);
    EXPECT_EQ(Values(), QStringList({"c", "b", "a"}));
    AddSearch("d", 4);
    EXPECT_EQ(Values(), QStringList({"d", "c", "b"}));
    EXPECT_EQ(EntrySections(), QStringList({"dsJmena.sHist.<13.12.2026 12:30:02>", "dsJmena.sHist.<13.12.2026 12:30:03>",
                                            "dsJmena.sHist.<13.12.2026 12:30:04>"}));
    ini::TIniFile ini(tmp.file("user.ini"));
    const QString list = "dsJmena.sHist";
    // The list section gives each position a name, and that name completes the title of the
    // entry's section. Position 1 holds 12:30:03, which leads to the search for "c" read next.
    EXPECT_EQ(ini.ReadSectionValues(list),
              QStringList({"Cnt=3", "0=<13.12.2026 12:30:04>", "1=<13.12.2026 12:30:03>", "2=<13.12.2026 12:30:02>",
                           "CntMax=3", "CS=0", "FC=0"}));
    EXPECT_EQ(ini.ReadSectionValues(list + ".<13.12.2026 12:30:03>"),
              QStringList({"Cnt=1", "0.Name=Nazev", "0.Val=c", "CS=1", "FC=0"}));
}

// The repeated "a" replaces its older equal, so there are still three sections and the one from
// 12:30:01 is gone. Options count in the comparison: the case-sensitive "a" is a new entry and
// pushes "b" out.
TEST_F(SearchHistory, AnEqualSearchMovesToTheTopUnderItsNewName)
{
    AddSearch("a", 1);
    AddSearch("b", 2);
    AddSearch("c", 3);
    AddSearch("a", 9);
    EXPECT_EQ(Values(), QStringList({"a", "c", "b"}));
    EXPECT_EQ(Hist().Strings(0), "<13.12.2026 12:30:09>");
    EXPECT_EQ(EntrySections().size(), 3);
    // Other options make another search.
    AddSearch("a", 10, true);
    EXPECT_EQ(Values(), QStringList({"a", "a", "c"}));
}

// Names resolve to one second, so a name already taken is moved on until it is free: "b" goes from
// :05 to :06, and "c" passes :05 and :06 to reach :07. The sections would otherwise overwrite each
// other.
TEST_F(SearchHistory, TwoSearchesWithinOneSecondKeepTwoSections)
{
    AddSearch("a", 5);
    AddSearch("b", 5);
    AddSearch("c", 5);
    EXPECT_EQ(Values(), QStringList({"c", "b", "a"}));
    const THledaniHist hist = Hist();
    EXPECT_EQ(hist.Lines(), QStringList({"<13.12.2026 12:30:07>", "<13.12.2026 12:30:06>", "<13.12.2026 12:30:05>"}));
    // Trimming one erases only its own pairs.
    AddSearch("d", 5);
    EXPECT_EQ(Values(), QStringList({"d", "c", "b"}));
    EXPECT_EQ(EntrySections().size(), 3);
}

// With a limit of five the sixth search drops "1". Zero, a negative number or text in CntMax falls
// back to three.
TEST_F(SearchHistory, AHandWrittenCntMaxIsTakenAboveZero)
{
    WriteIni("[dsJmena.sHist]\nCntMax=5\n");
    for (int i = 1; i <= 6; ++i)
        AddSearch(QString::number(i), i);
    EXPECT_EQ(Hist().CntMax(), 5);
    EXPECT_EQ(Values(), QStringList({"6", "5", "4", "3", "2"}));
    for (const char* bad : {"0", "-2", "x"}) {
        SCOPED_TRACE(bad);
        WriteIni(QString("[dsJmena.sHist]\nCntMax=%1\n").arg(bad));
        AddSearch("a", 1);
        EXPECT_EQ(Hist().CntMax(), 3);
    }
    // A smaller limit found at loading trims the list and the sections.
    WriteIni("");
    for (int i = 1; i <= 3; ++i)
        AddSearch(QString::number(i), i);
    {
        // The inner block destroys this ini object before Values() opens the file again.
        ini::TIniFile ini(tmp.file("user.ini"));
        ini.WriteInteger("dsJmena.sHist", "CntMax", 1);
    }
    // Values() only loads, so the trimming comes from Load itself, and the check after it shows
    // that the file was trimmed too.
    EXPECT_EQ(Values(), QStringList({"3"}));
    EXPECT_EQ(EntrySections(), QStringList({"dsJmena.sHist.<13.12.2026 12:30:03>"}));
}

TEST_F(SearchHistory, HandEditedEntriesAreReadDefensively)
{
    // Position 4 is empty, so the list ends after four entries even though Cnt says 5 and position
    // 5 has a name.
    WriteIni("[dsJmena.sHist]\nCnt=5\n0=<1.1.2026 1:00:00>\n1=<1.1.2026 2:00:00>\n2=<1.1.2026 3:00:00>\n"
             "3=<1.1.2026 4:00:00>\n4=\n5=<1.1.2026 6:00:00>\n"
             // no section for the first entry
             "[dsJmena.sHist.<1.1.2026 2:00:00>]\nCnt=2000000000\nCS=1\n"
             "[dsJmena.sHist.<1.1.2026 3:00:00>]\nCnt=x\n0.Name=Nazev\n0.Val=a\n"
             "[dsJmena.sHist.<1.1.2026 4:00:00>]\nCnt=3\n0.Name=Nazev\n0.Val=ab\n2.Name=Pocet\n2.Val=5\nFC=1\n");
    THledaniHist hist = Hist();
    ASSERT_EQ(hist.Count(), 4); // reading stops at the first empty name
    const auto missing = hist.GetHledani(0);
    // An entry without a section still gives an empty command. Null is kept for a position outside
    // the list, as with 4 below.
    EXPECT_EQ(missing->Count(), 0);
    EXPECT_EQ(missing->DisplayText(), "<prázdný příkaz hledání>");
    const auto huge = hist.GetHledani(1);
    // The huge count does no harm because reading stops at the missing 0.Name. The options are
    // read all the same.
    EXPECT_EQ(huge->Count(), 0);
    EXPECT_TRUE(huge->CaseSensitive());
    EXPECT_EQ(hist.GetHledani(2)->Count(), 0); // a count that is no number reads 0
    const auto gap = hist.GetHledani(3);
    // Cnt says 3 but 1.Name is missing, so the Pocet pair at position 2 is not reached. FC=1 still
    // counts and gives the W.
    ASSERT_EQ(gap->Count(), 1); // pairs end at the first missing name
    EXPECT_EQ(gap->DisplayText(), "Nazev='ab'; (W)");
    EXPECT_EQ(hist.GetHledani(4), nullptr);
    // A field the dataset lacks makes Locate answer false.
    WriteIni("[dsJmena.sHist]\nCnt=1\n0=<1.1.2026 1:00:00>\n"
             "[dsJmena.sHist.<1.1.2026 1:00:00>]\nCnt=1\n0.Name=Neni\n0.Val=a\n");
    GoTo(7);
    EXPECT_FALSE(Hist().GetHledani(0)->Locate());
    EXPECT_EQ(Cislo(), 7);
}

// NextName adds one second to the moment in the name and carries over midnight into the next day.
// A name that holds no moment, such as "<ruční>", starts from the clock instead, which is why both
// calls give the same result here.
TEST_F(SearchHistory, NamesThatNameNoMomentStillMoveOn)
{
    lib::TClockOverride clock(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
    EXPECT_EQ(THledani::NextName("<13.12.2026 23:59:59>"), "<14.12.2026 0:00:00>");
    EXPECT_EQ(THledani::NextName("<ruční>"), "<14.12.2026 0:00:00>");
    WriteIni("[dsJmena.sHist]\nCnt=1\n0=<13.12.2026 23:59:59>\n");
    THledani h(&ds, "dsJmena");
    h.SetSingle("Nazev", "q");
    THledaniHist hist = Hist();
    hist.Add(h);
    // Add changes the caller's command when its name is taken. The name counts as taken by its
    // place in the list alone, for the old entry has no section here.
    EXPECT_EQ(h.Name, "<14.12.2026 0:00:00>");
    EXPECT_EQ(hist.Lines(), QStringList({"<14.12.2026 0:00:00>", "<13.12.2026 23:59:59>"}));
}

} // namespace
} // namespace orbela::test
