// The record templates' store (files in the templates folder) and the
// template text of a record.

#include "shell/forms/RecordTemplates.h"
#include "lib/table/FTable.h"
#include "lib/utils/QStringPrinter.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "support/TempDir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace orbela::shell {
namespace {

// Hands back the raw bytes, so the tests compare the encoding and line ends as stored. A file that
// cannot be opened gives "<missing>", which keeps an absent file distinct from an empty one.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The ASSERT leaves only this helper, so the calling test runs on after a failed open. The QFile
// destructor closes the file, which flushes the bytes before the test goes on to load them.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lists plain files only. The root folder can therefore be checked as empty although it holds the
// subfolders Vzory and x.
QStringList Files(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// Each test gets its own temporary templates folder. The session, database and table stay null
// unless the test calls MakeTable, so the tests of the file store run without a database.
class RecordTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = tmp.file("root/Vzory");
        QDir().mkpath(folder);
    }
    // Releases in the reverse order of MakeTable: the table was given the database and the
    // session, and the database was built on the session.
    void TearDown() override
    {
        table.reset();
        database.reset();
        session.reset();
    }
    // A table keyed by "Klic" with a calculated field, open.
    void MakeTable()
    {
        session = std::make_unique<db::TSession>(tmp.file("main.sqlite"));
        QDir(tmp.path()).mkpath("d");
        database = std::make_unique<db::TDatabase>(*session, "OrbelaT", tmp.file("d"));
        db::TTableDef d;
        d.TableName = "Vzor.DB";
        d.FieldDefs.Add("Klic", db::TFieldType::ftInteger, 0, true);
        d.FieldDefs.Add("Nazev", db::TFieldType::ftString, 30);
        d.FieldDefs.Add("Castka", db::TFieldType::ftFloat);
        d.FieldDefs.Add("Datum", db::TFieldType::ftDate);
        d.FieldDefs.Add("Plati", db::TFieldType::ftBoolean);
        d.FieldDefs.Add("Pozn", db::TFieldType::ftString, 20);
        d.IndexDefs.Add("", "Klic", db::ixPrimary);
        db::CreateTable(*database, d);
        table = std::make_unique<lib::TFTable>(*session);
        table->SetDatabase(database.get());
        table->SetTableName("Vzor.DB");
        table->ConfirmUsrPost = false;
        table->AddCalcField("Dvakrat", db::TFieldType::ftFloat);
        // Computes Dvakrat from Castka, so a Castka of 1234.56 gives the 2469.12 expected at the
        // end of the record's template text. The field shows that calculated values are written to
        // the text as well.
        table->OnCalcFields = [](db::TDataSet& ds) {
            ds.FieldByName("Dvakrat").SetAsFloat(ds.FieldByName("Castka").AsFloat() * 2);
        };
        table->Open();
    }
    test::TempDir tmp;
    QString folder;
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> database;
    std::unique_ptr<lib::TFTable> table;
};

TEST_F(RecordTemplates, FilesAreNamedByFormKeyAndWrittenInCodePage1250WithCrLf)
{
    TRecordTemplates t(folder, "LPokladn");
    // The text goes in with bare line feeds and is expected with CR LF, both in the file and from
    // Text(). The list file is the form key plus ".txt". The template's file adds the name with
    // its first letter raised, so "nájem" gives LPokladnNájem.txt.
    t.Save("nájem", "Text=Nájem za říjen\nCastka=1200,5\n");
    EXPECT_EQ(Files(folder), QStringList({"LPokladn.txt", "LPokladnNájem.txt"}));
    // The list keeps the name as it was typed, with a small first letter; only the file name is
    // capitalised. The letter á is the single byte E1 in code page 1250.
    EXPECT_EQ(Bytes(folder + "/LPokladn.txt"), QByteArray("n\xE1jem\r\n"));
    EXPECT_EQ(Bytes(folder + "/LPokladnNájem.txt"),
              QByteArray("Text=N\xE1jem za \xF8\xEDjen\r\nCastka=1200,5\r\n"));
    EXPECT_EQ(t.Text("NÁJEM"), "Text=Nájem za říjen\r\nCastka=1200,5\r\n");

    // Read back by a window opened later.
    TRecordTemplates again(folder, "LPokladn");
    again.Load();
    EXPECT_EQ(again.Names(), QStringList({"nájem"}));
}

TEST_F(RecordTemplates, ANameInAnotherCaseOverwritesItsTemplate)
{
    TRecordTemplates t(folder, "LPokladn");
    t.Save("nájem", "Text=starý\r\n");
    t.Save("NÁJEM", "Text=nový\r\n");
    // The first spelling stays in the list while the text is replaced. Names are thus compared
    // without case, accented letters included, and a second spelling adds neither an entry nor a
    // file.
    EXPECT_EQ(t.Names(), QStringList({"nájem"}));
    EXPECT_EQ(Files(folder), QStringList({"LPokladn.txt", "LPokladnNájem.txt"}));
    EXPECT_EQ(Bytes(folder + "/LPokladnNájem.txt"), QByteArray("Text=nov\xFD\r\n"));
}

TEST_F(RecordTemplates, AFileCopiedInAnotherCaseIsFound)
{
    // An older copy whose file names differ from ours in case only.
    Put(folder + "/LPOKLADN.TXT", "N\xC1JEM\r\n");
    // This name equals LPokladnNájem.txt only if case is ignored for the key, the accented letter
    // and the extension alike. A lookup by exact name would miss it on a case-sensitive file
    // system.
    Put(folder + "/lpokladnnÁjem.txt", QByteArray("Text=z kopie\r\n"));
    TRecordTemplates t(folder, "LPokladn");
    t.Load();
    ASSERT_EQ(t.Names(), QStringList({"NÁJEM"}));
    EXPECT_EQ(t.Text("nájem"), "Text=z kopie\r\n");
    // Saving must write into the files already there under their present names. Creating
    // LPokladn.txt beside LPOKLADN.TXT would leave two lists for one form key, and the listing
    // below would show more than two files.
    t.Save("nájem", "Text=nový\r\n");
    EXPECT_EQ(Files(folder), QStringList({"LPOKLADN.TXT", "lpokladnnÁjem.txt"}));
    t.Delete("Nájem");
    t.WriteList();
    EXPECT_TRUE(Files(folder).isEmpty());
}

TEST_F(RecordTemplates, DeletingTheLastRemovesTheListFileWhenWritten)
{
    TRecordTemplates t(folder, "LPokladn");
    t.Save("první", "A=1\r\n");
    t.Save("druhý", "A=2\r\n");
    // Deletion removes the template's own file at once, again whatever the case of the name. The
    // list file still names "první" until WriteList runs.
    t.Delete("PRVNÍ");
    EXPECT_EQ(Files(folder), QStringList({"LPokladn.txt", "LPokladnDruhý.txt"}));
    // The list is written at the window's end, not at the deletion.
    EXPECT_EQ(Bytes(folder + "/LPokladn.txt"), QByteArray("prvn\xED\r\ndruh\xFD\r\n"));
    t.Delete("druhý");
    t.Delete("neznámý"); // nothing to do
    // With no names left, WriteList removes the list file instead of leaving an empty one.
    t.WriteList();
    EXPECT_TRUE(Files(folder).isEmpty());
}

TEST_F(RecordTemplates, UnsafeNamesAreRefusedAndTouchNothing)
{
    QDir().mkpath(tmp.file("root/x"));
    // The file name is the 8-byte key, the name and the 4 bytes of ".txt", and 255 bytes is the
    // longest accepted here. This one would come to 8 + 250 + 4 = 262. The next has only 124
    // characters, but ř takes two bytes in UTF-8, so it comes to 260: the limit counts bytes, not
    // characters.
    const QString longName = QString(250, QLatin1Char('a'));
    const QString tooLongInBytes = QString(124, QChar(u'ř')); // 8 + 248 + 4 bytes
    const QString fits = QString(243, QLatin1Char('b'));      // 8 + 243 + 4 = 255 bytes
    // An empty name would give the template the list's own file name, LPokladn.txt. Separators, a
    // colon and control characters are refused too, and "日本" has no form in code page 1250, in
    // which the list is written.
    const QStringList refused = {"",        "../x/a",       "..\\x",        "a/b",        "a\tb", "a\nb",
                                 "a:b",     "日本",          longName,        tooLongInBytes};
    TRecordTemplates t(folder, "LPokladn");
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        try {
            t.Save(name, "A=1\r\n");
            ADD_FAILURE() << "accepted";
        } catch (const ETemplateError& e) {
            EXPECT_EQ(e.Message(), "Název vzoru nelze použít: " + name);
        }
    }
    EXPECT_TRUE(t.Names().isEmpty());
    EXPECT_TRUE(Files(folder).isEmpty());
    EXPECT_TRUE(Files(tmp.file("root/x")).isEmpty());
    EXPECT_TRUE(Files(tmp.file("root")).isEmpty());

    // The longest name that fits is still accepted by the same store, so the earlier refusals left
    // nothing behind that blocks it.
    t.Save(fits, "A=1\r\n");
    EXPECT_EQ(t.Names(), QStringList({fits}));
}

TEST_F(RecordTemplates, ATextTheCodePageCannotHoldIsReportedNotReplaced)
{
    TRecordTemplates t(folder, "LPokladn");
    try {
        // Code page 1250 has no yen sign. The save has to fail as a whole: the message shows the
        // offending character, and neither a name in the list nor a file may remain.
        t.Save("cena", "Text=5 ¥\r\n");
        ADD_FAILURE() << "accepted";
    } catch (const ETemplateError& e) {
        EXPECT_TRUE(e.Message().contains("¥")) << e.Message().toStdString();
    }
    EXPECT_TRUE(t.Names().isEmpty());
    EXPECT_TRUE(Files(folder).isEmpty());
}

TEST_F(RecordTemplates, BadLinesOfTheListAreSkippedAndNeverUsedAsPaths)
{
    QDir().mkpath(tmp.file("root/x"));
    // The two "victim" files stand where bad lines of the list would lead if joined to the
    // templates folder: "..\\x" to root/x.txt and "../../x" to x.txt one level higher.
    Put(tmp.file("root/x.txt"), "victim");
    Put(tmp.file("x.txt"), "victim");
    // Of the six lines only the first survives loading. The empty line and the three with
    // separators are dropped, and "DOBRÝ" is dropped as a repeat of "dobrý" in another case.
    Put(folder + "/LPokladn.txt", "dobr\xFD\r\n../../x\r\n\r\na/b\r\nDOBR\xDD\r\n..\\x\r\n");
    Put(folder + "/LPokladnDobrý.txt", "A=1\r\n");
    TRecordTemplates t(folder, "LPokladn");
    t.Load();
    EXPECT_EQ(t.Names(), QStringList({"dobrý"}));
    t.Delete("../../x");
    t.Delete("dobrý");
    t.WriteList();
    EXPECT_TRUE(QFile::exists(tmp.file("root/x.txt")));
    EXPECT_TRUE(QFile::exists(tmp.file("x.txt")));
    EXPECT_TRUE(Files(folder).isEmpty());
}

TEST_F(RecordTemplates, AWindowWithoutAFormKeyKeepsNone)
{
    TRecordTemplates t(folder, "");
    EXPECT_FALSE(t.Enabled());
    // Without a form key the calls do nothing and raise no ETemplateError, so a window may call
    // them without testing Enabled() first.
    t.Save("nájem", "A=1\r\n");
    t.Load();
    t.WriteList();
    EXPECT_TRUE(t.Names().isEmpty());
    EXPECT_TRUE(Files(folder).isEmpty());
}

TEST_F(RecordTemplates, MenuMarkersAreDigitsThenLetters)
{
    // Indexes 0 to 8 give the digits 1 to 9. At index 9 the single digits have run out and the
    // letters start with K, so index 10 gives L. The ampersand makes the character after it the
    // menu's access key.
    const QStringList expected = {"&1. a", "&2. a", "&3. a", "&4. a", "&5. a", "&6. a", "&7. a",
                                  "&8. a", "&9. a", "&K. a", "&L. a"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(TemplateMenuCaption(i, "a"), expected[i]);
}

TEST_F(RecordTemplates, ARecordRoundTripsWithoutItsKey)
{
    MakeTable();
    table->Append();
    table->FieldByName("Klic").SetAsInteger(7);
    table->FieldByName("Nazev").SetAsString("Nájem");
    table->FieldByName("Castka").SetAsFloat(1234.56);
    table->FieldByName("Datum").SetValue(QDate(2024, 2, 29));
    table->FieldByName("Plati").SetAsBoolean(true);
    table->FieldByName("Pozn").SetAsString("stará");
    table->Post();

    // The lines follow the order of the fields, with the calculated one last. Numbers take a
    // decimal comma, dates have no leading zeros and booleans are written as True.
    const QString text = RecordTemplateText(*table);
    EXPECT_EQ(text, "Klic=7\r\nNazev=Nájem\r\nCastka=1234,56\r\nDatum=29.2.2024\r\nPlati=True\r\nPozn=stará\r\n"
                    "Dvakrat=2469,12\r\n");

    // Pozn has no line in the template: the new record gets it empty.
    const QString withoutPozn = QString(text).remove("Pozn=stará\r\n");
    table->Append();
    // Puts a value into a new record and abandons it, so that a value left over from the cancelled
    // insert would show up in the Pozn check below.
    table->FieldByName("Pozn").SetAsString("z minula");
    table->Cancel();
    // The text still holds "Klic=7", but the field named as the key is left null, because 7 is
    // already taken under the primary index. The record stays unposted in the insert state: the
    // caller supplies a key, here 8, and posts it.
    InsertTemplateText(*table, withoutPozn, "Klic");
    EXPECT_EQ(table->State(), db::TDataSetState::dsInsert);
    EXPECT_TRUE(table->FieldByName("Klic").IsNull());
    EXPECT_EQ(table->FieldByName("Nazev").AsString(), "Nájem");
    EXPECT_DOUBLE_EQ(table->FieldByName("Castka").AsFloat(), 1234.56);
    EXPECT_EQ(table->FieldByName("Datum").AsDate(), QDate(2024, 2, 29));
    EXPECT_TRUE(table->FieldByName("Plati").AsBoolean());
    EXPECT_TRUE(table->FieldByName("Pozn").IsNull());
    table->FieldByName("Klic").SetAsInteger(8);
    table->Post();
    EXPECT_EQ(table->RecordCount(), 2);
}

} // namespace
} // namespace orbela::shell
