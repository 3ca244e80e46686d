// "Export do Excelu" of an agenda window's grid: the workbook is read back
// from the saved file.
#include "AgendaFixture.h"
#include "lib/utils/UtilsErrors.h"
#include "shell/common/GridExport.h"
#include "shell/startup/MainOptions.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/ui/ExportGridToExcel.h"
#include "shell/ui/TfmProgress.h"
#include "support/XlsxReader.h"
#include "support/BoxKeys.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/QtMessageService.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>

namespace orbela::test {
namespace {

using lib::test::TDataControlsData;

// Runs the progress dialog to its end; with stopAt, "&Storno" is clicked when
// the bar reaches it.
ui::TScriptedModalRunner::TStep RunProgress(int stopAt = -1)
{
    // The step is run later, when the dialog opens, so stopAt is captured by value. The default of
    // -1 makes no connection and lets the export run to its end.
    return [stopAt](QDialog& d) {
        auto& p = dynamic_cast<shell::TfmProgress&>(d);
        // The dialog is the connection's context object, so the connection goes when it does. The
        // test is for equality, so the click comes at the one value asked for, 5 for example, and
        // not at the values after it.
        if (stopAt >= 0)
            QObject::connect(p.ProgressBar1, &QProgressBar::valueChanged, &p, [&p, stopAt](int v) {
                if (v == stopAt)
                    p.btStorno->click();
            });
        // The export advances while events are processed, so the step just keeps them going until
        // the dialog is no longer visible. The limit of ten seconds stops a failing run from
        // hanging.
        QElapsedTimer t;
        t.start();
        while (p.isVisible() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
}

class GridExport : public AgendaFixture {
protected:
    void SetUp() override
    {
        AgendaFixture::SetUp();
        shell::MainOptions.DirIE = tmp.file("ie");
        QDir().mkpath(shell::MainOptions.DirIE);
        book = tmp.file("ie/vystup.xlsx");
    }
    // The export of the window's grid with the save question answered.
    void Export(shell::TfmAbsDb* w, const QString& answer)
    {
        // The answer is queued first because the question is asked inside the call. An empty
        // answer stands for a cancelled dialog; with a file name the caller must have queued a
        // step for the progress dialog as well.
        dialogs.Expect(answer);
        shell::ExportGridToExcel(*w->FDBGrid1);
    }
    // The names are in the order of the grid's columns, with columns that have no field left out,
    // and the tests take a name's place as its column in the sheet. ColumnOf gives 0 for a missing
    // name, since indexOf returns -1, while sheet columns begin at 1.
    QStringList ColumnFields(shell::TfmAbsDb* w) const
    {
        QStringList names;
        for (int i = 0; i < w->FDBGrid1->ColumnCount(); ++i)
            if (db::TField* f = w->FDBGrid1->ColumnField(i))
                names << f->FieldName();
        return names;
    }
    // Column c of the sheet holds the field name's values.
    static int ColumnOf(const QStringList& fields, const QString& name) { return int(fields.indexOf(name)) + 1; }

    QString book;
};

TEST_F(GridExport, MarkedRecordsOrAllGiveTheHeaderAndOneRowEach)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    const QStringList fields = ColumnFields(w);
    ASSERT_GE(fields.size(), 3);
    const int cislo = ColumnOf(fields, "Cislo");
    const int nazev = ColumnOf(fields, "Nazev");
    ASSERT_GT(cislo, 0);
    ASSERT_GT(nazev, 0);

    // Three marked records, the current one elsewhere.
    for (int n : {4, 9, 15}) {
        ASSERT_TRUE(items->Locate("Cislo", n, {}));
        items->MarkedRows().SetCurrentMarked(true);
    }
    // The current record is none of the marked ones, so its number must be absent from the sheet,
    // and the check for 7 after the export shows that the position was put back.
    ASSERT_TRUE(items->Locate("Cislo", 7, {}));
    modal.Expect(RunProgress(), "fmProgress");
    Export(w, book);
    auto sheet = ReadXlsxSheet(book);
    ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
    EXPECT_EQ(sheet.RowCount(), 4);
    for (int c = 1; c <= fields.size(); ++c)
        EXPECT_EQ(sheet.Cell(1, c)->Text, items->FieldByName(fields[c - 1]).DisplayLabel());
    QStringList numbers;
    // Row 1 is the header, so the marked records are in rows 2 to 4. The name expected in each row
    // is worked out from the number in the same row, which shows that the cells of a record stay
    // together.
    for (int r = 2; r <= 4; ++r) {
        numbers << sheet.Cell(r, cislo)->Text;
        const int n = sheet.Cell(r, cislo)->Text.toInt();
        EXPECT_EQ(sheet.Cell(r, nazev)->Text, TDataControlsData::ItemValues(n)[1].toString());
    }
    EXPECT_EQ(numbers, (QStringList{"4", "9", "15"}));
    EXPECT_EQ(items->FieldByName("Cislo").AsInteger(), 7);
    ASSERT_EQ(dialogs.OpenedUrls().size(), 1u);
    EXPECT_EQ(dialogs.OpenedUrls()[0], QUrl::fromLocalFile(book));

    // Without marks every record, in the table's order.
    items->MarkedRows().UnmarkAll();
    modal.Expect(RunProgress(), "fmProgress");
    Export(w, book);
    sheet = ReadXlsxSheet(book);
    ASSERT_EQ(sheet.RowCount(), 21);
    for (int r = 2; r <= 21; ++r)
        EXPECT_EQ(sheet.Cell(r, cislo)->Text, QString::number(r - 1));
    EXPECT_EQ(items->FieldByName("Cislo").AsInteger(), 7);
    EXPECT_FALSE(items->ControlsDisabled());
}

TEST_F(GridExport, NumbersAndDatesArriveAsNumberCellsWithTheFieldsFormat)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    items->FieldByName("Castka").DisplayFormat = "#,##0.00";
    const QStringList fields = ColumnFields(w);
    const int castka = ColumnOf(fields, "Castka");
    const int datum = ColumnOf(fields, "Datum");
    const int nazev = ColumnOf(fields, "Nazev");
    ASSERT_GT(castka, 0);
    ASSERT_GT(datum, 0);
    ASSERT_TRUE(items->Locate("Cislo", 4, {}));
    items->MarkedRows().SetCurrentMarked(true);
    modal.Expect(RunProgress(), "fmProgress");
    Export(w, book);
    const auto sheet = ReadXlsxSheet(book);
    ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
    const struct {
        int column;
        const char* type;     // "": a number cell
        QString text;
        const char* format;
    } cells[] = {
        {castka, "", "1.48", "#,##0.00"},
        // 14.2.2020 is day 43875 of a spreadsheet's count
        {datum, "", "43875", "d.m.yyyy"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(fields[c.column - 1].toStdString());
        const TXlsxCell* cell = sheet.Cell(2, c.column);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->Type, c.type);
        EXPECT_EQ(cell->Text, c.text);
        EXPECT_EQ(cell->NumberFormat, c.format);
    }
    // The xlsx format can keep a text in the cell itself or in a shared table, so both types are
    // accepted; a number cell would have an empty type.
    const TXlsxCell* text = sheet.Cell(2, nazev);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->Type == "inlineStr" || text->Type == "s") << text->Type.toStdString();
}

// A number cell takes the format its column shows with: the field's own, or
// the one its places give (money at hundredths has no format of its own).
TEST_F(GridExport, AnAmountCellTakesTheFormatItsColumnShows)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    const int castka = ColumnOf(ColumnFields(w), "Castka");
    ASSERT_GT(castka, 0);
    ASSERT_TRUE(items->Locate("Cislo", 4, {}));
    items->MarkedRows().SetCurrentMarked(true);
    // With no format of its own, two places give "0.00"; ",0.00" becomes "#,##0.00"; "0.000" is
    // used as it is although the places are -1; with neither, the cell has no format.
    const struct {
        const char* displayFormat;
        int decimals;
        const char* format;
    } cases[] = {
        {"", 2, "0.00"},
        {",0.00", 2, "#,##0.00"},
        {"0.000", -1, "0.000"},
        {"", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        items->FieldByName("Castka").DisplayFormat = c.displayFormat;
        items->FieldByName("Castka").Decimals = c.decimals;
        modal.Expect(RunProgress(), "fmProgress");
        Export(w, book);
        const auto sheet = ReadXlsxSheet(book);
        ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
        const TXlsxCell* cell = sheet.Cell(2, castka);
        ASSERT_TRUE(cell);
        // The stored value stays "1.48" in all four cases, even where the format would show 1.480:
        // the format changes only how the cell is shown.
        EXPECT_EQ(cell->Text, "1.48");
        EXPECT_EQ(cell->NumberFormat, c.format);
    }
    items->FieldByName("Castka").DisplayFormat.clear();
    items->FieldByName("Castka").Decimals = -1;
}

TEST_F(GridExport, TheProposedNameIsTheTableInTheExportFolder)
{
    auto* w = OpenWindow<TfmKlice>(dsKlice);
    Export(w, QString()); // Cancel writes and opens nothing
    ASSERT_EQ(dialogs.OfferedFiles().size(), 1u);
    EXPECT_EQ(dialogs.OfferedFiles()[0].name, QDir(shell::MainOptions.DirIE).filePath("taKlice.xlsx"));
    EXPECT_TRUE(dialogs.OfferedFiles()[0].filter.contains("*.xlsx"));
    EXPECT_TRUE(dialogs.OpenedUrls().empty());
    EXPECT_TRUE(QDir(shell::MainOptions.DirIE).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(modal.Shown().isEmpty());

    // A name without extension gets ".xlsx".
    modal.Expect(RunProgress(), "fmProgress");
    Export(w, tmp.file("ie/bez"));
    EXPECT_TRUE(QFile::exists(tmp.file("ie/bez.xlsx")));
}

TEST_F(GridExport, FormulasAndQuotesArriveAsTextCells)
{
    auto* w = OpenWindow<TfmKlice>(dsKlice);
    const QStringList fields = ColumnFields(w);
    const int nazev = ColumnOf(fields, "Nazev");
    const int doklad = ColumnOf(fields, "Doklad");
    // Record 2 comes out in row 3, after the header and record 1; the checks below read that row.
    ASSERT_TRUE(klice->Locate("Klic", 2, {}));
    klice->Edit();
    // A spreadsheet would work this out to 2 if it were written as a formula; the test wants the
    // four characters back as they are.
    klice->FieldByName("Nazev").SetAsString("=1+1");
    klice->FieldByName("Doklad").SetAsString("\"A\" @x");
    klice->Post();
    modal.Expect(RunProgress(), "fmProgress");
    Export(w, book);
    const auto sheet = ReadXlsxSheet(book);
    ASSERT_TRUE(sheet.Ok);
    for (int c : {nazev, doklad}) {
        const TXlsxCell* cell = sheet.Cell(3, c);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->Type == "inlineStr" || cell->Type == "s") << cell->Type.toStdString();
    }
    EXPECT_EQ(sheet.Cell(3, nazev)->Text, "=1+1");
    EXPECT_EQ(sheet.Cell(3, doklad)->Text, "\"A\" @x");
}

TEST_F(GridExport, AStopSavesThePartialBookAndTellsTheCounts)
{
    // The 20 records already there get 20 more, numbered from 21, which makes the total of 40 that
    // the message must name.
    TDataControlsData::Generate(*session, *database, 20, 21);
    items->Refresh();
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    const int cislo = ColumnOf(ColumnFields(w), "Cislo");
    ASSERT_TRUE(items->Locate("Cislo", 12, {}));
    modal.Expect(RunProgress(5), "fmProgress");
    messages.Expect(ui::IDOK, "Export byl přerušen\nPřevedeno 5 z 40");
    Export(w, book);
    const auto sheet = ReadXlsxSheet(book);
    ASSERT_TRUE(sheet.Ok);
    // Six rows are the header and the five records done when the bar reached 5. The partial book
    // is saved and then opened just as a full one is.
    EXPECT_EQ(sheet.RowCount(), 6);
    EXPECT_EQ(sheet.Cell(6, cislo)->Text, "5");
    EXPECT_EQ(dialogs.OpenedUrls().size(), 1u);
    EXPECT_EQ(items->FieldByName("Cislo").AsInteger(), 12);
    EXPECT_FALSE(items->ControlsDisabled());
}

TEST_F(GridExport, AnErrorInAStepRestoresPositionAndControls)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    ASSERT_TRUE(items->Locate("Cislo", 9, {}));
    int scrolls = 0;
    // The handler is set after Locate, so that move is not counted. Comparing with == makes it
    // throw once, on the fourth move, and lets later moves through, among them the one back to
    // record 9.
    items->AfterScroll = [&](db::TDataSet&) {
        if (++scrolls == 4)
            throw lib::EUtilsError("Chyba při čtení");
    };
    modal.Expect(RunProgress(), "fmProgress");
    messages.Expect(ui::IDOK, "Chyba při čtení");
    messages.Expect(ui::IDOK, "Export byl přerušen");
    Export(w, book);
    // The handler refers to the local counter, so it is taken off before the counter goes out of
    // scope.
    items->AfterScroll = nullptr;
    EXPECT_EQ(items->FieldByName("Cislo").AsInteger(), 9);
    EXPECT_FALSE(items->ControlsDisabled());
    EXPECT_TRUE(QFile::exists(book)); // the partial book is saved
}

TEST_F(GridExport, WithoutAProgramTheFileStays)
{
    auto* w = OpenWindow<TfmKlice>(dsKlice);
    dialogs.SetOpenUrlResult(false);
    modal.Expect(RunProgress(), "fmProgress");
    messages.Expect(ui::IDOK, "Excel nelze spustit");
    Export(w, book);
    EXPECT_EQ(ReadXlsxSheet(book).RowCount(), 4);
}

// An export started while the list's record is being typed (a refused date
// in its cell, its refusal answered; a valid value) ends that record the way
// the save key does before it asks for a file: a refusal shows its message
// again and nothing is asked or written; a valid record is saved first.
TEST_F(GridExport, AnExportEndsTheRecordBeingTypedBeforeItAsksForAFile)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    shell::TAgendaCommands* c = w->Commands;
    const struct {
        const char* what;
        QAction* item;
    } exports[] = {{"Excel", c->miExportExcel}, {"text", c->miExportText}};
    const struct {
        const char* what;
        const char* typed;
        bool refused;
    } typed[] = {{"a refused date", "b", true}, {"a valid date", "5.3.2021", false}};
    for (const auto& e : exports)
        for (const auto& t : typed) {
            SCOPED_TRACE(std::string(e.what) + ", " + t.what);
            ASSERT_TRUE(items->Locate("Cislo", 4));
            // The date is kept so that the valid round can put it back; the second command then
            // starts from the same record and its save can again be seen as a change.
            const QVariant stored = items->FieldByName("Datum").Value();
            FocusGridColumn(w, "Datum");
            QApplication::processEvents();
            // The focus is asked for anew at every character, because the first one opens the
            // cell's editor and the rest have to go there.
            for (QChar ch : QString::fromLatin1(t.typed))
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            ASSERT_NE(w->FDBGrid1->OpenEditor(), nullptr);
            if (t.refused) {
                // Enter shows the refusal; the editor keeps the text.
                messages.Expect(ui::IDOK, "není platné datum");
                Key(Qt::Key_Return);
                QApplication::processEvents();
                // Verifying here shows that the first refusal came from Enter. The same message is
                // then queued again for the command, which has to show it a second time.
                ASSERT_TRUE(messages.Verify()) << messages.Report().toStdString();
                messages.Expect(ui::IDOK, "není platné datum");
            } else {
                dialogs.Expect(QString()); // the file question, cancelled
            }
            // Offered files add up over the rounds, so the checks compare with the count taken
            // just before the command.
            const size_t offered = dialogs.OfferedFiles().size();
            e.item->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
            EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
            if (t.refused) {
                EXPECT_EQ(dialogs.OfferedFiles().size(), offered) << "a file was asked for";
                EXPECT_EQ(items->State(), db::TDataSetState::dsEdit) << "the record left its edit";
                EXPECT_NE(w->FDBGrid1->OpenEditor(), nullptr) << "the refused text's editor went";
                items->Cancel();
            } else {
                EXPECT_EQ(dialogs.OfferedFiles().size(), offered + 1) << "no file was asked for";
                EXPECT_EQ(items->State(), db::TDataSetState::dsBrowse) << "the record was not saved";
                items->Refresh();
                EXPECT_EQ(items->Lookup("Cislo", 4, "Datum").toDate(), QDate(2021, 3, 5));
                ASSERT_TRUE(items->Locate("Cislo", 4));
                items->Edit();
                items->FieldByName("Datum").SetValue(stored);
                items->Post();
            }
            QApplication::processEvents();
        }
}

// The program's real boxes take the focus; once the command's boxes are
// answered, the list's editor that had the focus has it again, and Esc gives
// up its refused text first, leaving the window open.
TEST_F(GridExport, AfterTheCommandsBoxesTheEditorHasTheFocusAndEscCancelsItsCell)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    shell::TAgendaCommands* c = w->Commands;
    ui::TQtMessageService qtBoxes;
    // From here the scripted messages are replaced by real boxes until the end of the test.
    // qtBoxes is declared before the object that holds its address, so it is destroyed after it.
    ui::TScopedMessageService realBoxes(&qtBoxes);
    const struct {
        const char* what;
        QAction* item;
    } commands[] = {{"Excel", c->miExportExcel}, {"text", c->miExportText}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.what);
        ASSERT_TRUE(items->Locate("Cislo", 4));
        FocusGridColumn(w, "Datum");
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
        QWidget* editor = w->FDBGrid1->OpenEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), editor);
        {
            TBoxKeys keys; // Enter on the refusal
            // Enter is queued before the trigger, because the box is answered within that call.
            // One box in all is allowed: the refusal, and no file question after it.
            keys.Press(Qt::Key_Return);
            command.item->trigger();
            QApplication::processEvents();
            EXPECT_EQ(keys.Shown().size(), 1) << keys.Shown().join(" / ").toStdString();
        }
        QApplication::processEvents();
        ASSERT_EQ(w->FDBGrid1->OpenEditor(), editor) << "the refused text's editor went";
        EXPECT_EQ(QApplication::focusWidget(), editor) << "the focus did not come back to the editor";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(w->FDBGrid1->OpenEditor(), nullptr) << "Esc did not give the cell's text up";
        ASSERT_EQ(ActiveForm(), w) << "Esc closed the window";
        // Esc gives up the cell's text but may leave the record in edit, so it is cancelled here
        // for the next command to start from browse.
        if (items->State() != db::TDataSetState::dsBrowse)
            items->Cancel();
        QApplication::processEvents();
    }
}

TEST_F(GridExport, AClosedTableDoesNothingAndAPlainDataSetIsAnInternalError)
{
    auto* w = OpenWindow<TfmKlice>(dsKlice);
    klice->Close();
    shell::ExportGridToExcel(*w->FDBGrid1); // no question, nothing written
    EXPECT_TRUE(dialogs.OfferedFiles().empty());
    klice->Open();

    // A plain db::TTable, unlike the fixture's lib::TFTable, is a data set the export refuses,
    // even though it is open over the same table and bound to a grid. The grid is declared last,
    // so it is destroyed before the source and the table it uses.
    db::TTable plain(*session);
    plain.SetDatabase(database.get());
    plain.SetTableName("Klice.DB");
    plain.Open();
    db::TDataSource source;
    source.SetDataSet(&plain);
    lib::TFDBGrid grid;
    grid.SetDataSource(&source);
    EXPECT_THROW(shell::ExportGridToExcel(grid), lib::EInternalError);
}

TEST_F(GridExport, TheSheetsLastRowEndsTheRunAsInterrupted)
{
    // The export class is driven directly here, with no window, question or progress dialog, so
    // the test can lower the row limit between NewBook and RunAll.
    xlsx::TAdvExcel client;
    shell::TGridExport work(*items, {&items->FieldByName("Cislo")}, client);
    work.NewBook();
    client.MaxRows = 4; // the header and three records
    ASSERT_TRUE(items->Locate("Cislo", 6, {}));
    bool interrupted = false;
    // Four rows leave room for the header and three records, so RunAll returns 3 and reports the
    // run as interrupted; the current record is still put back to 6.
    EXPECT_EQ(work.RunAll(&interrupted), 3);
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(items->FieldByName("Cislo").AsInteger(), 6);
    client.Save(book);
    EXPECT_EQ(ReadXlsxSheet(book).Row(4), QStringList{"3"});
}

} // namespace
} // namespace orbela::test
