#pragma once
// The firm's note: a note record of the system module that the firm record
// points to by its "PoznStanice" and "PoznKlic". A new note is added and
// linked from the firm record in one transaction, so a firm record that
// cannot be saved leaves no note behind, and the next save tries again.

#include <QString>

namespace orbela::data {
class TdmLsys;
}
namespace orbela::lib {
class TFTable;
}

namespace orbela::admin {

class TFirmNote {
public:
    TFirmNote(data::TdmLsys& sys, lib::TFTable& firma) : sys_(sys), firma_(firma) {}

    // The note of the firm record; an empty text (and IsNew) when it has none.
    QString Load();
    bool IsNew() const { return isNew_; }

    // Stores the text: adds a new note and links it from the firm record, or
    // updates the existing one. False with the message to show on a failure;
    // false with an empty message when a check of the firm record refused it
    // (its own message was shown, the record stays in edit).
    bool Save(const QString& text, QString& error);

private:
    bool Add(const QString& text, QString& error);

    data::TdmLsys& sys_;
    lib::TFTable& firma_;
    bool isNew_ = true;
};

} // namespace orbela::admin
