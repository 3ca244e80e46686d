/*
 * Completes text while typing: once the edit grows by exactly one character, a longer match is
 * inserted with its added tail selected.
 */
#include "data/global/TextCompletion.h"

namespace orbela::data {

void AutoCompleteText(ICompletionEdit* edit, const TFindCompletion& find)
{
    if (!edit)
        return;
    const QString typed = edit->Text();
    const int len = int(typed.size());
    if (len == edit->LastTextLen() + 1 && edit->DataSetEditing() && find) {
        QString found = typed;
        if (find(found) && found.size() > typed.size() && found.startsWith(typed))
            edit->SetTextSelected(found, len, int(found.size()) - len);
    }
    // Stores the typed length, not the completed one: after "Pr" becomes "Praha", typing "a" gives
    // 3 = 2 + 1.
    edit->SetLastTextLen(len);
}

} // namespace orbela::data
