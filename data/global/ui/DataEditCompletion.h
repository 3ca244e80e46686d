#pragma once
// Completion while typing on a real data edit: the data edit of the library
// sits below the data layer's completion, so this small adapter shows it to
// AutoCompleteText. The owner calls AutoCompleteDataEdit from the edit's
// textEdited (the typed change), never from a change made by code.

#include "data/global/TextCompletion.h"

namespace orbela::lib {
class TFDBEdit;
}

namespace orbela::data {

class TDataEditCompletion : public ICompletionEdit {
public:
    explicit TDataEditCompletion(lib::TFDBEdit& edit) : edit_(edit) {}
    QString Text() const override;
    // The completed text counts as typed: it is written through the field
    // with the next post or exit.
    void SetTextSelected(const QString& text, int start, int length) override;
    int LastTextLen() const override;
    void SetLastTextLen(int length) override;
    bool DataSetEditing() const override;

private:
    lib::TFDBEdit& edit_;
};

// Completes the edit from the program's texts table (AutoCompleteText).
void AutoCompleteDataEdit(lib::TFDBEdit& edit);
// The same with a completion of the caller's.
void AutoCompleteDataEdit(lib::TFDBEdit& edit, const TFindCompletion& find);

} // namespace orbela::data
