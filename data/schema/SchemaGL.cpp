// Program-wide tables of the local program data (GDATA/L), in creation order.
// Kept as data: the creation and repair routines build every table from it.

#include "data/schema/Schema.h"

namespace orbela::schema {
namespace {
using namespace notation;

// Gdph.DB
constexpr FieldDef kGdphFields[] = {
    D("DatumDPH"),
    N("SazbaDPHz"),
    N("SazbaDPHs"),
    A("OznDPHz", 3),
    A("OznDPHs", 3),
    A("OznDPH0", 3),
    A("ZkrDPHz", 2),
    A("ZkrDPHs", 2),
    A("ZkrDPH0", 2),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};

// Gbanky.DB
constexpr FieldDef kGbankyFields[] = {
    A("Kod", 4),
    A("Zkratka", 4),
    A("Nazev", 55),
};

// GFinUrad.DB
constexpr FieldDef kGFinUradFields[] = {
    I("CisloFU"),
    A("Nazev", 30),
    A("Ulice", 25),
    A("PSC", 5),
    A("Misto", 25),
    A("Telefon", 15),
    A("Fax", 12),
    A("Matrika", 8),
};
// Nazev is indexed in both directions, descending under the name with blanks and ascending under
// its own. That first name has to be quoted in SQL, and it returns in other tables below, so an
// index is identified only together with its table.
constexpr IndexDef kGFinUradIndexes[] = {
    {"Telefon", "Telefon", ixNone},
    {"Misto", "Misto", ixNone},
    {"Pracovni docasny index", "Nazev", ixDescending},
    {"Nazev", "Nazev", ixNone},
    {"PSC", "PSC", ixNone},
};

// GKalend.DB
constexpr FieldDef kGKalendFields[] = {
    D("Datum"),
    A("Dan", 20),
    A("Akce", 40),
    L("Upozornit"),
    A("Poznamka", 30),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};

// Gobce.DB
constexpr FieldDef kGobceFields[] = {
    A("PSC", 5),
    A("Obec", 30),
    A("UTO", 4),
    A("Okres", 25),
    L("HlavniPosta"),
    I("CisloFU"),
};
// The primary key is PSC with Obec, so two towns may share one PSC and the index on PSC alone must
// not be unique. The indexes on Obec and UTO ignore case, so a search there need not match the
// capitals of the stored text.
constexpr IndexDef kGobceIndexes[] = {
    {"Pracovni docasny index", "PSC", ixDescending},
    {"CisloFU", "CisloFU", ixNone},
    {"ixObec", "Obec", ixCaseInsensitive},
    {"ixUTO", "UTO", ixCaseInsensitive},
};

// Gparrok.DB
constexpr FieldDef kGparrokFields[] = {
    D("Rok"),
    N("NezdanitelneMinimum"),
    N("Dite"),
    N("Manzelka"),
    N("CastInvalDuchod"),
    N("InvalDuchod"),
    N("ZTPP"),
    N("Student"),
    N("Max"),
    N("SazbaNemPoj1"),
    N("SazbaNemPoj2"),
    N("SOCPojistneP"),
    N("SOCMinZaklad"),
    N("SOCMaxZaklad"),
    N("SOCPodnikatel"),
    N("ZDRPojistneP"),
    N("ZDRPodnikatel"),
    N("ZDRMinZaklad"),
    N("ZDRMaxZaklad"),
    N("ZDRDuchodce"),
    N("SrazkovaDan"),
    N("SazZDanDoSD"),
    N("SazZDanNadSD"),
    N("OCR"),
    N("OCRMax"),
    N("NemocenskaDny"),
    N("SazMat"),
    N("MaxCastkaM"),
    N("OstatDavMax"),
    N("ZPS"),
    N("ZPSTZP"),
    N("DenniSazbaSD"),
    N("SnizeniSDZemStr"),
    N("DPPOSazba1"),
    N("DPPOSazba2"),
    N("SazbaZaklPodn"),
    N("SazbaNPOdSP"),
    N("SazbaZahranici1"),
    N("SazbaZahranici2"),
    N("LimitOznPovin"),
    A("Poznamka", 20),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// The options are bits joined into one value, here 2 | 4 = 6. The primary key already orders Rok
// upwards; this index gives the latest first. Rok is a date in this table, so ignoring case has no
// effect on the order.
constexpr IndexDef kGparrokIndexes[] = {
    {"IxRokD", "Rok", ixDescending | ixCaseInsensitive},
};

// Gparsd.DB
constexpr FieldDef kGparsdFields[] = {
    I("Rok"),
    I("PocetNaprav"),
    N("Hmotnost"),
    N("Sazba"),
    A("Poznamka", 20),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Bears the same name as the index of Gparrok, but Rok is a whole number here and only the first
// of three key fields. Several rows of one year are therefore normal, and the index must stay
// without ixUnique.
constexpr IndexDef kGparsdIndexes[] = {
    {"IxRokD", "Rok", ixDescending | ixCaseInsensitive},
};

// GPravFrm.DB
constexpr FieldDef kGPravFrmFields[] = {
    A("PravniForma", 3),
    A("Nazev", 60),
};

// GSouvz.DB
constexpr FieldDef kGSouvzFields[] = {
    A("Ucet", 3),
    N("Por"),
    A("Od", 2),
    A("Text", 80),
    A("UcetMD", 6),
    A("UcetD", 6),
    L("Kap"),
};

// GSvatky.DB
constexpr FieldDef kGSvatkyFields[] = {
    S("Mesic"),
    S("Den"),
    A("Jmeno", 20),
    L("Svatek"),
    A("Dan", 20),
};

// Gtexty.DB
constexpr FieldDef kGtextyFields[] = {
    A("Stanice", 2),
    I("Klic"),
    A("Text", 255),
};
// The index called Klic runs downwards and the one with blanks upwards, so the names do not tell
// the direction. Klic is only the second field of the primary key and may repeat under another
// Stanice, which is why neither index is unique.
constexpr IndexDef kGtextyIndexes[] = {
    {"Pracovni docasny index", "Klic", ixCaseInsensitive},
    {"Klic", "Klic", ixDescending},
    {"Text", "Text", ixNone},
};

// GUcFirmy.DB
constexpr FieldDef kGUcFirmyFields[] = {
    A("Nazev", 40),
    A("UsrPozn", 30),
    A("Adresar", 40),
    L("Shared"),
    A("SitKorenAdresar", 255),
    A("Stanice", 2),
    A("Uzivatel", 2),
    TS("Porizeno"),
    TS("Zmeneno"),
    L("Vyber"),
    L("Odeslano"),
};

// GZaldan.DB
constexpr FieldDef kGZaldanFields[] = {
    I("Rok"),
    N("CastkaDo"),
    N("CastkaOd"),
    N("Rozdil"),
    N("Dan"),
    A("Poznamka", 20),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Orders by Rok alone, latest first. The rows of one year, which the primary key tells apart by
// CastkaDo, get no order among themselves from this index; reading them by amount needs the
// primary key.
constexpr IndexDef kGZaldanIndexes[] = {
    {"IxRokD", "Rok", ixDescending | ixCaseInsensitive},
};

// GZdrPoj.DB
constexpr FieldDef kGZdrPojFields[] = {
    I("Kod"),
    A("Nazev", 61),
    A("Misto", 20),
    A("Stanice", 2),
    A("Uzivatel", 2),
    TS("Porizeno"),
    TS("Zmeneno"),
    L("Vyber"),
    L("Odeslano"),
};

// GZFields.DB
constexpr FieldDef kGZFieldsFields[] = {
    A("Table", 24),
    A("Field", 24),
    A("ProUcto", 3),
    S("FieldOrder"),
    S("FieldType"),
    I("Length").Default("0"),
    L("ReadOnly"),
    L("Visible"),
    L("Calculated"),
    A("LKForm", 32),
    A("LKFields", 255),
    A("DisplayLabel", 32),
    A("ShortHint", 100),
    A("Description", 255),
    M("LongHint", 240),
    L("Required"),
};
// The unique index contains all three fields of the primary key, so it refuses no row that the key
// accepts. Two fields of one table may share a FieldOrder, because Field and ProUcto still tell
// them apart; without those two in the index such rows would collide.
constexpr IndexDef kGZFieldsIndexes[] = {
    {"Pracovni docasny index", "Table;ReadOnly", ixDescending},
    {"DisplayOrder", "Table;FieldOrder;Field;ProUcto", ixUnique},
};

// GZieFlds.DB
constexpr FieldDef kGZieFldsFields[] = {
    A("Program", 8),
    A("LTable", 8),
    I("Offset"),
    A("Typ", 1),
    A("Field", 32),
    I("Size"),
    I("L1"),
    I("L2"),
    A("Mask", 64),
    L("Coded"),
};

// GZieTbls.DB
constexpr FieldDef kGZieTblsFields[] = {
    A("Program", 8),
    A("LTable", 8),
    L("Indexed"),
};

// GZIxFlds.DB
constexpr FieldDef kGZIxFldsFields[] = {
    A("Table", 24),
    A("Index", 24),
    S("FieldOrder"),
    A("Field", 24),
};
// Serves the opposite question to the primary key: the key leads from an index to its fields in
// order, this one from a field to the indexes that hold it. A field can be in several indexes, so
// entries may repeat.
constexpr IndexDef kGZIxFldsIndexes[] = {
    {"RIonField", "Table;Field", ixNone},
};

// GZIxs.DB
constexpr FieldDef kGZIxsFields[] = {
    A("Table", 24).Required(),
    A("Index", 24),
    L("Primary"),
    L("Unique").Default("false"),
    L("CaseSensitive").Default("true"),
    L("Descending").Default("true"),
    A("Description", 255),
};

// GZTables.DB
constexpr FieldDef kGZTablesFields[] = {
    A("Table", 24),
    A("Path", 255),
    A("DisplayLabelDU", 128),
    A("DisplayLabelJU", 128),
    A("DisplayLabelPU", 128),
    A("Type", 1),
};

// GZwFiltr.DB
constexpr FieldDef kGZwFiltrFields[] = {
    I("FilterNo"),
    N("ItemNo"),
    A("Field", 24),
    N("Operator"),
    A("Value", 255),
    N("Next"),
};

// GZwFltry.DB
constexpr FieldDef kGZwFltryFields[] = {
    I("FilterNo"),
    A("Form", 8),
    A("Pohled", 40),
    A("Data", 15),
    L("CaseSensitive"),
    L("FullCompare"),
    TS("Zmeneno"),
};
// The options belong to a whole index, so ixHistory runs downwards in both Data and Zmeneno, and
// within one Data the latest change comes first. In the index above it Zmeneno never decides the
// order, since FilterNo is the primary key and occurs once. The last index is not unique, so
// several filters may share one Form, Pohled and Data.
constexpr IndexDef kGZwFltryIndexes[] = {
    {"Pracovni docasny index", "FilterNo;Zmeneno", ixDescending},
    {"ixHistory", "Data;Zmeneno", ixDescending},
    {"ixFormPohledData", "Form;Pohled;Data", ixNone},
};

// GZwP.DB
constexpr FieldDef kGZwPFields[] = {
    I("PohledID"),
    A("Form", 8),
    A("Pohled", 40),
    L("Aktivni"),
    L("System"),
};
// One Form may have several rows, each with its own PohledID, so this index finds them together
// and must not be unique.
constexpr IndexDef kGZwPIndexes[] = {
    {"ixForm", "Form", ixCaseInsensitive},
};

// GZwPData.DB
constexpr FieldDef kGZwPDataFields[] = {
    I("PohledID"),
    I("DataID"),
    A("Data", 15),
};

// GZwPSlpc.DB
constexpr FieldDef kGZwPSlpcFields[] = {
    I("PohledID"),
    I("DataID"),
    N("ColumnIndex"),
    A("Field", 24),
    N("Width"),
    L("Visible"),
    L("Tabelator"),
    L("Duplicate"),
    N("SortIndex"),
    N("SortDir"),
};

// Every primary key here consists of the table's leading fields in their order, and {} means no
// secondary index. The last three tables have keys that extend one another: PohledID, then
// PohledID with DataID, then also ColumnIndex and Field. File names must differ by more than case,
// because FindTable returns the first match of a group.
constexpr TableDef kTablesGL[] = {
    {"Gdph.DB", kGdphFields, "DatumDPH", {}},
    {"Gbanky.DB", kGbankyFields, "Kod", {}},
    {"GFinUrad.DB", kGFinUradFields, "CisloFU", kGFinUradIndexes},
    {"GKalend.DB", kGKalendFields, "Datum", {}},
    {"Gobce.DB", kGobceFields, "PSC;Obec", kGobceIndexes},
    {"Gparrok.DB", kGparrokFields, "Rok", kGparrokIndexes},
    {"Gparsd.DB", kGparsdFields, "Rok;PocetNaprav;Hmotnost", kGparsdIndexes},
    {"GPravFrm.DB", kGPravFrmFields, "PravniForma", {}},
    {"GSouvz.DB", kGSouvzFields, "Ucet;Por", {}},
    {"GSvatky.DB", kGSvatkyFields, "Mesic;Den", {}},
    {"Gtexty.DB", kGtextyFields, "Stanice;Klic", kGtextyIndexes},
    {"GUcFirmy.DB", kGUcFirmyFields, "Nazev", {}},
    {"GZaldan.DB", kGZaldanFields, "Rok;CastkaDo", kGZaldanIndexes},
    {"GZdrPoj.DB", kGZdrPojFields, "Kod", {}},
    {"GZFields.DB", kGZFieldsFields, "Table;Field;ProUcto", kGZFieldsIndexes},
    {"GZieFlds.DB", kGZieFldsFields, "Program;LTable;Offset", {}},
    {"GZieTbls.DB", kGZieTblsFields, "Program;LTable", {}},
    {"GZIxFlds.DB", kGZIxFldsFields, "Table;Index;FieldOrder", kGZIxFldsIndexes},
    {"GZIxs.DB", kGZIxsFields, "Table;Index", {}},
    {"GZTables.DB", kGZTablesFields, "Table", {}},
    {"GZwFiltr.DB", kGZwFiltrFields, "FilterNo;ItemNo", {}},
    {"GZwFltry.DB", kGZwFltryFields, "FilterNo", kGZwFltryIndexes},
    {"GZwP.DB", kGZwPFields, "PohledID", kGZwPIndexes},
    {"GZwPData.DB", kGZwPDataFields, "PohledID;DataID", {}},
    {"GZwPSlpc.DB", kGZwPSlpcFields, "PohledID;DataID;ColumnIndex;Field", {}},
};

} // namespace

// The span takes its length from the array, so a table added above is seen by FindTable and
// GroupsOfTable without any count to adjust. The order of the lines is the order in which callers
// meet the tables.
std::span<const TableDef> TablesGL()
{
    return kTablesGL;
}

} // namespace orbela::schema
