#pragma once
// The description of a table of the program as plain constant data: its file
// name, its fields in order, its primary key and its secondary indexes. The
// tables of each module and data folder are listed in their own unit
// (SchemaGL.cpp … SchemaKS.cpp); the creation and repair routines build the
// SQLite tables from these descriptions.

#include "platform/db/FieldTypes.h"

#include <span>
#include <string_view>
#include <vector>

namespace orbela::schema {

// Where a field comes from. Most fields are exactly as the table was always
// defined. A few tables are opened by field components that need a wider text
// or fields the old definition lacked; those tables are created with the union,
// so that every component can open them. The origin is kept so the difference
// stays visible (and countable) in the data.
enum class FieldOrigin : unsigned char {
    Defined,  // as defined
    Widened,  // defined narrower (definedSize); created with the wider size
    Added,    // not in the definition; appended for the field components
};

struct FieldDef {
    std::string_view name;
    db::TFieldType type = db::TFieldType::ftUnknown;
    int size = 0;                  // characters of an alpha field, in-record bytes of a memo; else 0
    bool required = false;         // an empty value is refused by the data layer
    std::string_view defaultValue; // empty: no default. Logical: "true"/"false"; numeric: a number
    FieldOrigin origin = FieldOrigin::Defined;
    int definedSize = 0;           // for FieldOrigin::Widened: the size of the old definition
    bool money = false;            // an amount of money: kept at hundredths when entered or computed
    bool rate = false;             // a rate of exchange: shown at thousandths, as rates are published

    constexpr FieldDef Required() const { FieldDef f = *this; f.required = true; return f; }
    constexpr FieldDef Default(std::string_view v) const { FieldDef f = *this; f.defaultValue = v; return f; }
    constexpr FieldDef WidenedFrom(int oldSize) const
    {
        FieldDef f = *this;
        f.origin = FieldOrigin::Widened;
        f.definedSize = oldSize;
        return f;
    }
    constexpr FieldDef Added() const { FieldDef f = *this; f.origin = FieldOrigin::Added; return f; }
    constexpr FieldDef Money() const { FieldDef f = *this; f.money = true; return f; }
    constexpr FieldDef Rate() const { FieldDef f = *this; f.rate = true; return f; }

    constexpr bool HasDefault() const { return !defaultValue.empty(); }
    // Whether the field belongs to the old definition (possibly narrower).
    constexpr bool IsDefined() const { return origin != FieldOrigin::Added; }
    // Size in the old definition (0 for unsized types).
    constexpr int DefinedSize() const { return origin == FieldOrigin::Widened ? definedSize : size; }
};

enum IndexOption : unsigned {
    ixNone = 0,
    ixUnique = 1,
    ixDescending = 2,
    ixCaseInsensitive = 4,
};

struct IndexDef {
    std::string_view name;    // may hold blanks ("Pracovni docasny index")
    std::string_view fields;  // field names in order, separated by ';'
    unsigned options = ixNone;

    constexpr bool Unique() const { return options & ixUnique; }
    constexpr bool Descending() const { return options & ixDescending; }
    constexpr bool CaseInsensitive() const { return options & ixCaseInsensitive; }
    std::vector<std::string_view> FieldNames() const;
};

struct TableDef {
    std::string_view fileName;          // "LPokl.DB"
    std::span<const FieldDef> fields;   // in order, with the union of the field components
    std::string_view primaryKey;        // the leading fields, separated by ';' (unique, case-sensitive)
    std::span<const IndexDef> indexes;  // secondary indexes in order

    // The file name without its extension ("LPokl"): the table's name in SQL.
    std::string_view BaseName() const;
    std::vector<std::string_view> PrimaryKeyFields() const;
    // Field names are matched case-insensitively, as the program has always done.
    const FieldDef* FindField(std::string_view name) const;
    int FieldIndex(std::string_view name) const; // -1 when absent
};

// Splits a ';'-separated field list; blanks around names are dropped, empty items skipped.
std::vector<std::string_view> SplitFieldList(std::string_view list);
// ASCII case-insensitive comparison of names (table, field and index names are ASCII).
bool SameName(std::string_view a, std::string_view b);

// Constructors that read like the notation of the table listings:
// A n alpha, D date, M n memo, L logical, S short, I long, N number, TS timestamp.
namespace notation {
constexpr FieldDef Field(std::string_view n, db::TFieldType type, int size = 0)
{
    FieldDef f;
    f.name = n;
    f.type = type;
    f.size = size;
    return f;
}
constexpr FieldDef A(std::string_view n, int size) { return Field(n, db::TFieldType::ftString, size); }
constexpr FieldDef D(std::string_view n) { return Field(n, db::TFieldType::ftDate); }
constexpr FieldDef M(std::string_view n, int size) { return Field(n, db::TFieldType::ftMemo, size); }
constexpr FieldDef L(std::string_view n) { return Field(n, db::TFieldType::ftBoolean); }
constexpr FieldDef S(std::string_view n) { return Field(n, db::TFieldType::ftSmallint); }
constexpr FieldDef I(std::string_view n) { return Field(n, db::TFieldType::ftInteger); }
constexpr FieldDef N(std::string_view n) { return Field(n, db::TFieldType::ftFloat); }
constexpr FieldDef TS(std::string_view n) { return Field(n, db::TFieldType::ftDateTime); }
} // namespace notation

} // namespace orbela::schema
