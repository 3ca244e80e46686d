/*
 * Describes the code-list windows as one constant table and answers questions about its rows. Two
 * builder functions fill in what firm rows and program rows have in common, so each entry states
 * only what differs. The table is built on the first call and kept for the rest of the run;
 * lookups hand out pointers and spans into it rather than copies. Captions and report keys are
 * worked out from a row on each call, because they depend on the firm now open.
 */
#include "agendas/CodeLists.h"

#include "ledger/modules/TdmL.h"

#include <vector>

namespace orbela::agendas {

namespace {

using ledger::TdmL;
constexpr int kGrid = 2;
constexpr int kInherited = -1;
// As bits, 15 is 1 + 2 + 4 + 8, and 7 is the same mask without the 8 for after insert.
constexpr int kMaskFirm = 15; // data change, state change, after scroll, after insert
constexpr int kMaskBrowse = 7; // without after insert

// The optional settings of a firm row, given by designated initialisers, which C++ requires in the
// order of these members. What a row leaves out keeps the default written here.
struct TFirmRow {
    bool Suggests = false;
    bool FirmChanged = false;
    const char* ReportKey = "";
    const char* HouseholdReportKey = nullptr; // nullptr: as ReportKey
    int Mask = kMaskFirm;
};

// Resolves the household report key while building, so a finished row holds no null there.
// "TfmLAdresy" gives only "Adresar" and gets it for both kinds of firm; "TfmLDruhy" gives only the
// household key, so its ordinary key stays empty.
TCodeListRow Firm(const char* cls, const char* caption, QString TdmL::*typeCaption, QStringList sources,
                  TListBase base, int view, TListGroup group, TFirmRow more = {})
{
    return {cls,
            caption,
            typeCaption,
            std::move(sources),
            TListModule::Ledger,
            more.Mask,
            base,
            view,
            more.ReportKey,
            more.HouseholdReportKey ? more.HouseholdReportKey : more.ReportKey,
            group,
            more.Suggests,
            more.FirmChanged,
            ""};
}

// Program rows have a fixed caption, a single source and the mask without after insert. They list
// their grid columns explicitly, where firm rows leave the columns empty.
TCodeListRow Program(const char* cls, const char* caption, const char* source, const char* columns,
                     const char* reportKey = "GSeznamy")
{
    return {cls, caption, nullptr, {QLatin1String(source)}, TListModule::Program, kMaskBrowse,
            TListBase::ProgramCodeList, kGrid, reportKey, reportKey, TListGroup::Shell, false, false, columns};
}

const std::vector<TCodeListRow>& Rows()
{
    using B = TListBase;
    using G = TListGroup;
    // Built once and constant, so row addresses stay valid for callers that keep them. A row with
    // an empty caption must name a member of the ledger module instead, as CodeListCaption uses
    // the fixed text only when that member pointer is null.
    static const std::vector<TCodeListRow> rows{
        Firm("TfmLAdresy", "Adresář", nullptr, {"Adresy", "AdrOs", "AdrUct"}, B::FirmCodeList, kInherited, G::Firm,
             {.Suggests = true, .FirmChanged = true, .ReportKey = "Adresar"}),
        Firm("TfmLMeny", "Měny", nullptr, {"Meny"}, B::FirmCodeList, kGrid, G::Shell, {.Suggests = true}),
        Firm("TfmLSDph", "Skupiny DPH", nullptr, {"SDph"}, B::FirmCodeList, kGrid, G::Shell),
        Firm("TfmLStred", "", &TdmL::NazevStrediska, {"Stred"}, B::FirmCodeList, kGrid, G::Shell,
             {.FirmChanged = true}),
        Firm("TfmLVykony", "", &TdmL::NazevVykony, {"Vykony"}, B::FirmCodeList, kGrid, G::Shell,
             {.FirmChanged = true}),
        Firm("TfmLZakazky", "", &TdmL::NazevZakazky, {"Zakazky"}, B::FirmCodeList, kGrid, G::Shell,
             {.FirmChanged = true}),
        Firm("TfmLFirmaUct", "Bankovní účty", nullptr, {"FirmaUct"}, B::FirmCodeList, kGrid, G::Firm),
        Firm("TfmLRozvrh", "Účtový rozvrh", nullptr, {"Rozvrh"}, B::Plain, kInherited, G::Firm, {.Suggests = true}),
        Firm("TfmLTridy", "Třídy účtů", nullptr, {"Tridy"}, B::Plain, kGrid, G::Shell),
        Firm("TfmLAlgoritmy", "Algoritmy výkazů", nullptr, {"Algoritmy"}, B::FirmCodeList, kInherited, G::Firm),
        Firm("TfmLDoklRady", "Dokladové řady", nullptr, {"DoklRady"}, B::FirmCodeList, kInherited, G::Firm,
             {.Suggests = true, .FirmChanged = true}),
        Firm("TfmLDruhy", "", &TdmL::NazevDruhy, {"Druhy"}, B::FirmCodeList, kGrid, G::Firm,
             {.Suggests = true, .FirmChanged = true, .HouseholdReportKey = "Druhy"}),
        Firm("TfmLSloupce", "", &TdmL::NazevSloupce, {"Sloupce"}, B::FirmCodeList, kGrid, G::Shell,
             {.FirmChanged = true, .HouseholdReportKey = "Skupiny", .Mask = kMaskBrowse}),
        Program("TfmGTexty", "Texty", "Texty", "Text"),
        Program("TfmGObce", "Obce", "Obce", "PSC;Obec;UTO;Okres;HlavniPosta"),
        Program("TfmGBanky", "Banky", "Banky", "Kod;Zkratka;Nazev"),
        Program("TfmGPravFrm", "Právní formy", "PravFrm", "PravniForma;Nazev"),
        Program("TfmGFinUrad", "Finanční úřady", "FinUrad", "CisloFU;Nazev;Ulice;PSC;Misto;Telefon;Fax;Matrika"),
        Program("TfmGLogStanice", "Stanice", "LogStanice",
                "SID;CaUserFull;CasPrihlaseni;CasOdhlaseni;CaPrihlasena;CaCompUser"),
        Program("TfmGKalendar", "Kalendář", "Kalendar", "Datum;CaNazevDne;Jmeno;Svatek;Dan;Akce;Upozornit;Poznamka",
                "Kalendar"),
    };
    return rows;
}

} // namespace

std::span<const TCodeListRow> CodeListRows()
{
    return Rows();
}

// The comparison is case-sensitive, and the pointer leads into the static table, so the caller
// must not free it.
const TCodeListRow* FindCodeList(const QString& className)
{
    for (const TCodeListRow& row : Rows())
        if (className == QLatin1String(row.ClassName))
            return &row;
    return nullptr;
}

QString CodeListCaption(const TCodeListRow& row)
{
    if (!row.TypeCaption)
        return QString::fromUtf8(row.Caption);
    // Reads the member through the pointer at each call, so the caption follows the module's
    // current value instead of one saved when the table was built.
    return ledger::dmL ? ledger::dmL->*row.TypeCaption : QString();
}

// Any type other than "H", even an empty one, takes the ordinary key. For "TfmLDruhy", "H" gives
// "Druhy" and "P" gives an empty text.
QString CodeListReportKey(const TCodeListRow& row, const QString& typOrganizace)
{
    return QString::fromUtf8(typOrganizace == QLatin1String("H") ? row.HouseholdReportKey : row.ReportKey);
}

bool SeriesTypeEditable(const QString& agenda)
{
    return agenda.isEmpty() || agenda == QLatin1String("PF") || agenda == QLatin1String("VF");
}

} // namespace orbela::agendas
