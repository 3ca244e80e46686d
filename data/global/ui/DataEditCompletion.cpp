/*
 * Wraps a library data edit in a short-lived adapter on the stack, so that AutoCompleteText reads
 * and changes the widget only through the ICompletionEdit calls.
 */
#include "data/global/ui/DataEditCompletion.h"

#include "data/global/TdmG.h"
#include "lib/ctrls/ui/FDBEdit.h"

namespace orbela::data {

QString TDataEditCompletion::Text() const
{
    return edit_.text();
}

void TDataEditCompletion::SetTextSelected(const QString& text, int start, int length)
{
    edit_.setText(text);
    // setText clears the edit's modified flag, so the flag must be set after it; in the other
    // order the completed text would count as unchanged.
    edit_.setModified(true);
    // The selection ends at the caret: typing on replaces the completed part.
    edit_.setSelection(start, length);
}

int TDataEditCompletion::LastTextLen() const
{
    return edit_.LastTextLen;
}

void TDataEditCompletion::SetLastTextLen(int length)
{
    edit_.LastTextLen = length;
}

bool TDataEditCompletion::DataSetEditing() const
{
    return edit_.DataLink().Editing();
}

void AutoCompleteDataEdit(lib::TFDBEdit& edit)
{
    TDataEditCompletion adapter(edit);
    AutoCompleteText(&adapter);
}

void AutoCompleteDataEdit(lib::TFDBEdit& edit, const TFindCompletion& find)
{
    TDataEditCompletion adapter(edit);
    AutoCompleteText(&adapter, find);
}

} // namespace orbela::data
