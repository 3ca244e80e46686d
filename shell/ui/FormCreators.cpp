#include "shell/ui/FormCreators.h"
#include "shell/ui/TfmUzivatele.h"

namespace orbela::shell {

void RegisterShellForms()
{
    // The users manager keeps its own instance pointer; its opener brings it
    // forward or creates it.
    FormRegistry().Register(QStringLiteral("TfmUzivatele"), [](QPointer<QObject>& slot) { slot = ShowUsers(); });
}

} // namespace orbela::shell
