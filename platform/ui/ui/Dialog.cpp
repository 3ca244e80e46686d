#include "platform/ui/ui/Dialog.h"
#include "platform/ui/RunningCommands.h"

#include <QPointer>

namespace orbela::ui {

void TDialog::done(int result)
{
    const QPointer<TDialog> self(this);
    const bool kept = DeferWhileCommandRuns(this, [self, result] {
        // Ended meanwhile in another way (its own command ended it): done.
        if (self && self->isVisible())
            self->done(result);
    });
    if (!kept)
        End(result);
}

void TDialog::End(int result)
{
    QDialog::done(result);
}

} // namespace orbela::ui
