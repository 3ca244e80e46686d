#pragma once
// The commands on journal rows entered by hand, internal documents, the VAT
// rates and the tracked and processed periods.

#include "ledger/rebuild/BooksModel.h"

namespace orbela::test::books {

using JournalCommands = TCommandList<>;

} // namespace orbela::test::books
