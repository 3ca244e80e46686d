#pragma once
// The field types of the data layer and how each is stored in SQLite.
// Shared vocabulary of the whole data layer (datasets, filters, SQL, text tables).

#include <QString>

namespace orbela::db {

enum class TFieldType {
    ftUnknown,
    ftString,    // alpha(size): VARCHAR(n) COLLATE CZ NOT NULL DEFAULT ''
    ftFloat,     // number: REAL
    ftInteger,   // integer (long): INTEGER
    ftSmallint,  // short: SMALLINT
    ftBoolean,   // logical: BOOL_INTEGER, 0/1
    ftDate,      // date: DATE_TEXT, 'YYYY-MM-DD'
    ftTime,      // time of day: TIME_TEXT, 'HH:MM:SS.zzz'
    ftDateTime,  // timestamp: TIMESTAMP_TEXT, 'YYYY-MM-DD HH:MM:SS.zzz'
    ftMemo,      // memo: TEXT COLLATE CZ NOT NULL DEFAULT ''
    ftAutoInc,   // the hidden _rid and counters: INTEGER
};

inline bool IsTextType(TFieldType t)
{
    return t == TFieldType::ftString || t == TFieldType::ftMemo;
}

// Names of the collations and functions every connection of the layer registers.
// CZ     : ICU "cs", tertiary strength, default case order, code-point tie-break.
// CZ_CI  : ICU "cs", secondary strength (case-insensitive, accents significant).
// CZ_PREFIX(value, prefix, ci): 1 when value begins with prefix, compared
//          character-wise under the Czech collation (ci = 1: secondary strength,
//          else tertiary); NULL/empty prefix matches everything. Never LIKE.
inline constexpr const char* kCollationCZ = "CZ";
inline constexpr const char* kCollationCZ_CI = "CZ_CI";
inline constexpr const char* kFunctionCzPrefix = "CZ_PREFIX";

} // namespace orbela::db
