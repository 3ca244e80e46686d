// What a user's rights guard in the windows of the firm's books: without
// "Číst data účetnictví" no window of the books opens, whether asked by its
// opener, its menu item, its toolbar button or its key, and one open when
// such a user logs on closes; the document rights refuse their commands with
// the name of the missing right, by the keys and by the table itself; the
// commands that write past the window's own insert, edit and delete (the text
// import, a template, the bank statement import, the calendar's new year, a
// batch move into the table) meet the same guard of the table.

#include "AgendaWindowFixture.h"

#include "agendas/ui/TfmGKalendar.h"
#include "agendas/ui/TfmLBanka.h"
#include "agendas/ui/TfmLPokladna.h"
#include "lib/tables/TableUtils.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/forms/Openers.h"
#include "shell/ui/MainMenuBar.h"
#include "shell/user/UserRights.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <functional>

namespace orbela::test {
namespace {

using db::TDataSetState;

const char* const kNoReading = "Nemáte oprávnění „Číst data účetnictví“.";

class UserRights : public AgendaWindowFixture {
protected:
    // Every right but the one (none with -1); the menus follow, as after a logon.
    void AllRightsBut(int missing)
    {
        for (int i = 0; i < shell::TUser::kRightCount; ++i)
            shell::CurrentUser.SetRight(i, i != missing);
        if (shell::fmMain)
            shell::fmMain->UpdateMenus();
    }
    // Only the rights given.
    void OnlyRights(const std::vector<int>& given)
    {
        for (int i = 0; i < shell::TUser::kRightCount; ++i)
            shell::CurrentUser.SetRight(i, std::find(given.begin(), given.end(), i) != given.end());
        if (shell::fmMain)
            shell::fmMain->UpdateMenus();
    }
    static QAction* Action(const char* name) { return shell::fmMain->Menus()->Action(QLatin1String(name)); }
    // Every row of every table in every database file the session has open.
    QString Files()
    {
        QStringList schemas;
        for (db::TStmt list(*session, QStringLiteral("PRAGMA database_list")); list.Step();)
            if (list.Column(1).toString() != QLatin1String("temp"))
                schemas << list.Column(1).toString();
        QStringList out;
        for (const QString& schema : schemas) {
            QStringList tables;
            for (db::TStmt st(*session, QStringLiteral("SELECT name FROM \"%1\".sqlite_master WHERE type = 'table'"
                                                      " AND name NOT LIKE 'sqlite%' ORDER BY name")
                                            .arg(schema));
                 st.Step();)
                tables << st.Column(0).toString();
            for (const QString& t : tables)
                out << schema + QLatin1Char('.') + t
                           << Query(QStringLiteral("SELECT * FROM \"%1\".\"%2\" ORDER BY rowid").arg(schema, t));
        }
        return out.join(QLatin1Char('\n'));
    }
    static bool IsOpen(const char* className)
    {
        TKeyDriver::Settle();
        return shell::FormRegistry().Instance(QLatin1String(className)) != nullptr;
    }
};

TEST_F(UserRights, TheBooksWindowsOpenOnlyForAUserWhoMayReadThem)
{
    OpenFirm("J");
    struct Window {
        const char* item;
        bool (*opener)();
        const char* className;
        bool books;
    } windows[] = {
        {"miLPokladna", shell::OpenLPokladna, "TfmLPokladna", true},
        {"miLBanka", shell::OpenLBanka, "TfmLBanka", true},
        {"miLIntDokl", shell::OpenLIntDokl, "TfmLIntDokl", true},
        {"miLPZ", shell::OpenLPZ, "TfmLPZ", true},
        {"miLPrevPrik", shell::OpenLPrevPrik, "TfmLPrevPrik", true},
        {"miLVydaneDokl", shell::OpenLVydaneDokl, "TfmLVydaneDokl", true},
        {"miLPrijateDokl", shell::OpenLPrijateDokl, "TfmLPrijateDokl", true},
        {"miCDenik", shell::OpenCDenik, "TfmCDenik", true},
        {"miCUzavOp", shell::OpenCUzavOp, "TfmCUzavOp", true},
        {"miLDoklRady", shell::OpenLDoklRady, "TfmLDoklRady", true},
        {"miLMeny", shell::OpenLMeny, "TfmLMeny", true},
        {"miLDruhy", shell::OpenLDruhy, "TfmLDruhy", true},
        {"miLCenik", shell::OpenLCenik, "TfmLCenik", true},
        // The office is not the books.
        {"miLAdresy", shell::OpenLAdresy, "TfmLAdresy", false},
    };
    for (const int missing : {-1, 7}) {
        AllRightsBut(missing);
        for (const Window& w : windows) {
            SCOPED_TRACE(std::string(w.className) + " without right " + std::to_string(missing));
            const bool may = missing < 0 || !w.books;
            EXPECT_TRUE(Action(w.item)->isVisible());
            EXPECT_EQ(Action(w.item)->isEnabled(), may);
            if (!may)
                boxes.Expect(ui::IDOK, kNoReading);
            w.opener();
            EXPECT_EQ(IsOpen(w.className), may);
            CloseWindows();
        }
        // The toolbar's buttons stay in their place, disabled.
        for (const char* button : {"tbbLPokladna", "tbbLBankaVypisy", "tbbLPZ", "tbbUCDenik", "tbbSVystaveneFaktury"}) {
            SCOPED_TRACE(button);
            EXPECT_TRUE(Action(button)->isVisible());
            EXPECT_EQ(Action(button)->isEnabled(), missing < 0);
        }
        // The menu key opens nothing: its item is disabled.
        keys->Key(Qt::Key_H, Qt::ControlModifier);
        EXPECT_EQ(IsOpen("TfmLPokladna"), missing < 0);
        CloseWindows();
    }
}

TEST_F(UserRights, ABooksWindowOpenWhenAUserWhoMayNotReadThemLogsOnCloses)
{
    OpenFirm("J");
    AllRightsBut(-1);
    shell::OpenLPokladna();
    shell::OpenLAdresy();
    ASSERT_TRUE(IsOpen("TfmLPokladna"));
    AllRightsBut(7);
    shell::WindowHooks().AfterCreateAll(); // what a logon does
    EXPECT_FALSE(IsOpen("TfmLPokladna"));
    EXPECT_TRUE(IsOpen("TfmLAdresy"));
    // And one made past its opener closes as well.
    shell::FormRegistry().Create(QStringLiteral("TfmLBanka"));
    EXPECT_FALSE(IsOpen("TfmLBanka"));
}

TEST_F(UserRights, TheDocumentRightsRefuseTheirCommandsNamingTheMissingRight)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    OpenFirm("J");
    Add("p0001", "TR", 10);
    const char* const noInsert = "Nemáte oprávnění „Pořizovat data účetnictví“.";
    const char* const noEdit = "Nemáte oprávnění „Editovat data účetnictví“.";
    const char* const noDelete = "Nemáte oprávnění „Mazat data účetnictví“.";
    struct Case {
        std::vector<int> missing;
        const char* command;
        const char* refusal; // nullptr: the command runs
    } cases[] = {
        {{}, "Ctrl+N", nullptr},
        {{8}, "Ctrl+N", noInsert},
        {{9}, "Ctrl+N", noEdit}, // a read-only table takes no new record
        {{8, 9, 10}, "Ctrl+N", noInsert},
        {{10}, "Ctrl+Del", noDelete},
        {{10}, "Ctrl+Y", noDelete},
        {{9}, "Ctrl+Del", noEdit},
        {{8, 9, 10}, "Ctrl+Del", noDelete},
        {{9}, "Edit", noEdit},
        {{8}, "Edit", nullptr},
        {{}, "Ctrl+Del", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " without " + ::testing::PrintToString(c.missing));
        AllRightsBut(-1);
        for (int r : c.missing)
            shell::CurrentUser.SetRight(r, false);
        if (!Go("p0001"))
            Add("p0001", "TR", 10);
        shell::OpenLPokladna();
        auto* w = dynamic_cast<agendas::TfmLPokladna*>(keys->WaitActive("TfmLPokladna"));
        ASSERT_TRUE(w);
        ASSERT_TRUE(Tree(w).SelectRoot());
        ASSERT_TRUE(Go("p0001"));
        keys->Focus("FDBGrid1");
        const QString command = QLatin1String(c.command);
        if (c.refusal && command != "Edit")
            boxes.Expect(ui::IDOK, c.refusal); // the key's refusal is shown
        if (command == "Edit") {
            // The table refuses by itself, with the same words.
            try {
                Pokl().Edit();
                EXPECT_FALSE(c.refusal);
            } catch (const db::EDatabaseError& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.refusal ? c.refusal : ""));
            }
        } else if (command == "Ctrl+N") {
            keys->Key(Qt::Key_N, Qt::ControlModifier);
        } else {
            keys->Key(command == "Ctrl+Y" ? Qt::Key_Y : Qt::Key_Delete, Qt::ControlModifier);
        }
        TKeyDriver::Settle();
        const bool isInsert = command == "Ctrl+N";
        const bool isEdit = command == "Edit";
        const TDataSetState expected = c.refusal ? TDataSetState::dsBrowse
                                       : isInsert ? TDataSetState::dsInsert
                                       : isEdit   ? TDataSetState::dsEdit
                                                  : TDataSetState::dsBrowse;
        EXPECT_EQ(Pokl().State(), expected);
        if (!isInsert && !isEdit) {
            EXPECT_EQ(Num("SELECT COUNT(*) FROM %1.LPokl WHERE Doklad = 'p0001'"), c.refusal ? 1 : 0);
        }
        if (Pokl().State() != TDataSetState::dsBrowse)
            Pokl().Cancel();
        CloseWindows();
    }
}

TEST_F(UserRights, EveryCommandThatWritesPastTheWindowsOwnKeysMeetsTheTablesRight)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    OpenFirm("J");
    Add("p0001", "TR", 10);
    // The text of the road: the cash book exported, its one row made
    // into a new document.
    const QString folder = QDir(dataRoot).filePath(QStringLiteral("vymena"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("LPokl.TXT"));
    lib::ExportTableToText(Pokl(), file, true);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        ASSERT_TRUE(text.contains("0001"));
        text.replace("0001", "0002");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // A template of the cash document, saved while every right is there.
    const QString vzor = QStringLiteral("Vzor pokladny");
    {
        shell::OpenLPokladna();
        auto* w = dynamic_cast<agendas::TfmLPokladna*>(keys->WaitActive("TfmLPokladna"));
        ASSERT_TRUE(w);
        ASSERT_TRUE(Tree(w).SelectRoot());
        ASSERT_TRUE(Go("p0001"));
        w->SaveTemplate(vzor, w->GetRecordText());
        CloseWindows();
    }

    const QString noInsert = QStringLiteral("Nemáte oprávnění „Pořizovat data účetnictví“.");
    const QString noEdit = QStringLiteral("Nemáte oprávnění „Editovat data účetnictví“.");
    const QString noDelete = QStringLiteral("Nemáte oprávnění „Mazat data účetnictví“.");
    const QString noCodeInsert = QStringLiteral("Nemáte oprávnění „Pořizovat společné číselníky“.");
    const std::vector<int> reader{7}; // "Číst data účetnictví" only
    auto everyBut = [](std::initializer_list<int> missing) {
        std::vector<int> given;
        for (int i = 0; i < shell::TUser::kRightCount; ++i)
            if (std::find(missing.begin(), missing.end(), i) == missing.end())
                given.push_back(i);
        return given;
    };
    // A command that the table refuses by itself (no window's box) raises its
    // refusal (Raised); the cases of a window's command expect the box.
    QString raised;
    struct Case {
        const char* command;
        const char* window;
        std::vector<int> rights;
        QString refusal;
        bool box; // the window's command tells it in a box, else the table raises it
        std::function<void(shell::TfmAbsDb&)> run;
    } cases[] = {
        {"Import z textu", "TfmLPokladna", reader, noInsert, true,
         [&](shell::TfmAbsDb& w) { Trigger(w, "miImportText"); }},
        {"Import z textu", "TfmLPokladna", everyBut({8}), noInsert, true,
         [&](shell::TfmAbsDb& w) { Trigger(w, "miImportText"); }},
        {"Import z textu", "TfmLPokladna", everyBut({9}), noEdit, true, // a read-only table
         [&](shell::TfmAbsDb& w) { Trigger(w, "miImportText"); }},
        {"vzor", "TfmLPokladna", everyBut({8}), noInsert, true,
         [&](shell::TfmAbsDb& w) { Trigger(w, "miVzor1"); }},
        {"Import výpisu", "TfmLBanka", reader, noInsert, true, [&](shell::TfmAbsDb& w) { Trigger(w, "miImport"); }},
        {"Nový rok", "TfmGKalendar", reader, noCodeInsert, true,
         [&](shell::TfmAbsDb& w) { Trigger(w, "miNovyRok"); }},
        {"ImportTableFromText", "TfmLPokladna", reader, noInsert, false,
         [&](shell::TfmAbsDb&) { raised = Raised([&] { lib::ImportTableFromText(Pokl(), file); }); }},
        {"BatchMoveTable", "TfmLPokladna", everyBut({10}), noDelete, false, [&](shell::TfmAbsDb&) {
             raised = Raised([&] { lib::BatchMoveTable(&Banka(), Pokl(), 0, {}, lib::TBatchMode::batCopy); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " in " + c.window + " with " + ::testing::PrintToString(c.rights));
        OnlyRights(c.rights);
        shell::FormRegistry().Create(QLatin1String(c.window));
        auto* w = dynamic_cast<shell::TfmAbsDb*>(keys->WaitActive(c.window));
        ASSERT_TRUE(w);
        const QString before = Files();
        raised.clear();
        if (c.box)
            boxes.Expect(ui::IDOK, c.refusal); // and no file is asked for
        c.run(*w);
        TKeyDriver::Settle();
        EXPECT_EQ(boxes.Pending(), 0u);
        EXPECT_TRUE(boxes.Failures().isEmpty()) << boxes.Report().toStdString();
        EXPECT_TRUE(dialogs.Failures().isEmpty()) << dialogs.Failures().join('\n').toStdString();
        if (!c.box) {
            EXPECT_EQ(raised, c.refusal);
        }
        EXPECT_EQ(Files(), before);
        CloseWindows();
    }

    // The administrator's road: the import appends the row as it stands.
    OnlyRights(everyBut({}));
    shell::OpenLPokladna();
    auto* w = dynamic_cast<agendas::TfmLPokladna*>(keys->WaitActive("TfmLPokladna"));
    ASSERT_TRUE(w);
    dialogs.Expect(file);
    Trigger(*w, "miImportText");
    TKeyDriver::Settle();
    EXPECT_EQ(Num("SELECT COUNT(*) FROM %1.LPokl"), 2);
    EXPECT_EQ(Num("SELECT COUNT(*) FROM %1.LPokl WHERE Doklad = 'p0002'"), 1);
}

} // namespace
} // namespace orbela::test
