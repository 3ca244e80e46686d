#include "shell/common/EditTimeout.h"

#include "platform/ui/MessageService.h"
#include "shell/common/UnsavedRecord.h"

namespace orbela::shell {

int EditTimerInterval(const TEditTimeoutSettings& settings, int msPerSecond)
{
    if (!settings.Enabled || settings.EditSeconds <= 0)
        return 0;
    return settings.EditSeconds * msPerSecond;
}

void TEditCountdown::Prepare(int seconds)
{
    seconds_ = seconds;
    elapsed_ = 0;
    text_ = QStringLiteral("%1 s").arg(seconds_);
}

bool TEditCountdown::Tick()
{
    ++elapsed_;
    if (elapsed_ <= seconds_)
        text_ = QStringLiteral("%1 s").arg(seconds_ - elapsed_);
    return elapsed_ >= seconds_;
}

bool ApplyAbortEditResult(int result, const std::vector<db::TDataSource*>& sources)
{
    switch (result) {
    case ui::IDYES:
        // As the save key with the focus off the data: every record being
        // typed, new ones too, the last bound (a document's items) first.
        for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
            db::TDataSet* d = *it ? (*it)->DataSet() : nullptr;
            if (InEditOrInsert(d))
                d->Post();
        }
        return false;
    case ui::IDIGNORE:
        return true;
    default: {
        // Cancel, the countdown running out, or the dialog closed: as the
        // close question's Ano, nothing is stored.
        std::vector<db::TDataSet*> sets;
        for (auto it = sources.rbegin(); it != sources.rend(); ++it)
            if (db::TDataSet* d = *it ? (*it)->DataSet() : nullptr; d && d->Active())
                sets.push_back(d);
        CancelDetailsFirst(std::move(sets));
        return false;
    }
    }
}

} // namespace orbela::shell
