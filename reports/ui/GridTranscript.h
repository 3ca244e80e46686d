#pragma once
// The transcript ("Opis") of a grid: its visible columns, each with its width
// against the width its field would have by default, over the grid's dataset.

#include <QString>

namespace orbela::lib {
class TFDBGrid;
}

namespace orbela::reports {

void PrintGridTranscript(lib::TFDBGrid& grid, const QString& title, bool preview);

} // namespace orbela::reports
