/*
 * Registers three factories for firm modules with the program data; no module is built here, since
 * each lambda creates its own only when called, on the session it is given.
 */
#include "admin/firms/FirmDataModules.h"

#include "data/modules/DataModule.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "office/modules/TdmK.h"
#include "shell/startup/ProgramData.h"

namespace orbela::admin {

void AddFirmDataModules(shell::TProgramData& programData)
{
    // The name is plain text that the compiler does not check against the type created beside it,
    // so change both together.
    programData.AddFirmModule({QStringLiteral("TdmL"), [](db::TSession& s) -> std::unique_ptr<data::TdmAbs> {
                                   return data::CreateDataModule<ledger::TdmL>(s);
                               }});
    programData.AddFirmModule({QStringLiteral("TdmC"), [](db::TSession& s) -> std::unique_ptr<data::TdmAbs> {
                                   return data::CreateDataModule<ledger::TdmC>(s);
                               }});
    // Like the two above, this captures nothing, so it stays valid after the function returns.
    programData.AddFirmModule({QStringLiteral("TdmK"), [](db::TSession& s) -> std::unique_ptr<data::TdmAbs> {
                                   return data::CreateDataModule<office::TdmK>(s);
                               }});
}

} // namespace orbela::admin
