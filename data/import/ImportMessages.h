#pragma once
// The boxes of an import. A table that fails tells the user in a box; while the
// import run holds its transaction no box may be shown, so the run installs a
// collector that keeps the texts (and writes them to the import log) and shows
// them together once the transaction has ended. Without a collector a box is
// shown at once.

#include <QString>
#include <functional>

namespace orbela::data {

// The caption of the import's boxes.
QString ImportBoxCaption();

using TImportBoxSink = std::function<void(const QString& text)>;
// Installs the collector (empty: none) and returns the previous one.
TImportBoxSink SetImportBoxSink(TImportBoxSink sink);
// An error box of the import: to the collector when one is installed.
void ImportErrorBox(const QString& text);

} // namespace orbela::data
