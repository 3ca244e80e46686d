/*
 * Registers the agenda windows' form classes with the shell in one call, the code lists through
 * their own function. The openers look windows up by class name, so the call has to come before
 * the first of them is opened.
 */
#include "agendas/ui/AgendaForms.h"

#include "agendas/ui/CodeListWindows.h"
#include "agendas/ui/TfmCDenik.h"
#include "agendas/ui/TfmCUzavOp.h"
#include "agendas/ui/TfmLBanka.h"
#include "agendas/ui/TfmLCenik.h"
#include "agendas/ui/TfmLCeny.h"
#include "agendas/ui/TfmLIntDokl.h"
#include "agendas/ui/TfmLPZ.h"
#include "agendas/ui/TfmLPokladna.h"
#include "agendas/ui/TfmLPrevPrik.h"
#include "agendas/ui/TfmLPrijateDokl.h"
#include "agendas/ui/TfmLVydaneDokl.h"
#include "agendas/ui/TfmLsysMsg.h"
#include "shell/ui/FormCreators.h"

namespace orbela::agendas {

// Each class is named as a template argument, hence the includes of the full window headers; a new
// agenda window needs its include and its line here.
void RegisterAgendaForms()
{
    shell::RegisterFormClass<TfmCDenik>();
    shell::RegisterFormClass<TfmCUzavOp>();
    shell::RegisterFormClass<TfmLBanka>();
    shell::RegisterFormClass<TfmLPokladna>();
    shell::RegisterFormClass<TfmLPZ>();
    shell::RegisterFormClass<TfmLIntDokl>();
    shell::RegisterFormClass<TfmLPrevPrik>();
    shell::RegisterFormClass<TfmLPrijateDokl>();
    shell::RegisterFormClass<TfmLVydaneDokl>();
    shell::RegisterFormClass<TfmLsysMsg>();
    RegisterCodeListForms();
    shell::RegisterFormClass<TfmLCenik>();
    shell::RegisterFormClass<TfmLCeny>();
}

} // namespace orbela::agendas
