// A grid transcript built with the Qt measurer, run through the engine and
// written as PDF: its text shows the grid's columns, and its pages turn into
// PNG pictures (left in the build folder for a person to look at).

#include "reports/builder/AutoReport.h"
#include "reports/defs/ReportFunctions.h"

#include "platform/report/RpEnvironment.h"
#include "platform/report/RpPreparedReport.h"
#include "platform/report/RpTemplateIO.h"
#include "platform/report/ui/RpPainterRenderer.h"
#include "platform/report/ui/RpQtMeasurer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace orbela::report;
using namespace orbela::reports;

namespace {

// Returns the program's standard output decoded as UTF-8. A null string stands for a start
// failure, more than 60 seconds of running, or a non-zero exit code. A program that succeeds
// without printing also gives empty text, so for such a tool the caller has to check the files it
// wrote.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class AutoReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RpLoadReportFonts()) << "Liberation Sans is missing (tools/setup.sh installs fonts-liberation2)";
        RpInstallFonts();
        // The engine gets a pointer to a member of this fixture, so the measurer it had before is
        // kept and put back in TearDown, before measurer_ is destroyed.
        previous_ = RpSetTextMeasurer(&measurer_);
        RpSetSpoolDir(tmp_.path());
        RegisterReportFunctions();
    }
    void TearDown() override
    {
        // Runs while tmp_ still exists, so the engine is not left pointing at a spool folder that
        // is about to go.
        RpSetSpoolDir(QString());
        RpSetTextMeasurer(previous_);
    }
    TRpQtMeasurer measurer_;
    IRpTextMeasurer* previous_ = nullptr;
    orbela::test::TempDir tmp_;
};

TEST_F(AutoReport, AGridTranscriptAsPdfShowsTheGridsColumns)
{
    for (const char* tool : {"pdftotext", "pdftoppm"})
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is missing (poppler-utils)";
    const QStringList fields = {"Datum", "Doklad", "Text", "Castka", "Stredisko"};
    TRpMemDataset ds("Pokladna", fields);
    const QStringList labels = {"Datum", "Doklad", "Text dokladu", "Částka", "Středisko"};
    const int widths[] = {10, 10, 30, 12, 8};
    for (int i = 0; i < fields.size(); ++i) {
        TRpFieldInfo f;
        f.Name = fields[i];
        f.Label = labels[i];
        f.Width = widths[i];
        if (fields[i] == "Castka") {
            f.Type = QMetaType::Double;
            f.Format = "#,##0.00";
            f.Alignment = TRpAlignment::Right;
        }
        ds.SetFieldInfo(i, f);
    }
    // Row 1 is 2 January 2026, PP0001, 100.5 and S1; row 120 is 1 May 2026, PP0120, 12000.5 and
    // S0.
    for (int i = 1; i <= 120; ++i)
        ds.AddRow({QDate(2026, 1, 1).addDays(i), QString("PP%1").arg(i, 4, 10, QChar('0')),
                   QString("Nákup materiálu č. %1").arg(i), 100.0 * i + 0.5, QString("S%1").arg(i % 3)});
    std::vector<TGridColumn> columns;
    for (const QString& f : fields)
        columns.push_back({f, 1.0});

    const QString qr2 = tmp_.file("_1.qr2");
    BuildGridReport(qr2, ds, columns, "Pokladní kniha", "Všechny záznamy");
    const auto report = TRpTemplateIO::Read(qr2);
    TRpDatasetResolver resolver;
    // The dataset goes in by address; ds is declared before the resolver and the prepared report,
    // so it outlives both.
    resolver.Add(&ds);
    TRpPreparedReport prepared;
    prepared.Prepare(*report, resolver, measurer_);
    prepared.RunToEnd();
    // The picture check at the end needs a report of at least two pages.
    ASSERT_GE(prepared.PageCount(), 2);

    const QString out = QStringLiteral(ORBELA_BINARY_DIR "/tests/auto-report");
    // Pictures of an earlier run would otherwise be counted by the last check.
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    const QString pdf = out + "/Opis.pdf";
    RpExportPdf(prepared, pdf);
    const QString text = RunTool("pdftotext", {"-layout", pdf, "-"});
    // Captions such as "Text dokladu" and "Částka" differ from the field names, so finding them
    // shows that the labels set above reach the page.
    for (const QString& caption : labels + QStringList{"Pokladní kniha", "Všechny záznamy", "Strana 1", "Záznamů: 120"})
        EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
    EXPECT_TRUE(text.contains("Nákup materiálu č. 120"));
    RunTool("pdftoppm", {"-png", "-r", "60", pdf, out + "/Opis"});
    // pdftoppm adds a page number to the prefix it is given, hence the pattern. The result of
    // RunTool is not looked at, so this count is what tells whether the pictures were made.
    EXPECT_GE(QDir(out).entryList({"Opis-*.png"}, QDir::Files).size(), 2);
}

} // namespace
