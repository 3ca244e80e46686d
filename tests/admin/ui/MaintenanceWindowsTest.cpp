// The maintenance dialog and its progress window on a real data root: the
// boxes a firm allows, the choice they give, the run behind the progress
// window until its OK, and the window's place.
#include "admin/firms/FirmAdminFixture.h"

#include "admin/ui/TfmPrgs.h"
#include "admin/ui/TfmUdrzba.h"
#include "admin/ui/AdminForms.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/menus/MainCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace orbela;
using namespace orbela::test;

namespace {

class Maintenance : public FirmAdminFixture {
protected:
    void TearDown() override
    {
        QApplication::processEvents();
        EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
        FirmAdminFixture::TearDown();
    }
    // What the dialog shows and gives when it is answered; then its OK.
    struct TDialogSeen {
        std::map<QString, std::pair<bool, bool>> boxes; // name: enabled, checked
        quint8 modules = 0, actions = 0;
        QRect geometry;
    };
    void ExpectDialog(TDialogSeen& seen, const std::function<void(admin::TfmUdrzba&)>& choose = {})
    {
        modal.Expect(
            [&seen, choose](QDialog& dialog) {
                auto& d = dynamic_cast<admin::TfmUdrzba&>(dialog);
                if (choose)
                    choose(d);
                for (QCheckBox* box : {d.ckG, d.ckL, d.ckUC, d.ckK, d.ckIndexRebuild, d.ckAditivniVazby})
                    seen.boxes[box->objectName()] = {box->isEnabled(), box->isChecked()};
                d.GetChoice(seen.modules, seen.actions);
                seen.geometry = d.geometry();
                d.btOK->click();
            },
            "fmUdrzba");
    }
    // The progress window run to its end, then closed by its OK.
    struct TProgressSeen {
        QString end;
        bool okBeforeEnd = true;
        std::map<QString, std::pair<bool, bool>> modules; // caption: enabled, ticked
        int defaultTop = 0, defaultLeft = 0, expectedTop = 0, expectedLeft = 0;
    };
    void ExpectProgress(TProgressSeen& seen)
    {
        modal.Expect(
            [&seen](QDialog& dialog) {
                auto& p = dynamic_cast<admin::TfmPrgsRebuild&>(dialog);
                seen.okBeforeEnd = p.btOK->isEnabled() && !p.Run()->Finished();
                while (!p.btOK->isEnabled())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                seen.end = p.laTable->text();
                for (int slot : {admin::kModuleG, admin::kModuleL, admin::kModuleUC, admin::kModuleK})
                    seen.modules[p.ModuleLabel(slot)->text()] = {p.ModuleLabel(slot)->isEnabled(),
                                                                 !p.ModuleTick(slot)->isHidden()};
                EXPECT_FALSE(p.btStorno->isEnabled());
                seen.defaultTop = p.DefaultTop();
                seen.defaultLeft = p.DefaultLeft();
                const QRect u = admin::fmUdrzba->geometry();
                seen.expectedTop = u.top() + (u.height() - p.height()) / 2;
                seen.expectedLeft = u.left() + (u.width() - p.width()) / 2;
                p.btOK->click();
            },
            "fmPrgsRebuild");
    }

    ui::TScriptedModalRunner modal;
};

TEST_F(Maintenance, WithoutAFirmOnlyTheProgramDataTakePart)
{
    admin::RegisterAdminForms();
    TDialogSeen dialog;
    TProgressSeen progress;
    ExpectDialog(dialog, [](admin::TfmUdrzba& d) { d.ckG->setChecked(true); });
    ExpectProgress(progress);
    shell::MainCommandHooks().ShowMaintenance();

    // The firm's boxes keep their checks but are disabled and count for nothing.
    EXPECT_EQ(dialog.boxes["ckL"], std::make_pair(false, true));
    EXPECT_EQ(dialog.boxes["ckUC"], std::make_pair(false, true));
    EXPECT_EQ(dialog.boxes["ckK"], std::make_pair(false, true));
    EXPECT_EQ(dialog.modules, 1 << admin::kModuleG);
    EXPECT_EQ(dialog.actions, admin::kActionIndexRebuild | admin::kActionAditivniVazby);
    EXPECT_FALSE(progress.okBeforeEnd);
    EXPECT_EQ(progress.end, "Údržba dat byla úspěšně provedena.");
    EXPECT_EQ(progress.modules["Data programu"], std::make_pair(true, true));
    EXPECT_EQ(progress.modules["Společné agendy"], std::make_pair(false, false));
    // Centred on the maintenance dialog.
    EXPECT_EQ(progress.defaultTop, progress.expectedTop);
    EXPECT_EQ(progress.defaultLeft, progress.expectedLeft);
    EXPECT_FALSE(admin::fmUdrzba);
}

// A double-entry firm: the single-entry books take no part; with neither a
// module nor an action checked OK stays disabled.
TEST_F(Maintenance, ADoubleEntryFirmRunsWithoutTheSingleEntryBooks)
{
    Firm("Alfa", "ALFA");
    ASSERT_TRUE(shell::OpenFirma("Alfa", false));
    TDialogSeen dialog;
    TProgressSeen progress;
    bool okWithoutAction = true, okWithoutModule = true;
    ExpectDialog(dialog, [&](admin::TfmUdrzba& d) {
        d.ckIndexRebuild->setChecked(false);
        d.ckAditivniVazby->setChecked(false);
        okWithoutAction = d.btOK->isEnabled();
        d.ckAditivniVazby->setChecked(true);
        for (QCheckBox* box : {d.ckG, d.ckL, d.ckUC, d.ckK})
            box->setChecked(false);
        okWithoutModule = d.btOK->isEnabled();
        for (QCheckBox* box : {d.ckL, d.ckUC, d.ckK})
            box->setChecked(true);
    });
    ExpectProgress(progress);
    admin::ShowUdrzba();
    EXPECT_FALSE(okWithoutAction);
    EXPECT_FALSE(okWithoutModule);
    EXPECT_EQ(dialog.modules, (1 << admin::kModuleL) | (1 << admin::kModuleK));
    EXPECT_EQ(dialog.actions, admin::kActionAditivniVazby);
    EXPECT_EQ(progress.end, "Údržba dat byla úspěšně provedena.");
    EXPECT_EQ(progress.modules["Účetnictví"], std::make_pair(false, false));
    EXPECT_EQ(progress.modules["Kancelář"], std::make_pair(true, true));
}

// A long path keeps its end and loses its middle.
TEST_F(Maintenance, ALongPathIsCutInItsMiddle)
{
    const QFontMetrics metrics(QApplication::font());
    const QString path = "/srv/orbela/data/DATA/Firma s dlouhým názvem/LDATA/S/LPokl.DB";
    const QString cut = admin::PathEllipsis(metrics, path, metrics.horizontalAdvance("/srv/orbela/.../LPokl.DB"));
    EXPECT_TRUE(cut.startsWith("/srv/orbela")) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(".../LPokl.DB")) << cut.toStdString();
    EXPECT_EQ(admin::PathEllipsis(metrics, path, metrics.horizontalAdvance(path)), path);
}

// Before its run reports anything the window shows no count, yet its
// counters have room for one.
TEST_F(Maintenance, TheProgressWindowStartsWithEmptyCounters)
{
    admin::TfmPrgsRebuild p;
    for (QLabel* counter : {p.laRecNo, p.laTabNo}) {
        EXPECT_EQ(counter->text(), "") << counter->objectName().toStdString();
        EXPECT_GE(counter->minimumWidth(), counter->fontMetrics().horizontalAdvance("99999/99999"));
    }
}

} // namespace
