// Two answers the agenda windows give the rules: which window holds an unsaved
// record (before the settings change under it), and which control takes the
// focus for the first key field of a duplicate record.

#include "AgendaFixture.h"
#include "platform/ini/IniFile.h"
#include "shell/common/KeyViolation.h"
#include "shell/common/UnsavedRecord.h"
#include "shell/ui/UnsavedForms.h"

namespace orbela::test {
namespace {

class UnsavedRecord : public AgendaFixture {};

TEST_F(UnsavedRecord, TheCheckNamesTheMostRecentlyActiveWindowWithARecordInEditOrInsert)
{
    const QString text = "Ve formuláři %1 je neuložený záznam.\nZáznam uložte nebo zrušte editaci. "
                         "Potom můžete pokračovat.";
    auto* polozky = OpenWindow<TfmPolozky>(dsItems);
    auto* klic = OpenWindow<TfmKlice>(dsKlice);
    EXPECT_TRUE(shell::CheckNoUnsavedRecord());
    EXPECT_TRUE(messages.Shown().empty());

    struct Case {
        const char* what;
        std::function<void()> arrange;
        shell::TfmAbsDb* expected;
    } cases[] = {
        {"an insert", [&] { items->Insert(); }, polozky},
        {"an edit too, in the window activated last", [&] {
             klice->Edit();
             klic->RestoreOrBringToFront();
         }, klic},
        {"the other one activated again", [&] { polozky->RestoreOrBringToFront(); }, polozky},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        QApplication::processEvents();
        EXPECT_EQ(shell::FindUnsavedForm(), c.expected);
        messages.Expect(ui::IDOK, text.arg(c.expected->windowTitle()));
        EXPECT_FALSE(shell::CheckNoUnsavedRecord());
        EXPECT_EQ(messages.Shown().back().flags & 0xF0, ui::MB_ICONINFORMATION);
    }
    items->Cancel();
    klice->Cancel();
    EXPECT_TRUE(shell::CheckNoUnsavedRecord());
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
        AgendaFixture::SetUp();
        klice->OnPostError = [](db::TDataSet& d, db::EDatabaseError& e, db::TDataAction& a) {
            shell::KeyViolationHandler(d, e, a);
        };
        klice->DisplayLabel = "Klíče";
    }
};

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
        w->FDBGrid1->setFocus();
        klice->Append();
        klice->FieldByName("Klic").SetAsInteger(2);
        klice->FieldByName("Nazev").SetAsString("dvojník");
        const size_t shown = dialogs.Lists().size();
        dialogs.ExpectCheck(ui::IDOK);
        EXPECT_THROW(klice->Post(), db::EAbort);
        ASSERT_EQ(dialogs.Lists().size(), shown + 1); // one dialog
        EXPECT_EQ(dialogs.Lists().back().caption, "Nesrovnalosti - Klíče");
        EXPECT_EQ(dialogs.Lists().back().errors, QStringList{shell::KeyViolationText()});
        EXPECT_EQ(klice->State(), db::TDataSetState::dsInsert);
        if (c.edit) {
            EXPECT_EQ(QApplication::focusWidget(), w->edits[1]);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), w->FDBGrid1);
            ASSERT_TRUE(w->FDBGrid1->SelectedField());
            EXPECT_EQ(w->FDBGrid1->SelectedField()->FieldName(), "Klic");
        }
        klice->Cancel();
        w->Free();
        Flush();
    }
}

} // namespace
} // namespace orbela::test

#include "UnsavedRecordWindowTest.moc"
