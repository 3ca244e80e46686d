#pragma once
// A row of the program's VAT rates: valid from day, the basic rate z and the
// reduced rate s, the basic rate's mark.

#include "lib/table/FTable.h"

#include <QDate>

namespace orbela::test {

inline void AddVat(lib::TFTable& t, const QDate& day, double z, double s, const QString& mark)
{
    t.Append();
    t.FieldByName("DatumDPH").SetValue(day);
    t.FieldByName("SazbaDPHz").SetAsFloat(z);
    t.FieldByName("SazbaDPHs").SetAsFloat(s);
    t.FieldByName("OznDPHz").SetAsString(mark);
    t.Post();
}

} // namespace orbela::test
