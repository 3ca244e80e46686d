/*
 * Collects the pages a generator makes, stores them encoded and hands them back by index. Prepare
 * sets up a run, StepFor or RunToEnd drives it, and each finished page passes through AddPage and
 * Append into memory or the spool file. index_ gets one entry a page, in page order, and the
 * readers go by it alone. End copies the error and warnings out of the generator before it
 * releases it.
 */
#include "platform/report/RpPreparedReport.h"

#include "platform/error/ErrorText.h"
#include "platform/report/RpEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QUuid>

namespace orbela::report {

TRpPreparedReport::TRpPreparedReport(QObject* parent) : QObject(parent) {}

TRpPreparedReport::~TRpPreparedReport() = default;

void TRpPreparedReport::OpenSpool()
{
    if (spool_.isOpen())
        return;
    const QString dir = RpSpoolDir();
    QDir().mkpath(dir);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = dir + QStringLiteral("/QRP") + QUuid::createUuid().toString(QUuid::Id128).left(12)
                             + QStringLiteral(".tmp");
        spool_.setFileName(name);
        // NewOnly fails when the name is taken, so each attempt draws a new random one.
        if (spool_.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
            // Unlinked at once: the open file lives on until it is closed.
            QFile::remove(name);
            spoolEnd_ = 0;
            return;
        }
    }
    throw ERpError(QStringLiteral("Dočasný soubor sestavy ve složce %1 nelze vytvořit: %2").arg(dir, error::FileFault(spool_)));
}

void TRpPreparedReport::Prepare(const TRpReport& report, TRpDatasetResolver& resolver, IRpTextMeasurer& measurer)
{
    OpenSpool();
    title_ = report.Title;
    generator_ = std::make_unique<TRpGenerator>(report, resolver, measurer);
    images_ = generator_->Images();
    // Set before Start, so a page finished at any point of the run lands here.
    generator_->OnPage = [this](TRpPage&& p) { AddPage(p); };
    state_ = TState::Preparing;
    try {
        generator_->Start();
    } catch (const ERpError& e) {
        error_ = e.Message();
        End();
        throw;
    }
}

bool TRpPreparedReport::StepFor(int milliseconds)
{
    if (!generator_ || state_ != TState::Preparing)
        return false;
    QElapsedTimer t;
    t.start();
    bool more = true;
    // The clock is read only between steps, so one long step can overrun the budget.
    while (more && t.elapsed() < milliseconds)
        more = generator_->Step();
    const int p = generator_->Progress();
    if (p != progress_) {
        progress_ = p;
        emit progress(p);
    }
    if (!more)
        End();
    return more;
}

void TRpPreparedReport::RunToEnd()
{
    while (StepFor(1000)) {
    }
    // The generator is gone by now; End has left its error in error_.
    if (!error_.isEmpty())
        throw ERpError(error_);
}

void TRpPreparedReport::Cancel()
{
    if (generator_)
        generator_->Cancel();
}

void TRpPreparedReport::End()
{
    if (generator_) {
        error_ = generator_->Error();
        warnings_ = generator_->Warnings();
        generator_.reset();   // the datasets go back now
    }
    state_ = TState::Finished;
    if (progress_ != 100 && error_.isEmpty()) {
        progress_ = 100;
        emit progress(100);
    }
    emit finished();
}

void TRpPreparedReport::AddPage(const TRpPage& page)
{
    OpenSpool();
    Append(page.ToCbor());
    emit pageAdded(PageCount());
}

void TRpPreparedReport::Append(QByteArray rec)
{
    // A record too big for the room left goes to the spool, yet a smaller one after it may still
    // be held. Page order therefore lives in index_, not in either store.
    if (heldBytes_ + rec.size() <= kHeldBytes) {
        if (rec.capacity() > rec.size() + rec.size() / 8)
            rec.squeeze();   // a record made is written into room taken ahead
        const qint64 size = rec.size();
        heldBytes_ += size;
        held_.push_back(std::move(rec));
        index_.push_back({0, size, int(held_.size()) - 1});
        return;
    }
    // The spool only grows, so its end is known: no look-up of the file's size, and a
    // seek only after a page was read back.
    const qint64 at = spoolEnd_;
    if ((spool_.pos() != at && !spool_.seek(at)) || spool_.write(rec) != rec.size())
        throw ERpError(QStringLiteral("Stránku sestavy nelze uložit: %1").arg(error::FileFault(spool_)));
    // Moved only after a full write: a record that failed has no index entry, and the next one is
    // written over it.
    spoolEnd_ = at + rec.size();
    index_.push_back({at, rec.size()});
}

QByteArray TRpPreparedReport::PageRecord(int index)
{
    if (index < 0 || index >= PageCount())
        return QByteArray();
    const TRecord& r = index_[size_t(index)];
    if (r.Held >= 0)
        return held_[size_t(r.Held)];
    spool_.flush();
    if (!spool_.seek(r.Offset))
        return QByteArray();
    return spool_.read(r.Size);
}

std::shared_ptr<const TRpPage> TRpPreparedReport::Page(int index)
{
    if (index < 0 || index >= PageCount())
        return nullptr;
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->first == index) {
            // Moves the node to the front without copying the page, so the back of the list is the
            // page unused for longest, the one dropped when the cache is full. A caller's shared
            // pointer keeps a dropped page alive.
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front().second;
        }
    auto page = std::make_shared<const TRpPage>(TRpPage::FromCbor(PageRecord(index)));
    cache_.emplace_front(index, page);
    if (int(cache_.size()) > kCachedPages)
        cache_.pop_back();
    return page;
}

} // namespace orbela::report
