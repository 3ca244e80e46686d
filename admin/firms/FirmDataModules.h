#pragma once
// The data modules every firm opens beside the program's own: the ledger's
// TdmL and TdmC, then the office's TdmK, in this order. The program and the
// setup tool register them alike.

namespace orbela::shell {
class TProgramData;
}

namespace orbela::admin {

void AddFirmDataModules(shell::TProgramData& programData);

} // namespace orbela::admin
