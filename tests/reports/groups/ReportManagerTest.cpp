// The report manager's rules: which controls a selection enables, and its
// actions on a report's files — edit in the designer with the backup and the
// state letter, restore, copy, delete and the default flag.

#include "reports/groups/GroupsFixture.h"

#include "reports/groups/ReportManager.h"

#include <QThread>

namespace orbela::test {
namespace {

using reports::TManagerControls;

// The rules are tried on a tree of the fixture's own, with the single group whose folder
// Definition() and Template() write to. The global tree is left out: a test writes files, rescans
// this group and calls the manager's functions on its records.
class ReportManager : public GroupsFixture {
protected:
    void SetUp() override
    {
        GroupsFixture::SetUp();
        group = &root.AddGroup(kGroup, "Test");
    }
    // The enabled controls: actions, ranges, edits, printer.
    static QString Enabled(const TManagerControls& c)
    {
        // The order of the table below is the order of the expected texts. The two "|" are always
        // on and part the actions, the ranges and the edits, so a missing word shows which section
        // it left.
        QStringList out;
        const std::pair<const char*, bool> all[] = {
            {"Nahled", c.Nahled}, {"Tisk", c.Tisk}, {"Upravit", c.Upravit}, {"Obnovit", c.Obnovit},
            {"Zkopirovat", c.Zkopirovat}, {"Smazat", c.Smazat}, {"Zakladni", c.Zakladni}, {"|", true},
            {"Aktualni", c.Aktualni}, {"Oznacene", c.Oznacene}, {"PodleFiltru", c.PodleFiltru},
            {"Vsechny", c.Vsechny}, {"|", true}, {"Kopii", c.Kopii}, {"DatumOd", c.DatumOd}, {"DatumDo", c.DatumDo},
            {"Tiskarna", c.PrinterChoice}};
        for (const auto& [name, on] : all)
            if (on)
                out << name;
        return out.join(' ');
    }
    QString TemplatePath(const QString& name) const
    {
        return data::ReportsDir() + "/" + kGroup + "/Predlohy/" + name;
    }
    // The group's definition files.
    QStringList Files() const
    {
        // Read from the disk and not from group->Reports, so a test sees the renames and deletions
        // that really happened.
        return reports::DefinitionFileNames(data::ReportsDir() + "/" + kGroup);
    }
    reports::TReportRec& Scanned(const QString& fileName)
    {
        // The files were written after the group was made, so it has to be scanned again before
        // the record can be found.
        group->Rescan();
        reports::TReportRec* r = group->FindReport(fileName);
        EXPECT_NE(r, nullptr) << fileName.toStdString();
        return *r;
    }

    // The root has no name and no parent, like the top of the real tree.
    reports::TReportGroup root{QString(), QString(), false, QString(), nullptr};
    reports::TReportGroup* group = nullptr;
};

TEST_F(ReportManager, ControlsFollowTheDefinitionTheSourceAndTheSelection)
{
    // One invoice is enough: a row needs either a marked record or none.
    auto& t = OpenInvoiceWindow();
    Invoice("001", "2026-01-05", 50);
    t.Refresh();
    // What a standard report offers when its source has a marked record. Obnovit is missing
    // because nothing was changed, Smazat because the report is not the user's. A row with an
    // empty "enabled" expects this text.
    const QString all = "Nahled Tisk Upravit Zkopirovat Zakladni | Aktualni Oznacene PodleFiltru Vsechny | Kopii "
                        "DatumOd DatumDo Tiskarna";
    // The letter before "@" decides two actions: R and X add Obnovit, K, X and U add Smazat, S
    // adds neither. Range 0 leaves the dates to the definition, 1 and 2 turn them off. Range 2
    // with no mark also takes away Nahled, Tisk and Upravit, since there is nothing to print. A
    // missing source costs the ranges that depend on it, and the three actions as well when [Data]
    // names it.
    const struct {
        const char* name;
        const char* file;      // "": no report selected
        const char* keys;
        bool marks;            // taFaktury has a marked record
        int range;
        const char* enabled;
        // Rows that leave the caption out expect the text that offers to set the default; the
        // flagged report alone offers to cancel it.
        const char* caption = "Nastavit jako základní sestavu";
    } cases[] = {
        {"nothing selected", "", "", true, 0, "| | DatumOd DatumDo"},
        {"every mark", "01SS@A.txt", "ZdrojOznacenychZaznamu=taFaktury", true, 0, ""},
        {"no marked record", "01SS@A.txt", "ZdrojOznacenychZaznamu=taFaktury", false, 0,
         "Nahled Tisk Upravit Zkopirovat Zakladni | Aktualni PodleFiltru Vsechny | Kopii DatumOd DatumDo Tiskarna"},
        {"the marks chosen without marks", "01SS@A.txt", "ZdrojOznacenychZaznamu=taFaktury", false, 2,
         "Zkopirovat Zakladni | Aktualni PodleFiltru Vsechny | Kopii Tiskarna"},
        {"a missing source", "01SS@A.txt", "ZdrojOznacenychZaznamu=taNeni\n\n[Data]\nTabulky=taFaktury", true, 0,
         "Nahled Tisk Upravit Zkopirovat Zakladni | Vsechny | Kopii DatumOd DatumDo Tiskarna"},
        {"a missing source the data names", "01SS@A.txt", "ZdrojOznacenychZaznamu=taNeni\n\n[Data]\nTabulky=taNeni",
         true, 0, "Zkopirovat Zakladni | | Kopii DatumOd DatumDo Tiskarna"},
        {"the current record", "01SS@A.txt", "ZdrojOznacenychZaznamu=taFaktury", true, 1,
         "Nahled Tisk Upravit Zkopirovat Zakladni | Aktualni Oznacene PodleFiltru Vsechny | Kopii Tiskarna"},
        {"marks off", "01SS@A.txt",
         "ZdrojOznacenychZaznamu=taFaktury\nacNahled=0\nacZkopirovat=0\nPodleFiltru=0\nfseKopii=0\nDatumDo=0", true,
         3, "Zakladni | Aktualni Oznacene Vsechny | DatumOd Tiskarna"},
        {"the default", "01SS@#@A.txt", "ZdrojOznacenychZaznamu=taFaktury", true, 0, "",
         "Zrušit označení sestavy jako základní"},
        {"changed standard", "01SR@A.txt", "ZdrojOznacenychZaznamu=taFaktury", true, 0,
         "Nahled Tisk Upravit Obnovit Zkopirovat Zakladni | Aktualni Oznacene PodleFiltru Vsechny | Kopii DatumOd "
         "DatumDo Tiskarna"},
        {"copy", "01SK@A.txt", "ZdrojOznacenychZaznamu=taFaktury", true, 0,
         "Nahled Tisk Upravit Zkopirovat Smazat Zakladni | Aktualni Oznacene PodleFiltru Vsechny | Kopii DatumOd "
         "DatumDo Tiskarna"},
        {"changed copy", "01SX@A.txt", "ZdrojOznacenychZaznamu=taFaktury", true, 0,
         "Nahled Tisk Upravit Obnovit Zkopirovat Smazat Zakladni | Aktualni Oznacene PodleFiltru Vsechny | Kopii "
         "DatumOd DatumDo Tiskarna"},
        {"user's own", "01SU@A.txt", "ZdrojOznacenychZaznamu=taFaktury", true, 0,
         "Nahled Tisk Upravit Zkopirovat Smazat Zakladni | Aktualni Oznacene PodleFiltru Vsechny | Kopii DatumOd "
         "DatumDo Tiskarna"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The marks stay on the table from row to row, so without this "no marked record" would
        // still see the mark of the row before.
        t.MarkedRows().Clear();
        if (c.marks)
            Mark(t, "DoklSCislo", {"001"});
        reports::TReportRec* rec = nullptr;
        if (*c.file) {
            const QString name = QString::number(++n) + c.file;
            // The keys go under [Nastaveni], and a row may open [Data] itself by putting the
            // section into its text.
            rec = &Definition(name, QString("[Nastaveni]\n%1\n").arg(c.keys));
        }
        // With nothing selected there is no definition to read a source from, so an empty one is
        // passed.
        const TManagerControls controls =
            reports::ManagerControls(rec, rec ? reports::MarkedSourceOf(*rec) : reports::TMarkedSource{}, c.range, "Laser");
        EXPECT_EQ(Enabled(controls).toStdString(), (*c.enabled ? QString(c.enabled) : all).toStdString());
        // The caption is checked for a selected report alone.
        if (rec) {
            EXPECT_EQ(controls.ZakladniCaption.toStdString(), c.caption);
        }
    }
    // The print settings and the description the selection shows.
    auto& rec = Definition("20SS@B.txt", "[Nastaveni]\nKopii=3\nPouzitVychoziTiskarnu=0\nTiskarna=Druha\n\n"
                                         "[Popis]\nFaktury\nza období\n\n[Data]\n");
    // "Laser" is passed as the default printer, but PouzitVychoziTiskarnu=0 makes the definition's
    // own "Druha" win. The lines of [Popis] are joined with a space and the empty line at the end
    // is dropped.
    const TManagerControls c = reports::ManagerControls(&rec, {}, 0, "Laser");
    EXPECT_EQ(c.Copies, 3);
    EXPECT_FALSE(c.UseDefaultPrinter);
    EXPECT_EQ(c.Printer.toStdString(), "Druha");
    EXPECT_EQ(c.Description.toStdString(), "Faktury za období");
    // Without a report there are no print settings to show, so the printer page is off.
    EXPECT_FALSE(reports::ManagerControls(nullptr, {}, 0, "").PrinterPage);
}

TEST_F(ReportManager, EditingKeepsTheStateUnlessTheDesignerSavedAChange)
{
    // A saved change turns S into R and K into X, while a report already marked R keeps its
    // letter. Each row edits twice, so the second edit starts from the state the first one left.
    const struct {
        const char* name;
        const char* file;
        int saves;       // how many of the two edits save a change
        const char* after;
    } cases[] = {
        {"standard, nothing saved", "01SS@Faktura.txt", 0, "01SS@Faktura.txt"},
        {"standard, saved", "02SS@Faktura.txt", 1, "02SR@Faktura.txt"},
        {"copy, saved", "03SK@Faktura.txt", 1, "03SX@Faktura.txt"},
        {"changed, saved again", "04SR@Faktura.txt", 2, "04SR@Faktura.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString(c.file).left(2) + ".qr2";
        Template(name, "<report version=\"1\"/>\n");
        // The template was written a while ago: a copy made now must not look newer.
        QFile f(TemplatePath(name));
        // setFileTime() needs an open file, hence the opening without any writing.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
        f.close();
        Definition(c.file, "[Nastaveni]\nPredloha=" + name + "\n");
        int edits = 0;
        dialog->OnDesign = [&](const QString& path) {
            // The backup has to be there before the designer can change anything: "02.qr2" is kept
            // as "02.qro" in the same folder.
            EXPECT_TRUE(QFile::exists(QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName() + ".qro"));
            // The first c.saves edits save a change. With 1 the second edit saves nothing, and
            // "02SR" must still not go back to "02SS".
            if (edits++ < c.saves) {
                QFile t(path);
                ASSERT_TRUE(t.open(QIODevice::Append));
                t.write("<!-- changed -->\n");
            }
        };
        // The same record serves both edits although the first may rename its file, so the record
        // has to follow the new name.
        reports::TReportRec& rec = Scanned(c.file);
        reports::EditReport(rec, {}, nullptr);
        reports::EditReport(rec, {}, nullptr);
        EXPECT_EQ(rec.GetFileName().toStdString(), c.after);
        EXPECT_TRUE(Files().contains(c.after));
        EXPECT_EQ(dialog->Calls.filter("Design").size(), 2);
        // The dialog lives through all the rows, and the count of the next one has to start from
        // zero.
        dialog->Calls.clear();
    }
}

TEST_F(ReportManager, AnEnvelopeIsEditedOnlyAfterItsDialogSaysEdit)
{
    // An envelope is told by its group, here Adresar/Obalky, so the test makes this folder by hand
    // and a record outside the fixture's group.
    const QString folder = data::ReportsDir() + "/Adresar/Obalky";
    QDir().mkpath(folder + "/Predlohy");
    QFile(folder + "/01SS@Obalka.txt").open(QIODevice::WriteOnly);
    reports::TReportRec rec("Adresar/Obalky", "01SS@Obalka.txt");
    ASSERT_TRUE(rec.IsEnvelope());
    int asked = 0;
    // The calls add up over the rounds: none after the refusal, one after the consent. The
    // callback is asked once in each.
    for (const bool edit : {false, true}) {
        reports::EditReport(rec, {}, [&] {
            ++asked;
            return edit;
        });
        EXPECT_EQ(dialog->Calls.filter("Design").size(), edit ? 1 : 0);
    }
    EXPECT_EQ(asked, 2);
    reports::EditReport(rec, {}, nullptr);   // no dialog to ask: no edit
    EXPECT_EQ(dialog->Calls.filter("Design").size(), 1);
}

TEST_F(ReportManager, RestoreGivesTheBackupBackAndTheStateLetter)
{
    // The way back from a change: R returns to S and X to K, so a restored copy stays a copy.
    for (const auto& [file, after] : {std::pair{"01SR@Faktura.txt", "01SS@Faktura.txt"},
                                      std::pair{"02SX@Kopie.txt", "02SK@Kopie.txt"}}) {
        SCOPED_TRACE(file);
        const QString name = QString(file).left(2) + ".qr2";
        // The template and its backup differ in the comment, so the comparison below can tell that
        // the backup's text came back.
        Template(name, "<report version=\"1\"><!-- changed --></report>\n");
        Template(QString(file).left(2) + ".qro", "<report version=\"1\"/>\n");
        Definition(file, "[Nastaveni]\nPredloha=" + name + "\n");
        reports::TReportRec& rec = Scanned(file);
        ASSERT_TRUE(reports::RestoreReport(rec));
        EXPECT_EQ(rec.GetFileName().toStdString(), after);
        // The backup is read after the restore, so restoring copies it and does not move it.
        EXPECT_EQ(Read(TemplatePath(name)), Read(rec.GetBackupPath()));
        // The template takes over the backup's time together with its bytes, so the two files look
        // alike to the next edit.
        EXPECT_EQ(QFileInfo(TemplatePath(name)).lastModified(), QFileInfo(rec.GetBackupPath()).lastModified());
        // The next edit that saves nothing keeps the restored state.
        reports::EditReport(rec, {}, nullptr);
        // No OnDesign is set, so the designer changed nothing and the letter must stay.
        EXPECT_EQ(rec.GetFileName().toStdString(), after);
    }
    // Without a backup the template stays and so does the name.
    Template("03.qr2", "<report version=\"1\"/>\n");
    Definition("03SR@Bez zalohy.txt", "[Nastaveni]\nPredloha=03.qr2\n");
    // The box and its answer are announced before the call that shows it. No "03.qro" was written,
    // so the restore fails, says so and keeps the R in the name.
    boxes.Expect(ui::IDOK, "Chyba při obnovení předlohy sestavy");
    EXPECT_FALSE(reports::RestoreReport(Scanned("03SR@Bez zalohy.txt")));
    EXPECT_TRUE(Files().contains("03SR@Bez zalohy.txt"));
}

TEST_F(ReportManager, CopyProposesTheNextPrefixAndTitleAndRefusesAPathAsTitle)
{
    Template("Faktura.qr2", "<report version=\"1\"/>\n");
    // The copy differs from this name in three places: A01 becomes A02, the letter S becomes K,
    // and the flag "#" is dropped so that the group keeps one default.
    Definition("A01DS@#@Faktura.txt", "[Nastaveni]\nPredloha=Faktura.qr2\nKopii=2\n\n[Q]\nSELECT 1\n\n[Popis]\nText\n");
    reports::TReportRec& original = Scanned("A01DS@#@Faktura.txt");
    QStringList proposed;
    QStringList answers = {"a/b", "Kopie Faktura"};
    // Stands in for the question about the title. It records what was proposed and returns the
    // next answer, or false, a cancel, once the answers run out.
    const auto ask = [&](QString& title) {
        proposed << title;
        if (answers.isEmpty())
            return false;
        title = answers.takeFirst();
        return true;
    };
    boxes.Expect(ui::IDOK, "Název sestavy nelze použít: a/b");
    reports::TReportRec* copy = reports::CopyReport(*group, original, ask);
    ASSERT_NE(copy, nullptr);
    // The refused "a/b" is offered again for correction, not the first proposal.
    EXPECT_EQ(proposed, QStringList({"Kopie Faktura", "a/b"}));
    EXPECT_EQ(copy->GetFileName().toStdString(), "A02DK@Kopie Faktura.txt");
    // The copy gets a template of its own under a free name, so editing it leaves the original's
    // template as it was. The other sections are taken over unchanged.
    EXPECT_EQ(copy->Definition().ReadString("Nastaveni", "Predloha").toStdString(), "Faktura (2).qr2");
    EXPECT_TRUE(QFile::exists(TemplatePath("Faktura (2).qr2")));
    EXPECT_EQ(copy->Definition().ReadRawSection("Q"), QStringList{"SELECT 1"});
    EXPECT_TRUE(QFile::exists(data::ReportsDir() + "/" + kGroup + "/A01DS@#@Faktura.txt"));

    // Both names taken now: the next prefix after "ZA" and a numbered title.
    const reports::TCopyNames next = group->MakeCopyNames("A01", "#H", "Faktura");
    // The "#" of the flags is dropped here too, while the "H" that limits who sees the report
    // stays.
    EXPECT_EQ(next.Prefix.toStdString(), "A02ZB");
    EXPECT_EQ(next.Flags.toStdString(), "H");
    EXPECT_EQ(next.Title.toStdString(), "Kopie(2) Faktura");

    // Over-long and cancelled titles copy nothing.
    answers = {QString(260, 'x')};
    // The title of 260 characters is refused with a box. The question then comes again, finds no
    // answer left and counts as cancelled, so both ways out are covered by one call.
    boxes.Expect(ui::IDOK, "Název sestavy nelze použít");
    EXPECT_EQ(reports::CopyReport(*group, *group->FindReport("A01DS@#@Faktura.txt"), ask), nullptr);
    // The original and the first copy, nothing more.
    EXPECT_EQ(Files().size(), 2);
}

TEST_F(ReportManager, DeleteKeepsATemplateAnotherDefinitionNames)
{
    // The first template is named by one definition, the second by two, which is what decides
    // whether it goes with its report.
    Template("Vlastni.qr2", "<report version=\"1\"/>\n");
    Template("Spolecna.qr2", "<report version=\"1\"/>\n");
    Definition("01SK@Vlastni.txt", "[Nastaveni]\nPredloha=Vlastni.qr2\n");
    Definition("02SS@Standard.txt", "[Nastaveni]\nPredloha=Spolecna.qr2\n");
    Definition("03SK@Kopie.txt", "[Nastaveni]\nPredloha=Spolecna.qr2\n");

    // The question is matched with its buttons as well: "No" is the default one, so a hasty Enter
    // deletes nothing.
    boxes.Expect(ui::IDYES, "Opravdu chcete smazat sestavu \nVlastni?", ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
    EXPECT_TRUE(reports::DeleteReport(*group, Scanned("01SK@Vlastni.txt")));
    EXPECT_FALSE(QFile::exists(TemplatePath("Vlastni.qr2")));

    boxes.Expect(ui::IDYES, "Kopie");
    EXPECT_TRUE(reports::DeleteReport(*group, Scanned("03SK@Kopie.txt")));
    EXPECT_TRUE(QFile::exists(TemplatePath("Spolecna.qr2")));
    EXPECT_EQ(Files(), QStringList{"02SS@Standard.txt"});
    // The record is gone from the group too, not just the file from the folder.
    EXPECT_EQ(group->Reports.size(), 1u);

    // A standard report is not deleted; a "No" deletes nothing.
    EXPECT_FALSE(reports::DeleteReport(*group, Scanned("02SS@Standard.txt")));
    Definition("04SU@Vlastni.txt", "[Nastaveni]\n");
    boxes.Expect(ui::IDNO, "Opravdu chcete smazat");
    EXPECT_FALSE(reports::DeleteReport(*group, Scanned("04SU@Vlastni.txt")));
    EXPECT_EQ(Files().size(), 2);
}

TEST_F(ReportManager, SwitchingTheDefaultOffAndOnLeavesExactlyOne)
{
    Definition("01SS@#@A.txt", "[Nastaveni]\n");
    Definition("02SS@B.txt", "[Nastaveni]\n");
    Definition("03SS@#H@C.txt", "[Nastaveni]\n");   // a second flag left by hand
    group->Rescan();
    // Looks at the names on the disk. "@#" also finds flags with more letters, such as "@#H@".
    const auto flagged = [&] { return Files().filter("@#").join(' ').toStdString(); };
    reports::TReportRec* b = group->FindReport("02SS@B.txt");
    // Setting B takes the flag from both A and C, not just from the one the group holds as its
    // default.
    reports::ToggleDefaultReport(*group, *b);
    EXPECT_EQ(flagged(), "02SS@#@B.txt");
    // The file was renamed but the record is the same one, so the pointer taken before may be used
    // for the next calls.
    EXPECT_EQ(group->DefaultReport, b);
    reports::ToggleDefaultReport(*group, *b);
    EXPECT_EQ(flagged(), "");
    EXPECT_EQ(group->DefaultReport, nullptr);
    reports::ToggleDefaultReport(*group, *b);
    EXPECT_EQ(flagged(), "02SS@#@B.txt");
    // C lost its "#" alone; the "H" beside it stayed.
    EXPECT_TRUE(Files().contains("03SS@H@C.txt"));
}

} // namespace
} // namespace orbela::test
