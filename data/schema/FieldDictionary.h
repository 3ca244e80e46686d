#pragma once
// The program's field dictionary ("GZFields.DB") as it is delivered: one
// general row (organisation type empty) per field of every table, shown,
// labelled in Czech (FieldLabel), and the lookup window a field picks its
// value from (F12). Completing the dictionary adds the rows that are missing
// and gives a general row still labelled with its bare field name (as older
// data roots were delivered) its Czech label; any other row, edited or not,
// stays as it is.

#include <QString>
#include <span>

namespace orbela::db {
class TDatabase;
}

namespace orbela::schema {

// A field's lookup: the window (its class name) whose table gives the value,
// and the field of that table that fills it.
struct TFieldLookup {
    const char* table;   // "LPokl.DB"; empty: every table with the field
    const char* field;   // "Druh"
    const char* form;    // "TfmLDruhy"; empty: no lookup (overrides a rule for every table)
    const char* fields;  // "Druh"
    const char* ownTable; // for a rule of every table: the lookup's own table, which gets no lookup
};

// The delivered lookups (FieldLookups.cpp). A rule for one table wins over a
// rule for every table.
std::span<const TFieldLookup> FieldLookups();

// The lookup of a field of a table: nullptr when it has none.
const TFieldLookup* FindFieldLookup(const QString& table, const QString& field);

// Whether the program keeps the field by itself (a series' opening balance
// and turnovers, which the saves sum and the maintenance rebuilds from the
// documents): it is shown read-only whatever the dictionary's row says, as a
// value typed there would be lost.
bool ProgramKeptField(const QString& table, const QString& field);

// The Czech label of a field of a table ("Castka" → "Částka"): the caption
// its window's detail gives it, else a plain Czech name; the field's own name
// only for a field the program does not know.
QString FieldLabel(const QString& table, const QString& field);
// The general label that a field with a label of its own table was once
// delivered with in that table ("Hrazený doklad" for the receivables'
// "DokladS"); empty for the other fields.
QString SupersededFieldLabel(const QString& table, const QString& field);

// Adds the missing general rows of every table of every group to the
// dictionary table of the program data's local database (the group GL),
// and relabels the general rows that still carry their field's name or the
// label the field's table has since replaced, in one transaction. Returns the number of rows added; throws the database errors.
int CompleteFieldDictionary(db::TDatabase& programLocal);

} // namespace orbela::schema
