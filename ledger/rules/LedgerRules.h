#pragma once
// The rules of the ledger module's tables. Each table (or small group) keeps
// its rules in a file of its own; this list binds them to the module's tables
// while they are still closed.

#include <memory>
#include <vector>

namespace orbela::ledger {

class TdmL;
class TRulesBinding;

std::vector<std::unique_ptr<TRulesBinding>> BindLedgerRules(TdmL& module);

} // namespace orbela::ledger
