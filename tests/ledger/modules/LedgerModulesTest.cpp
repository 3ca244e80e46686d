// The ledger module's answers without a firm, its component names and the
// confirmation of the document series.
#include "data/global/GlobalFixture.h"

#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"

using namespace orbela;
using namespace orbela::test;

TEST(LedgerModuleNames, ComponentNamesFollowTheTableFiles)
{
    EXPECT_EQ(ledger::ComponentNameOf("LFirma.DB"), "taFirma");
    EXPECT_EQ(ledger::ComponentNameOf("LPokl.DB"), "taLPokl");
    EXPECT_EQ(ledger::ComponentNameOf("Lagendy"), "taLagendy");
}

class LedgerModules : public GlobalFixture {
protected:
    void DestroyModules() override
    {
        dmC.reset();
        dmL.reset();
        GlobalFixture::DestroyModules();
    }
    std::unique_ptr<ledger::TdmL> dmL;
    std::unique_ptr<ledger::TdmC> dmC;
};

TEST_F(LedgerModules, WithoutAFirmTheOrganisationTypeIsEmptyAndTheRegistryIsComplete)
{
    dmL = data::CreateDataModule<ledger::TdmL>(*session);
    dmC = data::CreateDataModule<ledger::TdmC>(*session);
    EXPECT_EQ(ledger::dmL, dmL.get());
    EXPECT_EQ(data::dmLModule, dmL.get());
    EXPECT_EQ(dmL->GetTypOrganizace(), QString());
    EXPECT_EQ(data::CurrentTypOrganizace(), QString());
    EXPECT_FALSE(dmL->IsJednoduche() || dmL->IsPodvojne() || dmL->IsDomaci());
    // 31 tables: the firm tables but the notes, and the agenda captions of the local folder.
    EXPECT_EQ(dmL->Tables().size(), 31u);
    EXPECT_EQ(dmL->FindTable("taLMemo"), nullptr);
    EXPECT_FALSE(dmL->TableEntries().back().Shared);
    EXPECT_EQ(dmC->Tables().size(), 2u);

    dmL->SetConfirmFlags(false, false);
    EXPECT_TRUE(dmL->TableByName("taLdoklady").ConfirmUsrPost);   // the series always ask
    EXPECT_FALSE(dmL->TableByName("taLPokl").ConfirmUsrPost);
    EXPECT_FALSE(dmL->TableByName("taLPokl").ConfirmUsrDelete);

    dmL.reset();
    EXPECT_EQ(data::dmLModule, nullptr);
    EXPECT_FALSE(static_cast<bool>(data::TypOrganizaceSource));
}

TEST_F(LedgerModules, TheBooksRefuseRecordsOutsideTheFirmsProcessingPeriod)
{
    QString error, root;
    ASSERT_TRUE(schema::SetupEmptyFirm(dataRoot, "ALFA", &error, &root)) << error.toStdString();
    dmL = data::CreateDataModule<ledger::TdmL>(*session);
    dmC = data::CreateDataModule<ledger::TdmC>(*session);
    {
        db::TSession s(tmp.file("aside.sqlite"));
        db::TDatabase d(s, "Aside", root + "/LDATA/S");
        s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".LFirma(Nazev, TypOrganizace, ZpracovavaneObdobiOd, ZpracovavaneObdobiDo)"
                                 " VALUES('Alfa', 'P', '2024-01-01', '2024-12-31')").arg(d.EnsureAttached()));
        for (const char* day : {"2023-12-31", "2024-06-30", "2025-01-01"})
            s.ExecSQL(QStringLiteral("INSERT INTO \"%1\".LPokl(DoklRada, DoklCislo, Datum) VALUES('P', ?, ?)").arg(d.EnsureAttached()),
                      {QString::fromLatin1(day), QString::fromLatin1(day)});
        d.Close();
    }
    ASSERT_TRUE(dmL->ConnectData(root, root, error)) << error.toStdString();
    ASSERT_TRUE(dmC->ConnectData(root, root, error)) << error.toStdString();
    EXPECT_TRUE(dmL->CheckObdobi());
    EXPECT_EQ(dmL->ObdobiDo(), D(31, 12, 2024));

    auto& pokl = dmL->TableByName("taLPokl");
    struct Case { const char* day; bool editable; };
    for (const Case c : {Case{"2023-12-31", false}, Case{"2024-06-30", true}, Case{"2025-01-01", false}}) {
        ASSERT_TRUE(pokl.Locate("DoklCislo", QString::fromLatin1(c.day)));
        if (!c.editable)
            boxes.Expect(ui::IDOK, QStringLiteral("Záznam nelze editovat, protože není ve zpracovávaném období"));
        try {
            pokl.Edit();
        } catch (const db::EAbort&) {
        }
        EXPECT_EQ(pokl.State() == db::TDataSetState::dsEdit, c.editable) << c.day;
        if (pokl.State() == db::TDataSetState::dsEdit)
            pokl.Cancel();
        // The row colouring asks the module directly.
        EXPECT_EQ(dmL->IsRecordInObdobi(pokl), c.editable) << c.day;
    }
    // With the module's check off every record counts as inside.
    dmL->SetCheckObdobi(false);
    ASSERT_TRUE(pokl.Locate("DoklCislo", "2023-12-31"));
    EXPECT_TRUE(pokl.IsInDTInterval());
}
