#pragma once
// Switching an agenda window's data edit between editable and read-only.

class QLineEdit;

namespace orbela::ledger {

// Editable and a tab stop when enabled; read-only and skipped by the tab key
// when not. Unless the edit has the focus, its text takes the window-text
// colour on the base colour either way: a read-only value reads as a value
// the user cannot change, not as a disabled or absent one.
void SetEditEnabled(QLineEdit* edit, bool enabled);

} // namespace orbela::ledger
