// The classic append of a dataset: the new record after the last one.
#include "DbFixture.h"

namespace orbela::db::test {
namespace {

class DataSetAppend : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateTable(*db, PeopleDef());
    }
};

TEST_F(DataSetAppend, TheNewRecordStandsAfterTheLastAndACancelGoesBackThere)
{
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    for (int i = 1; i <= 5; ++i)
        AddPerson(t, i, QStringLiteral("P%1").arg(i));
    t.First();
    t.Append();
    EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    EXPECT_TRUE(t.Eof());
    EXPECT_FALSE(t.Bof());
    t.Cancel();
    EXPECT_EQ(t.FieldByName("Cislo").AsInteger(), 5);

    // An insert stands before the record it was inserted at, never at the end.
    t.Last();
    ASSERT_TRUE(t.Eof());
    t.Insert();
    EXPECT_FALSE(t.Eof());
    t.Cancel();
    EXPECT_EQ(t.FieldByName("Cislo").AsInteger(), 5);

    t.First();
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(6);
    t.Post();
    EXPECT_EQ(t.FieldByName("Cislo").AsInteger(), 6);
    EXPECT_EQ(t.RecordCount(), 6);
}

TEST_F(DataSetAppend, OnAnEmptyTableACancelLeavesItEmpty)
{
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    t.Append();
    EXPECT_TRUE(t.Eof());
    t.Cancel();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.Bof());
    EXPECT_TRUE(t.Eof());
}

} // namespace
} // namespace orbela::db::test
