/*
 * Builds the layout parts that document windows share and answers lookups on a finished layout.
 * FirmLayoutInput gathers the firm's type and options, and DocumentOptionsLayout and
 * DocumentTabLayout turn their input into lists of control names with states, texts and focus
 * moves. Entries may be appended after the shared part is built: the lookups for visibility and
 * captions search from the back, so the latest entry wins.
 */
#include "agendas/DocumentLayout.h"

#include "ledger/modules/TdmL.h"

namespace orbela::agendas {

// The pointer leads into Shown, so it is valid only until that list changes. Null means the layout
// says nothing about the control, which differs from a pointer to false.
const bool* TDocumentLayout::ShownOf(const QString& control) const
{
    for (auto it = Shown.rbegin(); it != Shown.rend(); ++it)
        if (it->first == control)
            return &it->second;
    return nullptr;
}

QString TDocumentLayout::CaptionOf(const QString& label) const
{
    for (auto it = Captions.rbegin(); it != Captions.rend(); ++it)
        if (it->first == label)
            return it->second;
    return {};
}

// Searches from the front, unlike the two lookups above, so the first move that lists the control
// wins.
QString TDocumentLayout::FocusMoveFrom(const QString& focused) const
{
    for (const auto& move : FocusMoves)
        if (move.first.contains(focused))
            return move.second;
    return {};
}

TLayoutInput FirmLayoutInput(const QString& caption)
{
    TLayoutInput in;
    // Without the ledger module the type stays empty, and the layout functions then treat the firm
    // as not a household.
    if (ledger::dmL)
        in.Type = ledger::dmL->GetTypOrganizace();
    in.Caption = caption;
    in.Options = ReadFirmOptions();
    return in;
}

TDocumentLayout DocumentOptionsLayout(const TLayoutInput& in, int householdWidth)
{
    TDocumentLayout l;
    const TFirmOptions& o = in.Options;
    const bool household = in.Type == QLatin1String("H");
    l.Shown = {{QStringLiteral("paMena2"), o.PouzitCiziMeny},
               {QStringLiteral("TabSetDPHCizi"), o.PouzitCiziMeny},
               {QStringLiteral("laCelkem"), !o.PouzitCiziMeny}};
    if (o.PouzitCiziMeny) {
        const QString castka = QStringLiteral("&Částka ") + o.Mena;
        const QString kurz = o.PrepMenyPomerem ? QStringLiteral("Kurz") : QStringLiteral("Kurz Eura");
        // Labels of both panels get the text whatever the firm's type, for example "laKurz" and
        // "laKurzH".
        for (const QString& suffix : {QString(), QStringLiteral("H")})
            l.Captions.insert(l.Captions.end(), {{QStringLiteral("laCastkaVlastni") + suffix, castka},
                                                 {QStringLiteral("laKurz") + suffix, kurz}});
    }
    // Other firms keep the base width of -1, which leaves the window's width unchanged.
    if (household) {
        l.BaseWidth = householdWidth;
        l.ResizeAtBase = true;
    }
    const QString suffix = household ? QStringLiteral("H") : QString();
    for (const auto& [field, on] : {std::pair{QStringLiteral("Stredisko"), o.Strediska},
                                    std::pair{QStringLiteral("Vykon"), o.Vykony},
                                    std::pair{QStringLiteral("Zakazka"), o.Zakazky}}) {
        // Only the panel of the firm's type is listed: a household with cost centres shows
        // "fedStrediskoH" and "laStrediskoH", and the names without the suffix are not mentioned.
        l.Shown.emplace_back(QStringLiteral("fed") + field + suffix, on);
        l.Shown.emplace_back(QStringLiteral("la") + field + suffix, on);
    }
    return l;
}

TDocumentLayout DocumentTabLayout(int tab)
{
    TDocumentLayout l;
    // Any tab other than 0 is treated as the currency page.
    const bool vat = tab == 0;
    l.Shown = {{QStringLiteral("paDPH"), vat},
               {QStringLiteral("paCiziMeny"), !vat},
               {QStringLiteral("fedCaNazevTypuDPH"), vat}};
    l.Captions = {{QStringLiteral("laDPH"), vat ? QStringLiteral(" DPH ") : QStringLiteral(" Měna ")}};
    if (vat)
        l.FocusMoves = {{{QStringLiteral("fedKurz")}, QStringLiteral("fedDatumDPH")}};
    else
        l.FocusMoves = {{{QStringLiteral("fedDatumDPH"), QStringLiteral("fedTypDPH"), QStringLiteral("fedZaklDPHz"),
                          QStringLiteral("fedDPHz"), QStringLiteral("fedZaklDPHs"), QStringLiteral("fedDPHs"),
                          QStringLiteral("fedBezDane")},
                         QStringLiteral("fedKurz")}};
    return l;
}

} // namespace orbela::agendas
