#include "agendas/ui/CodeListWindows.h"

#include "agendas/ui/CodeListBehaviours.h"
#include "agendas/ui/TfmGKalendar.h"
#include "agendas/ui/TfmLAdresy.h"
#include "agendas/ui/TfmLDruhy.h"
#include "shell/ui/FormCreators.h"

namespace orbela::agendas {

void RegisterCodeListForms()
{
    shell::RegisterFormClass<TfmLAdresy>();
    shell::RegisterFormClass<TfmLMeny>();
    shell::RegisterFormClass<TfmLSDph>();
    shell::RegisterFormClass<TfmLStred>();
    shell::RegisterFormClass<TfmLVykony>();
    shell::RegisterFormClass<TfmLZakazky>();
    shell::RegisterFormClass<TfmLFirmaUct>();
    shell::RegisterFormClass<TfmLRozvrh>();
    shell::RegisterFormClass<TfmLTridy>();
    shell::RegisterFormClass<TfmLAlgoritmy>();
    shell::RegisterFormClass<TfmLDoklRady>();
    shell::RegisterFormClass<TfmLDruhy>();
    shell::RegisterFormClass<TfmLSloupce>();
    shell::RegisterFormClass<TfmGTexty>();
    shell::RegisterFormClass<TfmGObce>();
    shell::RegisterFormClass<TfmGBanky>();
    shell::RegisterFormClass<TfmGPravFrm>();
    shell::RegisterFormClass<TfmGFinUrad>();
    shell::RegisterFormClass<TfmGLogStanice>();
    shell::RegisterFormClass<TfmGKalendar>();
}

} // namespace orbela::agendas
