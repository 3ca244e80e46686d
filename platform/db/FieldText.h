#pragma once
// The room a field's values need when shown.

#include <QString>

namespace orbela::db {

class TField;

// The widest text the field's display format prints: a number of the field's
// DisplayWidth characters at its decimals (an amount of money at two when it
// has no format), the widest date or time; empty for a text or a memo, whose
// room is its size. Controls measure it to give every value its room.
QString WidestDisplayText(const TField& field);

// The format a number field is shown with: its display format, else one at
// its decimals; empty when it shows as many decimals as a value has.
QString ShownNumberFormat(const TField& field);

} // namespace orbela::db
