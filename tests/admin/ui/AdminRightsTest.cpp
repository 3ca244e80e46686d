// What a user's rights guard in the administration: without "Editovat
// parametry účetnictví" the firm settings only show and the firm record
// refuses every change (the periods included), and without "Správa firem" no
// command that overwrites a firm's data (restore, import, maintenance) runs.

#include "FirmSettingsFixture.h"

#include "admin/ui/TfmImportPruv.h"
#include "admin/ui/TfmUdrzba.h"
#include "admin/ui/TfmZalObnova.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/table/ui/FDBGrid.h"
#include "shell/menus/MainCommands.h"
#include "shell/user/UserRights.h"

#include <QAbstractButton>
#include <QDialog>

namespace orbela::test {
namespace {

using admin::TfmFirmaNastaveni;

const char* const kNoParameters = "Nemáte oprávnění „Editovat parametry účetnictví“.";

class AdminRights : public FirmSettingsFixture {
protected:
    void SetUp() override
    {
        FirmSettingsFixture::SetUp();
        shell::InstallTableRightsGate();
    }
    void TearDown() override
    {
        lib::TableRightsGate() = nullptr;
        FirmSettingsFixture::TearDown();
    }
    static void AllRightsBut(int missing)
    {
        for (int i = 0; i < shell::TUser::kRightCount; ++i)
            shell::CurrentUser.SetRight(i, i != missing);
    }
    // What of the page could still change something: editable data controls
    // and grids, and enabled buttons other than those opening a list's window.
    static QStringList Editable(QWidget& page)
    {
        QStringList names;
        for (lib::TFDBEdit* e : page.findChildren<lib::TFDBEdit*>())
            if (!e->ReadOnly())
                names << e->objectName();
        for (lib::TFDBGrid* g : page.findChildren<lib::TFDBGrid*>())
            if (!g->ReadOnly)
                names << g->objectName();
        for (QAbstractButton* b : page.findChildren<QAbstractButton*>()) {
            if (auto* check = dynamic_cast<lib::TFDBCheckBox*>(b)) {
                if (!check->ReadOnly())
                    names << check->objectName();
            } else if (b->isEnabled() && !b->objectName().startsWith("btOtevritSeznam")
                       && !dynamic_cast<lib::TFDBGrid*>(b->parentWidget())) {
                names << b->objectName();
            }
        }
        return names;
    }
};

TEST_F(AdminRights, WithoutTheRightToEditTheFirmsParametersEveryPageOnlyShowsAndNothingPosts)
{
    Firm("J");
    const QString od = StoredFirma("ZpracovavaneObdobiOd");
    AllRightsBut(14);
    TfmFirmaNastaveni* w = OpenSettings();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->laJenCteni->isVisibleTo(w));
    EXPECT_TRUE(w->laJenCteni->text().startsWith(kNoParameters));
    for (QTreeWidgetItem* item : w->Items()) {
        SCOPED_TRACE(item->text(0).toStdString());
        w->twObsah->setCurrentItem(item);
        TKeyDriver::Settle();
        ASSERT_TRUE(w->Page());
        EXPECT_TRUE(w->Page()->ReadOnlyPage());
        EXPECT_EQ(Editable(*w->Page()), QStringList());
    }

    // The periods by keys: nothing goes into the record, and leaving the page saves nothing.
    Select(*w, "Zpracovávané období");
    lib::TFDBEdit* od_ = nullptr;
    for (lib::TFDBEdit* e : w->Page()->findChildren<lib::TFDBEdit*>())
        if (e->DataField() == QLatin1String("ZpracovavaneObdobiOd"))
            od_ = e;
    ASSERT_TRUE(od_);
    od_->setFocus(Qt::TabFocusReason);
    TKeyDriver::Settle();
    keys->Type("1.1.2026");
    EXPECT_EQ(Firma().State(), db::TDataSetState::dsBrowse);
    Select(*w, "Poznámka");
    EXPECT_EQ(StoredFirma("ZpracovavaneObdobiOd"), od);

    // The record itself refuses, whoever asks: the rules, another window.
    for (lib::TFTable* t : {&Firma(), &dmL->taFirmaUct()}) {
        boxes.Expect(ui::IDOK, kNoParameters);
        lib::RunGuarded([t] { t->Edit(); });
        EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    }

    // A user who may logs on: the pages are editable again at once.
    AllRightsBut(-1);
    shell::WindowHooks().AfterCreateAll();
    TKeyDriver::Settle();
    EXPECT_FALSE(w->laJenCteni->isVisibleTo(w));
    ASSERT_TRUE(w->Page());
    EXPECT_FALSE(w->Page()->ReadOnlyPage());
    Select(*w, "Zpracovávané období");
    Firma().Edit();
    Firma().FieldByName("ZpracovavaneObdobiOd").SetValue(QDate(2026, 1, 1));
    Select(*w, "Poznámka");
    EXPECT_EQ(StoredFirma("ZpracovavaneObdobiOd"), "2026-01-01");
}

TEST_F(AdminRights, TheCommandsThatOverwriteAFirmNeedTheRightToManageFirms)
{
    Firm("J");
    CloseWindows();
    struct Command {
        const char* what;
        std::function<void()> run;
    } commands[] = {
        {"restore", [] { admin::ShowZalObnovaModal(); }},
        {"maintenance", [] { admin::ShowUdrzba(); }},
        {"import", [] { admin::ShowImportPruv(admin::kImportRofa); }},
        {"restore from the menu", [] { shell::fmMain->ShowRestore(); }},
        {"maintenance from the menu", [] { shell::fmMain->ShowMaintenance(); }},
    };
    for (const bool may : {false, true}) {
        AllRightsBut(may ? -1 : 0);
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(c.what) + (may ? " with the right" : " without it"));
            if (may)
                modal.Expect([](QDialog& dialog) { dialog.reject(); }); // its window opens
            else
                boxes.Expect(ui::IDOK, "Nemáte oprávnění „Správa firem“.");
            c.run();
            EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
            EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        }
    }
}

} // namespace
} // namespace orbela::test
