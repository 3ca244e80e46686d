// Master-detail links: the detail follows the master's record through the leading
// fields of its current index, relinks when the index or link changes while open,
// fills link fields before OnNewRecord, and waits while the master's controls are
// disabled.
#include "DbFixture.h"

#include <functional>
#include <sqlite3.h>

using namespace orbela::db;
using namespace orbela::db::test;

class MasterDetail : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        TTableDef h;
        h.TableName = "Doklady.DB";
        h.FieldDefs.Add("Rada", TFieldType::ftString, 5);
        h.FieldDefs.Add("Cislo", TFieldType::ftInteger);
        h.IndexDefs.Add("", "Rada;Cislo", ixPrimary);
        CreateTable(*db, h);
        TTableDef r;
        r.TableName = "Radky.DB";
        r.FieldDefs.Add("Rada", TFieldType::ftString, 5);
        r.FieldDefs.Add("Doklad", TFieldType::ftInteger);
        r.FieldDefs.Add("Radek", TFieldType::ftInteger);
        r.FieldDefs.Add("Text", TFieldType::ftString, 20);
        r.IndexDefs.Add("", "Rada;Doklad;Radek", ixPrimary);
        r.IndexDefs.Add("Podle řady CI", "Rada;Text", ixCaseInsensitive);
        r.IndexDefs.Add("Podle textu", "Text", 0);
        CreateTable(*db, r);
        master = &OpenTable("Doklady.DB");
        detail = &OpenTable("Radky.DB");
        master->Open();
        detail->Open();
        for (auto [rada, cislo] : {std::pair{"PD", 1}, {"PD", 2}, {"VD", 1}, {"pd", 1}}) {
            master->Append();
            master->FieldByName("Rada").SetAsString(rada);
            master->FieldByName("Cislo").SetAsInteger(cislo);
            master->Post();
        }
        struct R { const char* rada; int doklad; int radek; const char* text; };
        for (const R& x : {R{"PD", 1, 1, "a"}, R{"PD", 1, 2, "b"}, R{"PD", 2, 1, "c"}, R{"VD", 1, 1, "d"},
                           R{"pd", 1, 1, "e"}, R{"VD", 1, 2, "F"}}) {
            detail->Append();
            detail->FieldByName("Rada").SetAsString(x.rada);
            detail->FieldByName("Doklad").SetAsInteger(x.doklad);
            detail->FieldByName("Radek").SetAsInteger(x.radek);
            detail->FieldByName("Text").SetAsString(x.text);
            detail->Post();
        }
        source.SetDataSet(master);
    }
    QString DetailTexts()
    {
        QStringList r;
        for (detail->First(); !detail->Eof(); detail->Next())
            r << detail->FieldByName("Text").AsString();
        return r.join(',');
    }
    bool GotoMaster(const char* rada, int cislo)
    {
        return master->FindKey({rada, cislo});
    }
    TTable* master = nullptr;
    TTable* detail = nullptr;
    TDataSource source;
};

TEST_F(MasterDetail, DetailFollowsTheMasterAndRelinks)
{
    detail->SetMasterFields("Rada;Cislo");
    detail->SetMasterSource(&source);
    struct Case { const char* rada; int cislo; const char* texts; qint64 count; };
    const Case cases[] = {{"PD", 1, "a,b", 2}, {"PD", 2, "c", 1}, {"VD", 1, "d,F", 2}, {"pd", 1, "e", 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(GotoMaster(c.rada, c.cislo));
        EXPECT_EQ(detail->RecordCount(), c.count) << c.rada << c.cislo;
        EXPECT_EQ(detail->FieldByName("Text").AsString(), QString(c.texts).left(1));
        EXPECT_EQ(DetailTexts(), c.texts);
    }

    // Fewer link fields: only the series.
    ASSERT_TRUE(GotoMaster("PD", 1));
    detail->SetMasterFields("Rada");
    EXPECT_EQ(DetailTexts(), "a,b,c");

    // Switching to a case-insensitive index compares the link under its collation:
    // "PD" now also takes the "pd" rows.
    detail->SetIndexName("Podle řady CI");
    EXPECT_EQ(DetailTexts(), "a,b,c,e");

    // An index whose leading field is not the link's: relinks on Text.
    detail->SetIndexName("Podle textu");
    EXPECT_EQ(detail->RecordCount(), 0);
    detail->SetMasterFields("");
    EXPECT_EQ(detail->RecordCount(), 6);

    // Leaving the master source: everything.
    detail->SetIndexName("");
    detail->SetMasterFields("Rada;Cislo");
    EXPECT_EQ(detail->RecordCount(), 2);
    detail->SetMasterSource(nullptr);
    EXPECT_EQ(detail->RecordCount(), 6);
}

TEST_F(MasterDetail, NewDetailRecordGetsLinkFieldsBeforeOnNewRecord)
{
    detail->SetMasterFields("Rada;Cislo");
    detail->SetMasterSource(&source);
    ASSERT_TRUE(GotoMaster("VD", 1));
    QString seenRada;
    qint64 seenDoklad = 0;
    detail->OnNewRecord = [&](TDataSet& d) {
        seenRada = d.FieldByName("Rada").AsString();
        seenDoklad = d.FieldByName("Doklad").AsInteger();
        d.FieldByName("Radek").SetAsInteger(3);
    };
    detail->Append();
    EXPECT_EQ(seenRada, "VD");
    EXPECT_EQ(seenDoklad, 1);
    EXPECT_FALSE(detail->Modified());
    detail->FieldByName("Text").SetAsString("g");
    detail->Post();
    EXPECT_EQ(DetailTexts(), "d,F,g");
    // The posted record stays current even though a master move would move it.
    detail->Last();
    EXPECT_EQ(detail->FieldByName("Text").AsString(), "g");
}

TEST_F(MasterDetail, DisabledMasterControlsHoldTheDetailsUntilEnabled)
{
    detail->SetMasterFields("Rada;Cislo");
    detail->SetMasterSource(&source);
    ASSERT_TRUE(GotoMaster("PD", 1));
    master->DisableControls();
    master->DisableControls();
    EXPECT_EQ(master->DisableCount(), 2);
    master->Next(); // PD 2
    EXPECT_EQ(detail->FieldByName("Text").AsString(), "a");
    master->EnableControls();
    EXPECT_EQ(detail->FieldByName("Text").AsString(), "a");
    EXPECT_TRUE(master->ControlsDisabled());
    master->EnableControls();
    EXPECT_FALSE(master->ControlsDisabled());
    EXPECT_EQ(detail->FieldByName("Text").AsString(), "c");
    EXPECT_EQ(detail->RecordCount(), 1);
}

TEST_F(MasterDetail, MasterCountMovesEachTimeWithoutStaleCache)
{
    detail->SetMasterFields("Rada");
    detail->SetMasterSource(&source);
    master->First();
    std::vector<qint64> counts;
    for (; !master->Eof(); master->Next())
        counts.push_back(detail->RecordCount());
    EXPECT_EQ(counts, (std::vector<qint64>{1, 3, 3, 2})); // "pd" sorts before "PD"
}

TEST_F(MasterDetail, SearchesStayWithinTheMasterRange)
{
    detail->SetMasterFields("Rada;Cislo");
    detail->SetMasterSource(&source);
    ASSERT_TRUE(GotoMaster("PD", 1));
    // The linked leading fields are the master's, whatever the caller passes.
    detail->FindNearest({"VD", 1, 2});
    EXPECT_EQ(detail->FieldByName("Text").AsString(), "b");
    detail->FindNearest({"PD", 1, 9}); // past the range: its last record
    EXPECT_EQ(detail->FieldByName("Text").AsString(), "b");
    EXPECT_FALSE(detail->Locate("Text", "c", 0)); // "c" belongs to PD 2
    EXPECT_FALSE(detail->FindKey({"PD", 2}));
    EXPECT_TRUE(detail->Locate("Text", "A", loCaseInsensitive));
    EXPECT_EQ(detail->RecNo(), 1);
    EXPECT_TRUE(detail->Lookup("Text", "d", "Radek").isNull()); // VD's row is outside
}

// A detail record whose save saves its master first (a new master record
// numbered in that save, the detail taking its key): the master's insert and
// post move the link, which must neither post the detail again from inside
// its own save nor move it; once written it shows in the master's new range.
TEST_F(MasterDetail, ADetailsSaveThatSavesANewMasterIsNotRunAgain)
{
    detail->SetMasterFields("Rada;Cislo");
    detail->SetMasterSource(&source);
    ASSERT_TRUE(GotoMaster("VD", 1));
    int runs = 0;
    detail->BeforePost = [&](TDataSet& d) {
        if (++runs > 1)
            throw EDatabaseError("the save ran again inside itself");
        master->Insert();
        master->FieldByName("Rada").SetAsString("ND");
        master->FieldByName("Cislo").SetAsInteger(1);
        master->Post();
        d.FieldByName("Rada").SetAsString("ND");
        d.FieldByName("Doklad").SetAsInteger(1);
    };
    detail->Append();
    detail->FieldByName("Radek").SetAsInteger(1);
    detail->FieldByName("Text").SetAsString("g");
    detail->Post();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(detail->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(detail->FieldByName("Text").AsString(), "g");
    EXPECT_EQ(detail->RecordCount(), 1) << "the new master's range";
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + detail->QualifiedName() + " WHERE Rada = 'ND' AND Doklad = 1"), 1);
    // The link follows the master again from now on.
    ASSERT_TRUE(GotoMaster("VD", 1));
    EXPECT_EQ(DetailTexts(), "d,F");
}

// A detail record whose delete saves its master moved to another record: the
// record deleted is the one the delete began on, not the first of the range
// the master moved to, and the detail then shows that range.
TEST_F(MasterDetail, ADetailsDeleteThatMovesItsMasterDeletesItsOwnRecord)
{
    detail->SetMasterFields("Rada;Cislo");
    detail->SetMasterSource(&source);
    ASSERT_TRUE(GotoMaster("PD", 1));
    ASSERT_TRUE(detail->Locate("Text", "b", 0));
    detail->BeforeDelete = [&](TDataSet&) { ASSERT_TRUE(GotoMaster("PD", 2)); };
    detail->Delete();
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + detail->QualifiedName() + " WHERE Text = 'b'"), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + detail->QualifiedName() + " WHERE Text = 'c'"), 1);
    EXPECT_EQ(DetailTexts(), "c");
}

// A master's cancel gives up the detail record being typed under it: a new
// master with its first detail, and a master in edit whose link fields the
// user changed, leave nothing stored; the detail's own save never runs. A
// master moved (not cancelled) still saves the detail, as ever.
TEST_F(MasterDetail, AMastersCancelGivesUpTheDetailBeingTypedAndStoresNothing)
{
    detail->SetMasterFields("Rada;Cislo");
    detail->SetMasterSource(&source);
    int posts = 0;
    detail->BeforePost = [&](TDataSet&) { ++posts; };
    const qint64 before = Scalar("SELECT count(*) FROM " + detail->QualifiedName());
    const struct {
        const char* name;
        bool insert;
    } cases[] = {{"a new master", true}, {"a master in edit", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(GotoMaster("VD", 1));
        if (c.insert)
            master->Insert();
        else
            master->Edit();
        master->FieldByName("Rada").SetAsString("ND");
        master->FieldByName("Cislo").SetAsInteger(7);
        detail->Append();
        detail->FieldByName("Radek").SetAsInteger(1);
        detail->FieldByName("Text").SetAsString("g");
        master->Cancel();
        EXPECT_EQ(detail->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(posts, 0);
        EXPECT_EQ(Scalar("SELECT count(*) FROM " + detail->QualifiedName()), before);
        EXPECT_EQ(DetailTexts(), "d,F") << "the master's range again";
    }
    // A move of the master saves the detail being typed.
    ASSERT_TRUE(GotoMaster("VD", 1));
    detail->Append();
    detail->FieldByName("Radek").SetAsInteger(3);
    detail->FieldByName("Text").SetAsString("h");
    ASSERT_TRUE(GotoMaster("PD", 1));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + detail->QualifiedName()), before + 1);
}

// A master closed (the window's or the program's end, the firm's close) gives
// up the detail record being typed under it as its cancel does: nothing is
// stored, new or edited.
TEST_F(MasterDetail, AClosingMasterGivesUpTheDetailBeingTypedAndStoresNothing)
{
    detail->SetMasterFields("Rada;Cislo");
    detail->SetMasterSource(&source);
    int posts = 0;
    detail->BeforePost = [&](TDataSet&) { ++posts; };
    const QString count = "SELECT count(*) FROM " + detail->QualifiedName();
    const qint64 before = Scalar(count);
    for (const bool insert : {true, false}) {
        SCOPED_TRACE(insert ? "a new detail" : "a stored detail edited");
        if (!master->Active())
            master->Open();
        ASSERT_TRUE(GotoMaster("VD", 1));
        if (insert)
            detail->Append();
        else
            detail->Edit();
        detail->FieldByName("Radek").SetAsInteger(9);
        detail->FieldByName("Text").SetAsString("z");
        master->Close();
        EXPECT_NE(detail->State(), TDataSetState::dsEdit);
        EXPECT_NE(detail->State(), TDataSetState::dsInsert);
        EXPECT_EQ(posts, 0);
        EXPECT_EQ(Scalar(count), before);
        EXPECT_EQ(Scalar(count + " WHERE Text = 'z' OR Radek = 9"), 0);
    }
}

// A master's move reads its detail's first rows; a reader going through the
// detail from its first record then reads nothing again. A write of this
// connection or a commit of another one, made in between, is read afresh.
TEST_F(MasterDetail, TheDetailsFirstRowsAreReadOnceForAMastersMoveAndAgainAfterAWrite)
{
    detail->SetMasterFields("Rada;Cislo");
    detail->SetMasterSource(&source);
    int detailReads = 0;
    sqlite3_trace_v2(
        session->Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* sql) {
            const QString text = QString::fromUtf8(static_cast<const char*>(sql));
            if (text.startsWith(QLatin1String("SELECT")) && text.contains(QLatin1String("\"Radky")))
                ++*static_cast<int*>(context);
            return 0;
        },
        &detailReads);
    TSession otherSession(tmp.file("other.sqlite"));
    TDatabase otherDb(otherSession, "JinaLS", db->Folder());
    struct Case {
        const char* what;
        std::function<void()> write;
        const char* texts;
    };
    TTable& writer = OpenTable("Radky.DB");
    writer.Open();
    auto add = [&writer](int radek, const char* text) {
        writer.Append();
        writer.FieldByName("Rada").SetAsString("PD");
        writer.FieldByName("Doklad").SetAsInteger(1);
        writer.FieldByName("Radek").SetAsInteger(radek);
        writer.FieldByName("Text").SetAsString(text);
        writer.Post();
    };
    const Case cases[] = {
        {"nothing written", [] {}, "a,b"},
        {"this connection's post", [&] { add(3, "g"); }, "a,b,g"},
        {"another connection's commit",
         [&] {
             otherSession.ExecSQL(QStringLiteral("INSERT INTO \"%1\".\"Radky.DB\"(Rada, Doklad, Radek, Text)"
                                                 " VALUES ('PD', 1, 4, 'h')")
                                      .arg(otherDb.EnsureAttached()));
         },
         "a,b,h"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(GotoMaster("PD", 2));
        ASSERT_TRUE(GotoMaster("PD", 1));
        EXPECT_EQ(detail->FieldByName("Text").AsString(), "a") << c.what;
        detailReads = 0;
        EXPECT_EQ(DetailTexts(), "a,b") << c.what;
        EXPECT_EQ(detailReads, 0) << c.what;
        c.write();
        EXPECT_EQ(DetailTexts(), c.texts) << c.what;
        EXPECT_EQ(DetailTexts(), c.texts) << c.what;
        // (Back to the first two rows for the next case.)
        for (const char* text : {"g", "h"})
            if (writer.Locate("Text", text))
                writer.Delete();
    }
    sqlite3_trace_v2(session->Handle(), 0, nullptr, nullptr);
}
