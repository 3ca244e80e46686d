// The firm settings window: its tree by organisation type, the pages it
// hosts, the save when a page is left and the options the other windows
// follow, and the window driven by keys.
#include "FirmSettingsFixture.h"

#include "admin/settings/SettingsTree.h"
#include "agendas/ui/TfmLBanka.h"
#include "data/paths/Paths.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/RootForm.h"

#include <QShortcut>

using namespace orbela;
using namespace orbela::test;
using admin::TfmFirmaNastaveni;

namespace {

class FirmSettings : public FirmSettingsFixture {};

const QStringList kCommon{"Společná nastavení", "  Základní údaje", "  Dokladové řady", "  Druhy účtování",
                          "  DPH", "  Ostatní daně", "  Odečitatelné položky", "  Organizační struktura",
                          "  Homebanking", "  Logo", "  Poznámka", "  Zpracovávané období", "Prodej", "Kancelář"};

} // namespace

TEST_F(FirmSettings, TheTreeFollowsTheFirmAndKeepsThePageOfTheSameCaption)
{
    Firm("P");
    TfmFirmaNastaveni* w = OpenSettings();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Nastavení firmy");
    struct TCase {
        const char* select; // the node selected before the firm changes
        const char* type;   // the firm's new organisation type
        QStringList tree;
        QStringList expanded;
        const char* selected; // the node selected after
    };
    const TCase cases[] = {
        {"Algoritmy výkazů", "P", kCommon + QStringList{"Účetnictví", "  Algoritmy výkazů", "Daňová kancelář"},
         {"Společná nastavení", "Účetnictví"}, "Algoritmy výkazů"},
        {"Algoritmy výkazů", "J", kCommon + QStringList{"Účetnictví", "Daňová kancelář"}, {"Společná nastavení"},
         "Společná nastavení"},
        {"Účetnictví", "P", kCommon + QStringList{"Účetnictví", "  Algoritmy výkazů", "Daňová kancelář"},
         {"Společná nastavení", "Účetnictví"}, "Účetnictví"},
        {"DPH", "H",
         {"Společná nastavení", "  Základní údaje", "  Dokladové řady", "  Druhy účtování", "  Organizační struktura",
          "  Homebanking", "  Poznámka", "  Zpracovávané období", "Kancelář", "Účetnictví", "Daňová kancelář"},
         {"Společná nastavení"}, "Společná nastavení"},
        {"Zpracovávané období", "J", kCommon + QStringList{"Účetnictví", "Daňová kancelář"}, {"Společná nastavení"},
         "Zpracovávané období"},
    };
    for (const TCase& c : cases) {
        Select(*w, QString::fromUtf8(c.select));
        SetType(QLatin1String(c.type));
        w->FirmChanged();
        TKeyDriver::Settle();
        EXPECT_EQ(Tree(*w), c.tree) << c.select << " " << c.type;
        QStringList expanded;
        for (QTreeWidgetItem* item : w->Items())
            if (item->isExpanded())
                expanded << item->text(0);
        EXPECT_EQ(expanded, c.expanded) << c.type;
        EXPECT_EQ(Selected(*w), QString::fromUtf8(c.selected)) << c.select << " " << c.type;
        EXPECT_EQ(w->laHeader->text(), admin::NodePath(admin::SettingsNodes(c.type), w->SelectedIndex()));
        ASSERT_TRUE(w->Page());
    }
}

TEST_F(FirmSettings, AStoredPageIsSelectedAndCutToTheTree)
{
    Firm("H");
    struct TCase {
        int stored;
        const char* selected;
    };
    const TCase cases[] = {{3, "Druhy účtování"}, {99, "Daňová kancelář"}, {-4, "Společná nastavení"}};
    for (const TCase& c : cases) {
        {
            ini::TIniFile ini(data::UserIniFile());
            ini.WriteInteger(shell::GetFormKey(QStringLiteral("fmFirmaNastaveni")), "SelectedPage", c.stored);
            ini.UpdateFile();
        }
        TfmFirmaNastaveni* w = OpenSettings();
        ASSERT_TRUE(w);
        EXPECT_EQ(Selected(*w), QString::fromUtf8(c.selected)) << c.stored;
        w->Free();
        TKeyDriver::Settle();
    }
}

TEST_F(FirmSettings, TheFirstTwoNodesShareOnePage)
{
    Firm("J");
    TfmFirmaNastaveni* w = OpenSettings();
    admin::TfmFirmaAbsPage* top = w->Page();
    ASSERT_TRUE(PageAs<admin::TfmLFirmaZakladni>(*w));
    Select(*w, "Základní údaje");
    EXPECT_EQ(w->Page(), top);
    EXPECT_EQ(w->laHeader->text(), "Společná nastavení - Základní údaje");
    // The accelerators of a page's labels go with the page ("P.O. bo&x").
    auto accelerators = [&] {
        QList<QKeySequence> keys;
        for (QShortcut* s : w->findChildren<QShortcut*>())
            keys << s->key();
        return keys;
    };
    EXPECT_TRUE(accelerators().contains(QKeySequence(Qt::ALT | Qt::Key_X)));
    Select(*w, "DPH");
    EXPECT_TRUE(PageAs<admin::TfmLFirmaDPH>(*w));
    EXPECT_EQ(w->laHeader->text(), "Společná nastavení - DPH");
    TKeyDriver::Settle();
    EXPECT_FALSE(accelerators().contains(QKeySequence(Qt::ALT | Qt::Key_X)));
}

TEST_F(FirmSettings, LeavingAPageSavesItsRecords)
{
    Firm("J");
    TfmFirmaNastaveni* w = OpenSettings();
    // A plain change is saved when the page is left.
    Firma().Edit();
    Firma().FieldByName("Telefon").SetAsString("602 123 456");
    Select(*w, "Dokladové řady");
    EXPECT_EQ(Firma().State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(StoredFirma("Telefon"), "602 123 456");

    // A check the user answers by fixing the record keeps it in edit; its own
    // dialog is the one box, and the page changes.
    Select(*w, "Základní údaje");
    Firma().Edit();
    Firma().FieldByName("ICO").SetAsString("12345678");
    dialogs.ExpectCheck(ui::IDOK, 0, true);
    Select(*w, "Druhy účtování");
    EXPECT_EQ(Firma().State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_EQ(w->laHeader->text(), "Společná nastavení - Druhy účtování");
    EXPECT_EQ(StoredFirma("ICO"), "");

    // Any other failure is told with its message, and the page still changes.
    Firma().FieldByName("ICO").SetAsString("25596641");
    FirmaWritesFail(true);
    boxes.Expect(ui::IDOK, "Chyba při ukládání změn v nastavení firmy:\n");
    Select(*w, "Poznámka");
    EXPECT_EQ(w->laHeader->text(), "Společná nastavení - Poznámka");
    EXPECT_EQ(StoredFirma("ICO"), "");
    FirmaWritesFail(false);
    Firma().Cancel();
}

TEST_F(FirmSettings, TheOtherWindowsFollowTheVatSwitchOnlyWhenItIsSaved)
{
    Firm("J");
    TfmFirmaNastaveni* w = OpenSettings();
    Select(*w, "DPH");
    std::vector<TStandIn*> others{shell::CreateForm<TStandIn>(), shell::CreateForm<TStandIn>()};
    for (TStandIn* o : others)
        o->Frame()->show();
    w->RestoreOrBringToFront();
    TKeyDriver::Settle();
    auto applied = [&] {
        QList<int> counts;
        for (TStandIn* o : others)
            counts << o->Applied;
        return counts;
    };
    // Left without an edit: nothing to follow.
    Select(*w, "Ostatní daně");
    Select(*w, "DPH");
    EXPECT_EQ(applied(), QList<int>({0, 0}));
    auto* platce = w->Page()->findChild<lib::TFDBCheckBox*>("cbPlatDPH");
    ASSERT_TRUE(platce);
    const bool before = Firma().FieldByName("PlatDPH").AsBoolean();
    platce->click();
    EXPECT_EQ(applied(), QList<int>({0, 0}));
    Select(*w, "Ostatní daně");
    EXPECT_EQ(applied(), QList<int>({1, 1}));
    EXPECT_EQ(Value("SELECT PlatDPH FROM %1.LFirma").toBool(), !before);
    for (TStandIn* o : others)
        o->Free();
}

TEST_F(FirmSettings, EveryPageIsReachedByKeys)
{
    Firm("P");
    keys->Key(Qt::Key_I, Qt::ControlModifier);
    TfmFirmaNastaveni* w = admin::fmFirmaNastaveni;
    ASSERT_TRUE(w);
    keys->Key(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), w->twObsah);
    const QList<admin::TSettingsNode> nodes = admin::SettingsNodes("P");
    for (int i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(w->laHeader->text(), admin::NodePath(nodes, i));
        ASSERT_TRUE(w->Page());
        EXPECT_EQ(shell::FormClassName(w->Page()), nodes[i].PageClass);
        // Enter goes to the page's first control (a page of buttons alone
        // has none) and Alt+B back to the tree.
        QWidget* first = w->Page()->FirstControl();
        keys->Key(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), first ? first : w->twObsah) << nodes[i].Caption.toStdString();
        keys->Key(Qt::Key_B, Qt::AltModifier);
        keys->Key(Qt::Key_Down);
    }
    // Esc from the tree closes the window.
    keys->Key(Qt::Key_Escape);
    EXPECT_FALSE(admin::fmFirmaNastaveni);
}

namespace {

// Boxes answered with OK; showing one brings another window to the front, as
// a real box takes the activation from the window behind it.
class TActivatingBoxes final : public ui::IMessageService {
public:
    explicit TActivatingBoxes(shell::TfmAbs& other) : other_(other) {}
    int MessageBox(const QString& text, const QString&, int) override
    {
        Texts << text;
        other_.RestoreOrBringToFront();
        TKeyDriver::Settle();
        return ui::IDOK;
    }
    void SetBusyCursor(bool) override {}
    QStringList Texts;

private:
    shell::TfmAbs& other_;
};

} // namespace

TEST_F(FirmSettings, AnotherWindowActivatedOrTheClosingSavesThePageOnce)
{
    Firm("J");
    TfmFirmaNastaveni* w = OpenSettings();
    TStandIn* other = shell::CreateForm<TStandIn>();
    other->Frame()->show();
    w->RestoreOrBringToFront();
    TKeyDriver::Settle();
    // Another window activated saves the page.
    Firma().Edit();
    Firma().FieldByName("Telefon").SetAsString("602 000 111");
    other->RestoreOrBringToFront();
    TKeyDriver::Settle();
    EXPECT_EQ(StoredFirma("Telefon"), "602 000 111");

    // A failed save tells it once: its own box, taking the activation, saves nothing more.
    w->RestoreOrBringToFront();
    TKeyDriver::Settle();
    FirmaWritesFail(true);
    Firma().Edit();
    Firma().FieldByName("Telefon").SetAsString("602 000 222");
    {
        TActivatingBoxes activating(*other);
        const ui::TScopedMessageService scope(&activating);
        w->RestoreOrBringToFront();
        TKeyDriver::Settle();
        Select(*w, "DPH");
        EXPECT_EQ(activating.Texts.size(), 1);
        EXPECT_TRUE(activating.Texts.value(0).startsWith("Chyba při ukládání změn v nastavení firmy:\n"));
    }
    FirmaWritesFail(false);

    // The closing saves what is left.
    w->RestoreOrBringToFront();
    TKeyDriver::Settle();
    w->Close();
    TKeyDriver::Settle();
    EXPECT_FALSE(admin::fmFirmaNastaveni);
    EXPECT_EQ(StoredFirma("Telefon"), "602 000 222");
    other->Free();
}

// A series saved on the series page is in the bank statements' tree as soon
// as the user goes back to that window, without opening it again.
TEST_F(FirmSettings, ASeriesSavedHereIsInTheOpenDocumentWindowsTreeWhenTheUserGoesThere)
{
    Firm("J");
    shell::FormRegistry().Create(QStringLiteral("TfmLBanka"));
    TKeyDriver::Settle();
    auto* bank = Window<agendas::TfmLBanka>("TfmLBanka");
    ASSERT_TRUE(bank);
    const QStringList before = Nodes(*bank);
    ASSERT_EQ(before, QStringList({"Vše", "b ... Banka", "be ... Banka EUR"}));
    TfmFirmaNastaveni* w = OpenSettings();
    ASSERT_TRUE(w);
    Select(*w, "Dokladové řady");
    // The series as the page's grid saves it.
    lib::TFTable& rady = dmL->taDoklRady();
    Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
          " VALUES ('bn', 'Banka nová', 'B', '0001', 'CZK', 0, 0, 0)");
    rady.Refresh();
    EXPECT_EQ(Nodes(*bank), before) << "the tree reads the series when the user goes there";
    bank->RestoreOrBringToFront();
    TKeyDriver::Settle();
    EXPECT_EQ(Nodes(*bank), before + QStringList{"bn ... Banka nová"});
    // Closing the settings refreshes too: a series renamed there.
    w->RestoreOrBringToFront();
    TKeyDriver::Settle();
    Other("UPDATE %1.Ldoklady SET Nazev = 'Banka druhá' WHERE Rada = 'bn'");
    rady.Refresh();
    w->Close();
    TKeyDriver::Settle();
    EXPECT_EQ(Nodes(*bank), before + QStringList{"bn ... Banka druhá"});
}

// A record the closing cannot save stays the user's: the window asks as the
// other windows do; No keeps it open with the typing, Yes drops it.
TEST_F(FirmSettings, ClosingWithARecordThatCannotBeSavedAsksAndKeepsItOnNo)
{
    Firm("J");
    TfmFirmaNastaveni* w = OpenSettings();
    const QString before = StoredFirma("Telefon");
    Firma().Edit();
    Firma().FieldByName("Telefon").SetAsString("602 000 333");
    FirmaWritesFail(true);
    const int question = ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2;
    boxes.Expect(ui::IDOK, "Chyba při ukládání změn v nastavení firmy:\n");
    boxes.Expect(ui::IDNO, "Máte rozpracovaný záznam. Opravdu skončit?\nZměny nebudou uloženy.", question);
    w->Close();
    TKeyDriver::Settle();
    ASSERT_TRUE(admin::fmFirmaNastaveni);
    EXPECT_EQ(Firma().State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(Firma().FieldByName("Telefon").AsString(), "602 000 333");

    boxes.Expect(ui::IDOK, "Chyba při ukládání změn v nastavení firmy:\n");
    boxes.Expect(ui::IDYES, "Máte rozpracovaný záznam. Opravdu skončit?", question);
    w->Close();
    TKeyDriver::Settle();
    EXPECT_FALSE(admin::fmFirmaNastaveni);
    EXPECT_EQ(Firma().State(), db::TDataSetState::dsBrowse);
    FirmaWritesFail(false);
    EXPECT_EQ(StoredFirma("Telefon"), before);
    EXPECT_EQ(boxes.Pending(), 0u);
}

TEST_F(FirmSettings, TheNavigatorFollowsTheFocusedCodeListButNotTheFirmRecord)
{
    Firm("J");
    keys->Key(Qt::Key_I, Qt::ControlModifier);
    TfmFirmaNastaveni* w = admin::fmFirmaNastaveni;
    ASSERT_TRUE(w);
    Select(*w, "Druhy účtování");
    struct TCase {
        const char* control;
        db::TDataSource* source;
    };
    const TCase cases[] = {{"FDBGrid1", &dmL->DataSourceOf("taDruhy")}, {"fedDruhPS", nullptr}};
    for (const TCase& c : cases) {
        auto* control = w->Page()->findChild<QWidget*>(QLatin1String(c.control));
        ASSERT_TRUE(control) << c.control;
        control->setFocus();
        TKeyDriver::Settle();
        // What the main window's focus watch does: the focused control's
        // window (the page) learns of it.
        w->Page()->ActiveControlChanged();
        EXPECT_EQ(shell::fmMain->NavigatorSource(), c.source) << c.control;
    }
    // Esc leaves a record being edited alone; in browse state it closes.
    keys->Type("PS");
    ASSERT_EQ(Firma().State(), db::TDataSetState::dsEdit);
    keys->Key(Qt::Key_Escape);
    ASSERT_TRUE(admin::fmFirmaNastaveni);
    Firma().Cancel();
    keys->Key(Qt::Key_Escape);
    EXPECT_FALSE(admin::fmFirmaNastaveni);
}

namespace orbela::test {

// The municipalities list as the pick sees it: its rows are those of "Gobce.DB".
class TfmGObce : public shell::TfmAbsMdiData {
    Q_OBJECT
public:
    TfmGObce()
    {
        setObjectName(QStringLiteral("fmGObce"));
        resize(300, 200);
        DataSources.AddDataSource(&data::dmG->DataSourceOf(QStringLiteral("taObce")));
    }
};

} // namespace orbela::test

TEST_F(FirmSettings, AMunicipalityPickedIntoThePostCodeFillsTheAddressAndGoesOn)
{
    Firm("J");
    lib::TFTable& obce = dmG->Table("taObce");
    session->ExecSQL(QStringLiteral("INSERT INTO %1(PSC, Obec, Okres, UTO) VALUES ('35002', 'Cheb', 'Cheb', '3501'),"
                                    " ('35101', 'Františkovy Lázně', 'Cheb', '3502')")
                         .arg(ledger::StoredTableName(obce)));
    obce.Refresh();
    shell::FormRegistry().Register(QStringLiteral("TfmGObce"), [](QPointer<QObject>& slot) {
        auto* list = shell::CreateForm<TfmGObce>();
        list->Frame()->show();
        slot = list;
    });
    TfmFirmaNastaveni* w = OpenSettings();
    struct TCase {
        const char* type;
        const char* next;
    };
    for (const TCase c : {TCase{"J", "fedICO"}, TCase{"H", "fedTelefon"}}) {
        SetType(QLatin1String(c.type));
        w->FirmChanged();
        w->RestoreOrBringToFront();
        TKeyDriver::Settle();
        auto* psc = w->Page()->findChild<QWidget*>("fedPSC");
        ASSERT_TRUE(psc);
        psc->setFocus();
        TKeyDriver::Settle();
        keys->Key(Qt::Key_F12);
        auto* list = shell::FormInstance<TfmGObce>(QStringLiteral("TfmGObce"));
        ASSERT_TRUE(list) << c.type;
        ASSERT_TRUE(obce.Locate("Obec", QStringLiteral("Františkovy Lázně")));
        list->ReturnToCaller(true);
        TKeyDriver::Settle();
        EXPECT_EQ(Firma().FieldByName("PSC").AsString(), "35101") << c.type;
        EXPECT_EQ(Firma().FieldByName("Misto").AsString(), "Františkovy Lázně") << c.type;
        EXPECT_EQ(Firma().FieldByName("Okres").AsString(), "Cheb") << c.type;
        EXPECT_EQ(Firma().FieldByName("UTO").AsString(), "3502") << c.type;
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.next) << c.type;
        EXPECT_FALSE(shell::FormInstance<TfmGObce>(QStringLiteral("TfmGObce"))) << "the list opened for the pick closes";
        Firma().Cancel();
    }
}

#include "FirmSettingsTest.moc"
