#pragma once
// The agenda windows of the firm's books, registered by their class names so
// that their openers, the dispatchers and the reopening at start find them.

namespace orbela::agendas {

void RegisterAgendaForms();

} // namespace orbela::agendas
