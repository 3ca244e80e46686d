#pragma once
// The commands whose save fails or is declined: bank and payment-order items,
// records held by another station, the discrepancy dialog.

#include "ledger/rebuild/BooksModel.h"

namespace orbela::test::books {

using FailureCommands = TCommandList<>;

} // namespace orbela::test::books
