// The expression editor: the program's functions under their category with
// their descriptions, the fields by dataset, and the check against the datasets.

#include "platform/report/ui/RpExpressionEditor.h"
#include "reports/defs/ReportFunctions.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <map>

using namespace orbela::report;

namespace {

// Fixture for the editor tests: one in-memory dataset of three fields, reachable by name through
// the resolver that each editor is given.
class RpExpressionEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before every test, so one process registers the functions repeatedly; the exact
        // count in the category test then holds only if a repeat adds no second entry.
        orbela::reports::RegisterReportFunctions();
        // The index follows the order of the names in the member's initialiser. The third name
        // contains a space on purpose: it is the one that needs brackets in an expression.
        pokladna.SetFieldInfo(0, {.Name = "Doklad", .Label = "Číslo dokladu", .Format = {}});
        pokladna.SetFieldInfo(1, {.Name = "CastkaVlastni", .Label = "Částka", .Format = {}});
        pokladna.SetFieldInfo(2, {.Name = "Smer platby", .Label = "Směr", .Format = {}});
        resolver.Add(&pokladna);
    }
    // Declared before the resolver, which is given its address, so it is destroyed after it.
    TRpMemDataset pokladna{"Pokladna", {"Doklad", "CastkaVlastni", "Smer platby"}};
    TRpDatasetResolver resolver;
};

TEST_F(RpExpressionEditor, CategorySevenListsTheProgramsFunctionsWithTheirDescriptions)
{
    TRpExpressionEditor editor("", {"Pokladna"}, &resolver, "Pokladna");
    // Must hold before the selection below: for a missing category indexOf gives -1, which selects
    // no row.
    ASSERT_TRUE(editor.Categories().contains("Kategorie 7"));
    const std::map<QString, QString> want = {
        {"PSC6(<S>)", "Vloží mezeru do PSČ"},
        {"CastkaSlovy(<X>)", "Převede číslo z rozsahu [1,999999] na vyjádření slovy"},
        {"VerzeProgramu", "Vrací verzi programu"},
        {"Uzivatel", "Vrací jméno přihlášeného uživatele"},
        {"NastavenaFirma", "Vrací název zpracovávané firmy"},
        {"OrbelaUsrIni", "Vrací ini soubor s informacemi o uživatelském nastavení programu"},
        {"ReportIni", "Vrací ini soubor s informacemi o nastavení sestavy"},
    };
    // As the user sees them: choose the category, then each function.
    editor.CategoryList()->setCurrentRow(int(editor.Categories().indexOf("Kategorie 7")));
    QListWidget* functions = editor.FunctionList();
    ASSERT_EQ(functions->count(), int(want.size()));
    auto* description = editor.findChild<QLabel*>("lbDescription");
    for (int i = 0; i < functions->count(); ++i) {
        const QString proto = functions->item(i)->text();
        // Stops the test on an unknown prototype, because want.at below would throw for it.
        ASSERT_TRUE(want.count(proto)) << proto.toStdString();
        functions->setCurrentRow(i);
        // No events are processed between selecting the row and reading the label, so the
        // description has to change within the selection itself.
        EXPECT_EQ(description->text(), want.at(proto));
    }
    // A double-click puts the function into the expression.
    editor.SetExpression("'Firma: '+");
    emit functions->itemDoubleClicked(functions->findItems("NastavenaFirma", Qt::MatchExactly).first());
    EXPECT_EQ(editor.Expression(), "'Firma: '+NastavenaFirma");
    EXPECT_EQ(editor.Check(), "");
}

TEST_F(RpExpressionEditor, FieldsAreListedByDatasetWithLabelsAndInsertedAsReferences)
{
    TRpExpressionEditor editor("", {"Pokladna", "Chybi"}, &resolver, "Pokladna");
    QTreeWidget* fields = editor.Fields();
    ASSERT_EQ(fields->topLevelItemCount(), 2);
    QTreeWidgetItem* ds = fields->topLevelItem(0);
    EXPECT_EQ(ds->text(0), "Pokladna");
    ASSERT_EQ(ds->childCount(), 3);
    EXPECT_EQ(ds->child(1)->text(0), "CastkaVlastni");
    EXPECT_EQ(ds->child(1)->text(1), "Částka");
    EXPECT_EQ(fields->topLevelItem(1)->childCount(), 0) << "a dataset the resolver lacks has no fields";
    editor.SetExpression("SUM(");
    emit fields->itemDoubleClicked(ds->child(1), 0);
    // QLineEdit::insert writes at the cursor, so this also proves that the cursor stands right
    // behind the reference just inserted.
    editor.findChild<QLineEdit*>("edExpression")->insert(")+COUNT+");
    emit fields->itemDoubleClicked(ds->child(2), 0);
    // A plain field name is written as it is, while the name with a space gets brackets, without
    // which it would read as two symbols.
    EXPECT_EQ(editor.Expression(), "SUM(Pokladna.CastkaVlastni)+COUNT+Pokladna.[Smer platby]");
    EXPECT_EQ(editor.Check(), "");
}

TEST_F(RpExpressionEditor, CheckCompilesAgainstTheDatasets)
{
    TRpExpressionEditor editor("", {"Pokladna"}, &resolver, "Pokladna");
    const struct {
        const char* expression;
        bool sound;
    } cases[] = {
        {"SUM(Pokladna.", false},
        {"SUM(Pokladna.CastkaVlastni)", true},
        {"Pokladna.Neni", false},
        {"Doklad+' '+CastkaSlovy(CastkaVlastni)", true},   // bare names: the report's dataset
        {"Sklad.Doklad", false},
        {"PSC6('12345', 1)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        editor.SetExpression(c.expression);
        QTest::mouseClick(editor.findChild<QPushButton*>("btCheck"), Qt::LeftButton);
        // One editor serves all the cases, so each click must replace the previous text: the
        // second case would otherwise still show the first one's error.
        const QString shown = editor.Result()->text();
        if (c.sound) {
            EXPECT_EQ(shown, "Výraz je v pořádku.");
        } else {
            EXPECT_NE(shown, "Výraz je v pořádku.");
            EXPECT_FALSE(shown.isEmpty());
            // Only failures can be compared this way: for a sound expression Check() returns an
            // empty string while the label shows a sentence.
            EXPECT_EQ(editor.Check(), shown);
        }
    }
}

} // namespace
