// The property dialogs of the program's elements, opened through the designer's
// edit hook and answered by scripted steps.

#include "platform/report/RpRegistry.h"
#include "platform/report/ui/RpDesigner.h"
#include "platform/ui/ScriptedMessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "reports/ui/AddonDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::reports;
using namespace orbela::report;

namespace {

// Finds a dialog's control by type and object name. A miss is reported through EXPECT, since the
// fatal ASSERT macros can be used only in functions that return void.
template <class W>
W* Child(QDialog& d, const char* name)
{
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// Sends a press and a release to the button, so a disabled one does not react, just as for a user.
void Click(QDialog& d, const char* button)
{
    QTest::mouseClick(Child<QPushButton>(d, button), Qt::LeftButton);
}

// Each test queues its steps on modal and then calls Edit. The dialog runs inside Edit and the
// step has to close it, so the step must be queued before the call. TearDown asks both scripts
// whether they went as queued.
class AddonDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAddonElements();
        // Two datasets: "Zbozi" and "Sklad" share the field "EAN"; the label
        // "Název" stands on Zbozi.Nazev and Sklad.Popis.
        zbozi.SetFieldInfo(0, {.Name = "EAN", .Label = "Kód EAN", .Format = {}});
        zbozi.SetFieldInfo(1, {.Name = "Nazev", .Label = "Název", .Format = {}});
        // Not visible, so the field box must leave it out and offer two of the three fields.
        zbozi.SetFieldInfo(2, {.Name = "Interni", .Label = "Interní", .Format = {}, .Visible = false});
        // The fields stand in another order than in Zbozi, so a box that just kept its index on a
        // change of dataset would pick the wrong field.
        sklad.SetFieldInfo(0, {.Name = "Popis", .Label = "Název", .Format = {}});
        sklad.SetFieldInfo(1, {.Name = "EAN", .Label = "Čárový kód", .Format = {}});
        resolver.Add(&zbozi);
        resolver.Add(&sklad);
        band = &report.AddBand(TRpBandKind::Detail, "Detail");
    }
    void TearDown() override
    {
        EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
        EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
    }
    // Opens the element's dialog through the hook, without a parent window, and returns the hook's
    // answer: true after OK, false after a cancel.
    bool Edit(TRpDesignerContext& context, TRpElement& e)
    {
        // Starts as false, so the check below passes only if the hook claims the element.
        bool handled = false;
        const bool changed = EditAddonElement(context, nullptr, e, handled);
        EXPECT_TRUE(handled);
        return changed;
    }

    TRpReport report;
    TRpBand* band = nullptr;
    TRpMemDataset zbozi{"Zbozi", {"EAN", "Nazev", "Interni"}};
    TRpMemDataset sklad{"Sklad", {"Popis", "EAN"}};
    TRpDatasetResolver resolver;
    ui::TScriptedModalRunner modal;
    ui::TScriptedMessageService messages;
    ui::TScriptedDialogService dialogs;
};

TEST_F(AddonDialogs, BarCodeOkSetsTextAndAspectAndBlockChangeLocksTheText)
{
    TRpDesignerContext context(report, {"Zbozi"}, &resolver);
    auto& code = band->Add<TFqrBarCode>("Kod");
    code.Text = "123";
    modal.Expect([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Barcode ");
        auto* text = Child<QLineEdit>(d, "edText");
        EXPECT_TRUE(text->isEnabled());
        text->setText("4006381333931");
        Child<QCheckBox>(d, "chKeepAspectRatio")->setChecked(true);
        Click(d, "btOK");
    }, "TfmBarcode");
    EXPECT_TRUE(Edit(context, code));
    EXPECT_EQ(code.Text, "4006381333931");
    EXPECT_TRUE(code.KeepAspectRatio);

    // "..." edits the text in the expression editor; Storno keeps the element.
    modal.Expect([](QDialog& d) { Click(d, "btText"); Click(d, "btCancel"); }, "TfmBarcode")
        .Expect([](QDialog& d) {
            // This step runs while the first one is still inside its click on btText. The accepted
            // text gets no further than the dialog, and the cancel that follows drops it.
            d.findChild<QLineEdit*>("edExpression")->setText("96385074");
            d.accept();
        }, "TRpExpressionEditor");
    EXPECT_FALSE(Edit(context, code));
    EXPECT_EQ(code.Text, "4006381333931");

    code.BlockChange = true;
    modal.Expect([](QDialog& d) {
        EXPECT_FALSE(Child<QLineEdit>(d, "edText")->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(d, "btText")->isEnabled());
        // Only the text is locked: the aspect ratio can still be changed, and OK stores it.
        Child<QCheckBox>(d, "chKeepAspectRatio")->setChecked(false);
        Click(d, "btOK");
    }, "TfmBarcode");
    EXPECT_TRUE(Edit(context, code));
    EXPECT_FALSE(code.KeepAspectRatio);
    EXPECT_EQ(code.Text, "4006381333931");
}

TEST_F(AddonDialogs, DataBoundCodeWithOneDatasetHidesTheBoxAndTakesIt)
{
    TRpDesignerContext context(report, {"Zbozi"}, &resolver);
    auto& code = band->Add<TFqrDBBarCode>("Kod");
    modal.Expect([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Datafield Zbozi");
        // isHidden() tells that the box itself was hidden; isVisible() would be false also while
        // the dialog is not on screen.
        EXPECT_TRUE(Child<QComboBox>(d, "cbDataSet")->isHidden());
        auto* fields = Child<QComboBox>(d, "cbField");
        ASSERT_EQ(fields->count(), 2) << "the hidden field is not offered";
        EXPECT_EQ(fields->itemText(0), "Kód EAN");
        fields->setCurrentIndex(1);
        Click(d, "btOK");
    }, "TfmDBBarcode");
    EXPECT_TRUE(Edit(context, code));
    // The element came in without a dataset; OK stores the only one offered.
    EXPECT_EQ(code.DataSet, "Zbozi");
    EXPECT_EQ(code.DataField, "Nazev") << "the field by its label";
}

TEST_F(AddonDialogs, DataBoundCodeKeepsTheFieldOfTheSameNameOrLabelAcrossDatasets)
{
    TRpDesignerContext context(report, {"Zbozi", "Sklad"}, &resolver);
    // EAN is found in Sklad by its name, though its label differs and its place moves from 0 to 1.
    // Nazev is no field name there, so its label leads to Popis.
    struct TCase {
        const char* field;      // chosen on Zbozi
        const char* kept;       // the label chosen after switching to Sklad
        const char* dataField;  // what OK stores
    };
    const TCase cases[] = {
        {"EAN", "Čárový kód", "EAN"},    // the same name, another label
        {"Nazev", "Název", "Popis"},     // the same label, another name
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.field);
        auto& code = band->Add<TFqrDBBarCode>(QString("Kod") + c.field);
        code.DataSet = "Zbozi";
        code.DataField = c.field;
        modal.Expect([&c](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Datafield Zbozi");
            auto* sets = Child<QComboBox>(d, "cbDataSet");
            EXPECT_FALSE(sets->isHidden());
            EXPECT_EQ(sets->currentText(), "Zbozi");
            // Changing the index runs the dialog's handlers at once, so title and field can be
            // checked on the next lines.
            sets->setCurrentIndex(1);
            EXPECT_EQ(d.windowTitle(), "Datafield Sklad");
            EXPECT_EQ(Child<QComboBox>(d, "cbField")->currentText(), QString(c.kept));
            Click(d, "btOK");
        }, "TfmDBBarcode");
        EXPECT_TRUE(Edit(context, code));
        EXPECT_EQ(code.DataSet, "Sklad");
        EXPECT_EQ(code.DataField, c.dataField);
    }
    // BlockChange locks both boxes.
    auto& locked = band->Add<TFqrDBBarCode>("Zamceny");
    locked.DataSet = "Sklad";
    locked.BlockChange = true;
    modal.Expect([](QDialog& d) {
        // The boxes are disabled but still shown, as there are two datasets.
        EXPECT_FALSE(Child<QComboBox>(d, "cbDataSet")->isEnabled());
        EXPECT_FALSE(Child<QComboBox>(d, "cbField")->isEnabled());
        Click(d, "btCancel");
    }, "TfmDBBarcode");
    EXPECT_FALSE(Edit(context, locked));
}

TEST_F(AddonDialogs, RoundRectOkSetsItsLookAndTheElementKeepsItsSize)
{
    TRpDesignerContext context(report, {}, &resolver);
    auto& ram = band->Add<TFqrRoundRectEx>("Ram");
    // 150 x 40 mm, far from the sample's 60 x 20 px, so a size copied back from the sample would
    // show.
    ram.Width = 15000;
    ram.Height = 4000;

    // Opening and cancelling changes nothing; the sample is 60 x 20.
    modal.Expect([](QDialog& d) {
        auto& dlg = static_cast<TfmRoundRectEx&>(d);
        EXPECT_EQ(dlg.Sample().Width, RpPixels(60));
        EXPECT_EQ(dlg.Sample().Height, RpPixels(20));
        // Changes the dialog's state before the cancel, so the check of Style below shows that the
        // choice was dropped.
        Child<QRadioButton>(d, "rbTop")->setChecked(true);
        Click(d, "btCancel");
    }, "TfmRoundRectEx");
    EXPECT_FALSE(Edit(context, ram));
    EXPECT_EQ(ram.Width, 15000);
    EXPECT_EQ(ram.Height, 4000);
    EXPECT_EQ(ram.Style, TStyleRect::srBothLine);

    // Windows colours hold red in the low byte: 0x0000FF is red and becomes 0xFFFF0000 in the
    // model, 0xFF0000 is blue and becomes 0xFF0000FF. The brush takes the first answer, so
    // btBrushColor has to be clicked before btPenColor.
    dialogs.ExpectColor(0x0000FF).ExpectColor(0xFF0000);   // red brush, blue pen (Windows colours)
    modal.Expect([](QDialog& d) {
        Child<QComboBox>(d, "cbBrushStyle")->setCurrentText("bDiagonal");
        Click(d, "btBrushColor");
        Child<QComboBox>(d, "cbPenStyle")->setCurrentText("dot");
        Child<QComboBox>(d, "cbPenMode")->setCurrentText("xor");
        Click(d, "btPenColor");
        auto* width = Child<QLineEdit>(d, "edPenWidth");
        EXPECT_EQ(width->text(), "1");
        Click(d, "btPenDown");
        EXPECT_EQ(width->text(), "1") << "never below 1";
        Click(d, "btPenUp");
        Click(d, "btPenUp");
        EXPECT_EQ(width->text(), "3");
        // Typed as keys, because setText() goes past a validator; the loop at the end uses just
        // that to put in an invalid width.
        QTest::keyClicks(width, "x");
        EXPECT_EQ(width->text(), "3") << "digits only";
        Child<QRadioButton>(d, "rbBottom")->setChecked(true);
        Click(d, "btOK");
    }, "TfmRoundRectEx");
    EXPECT_TRUE(Edit(context, ram));
    EXPECT_EQ(ram.Brush.Style, TRpBrushStyle::BDiagonal);
    EXPECT_EQ(ram.Brush.Color, 0xFFFF0000u);
    EXPECT_EQ(ram.Pen.Style, TRpPenStyle::Dot);
    EXPECT_EQ(ram.Pen.Mode, TRpPenMode::Xor);
    EXPECT_EQ(ram.Pen.Color, 0xFF0000FFu);
    EXPECT_EQ(ram.Pen.Width, 3);
    EXPECT_EQ(ram.Style, TStyleRect::srBottomLine);
    EXPECT_EQ(ram.Width, 15000);
    EXPECT_EQ(ram.Height, 4000);

    // An invalid width is ignored, the rest is taken.
    for (const char* invalid : {"", "0"}) {
        SCOPED_TRACE(invalid);
        modal.Expect([invalid](QDialog& d) {
            Child<QLineEdit>(d, "edPenWidth")->setText(invalid);
            Child<QRadioButton>(d, "rbBoth")->setChecked(true);
            Click(d, "btOK");
        }, "TfmRoundRectEx");
        // In the second round the element already looks as chosen, and OK is still reported as a
        // change.
        EXPECT_TRUE(Edit(context, ram));
        // The 3 comes from the accepted edit above, as the rounds share one element.
        EXPECT_EQ(ram.Pen.Width, 3);
        EXPECT_EQ(ram.Style, TStyleRect::srBothLine);
    }
}

TEST_F(AddonDialogs, OtherElementsAreLeftToTheDesigner)
{
    TRpDesignerContext context(report, {}, &resolver);
    auto& label = band->Add<TRpLabel>("Popisek");
    // Starts as true, so the hook has to clear it for an element that is not its own.
    bool handled = true;
    EXPECT_FALSE(EditAddonElement(context, nullptr, label, handled));
    EXPECT_FALSE(handled);
}

TEST_F(AddonDialogs, InsertGivesEachElementItsSizeAndTheDataBoundCodeNeedsADataset)
{
    struct TCase {
        int id;
        QStringList dataSets;
        const char* classId;   // nullptr: no element
        int width, height;     // pixels
    };
    // The rounded rectangle is inserted with 100 x 100 px, while one made by Add alone has 100 x
    // 50. An unknown id gives no element, like the data-bound code without a dataset.
    const TCase cases[] = {
        {kInsertDBBarCode, {"Zbozi", "Sklad"}, "TFqrDBBarCode", 113, 79},
        {kInsertDBBarCode, {}, nullptr, 0, 0},
        {kInsertBarCode, {}, "TFqrBarCode", 113, 79},
        {kInsertRoundRectEx, {}, "TFqrRoundRectEx", 100, 100},
        {104, {"Zbozi"}, nullptr, 0, 0},
    };
    // The cases insert into one report and band, so their names stay taken: the plain bar code
    // here uses FqrBarCode, and the insert after the loop gets FqrBarCode2.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.id);
        TRpElement* e = InsertAddonElement(c.id, c.dataSets, report, *band, 500, 700);
        if (!c.classId) {
            EXPECT_FALSE(e);
            continue;
        }
        ASSERT_TRUE(e);
        EXPECT_EQ(e->ClassId(), c.classId);
        EXPECT_EQ(e->Width, RpPixels(c.width));
        EXPECT_EQ(e->Height, RpPixels(c.height));
        EXPECT_EQ(e->Left, 500);
        EXPECT_EQ(e->Top, 700);
        // The band owns the new element and holds it at the end of its list; the returned pointer
        // is only a view of it.
        EXPECT_EQ(band->Elements.back().get(), e);
        if (auto* db = dynamic_cast<TFqrDBBarCode*>(e)) {
            EXPECT_EQ(db->DataSet, "Zbozi") << "the first dataset";
        }
    }
    // Unique names, also across a second insert.
    EXPECT_EQ(InsertAddonElement(kInsertBarCode, {}, report, *band, 0, 0)->Name, "FqrBarCode2");
}

} // namespace
