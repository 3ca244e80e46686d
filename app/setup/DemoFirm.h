#pragma once
// The demo firm's own data, beside the code lists a firm of its kind starts
// with (FirmLists.h, written into its folder before it is connected): its
// address, a few partners, a bank account, a price list, a vehicle with its
// route and fuel, the tracked and processed period of this year and the
// opening balances of its cash box and account. Written into the firm that is
// connected now, in one transaction per module.

#include <QList>
#include <QString>
#include <QVariantList>

namespace orbela::data {
class TdmAbs;
}

namespace orbela::setup {

struct TRows {
    const char* table;   // component name in its module
    const char* columns; // "Agenda, Nazev"
    QList<QVariantList> rows;
};

// The rows go in through the table's own file, in one transaction of its
// database; a row whose key is already there is left as it is.
void Write(data::TdmAbs& module, const QList<TRows>& sets);

bool FillDemoFirm(QString* error);

} // namespace orbela::setup
