// The cash book window driven by keys on the firm's books: opened by Ctrl+H,
// a series chosen, receipts and expenses typed, picked, split and saved, the
// balance in the status bar following them, the journal showing them; the
// window's layout by the firm's type, its suggestions, its calculator and its
// templates.

#include "AgendaWindowFixture.h"
#include "FakeDocuments.h"

#include "ledger/LedgerStation.h"
#include "support/Stations.h"

#include "agendas/ui/TfmCDenik.h"
#include "data/notify/NotifyEvents.h"
#include "agendas/ui/TfmLPokladna.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/Openers.h"
#include "shell/startup/MainOptions.h"

#include <QGroupBox>
#include <QTabBar>

namespace orbela::test {
namespace {

using agendas::TfmLPokladna;
using db::TDataSetState;

const QString kCashNbsp = QString(QChar(0x00A0));

// Another station's program on the firm, in a process of its own: it saves
// cash documents of the series "p" ("<kind>:<amount>" each) through the
// program's rules and says "saved".
const char* const kOtherStation = "ORBELA_CASH_WINDOW_OTHER_STATION";

int RunOtherStation(const QStringList& a)
{
    const QString programDir = a.value(0), dataRoot = a.value(1), firmRoot = a.value(2), mainFile = a.value(3);
    stations::BeginStation(programDir, dataRoot);
    stations::TUnexpectedBoxes user;
    ui::SetMessageService(&user);
    int result = 0;
    {
        stations::TLedgerStation program(mainFile, QStringLiteral("B"));
        QString error;
        if (!program.Connect(firmRoot, firmRoot, error)) {
            stations::Say("failed " + error);
            result = 2;
        } else {
            auto& t = program.dmL->taPokladna();
            for (const QString& document : a.mid(4)) {
                t.Insert();
                t.FieldByName("Doklad").SetAsString(program.dmL->GetPristiDoklad("p"));
                t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
                t.FieldByName("Druh").SetAsString(document.section(u':', 0, 0));
                t.FieldByName("Castka").SetAsFloat(document.section(u':', 1).toDouble());
                t.Post();
            }
            stations::Say(QStringLiteral("saved"));
        }
    }
    if (!user.unexpected.isEmpty()) {
        stations::Say("unexpected " + user.unexpected.join(" / "));
        result = result ? result : 6;
    }
    stations::EndStation();
    return result;
}

[[maybe_unused]] ::testing::Environment* const kOtherStationEnvironment =
    stations::RegisterStation(kOtherStation, RunOtherStation);

class CashBookWindow : public AgendaWindowFixture {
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
    // The firm with a partner, and the kinds picked from their list (F12).
    void Firm(const QString& type)
    {
        OpenFirm(type);
        Other("INSERT INTO %1.LAdresy(Firma, Nazev, Misto) VALUES ('00001', 'Beta', 'Brno')");
        dmL->taAdresy().Refresh();
        session->ExecSQL(QStringLiteral("UPDATE %1 SET LKForm = 'TfmLDruhy', LKFields = 'Druh' WHERE \"Table\" = "
                                        "'LPokl.DB' AND \"Field\" = 'Druh'")
                             .arg(ledger::StoredTableName(dmG->Table("taFields"))));
        dmG->Table("taFields").Refresh();
    }
    TfmLPokladna* OpenByKeys()
    {
        keys->Key(Qt::Key_H, Qt::ControlModifier);
        return dynamic_cast<TfmLPokladna*>(keys->WaitActive("TfmLPokladna"));
    }
    static std::string Focused()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : std::string();
    }
    static std::string Balance(const QString& amount) { return (QStringLiteral("Zůstatek ") + amount).toStdString(); }
    std::string Status2() const { return keys->Status(2).toStdString(); }
};

TEST_F(CashBookWindow, TheMainRoadByKeys)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    Firm("J");
    TfmLPokladna* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Pokladna");
    EXPECT_EQ(Nodes(*w), QStringList({"Vše", "e ... Pokladna EUR", "p ... Pokladna", "pa ... Pokladna A"}));
    EXPECT_EQ(Status2(), Balance("     0,00"));
    EXPECT_EQ(w->StatusBar1->Hint(2), "Konečný stav hotovosti v pokladně");

    // Alt+B and an arrow to the series "p".
    keys->Key(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), w->twNavig);
    keys->Key(Qt::Key_Down);
    ASSERT_EQ(Tree(w).SelectedSeries(), "p");

    // A receipt: the next designation, the date suggested (today in a fresh ini).
    keys->Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), "fedDoklad");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Pokl().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Pokl().FieldByName("Doklad").AsString(), "p0001");
    keys->Focus("fedDatum");
    EXPECT_EQ(Pokl().FieldByName("Datum").AsDate(), QDate(2026, 3, 20));
    keys->Type("5.3.2026");
    // A kind typed, picked from its list by F12 and Enter: the text is next.
    keys->Focus("fedDruh");
    keys->Type("TR");
    keys->Key(Qt::Key_F12);
    shell::TfmAbsDb* kinds = keys->WaitActive("TfmLDruhy");
    ASSERT_TRUE(kinds);
    EXPECT_TRUE(kinds->PickMode);
    EXPECT_EQ(dmL->taDruhy().FieldByName("Druh").AsString(), "TR");
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_Return);
    ASSERT_EQ(keys->Active(), w);
    EXPECT_EQ(Pokl().FieldByName("Druh").AsString(), "TR");
    EXPECT_EQ(Focused(), "fedText");
    // The partner code and Enter go to the VAT date.
    keys->Focus("fedFirma");
    keys->Type("00001");
    keys->Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), "fedDatumDPH");
    // Both VAT lines and the amount, saved by F9.
    keys->Type("5.3.2026");
    keys->Focus("fedZaklDPHz");
    keys->Type("100");
    keys->Focus("fedDPHz");
    keys->Type("21");
    keys->Focus("fedZaklDPHs");
    keys->Type("200");
    keys->Focus("fedDPHs");
    keys->Type("24");
    keys->Focus("fedCastka");
    keys->Type("345");
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(Pokl().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(Status2(), Balance("   345,00"));

    // An expense lowers it; its date is the one typed last.
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    keys->Focus("fedDatum");
    EXPECT_EQ(Pokl().FieldByName("Datum").AsDate(), QDate(2026, 3, 5));
    keys->Focus("fedDruh");
    keys->Type("NA");
    keys->Focus("fedCastka");
    keys->Type("45,5");
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(Pokl().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Status2(), Balance("   299,50"));
    EXPECT_EQ(keys->GridRows({"Doklad", "Druh", "Castka"}), QStringList({"p0001|TR|345,00", "p0002|NA|45,50"}));

    // The journal shows both.
    keys->Key(Qt::Key_D, Qt::ControlModifier);
    auto* journal = dynamic_cast<agendas::TfmCDenik*>(keys->WaitActive("TfmCDenik"));
    ASSERT_TRUE(journal);
    ASSERT_TRUE(Tree(journal).Select(Nodes(*journal).indexOf("p ... Pokladna")));
    EXPECT_EQ(keys->GridRows({"Doklad", "Druh", "Celkem"}), QStringList({"p0001|TR|345,00", "p0002|NA|45,50"}));

    // Closed and opened again: the same series, the date typed suggested.
    CloseWindows();
    w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(Tree(w).SelectedSeries(), "p");
    EXPECT_EQ(Status2(), Balance("   299,50"));
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    keys->Focus("fedDatum");
    EXPECT_EQ(Pokl().FieldByName("Datum").AsDate(), QDate(2026, 3, 5));
    Pokl().Cancel();
}


TEST_F(CashBookWindow, CalculatedValuesFollowWhatIsTypedBeforeTheSave)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    AddVatRates();
    Firm("J");
    TfmLPokladna* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(2)); // "p"
    keys->Focus("fedDoklad");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Pokl().State(), TDataSetState::dsInsert);
    auto shown = [w](const char* field) {
        auto* e = w->findChild<lib::TFDBEdit*>(QStringLiteral("fed") + QLatin1String(field));
        return e ? e->text().trimmed().toStdString() : std::string("(no edit)");
    };
    auto retype = [this](const char* field, const QString& text, const char* next) {
        keys->Focus(QStringLiteral("fed") + QLatin1String(field));
        keys->SelectAll();
        if (text.isEmpty())
            keys->Key(Qt::Key_Delete);
        else
            keys->Type(text);
        keys->Focus(QStringLiteral("fed") + QLatin1String(next));
    };
    // The kind's name follows the kind typed, and another kind typed over it.
    retype("Druh", "TR", "Text");
    EXPECT_EQ(shown("CaNazevDruhu"), "Tržby");
    retype("Druh", "NA", "Text");
    EXPECT_EQ(shown("CaNazevDruhu"), "Nákup");
    // The rate marks come with the VAT date and go with it.
    retype("DatumDPH", "5.3.2026", "ZaklDPHz");
    EXPECT_EQ(shown("CaOznDPHz") + shown("CaOznDPHs") + shown("CaOznDPH0"), "21%12%0%");
    // The total while the base and its tax are typed.
    retype("ZaklDPHz", "100", "DPHz");
    retype("DPHz", "21", "ZaklDPHs");
    EXPECT_EQ(Pokl().FieldByName("CaCelkemV").AsFloat(), 121);
    EXPECT_EQ(shown("CaCelkemV"), Pokl().FieldByName("CaCelkemV").DisplayText().trimmed().toStdString());
    retype("DatumDPH", "", "Text");
    EXPECT_EQ(shown("CaOznDPHz") + shown("CaOznDPHs") + shown("CaOznDPH0"), "");
    EXPECT_EQ(Pokl().State(), TDataSetState::dsInsert) << "nothing was saved";
    Pokl().Cancel();
}

// The status bar counts the records after every change: a save, a delete,
// and the data a restore put in place of the open ones (the restore closes
// every dataset and opens it again with no handler of its own).
TEST_F(CashBookWindow, TheRecordCountFollowsASaveADeleteAndARestore)
{
    Firm("J");
    Add("p0001", "TR", 10);
    Add("p0002", "TR", 20);
    TfmLPokladna* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(2)); // "p"
    EXPECT_EQ(keys->Status(0), "Vše 2");
    keys->Focus("fedCastka");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    keys->Focus("fedDatum");
    keys->Focus("fedDruh");
    keys->Type("TR");
    keys->Focus("fedCastka");
    keys->Type("30");
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(Pokl().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(keys->Status(0), "Vše 3");
    ASSERT_TRUE(Go("p0001"));
    Pokl().Delete();
    TKeyDriver::Settle();
    EXPECT_EQ(keys->Status(0), "Vše 2");

    dmG->CloseAllDataSets();
    Other("DELETE FROM %1.LPokl WHERE Doklad = 'p0002'");
    dmG->ReopenDataSets();
    TKeyDriver::Settle();
    EXPECT_EQ(keys->Status(0), "Vše 1");
}

// A restore closes every dataset and opens it again without its handlers:
// the open window shows its looked-up and calculated fields again, without F9.
TEST_F(CashBookWindow, ARestoreLeavesTheCalculatedFieldsShown)
{
    Firm("J");
    Add("p0001", "TR", 10);
    TfmLPokladna* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(2)); // "p"
    ASSERT_TRUE(Go("p0001"));
    TKeyDriver::Settle();
    auto shown = [w](const char* field) {
        auto* e = w->findChild<lib::TFDBEdit*>(QStringLiteral("fed") + QLatin1String(field));
        return e ? e->text().trimmed().toStdString() : std::string("(no edit)");
    };
    const std::vector<const char*> fields{"CaNazevDruhu", "CaCelkemV"};
    std::vector<std::string> before;
    for (const char* f : fields)
        before.push_back(shown(f));
    ASSERT_EQ(before[0], "Tržby");
    ASSERT_FALSE(before[1].empty());

    dmG->CloseAllDataSets();
    dmG->ReopenDataSets();
    TKeyDriver::Settle();
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(shown(fields[i]), before[i]) << fields[i];
        EXPECT_EQ(Pokl().FieldByName(fields[i]).DisplayText().trimmed().toStdString(), before[i]) << fields[i];
    }
}

// The program ends by freeing its main window, then the data modules: the
// agenda windows leave the modules' notifications before the modules go.
TEST_F(CashBookWindow, FreeingTheMainWindowTakesTheAgendaWindowsOutOfTheNotifications)
{
    Firm("J");
    ASSERT_TRUE(OpenByKeys());
    keys->Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(keys->WaitActive("TfmCDenik"));
    const std::vector<data::TNotifyEvents*> hubs{dmL->Notify(QStringLiteral("nePokladna")), &dmC->Notify(0)};
    auto subscribers = [&hubs] {
        int n = 0;
        for (data::TNotifyEvents* hub : hubs)
            for (int type = data::htDataChange; type <= data::htAfterDelete; ++type)
                n += hub->List(type).Count();
        return n;
    };
    ASSERT_GT(subscribers(), 0);
    keys.reset();
    shell::fmMain->Free();
    TKeyDriver::Settle();
    EXPECT_FALSE(shell::fmMain);
    EXPECT_EQ(subscribers(), 0);
    EXPECT_TRUE(shell::DataForms().isEmpty());
}

TEST_F(CashBookWindow, OpravitInTheDiscrepancyDialogLeavesTheRecordInEditOnTheNamedFieldAndTheBalanceAsItWas)
{
    Firm("J");
    Other("UPDATE %1.Ldoklady SET PS = 1000 WHERE Rada = 'p'");
    dmL->taDoklRady().Refresh();
    TfmLPokladna* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(2)); // "p"
    EXPECT_EQ(Status2(), Balance(" 1" + kCashNbsp + "000,00"));
    keys->Focus("fedCastka");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    keys->Focus("fedDatum");
    keys->Focus("fedCastka");
    keys->Type("80");
    // No kind: the rules refuse; "Opravit" on the kind's line.
    dialogs.ExpectCheck(ui::IDOK, 0);
    keys->Key(Qt::Key_F9);
    EXPECT_EQ(Pokl().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Focused(), "fedDruh");
    EXPECT_EQ(Pokl().FieldByName("Castka").AsFloat(), 80) << "nothing typed is lost";
    EXPECT_EQ(Status2(), Balance(" 1" + kCashNbsp + "000,00"));
    keys->Type("TR");
    keys->Key(Qt::Key_F9);
    EXPECT_EQ(Pokl().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Status2(), Balance(" 1" + kCashNbsp + "080,00"));
}

TEST_F(CashBookWindow, AHouseholdKeepsItsCashOnThePanelHotovost)
{
    lib::TClockOverride clock(QDate(2026, 4, 2));
    Firm("H");
    TfmLPokladna* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(keys->Caption(), "Hotovost");
    EXPECT_EQ(w->GetReportKey(), "Hotovost");
    EXPECT_TRUE(w->paHotovost->isVisibleTo(w));
    EXPECT_FALSE(w->paDoklad->isVisibleTo(w));
    EXPECT_FALSE(w->paMena2->isVisibleTo(w)) << "the firm keeps no foreign currencies";
    EXPECT_EQ(w->BaseWidth, 580);
    ASSERT_TRUE(Tree(w).Select(2)); // "p"

    keys->Focus("fedDokladH");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    keys->Focus("fedDatumH");
    EXPECT_EQ(Pokl().FieldByName("Datum").AsDate(), QDate(2026, 4, 2));
    keys->Focus("fedDruhH");
    keys->Type("TR");
    keys->Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), "fedTextH");
    keys->Focus("fedFirmaH");
    keys->Type("00001");
    keys->Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), "fedCastkaH");
    keys->Type("75");
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(Pokl().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
    EXPECT_EQ(Status2(), Balance("    75,00"));
    EXPECT_EQ(Scalar("SELECT Celkem FROM " + ledger::StoredTableName(dmC->taDenik()) + " WHERE Doklad = 'p0001'"), 75.0)
        << "the household's journal row";
}

TEST_F(CashBookWindow, ADoubleEntryFirmOpensNoWindowFromItAndHasNoReportGroup)
{
    Firm("P");
    TfmLPokladna* w = OpenByKeys();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetReportKey(), "");
    EXPECT_TRUE(w->paPU->isVisibleTo(w));
    EXPECT_FALSE(w->paJU->isVisibleTo(w));
    ASSERT_TRUE(Tree(w).Select(2));
    keys->Focus("fedDruh");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    keys->Focus("fedDruh");
    keys->Type("TR");
    keys->Key(Qt::Key_F12);
    EXPECT_EQ(keys->Active(), w);
    EXPECT_EQ(shell::DataForms().size(), 1);
    bool wasOpen = true, known = true;
    EXPECT_FALSE(w->OpenFormByClassName("TfmCDenik", wasOpen, known, true));
    EXPECT_EQ(shell::DataForms().size(), 1);
    Pokl().Cancel();
}

TEST_F(CashBookWindow, TheCalculatorSplitsTheFocusedAmountAndATemplateInsertsADocumentOfItsOwn)
{
    Firm("J");
    TfmLPokladna* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(2)); // "p"
    bool calculated = false;
    double typed = 121;
    shell::DataWindowServices().ShowKalkulackaDPH = [&](bool& reduced, double&, bool& vatShown, double amount,
                                                        double, double& base, double& vat) {
        calculated = true;
        EXPECT_FALSE(reduced);
        EXPECT_EQ(amount, typed);
        reduced = true;
        vatShown = true;
        base = 110;
        vat = 11;
        return true;
    };
    keys->Focus("fedZaklDPHz");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    keys->Focus("fedZaklDPHz");
    keys->Type("121");
    keys->Key(Qt::Key_Return);
    keys->Focus("fedZaklDPHz");
    ASSERT_TRUE(w->RunCalculator());
    EXPECT_TRUE(calculated);
    for (auto [field, value] : {std::pair{"ZaklDPHs", 110.0}, {"DPHs", 11.0}, {"ZaklDPHz", 0.0}, {"DPHz", 0.0}})
        EXPECT_EQ(Pokl().FieldByName(field).AsFloat(), value) << field;
    Pokl().Cancel();

    // A number still being typed (no Enter yet) is what the calculator splits.
    calculated = false;
    typed = 242;
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    keys->Focus("fedZaklDPHz");
    keys->Type("242");
    ASSERT_TRUE(w->RunCalculator());
    EXPECT_TRUE(calculated);
    EXPECT_EQ(Pokl().FieldByName("ZaklDPHs").AsFloat(), 110.0);
    Pokl().Cancel();

    // A posted document's template: a new document of the series, not posted.
    Add("p0001", "TR", 10);
    const QString text = w->GetRecordText();
    w->InsertFromText(text);
    EXPECT_EQ(Pokl().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Pokl().FieldByName("Doklad").AsString(), "p0002");
    EXPECT_EQ(Pokl().FieldByName("Uctovano").AsString(), "N");
    EXPECT_EQ(Pokl().FieldByName("Druh").AsString(), "TR");
    Pokl().Cancel();
}

class CashBalance : public CashBookWindow {};

TEST_F(CashBalance, IsShownAfterTheOutermostSaveEndedAndReadAnewAtEachShowing)
{
    Firm("J");
    TfmLPokladna* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(2)); // "p"
    EXPECT_EQ(Status2(), Balance("     0,00"));

    // A save inside a transaction that then rolls back never shows.
    dmL->dbS().StartTransaction();
    Add("p0001", "TR", 100);
    EXPECT_EQ(Status2(), Balance("     0,00")) << "not while the transaction is open";
    dmL->dbS().Rollback();
    TKeyDriver::Settle();
    EXPECT_EQ(Status2(), Balance("     0,00"));
    Pokl().Refresh();

    // A save of its own shows at once.
    Add("p0001", "TR", 100);
    TKeyDriver::Settle();
    EXPECT_EQ(Status2(), Balance("   100,00"));

    // Another station's totals: at the next showing.
    Other("UPDATE %1.Ldoklady SET Prijem = Prijem + 0.1 WHERE Rada = 'p'");
    Other("UPDATE %1.Ldoklady SET PS = 0.2 WHERE Rada = 'pa'");
    EXPECT_EQ(Status2(), Balance("   100,00"));
    ASSERT_TRUE(Tree(w).SelectRoot());
    EXPECT_EQ(Status2(), Balance("   100,30")) << "every cash series";
    ASSERT_TRUE(Tree(w).Select(2));
    EXPECT_EQ(Status2(), Balance("   100,10"));

    // A delete shows it again.
    ASSERT_TRUE(Go("p0001"));
    Pokl().Delete();
    TKeyDriver::Settle();
    EXPECT_EQ(Status2(), Balance("     0,10"));
}

// Another station saves documents into the series shown; this window's rows
// read again (F9 on the list, F9 in the form with nothing typed, a move to
// another row) bring its balance with them: the sum of the stored documents.
TEST_F(CashBalance, FollowsAnotherStationsSavesWhenTheRowsAreReadAgain)
{
    Firm("J");
    TfmLPokladna* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(2)); // "p"
    Add("p0001", "TR", 100);
    TKeyDriver::Settle();
    ASSERT_EQ(Status2(), Balance("   100,00"));
    const auto stored = [this] {
        return OtherValue("SELECT printf('%.2f', SUM(CASE SmerPlatby WHEN 'P' THEN Castka ELSE -Castka END)) "
                          "FROM %1.LPokl")
            .toString()
            .replace(u'.', u',');
    };
    const auto otherSaves = [&](const QStringList& documents) {
        const QStringList said = stations::RunStationToEnd(
            kOtherStation, QStringLiteral("CashBalance"),
            QStringList{programDir, dataRoot, firmRoot, tmp.file(QStringLiteral("station.sqlite"))} + documents);
        ASSERT_EQ(said, QStringList{QStringLiteral("saved")});
    };

    const struct {
        const char* road;
        QStringList documents;
        std::function<void()> readAgain;
        QString stored, shown;
    } roads[] = {
        {"F9 on the list", {"TR:250", "NA:40.5"},
         [&] {
             keys->Focus("FDBGrid1");
             keys->Key(Qt::Key_F9);
         },
         "309,50", "   309,50"},
        {"F9 in the form", {"NA:9.5"},
         [&] {
             keys->Focus("fedText");
             keys->Key(Qt::Key_F9);
         },
         "300,00", "   300,00"},
        {"a move to the last row", {"TR:1000"},
         [&] {
             keys->Focus("FDBGrid1");
             keys->Key(Qt::Key_End, Qt::ControlModifier);
         },
         "1300,00", " 1" + kCashNbsp + "300,00"},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        const std::string before = Status2();
        otherSaves(r.documents);
        TKeyDriver::Settle();
        ASSERT_EQ(stored(), r.stored);
        EXPECT_EQ(Status2(), before) << "nothing read yet";
        r.readAgain();
        TKeyDriver::Settle();
        ASSERT_EQ(Pokl().State(), TDataSetState::dsBrowse) << dialogs.Report().toStdString();
        EXPECT_EQ(Status2(), Balance(r.shown));
    }
}

} // namespace
} // namespace orbela::test
