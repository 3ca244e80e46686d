#pragma once
// Two-character user ids: the next id after one, and a free id for a new user.

#include <QString>
#include <functional>

namespace orbela::data {

// Whether an id may name a user: it never holds "/" or "\" (the id is part of the
// user's ini file name).
bool IsUsableUID(const QString& uid);

// The next id: the second character advances through "0".."z" (codes 48 to 122)
// with a carry into the first ("Az" → "B0", "zz" → "00"); a first character outside
// that range stays; a second one outside it leaves the id unchanged. Ids holding
// "\" are passed over ("A[" → "A]").
void IncUID(QString& uid);

// A free id for a user named `name`: the name's first two characters followed by
// "01" cut to two ("Jan" → "Ja", "J" → "J0", "" → "01"), else the following ids in
// IncUID order (from the first character and "0" when the second one cannot
// advance). Empty when every id of the sequence is taken (no id is reused).
QString FreeUID(const QString& name, const std::function<bool(const QString&)>& taken);

} // namespace orbela::data
