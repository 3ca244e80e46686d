/*
 * Registers the five office window classes with the shell in one call; a further office window
 * needs its header included here and its own line in the function.
 */
#include "office/ui/OfficeForms.h"

#include "office/ui/TfmKAuta.h"
#include "office/ui/TfmKJizdy.h"
#include "office/ui/TfmKSpotreby.h"
#include "office/ui/TfmKTypySpotreb.h"
#include "office/ui/TfmKcesty.h"
#include "shell/ui/FormCreators.h"

namespace orbela::office {

void RegisterOfficeForms()
{
    shell::RegisterFormClass<TfmKJizdy>();
    shell::RegisterFormClass<TfmKSpotreby>();
    shell::RegisterFormClass<TfmKAuta>();
    shell::RegisterFormClass<TfmKcesty>();
    shell::RegisterFormClass<TfmKTypySpotreb>();
}

} // namespace orbela::office
