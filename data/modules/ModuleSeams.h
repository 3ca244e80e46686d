#pragma once
// Seams of the data-module base towards parts built on top of it. Each is a
// replaceable function with the least behaviour; the part that owns the real
// thing installs it at start-up (and tests may install their own):
//
//   HookSysEvents        the global data module binds a module's tables to its
//                        period guard and audit stamp (the global module's own
//                        implementation replaces the default)
//   KeyViolationHandler  the shared post-error handler of every table
//   IsFieldReadOnly      the field dictionary's read-only mark of a field
//   CurrentUserUID       the logged-in user's two-character mark
//
// Install them on the thread that owns the database session, before modules are
// created; they are plain globals, not synchronised.

#include "platform/db/DataSet.h"

#include <QString>
#include <functional>

namespace orbela::data {

class TdmAbs;

// The global data module (dmG): the module whose guards and stamp every table
// runs with. nullptr until it exists; the default HookSysEvents then binds a
// module's tables to the module itself.
TdmAbs* GlobalDataModule();
void SetGlobalDataModule(TdmAbs* module);

// Binds OnSysBeforeEdit, OnSysBeforeDelete, OnSysBeforePost and OnSysNewRecord
// of every TFTable of the module to the handlers of the global data module.
using THookSysEventsFn = std::function<void(TdmAbs& module)>;
extern THookSysEventsFn HookSysEvents;
// The default: binds to GlobalDataModule(), or to the module itself when there
// is no global module yet.
void DefaultHookSysEvents(TdmAbs& module);

// The post-error handler. The default leaves the action as it is (the error
// goes on to the caller).
using TKeyViolationHandlerFn = std::function<void(db::TDataSet& dataSet, db::EDatabaseError& error,
                                                  db::TDataAction& action)>;
extern TKeyViolationHandlerFn KeyViolationHandler;

// Whether the field dictionary marks the field read-only. Default: false.
using TIsFieldReadOnlyFn = std::function<bool(db::TField& field)>;
extern TIsFieldReadOnlyFn IsFieldReadOnly;

// The logged-in user's mark (at most two characters); empty when nobody is
// logged in. Default: empty.
using TCurrentUserUIDFn = std::function<QString()>;
extern TCurrentUserUIDFn CurrentUserUID;

// Puts every seam back to its default (tests).
void ResetModuleSeams();

} // namespace orbela::data
