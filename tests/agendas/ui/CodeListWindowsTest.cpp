// The code-list windows of the firm and of the program, each opened by its
// class name: its caption and report key for a firm and for a household, the
// group that opens windows for it by class name, its view mode at a first
// opening, the notifications it follows and the rights of its base; the
// rights a user lacks and a window opened with nobody logged on.

#include "CodeListFixture.h"

#include "data/notify/NotifyEvents.h"
#include "lib/table/FTable.h"
#include "shell/ui/AgendaBases.h"

namespace orbela::test {
namespace {

using shell::TfmAbsDb;

// Adds two probes to the code-list fixture: which notifications of its main table a window has
// hooked, and which base class it comes from.
class CodeListWindows : public CodeListFixture {
protected:
    // The hook types of the window in the hub of its main table, as a mask.
    int Mask(const TfmAbsDb& w, const agendas::TCodeListRow& row)
    {
        // The first source is the main table. Its hub is looked up under "ne" in the ledger module
        // and under "ds" in the program's.
        const QString source = row.Sources.first();
        data::TNotifyEvents* hub = row.Module == agendas::TListModule::Ledger ? dmL->Notify("ne" + source)
                                                                              : dmG->Notify("ds" + source);
        // Kept apart from 0, which means that the hub exists but the window is not in it.
        if (!hub)
            return -1;
        int mask = 0;
        // Five hook types give bits 0 to 4: a window in the first three lists has 1 + 2 + 4 = 7,
        // in the first four 15, and in all five 31.
        for (int type = 0; type < 5; ++type)
            if (hub->List(type).IndexOf(const_cast<TfmAbsDb*>(&w)) >= 0)
                mask |= 1 << type;
        return mask;
    }
    // D stands for a window derived from neither of the two bases tested here.
    static char Base(TfmAbsDb* w)
    {
        if (dynamic_cast<shell::TfmLAbs*>(w))
            return 'L';
        if (dynamic_cast<shell::TfmGAbs*>(w))
            return 'G';
        return 'D';
    }
};

TEST_F(CodeListWindows, EachOpensWithItsCaptionReportKeyGroupViewAndNotifications)
{
    // Caption and report key come in pairs because a household sees other words for some lists;
    // the remaining columns must hold for both types of firm.
    struct Case {
        const char* cls;
        QString caption, captionH; // firm, household
        QString key, keyH;
        bool firmGroup;
        int view;
        int mask;
        char base;
    };
    const QString GS = "GSeznamy";
    // Only the kinds have mask 31, the fifth hook on top of the usual 15 of the firm's lists. The
    // columns list and the program's windows stop at 7.
    const Case cases[] = {
        {"TfmLAdresy", "Adresář", "Adresář", "Adresar", "Adresar", true, shell::vmSplit, 15, 'L'},
        {"TfmLMeny", "Měny", "Měny", "", "", false, shell::vmGrid, 15, 'L'},
        {"TfmLSDph", "Skupiny DPH", "Skupiny DPH", "", "", false, shell::vmGrid, 15, 'L'},
        {"TfmLStred", "Střediska", "Místa", "", "", false, shell::vmGrid, 15, 'L'},
        {"TfmLVykony", "Výkony", "Činnosti", "", "", false, shell::vmGrid, 15, 'L'},
        {"TfmLZakazky", "Zakázky", "Osoby", "", "", false, shell::vmGrid, 15, 'L'},
        {"TfmLFirmaUct", "Bankovní účty", "Bankovní účty", "", "", true, shell::vmGrid, 15, 'L'},
        {"TfmLRozvrh", "Účtový rozvrh", "Účtový rozvrh", "", "", true, shell::vmSplit, 15, 'D'},
        {"TfmLTridy", "Třídy účtů", "Třídy účtů", "", "", false, shell::vmGrid, 15, 'D'},
        {"TfmLAlgoritmy", "Algoritmy výkazů", "Algoritmy výkazů", "", "", true, shell::vmSplit, 15, 'L'},
        {"TfmLDoklRady", "Dokladové řady", "Dokladové řady", "", "", true, shell::vmSplit, 15, 'L'},
        {"TfmLDruhy", "Druhy účtování", "Druhy příjmů a výdajů", "", "Druhy", true, shell::vmGrid, 31, 'L'},
        {"TfmLSloupce", "Sloupce peněžního deníku", "Skupiny příjmů a výdajů", "", "Skupiny", false, shell::vmGrid, 7,
         'L'},
        {"TfmGTexty", "Texty", "Texty", GS, GS, false, shell::vmGrid, 7, 'G'},
        {"TfmGObce", "Obce", "Obce", GS, GS, false, shell::vmGrid, 7, 'G'},
        {"TfmGBanky", "Banky", "Banky", GS, GS, false, shell::vmGrid, 7, 'G'},
        {"TfmGPravFrm", "Právní formy", "Právní formy", GS, GS, false, shell::vmGrid, 7, 'G'},
        {"TfmGFinUrad", "Finanční úřady", "Finanční úřady", GS, GS, false, shell::vmGrid, 7, 'G'},
        {"TfmGLogStanice", "Stanice", "Stanice", GS, GS, false, shell::vmGrid, 7, 'G'},
        {"TfmGKalendar", "Kalendář", "Kalendář", "Kalendar", "Kalendar", false, shell::vmGrid, 7, 'G'},
    };
    OpenCodeLists("J");
    for (const char* type : {"J", "H"}) {
        const bool household = QLatin1String(type) == QLatin1String("H");
        if (household) {
            // The same firm turns into a household between the two rounds, so the second round
            // checks windows opened after the change without opening the firm again.
            Other("UPDATE %1.LFirma SET TypOrganizace = 'H'");
            dmL->taFirma().Refresh();
            dmL->FirmChanged();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.cls) + " " + type);
            TfmAbsDb* w = OpenWindow(c.cls);
            ASSERT_TRUE(w);
            const agendas::TCodeListRow* row = agendas::FindCodeList(c.cls);
            ASSERT_TRUE(row);
            EXPECT_EQ(w->windowTitle(), household ? c.captionH : c.caption);
            EXPECT_EQ(w->GetReportKey(), household ? c.keyH : c.key);
            // The form's name is its class name without the leading T: TfmLMeny gives fmLMeny.
            EXPECT_EQ(w->Name(), QString(c.cls).mid(1));
            // The journal opens through the shell's dispatcher, never through the firm group's.
            bool wasOpen = false, known = false;
            shell::TfmAbs* journal = w->OpenFormByClassName("TfmCDenik", wasOpen, known, true);
            // A window of the firm group passes the class name to its group, which does not open
            // the journal, so null is expected there and a window elsewhere.
            EXPECT_EQ(journal != nullptr, !c.firmGroup);
            if (journal)
                journal->Free();
            EXPECT_EQ(w->ViewMode, c.view);
            EXPECT_EQ(Mask(*w, *row), c.mask);
            EXPECT_EQ(Base(w), c.base);
            EXPECT_TRUE(w->FDBGrid1->DataSource() && w->FDBGrid1->DataSource()->DataSet()->Active());
            // Grid and detail share one data source, so they stand on the same row.
            EXPECT_EQ(w->fiMaster->DataSource(), w->FDBGrid1->DataSource());
            // Each window is gone before the next case, so the one found by class name in the
            // second round was created for the household.
            w->Free();
            TKeyDriver::Settle();
        }
    }
}

TEST_F(CodeListWindows, AUserWithoutTheDeleteRightCannotDeleteAMunicipality)
{
    OpenCodeLists("J");
    // The right is taken away before the window opens, and given back below only after it is
    // freed, so each opening meets one settled state.
    shell::CurrentUser.SetRight(shell::kCodeListRights.Delete, false);
    TfmAbsDb* w = OpenWindow("TfmGObce");
    ASSERT_TRUE(w);
    lib::TFTable& obce = dmG->Table("taObce");
    // The ban is a mode of the table itself, beyond what the window does with its keys.
    EXPECT_TRUE(obce.ExMode & lib::emNoDelete);
    keys->Focus("FDBGrid1");
    boxes.Expect(ui::IDOK, "Nemáte oprávnění „Mazat společné číselníky“."); // the key says why
    keys->Key(Qt::Key_Delete, Qt::ControlModifier);
    // All three municipalities from the fixture are still there, so the refused key changed
    // nothing.
    EXPECT_EQ(keys->GridRows({"Obec"}), QStringList({"Praha 1", "Brno", "Frýdek-Místek"}));
    // Editing is still allowed.
    EXPECT_FALSE(obce.ReadOnly());

    // With the right the same keys delete the row.
    w->Free();
    // Lets the first window finish closing, so that the second opening builds a new one under the
    // restored right.
    TKeyDriver::Settle();
    shell::CurrentUser.SetRight(shell::kCodeListRights.Delete, true);
    ASSERT_TRUE(OpenWindow("TfmGObce"));
    keys->Focus("FDBGrid1");
    // With the right the key leads to a question instead of a refusal. The new window stands on
    // the first row, so answering yes removes Praha 1.
    boxes.Expect(ui::IDYES, "Smazat");
    keys->Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(keys->GridRows({"Obec"}), QStringList({"Brno", "Frýdek-Místek"}));
}

TEST_F(CodeListWindows, OpenedWithNobodyLoggedOnTheWindowCloses)
{
    OpenCodeLists("J");
    // The firm and its lists are opened first, while a user is still logged on; only the windows
    // meet the missing login.
    TLoggedIn nobody(false);
    // Windows of the firm and of the program are both tried, since they come from different bases.
    for (const char* cls : {"TfmLMeny", "TfmGObce", "TfmGLogStanice", "TfmGKalendar"}) {
        SCOPED_TRACE(cls);
        shell::FormRegistry().Create(cls);
        // Closing may finish only once pending events have run, so the window is looked for after
        // that.
        TKeyDriver::Settle();
        EXPECT_FALSE(Window<TfmAbsDb>(cls));
    }
}

} // namespace
} // namespace orbela::test
