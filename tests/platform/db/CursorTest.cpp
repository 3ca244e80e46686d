// Bookmarks, several cursors on one table, other connections' changes, fields and
// their events, data sources and the counted DisableControls.
#include "DbFixture.h"

#include "platform/db/Query.h"

#include <sqlite3.h>

#include <functional>

using namespace orbela::db;
using namespace orbela::db::test;

// Checks what a table or query cursor reports after changes made through itself, a second cursor,
// a raw SQLite connection or a rollback. SetUp leaves t open on five posted records, so the tests
// start from known numbers. The usual path is to fill the cursor's cached count or rows, change
// the table by some other road, and read again with or without Refresh. Later tests follow field
// events, data link notifications and record locks through an edit.
class CursorTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateTable(*db, PeopleDef());
        t = &OpenTable("Osoby.DB");
        t->Open();
        // Keys and names run in opposite directions: Cislo 1 is "Osoba 5" with Castka 100, Cislo 5
        // is "Osoba 1" with 500. That tells the order by key from the order by name. The last post
        // leaves t on record 5.
        for (int i = 1; i <= 5; ++i)
            AddPerson(*t, i, QStringLiteral("Osoba %1").arg(6 - i), i * 100.0);
    }
    TTable* t = nullptr;
};

TEST_F(CursorTest, BookmarksCompareInTheCurrentOrderAndSurviveReopenVacuumAndCopy)
{
    ASSERT_TRUE(t->Locate("Cislo", 2));
    const TBookmark b2 = t->GetBookmark();
    ASSERT_TRUE(t->Locate("Cislo", 4));
    const TBookmark b4 = t->GetBookmark();
    // By key, record 2 comes before record 4, so the result is negative. Under the name index
    // below, the same records are "Osoba 4" and "Osoba 2", and the sign must turn round without
    // new bookmarks.
    EXPECT_LT(t->CompareBookmarks(b2, b4), 0);
    t->SetIndexName("Podle jména"); // names run the other way
    EXPECT_GT(t->CompareBookmarks(b2, b4), 0);
    EXPECT_EQ(t->CompareBookmarks(b2, b2), 0);
    EXPECT_LT(t->CompareBookmarks(TBookmark(), b2), 0);

    // Stored as text, used after reopening, VACUUM and a copy of the folder.
    const QString stored = QString::fromLatin1(b4);
    t->Close();
    tables.clear();
    // VACUUM rebuilds the file and may renumber the implicit rowids of a table without an INTEGER
    // PRIMARY KEY. A bookmark has to name its record by something that survives this.
    session->ExecSQL(QStringLiteral("VACUUM %1").arg(QuoteIdentifier(db->SchemaName())));
    TDatabase copy(*session, "Kopie", Folder("kopie"));
    // The copy is made before the loop deletes anything, so record 4 exists in both databases and
    // the passes do not depend on each other.
    CopyTable(*db, copy, "Osoby.DB");
    for (TDatabase* d : {db.get(), &copy}) {
        TTable& again = OpenTable("Osoby.DB", d);
        again.Open();
        EXPECT_TRUE(again.BookmarkValid(stored.toLatin1()));
        again.GotoBookmark(stored.toLatin1());
        EXPECT_EQ(again.FieldByName("Cislo").AsInteger(), 4);
        again.Delete();
        EXPECT_FALSE(again.BookmarkValid(stored.toLatin1()));
        try {
            again.GotoBookmark(stored.toLatin1());
            FAIL();
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.Errors(0).ErrorCode, kErrRecordNotFound);
            EXPECT_TRUE(e.Message().contains(QStringLiteral("nebyl nalezen")));
        }
        EXPECT_FALSE(again.BookmarkValid("nonsense"));
        again.Close(); // the copy's database goes with this test's frame
    }
}

TEST_F(CursorTest, TwoCursorsSeeEachOthersPostsAfterRefresh)
{
    TTable& other = OpenTable("Osoby.DB");
    other.Open();
    other.Last();
    AddPerson(*t, 6, "Nová");
    EXPECT_EQ(other.RecordCount(), 6); // counts follow this connection's writes at once
    other.Refresh();
    other.Last();
    EXPECT_EQ(other.FieldByName("Jmeno").AsString(), "Nová");
    ASSERT_TRUE(t->Locate("Cislo", 3));
    t->Edit();
    t->FieldByName("Castka").SetAsFloat(1.5);
    t->Post();
    ASSERT_TRUE(other.Locate("Cislo", 3));
    EXPECT_EQ(other.FieldByName("Castka").AsFloat(), 1.5);
    // Editing re-reads the record: a stale buffer never overwrites a newer post.
    ASSERT_TRUE(t->Locate("Cislo", 5));
    // Both cursors now stand on record 5, and other holds its old name "Osoba 1". t posts a new
    // name, and other.Edit() must start from that one.
    ASSERT_TRUE(other.Locate("Cislo", 5));
    t->Edit();
    t->FieldByName("Jmeno").SetAsString("první");
    t->Post();
    other.Edit();
    EXPECT_EQ(other.FieldByName("Jmeno").AsString(), "první");
    other.Cancel();
    // A record deleted under another cursor: editing it is a clear error.
    t->Delete();
    EXPECT_THROW(other.Edit(), EDBEngineError);
    // The failed Edit must leave other in browse state, not in a half-begun edit of a missing
    // record.
    EXPECT_EQ(other.State(), TDataSetState::dsBrowse);
}

TEST_F(CursorTest, AnotherConnectionsCommitInvalidatesCountsThroughDataVersion)
{
    EXPECT_EQ(t->RecordCount(), 5);
    EXPECT_EQ(t->RecNo(), 5);
    // A raw connection outside the session. Its commits bypass the session's own calls, so the
    // cursor has to learn of them from the database file.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db->FilePath().toUtf8().constData(), &other), SQLITE_OK);
    // Without WHERE: the update hook would not see this delete at all.
    ASSERT_EQ(sqlite3_exec(other, "DELETE FROM \"Osoby.DB\"", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The count follows the other commit without Refresh; the rows are checked after one. An empty
    // table then stands at both ends at once.
    EXPECT_EQ(t->RecordCount(), 0);
    t->Refresh();
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_TRUE(t->Bof() && t->Eof());
}

TEST_F(CursorTest, RollbackInvalidatesWhatTheCursorCached)
{
    db->StartTransaction();
    AddPerson(*t, 10, "dočasná");
    // Reads 6 inside the transaction on purpose, so that a count taken from uncommitted rows is
    // there to be dropped at the rollback.
    EXPECT_EQ(t->RecordCount(), 6);
    db->Rollback();
    EXPECT_EQ(t->RecordCount(), 5);
    t->Refresh();
    t->Last();
    EXPECT_EQ(t->FieldByName("Cislo").AsInteger(), 5);
}

// A range shown before (a filter, a master's link) keeps its count while its
// rows stay as they were: showing it again counts nothing; any change of the
// file, by any road, or a count read within a write that was rolled back,
// is counted afresh.
TEST_F(CursorTest, ARangeShownAgainKeepsItsCountUntilItsRowsChange)
{
    int counts = 0;
    // SQLite calls back as a statement starts and passes its SQL text as the last argument. The
    // lambda captures nothing, as a C function pointer requires, so the counter travels through
    // the context pointer.
    sqlite3_trace_v2(
        session->Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* sql) {
            if (QString::fromUtf8(static_cast<const char*>(sql)).contains(QLatin1String("count(")))
                ++*static_cast<int*>(context);
            return 0;
        },
        &counts);
    auto countOf = [&](const char* filter) {
        t->SetFilter(QString::fromLatin1(filter));
        t->SetFiltered(true);
        return t->RecordCount();
    };
    // Of the amounts 100 to 500, three lie above 250 and two below. Counting both ranges here
    // fills the memory from which the same two calls must be answered after the reset.
    EXPECT_EQ(countOf("Castka > 250"), 3);
    EXPECT_EQ(countOf("Castka < 250"), 2);
    counts = 0;
    EXPECT_EQ(countOf("Castka > 250"), 3);
    EXPECT_EQ(countOf("Castka < 250"), 2);
    EXPECT_EQ(counts, 0) << "both ranges unchanged";

    struct TCase {
        const char* what;
        std::function<void()> change;
        qint64 above, below;
    };
    // The cases build on each other, so their order matters: the first empties the table (0, 0),
    // the second adds amounts 10 and 1000 (1, 1), the third sets both to 1000 (2, 0), and the
    // fourth leaves them as they were (2, 0).
    const TCase cases[] = {
        {"another connection's commit",
         [&] {
             sqlite3* other = nullptr;
             ASSERT_EQ(sqlite3_open(db->FilePath().toUtf8().constData(), &other), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(other, "DELETE FROM \"Osoby.DB\"", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(other);
         },
         0, 0},
        {"another table object's rows",
         [&] {
             TTable& second = OpenTable("Osoby.DB");
             second.Open();
             AddPerson(second, 20, "Nová", 10);
             AddPerson(second, 21, "Velká", 1000);
         },
         1, 1},
        {"a statement of this connection",
         [&] { session->ExecSQL(QStringLiteral("UPDATE %1 SET Castka = 1000").arg(t->QualifiedName())); }, 2, 0},
        {"a row counted within a write rolled back",
         [&] {
             db->StartTransaction();
             AddPerson(*t, 22, "Dočasná", 10);
             // Counts the uncommitted row, giving 1. If that count outlived the rollback, the
             // check below would read 1 where 0 is right.
             EXPECT_EQ(countOf("Castka < 250"), 1);
             db->Rollback();
         },
         2, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(countOf("Castka > 250"), c.above);
        EXPECT_EQ(countOf("Castka < 250"), c.below);
    }
    // The trace holds a pointer to the local counts, so it is taken off before the test returns.
    sqlite3_trace_v2(session->Handle(), 0, nullptr, nullptr);
}

TEST_F(CursorTest, FieldsValuesTextsAndEvents)
{
    TField& jm = t->FieldByName("Jmeno");
    TField& castka = t->FieldByName("Castka");
    EXPECT_EQ(jm.FieldNo(), 2);
    EXPECT_EQ(jm.Size(), 20);
    EXPECT_EQ(t->FindField("neni"), nullptr);
    EXPECT_THROW(t->FieldByName("neni"), EDatabaseError);
    EXPECT_THROW(jm.SetAsString("x"), EDatabaseError); // not in edit state

    t->First();
    t->Edit();
    jm.Clear();
    EXPECT_TRUE(jm.IsNull()); // an empty text reads as null
    jm.SetAsString("");
    EXPECT_TRUE(jm.IsNull());
    EXPECT_THROW(jm.SetAsString(QString(21, 'x')), EDatabaseError);

    // A refused value keeps the old one; OnChange sees accepted ones only.
    int changes = 0;
    // The handler reads the new value through the field itself, so the value is already in place
    // when it runs and has to be put back if the handler throws.
    castka.OnValidate = [](TField& f) {
        if (f.AsFloat() < 0)
            throw EDatabaseError("Částka nesmí být záporná.");
    };
    castka.OnChange = [&](TField&) { ++changes; };
    castka.SetAsFloat(12.5);
    EXPECT_THROW(castka.SetAsFloat(-1), EDatabaseError);
    EXPECT_EQ(castka.AsFloat(), 12.5);
    EXPECT_EQ(changes, 1);

    castka.DisplayFormat = "#,##0.00";
    castka.SetAsFloat(1234567.5);
    EXPECT_EQ(castka.DisplayText(), QString::fromUtf8("1\u00a0234\u00a0567,50"));
    // Replaces the text for display and hands back what it was given otherwise. AsInteger rounds
    // 1234567.5 to 1234568.
    castka.OnGetText = [](TField& f, QString& text, bool display) {
        text = display ? QStringLiteral("[%1]").arg(f.AsInteger()) : text;
    };
    EXPECT_EQ(castka.DisplayText(), "[1234568]");
    // SetText goes through OnSetText, which does its own conversion: "4" becomes 4 * 2 = 8. The
    // SetAsFloat inside it does not come back to OnSetText.
    castka.OnSetText = [](TField& f, const QString& text) { f.SetAsFloat(text.toDouble() * 2); };
    castka.SetText("4");
    EXPECT_EQ(castka.AsFloat(), 8.0);
    TField& datum = t->FieldByName("Datum");
    datum.SetAsString("3.2.2025");
    EXPECT_EQ(datum.AsDate(), QDate(2025, 2, 3));
    EXPECT_EQ(datum.DisplayText(), "3.2.2025");
    EXPECT_THROW(datum.SetAsString("31.2.2025"), EDatabaseError);
    EXPECT_THROW(t->FieldByName("Cislo").SetAsString("12x"), EDatabaseError);
    t->Cancel();
}

TEST_F(CursorTest, CalculatedAndLookupFields)
{
    CreateTable(*db, PeopleDef("Kody.DB"));
    TTable& codes = OpenTable("Kody.DB");
    codes.Open();
    AddPerson(codes, 300, "tři sta");

    // Calculated and lookup fields have to be added while the table is closed; the end of the test
    // shows the refusal on an open one.
    t->Close();
    t->AddCalcField("Dvojnasobek", TFieldType::ftFloat);
    t->AddLookupField("Slovy", TFieldType::ftString, 20, "Castka", &codes, "Cislo", "Jmeno");
    int calcRuns = 0;
    t->OnCalcFields = [&](TDataSet& d) {
        ++calcRuns;
        d.FieldByName("Dvojnasobek").SetAsFloat(d.FieldByName("Castka").AsFloat() * 2);
    };
    t->Open();
    // Open stands on the first record: Castka 100 doubles to 200, and there is no code 100, so the
    // lookup is null. Two steps on, Castka is 300 and the lookup finds its text.
    EXPECT_EQ(t->FieldByName("Dvojnasobek").AsFloat(), 200.0);
    EXPECT_TRUE(t->FieldByName("Slovy").IsNull());
    t->Next();
    t->Next();
    EXPECT_EQ(t->FieldByName("Slovy").AsString(), QString::fromUtf8("tři sta"));
    t->Edit();
    t->FieldByName("Castka").SetAsFloat(21);
    EXPECT_EQ(t->FieldByName("Dvojnasobek").AsFloat(), 42.0); // recomputed while editing
    EXPECT_TRUE(t->FieldByName("Slovy").IsNull());
    t->Cancel();
    EXPECT_EQ(t->FieldByName("Dvojnasobek").AsFloat(), 600.0);
    EXPECT_GT(calcRuns, 3);
    EXPECT_THROW(t->FieldByName("Dvojnasobek").SetAsFloat(1), EDatabaseError); // browse state
    EXPECT_THROW(t->AddCalcField("Pozde", TFieldType::ftFloat), EDatabaseError);
}

namespace {
class TCountingLink : public TDataLink {
public:
    int changed = 0, scrolled = 0, records = 0, editing = 0, active = 0;
protected:
    void ActiveChanged() override { ++active; }
    void DataSetChanged() override { ++changed; }
    void DataSetScrolled(int) override { ++scrolled; }
    void RecordChanged(TField*) override { ++records; }
    void EditingChanged() override { ++editing; }
};
} // namespace

TEST_F(CursorTest, DataSourceNotificationsAndCountedDisableControls)
{
    TDataSource src(t);
    TCountingLink link;
    link.SetDataSource(&src);
    int dataChanges = 0, stateChanges = 0;
    TField* lastField = nullptr;
    src.OnDataChange = [&](TDataSource&, TField* f) { ++dataChanges; lastField = f; };
    src.OnStateChange = [&](TDataSource&) { ++stateChanges; };
    t->First();
    t->Next();
    EXPECT_EQ(link.scrolled, 1);
    t->Edit();
    EXPECT_EQ(link.editing, 1);
    EXPECT_EQ(src.State(), TDataSetState::dsEdit);
    t->FieldByName("Jmeno").SetAsString("x");
    EXPECT_EQ(lastField, &t->FieldByName("Jmeno"));
    t->Cancel();
    EXPECT_EQ(link.editing, 2);
    EXPECT_EQ(stateChanges, 2);

    // The two counters are added because a move may reach the link as a scroll or as a change; the
    // checks below hold for either.
    const int before = link.scrolled + link.changed;
    t->DisableControls();
    t->DisableControls();
    t->First();
    t->Next();
    t->Next();
    EXPECT_EQ(link.scrolled + link.changed, before);
    t->EnableControls();
    // DisableControls was called twice, so the first EnableControls leaves the count at 1 and the
    // link still hears nothing.
    EXPECT_EQ(link.scrolled + link.changed, before);
    t->EnableControls();
    EXPECT_EQ(link.changed + link.scrolled, before + 1); // one change after the last enable
    t->EnableControls(); // more enables than disables are ignored
    EXPECT_EQ(t->DisableCount(), 0);

    t->Close();
    EXPECT_EQ(link.active, 2); // attach, close
    EXPECT_GT(dataChanges, 0);
}

TEST_F(CursorTest, QueryReadsAParameterisedResultAndCannotWrite)
{
    TQuery q(*session);
    q.SetSQL(QStringLiteral("SELECT Cislo, Jmeno, Castka FROM %1.\"Osoby.DB\" WHERE Castka >= :min ORDER BY Jmeno")
                 .arg(QuoteIdentifier(db->SchemaName())));
    q.ParamsByName["min"] = 300.0;
    q.Open();
    // Castka >= 300 leaves Cislo 3, 4 and 5, named "Osoba 3", "Osoba 2" and "Osoba 1". Ordered by
    // name, the first is "Osoba 1", and the search for "osoba 2" finds Cislo 4.
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldByName("Jmeno").AsString(), "Osoba 1");
    EXPECT_EQ(q.FieldByName("Castka").DataType(), TFieldType::ftFloat);
    q.Last();
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_TRUE(q.Locate("Jmeno", "osoba 2", loCaseInsensitive));
    EXPECT_EQ(q.FieldByName("Cislo").AsInteger(), 4);
    EXPECT_THROW(q.Edit(), EDatabaseError);
    // A parameter is a value, never SQL.
    q.Close();
    q.ParamsByName["min"] = "0; DROP TABLE x";
    q.Open();
    // SQLite orders a text after any number, so no amount is >= this text and the result is empty.
    EXPECT_EQ(q.RecordCount(), 0);
    q.Close();
    q.SetSQL(QStringLiteral("DELETE FROM %1.\"Osoby.DB\"").arg(QuoteIdentifier(db->SchemaName())));
    q.ParamsByName.clear();
    EXPECT_THROW(q.Open(), EDatabaseError);
    EXPECT_EQ(t->RecordCount(), 5);
}

namespace {
// Stands in for the lock layer: refuses a chosen record a number of times.
class TFakeLocks : public IRecordLockProvider {
public:
    qint64 busyRid = 0;
    int refusals = 0;
    std::vector<std::string> log;
    bool refuseOpen = false;
    // Refuses with a plain std::runtime_error, which the table has to turn into an EDBEngineError
    // with kErrLocked and the same message. A refused open leaves no entry in the log.
    void TableOpened(TTable& t) override
    {
        if (refuseOpen)
            throw std::runtime_error("Tabulku používá jiný uživatel výhradně.");
        log.push_back(std::string(t.Exclusive ? "open exclusive " : "open ") + t.TableName().toStdString());
    }
    void TableClosed(TTable& t) override { log.push_back("close " + t.TableName().toStdString()); }
    // Returns false and fills error to refuse a lock. A refusal uses up one of refusals, so a
    // caller that keeps trying gets the lock in the end.
    bool LockRecord(TTable&, qint64 rid, QString& error) override
    {
        if (rid == busyRid && refusals > 0) {
            --refusals;
            error = QStringLiteral("Záznam upravuje jiný uživatel.");
            log.push_back("refused");
            return false;
        }
        log.push_back("lock " + std::to_string(rid));
        return true;
    }
    void UnlockRecord(TTable&, qint64 rid) override { log.push_back("unlock " + std::to_string(rid)); }
};
} // namespace

TEST_F(CursorTest, EditLocksThroughTheProviderAndFailuresGoThroughOnEditError)
{
    TFakeLocks locks;
    session->SetLockProvider(&locks);
    // Open and close take and give back the table lock; a refusal is a locked error.
    t->Close();
    t->Exclusive = true;
    t->Open();
    t->Close();
    t->Exclusive = false;
    locks.refuseOpen = true;
    try {
        t->Open();
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_TRUE(e.HasCode(kErrLocked));
        EXPECT_EQ(e.Message(), QString::fromUtf8("Tabulku používá jiný uživatel výhradně."));
    }
    EXPECT_FALSE(t->Active());
    locks.refuseOpen = false;
    t->Open();
    EXPECT_EQ(locks.log, (std::vector<std::string>{"open exclusive Osoby.DB", "close Osoby.DB", "open Osoby.DB"}));
    locks.log.clear();
    t->First();
    const qint64 rid = t->CurrentRid();
    t->Edit();
    t->FieldByName("Jmeno").SetAsString("x");
    t->Post();
    t->Edit();
    t->Cancel();
    EXPECT_EQ(locks.log, (std::vector<std::string>{"lock " + std::to_string(rid), "unlock " + std::to_string(rid),
                                                    "lock " + std::to_string(rid), "unlock " + std::to_string(rid)}));

    struct Case { TDataAction action; int refusals; TDataSetState state; bool throwsEngine; bool throwsAbort; };
    const Case cases[] = {
        {TDataAction::daFail, 1, TDataSetState::dsBrowse, true, false},
        {TDataAction::daAbort, 1, TDataSetState::dsBrowse, false, true},
        {TDataAction::daRetry, 2, TDataSetState::dsEdit, false, false}, // refused twice, then locked
    };
    for (const auto& c : cases) {
        locks.busyRid = rid;
        locks.refusals = c.refusals;
        int errors = 0;
        t->OnEditError = [&](TDataSet&, EDatabaseError& e, TDataAction& a) {
            ++errors;
            EXPECT_EQ(e.Message(), QStringLiteral("Záznam upravuje jiný uživatel."));
            EXPECT_TRUE(static_cast<EDBEngineError&>(e).HasCode(kErrLocked));
            a = c.action;
        };
        if (c.throwsEngine)
            EXPECT_THROW(t->Edit(), EDBEngineError);
        else if (c.throwsAbort)
            EXPECT_THROW(t->Edit(), EAbort);
        else
            t->Edit();
        EXPECT_EQ(t->State(), c.state);
        // The handler runs once for a refusal: with daRetry and two refusals it is called twice,
        // and the third attempt gets the lock.
        EXPECT_EQ(errors, c.refusals);
        if (t->State() == TDataSetState::dsEdit)
            t->Cancel();
    }
    t->Close(); // the table gives its lock back to the provider that granted it
    // The session was given the address of the local locks, so it is cleared before locks goes
    // away.
    session->SetLockProvider(nullptr);
}

TEST_F(CursorTest, GridReadsRowsByPositionWithCalculatedFieldsWithoutMovingTheRecord)
{
    t->Close();
    t->AddCalcField("Popisek", TFieldType::ftString, 40);
    t->OnCalcFields = [](TDataSet& d) {
        d.FieldByName("Popisek").SetAsString(d.FieldByName("Jmeno").AsString() + " / " + d.FieldByName("Cislo").AsString());
    };
    t->SetIndexName("Podle jména");
    t->Open();
    t->Last();
    t->Edit();
    t->FieldByName("Jmeno").SetAsString("rozepsáno");
    std::vector<qint64> rids;
    // Positions count from 0 in the current index order, so these are "Osoba 1", "Osoba 2" and
    // "Osoba 3".
    for (int pos = 0; pos < 3; ++pos)
        rids.push_back(t->RidAt(pos));
    QStringList texts;
    // WithRow shows the fetched row through the table's own fields while the callback runs, the
    // calculated field included. Setting a field in there is refused even though the table itself
    // is in edit.
    for (const TRow& row : t->FetchRows(rids))
        t->WithRow(row, [&] {
            texts << t->FieldByName("Popisek").DisplayText();
            EXPECT_THROW(t->FieldByName("Jmeno").SetAsString("x"), EDatabaseError);
        });
    EXPECT_EQ(texts.join(", "), "Osoba 1 / 5, Osoba 2 / 4, Osoba 3 / 3");
    // The record being edited is untouched.
    EXPECT_EQ(t->State(), TDataSetState::dsEdit);
    EXPECT_EQ(t->FieldByName("Jmeno").AsString(), QString::fromUtf8("rozepsáno"));
    EXPECT_EQ(t->FieldByName("Popisek").AsString(), QString::fromUtf8("rozepsáno / 1"));
    t->Cancel();
}

TEST_F(CursorTest, OwnEditsKeepTheCacheOnlyWhenNothingElseChangedIt)
{
    TTable& other = OpenTable("Osoby.DB");
    other.Open();
    t->First();
    EXPECT_EQ(t->RecordCount(), 5);
    // An edit that changes the order key drops the caches.
    t->Edit();
    // Moves the record from first place to last: the order becomes 2, 3, 4, 5, 50, and rows kept
    // from before would be wrong.
    t->FieldByName("Cislo").SetAsInteger(50);
    t->Post();
    // The caches fill again; another cursor adds a row; then an edit that writes
    // nothing must not vouch for caches the other write made stale.
    ASSERT_TRUE(t->Locate("Cislo", 2));
    EXPECT_EQ(t->RecordCount(), 5);
    // Stepping away and back reads the rows around record 2, so there is a window that the other
    // cursor's row can make stale.
    t->Next();
    t->Prior();
    AddPerson(other, 60, "cizí");
    t->Edit();
    t->Post();
    // The count and the rows after this record must include the other cursor's row.
    EXPECT_EQ(t->RecordCount(), 6);
    t->Last();
    EXPECT_EQ(t->FieldByName("Cislo").AsInteger(), 60);
    // An edit of a non-key field keeps the window and patches the row in it.
    t->First();
    t->Edit();
    t->FieldByName("Castka").SetAsFloat(7.5);
    t->Post();
    // Leaves the record and returns, so that the value comes from the kept window and not from the
    // edit's own buffer.
    t->Next();
    t->Prior();
    EXPECT_EQ(t->FieldByName("Castka").AsFloat(), 7.5);
    EXPECT_EQ(t->RecordCount(), 6);
}
