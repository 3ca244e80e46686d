// The data-transfer wizard on fixture installations: the folder page lets
// only an installation through (typed, or found by the search), the firm page
// lists the own firm first and keeps the checks the user made, and the finish
// creates, imports and opens the firms of the other program with its exporter
// run; the older Windows version is not taken over.
#include "admin/import/ImportWizardFixture.h"

#include "admin/ui/AdminForms.h"
#include "admin/ui/TfmFirmy.h"
#include "admin/ui/TfmImportPruv.h"
#include "admin/ui/TfmPrgs.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/forms/FormRegistry.h"
#include "shell/menus/MainCommands.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/TfmAbsMdi.h"

#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace orbela;
using namespace orbela::test;
using admin::TfmImportPruv;

namespace {

class ImportWizard : public ImportWizardFixture {
protected:
    void SetUp() override
    {
        ImportWizardFixture::SetUp();
        area = std::make_unique<QMdiArea>();
        area->resize(900, 700);
        area->show();
        shell::SetMdiAreaForChildren(area.get());
    }
    void TearDown() override
    {
        if (admin::fmFirmy)
            admin::fmFirmy->Free();
        QApplication::processEvents();
        EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
        shell::SetMdiAreaForChildren(nullptr);
        area.reset();
        ImportWizardFixture::TearDown();
    }
    void ExpectWizard(std::function<void(TfmImportPruv&)> step)
    {
        modal.Expect([step = std::move(step)](QDialog& dialog) {
            auto* w = dynamic_cast<TfmImportPruv*>(&dialog);
            ASSERT_NE(w, nullptr);
            step(*w);
            if (w->isVisible())
                w->bibStorno->click();
        }, "fmImportPruv");
    }
    // A firm's progress window: waits for its run, then OK.
    void ExpectProgress()
    {
        modal.Expect([this](QDialog& dialog) {
            auto* p = dynamic_cast<admin::TfmPrgsImport*>(&dialog);
            ASSERT_NE(p, nullptr);
            p->Run()->Wait();
            progressTexts << p->laTable->toolTip();
            p->btOK->click();
        }, "fmPrgsImport");
    }
    static QStringList Items(const QTreeWidget& list)
    {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list.topLevelItem(i);
            out << QString("%1 %2 %3").arg(item->checkState(0) == Qt::Checked ? "[x]" : "[ ]", item->text(0), item->text(1));
        }
        return out;
    }
    static QString Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
    }
    static void Check(QTreeWidget& list, int row, bool on)
    {
        list.topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }

    ui::TScriptedModalRunner modal;
    std::unique_ptr<QMdiArea> area;
    QStringList progressTexts;
};

} // namespace

// Kind 2 from the main window's command: the exporter named by the system
// ini gets the ".rdb" file, both firms are created, registered and imported
// (each in its progress window, each log offered), the first one is opened
// and the firm manager shows them.
TEST_F(ImportWizard, TheOtherProgramsFirmsAreTransferredEndToEnd)
{
    admin::RegisterAdminForms();
    const QString source = tmp.file("ROFA99") + "/";
    WriteRofa(source, {{"ANNA", "Anna s.r.o."}, {"BETA", "Beta"}}, true);
    const QString script = tmp.file("export.sh");
    BrixFileWriter::SaveBytes(script, "echo \"$@\" > \"$0.args\"\n");
    {
        ini::TIniFile ini(data::SystemIniFile());
        ini.WriteString("Import", "RofaExporter", "sh " + script + " %1");
        ASSERT_TRUE(ini.UpdateFile());
    }
    // The firm manager, open as the menu opens it.
    ASSERT_NE(shell::FormRegistry().Create("TfmFirmy"), nullptr);
    QApplication::processEvents();
    ExpectWizard([&](TfmImportPruv& w) {
        EXPECT_EQ(w.laVyberteSlozku->text(), "Vy&berte složku s programem ROFA'98, 99");
        EXPECT_EQ(w.cbDirLRoot->currentText(), "");
        EXPECT_FALSE(w.bibDalsi->isEnabled());
        w.cbDirLRoot->setEditText(source);
        ASSERT_TRUE(w.bibDalsi->isEnabled());
        w.bibDalsi->click();
        ASSERT_EQ(w.paMain->currentIndex(), 1);
        EXPECT_EQ(w.bibDalsi->text(), "&Dokončit");
        EXPECT_EQ(Items(*w.clbFirmy),
                  QStringList({"[ ] {DATA} Vlastní firma", "[ ] ANNA Anna s.r.o.", "[ ] BETA Beta"}));
        EXPECT_FALSE(w.bibDalsi->isEnabled());
        // The all-firms box checks all; unchecked, it gives back the checks made before.
        Check(*w.clbFirmy, 1, true);
        EXPECT_TRUE(w.bibDalsi->isEnabled());
        EXPECT_FALSE(w.fckVsechnyFirmy->isChecked());
        w.fckVsechnyFirmy->click();
        EXPECT_EQ(Items(*w.clbFirmy).filter("[x]").size(), 3);
        w.fckVsechnyFirmy->click();
        EXPECT_EQ(Items(*w.clbFirmy),
                  QStringList({"[ ] {DATA} Vlastní firma", "[x] ANNA Anna s.r.o.", "[ ] BETA Beta"}));
        // Every item checked by hand shows the box checked.
        Check(*w.clbFirmy, 0, true);
        Check(*w.clbFirmy, 2, true);
        EXPECT_TRUE(w.fckVsechnyFirmy->isChecked());
        Check(*w.clbFirmy, 0, false);
        EXPECT_FALSE(w.fckVsechnyFirmy->isChecked());
        w.bibDalsi->click();
    });
    ExpectProgress();
    ExpectProgress();
    boxes.Expect(ui::IDYES, LogPath("Anna s.r.o."));
    boxes.Expect(ui::IDYES, LogPath("Beta"));
    ASSERT_TRUE(shell::MainCommandHooks().ShowImportPruv);
    EXPECT_TRUE(shell::MainCommandHooks().ShowImportPruv(2));

    EXPECT_EQ(Read(script + ".args").trimmed(), data::UtilsDir() + "/u99o2000.rdb");
    EXPECT_EQ(Partners("Anna s.r.o."), "Partner ANNA");
    EXPECT_EQ(Partners("Beta"), "Partner BETA");
    EXPECT_EQ(JournalRows("Beta"), 2);
    EXPECT_FALSE(Registered("Vlastní firma"));
    EXPECT_EQ(shell::Firma(), "Anna s.r.o.");
    EXPECT_EQ(dmL->taFirma().FieldByName("TypOrganizace").AsString(), "J");
    EXPECT_EQ(progressTexts, QStringList({"Import byl úspěšně proveden.", "Import byl úspěšně proveden."}));
    ASSERT_EQ(dialogs.OpenedUrls().size(), 2u);
    EXPECT_EQ(dialogs.OpenedUrls()[1].toLocalFile(), LogPath("Beta"));
    ASSERT_TRUE(admin::fmFirmy);
    QStringList listed;
    for (int i = 0; i < admin::fmFirmy->lbSeznam->count(); ++i)
        listed << admin::fmFirmy->lbSeznam->item(i)->text();
    EXPECT_EQ(listed, QStringList({"Anna s.r.o.", "Beta"}));
    // The folder leads the kind's history next time.
    admin::TParDirRofaLRoot remembered;
    remembered.Restore();
    EXPECT_EQ(remembered.GetValue().toString(), source);

    boxes.Expect(ui::IDOK, "Převod dat z programu Orbela 98 - daňová kancelář v1.0.1 tato verze programu neumí.");
    EXPECT_FALSE(shell::MainCommandHooks().ShowImportPruv(0));
}

// Only a folder that the kind's detection accepts passes the folder page; a
// list or a catalog that cannot be read sends the user back to it.
TEST_F(ImportWizard, TheFolderPageLetsOnlyAnInstallationThrough)
{
    const QString dos = tmp.file("UCTO");
    WriteOrbela(dos, {});
    ExpectWizard([&](TfmImportPruv& w) {
        struct Case {
            qint64 trgSize;
            bool next;
        };
        for (const Case& c : {Case{562, false}, Case{561, true}, Case{560, true}, Case{-1, false}}) {
            SCOPED_TRACE(c.trgSize);
            QFile::remove(dos + "/ORBELA0.TRG");
            if (c.trgSize >= 0)
                BrixFileWriter::SaveBytes(dos + "/ORBELA0.TRG", QByteArray(c.trgSize, '\0'));
            w.cbDirLRoot->setEditText(QString());
            w.cbDirLRoot->setEditText(dos);
            EXPECT_EQ(w.bibDalsi->isEnabled(), c.next);
        }
        // An empty firm list: back to the folder page.
        BrixFileWriter::SaveBytes(dos + "/ORBELA0.TRG", QByteArray(560, '\0'));
        w.cbDirLRoot->setEditText(QString());
        w.cbDirLRoot->setEditText(dos);
        boxes.Expect(ui::IDOK, "Instalace neobsahuje žádnou evidovanou firmu.");
        w.bibDalsi->click();
        EXPECT_EQ(w.paMain->currentIndex(), 0);
        EXPECT_EQ(w.cbDirLRoot->currentText(), dos + "/");
        // No catalog: the error, and the page stays.
        QFile::remove(dos + "/S.CAT");
        boxes.Expect(ui::IDOK, "Nelze otevřít " + dos + "/S.CAT.");
        w.bibDalsi->click();
        EXPECT_EQ(w.paMain->currentIndex(), 0);
    });
    EXPECT_FALSE(admin::ShowImportPruv(admin::kImportOrbela5x));
}

// The search walks the chosen volume and lists the installations it finds;
// one picked from the list becomes the source folder.
TEST_F(ImportWizard, TheSearchFindsAnInstallationToPick)
{
    const QString disk = tmp.file("disk");
    WriteRofa(disk + "/programy/ROFA99", {{"ANNA", "Anna"}});
    QDir().mkpath(tmp.file("empty"));
    ExpectWizard([&](TfmImportPruv& w) {
        w.DriveCb->addItem("prázdný", tmp.file("empty") + "/");
        w.DriveCb->setCurrentIndex(w.DriveCb->count() - 1);
        boxes.Expect(ui::IDOK, "Na disku " + tmp.file("empty") + "/: nebyl program ROFA'98, 99 nalezen.");
        w.btVyhledat->click();
        EXPECT_EQ(w.lbLRootDirs->count(), 0);
        w.DriveCb->addItem("disk", disk + "/");
        w.DriveCb->setCurrentIndex(w.DriveCb->count() - 1);
        w.btVyhledat->click();
        ASSERT_EQ(w.lbLRootDirs->count(), 1);
        EXPECT_EQ(w.lbLRootDirs->item(0)->text(), disk + "/programy/ROFA99/");
        emit w.lbLRootDirs->itemDoubleClicked(w.lbLRootDirs->item(0));
        EXPECT_EQ(w.cbDirLRoot->currentText(), disk + "/programy/ROFA99/");
        EXPECT_TRUE(w.bibDalsi->isEnabled());
        EXPECT_EQ(w.cbDirLRoot->itemText(0), disk + "/programy/ROFA99/");

        // Storno while the search walks stops the search, not the wizard.
        QTimer::singleShot(0, &w, [&w] { w.bibStorno->click(); });
        w.btVyhledat->click();
        EXPECT_EQ(w.result(), 0);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.lbLRootDirs->count(), 0);
        EXPECT_TRUE(w.btVyhledat->isEnabled());
        EXPECT_EQ(w.cbDirLRoot->currentText(), disk + "/programy/ROFA99/");
        w.bibStorno->click(); // now it closes the wizard
    });
    EXPECT_FALSE(admin::ShowImportPruv(admin::kImportRofa));
}
