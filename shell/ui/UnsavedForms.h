#pragma once
// The check that no agenda window holds an unsaved record, before the user or
// the program settings change under the open windows. The main window puts
// CheckNoUnsavedForms into the check the settings call (CheckNoUnsavedRecord)
// while it lives.

#include <QList>

namespace orbela::shell {

class TfmAbsDb;

// The open agenda windows, the most recently active first (the order the
// windows lie on the screen; windows outside the MDI area after them, in order
// of creation).
QList<TfmAbsDb*> AgendaFormsByActivation();

// The first of them with a dataset in edit or insert state; nullptr when none.
TfmAbsDb* FindUnsavedForm();

// True when FindUnsavedForm finds nothing; otherwise tells the user which
// window holds the record and answers false.
bool CheckNoUnsavedForms();

// Every agenda window holding an unsaved record, the most recently active
// first, asks its close question (TfmAbsDb::EndEdit); false at the first that
// keeps its record, the ones after it not asked.
bool EndUnsavedForms();

} // namespace orbela::shell
