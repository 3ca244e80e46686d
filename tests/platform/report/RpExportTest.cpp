// Export filters over a small prepared report: a page header, a column header
// repeated on each page, detail rows with numbers and hostile texts, a summary.

#include "platform/report/RpEnvironment.h"
#include "platform/report/RpExport.h"
#include "support/TempDir.h"
#include "support/XlsxReader.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace orbela::report;

namespace {

class RpExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        RpSetSpoolDir(tmp.file("spool"));
        report.SetTitle("Pokladna");
        // Two pages of 60 x 40 mm.
        int detail = 0;
        const struct {
            const char* Text;
            double Amount;
        } rows[][2] = {{{"Tržba", 1234.5}, {"<b>&", 7}}, {{"=1+1", -2}, {"Řekl \"ano\"; pak", 0.25}}};
        for (int n = 1; n <= 2; ++n) {
            TRpPage p;
            p.Number = n;
            p.Width = 6000;
            p.Height = 4000;
            Add(p, TRpBandKind::PageHeader, n, 0, 0, QString("Strana %1").arg(n), TRpAlignment::Right);
            Add(p, TRpBandKind::ColumnHeader, n, 0, 400, "Text");
            Add(p, TRpBandKind::ColumnHeader, n, 4000, 400, "Částka", TRpAlignment::Right);
            for (int k = 0; k < 2; ++k) {
                ++detail;
                const TRpLength y = 800 + k * 400;
                // the amount first: cells follow x, not the order of the items
                TRpItem& a = Add(p, TRpBandKind::Detail, detail, 4000, y,
                                 FormatAmount(rows[n - 1][k].Amount), TRpAlignment::Right);
                a.Value = rows[n - 1][k].Amount;
                a.Format = "#,##0.00";
                Add(p, TRpBandKind::Detail, detail, 0, y, rows[n - 1][k].Text);
            }
            if (n == 2) {
                Add(p, TRpBandKind::Summary, 1, 0, 1600, "Celkem");
                TRpItem& s = Add(p, TRpBandKind::Summary, 1, 4000, 1600, "1 239,75", TRpAlignment::Right);
                s.Value = 1239.75;
                s.Format = "#,##0.00";
            }
            TRpItem line;
            line.Kind = TRpItemKind::Line;
            line.Band = TRpBandKind::ColumnHeader;
            line.Instance = n;
            line.Y = 800;
            line.W = 6000;
            line.PenWidth = 26;
            p.Items.push_back(line);
            Add(p, TRpBandKind::PageFooter, n, 0, 3600, "pata");
            report.AddPage(p);
        }
    }

    static QString FormatAmount(double v)
    {
        return QLocale(QLocale::Czech).toString(v, 'f', 2).replace(QChar(0xA0), ' ');
    }

    static TRpItem& Add(TRpPage& p, TRpBandKind band, int instance, TRpLength x, TRpLength y, const QString& text,
                        TRpAlignment align = TRpAlignment::Left)
    {
        TRpItem i;
        i.Band = band;
        i.Instance = instance;
        i.X = x;
        i.Y = y;
        i.W = 2000;
        i.H = 400;
        i.LineHeight = 400;
        i.Text = text;
        i.Alignment = align;
        i.Font.Size = 8;
        p.Items.push_back(i);
        return p.Items.back();
    }

    QString Read(const QString& name)
    {
        QFile f(tmp.file(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    orbela::test::TempDir tmp;
    TRpPreparedReport report;
};

TEST_F(RpExport, TheListStartsWithTheOwnFormatAndNamesFilesByIt)
{
    const auto& filters = TRpExportFilters::Instance().Filters();
    ASSERT_GE(filters.size(), 5u);
    EXPECT_EQ(filters[0].NameFilter(), "Sestavy (*.qrp)");
    QStringList exts;
    for (const auto& f : filters)
        exts << f.Extension;
    EXPECT_EQ(exts.mid(0, 5), (QStringList{"qrp", "txt", "csv", "html", "xlsx"}));
    EXPECT_EQ(TRpExportFilters::Instance().ByNameFilter("Soubor CSV (*.csv)"), &filters[2]);

    const struct {
        const char* Chosen;
        const char* Expected;
    } names[] = {
        {"/d/report", "/d/report.qrp"},
        {"/d/report.txt", "/d/report.txt"},       // a name with a dot stays
        {"/d/v1.2/report", "/d/v1.2/report.qrp"},  // a dot in the folder does not count
        {"", ""},
    };
    for (const auto& n : names)
        EXPECT_EQ(RpExportFileName(n.Chosen, filters[0]), n.Expected) << n.Chosen;
}

TEST_F(RpExport, TextLaysThePagesOnACharacterGrid)
{
    RpExportText(report, tmp.file("r.txt"));
    // 2 mm a column: a right-aligned amount ends with its box at 60 mm (column 30).
    EXPECT_EQ(Read("r.txt").toStdString(), std::string("  Strana 1\n"
                                                       "Text                    Částka\n"
                                                       "Tržba                 1 234,50\n"
                                                       "<b>&                      7,00\n"
                                                       "\n\n\n\n\n"
                                                       "pata\n"
                                                       "\f  Strana 2\n"
                                                       "Text                    Částka\n"
                                                       "=1+1                     -2,00\n"
                                                       "Řekl \"ano\"; pak           0,25\n"
                                                       "Celkem                1 239,75\n"
                                                       "\n\n\n\n"
                                                       "pata\n"));
}

TEST_F(RpExport, CsvHasOneRowPerBandInstanceWithoutPageBands)
{
    RpExportCsv(report, tmp.file("r.csv"));
    EXPECT_EQ(Read("r.csv"), QString("Text;Částka\r\n"
                                      "Tržba;1 234,50\r\n"
                                      "<b>&;7,00\r\n"
                                      "=1+1;-2,00\r\n"
                                      "\"Řekl \"\"ano\"\"; pak\";0,25\r\n"
                                      "Celkem;1 239,75\r\n"));
}

TEST_F(RpExport, HtmlPlacesEscapedBlocksInMillimetres)
{
    RpExportHtml(report, tmp.file("r.html"));
    const QString html = Read("r.html");
    EXPECT_TRUE(html.contains("<title>Pokladna</title>"));
    EXPECT_TRUE(html.contains("<div class=\"p\" style=\"width:60mm;height:40mm\">"));
    EXPECT_TRUE(html.contains("left:0mm;top:12mm;width:20mm;height:4mm;font-family:'Arial';font-size:8pt;"
                              "color:#000000;text-align:left;line-height:4mm\">&lt;b&gt;&amp;</div>"))
        << html.toStdString();
    EXPECT_FALSE(html.contains("<b>&"));
    EXPECT_TRUE(html.contains(">Řekl &quot;ano&quot;; pak</div>"));
    EXPECT_TRUE(html.contains("<div style=\"left:0mm;top:8mm;width:60mm;height:0.26mm;background:#000000\"></div>"));
}

TEST_F(RpExport, XlsxKeepsNumbersWithTheirFormatAndTextsAsStrings)
{
    RpExportXlsx(report, tmp.file("r.xlsx"));
    const auto sheet = orbela::test::ReadXlsxSheet(tmp.file("r.xlsx"));
    ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
    EXPECT_EQ(sheet.RowCount(), 6);
    EXPECT_EQ(sheet.Row(1), (QStringList{"Text", "Částka"}));
    const auto* number = sheet.Cell(2, 2);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Type, "");   // a number cell
    EXPECT_EQ(number->Text, "1234.5");
    EXPECT_EQ(number->NumberFormat, "#,##0.00");
    const auto* formula = sheet.Cell(4, 1);
    ASSERT_NE(formula, nullptr);
    EXPECT_NE(formula->Type, "");
    EXPECT_NE(formula->Type, "str");   // never a formula
    EXPECT_EQ(formula->Text, "=1+1");
    EXPECT_EQ(sheet.Row(6), (QStringList{"Celkem", "1239.75"}));
    EXPECT_TRUE(QDir(tmp.file("spool")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// A cash list whose amounts stand in two columns, each row filling one of them,
// and totals under them: every exported row keeps a cell for every column.
class RpExportEmptyCells : public ::testing::Test {
protected:
    void SetUp() override
    {
        RpSetSpoolDir(tmp.file("spool"));
        report.SetTitle("Pokladní kniha");
        TRpPage p;
        p.Number = 1;
        p.Width = 16000;
        p.Height = 4000;
        const struct {
            const char* Element;
            const char* Title;
            TRpLength X, W;
        } columns[] = {{"Datum", "Datum", 0, 2400},     {"Doklad", "Doklad", 2400, 1600}, {"Text", "Text", 4000, 5000},
                       {"Prijem", "Příjem", 9000, 3000}, {"Vydaj", "Výdaj", 12000, 3000}};
        for (const auto& c : columns)
            Add(p, TRpBandKind::ColumnHeader, 1, "", c.X, c.W, 0, c.Title, TRpAlignment::Left);
        const struct {
            const char* Cells[5];   // "" prints nothing
            double Amount;
        } rows[] = {
            {{"1.12.2026", "P0001", "Tržba", "17 186,10", ""}, 17186.10},
            {{"7.12.2026", "P0002", "Nákup zboží – šrouby", "", "2 500,00"}, 2500},
            {{"9.12.2026", "P0003", "", "", "7 000,00"}, 7000},
        };
        int instance = 0;
        for (const auto& r : rows) {
            ++instance;
            for (int k = 0; k < 5; ++k) {
                if (!*r.Cells[k])
                    continue;
                TRpItem& i = Add(p, TRpBandKind::Detail, instance, columns[k].Element, columns[k].X, columns[k].W,
                                 instance * 400, r.Cells[k], k >= 3 ? TRpAlignment::Right : TRpAlignment::Left);
                if (k >= 3) {
                    i.Value = r.Amount;
                    i.Format = "#,##0.00";
                }
            }
        }
        // The totals: a label across the first three columns, the sums under theirs.
        Add(p, TRpBandKind::GroupFooter, 1, "CelkemText", 0, 4000, 1800, "Celkem za řadu P", TRpAlignment::Left);
        Add(p, TRpBandKind::GroupFooter, 1, "Zaznamu", 4400, 3000, 1800, "Záznamů: 3", TRpAlignment::Left);
        TRpItem& in = Add(p, TRpBandKind::GroupFooter, 1, "SumaPrijem", 9000, 3000, 1800, "17 186,10",
                          TRpAlignment::Right);
        in.Value = 17186.10;
        in.Format = "#,##0.00";
        TRpItem& out = Add(p, TRpBandKind::GroupFooter, 1, "SumaVydaj", 12000, 3000, 1800, "9 500,00",
                           TRpAlignment::Right);
        out.Value = 9500.0;
        out.Format = "#,##0.00";
        report.AddPage(p);
    }

    static TRpItem& Add(TRpPage& p, TRpBandKind band, int instance, const char* element, TRpLength x, TRpLength w,
                        TRpLength y, const QString& text, TRpAlignment align)
    {
        TRpItem i;
        i.Band = band;
        i.Instance = instance;
        i.Element = element;
        i.X = x;
        i.Y = y;
        i.W = w;
        i.H = 400;
        i.LineHeight = 400;
        i.Text = text;
        i.Alignment = align;
        i.Font.Size = 8;
        p.Items.push_back(i);
        return p.Items.back();
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The export beside its golden file (rewritten with ORBELA_UPDATE_REPORT_GOLDENS=1).
    static void ExpectGolden(const QByteArray& got, const QString& name)
    {
        const QString golden = QStringLiteral(ORBELA_FIXTURES_DIR "/report/export/") + name;
        if (qEnvironmentVariableIntValue("ORBELA_UPDATE_REPORT_GOLDENS") == 1) {
            QFile f(golden);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << golden.toStdString();
            f.write(got);
        }
        EXPECT_EQ(got.toStdString(), ReadFile(golden).toStdString()) << name.toStdString();
    }

    orbela::test::TempDir tmp;
    TRpPreparedReport report;
};

TEST_F(RpExportEmptyCells, EachValueStandsUnderItsTitleInEveryExport)
{
    RpExportCsv(report, tmp.file("r.csv"));
    ExpectGolden(ReadFile(tmp.file("r.csv")), "EmptyCells.csv");
    RpExportText(report, tmp.file("r.txt"));
    ExpectGolden(ReadFile(tmp.file("r.txt")), "EmptyCells.txt");
    RpExportHtml(report, tmp.file("r.html"));
    ExpectGolden(ReadFile(tmp.file("r.html")), "EmptyCells.html");

    // The workbook read back: a line per row, each cell as its text, a number
    // cell with its format in brackets.
    RpExportXlsx(report, tmp.file("r.xlsx"));
    const auto sheet = orbela::test::ReadXlsxSheet(tmp.file("r.xlsx"));
    ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
    QString cells;
    for (int r = 1; r <= sheet.RowCount(); ++r) {
        QStringList line;
        for (int c = 1; c <= 5; ++c) {
            const auto* cell = sheet.Cell(r, c);
            line << (!cell ? QString() : cell->Type.isEmpty() ? cell->Text + " [" + cell->NumberFormat + "]" : cell->Text);
        }
        cells += line.join(';') + '\n';
    }
    ExpectGolden(cells.toUtf8(), "EmptyCells.xlsx.txt");
}

TEST(RpExportFormat, MasksBecomeSpreadsheetFormats)
{
    const struct {
        const char* Mask;
        const char* Format;
    } cases[] = {{"#,##0.00", "#,##0.00"}, {"0.000", "0.000"}, {"0", "0"}, {"#,##0", "#,##0"}, {"", ""},
                 {"#,##0.00 Kč", "#,##0.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(RpSpreadsheetFormat(c.Mask), c.Format) << c.Mask;
}

} // namespace
