// The delivered definitions of the document, journal, receivables and office
// reports: one in the group of its window for every report type, one default
// per group, and one of each kind run to pages against its golden dump.

#include "reports/routines/RoutinesFixture.h"

#include "platform/ini/IniFile.h"
#include "platform/report/RpExport.h"
#include "reports/defs/DefinitionFile.h"
#include "reports/defs/ReportRec.h"
#include "reports/prepare/ReportTables.h"
#include "reports/prepare/ReportPrepare.h"
#include "shell/startup/ProgramData.h"
#include "support/XlsxReader.h"

#include <QDirIterator>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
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
        if (!templ.isEmpty()) {
            EXPECT_TRUE(QFile::exists(QFileInfo(path).absolutePath() + "/Predlohy/" + templ)) << path.toStdString();
        }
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

// A delivered template prints the name of the report that uses it, and a
// household's reports speak of its groups as its windows do, never of columns
// (in their headings, group captions and descriptions).
TEST(DeliveredRoutineReports, ATemplatePrintsItsReportsNameAndHouseholdReportsSayGroup)
{
    static const QRegularExpression title(QStringLiteral("<report [^>]*title=\"([^\"]*)\""));
    static const QRegularExpression heading(QStringLiteral("name=\"NazevSestavy\"[^>]*caption=\"([^\"]*)\""));
    QDirIterator it(kDelivered, {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    int templates = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.mid(kDelivered.size()).toStdString());
        reports::TDefinitionFile def(path);
        const QString name = reports::ParseReportFileName(QFileInfo(path).fileName()).Title;
        if (const QString templ = def.ReadString("Nastaveni", "Predloha"); !templ.isEmpty()) {
            QFile f(QFileInfo(path).absolutePath() + "/Predlohy/" + templ);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString xml = QString::fromUtf8(f.readAll());
            EXPECT_EQ(title.match(xml).captured(1).toStdString(), name.toStdString());
            if (const auto m = heading.match(xml); m.hasMatch()) {
                EXPECT_EQ(m.captured(1).toStdString(), name.toStdString());
            }
            ++templates;
        }
        if (!path.contains("/DomaciUcetnictvi/"))
            continue;
        QStringList words = def.ReadSectionValues("Nazev2Navesti");
        for (QString& w : words)
            w = w.section('=', 1);
        words << def.ReadSectionValues("Popis");
        for (const QString& w : words)
            EXPECT_FALSE(w.contains(QStringLiteral("sloup"), Qt::CaseInsensitive)) << w.toStdString();
    }
    EXPECT_GT(templates, 0);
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

// A sum over no rows prints as its column does ("0,00", not "0"): the
// amount's type is the field's, not that of a value the dataset lacks.
TEST_F(DeliveredTotals, ASumOverNoRowsPrintsInItsColumnsFormat)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Ucetnictvi/Pokladna", "02SS@Souhrn podle řad.txt"},
        {"Ucetnictvi/PohledavkyZavazky", "01SS@#@Podle data.txt"},
        {"DomaciUcetnictvi/PlanovanePrijmyVydaje", "07SS@Podle splatnosti.txt"},
        {"Ucetnictvi/InterniDoklady", "01SS@#@Interní doklady.txt"},
    };
    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    for (const auto& [group, file] : cases) {
        SCOPED_TRACE(std::string(group) + "/" + file);
        auto& rec = Delivered(group, QString::fromUtf8(file));
        ASSERT_TRUE(rec.Prepare(0, 0, "1.1.2000", "31.12.2000", 1, kMargins));
        const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
        ASSERT_TRUE(prepared);
        const QStringList rows = SummaryRows(*prepared);
        EXPECT_FALSE(rows.isEmpty());
        for (const QString& row : rows)
            for (const QString& text : row.split('='))
                if (!text.isEmpty() && (text[0].isDigit() || text[0] == '-')) {
                    EXPECT_EQ(text.toStdString(), "0,00") << row.toStdString();
                }
        rec.Release();
    }
}

// Every delivered definition of every kind of firm, run over a book of
// incomes and expenses (receivables and payables in two currencies): each line
// of each total band (the summary and every group footer) equals the sum of
// the rows it closes, taken by the direction and currency its caption names
// ("Příjmy", "Závazky EUR", "Rozdíl" for incomes less expenses); a line that
// names none ("Celkem", a bare sum) closes rows of one direction and one
// currency only, and every direction and currency among the rows has its line.
class EveryDeliveredTotal : public DeliveredTotals {
protected:
    void SetUp() override
    {
        DeliveredTotals::SetUp();
        // An income on the day of an expense (a day's sum is their difference),
        // an income of an expense kind and column (a group of a column type
        // holds both directions), and internal documents both ways.
        Journal("PD", "0008", "2024-03-15", "TR", "PR", "P", 60);
        Journal("PK", "0003", "2024-02-05", "NA", "CH", "P", 7.5);
        Exec("UPDATE :ORBELALS:LIntdokl SET Castka = 1200, SmerPlatby = 'P' WHERE DoklCislo = '0001'");
        Exec("UPDATE :ORBELALS:LIntdokl SET Castka = 300.5, SmerPlatby = 'V' WHERE DoklCislo = '0002'");
        Denik().Refresh();
    }

    struct TRow {
        QString Direction, Currency;
        QStringList Keys;              // the footers' group keys, outermost first
        std::vector<double> Amounts;   // by the case's summed fields
    };
    struct TField {
        QString Name;
        QString Direction;   // "P" or "V": the field's column sums rows of that direction only
        bool Signed = false; // incomes plus, expenses minus
    };
    // A band's line: what its caption names, and its sums left to right.
    struct TLine {
        QString Text;
        QString Direction;   // "P", "V", "B" (incomes less expenses), "" none named
        QString Currency;
        std::vector<double> Sums;
    };

    static std::vector<TLine> Lines(report::TRpPreparedReport& prepared, report::TRpBandKind band, int instance)
    {
        std::map<std::pair<int, report::TRpLength>, std::vector<const report::TRpItem*>> rows;
        for (int p = 0; p < prepared.PageCount(); ++p)
            for (const report::TRpItem& i : prepared.Page(p)->Items)
                if (i.Kind == report::TRpItemKind::Text && i.Band == band && i.Instance == instance)
                    rows[{p, i.Y}].push_back(&i);
        std::vector<TLine> out;
        for (auto& [at, items] : rows) {
            std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->X < b->X; });
            TLine line;
            QStringList caption;
            for (const report::TRpItem* i : items) {
                const QString t = i->Text.trimmed();
                if (t.startsWith(QStringLiteral("Záznamů")) || t.isEmpty() || t.count('*') == t.size())
                    continue;
                QString number = t;
                number.remove(' ').remove(QChar(0xA0)).replace(',', '.');
                bool ok = false;
                const double v = number.toDouble(&ok);
                if (ok)
                    line.Sums.push_back(v);
                else
                    caption << t;
            }
            line.Text = caption.join(' ');
            const QStringList words = line.Text.section(':', 0, 0).split(' ', Qt::SkipEmptyParts);
            const QString first = words.value(0);
            if (first == "Příjmy" || first == "Pohledávky")
                line.Direction = "P";
            else if (first == "Výdaje" || first == "Závazky")
                line.Direction = "V";
            else if (first == "Rozdíl" || first == "Zůstatek")
                line.Direction = "B";
            static const QRegularExpression code(QStringLiteral("^([A-Z]{3}|Kč)$"));
            if ((!line.Direction.isEmpty() || first == "Celkem") && code.match(words.value(1)).hasMatch())
                line.Currency = words[1];
            if (!line.Sums.empty() || !line.Text.isEmpty())
                out.push_back(line);
        }
        return out;
    }

    // Checks the lines of one band against the rows it closes.
    static void CheckBand(const std::vector<TLine>& lines, const std::vector<TRow>& rows,
                          const std::vector<TField>& fields, bool directed, const std::string& band)
    {
        SCOPED_TRACE(band);
        QStringList baseFields;   // a balance line sums each field once
        for (const TField& f : fields)
            if (!baseFields.contains(f.Name))
                baseFields << f.Name;
        std::set<std::pair<QString, QString>> covered;   // (direction, currency), "*" any
        for (const TLine& line : lines) {
            SCOPED_TRACE(line.Text.toStdString());
            const bool balance = line.Direction == "B";
            ASSERT_EQ(line.Sums.size(), balance ? size_t(baseFields.size()) : fields.size())
                << "a total line without its sums, or sums of columns that are not summed";
            for (size_t k = 0; k < line.Sums.size(); ++k) {
                const size_t at = balance ? size_t(std::find_if(fields.begin(), fields.end(),
                                                                [&](const TField& x) {
                                                                    return x.Name == baseFields[qsizetype(k)];
                                                                })
                                                   - fields.begin())
                                          : k;
                const TField& f = fields[at];
                const QString direction = balance ? QString() : !f.Direction.isEmpty() ? f.Direction : line.Direction;
                double expected = 0;
                std::set<QString> directions, currencies;
                for (const TRow& row : rows) {
                    if (!line.Currency.isEmpty() && row.Currency != line.Currency)
                        continue;
                    // A column of one direction: the rows of that direction, where rows have one.
                    if ((direction == "P" || direction == "V") && !row.Direction.isEmpty() && row.Direction != direction)
                        continue;
                    const double v = row.Amounts[at];
                    if (balance)
                        expected += row.Direction == "V" ? -v : row.Direction == "P" ? v : 0;
                    else if (f.Signed)
                        expected += row.Direction == "V" ? -v : v;
                    else
                        expected += v;
                    if (v != 0) {
                        directions.insert(row.Direction);
                        currencies.insert(row.Currency);
                    }
                }
                EXPECT_LE(currencies.size(), 1u) << "adds amounts of different currencies";
                if (directed && !balance && !f.Signed) {
                    EXPECT_LE(directions.size(), 1u) << "adds amounts of opposite direction";
                }
                EXPECT_NEAR(line.Sums[k], expected, 0.005) << f.Name.toStdString();
                if (!line.Sums.empty())
                    covered.insert({balance || direction.isEmpty() ? "*" : direction,
                                    line.Currency.isEmpty() ? "*" : line.Currency});
            }
        }
        // Every direction and currency of the rows has its line.
        for (const TRow& row : rows) {
            if (std::all_of(row.Amounts.begin(), row.Amounts.end(), [](double v) { return v == 0; }))
                continue;
            bool has = covered.count({"*", "*"}) || covered.count({row.Direction, "*"})
                       || covered.count({row.Direction, row.Currency}) || covered.count({"*", row.Currency});
            if (row.Direction.isEmpty())   // rows without a direction: columns of one direction count
                for (const auto& [d, cur] : covered)
                    has = has || cur == "*" || cur == row.Currency;
            EXPECT_TRUE(has) << "no total line of " << row.Direction.toStdString() << " "
                             << row.Currency.toStdString();
        }
    }

    struct Case {
        const char* file;       // under the delivered reports
        const char* rows;       // the work dataset listed, or the SQL of the stored rows; "" no totals
        const char* fields;     // the summed fields left to right, ";" between; "P:" or "V:" before a
                                // field: its column sums that direction; "±" before: signed
        const char* direction;  // the rows' direction: a field, "P" or "V" for all, "" none
        const char* currency;   // the rows' currency field, "" one currency
        const char* groups;     // the footers' group fields (";"), or the datasets each footer sums ("|")
    };

    // Runs one delivered definition and checks each line of its total bands
    // against the rows it closes.
    void CheckTotals(const Case& c)
    {
        const QString path = QString::fromUtf8(c.file);
        SCOPED_TRACE(path.toStdString());
        auto& rec = Delivered(QFileInfo(path).path(), QFileInfo(path).fileName());
        if (rec.GetType() == 10012)
            dialogs.ExpectList(ui::IDOK, 2);   // the column "VY - Výdaje"
        if (!rec.Prepare(0, 0, "1.1.2000", "31.12.2030", 1, kMargins) || rec.TemplatePath.isEmpty()) {
            EXPECT_FALSE(*c.rows) << "not run";
            rec.Release();
            return;
        }
        const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
        ASSERT_TRUE(prepared);

        std::vector<TField> fields;
        for (QString f : QString::fromUtf8(c.fields).split(';', Qt::SkipEmptyParts)) {
            TField field;
            if (f.startsWith("P:") || f.startsWith("V:")) {
                field.Direction = f.left(1);
                f = f.mid(2);
            } else if (f.startsWith(QStringLiteral("±"))) {
                field.Signed = true;
                f = f.mid(1);
            }
            field.Name = f;
            fields.push_back(field);
        }
        const QString groups = QString::fromUtf8(c.groups);
        const QStringList groupFields = groups.contains('|') ? QStringList() : groups.split(';', Qt::SkipEmptyParts);
        // The rows of a dataset with their directions, currencies and keys.
        const auto rowsOf = [&](db::TDataSet& ds, const QString& direction) {
            std::vector<TRow> rows;
            for (ds.First(); !ds.Eof(); ds.Next()) {
                TRow row;
                row.Direction = direction.size() == 1 ? direction
                                : direction.isEmpty() ? QString() : ds.FieldByName(direction).AsString();
                if (*c.currency)
                    row.Currency = ds.FieldByName(c.currency).AsString();
                for (const QString& g : groupFields)
                    row.Keys << ds.FieldByName(g).AsString();
                for (const TField& f : fields)
                    row.Amounts.push_back(std::round(ds.FieldByName(f.Name).AsFloat() * 100) / 100);
                rows.push_back(row);
            }
            return rows;
        };
        std::vector<TRow> rows;
        std::unique_ptr<db::TQuery> stored;
        if (QString(c.rows).startsWith("SELECT")) {
            stored = std::make_unique<db::TQuery>(*session);
            stored->SetSQL(c.rows);
            stored->Open();
            rows = rowsOf(*stored, c.direction);
        } else if (*c.rows) {
            db::TDataSet* ds = reports::FindWorkDataset(c.rows);
            ASSERT_TRUE(ds) << c.rows;
            rows = rowsOf(*ds, c.direction);
        }
        const bool directed = *c.direction != 0;
        std::vector<std::vector<TRow>> footers;
        if (groups.contains('|')) {
            // A footer for each list: the first incomes, the second expenses.
            const QStringList lists = groups.split('|');
            for (qsizetype k = 0; k < lists.size(); ++k) {
                db::TDataSet* ds = reports::FindWorkDataset(lists[k]);
                ASSERT_TRUE(ds) << lists[k].toStdString();
                footers.push_back(rowsOf(*ds, k == 0 ? "P" : "V"));
            }
            rows.clear();   // no summary
        } else {
            footers = FooterScopes(rows, int(groupFields.size()));
        }
        if (!*c.rows) {
            for (report::TRpBandKind band : {report::TRpBandKind::Summary, report::TRpBandKind::GroupFooter})
                for (int instance = 1; instance < 50; ++instance)
                    for (const TLine& line : Lines(*prepared, band, instance))
                        EXPECT_TRUE(line.Sums.empty()) << line.Text.toStdString();
            rec.Release();
            return;
        }
        if (!rows.empty())
            CheckBand(Lines(*prepared, report::TRpBandKind::Summary, 1), rows, fields, directed, "summary");
        for (size_t k = 0; k < footers.size(); ++k)
            CheckBand(Lines(*prepared, report::TRpBandKind::GroupFooter, int(k) + 1), footers[k], fields, directed,
                      "footer " + std::to_string(k + 1));
        EXPECT_TRUE(Lines(*prepared, report::TRpBandKind::GroupFooter, int(footers.size()) + 1).empty())
            << "more footers than groups";
        rec.Release();
    }

    // The rows a group footer closes, in the order the footers print:
    // a footer of a level ends where the key of that level or an outer one changes.
    static std::vector<std::vector<TRow>> FooterScopes(const std::vector<TRow>& rows, int levels)
    {
        std::vector<std::vector<TRow>> out;
        if (levels == 0 || rows.empty())
            return out;
        std::vector<size_t> start(size_t(levels), 0);
        const auto close = [&](int from, size_t end) {
            for (int l = levels; l >= from; --l) {
                out.emplace_back(rows.begin() + qsizetype(start[size_t(l - 1)]), rows.begin() + qsizetype(end));
                start[size_t(l - 1)] = end;
            }
        };
        for (size_t i = 1; i < rows.size(); ++i)
            for (int l = 1; l <= levels; ++l)
                if (rows[i].Keys[l - 1] != rows[i - 1].Keys[l - 1]) {
                    close(l, i);
                    break;
                }
        close(1, rows.size());
        return out;
    }
};

TEST_F(EveryDeliveredTotal, EqualsTheSumOfItsRowsByDirectionAndCurrency)
{
    const char* kJournal = "SELECT Datum, SmerPlatby, Celkem FROM :ORBELACS:Cdenik WHERE Datum IS NOT NULL";
    const Case cases[] = {
        {"Adresar/01SS@#@Seznam adres.txt", "", "", "", "", ""},
        {"Adresar/Obalky/01SS@#@Obálka DL.txt", "", "", "", "", ""},
        {"Adresar/Stitky/01SS@#@Adresní štítky 3 x 8.txt", "", "", "", "", ""},
        {"Adresar/Stitky/02SS@Tabulka štítků.txt", "", "", "", "", ""},
        {"DomaciUcetnictvi/Banka/01SS@#@Bankovní výpisy.txt", "", "", "", "", ""},
        {"DomaciUcetnictvi/Banka/02SS@Vývoj na účtu.txt", "BankaVyvojG", "P:SUM OF CelkemKredit;V:SUM OF CelkemDebet;±Zustatek", "", "", ""},
        {"DomaciUcetnictvi/Druhy/01SS@#@Přehled druhů podle typu skupiny.txt", "Druhy", "SUM OF Celkem", "SmerPlatby", "", "Typ"},
        {"DomaciUcetnictvi/Druhy/02SS@Příjmy a výdaje podle druhů.txt", "DruhyPrehlPVDPrijmy", "Celkem", "P", "", "DruhyPrehlPVDPrijmy|DruhyPrehlPVDVydaje"},
        {"DomaciUcetnictvi/Druhy/03SS@Denní přehled druhů.txt", "Druhy", "Celkem", "SmerPlatby", "", "Typ"},
        {"DomaciUcetnictvi/Druhy/04SS@Vývoj příjmů a výdajů podle druhů.txt", "DruhyVyvojPVDPrijmy", "Celkem", "P", "", "DruhyVyvojPVDPrijmy|DruhyVyvojPVDVydaje"},
        {"DomaciUcetnictvi/Druhy/05SS@Přehled druhů podle skupin.txt", "Druhy", "SUM OF Celkem", "SmerPlatby", "", "Sloupec"},
        {"DomaciUcetnictvi/Hotovost/01SS@#@Pokladní kniha.txt", "Pokladna", "P:CastkaVlastni;V:CastkaVlastni", "SmerPlatby", "", "DoklRada"},
        {"DomaciUcetnictvi/Hotovost/02SS@Souhrn podle řad.txt", "Pokladna", "CastkaVlastni", "SmerPlatby", "", "DoklRada;SmerPlatby"},
        {"DomaciUcetnictvi/Hotovost/03SS@Pokladní doklady.txt", "", "", "", "", ""},
        {"DomaciUcetnictvi/Hotovost/04SS@Vývoj příjmů a výdajů.txt", "PokladnaPrijmyVyvojPV", "SUM OF CastkaVlastni", "P", "", "PokladnaPrijmyVyvojPV|PokladnaVydajeVyvojPV"},
        {"DomaciUcetnictvi/PenezniDenik/01SS@#@Peněžní deník podle data.txt", "Denik", "Celkem", "SmerPlatby", "", ""},
        {"DomaciUcetnictvi/PenezniDenik/02SS@Peněžní deník podle skupin.txt", "Denik", "Celkem", "SmerPlatby", "", "Sloupec;Druh"},
        {"DomaciUcetnictvi/PenezniDenik/03SS@Měsíční příjmy a výdaje.txt", "Denik", "P:CelkemPrijem;V:CelkemVydej", "", "", ""},
        {"DomaciUcetnictvi/PenezniDenik/04SS@Vývoj po měsících.txt", "UcKnihaVyvojPrijmuAVydajuMesPrijmy", "P:CelkemPrijem;V:CelkemVydej", "", "", ""},
        {"DomaciUcetnictvi/PenezniDenik/05SS@Vývoj příjmů a výdajů po dnech.txt", "UcKnihaVyvojPrijmuAVydajuDnyPrijmy", "Celkem", "P", "", "UcKnihaVyvojPrijmuAVydajuDnyPrijmy|UcKnihaVyvojPrijmuAVydajuDnyVydaje"},
        {"DomaciUcetnictvi/PenezniDenik/06SS@Rozbor příjmů podle skupin a druhů.txt", "PenDenRozborPSD", "Celkem", "P", "", "Sloupec"},
        {"DomaciUcetnictvi/PenezniDenik/07SS@Rozbor příjmů podle skupin.txt", "PenDenRozborPS", "Celkem", "P", "", ""},
        {"DomaciUcetnictvi/PenezniDenik/08SS@Rozbor příjmů podle druhů.txt", "PenDenRozborPD", "Celkem", "P", "", ""},
        {"DomaciUcetnictvi/PenezniDenik/09SS@Rozbor výdajů podle skupin a druhů.txt", "PenDenRozborVSD", "Celkem", "V", "", "Sloupec"},
        {"DomaciUcetnictvi/PenezniDenik/10SS@Rozbor výdajů podle skupin.txt", "PenDenRozborVS", "Celkem", "V", "", ""},
        {"DomaciUcetnictvi/PenezniDenik/11SS@Rozbor výdajů podle druhů.txt", "PenDenRozborVD", "Celkem", "V", "", ""},
        {"DomaciUcetnictvi/PenezniDenik/12SS@Denní součty.txt", kJournal, "±Celkem", "SmerPlatby", "", ""},
        {"DomaciUcetnictvi/PenezniDenik/13SS@Denní příjmy.txt", "PenDenVyvojPrijmu", "Celkem", "P", "", ""},
        {"DomaciUcetnictvi/PenezniDenik/14SS@Denní výdaje.txt", "PenDenVyvojVydaju", "Celkem", "V", "", ""},
        {"DomaciUcetnictvi/PlanovanePrijmyVydaje/01SS@#@Podle data.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", ""},
        {"DomaciUcetnictvi/PlanovanePrijmyVydaje/02SS@Nezaplacene.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", "Mena"},
        {"DomaciUcetnictvi/PlanovanePrijmyVydaje/03SS@Po splatnosti.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", "Mena"},
        {"DomaciUcetnictvi/PlanovanePrijmyVydaje/04SS@Splatné brzy.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", "Mena"},
        {"DomaciUcetnictvi/PlanovanePrijmyVydaje/05SS@Podle firem.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", "Firma"},
        {"DomaciUcetnictvi/PlanovanePrijmyVydaje/06SS@Neuhrazené.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", ""},
        {"DomaciUcetnictvi/PlanovanePrijmyVydaje/07SS@Podle splatnosti.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", ""},
        {"DomaciUcetnictvi/PrikazyKUhrade/01SS@#@Příkazy k úhradě.txt", "", "", "", "", ""},
        {"DomaciUcetnictvi/Skupiny/01SS@#@Přehled skupin.txt", "Sloupce", "Celkem", "SmerPlatby", "", "Typ"},
        {"DomaciUcetnictvi/Skupiny/02SS@Příjmy a výdaje podle skupin.txt", "SloupcePrehlPVSPrijem", "SUM OF Celkem", "P", "", "SloupcePrehlPVSPrijem|SloupcePrehlPVSVydaje"},
        {"DomaciUcetnictvi/Skupiny/03SS@Druhy ve skupině.txt", "SloupcePrehlPVDruPrijem", "SUM OF Celkem", "SmerPlatby", "", ""},
        {"DomaciUcetnictvi/Skupiny/04SS@Denní přehled skupin.txt", "Sloupce", "Celkem", "SmerPlatby", "", "Typ"},
        {"DomaciUcetnictvi/Skupiny/05SS@Vývoj příjmů a výdajů po dnech.txt", "SloupceVyvojPVDenPrijmy", "Celkem", "P", "", "SloupceVyvojPVDenPrijmy|SloupceVyvojPVDenVydaje"},
        {"Kancelar/KSeznamy/01SU@Logo firmy.txt", "", "", "", "", ""},
        {"Kancelar/KnihaJizd/01SS@#@Kniha jízd.txt", "Jizdy", "Vzdalenost;PHM", "", "", "Vozidlo"},
        {"Kancelar/KnihaJizd/02SS@Služební jízdy.txt", "Jizdy", "Vzdalenost;PHM", "", "", "Vozidlo"},
        {"Kancelar/KnihaJizd/03SS@Soukromé jízdy.txt", "Jizdy", "Vzdalenost;PHM", "", "", "Vozidlo"},
        {"Kancelar/Spotreby/01SS@#@Spotřeby.txt", "Spotreby", "CelkovaCastka;Zaloha;Rozdil", "", "", "Spotreba"},
        {"Kancelar/Spotreby/02SS@Porovnání spotřeb.txt", "SpotrebyPorovnani", "CelkovaCastka", "", "", ""},
        {"Kancelar/Spotreby/03SS@Denní vývoj.txt", "SpotrebyDenniVyvoj", "CelkovaCastka;Zalohy", "", "", ""},
        {"Kancelar/Spotreby/04SS@Měsíční vývoj.txt", "SpotrebyMesicniVyvojG", "Celkem;Zalohy", "", "", ""},
        {"Prodej/VydaneFaktury/01SU@Počet faktur.txt", "FakturaHlavicky", "CelkemVlastni", "SmerPlatby", "", ""},
        {"Ucetnictvi/Banka/01SS@#@Bankovní výpisy.txt", "", "", "", "", ""},
        {"Ucetnictvi/Banka/02SS@Vývoj na účtu.txt", "BankaVyvojG", "P:SUM OF CelkemKredit;V:SUM OF CelkemDebet;±Zustatek", "", "", ""},
        {"Ucetnictvi/InterniDoklady/01SS@#@Interní doklady.txt", "IntDokl", "Castka", "SmerPlatby", "", "DoklRada"},
        {"Ucetnictvi/PenezniDenik/01SS@#@Peněžní deník podle data.txt", "Denik", "Celkem", "SmerPlatby", "", ""},
        {"Ucetnictvi/PenezniDenik/02SS@Peněžní deník podle sloupců.txt", "Denik", "Celkem", "SmerPlatby", "", "Sloupec;Druh"},
        {"Ucetnictvi/PenezniDenik/03SS@Měsíční příjmy a výdaje.txt", "Denik", "P:CelkemPrijem;V:CelkemVydej", "", "", ""},
        {"Ucetnictvi/PenezniDenik/04SS@Vývoj po měsících.txt", "UcKnihaVyvojPrijmuAVydajuMesPrijmy", "P:CelkemPrijem;V:CelkemVydej", "", "", ""},
        {"Ucetnictvi/PenezniDenik/05SS@Vývoj příjmů a výdajů po dnech.txt", "UcKnihaVyvojPrijmuAVydajuDnyPrijmy", "Celkem", "P", "", "UcKnihaVyvojPrijmuAVydajuDnyPrijmy|UcKnihaVyvojPrijmuAVydajuDnyVydaje"},
        {"Ucetnictvi/PenezniDenik/06SS@Rozbor příjmů podle sloupců a druhů.txt", "PenDenRozborPSD", "Celkem", "P", "", "Sloupec"},
        {"Ucetnictvi/PenezniDenik/07SS@Rozbor příjmů podle sloupců.txt", "PenDenRozborPS", "Celkem", "P", "", ""},
        {"Ucetnictvi/PenezniDenik/08SS@Rozbor příjmů podle druhů.txt", "PenDenRozborPD", "Celkem", "P", "", ""},
        {"Ucetnictvi/PenezniDenik/09SS@Rozbor výdajů podle sloupců a druhů.txt", "PenDenRozborVSD", "Celkem", "V", "", "Sloupec"},
        {"Ucetnictvi/PenezniDenik/10SS@Rozbor výdajů podle sloupců.txt", "PenDenRozborVS", "Celkem", "V", "", ""},
        {"Ucetnictvi/PenezniDenik/11SS@Rozbor výdajů podle druhů.txt", "PenDenRozborVD", "Celkem", "V", "", ""},
        {"Ucetnictvi/PenezniDenik/12SS@Denní součty.txt", kJournal, "±Celkem", "SmerPlatby", "", ""},
        {"Ucetnictvi/PenezniDenik/13SS@Denní příjmy.txt", "PenDenVyvojPrijmu", "Celkem", "P", "", ""},
        {"Ucetnictvi/PenezniDenik/14SS@Denní výdaje.txt", "PenDenVyvojVydaju", "Celkem", "V", "", ""},
        {"Ucetnictvi/PohledavkyZavazky/01SS@#@Podle data.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", ""},
        {"Ucetnictvi/PohledavkyZavazky/02SS@Nezaplacene.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", "Mena"},
        {"Ucetnictvi/PohledavkyZavazky/03SS@Po splatnosti.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", "Mena"},
        {"Ucetnictvi/PohledavkyZavazky/04SS@Splatné brzy.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", "Mena"},
        {"Ucetnictvi/PohledavkyZavazky/05SS@Podle firem.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", "Firma"},
        {"Ucetnictvi/PohledavkyZavazky/06SS@Neuhrazené.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", ""},
        {"Ucetnictvi/PohledavkyZavazky/07SS@Podle splatnosti.txt", "PZ", "Celkem;Uhrazeno", "SmerPlatby", "Mena", ""},
        {"Ucetnictvi/Pokladna/01SS@#@Pokladní kniha.txt", "Pokladna", "P:CastkaVlastni;V:CastkaVlastni", "SmerPlatby", "", "DoklRada"},
        {"Ucetnictvi/Pokladna/02SS@Souhrn podle řad.txt", "Pokladna", "CastkaVlastni", "SmerPlatby", "", "DoklRada;SmerPlatby"},
        {"Ucetnictvi/Pokladna/03SS@Pokladní doklady.txt", "", "", "", "", ""},
        {"Ucetnictvi/Pokladna/04SS@Vývoj příjmů a výdajů.txt", "PokladnaPrijmyVyvojPV", "SUM OF CastkaVlastni", "P", "", "PokladnaPrijmyVyvojPV|PokladnaVydajeVyvojPV"},
        {"Ucetnictvi/PrevodniPrikazy/01SS@#@Převodní příkazy.txt", "", "", "", "", ""},
    };
    // The table holds every delivered definition.
    QStringList delivered, listed;
    QDirIterator it(kDelivered, {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        delivered << it.next().mid(kDelivered.size());
    for (const Case& c : cases)
        listed << QString::fromUtf8(c.file);
    delivered.sort();
    listed.sort();
    EXPECT_EQ(listed.join('\n').toStdString(), delivered.join('\n').toStdString());

    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    for (const Case& c : cases)
        CheckTotals(c);
}

// A firm in crowns that keeps a cash series and a journal series in euros (it
// converts no foreign amounts, so their own-currency amounts stay in euros),
// with crowns and euros on the same days: every total of the cash book, the
// series summary, the journal lists, analyses, daily and monthly sums, the
// household overviews by kind and group, the trend lists of incomes and
// expenses and the account's trend (a bank series in euros beside B) adds one
// currency only, one line for each, right to the heller.
class TwoCurrencyTotals : public EveryDeliveredTotal {
protected:
    void SetUp() override
    {
        EveryDeliveredTotal::SetUp();
        Exec("DELETE FROM :ORBELALS:LFirma");
        Exec("INSERT INTO :ORBELALS:LFirma(Mena, PouzitCiziMeny) VALUES ('Kč', 0)");
        Exec("INSERT INTO :ORBELALS:Ldoklady(Rada, Nazev, Agenda) VALUES ('BE', 'Účet v eurech', 'B')");
        Exec("UPDATE :ORBELALS:Ldoklady SET Mena = 'EUR' WHERE Rada IN ('PE', 'PK', 'BE')");
        Exec("UPDATE :ORBELALS:Ldoklady SET Mena = 'Kč' WHERE Rada = 'P'");   // named or not, the firm's
        Cash("P", "0005", "2026-05-01", "V", 70.55);       // beside PE's 60 euros
        Journal("PD", "0009", "2024-02-05", "NA", "CH", "V", 12.34);   // beside PK's 25 and 7.50 euros
        // Beside B's 500 and -200 on 10.4. and -50 on 12.4.
        Exec("INSERT INTO :ORBELALS:LBanka(DoklRada, DoklCislo, Datum, ZaznamPS, CelkemKredit, CelkemDebet) VALUES"
             " ('BE', '0001', '1.4.2026', 1, 900, 0), ('BE', '0002', '10.4.2026', 0, 80, 0),"
             " ('BE', '0003', '12.4.2026', 0, 0, 15.25)");
        for (lib::TFTable* t : {&dmL->taPokladna(), &dmL->taBanka(), &Denik()})
            t->Refresh();
    }

    // The report's lines below its page header from top to bottom: the texts
    // of a line side by side, " " between them.
    static QString BodyLines(report::TRpPreparedReport& prepared)
    {
        std::map<std::pair<int, report::TRpLength>, std::vector<const report::TRpItem*>> rows;
        for (int p = 0; p < prepared.PageCount(); ++p)
            for (const report::TRpItem& i : prepared.Page(p)->Items)
                if (i.Kind == report::TRpItemKind::Text && i.Band != report::TRpBandKind::PageHeader
                    && i.Band != report::TRpBandKind::PageFooter && !i.Text.trimmed().isEmpty())
                    rows[{p, i.Y}].push_back(&i);
        QStringList out;
        for (auto& [at, items] : rows) {
            std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->X < b->X; });
            QStringList texts;
            for (const report::TRpItem* i : items)
                texts << i->Text.trimmed();
            out << texts.join(' ');
        }
        return out.join(" | ").replace(QChar(0xA0), ' ');
    }

    // A delivered report over a period, run to its pages: its lines.
    QString Run(const QString& path, const char* start, const char* end, bool csv = false)
    {
        auto& rec = Delivered(QFileInfo(path).path(), QFileInfo(path).fileName());
        if (!rec.Prepare(0, 0, start, end, 1, kMargins))
            return "not prepared";
        const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
        rec.Release();
        if (!prepared)
            return "not run";
        if (!csv)
            return BodyLines(*prepared);
        const QString file = tmp.file("lists.csv");
        report::RpExportCsv(*prepared, file);
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : "not exported";
    }

    // The trend and overview lists of incomes and expenses, and the account's
    // trend: each line in one currency, named beside it, each currency its total.
    struct TListCase {
        const char* file;
        const char* start;
        const char* end;
        const char* lines;
    };
    static const std::vector<TListCase>& ListCases()
    {
        // February 2024: PD 10 (1.2.) and 12.34 crowns, PK 25 euros expenses and PK 7.50 euros
        // income (5.2.), all of kind NA, all but the 10 crowns of group CH. May 2026: P 12.50
        // income and 70.55 expense crowns, PE 60 income euros. April 2026: B's 500 credit and 200
        // debit (10.4.) and 50 debit (12.4.) crowns, BE's 80 credit (10.4.) and 15.25 debit
        // (12.4.) euros; the opening balances left out.
        static const std::vector<TListCase> cases = {
            {"Ucetnictvi/Pokladna/04SS@Vývoj příjmů a výdajů.txt", "1.5.2026", "31.5.2026",
             "Příjmy | Datum Měna Částka | 1.5.2026 EUR 60,00 | 1.5.2026 Kč 12,50 | Celkem EUR 60,00 | Celkem Kč 12,50"
             " | Výdaje | Datum Měna Částka | 1.5.2026 Kč 70,55 | Celkem Kč 70,55"},
            {"DomaciUcetnictvi/Hotovost/04SS@Vývoj příjmů a výdajů.txt", "1.5.2026", "31.5.2026",
             "Příjmy | Datum Měna Částka | 1.5.2026 EUR 60,00 | 1.5.2026 Kč 12,50 | Celkem EUR 60,00 | Celkem Kč 12,50"
             " | Výdaje | Datum Měna Částka | 1.5.2026 Kč 70,55 | Celkem Kč 70,55"},
            {"Ucetnictvi/PenezniDenik/05SS@Vývoj příjmů a výdajů po dnech.txt", "1.2.2024", "29.2.2024",
             "Příjmy | Datum Měna Částka | 5.2.2024 EUR 7,50 | Celkem EUR 7,50 | Výdaje | Datum Měna Částka"
             " | 1.2.2024 Kč 10,00 | 5.2.2024 EUR 25,00 | 5.2.2024 Kč 12,34 | Celkem Kč 22,34 | Celkem EUR 25,00"},
            {"DomaciUcetnictvi/PenezniDenik/05SS@Vývoj příjmů a výdajů po dnech.txt", "1.2.2024", "29.2.2024",
             "Příjmy | Datum Měna Částka | 5.2.2024 EUR 7,50 | Celkem EUR 7,50 | Výdaje | Datum Měna Částka"
             " | 1.2.2024 Kč 10,00 | 5.2.2024 EUR 25,00 | 5.2.2024 Kč 12,34 | Celkem Kč 22,34 | Celkem EUR 25,00"},
            {"DomaciUcetnictvi/Druhy/02SS@Příjmy a výdaje podle druhů.txt", "1.2.2024", "29.2.2024",
             "Příjmy | Druh Název Měna Částka | NA Nákup EUR 7,50 | Celkem EUR 7,50 | Výdaje | Druh Název Měna Částka"
             " | NA Nákup EUR 25,00 | NA Nákup Kč 22,34 | Celkem EUR 25,00 | Celkem Kč 22,34"},
            {"DomaciUcetnictvi/Druhy/04SS@Vývoj příjmů a výdajů podle druhů.txt", "1.2.2024", "29.2.2024",
             "Příjmy | Datum Druh Název Měna Částka | 5.2.2024 NA Nákup EUR 7,50 | Celkem EUR 7,50 | Výdaje"
             " | Datum Druh Název Měna Částka | 1.2.2024 NA Nákup Kč 10,00 | 5.2.2024 NA Nákup EUR 25,00"
             " | 5.2.2024 NA Nákup Kč 12,34 | Celkem Kč 22,34 | Celkem EUR 25,00"},
            {"DomaciUcetnictvi/Skupiny/02SS@Příjmy a výdaje podle skupin.txt", "1.2.2024", "29.2.2024",
             "Příjmy | Skupina Název Měna Částka | CH Chalupa EUR 7,50 | Celkem EUR 7,50 | Výdaje"
             " | Skupina Název Měna Částka | Kč 10,00 | CH Chalupa EUR 25,00 | CH Chalupa Kč 12,34"
             " | Celkem Kč 22,34 | Celkem EUR 25,00"},
            {"DomaciUcetnictvi/Skupiny/05SS@Vývoj příjmů a výdajů po dnech.txt", "1.2.2024", "29.2.2024",
             "Příjmy | Datum Měna Částka | 5.2.2024 EUR 7,50 | Celkem EUR 7,50 | Výdaje | Datum Měna Částka"
             " | 1.2.2024 Kč 10,00 | 5.2.2024 EUR 25,00 | 5.2.2024 Kč 12,34 | Celkem Kč 22,34 | Celkem EUR 25,00"},
            {"Ucetnictvi/Banka/02SS@Vývoj na účtu.txt", "1.4.2026", "30.4.2026",
             "Datum Měna Kredit Debet Rozdíl | 10.4.2026 EUR 80,00 0,00 80,00 | 10.4.2026 Kč 500,00 200,00 300,00"
             " | 12.4.2026 EUR 0,00 15,25 -15,25 | 12.4.2026 Kč 0,00 50,00 -50,00 | Celkem EUR 80,00 15,25 64,75"
             " | Celkem Kč 500,00 250,00 250,00 | Záznamů: 4"},
            {"DomaciUcetnictvi/Banka/02SS@Vývoj na účtu.txt", "1.4.2026", "30.4.2026",
             "Datum Měna Kredit Debet Rozdíl | 10.4.2026 EUR 80,00 0,00 80,00 | 10.4.2026 Kč 500,00 200,00 300,00"
             " | 12.4.2026 EUR 0,00 15,25 -15,25 | 12.4.2026 Kč 0,00 50,00 -50,00 | Celkem EUR 80,00 15,25 64,75"
             " | Celkem Kč 500,00 250,00 250,00 | Záznamů: 4"},
        };
        return cases;
    }
};

TEST_F(TwoCurrencyTotals, EveryTotalAddsOneCurrency)
{
    const Case cases[] = {
        {"Ucetnictvi/Pokladna/01SS@#@Pokladní kniha.txt", "Pokladna", "P:CastkaVlastni;V:CastkaVlastni", "SmerPlatby", "Mena", "DoklRada"},
        {"Ucetnictvi/Pokladna/02SS@Souhrn podle řad.txt", "Pokladna", "CastkaVlastni", "SmerPlatby", "Mena", "DoklRada;SmerPlatby"},
        {"DomaciUcetnictvi/Hotovost/01SS@#@Pokladní kniha.txt", "Pokladna", "P:CastkaVlastni;V:CastkaVlastni", "SmerPlatby", "Mena", "DoklRada"},
        {"DomaciUcetnictvi/Hotovost/02SS@Souhrn podle řad.txt", "Pokladna", "CastkaVlastni", "SmerPlatby", "Mena", "DoklRada;SmerPlatby"},
        {"Ucetnictvi/PenezniDenik/01SS@#@Peněžní deník podle data.txt", "Denik", "Celkem", "SmerPlatby", "Mena", ""},
        {"Ucetnictvi/PenezniDenik/02SS@Peněžní deník podle sloupců.txt", "Denik", "Celkem", "SmerPlatby", "Mena", "Sloupec;Druh"},
        {"DomaciUcetnictvi/PenezniDenik/01SS@#@Peněžní deník podle data.txt", "Denik", "Celkem", "SmerPlatby", "Mena", ""},
        {"DomaciUcetnictvi/PenezniDenik/02SS@Peněžní deník podle skupin.txt", "Denik", "Celkem", "SmerPlatby", "Mena", "Sloupec;Druh"},
        {"Ucetnictvi/PenezniDenik/06SS@Rozbor příjmů podle sloupců a druhů.txt", "PenDenRozborPSD", "Celkem", "P", "Mena", "Sloupec"},
        {"Ucetnictvi/PenezniDenik/07SS@Rozbor příjmů podle sloupců.txt", "PenDenRozborPS", "Celkem", "P", "Mena", ""},
        {"Ucetnictvi/PenezniDenik/08SS@Rozbor příjmů podle druhů.txt", "PenDenRozborPD", "Celkem", "P", "Mena", ""},
        {"DomaciUcetnictvi/PenezniDenik/09SS@Rozbor výdajů podle skupin a druhů.txt", "PenDenRozborVSD", "Celkem", "V", "Mena", "Sloupec"},
        {"DomaciUcetnictvi/PenezniDenik/10SS@Rozbor výdajů podle skupin.txt", "PenDenRozborVS", "Celkem", "V", "Mena", ""},
        {"DomaciUcetnictvi/PenezniDenik/11SS@Rozbor výdajů podle druhů.txt", "PenDenRozborVD", "Celkem", "V", "Mena", ""},
        {"Ucetnictvi/PenezniDenik/12SS@Denní součty.txt", "PenDenVyvojPrijmuAVydaju", "CelkemSeZnamenkem", "", "Mena", ""},
        {"DomaciUcetnictvi/PenezniDenik/13SS@Denní příjmy.txt", "PenDenVyvojPrijmu", "Celkem", "P", "Mena", ""},
        {"DomaciUcetnictvi/PenezniDenik/14SS@Denní výdaje.txt", "PenDenVyvojVydaju", "Celkem", "V", "Mena", ""},
        {"Ucetnictvi/PenezniDenik/03SS@Měsíční příjmy a výdaje.txt", "Denik", "P:CelkemPrijem;V:CelkemVydej", "", "Mena", ""},
        {"DomaciUcetnictvi/PenezniDenik/04SS@Vývoj po měsících.txt", "UcKnihaVyvojPrijmuAVydajuMesPrijmy", "P:CelkemPrijem;V:CelkemVydej", "", "Mena", ""},
        {"DomaciUcetnictvi/Druhy/01SS@#@Přehled druhů podle typu skupiny.txt", "Druhy", "SUM OF Celkem", "SmerPlatby", "Mena", "Typ"},
        {"DomaciUcetnictvi/Druhy/03SS@Denní přehled druhů.txt", "Druhy", "Celkem", "SmerPlatby", "Mena", "Typ"},
        {"DomaciUcetnictvi/Druhy/05SS@Přehled druhů podle skupin.txt", "Druhy", "SUM OF Celkem", "SmerPlatby", "Mena", "Sloupec"},
        {"DomaciUcetnictvi/Skupiny/01SS@#@Přehled skupin.txt", "Sloupce", "Celkem", "SmerPlatby", "Mena", "Typ"},
        {"DomaciUcetnictvi/Skupiny/03SS@Druhy ve skupině.txt", "SloupcePrehlPVDruPrijem", "SUM OF Celkem", "SmerPlatby", "Mena", ""},
        {"DomaciUcetnictvi/Skupiny/04SS@Denní přehled skupin.txt", "Sloupce", "Celkem", "SmerPlatby", "Mena", "Typ"},
        {"Ucetnictvi/Pokladna/04SS@Vývoj příjmů a výdajů.txt", "PokladnaPrijmyVyvojPV", "SUM OF CastkaVlastni", "P", "Mena", "PokladnaPrijmyVyvojPV|PokladnaVydajeVyvojPV"},
        {"DomaciUcetnictvi/Hotovost/04SS@Vývoj příjmů a výdajů.txt", "PokladnaPrijmyVyvojPV", "SUM OF CastkaVlastni", "P", "Mena", "PokladnaPrijmyVyvojPV|PokladnaVydajeVyvojPV"},
        {"Ucetnictvi/PenezniDenik/05SS@Vývoj příjmů a výdajů po dnech.txt", "UcKnihaVyvojPrijmuAVydajuDnyPrijmy", "Celkem", "P", "Mena", "UcKnihaVyvojPrijmuAVydajuDnyPrijmy|UcKnihaVyvojPrijmuAVydajuDnyVydaje"},
        {"DomaciUcetnictvi/PenezniDenik/05SS@Vývoj příjmů a výdajů po dnech.txt", "UcKnihaVyvojPrijmuAVydajuDnyPrijmy", "Celkem", "P", "Mena", "UcKnihaVyvojPrijmuAVydajuDnyPrijmy|UcKnihaVyvojPrijmuAVydajuDnyVydaje"},
        {"DomaciUcetnictvi/Druhy/02SS@Příjmy a výdaje podle druhů.txt", "DruhyPrehlPVDPrijmy", "Celkem", "P", "Mena", "DruhyPrehlPVDPrijmy|DruhyPrehlPVDVydaje"},
        {"DomaciUcetnictvi/Druhy/04SS@Vývoj příjmů a výdajů podle druhů.txt", "DruhyVyvojPVDPrijmy", "Celkem", "P", "Mena", "DruhyVyvojPVDPrijmy|DruhyVyvojPVDVydaje"},
        {"DomaciUcetnictvi/Skupiny/02SS@Příjmy a výdaje podle skupin.txt", "SloupcePrehlPVSPrijem", "SUM OF Celkem", "P", "Mena", "SloupcePrehlPVSPrijem|SloupcePrehlPVSVydaje"},
        {"DomaciUcetnictvi/Skupiny/05SS@Vývoj příjmů a výdajů po dnech.txt", "SloupceVyvojPVDenPrijmy", "Celkem", "P", "Mena", "SloupceVyvojPVDenPrijmy|SloupceVyvojPVDenVydaje"},
        {"Ucetnictvi/Banka/02SS@Vývoj na účtu.txt", "BankaVyvojG", "P:SUM OF CelkemKredit;V:SUM OF CelkemDebet;±Zustatek", "", "Mena", ""},
        {"DomaciUcetnictvi/Banka/02SS@Vývoj na účtu.txt", "BankaVyvojG", "P:SUM OF CelkemKredit;V:SUM OF CelkemDebet;±Zustatek", "", "Mena", ""},
    };
    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    for (const Case& c : cases)
        CheckTotals(c);
}

// The lines themselves: a day's sum and a column's sum in each currency, the
// cash book's totals and balances, to the heller; the currency shows as a
// column where rows of several currencies are listed.
TEST_F(TwoCurrencyTotals, RowsAndTotalsOfEachCurrencyToTheHeller)
{
    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    // The rows of a work dataset: its key, currency and amount (rows by date: those of 5.2.2024).
    const auto rowsOf = [](const char* dataset, const QString& key, const QString& amount) {
        QStringList out;
        db::TDataSet* ds = reports::FindWorkDataset(dataset);
        if (!ds)
            return QStringList{"no dataset"};
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const bool byDate = key == "Datum";
            if (byDate && ds->FieldByName(key).AsDate() != QDate(2024, 2, 5))
                continue;
            out << (byDate ? ds->FieldByName(key).AsDate().toString(Qt::ISODate) : ds->FieldByName(key).AsString())
                       + " " + ds->FieldByName("Mena").AsString() + " " + Amount(ds->FieldByName(amount).AsFloat());
        }
        return out;
    };
    {
        auto& rec = Delivered("Ucetnictvi/PenezniDenik", "12SS@Denní součty.txt");
        ASSERT_TRUE(rec.Prepare(0, 0, "", "", 1, kMargins));
        // 2024-02-05: -12.34 in crowns; 7.50 - 25 in euros.
        EXPECT_EQ(rowsOf("PenDenVyvojPrijmuAVydaju", "Datum", "CelkemSeZnamenkem").join(" | ").toStdString(),
                  "2024-02-05 EUR -17,50 | 2024-02-05 Kč -12,34");
        const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
        ASSERT_TRUE(prepared);
        QStringList texts;
        for (int p = 0; p < prepared->PageCount(); ++p)
            for (const report::TRpItem& i : prepared->Page(p)->Items)
                if (i.Kind == report::TRpItemKind::Text && i.Band == report::TRpBandKind::ColumnHeader)
                    texts << i.Text.trimmed();
        EXPECT_TRUE(texts.contains("Měna")) << texts.join(';').toStdString();
        rec.Release();
    }
    {
        auto& rec = Delivered("DomaciUcetnictvi/PenezniDenik", "10SS@Rozbor výdajů podle skupin.txt");
        ASSERT_TRUE(rec.Prepare(0, 0, "", "", 1, kMargins));
        // CH: 25 euros, 12.34 crowns; VY: 40 + 100 crowns.
        EXPECT_EQ(rowsOf("PenDenRozborVS", "Sloupec", "Celkem").join(" | ").toStdString(),
                  "CH EUR 25,00 | CH Kč 12,34 | VY Kč 140,00");
        rec.Release();
    }
    {
        auto& rec = Delivered("Ucetnictvi/Pokladna", "01SS@#@Pokladní kniha.txt");
        ASSERT_TRUE(rec.Prepare(0, 0, "1.4.2026", "30.6.2026", 1, kMargins));
        const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
        ASSERT_TRUE(prepared);
        // Carried over: P 1000 - 300, R 0 (left out), PE 100 - 40 euros; then P 500 - 200 - 70.55, R -5, PE 60.
        EXPECT_EQ(SummaryRows(*prepared).join(" | ").toStdString(),
                  ("Celkem Kč=" + Amount(1500) + "=" + Amount(575.55) + " | Zůstatek Kč=" + Amount(924.45)
                   + " | Celkem EUR=" + Amount(160) + "=" + Amount(40) + " | Zůstatek EUR=" + Amount(120))
                      .toStdString());
        rec.Release();
    }
}

// The cash book's totals count the records of their own currency: each
// currency's line its count, the carry-overs from before the period left out.
TEST_F(TwoCurrencyTotals, TheCashBookCountsTheRecordsOfEachCurrencyOnItsLine)
{
    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    for (const char* group : {"Ucetnictvi/Pokladna", "DomaciUcetnictvi/Hotovost"}) {
        SCOPED_TRACE(group);
        auto& rec = Delivered(group, "01SS@#@Pokladní kniha.txt");
        ASSERT_TRUE(rec.Prepare(0, 0, "1.4.2026", "30.6.2026", 1, kMargins));
        const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
        rec.Release();
        ASSERT_TRUE(prepared);
        // The summary's lines, each line's texts left to right.
        std::map<report::TRpLength, std::vector<const report::TRpItem*>> lines;
        for (int p = 0; p < prepared->PageCount(); ++p)
            for (const report::TRpItem& i : prepared->Page(p)->Items)
                if (i.Kind == report::TRpItemKind::Text && i.Band == report::TRpBandKind::Summary)
                    lines[i.Y].push_back(&i);
        QStringList out;
        for (auto& [y, items] : lines) {
            std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->X < b->X; });
            QStringList texts;
            for (const report::TRpItem* i : items)
                texts << i->Text;
            out << texts.join(" ");
        }
        // Kč in the period: P 500, 200 and 70.55, R 5 (P's and R's carry-overs not counted); EUR: PE 60.
        EXPECT_EQ(out.join(" | ").toStdString(),
                  ("Celkem Kč Záznamů: 4 " + Amount(1500) + " " + Amount(575.55) + " | Zůstatek Kč " + Amount(924.45)
                   + " | Celkem EUR Záznamů: 1 " + Amount(160) + " " + Amount(40) + " | Zůstatek EUR " + Amount(120))
                      .toStdString());
    }
}

// The lists of incomes and expenses by day, kind and group, and the account's
// trend: a day's, a kind's or a group's line adds one currency, each currency
// its line and its total, named, to the heller.
TEST_F(TwoCurrencyTotals, EachListLineAndTotalOfTheTrendsAndOverviewsAddsOneCurrency)
{
    Cash("P", "0006", "2026-05-01", "P", 12.5);   // beside PE's 60 euros, the same day
    dmL->taPokladna().Refresh();
    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    for (const TListCase& c : ListCases()) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Run(QString::fromUtf8(c.file), c.start, c.end).toStdString(), c.lines);
    }
}

// The CSV of the trend and overview lists: every row a cell for each title of
// the lists, each total under the amounts, in two currencies and in a month
// without a record.
TEST_F(TwoCurrencyTotals, TheListsExportEachRowAndTotalUnderTheirTitles)
{
    Cash("P", "0006", "2026-05-01", "P", 12.5);   // beside PE's 60 euros, the same day
    dmL->taPokladna().Refresh();
    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    for (const TListCase& c : ListCases())
        for (const auto& [start, end] : {std::pair(c.start, c.end), std::pair("1.3.2025", "31.3.2025")}) {
            SCOPED_TRACE(std::string(c.file) + " " + start);
            const QStringList rows = Run(QString::fromUtf8(c.file), start, end, true).split("\r\n", Qt::SkipEmptyParts);
            ASSERT_GT(rows.size(), 2);
            const qsizetype cells = rows[1].count(';');   // the titles (of a list: below its name)
            EXPECT_GT(cells, 0);
            for (const QString& row : rows)
                EXPECT_EQ(row.count(';'), cells) << row.toStdString();
        }
    EXPECT_EQ(Run("Ucetnictvi/Pokladna/04SS@Vývoj příjmů a výdajů.txt", "1.5.2026", "31.5.2026", true).toStdString(),
              "Příjmy;;\r\nDatum;Měna;Částka\r\n1.5.2026;EUR;60,00\r\n1.5.2026;Kč;12,50\r\nCelkem EUR;;60,00\r\n"
              "Celkem Kč;;12,50\r\nVýdaje;;\r\nDatum;Měna;Částka\r\n1.5.2026;Kč;70,55\r\nCelkem Kč;;70,55\r\n");
    EXPECT_EQ(Run("DomaciUcetnictvi/Druhy/04SS@Vývoj příjmů a výdajů podle druhů.txt", "1.3.2025", "31.3.2025", true)
                  .toStdString(),
              "Příjmy;;;\r\nDatum;Druh;Název;Částka\r\nCelkem;;;0,00\r\n"
              "Výdaje;;;\r\nDatum;Druh;Název;Částka\r\nCelkem;;;0,00\r\n");
}

// A firm that uses foreign currencies keeps the own-currency amounts converted:
// its totals add them, one line as in a firm of one currency, and its lists
// name no currency. A bank statement's totals are those of its account, never
// converted: the account's trend still totals each currency apart.
TEST_F(TwoCurrencyTotals, AFirmThatConvertsForeignAmountsAddsThemIntoOneTotal)
{
    Exec("UPDATE :ORBELALS:LFirma SET PouzitCiziMeny = 1");
    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    {
        auto& rec = Delivered("Ucetnictvi/Pokladna", "01SS@#@Pokladní kniha.txt");
        ASSERT_TRUE(rec.Prepare(0, 0, "1.4.2026", "30.6.2026", 1, kMargins));
        const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
        ASSERT_TRUE(prepared);
        EXPECT_EQ(SummaryRows(*prepared).join(" | ").toStdString(),
                  (Amount(1660) + "=" + Amount(615.55) + " | Zůstatek=" + Amount(1044.45)).toStdString());
        rec.Release();
    }
    const std::pair<const char*, const char*> lists[] = {
        {"Ucetnictvi/PenezniDenik/05SS@Vývoj příjmů a výdajů po dnech.txt",
         "Příjmy | Datum Částka | 5.2.2024 7,50 | Celkem 7,50 | Výdaje | Datum Částka | 1.2.2024 10,00"
         " | 5.2.2024 37,34 | Celkem 47,34"},
        {"DomaciUcetnictvi/Druhy/02SS@Příjmy a výdaje podle druhů.txt",
         "Příjmy | Druh Název Částka | NA Nákup 7,50 | Celkem 7,50 | Výdaje | Druh Název Částka | NA Nákup 47,34"
         " | Celkem 47,34"},
        {"DomaciUcetnictvi/Skupiny/05SS@Vývoj příjmů a výdajů po dnech.txt",
         "Příjmy | Datum Částka | 5.2.2024 7,50 | Celkem 7,50 | Výdaje | Datum Částka | 1.2.2024 10,00"
         " | 5.2.2024 37,34 | Celkem 47,34"},
    };
    for (const auto& [file, lines] : lists) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Run(QString::fromUtf8(file), "1.2.2024", "29.2.2024").toStdString(), lines);
    }
    const TListCase& bank = ListCases().back();
    EXPECT_EQ(Run(QString::fromUtf8(bank.file), bank.start, bank.end).toStdString(), bank.lines);
}

// Every delivered report run over a wide period, one after the other.
class EveryDeliveredReport : public RoutinesFixture {
protected:
    // fn(path, rec, prepared) for each report that prepares to a template,
    // before its record is released.
    template <class Fn>
    void ForEachReport(Fn&& fn)
    {
        QStringList files;
        QDirIterator it(kDelivered, {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(kDelivered.size());
        files.sort();
        for (const QString& path : files) {
            SCOPED_TRACE(path.toStdString());
            auto& rec = Delivered(QFileInfo(path).path(), QFileInfo(path).fileName());
            if (rec.GetType() == 10012)
                dialogs.ExpectList(ui::IDOK, 2);   // the column "VY - Výdaje"
            if (rec.Prepare(0, 0, "1.1.2000", "31.12.2030", 1, kMargins) && !rec.TemplatePath.isEmpty()) {
                const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
                EXPECT_TRUE(prepared);
                if (prepared)
                    fn(path, rec, *prepared);
            }
            rec.Release();
        }
    }
};

// Every delivered report with a title prints the firm's name and the moment
// it was made beside it, in its page header, as the built lists do.
TEST_F(EveryDeliveredReport, EveryTitledReportPrintsTheFirmAndTheMomentUnderItsTitle)
{
    Exec("DELETE FROM :ORBELALS:LFirma");
    Exec("INSERT INTO :ORBELALS:LFirma(Nazev, Mena) VALUES ('Pekárna Novák', 'Kč')");
    shell::SetFirma("ALFA");   // the firm open, as the program runs its reports
    const auto closeFirm = qScopeGuard([] { shell::SetFirma(QString()); });
    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    int titled = 0;
    ForEachReport([&](const QString&, reports::TReportRec&, report::TRpPreparedReport& prepared) {
        if (prepared.PageCount() == 0)
            return;   // a form without a record: an envelope
        QStringList header;   // element=text
        for (const report::TRpItem& i : prepared.Page(0)->Items)
            if (i.Kind == report::TRpItemKind::Text && i.Band == report::TRpBandKind::PageHeader)
                header << i.Element + "=" + i.Text;
        if (header.filter(QRegularExpression("^NazevSestavy=")).isEmpty())
            return;   // a form: labels
        ++titled;
        EXPECT_TRUE(header.contains("NastavenaFirma=Pekárna Novák")) << header.join(" | ").toStdString();
        EXPECT_EQ(header.filter(QRegularExpression("^DatumCas=15\\.5\\.2026")).size(), 1) << header.join(" | ").toStdString();
    });
    EXPECT_GT(titled, 40);
}

// A firm with its code lists and no document.
class EmptyFirmReports : public EveryDeliveredReport {
protected:
    EmptyFirmReports() { withDocuments = false; }

    // A text that is a number as a report prints one ("1 250,00", "0", "-3,5").
    static bool IsNumber(QString text)
    {
        text.remove(' ').remove(QChar(0xA0)).replace(',', '.');
        bool ok = false;
        text.toDouble(&ok);
        return ok;
    }
};

// Every delivered report of an empty firm prints each of its sums, a sum of
// money as "0,00" in its money format (a sum of whole kilometres as "0"), in
// the preview, in the CSV and in the XLSX (a number cell with the format).
TEST_F(EmptyFirmReports, EverySumPrintsZeroInItsMoneyFormatInThePreviewAndEveryExport)
{
    const QString moneyFormat = report::RpSpreadsheetFormat(QStringLiteral("#,##0.00"));
    lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
    int reportsWithSums = 0;
    ForEachReport([&](const QString&, reports::TReportRec& rec, report::TRpPreparedReport& prepared) {
        // Whether the report sums: by its definition or by its template.
        QFile templ(rec.TemplatePath);
        ASSERT_TRUE(templ.open(QIODevice::ReadOnly));
        const bool sums = !reports::TDefinitionFile(rec.GetPath()).ReadString("Vzhled", "SouctyPro").isEmpty()
                          || templ.readAll().contains("SUM(");

        // The preview: the numbers outside the page bands.
        int money = 0, whole = 0;
        for (int p = 0; p < prepared.PageCount(); ++p)
            for (const report::TRpItem& i : prepared.Page(p)->Items) {
                if (i.Kind != report::TRpItemKind::Text || i.Band == report::TRpBandKind::PageHeader
                    || i.Band == report::TRpBandKind::PageFooter || !IsNumber(i.Text.trimmed()))
                    continue;
                const QString t = i.Text.trimmed();
                if (t == "0" && i.Element.contains("VZDALENOST", Qt::CaseInsensitive))
                    ++whole;
                else if (t == "0,00")
                    ++money;
                else
                    ADD_FAILURE() << i.Element.toStdString() << " prints " << t.toStdString();
            }
        if (sums) {
            ++reportsWithSums;
            EXPECT_GT(money, 0) << "no sum printed";
        }

        // The exports: the same numbers, the same way.
        const QString csv = tmp.file("empty.csv"), xlsx = tmp.file("empty.xlsx");
        QFile::remove(csv);
        QFile::remove(xlsx);
        report::RpExportCsv(prepared, csv);
        report::RpExportXlsx(prepared, xlsx);
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        int csvMoney = 0, csvWhole = 0;
        for (const QString& line : QString::fromUtf8(f.readAll()).split("\r\n"))
            for (QString field : line.split(';')) {
                field.remove('"');
                if (!IsNumber(field))
                    continue;
                if (field == "0,00")
                    ++csvMoney;
                else if (field == "0")
                    ++csvWhole;
                else
                    ADD_FAILURE() << "CSV: " << field.toStdString();
            }
        EXPECT_EQ(csvMoney, money);
        EXPECT_EQ(csvWhole, whole);
        const auto sheet = ReadXlsxSheet(xlsx);
        ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
        int xlsxMoney = 0, xlsxWhole = 0;
        for (const auto& [r, row] : sheet.Cells)
            for (const auto& [c, cell] : row) {
                if (!cell.Type.isEmpty() && cell.Type != "n")
                    continue;
                EXPECT_EQ(cell.Text.toDouble(), 0.0) << r << ":" << c;
                if (cell.NumberFormat == moneyFormat)
                    ++xlsxMoney;
                else if (cell.NumberFormat.isEmpty())
                    ++xlsxWhole;
                else
                    ADD_FAILURE() << "XLSX " << r << ":" << c << " format " << cell.NumberFormat.toStdString();
            }
        EXPECT_EQ(xlsxMoney, money);
        EXPECT_EQ(xlsxWhole, whole);
    });
    EXPECT_GT(reportsWithSums, 30);
}

} // namespace
} // namespace orbela::test
