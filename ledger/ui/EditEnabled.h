#pragma once
// Switching an agenda window's data edit between editable and read-only.

class QLineEdit;

namespace orbela::ledger {

// Editable and a tab stop when enabled; read-only and skipped by the tab key
// when not. Unless the edit has the focus, its text takes the window-text
// colour when enabled and the button-face colour when not, so that a
// read-only value seems to fade into the grey.
void SetEditEnabled(QLineEdit* edit, bool enabled);

} // namespace orbela::ledger
