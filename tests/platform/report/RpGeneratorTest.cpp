// The band generator over memory datasets and the fixed measurer (2 mm a character,
// 4 mm a line). Pages are compared as short dumps: per page, each text with the
// top of its box in mm ("p1: H@10 D1@15 | F@85").

#include "platform/db/DbFixture.h"
#include "platform/report/RpEnvironment.h"
#include "platform/report/RpGenerator.h"
#include "platform/report/RpPreparedReport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace orbela::report;

namespace {

// Every case may open tables of its own.
class RpGenerator : public orbela::db::test::DbFixture {};

// Texts and their tops, page by page; texts of the page footer after a '|'.
std::string Tops(const std::vector<TRpPage>& pages)
{
    QString r;
    for (const TRpPage& p : pages) {
        r += QStringLiteral("p%1:").arg(p.Number);
        // The bar goes in once per page, before the first footer text. Every text after it reads
        // as footer text, so the dump relies on the page footer's items coming after those of the
        // other bands in p.Items.
        bool footer = false;
        for (const TRpItem& i : p.Items) {
            // Boxes and other items without text are skipped, so a page holding nothing but
            // rectangles dumps as "p1:" alone. Tests of such items must look at Items or Dump()
            // instead.
            if (i.Kind != TRpItemKind::Text)
                continue;
            if (i.Band == TRpBandKind::PageFooter && !footer) {
                r += QStringLiteral(" |");
                footer = true;
            }
            // Line breaks of wrapped texts become '/', which keeps each page on one dump line. The
            // replacement changes the string in place, so it works on a copy of the item's text.
            // Lengths are in hundredths of a millimetre: 2001 prints as 20.01 and 1000 as 10.
            r += QStringLiteral(" %1@%2").arg(QString(i.Text).replace('\n', '/'), RpLengthText(i.Y));
        }
        r += '\n';
    }
    return r.toStdString();
}

// A report on a page 100 mm tall with 10 mm margins: 80 mm of body.
struct Builder {
    // The report lives on the heap and the builder can only be moved, not copied. References to
    // its bands stay valid when a builder is returned from a helper, because only the pointer
    // changes hands.
    std::unique_ptr<TRpReport> r = std::make_unique<TRpReport>();
    explicit Builder(const QString& dataSet = "Data")
    {
        r->DataSet = dataSet;
        r->Page.Paper = "Custom";
        r->Page.PaperWidth = 10000;
        r->Page.PaperHeight = 10000;
        // The body runs from 1000 to 10000 - 1000 = 9000, so the first band of a page shows as
        // "@10" and nothing may reach below 90 mm.
        r->Page.LeftMargin = r->Page.TopMargin = r->Page.RightMargin = r->Page.BottomMargin = 1000;
    }
    // A band with one expression element that fills it.
    TRpBand& Band(TRpBandKind kind, const QString& name, TRpLength height, const QString& expr = QString())
    {
        TRpBand& b = r->AddBand(kind, name);
        b.Height = height;
        if (!expr.isEmpty()) {
            auto& e = b.Add<TRpExpr>(name + "Text");
            e.Expression = expr;
            e.Width = 6000;
            // The element is at most one measured line high (400) and sits at the top of its band.
            // The dumped top of the text is therefore the top of the band, whatever the band's
            // height.
            e.Height = std::min<TRpLength>(height, 400);
        }
        return b;
    }
    TRpExpr& Expr(TRpBand& b, const QString& name, const QString& expr, bool reset = false)
    {
        auto& e = b.Add<TRpExpr>(name);
        e.Expression = expr;
        e.Width = 6000;
        e.Height = 400;
        // With reset, the element's own SUM or COUNT starts again from nothing after each time it
        // prints; without it, the total runs on to the end of the report.
        e.ResetAfterPrint = reset;
        return e;
    }
};

// N equals the row number, so page sums are easy to work out: rows 1 to 3 give 6. The caller owns
// the dataset and must keep it alive during the run, since the resolver is handed a plain pointer.
std::unique_ptr<TRpMemDataset> Numbers(int n, const QString& name = "Data")
{
    auto d = std::make_unique<TRpMemDataset>(name, QStringList{"N"});
    for (int i = 1; i <= n; ++i)
        d->AddRow({qint64(i)});
    return d;
}

// The outcome of one run. When error is set, pages is empty, because the exception leaves before
// the assignment in Generate; an empty pages without an error means that the report had nothing to
// print.
struct TRun {
    std::vector<TRpPage> pages;
    QStringList warnings;
    QString error;
};

TRun Generate(const TRpReport& r, TRpDatasetResolver& res)
{
    TRpFixedMeasurer m;
    TRun out;
    try {
        out.pages = RpGenerate(r, res, m, &out.warnings);
    } catch (const ERpError& e) {
        out.error = e.Message();
    }
    return out;
}

} // namespace

TEST_F(RpGenerator, Pagination)
{
    struct Case {
        const char* what;
        int rows;
        std::function<void(Builder&)> build;
        const char* expected;
    };
    const Case cases[] = {
        {"eight rows of 10 mm fill the 80 mm body exactly", 8,
         [](Builder& b) { b.Band(TRpBandKind::Detail, "D", 1000, "'D'+N"); },
         "p1: D1@10 D2@20 D3@30 D4@40 D5@50 D6@60 D7@70 D8@80\n"},
        {"0.01 mm over sends the eighth row to the next page", 8,
         [](Builder& b) { b.Band(TRpBandKind::Detail, "D", 1001, "'D'+N"); },
         "p1: D1@10 D2@20.01 D3@30.02 D4@40.03 D5@50.04 D6@60.05 D7@70.06\np2: D8@10\n"},
        {"the page footer's space is kept free", 8,
         [](Builder& b) {
             b.Band(TRpBandKind::Detail, "D", 1000, "'D'+N");
             // The footer stands at the bottom of the body, at 9000 - 500 = 8500, even when the
             // page has one row. The seventh row ends at 80 mm and the eighth would end at 90,
             // past the 85 mm left for rows, so it moves to page 2.
             b.Band(TRpBandKind::PageFooter, "F", 500, "'F'+PAGENUMBER");
         },
         "p1: D1@10 D2@20 D3@30 D4@40 D5@50 D6@60 D7@70 | F1@85\np2: D8@10 | F2@85\n"},
        {"page header, column header and its child on every page", 7,
         [](Builder& b) {
             b.Band(TRpBandKind::PageHeader, "H", 1000, "'H'+PAGENUMBER");
             b.Band(TRpBandKind::ColumnHeader, "C", 500, "'C'");
             // A child band prints right after the band named in Parent, so it repeats with the
             // column header. The three bands take 10 + 5 + 5 mm and rows start at 30 mm; the 60
             // mm left hold four rows of 15 mm.
             b.Band(TRpBandKind::Child, "CC", 500, "'CC'").Parent = "C";
             b.Band(TRpBandKind::Detail, "D", 1500, "'D'+N");
         },
         "p1: H1@10 C@20 CC@25 D1@30 D2@45 D3@60 D4@75\np2: H2@10 C@20 CC@25 D5@30 D6@45 D7@60\n"},
        {"a row that stretches past the body goes alone onto a page, clipped", 3,
         [](Builder& b) {
             TRpBand& d = b.Band(TRpBandKind::Detail, "D", 500, "'D'+N");
             // Only row 2 has a long text. For rows 1 and 3 the expression gives an empty text,
             // which puts no item on the page, so their dumps show just D1 and D3.
             auto& tall = b.Expr(d, "Tall", "IF(N=2, '" + QString("x ").repeated(30) + "', '')");
             tall.AutoStretch = true;
             tall.WordWrap = true;
             // The row needs 1 mm plus 30 lines of 4 mm, 121 mm in all, against a body of 80 mm.
             // It starts a page of its own, is cut at the bottom, and row 3 has to start another
             // page.
             tall.Top = 100;
             tall.Width = 200;   // one character a line: 30 lines of 4 mm
         },
         "p1: D1@10\np2: D2@10 x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x/x@11\np3: D3@10\n"},
        {"page totals: a page footer's sum that resets after print", 6,
         [](Builder& b) {
             b.Band(TRpBandKind::Detail, "D", 2000, "'D'+N");
             // The sum must hold only the rows printed on its page. Row 4 does not fit and causes
             // the break, so the first footer shows 1+2+3 = 6 and not 10; after the reset the
             // second shows 4+5+6 = 15.
             b.Expr(b.Band(TRpBandKind::PageFooter, "F", 500), "Sum", "'F'+SUM(N)", true);
         },
         "p1: D1@10 D2@30 D3@50 | F6@85\np2: D4@10 D5@30 D6@50 | F15@85\n"},
        {"a page footer's running sum", 6,
         [](Builder& b) {
             b.Band(TRpBandKind::Detail, "D", 2000, "'D'+N");
             // The same layout without the reset: the second footer adds its 15 to the 6 of the
             // first page and shows 21.
             b.Expr(b.Band(TRpBandKind::PageFooter, "F", 500), "Sum", "'F'+SUM(N)", false);
         },
         "p1: D1@10 D2@30 D3@50 | F6@85\np2: D4@10 D5@30 D6@50 | F21@85\n"},
        {"negative margins count as none", 2,
         [](Builder& b) {
             // A top margin of -500 is taken as 0, so rows start at 0 and not at -5 mm. The body
             // is then the whole 100 mm, where a second row of 60 mm does not fit after the first.
             b.r->Page.TopMargin = -500;
             b.r->Page.BottomMargin = 0;
             b.Band(TRpBandKind::Detail, "D", 6000, "'D'+N");
         },
         "p1: D1@0\np2: D2@0\n"},
    };
    for (const Case& c : cases) {
        // Each case gets a report, dataset and resolver of its own, so no band, sum or record
        // position carries over to the next case.
        Builder b;
        c.build(b);
        auto data = Numbers(c.rows);
        TRpDatasetResolver res;
        res.Add(data.get());
        const TRun run = Generate(*b.r, res);
        EXPECT_EQ(run.error, "") << c.what;
        EXPECT_EQ(Tops(run.pages), c.expected) << c.what;
    }
}

TEST_F(RpGenerator, ABandTallerThanTheBodyIsClippedWithAWarning)
{
    Builder b;
    TRpBand& d = b.Band(TRpBandKind::Detail, "Velky", 12000, "'D'+N");
    // This element starts at 1000 + 11000 = 12000, wholly below the body's end at 9000, so it is
    // left out of the page and the dump shows only D1 and D2.
    b.Expr(d, "Dole", "'dole'").Top = 11000;
    auto data = Numbers(2);
    TRpDatasetResolver res;
    res.Add(data.get());
    const TRun run = Generate(*b.r, res);
    EXPECT_EQ(Tops(run.pages), "p1: D1@10\np2: D2@10\n");
    // The warning is given for each printed band, not once per report: two rows that are too tall
    // give two equal texts.
    EXPECT_EQ(run.warnings, (QStringList{"Pás Velky je vyšší než stránka a byl oříznut.",
                                         "Pás Velky je vyšší než stránka a byl oříznut."}));
    // No item may reach past the bottom margin: paper of 10000 less 1000 leaves 9000. An item that
    // crosses this edge has to be cut, not just moved.
    for (const TRpPage& p : run.pages)
        for (const TRpItem& i : p.Items)
            EXPECT_LE(i.Y + i.H, 9000);
}

TEST_F(RpGenerator, TheSmallFormatAndABodyThatHoldsNoRow)
{
    // A small form placed on A4 at the right top: margins leave a body exactly
    // the form's size, and the detail is the form's height.
    const auto smallForm = [](TRpLength width, TRpLength height) {
        Builder b;
        // A default page setup replaces the builder's small one, and the margins below are worked
        // out against its A4 size of 21000 x 29700. For a form 10000 x 9900 the left margin is
        // 11000 and the bottom one 19800, which leaves exactly one form per page.
        b.r->Page = TRpPageSetup{};
        b.r->Page.TopMargin = 0;
        b.r->Page.RightMargin = 0;
        b.r->Page.LeftMargin = 21000 - width;
        b.r->Page.BottomMargin = 29700 - height;
        b.Band(TRpBandKind::Detail, "D", height, "'D'+N");
        return b;
    };
    {
        Builder b = smallForm(10000, 9900);
        auto data = Numbers(3);
        TRpDatasetResolver res;
        res.Add(data.get());
        const TRun run = Generate(*b.r, res);
        EXPECT_EQ(Tops(run.pages), "p1: D1@0\np2: D2@0\np3: D3@0\n");
        // The form's left edge comes from the left margin: 21000 - 10000 = 11000.
        EXPECT_EQ(run.pages[0].Items[0].X, 11000);
    }
    // Runs three rows through a layout with no space for them. A page break cannot help here, as
    // the next page would be just as full, so the run has to end with an error.
    const auto noRow = [](std::function<void(Builder&)> build) {
        Builder b;
        build(b);
        auto data = Numbers(3);
        TRpDatasetResolver res;
        res.Add(data.get());
        return Generate(*b.r, res);
    };
    const char* message = "Sestavu nelze připravit: na stránku se nevejde žádný řádek.";
    // The assignment replaces the whole report inside the builder. With a height of 0 the bottom
    // margin takes all 29700 and the body has no height.
    EXPECT_EQ(noRow([&](Builder& b) { b = smallForm(10000, 0); }).error, message);   // a zero form height
    EXPECT_EQ(noRow([](Builder& b) {
                  // The fixed bands take 4000 + 2000 + 2000 = 8000, which is the whole body, so
                  // not even a row of 5 mm is left any space.
                  b.Band(TRpBandKind::PageHeader, "H", 4000);
                  b.Band(TRpBandKind::ColumnHeader, "C", 2000);
                  b.Band(TRpBandKind::PageFooter, "F", 2000);
                  b.Band(TRpBandKind::Detail, "D", 500);
              }).error,
              message);
    EXPECT_EQ(noRow([](Builder& b) {
                  // The margins add up to 12000 on paper of 10000, so the body's height comes out
                  // below zero; this must give the same message as a full page.
                  b.r->Page.TopMargin = 6000;
                  b.r->Page.BottomMargin = 6000;
                  b.Band(TRpBandKind::Detail, "D", 500);
              }).error,
              message);
    // A page header that stretches over the whole body at run time.
    const TRun stretched = noRow([](Builder& b) {
        // By its design height of 4 mm this header would leave plenty of room. Its text, set
        // below, wraps to one character a line and 30 lines, 120 mm, so the lack of space shows
        // only once the header has been measured.
        auto& e = b.Expr(b.Band(TRpBandKind::PageHeader, "H", 400), "Dlouhy", "'x'+'y'+'z'+'w'+'v'+'u'");
        e.Width = 200;
        e.AutoStretch = true;
        e.WordWrap = true;
        e.Expression = QString("'") + QString("a ").repeated(30) + "'";
        b.Band(TRpBandKind::Detail, "D", 500);
    });
    EXPECT_EQ(stretched.error, message);
}

namespace {

// Invoices by series and month: (Rada, Mesic, Castka).
std::unique_ptr<TRpMemDataset> Invoices()
{
    // A group ends when its value changes from one row to the next, so the rows must be sorted by
    // Rada and then by Mesic.
    auto d = std::make_unique<TRpMemDataset>("Data", QStringList{"Rada", "Mesic", "Castka"});
    d->AddRow({"A", qint64(1), qint64(10)});
    d->AddRow({"A", qint64(1), qint64(20)});
    d->AddRow({"A", qint64(2), qint64(5)});
    // Mesic is 2 here as in the row before, while Rada changes from A to B. The inner group must
    // close and open again with the outer one; comparing Mesic alone would merge the two months.
    d->AddRow({"B", qint64(2), qint64(7)});
    d->AddRow({"B", qint64(3), qint64(1)});
    return d;
}

Builder TwoLevels(bool reset, bool detailEnabled = true)
{
    Builder b;
    // The taller paper keeps all bands on one page, so the expected tops show only the order of
    // the groups, with no page breaks in between.
    b.r->Page.PaperHeight = 30000;
    // Group headers nest in the order they are added, the first being the outermost. A field may
    // be written with its dataset's name, as here, or without it, as in G2.
    b.Band(TRpBandKind::GroupHeader, "G1", 400, "'G1 '+Rada").Expression = "Data.Rada";
    b.Band(TRpBandKind::GroupHeader, "G2", 400, "'G2 '+Mesic").Expression = "Mesic";
    // Disabling the detail removes its rows from the page and frees their space, yet the rows are
    // still read and still count in the totals of the footers.
    b.Band(TRpBandKind::Detail, "Detail", 400, "Castka").Enabled = detailEnabled;
    TRpBand& f2 = b.Band(TRpBandKind::GroupFooter, "F2", 400);
    f2.Header = "G2";
    // The footer prints once the next group's first row is known, but its fields must still come
    // from the group being closed. It shows "A1" for the first month although the next row already
    // has month 2.
    b.Expr(f2, "S2", "'F2 '+Rada+Mesic+'='+SUM(Castka)+' '+COUNT+'  **'", reset);
    TRpBand& f1 = b.Band(TRpBandKind::GroupFooter, "F1", 400);
    f1.Header = "G1";
    // Each element keeps totals of its own, so the reset of S2 does not touch S1: the inner
    // footers show 30 and then 5, and this one still shows 35. In the same way the summary reaches
    // 43 over 5 rows in every case.
    b.Expr(f1, "S1", "'F1 '+Rada+'='+SUM(Castka)+' '+COUNT+'  *'", reset);
    b.Band(TRpBandKind::Summary, "S", 400, "'S='+SUM(Castka)+' '+COUNT");
    return b;
}

} // namespace

TEST_F(RpGenerator, GroupsCloseInnermostFirstAndFootersShowTheirOwnKey)
{
    struct Case { const char* what; bool reset; bool detail; const char* expected; } cases[] = {
        {"sums reset after each footer", true, true,
         "p1: G1 A@10 G2 1@14 10@18 20@22 F2 A1=30 2  **@26 G2 2@30 5@34 F2 A2=5 1  **@38 F1 A=35 3  *@42 "
         "G1 B@46 G2 2@50 7@54 F2 B2=7 1  **@58 G2 3@62 1@66 F2 B3=1 1  **@70 F1 B=8 2  *@74 S=43 5@78\n"},
        {"running sums without reset", false, true,
         "p1: G1 A@10 G2 1@14 10@18 20@22 F2 A1=30 2  **@26 G2 2@30 5@34 F2 A2=35 3  **@38 F1 A=35 3  *@42 "
         "G1 B@46 G2 2@50 7@54 F2 B2=42 4  **@58 G2 3@62 1@66 F2 B3=43 5  **@70 F1 B=43 5  *@74 S=43 5@78\n"},
        {"a disabled detail still sums (only totals)", true, false,
         "p1: G1 A@10 G2 1@14 F2 A1=30 2  **@18 G2 2@22 F2 A2=5 1  **@26 F1 A=35 3  *@30 "
         "G1 B@34 G2 2@38 F2 B2=7 1  **@42 G2 3@46 F2 B3=1 1  **@50 F1 B=8 2  *@54 S=43 5@58\n"},
    };
    for (const Case& c : cases) {
        Builder b = TwoLevels(c.reset, c.detail);
        auto data = Invoices();
        TRpDatasetResolver res;
        res.Add(data.get());
        const TRun run = Generate(*b.r, res);
        EXPECT_EQ(run.error, "") << c.what;
        EXPECT_EQ(Tops(run.pages), c.expected) << c.what;
    }
}

TEST_F(RpGenerator, NewPageGroupsAndGroupsWithoutAnExpression)
{
    Builder b;
    b.Band(TRpBandKind::PageHeader, "H", 400, "'H'+PAGENUMBER");
    // A header without an expression makes one group of all the rows. It prints at the start and
    // is not repeated on page 2, and its footer waits until the last series has closed.
    b.Band(TRpBandKind::GroupHeader, "Once", 400, "'once'");
    TRpBand& g = b.Band(TRpBandKind::GroupHeader, "G", 400, "'G '+Rada");
    g.Expression = "Rada";
    // When Rada turns to B, the footer of A is printed first, on page 1, and only then does the
    // page break. The page header follows on page 2 before the header of B.
    g.NewPage = true;
    b.Band(TRpBandKind::Detail, "Detail", 400, "Castka");
    // A footer belongs to the header named in Header, so the link does not depend on the order in
    // which the bands were added.
    b.Band(TRpBandKind::GroupFooter, "F", 400, "'F '+Rada").Header = "G";
    b.Band(TRpBandKind::GroupFooter, "OnceEnd", 400, "'end '+COUNT").Header = "Once";
    auto data = Invoices();
    TRpDatasetResolver res;
    res.Add(data.get());
    const TRun run = Generate(*b.r, res);
    // No new page before the first group; the group without an expression prints once.
    EXPECT_EQ(Tops(run.pages), "p1: H1@10 once@14 G A@18 10@22 20@26 5@30 F A@34\n"
                               "p2: H2@10 G B@14 7@18 1@22 F B@26 end 5@30\n");
}

TEST_F(RpGenerator, StretchAndRightAnchoredAutoSize)
{
    Builder b;
    TRpBand& d = b.Band(TRpBandKind::Detail, "D", 500);
    auto& text = b.Expr(d, "Text", "IF(N=1, 'short', 'a longer text that wraps')");
    // "a longer text" has 13 characters and does not fit in twelve, so the line breaks after
    // "longer". The text takes three lines, its height goes from 400 to 1200 and the band's from
    // 500 to 1300.
    text.Width = 2400;   // twelve characters a line
    text.AutoStretch = true;
    text.WordWrap = true;
    auto& right = b.Expr(d, "Right", "'R'+N");
    right.Left = 5000;
    right.Width = 3000;
    right.Alignment = TRpAlignment::Right;
    // AutoSize narrows the box to its text, and the alignment decides which edge stays put. "R2"
    // measures 400, so the box keeps its right edge and its left one moves.
    right.AutoSize = true;
    auto data = Numbers(2);
    TRpDatasetResolver res;
    res.Add(data.get());
    const TRun run = Generate(*b.r, res);
    // The second row grows by two lines (8 mm); the next band would start after it.
    EXPECT_EQ(Tops(run.pages), "p1: short@10 R1@10 a longer/text that/wraps@15 R2@15\n");
    const auto& items = run.pages[0].Items;
    // Items come row by row, and within a row in the order the elements were added: 0 and 1 belong
    // to the first row, 2 and 3 to the second. The count is asserted first because the checks
    // below index into the list.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[2].H, 1200);
    EXPECT_EQ(items[3].X, 1000 + 8000 - 400);   // the right edge stays at 80 mm
    EXPECT_EQ(items[3].W, 400);
}

// Texts wrapped into one string: its lines joined by '\n' and their number, which
// a stretching element grows by (the fixed measurer: 2 mm a character).
TEST(RpWrap, TextsWrapIntoJoinedLinesAndTheirCount)
{
    TRpFixedMeasurer m;
    const struct {
        // Widths are in hundredths of a millimetre, so 800 holds four characters. A text exactly
        // as wide as the line still fits: "fits" stays whole at 800, and "three" at 1000.
        const char* text;
        TRpLength width;
        bool wrap;
        const char* joined;
        // The count is one more than the line breaks in the joined text. An empty text counts as
        // one line too, so an empty element is not measured as having no height.
        int lines;
    } cases[] = {
        {"fits", 800, true, "fits", 1},
        {"", 800, true, "", 1},
        {"too wide", 800, false, "too wide", 1},        // no wrap: one line even when wider
        {"one two three", 1000, true, "one\ntwo\nthree", 3},
        {"a\r\nb", 800, false, "a\nb", 2},             // line breaks hold without wrap; CR dropped
        {"abcdefgh", 600, true, "abc\ndef\ngh", 3},     // a word wider than a line is split
    };
    for (const auto& c : cases) {
        const TRpWrapped w = RpWrapJoined(QString::fromUtf8(c.text), c.width, c.wrap, TRpFont(), m);
        EXPECT_EQ(w.Text, QString::fromUtf8(c.joined)) << c.text;
        EXPECT_EQ(w.Lines, c.lines) << c.text;
    }
}

TEST_F(RpGenerator, LabelSheetWithBlankLabelsFirst)
{
    Builder b;
    b.r->Page = TRpPageSetup{};
    b.r->Page.LeftMargin = b.r->Page.TopMargin = b.r->Page.RightMargin = b.r->Page.BottomMargin = 0;
    TRpBand& d = b.Band(TRpBandKind::Detail, "Stitek", 3712);
    // Three columns share the 210 mm width, so they start at 0, 70 and 140 mm. Rows fill across
    // before going down, and eight rows of 37.12 mm make 296.96 mm, which just fits on 297 mm: 24
    // labels a sheet.
    d.Columns = 3;
    b.Expr(d, "Jmeno", "Jmeno").Width = 6000;
    auto data = std::make_unique<TRpMemDataset>("Data", QStringList{"Jmeno"});
    // A null name takes up its place on the sheet but adds no item. After five of these, L1 is the
    // sixth label: second row, third column, hence 140,37.12. The first sheet ends with L19 and
    // L20 goes to the next.
    for (int i = 0; i < 5; ++i)
        data->AddRow({QVariant()});    // labels already used on the sheet
    for (int i = 1; i <= 20; ++i)
        data->AddRow({QString("L%1").arg(i)});
    TRpDatasetResolver res;
    res.Add(data.get());
    const TRun run = Generate(*b.r, res);
    ASSERT_EQ(run.pages.size(), 2u);
    QString first;
    // X is dumped here as well, since Tops shows only the vertical position and could not tell the
    // columns apart.
    for (const TRpItem& i : run.pages[0].Items)
        first += QString("%1@%2,%3 ").arg(i.Text, RpLengthText(i.X), RpLengthText(i.Y));
    EXPECT_EQ(first.toStdString(),
              "L1@140,37.12 L2@0,74.24 L3@70,74.24 L4@140,74.24 L5@0,111.36 L6@70,111.36 L7@140,111.36 "
              "L8@0,148.48 L9@70,148.48 L10@140,148.48 L11@0,185.6 L12@70,185.6 L13@140,185.6 "
              "L14@0,222.72 L15@70,222.72 L16@140,222.72 L17@0,259.84 L18@70,259.84 L19@140,259.84 ");
    EXPECT_EQ(Tops({run.pages[1]}), "p2: L20@0\n");
}

TEST_F(RpGenerator, NoDatasetEmptyDatasetsAndReportLevelLists)
{
    auto income = std::make_unique<TRpMemDataset>("Prijmy", QStringList{"Castka"});
    income->AddRow({qint64(100)});
    income->AddRow({qint64(50)});
    auto expense = std::make_unique<TRpMemDataset>("Vydaje", QStringList{"Castka"});
    expense->AddRow({qint64(30)});
    auto empty = std::make_unique<TRpMemDataset>("Data", QStringList{"N"});
    auto none = std::make_unique<TRpMemDataset>("Nic", QStringList{"Castka"});
    TRpDatasetResolver res;
    res.Add(income.get());
    res.Add(expense.get());
    res.Add(empty.get());
    res.Add(none.get());
    // The second record, with 50, is made current. A band printed once without a dataset must show
    // this record, while the list over the same dataset still starts from its first record, with
    // 100.
    income->SetPosition(1);

    struct Case {
        const char* what;
        QString dataSet;
        bool printIfEmpty;
        QString expenses;   // the dataset of the second list
        const char* expected;
    } cases[] = {
        {"no dataset: every band once, on the current records", "", false, "Vydaje",
         "p1: H@10 D Prijmy=50@14 P 100@18 P 50@22 PS=150@26 V 30@30 VS=30@34 S@38\n"},
        {"an empty dataset with print-if-empty: headers and summary", "Data", true, "Vydaje",
         "p1: H@10 P 100@14 P 50@18 PS=150@22 V 30@26 VS=30@30 S@34\n"},
        {"an empty dataset without it: nothing", "Data", false, "Vydaje", ""},
        {"an empty list with print-if-empty: its header and its total", "Data", true, "Nic",
         "p1: H@10 P 100@14 P 50@18 PS=150@22 VS=0@26 S@30\n"},
        {"an empty list without it: neither", "", false, "Nic",
         "p1: H@10 D Prijmy=50@14 P 100@18 P 50@22 PS=150@26 S@30\n"},
    };
    for (const Case& c : cases) {
        Builder b(c.dataSet);
        // The flag governs both the report's own dataset and the lists. With it, the empty list
        // Nic still prints its total as 0; without it, the list's footer is left out too.
        b.r->PrintIfEmpty = c.printIfEmpty;
        b.Band(TRpBandKind::PageHeader, "H", 400, "'H'");
        b.Band(TRpBandKind::Detail, "D", 400, "'D Prijmy='+Prijmy.Castka");
        // A sub-detail with no Master is a list of the whole report: it runs through its dataset
        // once, and does so even when the main dataset is empty and the detail prints nothing.
        b.Band(TRpBandKind::SubDetail, "P", 400, "'P '+Prijmy.Castka").DataSet = "Prijmy";
        TRpBand& pf = b.Band(TRpBandKind::GroupFooter, "PF", 400, "'PS='+SUM(Prijmy.Castka)");
        // A header of no height prints nothing but ties a group to the list named in DataBand,
        // which is how the list gets a footer for its total. The reference pf is used after this
        // call, so adding a band must leave the earlier ones in place.
        b.Band(TRpBandKind::GroupHeader, "PH", 0).DataBand = "P";
        pf.Header = "PH";
        b.Band(TRpBandKind::SubDetail, "V", 400, "'V '+" + c.expenses + ".Castka").DataSet = c.expenses;
        b.Band(TRpBandKind::GroupHeader, "VH", 0).DataBand = "V";
        b.Band(TRpBandKind::GroupFooter, "VF", 400, "'VS='+SUM(" + c.expenses + ".Castka)").Header = "VH";
        b.Band(TRpBandKind::Summary, "S", 400, "'S'");
        const TRun run = Generate(*b.r, res);
        // The error is checked as well as the pages, because one case expects no pages at all and
        // a failed run would look the same.
        EXPECT_EQ(run.error, "") << c.what;
        EXPECT_EQ(Tops(run.pages), c.expected) << c.what;
        // The next case relies on this too, as all of them share the same datasets and expect the
        // record with 50 to be current.
        EXPECT_EQ(income->Position(), 1) << c.what;   // moved datasets go back
    }
}

TEST_F(RpGenerator, AnElementOfAnUnknownClassPrintsAsAGreyBox)
{
    Builder b;
    TRpBand& d = b.Band(TRpBandKind::Detail, "D", 1000);
    auto chart = std::make_unique<TRpUnknownElement>("Chart");
    chart->Name = "Graf";
    chart->Left = 500;
    chart->Width = 3000;
    chart->Height = 800;
    // The band takes over the element, so chart is empty after this line.
    d.Elements.push_back(std::move(chart));
    auto data = Numbers(1);
    TRpDatasetResolver res;
    res.Add(data.get());
    const TRun run = Generate(*b.r, res);
    ASSERT_EQ(run.pages.size(), 1u);
    // The box stands at the left margin plus Left, 1000 + 500 = 1500, and keeps the size set in
    // the design.
    EXPECT_EQ(run.pages[0].Dump().toStdString(), "1 detail#1 Graf rect 15,10 30x8\n");
    EXPECT_TRUE(run.pages[0].Items[0].Filled);
    EXPECT_EQ(run.pages[0].Items[0].BrushColor, kRpGrey);
}

TEST_F(RpGenerator, SubDetailsFollowTheirMaster)
{
    auto orders = std::make_unique<TRpMemDataset>("Obj", QStringList{"Cislo"});
    orders->AddRow({qint64(1)});
    orders->AddRow({qint64(2)});
    // The items carry no order number and nothing filters them, so the whole list runs again under
    // each order, starting from its first record each time.
    auto items = std::make_unique<TRpMemDataset>("Pol", QStringList{"Nazev"});
    items->AddRow({"x"});
    items->AddRow({"y"});
    TRpDatasetResolver res;
    res.Add(orders.get());
    res.Add(items.get());
    Builder b("Obj");
    b.Band(TRpBandKind::Detail, "D", 400, "'O'+Cislo");
    TRpBand& s = b.Band(TRpBandKind::SubDetail, "P", 400, "' '+Pol.Nazev+Obj.Cislo");
    s.DataSet = "Pol";
    // Master names the band and not its dataset. While the list runs, the master's record stays
    // current, so Obj.Cislo gives 1 in the first pair of lines and 2 in the second.
    s.Master = "D";
    const TRun run = Generate(*b.r, res);
    EXPECT_EQ(Tops(run.pages), "p1: O1@10  x1@14  y1@18 O2@22  x2@26  y2@30\n");
}

TEST_F(RpGenerator, CompileErrorsStopThePreparation)
{
    // The message names the element whose expression failed. Builder::Band names its element after
    // the band, hence DText; a faulty group expression has no element and is reported under the
    // band's own name, G.
    struct Case { std::function<void(Builder&)> build; const char* error; } cases[] = {
        {[](Builder& b) { b.Band(TRpBandKind::Detail, "D", 400, "'a'+"); }, "Chyba ve výrazu prvku DText: Neočekávaný konec výrazu"},
        {[](Builder& b) { b.Band(TRpBandKind::Detail, "D", 400, "Data.Nic"); }, "Chyba ve výrazu prvku DText: Neznámé pole Data.Nic"},
        {[](Builder& b) {
             auto& t = b.r->AddBand(TRpBandKind::Detail, "D").Add<TRpDBText>("Pole");
             // The field is given without a dataset, and the message shows it completed with the
             // report's dataset as Data.Nic.
             t.DataField = "Nic";
         },
         "Chyba ve výrazu prvku Pole: Neznámé pole Data.Nic"},
        {[](Builder& b) {
             b.Band(TRpBandKind::Detail, "D", 400);
             b.Band(TRpBandKind::GroupHeader, "G", 400).Expression = "N +";
         },
         "Chyba ve výrazu prvku G: Neočekávaný konec výrazu"},
        {[](Builder& b) { b.r->DataSet = "Neni"; }, "Sestavu nelze připravit: datová sada Neni neexistuje."},
    };
    for (const Case& c : cases) {
        Builder b;
        c.build(b);
        auto data = Numbers(2);
        TRpDatasetResolver res;
        res.Add(data.get());
        EXPECT_EQ(Generate(*b.r, res).error, c.error);
    }
}

TEST_F(RpGenerator, DatasetsGoBackAfterCancelAndAFreedDatasetEndsTheRun)
{
    orbela::db::CreateTable(*db, PeopleDef());
    orbela::db::TTable& t = OpenTable("Osoby.DB");
    t.Open();
    for (int i = 1; i <= 30; ++i)
        AddPerson(t, i, QString("Osoba %1").arg(i), i);
    t.First();
    // The table stands on its third record before the run. The report must still start from the
    // first one, and afterwards bring the table back to this record.
    t.MoveBy(2);
    ASSERT_EQ(t.FieldByName("Cislo").AsInteger(), 3);

    Builder b("Osoby");
    b.Band(TRpBandKind::Detail, "D", 2000, "Jmeno");
    b.Band(TRpBandKind::PageFooter, "F", 400, "'F'+PAGENUMBER");
    TRpDatasetResolver res;
    // The resolver owns this adapter, but the table behind it belongs to the fixture and can go
    // away while the resolver still lives.
    res.Add(std::make_unique<TRpDbDataset>("Osoby", t));
    TRpFixedMeasurer m;
    {
        std::vector<TRpPage> pages;
        TRpGenerator g(*b.r, res, m);
        // Finished pages leave the generator only through this callback, so it is set before the
        // first step.
        g.OnPage = [&](TRpPage&& p) { pages.push_back(std::move(p)); };
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(g.Step());
        // Five steps have printed five rows: three on page 1 and two on page 2. Cancelling closes
        // the page in progress, so page 2 still gets its footer and is handed over.
        g.Cancel();
        EXPECT_FALSE(g.Step());
        EXPECT_TRUE(g.Cancelled());
        // A cancelled run is not a failed one: the error stays empty, and the position and the
        // table's controls are restored as after a full run.
        EXPECT_EQ(g.Error(), "");
        EXPECT_EQ(Tops(pages), "p1: Osoba 1@10 Osoba 2@30 Osoba 3@50 | F1@86\np2: Osoba 4@10 Osoba 5@30 | F2@86\n");
        EXPECT_EQ(t.FieldByName("Cislo").AsInteger(), 3);
        EXPECT_FALSE(t.ControlsDisabled());
    }
    {
        TRpGenerator g(*b.r, res, m);
        int pages = 0;
        g.OnPage = [&](TRpPage&&) {
            // From here on t refers to a table that no longer exists, so nothing below may use it.
            // The generator has to notice this by itself, in the middle of handing over a page.
            if (++pages == 2)
                tables.clear();   // the table is freed while the report runs
        };
        // The error does not come as an exception: Step returns false and leaves the text in
        // Error(). No third page is delivered.
        while (g.Step()) {
        }
        EXPECT_EQ(g.Error(), "Datová sada Osoby byla během sestavy uvolněna.");
        EXPECT_EQ(pages, 2);
    }
}

// A data text over a table shows the field's own text (its display format, its
// text handler, a date as d.M.yyyy, nothing for an empty value), or the
// element's format for a number; the item keeps the value behind the text.
TEST_F(RpGenerator, DataTextsOfATableShowTheFieldsTextOrTheElementsFormat)
{
    orbela::db::CreateTable(*db, PeopleDef());
    orbela::db::TTable& t = OpenTable("Osoby.DB");
    t.Open();
    AddPerson(t, 1, "Eva", 1234.5);
    t.Edit();
    t.FieldByName("Datum").SetAsDateTime(QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    t.Post();
    // The empty name reads back as null, which the text handler below turns into "(nikdo)". The
    // date is left unset, so this row has no Datum item and gives three texts instead of four.
    AddPerson(t, 2, "", -0.125);
    // This format applies where the element has none. Castka therefore shows -0.125 as -0,13,
    // while Presne, with its own format "0.0", shows the same value as -0,1.
    t.FieldByName("Castka").DisplayFormat = "#,##0.00";
    t.FieldByName("Jmeno").OnGetText = [](orbela::db::TField& f, QString& text, bool) {
        text = f.IsNull() ? QStringLiteral("(nikdo)") : QStringLiteral("[%1]").arg(text);
    };

    Builder b("Osoby");
    TRpBand& d = b.Band(TRpBandKind::Detail, "D", 400);
    const auto add = [&](const QString& name, const QString& field, const QString& format) {
        auto& e = d.Add<TRpDBText>(name);
        e.DataField = field;
        e.Format = format;
        e.Width = 2000;
        e.Height = 400;
    };
    add("Jmeno", "Jmeno", "");
    add("Castka", "Castka", "");
    add("Presne", "Castka", "0.0");
    add("Datum", "Datum", "");
    TRpDatasetResolver res;
    res.Add(std::make_unique<TRpDbDataset>("Osoby", t));
    const TRun run = Generate(*b.r, res);
    ASSERT_EQ(run.error, "");
    ASSERT_EQ(run.pages.size(), 1u);
    QStringList texts;
    for (const TRpItem& i : run.pages[0].Items)
        texts << i.Element + "=" + i.Text;
    EXPECT_EQ(texts.join(" ").toStdString(),
              QString::fromUtf8("Jmeno=[Eva] Castka=1\u00A0234,50 Presne=1234,5 Datum=7.3.2026 "
                                "Jmeno=(nikdo) Castka=-0,13 Presne=-0,1")
                  .toStdString());
    // The item keeps the number unformatted, and for the date column a plain date, although the
    // field was set with a time of midnight.
    EXPECT_EQ(run.pages[0].Items[1].Value, QVariant(1234.5));
    EXPECT_EQ(run.pages[0].Items[3].Value, QVariant(QDate(2026, 3, 7)));
}

TEST_F(RpGenerator, APreparedReportSpoolsItsPagesAndKeepsFewDecoded)
{
    // The folder has to be set before Prepare, which opens the spool file. The setting is not tied
    // to one report, so it is changed again at the end of the test.
    RpSetSpoolDir(Folder("spool"));
    Builder b;
    b.r->Title = "Deset tisíc stran";
    // A row as tall as the body gives one page per row, so the page number and N are the same and
    // any page can be checked by its text.
    b.Band(TRpBandKind::Detail, "D", 8000, "'D'+N");
    auto data = Numbers(10000);
    TRpDatasetResolver res;
    res.Add(data.get());
    data->SetPosition(17);
    TRpFixedMeasurer m;

    TRpPreparedReport prepared;
    int added = 0, finished = 0, lastProgress = -1;
    QObject::connect(&prepared, &TRpPreparedReport::pageAdded, [&](int count) { added = count; });
    QObject::connect(&prepared, &TRpPreparedReport::finished, [&] { ++finished; });
    QObject::connect(&prepared, &TRpPreparedReport::progress, [&](int p) {
        // Progress is reported only when it grows; a repeated or falling value fails here.
        // Starting from -1 lets a first report of 0 pass.
        EXPECT_GT(p, lastProgress);
        lastProgress = p;
    });
    EXPECT_EQ(prepared.State(), TRpPreparedReport::TState::Ready);
    // Prepare only sets the run up and returns in the Preparing state; the pages are made by
    // RunToEnd or StepFor. The report, the datasets and the measurer must live until then.
    prepared.Prepare(*b.r, res, m);
    EXPECT_EQ(prepared.State(), TRpPreparedReport::TState::Preparing);
    EXPECT_EQ(prepared.Title(), "Deset tisíc stran");
    // The spool file is unlinked while it is open.
    EXPECT_EQ(QDir(Folder("spool")).entryList(QDir::Files | QDir::Hidden), QStringList());
    prepared.RunToEnd();
    EXPECT_EQ(prepared.State(), TRpPreparedReport::TState::Finished);
    EXPECT_EQ(prepared.PageCount(), 10000);
    EXPECT_EQ(added, 10000);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(lastProgress, 100);
    EXPECT_EQ(data->Position(), 17);

    for (int i = 0; i < prepared.PageCount(); ++i) {
        // Page() counts from 0 while Number counts from 1. Reading all the pages in turn also
        // shows that the number held decoded stays within its limit, and the asserts stop at the
        // first bad page.
        ASSERT_EQ(prepared.Page(i)->Number, i + 1);
        ASSERT_LE(prepared.CachedPages(), TRpPreparedReport::kCachedPages);
    }
    // Going back to the middle after the last page has been read shows that pages no longer held
    // in memory can still be fetched: index 4999 is page 5000.
    EXPECT_EQ(Tops({*prepared.Page(4999)}), "p5000: D5000@10\n");
    EXPECT_EQ(prepared.Page(10000), nullptr);
    RpSetSpoolDir(QString());
}

TEST_F(RpGenerator, APreparedReportCancelledInASliceKeepsItsPages)
{
    Builder b;
    b.Band(TRpBandKind::Detail, "D", 8000, "'D'+N");
    auto data = Numbers(100000);
    TRpDatasetResolver res;
    res.Add(data.get());
    TRpFixedMeasurer m;
    TRpPreparedReport prepared;
    prepared.Prepare(*b.r, res, m);
    // StepFor returns true while there is work left, and the report is far too long to finish in
    // one such slice.
    EXPECT_TRUE(prepared.StepFor(5));
    const int made = prepared.PageCount();
    EXPECT_GT(made, 0);
    EXPECT_LT(prepared.Progress(), 100);
    prepared.Cancel();
    EXPECT_FALSE(prepared.StepFor(5));
    EXPECT_EQ(prepared.State(), TRpPreparedReport::TState::Finished);
    // Cancelling may still complete the page in progress, so the count can grow a little but must
    // not fall below what was already made.
    EXPECT_GE(prepared.PageCount(), made);
    EXPECT_LT(prepared.PageCount(), 100000);
    EXPECT_EQ(data->Position(), 0);
}

// Pages outlive the report and the run that made them: each text item keeps its
// element's name, font and mask after both are gone, and a second report whose
// element of the same name has another mask gets its own.
TEST_F(RpGenerator, TextItemsKeepTheirElementsNameFontAndMaskAfterTheReportIsGone)
{
    auto data = Numbers(3);
    TRpDatasetResolver res;
    res.Add(data.get());
    TRpFixedMeasurer m;
    const auto pagesOf = [&](const QString& mask, const QString& family) {
        Builder b;
        TRpBand& d = b.Band(TRpBandKind::Detail, "Radek", 500);
        // The name is put together at run time and has a character outside Latin-1, so items
        // cannot lean on a string literal and must keep the name in full Unicode.
        auto& t = d.Add<TRpDBText>(QString("Cislo") + QChar(0x10D));
        t.DataField = "N";
        t.Width = 3000;
        t.Height = 400;
        t.Format = mask;
        t.FontFamily = family + QString::number(7);   // made at run time, freed with the report
        return RpGenerate(*b.r, res, m);
    };
    const std::vector<TRpPage> first = pagesOf("0.00", "Liberation Sans ");
    // The second run comes before the first pages are checked. Both reports use the same element
    // name, so attributes shared by name alone would show up as the wrong mask or font in the
    // first pages.
    const std::vector<TRpPage> second = pagesOf("#,##0.000", "DejaVu Serif ");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(first[0].Items.size(), 3u);
    ASSERT_EQ(second[0].Items.size(), 3u);
    for (const TRpItem& i : first[0].Items) {
        EXPECT_EQ(i.Element, QString("Cislo") + QChar(0x10D));
        EXPECT_EQ(i.Font.Family, "Liberation Sans 7");
        EXPECT_EQ(i.Format, "0.00");
    }
    EXPECT_EQ(first[0].Items[2].Text, "3,00");
    for (const TRpItem& i : second[0].Items) {
        EXPECT_EQ(i.Font.Family, "DejaVu Serif 7");
        EXPECT_EQ(i.Format, "#,##0.000");
    }
    // A page written to CBOR and read back must equal the one it came from, including the element
    // data that has outlived its report.
    EXPECT_EQ(TRpPage::FromCbor(first[0].ToCbor()), first[0]);
}
