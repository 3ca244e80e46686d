// Office (vehicle log book, post, consumption) tables of the shared data (KData/S), in creation order.
// Kept as data: the creation and repair routines build every table from it.

#include "data/schema/Schema.h"

namespace orbela::schema {
namespace {
using namespace notation;

// Kauta.DB
constexpr FieldDef kKautaFields[] = {
    A("Vozidlo", 5),
    A("Nazev", 20),
    A("SPZ", 10),
    A("CisMotoru", 20),
    A("ObsahValcu", 10),
    A("Palivo", 10),
    N("PrumSpotreba"),
    N("Sazba"),
    I("PocStavKm"),
    I("KonStavTach"),
    I("CelkemUjeteKm"),
    N("CelkemCerpano"),
    N("Celkem"),
    A("Poznamka", 30),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};

// Kcesty.DB
constexpr FieldDef kKcestyFields[] = {
    A("Cesta", 10),
    A("Odkud", 30),
    A("Kam", 30),
    N("Vzdalenost"),
    A("Poznamka", 30),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Uses the same field as the table's key but runs the other way: with routes A1, A2 and A3 the key
// lists A1 first and this index lists A3 first. Its name equals the field name, so code asking for
// "Cesta" must know which of the two it means.
constexpr IndexDef kKcestyIndexes[] = {
    {"Cesta", "Cesta", ixDescending},
};

// Kjizdy.DB
constexpr FieldDef kKjizdyFields[] = {
    A("Vozidlo", 5),
    D("Datum"),
    A("Stanice", 2),
    I("Klic"),
    A("Ridic", 5),
    A("Cesta", 10),
    A("Odkud", 30),
    A("Kam", 30),
    A("Ucel", 30),
    L("Soukrome"),
    I("Vzdalenost"),
    I("PocStavTachometru"),
    I("KonStavTachometru"),
    N("PHM"),
    N("PlacenoPHM"),
    N("Naklady"),
    A("CisloVyuctovani", 10),
    N("ZustatekPHMl"),
    A("Poznamka", 30),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};

// Kposta.DB
constexpr FieldDef kKpostaFields[] = {
    A("Stanice", 2),
    I("Klic"),
    A("Typ", 1),
    D("Datum"),
    A("Firma", 5),
    A("Vec", 80),
    A("Pracovnik", 5),
    A("Vyrizuje", 30).WidenedFrom(5),
    D("DatumVyrizeni"),
    A("Poznamka", 80),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
    A("Jmeno", 30).Added(),
    L("Vyrizeno").Added(),
};
// Groups mail by Typ and orders each group by date. Case is ignored, so rows with Typ "a" and "A"
// fall into one group. Many rows may share a type and a day, since ixUnique is not set;
// Stanice;Klic tells them apart.
constexpr IndexDef kKpostaIndexes[] = {
    {"ixTypDatum", "Typ;Datum", ixCaseInsensitive},
};

// KTypySP.DB
constexpr FieldDef kKTypySPFields[] = {
    A("Spotreba", 10),
    A("Nazev", 30),
    N("Sazba"),
    N("SazbaSnizena"),
    A("Jednotka", 5),
    N("Pausal"),
    N("Zaloha"),
    N("CelkemZalohy"),
    N("Celkem"),
    N("CelkemSnizena"),
    N("CelkemOdebrano"),
    N("CelkemOdebranoSniz"),
    A("Stredisko", 5),
    N("PoslStav"),
    N("PoslStavSniz"),
    A("Poznamka", 30),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Lists consumption types by name while the key orders them by the Spotreba code. Two types may
// carry the same name.
constexpr IndexDef kKTypySPIndexes[] = {
    {"Nazev", "Nazev", ixNone},
};

// KSpotreb.DB
constexpr FieldDef kKSpotrebFields[] = {
    A("Spotreba", 10),
    D("Datum"),
    A("Stanice", 2),
    I("Klic"),
    N("PocStav"),
    N("PocStavSnizena"),
    N("KonStav"),
    N("KonStavSnizena"),
    N("Sazba"),
    N("SazbaSnizena"),
    N("Pausal"),
    N("Zaloha"),
    A("Stredisko", 5),
    A("Poznamka", 30),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};

// KtskpD.DB
constexpr FieldDef kKtskpDFields[] = {
    A("Stanice", 2),
    I("Klic"),
    A("NazevUdaje", 20),
    I("TypUdaje"),
    L("HodnotaBool"),
    A("Hodnota", 128),
    A("DisplayValue", 128),
};

// KtskpM.DB
constexpr FieldDef kKtskpMFields[] = {
    A("Stanice", 2),
    I("Klic"),
    I("Tskp"),
    L("UsrLock"),
    I("AuxRok"),
    I("AuxOrder"),
    I("AuxSubTskp"),
    A("SysPozn", 30),
    A("UsrPozn", 30),
    I("PoznKlic"),
    A("PoznStanice", 2),
    A("Uzivatel", 2),
    TS("Porizeno"),
    TS("Zmeneno"),
    L("Vyber"),
    L("Odeslano"),
};
// All three parts are integers, so they sort by value: AuxOrder 2 comes before 10 within one
// AuxRok. Rows with an equal triple are accepted, and their relative order is not fixed by these
// fields.
constexpr IndexDef kKtskpMIndexes[] = {
    {"ixDisplayOrder", "AuxRok;AuxOrder;AuxSubTskp", ixNone},
};

// In each row the key names the leading fields of the field array, in the same order, so moving or
// inserting a field at the front of an array must keep that match. Empty braces mean no secondary
// index.
constexpr TableDef kTablesKS[] = {
    {"Kauta.DB", kKautaFields, "Vozidlo", {}},
    {"Kcesty.DB", kKcestyFields, "Cesta", kKcestyIndexes},
    {"Kjizdy.DB", kKjizdyFields, "Vozidlo;Datum;Stanice;Klic", {}},
    {"Kposta.DB", kKpostaFields, "Stanice;Klic", kKpostaIndexes},
    {"KTypySP.DB", kKTypySPFields, "Spotreba", kKTypySPIndexes},
    {"KSpotreb.DB", kKSpotrebFields, "Spotreba;Datum;Stanice;Klic", {}},
    {"KtskpD.DB", kKtskpDFields, "Stanice;Klic;NazevUdaje", {}},
    {"KtskpM.DB", kKtskpMFields, "Stanice;Klic", kKtskpMIndexes},
};

} // namespace

// The arrays have static storage, so the span stays valid for the whole run and the caller frees
// nothing.
std::span<const TableDef> TablesKS()
{
    // The length comes from the array type; a new row needs no change here.
    return kTablesKS;
}

} // namespace orbela::schema
