/*
 * Lists the agenda windows by activation and builds on that order both the search for an unsaved
 * record and the round that ends the edits.
 */
#include "shell/ui/UnsavedForms.h"
#include "lib/sys/FSysUtils.h"
#include "shell/ui/TfmAbsDb.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace orbela::shell {

QList<TfmAbsDb*> AgendaFormsByActivation()
{
    QList<TfmAbsDb*> forms;
    if (QMdiArea* area = MdiAreaForChildren()) {
        // The area keeps the activation history with the most recent last.
        const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            if (TfmAbsDb* form = AsAgendaForm((*it)->widget()))
                forms << form;
    }
    // Adds the windows the MDI area didn't give. The contains test keeps those already listed from
    // appearing twice; without an area the whole list comes from here.
    for (TfmAbs* form : Forms())
        if (TfmAbsDb* agenda = AsAgendaForm(form->Form()); agenda && !forms.contains(agenda))
            forms << agenda;
    return forms;
}

TfmAbsDb* FindUnsavedForm()
{
    for (TfmAbsDb* form : AgendaFormsByActivation())
        if (form->AnyDataSetInState({db::TDataSetState::dsEdit, db::TDataSetState::dsInsert}))
            return form;
    return nullptr;
}

bool CheckNoUnsavedForms()
{
    TfmAbsDb* form = FindUnsavedForm();
    if (!form)
        return true;
    sys::InfoBox(QString(), QStringLiteral("Ve formuláři %1 je neuložený záznam.\nZáznam uložte nebo zrušte editaci. "
                                           "Potom můžete pokračovat.")
                                .arg(form->windowTitle()));
    return false;
}

bool EndUnsavedForms()
{
    // A window's answer may free another: each is asked only while it lives.
    QList<QPointer<TfmAbsDb>> forms;
    for (TfmAbsDb* form : AgendaFormsByActivation())
        forms << form;
    for (const QPointer<TfmAbsDb>& form : forms)
        if (form && !form->EndEdit())
            return false;
    return true;
}

} // namespace orbela::shell
