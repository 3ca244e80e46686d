// The lookup windows of the delivered field dictionary: which window a field
// picks its value from. One line per lookup; a line naming a table wins over
// a line for every table.

#include "data/schema/FieldDictionary.h"

namespace orbela::schema {

namespace {

constexpr TFieldLookup kLookups[] = {
    // For every table that has the field, except the code list's own table.
    {"", "Druh", "TfmLDruhy", "Druh", "Ldruhy.DB"},
    {"", "Firma", "TfmLAdresy", "Firma", "LAdresy.DB"},
    {"", "DoklRada", "TfmLDoklRady", "Rada", "Ldoklady.DB"},
    {"", "TypDPH", "TfmLSDph", "TypDPH", "Lsdph.DB"},
    {"", "Sloupec", "TfmLSloupce", "Sloupec", "LSloupce.DB"},
    {"", "Stredisko", "TfmLStred", "Stredisko", "Lstred.DB"},
    {"", "Vykon", "TfmLVykony", "Vykon", "Lvykony.DB"},
    {"", "Zakazka", "TfmLZakazky", "Zakazka", "Lzakazky.DB"},
    {"", "Mena", "TfmLMeny", "Mena", "Lmeny.DB"},
    {"", "UcetMD", "TfmLRozvrh", "Ucet", "Lrozvrh.DB"},
    {"", "UcetD", "TfmLRozvrh", "Ucet", "Lrozvrh.DB"},
    {"", "Vozidlo", "TfmKAuta", "Vozidlo", "Kauta.DB"},
    {"", "Cesta", "TfmKcesty", "Cesta", "Kcesty.DB"},
    {"", "Spotreba", "TfmKTypySpotreb", "Spotreba", "KTypySP.DB"},
    // A cash document's designation from its series, the document it pays
    // from the receivables and payables, as a bank item's and a payment
    // order item's.
    {"LPokl.DB", "Doklad", "TfmLDoklRady", "Rada", ""},
    {"LPokl.DB", "DokladS", "TfmLPZ", "DokladS", ""},
    {"LBankap.DB", "DokladS", "TfmLPZ", "DokladS", ""},
    {"LPrePrP.DB", "DokladS", "TfmLPZ", "DokladS", ""},
    {"", "KodBanky", "TfmGBanky", "Kod", "Gbanky.DB"},
    {"", "PravniForma", "TfmGPravFrm", "PravniForma", "GPravFrm.DB"},
    // An invoice item's stock item from the price list.
    {"Lpzp.DB", "PolozkaSkladu", "TfmLCenik", "PolozkaSkladu", ""},
    // A partner's and a person's town and postal code from the municipalities.
    {"LAdresy.DB", "Misto", "TfmGObce", "Obec", ""},
    {"LAdresy.DB", "PSC", "TfmGObce", "PSC", ""},
    {"LAdros.DB", "Misto", "TfmGObce", "Obec", ""},
    {"LAdros.DB", "PSC", "TfmGObce", "PSC", ""},
    // A series' account from the chart.
    {"Ldoklady.DB", "Ucet", "TfmLRozvrh", "Ucet", ""},
    // The firm record and the program's own tables name their own things.
    {"LFirma.DB", "Mena", "", "", ""},
    {"LFirma.DB", "PSC", "TfmGObce", "PSC", ""},
};

} // namespace

std::span<const TFieldLookup> FieldLookups()
{
    return kLookups;
}

} // namespace orbela::schema
