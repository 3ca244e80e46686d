// What the receivables and payables window and the internal documents window
// compute without widgets, on the receivables firm of the ledger tests: the
// layout by the firm's type and options, the control after Enter and after a
// pick, and the receivable inserted from a template.

#include "ledger/receivables/ReceivablesFixture.h"

#include "agendas/DocumentFocus.h"
#include "agendas/DocumentTemplate.h"
#include "agendas/ReceivablesLayout.h"
#include "data/forms/FormRegistry.h"
#include "ledger/rules/PZRules.h"
#include "shell/forms/RecordTemplates.h"

#include <QScopeGuard>
#include <optional>

namespace orbela::test {
namespace {

using namespace agendas;

// --- the layout -------------------------------------------------------------------------------------

class ReceivablesLayout : public ReceivablesFixture {};

// Each case stores a firm, computes the type's layout and the options' layout from it, and checks
// the two together as a window applying both would show them. Caption, split and focus moves are
// asked of the type's layout; the label texts come from the options' one.
TEST_F(ReceivablesLayout, TypeAndOptionsDecidePanelsCaptionsSizesAndFocusMoves)
{
    // One firm and what its window must look like. The centres flag switches three options at
    // once: Strediska, Vykony and Zakazky. An empty focusTo means that the focus is not moved from
    // that control.
    struct Case {
        const char* type;
        bool cizi, pomerem, centres;
        QString caption;
        QStringList shown, hidden;
        QStringList captions; // "label=text"
        int width, split;
        bool resize;
        TSplitReturn splitReturn;
        QString focusFrom, focusTo;
    };
    // Control names that appear or vanish together. The household panel has its own set with the
    // suffix H, so the two sets are never mixed in one case's shown list.
    const QStringList posting{"fedZpusobUctovani", "laZpusobUctovani", "fedUctovano"};
    const QStringList centres{"fedStredisko", "laStredisko", "fedVykon", "laVykon", "fedZakazka", "laZakazka"};
    const QStringList centresH{"fedStrediskoH", "laStrediskoH", "fedVykonH", "laVykonH", "fedZakazkaH", "laZakazkaH"};
    // Foreign currencies swap "laCelkem" for "TabSetDPHCizi" in types P and J, and in H they add
    // "paMena2" and widen the window from 587 to 722. The posting controls are shown for P alone.
    // Where they are hidden, focus coming from one of them goes to the total, "fedCelkemVastni" or
    // its H twin. The rate reads "Kurz" in the P case with conversion by ratio and "Kurz Eura" in
    // the J and H cases without it.
    const Case cases[] = {
        {"P", false, false, false, "Pohledávky a závazky", QStringList{"paPZ", "laCelkem"} + posting,
         QStringList{"paPZH", "paMena2", "TabSetDPHCizi"} + centres, {}, 628, 232, false,
         TSplitReturn::WhenDefaultSplit, "fedZpusobUctovani", ""},
        {"P", true, true, true, "Pohledávky a závazky", QStringList{"paPZ", "TabSetDPHCizi"} + posting + centres,
         {"paPZH", "laCelkem"}, {"laKurz=Kurz", "laCastkaVlastni=&Částka CZK"}, 628, 232, false,
         TSplitReturn::WhenDefaultSplit, "fedUctovano", ""},
        {"J", false, false, true, "Pohledávky a závazky", QStringList{"paPZ", "laCelkem"} + centres,
         QStringList{"paPZH", "TabSetDPHCizi"} + posting, {}, 628, 232, true, TSplitReturn::UnlessMaximized,
         "fedUctovano", "fedCelkemVlastni"},
        {"J", true, false, false, "Pohledávky a závazky", {"paPZ", "TabSetDPHCizi"},
         QStringList{"paPZH", "laCelkem"} + posting + centres, {"laKurz=Kurz Eura"}, 628, 232, true,
         TSplitReturn::UnlessMaximized, "fedZpusobUctovani", "fedCelkemVlastni"},
        {"H", false, false, true, "Plánované příjmy a výdaje", QStringList{"paPZH"} + centresH,
         QStringList{"paPZ", "paMena2"} + posting, {}, 587, 142, true, TSplitReturn::UnlessMaximized,
         "fedZpusobUctovani", "fedCelkemVlastniH"},
        {"H", true, false, false, "Plánované příjmy a výdaje", {"paPZH", "paMena2"}, QStringList{"paPZ"} + centresH,
         {"laKurzH=Kurz Eura", "laCastkaVlastniH=&Částka CZK"}, 722, 142, true, TSplitReturn::UnlessMaximized,
         "fedUctovano", "fedCelkemVlastniH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 cizi=%2 pomerem=%3 centres=%4")
                         .arg(c.type)
                         .arg(c.cizi)
                         .arg(c.pomerem)
                         .arg(c.centres)
                         .toStdString());
        // The options go into the firm's record first; the input below takes no arguments and so
        // must be built after this.
        Connect(c.type, "Mena, PouzitCiziMeny, PrepMenyPomerem, Strediska, Vykony, Zakazky",
                {"CZK", c.cizi, c.pomerem, c.centres, c.centres, c.centres});
        const TLayoutInput in = ReceivablesLayoutInput();
        const TDocumentLayout type = ReceivablesTypeLayout(in);
        const TDocumentLayout options = ReceivablesOptionsLayout(in);
        // The options are asked before the type, so their answer wins where both name a control. A
        // control that neither names yields no value, which fails the check for shown as well as
        // the one for hidden.
        auto shown = [&](const QString& control) -> std::optional<bool> {
            if (const bool* s = options.ShownOf(control))
                return *s;
            if (const bool* s = type.ShownOf(control))
                return *s;
            return std::nullopt;
        };
        EXPECT_EQ(type.Caption, c.caption);
        for (const QString& s : c.shown)
            EXPECT_EQ(shown(s), true) << s.toStdString();
        for (const QString& s : c.hidden)
            EXPECT_EQ(shown(s), false) << s.toStdString();
        // Split at the equals sign: "laKurz=Kurz Eura" asks for the caption of "laKurz" and
        // expects "Kurz Eura".
        for (const QString& cap : c.captions)
            EXPECT_EQ(options.CaptionOf(cap.section('=', 0, 0)), cap.section('=', 1)) << cap.toStdString();
        EXPECT_EQ(options.CaptionOf("laDPH"), "") << "the tab set's pages name it";
        EXPECT_EQ(type.BaseWidth, c.width);
        // For P and J the expected -1 means that the options leave the width to the type's layout.
        EXPECT_EQ(options.BaseWidth, *c.type == 'H' ? c.width : -1) << "the options set the household's width again";
        EXPECT_EQ(type.SplitHeight, c.split);
        EXPECT_EQ(type.ResizeAtBase, c.resize);
        EXPECT_EQ(type.SplitReturn, c.splitReturn);
        EXPECT_EQ(type.FocusMoveFrom(c.focusFrom), c.focusTo);
        // The firm's row is removed so that the next case connects with its own options alone.
        Other("DELETE FROM %1.LFirma");
    }
}

class InternalDocumentsLayout : public ReceivablesFixture {};

// This layout depends on the type letter alone, so no firm is connected.
TEST_F(InternalDocumentsLayout, SingleEntryBooksPostByColumnEveryOtherTypeByAccounts)
{
    // The two focus columns are opposites. With posting by column, focus meant for either account
    // field goes to "fedSloupec"; with posting by accounts, focus meant for "fedSloupec" goes to
    // "fedUcetMD". The empty one says that the control in use keeps its focus.
    struct Case {
        const char* type;
        bool column;
        QString svz, fromUcet, fromSloupec;
    };
    const Case cases[] = {
        {"J", true, "Středisko, výkon, zakázka", "fedSloupec", ""},
        {"P", false, "S", "", "fedUcetMD"},
        {"H", false, "S", "", "fedUcetMD"}, // a household as double-entry books
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TDocumentLayout l = IntDoklTypeLayout(c.type);
        // The result is dereferenced, so the layout has to name both panels for every type, the
        // hidden one included.
        EXPECT_EQ(*l.ShownOf("paJU"), c.column);
        EXPECT_EQ(*l.ShownOf("paPU"), !c.column);
        EXPECT_EQ(l.CaptionOf("laSVZ"), c.svz);
        EXPECT_EQ(l.FocusMoveFrom("fedUcetMD"), c.fromUcet);
        EXPECT_EQ(l.FocusMoveFrom("fedUcetD"), c.fromUcet);
        EXPECT_EQ(l.FocusMoveFrom("fedSloupec"), c.fromSloupec);
    }
}

// --- the control after Enter and after a pick ------------------------------------------------------------

class ReceivablesFocus : public ReceivablesFixture {
protected:
    // Partner 00001 is the only one added here, which lets the cases use 99999 as an unknown one.
    // The insert bypasses the address table object, hence the refresh.
    void SetUp() override
    {
        ReceivablesFixture::SetUp();
        Open("J");
        Other("INSERT INTO %1.LAdresy(Firma, Nazev) VALUES ('00001', 'Alfa')");
        dmL->taAdresy().Refresh();
    }
};

// Every case puts its values into one unsaved record, builds the table for Enter or for a pick,
// and asks for the next control. An empty answer means that no row applied and the ordinary tab
// order goes on.
TEST_F(ReceivablesFocus, EachRowChoosesItsControlAndAFailedConditionLeavesTheOrdinaryNext)
{
    QStringList hidden;
    // It holds the list by reference, so replacing the list in the loop is enough to change what
    // counts as visible.
    auto shown = [&](const QString& name) { return !hidden.contains(name); };
    // The household flag reaches only the pick table. The Enter table is built without it and
    // tells a household by the control's name, such as "fedFirmaH".
    struct Case {
        const char* name;
        bool pick, household;
        QString from, firma, druh;
        bool datumDph;
        QStringList hidden;
        QString expected;
    };
    // A partner found leads to the VAT date, to the rate if that is hidden, and nowhere if both
    // are. The partner must exist in the address table: 99999 counts as little as an empty field.
    // An empty VAT date moves the focus on Enter to "fedCelkemVlastni", but a pick into it does
    // not.
    const Case cases[] = {
        {"Enter in a partner found", false, false, "fedFirma", "00001", "", true, {}, "fedDatumDPH"},
        {"Enter in a partner found, VAT page hidden", false, false, "fedFirma", "00001", "", true, {"fedDatumDPH"},
         "fedKurz"},
        {"Enter in a partner found, neither page", false, false, "fedFirma", "00001", "", true,
         {"fedDatumDPH", "fedKurz"}, ""},
        {"Enter in an unknown partner: the address fields follow", false, false, "fedFirma", "99999", "", true, {}, ""},
        {"Enter in no partner", false, false, "fedFirma", "", "", true, {}, ""},
        {"household: Enter in a partner found", false, true, "fedFirmaH", "00001", "", true, {}, "fedCelkemVlastniH"},
        {"household: Enter in a partner found, total hidden", false, true, "fedFirmaH", "00001", "", true,
         {"fedCelkemVlastniH"}, ""},
        {"household: Enter in no partner", false, true, "fedFirmaH", "", "", true, {}, ""},
        {"Enter in an empty VAT date", false, false, "fedDatumDPH", "", "", false, {}, "fedCelkemVlastni"},
        {"Enter in a VAT date", false, false, "fedDatumDPH", "", "", true, {}, ""},
        {"Enter in a kind", false, false, "fedDruh", "", "TR", true, {}, "fedText"},
        {"household: Enter in a kind", false, true, "fedDruhH", "", "TR", true, {}, "fedTextH"},
        {"Enter in no kind", false, false, "fedDruh", "", "", true, {}, ""},
        {"another control", false, false, "fedText", "00001", "TR", false, {}, ""},
        {"pick of a partner", true, false, "fedFirma", "00001", "", true, {}, "fedDatumDPH"},
        {"pick of a partner, VAT page hidden", true, false, "fedFirma", "00001", "", true, {"fedDatumDPH"}, "fedKurz"},
        {"household: pick of a partner", true, true, "fedFirmaH", "00001", "", true, {}, "fedCelkemVlastniH"},
        {"pick of an unknown partner", true, false, "fedFirma", "99999", "", true, {}, ""},
        {"pick into an empty VAT date", true, false, "fedDatumDPH", "", "", false, {}, ""},
        {"pick of a kind", true, false, "fedDruh", "", "TR", true, {}, "fedText"},
        {"household: pick of a kind", true, true, "fedDruhH", "", "TR", true, {}, "fedTextH"},
        {"pick of no kind", true, true, "fedDruhH", "", "", true, {}, ""},
    };
    // One new record serves all the cases and is cancelled at the end, so nothing is stored.
    PZ().Insert();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three fields are set in every round, the empty ones too, so no value of the previous
        // case remains.
        Quiet(PZ().FieldByName("Firma"), c.firma);
        Quiet(PZ().FieldByName("Druh"), c.druh);
        Quiet(PZ().FieldByName("DatumDPH"), c.datumDph ? QVariant(QDate(2026, 3, 1)) : QVariant());
        hidden = c.hidden;
        // Built after the fields are set, so its conditions meet this case's values whenever they
        // are read.
        const TFocusTable table = c.pick ? ReceivablesPickFocus(PZ(), dmL->taAdresy(), c.household)
                                         : ReceivablesEnterFocus(PZ(), dmL->taAdresy());
        EXPECT_EQ(NextFocus(table, c.from, shown), c.expected);
    }
    PZ().Cancel();
}

// --- the template ---------------------------------------------------------------------------------------

class ReceivablesTemplate : public ReceivablesFixture {
protected:
    void SetUp() override
    {
        ReceivablesFixture::SetUp();
        Open("J");
    }
};

// The template is made from a receivable that is paid, posted and has advances. A plain new record
// is then read as the yardstick, and the one inserted from the template must match it in
// designation, payments and posting while keeping the template's content.
TEST_F(ReceivablesTemplate, APaidReceivablesTemplateMakesANewUnpaidOneOfItsOwn)
{
    // The receivables window shows the series "z": new records take its next number.
    const TSeriesWindowStub window(*session, dmL->dbS(), PZ(), ledger::kPZFormClass, "z");
    // The number z0002 expected later comes from this series, so the test cannot go on without it.
    ASSERT_TRUE(window.Found());
    Other("INSERT INTO %1.LAdresy(Firma, Nazev) VALUES ('00001', 'Alfa')");
    dmL->taAdresy().Refresh();

    // A receivable paid in full by a cash document.
    FillPZ("z0001", "TR", 500);
    PZ().FieldByName("VarSym").SetAsString("7001");
    PZ().FieldByName("ParovaciZnak").SetAsString("ZN7");
    PZ().FieldByName("Firma").SetAsString("00001");
    PZ().FieldByName("Text").SetAsString("Nájem");
    PZ().Post();
    Pay("p0001", "TR", 500, "z0001");
    PZ().Refresh();
    ASSERT_TRUE(GoPZ("z0001"));
    // Nothing is changed between Edit and Post; the save itself is what is wanted.
    PZ().Edit();
    PZ().Post(); // its save marks it fully paid
    // The template must really be paid, or the zeros expected of the new record would prove
    // nothing.
    ASSERT_EQ(Paid("z0001"), "500 500");
    ASSERT_TRUE(PZ().FieldByName("UhrazenoVse").AsBoolean());
    // Advances, posting count and last payment date are written directly, so that each of these
    // fields holds something that would show if it were copied.
    Other("UPDATE %1.Lpz SET Zalohy = 100, ZalohyVlastni = 100, PocetZauctovan = 2, DatumPoslUhr = '2026-03-20'"
          " WHERE DokladS = 'z0001'");
    PZ().Refresh();
    ASSERT_TRUE(GoPZ("z0001"));
    // Taken while the table still stands on z0001; the Insert below leaves that record.
    const QString text = shell::RecordTemplateText(PZ());

    // What a new record of the series has of itself: its designation and
    // dates, and nothing paid or posted.
    PZ().Insert();
    // The fields the template must not fill. The code under test supplies the list, and the same
    // list is handed to the insertion below.
    const QStringList skipped = ReceivablesTemplateKept();
    QVariantList own;
    for (const QString& f : skipped)
        own << PZ().FieldByName(f).Value();
    const QStringList paidOrPosted{"PocetZauctovan", "Zalohy",   "ZalohyVlastni",
                                   "DatumPoslUhr",   "Uhrazeno", "UhrazenoVse"};
    // The values of an untouched new record are read instead of written down here, so the test
    // follows the table's defaults.
    QVariantList fresh;
    for (const QString& f : paidOrPosted)
        fresh << PZ().FieldByName(f).Value();
    // Cancelled so that the insertion from the template starts afresh, not inside this record.
    PZ().Cancel();

    InsertDocumentFromTemplate(PZ(), text, skipped);
    EXPECT_EQ(PZ().State(), db::TDataSetState::dsInsert);
    // The values were collected in the order of the names, so one index serves both lists.
    for (int i = 0; i < skipped.size(); ++i)
        EXPECT_EQ(PZ().FieldByName(skipped[i]).Value(), own[i]) << skipped[i].toStdString();
    // The next number after z0001, which also shows that the cancelled record used none up.
    EXPECT_EQ(PZ().FieldByName("DokladS").AsString(), "z0002");
    // Compared as text, so that a zero held as an integer equals one held as a floating-point
    // number.
    for (int i = 0; i < paidOrPosted.size(); ++i)
        EXPECT_EQ(PZ().FieldByName(paidOrPosted[i]).Value().toString(), fresh[i].toString())
            << paidOrPosted[i].toStdString();
    // The template's own values.
    EXPECT_EQ(PZ().FieldByName("Druh").AsString(), "TR");
    EXPECT_EQ(PZ().FieldByName("Text").AsString(), "Nájem");
    EXPECT_EQ(PZ().FieldByName("Firma").AsString(), "00001");
    // The amount is carried over although the payment of it is not.
    EXPECT_EQ(PZ().FieldByName("CelkemVlastni").AsFloat(), 500);

    PZ().FieldByName("Datum").SetValue(QDate(2026, 4, 1));
    PZ().FieldByName("DatumSpl").SetValue(QDate(2026, 4, 15));
    PZ().Post();
    // The payment belongs to z0001 by its designation, so the saved copy starts at "0 0" where the
    // template had "500 500".
    EXPECT_EQ(Paid("z0002"), "0 0");
    // Read by SQL from the stored row, so it is the saved flag that counts, not the one in the
    // open record.
    EXPECT_EQ(Value("SELECT UhrazenoVse FROM %1.Lpz WHERE DokladS = 'z0002'").toInt(), 0)
        << "a new receivable is not paid";
}

} // namespace
} // namespace orbela::test
