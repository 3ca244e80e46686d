#pragma once
// The example firms a new firm may take its first data from ("převzít data
// z příkladu"): one of each organisation type, in the program folder beside
// the new-firm templates (DATAPRG/OBRAZY/PRIKLADY/JU, PU and DU). Each is made
// as the demo firm is made (DemoFirm.h); the double-entry one also gets its
// classes and chart of accounts, with the accounts of its kinds and series.
// An example that already holds its settings is only completed (missing
// tables); one that does not is built anew under another name and put into
// place whole, so a failed run never leaves a half-made example.

#include <QString>

namespace orbela::setup {

bool MakeExampleFirms(const QString& programDir, QString* error);

} // namespace orbela::setup
