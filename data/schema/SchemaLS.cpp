// Firm tables of the shared ledger data (LDATA/S), in creation order.
// Kept as data: the creation and repair routines build every table from it.

#include "data/schema/Schema.h"

namespace orbela::schema {
namespace {
using namespace notation;

// LAdresy.DB
constexpr FieldDef kLAdresyFields[] = {
    A("Firma", 5),
    A("Nazev", 40).WidenedFrom(30),
    A("Oddeleni", 30),
    A("Titul", 15),
    A("KrestniJmeno", 15),
    A("Prijmeni", 20),
    A("ZaPrijmenim", 5),
    A("Ulice", 25),
    A("POBox", 15),
    A("PSC", 10),
    A("Misto", 30),
    A("Stat", 4),
    A("UTO", 4),
    A("Telefon", 25),
    A("Fax", 25),
    A("Mobil", 25),
    A("Email", 35),
    A("WWW", 35),
    A("ICO", 8),
    A("DIC", 14),
    A("Kod", 10),
    A("PravniForma", 3),
    L("PlatDPH"),
    A("BaUcet", 20),
    A("KodBanky", 4),
    A("SpecSym", 10),
    L("Odberatel"),
    A("TypCeny", 5),
    I("Splatnost"),
    N("UrokZProdleni"),
    L("Dodavatel"),
    L("OznamPovin"),
    A("Poznamka", 30),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// The key is the short Firma code, so each of the other ways to look up a firm has its own index.
// None is unique: two firms in one town, or several with an empty DIC, are all accepted, and a
// search by ICO may therefore find more than one row. Each index bears the name of its single
// field, a pattern kept by the one-field indexes in the tables below, while those over several
// fields start with "ix".
constexpr IndexDef kLAdresyIndexes[] = {
    {"Kod", "Kod", ixNone},
    {"DIC", "DIC", ixNone},
    {"ICO", "ICO", ixNone},
    {"Misto", "Misto", ixNone},
    {"Prijmeni", "Prijmeni", ixNone},
    {"Nazev", "Nazev", ixNone},
};

// LAdros.DB
constexpr FieldDef kLAdrosFields[] = {
    A("Firma", 5),
    A("Prijmeni", 20),
    A("KrestniJmeno", 15),
    A("RodneCislo", 11),
    A("Osloveni", 20),
    A("Titul", 15),
    A("ZaPrijmenim", 5),
    A("Ulice", 25),
    A("PSC", 10),
    A("Misto", 30),
    A("Stat", 4),
    A("Funkce", 20),
    A("Telefon", 25),
    A("Fax", 25),
    A("Mobil", 25),
    A("Email", 25),
    A("Poznamka", 30),
    I("CisPozn"),
    A("Uzivatel", 2).Added(),
    TS("Zmeneno").Added(),
    A("Vyber", 2).Added(),
};

// LAdruct.DB
constexpr FieldDef kLAdructFields[] = {
    A("Firma", 5),
    A("BaUcet", 20),
    A("KodBanky", 4),
    A("SpecSym", 10),
    A("Nazev", 30),
    L("Hlavni"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};

// LAlgorit.DB
constexpr FieldDef kLAlgoritFields[] = {
    I("Obdobi").Required(),
    A("VykazId", 3).Required(),
    I("Radek"),
    A("Spec", 1),
    L("Tisk"),
    A("Oznaceni", 8),
    A("Text", 80),
    A("Vzorec", 255),
    N("Hodnota"),
    N("MinulaHodnota"),
};

// LBanka.DB
constexpr FieldDef kLBankaFields[] = {
    A("DoklRada", 5),
    A("DoklCislo", 11),
    A("Doklad", 12),
    D("Datum"),
    N("Kurz").Rate(),
    I("KurzMn"),
    A("Ucet", 6),
    L("ZaznamPS"),
    N("CelkemKredit").Money(),
    N("CelkemDebet").Money(),
    I("PocetPolozek"),
    A("Poznamka", 30),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Both orders end so that DoklRada and DoklCislo are included; together these are the key, so no
// two entries are equal and the order is fully determined. Take series A with document 5 of 2
// March and document 9 of 1 March: the key gives 5, 9, but ixRadaDatum gives 9, 5. ixDatum mixes
// the series, so a document of series B from 1 February comes before both.
constexpr IndexDef kLBankaIndexes[] = {
    {"ixRadaDatum", "DoklRada;Datum;DoklCislo", ixNone},
    {"ixDatum", "Datum;DoklRada;DoklCislo", ixNone},
};

// LBankap.DB
constexpr FieldDef kLBankapFields[] = {
    A("DoklRada", 5),
    A("DoklCislo", 11),
    I("Klic"),
    A("DokladS", 12),
    A("DoklSRada", 5),
    A("DoklSCislo", 11),
    A("VarSym", 15),
    A("Text", 40).WidenedFrom(30),
    A("Druh", 5),
    A("Firma", 5),
    A("Ucet", 6),
    A("Sloupec", 2),
    N("Castka").Money(),
    A("MenaCizi", 3),
    N("CastkaCizi").Money(),
    N("CastkaVlastni").Money(),
    A("SmerPlatby", 1),
    A("Stredisko", 5),
    A("Vykon", 5),
    A("Zakazka", 5),
    A("ZpusobUctovani", 1),
    A("Uctovano", 1),
    A("Poznamka", 30),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
    A("BaUcet", 20),
    A("KodBanky", 4),
    A("SpecSym", 10),
    A("KonSym", 4),
    D("DatumSpl"),
    D("DatumOdepsani"),
};
// The first three serve a search inside one document series, the last three a search across all
// series. Both sets are needed because an index is ordered by its first field: in ixDoklVarSym the
// entries for one VarSym are scattered, one group for each DoklRada. DoklCislo is in none of them,
// so lines that share a series and a VarSym are tied and may come from different statements; the
// key Rada, number and Klic identifies the line.
constexpr IndexDef kLBankapIndexes[] = {
    {"ixDoklVarSym", "DoklRada;VarSym", ixNone},
    {"ixDoklText", "DoklRada;Text", ixNone},
    {"ixDoklFirma", "DoklRada;Firma", ixNone},
    {"Firma", "Firma", ixNone},
    {"Text", "Text", ixNone},
    {"VarSym", "VarSym", ixNone},
};

// LCenik.DB
constexpr FieldDef kLCenikFields[] = {
    A("Sklad", 5),
    A("PolozkaSkladu", 15),
    A("TypPolozky", 1),
    A("CarovyKod", 20),
    A("Nazev", 40),
    A("Skupina", 30),
    A("ObjednCislo", 20),
    A("Jednotka", 5),
    A("Jednotka1", 5),
    N("MnozstviJ1"),
    A("Jednotka2", 5),
    N("MnozstviJ2"),
    A("SazbaDPHn", 2),
    A("SazbaDPHp", 2),
    A("Dodavatel", 5),
    N("NakupniCena"),
    N("Rabat"),
    N("Marze"),
    N("Prirazka"),
    N("ProdejniCena"),
    N("MC"),
    N("SkladovaCena"),
    N("Mnozstvi"),
    N("HmotnostKg"),
    N("MinMnozstvi"),
    N("MaxMnozstvi"),
    N("Rezervace"),
    N("Objednano"),
    D("DatumPoslObj"),
    L("Prepocet"),
    D("PDatumU"),
    N("PMnozstviU"),
    N("PSkladovaCenaU"),
    D("DatPosPohybu"),
    D("DatPosNakupu"),
    N("PosNakcena"),
    D("DatPosProdeje"),
    N("PosProdCena"),
    A("Poznamka", 30),
    I("CisPozn"),
    D("DatumPocSt"),
    N("MnozstviPocSt"),
    N("CenaPocSt"),
    A("Ucet", 6),
    L("GenerovatPohyb"),
    L("VyrobniCisla"),
    A("KodObalu", 15),
    A("ObvyklaZaruka", 10),
    I("CisObr"),
    L("Exportovat"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// The key starts with Sklad, so it lists items store by store, whereas this index runs through all
// stores at once. An item kept in stores 1 and 2 under one name gives two neighbouring entries,
// which is why the name must not be unique and why a row found by name still needs its Sklad read
// before it is used.
constexpr IndexDef kLCenikIndexes[] = {
    {"Nazev", "Nazev", ixNone},
};

// LCenikC.DB
constexpr FieldDef kLCenikCFields[] = {
    A("Sklad", 5),
    A("PolozkaSkladu", 15),
    A("TypCeny", 5),
    N("Cena"),
    N("Sleva"),
    I("Zaokrouhleni"),
    L("ZaokrouhlitNahoru"),
    L("VCenachSDPH"),
    A("TypCeniku", 3),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};

// LCenikS.DB
constexpr FieldDef kLCenikSFields[] = {
    A("Sklad", 5),
    A("PolozkaSkladu", 15),
    A("PolozkaSestavy", 15),
};

// LCeny.DB
constexpr FieldDef kLCenyFields[] = {
    A("TypCeny", 5),
    A("Nazev", 15),
    N("Sleva"),
    I("Zaokrouhleni"),
    L("ZaokrouhlitNahoru"),
    L("VCenachSDPH"),
    A("TypCeniku", 3),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};

// Ldoklady.DB
constexpr FieldDef kLdokladyFields[] = {
    A("Rada", 5),
    A("Nazev", 30),
    A("PristiCislo", 11),
    A("Ucet", 6),
    A("Agenda", 2),
    A("TypDokladu", 2),
    A("Mena", 3),
    N("PS").Money(),
    N("Prijem").Money(),
    N("Vydej").Money(),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Lets the series be listed by name; the key orders them by the Rada code. Rada has 5 characters
// and PristiCislo 11, the same widths as DoklRada and DoklCislo in the document tables, so a
// change to one side has to be made on the other too.
constexpr IndexDef kLdokladyIndexes[] = {
    {"Nazev", "Nazev", ixNone},
};

// LDphz.DB
constexpr FieldDef kLDphzFields[] = {
    A("DoklRada", 5),
    A("DoklCislo", 11),
    I("DoklRadek"),
    A("Doklad", 12),
    A("Text", 30),
    A("Firma", 5),
    D("DatumDPH"),
    A("TypDPH", 5),
    N("ZaklDPHz").Money(),
    N("DPHz").Money(),
    N("ZaklDPHs").Money(),
    N("DPHs").Money(),
    N("BezDane").Money(),
};
constexpr IndexDef kLDphzIndexes[] = {
    {"ixDatum", "DatumDPH;DoklRada;DoklCislo;DoklRadek", ixNone},
    {"ixDoklad", "DoklRada;DoklCislo;DoklRadek", ixNone},
};

// Ldruhy.DB
constexpr FieldDef kLdruhyFields[] = {
    A("Druh", 5),
    A("Nazev", 30),
    A("TypDPH", 5),
    A("UcetMD", 6),
    A("UcetD", 6),
    A("Sloupec", 2),
    A("SmerPlatby", 1),
    A("ProtiDruh", 5),
    N("Obrat").Money(),
    N("Rozpocet").Money(),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Offers the list by name beside the key order by Druh. The name is not unique, so a choice made
// by name has to be stored as the Druh code, the value that the document rows hold in their own
// 5-character Druh field.
constexpr IndexDef kLdruhyIndexes[] = {
    {"Nazev", "Nazev", ixNone},
};

// LFirma.DB
constexpr FieldDef kLFirmaFields[] = {
    A("Nazev", 40),
    A("ObchJmeno", 40),
    A("DodatekObJmena", 30),
    A("Oddeleni", 30),
    A("Jmeno", 20),
    A("Prijmeni", 25),
    A("RodnePrijmeni", 25),
    A("Titul", 20),
    A("RodneCislo", 11),
    A("CisloOP", 12),
    A("StatniPrislusnost", 10),
    A("Ulice", 20),
    A("CisloPopisne", 10),
    A("POBox", 15),
    A("PSC", 10),
    A("Misto", 30),
    A("Okres", 20),
    A("Stat", 20),
    A("ICO", 10),
    A("DIC", 14),
    A("UTO", 4),
    A("Telefon", 25),
    A("Fax", 25),
    A("Mobil", 25),
    A("Email", 35),
    A("WWW", 35),
    A("KodBanky", 4),
    A("BaUcet", 24),
    A("SpecSym", 10),
    A("Mena", 3),
    A("TypMeny", 1),
    L("PouzitCiziMeny"),
    L("PrepMenyPomerem"),
    L("PlatDPH"),
    A("TypOrganizace", 1),
    L("Strediska"),
    L("Vykony"),
    L("Zakazky"),
    L("DPHNahoru"),
    A("ZastupceJmeno", 20),
    A("ZastupcePrijmeni", 25),
    A("ZastupcePostaveni", 30),
    A("TskpFU", 20),
    A("TskpZP", 60),
    A("TskpZPKod", 3),
    A("TskpOsszVS", 12),
    D("DatumZahajeni"),
    A("PoznText", 10),
    I("PoznKlic"),
    A("PoznStanice", 2),
    A("DruhPS", 5),
    D("ZdanovaciObdobiOd"),
    D("ZdanovaciObdobiDo"),
    D("ObdobiDPHOd"),
    D("ObdobiDPHDo"),
    D("ZpracovavaneObdobiOd"),
    D("ZpracovavaneObdobiDo"),
    D("SledovaneObdobiOd"),
    D("SledovaneObdobiDo"),
    I("SledovanyMesic"),
    I("SplatnostPohl"),
    I("TolerovanaSplat"),
    I("BlizkaSplat"),
    A("ImplKonSym", 4),
    A("ImplZpusobUctovani", 1),
    L("ZaokDPHNahoru"),
    N("ZaokCelkem"),
    L("PocitatDPHZPol"),
    A("PristiCisloFirmy", 5),
    A("Uzivatel", 2),
    TS("Zmeneno"),
};

// LFirmaUc.DB
constexpr FieldDef kLFirmaUcFields[] = {
    A("NazevUctu", 5),
    A("BaUcet", 20),
    A("KodBanky", 4),
    A("SpecSym", 10),
    L("Hlavni"),
    A("ZkrNazev", 20),
    A("ZkrIdentifikace", 4),
    A("CisloKlienta", 10),
    A("CisloPobocky", 3),
    A("IntervalOd", 3),
    A("IntervalDo", 3),
    A("PevnaCastKlice", 6),
    A("CestaProPP", 128),
    A("CestaKVypisu", 128),
    L("SmazatVypisPoZprac"),
    A("DoklRada", 5),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};

// LIntdokl.DB
constexpr FieldDef kLIntdoklFields[] = {
    A("DoklRada", 5),
    A("DoklCislo", 11),
    A("Doklad", 12),
    A("DokladS", 12),
    A("DoklSRada", 5),
    A("DoklSCislo", 11),
    D("Datum"),
    A("VarSym", 15),
    A("ParZnak", 12),
    A("Text", 40).WidenedFrom(30),
    A("Druh", 5),
    A("Firma", 5),
    N("Castka").Money(),
    N("Kurz").Rate(),
    I("KurzMn"),
    A("SmerPlatby", 1),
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
    A("ZpusobUctovani", 1),
    A("Uctovano", 1),
    A("Sloupec", 2),
    A("UcetMD", 6),
    A("UcetD", 6),
    A("Poznamka", 30),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Date, text and VarSym each come in two forms, one led by DoklRada for work within a series and
// one for all series. The set differs from that of LPokl: here VarSym is indexed and Firma is not,
// there it is the reverse. Code shared by the two tables therefore cannot ask both for the same
// index names. Text is marked as widened from 30 to 40 characters, and two indexes contain it.
constexpr IndexDef kLIntdoklIndexes[] = {
    {"ixDatum", "Datum;DoklRada;DoklCislo", ixNone},
    {"ixRadaDatum", "DoklRada;Datum;DoklCislo", ixNone},
    {"ixRadaText", "DoklRada;Text", ixNone},
    {"ixRadaVarSym", "DoklRada;VarSym", ixNone},
    {"Text", "Text", ixNone},
    {"VarSym", "VarSym", ixNone},
};

// LMemo.DB
constexpr FieldDef kLMemoFields[] = {
    A("Stanice", 2),
    I("Klic"),
    M("Poznamka", 40),
    A("Uzivatel", 2),
    TS("Porizeno"),
    TS("Zmeneno"),
    L("Vyber"),
    L("Odeslano"),
};

// Lmeny.DB
constexpr FieldDef kLmenyFields[] = {
    A("Mena", 3),
    A("Nazev", 30),
    N("Kurz").Rate(),
    N("Mnozstvi"),
    A("Stat", 4),
    A("NazevStatu", 12),
    L("EMU"),
    N("PrepKoef"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Mena is the key, so a currency has one row and one Stat even if several countries use it. The
// reverse is open: two currencies may name the same Stat, or leave it empty, and both rows are
// kept.
constexpr IndexDef kLmenyIndexes[] = {
    {"Stat", "Stat", ixNone},
    {"Nazev", "Nazev", ixNone},
};

// LPokl.DB
constexpr FieldDef kLPoklFields[] = {
    A("DoklRada", 5),
    A("DoklCislo", 11),
    A("Doklad", 12),
    A("DokladS", 12),
    A("DoklSRada", 5),
    A("DoklSCislo", 11),
    D("Datum"),
    A("VarSym", 15),
    A("ParZnak", 12),
    A("Text", 40).WidenedFrom(30),
    A("Druh", 5),
    A("Firma", 5),
    N("Castka").Money(),
    N("Kurz").Rate(),
    I("KurzMn"),
    N("CastkaVlastni").Money(),
    A("SmerPlatby", 1),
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
    A("ZpusobUctovani", 1),
    A("Uctovano", 1),
    A("Sloupec", 2),
    A("UcetMD", 6),
    A("UcetD", 6),
    L("SlozenyDokl"),
    A("Poznamka", 30),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
    A("FirmaNazev", 30),
    A("FirmaJmeno", 30),
    A("FirmaUlice", 20),
    A("FirmaMisto", 30),
    A("FirmaPSC", 10),
    A("FirmaStat", 4),
    A("FirmaICO", 8),
    A("FirmaDIC", 14),
};
// Cash documents can be found by text or firm, within a series or across all of them, and listed
// by date. The two date indexes end with the document number or hold it last, which settles the
// order of documents from one day; the text and firm indexes have no such last field, so equal
// entries are tied. Firma here is the 5-character code; the name typed into FirmaNazev is not
// indexed.
constexpr IndexDef kLPoklIndexes[] = {
    {"ixRadaText", "DoklRada;Text", ixNone},
    {"ixRadaFirma", "DoklRada;Firma", ixNone},
    {"ixRadaDatum", "DoklRada;Datum;DoklCislo", ixNone},
    {"ixDatum", "Datum;DoklRada;DoklCislo", ixNone},
    {"Firma", "Firma", ixNone},
    {"Text", "Text", ixNone},
};

// LPrePr.DB
constexpr FieldDef kLPrePrFields[] = {
    A("DoklRada", 5),
    A("DoklCislo", 11),
    A("Doklad", 12),
    D("Datum"),
    D("DatumSpl"),
    A("NazevUctu", 5),
    A("BaUcet", 20),
    A("KodBanky", 4),
    A("KonSym", 4),
    A("SpecSym", 10),
    A("Banka", 30),
    A("Mena", 3),
    N("Celkem").Money(),
    A("ProVnitPotreby", 30),
    L("Inkaso"),
    I("PocetPolozek"),
    A("Poznamka", 30),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Each order has two dates, and each date gets one index over all series and one within a series.
// The dates can rank orders differently: one issued on 1 March and due on the 20th precedes one
// issued on 5 March and due on the 10th under ixDatum, but follows it under ixDatumSpl. Series and
// number complete every entry, so no two are equal.
constexpr IndexDef kLPrePrIndexes[] = {
    {"ixDatumSpl", "DatumSpl;DoklRada;DoklCislo", ixNone},
    {"ixDatum", "Datum;DoklRada;DoklCislo", ixNone},
    {"ixRadaDatum", "DoklRada;Datum;DoklCislo", ixNone},
    {"ixRadaDatumSpl", "DoklRada;DatumSpl;DoklCislo", ixNone},
};

// LPrePrP.DB
constexpr FieldDef kLPrePrPFields[] = {
    A("DoklRada", 5),
    A("DoklCislo", 11),
    I("Klic"),
    A("DoklSRada", 5),
    A("DoklSCislo", 11),
    A("DokladS", 12),
    A("Firma", 5),
    A("BaUcet", 20),
    A("KodBanky", 4),
    A("SpecSym", 10),
    N("Castka").Money(),
    A("VarSym", 15),
    A("KonSym", 4),
    A("Poznamka", 30),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// DoklRada and DoklCislo name the payment order that a line belongs to, DoklSRada and DoklSCislo
// the document it refers to. ixDokladS thus finds the lines for one document in all orders, and
// ixRadaDokladS only those in one series of orders. Neither is unique, so a document may appear on
// several lines. BaUcet is indexed without KodBanky: the same account number at two banks gives
// neighbouring entries, and the bank code must be compared as well.
constexpr IndexDef kLPrePrPIndexes[] = {
    {"ixDokladS", "DoklSRada;DoklSCislo", ixNone},
    {"ixRadaBaUcet", "DoklRada;BaUcet", ixNone},
    {"ixRadaDokladS", "DoklRada;DoklSRada;DoklSCislo", ixNone},
    {"ixRadaFirma", "DoklRada;Firma", ixNone},
    {"ixRadaVarSym", "DoklRada;VarSym", ixNone},
    {"VarSym", "VarSym", ixNone},
    {"BaUcet", "BaUcet", ixNone},
    {"Firma", "Firma", ixNone},
};

// Lpz.DB
constexpr FieldDef kLpzFields[] = {
    A("DoklSRada", 5),
    A("DoklSCislo", 11),
    A("DokladS", 12),
    A("Agenda", 2),
    A("DokladSkladu", 12),
    A("ParovaciZnak", 12),
    A("VarSym", 15),
    A("KonSym", 4),
    A("TypDokladu", 2),
    D("Datum"),
    D("DatumSpl"),
    A("Text", 30),
    A("Druh", 5),
    A("SmerPlatby", 1),
    A("Ucet", 6),
    N("Celkem").Money(),
    N("Zalohy").Money(),
    N("Uhrazeno").Money(),
    N("CelkemVlastni").Money(),
    N("ZalohyVlastni").Money(),
    N("UhrazVlastni").Money(),
    L("UhrazenoVse"),
    A("Mena", 3),
    N("Kurz").Rate(),
    I("KurzMn"),
    A("TypDPH", 5),
    D("DatumDPH"),
    N("ZaklDPHz").Money(),
    N("DPHz").Money(),
    N("ZaklDPHs").Money(),
    N("DPHs").Money(),
    N("BezDane").Money(),
    A("Stredisko", 5),
    A("Vykon", 5),
    A("Zakazka", 5),
    A("Objednavka", 12),
    A("ZpusobUhrady", 1),
    A("ZpusobDopravy", 10),
    N("ProcSlevaCelke"),
    N("ProcPenale"),
    L("DovozVyvoz"),
    I("PocetPolozek"),
    A("ZpusobUctovani", 1),
    I("PocetZauctovan"),
    D("DatumPoslUhr"),
    I("CisPoznNahoru"),
    I("CisPoznDolu"),
    L("Stornovano"),
    A("Sklad", 5),
    A("BaUcet", 20),
    A("KodBanky", 4),
    A("SpecSym", 10),
    A("Firma", 5),
    A("FirmaNazev", 30),
    A("FirmaOddeleni", 30),
    A("FirmaJmeno", 30),
    A("FirmaUlice", 20),
    A("FirmaPSC", 5),
    A("FirmaMisto", 35),
    A("FirmaStat", 4),
    A("FirmaICO", 8),
    A("FirmaDIC", 14),
    A("TypCeny", 5),
    A("Prijemce", 5),
    A("PrijemceNazev", 30),
    A("PrijemceOddele", 30),
    A("PrijemceJmeno", 30),
    A("PrijemceUlice", 20),
    A("PrijemcePSC", 5),
    A("PrijemceMisto", 35),
    A("PrijemceStat", 4),
    A("PrijemceICO", 8),
    A("PrijemceDIC", 14),
    L("Rezervovat"),
    L("CenySDPH"),
    A("Poznamka", 30),
    I("CisPozn"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
    L("Pohledavka").Added(),
};
// Here DoklSRada and DoklSCislo are the table's own key, while in LBankap, LPrePrP and the like
// the same names are ordinary fields beside a DoklRada key. An index copied from one of those
// tables would therefore need its field names changed. VarSym is indexed only within a series; a
// search for it over all series has no index to use. In ixAgenda the key fields follow Agenda, so
// each row has its own place and a page can resume exactly after the last row shown.
constexpr IndexDef kLpzIndexes[] = {
    {"ixRadaDatum", "DoklSRada;Datum;DoklSCislo", ixNone},
    {"ixRadaFirma", "DoklSRada;Firma", ixNone},
    {"ixRadaText", "DoklSRada;Text", ixNone},
    {"ixRadaVarSym", "DoklSRada;VarSym", ixNone},
    {"ixDatum", "Datum;DoklSRada;DoklSCislo", ixNone},
    {"Firma", "Firma", ixNone},
    {"Text", "Text", ixNone},
    // The invoice windows list the rows of their own agenda when no series is
    // chosen, paged by this index.
    {"ixAgenda", "Agenda;DoklSRada;DoklSCislo", ixNone},
};

// Lpzp.DB
constexpr FieldDef kLpzpFields[] = {
    A("DoklSRada", 5),
    A("DoklSCislo", 11),
    I("Klic"),
    A("Sklad", 5),
    A("PolozkaSkladu", 15),
    A("CarovyKod", 20),
    A("Text", 40),
    N("Mnozstvi"),
    A("Jednotka", 3),
    N("ZaklJednVJedn"),
    N("JednCena"),
    L("Zaloha"),
    A("ZkrDPH", 2),
    N("ProcSlevy"),
    A("Druh", 5),
    A("Ucet", 6),
    L("Rozpustit"),
    A("Poznamka", 30),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// An item code is meaningful only with its store, because the price list is keyed by
// Sklad;PolozkaSkladu; code 100 in store 1 and code 100 in store 2 are different items. Both item
// indexes therefore hold the two fields together, in that order. ixPolozkaSkladu finds the item's
// lines in all documents, ixRadaPolozkaSkladu only in one series. An item may occur on many lines,
// so neither is unique.
constexpr IndexDef kLpzpIndexes[] = {
    {"Text", "Text", ixNone},
    {"ixRadaText", "DoklSRada;Text", ixNone},
    {"ixRadaPolozkaSkladu", "DoklSRada;Sklad;PolozkaSkladu", ixNone},
    {"ixPolozkaSkladu", "Sklad;PolozkaSkladu", ixNone},
};

// Lrozvrh.DB
constexpr FieldDef kLrozvrhFields[] = {
    A("Ucet", 6),
    A("Nazev", 60),
    A("TypUctu", 1),
    N("PSMD").Money(),
    N("PSD").Money(),
    N("ObratMD").Money(),
    N("ObratD").Money(),
    N("PocetAU"),
    L("Saldokontni"),
    L("Danovy"),
    L("VykazAU"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
    A("Polozka", 4),
    A("Paragraf", 4),
    A("UcelovyZnak", 5),
    A("ZaznPolozka", 3),
    A("Organizace", 4),
};
// Gives the accounts by name; the key gives them by number. Ucet is text, so the key keeps
// accounts with a common beginning together: 321, 321100 and then 331, where a numeric order would
// put 321100 last.
constexpr IndexDef kLrozvrhIndexes[] = {
    {"Nazev", "Nazev", ixNone},
};

// Lsdph.DB
constexpr FieldDef kLsdphFields[] = {
    A("TypDPH", 5),
    A("Nazev", 30),
    A("Plneni", 1),
    L("Zahranicni"),
    A("UcetDPHz", 6),
    A("UcetDPHs", 6),
    A("RadekPriznani", 2),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Lists the tax types by name. Documents refer to the key, TypDPH, whose 5 characters match the
// TypDPH fields in Ldruhy, LDphz, LIntdokl, LPokl and Lpz, so the widths have to stay equal.
constexpr IndexDef kLsdphIndexes[] = {
    {"Nazev", "Nazev", ixNone},
};

// LSkupPol.DB
constexpr FieldDef kLSkupPolFields[] = {
    A("Skupina", 30),
    N("Sleva"),
    I("Zaokrouhleni"),
    L("ZaokrouhlitNah"),
    L("VCenachSDPH"),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};

// LSloupce.DB
constexpr FieldDef kLSloupceFields[] = {
    A("Sloupec", 2),
    A("Nazev", 30),
    A("Typ", 2),
    N("Obrat").Money(),
    N("PS").Money(),
    N("Rozpocet").Money(),
};

// Lstred.DB
constexpr FieldDef kLstredFields[] = {
    A("Stredisko", 5),
    A("Nazev", 30),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Built on the same field as the key, so it follows the code order, unlike the indexes of Lvykony
// and Lzakazky below, which follow Nazev. Code that treats the three lists alike cannot assume a
// Nazev index here.
constexpr IndexDef kLstredIndexes[] = {
    {"Stredisko", "Stredisko", ixNone},
};

// Ltridy.DB
constexpr FieldDef kLtridyFields[] = {
    A("Trida", 1),
    A("Nazev", 60),
    A("TypUctu", 1),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};

// Lvykony.DB
constexpr FieldDef kLvykonyFields[] = {
    A("Vykon", 5),
    A("Nazev", 30),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// Orders the list by name. Equal names are accepted, so the Vykon code remains what identifies a
// row.
constexpr IndexDef kLvykonyIndexes[] = {
    {"Nazev", "Nazev", ixNone},
};

// Lzakazky.DB
constexpr FieldDef kLzakazkyFields[] = {
    A("Zakazka", 5),
    A("Nazev", 30),
    A("Uzivatel", 2),
    TS("Zmeneno"),
    A("Vyber", 2),
};
// As with Lvykony, this allows browsing by name, while the document rows keep the Zakazka code.
// Renaming an entry moves it within this index but leaves its key alone.
constexpr IndexDef kLzakazkyIndexes[] = {
    {"Nazev", "Nazev", ixNone},
};

// Every key repeats the first fields of its field array in the same order, so a field added to an
// array must not go in front of or between them. Item tables extend the key of their header table:
// LBanka has DoklRada;DoklCislo and LBankap adds Klic, and LPrePr with LPrePrP and Lpz with Lpzp
// do likewise, so the items of one document lie together. Keys and indexes name fields as text, so
// a renamed field must be changed there too. Empty braces stand for a table without secondary
// indexes. A field array that has no row here does not reach the callers.
constexpr TableDef kTablesLS[] = {
    {"LAdresy.DB", kLAdresyFields, "Firma", kLAdresyIndexes},
    {"LAdros.DB", kLAdrosFields, "Firma;Prijmeni;KrestniJmeno;RodneCislo", {}},
    {"LAdruct.DB", kLAdructFields, "Firma;BaUcet;KodBanky;SpecSym", {}},
    {"LAlgorit.DB", kLAlgoritFields, "Obdobi;VykazId;Radek;Spec", {}},
    {"LBanka.DB", kLBankaFields, "DoklRada;DoklCislo", kLBankaIndexes},
    {"LBankap.DB", kLBankapFields, "DoklRada;DoklCislo;Klic", kLBankapIndexes},
    {"LCenik.DB", kLCenikFields, "Sklad;PolozkaSkladu", kLCenikIndexes},
    {"LCenikC.DB", kLCenikCFields, "Sklad;PolozkaSkladu;TypCeny", {}},
    {"LCenikS.DB", kLCenikSFields, "Sklad;PolozkaSkladu;PolozkaSestavy", {}},
    {"LCeny.DB", kLCenyFields, "TypCeny", {}},
    {"Ldoklady.DB", kLdokladyFields, "Rada", kLdokladyIndexes},
    {"LDphz.DB", kLDphzFields, "DoklRada;DoklCislo;DoklRadek", kLDphzIndexes},
    {"Ldruhy.DB", kLdruhyFields, "Druh", kLdruhyIndexes},
    {"LFirma.DB", kLFirmaFields, "Nazev", {}},
    {"LFirmaUc.DB", kLFirmaUcFields, "NazevUctu", {}},
    {"LIntdokl.DB", kLIntdoklFields, "DoklRada;DoklCislo", kLIntdoklIndexes},
    {"LMemo.DB", kLMemoFields, "Stanice;Klic", {}},
    {"Lmeny.DB", kLmenyFields, "Mena", kLmenyIndexes},
    {"LPokl.DB", kLPoklFields, "DoklRada;DoklCislo", kLPoklIndexes},
    {"LPrePr.DB", kLPrePrFields, "DoklRada;DoklCislo", kLPrePrIndexes},
    {"LPrePrP.DB", kLPrePrPFields, "DoklRada;DoklCislo;Klic", kLPrePrPIndexes},
    {"Lpz.DB", kLpzFields, "DoklSRada;DoklSCislo", kLpzIndexes},
    {"Lpzp.DB", kLpzpFields, "DoklSRada;DoklSCislo;Klic;Sklad;PolozkaSkladu", kLpzpIndexes},
    {"Lrozvrh.DB", kLrozvrhFields, "Ucet", kLrozvrhIndexes},
    {"Lsdph.DB", kLsdphFields, "TypDPH", kLsdphIndexes},
    {"LSkupPol.DB", kLSkupPolFields, "Skupina", {}},
    {"LSloupce.DB", kLSloupceFields, "Sloupec", {}},
    {"Lstred.DB", kLstredFields, "Stredisko", kLstredIndexes},
    {"Ltridy.DB", kLtridyFields, "Trida", {}},
    {"Lvykony.DB", kLvykonyFields, "Vykon", kLvykonyIndexes},
    {"Lzakazky.DB", kLzakazkyFields, "Zakazka", kLzakazkyIndexes},
};

} // namespace

// The table array has internal linkage, so other source files get at it through this function.
// What they receive is a view, not a copy: the arrays behind it, including the field and index
// arrays named in its rows, live as long as the program, so it may be kept and must not be freed.
// The data is constant, and calls need no set-up or particular order.
std::span<const TableDef> TablesLS()
{
    // The array converts to a span whose length is taken from its type, now 31 rows, so adding or
    // removing a table needs no count to be updated.
    return kTablesLS;
}

} // namespace orbela::schema
