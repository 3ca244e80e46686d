#pragma once
// TRefusedText: what a data control that keeps a typed text (the data edit,
// the grid's cell editor) knows of its last failed write through its field.
//
//  - a rule's refusal of the value (db::IsValueRefusal) is kept with its text:
//    the same text is not written again by every later exit, post or close,
//    each raising the refusal anew; the control decides what a later operation
//    does with it (the edit drops it for the record's value, the grid stops
//    quietly unless the user commits it);
//  - a fault from below (a file held, damaged, emptied or read-only) refuses
//    nothing of the text: nothing is kept, the next save writes it again, and
//    the error names the field, whose text the record does not hold yet. So no
//    save stores a record under a field showing a value it does not store: it
//    stops with that error, or it stores what the field shows.

#include <QString>
#include <functional>

namespace orbela::db {
class TField;
}

namespace orbela::lib {

class TRefusedText {
public:
    // Runs write (text going through field). Success forgets a kept refusal;
    // a failure is kept or not as above, and its error raised.
    void Write(const db::TField& field, const QString& text, const std::function<void()>& write);
    // Whether text is the one a rule refused last.
    bool Holds(const QString& text) const { return held_ && text == text_; }
    void Forget() { held_ = false; }

private:
    QString text_;
    bool held_ = false;
};

} // namespace orbela::lib
