// The views manager over a real agenda window: its list, caption and buttons
// by the right to manage views, and what each button does to the stored views
// and to the window.
#include "ViewToolsFixture.h"
#include "shell/forms/FormRegistry.h"
#include "shell/ui/FormCreators.h"
#include "shell/ui/TfmAbsMdiData.h"
#include "shell/views/ViewStore.h"

#include <QLineEdit>
#include <QStatusBar>

namespace orbela::test {
namespace {

using shell::TfmPohledy;

// Drives the views manager by its real buttons and after a step compares what the manager shows,
// what the agenda window's grid and title show, and what is stored. A test opens an agenda window,
// mostly adds views to it, opens the manager over it and then selects and clicks. The dialogs of a
// click are modal, so their answers are queued before the click, in the order in which the dialogs
// appear. A change written straight to the stored views reaches the window only after its views
// are loaded again.
class ViewsManager : public ViewToolsFixture {
protected:
    // ShowPohledy takes no window, so w is brought to the front and the events run before the
    // call; the check then proves that the manager serves w and not another window.
    TfmPohledy* Open(shell::TfmAbsDb* w)
    {
        w->RestoreOrBringToFront();
        QApplication::processEvents();
        TfmPohledy* m = shell::ShowPohledy();
        QApplication::processEvents();
        EXPECT_EQ(m->Window(), w);
        return m;
    }
    static QStringList Lines(const TfmPohledy& m)
    {
        QStringList l;
        for (int i = 0; i < m.lbSeznam->count(); ++i)
            l << m.lbSeznam->item(i)->text();
        return l;
    }
    // Sets the mark in the stored row itself, past the window's views, so the view must have been
    // saved before. A failed ASSERT inside the lambda leaves only the lambda; the test goes on
    // with the reload.
    void MarkSystem(shell::TfmAbsDb* w, const QString& name)
    {
        shell::views::StoredUnit([&] {
            auto& p = shell::views::Pohledy();
            // A filter left on the table could hide the row from Locate.
            p.SetFiltered(false);
            // The form key belongs to the search because windows may hold views of the same name.
            ASSERT_TRUE(p.Locate("Form;Pohled", QVariantList{w->GetFormKey(), name}));
            p.Edit();
            p.FieldByName("System").SetAsBoolean(true);
            p.Post();
        });
        // Without the reload the window's views would still hold the row as it was before the
        // mark.
        w->Views->Load();
    }
    // The save-as dialog answered with name.
    void SaveAsStep(const QString& expectProposed, const QString& name)
    {
        // The step runs only when the dialog opens, after this method has returned, so both
        // strings are captured by value.
        modal.Expect(
            [=](QDialog& d) {
                auto& u = dynamic_cast<shell::TfmUlozJako&>(d);
                EXPECT_EQ(u.edNazev->text(), expectProposed);
                u.edNazev->setText(name);
                u.btUlozit->click();
            },
            "fmUlozJako");
    }
    void EditorStep(const std::function<void(shell::TfmPohEditor&)>& step)
    {
        // The step is copied into the queued handler, but what a test's own lambda captures by
        // reference must live until the click that opens the editor.
        modal.Expect([step](QDialog& d) { step(dynamic_cast<shell::TfmPohEditor&>(d)); }, "fmPohEditor");
    }
};

TEST_F(ViewsManager, ListsTheServedWindowsViewsWithTheActiveOneAndItsCaption)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    AddView(w, "Základní", {"Cislo", "Nazev"});
    AddView(w, "Úzký", {"Nazev", "Kod"});
    // By name alone Úzký would come before Základní, so the order checked below can come only from
    // this mark.
    MarkSystem(w, "Základní");
    ASSERT_TRUE(w->ApplyNamedView("Úzký"));
    TfmPohledy* m = Open(w);
    EXPECT_EQ(Lines(*m), QStringList({"Základní", "Úzký"})); // system views first
    EXPECT_EQ(m->GetSelectedName(), "Úzký");
    EXPECT_TRUE(m->lbSeznam->item(0)->data(shell::TPohledLineDelegate::SystemRole).toBool());
    EXPECT_TRUE(m->lbSeznam->item(1)->data(shell::TPohledLineDelegate::ActiveRole).toBool());
    EXPECT_FALSE(m->lbSeznam->item(0)->data(shell::TPohledLineDelegate::ActiveRole).toBool());
    EXPECT_EQ(m->windowTitle(), "Pohledy - Polozky - Úzký");
    EXPECT_EQ(m->sbStatus->currentMessage(), "Pohled: Úzký");
    EXPECT_EQ(m->btNovy->text(), "&Nový ...");
    // Despite this caption the button applies the selected view and leaves the manager open;
    // btKonec is a separate button.
    EXPECT_EQ(m->btPouzit->text(), "&Zavřít");
    EXPECT_EQ(m->btKonec->text(), "&Konec");
    EXPECT_EQ(m->DefaultTop(), 21);
    EXPECT_EQ(m->DefaultLeft(), 21);
}

TEST_F(ViewsManager, ButtonsFollowTheSelectionTheSystemMarkAndTheRight)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    AddView(w, "Základní", {"Cislo", "Nazev"});
    AddView(w, "Úzký", {"Nazev", "Kod"});
    MarkSystem(w, "Základní");
    TfmPohledy* m = Open(w);
    // Names the enabled buttons in this fixed order. The lists of the cases must keep the same
    // order, and one comparison then also catches a button that should be disabled.
    auto enabled = [&] {
        QStringList on;
        for (QPushButton* b : {m->btNovy, m->btZkopirovat, m->btSmazat, m->btVlastnosti, m->btPouzit, m->btKonec})
            if (b->isEnabled())
                on << b->objectName();
        return on;
    };
    struct TCase {
        bool right;
        const char* line;
        QStringList on;
    };
    // New and copy need the right, delete needs the right and a view without the system mark,
    // properties depend on the mark alone, and use and end stay enabled in all four cases.
    const std::vector<TCase> cases = {
        {true, "Úzký", {"btNovy", "btZkopirovat", "btSmazat", "btVlastnosti", "btPouzit", "btKonec"}},
        {true, "Základní", {"btNovy", "btZkopirovat", "btPouzit", "btKonec"}},
        {false, "Úzký", {"btVlastnosti", "btPouzit", "btKonec"}},
        {false, "Základní", {"btPouzit", "btKonec"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.right ? " with the right" : " without the right"));
        // The right changes while the manager is open, so UpdateButtons is called below instead of
        // relying on the change of the line.
        shell::CurrentUser.SetRight(2, c.right);
        m->SelectLine(c.line);
        m->UpdateButtons();
        EXPECT_EQ(enabled(), c.on);
    }
}

TEST_F(ViewsManager, CopyProposesKopieAndAppliesNeitherView)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    AddView(w, "Základní", {"Cislo", "Nazev"});
    TfmPohledy* m = Open(w);
    // Taken before the click, as the later comparison needs the columns from before the copy to
    // show that the grid was left alone.
    const QStringList shown = Columns(*w->FDBGrid1);
    m->SelectLine("Základní");
    SaveAsStep("Kopie Základní", "Kopie Základní");
    m->btZkopirovat->click();
    EXPECT_EQ(Lines(*m), QStringList({"Kopie Základní", "Základní"}));
    EXPECT_EQ(m->GetSelectedName(), "Kopie Základní");
    EXPECT_EQ(Columns(*w->FDBGrid1), shown);
    // No view was applied before the copy, so an empty name means that neither the source nor the
    // copy became active.
    EXPECT_EQ(w->ActiveViewName(), "");
    // Stored with the source's columns.
    std::unique_ptr<shell::TFormPohled> copy = w->Views->GetPohled("Kopie Základní");
    ASSERT_TRUE(copy);
    // The source was made of Cislo and Nazev, so in the copy Nazev is visible and Kod is present
    // but hidden.
    EXPECT_TRUE(copy->DataPohled(0).Sloupce.Find("Nazev")->Visible);
    EXPECT_FALSE(copy->DataPohled(0).Sloupce.Find("Kod")->Visible);
}

TEST_F(ViewsManager, DeletingTheActiveViewLeavesNoneAndACaptionWithoutAViewName)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    AddView(w, "Úzký", {"Nazev", "Kod"});
    AddView(w, "Široký", {"Cislo", "Nazev", "Kod"});
    ASSERT_TRUE(w->ApplyNamedView("Úzký"));
    TfmPohledy* m = Open(w);
    ASSERT_EQ(w->windowTitle(), "Polozky - Úzký");
    m->SelectLine("Úzký");
    // No: nothing goes.
    messages.Expect(ui::IDNO, "Opravdu smazat pohled Úzký?", ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2);
    m->btSmazat->click();
    EXPECT_EQ(Lines(*m), QStringList({"Široký", "Úzký"})); // in Czech order
    messages.Expect(ui::IDYES, "Opravdu smazat pohled Úzký?");
    // No new SelectLine is needed: after the refusal Úzký is still the selected line, as the name
    // in the second question confirms.
    m->btSmazat->click();
    EXPECT_EQ(Lines(*m), QStringList({"Široký"}));
    // The deleted view was the active one, so no pointer to it may remain, and both captions and
    // the status bar lose its name.
    EXPECT_EQ(w->Views->Active(), nullptr);
    EXPECT_EQ(w->ActiveViewName(), "");
    EXPECT_EQ(w->windowTitle(), "Polozky");
    EXPECT_EQ(m->windowTitle(), "Pohledy - Polozky");
    EXPECT_EQ(m->sbStatus->currentMessage(), "Pohled: ");
    EXPECT_EQ(m->GetSelectedName(), "Široký");
    // Gone from the store too.
    w->Views->Load();
    EXPECT_EQ(w->Views->IndexOf("Úzký"), -1);
    EXPECT_EQ(w->Views->PendingActive, "");
}

TEST_F(ViewsManager, ASystemViewCannotBeDeleted)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    AddView(w, "Základní", {"Cislo", "Nazev"});
    MarkSystem(w, "Základní");
    TfmPohledy* m = Open(w);
    m->SelectLine("Základní");
    messages.Expect(ui::IDOK, "Systémový pohled nelze odstranit");
    // Called directly because the delete button is disabled for a system view and a click on it
    // would do nothing; the method has to refuse by itself.
    m->DeleteItem();
    EXPECT_TRUE(messages.Shown().back().caption.endsWith("Pohledy - Polozky"));
    EXPECT_EQ(Lines(*m), QStringList({"Základní"}));
    // Loading again shows that the refusal kept the stored view and not just its line in the list.
    w->Views->Load();
    EXPECT_GE(w->Views->IndexOf("Základní"), 0);
}

TEST_F(ViewsManager, ANewViewSavedUnderANameIsAppliedAndMadeActive)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    TfmPohledy* m = Open(w);
    // One click on the new button opens two dialogs, first this editor and then the save-as
    // dialog, so the two steps are queued in that order.
    EditorStep([&](shell::TfmPohEditor& e) {
        EXPECT_EQ(e.windowTitle(), "Vlastnosti pohledu - <nový pohled>");
        Check(*e.cklbSloupce, "Datum", false);
        Check(*e.cklbSloupce, "Misto", false);
        e.btOK->click();
    });
    SaveAsStep("", "Bez data");
    // Until the name is given the window keeps its columns.
    const QStringList before = Columns(*w->FDBGrid1);
    // Were Datum not shown at first, its absence afterwards would prove nothing.
    ASSERT_TRUE(before.contains("Datum"));
    m->btNovy->click();
    // The expected columns are derived from those shown before, so the check also covers the order
    // of the remaining ones.
    QStringList expected = before;
    expected.removeAll("Datum");
    expected.removeAll("Misto");
    EXPECT_EQ(Columns(*w->FDBGrid1), expected);
    EXPECT_EQ(w->ActiveViewName(), "Bez data");
    EXPECT_EQ(w->windowTitle(), "Polozky - Bez data");
    EXPECT_EQ(Lines(*m), QStringList({"Bez data"}));
    EXPECT_EQ(m->GetSelectedName(), "Bez data");
    EXPECT_EQ(m->sbStatus->currentMessage(), "Pohled: Bez data");

    // Storno in the editor: nothing is saved, nothing asked.
    EditorStep([](shell::TfmPohEditor& e) { e.btStorno->click(); });
    m->btNovy->click();
    EXPECT_EQ(Lines(*m), QStringList({"Bez data"}));
}

TEST_F(ViewsManager, PropertiesSaveTheViewWithoutApplyingIt)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    AddView(w, "Úzký", {"Nazev", "Kod"});
    TfmPohledy* m = Open(w);
    const QStringList shown = Columns(*w->FDBGrid1);
    m->SelectLine("Úzký");
    EditorStep([&](shell::TfmPohEditor& e) {
        EXPECT_EQ(e.windowTitle(), "Vlastnosti pohledu - Úzký");
        Check(*e.cklbSloupce, "Castka", true);
        // "&Použít" shows it on the window for a while; OK keeps the window so.
        e.btSloupcePouzit->click();
        EXPECT_TRUE(Columns(*w->FDBGrid1).contains("Castka"));
        e.btOK->click();
    });
    m->btVlastnosti->click();
    std::unique_ptr<shell::TFormPohled> saved = w->Views->GetPohled("Úzký");
    ASSERT_TRUE(saved);
    // The change reached the stored view, while the empty active name below shows that saving is
    // not the same as applying.
    EXPECT_TRUE(saved->DataPohled(0).Sloupce.Find("Castka")->IsShown());
    EXPECT_EQ(w->ActiveViewName(), "");

    // Storno of the properties gives the window back what it showed, not the view.
    const QStringList now = Columns(*w->FDBGrid1);
    // The window now shows the columns accepted by the OK above, and these are what Storno has to
    // bring back, not the ones from the start of the test.
    EditorStep([&](shell::TfmPohEditor& e) {
        Check(*e.cklbSloupce, "Cislo", false);
        e.btSloupcePouzit->click();
        EXPECT_FALSE(Columns(*w->FDBGrid1).contains("Cislo"));
        e.btStorno->click();
    });
    m->btVlastnosti->click();
    EXPECT_EQ(Columns(*w->FDBGrid1), now);
    // Were the two lists equal, the check above could not tell which of the two states Storno
    // restored.
    EXPECT_NE(now, shown);
}

TEST_F(ViewsManager, ZavritAppliesTheSelectedViewAndMakesItActive)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    AddView(w, "Úzký", {"Nazev", "Kod"});
    AddView(w, "Široký", {"Cislo", "Nazev", "Castka", "Kod"});
    TfmPohledy* m = Open(w);
    m->SelectLine("Úzký");
    m->btPouzit->click();
    EXPECT_EQ(Columns(*w->FDBGrid1), QStringList({"Nazev", "Kod"}));
    EXPECT_EQ(w->ActiveViewName(), "Úzký");
    EXPECT_EQ(m->GetSelectedName(), "Úzký");
    // The line is looked up by name because the list is sorted: Úzký was added first but stands
    // after Široký.
    EXPECT_TRUE(m->lbSeznam->item(Lines(*m).indexOf("Úzký"))->data(shell::TPohledLineDelegate::ActiveRole).toBool());
    EXPECT_EQ(m->windowTitle(), "Pohledy - Polozky - Úzký");
    EXPECT_TRUE(m->isVisible()); // the use button keeps the manager open
}

} // namespace
} // namespace orbela::test

namespace orbela::test {
namespace {

TEST_F(ViewsManager, TheMainWindowAndTheRestoreByClassNameReachTheViewTools)
{
    // Without an agenda window the main window's handlers do nothing.
    shell::fmMain->ShowViewsManager();
    shell::fmMain->EditView();
    EXPECT_FALSE(shell::fmPohledy);

    auto* w = OpenWindow<TfmPolozky>(dsItems);
    EditorStep([](shell::TfmPohEditor& e) { e.btStorno->click(); });
    shell::fmMain->EditView();
    // EditView was called twice but only one editor is recorded, so the call without an agenda
    // window opened none.
    EXPECT_EQ(modal.Shown(), QStringList({"fmPohEditor"}));

    shell::RegisterShellForms();
    // An unset service would give the type void here; the match shows that it holds a plain
    // function with the signature of SaveVzorAs.
    EXPECT_EQ(shell::DataWindowServices().SaveVzorAs.target_type(), typeid(&shell::SaveVzorAs));
    QObject* restored = shell::FormRegistry().Create("TfmPohledy");
    // Cleared before the first ASSERT, which could leave the test early, so that the registered
    // forms do not stay for other tests.
    shell::FormRegistry().Clear();
    ASSERT_TRUE(shell::fmPohledy);
    EXPECT_EQ(restored, shell::fmPohledy.data());
    EXPECT_EQ(shell::fmPohledy->Window(), w);
    // A QPointer becomes null when its object is destroyed, so the last check would fail if the
    // manager had been closed and created anew.
    QPointer<TfmPohledy> manager = shell::fmPohledy;
    w->RestoreOrBringToFront();
    QApplication::processEvents();
    shell::fmMain->ShowViewsManager();
    EXPECT_EQ(shell::fmPohledy, manager); // the open one comes to the front
}

} // namespace
} // namespace orbela::test
