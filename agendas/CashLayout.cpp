#include "agendas/CashLayout.h"

#include "ledger/modules/TdmL.h"

namespace orbela::agendas {

namespace {

constexpr int kSplit = 223;
constexpr int kSplitHousehold = 117;
constexpr int kWidth = 615;
constexpr int kWidthHousehold = 580;
constexpr int kWidthHouseholdCurrencies = 715;

int HouseholdWidth(const TCashLayoutInput& in)
{
    return in.Options.PouzitCiziMeny ? kWidthHouseholdCurrencies : kWidthHousehold;
}

} // namespace

TCashLayoutInput CashLayoutInput()
{
    TCashLayoutInput in;
    if (ledger::dmL) {
        in.Type = ledger::dmL->GetTypOrganizace();
        in.Caption = ledger::dmL->NazevPokladna;
    }
    in.Options = ReadFirmOptions();
    return in;
}

TDocumentLayout CashTypeLayout(const TCashLayoutInput& in)
{
    TDocumentLayout l;
    l.Caption = in.Caption;
    const bool household = in.Type == QLatin1String("H");
    const bool podvojne = in.Type == QLatin1String("P");
    l.Shown = {{QStringLiteral("paDoklad"), !household},
               {QStringLiteral("paHotovost"), household},
               {QStringLiteral("paPU"), podvojne},
               {QStringLiteral("paJU"), !podvojne && !household}};
    if (podvojne)
        l.FocusMoves = {{{QStringLiteral("fedSloupec")}, QStringLiteral("fedUcetMD")}};
    else if (!household)
        l.FocusMoves = {{{QStringLiteral("fedUcetMD"), QStringLiteral("fedUcetD")}, QStringLiteral("fedSloupec")}};
    l.SplitHeight = household ? kSplitHousehold : kSplit;
    l.BaseWidth = household ? HouseholdWidth(in) : kWidth;
    l.ResizeAtBase = !podvojne;
    l.SplitReturn = podvojne ? TSplitReturn::WhenDefaultSplit : TSplitReturn::UnlessMaximized;
    return l;
}

TDocumentLayout CashOptionsLayout(const TCashLayoutInput& in)
{
    TDocumentLayout l;
    const TFirmOptions& o = in.Options;
    const bool household = in.Type == QLatin1String("H");
    l.Shown = {{QStringLiteral("paMena2"), o.PouzitCiziMeny},
               {QStringLiteral("TabSetDPHCizi"), o.PouzitCiziMeny},
               {QStringLiteral("laCelkem"), !o.PouzitCiziMeny}};
    l.Captions = {{QStringLiteral("laDPH"), o.PouzitCiziMeny ? QStringLiteral("Celkem") : QStringLiteral("DPH")}};
    if (o.PouzitCiziMeny) {
        const QString castka = QStringLiteral("&Částka ") + o.Mena;
        const QString kurz = o.PrepMenyPomerem ? QStringLiteral("Kurz") : QStringLiteral("Kurz Eura");
        for (const QString& suffix : {QString(), QStringLiteral("H")})
            l.Captions.insert(l.Captions.end(), {{QStringLiteral("laCastkaVlastni") + suffix, castka},
                                                 {QStringLiteral("laKurz") + suffix, kurz}});
    }
    if (household) {
        l.BaseWidth = HouseholdWidth(in);
        l.ResizeAtBase = true;
    }
    const QString suffix = household ? QStringLiteral("H") : QString();
    for (const auto& [field, on] : {std::pair{QStringLiteral("Stredisko"), o.Strediska},
                                    std::pair{QStringLiteral("Vykon"), o.Vykony},
                                    std::pair{QStringLiteral("Zakazka"), o.Zakazky}}) {
        l.Shown.emplace_back(QStringLiteral("fed") + field + suffix, on);
        l.Shown.emplace_back(QStringLiteral("la") + field + suffix, on);
    }
    return l;
}

TDocumentLayout CashTabLayout(int tab)
{
    TDocumentLayout l;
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
