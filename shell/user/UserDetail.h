#pragma once
// What the parts of TUser share among themselves (not for other code).

#include "lib/table/FTable.h"
#include "lib/utils/DateUtils.h"

#include <QString>

namespace orbela::shell {

// The time as the program writes a date and time: d.M.yyyy H:mm:ss.
QString DateTimeText(lib::TDateTime value);
// The text cut to a field of size characters.
QString FitField(const QString& text, int size);
// Whether a stored password text holds a well-formed hash after its code.
bool StoredTextHasPassword(const QString& storedText);

// The users table and the station log of the program-wide data module; an
// EDatabaseError when the module does not exist.
lib::TFTable& UsersTable();
lib::TFTable& StationLogTable();

} // namespace orbela::shell
