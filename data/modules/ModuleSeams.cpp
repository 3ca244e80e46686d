/*
 * Keeps the hooks of the data modules as plain globals. HookSysEvents starts with a working
 * default, while the other three start as empty std::functions, so a caller must test them before
 * calling.
 */
#include "data/modules/ModuleSeams.h"

#include "data/modules/DataModule.h"

namespace orbela::data {

namespace {
TdmAbs* gGlobalDataModule = nullptr;
}

TdmAbs* GlobalDataModule()
{
    return gGlobalDataModule;
}

void SetGlobalDataModule(TdmAbs* module)
{
    gGlobalDataModule = module;
}

void DefaultHookSysEvents(TdmAbs& module)
{
    // The target is picked once, here: a global module set later does not take over tables already
    // bound. The lambdas hold a bare pointer, so the target must outlive these bindings.
    TdmAbs* target = GlobalDataModule() ? GlobalDataModule() : &module;
    for (lib::TFTable* t : module.Tables()) {
        t->OnSysBeforeEdit = [target](db::TDataSet& d) { target->SysBeforeEdit(d); };
        t->OnSysBeforeDelete = [target](db::TDataSet& d) { target->SysBeforeDelete(d); };
        t->OnSysBeforePost = [target](db::TDataSet& d) { target->SysBeforePost(d); };
        t->OnSysNewRecord = [target](db::TDataSet& d) { target->SysNewRecord(d); };
    }
}

THookSysEventsFn HookSysEvents = DefaultHookSysEvents;
TKeyViolationHandlerFn KeyViolationHandler;
TIsFieldReadOnlyFn IsFieldReadOnly;
TCurrentUserUIDFn CurrentUserUID;

void ResetModuleSeams()
{
    gGlobalDataModule = nullptr;
    HookSysEvents = DefaultHookSysEvents;
    KeyViolationHandler = nullptr;
    IsFieldReadOnly = nullptr;
    CurrentUserUID = nullptr;
}

} // namespace orbela::data
