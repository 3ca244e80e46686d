// The tree of report groups: which groups and reports each organisation type
// (and no firm) sees, the group a report key finds, the default report of a
// group and its subgroups, and the default among two flagged reports.

#include "reports/groups/GroupsFixture.h"

namespace orbela::test {
namespace {

using reports::TFirmState;
using reports::TReportGroup;

// The tests look at the one tree that reports::ReportGroups() returns. Definitions are put on the
// disk first and BuildReportGroups() is called after that, since this call is what brings them
// into the tree. The firm is then either passed in as a TFirmState or opened with OpenFirm().
class ReportGroups : public GroupsFixture {
protected:
    // The shown groups of the top level and of the accounting branches, and
    // every shown report as "group path: title".
    static QString Shown(const TFirmState& firm)
    {
        QStringList out;
        // A std::function, because the walk calls itself for the subgroups and an auto lambda
        // could not capture its own name.
        const std::function<void(const TReportGroup&)> walk = [&](const TReportGroup& g) {
            // A hidden group ends the walk of its branch, so a shown report inside it is not
            // listed either. The root has no Parent and skips the test, otherwise its own reports
            // could be lost.
            if (g.Parent && !g.IsShown(firm))
                return;
            const QString path = g.GetPath();
            // Other deeper groups do not print themselves. "Adresar/Stitky" appears just through
            // its report, as "Adresar/Stitky: Stitky", which keeps the expected texts short.
            if (g.Parent && (g.Parent == &reports::ReportGroups() || path.startsWith("Ucetnictvi")
                             || path.startsWith("DomaciUcetnictvi")))
                out << "[" + path + "]";
            // A group's own reports come before its subgroups, and the expected texts depend on
            // this order. The root's path is empty and is written as "/".
            for (const auto& r : g.Reports)
                if (reports::IsReportShown(*r, firm))
                    out << (path.isEmpty() ? "/" : path) + ": " + r->Title;
            for (const auto& s : g.Groups)
                walk(*s);
        };
        walk(reports::ReportGroups());
        return out.join(" ");
    }
};

TEST_F(ReportGroups, EachOrganisationTypeSeesItsGroupsAndReports)
{
    // The part between the two "@" limits who sees a report: "G" shows it without a firm too, "JP"
    // to the types J and P, "#P" to P, with "#" being the default flag. Without that part any open
    // firm sees it, so "Koren" is missing just from the "no firm" row. "Stitky" has "G" but stays
    // hidden without a firm, because the group Adresar is.
    Write("01SS@G@Globalni.txt");
    Write("02SS@Koren.txt");
    Write("GSeznamy/01SS@G@Meny.txt");
    Write("GSeznamy/02SS@Banky.txt");
    Write("Ucetnictvi/Banka/01SS@JP@Vypisy JP.txt");
    Write("Ucetnictvi/Banka/02SS@#P@Jen P.txt");
    Write("Ucetnictvi/UcetniDenik/01SS@Denik.txt");
    Write("Ucetnictvi/PenezniDenik/01SS@Penezni.txt");
    Write("DomaciUcetnictvi/Banka/01SS@H@Vypisy H.txt");
    Write("Adresar/Stitky/01SS@G@Stitky.txt");
    reports::BuildReportGroups();

    // The end of the tree, the same for the three types. "Banky" has no "G", so the row without a
    // firm spells out its shorter list itself.
    const QString common = "[Kancelar] [Adresar] Adresar/Stitky: Stitky [GSeznamy] GSeznamy: Meny GSeznamy: Banky";
    // Seen by the types J and P. Without the right to read the books, Sklady alone is left of the
    // three.
    const QString trade = "[Nakup] [Prodej] [Sklady] ";
    const struct {
        const char* name;
        TFirmState firm;
        QString shown;
    } cases[] = {
        {"no firm", {false, ""}, "/: Globalni [GSeznamy] GSeznamy: Meny"},
        {"household", {true, "H"},
         "/: Globalni /: Koren [DomaciUcetnictvi] [DomaciUcetnictvi/Hotovost] [DomaciUcetnictvi/Banka] "
         "DomaciUcetnictvi/Banka: Vypisy H [DomaciUcetnictvi/PrikazyKUhrade] [DomaciUcetnictvi/PlanovanePrijmyVydaje] "
         "[DomaciUcetnictvi/PenezniDenik] [DomaciUcetnictvi/Druhy] [DomaciUcetnictvi/Skupiny] " + common},
        {"single-entry", {true, "J"},
         "/: Globalni /: Koren [Ucetnictvi] [Ucetnictvi/Pokladna] [Ucetnictvi/Banka] Ucetnictvi/Banka: Vypisy JP "
         "[Ucetnictvi/PrevodniPrikazy] [Ucetnictvi/InterniDoklady] [Ucetnictvi/PohledavkyZavazky] "
         "[Ucetnictvi/PenezniDenik] Ucetnictvi/PenezniDenik: Penezni [Ucetnictvi/Rozvaha] [Ucetnictvi/Vysledovka] " +
             trade + common},
        {"double-entry", {true, "P"},
         "/: Globalni /: Koren [Ucetnictvi] [Ucetnictvi/Pokladna] [Ucetnictvi/Banka] Ucetnictvi/Banka: Vypisy JP "
         "Ucetnictvi/Banka: Jen P [Ucetnictvi/PrevodniPrikazy] [Ucetnictvi/InterniDoklady] [Ucetnictvi/UcetniDenik] "
         "Ucetnictvi/UcetniDenik: Denik [Ucetnictvi/Rozvaha] [Ucetnictvi/Vysledovka] " + trade + common},
        // A user who may not read the books sees none of their reports.
        {"household without reading the books", {true, "H", false}, "/: Globalni /: Koren " + common},
        {"single-entry without reading the books", {true, "J", false}, "/: Globalni /: Koren [Sklady] " + common},
    };
    // The firm is passed to the walk as a value, so one built tree serves all the rows and no firm
    // has to be opened.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(c.firm).toStdString(), c.shown.toStdString());
    }
}

TEST_F(ReportGroups, AKeyFindsTheGroupOfTheOpenFirmsBranch)
{
    // No definition is written here: the groups come from the program's own structure and are
    // found without reports.
    reports::BuildReportGroups();
    const struct {
        const char* key;
        TFirmState firm;
        const char* path;   // "-": none
    } cases[] = {
        {"Banka", {true, "H"}, "DomaciUcetnictvi/Banka"},
        {"Banka", {true, "J"}, "Ucetnictvi/Banka"},
        {"Banka", {true, "P"}, "Ucetnictvi/Banka"},
        {"Banka", {false, ""}, "-"},
        {"PenezniDenik", {true, "J"}, "Ucetnictvi/PenezniDenik"},
        {"PenezniDenik", {true, "P"}, "-"},
        {"UcetniDenik", {true, "J"}, "-"},
        {"GSeznamy", {false, ""}, "GSeznamy"},
        {"Obalky", {true, "J"}, "Adresar/Obalky"},
        {"Cenik", {true, "J"}, "-"},
        {"Banka", {true, "J", false}, "-"},
        {"Obalky", {true, "J", false}, "Adresar/Obalky"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.firm.Type.toStdString());
        // The filter skips groups the firm does not see, and null is written as "-".
        // "PenezniDenik" gives "Ucetnictvi/PenezniDenik" for J but "-" for P, although the group
        // is in the tree in both cases.
        TReportGroup* g = reports::ReportGroups().FindGroup(c.key, &c.firm);
        EXPECT_EQ(g ? g->GetPath() : QString("-"), c.path);
    }
    // Without the firm's filter the first branch in the tree answers.
    EXPECT_EQ(reports::ReportGroups().FindGroup("Banka")->GetPath(), "DomaciUcetnictvi/Banka");
}

TEST_F(ReportGroups, TheEntryPointsFollowTheOpenFirmAndTheSubgroups)
{
    // Two defaults lie in a subgroup and in a branch for J, one in a group shown without a firm.
    // The definition in Hotovost has no "#".
    Write("Adresar/Obalky/01SS@#@Obalka DL.txt");
    Write("Ucetnictvi/Banka/01SS@#@Vypisy.txt");
    Write("DomaciUcetnictvi/Hotovost/01SS@Hotovost.txt");
    Write("GSeznamy/01SS@#G@Meny.txt");
    reports::BuildReportGroups();

    // No firm: only the groups shown without one.
    EXPECT_FALSE(reports::HasDefaultReport("Banka"));
    // The subgroup Obalky does hold a default, but Adresar is not shown until a firm is open.
    EXPECT_FALSE(reports::HasDefaultReport("Adresar"));
    EXPECT_TRUE(reports::HasDefaultReport("GSeznamy"));

    // The tree is not built again after this: HasDefaultReport() goes by the firm open at the
    // moment of the call.
    OpenFirm();   // the fixture's firm is single-entry
    EXPECT_TRUE(reports::HasDefaultReport("Banka"));
    // The address book's own folder has none; its subgroup's counts.
    EXPECT_TRUE(reports::HasDefaultReport("Adresar"));
    EXPECT_EQ(reports::ReportGroups().FindGroup("Adresar")->GetDefaultReport()->Title, "Obalka DL");
    EXPECT_FALSE(reports::HasDefaultReport("Hotovost"));
    // Pokladna is shown to this firm but has no definition, and "Cenik" names no group at all.
    EXPECT_FALSE(reports::HasDefaultReport("Pokladna"));
    EXPECT_FALSE(reports::HasDefaultReport("Cenik"));
}

TEST_F(ReportGroups, TheLaterNameOfTwoDefaultsWinsWhateverTheFolderLists)
{
    // Written in both orders: Czech order puts "Ch" after "H" and capitals after small letters.
    const QStringList names = {"01SS@#@Hotovost.txt", "01SS@#@Chyby.txt", "01SS@#@chyby.txt", "00SS@Prvni.txt"};
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "written last to first" : "written first to last");
        // The files of the first round have to go, or the second would find them already there and
        // prove nothing about the order of writing.
        QDir(data::ReportsDir() + "/Ucetnictvi/Banka").removeRecursively();
        QStringList order = names;
        if (reverse)
            std::reverse(order.begin(), order.end());
        for (const QString& n : order)
            Write("Ucetnictvi/Banka/" + n);
        reports::BuildReportGroups();
        // Found through the branch, since a search for "Banka" from the root answers with
        // DomaciUcetnictvi/Banka.
        const TReportGroup* banka = reports::ReportGroups().FindGroup("Ucetnictvi")->FindGroup("Banka");
        QStringList sorted;
        for (const auto& r : banka->Reports)
            sorted << r->GetFileName();
        // The prefix decides first, so "00SS" leads. The three flagged names then follow the Czech
        // order, and the last of them, "Chyby", becomes the default.
        EXPECT_EQ(sorted.join(" "), "00SS@Prvni.txt 01SS@#@Hotovost.txt 01SS@#@chyby.txt 01SS@#@Chyby.txt");
        ASSERT_NE(banka->DefaultReport, nullptr);
        EXPECT_EQ(banka->DefaultReport->GetFileName(), "01SS@#@Chyby.txt");
    }
}

TEST_F(ReportGroups, AMissingFolderIsAnEmptyGroup)
{
    // This takes away the root's folder with those of the groups, so the last check covers the
    // root as well.
    QDir(data::ReportsDir()).removeRecursively();
    reports::BuildReportGroups();
    const TReportGroup* g = reports::ReportGroups().FindGroup("Obalky");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Reports.empty());
    EXPECT_EQ(g->GetDefaultReport(), nullptr);
    EXPECT_TRUE(reports::ReportGroups().Reports.empty());
}

} // namespace
} // namespace orbela::test
