// The save-as dialog of views and record templates: its wording by kind, the
// names compared ignoring case and taken as typed, protected names, the
// overwrite question, and the view's save-as over a window's views.
#include "ViewToolsFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace orbela::test {
namespace {

using shell::TfmUlozJako;

// The scripts are set on the fixture's modal and messages members, and the base TearDown verifies
// them again, so a box a test expected but never got fails it even without a check of its own.
class SaveAs : public ShellUiTest {};

TEST_F(SaveAs, TheKindWordShapesCaptionAndLabel)
{
    for (const auto& [kind, caption, label] :
         {std::tuple{shell::kKindPohled, "Uložit pohled jako", "&Existující pohledy"},
          std::tuple{shell::kKindVzor, "Uložit vzor jako", "&Existující vzory"}}) {
        shell::TFormPtr<TfmUlozJako> d(shell::CreateForm<TfmUlozJako>());
        // The second argument fills the list and the third holds the protected names, none here.
        // The last is the proposed name, which finds "Základní" at row 1 although its case
        // differs.
        d->Init(kind, {"A", "Základní"}, {}, "základní");
        EXPECT_EQ(d->windowTitle(), caption);
        EXPECT_EQ(d->laExistujici->text(), label);
        // The proposed name is selected in the list even in another case.
        EXPECT_EQ(d->lbExistujici->currentRow(), 1);
        EXPECT_EQ(d->edNazev->text(), "základní");
    }
}

// Each case gets a new dialog, types its name while the dialog runs and ends it with OK. A refused
// name must leave the dialog open. An accepted one closes it, after a Yes where the name is
// already listed.
TEST_F(SaveAs, UlozitChecksTheNameAndAsksBeforeOverwriting)
{
    struct TCase {
        const char* name;
        std::function<void()> script; // the boxes the name brings
        bool ends;
        bool enabled;                 // "&Uložit" for the name
    };
    const std::vector<TCase> cases = {
        {"", [&] { messages.Expect(ui::IDOK, "Pohled musí být pojmenován."); }, false, false},
        {"   ", [&] { messages.Expect(ui::IDOK, "Pohled musí být pojmenován."); }, false, false},
        {"systém", [&] { messages.Expect(ui::IDOK, "Pohled systém nelze přepsat."); }, false, false},
        {"základní", [&] { messages.Expect(ui::IDNO, "Pohled s názvem základní již existuje\nChcete je přepsat?",
                                         ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2); },
         false, true},
        {"ZÁKLADNÍ", [&] { messages.Expect(ui::IDYES, "již existuje"); }, true, true},
        {" Nový ", [] {}, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        shell::TFormPtr<TfmUlozJako> d(shell::CreateForm<TfmUlozJako>());
        d->Init(shell::kKindPohled, {"Systém", "Základní"}, {"Systém"}, "Základní");
        // The step is queued first and runs inside RunModal below, so the message box it brings
        // must be scripted in it before done() is called.
        modal.Expect([&](QDialog&) {
            d->edNazev->setText(c.name);
            EXPECT_EQ(d->btUlozit->isEnabled(), c.enabled);
            c.script();
            // done() is called directly because the button is disabled for the first three names.
            // The check therefore has to sit in done() itself and hold for Enter as well.
            d->done(ui::IDOK); // as "&Uložit" or Enter would
            EXPECT_EQ(d->isVisible(), !c.ends);
            // A refused name leaves the dialog running, so RunModal would not come back without
            // this click; that is why those cases answer IDCANCEL.
            if (d->isVisible())
                d->btStorno->click();
        });
        EXPECT_EQ(ui::RunModal(*d), c.ends ? ui::IDOK : ui::IDCANCEL);
        // The spaces of " Nový " survive although "   " is refused as no name: blanks count in the
        // check but are not cut from the result.
        EXPECT_EQ(d->Name(), c.name); // as typed
        EXPECT_TRUE(messages.Verify()) << messages.Report().toStdString();
    }
}

TEST_F(SaveAs, AListedNameClickedIsTakenAndTemplatesGetTheEditedNameBackOnStorno)
{
    modal.Expect([](QDialog& d) {
        auto& u = dynamic_cast<TfmUlozJako&>(d);
        EXPECT_EQ(u.edNazev->maxLength(), 32767); // a template's name is checked by its store
        u.edNazev->setText("Faktura");
        u.btStorno->click();
    });
    QString name = "Vzor 1";
    EXPECT_FALSE(shell::SaveVzorAs(name, {"Vzor 1", "Dobropis"}));
    // The call returned false, yet the edited text came back in name, so a caller must look at the
    // result before using it.
    EXPECT_EQ(name, "Faktura");

    modal.Expect([](QDialog& d) {
        auto& u = dynamic_cast<TfmUlozJako&>(d);
        u.lbExistujici->setCurrentRow(1);
        // setCurrentRow() does not emit itemClicked, the signal of a real click, so it is sent by
        // hand for the name to reach the edit.
        emit u.lbExistujici->itemClicked(u.lbExistujici->item(1));
        EXPECT_EQ(u.edNazev->text(), "Dobropis");
        u.btUlozit->click();
    });
    messages.Expect(ui::IDYES, "Vzor s názvem Dobropis již existuje");
    EXPECT_TRUE(shell::SaveVzorAs(name, {"Vzor 1", "Dobropis"}));
    EXPECT_EQ(name, "Dobropis");
}

class SaveAsView : public ViewToolsFixture {};

// The save-as asks, takes the old view out of the window's list and sets the new name. Storing the
// view is a separate step, AddPohled, which the test makes itself.
TEST_F(SaveAsView, OverwritingTheActiveViewLeavesTheWindowWithoutAnActiveView)
{
    auto* w = OpenWindow<TfmPolozky>(dsItems);
    AddView(w, "Úzký", {"Nazev", "Kod"});
    AddView(w, "Široký", {"Cislo", "Nazev", "Castka", "Kod"});
    ASSERT_TRUE(w->ApplyNamedView("Úzký"));
    shell::TFormPohled view(*w->ViewWindow());
    view.Pohledy = w->Views.get();
    view.Capture(0);
    view.Name = "Nový";
    modal.Expect([](QDialog& d) {
        auto& u = dynamic_cast<TfmUlozJako&>(d);
        EXPECT_EQ(u.edNazev->maxLength(), shell::kPohledNameSize);
        EXPECT_EQ(u.edNazev->text(), "Nový");
        u.edNazev->setText("ÚZKÝ");
        u.btUlozit->click();
    });
    messages.Expect(ui::IDYES, "Pohled s názvem ÚZKÝ již existuje");
    ASSERT_TRUE(shell::SavePohledAs(view));
    EXPECT_EQ(view.Name, "ÚZKÝ");
    EXPECT_EQ(w->Views->Active(), nullptr);
    // IndexOf ignores case, as the lookup after Load() shows, so -1 here means that the view is
    // gone under either spelling.
    EXPECT_EQ(w->Views->IndexOf("Úzký"), -1);
    w->Views->AddPohled(view);
    // Stored under the new spelling, the old row gone and not marked active.
    w->Views->Load();
    EXPECT_EQ(w->Views->PendingActive, "");
    ASSERT_GE(w->Views->IndexOf("Úzký"), 0);
    EXPECT_EQ(w->Views->Names(w->Views->IndexOf("Úzký")), "ÚZKÝ");
}

} // namespace
} // namespace orbela::test
