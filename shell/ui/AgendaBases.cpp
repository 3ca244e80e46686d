/*
 * Turns the rights of the logged-in user into the state of a window's tables: mode bits against
 * inserts and deletes, a read-only flag against edits, and a text for each refusal. Each
 * AfterCreate override runs its base class first and then passes its own set of right numbers to
 * one shared routine. With nobody logged in no table is touched and the window gets a queued
 * close.
 */
#include "shell/ui/AgendaBases.h"
#include "lib/table/FTable.h"
#include "shell/user/User.h"
#include "shell/user/UserRights.h"

#include <QMetaObject>
#include <QPointer>

namespace orbela::shell {

namespace {

// The text of the first of the rights the user lacks; empty when the user has both.
QString Refusal(int right, int change)
{
    // A negative number asks for no right: kDocumentRights leaves Change at -1, so an insert tests
    // 8 alone, while under kProgramListRights it tests 3 and then 6.
    for (int r : {right, change})
        if (r >= 0 && !CurrentUser.HasRight(r))
            return MissingRightText(r);
    return QString();
}

} // namespace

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
        const QString noInsert = Refusal(rights.Insert, rights.Change);
        const QString noDelete = Refusal(rights.Delete, rights.Change);
        const QString noEdit = Refusal(rights.Edit, rights.Change);
        if (!noInsert.isEmpty())
            mode |= lib::emNoInsert;
        if (!noDelete.isEmpty())
            mode |= lib::emNoDelete;
        // Assigned whole, not merged, so a run after another logon also clears the bits and texts
        // left from the user before.
        table->ExMode = mode;
        table->NoInsertText = noInsert;
        table->NoEditText = noEdit;
        table->NoDeleteText = noDelete;
        table->SetReadOnly(!noEdit.isEmpty());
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
    ApplyAgendaRights(*this, kProgramListRights);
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
