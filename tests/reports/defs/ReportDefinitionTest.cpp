// A report's identity in its file name, the renames of the default flag, and
// the template a definition names.

#include "reports/defs/DefinitionFile.h"
#include "reports/defs/ReportFiles.h"
#include "reports/defs/ReportRec.h"

#include "DefsFixture.h"

#include "platform/ui/ScriptedMessageService.h"

#include <QFileInfo>

using namespace orbela::reports;
using orbela::reports::test::DefsFixture;

namespace {

class ReportDefinition : public DefsFixture {};

TEST_F(ReportDefinition, FileNames)
{
    struct Case {
        QString file;
        TReportFileName parts;
    };
    // Before the first "@", the last two characters are the letters and the rest is the prefix:
    // "xyzGK" gives "xyz" and "GK", and a lone "U" gives just the letter. With a second "@", the
    // text between the two is the flags and everything after it is the title, further "@"
    // included. With one "@" the flags are empty. A name without "@" keeps only its extension.
    const Case cases[] = {
        {"A1SU@Přehled.txt", {"A1", "SU", "", "Přehled", ".txt"}},
        {"01SS@#H@Kniha@2024.txt", {"01", "SS", "#H", "Kniha@2024", ".txt"}},
        {"Seznam.txt", {"", "", "", "", ".txt"}},
        {"xyzGK@G@Adresy.TXT", {"xyz", "GK", "G", "Adresy", ".TXT"}},
        {"SU@@Titul.txt", {"", "SU", "", "Titul", ".txt"}},
        {"U@Jen jedno písmeno.txt", {"", "U", "", "Jen jedno písmeno", ".txt"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseReportFileName(c.file), c.parts) << c.file.toStdString();
        // Composing and parsing again gives the same parts.
        EXPECT_EQ(ParseReportFileName(ComposeReportFileName(c.parts)), c.parts) << c.file.toStdString();
    }
    // A title with "@" and no flags keeps its "@" through a round trip.
    const TReportFileName at{"", "SU", "", "a@b", ".txt"};
    EXPECT_EQ(ComposeReportFileName(at), QStringLiteral("SU@@a@b.txt"));
    EXPECT_EQ(ParseReportFileName(ComposeReportFileName(at)), at);
    EXPECT_EQ(ComposeReportFileName({"A1", "SU", "", "Přehled", ".txt"}), QStringLiteral("A1SU@Přehled.txt"));

    Put("G/b.TXT", "");
    Put("G/a.txt", "");
    Put("G/c.qr2", "");
    Put("G/d.txt.bak", "");
    Put("G/Predlohy/e.txt", "");
    // The extension matches in either case, the list comes back in name order, and neither other
    // endings nor files in subfolders are taken.
    EXPECT_EQ(DefinitionFileNames(orbela::data::ReportsDir() + "/G"), QStringList({"a.txt", "b.TXT"}));
}

TEST_F(ReportDefinition, StateAndFlags)
{
    struct Case {
        const char* file;
        bool modified, canDelete, isDefault, global;
    };
    // The second of the two letters is the state: R and X mean modified, K, X and U allow
    // deleting, and S gives neither. Among the flags, "#" marks the default and "G" a global
    // report.
    const Case cases[] = {
        {"01SS@T.txt", false, false, false, false}, {"01SR@#@T.txt", true, false, true, false},
        {"01SK@G@T.txt", false, true, false, true}, {"01SX@T.txt", true, true, false, false},
        {"01UU@T.txt", false, true, false, false},
    };
    for (const Case& c : cases) {
        // No such file is put on disk in this test, so these answers come from the name alone.
        const TReportRec rec("G", c.file);
        EXPECT_EQ(rec.IsModified(), c.modified) << c.file;
        EXPECT_EQ(rec.CanRestore(), c.modified) << c.file;
        EXPECT_EQ(rec.CanDelete(), c.canDelete) << c.file;
        EXPECT_EQ(rec.IsDefault(), c.isDefault) << c.file;
        EXPECT_EQ(rec.IsGlobal(), c.global) << c.file;
    }
    // Flags "HJ" ask for two things at once: the first argument must be true and the second must
    // be "J". Each of the two failing calls breaks one of them. A definition whose only flag is
    // "#" has no such condition and matches.
    const TReportRec h("G", "01SS@#HJ@T.txt");
    EXPECT_TRUE(h.MatchesFirmType(true, "J"));
    EXPECT_FALSE(h.MatchesFirmType(true, "P"));
    EXPECT_FALSE(h.MatchesFirmType(false, "J"));
    EXPECT_TRUE(TReportRec("G", "01SS@#@T.txt").MatchesFirmType(true, "P"));
    // The group must be exactly this folder; a subfolder of it does not count.
    EXPECT_TRUE(TReportRec("Obalky", "01SS@T.txt").IsEnvelope());
    EXPECT_FALSE(TReportRec("Obalky/Jine", "01SS@T.txt").IsEnvelope());
}

TEST_F(ReportDefinition, SetDefaultRenamesTheFile)
{
    const QString path = Put("G/01SK@H@Kniha.txt", "[Nastaveni]\nKopii=2\n");
    TReportRec rec("G", "01SK@H@Kniha.txt");
    // The default mark is part of the file name, so setting it renames the file: flags "H" become
    // "#H", the old path disappears, and the record goes on with the new one.
    ASSERT_TRUE(rec.SetDefault(true));
    EXPECT_EQ(rec.Flags, QStringLiteral("#H"));
    EXPECT_EQ(rec.GetPath(), orbela::data::ReportsDir() + "/G/01SK@#H@Kniha.txt");
    EXPECT_FALSE(QFileInfo::exists(path));
    // Settings are still found after the rename, now through the new path.
    EXPECT_EQ(rec.GetPrintSettings("P").Copies, 2);

    Put("G/01SK@#H#@Dvakrat.txt", "");
    TReportRec twice("G", "01SK@#H#@Dvakrat.txt");
    // Clearing the default removes every "#", not just the first, so "#H#" becomes "H".
    ASSERT_TRUE(twice.SetDefault(false));
    EXPECT_EQ(twice.GetFileName(), QStringLiteral("01SK@H@Dvakrat.txt"));
    EXPECT_TRUE(QFileInfo::exists(twice.GetPath()));

    // Works on the file already renamed above: only the second letter changes, from K to X, and
    // the "#H" flags stay.
    ASSERT_TRUE(rec.SetStateLetter('X'));
    EXPECT_EQ(rec.GetFileName(), QStringLiteral("01SX@#H@Kniha.txt"));
}

TEST_F(ReportDefinition, CopiesStayWithinTheManagersBounds)
{
    // Values are clamped to 1 to 999: 1000 becomes 999, while 0 and -5 become 1.
    const struct {
        const char* kopii;
        int copies;
    } cases[] = {{"3", 3}, {"999", 999}, {"1000", 999}, {"2000000000", 999}, {"0", 1}, {"-5", 1}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kopii);
        const QString name = QString("%1SS@Kopie.txt").arg(++n, 2, 10, QChar('0'));
        Put("G/" + name, QString("[Nastaveni]\nKopii=%1\n").arg(c.kopii).toUtf8());
        EXPECT_EQ(TReportRec("G", name).GetPrintSettings("P").Copies, c.copies);
    }
}

TEST_F(ReportDefinition, AWriteNeverCreatesAVanishedDefinition)
{
    const QString path = Put("G/01SS@Pryc.txt", "[Nastaveni]\nKopii=2\n");
    // The object is made while the file exists and the file is removed afterwards. A write that
    // simply opened the path for output would bring the definition back with partial content.
    TDefinitionFile file(path);
    QFile::remove(path);
    QString error;
    EXPECT_FALSE(file.WriteString("Nastaveni", "Kopii", "3", &error));
    EXPECT_EQ(error, QString("Soubor %1 neexistuje.").arg(QDir::toNativeSeparators(path)));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ReportDefinition, SetDefaultOntoAnExistingNameKeepsBothFiles)
{
    const QString mine = Put("G/01SK@Kniha.txt", "[Nastaveni]\nKopii=1\n");
    const QString other = Put("G/01SK@#@Kniha.txt", "[Nastaveni]\nKopii=9\n");
    TReportRec rec("G", "01SK@Kniha.txt");
    orbela::ui::TScriptedMessageService messages;
    // The message names the file that could not be renamed, not the one in its way.
    messages.Expect(orbela::ui::IDOK, "Chyba při aktualizaci definičního souboru \n" + mine);
    EXPECT_FALSE(rec.SetDefault(true));
    EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
    // A failed rename must leave the record on its old name; otherwise later reads and writes
    // through it would land in the other report's file.
    EXPECT_EQ(rec.GetFileName(), QStringLiteral("01SK@Kniha.txt"));
    EXPECT_EQ(Bytes(mine), QByteArray("[Nastaveni]\nKopii=1\n"));
    EXPECT_EQ(Bytes(other), QByteArray("[Nastaveni]\nKopii=9\n"));
}

TEST_F(ReportDefinition, TemplateNamesAreOneFileName)
{
    // Files where a name leaving the group folder would lead: they exist, and
    // still no such name gives a template path.
    Put("x.qr2", "<report/>");
    Put("G/a/b.qr2", "<report/>");
    Put("G/Predlohy/kniha.QR2", "<report/>");
    Put("H/PREDLOHY/Seznam.qr2", "<report/>");
    struct Case {
        const char* group;
        QByteArray nastaveni;
        QString path;   // relative to the reports folder; empty: none
    };
    // The first five try a parent folder, a subfolder, an absolute path, a separate folder key and
    // a bare "..". The last two are plain names: the Predlohy folder and the file are found
    // without regard to case, and the path comes back in the spelling on disk, so Kniha.qr2 leads
    // to kniha.QR2.
    const Case cases[] = {
        {"G", "Predloha=../x.qr2", ""},
        {"G", "Predloha=a/b.qr2", ""},
        {"G", "Predloha=" + (orbela::data::ReportsDir() + "/x.qr2").toUtf8(), ""},
        {"G", "Predloha=x.qr2\nPredlohaDir=..", ""},
        {"G", "Predloha=..", ""},
        {"G", "Predloha=Kniha.qr2", "G/Predlohy/kniha.QR2"},
        {"H", "Predloha=Seznam.qr2", "H/PREDLOHY/Seznam.qr2"},
    };
    for (const Case& c : cases) {
        // Both groups reuse one definition name, so the record has to be made after the file is
        // rewritten for the case.
        Put(QString(c.group) + "/01SS@T.txt", "[Nastaveni]\n" + c.nastaveni + "\n");
        const TReportRec rec(c.group, "01SS@T.txt");
        // Naming a template is enough for this to be true, even when the name is refused. That
        // keeps a bad name apart from the automatic layout, where there is no error text.
        ASSERT_TRUE(rec.UsesTemplate()) << c.nastaveni.constData();
        if (c.path.isEmpty()) {
            EXPECT_EQ(rec.GetTemplatePath(), QString()) << c.nastaveni.constData();
            // A refused name gives no backup path either, so no path outside the folder can come
            // from it by that way.
            EXPECT_EQ(rec.GetBackupPath(), QString()) << c.nastaveni.constData();
            EXPECT_TRUE(rec.TemplateError().startsWith("Soubor předlohy sestavy "));
            EXPECT_TRUE(rec.TemplateError().endsWith(" nelze otevřít.")) << rec.TemplateError().toStdString();
        } else {
            EXPECT_EQ(rec.GetTemplatePath(), orbela::data::ReportsDir() + "/" + c.path) << c.nastaveni.constData();
            EXPECT_EQ(rec.TemplateError(), QString());
        }
    }
    // No template named: the automatic layout, and no message.
    Put("G/01SS@Auto.txt", "[Vzhled]\nSloupce=Datum\n");
    const TReportRec automatic("G", "01SS@Auto.txt");
    EXPECT_FALSE(automatic.UsesTemplate());
    EXPECT_EQ(automatic.TemplateError(), QString());
    // A plain name that is missing is named in the message.
    Put("G/01SS@Chybi.txt", "[Nastaveni]\nPredloha=Chybi.qr2\n");
    EXPECT_EQ(TReportRec("G", "01SS@Chybi.txt").TemplateError(),
              "Soubor předlohy sestavy " + orbela::data::ReportsDir() + "/G/Predlohy/Chybi.qr2 nelze otevřít.");
}

TEST_F(ReportDefinition, DeliveredReportsNeverReplaceTheUsersFiles)
{
    const QString from = tmp_.path() + "/delivered";
    QDir().mkpath(from + "/GSeznamy/Predlohy");
    // ASSERT_TRUE needs a function returning void and leaves only the lambda; the test itself goes
    // on after such a failure.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(from + "/GSeznamy/01SS@Adresy.txt", "delivered");
    write(from + "/GSeznamy/Predlohy/Adresy.qr2", "delivered");
    write(from + "/GSeznamy/02SS@Firmy.txt", "delivered");
    write(from + "/.gitkeep", "");
    const QString edited = Put("GSeznamy/Predlohy/Adresy.qr2", "edited");
    // The user edited this one's template (S became R) and made it the default.
    Put("GSeznamy/02SR@#@Firmy.txt", "edited");

    QString error;
    // Files are judged one by one: the definition of Adresy is new and gets copied, while its
    // template, already there, stays as the user left it.
    ASSERT_TRUE(CopyDeliveredReports(from, orbela::data::ReportsDir(), &error)) << error.toStdString();
    EXPECT_EQ(Bytes(edited), QByteArray("edited"));
    EXPECT_EQ(Bytes(orbela::data::ReportsDir() + "/GSeznamy/01SS@Adresy.txt"), QByteArray("delivered"));
    EXPECT_FALSE(QFileInfo::exists(orbela::data::ReportsDir() + "/.gitkeep"));
    EXPECT_EQ(DefinitionFileNames(orbela::data::ReportsDir() + "/GSeznamy"),
              QStringList({"01SS@Adresy.txt", "02SR@#@Firmy.txt"}));

    // Scratch templates lie in this process's work folder.
    const QString scratch = NewScratchTemplatePath();
    EXPECT_EQ(QFileInfo(scratch).path(), orbela::data::ProcessWorkDir());
    EXPECT_TRUE(QFileInfo(scratch).fileName().startsWith('_'));
    EXPECT_TRUE(scratch.endsWith(".qr2"));
}

} // namespace
