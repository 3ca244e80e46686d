// The capability tests of fields over every kind of field the data controls meet.
#include "lib/sys/FSysUtils.h"
#include "lib/support/DataControlsFixture.h"

#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::sys;

namespace {

class FieldTests : public lib::test::DataControlsFixture {};

TEST_F(FieldTests, EachTestOverEveryFieldKind)
{
    lib::TFTable& items = Items();
    items.FieldByName("Misto").ReadOnly = true;

    struct Case {
        const char* field;
        bool sort, quoted, duplicate;
    };
    // sort stands for CanSortField, CanFilterField and CanSearchField alike.
    const Case cases[] = {
        {"Cislo", true, false, true},         // integer
        {"Nazev", true, true, true},          // text
        {"Misto", true, true, false},         // read-only text: sorted, never written
        {"Castka", true, false, true},        // number
        {"Datum", true, true, true},          // date
        {"Plati", true, false, true},         // Boolean
        {"Pozn", false, true, true},          // memo: no order, no filter, no search
        {"Dvojnasobek", false, false, false}, // calculated
        {"KodNazev", false, true, false},     // lookup (a text)
    };
    for (const Case& c : cases) {
        db::TField* f = &items.FieldByName(c.field);
        EXPECT_EQ(CanSortField(f), c.sort) << c.field;
        EXPECT_EQ(CanFilterField(f), c.sort) << c.field;
        EXPECT_EQ(CanSearchField(f), c.sort) << c.field;
        EXPECT_EQ(IsQuotedField(f), c.quoted) << c.field;
        EXPECT_EQ(CanDuplicateField(f), c.duplicate) << c.field;
        EXPECT_TRUE(CanSetTabelator(f)) << c.field;
    }

    EXPECT_FALSE(CanSortField(nullptr));
    EXPECT_FALSE(CanFilterField(nullptr));
    EXPECT_FALSE(CanSearchField(nullptr));
    EXPECT_FALSE(IsQuotedField(nullptr));
    EXPECT_FALSE(CanDuplicateField(nullptr));
    EXPECT_FALSE(CanSetTabelator(nullptr));
}

TEST_F(FieldTests, DuplicationAsksTheTableAndNeedsAModifiableDataSet)
{
    lib::TFTable& items = Items();
    QStringList asked;
    items.OnAskCanDuplicate = [&](lib::TFTable& sender, db::TField& field, bool& can) {
        EXPECT_EQ(&sender, &items);
        EXPECT_TRUE(can); // starts allowed
        asked << field.FieldName();
        if (field.FieldName() == "Castka")
            can = false;
    };
    EXPECT_TRUE(CanDuplicateField(&items.FieldByName("Nazev")));
    EXPECT_FALSE(CanDuplicateField(&items.FieldByName("Castka")));
    // A field that cannot be modified is refused before the table is asked.
    EXPECT_FALSE(CanDuplicateField(&items.FieldByName("Dvojnasobek")));
    EXPECT_EQ(asked, QStringList({"Nazev", "Castka"}));

    lib::TFTable& readOnly = NewItems();
    readOnly.SetReadOnly(true);
    readOnly.Open();
    EXPECT_FALSE(CanDuplicateField(&readOnly.FieldByName("Nazev")));
    EXPECT_TRUE(CanSortField(&readOnly.FieldByName("Nazev")));
}

} // namespace
