/*
 * Prints a chosen range of a report through a QPrinter, one page per call, so a caller can do
 * other work or stop between pages. The constructor copies the options into the printer, and
 * ReadPrinterChoices takes back what was changed there, which has to happen before Begin. Begin
 * turns range and copies into a flat list of page numbers and opens the painter; PrintNext works
 * through that list. Finishing, aborting and destroying the job all close the painter through End.
 */
#include "platform/report/ui/RpPrintJob.h"

#include "platform/report/RpPreparedReport.h"
#include "platform/report/ui/RpPainterRenderer.h"

#include <QPageLayout>
#include <QPainter>

#include <algorithm>

namespace orbela::report {

namespace {

// The orientation stays Portrait because width and height already carry it: a page of 29700 by
// 21000 becomes paper 297 mm wide and 210 mm high.
QPageLayout LayoutOf(const TRpPage& page)
{
    QPageLayout layout(QPageSize(QSizeF(page.Width / 100.0, page.Height / 100.0), QPageSize::Millimeter),
                       QPageLayout::Portrait, QMarginsF());
    layout.setMode(QPageLayout::FullPageMode);   // coordinates from the paper's edge
    return layout;
}

} // namespace

TRpPrintJob::TRpPrintJob(TRpPreparedReport& report, const TRpPrintOptions& options)
    : report_(report), options_(options)
{
    printer_.setFullPage(true);
    if (!options_.OutputFile.isEmpty()) {
        printer_.setOutputFormat(options_.OutputFile.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                                     ? QPrinter::PdfFormat
                                     : QPrinter::NativeFormat);
        printer_.setOutputFileName(options_.OutputFile);
    } else if (!options_.PrinterName.isEmpty()) {
        printer_.setPrinterName(options_.PrinterName);
    }
    printer_.setDocName(report.Title());
    printer_.setCollateCopies(options_.Collate);
    printer_.setCopyCount(std::max(1, options_.Copies));
    const int last = report.PageCount();
    // The upper bound of at least 1 keeps the clamp valid for an empty report. A ToPage of 0 or
    // less means up to the last page.
    const int from = std::clamp(options_.FromPage, 1, std::max(1, last));
    const int to = options_.ToPage <= 0 ? last : std::min(options_.ToPage, last);
    if (from > 1 || to < last) {
        printer_.setPrintRange(QPrinter::PageRange);
        printer_.setFromTo(from, std::max(from, to));
    }
    if (last > 0)
        printer_.setPageLayout(LayoutOf(*report.Page(0)));
}

TRpPrintJob::~TRpPrintJob()
{
    End();
}

void TRpPrintJob::ReadPrinterChoices()
{
    options_.Copies = std::max(1, printer_.copyCount());
    options_.Collate = printer_.collateCopies();
    const int last = report_.PageCount();
    switch (printer_.printRange()) {
    case QPrinter::PageRange:
        // A number of 0 means that none was set, so the range falls back to the first or last
        // page.
        options_.FromPage = printer_.fromPage() > 0 ? printer_.fromPage() : 1;
        options_.ToPage = printer_.toPage() > 0 ? printer_.toPage() : last;
        break;
    case QPrinter::CurrentPage:
        break;   // the caller set the range to the shown page
    default:
        options_.FromPage = 1;
        options_.ToPage = 0;
        break;
    }
}

// Starts afresh on each call. False means that there was nothing to print or that the painter
// could not start on the printer; PrintNext then does nothing.
bool TRpPrintJob::Begin()
{
    const int last = report_.PageCount();
    const int from = std::clamp(options_.FromPage, 1, std::max(1, last));
    const int to = options_.ToPage <= 0 ? last : std::min(options_.ToPage, last);
    plan_.clear();
    next_ = 0;
    sent_.clear();
    const int copies = std::max(1, options_.Copies);
    // Copies are made in one place: either the printer gets the count and the plan holds one pass,
    // or the printer gets 1 and the plan repeats the pages.
    const int passes = options_.DriverCopies ? 1 : copies;
    printer_.setCopyCount(options_.DriverCopies ? copies : 1);
    // Pages 2 to 3 in two copies give 2 3 2 3 when collated and 2 2 3 3 when not.
    if (options_.Collate || passes == 1) {
        for (int c = 0; c < passes; ++c)
            for (int p = from; p <= to; ++p)
                plan_.push_back(p);
    } else {
        for (int p = from; p <= to; ++p)
            for (int c = 0; c < passes; ++c)
                plan_.push_back(p);
    }
    if (plan_.empty())
        return false;
    // The range is the job's own: the printer gets whole pages in plan order.
    printer_.setPrintRange(QPrinter::AllPages);
    // The first page's paper has to be set before the painter begins, as that opens the first
    // sheet. Plan numbers count from 1, the report's pages from 0.
    printer_.setPageLayout(LayoutOf(*report_.Page(plan_.front() - 1)));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) {
        // An existing painter_ marks a running job, so a failed start must not leave one behind.
        painter_.reset();
        return false;
    }
    renderer_ = std::make_unique<TRpPainterRenderer>(report_.Images().get());
    return true;
}

// Returns true for each page painted, the last included, although that call has already closed the
// job; the next call finds no painter and answers false.
bool TRpPrintJob::PrintNext()
{
    if (!painter_)
        return false;
    if (next_ >= plan_.size()) {
        End();
        return false;
    }
    const int number = plan_[next_];
    const auto page = report_.Page(number - 1);
    if (next_ > 0) {
        // The layout goes before newPage so that the new sheet takes this page's size. The first
        // entry skips both, since Begin has done them.
        printer_.setPageLayout(LayoutOf(*page));
        printer_.newPage();
    }
    // Device units a millimetre, from the paper's corner (a full-page printer).
    const double scale = printer_.resolution() / 25.4;
    // At 1200 dpi the scale is about 47.24 units a millimetre.
    renderer_->Paint(*page, *painter_, scale);
    sent_.push_back(number);
    ++next_;
    if (next_ >= plan_.size())
        End();
    return true;
}

bool TRpPrintJob::Run()
{
    if (!Begin())
        return false;
    while (PrintNext()) {
    }
    return true;
}

void TRpPrintJob::Abort()
{
    // The abort has to precede End, because ending the painter would complete the job.
    if (painter_ && printer_.printEngine())
        printer_.abort();
    End();
}

// Can be called repeatedly: once the painter is gone, a further call changes nothing.
void TRpPrintJob::End()
{
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
    renderer_.reset();
}

} // namespace orbela::report
