// What a user's rights guard in the administration: without "Editovat
// parametry účetnictví" the firm settings only show and the firm record
// refuses every change (the periods included), and without "Správa firem" no
// command that overwrites a firm's data (restore, import, maintenance) runs.

#include "FirmSettingsFixture.h"

#include "admin/ui/TfmFirmaPruvA.h"
#include "admin/ui/TfmFirmy.h"
#include "admin/ui/TfmImportPruv.h"
#include "admin/ui/TfmUdrzba.h"
#include "admin/ui/TfmZalArchivace.h"
#include "admin/ui/TfmZalObnova.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/table/ui/FDBGrid.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"
#include "shell/menus/MainCommands.h"
#include "shell/ui/MainMenuBar.h"
#include "shell/ui/TfmGrMapa.h"
#include "shell/user/UserRights.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>

namespace orbela::test {
namespace {

using admin::TfmFirmaNastaveni;

// Wording counts here to the letter: the boxes and the exceptions must carry exactly this text,
// while the label of the settings window need only begin with it.
const char* const kNoParameters = "Nemáte oprávnění „Editovat parametry účetnictví“.";

class AdminRights : public FirmSettingsFixture {
protected:
    // The firm and its modules are set up first, before any rights are enforced. From the next
    // step on, the gate judges changes to the tables.
    void SetUp() override
    {
        FirmSettingsFixture::SetUp();
        shell::InstallTableRightsGate();
    }
    // The gate is held outside the fixture, so it would outlast the test and go on judging the
    // tables of the next one. It is cleared before the base class cleans up, so that this work
    // does not depend on the rights the test left behind.
    void TearDown() override
    {
        lib::TableRightsGate() = nullptr;
        FirmSettingsFixture::TearDown();
    }
    // Sets all the rights anew, so calls do not add up: AllRightsBut(7) after AllRightsBut(14)
    // gives right 14 back. No index equals -1, so AllRightsBut(-1) grants everything. A window
    // already open is not told; a test runs the AfterCreateAll hook for that.
    static void AllRightsBut(int missing)
    {
        for (int i = 0; i < shell::TUser::kRightCount; ++i)
            shell::CurrentUser.SetRight(i, i != missing);
    }
    // Every row of the table as its file holds it, in the order of insertion.
    QStringList Rows(lib::TFTable& table)
    {
        // A separate SELECT goes past the dataset, so a record still pending in it does not count
        // as stored. The SQL name is the part before the first dot: LPokl.DB is read as LPokl.
        // Sorting by _rid keeps two readings comparable.
        db::TStmt st(*session, QStringLiteral("SELECT * FROM \"%1\".\"%2\" ORDER BY _rid")
                                   .arg(table.Database()->EnsureAttached(), table.TableName().section(QLatin1Char('.'), 0, 0)));
        QStringList rows;
        while (st.Step()) {
            QStringList cells;
            for (int i = 0; i < st.ColumnCount(); ++i)
                cells << st.Column(i).toString();
            // One string per record lets a plain list comparison find a changed, added or missing
            // row, and lets a failure print it.
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // The firm's lists the settings pages show, as the program's modules hold them.
    QList<lib::TFTable*> FirmLists()
    {
        // The pointers lead to the modules' own tables, 11 from dmL and 2 from dmK, so what a test
        // does to them is what the windows see. Each name must belong to a TFTable, because the
        // callers use the pointers without checking them.
        QList<lib::TFTable*> tables;
        for (const char* name : {"taDoklRady", "taDruhy", "taSDph", "taStred", "taVykony", "taZakazky", "taCeny",
                                 "taRozvrh", "taTridy", "taAlgoritmy", "taSloupce"})
            tables << dynamic_cast<lib::TFTable*>(dmL->DataSourceOf(QLatin1String(name)).DataSet());
        for (const char* name : {"taAuta", "taCesty"})
            tables << dynamic_cast<lib::TFTable*>(dmK->DataSourceOf(QLatin1String(name)).DataSet());
        return tables;
    }
    // Every key that could write through a grid of every page, by typing,
    // insert, append, paste and delete: nothing reaches the files and no
    // record stays pending.
    void NoGridOfAnyPageStores()
    {
        // The caller chooses the firm and takes the right away beforehand, so the pages are built
        // under the reduced rights.
        TfmFirmaNastaveni* w = OpenSettings();
        ASSERT_TRUE(w);
        int grids = 0;
        for (QTreeWidgetItem* item : w->Items()) {
            // Choosing the tree item is what switches the page, so Page() is asked for after the
            // events have settled, and again for each item.
            w->twObsah->setCurrentItem(item);
            TKeyDriver::Settle();
            ASSERT_TRUE(w->Page());
            for (lib::TFDBGrid* grid : w->Page()->findChildren<lib::TFDBGrid*>()) {
                auto* table = grid->DataSource() ? dynamic_cast<lib::TFTable*>(grid->DataSource()->DataSet()) : nullptr;
                // Keys can test nothing in a grid that has no table, whose table is closed, or
                // that is hidden in the window. Such grids are left out of the count too.
                if (!table || !table->Active() || !grid->isVisibleTo(w))
                    continue;
                SCOPED_TRACE(item->text(0).toStdString() + " " + grid->objectName().toStdString() + " "
                             + table->TableName().toStdString());
                ++grids;
                const QStringList before = Rows(*table);
                grid->setFocus(Qt::TabFocusReason);
                TKeyDriver::Settle();
                // An empty grid has no cell whose flags could be checked, but it still gets all
                // the keys below, since typing or Insert might start a first record there.
                if (grid->model()->rowCount() > 0) {
                    grid->setCurrentIndex(grid->model()->index(0, 0));
                    EXPECT_FALSE(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable);
                }
                // Down follows the typing so that an edit which did begin would be carried off its
                // row, where it could be stored, and not just sit in the cell editor. The later
                // rounds repeat this after Space and after Insert.
                keys->Type("Q");
                keys->Key(Qt::Key_Down);
                keys->Key(Qt::Key_Up);
                keys->Key(Qt::Key_Space);
                keys->Type("Q");
                keys->Key(Qt::Key_Down);
                keys->Key(Qt::Key_Insert);
                keys->Type("Q");
                keys->Key(Qt::Key_Down);
                keys->Key(Qt::Key_Insert, Qt::ControlModifier);
                keys->Key(Qt::Key_N, Qt::ControlModifier);
                keys->Key(Qt::Key_F2, Qt::ShiftModifier);
                keys->Type("Q");
                // Pasting needs text on the clipboard; with nothing there, Ctrl+V would change
                // nothing even in a writable grid and the check would prove nothing.
                QGuiApplication::clipboard()->setText("Q");
                keys->Key(Qt::Key_V, Qt::ControlModifier);
                keys->Key(Qt::Key_Return);
                keys->Key(Qt::Key_Delete);
                keys->Key(Qt::Key_Delete, Qt::ControlModifier);
                keys->Key(Qt::Key_Y, Qt::ControlModifier);
                keys->Key(Qt::Key_Down);
                // The state and the append mode reveal a record begun but not stored, the
                // comparison of rows one that was stored. Neither would reveal both.
                EXPECT_EQ(table->State(), db::TDataSetState::dsBrowse);
                EXPECT_FALSE(table->AppendMode());
                EXPECT_EQ(Rows(*table), before);
            }
        }
        // If the conditions above skipped all the grids, the loop would pass without having tested
        // anything.
        EXPECT_GT(grids, 0);
        w->Free();
        TKeyDriver::Settle();
        EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    }
    // What of the page could still change something: editable data controls
    // and grids, and enabled buttons other than those opening a list's window.
    static QStringList Editable(QWidget& page)
    {
        // Names are collected instead of a yes or no, so that a failed comparison with the empty
        // list says which control is still open. Hidden controls count as well, because visibility
        // is not asked.
        QStringList names;
        for (lib::TFDBEdit* e : page.findChildren<lib::TFDBEdit*>())
            if (!e->ReadOnly())
                names << e->objectName();
        for (lib::TFDBGrid* g : page.findChildren<lib::TFDBGrid*>())
            if (!g->ReadOnly)
                names << g->objectName();
        // A data check box is judged by its ReadOnly, so it may stay enabled without being listed.
        // A button sitting directly in a grid is skipped, as the grid has been judged above.
        for (QAbstractButton* b : page.findChildren<QAbstractButton*>()) {
            if (auto* check = dynamic_cast<lib::TFDBCheckBox*>(b)) {
                if (!check->ReadOnly())
                    names << check->objectName();
            } else if (b->isEnabled() && !b->objectName().startsWith("btOtevritSeznam")
                       && !dynamic_cast<lib::TFDBGrid*>(b->parentWidget())) {
                names << b->objectName();
            }
        }
        return names;
    }
};

TEST_F(AdminRights, WithoutTheRightToEditTheFirmsParametersEveryPageOnlyShowsAndNothingPosts)
{
    Firm("J");
    // The stored value is kept for comparison after the attempt to type a new date.
    const QString od = StoredFirma("ZpracovavaneObdobiOd");
    AllRightsBut(14);
    TfmFirmaNastaveni* w = OpenSettings();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->laJenCteni->isVisibleTo(w));
    EXPECT_TRUE(w->laJenCteni->text().startsWith(kNoParameters));
    for (QTreeWidgetItem* item : w->Items()) {
        SCOPED_TRACE(item->text(0).toStdString());
        w->twObsah->setCurrentItem(item);
        TKeyDriver::Settle();
        ASSERT_TRUE(w->Page());
        EXPECT_TRUE(w->Page()->ReadOnlyPage());
        EXPECT_EQ(Editable(*w->Page()), QStringList());
    }

    // The periods by keys: nothing goes into the record, and leaving the page saves nothing.
    Select(*w, "Zpracovávané období");
    // The edit is found by the field it is bound to, so the test does not depend on the control's
    // name.
    lib::TFDBEdit* od_ = nullptr;
    for (lib::TFDBEdit* e : w->Page()->findChildren<lib::TFDBEdit*>())
        if (e->DataField() == QLatin1String("ZpracovavaneObdobiOd"))
            od_ = e;
    ASSERT_TRUE(od_);
    od_->setFocus(Qt::TabFocusReason);
    TKeyDriver::Settle();
    keys->Type("1.1.2026");
    // Still browsing means that the typing did not even open the record for editing. Moving to
    // another page then gives the page its chance to save, and the stored date must be the old
    // one.
    EXPECT_EQ(Firma().State(), db::TDataSetState::dsBrowse);
    Select(*w, "Poznámka");
    EXPECT_EQ(StoredFirma("ZpracovavaneObdobiOd"), od);

    // The record itself refuses, whoever asks: the rules, another window.
    for (lib::TFTable* t : {&Firma(), &dmL->taFirmaUct()}) {
        // The box is announced first because it appears inside RunGuarded, which turns the
        // exception from Edit into a message. Two tables are tried, so two boxes are due.
        boxes.Expect(ui::IDOK, kNoParameters);
        lib::RunGuarded([t] { t->Edit(); });
        EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
    }

    // A user who may logs on: the pages are editable again at once.
    AllRightsBut(-1);
    // The rights alone do not reach the open window; this hook does. The same window w is checked
    // further on, without being opened again.
    shell::WindowHooks().AfterCreateAll();
    TKeyDriver::Settle();
    EXPECT_FALSE(w->laJenCteni->isVisibleTo(w));
    ASSERT_TRUE(w->Page());
    EXPECT_FALSE(w->Page()->ReadOnlyPage());
    Select(*w, "Zpracovávané období");
    // The counterpart of the refused typing: there is no Post here, so the new date reaches the
    // file by leaving the page, the same step that stored nothing before.
    Firma().Edit();
    Firma().FieldByName("ZpracovavaneObdobiOd").SetValue(QDate(2026, 1, 1));
    Select(*w, "Poznámka");
    EXPECT_EQ(StoredFirma("ZpracovavaneObdobiOd"), "2026-01-01");
}

TEST_F(AdminRights, WithoutTheRightToEditTheFirmsParametersNoGridOfADoubleEntryFirmsPagesStoresAnything)
{
    Firm("J");
    AllRightsBut(14);
    NoGridOfAnyPageStores();
}

TEST_F(AdminRights, WithoutTheRightToEditTheFirmsParametersNoGridOfASingleEntryFirmsPagesStoresAnything)
{
    // The other kind of firm gets its own run, and the helper demands at least one tested grid for
    // it too.
    Firm("P");
    AllRightsBut(14);
    NoGridOfAnyPageStores();
}

TEST_F(AdminRights, AReadOnlyPageDropsAnEditTypedOnItInsteadOfPostingItLater)
{
    Firm("J");
    AllRightsBut(14);
    TfmFirmaNastaveni* w = OpenSettings();
    ASSERT_TRUE(w);
    Select(*w, "DPH");
    ASSERT_TRUE(w->Page()->ReadOnlyPage());
    // An edit left pending on the page by any road (here the program-wide VAT
    // rates of its grid, which this user may change elsewhere) is cancelled
    // when the page is left, not kept for a later post.
    lib::TFTable& dph = dmG->Table("taDph");
    const QStringList before = Rows(dph);
    // Append is called on the table itself, past the read-only grid, and succeeds although right
    // 14 is missing, so the page really has a pending record to deal with.
    dph.Append();
    dph.FieldByName("DatumDPH").SetValue(QDate(2031, 1, 1));
    dph.FieldByName("SazbaDPHz").SetAsFloat(23);
    Select(*w, "Poznámka");
    // Browsing alone would not tell a cancelled record from a posted one, since both end in this
    // state; the unchanged rows show that it was cancelled.
    EXPECT_EQ(dph.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(Rows(dph), before);
}

TEST_F(AdminRights, TheFirmsListsRefuseEveryChangeWithoutTheirRightsWhicheverWindowAsks)
{
    Firm("J");
    // Each list with a row to edit and delete.
    for (lib::TFTable* t : FirmLists()) {
        // Edit and Delete need an open table, and some of the lists may be open already.
        if (!t->Active())
            t->Open();
    }
    // A change needs right 14 and also the right for its kind: 3 to insert, 4 to edit, 5 to
    // delete. The cases with an empty refusal show that the kinds are separate: without 3 an edit
    // still passes, and lacking 7, the right to read, does not block it either.
    struct TCase {
        int missing;
        db::TDataChange change;
        const char* refusal; // "" allowed
    } cases[] = {
        {14, db::TDataChange::Insert, kNoParameters},
        {14, db::TDataChange::Edit, kNoParameters},
        {14, db::TDataChange::Delete, kNoParameters},
        {3, db::TDataChange::Insert, "Nemáte oprávnění „Pořizovat společné číselníky“."},
        {4, db::TDataChange::Edit, "Nemáte oprávnění „Editovat společné číselníky“."},
        {5, db::TDataChange::Delete, "Nemáte oprávnění „Mazat společné číselníky“."},
        {3, db::TDataChange::Edit, ""},
        {7, db::TDataChange::Edit, ""},
        {-1, db::TDataChange::Insert, ""},
    };
    for (const TCase& c : cases) {
        AllRightsBut(c.missing);
        for (lib::TFTable* t : FirmLists()) {
            SCOPED_TRACE(t->TableName().toStdString() + " without " + std::to_string(c.missing));
            // Right 14 is expected in all the cases, because it belongs to the table and does not
            // depend on what the current user holds.
            EXPECT_EQ(shell::RightToChange(*t), 14);
            EXPECT_EQ(shell::ChangeRefusal(*t, c.change), QString::fromUtf8(c.refusal));
        }
    }
    // The tables raise it themselves: the data layer refuses, no window needed.
    const auto refusal = [](const std::function<void()>& change) {
        // A change that passes gives an empty string, which then differs from the expected text.
        // An exception of another type is not caught here and fails the test.
        try {
            change();
        } catch (const db::EDatabaseError& e) {
            return e.Message();
        }
        return QString();
    };
    AllRightsBut(14);
    for (lib::TFTable* t : FirmLists()) {
        SCOPED_TRACE(t->TableName().toStdString());
        const QStringList before = Rows(*t);
        EXPECT_EQ(refusal([t] { t->Insert(); }), kNoParameters);
        // Without a record there is nothing to edit or delete, so an empty list is tried with
        // Insert alone.
        if (!t->IsEmpty()) {
            EXPECT_EQ(refusal([t] { t->Edit(); }), kNoParameters);
            EXPECT_EQ(refusal([t] { t->Delete(); }), kNoParameters);
        }
        EXPECT_EQ(t->State(), db::TDataSetState::dsBrowse);
        EXPECT_EQ(Rows(*t), before);
    }
}

TEST_F(AdminRights, WithoutTheRightToReadTheBooksThePagesShowNoneOfTheFirmsLists)
{
    Firm("J");
    for (const bool reads : {false, true}) {
        // The first pass lacks right 7, the second has all the rights. The window is freed at the
        // end of a pass, so the next one opens under its own rights.
        AllRightsBut(reads ? -1 : 7);
        TfmFirmaNastaveni* w = OpenSettings();
        ASSERT_TRUE(w);
        QStringList shown;
        for (QTreeWidgetItem* item : w->Items()) {
            w->twObsah->setCurrentItem(item);
            TKeyDriver::Settle();
            for (lib::TFDBGrid* grid : w->Page()->findChildren<lib::TFDBGrid*>()) {
                auto* table = grid->DataSource() ? dynamic_cast<lib::TFTable*>(grid->DataSource()->DataSet()) : nullptr;
                // Tables for which RightToShow gives a negative number are not counted, so a grid
                // of such a table may stay visible in both passes.
                if (table && shell::RightToShow(*table) >= 0 && grid->isVisibleTo(w))
                    shown << table->TableName();
            }
        }
        w->Free();
        TKeyDriver::Settle();
        // At least five lists must appear for a user who may read them; otherwise the empty result
        // of the other pass could merely mean that the search finds no grids.
        if (reads)
            EXPECT_GE(shown.size(), 5) << shown.join(',').toStdString();
        else
            EXPECT_EQ(shown, QStringList());
    }
    // A page open when the user changes (a logon, nobody after a delete)
    // follows the new user's rights at once.
    AllRightsBut(14);
    TfmFirmaNastaveni* w = OpenSettings();
    ASSERT_TRUE(w);
    Select(*w, "Dokladové řady");
    // The page and its grid are looked up anew at each call, as the page may have been replaced
    // when the user changed.
    auto series = [&] {
        lib::TFDBGrid* g = w->Page() ? w->Page()->findChild<lib::TFDBGrid*>("FDBGrid1") : nullptr;
        return g && g->isVisibleTo(w);
    };
    // Lacking right 14 stops changes but not reading, so the list is visible at first and the
    // later change to a missing 7 has something to hide.
    EXPECT_TRUE(series());
    AllRightsBut(7);
    shell::WindowHooks().AfterCreateAll();
    TKeyDriver::Settle();
    EXPECT_FALSE(series());
    w->Free();
    TKeyDriver::Settle();
}

TEST_F(AdminRights, TheCommandsThatOverwriteAFirmNeedTheRightToManageFirms)
{
    Firm("J");
    CloseWindows();
    // Several commands are listed by more than one road (direct call, menu, program map), so that
    // a road going round the check would be noticed.
    struct Command {
        const char* what;
        std::function<void()> run;
    } commands[] = {
        {"restore", [] { admin::ShowZalObnovaModal(); }},
        {"maintenance", [] { admin::ShowUdrzba(); }},
        {"import", [] { admin::ShowImportPruv(admin::kImportRofa); }},
        {"restore from the menu", [] { shell::fmMain->ShowRestore(); }},
        {"maintenance from the menu", [] { shell::fmMain->ShowMaintenance(); }},
        {"backup", [] { admin::ShowZalArchivace(); }},
        {"backup from the menu and the toolbar", [] { shell::fmMain->ShowBackup(); }},
        {"backup from the program map", [] { shell::MapCommands().Get("IdSprava", "ZalohovaniDat")(); }},
        {"new firm", [] { admin::ShowFirmaPruvA(); }},
        {"new firm from the program map",
         [] { shell::MapCommands().Get("IdSprava", "ZavedeniNoveDomacnosti")(); }},
    };
    for (const bool may : {false, true}) {
        AllRightsBut(may ? -1 : 0);
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(c.what) + (may ? " with the right" : " without it"));
            // A modal window holds up run() until it closes, so its handler must be in place
            // beforehand; rejecting the dialog lets the loop go on without starting the command's
            // work.
            if (may)
                modal.Expect([](QDialog& dialog) { dialog.reject(); }); // its window opens
            else
                boxes.Expect(ui::IDOK, "Nemáte oprávnění „Správa firem“.");
            c.run();
            // Both services are checked after each command, so a missing window or box is reported
            // under the command that caused it.
            EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
            EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
        }
        // The menus and the toolbar grey what the user may not run, and the
        // firm manager's new-firm button with them.
        shell::fmMain->UpdateMenus();
        for (const char* name : {"miUdrzba", "miObnova", "miZalohovani", "tbbZalohovaniDat"}) {
            SCOPED_TRACE(name);
            QAction* action = shell::fmMain->Menus()->Action(QLatin1String(name));
            ASSERT_TRUE(action);
            EXPECT_EQ(action->isEnabled(), may);
        }
        // The firm manager itself opens with or without the right; its button alone differs. It is
        // opened after the rights are set and freed before the next pass.
        admin::TfmFirmy* firmy = admin::ShowFirmy();
        ASSERT_TRUE(firmy);
        EXPECT_EQ(firmy->btNovy->isEnabled(), may);
        firmy->Free();
        TKeyDriver::Settle();
    }
    // Every command's right comes from the one table.
    for (const shell::TCommand c : {shell::TCommand::NewFirm, shell::TCommand::Backup, shell::TCommand::Restore,
                                    shell::TCommand::Import, shell::TCommand::Maintenance})
        EXPECT_EQ(shell::RightOfCommand(c), shell::rights::SpravaFirem);
}

} // namespace
} // namespace orbela::test
