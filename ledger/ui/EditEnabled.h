#pragma once
// Switching an agenda window's data edit between editable and read-only.

class QColor;
class QLineEdit;
class QPalette;

namespace orbela::ledger {

// Editable and a tab stop when enabled; read-only and skipped by the tab key
// when not. Unless the edit has the focus, its text takes the window-text
// colour when enabled and the read-only text colour when not, always on the
// base colour: a read-only value reads as text the user cannot change, not as
// an absent one.
void SetEditEnabled(QLineEdit* edit, bool enabled);

// The text colour of a read-only edit: the palette's disabled text.
QColor ReadOnlyTextColor(const QPalette& system);

} // namespace orbela::ledger
