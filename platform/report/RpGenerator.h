#pragma once
// The band generator: runs a report over its datasets and lays the band instances
// out on pages.
//
// It keeps an explicit stack of frames (data band, dataset, phase, group keys), and
// each Step emits at most one band instance (with its child bands), so the preview
// can run it in time slices on the thread that owns the datasets. Every run ends:
// a body that cannot hold a row stops it with a message, a band taller than the
// body goes alone onto a page, clipped, with a warning.
//
// Report order: the main data band with its groups and sub-details, the
// report-level lists, the summary. Footers read the last row of their group;
// headers and details the live row. Aggregates accumulate per row of their scope
// (the group's data band, the main detail for summary and page bands) even under
// a disabled detail, and an element that resets after print starts again.
// Every dataset moved goes back to its bookmark, also after a cancel or an error.

#include "platform/report/RpDataset.h"
#include "platform/report/RpMeasurer.h"
#include "platform/report/RpModel.h"
#include "platform/report/RpPage.h"

#include <functional>
#include <memory>

namespace orbela::report {

class TRpGenerator {
public:
    TRpGenerator(const TRpReport& report, TRpDatasetResolver& resolver, IRpTextMeasurer& measurer);
    ~TRpGenerator();
    TRpGenerator(const TRpGenerator&) = delete;
    TRpGenerator& operator=(const TRpGenerator&) = delete;

    // Each finished page, in order.
    std::function<void(TRpPage&&)> OnPage;

    // Compiles the expressions and checks the page; throws ERpError ("Chyba ve
    // výrazu prvku %s: %s", "Sestavu nelze připravit: …").
    void Start();
    // Emits at most one band instance; false once the run has ended (finished,
    // cancelled or failed: see Error).
    bool Step();
    void Run();              // Start and Step to the end; throws ERpError on a failure
    void Cancel();           // the next Step ends the run; the pages made stay

    bool Finished() const;
    bool Cancelled() const;
    const QString& Error() const;
    const QStringList& Warnings() const;
    int Progress() const;    // percent of the main dataset's records
    int PageCount() const;
    std::shared_ptr<TRpImagePool> Images() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// The whole report at once (tests, exports): the pages, or throws ERpError.
std::vector<TRpPage> RpGenerate(const TRpReport& report, TRpDatasetResolver& resolver, IRpTextMeasurer& measurer,
                                QStringList* warnings = nullptr);

} // namespace orbela::report
