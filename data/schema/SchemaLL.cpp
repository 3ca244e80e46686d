// Firm tables of the local ledger data (LDATA/L), in creation order.
// Kept as data: the creation and repair routines build every table from it.

#include "data/schema/Schema.h"

namespace orbela::schema {
namespace {
using namespace notation;

// LMsg.DB
constexpr FieldDef kLMsgFields[] = {
    A("FormClass", 25),
    A("Bookmark", 255),
    A("Kod", 4),
    TS("Zmeneno"),
    A("FormCaption", 128),
    S("Typ"),
    A("Text", 255),
    A("TableName", 25),
    A("FieldName", 25),
    L("Valid"),
};
constexpr IndexDef kLMsgIndexes[] = {
    {"ProTrideni", "Kod", ixCaseInsensitive},
    {"ProZobrazeni", "Zmeneno", ixDescending | ixCaseInsensitive},
    {"ProFilter", "FormClass;TableName;FieldName;Typ", ixNone},
    {"Kod", "Kod", ixNone},
};

// LKlice.DB
constexpr FieldDef kLKliceFields[] = {
    A("Nazev", 20),
    I("DalsiHodnota"),
};

// Lagendy.DB
constexpr FieldDef kLagendyFields[] = {
    A("Agenda", 2),
    A("Nazev", 20),
};

constexpr TableDef kTablesLL[] = {
    {"LMsg.DB", kLMsgFields, "FormClass;Bookmark;Kod;Zmeneno", kLMsgIndexes},
    {"LKlice.DB", kLKliceFields, "Nazev", {}},
    {"Lagendy.DB", kLagendyFields, "Agenda", {}},
};

} // namespace

std::span<const TableDef> TablesLL()
{
    return kTablesLL;
}

} // namespace orbela::schema
