#pragma once
// Completion while typing: when one character was added to the text of a data edit
// whose record is being edited, the edit is completed from the program's texts
// table, the completed part selected so that typing on replaces it.

#include <QString>
#include <functional>

namespace orbela::data {

// What completion needs of a data edit (the data edit of the library implements it).
class ICompletionEdit {
public:
    virtual ~ICompletionEdit() = default;
    virtual QString Text() const = 0;
    // Replaces the text, selects `length` characters from `start` and puts the caret
    // at the end of the selection.
    virtual void SetTextSelected(const QString& text, int start, int length) = 0;
    // The text length seen at the previous change.
    virtual int LastTextLen() const = 0;
    virtual void SetLastTextLen(int length) = 0;
    // Whether the edit's dataset is in edit or insert state.
    virtual bool DataSetEditing() const = 0;
};

// Finds a completion of the text in place; false when there is none.
using TFindCompletion = std::function<bool(QString& text)>;

// Completes the edit (nothing for no edit). Deleting characters or pasting several
// never completes, since only a text exactly one character longer than before does.
void AutoCompleteText(ICompletionEdit* edit, const TFindCompletion& find);

} // namespace orbela::data
