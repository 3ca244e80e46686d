#pragma once
// Applies a document window's layout (agendas/DocumentLayout.h) to the
// window: its controls found by object name, the focus moved away from a
// control that was focused before, the default split and the base width.

namespace orbela::shell {
class TfmAbsDb;
}

namespace orbela::agendas {

struct TDocumentLayout;

void ApplyDocumentLayout(shell::TfmAbsDb& window, const TDocumentLayout& layout);

} // namespace orbela::agendas
