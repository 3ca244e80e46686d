// The payment orders window driven by keys on the firm's books: opened by
// Ctrl+R, an order typed with the account name remembered, an item paying a
// payable chosen by its designation, the order's sums shown, the order
// exported as the payment file from the functions menu, and exported again
// over the same file; the report groups by the firm's type and the template
// without a series.

#include "AgendaWindowFixture.h"
#include "FakeDocuments.h"

#include "agendas/ui/ItemsTabs.h"
#include "agendas/ui/TfmLPrevPrik.h"
#include "lib/table/ui/FDBGrid.h"
#include "platform/ini/IniFile.h"
#include "shell/ui/AgendaCommands.h"
#include "support/TempDir.h"

#include <QFile>

namespace orbela::test {
namespace {

using agendas::TfmLPrevPrik;
using db::TDataSetState;

class PaymentOrdersWindow : public AgendaWindowFixture {
protected:
    void SetUp() override
    {
        AgendaWindowFixture::SetUp();
        RegisterFakeDocuments();
    }
    // The firm with the order series "pp", its account "A" (the firm record's
    // own) with the bank's client data, and the payable f0002 to the
    // partner's account.
    void Firm(const QString& type)
    {
        AddPaymentOrderLists();
        OpenFirm(type);
        AddPaymentOrderFirm();
        Other("UPDATE %1.LFirma SET BaUcet = '2000145399', KodBanky = '0800'");
        Other("UPDATE %1.LFirmaUc SET ZkrNazev = 'Ukazkova firma', CisloKlienta = '1234567890', IntervalOd = '001',"
              " IntervalDo = '999', PevnaCastKlice = '000000', CisloPobocky = '001', CestaProPP = ?",
              {dir.path()});
        Other("UPDATE %1.Lpz SET BaUcet = '1234567899', KodBanky = '0100', KonSym = '0308', SpecSym = '5'"
              " WHERE DokladS = 'f0002'");
        for (lib::TFTable* t : {&dmL->taDoklRady(), &dmL->taFirmaUct(), &dmL->taAdresy(), &dmL->taFirma(), &dmL->taPZ()})
            t->Refresh();
        dmG->Table("taFields").Refresh();
    }
    TfmLPrevPrik* OpenByKeys()
    {
        keys->Key(Qt::Key_R, Qt::ControlModifier);
        return dynamic_cast<TfmLPrevPrik*>(keys->WaitActive("TfmLPrevPrik"));
    }
    lib::TFTable& Prik() const { return dmL->taPrevPrik(); }
    lib::TFTable& PrikItems() const { return dmL->taPrevPrikP(); }
    static int Column(lib::TFDBGrid* grid, const QString& field)
    {
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->ColumnField(c) && grid->ColumnField(c)->FieldName() == field)
                return c;
        return -1;
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    TempDir dir;
};

TEST_F(PaymentOrdersWindow, TheMainRoadByKeys)
{
    lib::TClockOverride clock(QDate(2026, 3, 14));
    Firm("J");
    TfmLPrevPrik* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Příkazy k úhradě");
    EXPECT_EQ(w->NazevUctu, "A") << "the firm's own account, in a fresh ini";
    EXPECT_EQ(w->GetReportKey(), "PrevodniPrikazy");

    // Alt+B to the series, a new order: the account name suggested, the rules fill the account.
    keys->Key(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), w->twNavig);
    ASSERT_EQ(Tree(w).SelectedSeries(), "pp");
    keys->Focus("fedNazevUctu");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Prik().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Prik().FieldByName("Doklad").AsString(), "pp0001");
    keys->Focus("fedDatum");
    keys->Focus("fedNazevUctu");
    EXPECT_EQ(Prik().FieldByName("NazevUctu").AsString(), "A");
    EXPECT_EQ(Prik().FieldByName("BaUcet").AsString(), "2000145399");
    EXPECT_EQ(Prik().FieldByName("KodBanky").AsString(), "0800");
    keys->Focus("fedDatumSpl");
    keys->Type("15.3.2026");

    // Alt+P saves the order as its items are entered; a new item paying the
    // payable f0002: Yes to the question copies its account, symbols and amount.
    keys->Key(Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(w->Tabs->Tab(), 1);
    EXPECT_EQ(Prik().State(), TDataSetState::dsBrowse);
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(PrikItems().State(), TDataSetState::dsInsert);
    w->Tabs->FDBGrid2->SetSelectedIndex(Column(w->Tabs->FDBGrid2, "DokladS"));
    boxes.Expect(ui::IDYES, "Přepsat hodnoty");
    PrikItems().FieldByName("DokladS").SetAsString("f0002");
    keys->Key(Qt::Key_F9);
    for (const auto& l : dialogs.Lists())
        ADD_FAILURE() << (l.errors + l.warnings).join("; ").toStdString();
    ASSERT_EQ(PrikItems().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_EQ(PrikItems().FieldByName("BaUcet").AsString(), "1234567899");
    EXPECT_EQ(PrikItems().FieldByName("VarSym").AsString(), "222");
    EXPECT_EQ(PrikItems().FieldByName("Castka").AsFloat(), 1000);
    // The order shows its sums.
    keys->Key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(Prik().FieldByName("Celkem").AsFloat(), 1000);
    EXPECT_EQ(Prik().FieldByName("PocetPolozek").AsInteger(), 1);

    // "&Export" from the functions menu: the save dialog proposes the name,
    // without its own overwrite question.
    const QString file = dir.file("14030001.KPC");
    dialogs.Expect(file);
    ASSERT_TRUE(w->Commands->RunItem(w->miExport));
    ASSERT_EQ(dialogs.OfferedFiles().size(), 1u);
    EXPECT_EQ(dialogs.OfferedFiles()[0].name, file);
    EXPECT_FALSE(dialogs.OfferedFiles()[0].confirmOverwrite);
    EXPECT_EQ(Read(file), "UHL1140326Ukazkova firma      1234567890001999000000      \r\n"
                          "1 1501 001001 0800\r\n"
                          "2 0000002000145399 100000 150326\r\n"
                          "0000001234567899 100000 222 01000308 5\r\n"
                          "3 +\r\n"
                          "5 +\r\n");
    // Again, and No keeps the file.
    QFile::resize(file, 10);
    dialogs.Expect(file);
    boxes.Expect(ui::IDNO, "již existuje, přepsat?");
    ASSERT_TRUE(w->Commands->RunItem(w->miExport));
    EXPECT_EQ(Read(file).size(), 10);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();

    // Closed and opened again: the account name is remembered.
    CloseWindows();
    w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->NazevUctu, "A");
}

TEST_F(PaymentOrdersWindow, TheReportGroupFollowsTheFirmAndATemplateNeedsASeries)
{
    Firm("J");
    TfmLPrevPrik* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(1));
    Prik().Insert();
    Prik().FieldByName("Datum").SetValue(QDate(2026, 3, 10));
    Prik().FieldByName("NazevUctu").SetAsString("A");
    Prik().Post();
    PrikItems().Insert();
    PrikItems().FieldByName("Firma").SetAsString("00001");
    PrikItems().FieldByName("Castka").SetAsFloat(70);
    PrikItems().Post();
    const QString text = w->GetRecordText();
    ASSERT_TRUE(Tree(w).SelectRoot());
    boxes.Expect(ui::IDOK, "Nový příkaz podle vzoru lze uložit pouze do konkrétní řady dokladů. Vyberte řadu v obsahu (Alt+B).");
    w->InsertFromText(text);
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    ASSERT_TRUE(Tree(w).Select(1));
    {
        lib::TClockOverride clock(QDate(2026, 4, 2));
        w->InsertFromText(text);
    }
    EXPECT_EQ(Prik().FieldByName("Doklad").AsString(), "pp0002");
    EXPECT_EQ(Prik().FieldByName("DatumSpl").AsDate(), QDate(2026, 4, 2));
    EXPECT_EQ(Prik().FieldByName("Celkem").AsFloat(), 70);
    EXPECT_EQ(PrikItems().RecordCount(), 1);
    // The tab change saves nothing.
    PrikItems().Edit();
    PrikItems().FieldByName("Castka").SetAsFloat(71);
    ASSERT_TRUE(w->Tabs->ShowTab(0));
    EXPECT_EQ(PrikItems().State(), TDataSetState::dsEdit);
    PrikItems().Cancel();
    struct Case {
        const char* type;
        const char* key;
    };
    for (const Case& c : {Case{"H", "PrikazyKUhrade"}, Case{"P", ""}}) {
        Other("UPDATE %1.LFirma SET TypOrganizace = ?", {QString::fromLatin1(c.type)});
        dmL->taFirma().Refresh();
        EXPECT_EQ(w->GetReportKey(), c.key) << c.type;
    }
}

} // namespace
} // namespace orbela::test
