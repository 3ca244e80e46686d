#include "shell/startup/ProgramData.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/DataModule.h"
#include "data/modules/ModuleSeams.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/system/TdmLsys.h"
#include "lib/sys/FSysFiles.h"
#include "lib/sys/FSysSystem.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/Session.h"
#include "platform/db/locks/FileLockProvider.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "shell/common/KeyViolation.h"
#include "shell/common/UnsavedRecord.h"
#include "shell/forms/Openers.h"
#include "shell/startup/MainOptions.h"
#include "shell/user/User.h"
#include "shell/user/UserRights.h"

#include <QDir>
#include <stdexcept>

namespace orbela::shell {

namespace data = orbela::data;
namespace sys = orbela::sys;

namespace {

QString g_firma;

QString MainFileIn(const QString& dataPrgDir)
{
    if (dataPrgDir.isEmpty() || !QDir().mkpath(dataPrgDir))
        throw std::runtime_error(
            QStringLiteral("Nelze vytvořit složku %1 pro databázové spojení.").arg(dataPrgDir).toStdString());
    return QDir(dataPrgDir).filePath(QLatin1String(kSessionMainFile));
}

QString MainFileOf(const QString& netFileDir)
{
    const QString dataPrg = netFileDir.isEmpty() ? QString() : sys::WithBackslash(netFileDir) + QStringLiteral("DATAPRG");
    return MainFileIn(sys::NormalizePath(dataPrg));
}

} // namespace

void ReopenSession(db::TSession& session, const QString& netFileDir)
{
    session.Reopen(MainFileOf(netFileDir));
}

QString LockHolderName(const QString& userName)
{
    return QStringLiteral("%1 (stanice %2)").arg(userName.isEmpty() ? sys::GetUserNameStr() : userName, data::StationId);
}

void SetLockHolderName(const QString& name)
{
    if (!data::dmG)
        return;
    auto* locks = dynamic_cast<db::locks::TFileLockProvider*>(data::dmG->Session().LockProvider());
    if (!locks)
        return;
    try {
        locks->SetUserName(name);
    } catch (const db::locks::ELockError&) {
        // Only the name in another station's message is at stake: the locks
        // themselves stand, and the next change of user tries again.
    }
}

TWindowHooks& WindowHooks()
{
    static TWindowHooks hooks;
    return hooks;
}

TProgramData::TProgramData() = default;

TProgramData::~TProgramData()
{
    Free();
}

void TProgramData::AddFirmModule(TModuleFactory factory)
{
    factories_.push_back(std::move(factory));
}

void TProgramData::OpenSession(const QString& netFileDir, const QString& privateDir)
{
    (void)privateDir; // work tables of this process live there; the session needs no file in it
    Free();
    auto session = std::make_unique<db::TSession>(MainFileOf(netFileDir));
    locks_ = std::make_unique<db::locks::TFileLockProvider>(LockHolderName());
    session->SetLockProvider(locks_.get());
    session_ = std::move(session);
    // No box may wait on an answer while files are held in a transaction.
    ui::IsTransactionOpen = [] { return db::AnyTransactionOpen(); };
}

db::TSession& TProgramData::Session()
{
    if (!session_) {
        // The folders of the system ini failed: the data root's own program folder.
        auto session = std::make_unique<db::TSession>(MainFileIn(data::DataPrgDir()));
        locks_ = std::make_unique<db::locks::TFileLockProvider>(LockHolderName());
        session->SetLockProvider(locks_.get());
        session_ = std::move(session);
        ui::IsTransactionOpen = [] { return db::AnyTransactionOpen(); };
    }
    return *session_;
}

bool TProgramData::CreateGlobalModule()
{
    auto g = data::CreateDataModule<data::TdmG>(Session());
    const bool usersOpen = g->Table(QStringLiteral("taUzivatele")).Active();
    modules_.push_back(std::move(g));
    return usersOpen;
}

QString TProgramData::GlobalConnectError() const
{
    return data::dmG ? data::dmG->CreateConnectError() : QString();
}

void TProgramData::CreateDataModules(const std::function<void()>& advance)
{
    modules_.push_back(data::CreateDataModule<data::TdmLsys>(Session()));
    if (advance)
        advance();
    for (const TModuleFactory& f : factories_) {
        std::unique_ptr<data::TdmAbs> m = f.Create(Session());
        if (!m)
            throw std::runtime_error(QStringLiteral("Datový modul %1 nelze vytvořit.").arg(f.ClassName).toStdString());
        modules_.push_back(std::move(m));
        if (advance)
            advance();
    }
}

void TProgramData::ApplyMetadata()
{
    if (!data::dmG)
        return;
    data::dmG->ApplyMetadata(*data::dmG);
    data::dmG->ApplyMetadataAll();
}

std::vector<data::TdmAbs*> TProgramData::Modules() const
{
    std::vector<data::TdmAbs*> r;
    for (const auto& m : modules_)
        r.push_back(m.get());
    return r;
}

void TProgramData::Free()
{
    g_firma.clear();
    // The firm modules first, the global module last: each module may still
    // reach those created before it while it goes.
    while (!modules_.empty())
        modules_.pop_back();
    if (session_)
        session_->SetLockProvider(nullptr);
    session_.reset(); // rolls back whatever a failure left open
    locks_.reset();
    ui::IsTransactionOpen = nullptr;
}

void TProgramData::Install(TStartupSeams& seams)
{
    seams.OpenSession = [this](const QString& net, const QString& priv) { OpenSession(net, priv); };
    seams.CreateGlobalModule = [this] { return CreateGlobalModule(); };
    seams.GlobalModuleError = [this] { return GlobalConnectError(); };
    seams.CreateDataModules = [this](const std::function<void()>& advance) { CreateDataModules(advance); };
    seams.ApplyMetadata = [this] { ApplyMetadata(); };
    seams.OpenFirma = [](const QString& firma) { OpenFirma(firma, true); };
    seams.ApplyConfirmFlags = [] { MainOptions.ApplyConfirmFlags(); };
    seams.ReadModuleSettings = [](ini::TIniFile& userIni) {
        if (data::dmG)
            data::dmG->ReadSettingsAll(userIni);
    };
    seams.RestoreWindows = [](ini::TIniFile& userIni) { RestoreStartUpWindows(userIni); };
    seams.Logon = [] {
        if (CurrentUser.PasswordRequired()) {
            if (WindowHooks().ShowLogon)
                WindowHooks().ShowLogon();
        } else {
            CurrentUser.AutoLogin();
        }
        return CurrentUser.LoggedIn();
    };
    seams.Logout = [] { CurrentUser.Logout(); };
    InstallTableRightsGate();
    data::CurrentUserUID = [] { return CurrentUser.LoggedIn() ? CurrentUser.UID() : QString(); };
    data::KeyViolationHandler = KeyViolationHandler;
    seams.FreeDataModules = [this] { Free(); };
}

// --- the current firm ------------------------------------------------------------------------------

TFirmaHooks& FirmaHooks()
{
    static TFirmaHooks hooks;
    return hooks;
}

QString Firma()
{
    return g_firma;
}

bool IsFirmaOpen()
{
    return !g_firma.isEmpty();
}

namespace {
bool ClosePreviews()
{
    return FirmaHooks().ClosePreviews ? FirmaHooks().ClosePreviews() : true;
}
// The data windows work on the firm's tables: every one holding a record
// being typed asks first, and only when none keeps it do they all close, so
// that a window that keeps its typing keeps every window and the firm open.
bool CloseDbForms()
{
    if (!EndUnsavedRecords())
        return false;
    return FirmaHooks().CloseAllDbForms ? FirmaHooks().CloseAllDbForms() : true;
}
void ShowFirmManager()
{
    if (FirmaHooks().ShowFirmManager)
        FirmaHooks().ShowFirmManager();
}
} // namespace

bool OpenFirma(const QString& code, bool showManager)
{
    if (!code.isEmpty() && code == g_firma)
        return true;
    if (code.isEmpty()) {
        if (showManager)
            ShowFirmManager();
        else if (ClosePreviews())
            CloseFirma();
        return IsFirmaOpen();
    }
    QString folder, root;
    bool shared = false;
    if (!data::dmG || !data::dmG->FindUcFirma(code, folder, root, shared)) {
        sys::ErrorBox(QString(), QStringLiteral("Naposledy se pracovalo s agendou \n%1.\n\n"
                                                "Agendu nelze nalézt v seznamu evidovaných firem")
                                     .arg(code));
        if (showManager)
            ShowFirmManager();
        return IsFirmaOpen();
    }
    if (!ClosePreviews())
        return IsFirmaOpen();
    // A folder of the list that is not one folder name (edited by hand, or from
    // an older list) would lead out of the firms' root: it is refused, not
    // joined, before any window is asked about its typing.
    const QString local = data::dmG->FirmaLocalDir(code);
    const QString sharedDir = data::dmG->FirmaSharedDir(code);
    auto refuse = [&](const QString& error) {
        sys::ErrorBox(QString(), QStringLiteral("Chyba při připojování dat %1\n%2").arg(code, error));
    };
    if (local.isEmpty() || sharedDir.isEmpty()) {
        refuse(QStringLiteral("Název složky firmy \"%1\" není platný.").arg(folder));
        if (showManager)
            ShowFirmManager();
        return IsFirmaOpen();
    }
    // The data windows work on the open firm's tables: they are closed (each
    // asking about its unsaved record) before the connection moves. One that
    // stays open keeps its firm open and unchanged.
    if (IsFirmaOpen() && !CloseDbForms())
        return IsFirmaOpen();
    QString error;
    if (!data::dmG->ConnectFirma(local, sharedDir, error, code) && error.isEmpty())
        error = QStringLiteral("Data firmy se nepodařilo připojit.");
    if (error.isEmpty()) {
        SetFirma(code);
    } else {
        refuse(error);
        // A refused change leaves the previous firm open when its modules
        // are connected to it again; otherwise its windows and modules go
        // too, so that nothing works on a firm the program no longer
        // records as open.
        if (!IsFirmaOpen() || !data::dmG->FirmConnected())
            CloseFirma();
        if (showManager)
            ShowFirmManager();
    }
    return IsFirmaOpen();
}

bool ReopenFirma()
{
    const QString code = g_firma;
    if (code.isEmpty() || !ClosePreviews() || !CloseFirma())
        return IsFirmaOpen();
    return OpenFirma(code, false);
}

void SetFirma(const QString& code)
{
    if (code == g_firma)
        return;
    g_firma = code;
    if (!code.isEmpty() && data::dmG)
        data::dmG->ApplyMetadataAll();
    if (data::dmG)
        data::dmG->FirmChanged();
    for (data::TdmAbs* m : data::FirmDataModules())
        m->FirmChanged();
    if (FirmaHooks().FirmChanged)
        FirmaHooks().FirmChanged();
}

bool TFirmClosedForRoad::Close()
{
    const QString firma = Firma();
    if (firma.isEmpty())
        return true;
    if (!ClosePreviews() || !CloseFirma())
        return false;
    firma_ = firma;
    return true;
}

TFirmClosedForRoad::~TFirmClosedForRoad()
{
    // Only a firm still listed, and only when the road opened no other.
    if (firma_.isEmpty() || IsFirmaOpen() || !data::dmG)
        return;
    QString folder, root;
    bool shared = false;
    try {
        if (data::dmG->FindUcFirma(firma_, folder, root, shared))
            OpenFirma(firma_, false); // tells its own failure
    } catch (...) {
        // Nothing leaves a destructor: the firm stays closed, as the road left it.
    }
}

bool CloseFirma()
{
    if (!CloseDbForms())
        return false;
    if (data::dmG)
        data::dmG->DisconnectFirma();
    SetFirma(QString());
    return true;
}

} // namespace orbela::shell
