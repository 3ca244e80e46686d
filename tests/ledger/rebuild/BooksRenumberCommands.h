#pragma once
// The commands that renumber statements, payment orders and receivables with
// what hangs on them, rename a series or a kind, and add or delete receivables.

#include "ledger/rebuild/BooksModel.h"

namespace orbela::test::books {

using RenumberCommands = TCommandList<>;

} // namespace orbela::test::books
