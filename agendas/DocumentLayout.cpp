#include "agendas/DocumentLayout.h"

namespace orbela::agendas {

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

QString TDocumentLayout::FocusMoveFrom(const QString& focused) const
{
    for (const auto& move : FocusMoves)
        if (move.first.contains(focused))
            return move.second;
    return {};
}

} // namespace orbela::agendas
