#pragma once
// A label headed by a value of the record instead of a fixed word: the VAT
// mark valid at the document's VAT date heads the row of its rate. The
// caption follows the record and every change of it (the mark is calculated
// from the VAT date); while the field is empty the label reads the fixed
// text.

#include <QString>

namespace orbela::db {
class TDataSource;
}
namespace orbela::lib {
class TFLabel;
}

namespace orbela::agendas {

void CaptionFromField(lib::TFLabel& label, db::TDataSource& source, const QString& field, const QString& empty);

} // namespace orbela::agendas
