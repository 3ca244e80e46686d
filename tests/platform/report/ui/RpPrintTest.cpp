// Printing prepared pages through QPrinter in PDF mode: copies by the driver or
// by passes, collation, ranges, and the page count that reaches the file.

#include "platform/report/RpEnvironment.h"
#include "platform/report/RpPreparedReport.h"
#include "platform/report/ui/RpPrintJob.h"
#include "support/PdfPages.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace orbela::report;

namespace {


// Every test gets a report of three pages, each with a single text item, "Strana 1" to "Strana 3",
// so a page's number also tells its place in the order sent.
class RpPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        RpSetSpoolDir(tmp.file("spool"));
        for (int n = 1; n <= 3; ++n) {
            TRpPage p;
            p.Number = n;
            TRpItem t;
            t.X = t.Y = 1000;
            t.W = 5000;
            t.H = 500;
            t.LineHeight = 500;
            t.Text = QString("Strana %1").arg(n);
            p.Items.push_back(t);
            report.AddPage(p);
        }
    }
    // The spool folder is set through a free function, not on the report, so the setting would
    // outlive the test if it were not put back here. The temporary folder still exists at this
    // point, as members are destroyed after TearDown.
    void TearDown() override { RpSetSpoolDir(QString()); }

    orbela::test::TempDir tmp;
    // Declared after tmp and so destroyed before it, while the folder that was set for spooling is
    // still there.
    TRpPreparedReport report;
};

TEST_F(RpPrint, CopiesRangesAndCollation)
{
    const struct {
        const char* Name;
        int Copies;
        bool Driver;
        bool Collate;
        // A To of 0 means up to the last page: From 2 with To 0 sends pages 2 and 3. A To past the
        // end is cut to the last page, as 99 is to 3.
        int From, To;
        std::vector<int> Sent;
        int CopyCount;
    } cases[] = {
        {"one copy", 1, true, false, 1, 0, {1, 2, 3}, 1},
        {"driver copies: one pass with the count", 2, true, false, 1, 0, {1, 2, 3}, 2},
        {"own copies, collated", 2, false, true, 1, 0, {1, 2, 3, 1, 2, 3}, 1},
        {"own copies, page by page", 2, false, false, 1, 0, {1, 1, 2, 2, 3, 3}, 1},
        {"range 2-3", 1, true, false, 2, 3, {2, 3}, 1},
        {"from the current page to the last", 1, true, false, 2, 0, {2, 3}, 1},
        {"a range past the end is cut", 1, false, false, 3, 99, {3}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRpPrintOptions o;
        o.OutputFile = tmp.file("out.pdf");
        o.Copies = c.Copies;
        o.DriverCopies = c.Driver;
        o.Collate = c.Collate;
        o.FromPage = c.From;
        o.ToPage = c.To;
        TRpPrintJob job(report, o);
        ASSERT_TRUE(job.Run());
        EXPECT_EQ(job.Sent(), c.Sent);
        EXPECT_EQ(job.Printer().copyCount(), c.CopyCount);
        EXPECT_TRUE(job.Printer().fullPage());
        const int pages = orbela::test::PdfPages(o.OutputFile);
        if (pages >= 0) {
            // The file holds one page for each page sent, so two driver copies still give 3 pages,
            // while two own copies give 6. A negative count from PdfPages skips this check alone.
            EXPECT_EQ(pages, int(c.Sent.size()));
        }
    }
}

// Begin sends nothing by itself: after one PrintNext, two of the three pages remain. Abort ends
// the job but keeps the record of what was already sent.
TEST_F(RpPrint, PagesAreSentOneByOne)
{
    TRpPrintOptions o;
    o.OutputFile = tmp.file("steps.pdf");
    TRpPrintJob job(report, o);
    ASSERT_TRUE(job.Begin());
    EXPECT_TRUE(job.Active());
    EXPECT_TRUE(job.PrintNext());
    EXPECT_EQ(job.Remaining(), 2);
    job.Abort();
    EXPECT_FALSE(job.Active());
    EXPECT_FALSE(job.PrintNext());
    EXPECT_EQ(job.Sent(), std::vector<int>{1});
}

} // namespace
