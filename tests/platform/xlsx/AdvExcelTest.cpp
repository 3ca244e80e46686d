// The workbook client: what it writes is read back from the saved file.
#include "platform/xlsx/AdvExcel.h"
#include "support/TempDir.h"
#include "support/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>

namespace orbela::xlsx {
namespace {

using test::ReadXlsxSheet;

// gtest makes a new fixture for each test, so each has its own folder and no book of another test
// is in the way.
class AdvExcel : public ::testing::Test {
protected:
    // Saves under the fixture's folder and returns the path for the reader. With the default name
    // a second save in one test goes over the first.
    QString Saved(TAdvExcel& client, const QString& name = "kniha.xlsx")
    {
        const QString path = tmp.file(name);
        client.Save(path);
        return path;
    }
    // Looks into the folder that the tests pass to NewBook, so the two names must agree. A folder
    // that does not exist gives an empty list as well.
    QStringList TempFiles() const { return QDir(tmp.file("temp")).entryList(QDir::Files); }
    orbela::test::TempDir tmp;
};

TEST_F(AdvExcel, WritesTextCellsInTheMoveDirectionFromTheActiveCell)
{
    TAdvExcel client;
    client.NewBook(tmp.file("temp"));
    client.MoveActiveCell = TMoveActiveCell::Right;
    // Row first, then column. The texts go to columns 2, 3 and 4 of row 2, and the empty one still
    // takes its step.
    client.GotoCell(2, 2);
    client.WriteText("a");
    client.WriteText(""); // an empty text leaves a gap
    client.WriteText("c");
    // A relative move, rows first: after "c" the cursor is at row 2, column 5, so it lands on row
    // 3, column 2.
    client.MoveCursor(1, -3);
    EXPECT_EQ(client.Row(), 3);
    EXPECT_EQ(client.Column(), 2);
    client.GotoCell(0, 7); // nothing when either is 0
    client.GotoCell(5, 0);
    // The two ignored jumps left the cursor at row 3, column 2. "d" is written there and "e" below
    // it.
    client.MoveActiveCell = TMoveActiveCell::Down;
    client.WriteText("d");
    client.WriteText("e");
    const auto sheet = ReadXlsxSheet(Saved(client));
    ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
    EXPECT_EQ(sheet.Row(2), (QStringList{"", "a", "", "c"}));
    EXPECT_EQ(sheet.Row(3), (QStringList{"", "d"}));
    EXPECT_EQ(sheet.Row(4), (QStringList{"", "e"}));
    // The count reaches the last row written, so the untouched row 1 is included.
    EXPECT_EQ(sheet.RowCount(), 4);
}

TEST_F(AdvExcel, NumbersKeepTheirFormatAndTextsGoWhereTheyAreSent)
{
    TAdvExcel client;
    client.NewBook(tmp.file("temp"));
    client.MoveActiveCell = TMoveActiveCell::None;
    client.WriteNumber(1234.5, "#,##0.00");
    EXPECT_EQ(client.Row(), 1); // no step
    EXPECT_EQ(client.Column(), 1);
    client.MoveActiveCell = TMoveActiveCell::Right;
    client.GotoCell(2, 1);
    client.WriteNumber(-2);
    client.PutTextAt(2, 5, "Řekl \"ano\""); // the active cell stays
    // "-2" moved the cursor to column 2 and PutTextAt left it there. "next" goes to column 2 and
    // "active" to column 3, which leaves the cursor on 4.
    client.WriteText("next");
    client.PutTextAt(0, 3, "active"); // no row: into the active cell, with a step
    EXPECT_EQ(client.Column(), 4);
    const auto sheet = ReadXlsxSheet(Saved(client));
    ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
    ASSERT_NE(sheet.Cell(2, 1), nullptr);
    EXPECT_EQ(sheet.Cell(2, 1)->Type, "");
    EXPECT_EQ(sheet.Cell(2, 1)->Text, "-2");
    EXPECT_EQ(sheet.Cell(2, 1)->NumberFormat, "");
    EXPECT_EQ(sheet.Row(2), (QStringList{"-2", "next", "active", "", "Řekl \"ano\""}));
    ASSERT_NE(sheet.Cell(1, 1), nullptr);
    // The cell holds the plain number; the grouping and the two decimals are in its format alone.
    EXPECT_EQ(sheet.Cell(1, 1)->Text, "1234.5");
    EXPECT_EQ(sheet.Cell(1, 1)->NumberFormat, "#,##0.00");
}

// Days, moments and times are numbers a spreadsheet counts in days, shown with
// a date format: the value's own display format in the spreadsheet's letters,
// else one with the day first.
TEST_F(AdvExcel, DatesAreDayNumbersWithADayFirstFormat)
{
    TAdvExcel client;
    client.NewBook(tmp.file("temp"));
    client.MoveActiveCell = TMoveActiveCell::Down;
    // The whole part is the day and the fraction the time: 14 February 2020 is 43875, and 18:00
    // adds 18/24, which is 0.75. In a given format Qt's month letters MM become mm.
    const struct {
        std::function<void()> write;
        const char* text;     // "": the cell stays empty
        const char* format;
    } cases[] = {
        {[&] { client.WriteDate(QDate(2020, 2, 14)); }, "43875", "d.m.yyyy"},
        {[&] { client.WriteDate(QDate(2020, 2, 14), "dd.MM.yyyy"); }, "43875", "dd.mm.yyyy"},
        {[&] { client.WriteDateTime(QDateTime(QDate(2020, 2, 14), QTime(18, 0))); }, "43875.75", "d.m.yyyy h:mm:ss"},
        {[&] { client.WriteDateTime(QDateTime(QDate(2020, 2, 14), QTime(6, 0)), "d.M.yyyy H:mm"); }, "43875.25",
         "d.m.yyyy H:mm"},
        {[&] { client.WriteTime(QTime(12, 0)); }, "0.5", "h:mm:ss"},
        {[&] { client.WriteDate(QDate()); }, "", ""},
    };
    // Each write steps one row down, so case n is read back from row n. The invalid date stands
    // last, and no other row depends on whether it takes a step.
    for (const auto& c : cases)
        c.write();
    const auto sheet = ReadXlsxSheet(Saved(client));
    ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
    for (int row = 1; row <= int(std::size(cases)); ++row) {
        SCOPED_TRACE(row);
        const auto& c = cases[row - 1];
        const auto* cell = sheet.Cell(row, 1);
        if (!*c.text) {
            EXPECT_EQ(cell, nullptr);
            continue;
        }
        ASSERT_NE(cell, nullptr);
        // A cell without a type is a number in the sheet's format.
        EXPECT_EQ(cell->Type, "");
        EXPECT_EQ(cell->Text, c.text);
        EXPECT_EQ(cell->NumberFormat, c.format);
    }
}

TEST_F(AdvExcel, EveryValueIsAStringCellAsWritten)
{
    // Texts that could be taken for a formula, a number or markup. A character of code 1 is not
    // allowed in XML, and "_x0041_" is the format's own way to escape an "A", so both have to be
    // escaped to come back unchanged.
    const QStringList values = {"=1+1", "@x", "Řekl \"ano\"", "12,50", "0012", "<&>", "Žluťoučký kůň",
                                "řádek 1\nřádek 2", "😀 emoji", QString("a") + QChar(1) + "b",
                                "_x0041_"};
    TAdvExcel client;
    client.NewBook(tmp.file("temp"));
    client.MoveActiveCell = TMoveActiveCell::Right;
    for (const QString& v : values)
        client.WriteText(v);
    const auto sheet = ReadXlsxSheet(Saved(client));
    ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
    EXPECT_EQ(sheet.Row(1), values);
    for (int c = 1; c <= values.size(); ++c) {
        const test::TXlsxCell* cell = sheet.Cell(1, c);
        ASSERT_TRUE(cell);
        // Either way of storing a string will do, in the cell or in the shared table; "0012" as a
        // number would lose its zeros.
        EXPECT_TRUE(cell->Type == "inlineStr" || cell->Type == "s") << cell->Type.toStdString();
    }
}

TEST_F(AdvExcel, TextOverTheCellLimitIsCut)
{
    const QString exact(TAdvExcel::kMaxTextLength, QChar('x'));
    // An emoji straddling the limit is dropped whole, never split.
    const QString straddling = QString(TAdvExcel::kMaxTextLength - 1, QChar('y')) + QStringLiteral("😀z");
    TAdvExcel client;
    client.NewBook(tmp.file("temp"));
    // MoveActiveCell is left as it is by default, and the texts are read back from rows 1 to 3:
    // the default step is down.
    client.WriteText(exact + "tail");
    client.WriteText(exact);
    client.WriteText(straddling);
    const auto sheet = ReadXlsxSheet(Saved(client));
    ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
    EXPECT_EQ(sheet.Cell(1, 1)->Text, exact);
    EXPECT_EQ(sheet.Cell(2, 1)->Text, exact);
    // The emoji takes two QChars, one on each side of the limit. Both go, with the "z" after them,
    // so the text ends one short of the limit.
    EXPECT_EQ(sheet.Cell(3, 1)->Text, QString(TAdvExcel::kMaxTextLength - 1, QChar('y')));
}

TEST_F(AdvExcel, CellsOutsideTheSheetAndMissingBooksAreErrors)
{
    TAdvExcel client;
    // Without NewBook both writing and saving throw; neither starts a book by itself.
    EXPECT_THROW(client.WriteText("a"), EXlsxError);
    EXPECT_THROW(client.Save(tmp.file("x.xlsx")), EXlsxError);
    client.NewBook(tmp.file("temp"));
    client.MaxRows = 2;
    // Moving outside the sheet is accepted; the error comes with the write. MaxRows is lowered so
    // that row 3 is already too far.
    client.GotoCell(3, 1);
    EXPECT_THROW(client.WriteText("a"), EXlsxError);
    client.GotoCell(1, TAdvExcel::kMaxColumns + 1);
    EXPECT_THROW(client.WriteText("a"), EXlsxError);
    // GotoCell ignores a 0, so column 0 is reached by a relative move. The failed write took no
    // step: from kMaxColumns + 1 this goes back by just as much.
    client.MoveCursor(0, -TAdvExcel::kMaxColumns - 1);
    EXPECT_THROW(client.WriteText("a"), EXlsxError); // column 0
}

TEST_F(AdvExcel, SaveReplacesTheFileAndLeavesNoTemporaryFiles)
{
    {
        QFile old(tmp.file("kniha.xlsx"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    TAdvExcel client;
    client.NewBook(tmp.file("temp"));
    client.WriteText("nový");
    Saved(client);
    EXPECT_EQ(ReadXlsxSheet(tmp.file("kniha.xlsx")).Row(1), QStringList{"nový"});
    // The client is still alive here, so the temporary file must go with the save and not wait for
    // the destructor.
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(',').toStdString();

    // A book dropped unsaved, and a save into a folder that does not exist.
    {
        // Never saved, so the end of this block has to remove the temporary file.
        TAdvExcel dropped;
        dropped.NewBook(tmp.file("temp"));
        dropped.WriteText("x");
    }
    TAdvExcel failing;
    failing.NewBook(tmp.file("temp"));
    EXPECT_THROW(failing.Save(tmp.file("chybi/kniha.xlsx")), EXlsxError);
    // A failed save gives up the book too: another attempt needs NewBook and the contents written
    // again.
    EXPECT_FALSE(failing.HasBook());
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(',').toStdString();
}

TEST_F(AdvExcel, ASavedBookHasTheModeOfAnOrdinaryFileOrKeepsTheOneItReplaces)
{
    // Colleagues on a shared folder open the book: not the private mode of
    // the book's own temporary file.
    const mode_t oldMask = ::umask(022);
    struct Case {
        const char* what;
        int oldMode; // -1: no file there before
        int mode;
    };
    // Under the mask 022 a new file gets 0666 less 022, which is 0644. The other two modes differ
    // from that, one by the group's write bit and one by the others' read bit, so a book that did
    // not take over the old mode would be noticed.
    const Case cases[] = {
        {"a new book", -1, 0644},
        {"a book over one of mode 0664", 0664, 0664},
        {"a book over one of mode 0640", 0640, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = tmp.file("kniha.xlsx");
        // The cases share one path, so the book of the case before is removed first; otherwise the
        // first rule, no file there, would depend on the order.
        QFile::remove(path);
        if (c.oldMode >= 0) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old content");
            old.close();
            // chmod is not subject to the mask, which would have taken the group's write bit from
            // 0664 at creation.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.oldMode)), 0);
        }
        TAdvExcel client;
        client.NewBook(tmp.file("temp"));
        client.WriteText("a");
        Saved(client);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // st_mode also holds the kind of file; 07777 leaves the permission bits and the three
        // special ones.
        EXPECT_EQ(int(st.st_mode & 07777), c.mode);
        EXPECT_EQ(ReadXlsxSheet(path).Row(1), QStringList{"a"});
    }
    ::umask(oldMask);
}

} // namespace
} // namespace orbela::xlsx
