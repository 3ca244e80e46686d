#pragma once
// A walk over the program's windows that calls into them. The list of forms
// is a copy: a call into one window may free another (a box it shows runs
// the deletes of closed windows), so each window is asked only while it is
// still in the list. A window leaves the list when it is destroyed (Free, or
// the deferred delete of a closed one), before any of its parts goes.

#include "shell/ui/TfmAbs.h"

namespace orbela::shell {

// Whether the window is still in the list of forms.
bool IsLiveForm(const TfmAbs* form);

template <class T, class F>
void ForEachLiveForm(const QList<T*>& forms, F&& call)
{
    for (T* form : forms)
        if (IsLiveForm(form))
            call(form);
}

} // namespace orbela::shell
