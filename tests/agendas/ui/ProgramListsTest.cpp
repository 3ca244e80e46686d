// The program-wide code lists: their grids' columns and the grid alone at a
// first opening; the stations' log read-only unless the administrator works
// with it, whatever code-list rights the user has, and placed in the lower
// right corner of the main window's area.

#include "CodeListFixture.h"

#include "ledger/rules/ReadBeside.h"
#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/table/FTable.h"
#include "lib/table/ui/FDBGrid.h"
#include "platform/db/Field.h"
#include "shell/ui/AgendaBases.h"

#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>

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
