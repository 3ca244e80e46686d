/*
 * Connects a module's tables to a shared database and, in the derived class, also to a local one,
 * each in its own folder below a data root. ConnectData builds the folder paths, points the
 * databases at them, opens the tables and then checks that the session knows the databases.
 * Closing for a while goes through lists that remember which datasets were closed, and the
 * matching reopen call uses up the list. The databases belong to the module, so the destructors
 * detach the tables before the databases go.
 */
#include "data/modules/SharedLocalModule.h"

#include "lib/utils/UtilsErrors.h"
#include "platform/db/DatabaseDataSets.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace orbela::data {

namespace {

db::TDatabase* DatabaseOfDataSet(db::TDataSet* d)
{
    // A dataset that is not a TTable gives nullptr, so the loops that compare the result with a
    // module database pass over it.
    auto* t = dynamic_cast<db::TTable*>(d);
    return t ? t->Database() : nullptr;
}

} // namespace

QString DataFolderSuffix(bool shared)
{
    return shared ? QStringLiteral("/S") : QStringLiteral("/L");
}

QString ModuleDataFolder(const QString& root, const QString& key, bool shared)
{
    // Root "C:\Data" with key "LDATA" and shared true gives "C:/Data/LDATA/S". An empty root gets
    // no slash in front, so the result stays the relative path "LDATA/S".
    QString r = root;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!r.isEmpty() && !r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    return r + key + DataFolderSuffix(shared);
}

// --- TdmAbsS -----------------------------------------------------------------------------

TdmAbsS::TdmAbsS(db::TSession& session, const QString& sharedName)
    : TdmAbs(session), dbS_(std::make_unique<db::TDatabase>(session, sharedName, QString()))
{
}

// Closes the module's datasets on the database and lets its tables forget it,
// so none keeps a pointer to it once it is gone.
static void ForgetDatabase(const std::vector<db::TDataSet*>& dataSets, db::TDatabase* database)
{
    for (db::TDataSet* d : dataSets) {
        auto* t = dynamic_cast<db::TTable*>(d);
        if (!t || t->Database() != database)
            continue;
        // Runs from destructors, where an escaping exception would end the program; catching
        // inside the loop also lets the remaining tables be handled.
        try {
            t->Close();
            t->SetDatabase(nullptr);
        } catch (...) {
        }
    }
}

TdmAbsS::~TdmAbsS()
{
    // The destructor body runs before the members are destroyed, so dbS_ is still alive while the
    // tables let go of it.
    ForgetDatabase(DataSets(), dbS_.get());
}

db::TDatabase* TdmAbsS::DatabaseOf(bool shared) const
{
    return shared ? dbS_.get() : nullptr;
}

void TdmAbsS::RegisterAliases()
{
    // The names are the session's databases; nothing outside the session is written.
    if (!Session().FindDatabase(dbS_->DatabaseName()))
        throw db::EDatabaseError(QStringLiteral("Databáze %1 není v relaci.").arg(dbS_->DatabaseName()));
}

void TdmAbsS::SetDatabasePath(db::TDatabase& database, const QString& folder)
{
    // Closing a database closes its tables.
    for (db::TDataSet* d : DataSets())
        if (d->Active() && DatabaseOfDataSet(d) == &database)
            d->Close();
    // The database is closed before the folder is checked, so a missing folder throws with the
    // database closed and SetFolder not called.
    database.Close();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw db::EDBEngineError(db::kErrGeneral, QStringLiteral("Složka %1 neexistuje.").arg(QDir::toNativeSeparators(folder)));
    database.SetFolder(folder);
}

void TdmAbsS::ConnectFolders(const QString* localFolder, const QString& sharedFolder)
{
    // Without a key the path would end directly in "/S" or "/L" below the root, a folder not tied
    // to this module.
    if (GetDataSubDir().isEmpty())
        throw lib::EInternalError(QStringLiteral("Modul %1 nema slozku dat (GetDataSubDir)").arg(ClassName()));
    if (localFolder)
        if (db::TDatabase* l = DatabaseOf(false))
            SetDatabasePath(*l, *localFolder);
    // The flag is down while the shared folder changes, so an exception from SetDatabasePath
    // leaves the module marked as not connected.
    connected_ = false;
    SetDatabasePath(*dbS_, sharedFolder);
    connected_ = true;
}

bool TdmAbsS::ConnectData(const QString& localRoot, const QString& sharedRoot, QString& error)
{
    error.clear();
    // Folders come first because OpenTables needs them. A std::exception from any step becomes the
    // text in error and the answer false; other exception types pass through.
    try {
        // A module without a local database leaves the local folder alone.
        const QString local = ModuleDataFolder(localRoot, GetDataSubDir(), false);
        ConnectFolders(&local, ModuleDataFolder(sharedRoot, GetDataSubDir(), true));
        OpenTables();
        RegisterAliases();
        return true;
    } catch (const std::exception& e) {
        error = ErrorMessageOf(e);
        return false;
    }
}

void TdmAbsS::DisconnectData()
{
    for (db::TDataSet* d : DataSets())
        if (d->Active() && DatabaseOfDataSet(d) == dbS_.get())
            d->Close();
    dbS_->Close();
    connected_ = false;
}

bool TdmAbsS::IsSharedTable(const db::TDataSet* table) const
{
    auto* t = dynamic_cast<const db::TTable*>(table);
    if (!t)
        return false;
    // The table's own database name decides. Only when it is empty is the name taken from the
    // attached database object; with neither, the name compared is empty.
    const QString name = t->DatabaseName().isEmpty() && t->Database() ? t->Database()->DatabaseName()
                                                                       : t->DatabaseName();
    return name == dbS_->DatabaseName();
}

void TdmAbsS::CloseDataSetsOf(db::TDatabase& database, std::vector<db::TDataSet*>& list)
{
    // Appended, so a second close before the reopen does not forget the first.
    const auto closed = db::CloseDataSets(database, DataSets());
    list.insert(list.end(), closed.begin(), closed.end());
}

std::vector<db::TDataSet*> TdmAbsS::StillRegistered(const std::vector<db::TDataSet*>& list) const
{
    // A dataset unregistered since it was closed (a window's query whose window
    // is gone) may no longer exist.
    const std::vector<db::TDataSet*> now = DataSets();
    std::vector<db::TDataSet*> r;
    for (db::TDataSet* d : list)
        if (std::find(now.begin(), now.end(), d) != now.end())
            r.push_back(d);
    return r;
}

void TdmAbsS::ReopenDataSets(std::vector<db::TDataSet*>& list)
{
    // The list is emptied before anything opens, so a failing reopen is not repeated by the next
    // call.
    const std::vector<db::TDataSet*> closed = StillRegistered(list);
    list.clear();
    db::ReopenDataSets(closed);
}

void TdmAbsS::CloseSharedDataSets()
{
    CloseDataSetsOf(*dbS_, closedShared_);
}

void TdmAbsS::ReopenSharedDataSets()
{
    ReopenDataSets(closedShared_);
}

void TdmAbsS::CloseModuleDataSets()
{
    CloseSharedDataSets();
}

void TdmAbsS::ReopenModuleDataSets()
{
    ReopenSharedDataSets();
}

// --- TdmAbsSL ----------------------------------------------------------------------------

TdmAbsSL::TdmAbsSL(db::TSession& session, const QString& sharedName, const QString& localName)
    : TdmAbsS(session, sharedName), dbL_(std::make_unique<db::TDatabase>(session, localName, QString()))
{
}

TdmAbsSL::~TdmAbsSL()
{
    // Only the local tables are detached here; the base destructor runs afterwards and does the
    // same for the shared ones.
    ForgetDatabase(DataSets(), dbL_.get());
}

db::TDatabase* TdmAbsSL::DatabaseOf(bool shared) const
{
    return shared ? TdmAbsS::DatabaseOf(true) : dbL_.get();
}

void TdmAbsSL::RegisterAliases()
{
    if (!Session().FindDatabase(dbL_->DatabaseName()))
        throw db::EDatabaseError(QStringLiteral("Databáze %1 není v relaci.").arg(dbL_->DatabaseName()));
    TdmAbsS::RegisterAliases();
}

void TdmAbsSL::DisconnectData()
{
    TdmAbsS::DisconnectData();
    for (db::TDataSet* d : DataSets())
        if (d->Active() && DatabaseOfDataSet(d) == dbL_.get())
            d->Close();
    dbL_->Close();
}

void TdmAbsSL::CloseLocalDataSets()
{
    CloseDataSetsOf(*dbL_, closedLocal_);
}

void TdmAbsSL::ReopenLocalDataSets()
{
    ReopenDataSets(closedLocal_);
}

void TdmAbsSL::CloseModuleDataSets()
{
    // Marks where this call's entries begin. With 2 datasets already listed and 3 closed now, only
    // entries 2 to 4 are reopened on failure, and the list is cut back to 2, keeping the earlier
    // close intact.
    const std::size_t before = closedShared_.size();
    CloseSharedDataSets();
    try {
        CloseLocalDataSets();
    } catch (const std::exception& closeError) {
        // Nothing stays closed: the shared datasets closed just now open again.
        std::vector<db::TDataSet*> again(closedShared_.begin() + std::ptrdiff_t(before), closedShared_.end());
        closedShared_.resize(before);
        try {
            db::ReopenDataSets(again);
        } catch (const db::EDatabaseError& reopenError) {
            // Both messages are joined so that the first cause is not lost behind the failed
            // reopen. When the reopen succeeds, the original error goes on unchanged.
            throw db::EDatabaseError(ErrorMessageOf(closeError) + QLatin1Char('\n') + reopenError.Message());
        }
        throw;
    }
}

void TdmAbsSL::ReopenModuleDataSets()
{
    // Local first, then shared; every dataset is tried and one error names those that failed.
    std::vector<db::TDataSet*> all = closedLocal_;
    // One combined list lets a single call try both groups; two separate calls would skip the
    // shared datasets if the local ones threw.
    all.insert(all.end(), closedShared_.begin(), closedShared_.end());
    closedLocal_.clear();
    closedShared_.clear();
    db::ReopenDataSets(StillRegistered(all));
}

} // namespace orbela::data
