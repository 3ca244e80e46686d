// Two answers the agenda windows give the rules: which window holds an unsaved
// record (before the settings change under it), and which control takes the
// focus for the first key field of a duplicate record.

#include "AgendaFixture.h"
#include "platform/ini/IniFile.h"
#include "shell/common/KeyViolation.h"
#include "shell/common/UnsavedRecord.h"
#include "shell/ui/UnsavedForms.h"

#include <QSignalSpy>

namespace orbela::test {
namespace {

class UnsavedRecord : public AgendaFixture {};

// The cases build on one another, so their order matters: the insert of the first is still open in
// the later ones, and from the second on both windows hold a record. Only the order of activation
// then decides which is named.
TEST_F(UnsavedRecord, TheCheckNamesTheMostRecentlyActiveWindowWithARecordInEditOrInsert)
{
    const QString text = "Ve formuláři %1 je neuložený záznam.\nZáznam uložte nebo zrušte editaci. "
                         "Potom můžete pokračovat.";
    auto* polozky = OpenWindow<TfmPolozky>(dsItems);
    auto* klic = OpenWindow<TfmKlice>(dsKlice);
    // Both windows are open but neither record is being changed, so the check passes without a
    // message.
    EXPECT_TRUE(shell::CheckNoUnsavedRecord());
    EXPECT_TRUE(messages.Shown().empty());

    struct Case {
        const char* what;
        std::function<void()> arrange;
        shell::TfmAbsDb* expected;
    } cases[] = {
        {"an insert", [&] { items->Insert(); }, polozky},
        {"an edit too, in the window activated last", [&] {
             // Edit() alone would not make this window the expected one; it has to be activated as
             // well.
             klice->Edit();
             klic->RestoreOrBringToFront();
         }, klic},
        {"the other one activated again", [&] { polozky->RestoreOrBringToFront(); }, polozky},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Window activation is delivered through the event loop, so it has to finish before the
        // most recently active window is asked for.
        QApplication::processEvents();
        EXPECT_EQ(shell::FindUnsavedForm(), c.expected);
        messages.Expect(ui::IDOK, text.arg(c.expected->windowTitle()));
        EXPECT_FALSE(shell::CheckNoUnsavedRecord());
        // The mask keeps the icon bits of the flags and leaves out those for the buttons and the
        // default button.
        EXPECT_EQ(messages.Shown().back().flags & 0xF0, ui::MB_ICONINFORMATION);
    }
    items->Cancel();
    klice->Cancel();
    EXPECT_TRUE(shell::CheckNoUnsavedRecord());
}

// The cases are three attempts to close the same program. A Yes cancels its record at once, even
// if a later No stops the closing, so the third attempt asks about "Klice" alone.
TEST_F(UnsavedRecord, ClosingTheProgramAsksEveryWindowWithARecordFirstInWindowOrder)
{
    const QString question = "Máte rozpracovaný záznam. Opravdu skončit?\nZměny nebudou uloženy.";
    OpenWindow<TfmPolozky>(dsItems);
    OpenWindow<TfmKody>(dsCodes); // in browse: nothing to ask
    OpenWindow<TfmKlice>(dsKlice);
    items->Insert();
    items->FieldByName("Nazev").SetAsString("rozepsaná");
    klice->Edit();
    klice->FieldByName("Nazev").SetAsString("změněný");
    QSignalSpy closed(shell::fmMain, &shell::TfmMain::Closed);
    // The service keeps the boxes of the whole test, so only those from the given position on
    // belong to the current attempt.
    const auto captions = [this](size_t from) {
        QStringList asked;
        for (size_t i = from; i < messages.Shown().size(); ++i)
            asked << messages.Shown()[i].caption;
        return asked;
    };

    struct Case {
        const char* what;
        std::vector<int> answers;
        QStringList asked;
        bool exits;
        db::TDataSetState items, klice;
    } cases[] = {
        {"No at the first keeps everything", {ui::IDNO}, {"Polozky"}, false, db::TDataSetState::dsInsert,
         db::TDataSetState::dsEdit},
        {"Yes cancels the first; No at the second keeps the program", {ui::IDYES, ui::IDNO},
         {"Polozky", "Klice"}, false, db::TDataSetState::dsBrowse, db::TDataSetState::dsEdit},
        {"Yes at the one left cancels it and exits", {ui::IDYES}, {"Klice"}, true, db::TDataSetState::dsBrowse,
         db::TDataSetState::dsBrowse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t from = messages.Shown().size();
        // The answers are queued before close(), one for each question expected. A further
        // question would have no answer waiting for it.
        for (int answer : c.answers)
            messages.Expect(answer, question, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
        EXPECT_EQ(shell::fmMain->close(), c.exits);
        EXPECT_EQ(captions(from), c.asked);
        EXPECT_EQ(closed.count(), c.exits ? 1 : 0);
        EXPECT_EQ(shell::fmMain->isVisible(), !c.exits);
        EXPECT_EQ(items->State(), c.items);
        EXPECT_EQ(klice->State(), c.klice);
    }
    // Looking in the tables shows that Yes really threw the changes away: the inserted row is not
    // there and the edited one has its former name.
    EXPECT_FALSE(items->Locate("Nazev", "rozepsaná"));
    EXPECT_TRUE(klice->Locate("Nazev", "Klíč 1"));
}

// A window over the "Klic" table whose detail shows the key first.
class TfmKliceKlic : public TTestAgenda {
    Q_OBJECT
public:
    explicit TfmKliceKlic(db::TDataSource& s, int mode) : TTestAgenda("fmKliceKlic", s, {"Nazev", "Klic"}, mode) {}
};

class KeyViolation : public AgendaFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because klice is used right after it.
        AgendaFixture::SetUp();
        // The handler turns a failed post into the list of discrepancies and places the focus. It
        // is connected here by hand, so these tests show what it does and not who installs it.
        klice->OnPostError = [](db::TDataSet& d, db::EDatabaseError& e, db::TDataAction& a) {
            shell::KeyViolationHandler(d, e, a);
        };
        // The label becomes the last part of the dialog's caption, "Nesrovnalosti - Klíče".
        klice->DisplayLabel = "Klíče";
    }
};

// The same duplicate is posted in two layouts. Where the detail is shown, its edit for the key
// takes the focus; with the grid alone, the grid keeps it and moves to the key's column.
TEST_F(KeyViolation, ADuplicateFocusesTheKeyFieldsEditOrTheGridsColumn)
{
    struct Case {
        const char* what;
        int mode;
        bool edit; // the edit takes the focus, else the grid's "Klic" column
    } cases[] = {
        {"detail and grid: the edit", shell::vmSplit, true},
        {"the grid only: its column", shell::vmGrid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            ini::TIniFile ini(iniFile); // the layout of the case before is not kept
            ini.EraseSection("KliceKli");
            ini.UpdateFile();
        }
        auto* w = shell::CreateForm<TfmKliceKlic>(dsKlice, c.mode);
        w->SubWindow()->show();
        w->RestoreOrBringToFront();
        QApplication::processEvents();
        // The focus starts in the grid, so in the first case it must really move to reach the
        // edit.
        w->FDBGrid1->setFocus();
        klice->Append();
        // Key 2 is already in the table, which is what makes the post below fail.
        klice->FieldByName("Klic").SetAsInteger(2);
        klice->FieldByName("Nazev").SetAsString("dvojník");
        // The list of shown dialogs grows over both cases, so the count is taken here and must
        // rise by exactly one.
        const size_t shown = dialogs.Lists().size();
        dialogs.ExpectCheck(ui::IDOK);
        // The error has already been shown by the handler, so the post ends with EAbort. The
        // record stays in insert, and the user can correct the key.
        EXPECT_THROW(klice->Post(), db::EAbort);
        ASSERT_EQ(dialogs.Lists().size(), shown + 1); // one dialog
        EXPECT_EQ(dialogs.Lists().back().caption, "Nesrovnalosti - Klíče");
        EXPECT_EQ(dialogs.Lists().back().errors, QStringList{shell::KeyViolationText()});
        EXPECT_EQ(klice->State(), db::TDataSetState::dsInsert);
        if (c.edit) {
            // The window was created with the fields "Nazev" and "Klic" in that order, so edits[1]
            // belongs to the key.
            EXPECT_EQ(QApplication::focusWidget(), w->edits[1]);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), w->FDBGrid1);
            ASSERT_TRUE(w->FDBGrid1->SelectedField());
            // The grid had the focus before the post too, so the selected column is what proves
            // that the handler acted.
            EXPECT_EQ(w->FDBGrid1->SelectedField()->FieldName(), "Klic");
        }
        // The insert is cancelled before the window goes, since the next case uses the same
        // dataset and must start without a pending record.
        klice->Cancel();
        w->Free();
        Flush();
    }
}

} // namespace
} // namespace orbela::test

#include "UnsavedRecordWindowTest.moc"
