#include "shell/ui/AgendaBases.h"
#include "lib/table/FTable.h"
#include "shell/user/User.h"

#include <QMetaObject>
#include <QPointer>

namespace orbela::shell {

void ApplyAgendaRights(TfmAbsDb& form, const TAgendaRights& rights)
{
    if (!CurrentUser.LoggedIn()) {
        QPointer<TfmAbsDb> window(&form);
        QMetaObject::invokeMethod(
            &form,
            [window] {
                if (window)
                    window->Close();
            },
            Qt::QueuedConnection);
        return;
    }
    for (int i = 0; i < form.DataSources.Count(); ++i) {
        auto* table = dynamic_cast<lib::TFTable*>(form.DataSources.GetDataSource(i)->DataSet());
        if (!table)
            continue;
        lib::TTableExtendedMode mode = 0;
        if (!CurrentUser.HasRight(rights.Insert))
            mode |= lib::emNoInsert;
        if (!CurrentUser.HasRight(rights.Delete))
            mode |= lib::emNoDelete;
        table->ExMode = mode;
        table->SetReadOnly(!CurrentUser.HasRight(rights.Edit));
    }
}

void TfmLAbs::AfterCreate()
{
    TfmAbsDb::AfterCreate();
    ApplyAgendaRights(*this, kCodeListRights);
}

void TfmGAbs::AfterCreate()
{
    TfmAbsDb::AfterCreate();
    ApplyAgendaRights(*this, kCodeListRights);
}

void TfmLAbsD::AfterCreate()
{
    TfmAbsDbNvg::AfterCreate();
    ApplyAgendaRights(*this, kDocumentRights);
}

void TfmCAbsD::AfterCreate()
{
    TfmAbsDbNvg::AfterCreate();
    ApplyAgendaRights(*this, kCodeListRights);
}

} // namespace orbela::shell
