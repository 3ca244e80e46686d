/*
 * Computes the cash window's layout as plain data in two separate passes, one from the firm's
 * organisation type and one from its options. Both passes take the household width from the same
 * helper, so a household window gets the same base width from either. No control is touched here;
 * the results name controls for the window to apply.
 */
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
    return FirmLayoutInput(ledger::dmL ? ledger::dmL->NazevPokladna : QString());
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
    // The type decides which account panel shows, so focus is moved off the fields of the other
    // type's panel. A household gets no moves.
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
    TDocumentLayout l = DocumentOptionsLayout(in, HouseholdWidth(in));
    // Appended last, so CaptionOf, which searches from the back, finds this text before any
    // earlier entry for the label.
    l.Captions.emplace_back(QStringLiteral("laDPH"),
                            in.Options.PouzitCiziMeny ? QStringLiteral("Celkem") : QStringLiteral("DPH"));
    return l;
}

} // namespace orbela::agendas
