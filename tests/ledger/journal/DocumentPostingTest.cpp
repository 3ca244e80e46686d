// Journal rows written by a document's save: a stand-in document table of
// internal documents whose save writes its row, as the cash, bank and internal
// document rules do, inside the document's one transaction.
#include "support/JournalFirmFixture.h"

#include "data/forms/FormRegistry.h"
#include "ledger/rules/DuplicateNumber.h"

#include <QCoreApplication>

using namespace orbela;
using namespace orbela::test;

namespace {

class Documents : public JournalFixture {
protected:
    void OpenDocuments(const QString& type = QStringLiteral("J"))
    {
        Open(type);
        dmC->taDenik().Open();
        doc = std::make_unique<lib::TFTable>(*session);
        doc->Name = "taDoklad";
        doc->SetDatabase(dmL->taIntDokl().Database());
        doc->SetTableName("LIntdokl.DB");
        doc->ConfirmUsrPost = false;
        ledger::TTableRules r;
        r.Caption = [] { return QStringLiteral("Interní doklady"); };
        // The row is found by the key the document had when its edit began.
        r.Writes = [this](db::TDataSet& ds, const ledger::TFirmValues&) {
            const ledger::TRecordValues& old = ledger::TRulesBinding::Of(ds)->OldValues();
            auto f = [&ds](const char* name) { return ds.FieldByName(QLatin1String(name)).AsString(); };
            const QString rada = old.IsEmpty() ? f("DoklRada") : old.AsString("DoklRada");
            const QString cislo = old.IsEmpty() ? f("DoklCislo") : old.AsString("DoklCislo");
            ledger::TDenikRadek row = Row(f("DoklCislo"), 0, ds.FieldByName("Datum").AsDate(), f("Druh"),
                                          f("SmerPlatby"), f("Sloupec"), ds.FieldByName("Castka").AsFloat());
            row.DoklRada = f("DoklRada");
            row.Doklad = f("Doklad");
            row.Agenda = "ID";
            ++writes;
            dmC->WriteDenikRadek(rada, cislo, 0, row);
        };
        r.DuplicateNumber = ledger::TDuplicateNumber{};
        binding = std::make_unique<ledger::TRulesBinding>(*dmL, *doc, std::move(r));
        doc->Open();
    }
    void DestroyModules() override
    {
        binding.reset();
        doc.reset();
        JournalFixture::DestroyModules();
    }
    // A document set as its window leaves it before the save.
    void Document(const QString& cislo, const QString& druh, double castka)
    {
        doc->Insert();
        Set("DoklRada", "PD");
        Set("DoklCislo", cislo);
        Set("Doklad", "PD" + cislo);
        Set("Datum", Day(1, 3, 2026));
        Set("Druh", druh);
        Set("SmerPlatby", druh == "NA" ? "V" : "P");
        Set("Sloupec", druh == "NA" ? "VY" : "PR");
        Set("Castka", castka);
    }
    void Set(const char* name, const QVariant& value) { doc->FieldByName(name).SetValue(value); }
    QStringList Keys()
    {
        QStringList keys;
        db::TStmt st(*session, QStringLiteral("SELECT DoklCislo, Celkem FROM %1 ORDER BY DoklCislo")
                                   .arg(ledger::StoredTableName(dmC->taDenik())));
        while (st.Step())
            keys << st.Text(0) + ":" + QString::number(st.Double(1));
        return keys;
    }

    std::unique_ptr<lib::TFTable> doc;
    std::unique_ptr<ledger::TRulesBinding> binding;
    int writes = 0;
};

TEST_F(Documents, AHouseholdsDocumentsWriteAndMoveTheirRows)
{
    OpenDocuments("H");
    Document("0001", "TR", 10);
    doc->Post();
    EXPECT_EQ(Keys(), QStringList{"0001:10"});
    EXPECT_EQ(Totals(), "10 0 0 0 | 10 0 0");
    // Re-keyed and changed: the row moves with it.
    doc->Edit();
    Set("DoklCislo", "0002");
    Set("Doklad", "PD0002");
    Set("Druh", "NA");
    Set("SmerPlatby", "V");
    Set("Sloupec", "VY");
    doc->Post();
    EXPECT_EQ(Keys(), QStringList{"0002:10"});
    EXPECT_EQ(Totals(), "0 0 10 0 | 0 10 0");
    EXPECT_EQ(Totals(), Rebuilt());
    EXPECT_TRUE(dmC->Guard());
}

TEST_F(Documents, ADuplicateDocumentLeavesNothingAndItsAcceptedRetryPostsOnce)
{
    OpenDocuments();
    Document("0001", "TR", 10);
    doc->Post();
    // The same number again: its journal write rewrote the row at that key,
    // then the document's own write failed and took it all back.
    Document("0001", "NA", 5);
    boxes.Expect(ui::IDYES, ledger::DuplicateNumberText());
    EXPECT_THROW(doc->Post(), db::EAbort);
    EXPECT_EQ(doc->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(doc->FieldByName("Doklad").AsString(), "PD0002");
    EXPECT_EQ(Keys(), QStringList{"0001:10"});
    EXPECT_EQ(Totals(), "10 0 0 0 | 10 0 0");
    doc->Post();
    EXPECT_EQ(Keys(), (QStringList{"0001:10", "0002:5"}));
    EXPECT_EQ(Totals(), "10 0 5 0 | 10 5 0");
    EXPECT_EQ(Totals(), Rebuilt());
}

TEST_F(Documents, APendingInvalidJournalEditBlocksTheDocumentWithItsDialogOutsideTheSave)
{
    OpenDocuments();
    auto& t = dmC->taDenik();
    t.Insert();
    t.FieldByName("Doklad").SetAsString("PD0100");
    t.FieldByName("Klic").SetValue(0);
    t.FieldByName("Datum").SetValue(Day(1, 3, 2026));
    t.FieldByName("Celkem").SetAsFloat(1);
    t.FieldByName("Druh").SetAsString("XX");
    Document("0001", "TR", 10);
    dialogs.ExpectCheck(ui::IDOK, 0);
    EXPECT_THROW(doc->Post(), db::EAbort);
    EXPECT_FALSE(session->InTransaction());
    EXPECT_EQ(doc->State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(t.State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(t.FieldByName("Druh").AsString(), "XX");
    EXPECT_TRUE(Keys().isEmpty());
    EXPECT_EQ(Totals(), "0 0 0 0 | 0 0 0");
    // Mended, the journal row is saved first and the document after it.
    t.FieldByName("Druh").SetAsString("TR");
    doc->Post();
    EXPECT_EQ(Keys(), (QStringList{"0001:10", "0100:1"}));
}

TEST_F(Documents, AJournalKeyTakenByAnotherRowFailsTheDocumentWithoutAJournalBox)
{
    OpenDocuments();
    Document("0001", "TR", 10);
    doc->Post();
    dmC->WriteDenikRadek("PD", "0002", 0, Row("0002", 0, Day(1, 3, 2026), "TR", "P", "PR", 7));
    const QString before = Totals();
    doc->Edit();
    Set("DoklCislo", "0002");
    Set("Doklad", "PD0002");
    EXPECT_THROW(doc->Post(), db::EDBEngineError);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(doc->State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(dmC->taDenik().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Keys(), (QStringList{"0001:10", "0002:7"}));
    EXPECT_EQ(Totals(), before);
    EXPECT_FALSE(session->InTransaction());
}

TEST_F(Documents, AColumnAndAKindInEditStayInEditWhileTheirTotalsMove)
{
    // A household: a single-entry firm's columns are fixed and cannot be edited.
    OpenDocuments("H");
    auto& sloupce = dmL->taSloupce();
    auto& druhy = dmL->taDruhy();
    sloupce.Open();
    druhy.Open();
    // The kind first: its edit saves a pending column edit.
    ASSERT_TRUE(druhy.Locate("Druh", "TR"));
    druhy.Edit();
    druhy.FieldByName("Nazev").SetAsString("Tržby za zboží");
    ASSERT_TRUE(sloupce.Locate("Sloupec", "PR"));
    sloupce.Edit();
    sloupce.FieldByName("Nazev").SetAsString("Příjmy z prodeje");
    Document("0001", "TR", 10);
    doc->Post();
    EXPECT_EQ(sloupce.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(druhy.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(sloupce.FieldByName("Nazev").AsString(), "Příjmy z prodeje");
    EXPECT_EQ(Totals(), "10 0 0 0 | 10 0 0");
    // Their own saves keep the totals that moved meanwhile.
    sloupce.Post();
    druhy.Post();
    EXPECT_EQ(Totals(), "10 0 0 0 | 10 0 0");
}

TEST_F(Documents, TheKindsWindowShowsTheTotalsOnceTheSaveHasEnded)
{
    OpenDocuments();
    QCoreApplication::processEvents(); // what earlier saves of this process left
    int refreshed = 0;
    data::TFormEntry kinds;
    kinds.ClassName = "TfmLDruhy";
    kinds.Refresh = {{"RefreshTotals", [&] { ++refreshed; }}};
    data::TFormPublication window(kinds);
    Document("0001", "TR", 10);
    doc->Post();
    Document("0002", "TR", 5);
    doc->Post();
    EXPECT_EQ(refreshed, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshed, 1);
}

} // namespace
