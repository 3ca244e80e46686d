// The delivered definitions of the document, journal, receivables and office
// reports: one in the group of its window for every report type, one default
// per group, and one of each kind run to pages against its golden dump.

#include "reports/routines/RoutinesFixture.h"

#include "platform/ini/IniFile.h"
#include "reports/defs/DefinitionFile.h"
#include "reports/defs/ReportRec.h"

#include <QDirIterator>
#include <map>
#include <set>

namespace orbela::test {
namespace {

const QString kDelivered = QStringLiteral(ORBELA_SOURCE_DIR "/reports/delivered/Sestavy/");

// The group folders of the windows whose routines are rows of the table, by
// the window each row reads its selection from (the overviews: the kinds and
// columns windows of households).
TEST(DeliveredRoutineReports, EveryTypeHasADefinitionInTheGroupsOfItsWindowAndEachGroupOneDefault)
{
    std::map<QString, std::set<int>> types;   // group folder -> report types
    std::map<QString, QStringList> defaults;
    QDirIterator it(kDelivered, {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString group = QFileInfo(path).absolutePath().mid(kDelivered.size());
        reports::TDefinitionFile def(path);
        types[group].insert(def.ReadInteger("Nastaveni", "Typ", -1));
        if (reports::ParseReportFileName(QFileInfo(path).fileName()).Flags.contains('#'))
            defaults[group] << QFileInfo(path).fileName();
        const QString templ = def.ReadString("Nastaveni", "Predloha");
        if (!templ.isEmpty())
            EXPECT_TRUE(QFile::exists(QFileInfo(path).absolutePath() + "/Predlohy/" + templ)) << path.toStdString();
    }
    const std::map<int, QStringList> groupsOf = {
        {2000, {"Ucetnictvi/Pokladna", "DomaciUcetnictvi/Hotovost"}},
        {2100, {"Ucetnictvi/Banka", "DomaciUcetnictvi/Banka"}},
        {2200, {"Ucetnictvi/InterniDoklady"}},
        {2300, {"Ucetnictvi/PrevodniPrikazy", "DomaciUcetnictvi/PrikazyKUhrade"}},
        {2400, {"Ucetnictvi/PenezniDenik", "DomaciUcetnictvi/PenezniDenik"}},
        {2700, {"Ucetnictvi/PohledavkyZavazky", "DomaciUcetnictvi/PlanovanePrijmyVydaje"}},
        {6000, {"Kancelar/Spotreby"}},
        {6100, {"Kancelar/KnihaJizd"}},
        {10000, {"DomaciUcetnictvi/Druhy"}},
        {10010, {"DomaciUcetnictvi/Skupiny"}},
    };
    // A row's groups are those of the first type of its window's range above.
    const auto groups = [&](int number) {
        auto g = groupsOf.upper_bound(number);
        --g;
        if (number >= 5000 && number < 6000)
            g = groupsOf.find(2400);
        return g->second;
    };
    for (const reports::TRoutineRow& row : reports::RoutineRows())
        for (const QString& group : groups(row.Number))
            EXPECT_TRUE(types[group].count(row.Number)) << row.Number << " in " << group.toStdString();
    for (const auto& [first, groupsOfWindow] : groupsOf)
        for (const QString& group : groupsOfWindow)
            EXPECT_EQ(defaults[group].size(), 1) << group.toStdString() << ": " << defaults[group].join(", ").toStdString();
}

} // namespace
} // namespace orbela::test
