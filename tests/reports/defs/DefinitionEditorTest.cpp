// Writing keys into a definition changes only their lines: the SQL and the
// description (raw sections that end at their first empty line), comments,
// empty lines and CR LF line ends stay byte for byte.

#include "reports/defs/DefinitionFile.h"
#include "reports/defs/ReportRec.h"

#include "DefsFixture.h"

#include "platform/ui/ScriptedMessageService.h"

using namespace orbela::reports;
using orbela::reports::test::DefsFixture;

namespace {

class DefinitionEditor : public DefsFixture {};

// The literals are split after \x99 because a hex escape takes in every hex digit that follows,
// and the "ad" of the word would become part of it. The empty line inside the SQL is there on
// purpose: the raw section ends at it, while the "where" line after it still has to survive each
// write.
const QByteArray kCashBook =
    "; Pokladn\xC3\xAD kniha podle \xC5\x99" "ad\r\n"
    "[Nastaveni]\r\n"
    "Typ=2000\r\n"
    "Kopii=1\r\n"
    "\r\n"
    "[Data]\r\n"
    "Zdroj=Pokladna\r\n"
    "Tabulky=taLPokl\r\n"
    "\r\n"
    "[Pokladna]\r\n"
    "select Datum, DoklRada, Castka\r\n"
    "from \":ORBELALS:LPokl.DB\"\r\n"
    "\r\n"
    "where Castka > 0 %%Rozsah\r\n"
    "\r\n"
    "# the description the manager shows\r\n"
    "[Popis]\r\n"
    "Pokladn\xC3\xAD doklady\r\n"
    "podle \xC5\x99" "ad\r\n";

TEST_F(DefinitionEditor, WritingKeysChangesOnlyTheirLines)
{
    const QString path = Put("GPokladna/01SS@Kniha.txt", kCashBook);
    TReportRec rec("GPokladna", "01SS@Kniha.txt");
    const QStringList sqlBefore = ReadRawSection(path, "Pokladna");
    const QStringList popisBefore = ReadRawSection(path, "Popis");
    // The "where" line is missing from the result because it stands after the section's first
    // empty line.
    EXPECT_EQ(sqlBefore, QStringList({"select Datum, DoklRada, Castka", "from \":ORBELALS:LPokl.DB\""}));
    // The two lines of the description come back joined by a space.
    EXPECT_EQ(rec.Description(), QStringLiteral("Pokladní doklady podle řad"));

    ASSERT_TRUE(rec.WritePrintChoices(3, false, "HP LaserJet"));
    ASSERT_TRUE(rec.SetTemplateName("Kniha.qr2"));
    // Written twice: still one line.
    ASSERT_TRUE(rec.WritePrintChoices(2, false, "HP LaserJet"));

    // Kopii is replaced where it stands. The keys that were not there follow the section's last
    // line, before its empty line, in the order they were written: the printer keys from the first
    // WritePrintChoices, then Predloha. The second WritePrintChoices only turns the 3 into a 2.
    QByteArray expected = kCashBook;
    expected.replace("Kopii=1\r\n",
                     "Kopii=2\r\nPouzitVychoziTiskarnu=0\r\nTiskarna=HP LaserJet\r\nPredloha=Kniha.qr2\r\n");
    EXPECT_EQ(Bytes(path).toStdString(), expected.toStdString());
    EXPECT_EQ(ReadRawSection(path, "Pokladna"), sqlBefore);
    EXPECT_EQ(ReadRawSection(path, "Popis"), popisBefore);

    rec.Reload();
    const TReportPrintSettings s = rec.GetPrintSettings("Výchozí");
    EXPECT_EQ(s.Copies, 2);
    EXPECT_EQ(s.PrinterName, QStringLiteral("HP LaserJet"));
    EXPECT_EQ(s.Range, 4);
    EXPECT_EQ(rec.GetType(), 2000);
}

TEST_F(DefinitionEditor, AnotherWriterMeanwhileLosesNothing)
{
    const QString path = Put("G/01SS@Kniha.txt", kCashBook);
    TDefinitionFile first(path);    // read before the other one writes
    TDefinitionFile second(path);
    ASSERT_TRUE(second.WriteString("Nastaveni", "Tiskarna", "PDF"));
    // The first object was filled before Tiskarna was written, so saving its own old content would
    // drop that key. Both keys survive only if a write starts from what the file holds at that
    // moment.
    ASSERT_TRUE(first.WriteString("Nastaveni", "Kopii", "4"));
    const TDefinitionFile now(path);
    EXPECT_EQ(now.ReadString("Nastaveni", "Tiskarna"), QStringLiteral("PDF"));
    EXPECT_EQ(now.ReadInteger("Nastaveni", "Kopii", 0), 4);
    EXPECT_EQ(ReadRawSection(path, "Pokladna").size(), 2);
}

// Each case writes the value 7 to one key and compares the whole file, so a byte changed anywhere
// else fails too.
TEST_F(DefinitionEditor, WhereAKeyGoes)
{
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        QByteArray after;
    };
    // Section and key names match without regard to case. All blocks of a section are searched
    // before a key is added to the first one. New lines take the line end the file already uses,
    // as the CR LF case shows. A key added after an unbroken last line leaves the file without a
    // final break, while a new section ends with one.
    const Case cases[] = {
        {"replaced, its spelling kept", "[nastaveni]\nkopii=1\n", "Nastaveni", "Kopii", "[nastaveni]\nkopii=7\n"},
        {"the first of repeated keys", "[A]\nKopii=1\nKopii=2\n", "A", "Kopii", "[A]\nKopii=7\nKopii=2\n"},
        {"after the section's last line", "[A]\nX=1\n\n[B]\nY=2\n", "A", "Kopii", "[A]\nX=1\nKopii=7\n\n[B]\nY=2\n"},
        {"last line without a break", "[A]\nX=1", "A", "Kopii", "[A]\nX=1\nKopii=7"},
        {"a new section at the end", "[A]\nX=1\n", "B", "Kopii", "[A]\nX=1\n[B]\nKopii=7\n"},
        {"a new section after a line without a break", "[A]\r\nX=1", "B", "Kopii",
         "[A]\r\nX=1\r\n[B]\r\nKopii=7\r\n"},
        {"an empty file", "", "A", "Kopii", "[A]\nKopii=7\n"},
        {"a second block of the section", "[A]\nX=1\n[B]\n[A]\nKopii=1\n", "A", "Kopii",
         "[A]\nX=1\n[B]\n[A]\nKopii=7\n"},
    };
    for (const Case& c : cases) {
        // All cases share one path; Put truncates the file, so nothing of the previous case
        // remains.
        const QString path = Put("G/x.txt", c.before);
        TDefinitionFile f(path);
        ASSERT_TRUE(f.WriteString(c.section, c.key, "7")) << c.name;
        EXPECT_EQ(Bytes(path).toStdString(), c.after.toStdString()) << c.name;
        // A fresh object reads from disk. With repeated keys the first one counts for reading as
        // well as for writing: 7 comes back, not the 2 below it.
        EXPECT_EQ(TDefinitionFile(path).ReadString(c.section, c.key), QStringLiteral("7")) << c.name;
    }
}

TEST_F(DefinitionEditor, AFileThatIsNoDefinitionIsNeverWritten)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // The 22 bytes before the padding push the file just over kMaxBytes. They hold a readable
    // Kopii=2, as the other cases do, so the default of 1 copy expected below shows that nothing
    // is taken from a refused file.
    QByteArray big = "[Nastaveni]\nKopii=2\n; ";
    big += QByteArray(TDefinitionFile::kMaxBytes, 'x');
    const Case cases[] = {
        {"over 1 MB", big, "větší než 1 MB"},
        {"a NUL byte", QByteArray("[Nastaveni]\nKopii=2\n") + '\0' + "\n", "nulový bajt"},
        {"not UTF-8", "[Nastaveni]\nKopii=2\nTiskarna=\xE8\x9A\n", "UTF-8"},
    };
    for (const Case& c : cases) {
        const QString path = Put("G/01KS@Vadna.txt", c.bytes);
        TReportRec rec("G", "01KS@Vadna.txt");
        EXPECT_TRUE(rec.LoadError().startsWith("Definiční soubor " + path + " nelze přečíst: ")) << c.name;
        EXPECT_TRUE(rec.LoadError().contains(QString::fromUtf8(c.reason))) << c.name;
        EXPECT_EQ(rec.GetPrintSettings("P").Copies, 1) << c.name;   // defaults only
        EXPECT_FALSE(rec.WritePrintChoices(3, true, QString())) << c.name;
        EXPECT_FALSE(rec.SetTemplateName("x.qr2")) << c.name;
        {
            // The scripted service lives only around SetDefault, the one call here that is
            // expected to report its failure in a message; the two writes above answer with false.
            orbela::ui::TScriptedMessageService messages;
            messages.Expect(orbela::ui::IDOK, "nelze přečíst");
            EXPECT_FALSE(rec.SetDefault(true)) << c.name;
            EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
        }
        // After three refused changes the bytes are the same, and the file also keeps its name,
        // which is where SetDefault would have put its mark.
        EXPECT_EQ(Bytes(path), c.bytes) << c.name;
        EXPECT_EQ(rec.GetFileName(), QStringLiteral("01KS@Vadna.txt")) << c.name;
    }
}

} // namespace
