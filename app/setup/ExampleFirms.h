#pragma once
// The example firms a new firm may take its first data from ("převzít data
// z příkladu"): one of each organisation type, in the program folder beside
// the new-firm templates (DATAPRG/OBRAZY/PRIKLADY/JU, PU and DU). Each is made
// as the demo firm is made (DemoFirm.h), with the code lists of its kind: the
// lists the new-firm template of that kind gives a new firm.
// An example that already holds its settings is only completed (missing
// tables); one that does not is built anew under another name and put into
// place whole, so a failed run never leaves a half-made example.

#include <QString>

namespace orbela::setup {

bool MakeExampleFirms(const QString& programDir, QString* error);

} // namespace orbela::setup
