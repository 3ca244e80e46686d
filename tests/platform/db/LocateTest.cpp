// Locate, Lookup, FindKey and FindNearest: first match in the current order and
// range, Czech prefixes ("Bac" finds "Bach", not "Bač"), case options, null keys.
#include "DbFixture.h"

using namespace orbela::db;
using namespace orbela::db::test;

class LocateTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateTable(*db, PeopleDef());
        t = &OpenTable("Osoby.DB");
        t->Open();
        // Cislo, Jmeno, Castka
        const std::tuple<int, const char*, double> rows[] = {
            {1, "Bač", 10}, {2, "Bach", 20}, {3, "bach", 30}, {4, "Bacílek", 40}, {5, "Adam", 50},
            {6, "Chalupa", 60}, {7, "Hrubý", 70}, {8, "Bach", 80}, {9, "", 90},
        };
        for (const auto& [c, j, a] : rows)
            AddPerson(*t, c, QString::fromUtf8(j), a);
    }
    QString Name() { return t->FieldByName("Jmeno").AsString(); }
    qint64 No() { return t->FieldByName("Cislo").AsInteger(); }
    TTable* t = nullptr;
};

TEST_F(LocateTest, FirstMatchInTheCurrentOrderForEachOption)
{
    struct Case {
        const char* index;
        const char* value;
        TLocateOptions options;
        int expected; // Cislo of the record found, 0: none
    };
    const Case cases[] = {
        {"", "Bach", 0, 2},
        {"", "bach", 0, 3},
        {"", "BACH", loCaseInsensitive, 2},
        {"", "Bac", loPartialKey, 2},                         // "Bach" begins with "Bac"; "Bač" does not
        {"", "bac", loPartialKey | loCaseInsensitive, 2},
        {"", "Bač", loPartialKey, 1},
        {"", "Ba", loPartialKey, 1},
        {"", "Bací", loPartialKey, 4},
        {"", "C", loPartialKey, 6},                            // "Chalupa" begins with "C" character-wise
        {"", "Bax", loPartialKey, 0},
        {"", "Bac", 0, 0},
        {"Podle jména", "Bac", loPartialKey, 4},               // Czech order: Bacílek < Bač < … < Bach
        {"Podle jména", "bac", loPartialKey | loCaseInsensitive, 4},
        {"Podle jména", "bach", loCaseInsensitive, 2},         // ties in a CI index go by bookmark
        {"Podle jména", "Bach", 0, 2},
        {"Podle jména", "bach", 0, 3},
        {"Podle jména", "h", loPartialKey | loCaseInsensitive, 7},
        {"Podle jména", "", 0, 9},                             // the empty text is a value too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " / " + c.value + " / " + std::to_string(c.options));
        t->SetIndexName(QString::fromUtf8(c.index));
        t->First();
        const qint64 before = t->CurrentRid();
        const bool found = t->Locate("Jmeno", QString::fromUtf8(c.value), c.options);
        EXPECT_EQ(found, c.expected != 0);
        if (c.expected)
            EXPECT_EQ(No(), c.expected);
        else
            EXPECT_EQ(t->CurrentRid(), before); // no move when nothing matches
    }
}

TEST_F(LocateTest, SeveralFieldsLookupAndNonTextKeys)
{
    EXPECT_TRUE(t->Locate("Jmeno;Castka", QVariantList{"Bach", 80.0}, 0));
    EXPECT_EQ(No(), 8);
    EXPECT_FALSE(t->Locate("Jmeno;Castka", QVariantList{"Bach", 30.0}, 0));
    EXPECT_TRUE(t->Locate("Castka", 30, 0));
    EXPECT_EQ(Name(), "bach");
    EXPECT_TRUE(t->Locate("Datum", QVariant(), 0)); // null key matches a null value
    EXPECT_EQ(No(), 1);
    EXPECT_THROW(t->Locate("Jmeno;Castka", "Bach", 0), EDatabaseError);
    EXPECT_THROW(t->Locate("Neni", "x", 0), EDatabaseError);

    t->First();
    const qint64 rid = t->CurrentRid();
    EXPECT_EQ(t->Lookup("Cislo", 6, "Jmeno").toString(), "Chalupa");
    const QVariantList both = t->Lookup("Cislo", 7, "Jmeno;Castka").toList();
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1].toDouble(), 70.0);
    EXPECT_TRUE(t->Lookup("Cislo", 99, "Jmeno").isNull());
    EXPECT_EQ(t->CurrentRid(), rid); // Lookup does not move
}

TEST_F(LocateTest, FindKeyAndFindNearestOnTheCurrentIndex)
{
    t->SetIndexName("Podle jména");
    EXPECT_TRUE(t->FindKey({"BACH"})); // the index is case-insensitive
    EXPECT_EQ(No(), 2);
    EXPECT_FALSE(t->FindKey({"Bac"}));
    struct Case { const char* value; int expected; };
    const Case nearest[] = {
        {"Bac", 4},   // Bacílek is the first at or after "Bac"
        {"Bacz", 1},  // then Bač
        {"Bad", 2},   // "Bach" sorts after "Bad" and "Bah": ch comes after h
        {"Bah", 2},
        {"Bai", 7},   // … and before "Bai": the next is Hrubý (and Hrubý < Chalupa)
        {"A", 5},
        {"Ž", 6},     // past the end: the last record
    };
    for (const auto& c : nearest) {
        t->FindNearest({QString::fromUtf8(c.value)});
        EXPECT_EQ(No(), c.expected) << c.value;
    }
    t->SetIndexName("");
    t->FindNearest({6});
    EXPECT_EQ(No(), 6);
    EXPECT_THROW(t->FindKey({1, 2}), EDatabaseError);
}

TEST_F(LocateTest, LocateCountsAndPositionsRespectOnFilterRecord)
{
    t->SetFiltered(true);
    t->SetOnFilterRecord([](TDataSet& d, bool& accept) { accept = d.FieldByName("Castka").AsFloat() > 25; });
    EXPECT_EQ(t->RecordCount(), 7);
    EXPECT_TRUE(t->Locate("Jmeno", "Bach", 0));
    EXPECT_EQ(No(), 8); // record 2 is filtered out
    EXPECT_FALSE(t->Locate("Jmeno", "Bač", 0));
    t->First();
    EXPECT_EQ(No(), 3);
    EXPECT_EQ(t->RecNo(), 1);
    t->Last();
    EXPECT_EQ(t->RecNo(), 7);
    // The grid's positions skip the rejected records too.
    QStringList byPosition;
    for (const TRow& row : t->FetchRows({t->RidAt(0), t->RidAt(1), t->RidAt(6)}))
        t->WithRow(row, [&] { byPosition << QString::number(No()); });
    EXPECT_EQ(byPosition.join(','), "3,4,9");
    EXPECT_EQ(t->RidAt(7), 0);
    t->SetFiltered(false);
    EXPECT_EQ(t->RecordCount(), 9);
}

TEST_F(LocateTest, FilterTextNarrowsNavigationCountsAndLocate)
{
    struct Case { const char* filter; bool ci; const char* expected; };
    const Case cases[] = {
        {"(Jmeno='Bach')and(Castka>25)", false, "8"},
        {"Jmeno='bac*'", true, "2,3,4,8"},        // a prefix, case-insensitive: never "Bač"
        {"Jmeno='Bac*'", false, "2,4,8"},
        {"not (Castka < 60)", false, "6,7,8,9"},
        {"Jmeno='x'' or 1=1 --'", false, ""},      // quotes stay inside the value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        t->SetFilterOptions(c.ci, false);
        t->SetFilter(QString::fromUtf8(c.filter));
        t->SetFiltered(true);
        QStringList got;
        for (t->First(); !t->Eof(); t->Next())
            got << QString::number(No());
        EXPECT_EQ(got.join(','), c.expected);
        EXPECT_EQ(t->RecordCount(), got.size());
        t->SetFiltered(false);
    }
    t->SetFilter("Castka >= 50");
    t->SetFiltered(true);
    EXPECT_FALSE(t->Locate("Jmeno", "Bač", 0)); // filtered out
    ASSERT_TRUE(t->Locate("Jmeno", "Bach", 0)); // not record 2: filtered out; 8 is the first left
    EXPECT_EQ(No(), 8);
    EXPECT_EQ(t->RecNo(), 4);
    // A bad filter is a clear database error and leaves the dataset browsing what
    // it had.
    try {
        t->SetFilter("(Castka >");
        ADD_FAILURE() << "a bad filter must raise";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Chybná podmínka filtru")));
    }
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
}

TEST_F(LocateTest, FindNearestOnADescendingIndexWithNullKeys)
{
    TTableDef d;
    d.TableName = "Sestupne.DB";
    d.FieldDefs.Add("Id", TFieldType::ftInteger);
    d.FieldDefs.Add("Klic", TFieldType::ftFloat);
    d.IndexDefs.Add("Dolu", "Klic", ixDescending);
    CreateTable(*db, d);
    TTable& s = OpenTable("Sestupne.DB");
    s.Open();
    const std::pair<int, QVariant> rows[] = {{1, 5.0}, {2, QVariant()}, {3, 3.0}, {4, 5.0}, {5, QVariant()}, {6, 1.0}};
    for (const auto& [id, key] : rows) {
        s.Append();
        s.FieldByName("Id").SetAsInteger(id);
        s.FieldByName("Klic").SetValue(key);
        s.Post();
    }
    s.SetIndexName("Dolu");
    QStringList order;
    for (s.First(); !s.Eof(); s.Next())
        order << s.FieldByName("Id").AsString();
    EXPECT_EQ(order.join(','), "1,4,3,6,2,5"); // descending, NULL lowest (last), then bookmark
    struct Case { QVariant value; int expected; };
    const Case cases[] = {{9.0, 1}, {5.0, 1}, {4.0, 3}, {1.0, 6}, {0.5, 2}, {QVariant(), 2}};
    for (const auto& c : cases) {
        s.FindNearest({c.value});
        EXPECT_EQ(s.FieldByName("Id").AsInteger(), c.expected) << c.value.toString().toStdString();
    }
    EXPECT_TRUE(s.FindKey({QVariant()}));
    EXPECT_EQ(s.FieldByName("Id").AsInteger(), 2);
    EXPECT_TRUE(s.Locate("Klic", QVariant(), 0));
    EXPECT_EQ(s.FieldByName("Id").AsInteger(), 2);
    s.Last();
    s.Prior();
    EXPECT_EQ(s.FieldByName("Id").AsInteger(), 2);
    s.Prior();
    EXPECT_EQ(s.FieldByName("Id").AsInteger(), 6);
}
