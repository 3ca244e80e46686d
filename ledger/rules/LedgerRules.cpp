/*
 * Pairs tables of the ledger module with their rule sets and hands the resulting bindings to the
 * caller as one list. For each entry a rules function builds a TTableRules from the module, and a
 * TRulesBinding joins it to the table the module returns.
 */
#include "ledger/rules/LedgerRules.h"

#include "ledger/modules/TdmL.h"
#include "ledger/rules/AdresyRules.h"
#include "ledger/rules/BankaRules.h"
#include "ledger/rules/CenikRules.h"
#include "ledger/rules/DoklRadyRules.h"
#include "ledger/rules/DruhyRules.h"
#include "ledger/rules/FirmaRules.h"
#include "ledger/rules/IntDoklRules.h"
#include "ledger/rules/MenyRules.h"
#include "ledger/rules/PZRules.h"
#include "ledger/rules/PokladnaRules.h"
#include "ledger/rules/PrevPrikRules.h"
#include "ledger/rules/RozvrhRules.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/SDphRules.h"
#include "ledger/rules/SloupceRules.h"

namespace orbela::ledger {

// The caller owns the bindings through the returned pointers, so dropping the list destroys them.
// Rule sets may keep a reference to the module, as the CalcFields lambda of MenyRules does, so the
// module must outlive the list. If a step throws, the bindings already made are destroyed and no
// partial list is returned.
std::vector<std::unique_ptr<TRulesBinding>> BindLedgerRules(TdmL& module)
{
    // Holding pointers keeps the address of each binding fixed while the vector grows.
    std::vector<std::unique_ptr<TRulesBinding>> list;
    list.push_back(std::make_unique<TRulesBinding>(module, module.taDoklRady(), DoklRadyRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taDruhy(), DruhyRules(module)));
    // The currency handlers of TdmL, such as taMenyCheckErrs, dereference the result of
    // Rules(taMeny()) directly, so they rely on a binding existing for this table.
    list.push_back(std::make_unique<TRulesBinding>(module, module.taMeny(), MenyRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taSDph(), SDphRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taPokladna(), PokladnaRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taPZ(), PZRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taIntDokl(), IntDoklRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taBanka(), BankaRules(module)));
    // A binding takes one table and one rule set, so a table whose rules share a header with
    // another still needs an entry of its own.
    list.push_back(std::make_unique<TRulesBinding>(module, module.taBankaP(), BankaPRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taPrevPrik(), PrevPrikRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taPrevPrikP(), PrevPrikPRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taAdresy(), AdresyRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taAdrOs(), AdrOsRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taAdrUct(), AdrUctRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taFirma(), FirmaRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taFirmaUct(), FirmaUctRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taRozvrh(), RozvrhRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taTridy(), TridyRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taSloupce(), SloupceRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taAlgoritmy(), AlgoritmyRules(module)));
    list.push_back(std::make_unique<TRulesBinding>(module, module.taCenik(), CenikRules(module)));
    return list;
}

} // namespace orbela::ledger
