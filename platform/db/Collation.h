#pragma once
// Czech ordering for SQLite: the collations CZ and CZ_CI and the function CZ_PREFIX
// (see FieldTypes.h for their contracts), registered on every connection of the layer.

#include <QString>

struct sqlite3;

namespace orbela::db {

// Registers CZ, CZ_CI and CZ_PREFIX on the connection. Throws EDBEngineError when
// ICU has no Czech collator.
void RegisterCzechCollations(sqlite3* db);

// The version of the ICU collator behind CZ, e.g. "153.112.40.0". Files record it;
// a file written under another version is re-indexed before it is written to.
QString CzechCollationVersion();

// Compares two texts as the collation CZ (ci = false) or CZ_CI (ci = true) does:
// negative, zero or positive.
int CompareCzech(const QString& a, const QString& b, bool ci);

// CZ_PREFIX in C++: whether value begins with prefix, character-wise under the
// Czech collation (ci: accents count, case does not). An empty prefix matches.
bool CzechPrefixMatches(const QString& value, const QString& prefix, bool ci);

// The upper end of a key range (under CZ/CZ_CI) holding every text that begins with
// prefix: every such text t satisfies prefix <= t <= CzechPrefixUpperBound(prefix).
// A range from it is a superset to be narrowed by CZ_PREFIX, never the match itself.
QString CzechPrefixUpperBound(const QString& prefix);

} // namespace orbela::db
