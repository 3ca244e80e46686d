// The delivered definitions of the document, journal, receivables and office
// reports: one in the group of its window for every report type, one default
// per group, and one of each kind run to pages against its golden dump.

#include "reports/routines/RoutinesFixture.h"

#include "platform/ini/IniFile.h"
#include "reports/defs/DefinitionFile.h"
#include "reports/defs/ReportRec.h"
#include "reports/prepare/ReportTables.h"
#include "reports/prepare/ReportPrepare.h"

#include <QDirIterator>
#include <QLocale>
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

// The total rows of the summary from top to bottom: the texts of a row side by
// side, "=" between them (the record count left out).
QStringList SummaryRows(report::TRpPreparedReport& prepared)
{
    std::map<report::TRpLength, QStringList> rows;
    for (int p = 0; p < prepared.PageCount(); ++p)
        for (const report::TRpItem& i : prepared.Page(p)->Items)
            if (i.Kind == report::TRpItemKind::Text && i.Band == report::TRpBandKind::Summary
                && !i.Text.startsWith(QStringLiteral("Záznamů")))
                rows[i.Y] << i.Text;
    QStringList out;
    for (const auto& [y, texts] : rows)
        out << texts.join('=');
    return out;
}

QString Amount(double v)
{
    return QLocale(QLocale::Czech).toString(v, 'f', 2);   // thousands apart by a no-break space
}

class DeliveredTotals : public RoutinesFixture {};

// Every total line of the delivered journal, cash and receivables lists adds
// only amounts of one direction (and one currency): each equals the sum of the
// listed rows of its direction and currency, and the balance their difference.
TEST_F(DeliveredTotals, EveryTotalLineSumsOneDirectionAndCurrency)
{
    struct Case {
        const char* group;
        const char* file;
        const char* dataset;
        const char* amounts;   // the summed fields, ";" between
        bool byCurrency;
        const char* income;    // the captions of the directions
        const char* expense;
        const char* balance;   // "" none
    };
    const Case cases[] = {
        {"Ucetnictvi/PenezniDenik", "01SS@#@Peněžní deník podle data.txt", "Denik", "Celkem", false, "Příjmy",
         "Výdaje", "Rozdíl"},
        {"Ucetnictvi/PenezniDenik", "02SS@Peněžní deník podle sloupců.txt", "Denik", "Celkem", false, "Příjmy",
         "Výdaje", "Rozdíl"},
        {"DomaciUcetnictvi/PenezniDenik", "01SS@#@Peněžní deník podle data.txt", "Denik", "Celkem", false, "Příjmy",
         "Výdaje", "Rozdíl"},
        {"Ucetnictvi/Pokladna", "02SS@Souhrn podle řad.txt", "Pokladna", "CastkaVlastni", false, "Příjmy", "Výdaje",
         "Zůstatek"},
        {"Ucetnictvi/PohledavkyZavazky", "01SS@#@Podle data.txt", "PZ", "Celkem;Uhrazeno", true, "Pohledávky",
         "Závazky", ""},
        {"Ucetnictvi/PohledavkyZavazky", "02SS@Nezaplacene.txt", "PZ", "Celkem;Uhrazeno", true, "Pohledávky",
         "Závazky", ""},
        {"Ucetnictvi/PohledavkyZavazky", "05SS@Podle firem.txt", "PZ", "Celkem;Uhrazeno", true, "Pohledávky",
         "Závazky", ""},
        {"DomaciUcetnictvi/PlanovanePrijmyVydaje", "07SS@Podle splatnosti.txt", "PZ", "Celkem;Uhrazeno", true,
         "Příjmy", "Výdaje", ""},
    };
    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "/" + c.file);
        auto& rec = Delivered(c.group, QString::fromUtf8(c.file));
        ASSERT_TRUE(rec.Prepare(0, 0, "", "", 1, kMargins));
        // The sums by direction and currency of the rows the report lists.
        db::TDataSet* ds = reports::FindWorkDataset(c.dataset);
        ASSERT_TRUE(ds);
        const QStringList amounts = QString(c.amounts).split(';');
        std::map<std::pair<QString, QString>, std::vector<double>> sums;   // (direction, currency) -> sums
        for (const char* smer : {"P", "V"})
            if (!c.byCurrency)
                sums[{smer, ""}] = std::vector<double>(amounts.size());
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString smer = ds->FieldByName("SmerPlatby").AsString();
            const QString mena = c.byCurrency ? ds->FieldByName("Mena").AsString() : QString();
            auto& s = sums[{smer, mena}];
            s.resize(amounts.size());
            for (qsizetype k = 0; k < amounts.size(); ++k)
                s[size_t(k)] += ds->FieldByName(amounts[k]).AsFloat();
        }
        QStringList expected;
        for (const auto& [key, s] : sums) {
            QStringList line{(key.first == "P" ? c.income : c.expense) + (key.second.isEmpty() ? "" : " " + key.second)};
            for (double v : s)
                line << Amount(v);
            expected << line.join('=');
        }
        if (*c.balance)
            expected << QString(c.balance) + "=" + Amount(sums[{"P", ""}][0] - sums[{"V", ""}][0]);
        const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
        ASSERT_TRUE(prepared);
        EXPECT_EQ(SummaryRows(*prepared).join(" | ").toStdString(), expected.join(" | ").toStdString());
        rec.Release();
    }
}

// The cash book ends with its income, its expense and their balance, carried
// over amounts included.
TEST_F(DeliveredTotals, TheCashBookEndsWithItsBalance)
{
    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    auto& rec = Delivered("Ucetnictvi/Pokladna", "01SS@#@Pokladní kniha.txt");
    ASSERT_TRUE(rec.Prepare(0, 0, "1.4.2026", "30.6.2026", 1, kMargins));
    db::TDataSet* ds = reports::FindWorkDataset("Pokladna");
    ASSERT_TRUE(ds);
    double in = 0, out = 0;
    for (ds->First(); !ds->Eof(); ds->Next())
        (ds->FieldByName("SmerPlatby").AsString() == "P" ? in : out) += ds->FieldByName("CastkaVlastni").AsFloat();
    const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(SummaryRows(*prepared).join(" | ").toStdString(),
              (Amount(in) + "=" + Amount(out) + " | Zůstatek=" + Amount(in - out)).toStdString());
    rec.Release();
}

} // namespace
} // namespace orbela::test
