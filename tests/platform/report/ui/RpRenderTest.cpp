// Rendering: the cash-book template over 150 rows in three series, measured and
// drawn with Liberation Sans, as PDF and as pictures, against goldens.
//
// tools/update-report-goldens.sh writes the goldens anew (for review) by running
// these tests with ORBELA_UPDATE_REPORT_GOLDENS=1.

#include "platform/report/RpEnvironment.h"
#include "platform/report/RpExpression.h"
#include "platform/report/RpPreparedReport.h"
#include "platform/report/RpTemplateIO.h"
#include "platform/report/ui/RpPainterRenderer.h"
#include "platform/report/ui/RpQtMeasurer.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace orbela::report;

namespace {

// The trailing slash matters, as file names are appended to this directly.
const QString kFixtures = QStringLiteral(ORBELA_FIXTURES_DIR "/report/");

// Only the number 1 turns updating on; an unset variable or one that is not a number reads as 0.
bool Updating() { return qEnvironmentVariableIntValue("ORBELA_UPDATE_REPORT_GOLDENS") == 1; }

// The cash book's work query: three series, each opening with its carry-over row.
std::unique_ptr<TRpMemDataset> CashBook()
{
    // The values given to AddRow below follow this column order.
    auto d = std::make_unique<TRpMemDataset>(
        "Pokladna", QStringList{"Datum", "DoklRada", "Nazev", "Doklad", "Text", "SmerPlatby", "Znacka", "CastkaVlastni"});
    const char* series[][2] = {{"PP", "Pokladna Praha"}, {"PB", "Pokladna Brno – pobočka"}, {"PV", "Valutová pokladna"}};
    const char* texts[] = {"Nákup kancelářských potřeb", "Tržba za zboží", "Poštovné a známky",
                           "Cestovní náhrady – služební cesta do Českých Budějovic a zpět vlakem, jízdenky a místní doprava",
                           "Záloha na mzdu", "Úhrada faktury č. 2026/0147", "Příjem z prodeje šrotu", "Čištění oděvů"};
    // Counts the ordinary rows through all three series without starting again, so texts and
    // amounts differ from one series to the next. Carry-over rows are not counted: 3 carry-overs
    // and 3 times 49 rows make the 150.
    int row = 0;
    for (int s = 0; s < 3; ++s) {
        // The carry-over row has a null date and no document number, and its amount tells the
        // series apart: 10000, 20000 and 30000.
        d->AddRow({QVariant(), series[s][0], series[s][1], "", "Převod z minulého období", "P", "převod",
                   10000.0 * (s + 1)});
        for (int i = 1; i < 50; ++i, ++row) {
            // Since 7 and 3 share no factor, this holds for every third row: 0, 3, 6 and so on are
            // "P", the rest "V".
            const bool income = (row * 7) % 3 == 0;
            // A repeatable spread of amounts from 1.00 up to at most 3500.99: row 1 gives 79.19 +
            // 1 = 80.19, and row 32 wraps round, 253408 % 250000 = 3408, to 35.08. The added 1
            // keeps row 0 from being zero.
            const double amount = double((row * 7919) % 250000) / 100.0 + 1;
            // Numbers start again in each series, PP0001 to PP0049, and the dates run from 3
            // January to 20 February 2026.
            d->AddRow({QDate(2026, 1, 2).addDays(i), series[s][0], series[s][1],
                       QString("%1%2").arg(series[s][0]).arg(i, 4, 10, QChar('0')), texts[row % 8],
                       income ? "P" : "V", "", amount});
        }
    }
    return d;
}

// Draws the logo in memory and returns it as PNG bytes, so the tests need no picture file for it.
QByteArray LogoPng()
{
    QImage logo(96, 48, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setPen(QPen(Qt::black, 3));
    p.drawEllipse(QRect(6, 6, 36, 36));
    p.fillRect(QRect(50, 10, 40, 28), Qt::darkGray);
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    logo.save(&b, "PNG");
    return png;
}

// Returns what the program wrote to standard output, or a null string if it did not start, ran
// over 60 seconds or ended with a nonzero code. Callers see a failure and an empty output alike.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A file that can't be opened gives an empty array, so a missing golden shows up as a mismatch in
// the comparison.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from the function it stands in, so this one must be void. A failure is
// recorded, but the caller carries on.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class RpRender : public ::testing::Test {
protected:
    // The order counts: fonts, clock, spool folder and the template's function are in place before
    // the report is read and prepared, because preparing measures text and evaluates the template.
    // A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(RpLoadReportFonts())
            << "Liberation Sans is missing from /usr/share/fonts/truetype/liberation2 (tools/setup.sh installs fonts-liberation2)";
        // QFontInfo tells the font really chosen, not the one asked for. A substitute with other
        // letter widths would move line and page breaks away from the goldens.
        ASSERT_EQ(QFontInfo(RpQtFont(TRpFont{}, 10)).family(), "Liberation Sans");
        // A fixed time keeps any printed date or time the same in every run.
        RpSetClock([] { return QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0)); });
        RpSetSpoolDir(tmp.path());
        TRpFunctionLibrary::Instance().RegisterFunction(
            "NastavenaFirma", [](auto&) { return TRpValue::Text("Orbela s.r.o., Pražská 12, 602 00 Brno"); },
            "NastavenaFirma|Název nastavené firmy", "7", "Orbela");
        report = TRpTemplateIO::Read(kFixtures + "Pokladna.qr2");
        // What the program's after-load hook does: the firm's logo and the range.
        report->Find<TRpImage>("LogoFirmy")->Picture = LogoPng();
        report->Find<TRpLabel>("PodminkaVyberu")->Caption = "Období: 1. 1. 2026 – 31. 3. 2026, všechny řady";
        // The resolver is given a bare pointer, while the dataset stays owned by the fixture and
        // must live as long as the resolver is used.
        data = CashBook();
        resolver.Add(data.get());
        // The template has to be filled in before this. The tests then read only the finished
        // pages.
        prepared.Prepare(*report, resolver, measurer);
        prepared.RunToEnd();
    }
    // The clock and the spool folder are set for the whole process, so both are put back for the
    // tests that follow.
    void TearDown() override
    {
        RpSetClock({});
        RpSetSpoolDir(QString());
    }

    orbela::test::TempDir tmp;
    std::unique_ptr<TRpReport> report;
    // Members are destroyed in reverse order, so the dataset and the report outlive the resolver
    // and the prepared pages declared after them.
    std::unique_ptr<TRpMemDataset> data;
    TRpDatasetResolver resolver;
    TRpQtMeasurer measurer;
    TRpPreparedReport prepared;
};

} // namespace

TEST_F(RpRender, TheCashBookAsPdfTextWithCzechDiacriticsOnA4)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty())
        << "pdftotext is missing (tools/setup.sh installs poppler-utils)";
    EXPECT_GE(prepared.PageCount(), 3);
    EXPECT_EQ(prepared.Warnings(), QStringList());
    // The PDF stays in the build folder, for a person to look at.
    const QString out = QStringLiteral(ORBELA_BINARY_DIR "/tests/report-render");
    QDir().mkpath(out);
    const QString pdf = out + "/Pokladna.pdf";
    RpExportPdf(prepared, pdf);

    // The "-" sends the text to standard output, where RunTool reads it, and -layout keeps the
    // columns in their places, so a shifted column changes the text too.
    const QString text = RunTool("pdftotext", {"-layout", pdf, "-"});
    ASSERT_FALSE(text.isEmpty());
    // When updating, the golden is written first and then compared with itself. The checks for
    // single phrases below still hold the new text to something.
    if (Updating())
        WriteFile(kFixtures + "Pokladna.txt", text.toUtf8());
    EXPECT_EQ(text.toStdString(), QString::fromUtf8(ReadFile(kFixtures + "Pokladna.txt")).toStdString());
    EXPECT_TRUE(text.contains("Cestovní náhrady – služební cesta do Českých Budějovic a zpět"));
    EXPECT_TRUE(text.contains("Celkem za řadu PB"));

    const QString info = RunTool("pdfinfo", {"-f", "1", "-l", QString::number(prepared.PageCount()), pdf});
    // A4 is 595.28 by 841.89 points; the pattern takes 595 with or without decimals and a height
    // of 841 or 842. pdfinfo pads the page number with spaces, hence the " +".
    for (int n = 1; n <= prepared.PageCount(); ++n)
        EXPECT_TRUE(info.contains(QRegularExpression(QString("Page +%1 size: +595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)").arg(n))))
            << info.toStdString();
}

TEST_F(RpRender, PageOneAt72DpiMatchesItsGolden)
{
    // Page counts from 0, so this is the page numbered 1. Grey pictures have one byte for each
    // pixel, which lets the loop below compare scan lines byte by byte.
    QImage page = RpRenderPage(*prepared.Page(0), prepared.Images().get(), 72).convertToFormat(QImage::Format_Grayscale8);
    const QString goldenPath = kFixtures + "Pokladna-1.png";
    if (Updating()) {
        ASSERT_TRUE(page.save(goldenPath, "PNG"));
    }
    QImage golden(goldenPath);
    ASSERT_FALSE(golden.isNull()) << goldenPath.toStdString();
    golden = golden.convertToFormat(QImage::Format_Grayscale8);
    // The loop reads the golden within the page's bounds, so the sizes must agree before it
    // starts.
    ASSERT_EQ(page.size(), golden.size());
    int differ = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* a = page.constScanLine(y);
        const uchar* b = golden.constScanLine(y);
        // Grey levels may differ by up to 32 of 255 before a pixel counts, which leaves room for
        // small differences in the smoothing of letters.
        for (int x = 0; x < page.width(); ++x)
            differ += std::abs(int(a[x]) - int(b[x])) > 32;
    }
    // Half a percent of the pixels may differ: of 595 by 842, that is 2504.
    EXPECT_LE(differ, page.width() * page.height() / 200) << differ << " pixels differ";
}

TEST_F(RpRender, PngPagesAt150Dpi)
{
    // No resolution is passed, so this also checks that the export's default is 150 dpi.
    const QStringList files = RpExportPng(prepared, tmp.file("Pokladna"));
    ASSERT_EQ(files.size(), prepared.PageCount());
    const QImage first(files[0]);
    // 210 / 25.4 * 150 is 1240.16, rounded up to 1241; the height, 297 mm, comes to 1753.94 and so
    // 1754.
    EXPECT_EQ(first.width(), 1241);   // 210 mm at 150 dpi
    EXPECT_EQ(first.height(), 1754);
}
