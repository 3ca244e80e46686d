// The receivables and payables window driven by keys on the firm's books:
// opened by Ctrl+O over the series of the receivables and both invoice
// agendas, a receivable typed, its partner picked, its VAT split by the
// calculator and saved; the window by the firm's type; the payments other
// documents make while the user edits; and the window as the list from which
// the cash book picks the document it pays.

#include "AgendaWindowFixture.h"
#include "FakeDocuments.h"

#include "agendas/ui/TfmLPZ.h"
#include "agendas/ui/TfmLPokladna.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "shell/forms/Openers.h"

#include <QGroupBox>
#include <QTabBar>

namespace orbela::test {
namespace {

using agendas::TfmLPZ;
using agendas::TfmLPokladna;
using db::TDataSetState;

class ReceivablesWindow : public AgendaWindowFixture {
protected:
    void SetUp() override
    {
        AgendaWindowFixture::SetUp();
        RegisterFakeDocuments();
    }
    void TearDown() override
    {
        shell::DataWindowServices().ShowKalkulackaDPH = nullptr;
        AgendaWindowFixture::TearDown();
    }
    // The firm with the receivables' series "z" and the issued invoices'
    // "vf" beside the received invoices' "f" (its receivable f0001 and
    // payable f0002 of 1000), a partner, its default due days, and the
    // partner and the paid document picked from their windows (F12).
    void Firm(const QString& type)
    {
        OpenFirm(type);
        Other("UPDATE %1.LFirma SET SplatnostPohl = 14");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej, TypDokladu)"
              " VALUES ('z', 'Pohledávky', 'PZ', '0001', 'CZK', 0, 0, 0, ''),"
              " ('vf', 'Vydané faktury', 'VF', '0001', 'CZK', 0, 0, 0, 'F')");
        Other("INSERT INTO %1.LAdresy(Firma, Nazev, Misto) VALUES ('00001', 'Beta', 'Brno')");
        for (lib::TFTable* t : {&dmL->taFirma(), &dmL->taDoklRady(), &dmL->taAdresy()})
            t->Refresh();
        TMainWindowHarness::Dictionary(*session, *dmG, {&PZ(), &dmL->taAdresy()});
        Lookup("Lpz.DB", "Firma", "TfmLAdresy", "Firma");
        Lookup("LPokl.DB", "DokladS", "TfmLPZ", "DokladS");
    }
    // The organisation type changed in the firm record, as the firm
    // settings change it.
    void Retype(const QString& type)
    {
        Other("UPDATE %1.LFirma SET TypOrganizace = ?", {type});
        dmL->taFirma().Refresh();
        dmL->FirmChanged();
    }
    TfmLPZ* OpenByKeys()
    {
        keys->Key(Qt::Key_O, Qt::ControlModifier);
        return dynamic_cast<TfmLPZ*>(keys->WaitActive("TfmLPZ"));
    }
    lib::TFTable& PZ() const { return dmL->taPZ(); }
    static std::string Focused()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : std::string();
    }
    // "Uhrazeno UhrazVlastni" as stored.
    QString Paid(const QString& dokladS)
    {
        return QStringLiteral("%1 %2")
            .arg(Num("SELECT Uhrazeno FROM %1.Lpz WHERE DokladS = ?", {dokladS}))
            .arg(Num("SELECT UhrazVlastni FROM %1.Lpz WHERE DokladS = ?", {dokladS}));
    }
    const QString overwrite = QStringLiteral("Přepsat hodnoty údajů podle záznamu pohledávek a závazků?");
};

TEST_F(ReceivablesWindow, TheMainRoadByKeys)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    Firm("J");
    TfmLPZ* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Pohledávky a závazky");
    EXPECT_EQ(Nodes(*w), QStringList({"Vše", "f ... Faktury", "vf ... Vydané faktury", "z ... Pohledávky"}))
        << "the receivables and both invoice agendas, no cash, bank or internal series";

    // Alt+B and arrows to the series "z".
    keys->Key(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), w->twNavig);
    keys->Keys(Qt::Key_Down, 2);
    ASSERT_EQ(Tree(w).SelectedSeries(), "z");

    // A receivable: its designation, today's date in a fresh ini.
    keys->Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), "fedDokladS");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(PZ().State(), TDataSetState::dsInsert);
    EXPECT_EQ(PZ().FieldByName("DokladS").AsString(), "z0001");
    keys->Focus("fedDatum");
    EXPECT_EQ(PZ().FieldByName("Datum").AsDate(), QDate(2026, 3, 20));
    keys->Type("5.3.2026");
    // A kind and Enter: the text is next, suggested from the kind.
    keys->Focus("fedDruh");
    keys->Type("TR");
    keys->Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), "fedText");
    EXPECT_EQ(PZ().FieldByName("Text").AsString(), "Tržby");
    EXPECT_EQ(PZ().FieldByName("SmerPlatby").AsString(), "P");
    // The partner picked from the address book: the VAT date is next.
    keys->Focus("fedFirma");
    keys->Key(Qt::Key_F12);
    shell::TfmAbsDb* adresy = keys->WaitActive("TfmLAdresy");
    ASSERT_TRUE(adresy);
    EXPECT_TRUE(adresy->PickMode);
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_Return);
    ASSERT_EQ(keys->Active(), w);
    EXPECT_EQ(PZ().FieldByName("Firma").AsString(), "00001");
    EXPECT_EQ(PZ().FieldByName("FirmaNazev").AsString(), "Beta");
    EXPECT_EQ(Focused(), "fedDatumDPH");
    keys->Type("5.3.2026");

    // The VAT page; the calculator on the basic base splits at the reduced rate.
    EXPECT_TRUE(w->paDPH->isVisibleTo(w));
    EXPECT_FALSE(w->paCiziMeny->isVisibleTo(w));
    shell::DataWindowServices().ShowKalkulackaDPH = [](bool& reduced, double&, bool& vatShown, double amount, double,
                                                       double& base, double& vat) {
        EXPECT_FALSE(reduced);
        EXPECT_EQ(amount, 121);
        reduced = true;
        vatShown = true;
        base = 110;
        vat = 11;
        return true;
    };
    keys->Focus("fedZaklDPHz");
    keys->Type("121");
    keys->Key(Qt::Key_Return);
    keys->Focus("fedZaklDPHz");
    keys->Key(Qt::Key_F12);
    for (auto [field, value] : {std::pair{"ZaklDPHs", 110.0}, {"DPHs", 11.0}, {"ZaklDPHz", 0.0}, {"DPHz", 0.0}})
        EXPECT_EQ(PZ().FieldByName(field).AsFloat(), value) << field;
    // The total suggested from the VAT parts, the due date from the firm's days.
    keys->Focus("fedCelkemVlastni");
    EXPECT_EQ(PZ().FieldByName("CelkemVlastni").AsFloat(), 121);
    keys->Focus("fedDatumSpl");
    EXPECT_EQ(PZ().FieldByName("DatumSpl").AsDate(), QDate(2026, 3, 19));
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(PZ().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(Value("SELECT Firma || ' ' || CelkemVlastni || ' ' || DPHs || ' ' || DatumSpl FROM %1.Lpz"
                    " WHERE DokladS = 'z0001'")
                  .toString(),
              "00001 121.0 11.0 2026-03-19");

    // Closed and opened again: the same series, the date typed suggested.
    CloseWindows();
    w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(Tree(w).SelectedSeries(), "z");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(PZ().FieldByName("DokladS").AsString(), "z0002");
    keys->Focus("fedDatum");
    EXPECT_EQ(PZ().FieldByName("Datum").AsDate(), QDate(2026, 3, 5));
    PZ().Cancel();
}

TEST_F(ReceivablesWindow, TheFirmsTypeDecidesCaptionPanelReportGroupAndWhatOpensFromIt)
{
    Firm("P");
    struct Case {
        const char* type;
        QString caption, reportKey;
        bool household, posting;
        int width;
        const char* focusTo; // from the posting way
    };
    const Case cases[] = {
        {"P", "Pohledávky a závazky", "", false, true, 628, "fedZpusobUctovani"},
        {"J", "Pohledávky a závazky", "PohledavkyZavazky", false, false, 628, "fedCelkemVlastni"},
        {"H", "Plánované příjmy a výdaje", "PlanovanePrijmyVydaje", true, false, 587, "fedCelkemVlastniH"},
    };
    TfmLPZ* w = OpenByKeys();
    ASSERT_TRUE(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The posting way of double-entry books has the focus when the
        // firm's type changes.
        Retype("P");
        w->FirmChanged();
        keys->Focus("fedZpusobUctovani");
        Retype(c.type);
        w->FirmChanged();
        w->ApplyFirmOptions();
        TKeyDriver::Settle();
        EXPECT_EQ(Focused(), c.focusTo);
        EXPECT_EQ(keys->Caption(), c.caption);
        EXPECT_EQ(w->GetReportKey(), c.reportKey);
        EXPECT_EQ(w->paPZH->isVisibleTo(w), c.household);
        EXPECT_EQ(w->paPZ->isVisibleTo(w), !c.household);
        for (const char* name : {"fedZpusobUctovani", "laZpusobUctovani", "fedUctovano"})
            EXPECT_EQ(w->findChild<QWidget*>(name)->isVisibleTo(w), c.posting) << name;
        EXPECT_EQ(w->BaseWidth, c.width);
        // The firm's windows open from it for every type, the journal never.
        bool wasOpen = true, known = false;
        EXPECT_TRUE(w->OpenFormByClassName("TfmLDruhy", wasOpen, known, true));
        EXPECT_TRUE(known);
        EXPECT_FALSE(w->OpenFormByClassName("TfmCDenik", wasOpen, known, true));
        EXPECT_FALSE(known);
        Window<shell::TfmAbsMdiData>("TfmLDruhy")->Free();
        TKeyDriver::Settle();
        keys->Key(Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(keys->Active(), w);
    }
}

TEST_F(ReceivablesWindow, AnotherStationsPaymentStaysWhenTheUserSavesAnotherField)
{
    Firm("J");
    TfmLPZ* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(1)); // "f"
    ASSERT_TRUE(PZ().Locate("DokladS", "f0001"));
    keys->Focus("fedText");
    keys->Type("Najem za brezen");
    ASSERT_EQ(PZ().State(), TDataSetState::dsEdit);

    // Another station's cash document pays 300 of it meanwhile.
    Other("INSERT INTO %1.LPokl(Doklad, DoklRada, DoklCislo, Datum, Druh, SmerPlatby, Sloupec, Castka, DokladS,"
          " DoklSRada, DoklSCislo, ZpusobUctovani, Uctovano) VALUES ('pa0001', 'pa', '0001', '2026-03-01', 'TR', 'P',"
          " 'PR', 300, 'f0001', 'f', '0001', 'N', 'A')");
    Other("UPDATE %1.Lpz SET Uhrazeno = Uhrazeno + 300, UhrazVlastni = UhrazVlastni + 300 WHERE DokladS = 'f0001'");
    EXPECT_EQ(PZ().FieldByName("UhrazVlastni").AsFloat(), 0) << "the edit shows what it began with";

    keys->Key(Qt::Key_F9);
    ASSERT_EQ(PZ().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(Paid("f0001"), "300 300");
    EXPECT_EQ(Value("SELECT Text FROM %1.Lpz WHERE DokladS = 'f0001'").toString(), "Najem za brezen");
    EXPECT_EQ(Value("SELECT UhrazenoVse FROM %1.Lpz WHERE DokladS = 'f0001'").toInt(), 0);
    // The page read again shows the payment.
    PZ().Refresh();
    ASSERT_TRUE(PZ().Locate("DokladS", "f0001"));
    EXPECT_EQ(PZ().FieldByName("UhrazVlastni").AsFloat(), 300);

    // Typed by the user, the paid amount is the user's.
    keys->Focus("fedUhrazVlastni");
    keys->Type("1000");
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(PZ().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(Num("SELECT UhrazVlastni FROM %1.Lpz WHERE DokladS = 'f0001'"), 1000);
}

class ReceivablesPick : public ReceivablesWindow {};

TEST_F(ReceivablesPick, TheCashBookPaysAReceivablePickedInTheWindowAndTheWindowShowsThePayment)
{
    Firm("J");
    TfmLPZ* list = OpenByKeys();
    ASSERT_TRUE(list);
    ASSERT_TRUE(Tree(list).Select(1)); // "f"
    keys->Key(Qt::Key_H, Qt::ControlModifier);
    auto* cash = dynamic_cast<TfmLPokladna*>(keys->WaitActive("TfmLPokladna"));
    ASSERT_TRUE(cash);
    ASSERT_TRUE(Tree(cash).Select(2)); // "p"
    keys->Focus("fedDokladS");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    keys->Focus("fedDatum");
    keys->Type("6.3.2026");

    // F12 on the paid document: the receivables window picks.
    keys->Focus("fedDokladS");
    keys->Key(Qt::Key_F12);
    ASSERT_EQ(keys->WaitActive("TfmLPZ"), list);
    EXPECT_TRUE(list->PickMode);
    // Alt+B and arrows to the invoices' series, then to its receivable.
    keys->Key(Qt::Key_B, Qt::AltModifier);
    keys->Key(Qt::Key_Down);
    keys->Key(Qt::Key_Up);
    ASSERT_EQ(Tree(list).SelectedSeries(), "f");
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_Down);
    keys->Key(Qt::Key_Up);
    ASSERT_EQ(PZ().FieldByName("DokladS").AsString(), "f0001");
    boxes.Expect(ui::IDYES, overwrite);
    keys->Key(Qt::Key_Return);
    ASSERT_EQ(keys->Active(), cash);
    EXPECT_EQ(Pokl().FieldByName("DokladS").AsString(), "f0001");
    EXPECT_EQ(Pokl().FieldByName("Druh").AsString(), "TR");
    EXPECT_EQ(Pokl().FieldByName("Castka").AsFloat(), 1000) << "what remains to be paid";
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(Pokl().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(Paid("f0001"), "1000 1000");

    // Brought to the front, the receivables window shows the payment on the
    // record it stands on.
    keys->Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(keys->Active(), list);
    EXPECT_FALSE(list->PickMode);
    EXPECT_EQ(PZ().FieldByName("DokladS").AsString(), "f0001");
    EXPECT_EQ(PZ().FieldByName("UhrazVlastni").AsFloat(), 1000);
    EXPECT_EQ(list->findChild<lib::TFDBEdit*>("fedUhrazVlastni")->text(), "1000,00");
}

TEST_F(ReceivablesPick, AListOpenedForThePickClosesAfterItAndEscPicksNothing)
{
    Firm("J");
    keys->Key(Qt::Key_H, Qt::ControlModifier);
    auto* cash = dynamic_cast<TfmLPokladna*>(keys->WaitActive("TfmLPokladna"));
    ASSERT_TRUE(cash);
    ASSERT_TRUE(Tree(cash).Select(2)); // "p"
    keys->Focus("fedDokladS");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    keys->Focus("fedDokladS");
    keys->Type("f0002");
    // The typed designation is not taken over; the list locates it and Esc
    // returns with nothing.
    boxes.Expect(ui::IDNO, overwrite);
    keys->Key(Qt::Key_F12);
    auto* list = dynamic_cast<TfmLPZ*>(keys->WaitActive("TfmLPZ"));
    ASSERT_TRUE(list);
    EXPECT_EQ(PZ().FieldByName("DokladS").AsString(), "f0002");
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_Escape);
    ASSERT_EQ(keys->Active(), cash);
    EXPECT_EQ(Pokl().FieldByName("Castka").IsNull(), true) << "nothing was copied";
    EXPECT_FALSE(Window<TfmLPZ>("TfmLPZ")) << "the list opened for the pick closed";
    Pokl().Cancel();
}

} // namespace
} // namespace orbela::test
