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
