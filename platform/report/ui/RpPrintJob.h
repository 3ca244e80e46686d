#pragma once
// Prints prepared pages on a full-page QPrinter (margins from the paper's edge):
// printer by name, copies, collate, a page range and an output file.
//
// With driver copies the copy count goes to the printer, which repeats the pages
// itself; without them the job prints the pages as many times with a count of 1
// (page by page when not collated: 1, 1, 2, 2, …). The job runs page by page
// (PrintNext), so a caller can keep its window live between pages.

#include <QPrinter>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace orbela::report {

class TRpPreparedReport;
class TRpPainterRenderer;

struct TRpPrintOptions {
    QString PrinterName;      // empty: the system's default printer
    QString OutputFile;       // not empty: into this file (".pdf": a PDF)
    int Copies = 1;
    bool DriverCopies = true; // "UmiKopie": the driver makes the copies
    bool Collate = false;
    int FromPage = 1;         // 1-based, both ends included; cut to the pages there are
    int ToPage = 0;           // 0: to the last page
};

class TRpPrintJob {
public:
    TRpPrintJob(TRpPreparedReport& report, const TRpPrintOptions& options);
    ~TRpPrintJob();

    // The printer the job will use, set up from the options (a page set-up dialog
    // may change it before Begin).
    QPrinter& Printer() { return printer_; }
    // Takes range, copies and collate back from the printer (after a dialog).
    void ReadPrinterChoices();

    // Starts the job; false when the printer cannot be opened (nothing printed).
    bool Begin();
    // Prints the next page; false once all are printed (the job is then ended).
    bool PrintNext();
    // Begin and every page; false when the printer cannot be opened.
    bool Run();
    // Ends the job early: what was sent stays sent.
    void Abort();

    bool Active() const { return painter_ != nullptr; }
    // The page numbers (1-based) in the order they were sent.
    const std::vector<int>& Sent() const { return sent_; }
    int Remaining() const { return int(plan_.size() - next_); }

private:
    void End();

    TRpPreparedReport& report_;
    TRpPrintOptions options_;
    QPrinter printer_{QPrinter::HighResolution};
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<TRpPainterRenderer> renderer_;
    std::vector<int> plan_;
    size_t next_ = 0;
    std::vector<int> sent_;
};

} // namespace orbela::report
