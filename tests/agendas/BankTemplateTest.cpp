// A bank statement inserted from its template with its items: the header and
// every item saved through their rules in one transaction, so that the items
// are posted and pay what they name as typed items do, or nothing at all.

#include "ledger/bank/BankFixture.h"

#include "agendas/DocumentTemplate.h"

namespace orbela::test {
namespace {

class BankTemplate : public BankFixture {
protected:
    agendas::TItemsTemplate How(const QString& doklad)
    {
        agendas::TItemsTemplate how;
        how.ItemKept = {"DoklRada", "DoklCislo", "Klic", "Uctovano", "CastkaVlastni"};
        how.ItemLast = {"Castka"};
        how.HeaderValues = [doklad](db::TDataSet& h) {
            h.FieldByName("Doklad").SetAsString(doklad);
            h.FieldByName("Datum").SetValue(QDate(2026, 4, 2));
        };
        return how;
    }
    QString Everything() { return BookSnapshot() + "\n--\n" + Rows(dmL->taDoklRady()); }
};

TEST_F(BankTemplate, TheStatementAndItsItemsAreSavedThroughTheirRulesOrNotAtAll)
{
    Open("J");
    NewStatement("b0001");
    AddItem("TR", 100, "f0001");
    AddItem("NA", 30);
    AddItem("TR", 20, {}, "P");
    const QString text = agendas::DocumentWithItemsText(Banka(), Items());
    ASSERT_TRUE(text.startsWith("Recs=3\r\nDoklRada=b\r\n")) << text.toStdString();
    // An amount is written as it is edited, with its two decimals.
    EXPECT_TRUE(text.contains("\r\n@3Castka=20,00\r\n")) << text.toStdString();
    EXPECT_FALSE(text.endsWith("\r\n"));
    const QString journalBefore = BankJournal();

    // One item the rules refuse (an unknown kind): nothing of the statement stays.
    QString refused = text;
    refused.replace("@2Druh=NA", "@2Druh=XX");
    const QString before = Everything();
    const QString failure = agendas::InsertDocumentWithItems(Banka(), Items(), refused, How("b0002"));
    EXPECT_TRUE(failure.contains("XX")) << failure.toStdString();
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(Banka().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Items().State(), db::TDataSetState::dsBrowse);

    // The template whole: a new statement whose "A" items are posted and pay
    // what they name, its sums from its items.
    ASSERT_EQ(agendas::InsertDocumentWithItems(Banka(), Items(), text, How("b0002")), "");
    EXPECT_EQ(Banka().FieldByName("Doklad").AsString(), "b0002");
    EXPECT_EQ(Sums("b0002"), "3 120 30 0");
    EXPECT_EQ(Series("b"), "240 60 0");
    EXPECT_EQ(Paid("f0001"), "200 200");
    EXPECT_EQ(Query("SELECT Druh, Castka, Uctovano, DokladS FROM " + ledger::StoredTableName(Items())
                    + " WHERE DoklCislo = '0002' ORDER BY _rid"),
              "TR|100|A|f0001\nNA|30|A|\nTR|20|N|");
    EXPECT_EQ(Value("SELECT count(DISTINCT Klic) FROM %1.LBankap").toInt(), 6) << "fresh keys";
    EXPECT_EQ(BankJournal().count(", ") + 1, 4) << journalBefore.toStdString() << " / " << BankJournal().toStdString();
    EXPECT_EQ(Totals(), Rebuilt());
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(BankTemplate, ARecordInEditIsSavedFirstAndOutlivesTheTemplate)
{
    Open("J");
    NewStatement("b0001");
    AddItem("NA", 100);
    const QString text = agendas::DocumentWithItemsText(Banka(), Items());
    QString refused = text;
    refused.replace("@1Druh=NA", "@1Druh=XX");
    struct Case {
        const char* what;
        bool item; // else the statement's note
        bool refusedTemplate;
        const char* doklad; // of the template's statement
    } cases[] = {
        {"note, refused template", false, true, "b0002"},
        {"item, refused template", true, true, "b0002"},
        {"item, whole template", true, false, "b0002"},
        {"note, whole template", false, false, "b0003"},
    };
    double castka = 100;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Banka().Locate("Doklad", "b0001"));
        const QString note = QStringLiteral("poznámka %1").arg(++n);
        if (c.item) {
            ASSERT_TRUE(GoItem(castka));
            castka += 50;
            Items().Edit();
            Items().FieldByName("Castka").SetAsFloat(castka);
        } else {
            Banka().Edit();
            Banka().FieldByName("Poznamka").SetAsString(note);
        }
        const QString failure
            = agendas::InsertDocumentWithItems(Banka(), Items(), c.refusedTemplate ? refused : text, How(c.doklad));
        EXPECT_EQ(failure.contains("XX"), c.refusedTemplate) << failure.toStdString();
        // The edit is stored, whatever became of the template.
        if (c.item)
            EXPECT_EQ(Num("SELECT Castka FROM %1.LBankap WHERE DoklCislo = '0001'"), castka);
        else
            EXPECT_EQ(Value("SELECT Poznamka FROM %1.LBanka WHERE Doklad = 'b0001'").toString(), note);
        EXPECT_EQ(Value("SELECT count(*) FROM %1.LBanka WHERE Doklad = ?", {c.doklad}).toInt(),
                  c.refusedTemplate ? 0 : 1);
        EXPECT_EQ(Banka().State(), db::TDataSetState::dsBrowse);
        EXPECT_EQ(Items().State(), db::TDataSetState::dsBrowse);
    }
    EXPECT_EQ(Sums("b0001"), "1 0 200 0");
    EXPECT_EQ(Totals(), Rebuilt());
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

} // namespace
} // namespace orbela::test
