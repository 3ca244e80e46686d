#include "ledger/rules/LedgerRules.h"

#include "ledger/modules/TdmL.h"
#include "ledger/rules/DoklRadyRules.h"
#include "ledger/rules/RulesBinding.h"

namespace orbela::ledger {

std::vector<std::unique_ptr<TRulesBinding>> BindLedgerRules(TdmL& module)
{
    std::vector<std::unique_ptr<TRulesBinding>> list;
    list.push_back(std::make_unique<TRulesBinding>(module, module.taDoklRady(), DoklRadyRules(module)));
    return list;
}

} // namespace orbela::ledger
