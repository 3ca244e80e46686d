#include "ledger/rules/LedgerRules.h"

#include "ledger/modules/TdmL.h"
#include "ledger/rules/DoklRadyRules.h"
#include "ledger/rules/DruhyRules.h"
#include "ledger/rules/MenyRules.h"
#include "ledger/rules/PokladnaRules.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/SDphRules.h"

namespace orbela::ledger {

std::vector<std::unique_ptr<TRulesBinding>> BindLedgerRules(TdmL& module)
{
    std::vector<std::unique_ptr<TRulesBinding>> list;
    list.push_back(std::make_unique<TRulesBinding>(module, module.taDoklRady(), DoklRadyRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taDruhy(), DruhyRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taMeny(), MenyRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taSDph(), SDphRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taPokladna(), PokladnaRules(module)));
    return list;
}

} // namespace orbela::ledger
