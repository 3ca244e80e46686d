/*
 * Checks that LocateNoMove answers whether a key exists in a table without the user noticing the
 * search. The fixture opens a table of five records, binds a data link to it as a window's control
 * would be bound, and stands on BETA. The tests then ask for keys and compare position, state,
 * unfinished input and what the link saw. The last test covers TDataSources, a list of data
 * sources with a name for each.
 */
#include "data/utils/DataSources.h"
#include "data/utils/LocateNoMove.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/DBError.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "support/QtPrinters.h"

using namespace orbela::data;
using namespace orbela::db;

namespace {

// What a control bound to the table would have seen.
class TSeenRecords final : public TDataLink {
public:
    QStringList seen;

protected:
    void DataSetChanged() override
    {
        // A closed or empty table has no record to read the field from.
        if (DataSet()->Active() && !DataSet()->IsEmpty())
            seen << DataSet()->FieldByName("Firma").AsString();
    }
};

// A code list shown by a window while the rules ask it for keys.
class LocateWithoutMoving : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(tmp.path()).mkpath("L");
        session = std::make_unique<TSession>(tmp.file("main.sqlite"));
        db = std::make_unique<TDatabase>(*session, "OrbelaLL", tmp.file("L"));
        TTableDef def;
        def.TableName = "LAdresy.DB";
        def.FieldDefs.Add("Firma", TFieldType::ftString, 20, true);
        def.FieldDefs.Add("Nazev", TFieldType::ftString, 30);
        // Firma is the primary key, so one key means at most one record.
        def.IndexDefs.Add("", "Firma", ixPrimary);
        CreateTable(*db, def);
        table = std::make_unique<TTable>(*session);
        table->SetDatabase(db.get());
        table->SetTableName("LAdresy.DB");
        table->Open();
        // The keys differ in case and accents on purpose: "Čedok" and "Chata" tell an accented
        // match from a plain one.
        for (const char* firma : {"ALFA", "BETA", "Čedok", "DELTA", "Chata"}) {
            table->Append();
            table->FieldByName("Firma").SetAsString(QString::fromUtf8(firma));
            table->FieldByName("Nazev").SetAsString(QStringLiteral("Název ") + QString::fromUtf8(firma));
            table->Post();
        }
        source.SetDataSet(table.get());
        // The link is attached after the table is filled, and what it saw while the table moved to
        // BETA is thrown away below. Each test thus begins with an empty list.
        link.SetDataSource(&source);
        ASSERT_TRUE(table->Locate("Firma", "BETA"));
        link.seen.clear();
    }
    void TearDown() override
    {
        // Taken apart from the outside in: the link leaves the source and the source the table
        // before the table is freed. Table, database and session follow in the reverse order of
        // their creation.
        link.SetDataSource(nullptr);
        source.SetDataSet(nullptr);
        table.reset();
        db.reset();
        session.reset();
    }
    void Filter(const QString& text)
    {
        // The table is reopened with the filter on, so callers must locate their record again.
        table->Close();
        table->SetFilter(text);
        table->SetFiltered(true);
        table->Open();
        // Fewer than the five stored records proves that the filter really hides something.
        ASSERT_LT(table->RecordCount(), 5);
    }
    QString Current() const { return table->FieldByName("Firma").AsString(); }

    orbela::test::TempDir tmp;
    std::unique_ptr<TSession> session;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TTable> table;
    TDataSource source;
    TSeenRecords link;
};

TEST_F(LocateWithoutMoving, AnswersWhetherTheKeyExistsAndStaysOnTheRecord)
{
    struct Case {
        const char* key;
        TLocateOptions options;
        bool found;
    };
    // Without options the match is exact, so "delta" finds nothing until case is ignored. A
    // partial key compares the beginning, and accents count: "Če" finds "Čedok", but "Ce" finds
    // neither that nor "Chata".
    const Case cases[] = {
        {"DELTA", 0, true},
        {"BETA", 0, true}, // the current record itself
        {"delta", 0, false},
        {"delta", loCaseInsensitive, true},
        {"Če", loPartialKey, true},
        {"Ce", loPartialKey, false},
        {"OMEGA", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        link.seen.clear();
        EXPECT_EQ(LocateNoMove(*table, "Firma", QString::fromUtf8(c.key), c.options), c.found);
        EXPECT_EQ(Current(), "BETA");
        EXPECT_EQ(table->State(), TDataSetState::dsBrowse);
        // The calls that disable and enable the controls must balance; a count left above 0 would
        // keep the window's controls from being updated.
        EXPECT_EQ(table->DisableCount(), 0);
        // No control ever showed another record.
        for (const QString& s : link.seen)
            EXPECT_EQ(s, "BETA");
    }
}

TEST_F(LocateWithoutMoving, ARecordOutsideTheFilterIsNotThere)
{
    Filter("Firma<>'ALFA'");
    ASSERT_TRUE(table->Locate("Firma", "BETA"));
    // ALFA is stored in the table, but a key that the filter hides counts as missing.
    EXPECT_FALSE(LocateNoMove(*table, "Firma", "ALFA"));
    EXPECT_TRUE(LocateNoMove(*table, "Firma", "DELTA"));
    EXPECT_EQ(Current(), "BETA");
}

TEST_F(LocateWithoutMoving, AFailingLocateGoesBackAndReportsItsError)
{
    // The exception passes through to the caller, yet position and controls must be put back
    // first, as the next two checks show.
    EXPECT_THROW(LocateNoMove(*table, "NoSuchField", "x"), EDatabaseError);
    EXPECT_EQ(Current(), "BETA");
    EXPECT_EQ(table->DisableCount(), 0);
    EXPECT_TRUE(LocateNoMove(*table, "Firma", "ALFA")); // still usable
}

TEST_F(LocateWithoutMoving, AnEmptyTableHasNoKey)
{
    table->Close();
    EmptyTable(*db, "LAdresy.DB");
    table->Open();
    // There is no current record to come back to here; the answer must be a plain false.
    EXPECT_FALSE(LocateNoMove(*table, "Firma", "ALFA"));
    EXPECT_TRUE(table->IsEmpty());
}

TEST_F(LocateWithoutMoving, TheUsersUnfinishedRecordIsNeitherPostedNorLost)
{
    Filter("Firma<>'DELTA'");
    ASSERT_TRUE(table->Locate("Firma", "BETA"));

    // Leaving a record in the middle of an edit would post it or lose the input. The search must
    // therefore find its answer while the table stays on this record in edit state.
    table->Edit();
    table->FieldByName("Nazev").SetAsString("rozepsáno");
    EXPECT_TRUE(LocateNoMove(*table, "Firma", "ALFA"));
    EXPECT_FALSE(LocateNoMove(*table, "Firma", "DELTA")); // the filter holds in the edit too
    EXPECT_TRUE(LocateNoMove(*table, "Firma", "alfa", loCaseInsensitive));
    EXPECT_EQ(table->State(), TDataSetState::dsEdit);
    EXPECT_EQ(table->FieldByName("Nazev").AsString(), "rozepsáno");
    // Lookup reads the stored record, not the edited one, and so shows that nothing was written.
    EXPECT_EQ(table->Lookup("Firma", "BETA", "Nazev").toString(), "Název BETA"); // not posted
    table->Cancel();
    EXPECT_EQ(table->FieldByName("Nazev").AsString(), "Název BETA");

    table->Append();
    table->FieldByName("Firma").SetAsString("NOVA");
    EXPECT_TRUE(LocateNoMove(*table, "Firma", "Chata"));
    // NOVA exists only in the unfinished record. The same question answers true once Post has
    // stored it.
    EXPECT_FALSE(LocateNoMove(*table, "Firma", "NOVA")); // not saved yet
    EXPECT_EQ(table->State(), TDataSetState::dsInsert);
    EXPECT_EQ(table->FieldByName("Firma").AsString(), "NOVA");
    table->Post();
    EXPECT_TRUE(LocateNoMove(*table, "Firma", "NOVA"));
}

TEST(DataSources, EntriesKeepTheirSourceAndName)
{
    TDataSource main, detail, other;
    TDataSources list;
    // AddDataSource answers the new entry's index, counted from 0. The name starts empty and is
    // set separately.
    EXPECT_EQ(list.AddDataSource(&main), 0);
    EXPECT_EQ(list.AddDataSource(&detail), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOfDataSource(&detail), 1);
    EXPECT_EQ(list.IndexOfDataSource(&other), -1);
    EXPECT_EQ(list.GetDataSource(0), &main);
    EXPECT_EQ(list.GetDataName(1), "");
    list.SetDataName(1, "(Firma='ALFA')");
    EXPECT_EQ(list.GetDataName(1), "(Firma='ALFA')");
    EXPECT_EQ(list.GetDataName(0), "");

    // With two entries the valid indexes are 0 and 1, so -1 and 2 are the nearest wrong ones on
    // either side. Reading and writing both throw for them.
    for (int bad : {-1, 2}) {
        EXPECT_THROW(list.GetDataSource(bad), orbela::lib::ERangeError) << bad;
        EXPECT_THROW(list.GetDataName(bad), orbela::lib::ERangeError) << bad;
        EXPECT_THROW(list.SetDataName(bad, "x"), orbela::lib::ERangeError) << bad;
    }
}

} // namespace
