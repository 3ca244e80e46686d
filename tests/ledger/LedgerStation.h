#pragma once
// A station's program in its own process: its session with record locks
// under the station's user, and the global, system, ledger and (when asked)
// journal modules on one firm, as the program opens them.

#include "data/global/TdmG.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "platform/db/Session.h"
#include "platform/db/locks/FileLockProvider.h"

#include <memory>

namespace orbela::test::stations {

class TLedgerStation {
public:
    TLedgerStation(const QString& mainFile, const QString& user, bool journal = true) : session(mainFile), locks(user)
    {
        session.SetLockProvider(&locks);
        dmG = data::CreateDataModule<data::TdmG>(session);
        sys = data::CreateDataModule<data::TdmLsys>(session);
        dmL = data::CreateDataModule<ledger::TdmL>(session);
        if (journal)
            dmC = data::CreateDataModule<ledger::TdmC>(session);
    }
    // The modules on the firm (the station's local folder and the firm's
    // shared one), no confirmations asked; the error's text when they cannot
    // connect.
    bool Connect(const QString& localRoot, const QString& firmRoot, QString& error)
    {
        if (!sys->ConnectData(localRoot, firmRoot, error) || !dmL->ConnectData(localRoot, firmRoot, error)
            || (dmC && !dmC->ConnectData(localRoot, firmRoot, error)))
            return false;
        dmL->FirmChanged();
        dmL->SetConfirmFlags(false, false);
        if (dmC)
            dmC->SetConfirmFlags(false, false);
        return true;
    }

    db::TSession session;
    db::locks::TFileLockProvider locks;
    std::unique_ptr<data::TdmG> dmG;
    std::unique_ptr<data::TdmLsys> sys;
    std::unique_ptr<ledger::TdmL> dmL;
    std::unique_ptr<ledger::TdmC> dmC;
};

} // namespace orbela::test::stations
