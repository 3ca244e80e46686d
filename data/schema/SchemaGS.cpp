// Program-wide tables of the shared program data (GDATA/S), in creation order.
// Kept as data: the creation and repair routines build every table from it.

#include "data/schema/Schema.h"

namespace orbela::schema {
namespace {
using namespace notation;

// GKalend.DB: a day takes the name of "GSvatky.DB" (20 characters) and the
// deadlines carried to it from the days off before it.
constexpr FieldDef kGKalendFields[] = {
    D("Datum"),
    A("Dan", 120).WidenedFrom(20),
    A("Akce", 40),
    A("Jmeno", 20).WidenedFrom(15),
    L("Svatek"),
    L("Upozornit"),
    A("Poznamka", 30),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};

// GLogSt.DB
constexpr FieldDef kGLogStFields[] = {
    A("SID", 2),
    TS("CasPrihlaseni"),
    A("UID", 2),
    TS("CasOdhlaseni"),
    A("SysUserName", 60),
    A("SysComputerName", 60),
};
constexpr IndexDef kGLogStIndexes[] = {
    {"DleOdhlaseni", "CasOdhlaseni", ixCaseInsensitive},
};

// GLogStanice.DB
constexpr FieldDef kGLogStaniceFields[] = {
    A("SID", 2),
    TS("CasPrihlaseni"),
    A("UID", 2),
    TS("CasOdhlaseni"),
    A("SysUserName", 60),
    A("SysComputerName", 60),
};
constexpr IndexDef kGLogStaniceIndexes[] = {
    {"DleOdhlaseni", "CasOdhlaseni", ixCaseInsensitive},
};

// GUziv.DB
constexpr FieldDef kGUzivFields[] = {
    A("UserName", 15),
    A("Heslo", 128),
    A("DisplayName", 30),
    A("UID", 2),
    A("Opravneni", 255),
    A("Firmy", 255),
    L("VsechnyFirmy"),
    A("Stanice", 2),
    A("Uzivatel", 2),
    TS("Porizeno"),
    TS("Zmeneno"),
    L("Vyber"),
    L("Odeslano"),
};
constexpr IndexDef kGUzivIndexes[] = {
    {"DleUID", "UID", ixUnique},
};

// GUzivatele.DB
constexpr FieldDef kGUzivateleFields[] = {
    A("UserName", 15),
    A("Heslo", 128),
    A("DisplayName", 30),
    A("UID", 2),
    A("Opravneni", 255),
    A("Firmy", 255),
    L("VsechnyFirmy"),
    A("Stanice", 2),
    A("Uzivatel", 2),
    TS("Porizeno"),
    TS("Zmeneno"),
    L("Vyber"),
    L("Odeslano"),
};
constexpr IndexDef kGUzivateleIndexes[] = {
    {"DleUID", "UID", ixUnique},
};

constexpr TableDef kTablesGS[] = {
    {"GKalend.DB", kGKalendFields, "Datum", {}},
    {"GLogSt.DB", kGLogStFields, "SID;CasPrihlaseni", kGLogStIndexes},
    {"GLogStanice.DB", kGLogStaniceFields, "SID;CasPrihlaseni", kGLogStaniceIndexes},
    {"GUziv.DB", kGUzivFields, "UserName", kGUzivIndexes},
    {"GUzivatele.DB", kGUzivateleFields, "UserName", kGUzivateleIndexes},
};

} // namespace

std::span<const TableDef> TablesGS()
{
    return kTablesGS;
}

} // namespace orbela::schema
