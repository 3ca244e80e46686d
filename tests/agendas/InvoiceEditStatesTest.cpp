// The invoice header's edit states and the VAT or currency page, over their
// inputs: the VAT date, the item count, import or export and the focused edit.

#include "agendas/InvoiceEditStates.h"
#include "ledger/rules/InvoiceRules.h"

#include <gtest/gtest.h>

namespace orbela::test {
namespace {

using namespace orbela::agendas;

TEST(InvoiceEditStates, TheVatTableIsTypedOnlyWithAVatDateWithoutItemsAndWithoutImport)
{
    struct Case {
        bool datumDPH;
        int polozek;
        bool dovoz;
        TEditState typDPH;
        TEditState dph;
        TEditState celkem;
    };
    const Case cases[] = {
        {true, 0, false, kEditable, kEditable, kEditable}, // also after the last item is deleted
        {false, 0, false, kReadOnly, kReadOnly, kEditable}, // no VAT date: no VAT at all
        {true, 1, false, kEditable, kReadOnly, kReadOnly},  // items: their recapitulation
        {true, 2, true, kEditable, kReadOnly, kReadOnly},
        {true, 0, true, kEditable, kReadOnly, kEditable},   // import or export
        {true, -1, false, kEditable, kEditable, kEditable}, // a count gone below nought counts as none
        {false, 3, false, kReadOnly, kReadOnly, kReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.datumDPH << " " << c.polozek << " " << c.dovoz);
        EXPECT_EQ(TypDPHEditState(c.datumDPH), c.typDPH);
        EXPECT_EQ(DPHEditsState(c.datumDPH, c.polozek, c.dovoz), c.dph);
        EXPECT_EQ(CelkemEditsState(c.polozek), c.celkem);
    }
    EXPECT_EQ(DPHEditFields(), QStringList({"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"}));
}

TEST(InvoiceEditStates, APageHiddenGivesItsFocusToTheOtherPage)
{
    struct Case {
        bool issued;
        int page;
        const char* focused;
        TDPHOrMena expected;
    };
    const TDPHOrMena dph{true, true, false, {}};
    const TDPHOrMena mena{true, false, true, {}};
    auto to = [](TDPHOrMena r, const char* field) {
        r.FocusTo = QString::fromLatin1(field);
        return r;
    };
    const Case cases[] = {
        {false, 0, "Kurz", to(dph, "DatumDPH")},
        {false, 0, "CaKUhradeVlastni", to(dph, "DatumDPH")},
        {false, 0, "Text", dph},
        {false, 1, "DatumDPH", to(mena, "Mena")},
        {false, 1, "BezDane", to(mena, "Mena")},
        {false, 1, "Firma", mena},
        {true, 0, "Celkem", to(dph, "TypDPH")},
        {true, 0, "KurzMn", to(dph, "TypDPH")},
        {true, 1, "TypDPH", to(mena, "Mena")},
        {true, 1, "DatumDPH", mena}, // the issued invoice's VAT date sits outside the page
        {false, 2, "Kurz", {}},
        {true, -1, "TypDPH", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowDPHOrMena(c.issued, c.page, QString::fromLatin1(c.focused)), c.expected)
            << c.issued << " " << c.page << " " << c.focused;
}

TEST(InvoiceEditStates, TheLayoutFollowsTheFirmsTypeCurrenciesAndConversion)
{
    struct Case {
        bool jednoduche, ciziMeny, pomerem;
        QStringList tabs;
        const char* kurz;
    };
    const QStringList dph{"&DPH"};
    const QStringList both{"&DPH", "&Měna"};
    const Case cases[] = {
        {true, false, false, dph, "Kurz Eura"},
        {true, true, false, both, "Kurz Eura"},
        {false, true, true, both, "Kurz"},
        {false, false, true, dph, "Kurz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.jednoduche << c.ciziMeny << c.pomerem);
        ledger::TInvoiceFirmOptions o;
        o.Jednoduche = c.jednoduche;
        o.PouzitCiziMeny = c.ciziMeny;
        o.PrepMenyPomerem = c.pomerem;
        o.Vykony = c.ciziMeny;
        const TInvoiceLayout l = InvoiceLayout(o);
        EXPECT_EQ(l.Tabs, c.tabs);
        EXPECT_EQ(l.MenaPage, c.ciziMeny);
        EXPECT_EQ(l.TabsVisible, c.ciziMeny);
        EXPECT_NE(l.BevelVisible, l.TabsVisible); // the bevel stands where no tabs are
        EXPECT_EQ(l.KurzCaption, QString::fromUtf8(c.kurz));
        EXPECT_EQ(l.Uctovani, !c.jednoduche); // posting way and account
        EXPECT_EQ(l.Vykon, c.ciziMeny);
        EXPECT_FALSE(l.Stredisko || l.Zakazka);
    }
}

} // namespace
} // namespace orbela::test
