// Export filters over a small prepared report: a page header, a column header
// repeated on each page, detail rows with numbers and hostile texts, a summary.

#include "platform/report/RpEnvironment.h"
#include "platform/report/RpExport.h"
#include "platform/report/RpGenerator.h"
#include "support/TempDir.h"
#include "support/XlsxReader.h"

#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace orbela::report;

namespace {

// A file that cannot be opened reads as empty, so a golden not yet written fails the comparison
// with the whole export shown as the difference, not with an open error.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The export beside its golden file (rewritten with ORBELA_UPDATE_REPORT_GOLDENS=1,
// tools/update-report-goldens.sh).
void ExpectGolden(const QByteArray& got, const QString& name)
{
    const QString golden = QStringLiteral(ORBELA_FIXTURES_DIR "/report/export/") + name;
    // An unset or non-numeric variable reads as 0, so an ordinary run never writes to the
    // fixtures. The QFile lives only inside this block: its destructor flushes and closes the
    // golden before the comparison below reads it back.
    if (qEnvironmentVariableIntValue("ORBELA_UPDATE_REPORT_GOLDENS") == 1) {
        QFile f(golden);
        // A failed ASSERT returns from this helper only, and the calling test goes on. It also
        // requires the helper to return void.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << golden.toStdString();
        f.write(got);
    }
    // Both sides are compared byte for byte, line ends included. As std::string, a mismatch prints
    // as readable text with the differing lines.
    EXPECT_EQ(got.toStdString(), ReadFile(golden).toStdString()) << name.toStdString();
}

// A workbook read back: a line per row, each of its first `columns` cells as
// its text, a number cell with its format in brackets.
QByteArray SheetText(const QString& path, int columns)
{
    const auto sheet = orbela::test::ReadXlsxSheet(path);
    // A workbook that cannot be read gives its error message as the text, so the caller's
    // comparison fails and shows the reason.
    if (!sheet.Ok)
        return sheet.Error.toUtf8();
    QString cells;
    // Rows and columns count from 1, as in a spreadsheet.
    for (int r = 1; r <= sheet.RowCount(); ++r) {
        QStringList line;
        for (int c = 1; c <= columns; ++c) {
            const auto* cell = sheet.Cell(r, c);
            // A cell without a type is a number: 60 under the mask "#,##0.00" gives "60
            // [#,##0.00]". An absent cell gives an empty field but keeps its separator, so a row
            // with no currency reads "2.5.2026;;7 [#,##0.00]" and a value in the wrong column
            // shows.
            line << (!cell ? QString() : cell->Type.isEmpty() ? cell->Text + " [" + cell->NumberFormat + "]" : cell->Text);
        }
        cells += line.join(';') + '\n';
    }
    return cells.toUtf8();
}

// A text of one 4 mm line on a page, in 8 points.
TRpItem& AddText(TRpPage& p, TRpBandKind band, int instance, const QString& element, TRpLength x, TRpLength w,
                 TRpLength y, const QString& text, TRpAlignment align = TRpAlignment::Left)
{
    // Kind is left at its default, which the exports treat as text; the rule in the RpExport
    // fixture is the one item here that sets it.
    TRpItem i;
    i.Band = band;
    i.Instance = instance;
    i.Element = element;
    i.X = x;
    i.Y = y;
    i.W = w;
    // Lengths are in hundredths of a millimetre, so 400 is 4 mm. An item of several lines gets a
    // larger H from its caller and keeps LineHeight as the height of one line.
    i.H = 400;
    i.LineHeight = 400;
    i.Text = text;
    i.Alignment = align;
    i.Font.Size = 8;
    p.Items.push_back(i);
    // The reference is to the item inside the page. Callers set Value, Format or Element through
    // it before they add the next item, since a further push_back may move the items.
    return p.Items.back();
}

// Each test gets a fresh fixture, so SetUp builds the two pages anew. The items are placed by hand
// without the generator, which lets the expected output be worked out from the coordinates below.
class RpExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The spool goes under this test's own temporary directory, where the workbook test can
        // check that nothing is left behind.
        RpSetSpoolDir(tmp.file("spool"));
        report.SetTitle("Pokladna");
        // Two pages of 60 x 40 mm.
        int detail = 0;
        // Indexed by page, then by row on the page. The texts hold what each format has to escape
        // or keep literal: markup, a leading equals sign, quotes and the CSV separator. The
        // amounts add up to the summary: 1234.5 + 7 - 2 + 0.25 = 1239.75.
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
                // The detail number runs on across the pages, 1 and 2 on the first, 3 and 4 on the
                // second. The band and its instance tell the rows apart, so restarting at 1 would
                // give rows of different pages the same identity.
                ++detail;
                // The rows stand at 8 and 12 mm, directly under the column header, which takes 4
                // to 8 mm. The HTML test relies on the 12 mm.
                const TRpLength y = 800 + k * 400;
                // the amount first: cells follow x, not the order of the items
                TRpItem& a = Add(p, TRpBandKind::Detail, detail, 4000, y,
                                 FormatAmount(rows[n - 1][k].Amount), TRpAlignment::Right);
                // The number travels beside its printed text. The text export shows "1 234,50",
                // while CSV writes 1234,50 and the workbook stores 1234.5.
                a.Value = rows[n - 1][k].Amount;
                a.Format = "#,##0.00";
                Add(p, TRpBandKind::Detail, detail, 0, y, rows[n - 1][k].Text);
            }
            // The summary stands only on the last page, at 16 mm, right where the second detail
            // row ends.
            if (n == 2) {
                Add(p, TRpBandKind::Summary, 1, 0, 1600, "Celkem");
                TRpItem& s = Add(p, TRpBandKind::Summary, 1, 4000, 1600, "1 239,75", TRpAlignment::Right);
                s.Value = 1239.75;
                s.Format = "#,##0.00";
            }
            // A rule under the column titles, in the same band instance as they are. It must add
            // neither a row nor a cell to the CSV and the workbook, and the text export prints
            // nothing for it.
            TRpItem line;
            line.Kind = TRpItemKind::Line;
            line.Band = TRpBandKind::ColumnHeader;
            line.Instance = n;
            line.Y = 800;
            line.W = 6000;
            line.PenWidth = 26;
            p.Items.push_back(line);
            // The footer at 36 mm falls on the tenth 4 mm line. That is why the text export has
            // five empty lines above it on the first page and four on the second, where the
            // summary takes one.
            Add(p, TRpBandKind::PageFooter, n, 0, 3600, "pata");
            report.AddPage(p);
        }
    }

    static QString FormatAmount(double v)
    {
        // The Czech locale separates thousands with a no-break space. It becomes a plain blank
        // here so that the printed text equals the "1 234,50" typed in the expectations.
        return QLocale(QLocale::Czech).toString(v, 'f', 2).replace(QChar(0xA0), ' ');
    }

    static TRpItem& Add(TRpPage& p, TRpBandKind band, int instance, TRpLength x, TRpLength y, const QString& text,
                        TRpAlignment align = TRpAlignment::Left)
    {
        // Every box is 20 mm wide and has no element name, so columns can be told apart only by
        // position. An amount box from 40 mm ends at 60 mm, the right edge of the page.
        return AddText(p, band, instance, QString(), x, 2000, y, text, align);
    }

    QString Read(const QString& name)
    {
        QFile f(tmp.file(name));
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a failure the test goes on with an empty text.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    // Declared before the report: members are destroyed in reverse order, so the report is gone
    // before the directory that holds its spool.
    orbela::test::TempDir tmp;
    TRpPreparedReport report;
};

TEST_F(RpExport, TheListStartsWithTheOwnFormatAndNamesFilesByIt)
{
    const auto& filters = TRpExportFilters::Instance().Filters();
    // Guards the indexing below: with fewer filters, filters[0] and filters[2] would read past the
    // end. The list may be longer than five.
    ASSERT_GE(filters.size(), 5u);
    EXPECT_EQ(filters[0].NameFilter(), "Sestavy (*.qrp)");
    QStringList exts;
    for (const auto& f : filters)
        exts << f.Extension;
    // The order matters, not just the presence, since the other checks address a filter by its
    // index. Filters after the fifth are left unchecked.
    EXPECT_EQ(exts.mid(0, 5), (QStringList{"qrp", "txt", "csv", "html", "xlsx"}));
    // Compared by address: the lookup has to return the entry of the shared list itself, not an
    // equal copy.
    EXPECT_EQ(TRpExportFilters::Instance().ByNameFilter("Soubor CSV (*.csv)"), &filters[2]);

    // The extension is added only when the last part of the path has no dot, even if the name
    // carries another filter's extension. An empty path, as from a cancelled dialog, stays empty
    // and does not become ".qrp".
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
    // One text line stands for 4 mm of the page. "Strana 1" has 8 characters in a 20 mm box of 10
    // columns, so two blanks come before it. A form feed starts the second page, and blanks after
    // the last text of a line are not written.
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

// Amounts as a spreadsheet reads them: without thousands separators, with the
// decimal comma and their mask's decimals.
TEST_F(RpExport, CsvHasOneRowPerBandInstanceWithoutPageBands)
{
    // The column header stands on both pages but is written once, and page headers and footers are
    // left out. The text with a semicolon and quotes is enclosed in quotes, with its own quotes
    // doubled.
    RpExportCsv(report, tmp.file("r.csv"));
    EXPECT_EQ(Read("r.csv"), QString("Text;Částka\r\n"
                                      "Tržba;1234,50\r\n"
                                      "<b>&;7,00\r\n"
                                      "=1+1;-2,00\r\n"
                                      "\"Řekl \"\"ano\"\"; pak\";0,25\r\n"
                                      "Celkem;1239,75\r\n"));
}

TEST_F(RpExport, HtmlPlacesEscapedBlocksInMillimetres)
{
    // Hundredths of a millimetre turn into CSS millimetres: the page of 6000 by 4000 is 60mm by
    // 40mm, and the second detail row at 1200 has top:12mm.
    RpExportHtml(report, tmp.file("r.html"));
    const QString html = Read("r.html");
    EXPECT_TRUE(html.contains("<title>Pokladna</title>"));
    EXPECT_TRUE(html.contains("<div class=\"p\" style=\"width:60mm;height:40mm\">"));
    EXPECT_TRUE(html.contains("left:0mm;top:12mm;width:20mm;height:4mm;font-family:'Arial';font-size:8pt;"
                              "color:#000000;text-align:left;line-height:4mm\">&lt;b&gt;&amp;</div>"))
        << html.toStdString();
    // The raw text may not occur anywhere in the file, since a browser would take it for a tag and
    // make everything after it bold.
    EXPECT_FALSE(html.contains("<b>&"));
    EXPECT_TRUE(html.contains(">Řekl &quot;ano&quot;; pak</div>"));
    // The rule becomes a filled block whose height is the pen width: 26 gives 0.26mm, at 8mm from
    // the top and over the full 60mm.
    EXPECT_TRUE(html.contains("<div style=\"left:0mm;top:8mm;width:60mm;height:0.26mm;background:#000000\"></div>"));
}

TEST_F(RpExport, XlsxKeepsNumbersWithTheirFormatAndTextsAsStrings)
{
    RpExportXlsx(report, tmp.file("r.xlsx"));
    const auto sheet = orbela::test::ReadXlsxSheet(tmp.file("r.xlsx"));
    ASSERT_TRUE(sheet.Ok) << sheet.Error.toStdString();
    // One column header, four detail rows and one summary. The header of the second page and the
    // page bands would raise the count if they were exported too.
    EXPECT_EQ(sheet.RowCount(), 6);
    EXPECT_EQ(sheet.Row(1), (QStringList{"Text", "Částka"}));
    const auto* number = sheet.Cell(2, 2);
    // ASSERT stops the test here, before the null pointer would be dereferenced. The same holds
    // for the formula cell below.
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Type, "");   // a number cell
    // The stored value is the number itself with a decimal point, not the printed "1 234,50". Its
    // two decimals and the thousands separator come back through the number format.
    EXPECT_EQ(number->Text, "1234.5");
    EXPECT_EQ(number->NumberFormat, "#,##0.00");
    const auto* formula = sheet.Cell(4, 1);
    ASSERT_NE(formula, nullptr);
    EXPECT_NE(formula->Type, "");
    // In a workbook "str" marks the text result of a formula. A plain text has another type that
    // is not empty, so both checks together tell it from a number and from a formula.
    EXPECT_NE(formula->Type, "str");   // never a formula
    EXPECT_EQ(formula->Text, "=1+1");
    // The total comes from the item's Value. Its printed text "1 239,75" would have come back with
    // a blank and a comma.
    EXPECT_EQ(sheet.Row(6), (QStringList{"Celkem", "1239.75"}));
    // The export must clear whatever it spooled. Hidden files count too, so a leftover with a
    // leading dot is found as well.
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
        // Each column starts where the one before it ends: 0 + 2400 = 2400, 2400 + 1600 = 4000,
        // and so on up to 15000 on a page 16000 wide. A value can therefore be matched to its
        // title by position.
        const struct {
            const char* Element;
            const char* Title;
            TRpLength X, W;
        } columns[] = {{"Datum", "Datum", 0, 2400},     {"Doklad", "Doklad", 2400, 1600}, {"Text", "Text", 4000, 5000},
                       {"Prijem", "Příjem", 9000, 3000}, {"Vydaj", "Výdaj", 12000, 3000}};
        for (const auto& c : columns)
            AddText(p, TRpBandKind::ColumnHeader, 1, "", c.X, c.W, 0, c.Title, TRpAlignment::Left);
        const struct {
            // Amount holds the number of the one filled amount cell. A row never fills both amount
            // columns, so one field serves either.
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
                // An empty cell adds no item at all, as opposed to an item with an empty text. The
                // third row has just three items, and the exports must work out from the titles
                // that its amount belongs to the fifth column, not the third.
                if (!*r.Cells[k])
                    continue;
                TRpItem& i = AddText(p, TRpBandKind::Detail, instance, columns[k].Element, columns[k].X, columns[k].W,
                                 instance * 400, r.Cells[k], k >= 3 ? TRpAlignment::Right : TRpAlignment::Left);
                // The last two columns are the amounts. The others get no Value and stay texts,
                // the dates included.
                if (k >= 3) {
                    i.Value = r.Amount;
                    i.Format = "#,##0.00";
                }
            }
        }
        // The totals: a label across the first three columns, the sums under theirs.
        AddText(p, TRpBandKind::GroupFooter, 1, "CelkemText", 0, 4000, 1800, "Celkem za řadu P", TRpAlignment::Left);
        // This count starts at 44 mm while the Text title starts at 40 mm, so its left edge equals
        // that of no title.
        AddText(p, TRpBandKind::GroupFooter, 1, "Zaznamu", 4400, 3000, 1800, "Záznamů: 3", TRpAlignment::Left);
        TRpItem& in = AddText(p, TRpBandKind::GroupFooter, 1, "SumaPrijem", 9000, 3000, 1800, "17 186,10",
                          TRpAlignment::Right);
        // Set before the next AddText call, as long as the reference is sure to be valid.
        in.Value = 17186.10;
        in.Format = "#,##0.00";
        TRpItem& out = AddText(p, TRpBandKind::GroupFooter, 1, "SumaVydaj", 12000, 3000, 1800, "9 500,00",
                           TRpAlignment::Right);
        // The sum of the two expenses above, 2500 + 7000. The income total has a single row to
        // add.
        out.Value = 9500.0;
        out.Format = "#,##0.00";
        report.AddPage(p);
    }

    orbela::test::TempDir tmp;
    TRpPreparedReport report;
};

TEST_F(RpExportEmptyCells, EachValueStandsUnderItsTitleInEveryExport)
{
    // The four formats are checked in one test, and a golden that differs does not stop the ones
    // after it. A change in how cells are matched to titles thus shows in all of them at once.
    RpExportCsv(report, tmp.file("r.csv"));
    ExpectGolden(ReadFile(tmp.file("r.csv")), "EmptyCells.csv");
    RpExportText(report, tmp.file("r.txt"));
    ExpectGolden(ReadFile(tmp.file("r.txt")), "EmptyCells.txt");
    RpExportHtml(report, tmp.file("r.html"));
    ExpectGolden(ReadFile(tmp.file("r.html")), "EmptyCells.html");

    RpExportXlsx(report, tmp.file("r.xlsx"));
    // The workbook is a zip archive, whose bytes would be a poor golden. It is read back into
    // text, and the golden holds that text.
    ExpectGolden(SheetText(tmp.file("r.xlsx"), 5), "EmptyCells.xlsx.txt");
}

// A report of two lists and no detail (incomes, then expenses), each headed by
// a caption and a line of titles, a currency column beside the amounts, and
// its totals one line per currency. Its CSV and workbook rows hold a cell for
// every title, the totals under theirs, also when the lists have no row.
class RpExportLists : public ::testing::Test {
protected:
    // One line of a list. A blank currency leaves its column without an item, while the amount is
    // always printed.
    struct TRow {
        const char* Date;
        const char* Currency;   // "" prints nothing
        double Amount;
    };
    // Name is both the printed caption and a part of the element names: "Prijmy" gives
    // NadpisPrijmy, TxtPrijmyDatum and PrijmyDatum. The two lists therefore share no element name,
    // though their columns stand at the same places.
    struct TList {
        const char* Name;
        std::vector<TRow> Rows;
        std::vector<std::pair<const char*, double>> Totals;
    };

    // Lays the lists one under another on a single A4 page. Tests call it once, before an export,
    // because it also sets the spool directory and fills the report.
    void Make(const std::vector<TList>& lists)
    {
        RpSetSpoolDir(tmp.file("spool"));
        TRpPage p;
        p.Number = 1;
        p.Width = 21000;
        p.Height = 29700;
        TRpLength y = 0;
        int instance = 0;
        // The lambdas hold y and instance by reference, so each item lands where these two stand
        // at the time of the call. The return type has to be written out: without it a copy would
        // be returned, and the number could not be set on the item in the page.
        const auto text = [&](TRpBandKind band, const QString& element, TRpLength x, TRpLength w, const QString& t,
                              TRpAlignment align = TRpAlignment::Left) -> TRpItem& {
            return AddText(p, band, instance, element, x, w, y, t, align);
        };
        const auto amount = [&](TRpBandKind band, const QString& element, double v) {
            TRpItem& i = text(band, element, 15000, 4000, QLocale(QLocale::Czech).toString(v, 'f', 2), TRpAlignment::Right);
            i.Value = v;
            i.Format = "#,##0.00";
        };
        for (const TList& l : lists) {
            const QString name = l.Name;
            // The caption and the titles share one band instance but stand 5.5 mm apart. They have
            // to come out as two rows, so the instance alone does not decide what a row is.
            ++instance;
            text(TRpBandKind::GroupHeader, "Nadpis" + name, 0, 10000, name);
            y += 550;
            text(TRpBandKind::GroupHeader, "Txt" + name + "Datum", 0, 3000, "Datum");
            text(TRpBandKind::GroupHeader, "Txt" + name + "Mena", 13900, 1000, "Měna");
            text(TRpBandKind::GroupHeader, "Txt" + name + "Castka", 15000, 4000, "Částka", TRpAlignment::Right);
            y += 450;
            for (const TRow& r : l.Rows) {
                // Each row of the list is an instance of its own, as a generator would number
                // them.
                ++instance;
                text(TRpBandKind::SubDetail, name + "Datum", 0, 3000, r.Date);
                if (*r.Currency)
                    text(TRpBandKind::SubDetail, name + "Mena", 13900, 1000, r.Currency);
                amount(TRpBandKind::SubDetail, name + "Castka", r.Amount);
                y += 450;
            }
            // All totals of a list share one footer instance and the same element names, and only
            // their height on the page differs. "Celkem EUR" and "Celkem Kč" must still be
            // separate rows.
            ++instance;
            for (const auto& [caption, total] : l.Totals) {
                text(TRpBandKind::GroupFooter, "TxtCelkem" + name, 0, 4000, caption);
                amount(TRpBandKind::GroupFooter, "Celkem" + name, total);
                y += 450;
            }
        }
        report.AddPage(p);
    }

    // Exports to the same file each time and returns its text, decoded from UTF-8.
    QString Csv()
    {
        RpExportCsv(report, tmp.file("r.csv"));
        return QString::fromUtf8(ReadFile(tmp.file("r.csv")));
    }

    orbela::test::TempDir tmp;
    TRpPreparedReport report;
};

TEST_F(RpExportLists, EachRowOfTheListsAndTheirTotalsHasACellForEveryTitle)
{
    // The row without a currency is counted in the Kč total: 12.5 + 7 = 19.5. It also checks that
    // a gap in the middle does not move the amount into the currency column.
    Make({{"Prijmy", {{"1.5.2026", "EUR", 60}, {"1.5.2026", "Kč", 12.5}, {"2.5.2026", "", 7}},
           {{"Celkem EUR", 60}, {"Celkem Kč", 19.5}}},
          {"Vydaje", {{"3.5.2026", "Kč", 70.55}}, {{"Celkem Kč", 70.55}}}});
    // The caption row has one text but still three cells. In the total rows the label takes the
    // first cell, the currency cell stays empty, and the amount stands in the third.
    EXPECT_EQ(Csv().toStdString(), "Prijmy;;\r\n"
                                   "Datum;Měna;Částka\r\n"
                                   "1.5.2026;EUR;60,00\r\n"
                                   "1.5.2026;Kč;12,50\r\n"
                                   "2.5.2026;;7,00\r\n"
                                   "Celkem EUR;;60,00\r\n"
                                   "Celkem Kč;;19,50\r\n"
                                   "Vydaje;;\r\n"
                                   "Datum;Měna;Částka\r\n"
                                   "3.5.2026;Kč;70,55\r\n"
                                   "Celkem Kč;;70,55\r\n");
    // The same eleven rows in the workbook. Dates here are texts because their items carry no
    // Value, so only amounts show a format, and 12,50 is stored as 12.5.
    RpExportXlsx(report, tmp.file("r.xlsx"));
    EXPECT_EQ(SheetText(tmp.file("r.xlsx"), 3).toStdString(),
              "Prijmy;;\nDatum;Měna;Částka\n1.5.2026;EUR;60 [#,##0.00]\n1.5.2026;Kč;12.5 [#,##0.00]\n"
              "2.5.2026;;7 [#,##0.00]\nCelkem EUR;;60 [#,##0.00]\nCelkem Kč;;19.5 [#,##0.00]\nVydaje;;\n"
              "Datum;Měna;Částka\n3.5.2026;Kč;70.55 [#,##0.00]\nCelkem Kč;;70.55 [#,##0.00]\n");
}

TEST_F(RpExportLists, ListsWithoutRowsKeepTheirTotalsUnderTheirTitles)
{
    // With no rows, the titles alone can say that the total belongs in the third column. A total
    // of zero is a value like any other and is written as 0,00, not left blank.
    Make({{"Prijmy", {}, {{"Celkem", 0}}}, {"Vydaje", {}, {{"Celkem", 0}}}});
    EXPECT_EQ(Csv().toStdString(), "Prijmy;;\r\nDatum;Měna;Částka\r\nCelkem;;0,00\r\n"
                                   "Vydaje;;\r\nDatum;Měna;Částka\r\nCelkem;;0,00\r\n");
}

// Blanks at the ends of a text are not seen on the page: a field joined to an
// empty one by a blank, or a blank alone, fills its cell with what shows.
TEST_F(RpExport, BlanksAtTheEndsOfATextStayOutOfItsCell)
{
    // A report of its own, so the pages prepared by SetUp do not mix with these items. It has no
    // column header, and the columns follow from the detail items alone.
    TRpPreparedReport form;
    TRpPage p;
    p.Number = 1;
    p.Width = 6000;
    p.Height = 4000;
    const struct {
        int Row;
        const char* Element;
        TRpLength X;
        const char* Text;
    } items[] = {{1, "Popis", 0, "Firma:"},
                 {1, "Firma", 2000, " "},
                 {1, "Symboly", 4000, "KS   SS "},
                 {2, "Popis", 0, "Příkaz k úhradě "},
                 {2, "Firma", 2000, " Řekl \"ano\"; pak\n"}};
    // Add gives no element name, so it is set through the returned reference. The row number
    // serves both as the band instance and as the height, 4 and 8 mm.
    for (const auto& i : items)
        Add(p, TRpBandKind::Detail, i.Row, i.X, i.Row * 400, i.Text).Element = i.Element;
    form.AddPage(p);
    RpExportCsv(form, tmp.file("f.csv"));
    // Only the ends are cut: the three blanks inside "KS   SS" stay, and the lone blank leaves an
    // empty cell. The line break at the end of the quoted text goes as well. The second row has no
    // third item but still ends with a separator for that column.
    EXPECT_EQ(Read("f.csv"), QString("Firma:;;KS   SS\r\n"
                                      "Příkaz k úhradě;\"Řekl \"\"ano\"\"; pak\";\r\n"));
    RpExportXlsx(form, tmp.file("f.xlsx"));
    EXPECT_EQ(SheetText(tmp.file("f.xlsx"), 3).toStdString(),
              "Firma:;;KS   SS\nPříkaz k úhradě;Řekl \"ano\"; pak;\n");
}

// A cash book of two pages as the report makes it: a three-line selection
// caption just above the column titles, dates of nine and ten characters in a
// 17 mm column, a wrapped text and amounts wider than their boxes.
class RpExportCashBook : public ::testing::Test {
protected:
    // Positions and alignment are kept in one table that the titles, rows and totals all use, so a
    // value and its title share the same box.
    struct TColumn {
        const char* Element;
        TRpLength X, W;
        TRpAlignment Alignment;
    };
    // The columns are 1 mm apart. At 2 mm a character the date box holds 8 characters and
    // "12.10.2026" needs 10; an amount box holds 10 and "12 345 678,90" needs 13. The text export
    // has to find room for them without cutting or shifting a neighbour.
    static constexpr TColumn kColumns[] = {{"Datum", 1000, 1700, TRpAlignment::Left},
                                           {"Doklad", 2800, 2200, TRpAlignment::Left},
                                           {"Text", 5100, 10500, TRpAlignment::Left},
                                           {"Prijem", 15700, 2100, TRpAlignment::Right},
                                           {"Vydej", 17900, 2100, TRpAlignment::Right}};

    void SetUp() override
    {
        RpSetSpoolDir(tmp.file("spool"));
        report.SetTitle("Pokladní kniha");
        // Page places the header bands and the titles; the rows and totals are added here below
        // them.
        TRpPage first = Page(1);
        Add(first, TRpBandKind::GroupHeader, 1, "DoklRadaS1", 1000, 3950, 12000, "Dokladová řada: P ... Pokladna");
        const struct {
            const char* Cells[5];   // "" prints nothing
            int Lines;
        } rows[] = {
            {{"převod", "", "", "1 000,00", ""}, 1},
            {{"20.5.2026", "P0004", "Tržba za zboží", "17 186,10", ""}, 1},
            {{"12.10.2026", "P0005", "Cestovní náhrady – služební cesta do Českých\nBudějovic a zpět vlakem", "",
              "2 500,00"},
             2},
            {{"31.12.2026", "P0006", "Úhrada faktury č. 2026/0147", "", "12 345 678,90"}, 1},
        };
        TRpLength y = 4470;
        int instance = 0;
        for (const auto& r : rows) {
            ++instance;
            for (int k = 0; k < 5; ++k)
                if (*r.Cells[k]) {
                    // The first row prints "převod" in the date column under another element name.
                    // Its column can be found only from its position, not from the name.
                    TRpItem& i = Add(first, TRpBandKind::Detail, instance, k == 0 && instance == 1 ? "Znacka" : kColumns[k].Element,
                                     kColumns[k].X, y, kColumns[k].W, r.Cells[k], kColumns[k].Alignment);
                    // The wrapped text gets a box of 800 for its two lines, while the other cells
                    // of that row stay at 400.
                    i.H = 400 * r.Lines;
                }
            // Rows follow with a gap of 0.5 mm: they start at 4470, 4920 and 5370, and the last at
            // 6220, after the row of two lines.
            y += 50 + 400 * r.Lines;
        }
        Totals(first, TRpBandKind::GroupFooter, y + 150, "Celkem za řadu P");
        report.AddPage(first);
        // The second page has headers and a summary but no detail row, so its totals have only the
        // titles above them to line up with.
        TRpPage second = Page(2);
        Totals(second, TRpBandKind::Summary, 3950, "");
        report.AddPage(second);
    }

    TRpPage Page(int number)
    {
        TRpPage p;
        p.Number = number;
        p.Width = 21000;
        p.Height = 29700;
        Add(p, TRpBandKind::PageHeader, number, "NazevSestavy", 3700, 1000, 11000, "Pokladní kniha").LineHeight = 550;
        Add(p, TRpBandKind::PageHeader, number, "CisloStrany", 16000, 1000, 4000, QString("Strana %1").arg(number),
            TRpAlignment::Right);
        Add(p, TRpBandKind::PageHeader, number, "DatumCas", 16000, 1500, 4000, "15.5.2026 9:30:00", TRpAlignment::Right);
        Add(p, TRpBandKind::PageHeader, number, "NastavenaFirma", 3700, 1700, 11000, "Orbela s.r.o., Pražská 12, 602 00 Brno");
        TRpItem& caption = Add(p, TRpBandKind::PageHeader, number, "PodminkaVyberu", 3700, 2200, 11000,
                               "Všechny záznamy\nObdobí od 1.1.2026 do 31.12.2026 (Datum)\nDokladová řada P");
        // Three lines of 350 make 1050. From 2200 the caption reaches 3250, exactly where the
        // column titles begin, so rounding to text lines could easily put its last line on theirs.
        caption.H = 1050;
        caption.LineHeight = 350;
        const char* titles[] = {"Datum", "Doklad", "Text", "Příjem", "Výdej"};
        for (int k = 0; k < 5; ++k)
            Add(p, TRpBandKind::ColumnHeader, number, QString("Txt") + kColumns[k].Element, kColumns[k].X, 3250,
                kColumns[k].W, titles[k], kColumns[k].Alignment);
        return p;
    }

    void Totals(TRpPage& p, TRpBandKind band, TRpLength y, const QString& label)
    {
        // The summary passes an empty label and gets no item for it, which leaves the record count
        // as the leftmost text of that row.
        if (!label.isEmpty())
            Add(p, band, 1, "TxtCelkemS1", 1000, y, 6000, label);
        Add(p, band, 1, "PocetZaznamu", 9000, y, 4000, "Záznamů: 4");
        // Both totals agree with the rows: 1000 + 17186.10 = 18186.10 and 2500 + 12345678.90 =
        // 12348178.90. The second is as long as the widest amount.
        Add(p, band, 1, "CelkemPrijem", kColumns[3].X, y, kColumns[3].W, "18 186,10", TRpAlignment::Right);
        Add(p, band, 1, "CelkemVydej", kColumns[4].X, y, kColumns[4].W, "12 348 178,90", TRpAlignment::Right);
    }

    static TRpItem& Add(TRpPage& p, TRpBandKind band, int instance, const QString& element, TRpLength x, TRpLength y,
                        TRpLength w, const QString& text, TRpAlignment align = TRpAlignment::Left)
    {
        // This helper takes y before w and AddText takes w before y. Both are lengths, so the
        // compiler would not notice a swap.
        return AddText(p, band, instance, element, x, w, y, text, align);
    }

    orbela::test::TempDir tmp;
    TRpPreparedReport report;
};

TEST_F(RpExportCashBook, TextKeepsEveryTextWholeInItsColumn)
{
    RpExportText(report, tmp.file("r.txt"));
    const QByteArray bytes = ReadFile(tmp.file("r.txt"));
    // The checks after the golden describe what any correct layout must fulfil. They still hold
    // the export to account when the goldens have just been rewritten.
    ExpectGolden(bytes, "CashBook.txt");

    const QStringList lines = QString::fromUtf8(bytes).split('\n');
    // Every line of every text stands whole in the file.
    for (int n = 0; n < report.PageCount(); ++n)
        for (const TRpItem& i : report.Page(n)->Items)
            for (const QString& part : i.Text.split('\n'))
                EXPECT_FALSE(lines.filter(part).isEmpty()) << part.toStdString();
    // Returns the first line that holds the text, so a text that occurs on both pages is found on
    // the first one.
    const auto lineOf = [&](const QString& text) {
        for (const QString& l : lines)
            if (l.contains(text))
                return l;
        ADD_FAILURE() << "no line holds " << text.toStdString();
        return QString();
    };
    // The first line with this word is the title line of page 1. Comparing it whole shows that no
    // part of the caption above has slipped onto it.
    const QString titles = lineOf("Příjem");
    EXPECT_EQ(titles.simplified().toStdString(), "Datum Doklad Text Příjem Výdej");
    // Found first in the selection caption, which stands above the group header with the similar
    // text. Equality shows that the caption's last line has a line to itself.
    EXPECT_EQ(lineOf("Dokladová řada P").simplified().toStdString(), "Dokladová řada P");
    // A left-aligned value starts where its title starts, a right-aligned one
    // ends where its title ends.
    const auto start = [](const QString& line, const QString& text) { return int(line.indexOf(text)); };
    // The position just after the text, so texts of different length can be compared by their
    // right ends.
    const auto end = [](const QString& line, const QString& text) { return int(line.indexOf(text) + text.size()); };
    // Row names a text that picks the line, Value the cell looked at. "Budějovic" is the second
    // line of the wrapped text and must start under the title as the first line does.
    const struct {
        const char* Row;    // a text of the row
        const char* Value;
        const char* Title;
        bool Right;
    } cells[] = {
        {"P0004", "20.5.2026", "Datum", false},      {"P0005", "12.10.2026", "Datum", false},
        {"P0004", "P0004", "Doklad", false},         {"P0005", "P0005", "Doklad", false},
        {"P0005", "Cestovní", "Text", false},        {"Budějovic", "Budějovic", "Text", false},
        {"P0004", "17 186,10", "Příjem", true},      {"P0006", "12 345 678,90", "Výdej", true},
        {"Celkem za řadu", "18 186,10", "Příjem", true}, {"Celkem za řadu", "12 348 178,90", "Výdej", true},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.Value);
        const QString row = lineOf(c.Row);
        if (c.Right)
            EXPECT_EQ(end(row, c.Value), end(titles, c.Title)) << row.toStdString();
        else
            EXPECT_EQ(start(row, c.Value), start(titles, c.Title)) << row.toStdString();
    }
}

// A cash journal by columns as the generator makes it: groups by column and by
// kind nested in them, each footer with its record count and total, a summary.
// The bands follow each other closely; only a column's header stands 3 mm below
// the band before it. A document's text fills its column, and the largest
// amount is wider than its box when counted at 2 mm a character, though the
// page shows it inside (its font is narrower).
class RpExportNestedGroups : public ::testing::Test {
protected:
    // Field names the dataset column and the element that prints it; Title is the printed heading.
    struct TColumn {
        const char* Field;
        const char* Title;
        TRpLength X, W;
        TRpAlignment Alignment;
    };
    // At 2 mm a character the Text column holds 8000 / 200 = 40 characters, the amount column 9,
    // and the mark column 2, less than its own title "P/V". The columns are close enough that any
    // overflow would run into the next one.
    static constexpr TColumn kColumns[] = {{"Datum", "Datum", 0, 1800, TRpAlignment::Left},
                                           {"Doklad", "Doklad", 2000, 1800, TRpAlignment::Left},
                                           {"Text", "Text", 4000, 8000, TRpAlignment::Left},
                                           {"SmerPlatby", "P/V", 12200, 400, TRpAlignment::Left},
                                           {"Celkem", "Částka", 12700, 1800, TRpAlignment::Right}};

    void SetUp() override
    {
        RpSetSpoolDir(tmp.file("spool"));
        // Here a report definition goes through the generator, so band instances and positions are
        // those it produces, not ones typed into the test.
        TRpReport r;
        r.Title = "Peněžní deník podle sloupců";
        r.DataSet = "Denik";
        r.Page.Paper = "Custom";
        // 16500 less two margins of 1000 leaves 14500, which is where the amount column ends
        // (12700 + 1800) and how long the rule is.
        r.Page.PaperWidth = 16500;
        r.Page.PaperHeight = 20000;
        r.Page.LeftMargin = r.Page.TopMargin = r.Page.RightMargin = r.Page.BottomMargin = 1000;

        TRpBand& page = r.AddBand(TRpBandKind::PageHeader, "ZahlaviStrany");
        page.Height = 600;
        Label(page, "NazevSestavy", r.Title, 0, 0, 8000);
        Expr(page, "CisloStrany", "'Strana '+PAGENUMBER", 10500, 0, 4000).Alignment = TRpAlignment::Right;
        TRpBand& titles = r.AddBand(TRpBandKind::ColumnHeader, "ZahlaviSloupcu");
        titles.Height = 500;
        for (const TColumn& c : kColumns)
            Label(titles, QString("Txt") + c.Field, c.Title, c.X, 0, c.W).Alignment = c.Alignment;
        // The rule has a band of its own, 1 mm high, tied to the column header by Parent. It holds
        // no text, so it must not become a row.
        TRpBand& rule = r.AddBand(TRpBandKind::Child, "Cara");
        rule.Parent = titles.Name;
        rule.Height = 100;
        auto& line = rule.Add<TRpShape>("CaraSloupcu");
        line.Shape = TRpShapeKind::HorizontalLine;
        Box(line, 0, 0, 14500);

        // Top shifts the contents of the header down. The outer group has 300, the only gap
        // between bands, and the text test expects one blank line for it.
        const struct {
            const char* Field;
            const char* Caption;
            TRpLength Top;
        } groups[] = {{"Sloupec", "Sloupec:", 300}, {"Druh", "Druh:", 0}};
        for (int level = 1; level <= 2; ++level) {
            const auto& g = groups[level - 1];
            TRpBand& header = r.AddBand(TRpBandKind::GroupHeader, QString("ZahlaviSkupinyS%1").arg(level));
            header.Expression = QString("Denik.") + g.Field;
            // Refers to the detail band by its name; that band is added further down.
            header.DataBand = "Detail";
            header.Height = g.Top + 500;
            Label(header, QString("Txt%1S%2").arg(g.Field).arg(level), g.Caption, 0, g.Top, 1800);
            Expr(header, QString("%1S%2").arg(g.Field).arg(level), g.Field, 2000, g.Top, 1800);
        }
        TRpBand& detail = r.AddBand(TRpBandKind::Detail, "Detail");
        detail.Height = 500;
        for (const TColumn& c : kColumns) {
            // The element carries the field's name, and the matching title has the same name with
            // "Txt" in front.
            auto& t = detail.Add<TRpDBText>(c.Field);
            t.DataSet = "Denik";
            t.DataField = c.Field;
            t.Alignment = c.Alignment;
            if (QString(c.Field) == "Celkem")
                t.Format = "#,##0.00";
            Box(t, c.X, 0, c.W);
        }
        // Footers are added from the inner level to the outer, the mirror of the headers, because
        // the nested group closes first.
        for (int level = 2; level >= 1; --level) {
            TRpBand& footer = r.AddBand(TRpBandKind::GroupFooter, QString("PataSkupinyS%1").arg(level));
            footer.Header = QString("ZahlaviSkupinyS%1").arg(level);
            // The level gives the number of stars, so the outer footer prints "Záznamů: 3  *" and
            // the inner ones end in two. The marks go in quotes because they become part of an
            // expression.
            Totals(footer, QString("S%1").arg(level), QString("'  %1'").arg(QString(level, '*')));
        }
        TRpBand& summary = r.AddBand(TRpBandKind::Summary, "Souhrn");
        Label(summary, "TxtCelkem", "Celkem", 4000, 0, 3000);
        // Totals builds an expression that ends in "COUNT+", so an operand must follow; the quoted
        // empty text supplies one that prints nothing.
        Totals(summary, "", "''");

        // Values in AddRow follow the order of these field names. The resolver gets only a plain
        // pointer, so the dataset has to live until RpGenerate is done.
        auto data = std::make_unique<TRpMemDataset>("Denik", QStringList{"Sloupec", "Druh", "Datum", "Doklad", "Text",
                                                                         "SmerPlatby", "Celkem"});
        const QString full = "Platba dokladu ktery by mohl byt delsi x";   // 40 characters
        // Rows stand in group order: column 1 with kinds TR 01 and TR 02, then column 2 with TR 01
        // again. That makes three inner groups in two outer ones.
        data->AddRow({qint64(1), "TR 01", QDate(2026, 1, 5), "P0001", "Tržba", "P", 1500.0});
        data->AddRow({qint64(1), "TR 01", QDate(2026, 2, 12), "B0003", "Tržba z účtu", "P", 48500.0});
        data->AddRow({qint64(1), "TR 02", QDate(2026, 3, 1), "P0002", full, "P", 1234567.89});
        data->AddRow({qint64(2), "TR 01", QDate(2026, 12, 31), "P0007", "Nákup", "V", -2500.5});
        TRpDatasetResolver res;
        res.Add(data.get());
        TRpFixedMeasurer measurer;
        report.SetTitle(r.Title);
        for (const TRpPage& p : RpGenerate(r, res, measurer))
            report.AddPage(p);
    }

    static void Box(TRpElement& e, TRpLength x, TRpLength y, TRpLength w)
    {
        e.Left = x;
        e.Top = y;
        e.Width = w;
        // Every element is one 4 mm line high, inside bands of 5 mm.
        e.Height = 400;
    }
    static TRpLabel& Label(TRpBand& b, const QString& name, const QString& caption, TRpLength x, TRpLength y,
                           TRpLength w)
    {
        auto& l = b.Add<TRpLabel>(name);
        l.Caption = caption;
        Box(l, x, y, w);
        return l;
    }
    static TRpExpr& Expr(TRpBand& b, const QString& name, const QString& expression, TRpLength x, TRpLength y,
                         TRpLength w)
    {
        auto& e = b.Add<TRpExpr>(name);
        e.Expression = expression;
        Box(e, x, y, w);
        return e;
    }
    // A record count with level marks at the left, the total under the amounts.
    static void Totals(TRpBand& b, const QString& suffix, const QString& marks)
    {
        b.Height = 500;
        // The reset after printing makes each footer count its own group. A running count would
        // show 3, not 1, in the footer of the second kind.
        Expr(b, "PocetZaznamu" + suffix, "'Záznamů: '+COUNT+" + marks, 0, 0, 4000).ResetAfterPrint = true;
        TRpExpr& sum = Expr(b, "CelkemCelkem" + suffix, "SUM(Denik.Celkem)", kColumns[4].X, 0, kColumns[4].W);
        sum.ResetAfterPrint = true;
        sum.Format = "#,##0.00";
        // The total 1 284 567,89 has 12 characters, more than the 9 that fit the box at 2 mm each.
        sum.AutoSize = true;
        sum.Alignment = TRpAlignment::Right;
    }

    // Takes the export function as a parameter, so the formats share one way of writing and
    // reading back. The result is decoded from UTF-8, and callers encode it again for the golden.
    QString Export(void (*exporter)(TRpPreparedReport&, const QString&), const QString& name)
    {
        exporter(report, tmp.file(name));
        QFile f(tmp.file(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    orbela::test::TempDir tmp;
    TRpPreparedReport report;
};

TEST_F(RpExportNestedGroups, EveryBandInstanceIsARowOfItsOwnWithEachTotalInItsCell)
{
    const QString csv = Export(RpExportCsv, "r.csv");
    ExpectGolden(csv.toUtf8(), "NestedGroups.csv");
    // Two headers or two footers never share a row, and every row has a cell
    // for each column.
    const QStringList rows = csv.split("\r\n", Qt::SkipEmptyParts);
    for (const QString& row : rows) {
        // Four separators make five cells. Counting them is enough because no text in this report
        // contains a semicolon.
        EXPECT_EQ(row.count(';'), 4) << row.toStdString();
        EXPECT_LE(row.count("Záznamů"), 1) << row.toStdString();
        EXPECT_FALSE(row.contains("Sloupec:") && row.contains("Druh:")) << row.toStdString();
    }
    // Amounts as a spreadsheet reads them: no thousands separator, a decimal comma.
    EXPECT_TRUE(rows.contains("Záznamů: 3  *;;;;1284567,89")) << csv.toStdString();
    EXPECT_TRUE(rows.contains("1.3.2026;P0002;Platba dokladu ktery by mohl byt delsi x;P;1234567,89"))
        << csv.toStdString();

    // The workbook: the same rows, totals, amounts and dates as numbers with their formats.
    RpExportXlsx(report, tmp.file("r.xlsx"));
    ExpectGolden(SheetText(tmp.file("r.xlsx"), 5), "NestedGroups.xlsx.txt");

    // The page: each band instance stands where the page has it.
    ExpectGolden(Export(RpExportHtml, "r.html").toUtf8(), "NestedGroups.html");
}

TEST_F(RpExportNestedGroups, TextKeepsThePagesOrderAndEveryTextInItsColumn)
{
    const QString txt = Export(RpExportText, "r.txt");
    ExpectGolden(txt.toUtf8(), "NestedGroups.txt");
    const QStringList lines = txt.split('\n');
    const auto lineOf = [&](const QString& text) {
        for (const QString& l : lines)
            if (l.contains(text))
                return l;
        ADD_FAILURE() << "no line holds " << text.toStdString();
        return QString();
    };
    const QString titles = lineOf("Částka");
    // Positions are taken from the title line itself, so the checks do not depend on how wide the
    // export makes the columns.
    const int mark = int(titles.indexOf("P/V"));
    const int amountEnd = int(titles.indexOf("Částka") + QString("Částka").size());
    // Each document's mark stands under its title, before the amount, and each
    // amount or total ends where its title ends.
    for (const char* document : {"P0001", "B0003", "P0002", "P0007"}) {
        SCOPED_TRACE(document);
        const QString row = lineOf(document);
        // For P0002 the text fills all 40 characters of its column, and the mark must still stand
        // under its title with a blank after it.
        EXPECT_TRUE(QString("PV").contains(row.at(mark)) && row.at(mark + 1) == ' ') << row.toStdString();
        EXPECT_EQ(row.size(), amountEnd) << row.toStdString();   // the amount ends the row
    }
    const int counts = int(lines.filter("Záznamů").size());
    // Three footers by kind, two by column and the summary.
    EXPECT_EQ(counts, 6);
    for (const QString& l : lines.filter("Záznamů"))
        EXPECT_EQ(l.size(), amountEnd) << l.toStdString();
    // The rows follow the page's order; bands that touch each other have no
    // blank line between them, a column's header has one above it.
    const QStringList body = lines.mid(int(lines.indexOf(titles)) + 1);
    // Each line is reduced to its first word and an empty line to "-", so the order of the bands
    // can be compared as one string. The last "-" is the empty piece that split gives after the
    // final line end.
    QStringList firsts;
    for (const QString& l : body)
        firsts << (l.isEmpty() ? QString("-") : l.simplified().section(' ', 0, 0));
    EXPECT_EQ(firsts.join(' ').toStdString(),
              "- Sloupec: Druh: 5.1.2026 12.2.2026 Záznamů: Druh: 1.3.2026 Záznamů: Záznamů: "
              "- Sloupec: Druh: 31.12.2026 Záznamů: Záznamů: Záznamů: -");
}

TEST(RpExportFormat, MasksBecomeSpreadsheetFormats)
{
    // Plain masks pass unchanged and an empty one stays empty. A text after the digits is dropped,
    // so "#,##0.00 Kč" gives "#,##0.00".
    const struct {
        const char* Mask;
        const char* Format;
    } cases[] = {{"#,##0.00", "#,##0.00"}, {"0.000", "0.000"}, {"0", "0"}, {"#,##0", "#,##0"}, {"", ""},
                 {"#,##0.00 Kč", "#,##0.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(RpSpreadsheetFormat(c.Mask), c.Format) << c.Mask;
}

} // namespace
