#pragma once
// The demo firm's books to start from: the code lists a single-entry firm
// keeps (agendas, currencies, columns of the cash journal, kinds, VAT types),
// a document series of every agenda, a few partners, a bank account, a vehicle
// with its route and fuel, the tracked and processed period of this year and
// its default posting way; and the VAT rates when the program data have none.
// Written into the firm that is connected now, in one transaction per module.

#include <QString>

namespace orbela::setup {

bool FillDemoFirm(QString* error);

} // namespace orbela::setup
