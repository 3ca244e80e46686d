#pragma once
// A prepared report: its pages encoded as they are made, the first few megabytes of
// records kept in memory and the rest spooled to a temporary file, with a small cache
// of decoded pages, so memory stays flat however many pages there are (and a report
// of a few hundred pages never waits for the disk).
//
// The spool is a "QRP*.tmp" in the spool folder, unlinked as soon as it is open: a
// crash leaves nothing behind, and a sweep of old "QRP*.tmp" files cannot hurt a
// report that is being shown.

#include "platform/report/RpGenerator.h"
#include "platform/report/RpPage.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <vector>

namespace orbela::report {

class TRpPreparedReport : public QObject {
    Q_OBJECT
public:
    enum class TState { Ready, Preparing, Finished };
    static constexpr int kCachedPages = 16;
    static constexpr qint64 kHeldBytes = 16 << 20;   // page records kept in memory

    explicit TRpPreparedReport(QObject* parent = nullptr);
    ~TRpPreparedReport() override;

    QString Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }
    int PageCount() const { return int(index_.size()); }
    TState State() const { return state_; }
    int Progress() const { return progress_; }
    QString Error() const { return error_; }
    QStringList Warnings() const { return warnings_; }

    // Begins preparing the report over the datasets (throws ERpError on a template
    // that does not compile). The report, resolver and measurer must outlive the
    // preparation.
    void Prepare(const TRpReport& report, TRpDatasetResolver& resolver, IRpTextMeasurer& measurer);
    // Runs the preparation for about `milliseconds`; false once it has ended.
    bool StepFor(int milliseconds);
    // Prepares to the end; throws ERpError when the run failed.
    void RunToEnd();
    // Ends the preparation at the next step; the pages made stay.
    void Cancel();

    // Appends a finished page (the generator does; so does a loaded file).
    void AddPage(const TRpPage& page);
    // Page `index` (0-based), decoded from the spool or taken from the cache.
    std::shared_ptr<const TRpPage> Page(int index);
    // The page's spooled record (CBOR), as a prepared-report file keeps it.
    QByteArray PageRecord(int index);
    int CachedPages() const { return int(cache_.size()); }

    // The prepared-report file (".qrp"): the magic "ORBQRP\0\1", a CBOR header
    // (title, paper, page count), the image pool, the spooled page records, an
    // index and a trailer with a digest of the rest. Saving copies the spooled records; throws ERpError
    // when the file cannot be written.
    void SaveToFile(const QString& path);
    // Replaces this report by the file's pages (state Finished), or throws
    // ERpError "Soubor %s nelze přečíst" and keeps the report as it was. Every
    // length, count and index is checked, and every page record decoded.
    void LoadFromFile(const QString& path);
    std::shared_ptr<TRpImagePool> Images() const { return images_; }

signals:
    void pageAdded(int count);
    void progress(int percent);
    void finished();

private:
    void OpenSpool();
    void Append(QByteArray record);   // a page record at the spool's end
    void End();

    QString title_;
    TState state_ = TState::Ready;
    int progress_ = 0;
    QString error_;
    QStringList warnings_;
    std::unique_ptr<TRpGenerator> generator_;
    std::shared_ptr<TRpImagePool> images_ = std::make_shared<TRpImagePool>();
    QFile spool_;
    qint64 spoolEnd_ = 0;
    std::vector<QByteArray> held_;   // the first records
    qint64 heldBytes_ = 0;
    // A record in memory (Held, its place in held_) or at Offset in the spool.
    struct TRecord { qint64 Offset; qint64 Size; int Held = -1; };
    std::vector<TRecord> index_;
    std::list<std::pair<int, std::shared_ptr<const TRpPage>>> cache_;
};

} // namespace orbela::report
