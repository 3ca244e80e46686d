// Copying a field's value from the previous record (F4 of the data controls),
// headless over the items of the data controls' fixture.
#include "lib/support/DataControlsFixture.h"
#include "lib/tables/TableUtils.h"

#include <functional>

using namespace orbela;
using namespace orbela::lib;

namespace {

// Runs the copying function directly on the ten generated items, with no widget involved. The
// expected values come from the same generator, not from moving the table's cursor.
class DuplicateFromPrevious : public lib::test::DataControlsFixture {
protected:
    void SetUp() override
    {
        DataControlsFixture::SetUp();
        Generate(10);
        t = &Items();
    }
    // The generated name of item n; n is the record number, counted from 1, and 1 is the column
    // index of Nazev.
    QString Nazev(int n) { return ItemValues(n)[1].toString(); }
    TFTable* t = nullptr;
};

TEST_F(DuplicateFromPrevious, CopiesFromTheRecordBeforeAndRemakesTheRecordAsItWas)
{
    using S = db::TDataSetState;
    // Each row brings the table into one state through its start function and lists what must hold
    // afterwards. The expected values are computed when the array is built, before the first case
    // runs.
    const struct {
        const char* what;
        std::function<void()> start;
        bool copied;
        S state;
        bool eof;        // an append stands at the end
        int cislo;       // the record after (0: a new record)
        QString nazev;   // the field after
        QString misto;   // another field after (what was typed stays)
    } cases[] = {
        {"browse, first record", [&] { t->First(); }, false, S::dsBrowse, false, 1, Nazev(1), ItemValues(1)[2].toString()},
        {"browse, fifth record: taken in edit", [&] { t->Locate("Cislo", 5); }, true, S::dsEdit, false, 5, Nazev(4),
         ItemValues(5)[2].toString()},
        {"edit keeps what was typed",
         [&] {
             // Misto is changed before the copy. It must survive, although the function has to
             // look at record 4 to get the name.
             t->Locate("Cislo", 5);
             t->Edit();
             t->FieldByName("Misto").SetAsString("Napsáno");
         },
         true, S::dsEdit, false, 5, Nazev(4), "Napsáno"},
        {"edit of the first record: nothing to copy, the edit stays",
         [&] {
             t->First();
             t->Edit();
             t->FieldByName("Nazev").SetAsString("Moje");
         },
         false, S::dsEdit, false, 1, "Moje", ItemValues(1)[2].toString()},
        {"insert before the fifth record",
         [&] {
             // The new record stands between 4 and 5, so its previous record is 4, not the record
             // 5 the cursor came from.
             t->Locate("Cislo", 5);
             t->Insert();
             t->FieldByName("Misto").SetAsString("Nové");
         },
         true, S::dsInsert, false, 0, Nazev(4), "Nové"},
        {"insert before the first record",
         [&] {
             // Nothing stands before this position, so Nazev stays empty, while the typed Misto is
             // kept.
             t->First();
             t->Insert();
             t->FieldByName("Misto").SetAsString("Nové");
         },
         false, S::dsInsert, false, 0, "", "Nové"},
        {"append: from the last record",
         [&] {
             // The cursor comes from record 3, but an append stands behind the last record. The
             // name therefore comes from record 10 and not from 3 or 2.
             t->Locate("Cislo", 3);
             t->Append();
             t->FieldByName("Misto").SetAsString("Nové");
         },
         true, S::dsInsert, true, 0, Nazev(10), "Nové"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        // The last argument is the optional handler that may refuse the value; null means that
        // nobody is asked.
        const bool copied = lib::DuplicateFromPrevious(*t, &t->FieldByName("Nazev"), nullptr);
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(t->State(), c.state);
        // Eof is compared only for new records, where it tells a remade append from a remade
        // insert.
        if (c.state == S::dsInsert) {
            EXPECT_EQ(t->Eof(), c.eof);
        }
        // The number 0 in the table stands for a new record, which has no record id yet.
        if (c.cislo)
            EXPECT_EQ(t->FieldByName("Cislo").AsInteger(), c.cislo);
        else
            EXPECT_EQ(t->CurrentRid(), 0) << "a new record";
        EXPECT_EQ(t->FieldByName("Nazev").AsString(), c.nazev);
        EXPECT_EQ(t->FieldByName("Misto").AsString(), c.misto);
        // Tag and the disabled controls are changed only while the function works; both must be
        // back to normal whether or not it copied.
        EXPECT_EQ(t->Tag, 0);
        EXPECT_FALSE(t->ControlsDisabled());
        // Drops the edit or insert so the next case starts from browse with the generated values
        // unchanged.
        t->Cancel();
    }
}

TEST_F(DuplicateFromPrevious, AppendIntoAnEmptyTableCopiesNothing)
{
    TFTable& codes = Codes();
    // Deletes until the table reports itself empty, so the append below has no record to copy
    // from.
    while (!codes.IsEmpty())
        codes.Delete();
    codes.Append();
    EXPECT_FALSE(lib::DuplicateFromPrevious(codes, &codes.FieldByName("Nazev"), nullptr));
    EXPECT_EQ(codes.State(), db::TDataSetState::dsInsert);
    // Null and not just an empty text: the field was not written to at all.
    EXPECT_TRUE(codes.FieldByName("Nazev").IsNull());
    codes.Cancel();
}

TEST_F(DuplicateFromPrevious, TheQueryHandlerSeesTheValueAndMayRefuseIt)
{
    ASSERT_TRUE(t->Locate("Cislo", 5));
    t->Edit();
    t->FieldByName("Nazev").SetAsString("Moje");
    QVariant offered;
    // Receives the value before it is written and answers through its last parameter.
    auto refuse = [&](db::TField& f, const QVariant& v, bool& may) {
        EXPECT_EQ(f.FieldName(), QStringLiteral("Nazev"));
        offered = v;
        may = false;
    };
    // A refusal comes after the previous record was read, so the edit with "Moje" has to be intact
    // again, not just left alone.
    EXPECT_FALSE(lib::DuplicateFromPrevious(*t, &t->FieldByName("Nazev"), refuse));
    EXPECT_EQ(offered.toString(), Nazev(4));
    EXPECT_EQ(t->FieldByName("Nazev").AsString(), QStringLiteral("Moje")) << "the old value stays";
    EXPECT_EQ(t->State(), db::TDataSetState::dsEdit);
    t->Cancel();
}

TEST_F(DuplicateFromPrevious, FieldsThatMayNotBeCopiedAndFailuresLeaveTheTableSound)
{
    ASSERT_TRUE(t->Locate("Cislo", 5));
    // No field, a read-only field, a calculated field, a field the table's
    // handler refuses: nothing happens at all.
    EXPECT_FALSE(lib::DuplicateFromPrevious(*t, nullptr, nullptr));
    t->FieldByName("Misto").ReadOnly = true;
    EXPECT_FALSE(lib::DuplicateFromPrevious(*t, &t->FieldByName("Misto"), nullptr));
    // Undone before the next check, so that each refusal has one cause only.
    t->FieldByName("Misto").ReadOnly = false;
    EXPECT_FALSE(lib::DuplicateFromPrevious(*t, &t->FieldByName("Dvojnasobek"), nullptr));
    // Refuses Nazev and would allow the other fields, so the function must ask about the very
    // field it was given.
    t->OnAskCanDuplicate = [](TFTable&, db::TField& f, bool& can) { can = f.FieldName() != "Nazev"; };
    EXPECT_FALSE(lib::DuplicateFromPrevious(*t, &t->FieldByName("Nazev"), nullptr));
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    // Removed because the next step copies Nazev and needs it to be allowed.
    t->OnAskCanDuplicate = nullptr;

    // The append mode survives the cancel inside.
    t->SetAppendMode(true);
    // The append mode stands on a new record at the end, so the name comes from record 10. The
    // function cancels that record and makes it again without ending the mode; the plain Cancel
    // below does end it.
    EXPECT_TRUE(lib::DuplicateFromPrevious(*t, &t->FieldByName("Nazev"), nullptr));
    EXPECT_TRUE(t->AppendMode());
    EXPECT_EQ(t->FieldByName("Nazev").AsString(), Nazev(10));
    t->Cancel();
    EXPECT_FALSE(t->AppendMode());

    // A handler that fails while the record is made again: Tag and the
    // controls are put back, and the error goes on.
    ASSERT_TRUE(t->Locate("Cislo", 5));
    t->Insert();
    int inserts = 0;
    // Attached after Insert, so the first call it counts is the one for the record made again
    // inside the function. Only that call fails.
    t->OnNewRecord = [&](db::TDataSet&) {
        if (++inserts == 1)
            throw db::EDatabaseError("Nový záznam nelze založit.");
    };
    EXPECT_THROW(lib::DuplicateFromPrevious(*t, &t->FieldByName("Nazev"), nullptr), db::EDatabaseError);
    EXPECT_EQ(t->Tag, 0);
    EXPECT_FALSE(t->ControlsDisabled());
    // The original insert was already cancelled when the remake failed, so there is no new record
    // left to return to.
    EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    t->OnNewRecord = nullptr;
}

} // namespace
