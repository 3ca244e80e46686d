// The program-wide code lists: their grids' columns and the grid alone at a
// first opening; the stations' log changed by the administrator alone,
// whatever rights another user has and whichever road asks, and placed in the
// lower right corner of the main window's area.

#include "CodeListFixture.h"

#include "ledger/rules/ReadBeside.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/table/FTable.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/tables/TableUtils.h"
#include "platform/db/Field.h"
#include "shell/ui/AgendaBases.h"
#include "shell/user/UserRights.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>
#include <functional>

namespace orbela::test {
namespace {

class ProgramLists : public CodeListFixture {};

TEST_F(ProgramLists, EachShowsItsColumnsInTheGridAlone)
{
    OpenCodeLists("J");
    struct Case {
        const char* cls;
        QStringList columns;
    };
    const Case cases[] = {
        {"TfmGTexty", {"Text"}},
        {"TfmGObce", {"PSC", "Obec", "UTO", "Okres", "HlavniPosta"}},
        {"TfmGBanky", {"Kod", "Zkratka", "Nazev"}},
        {"TfmGPravFrm", {"PravniForma", "Nazev"}},
        {"TfmGFinUrad", {"CisloFU", "Nazev", "Ulice", "PSC", "Misto", "Telefon", "Fax", "Matrika"}},
        {"TfmGLogStanice", {"SID", "CaUserFull", "CasPrihlaseni", "CasOdhlaseni", "CaPrihlasena", "CaCompUser"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        shell::TfmAbsDb* w = OpenWindow(c.cls);
        ASSERT_TRUE(w);
        QStringList shown;
        for (int i = 0; i < w->FDBGrid1->ColumnCount(); ++i)
            shown << w->FDBGrid1->ColumnField(i)->FieldName();
        EXPECT_EQ(shown, c.columns);
        EXPECT_TRUE(w->FDBGrid1->isVisible());
        EXPECT_FALSE(w->paTop->isVisible());
        w->Free();
        TKeyDriver::Settle();
    }
}

// The main post office of a municipality is a yes or a no: a check box in
// the detail, never a text typed and stored as a no.
TEST_F(ProgramLists, TheMunicipalitysMainPostOfficeIsACheckBox)
{
    OpenCodeLists("J");
    shell::TfmAbsDb* w = OpenWindow("TfmGObce");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->findChild<lib::TFDBCheckBox*>("chbHlavniPosta"));
    EXPECT_FALSE(w->findChild<lib::TFDBEdit*>("fedHlavniPosta"));
    EXPECT_TRUE(w->findChild<lib::TFDBEdit*>("fedObec"));
    w->Free();
    TKeyDriver::Settle();
}

TEST_F(ProgramLists, TheStationsAreReadOnlyUnlessTheAdministratorAndSitInTheLowerRightCorner)
{
    OpenCodeLists("J");
    // No code-list rights at all: they do not apply to the stations.
    for (int right : {shell::kCodeListRights.Insert, shell::kCodeListRights.Edit, shell::kCodeListRights.Delete})
        shell::CurrentUser.SetRight(right, false);
    const QString name = shell::CurrentUser.UserName();
    for (bool spravce : {false, true}) {
        SCOPED_TRACE(spravce ? "Správce" : "another user");
        shell::CurrentUser.SetUserName(spravce ? shell::SpravceName() : QStringLiteral("Jana"));
        shell::TfmAbsDb* w = OpenWindow("TfmGLogStanice");
        ASSERT_TRUE(w);
        lib::TFTable& log = dmG->Table("taLogStanice");
        EXPECT_EQ(w->FDBGrid1->ReadOnly, !spravce);
        EXPECT_FALSE(w->FDBGrid1->Options() & lib::dgEditing);
        EXPECT_FALSE(log.ReadOnly());
        EXPECT_EQ(log.ExMode, 0u);
        const QRect place = w->FormGeometry();
        const QSize area = w->PlacingSize();
        EXPECT_EQ(place.left(), area.width() - place.width() - 4);
        EXPECT_EQ(place.top(), area.height() - place.height() - 4);
        w->Free();
        TKeyDriver::Settle();
    }
    shell::CurrentUser.SetUserName(name);
}

// The station log is the program's record of the logons: the table itself
// refuses every change of a user who is not the administrator, whatever
// rights the user has and whichever road asks (the keys of the window, the
// text import, the table's own insert, delete and post), with one box; the
// administrator changes it on the same roads.
TEST_F(ProgramLists, TheStationLogChangesForTheAdministratorAloneOnEveryRoad)
{
    // The program's logon installs the gate of the tables' rights.
    shell::InstallTableRightsGate();
    struct TGateBack {
        ~TGateBack() { lib::TableRightsGate() = nullptr; }
    } gateBack;
    OpenCodeLists("J");
    lib::TFTable& log = dmG->Table("taLogStanice");
    const QString stored = ledger::StoredTableName(log);
    session->ExecSQL("DELETE FROM " + stored);
    session->ExecSQL("INSERT INTO " + stored + "(SID, UID, CasPrihlaseni, SysUserName, SysComputerName) VALUES"
                     " ('01', '00', '2026-12-01 08:00:00.000', 'novak', 'POCITAC-A'),"
                     " ('02', 'JN', '2026-12-02 09:00:00.000', 'jana', 'POCITAC-B')");
    log.Refresh();
    // "SID|UID|CasPrihlaseni" per row, by station.
    const auto rows = [&] {
        QStringList out;
        for (db::TStmt st(*session, "SELECT SID || '|' || UID || '|' || CasPrihlaseni FROM " + stored + " ORDER BY SID");
             st.Step();)
            out << st.Column(0).toString();
        return out.join(' ').toStdString();
    };
    // An export of the log with its rows made into forged logons at other
    // stations.
    const QString file = QDir(dataRoot).filePath("GLogSt.TXT");
    lib::ExportTableToText(log, file, true);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        ASSERT_TRUE(text.contains("\"01\"") && text.contains("\"02\""));
        text.replace("\"01\"", "\"07\"").replace("\"02\"", "\"08\"");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    const std::string before = rows();
    ASSERT_EQ(before, "01|00|2026-12-01 08:00:00.000 02|JN|2026-12-02 09:00:00.000");

    const QString refusal = QStringLiteral("Tuto tabulku může měnit pouze systémový uživatel Správce.");
    const QString name = shell::CurrentUser.UserName();
    const QString rightsText = shell::CurrentUser.RightsText();
    struct Road {
        const char* what;
        bool box; // the window tells the refusal in its box, else the table raises it
        std::function<void(shell::TfmAbsDb&)> run;
        std::function<QString()> direct;
    };
    const Road roads[] = {
        {"Ctrl+N", true, [&](shell::TfmAbsDb&) { keys->Key(Qt::Key_N, Qt::ControlModifier); }, {}},
        {"Ctrl+Y", true, [&](shell::TfmAbsDb&) { keys->Key(Qt::Key_Y, Qt::ControlModifier); }, {}},
        {"Ctrl+Y of the marked rows", true,
         [&](shell::TfmAbsDb&) {
             log.MarkedRows().SetCurrentMarked(true);
             keys->Key(Qt::Key_Y, Qt::ControlModifier);
         },
         {}},
        {"Import z textu", true, [&](shell::TfmAbsDb& w) { Trigger(w, "miImportText"); }, {}},
        {"the table's insert", false, {}, [&] { return Raised([&] { log.Append(); }); }},
        {"the table's delete", false, {}, [&] { return Raised([&] { log.Delete(); }); }},
        {"the import of the text", false, {}, [&] { return Raised([&] { lib::ImportTableFromText(log, file); }); }},
    };
    // A reader of the books, and a user with every right who is not the administrator.
    for (const QString& rights : {QString(39, '0').replace(7, 1, '1'), QString(39, '1')}) {
        shell::CurrentUser.SetUserName(QStringLiteral("Jana"));
        shell::CurrentUser.SetRightsText(rights);
        shell::TfmAbsDb* w = OpenWindow("TfmGLogStanice");
        ASSERT_TRUE(w);
        for (const Road& road : roads) {
            SCOPED_TRACE(road.what + (" with rights " + rights).toStdString());
            ASSERT_TRUE(log.Locate("SID", "02"));
            keys->Focus("FDBGrid1");
            if (road.box) {
                boxes.Expect(ui::IDOK, refusal); // and nothing else: no question, no file asked for
                road.run(*w);
                TKeyDriver::Settle();
            } else {
                EXPECT_EQ(road.direct(), refusal);
            }
            EXPECT_EQ(boxes.Pending(), 0u);
            EXPECT_TRUE(boxes.Failures().isEmpty()) << boxes.Report().toStdString();
            EXPECT_EQ(log.State(), db::TDataSetState::dsBrowse);
            EXPECT_EQ(rows(), before);
            log.MarkedRows().UnmarkAll();
        }
        w->Free();
        TKeyDriver::Settle();
    }

    // The administrator: a new row typed and saved, a row deleted, the text imported.
    shell::CurrentUser.SetUserName(shell::SpravceName());
    shell::CurrentUser.SetRightsText(rightsText);
    shell::TfmAbsDb* w = OpenWindow("TfmGLogStanice");
    ASSERT_TRUE(w);
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    TKeyDriver::Settle();
    ASSERT_EQ(log.State(), db::TDataSetState::dsInsert);
    log.FieldByName("SID").SetAsString("05");
    log.FieldByName("UID").SetAsString("00");
    log.FieldByName("CasPrihlaseni").SetValue(QDateTime(QDate(2026, 12, 3), QTime(10, 0)));
    boxes.Expect(ui::IDYES, "Uložit záznam?");
    keys->Key(Qt::Key_F9);
    TKeyDriver::Settle();
    EXPECT_EQ(log.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(rows(), before + " 05|00|2026-12-03 10:00:00.000");
    ASSERT_TRUE(log.Locate("SID", "05"));
    keys->Focus("FDBGrid1");
    boxes.Expect(ui::IDYES, "Smazat záznam?");
    keys->Key(Qt::Key_Y, Qt::ControlModifier);
    TKeyDriver::Settle();
    EXPECT_EQ(rows(), before);
    dialogs.Expect(file);
    Trigger(*w, "miImportText");
    TKeyDriver::Settle();
    EXPECT_EQ(rows(), before + " 07|00|2026-12-01 08:00:00.000 08|JN|2026-12-02 09:00:00.000");
    w->Free();
    TKeyDriver::Settle();
    shell::CurrentUser.SetUserName(name);
}

// The legal forms' list shows each name whole in its column, the longest
// the name field holds too.
TEST_F(ProgramLists, TheLegalFormsListShowsEveryNameWhole)
{
    OpenCodeLists("J");
    lib::TFTable& table = dmG->Table("taPravFrm");
    session->ExecSQL("INSERT INTO " + ledger::StoredTableName(table)
                     + "(PravniForma, Nazev) VALUES ('101', 'Fyzická osoba podnikající dle živnost. zákona nezapsaná v OR'),"
                       " ('102', 'Fyzická osoba podnikající dle živnost. zákona zapsaná v OR'), ('112', 'Společnost s ručením omezeným')");
    table.Refresh();
    shell::TfmAbsDb* w = OpenWindow("TfmGPravFrm");
    ASSERT_TRUE(w);
    lib::TFDBGrid& grid = *w->FDBGrid1;
    int names = -1;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        if (grid.Columns()[size_t(i)].FieldName == QLatin1String("Nazev"))
            names = i;
    ASSERT_GE(names, 0);
    db::TDataSet& forms = grid.ColumnField(names)->DataSet();
    const QFontMetrics fm(grid.font());
    int widest = 0, rows = 0;
    for (forms.First(); !forms.Eof(); forms.Next(), ++rows)
        widest = std::max(widest, fm.horizontalAdvance(forms.FieldByName(QStringLiteral("Nazev")).AsString()));
    ASSERT_GE(rows, 3);
    EXPECT_GE(grid.horizontalHeader()->sectionSize(names), widest + 4);
}

} // namespace
} // namespace orbela::test
