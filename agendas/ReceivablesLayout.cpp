/*
 * Computes window layouts as plain data from the firm's type and options, without touching a
 * control. The type layout decides which panels and fields show, where focus goes when its control
 * is hidden, and the sizes; the options layout delegates to the shared document layout with this
 * window's household width. Type codes are compared exactly, and a type not tested for falls into
 * the general branch.
 */
#include "agendas/ReceivablesLayout.h"

#include "ledger/modules/TdmL.h"

namespace orbela::agendas {

namespace {

constexpr int kSplit = 232;
constexpr int kSplitHousehold = 142;
constexpr int kWidth = 628;
constexpr int kWidthHousehold = 587;
constexpr int kWidthHouseholdCurrencies = 722;

int HouseholdWidth(const TLayoutInput& in)
{
    return in.Options.PouzitCiziMeny ? kWidthHouseholdCurrencies : kWidthHousehold;
}

} // namespace

TLayoutInput ReceivablesLayoutInput()
{
    return FirmLayoutInput(ledger::dmL ? ledger::dmL->NazevPZ : QString());
}

TDocumentLayout ReceivablesTypeLayout(const TLayoutInput& in)
{
    // For example, "H" with foreign currencies on gives split height 142 and base width 722, while
    // "P" gives 232 and 628 whatever the options.
    TDocumentLayout l;
    l.Caption = in.Caption;
    const bool household = in.Type == QLatin1String("H");
    const bool podvojne = in.Type == QLatin1String("P");
    l.Shown = {{QStringLiteral("paPZ"), !household},
               {QStringLiteral("paPZH"), household},
               {QStringLiteral("fedZpusobUctovani"), podvojne},
               {QStringLiteral("laZpusobUctovani"), podvojne},
               {QStringLiteral("fedUctovano"), podvojne}};
    // The posting fields are hidden outside type "P", so focus standing on one of them needs a
    // visible target; the household's total is a different control from the firm's.
    if (!podvojne)
        l.FocusMoves = {{{QStringLiteral("fedZpusobUctovani"), QStringLiteral("fedUctovano")},
                         household ? QStringLiteral("fedCelkemVlastniH") : QStringLiteral("fedCelkemVlastni")}};
    l.SplitHeight = household ? kSplitHousehold : kSplit;
    l.BaseWidth = household ? HouseholdWidth(in) : kWidth;
    l.ResizeAtBase = !podvojne;
    l.SplitReturn = podvojne ? TSplitReturn::WhenDefaultSplit : TSplitReturn::UnlessMaximized;
    return l;
}

TDocumentLayout ReceivablesOptionsLayout(const TLayoutInput& in)
{
    // The household width is passed for every type; it depends only on the currencies option, not
    // on in.Type.
    return DocumentOptionsLayout(in, HouseholdWidth(in));
}

TDocumentLayout IntDoklTypeLayout(const QString& type)
{
    TDocumentLayout l;
    // Only "J" selects the journal column; every other value, an empty one included, gets the
    // account fields. Focus moves away from the fields of the panel being hidden, in either
    // direction.
    const bool jednoduche = type == QLatin1String("J");
    l.Shown = {{QStringLiteral("paJU"), jednoduche}, {QStringLiteral("paPU"), !jednoduche}};
    l.Captions = {{QStringLiteral("laSVZ"), jednoduche ? QStringLiteral("Středisko, výkon, zakázka") : QStringLiteral("S")}};
    if (jednoduche)
        l.FocusMoves = {{{QStringLiteral("fedUcetMD"), QStringLiteral("fedUcetD")}, QStringLiteral("fedSloupec")}};
    else
        l.FocusMoves = {{{QStringLiteral("fedSloupec")}, QStringLiteral("fedUcetMD")}};
    return l;
}

} // namespace orbela::agendas
