// The designer on the cash-book template, driven by keys, mouse and its
// commands, with the program's elements and hooks installed: what it saves,
// what it refuses, and what it asks.

#include "platform/report/RpEnvironment.h"
#include "platform/report/RpTemplateIO.h"
#include "platform/report/ui/RpDesignCanvas.h"
#include "platform/report/ui/RpDesigner.h"
#include "platform/report/ui/ReportDesignerDialog.h"
#include "platform/ui/ScriptedMessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "reports/builder/AutoReport.h"
#include "reports/defs/ReportFunctions.h"
#include "reports/elements/AddonElements.h"
#include "reports/ui/AddonDialogs.h"
#include "support/TempDir.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::report;
using namespace orbela::reports;

namespace {

// A file that cannot be opened reads as empty, so a missing template shows up as a difference in
// the comparisons.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The action's slots run inside trigger(), and so does a dialog they open; its step has to be
// queued before this call. A failed ASSERT leaves only this helper, not the test that called it.
void Trigger(QDialog& d, const char* action)
{
    auto* a = d.findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_TRUE(a) << action;
    a->trigger();
}

// The middle of a point given in the model: mm from a band's top and the left margin.
QPoint At(TRpDesigner& d, const QString& band, double xMm, double yMm)
{
    // The rectangle is in canvas pixels and begins at the page's edge, which is why the left
    // margin is added to x below.
    const QRect body = d.BandRect(band);
    // Scale() is pixels for a hundredth of a millimetre, the model's unit; times 100 it is pixels
    // for a millimetre.
    const double s = d.Canvas()->Scale() * 100;
    return QPoint(body.left() + int((d.Report().Page.LeftMargin / 100.0 + xMm) * s),
                  body.top() + int(yMm * s));
}

// Each test drives the designer from inside a step: Design queues it and opens the dialog on the
// file at path, and the step has to close the dialog again. SetUp changes settings that live
// outside the fixture, so TearDown puts them back.
class RpDesigner : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAddonElements();
        RegisterReportFunctions();
        InstallAddonDesignerHooks();
        RpSetSpoolDir(tmp.file("spool"));
        // The setter returns the measurer used before, which TearDown restores. The new one is a
        // member of the fixture and must not stay installed once the fixture is gone.
        previousMeasurer = RpSetTextMeasurer(&measurer);
        pokladna.AddRow({QDate(2026, 1, 5), "PP", "Pokladna Praha", "PP0001", "Tržba", "P", "", 1200.0});
        pokladna.AddRow({QDate(2026, 1, 6), "PP", "Pokladna Praha", "PP0002", "Nákup", "V", "", 300.0});
        resolver.Add(&pokladna);
        dialog.DataSetNames = {"Pokladna"};
        dialog.SetResolver(&resolver);
        // Counts its runs and changes a caption, so a test can tell whether the hook touched the
        // model being edited or only a copy.
        dialog.OnAfterLoad = [this](TRpReport& r) {
            ++afterLoads;
            r.Find<TRpLabel>("PodminkaVyberu")->Caption = "Období: leden 2026";
        };
        dialog.OnNewReport = BuildNewReportTemplate;
        // The cash-book template, with the document column protected against moves.
        auto r = TRpTemplateIO::Read(ORBELA_FIXTURES_DIR "/report/Pokladna.qr2");
        r->FindComponent("TxtDoklad")->BlockMove = true;
        path = tmp.file("Pokladna.qr2");
        // Written by the writer and not copied from the fixture file, so that original is in the
        // writer's own form. The tests can then compare bytes: an unchanged model writes exactly
        // original.
        TRpTemplateIO::Save(*r, path);
        original = ReadAll(path);
    }
    void TearDown() override
    {
        RpSetTextMeasurer(previousMeasurer);
        RpSetSpoolDir(QString());
        EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
        EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
    }
    // Runs the designer on the template with step on it; Design's answer.
    bool Design(std::function<void(TRpDesigner&)> step)
    {
        // The step is copied into the queued function, as it runs only later, inside
        // dialog.Design. The cast relies on the class name queued with it.
        modal.Expect([step](QDialog& d) { step(static_cast<TRpDesigner&>(d)); }, "TRpDesigner");
        return dialog.Design(path);
    }

    test::TempDir tmp;
    TRpFixedMeasurer measurer;
    IRpTextMeasurer* previousMeasurer = nullptr;
    // The rows in SetUp give their values in this order.
    TRpMemDataset pokladna{"Pokladna", {"Datum", "DoklRada", "Nazev", "Doklad", "Text", "SmerPlatby", "Znacka",
                                        "CastkaVlastni"}};
    TRpDatasetResolver resolver;
    TReportDesignerDialog dialog;
    ui::TScriptedModalRunner modal;
    ui::TScriptedMessageService messages;
    QString path;
    // The template's bytes before a test edits it, against which the file and the model are
    // compared.
    QByteArray original;
    int afterLoads = 0;
};

// Changes to be saved are mixed with ones that must not be: a refused move, an undone caption, the
// preview's hook and a move after saving. The comparison of the whole file at the end catches each
// of them.
TEST_F(RpDesigner, AScenarioSavesExactlyItsChangesAndNoneOfTheAfterLoadHook)
{
    const bool saved = Design([this](TRpDesigner& d) {
        EXPECT_EQ(afterLoads, 0) << "the model is the template as stored";
        // A group pair through the band dialog.
        modal.Expect([](QDialog& b) {
            // Index 0 stands for the group: one OK adds both the header and its footer.
            b.findChild<QComboBox*>("cbKind")->setCurrentIndex(0);
            b.findChild<QLineEdit*>("edName")->setText("ZahlaviSkupinySmer");
            b.findChild<QLineEdit*>("edHeight")->setText("5");
            b.findChild<QLineEdit*>("edExpression")->setText("Pokladna.SmerPlatby");
            QTest::mouseClick(b.findChild<QPushButton*>("btOK"), Qt::LeftButton);
        }, "TRpBandDialog");
        Trigger(d, "acAddBand");

        // A bar code from the palette, clicked into the summary band.
        Trigger(d, "palTFqrBarCode");
        // The click sets the element's top left corner: 100 and 2 mm become Left 10000 and Top 200
        // in the expected template below.
        QTest::mouseClick(d.Canvas(), Qt::LeftButton, {}, At(d, "CelkoveSoucty", 100, 2));
        EXPECT_EQ(d.SelectedNames(), QStringList{"FqrBarCode"});

        // The text column two mm to the right by keys; the protected document column stays.
        QTest::mouseClick(d.Canvas(), Qt::LeftButton, {}, d.ElementRect("Text").center());
        EXPECT_EQ(d.SelectedNames(), QStringList{"Text"});
        // One arrow key is 1 mm, or 100 in the model: 4100, then 4200 and 4300.
        QTest::keyClick(d.Canvas(), Qt::Key_Right);
        EXPECT_EQ(d.Report().FindComponent("Text")->Left, 4200);
        QTest::keyClick(d.Canvas(), Qt::Key_Right);
        EXPECT_EQ(d.Report().FindComponent("Text")->Left, 4300);
        QTest::mouseClick(d.Canvas(), Qt::LeftButton, {}, d.ElementRect("TxtDoklad").center());
        EXPECT_EQ(d.SelectedNames(), QStringList{"TxtDoklad"});
        // Refused with a message in the status line and no dialog; that nothing moved shows in the
        // comparison at the end.
        QTest::keyClick(d.Canvas(), Qt::Key_Down);
        EXPECT_EQ(d.StatusText().toStdString(), "Prvek TxtDoklad nelze přesunout.");

        // A property edited in the grid and taken back.
        QTest::mouseClick(d.Canvas(), Qt::LeftButton, {}, d.ElementRect("TxtDatum").center());
        QTableWidget* grid = d.PropertyGrid();
        const auto rows = grid->findItems("Popis", Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        // Column 1 holds the values. A new text in the cell is taken as an edit and goes to the
        // model at once.
        grid->item(rows[0]->row(), 1)->setText("Den");
        EXPECT_EQ(d.Report().Find<TRpLabel>("TxtDatum")->Caption, "Den");
        Trigger(d, "acUndo");
        EXPECT_EQ(d.Report().Find<TRpLabel>("TxtDatum")->Caption, "Datum");

        // The preview runs the after-load hook on a copy.
        modal.Expect([](QDialog& p) { p.close(); }, "RpDefaultPreview");
        Trigger(d, "acPreview");
        EXPECT_EQ(afterLoads, 1);
        // The hook has run, yet the model keeps its stored caption, so the save that follows
        // cannot write the hook's text.
        EXPECT_EQ(d.Report().Find<TRpLabel>("PodminkaVyberu")->Caption, "Všechny záznamy");

        Trigger(d, "acSave");
        EXPECT_FALSE(d.Modified());
        // A further change asks on closing; No keeps the file as saved.
        QTest::keyClick(d.Canvas(), Qt::Key_Up);
        EXPECT_TRUE(d.Modified());
        messages.Expect(ui::IDNO, "byla změněna");
        d.reject();
        EXPECT_FALSE(d.isVisible());
    });
    // True because of the save in between; the No on closing drops only the move made after it.
    EXPECT_TRUE(saved);

    // What was saved: the original with exactly the group pair, the bar code and the move.
    auto want = TRpTemplateIO::Parse(original, path);
    auto& bands = want->Bands;
    // The new pair goes directly around Detail, inside the group the template already has.
    const auto detail = std::find_if(bands.begin(), bands.end(), [](const auto& b) { return b->Name == "Detail"; });
    auto header = std::make_unique<TRpBand>(TRpBandKind::GroupHeader, "ZahlaviSkupinySmer");
    header->Height = 500;
    // Bands are linked by name: the header names its data band, and the footer below names its
    // header.
    header->DataBand = "Detail";
    header->Expression = "Pokladna.SmerPlatby";
    auto footer = std::make_unique<TRpBand>(TRpBandKind::GroupFooter, "PataSkupiny");
    // The 5 mm typed for the header apply to the footer too.
    footer->Height = 500;
    footer->Header = "ZahlaviSkupinySmer";
    // insert() returns the header's place; Detail is one further and the footer belongs after it,
    // hence + 2. The iterator detail must not be used again, as an insert into the list may have
    // invalidated it.
    const auto at = bands.insert(detail, std::move(header)) + 2;
    bands.insert(at, std::move(footer));
    auto& code = want->FindBand("CelkoveSoucty")->Add<TFqrBarCode>("FqrBarCode");
    code.Left = 10000;
    code.Top = 200;
    want->FindComponent("Text")->Left += 200;
    EXPECT_EQ(ReadAll(path).toStdString(), TRpTemplateIO::Write(*want).toStdString());
}

TEST_F(RpDesigner, ClosingAfterAChangeAsksAndNoKeepsTheFile)
{
    const bool saved = Design([this](TRpDesigner& d) {
        d.Select({"TxtText"});
        // One step of 1 mm, from 4100 to 4000, is enough to make the template count as modified.
        QTest::keyClick(d.Canvas(), Qt::Key_Left);
        EXPECT_TRUE(d.Modified());
        // The full question and its buttons are checked here; the other closings match just a part
        // of the text.
        messages.Expect(ui::IDCANCEL, "Předloha sestavy Pokladna.qr2 byla změněna. Uložit změny?",
                        ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
        d.reject();
        EXPECT_TRUE(d.isVisible()) << "Storno stays";
        // After Storno the change is still unsaved, so the next attempt asks again and needs its
        // own answer.
        messages.Expect(ui::IDNO, "byla změněna");
        d.reject();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(path), original);

    // Yes saves on the way out.
    EXPECT_TRUE(Design([this](TRpDesigner& d) {
        d.Select({"TxtText"});
        QTest::keyClick(d.Canvas(), Qt::Key_Left);
        messages.Expect(ui::IDYES, "byla změněna");
        // close() takes the same way as reject(): it asks, and Yes saves before the window goes.
        d.close();
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(TRpTemplateIO::Read(path)->FindComponent("TxtText")->Left, 4000);
}

TEST_F(RpDesigner, ANewReportIsTheBuildersBlankTemplate)
{
    Design([this](TRpDesigner& d) {
        Trigger(d, "acNew");
        TRpReport blank;
        // Filled by the same builder the dialog has as OnNewReport, so the comparison follows the
        // builder when its template changes.
        BuildNewReportTemplate(blank);
        EXPECT_EQ(TRpTemplateIO::Write(d.Report()).toStdString(), TRpTemplateIO::Write(blank).toStdString());
        Trigger(d, "acUndo");
        EXPECT_EQ(TRpTemplateIO::Write(d.Report()), original) << "New is undone like any change";
        // The model is the original again, yet closing still asks, so an answer has to be queued
        // here too.
        messages.Expect(ui::IDNO, "byla změněna");
        d.reject();
    });
    EXPECT_EQ(ReadAll(path), original);
}

TEST_F(RpDesigner, BadTemplatesOpenNoDesignerAndStayAsTheyAre)
{
    // Half of the file is XML that breaks off before its closing tags, so parsing has to fail.
    const QByteArray broken = original.left(original.size() / 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(broken);
    // Closed before the designer reads the file, so that the buffered bytes are written.
    f.close();
    messages.Expect(ui::IDOK, "Předlohu sestavy");
    EXPECT_FALSE(dialog.Design(path));
    EXPECT_EQ(ReadAll(path), broken);
    messages.Expect(ui::IDOK, "nelze otevřít");
    EXPECT_FALSE(dialog.Design(tmp.file("Chybi.qr2")));
    EXPECT_EQ(modal.Shown(), QStringList{}) << "no designer";
}

TEST_F(RpDesigner, ProtectionFlagsRefuseTheirEdits)
{
    Design([this](TRpDesigner& d) {
        // An edit tries what its flag forbids; changed then compares the element with the
        // template's values, Left 4100, Height 400 and field Text, and tells whether the edit took
        // effect.
        struct TCase {
            const char* flag;
            std::function<void()> edit;
            std::function<bool(const TRpElement&)> changed;
        };
        // Returns a function that presses the key when called. k and m are copied because they are
        // gone by then; d lives as long as the step.
        const auto key = [&d](Qt::Key k, Qt::KeyboardModifiers m = {}) { return [&d, k, m] { QTest::keyClick(d.Canvas(), k, m); }; };
        const TCase cases[] = {
            {"blockMove", key(Qt::Key_Right), [](const TRpElement& e) { return e.Left != 4100; }},
            {"blockResize", key(Qt::Key_Down, Qt::ShiftModifier), [](const TRpElement& e) { return e.Height != 400; }},
            {"blockDelete", key(Qt::Key_Delete), [&d](const TRpElement&) { return !d.Report().FindComponent("Text"); }},
            {"blockEdit", [&d] { d.SetProperty(*d.Report().FindComponent("Text"), "dataField", "Nazev"); },
             [](const TRpElement& e) { return static_cast<const TRpDBText&>(e).DataField != "Text"; }},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.flag);
            // Blocked first, then free: the second round shows that the same edit does work, so
            // the refusal in the first is due to the flag.
            for (const bool blocked : {true, false}) {
                TRpElement* e = d.Report().FindComponent("Text");
                ASSERT_TRUE(e);
                ASSERT_TRUE(d.SetProperty(*e, c.flag, blocked ? "true" : "false"));
                d.Select({"Text"});
                c.edit();
                // Looked up again, as the edit may have deleted the element.
                e = d.Report().FindComponent("Text");
                // changed takes a reference, so after a deletion another element is passed; the
                // check for blockDelete ignores it and searches the report itself.
                EXPECT_EQ(c.changed(*(e ? e : d.Report().FindComponent("Datum"))), !blocked);
                d.Undo();
                if (!blocked)
                    d.Undo();   // the edit, then the flag
                else
                    d.Undo();   // the flag
            }
        }
        // All flags and edits are taken back by now, so the model writes the original bytes.
        EXPECT_EQ(TRpTemplateIO::Write(d.Report()), original);
        messages.Expect(ui::IDNO, "byla změněna");
        d.reject();
    });
}

TEST_F(RpDesigner, MouseSelectsMovesResizesAndSetsBandHeights)
{
    Design([this](TRpDesigner& d) {
        QWidget* canvas = d.Canvas();
        // A rubber band over the first two column captions, Shift adds a third and takes one away.
        const QRect datum = d.ElementRect("TxtDatum"), doklad = d.ElementRect("TxtDoklad");
        // Starts 2 px left of and 1 px above the first caption, just outside it: a press on an
        // element would begin a move and no rubber band.
        QTest::mousePress(canvas, Qt::LeftButton, {}, datum.topLeft() - QPoint(2, 1));
        QTest::mouseMove(canvas, doklad.bottomRight() + QPoint(0, 1));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, doklad.bottomRight() + QPoint(0, 1));
        EXPECT_EQ(d.SelectedNames(), (QStringList{"TxtDatum", "TxtDoklad"}));
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, d.ElementRect("TxtText").center());
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, datum.center());
        EXPECT_EQ(d.SelectedNames(), (QStringList{"TxtDoklad", "TxtText"}));

        // Dragging moves the selection by whole mm; the protected TxtDoklad stays. One undo step.
        const double mm = d.Canvas()->Scale() * 100;
        const QPoint from = d.ElementRect("TxtText").center();
        // Both elements are selected, so pressing on one of them drags the pair.
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, from + QPoint(int(5 * mm), 0));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(int(5 * mm), 0));
        // int() cuts the way to whole pixels, which may be a little short of 5 mm; the result is
        // still exactly 4100 + 500, since a drag is rounded to whole millimetres.
        EXPECT_EQ(d.Report().FindComponent("TxtText")->Left, 4600);
        EXPECT_EQ(d.Report().FindComponent("TxtDoklad")->Left, 1800);
        // The handle resizes.
        const QRect text = d.ElementRect("TxtText");
        // Selects TxtText alone, so that its lower right corner is the handle to drag and no other
        // element is resized with it.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, text.center());
        QTest::mousePress(canvas, Qt::LeftButton, {}, text.bottomRight());
        QTest::mouseMove(canvas, text.bottomRight() + QPoint(-int(10 * mm), 0));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, text.bottomRight() + QPoint(-int(10 * mm), 0));
        EXPECT_EQ(d.Report().FindComponent("TxtText")->Width, 9500);
        // The detail band's lower edge.
        const QRect body = d.BandRect("Detail");
        // QRect::bottom() is the last row of pixels inside the band, so one more is the edge
        // itself.
        const QPoint edge(body.center().x(), body.bottom() + 1);
        QTest::mousePress(canvas, Qt::LeftButton, {}, edge);
        QTest::mouseMove(canvas, edge + QPoint(0, int(3 * mm)));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, edge + QPoint(0, int(3 * mm)));
        // The 3 mm of the drag on top of the band's 4.5 mm.
        EXPECT_EQ(d.Report().FindBand("Detail")->Height, 750);

        // The three drags make one step each; the rubber band and the clicks that only select make
        // none.
        for (int i = 0; i < 3; ++i)
            Trigger(d, "acUndo");
        EXPECT_FALSE(d.CanUndo());
        EXPECT_EQ(TRpTemplateIO::Write(d.Report()), original);
        messages.Expect(ui::IDNO, "byla změněna");
        d.reject();
    });
}

TEST_F(RpDesigner, TabWalksTheElementsInReadingOrderAndTheGridNamesTheirPropertiesInCzech)
{
    Design([this](TRpDesigner& d) {
        QWidget* canvas = d.Canvas();
        // Needed for the check of focusWidget() below; keyClick() itself sends its keys to the
        // canvas with or without the focus.
        canvas->setFocus();
        // Presses Tab and returns what is selected then; several names would come joined by commas
        // and fail the comparison.
        const auto tab = [&](Qt::KeyboardModifiers mods = {}) {
            QTest::keyClick(canvas, Qt::Key_Tab, mods);
            return d.SelectedNames().join(',');
        };
        // Nothing selected: the page header's first element, then row by row.
        EXPECT_EQ(tab(), "LogoFirmy");
        EXPECT_EQ(tab(), "NazevSestavy");
        EXPECT_EQ(tab(), "CisloStrany");
        EXPECT_EQ(tab(), "DatumCas");
        EXPECT_EQ(tab(), "NastavenaFirma");
        // From the last caption of the column header on into the next band; back with Shift+Tab.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, d.ElementRect("TxtVydej").center());
        EXPECT_EQ(tab(), "Podtrzeni");
        EXPECT_EQ(tab(Qt::ShiftModifier), "TxtVydej");
        EXPECT_EQ(tab(Qt::ShiftModifier), "TxtPrijem");
        EXPECT_EQ(d.focusWidget(), canvas) << "Tab stays with the elements";
        // The arrows move what Tab reached.
        QTest::keyClick(canvas, Qt::Key_Right);
        EXPECT_EQ(d.Report().FindComponent("TxtPrijem")->Left, 14800);
        // Round at the ends.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, d.ElementRect("LogoFirmy").center());
        const QString last = tab(Qt::ShiftModifier);
        // The last element is not named here: it is enough that going back from the first reaches
        // another one and that Tab returns from there.
        EXPECT_NE(last, "LogoFirmy");
        EXPECT_EQ(tab(), "LogoFirmy");

        // The grid names the properties in Czech and edits them by their names.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, d.ElementRect("TxtDatum").center());
        QTableWidget* grid = d.PropertyGrid();
        QStringList names;
        for (int r = 0; r < grid->rowCount(); ++r)
            names << grid->item(r, 0)->text();
        for (const char* czech : {"Název", "Vlevo", "Nahoře", "Šířka", "Výška", "Popis", "Zákaz smazání"})
            EXPECT_TRUE(names.contains(QString::fromUtf8(czech))) << czech << " in " << names.join(", ").toStdString();
        for (const char* english : {"name", "left", "top", "caption", "blockDelete"})
            EXPECT_FALSE(names.contains(english)) << english;
        // names was filled row by row, so an index in it is also the grid's row. The 3 is in
        // millimetres and is stored as 300.
        grid->item(int(names.indexOf("Vlevo")), 1)->setText("3");
        EXPECT_EQ(d.Report().FindComponent("TxtDatum")->Left, 300);
        messages.Expect(ui::IDNO, "byla změněna");
        d.reject();
    });
}

// Yes/no and choice values read as Czech words in the grid and are taken in
// those words (or the template's own); the template keeps its own words. The
// bands are titled by their kinds in Czech.
TEST_F(RpDesigner, TheGridShowsValuesAndTheCanvasBandsInCzech)
{
    Design([this](TRpDesigner& d) {
        QTest::mouseClick(d.Canvas(), Qt::LeftButton, {}, d.ElementRect("TxtDatum").center());
        QTableWidget* grid = d.PropertyGrid();
        // Searches the grid afresh on each call, so no item is held across an edit that may
        // rebuild the rows. An unknown caption gives nullptr.
        const auto value = [grid](const char* caption) -> QTableWidgetItem* {
            const auto rows = grid->findItems(QString::fromUtf8(caption), Qt::MatchExactly);
            return rows.isEmpty() ? nullptr : grid->item(rows[0]->row(), 1);
        };
        for (int r = 0; r < grid->rowCount(); ++r)
            for (const char* english : {"true", "false", "left", "center", "right"})
                EXPECT_NE(grid->item(r, 1)->text(), english) << grid->item(r, 0)->text().toStdString();
        // Ends the step if a caption is missing, as the lines below use the items without asking.
        ASSERT_TRUE(value("Zarovnání") && value("Zalamovat řádky") && value("Tisknout"));
        EXPECT_EQ(value("Tisknout")->text(), "ano");
        EXPECT_EQ(value("Zalamovat řádky")->text(), "ne");
        EXPECT_EQ(value("Zarovnání")->toolTip(), "vlevo, na střed, vpravo");

        // The rows run in this order on one label: the refused "nevím" must leave the "ano" of the
        // row before it. shown is the grid's own form, which can differ from what was typed, as
        // 7,25 does from 7.25.
        const struct {
            const char* caption;
            const char* typed;
            const char* shown;
        } cases[] = {
            {"Zarovnání", "vpravo", "vpravo"},
            {"Zarovnání", "Na střed", "na střed"},
            {"Zarovnání", "left", "vlevo"},   // the template's own word too
            {"Zalamovat řádky", "ano", "ano"},
            {"Zalamovat řádky", "nevím", "ano"}, // refused: the value stays
            {"Vlevo", "12,5", "12,5"},           // a length with the decimal comma
            {"Vlevo", "7.25", "7,25"},           // or point
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            value(c.caption)->setText(QString::fromUtf8(c.typed));
            EXPECT_EQ(value(c.caption)->text(), QString::fromUtf8(c.shown));
        }
        const auto* datum = d.Report().Find<TRpLabel>("TxtDatum");
        // The last accepted entry counts for each property: 7.25 mm after 12.5, the alignment from
        // "left", and the word wrap that outlived the refused word.
        EXPECT_EQ(datum->Left, TRpLength(725)); // hundredths of a millimetre
        EXPECT_EQ(datum->Alignment, TRpAlignment::Left);
        EXPECT_TRUE(datum->WordWrap);

        QStringList titles;
        for (const auto& b : d.Report().Bands)
            titles << RpBandCaption(*b);
        // A title is the kind in Czech with the band's name in brackets; the band named Detail
        // stands without them.
        EXPECT_EQ(titles, (QStringList{"Záhlaví stránky (ZahlaviStrany)", "Záhlaví sloupců (ZahlaviSloupcu)",
                                       "Pokračování (ZahlaviSloupcuPodtrzeni)", "Záhlaví skupiny (ZahlaviSkupinyS1)",
                                       "Detail",
                                       "Pata skupiny (PataSkupinyS1)", "Souhrn (CelkoveSoucty)",
                                       "Pata stránky (PataStrany)"}))
            << titles.join(", ").toStdString();
        messages.Expect(ui::IDNO, "byla změněna");
        d.reject();
    });
}

TEST_F(RpDesigner, ADoubleClickOpensTheProgramsDialogAndOtherwiseTheGrid)
{
    Design([this](TRpDesigner& d) {
        TRpElement* code = d.InsertElement(kInsertRoundRectEx, *d.Report().FindBand("CelkoveSoucty"), 0, 0);
        ASSERT_TRUE(code);
        // Copied, so that the element can be looked up by name after the undo without using the
        // old pointer.
        const QString name = code->Name;
        modal.Expect([](QDialog& dlg) { dlg.findChild<QRadioButton*>("rbTop")->setChecked(true); dlg.accept(); },
                     "TfmRoundRectEx");
        QTest::mouseDClick(d.Canvas(), Qt::LeftButton, {}, d.ElementRect(name).center());
        EXPECT_EQ(d.Report().Find<TFqrRoundRectEx>(name)->Style, TStyleRect::srTopLine);
        // Takes back only the dialog's change: the inserted frame is still found, with the style
        // it had before.
        Trigger(d, "acUndo");
        EXPECT_EQ(d.Report().Find<TFqrRoundRectEx>(name)->Style, TStyleRect::srBothLine);

        // A label goes to the grid.
        QTest::mouseDClick(d.Canvas(), Qt::LeftButton, {}, d.ElementRect("TxtDatum").center());
        EXPECT_EQ(d.SelectedNames(), QStringList{"TxtDatum"});
        // A widget has the focus only in an active window, which a test run may not have, so a
        // current cell in the value column counts as well.
        EXPECT_TRUE(d.PropertyGrid()->hasFocus() || d.PropertyGrid()->currentColumn() == 1);
        EXPECT_EQ(d.PropertyGrid()->item(0, 1)->text(), "TxtDatum");

        // The data-bound code needs a dataset; the report's are offered.
        EXPECT_TRUE(d.InsertElement(kInsertDBBarCode, *d.Report().FindBand("Detail"), 0, 0));
        messages.Expect(ui::IDNO, "byla změněna");
        d.reject();
    });
}

} // namespace
