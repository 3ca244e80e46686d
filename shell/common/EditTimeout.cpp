#include "shell/common/EditTimeout.h"

#include "platform/ui/MessageService.h"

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
        for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
            db::TDataSet* d = *it ? (*it)->DataSet() : nullptr;
            if (d && (*it)->State() == db::TDataSetState::dsEdit)
                d->Post();
        }
        return false;
    case ui::IDIGNORE:
        return true;
    default:
        // Cancel, the countdown running out, or the dialog closed.
        for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
            db::TDataSet* d = *it ? (*it)->DataSet() : nullptr;
            if (d && d->Active())
                d->Cancel();
        }
        return false;
    }
}

} // namespace orbela::shell
