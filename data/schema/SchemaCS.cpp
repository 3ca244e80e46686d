// Single-entry books tables of the shared data (CDATA/S), in creation order.
// Kept as data: the creation and repair routines build every table from it.

#include "data/schema/Schema.h"

namespace orbela::schema {
namespace {
using namespace notation;

// CUzavop.DB
constexpr FieldDef kCUzavopFields[] = {
    A("DoklRada", 5),
    A("DoklCislo", 11),
    A("Doklad", 12),
    D("Datum"),
    A("Text", 40),
    A("Druh", 5),
    N("Castka").Money(),
    A("Poznamka", 30),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// None of these is unique, so many rows may share a date or a text. The two indexes with Datum
// also hold both fields of the primary key, which gives documents of one day a definite order.
constexpr IndexDef kCUzavopIndexes[] = {
    {"ixDatum", "Datum;DoklRada;DoklCislo", ixNone},
    {"Text", "Text", ixNone},
    {"ixRadaDatum", "DoklRada;Datum;DoklCislo", ixNone},
    {"ixRadaText", "DoklRada;Text", ixNone},
};

// Cdenik.DB
constexpr FieldDef kCdenikFields[] = {
    A("DoklRada", 5),
    A("DoklCislo", 11),
    I("Klic"),
    A("Doklad", 12),
    A("DoklSRada", 5),
    A("DoklSCislo", 11),
    D("Datum"),
    A("Agenda", 2),
    A("DokladS", 12),
    A("VarSym", 15),
    A("Text", 40),
    A("Druh", 5),
    A("Sloupec", 2),
    A("SmerPlatby", 1),
    A("Firma", 5),
    N("Celkem").Money(),
    D("DatumDPH"),
    A("TypDPH", 5),
    N("ZaklDPHz").Money(),
    N("DPHz").Money(),
    N("ZaklDPHs").Money(),
    N("DPHs").Money(),
    N("BezDane").Money(),
    A("Stredisko", 5),
    A("Vykon", 5),
    A("Zakazka", 5),
    A("Poznamka", 30),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Klic ends both date indexes because the primary key needs it as well: rows with the same
// DoklRada and DoklCislo differ only there. Without it their order within a document would be
// open.
constexpr IndexDef kCdenikIndexes[] = {
    {"ixRadaDruh", "DoklRada;Druh", ixNone},
    {"ixRadaFirma", "DoklRada;Firma", ixNone},
    {"Firma", "Firma", ixNone},
    {"Druh", "Druh", ixNone},
    {"Text", "Text", ixNone},
    {"ixRadaText", "DoklRada;Text", ixNone},
    {"ixDatum", "Datum;DoklRada;DoklCislo;Klic", ixCaseInsensitive},
    {"ixRadaDatum", "DoklRada;Datum;DoklCislo;Klic", ixNone},
};

// Each primary key names the table's leading fields in their order, so a field put in front of
// them would break that rule.
constexpr TableDef kTablesCS[] = {
    {"CUzavop.DB", kCUzavopFields, "DoklRada;DoklCislo", kCUzavopIndexes},
    {"Cdenik.DB", kCdenikFields, "DoklRada;DoklCislo;Klic", kCdenikIndexes},
};

} // namespace

// The span refers to constant data that lives as long as the program, so callers may keep pointers
// to its tables.
std::span<const TableDef> TablesCS()
{
    return kTablesCS;
}

} // namespace orbela::schema
