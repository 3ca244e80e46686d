// The view editor over real agenda windows: the right to manage views, the
// columns, sort and filter pages with their "&Použít", Storno undoing them,
// OK refused for a part without a shown column, the width edit, the sort
// list's grey items, dragging, the record selection dialog and an unsaved
// record that keeps the editor closed.
#include "ViewToolsFixture.h"
#include "lib/filter/FFilter.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/utils/ui/QtColors.h"
#include "lib/filter/ui/FDBFilterGrid.h"
#include "shell/ui/TfmVyberZaznamu.h"
#include "shell/views/Filters.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace orbela::test {
namespace {

using shell::TfmPohEditor;

class ViewEditor : public ViewToolsFixture {};

// The drop handler of a check list: a drop without a drag in progress does not
// pass the application's delivery, so the test hands it over itself.
struct TDropAccess : shell::TCheckList {
    static auto Handler() { return &TDropAccess::dropEvent; }
};

TEST_F(ViewEditor, WithoutTheRightEveryControlOfThePagesIsDisabledAndGrey)
{
    shell::CurrentUser.SetRight(2, false);
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    EditCurrent(w, [](TfmPohEditor& e) {
        int checked = 0;
        for (QWidget* page : e.pcMain->findChildren<QWidget*>())
            if (e.pcMain->isAncestorOf(page) && !qobject_cast<QTabBar*>(page) && !page->objectName().startsWith("ts")
                && (qobject_cast<QAbstractButton*>(page) || qobject_cast<QAbstractItemView*>(page)
                    || qobject_cast<QLineEdit*>(page) || qobject_cast<QComboBox*>(page))
                && page->parentWidget() && page->parentWidget()->objectName().startsWith("ts")) {
                EXPECT_FALSE(page->isEnabled()) << page->objectName().toStdString();
                ++checked;
            }
        EXPECT_GE(checked, 25);
        ASSERT_GT(e.cklbSloupce->count(), 0);
        for (int i = 0; i < e.cklbSloupce->count(); ++i)
            EXPECT_EQ(e.cklbSloupce->item(i)->foreground().color(), lib::ToQColor(lib::clGrayText));
        EXPECT_TRUE(e.btOK->isEnabled());
        EXPECT_TRUE(e.btStorno->isEnabled());
        e.btStorno->click();
    });
}

TEST_F(ViewEditor, ColumnsAppliedThenStornoGiveBackTheGridFromBeforeTheEditor)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    const QStringList columns = Columns(*w->FDBGrid1);
    const QList<int> widths = Widths(*w->FDBGrid1);
    ASSERT_GE(columns.size(), 4);
    EditCurrent(w, [&](TfmPohEditor& e) {
        EXPECT_EQ(e.windowTitle(), "Vlastnosti pohledu - současné nastavení");
        EXPECT_FALSE(e.paCast->isVisible()); // one data source
        // Shown columns first, in the grid's order.
        EXPECT_EQ(Fields(*e.cklbSloupce).mid(0, columns.size()), columns);
        Check(*e.cklbSloupce, columns[1], false);
        e.cklbSloupce->setCurrentRow(e.cklbSloupce->count() > 3 ? 3 : 0);
        e.btSloupceNahoru->click();
        e.btSloupceNahoru->click();
        e.btSloupcePouzit->click();
        EXPECT_NE(Columns(*w->FDBGrid1), columns);
        EXPECT_FALSE(Columns(*w->FDBGrid1).contains(columns[1]));
        e.btStorno->click();
    });
    EXPECT_EQ(Columns(*w->FDBGrid1), columns);
    EXPECT_EQ(Widths(*w->FDBGrid1), widths);
    EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
}

TEST_F(ViewEditor, OkAppliesTheEditedStateAndZrusitVseDisablesPouzit)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    EditCurrent(w, [&](TfmPohEditor& e) {
        e.btSloupceZrusit->click();
        EXPECT_FALSE(e.btSloupcePouzit->isEnabled());
        e.btSloupceVse->click();
        EXPECT_TRUE(e.btSloupcePouzit->isEnabled());
        e.btSloupceZrusit->click();
        Check(*e.cklbSloupce, "Kod", true);
        Check(*e.cklbSloupce, "Nazev", true);
        EXPECT_TRUE(e.btSloupcePouzit->isEnabled());
        // Kod above Nazev by the list's order.
        e.cklbSloupce->setCurrentItem(ItemOf(*e.cklbSloupce, "Kod"));
        while (e.btSloupceNahoru->isEnabled())
            e.btSloupceNahoru->click();
        e.btOK->click();
        EXPECT_FALSE(e.isVisible());
    });
    EXPECT_EQ(Columns(*w->FDBGrid1), QStringList({"Kod", "Nazev"}));
}

TEST_F(ViewEditor, UncheckingEverySortKeyAndPouzitKeepsTheWindowsKeysAndShowsThemAgain)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    w->fiMaster->SetOrder("Castka", 2, false);
    w->fiMaster->ReOrderDataSet();
    EditCurrent(w, [&](TfmPohEditor& e) {
        e.pcMain->setCurrentIndex(TfmPohEditor::pgTrideni);
        // The key first; its direction shown.
        EXPECT_EQ(Fields(*e.cklbTrideni).first(), "Castka");
        EXPECT_EQ(e.cklbTrideni->item(0)->checkState(), Qt::Checked);
        e.cklbTrideni->setCurrentRow(0);
        EXPECT_TRUE(e.rbKlesajici->isChecked());
        for (int i = 0; i < e.cklbTrideni->count(); ++i)
            if (e.cklbTrideni->item(i)->checkState() == Qt::Checked)
                e.cklbTrideni->item(i)->setCheckState(Qt::Unchecked);
        EXPECT_FALSE(e.rbKlesajici->isEnabled());
        e.btTrideniPouzit->click();
        EXPECT_EQ(w->fiMaster->GetOrder("Castka"), 2);
        EXPECT_EQ(ItemOf(*e.cklbTrideni, "Castka")->checkState(), Qt::Checked);
        // The keys by the list's order: Nazev, then Castka, both ascending.
        Check(*e.cklbTrideni, "Nazev", true);
        e.cklbTrideni->setCurrentItem(ItemOf(*e.cklbTrideni, "Nazev"));
        EXPECT_TRUE(e.rbRostouci->isChecked());
        e.cklbTrideni->MoveItem(e.cklbTrideni->currentRow(), 0);
        e.cklbTrideni->setCurrentItem(ItemOf(*e.cklbTrideni, "Castka"));
        e.rbRostouci->click();
        e.btTrideniPouzit->click();
        e.btOK->click();
    });
    int position = -1;
    EXPECT_EQ(w->fiMaster->GetOrder("Nazev", &position), 1);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(w->fiMaster->GetOrder("Castka", &position), 1);
    EXPECT_EQ(position, 1);
}

TEST_F(ViewEditor, ASortItemThatMayNotBeAKeyStaysGrey)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    EditCurrent(w, [&](TfmPohEditor& e) {
        QListWidgetItem* memo = ItemOf(*e.cklbTrideni, "Pozn");
        QListWidgetItem* name = ItemOf(*e.cklbTrideni, "Nazev");
        ASSERT_TRUE(memo && name);
        EXPECT_EQ(memo->checkState(), Qt::PartiallyChecked);
        EXPECT_FALSE(memo->flags() & Qt::ItemIsUserTristate);
        for (Qt::CheckState click : {Qt::Checked, Qt::Unchecked, Qt::Checked}) {
            memo->setCheckState(click); // what a click on its box does
            EXPECT_EQ(memo->checkState(), Qt::PartiallyChecked);
        }
        // A sortable item brought to grey becomes checked, ascending.
        name->setCheckState(Qt::PartiallyChecked);
        EXPECT_EQ(name->checkState(), Qt::Checked);
        EXPECT_EQ(e.CurrentPart()->Sloupce.Find("Nazev")->SortDir, 1);
        e.cklbTrideni->setCurrentItem(name);
        e.rbKlesajici->click();
        EXPECT_EQ(e.CurrentPart()->Sloupce.Find("Nazev")->SortDir, 2);
        // Checked another way (the arrow keys check the other button) it counts too.
        e.rbRostouci->setChecked(true);
        EXPECT_EQ(e.CurrentPart()->Sloupce.Find("Nazev")->SortDir, 1);
        e.rbKlesajici->click();
        // Unchecking keeps the direction.
        name->setCheckState(Qt::Unchecked);
        EXPECT_EQ(e.CurrentPart()->Sloupce.Find("Nazev")->SortDir, 2);
        e.btStorno->click();
    });
}

TEST_F(ViewEditor, ADraggedItemKeepsItsCheckAndStaysSelected)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    EditCurrent(w, [&](TfmPohEditor& e) {
        shell::TCheckList* list = e.cklbSloupce;
        ASSERT_GE(list->count(), 4);
        const QStringList before = Fields(*list);
        // An unchecked item dragged to the top, a checked one down.
        list->item(3)->setCheckState(Qt::Unchecked);
        struct TDrag {
            int from, to;
        };
        for (const TDrag d : {TDrag{3, 0}, TDrag{0, 2}}) {
            const QString field = Fields(*list)[d.from];
            const Qt::CheckState state = list->item(d.from)->checkState();
            const QPoint start = list->visualItemRect(list->item(d.from)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, start);
            const QPoint end = list->visualItemRect(list->item(d.to)).center();
            QMimeData data;
            QDropEvent drop(end, Qt::MoveAction, &data, Qt::LeftButton, {});
            (list->*TDropAccess::Handler())(&drop);
            EXPECT_EQ(Fields(*list)[d.to], field);
            EXPECT_EQ(list->item(d.to)->checkState(), state);
            EXPECT_EQ(list->currentRow(), d.to);
            EXPECT_TRUE(list->item(d.to)->isSelected());
            EXPECT_EQ(list->count(), before.size());
        }
        e.btStorno->click();
    });
}

TEST_F(ViewEditor, AWidthIsTakenOnlyAsAWholeNumberAboveZero)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    EditCurrent(w, [&](TfmPohEditor& e) {
        e.cklbSloupce->setCurrentItem(ItemOf(*e.cklbSloupce, "Nazev"));
        const int width = e.CurrentPart()->Sloupce.Find("Nazev")->Width;
        EXPECT_EQ(e.edSirka->text(), QString::number(width));
        for (const char* bad : {"abc", "0", "-5", "12.5"}) {
            SCOPED_TRACE(bad);
            messages.Expect(ui::IDOK, QStringLiteral("Neplatná hodnota šířky sloupce\r%1").arg(bad));
            e.edSirka->setText(bad);
            emit e.edSirka->editingFinished();
            EXPECT_EQ(e.CurrentPart()->Sloupce.Find("Nazev")->Width, width);
            EXPECT_TRUE(messages.Shown().back().caption.endsWith("Chyba"));
        }
        e.edSirka->setText("120");
        emit e.edSirka->editingFinished();
        EXPECT_EQ(e.CurrentPart()->Sloupce.Find("Nazev")->Width, 120);
        e.cklbSloupce->setCurrentRow(-1);
        EXPECT_EQ(e.edSirka->text(), "*");
        e.btOK->click();
    });
    EXPECT_EQ(w->FDBGrid1->columnWidth(Columns(*w->FDBGrid1).indexOf("Nazev")), 120);
}

TEST_F(ViewEditor, OkWithAPartWithoutAShownColumnIsRefusedWithThatPartsCaption)
{
    auto* w = OpenTwo();
    EditCurrent(w, [&](TfmPohEditor& e) {
        EXPECT_TRUE(e.paCast->isVisible());
        ASSERT_EQ(e.cbCast->count(), 2);
        EXPECT_EQ(e.CurrentPart()->DataSource, &dsItems);
        // The codes' part: every column unchecked, then back to the items.
        e.cbCast->setCurrentIndex(1);
        emit e.cbCast->activated(1);
        EXPECT_EQ(e.CurrentPart()->DataSource, &dsCodes);
        e.btSloupceZrusit->click();
        e.cbCast->setCurrentIndex(0);
        emit e.cbCast->activated(0);
        e.pcMain->setCurrentIndex(TfmPohEditor::pgTrideni);
        messages.Expect(ui::IDOK, "Alespoň jeden sloupec musí být zadán jako viditelný.");
        e.btOK->click();
        EXPECT_TRUE(e.isVisible());
        EXPECT_TRUE(messages.Shown().back().caption.endsWith(e.cbCast->itemText(1)));
        EXPECT_EQ(e.cbCast->currentIndex(), 1);
        EXPECT_EQ(e.CurrentPart()->DataSource, &dsCodes);
        EXPECT_EQ(e.pcMain->currentIndex(), TfmPohEditor::pgSloupce);
        // The unchecked columns were kept for the part.
        for (int i = 0; i < e.cklbSloupce->count(); ++i)
            EXPECT_EQ(e.cklbSloupce->item(i)->checkState(), Qt::Unchecked);
        e.btStorno->click();
    });
}

TEST_F(ViewEditor, TheFilterPageAppliesClearsAndRecallsFilters)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    const int all = items->RecordCount();
    EditCurrent(w, [&](TfmPohEditor& e) {
        EXPECT_EQ(e.meFiltr->toPlainText(), "<všechny záznamy>");
        shell::TFilter& f = e.CurrentPart()->Filter;
        f.AddNode("Kod", 0, "K1", lib::fcEnd);
        e.btFiltrPouzit->click();
        EXPECT_LT(items->RecordCount(), all);
        ASSERT_EQ(e.cbHistorie->count(), 1);
        EXPECT_TRUE(e.cbHistorie->itemText(0).contains("K1"));
        e.btSmazat->click();
        EXPECT_EQ(e.meFiltr->toPlainText(), "<všechny záznamy>");
        // The history's entry back in the part.
        emit e.cbHistorie->activated(0);
        EXPECT_TRUE(e.meFiltr->toPlainText().contains("K1"));
        EXPECT_EQ(e.CurrentPart()->Filter.Count(), 1);
        e.btSmazat->click();
        e.btFiltrPouzit->click();
        EXPECT_EQ(items->RecordCount(), all);
        e.btOK->click();
    });
}

TEST_F(ViewEditor, TheRecordSelectionDialogKeepsItsFilterOnlyOnOk)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    // The dialog's one condition typed anew and "&Použít" (the dataset
    // filtered at once), then the dialog ended by OK or Storno.
    auto dialog = [&](bool ok, const QString& expect) {
        modal.Expect(
            [=](QDialog& d) {
                auto& v = dynamic_cast<shell::TfmVyberZaznamu&>(d);
                ASSERT_EQ(v.FilterGrid->RowCount(), 1);
                EXPECT_EQ(v.FilterGrid->Row(0).Value(), expect);
                QLineEdit* value = v.FilterGrid->Row(0).ValueEdit;
                value->selectAll();
                QTest::keyClicks(value, "K3");
                v.btPouzit->click();
                (ok ? v.btOK : v.btStorno)->click();
            },
            "fmVyberZaznamu");
    };
    struct TCase {
        bool newSelection;
        bool ok;
    };
    for (const TCase c : {TCase{false, false}, TCase{true, false}, TCase{false, true}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.newSelection ? "new" : "properties", c.ok ? "OK" : "Storno")
                         .toStdString());
        // The window opens with the focus in its grid, on a field: the new
        // selection below is made with no field focused.
        if (QWidget* focused = w->focusWidget(); c.newSelection && focused)
            focused->clearFocus();
        EditCurrent(w, [&](TfmPohEditor& e) {
            e.CurrentPart()->Filter.AddNode("Kod", 0, "K2", lib::fcEnd);
            e.ShowPart(0);
            const QString kept = e.meFiltr->toPlainText();
            ASSERT_TRUE(kept.contains("K2"));
            Check(*e.cklbSloupce, "Nazev", false);
            if (c.newSelection) {
                // No condition and no field focused in the window: an empty row.
                messages.Expect(ui::IDOK, "Není vybrán žádný údaj");
                modal.Expect(
                    [](QDialog& d) {
                        auto& v = dynamic_cast<shell::TfmVyberZaznamu&>(d);
                        EXPECT_TRUE(v.FilterGrid->RowCount() <= 1
                                    && (v.FilterGrid->RowCount() == 0 || v.FilterGrid->Row(0).Value().isEmpty()));
                        v.btStorno->click();
                    },
                    "fmVyberZaznamu");
            } else {
                dialog(c.ok, "K2");
            }
            (c.newSelection ? e.btNovyVyber : e.btVlastnosti)->click();
            // Any end but OK gives the working copy back its filter.
            EXPECT_EQ(e.meFiltr->toPlainText().contains("K3"), c.ok);
            if (!c.ok) {
                EXPECT_EQ(e.meFiltr->toPlainText(), kept);
            }
            // What was unchecked before the dialog stays so.
            EXPECT_EQ(ItemOf(*e.cklbSloupce, "Nazev")->checkState(), Qt::Unchecked);
            e.btStorno->click();
        });
        // Storno of the editor: the window's filter as before.
        EXPECT_FALSE(items->Filtered() && items->Filter().contains("K3"));
    }
}

// The dialog's "&Použít" filters the window at once; its Storno or close box
// gives the window back what it showed, so the editor's OK (which applies
// only what differs from the window's view) leaves the window as the editor
// shows it, and the editor opened again shows no condition.
TEST_F(ViewEditor, TheRecordSelectionsStornoGivesTheWindowItsEarlierCondition)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    const int all = items->RecordCount();
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Storno");
        EditCurrent(w, [&](TfmPohEditor& e) {
            e.CurrentPart()->Filter.AddNode("Kod", 0, "K2", lib::fcEnd);
            e.ShowPart(0);
            modal.Expect(
                [&](QDialog& d) {
                    auto& v = dynamic_cast<shell::TfmVyberZaznamu&>(d);
                    ASSERT_EQ(v.FilterGrid->RowCount(), 1);
                    QLineEdit* value = v.FilterGrid->Row(0).ValueEdit;
                    value->selectAll();
                    QTest::keyClicks(value, "K3");
                    v.btPouzit->click();
                    EXPECT_LT(items->RecordCount(), all) << "applied at once";
                    if (closeBox)
                        v.close();
                    else
                        v.btStorno->click();
                },
                "fmVyberZaznamu");
            e.btVlastnosti->click();
            EXPECT_EQ(items->RecordCount(), all) << "the window as before the dialog";
            e.btSmazat->click();
            e.btOK->click();
        });
        EXPECT_EQ(items->RecordCount(), all);
        EXPECT_FALSE(items->Filtered() && items->Filter().contains("K3"));
        EditCurrent(w, [&](TfmPohEditor& e) {
            EXPECT_EQ(e.meFiltr->toPlainText(), "<všechny záznamy>");
            e.btStorno->click();
        });
    }
}

TEST_F(ViewEditor, AnUnsavedRecordKeepsTheEditorClosedAndIsSavedOnYes)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    items->DisplayLabel = "Položky";
    for (const int answer : {ui::IDNO, ui::IDYES}) {
        SCOPED_TRACE(answer);
        items->Edit();
        items->FieldByName("Nazev").SetAsString("rozepsáno");
        messages.Expect(answer, "Před použitím Editoru pohledů je třeba nejprve uložit změny \nv Položky. "
                                "Chcete uložit změny?");
        shell::EditWindowView(*w, &dsItems); // no editor: none expected
        EXPECT_EQ(items->State(), answer == ui::IDYES ? db::TDataSetState::dsBrowse : db::TDataSetState::dsEdit);
        if (answer == ui::IDNO)
            items->Cancel();
    }
    EXPECT_TRUE(modal.Shown().isEmpty());
}

TEST_F(ViewEditor, TheDuplicateAndTabStopPagesApplyOnlyTheirOwnFlag)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    w->fiMaster->SetTabelator("Castka", true);
    EditCurrent(w, [&](TfmPohEditor& e) {
        EXPECT_EQ(ItemOf(*e.cklbTabelatory, "Castka")->checkState(), Qt::Checked);
        // Both lists changed; each "&Použít" applies its own flag only.
        Check(*e.cklbDuplikace, "Nazev", true);
        Check(*e.cklbTabelatory, "Castka", false);
        e.btDuplikacePouzit->click();
        EXPECT_TRUE(w->fiMaster->GetDuplikace("Nazev"));
        EXPECT_TRUE(w->fiMaster->GetTabelator("Castka"));
        e.btTabelatoryPouzit->click();
        EXPECT_FALSE(w->fiMaster->GetTabelator("Castka"));
        // A read-only column takes no duplicate flag.
        for (int i = 0; i < e.cklbDuplikace->count(); ++i)
            EXPECT_NE(e.cklbDuplikace->item(i)->data(Qt::UserRole).toString(), "Misto");
        e.btStorno->click();
    });
    // Storno puts the window's flags back.
    EXPECT_FALSE(w->fiMaster->GetDuplikace("Nazev"));
    EXPECT_TRUE(w->fiMaster->GetTabelator("Castka"));
}

TEST_F(ViewEditor, TheActivePageIsKeptAndTakesTheFocus)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    EditCurrent(w, [](TfmPohEditor& e) {
        EXPECT_EQ(e.pcMain->currentIndex(), TfmPohEditor::pgSloupce);
        EXPECT_EQ(e.focusWidget(), e.cklbSloupce);
        e.pcMain->setCurrentIndex(TfmPohEditor::pgVyber);
        e.btStorno->click();
    });
    EditCurrent(w, [](TfmPohEditor& e) {
        EXPECT_EQ(e.pcMain->currentIndex(), TfmPohEditor::pgVyber);
        EXPECT_EQ(e.focusWidget(), e.btVlastnosti);
        e.pcMain->setCurrentIndex(TfmPohEditor::pgTrideni);
        e.btStorno->click();
    });
    EditCurrent(w, [](TfmPohEditor& e) {
        EXPECT_EQ(e.focusWidget(), e.cklbTrideni);
        e.btStorno->click();
    });
}

TEST_F(ViewEditor, CalculatedFieldsAreListedInTheWindowsCalculatedFieldColour)
{
    items->Close();
    items->AddCalcField("CaCena", db::TFieldType::ftFloat);
    items->Open();
    AddDictionary("Polozky.DB", "CaCena", "", "", "Cena");
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    w->CalcColor = lib::clMaroon;
    EditCurrent(w, [](TfmPohEditor& e) {
        EXPECT_EQ(ItemOf(*e.cklbSloupce, "CaCena")->foreground().color(), lib::ToQColor(lib::clMaroon));
        EXPECT_EQ(ItemOf(*e.cklbSloupce, "Nazev")->foreground().style(), Qt::NoBrush);
        e.btStorno->click();
    });
}

// The editor's own end (its Esc, Storno's or OK's delayed click, its close)
// that comes while its record selection is still open does not end it under
// the selection: the editor lives through the selection's loop, and once the
// selection has closed it ends as the user chose. Storno gives back the
// window's state from before the editor, OK applies the working copy with
// what the selection left in it; nothing is half applied.
TEST_F(ViewEditor, AnEndOfTheEditorInsideItsRecordSelectionWaitsForTheSelection)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    enum class TEnd { Esc, Storno, Close, Ok };
    struct TCase {
        const char* name;
        TEnd end;
        bool selectionOk;
        const char* filtered; // the window's filter afterwards holds it; nullptr: no K2/K3 filter
    };
    const TCase cases[] = {
        {"Esc, selection OK", TEnd::Esc, true, nullptr},
        {"Storno, selection OK", TEnd::Storno, true, nullptr},
        {"close, selection Storno", TEnd::Close, false, nullptr},
        {"OK, selection OK", TEnd::Ok, true, "K3"},
        {"OK, selection Storno", TEnd::Ok, false, "K2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditCurrent(w, [&](TfmPohEditor& e) {
            e.CurrentPart()->Filter.AddNode("Kod", 0, "K2", lib::fcEnd);
            e.ShowPart(0);
            modal.Expect(
                [&](QDialog& d) {
                    auto& v = dynamic_cast<shell::TfmVyberZaznamu&>(d);
                    switch (c.end) {
                    case TEnd::Esc: QTest::keyClick(&e, Qt::Key_Escape); break;
                    case TEnd::Storno: e.btStorno->click(); break;
                    case TEnd::Close: e.close(); break;
                    case TEnd::Ok: e.btOK->click(); break;
                    }
                    QApplication::processEvents();
                    EXPECT_TRUE(e.isVisible()) << "the editor waits for its selection";
                    ASSERT_NE(e.WorkingCopy(), nullptr);
                    QLineEdit* value = v.FilterGrid->Row(0).ValueEdit;
                    value->selectAll();
                    QTest::keyClicks(value, "K3");
                    v.btPouzit->click();
                    (c.selectionOk ? v.btOK : v.btStorno)->click();
                },
                "fmVyberZaznamu");
            e.btVlastnosti->click();
            // The selection has closed: the end the user asked for follows.
            QApplication::processEvents();
            EXPECT_FALSE(e.isVisible());
            EXPECT_EQ(e.WorkingCopy(), nullptr);
        });
        const bool filtered = items->Filtered();
        if (c.filtered) {
            EXPECT_TRUE(filtered && items->Filter().contains(c.filtered)) << items->Filter().toStdString();
            EXPECT_FALSE(items->Filter().contains(c.filtered == QLatin1String("K3") ? "K2" : "K3"));
            // The next case starts from the window without a filter.
            EditCurrent(w, [](TfmPohEditor& e) {
                e.btSmazat->click();
                e.btOK->click();
            });
        } else {
            EXPECT_FALSE(filtered && (items->Filter().contains("K2") || items->Filter().contains("K3")))
                << items->Filter().toStdString();
        }
    }
}

// A close of the window the editor came from, reaching it inside the
// editor's record selection, does not free the window under the editor: the
// window closes once the editor has ended.
TEST_F(ViewEditor, TheWindowClosedInsideTheEditorsSelectionClosesAfterTheEditor)
{
    QPointer<TfmPolozky> w = OpenWindow<TfmPolozky>(dsItems);
    EditCurrent(w, [&](TfmPohEditor& e) {
        modal.Expect(
            [&](QDialog& d) {
                w->Close();
                Flush();
                ASSERT_FALSE(w.isNull()) << "the window lives while its editor runs";
                dynamic_cast<shell::TfmVyberZaznamu&>(d).btStorno->click();
            },
            "fmVyberZaznamu");
        e.btVlastnosti->click();
        ASSERT_FALSE(w.isNull());
        e.btStorno->click();
    });
    ASSERT_FALSE(w.isNull());
    Flush();
    EXPECT_TRUE(w.isNull()) << "the close the user asked for follows";
}

} // namespace
} // namespace orbela::test
