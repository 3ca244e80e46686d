// The system data module on a real firm folder: key counters, stored check
// messages and notes; and the municipality check of the global module, whose
// messages it stores.
#include "data/global/GlobalFixture.h"

#include "data/system/TdmLsys.h"
#include "lib/table/FTable.h"

using namespace orbela;
using namespace orbela::test;

namespace {

// One above the smallest 32-bit signed number, -2147483648. A counter without earlier keys hands
// this out first, so the second key of a new table is -2147483646.
constexpr qint64 kFirst = -2147483647;

// Sets up an empty firm under the global fixture's data root and connects a system module to it.
// The tests reach the stored rows in two ways: through the module's own table objects, and through
// Scalar, which asks the database directly and so is not affected by a table's filter.
class TdmLsysTest : public GlobalFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first: the data root and the session used below come from it.
        GlobalFixture::SetUp();
        QString error;
        ASSERT_TRUE(schema::SetupEmptyFirm(dataRoot, "FIRMA", &error, &firmRoot)) << error.toStdString();
        sys = data::CreateDataModule<data::TdmLsys>(*session);
        // The same folder is passed twice, and the open tables used by the tests depend on this
        // call. A failed ASSERT leaves SetUp at once and prints the module's own error text.
        ASSERT_TRUE(sys->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
    }
    void DestroyModules() override
    {
        // The module was created on the base's session and after the base's modules, so it is
        // released before them.
        sys.reset();
        GlobalFixture::DestroyModules();
    }
    // Gives the first column of the first row. Without a row it answers -1, which no count(*) can
    // return, so a failed query is not mistaken for an empty table.
    qint64 Scalar(const QString& sql)
    {
        db::TStmt st(*session, sql);
        return st.Step() ? st.Int64(0) : -1;
    }
    // Sets the number that NextKey is to hand out next, not the last one used: after
    // SetCounter(name, 50) the next key can be 50. The counter's row must exist already, otherwise
    // the ASSERT ends the helper.
    void SetCounter(const QString& name, qint64 value)
    {
        auto& k = sys->taKlice();
        ASSERT_TRUE(k.Locate("Nazev", name));
        k.Edit();
        k.FieldByName("DalsiHodnota").SetAsInteger(value);
        k.Post();
    }
    void AddMemoRow(qint64 klic)
    {
        // Plain SQL with a given key goes round NextKey, so the counter knows nothing of the row.
        // That is how the tests get a counter that lags behind its table.
        session->ExecSQL(QStringLiteral("INSERT INTO %1(Stanice, Klic, Poznamka) VALUES('02', ?, 'x')")
                             .arg(sys->taMemo().QualifiedName()),
                         {klic});
        // The row was inserted past the open table object, which has to read again to show it.
        sys->taMemo().Refresh();
    }

    QString firmRoot;
    std::unique_ptr<data::TdmLsys> sys;
};

} // namespace

TEST_F(TdmLsysTest, ANewCounterStartsAtTheSmallestKeyAndCountsUp)
{
    EXPECT_EQ(sys->NextKey("LMemo.DB"), kFirst);
    EXPECT_EQ(sys->NextKey("LMemo.DB"), kFirst + 1);
    // Without a table there is no largest key to compare with: the answer is false.
    EXPECT_FALSE(sys->InitKeyCounter(nullptr));
}

TEST_F(TdmLsysTest, InitKeyCounterRaisesTheCounterAboveTheTablesLargestKeyOnly)
{
    AddMemoRow(41);
    struct Case { qint64 counter; qint64 after; };
    // The largest stored key is 41. Counter 10 would run into used keys and 41 is itself taken, so
    // both go up to 42; 50 is already free and must not be lowered. NextKey moves the counter on,
    // hence the new SetCounter in each round.
    for (const Case c : {Case{10, 42}, Case{41, 42}, Case{50, 50}}) {
        SetCounter("LMemo.DB", c.counter);
        EXPECT_TRUE(sys->InitKeyCounter(&sys->taMemo()));
        EXPECT_EQ(sys->NextKey("LMemo.DB"), c.after) << c.counter;
    }
}

TEST_F(TdmLsysTest, AMissingCounterIsCreatedAboveTheTablesKeysInsteadOfAnsweringZero)
{
    AddMemoRow(41);
    auto& k = sys->taKlice();
    ASSERT_TRUE(k.Locate("Nazev", "LMemo.DB"));
    // With the counter's row gone, NextKey has to make a new one from the table's largest key, 41,
    // and answers 42. The 43 after it shows that the new counter was kept, not worked out again
    // from the unchanged table.
    k.Delete();
    EXPECT_EQ(sys->NextKey("LMemo.DB"), 42);
    EXPECT_EQ(sys->NextKey("LMemo.DB"), 43);
    // A table no module registers: a new counter from the start.
    EXPECT_EQ(sys->NextKey("Neznama.DB"), kFirst);
}

TEST_F(TdmLsysTest, NotesAreAddedReadAndUpdated)
{
    // AddMemo reports the key it gave the note through its two reference arguments: the station
    // comes from this global and the number from the key counter.
    data::StationId = "07";
    QString station;
    qint64 number = 0;
    ASSERT_TRUE(sys->AddMemo(QStringLiteral("První poznámka"), station, number));
    EXPECT_EQ(station, "07");
    EXPECT_EQ(number, kFirst);
    QString text;
    EXPECT_TRUE(sys->ReadMemo(station, number, text));
    EXPECT_EQ(text, QStringLiteral("První poznámka"));
    EXPECT_TRUE(sys->UpdateMemo(station, number, "Jiná"));
    EXPECT_TRUE(sys->ReadMemo(station, QVariant(number), text));
    EXPECT_EQ(text, QStringLiteral("Jiná"));
    // A note is found only by station and number together. A null half, an empty station and
    // another station's number all answer false. The text still holds the last note when the loop
    // starts, so the first round also proves that a failed read clears it.
    for (const auto& [s, n] : {std::pair{QVariant(), QVariant(number)}, std::pair{QVariant(station), QVariant()},
                               std::pair{QVariant(""), QVariant(number)}, std::pair{QVariant("08"), QVariant(number)}}) {
        EXPECT_FALSE(sys->ReadMemo(s, n, text));
        EXPECT_TRUE(text.isEmpty());
    }
    // The number exists, but under station 07, so there is nothing to update and the answer is
    // false.
    EXPECT_FALSE(sys->UpdateMemo("08", number, "x"));
}

TEST_F(TdmLsysTest, MessageLinesAreStoredWithCodeTextFieldAndUniqueTimes)
{
    // A frozen clock: every message of the batch would get the same time.
    const QDateTime frozen(QDate(2024, 5, 2), QTime(10, 0));
    lib::SetClock([frozen] { return frozen; });
    auto& memo = sys->taMemo();
    AddMemoRow(1);
    // Puts the table on a record, so that the messages below have a current record to belong to.
    memo.First();
    db::TField* klic = &memo.FieldByName("Klic");

    data::TMsgList errors, warnings, tips;
    errors.Add("E001 Chybí datum", klic);
    errors.Add("E001 Chybí datum", klic);  // same code, same record, same tick
    warnings.Add("W01");                   // no code: stored whole
    // Two errors, one warning and no tips make 3: the repeated error is stored a second time, not
    // dropped.
    EXPECT_EQ(sys->StoreMsgs("TfmLPokladna", "Pokladna", &memo, nullptr, errors, warnings, tips), 3);
    // Lists that were stored come back empty, so storing them again would not double the messages.
    EXPECT_TRUE(errors.IsEmpty() && warnings.IsEmpty());

    auto& msg = sys->taMsg();
    msg.Refresh();
    EXPECT_EQ(msg.RecordCount(), 3);
    ASSERT_TRUE(msg.Locate("Kod", "E001"));
    EXPECT_EQ(msg.FieldByName("Text").AsString(), QStringLiteral("Chybí datum"));
    EXPECT_EQ(msg.FieldByName("FieldName").AsString(), "Klic");
    EXPECT_EQ(msg.FieldByName("TableName").AsString(), "LMemo.DB");
    EXPECT_EQ(msg.FieldByName("FormCaption").AsString(), "Pokladna");
    // Typ tells the lists apart: 0 for errors, 1 for warnings and 2 for tips.
    EXPECT_EQ(msg.FieldByName("Typ").AsInteger(), 0);
    EXPECT_TRUE(msg.FieldByName("Valid").AsBoolean());
    ASSERT_TRUE(msg.Locate("Text", "W01"));
    EXPECT_EQ(msg.FieldByName("Kod").AsString(), QString());
    EXPECT_EQ(msg.FieldByName("Typ").AsInteger(), 1);
    // Under the frozen clock three different times can only come from the module moving them apart
    // itself.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(DISTINCT Zmeneno) FROM %1").arg(msg.QualifiedName())), 3);

    // An empty list stores nothing.
    EXPECT_EQ(sys->AppendMsgs(2, "TfmLPokladna", "", &memo, tips), 0);
}

TEST(MessageLines, OnlyALetterThreeDigitsAndABlankMakeACode)
{
    struct Case { const char* line; const char* code; const char* text; };
    // The blank after the digits decides: "E001 Chybí datum" is split and loses the blank, while
    // "E001" and "E001x" stay whole as text with an empty code. The letter may lie outside ASCII
    // (Č123), but a digit in its place, or two digits instead of three, makes no code.
    for (const Case c : {Case{"E001 Chybí datum", "E001", "Chybí datum"}, Case{"S008 x", "S008", "x"},
                         Case{"Č123 y", "Č123", "y"}, Case{"E001", "", "E001"}, Case{"E001x", "", "E001x"},
                         Case{"E01 x", "", "E01 x"}, Case{"1001 x", "", "1001 x"},
                         Case{"Nezadaná hodnota údaje Datum.", "", "Nezadaná hodnota údaje Datum."},
                         Case{"Doklad je mimo období", "", "Doklad je mimo období"}, Case{"", "", ""}}) {
        QString code, text;
        data::SplitMsgLine(QString::fromUtf8(c.line), code, text);
        EXPECT_EQ(code, QString::fromUtf8(c.code)) << c.line;
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.line;
    }
}

TEST_F(TdmLsysTest, DeletingMessagesMatchesExactlyAndKeepsTheWindowsFilter)
{
    auto& memo = sys->taMemo();
    memo.ConfirmUsrPost = false;
    AddMemoRow(1);
    AddMemoRow(2);
    // Stores one tip for the given window class on the record with the given key. The record must
    // be current first, because the message is tied to the record on which the table stands.
    auto store = [&](const char* cls, qint64 klic, const char* line) {
        ASSERT_TRUE(memo.Locate("Klic", klic));
        data::TMsgList e, w, t;
        t.Add(QString::fromLatin1(line));
        sys->AppendAllMsgs(QString::fromLatin1(cls), "", &memo, e, w, t);
    };
    store("TfmA", 1, "G001 jedna");
    store("TfmA", 2, "G002 dva");
    store("TfmB", 1, "G003 tri");
    store("Tfm*", 1, "G004 hvezda");

    // The messages window's own filter stays in force.
    auto& msg = sys->taMsg();
    int calls = 0;
    // Accepts every record and only counts the calls, so the counter shows whether the message
    // table was read.
    msg.SetOnFilterRecord([&](db::TDataSet&, bool& accept) { ++calls; accept = true; });
    msg.SetFilter("Kod<>'X'");
    // Counts in SQL, past the window's filter and without raising calls.
    const auto count = [&] {
        return Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(msg.QualifiedName()));
    };

    // A wildcard in a value is literal.
    sys->DeleteAllMsgs("Tfm*", nullptr, nullptr, false);
    EXPECT_EQ(count(), 3);
    // Only the record whose edit began last.
    ASSERT_TRUE(memo.Locate("Klic", 2));
    // Beginning an edit is enough to mark record 2 as the one meant by "only current"; cancelling
    // does not take the mark back. TfmA has a message on records 1 and 2, and only G002 goes.
    memo.Edit();
    memo.Cancel();
    sys->DeleteAllMsgs("TfmA", &memo, nullptr, true);
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(msg.Locate("Kod", "G002"));
    // Only-current without a table: everything of the other parts.
    sys->DeleteMsgs(2, "TfmB", nullptr, nullptr, true);
    EXPECT_EQ(count(), 1);
    // A deletion that finds nothing reads nothing again.
    calls = 0;
    sys->DeleteMsgs(0, "", nullptr, nullptr, false);  // type 0: no error stored
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(calls, 0);
    // Nor writes anything (as every window's close asks for one): what the
    // program keeps of the firm's files stands.
    const quint64 generation = session->Generation();
    // Three ways to match nothing: no stored error, no message of TfmC, and record 2 of TfmA,
    // whose message has gone already. G001 belongs to record 1 and stays.
    sys->DeleteMsgs(0, "", nullptr, nullptr, false);
    sys->DeleteAllMsgs("TfmC", &memo, nullptr, false);
    sys->DeleteAllMsgs("TfmA", &memo, nullptr, true);
    EXPECT_EQ(session->Generation(), generation);
    EXPECT_EQ(count(), 1);

    EXPECT_EQ(msg.Filter(), "Kod<>'X'");
    EXPECT_TRUE(static_cast<bool>(msg.OnFilterRecord()));
    EXPECT_FALSE(msg.ControlsDisabled());
    calls = 0;
    // Reading again must call the handler: it has to be in force, not merely still assigned.
    msg.Refresh();
    msg.First();
    EXPECT_GT(calls, 0);
    // The handler refers to the local counter, while the table lives on until the fixture is torn
    // down. It must be taken off before the counter goes out of scope.
    msg.SetOnFilterRecord({});
}

TEST_F(TdmLsysTest, WithoutAFirmNothingIsStoredOrDeleted)
{
    sys->DisconnectData();
    data::TMsgList e;
    e.Add("E001 x");
    // Nothing could be stored, so the list keeps its message, unlike after a successful StoreMsgs.
    EXPECT_EQ(sys->AppendMsgs(0, "TfmA", "", nullptr, e), 0);
    EXPECT_EQ(e.Count(), 1);
    // Has no result to check; the test passes if the call returns without an exception.
    sys->DeleteAllMsgs("TfmA", nullptr, nullptr, false);
}

TEST_F(TdmLsysTest, AShortMunicipalityNameGivesATipAndPostsWithoutAQuestion)
{
    auto& obce = dmG->Table("taObce");
    obce.ConfirmUsrPost = false;
    obce.Append();
    obce.FieldByName("PSC").SetAsString("35201");
    obce.FieldByName("Obec").SetAsString(QStringLiteral("Aš"));
    obce.Post();
    // Back in browse state, so the tip did not hold up the Post.
    EXPECT_EQ(obce.State(), db::TDataSetState::dsBrowse);
    auto& msg = sys->taMsg();
    msg.Refresh();
    // Exactly one, so the check did not store its tip twice for one Post.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Kod = 'G004'").arg(msg.QualifiedName())), 1);
    ASSERT_TRUE(msg.Locate("Kod", "G004"));
    EXPECT_EQ(msg.FieldByName("FieldName").AsString(), "Obec");
    EXPECT_EQ(msg.FieldByName("Text").AsString(), QStringLiteral("Není to krátký název obce? Aš"));
    EXPECT_EQ(msg.FieldByName("FormClass").AsString(), "TfmGObce");
    EXPECT_EQ(msg.FieldByName("TableName").AsString(), "Gobce.DB");
    EXPECT_EQ(msg.FieldByName("Typ").AsInteger(), 2);

    // A long name has no tip; the record's old tip goes.
    obce.Edit();
    obce.FieldByName("Obec").SetAsString(QStringLiteral("Aše u Chebu"));
    obce.Post();
    msg.Refresh();
    EXPECT_FALSE(msg.Locate("Kod", "G004"));
}
