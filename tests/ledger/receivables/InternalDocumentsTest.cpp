// Internal documents: a save writes their one row and nothing else of the
// books; the designation's split and question and the next-number offer are
// the documents' own, nothing is checked.
#include "ledger/receivables/ReceivablesFixture.h"

#include "ledger/rules/DuplicateNumber.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class InternalDocuments : public ReceivablesFixture {
protected:
    void Open()
    {
        ReceivablesFixture::Open();
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
              " VALUES ('i', 'Interní', 'ID', '0009', 'EUR', 0, 0, 0)");
    }
    lib::TFTable& Int() const { return dmL->taIntDokl(); }
    void FillInt(const QString& doklad, const QString& druh, double castka)
    {
        auto& t = Int();
        t.Insert();
        t.FieldByName("Doklad").SetAsString(doklad);
        t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
        t.FieldByName("Druh").SetAsString(druh);
        t.FieldByName("SmerPlatby").SetAsString("V");
        t.FieldByName("Castka").SetAsFloat(castka);
    }
    // Every other table of the books a document's save could touch.
    QString Books() { return Snapshot() + "\n--\n" + Rows(dmL->taDoklRady()) + "\n--\n" + Rows(sys->taMsg()); }
};

TEST_F(InternalDocuments, ASaveWritesItsOneRowAndNothingElse)
{
    Open();
    const QString before = Books();
    struct Case {
        const char* what;
        const char* doklad;
        const char* druh;
    };
    const Case cases[] = {
        {"a kind missing from the list is saved: nothing is checked", "i0001", "XX"},
        {"the series' next number used leaves it unchanged", "i0009", "NA"},
    };
    int rows = 0;
    for (const Case& c : cases) {
        FillInt(c.doklad, c.druh, 120);
        // No discrepancy dialog, no box: the scripted services would fail on one.
        Int().Post();
        EXPECT_EQ(Value("SELECT count(*) FROM %1.LIntdokl").toInt(), ++rows) << c.what;
        EXPECT_EQ(Books(), before) << c.what;
    }
    EXPECT_EQ(Pristi("i"), "0009");
    ASSERT_TRUE(Int().Locate("Doklad", "i0009"));
    EXPECT_EQ(Int().FieldByName("DoklRada").AsString() + "/" + Int().FieldByName("DoklCislo").AsString(), "i/0009");
    EXPECT_EQ(Int().FieldByName("Uctovano").AsString(), "N");
    EXPECT_EQ(Int().FieldByName("ZpusobUctovani").AsString(), "A");
    EXPECT_DOUBLE_EQ(Int().FieldByName("CaCastkaZn").AsFloat(), -120);
    EXPECT_EQ(Int().FieldByName("CaMena").AsString(), "EUR");
}

TEST_F(InternalDocuments, ADuplicateAnsweredYesTakesTheNextNumberAndWritesNothing)
{
    Open();
    FillInt("i0009", "NA", 10);
    Int().Post();
    const QString before = Books() + Rows(Int());
    FillInt("i0009", "NA", 20);
    boxes.Expect(ui::IDYES, ledger::DuplicateNumberText());
    EXPECT_THROW(Int().Post(), db::EAbort);
    EXPECT_EQ(Int().State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(Int().FieldByName("Doklad").AsString(), "i0010");
    EXPECT_EQ(Int().FieldByName("DoklCislo").AsString(), "0010");
    EXPECT_EQ(Books() + Rows(Int()), before);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].caption.endsWith("Interní doklady"));
    Int().Post();
    EXPECT_EQ(Value("SELECT group_concat(Doklad, ' ') FROM %1.LIntdokl").toString(), "i0009 i0010");
}

TEST_F(InternalDocuments, TheDesignationsAreSplitAndAChangedOneQuestioned)
{
    Open();
    FillInt("i0001", "NA", 10);
    // A series missing from the list is refused when typed, under the documents' caption.
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_THROW(Int().FieldByName("Doklad").SetAsString("x0001"), db::EAbort);
    EXPECT_EQ(Int().FieldByName("Doklad").AsString(), "i0001");
    EXPECT_EQ(Int().FieldByName("DoklRada").AsString(), "i");
    ASSERT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_TRUE(dialogs.Lists()[0].caption.contains("Interní doklady"));
    EXPECT_TRUE(dialogs.Lists()[0].errors.value(0).startsWith("Řada dokladu není v seznamu dokladových řad"));
    // The paid document is split, and nothing is copied from it.
    Int().FieldByName("DokladS").SetAsString("f0001");
    EXPECT_EQ(Int().FieldByName("DoklSRada").AsString() + "/" + Int().FieldByName("DoklSCislo").AsString(), "f/0001");
    EXPECT_EQ(Int().FieldByName("Druh").AsString(), "NA");
    EXPECT_TRUE(Int().FieldByName("Text").IsNull());
    Int().Post();
    // An edit's new designation is questioned: No puts the old one back, Yes keeps it.
    const QString question = "Změnil(a) jste označení dokladu, což není obvyklý úkon. Uložit změněné označení dokladu?";
    Int().Edit();
    boxes.Expect(ui::IDNO, question);
    Int().FieldByName("Doklad").SetAsString("i0005");
    EXPECT_EQ(Int().FieldByName("Doklad").AsString() + " " + Int().FieldByName("DoklCislo").AsString(), "i0001 0001");
    boxes.Expect(ui::IDYES, question);
    Int().FieldByName("Doklad").SetAsString("i0005");
    Int().Post();
    EXPECT_EQ(Value("SELECT Doklad || ' ' || DoklCislo FROM %1.LIntdokl").toString(), "i0005 0005");
    for (const auto& box : boxes.Shown())
        EXPECT_TRUE(box.caption.endsWith("Interní doklady"));
}

} // namespace
