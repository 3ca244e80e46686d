#include "shell/ui/FormCreators.h"
#include "shell/forms/Openers.h"
#include "shell/ui/TfmAbsMdiData.h"
#include "shell/ui/TfmGrMapa.h"
#include "shell/ui/TfmPohledy.h"
#include "shell/ui/TfmUlozJako.h"
#include "shell/ui/TfmUzivatele.h"

namespace orbela::shell {

void RegisterShellForms()
{
    // The users manager keeps its own instance pointer; its opener brings it
    // forward or creates it.
    FormRegistry().Register(QStringLiteral("TfmUzivatele"), [](QPointer<QObject>& slot) { slot = ShowUsers(); });
    FormRegistry().Register(QStringLiteral("TfmPohledy"), [](QPointer<QObject>& slot) { slot = ShowPohledy(); });
    // The record templates' names are asked for in the save-as dialog.
    DataWindowServices().SaveVzorAs = SaveVzorAs;
    RegisterFormClass<TfmGrMapa>();
    // The data windows reach code lists and other windows by class name
    // through the program's fixed dispatch tables themselves
    // (TfmAbsMdiData::OpenFormByClassName).
}

} // namespace orbela::shell
