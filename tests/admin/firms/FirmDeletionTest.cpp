// Deleting a firm: refused whole, before anything is asked, while another
// station uses it; else its row goes, and its folders only after the second
// question and only where no other firm, the program data or a connected
// module lies.
#include "admin/firms/FirmAdmin.h"
#include "admin/firms/FirmAdminFixture.h"

using namespace orbela;
using namespace orbela::test;

namespace {

// The arrange steps below take the fixture by this type and are not members of it, so they reach
// only what it makes public.
class FirmDeletion : public FirmAdminFixture {};

struct TDeletionCase {
    const char* what;
    // The name as it stands in the firm list; the folder is stored apart from it and may be empty
    // or unusable as a path.
    QString name;
    // Builds the firms; answers the folders that must be gone afterwards and
    // those that must stay.
    std::function<void(FirmDeletion&, QStringList& gone, QStringList& stay)> arrange;
    // Queued before the deletion runs, so a row lists just the boxes it should see: one entry
    // means the question about the folders must not come.
    std::vector<std::pair<int, QString>> answers; // each box in order: answer, part of its text
};

} // namespace

// Each row starts from an emptied list and data folder, arranges its firms, queues the answers,
// deletes one firm and then checks list, disk and neighbour. The firm leaves the list in every
// row; what differs is which folders go with it.
TEST_F(FirmDeletion, RowsGoFoldersOnlyWhereNothingElseLivesOrWorks)
{
    const std::vector<TDeletionCase> cases = {
        {"the current firm, its folders deleted", "Alfa",
         [](FirmDeletion& t, QStringList& gone, QStringList&) {
             gone << t.Firm("Alfa", "ALFA");
             // A failed ASSERT returns from this lambda only, so the row still runs on to the
             // deletion. The open firm is what adds the second line to the first question.
             ASSERT_TRUE(shell::OpenFirma("Alfa", false));
         },
         {{ui::IDYES, "Opravdu chcete smazat Alfa?\nTato firma je nyní aktivní!"},
          {ui::IDYES, "Firma byla zrušena.\nChcete také fyzicky smazat data Alfa z disku?"}}},
        {"folders removed before: only the first question", "Alfa",
         [](FirmDeletion& t, QStringList&, QStringList&) { sys::DeleteDirectory(t.Firm("Alfa", "ALFA")); },
         {{ui::IDYES, "Opravdu chcete smazat Alfa?\n"}}},
        {"two firms on one folder: kept, the other named", "Alfa",
         [](FirmDeletion& t, QStringList&, QStringList& stay) {
             stay << t.Firm("Alfa", "SPOLECNA");
             // Adds only a list row, with no second set of tables: two names now lead to SPOLECNA,
             // and deleting it for Alfa would take Beta's data.
             ASSERT_TRUE(t.dmG->RegisterUcFirma(QString(), "Beta", "SPOLECNA", false, data::DataDir()));
         },
         {{ui::IDYES, "Opravdu chcete smazat Alfa?"}, {ui::IDOK, "používá ji také firma Beta"}}},
        {"another firm's shared root inside the folder", "Alfa",
         [](FirmDeletion& t, QStringList&, QStringList& stay) {
             const QString alfa = t.Firm("Alfa", "ALFA");
             // With ALFA as its root, Beta's shared tables lie in ALFA/BETA while its local ones
             // lie in BETA under the data folder. Removing ALFA would destroy half of Beta, though
             // the two list rows name different folders.
             t.SharedFirm("Beta", "BETA", alfa);
             stay << alfa << QDir(alfa).filePath("BETA/LDATA/S/data.sqlite");
         },
         {{ui::IDYES, "Opravdu chcete smazat Alfa?"}, {ui::IDOK, "používá ji také firma Beta"}}},
        {"folder \"..\"", "Tecky", [](FirmDeletion& t, QStringList&, QStringList&) { t.RawFirmRow("Tecky", ".."); },
         {{ui::IDYES, "Opravdu chcete smazat Tecky?"}}},
        {"folder \"a/b\"", "Lomeno", [](FirmDeletion& t, QStringList&, QStringList& stay) {
             // The folder really exists, so the missing second question comes from the shape of
             // the name and not from an absent folder.
             QDir().mkpath(t.Dir("a/b"));
             stay << t.Dir("a/b");
             t.RawFirmRow("Lomeno", "a/b");
         },
         {{ui::IDYES, "Opravdu chcete smazat Lomeno?"}}},
        {"no folder and the name \"x/y\"", "x/y", [](FirmDeletion& t, QStringList&, QStringList& stay) {
             // Laid out so that using the firm's name in place of the empty folder field would
             // find something to delete.
             QDir().mkpath(t.Dir("x/y"));
             stay << t.Dir("x/y");
             t.RawFirmRow("x/y", "");
         },
         {{ui::IDYES, "Opravdu chcete smazat x/y?"}}},
    };
    for (const TDeletionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh data folder per row with a neighbouring firm and a file
        // beside the data root.
        shell::CloseFirma();
        other.clear();
        sys::DeleteDirectory(data::DataDir());
        // Every row registers Soused anew, so the rows left by the previous pass must go first.
        // This goes straight to the list and raises no question.
        for (const admin::TFirmRow& row : admin::ReadFirmList())
            dmG->DeleteUcFirma(row.Name);
        QDir().mkpath(data::DataDir());
        const QString soused = Firm("Soused", "SOUSED");
        const QString besideRoot = tmp.file("vedle.txt");
        // One file lies outside the data folder and one inside the neighbour; neither belongs to
        // the deleted firm, so both show a deletion that reached too far.
        for (const QString& f : {besideRoot, QDir(soused).filePath("vlastni.txt")}) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        QStringList gone, stay;
        c.arrange(*this, gone, stay);
        for (const auto& [answer, text] : c.answers)
            boxes.Expect(answer, text);

        admin::DeleteFirm(c.name, "Firmy");

        EXPECT_EQ(boxes.Pending(), 0u);
        EXPECT_FALSE(Registered(c.name));
        EXPECT_TRUE(Registered("Soused"));
        // Matters for the first row, where the deleted firm was the open one and must not remain
        // current.
        EXPECT_NE(shell::Firma(), c.name);
        for (const QString& f : gone)
            EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
        for (const QString& f : stay)
            EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        for (const QString& f : {besideRoot, QDir(soused).filePath("vlastni.txt")})
            EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        // Reads the record through a session of its own, which proves more than a file that merely
        // exists.
        EXPECT_EQ(MarkOf(soused), "Soused");
    }
}

// Another station working in the firm, open here or not: the refusal comes
// first, nothing is asked, and the firm stays listed, on disk and open.
TEST_F(FirmDeletion, AFirmAnotherStationUsesIsRefusedBeforeAnyQuestion)
{
    const QString alfa = Firm("Alfa", "ALFA");
    // One table held in one module folder is enough for the refusal. The lock lasts through both
    // passes.
    HeldByOther(QDir(alfa).filePath("KData/S"), "Kjizdy");
    // The closed pass must come first: nothing in the loop closes the firm once it is open.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "the open firm" : "a firm not open");
        if (open) {
            ASSERT_TRUE(shell::OpenFirma("Alfa", false));
        }
        boxes.Expect(ui::IDOK, "Firmu Alfa právě používá jiný uživatel (Karel). Firma nebyla smazána.");
        admin::DeleteFirm("Alfa", "Firmy");
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        EXPECT_TRUE(Registered("Alfa"));
        EXPECT_EQ(MarkOf(alfa), "Alfa");
        EXPECT_EQ(shell::Firma(), open ? "Alfa" : "");
    }
}

TEST_F(FirmDeletion, NoKeepsTheFoldersAndAnythingButYesKeepsTheFirm)
{
    const QString alfa = Firm("Alfa", "ALFA");
    boxes.Expect(ui::IDNO, "Opravdu chcete smazat Alfa?");
    admin::DeleteFirm("Alfa", "Firmy");
    EXPECT_TRUE(Registered("Alfa"));

    // The firm is still listed after the first No, so the same one serves for the second half.
    boxes.Expect(ui::IDYES, "Opravdu chcete smazat Alfa?");
    boxes.Expect(ui::IDNO, "Chcete také fyzicky smazat data Alfa z disku?");
    admin::DeleteFirm("Alfa", "Firmy");
    EXPECT_FALSE(Registered("Alfa"));
    // The list row is gone, yet the folder still holds its record.
    EXPECT_EQ(MarkOf(alfa), "Alfa");
}

// Here the questions come before the check for other users, so both are answered Yes before the
// refusal appears.
TEST_F(FirmDeletion, ANewFirmReplacesAFolderOnlyWhileNobodyElseUsesIt)
{
    QString error;
    ASSERT_TRUE(schema::GenerateNewFirmTemplates(programDir, &error)) << error.toStdString();
    const QString alfa = Firm("Alfa", "ALFA");
    HeldByOther(QDir(alfa).filePath("LDATA/S"), "Ldruhy");
    boxes.Expect(ui::IDYES, "Firma Alfa již existuje.");
    boxes.Expect(ui::IDYES, "již existuje. Chcete ji přepsat nebo ponechat?");
    boxes.Expect(ui::IDOK, "Data firmy Alfa právě používá jiný uživatel (Karel). Složky nebyly smazány.");
    EXPECT_FALSE(dmG->NewFirma("Alfa", data::DataDir(), "ALFA", "P"));
    EXPECT_EQ(MarkOf(alfa), "Alfa");
    EXPECT_TRUE(Registered("Alfa"));

    other.clear(); // the other station has gone: the folder is replaced
    boxes.Expect(ui::IDYES, "Firma Alfa již existuje.");
    boxes.Expect(ui::IDYES, "již existuje. Chcete ji přepsat nebo ponechat?");
    EXPECT_TRUE(dmG->NewFirma("Alfa", data::DataDir(), "ALFA", "P"));
    EXPECT_EQ(dmL->taFirma().FieldByName("Nazev").AsString(), "Alfa");
    // Old and new firm share the name Alfa, so the name cannot tell them apart. The old folder
    // held one record from Mark; a count of 2 would mean it survived beside the new one.
    EXPECT_EQ(OnFolder(QDir(alfa).filePath("LDATA/S"), "SELECT count(*) FROM %1.LFirma").toInt(), 1);
}
