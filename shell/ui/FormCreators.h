#pragma once
// Registering a window class by its class name (shell/forms/FormRegistry.h):
// its creator builds the window in phases through the form factory into the
// registry's slot and shows it. A construction that fails has shown its
// error; the half-built window and its MDI frame are deleted, the slot stays
// empty and the exception goes on to the opener's caller.

#include "shell/forms/FormRegistry.h"
#include "shell/ui/TfmAbs.h"

#include <QPointer>
#include <QWidget>

namespace orbela::shell {

template <class T>
void CreateFormInto(QPointer<QObject>& slot)
{
    T* form = nullptr;
    try {
        form = new T();
    } catch (const std::exception& e) {
        ShowConstructionError(FormClassName(&T::staticMetaObject), ".Create", QString(), QString::fromUtf8(e.what()));
        throw;
    }
    slot = form;
    try {
        form->Construct(); // deletes the window when a phase raises
    } catch (...) {
        if (slot) // raised after the phases (AfterCreate): the frame is still there
            delete form->Frame();
        throw;
    }
    form->Frame()->show();
}

template <class T>
void RegisterFormClass()
{
    FormRegistry().Register(FormClassName(&T::staticMetaObject), &CreateFormInto<T>);
}

// The shell's own windows that open by class name (the users manager and the
// program map), and the data windows' dispatcher by class name over the
// openers' tables.
void RegisterShellForms();

} // namespace orbela::shell
