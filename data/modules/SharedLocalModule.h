#pragma once
// TdmAbsS and TdmAbsSL: a data module's shared (S) and local (L) databases.
//
// Every module keeps its tables in two folders under a root: <root>/<key>/S,
// shared by all stations, and <root>/<key>/L, of this station (<key> is
// GetDataSubDir: "GDATA", "LDATA", "CDATA", "KData"). Each folder is one
// TDatabase of the session, named like the module's database ("OrbelaLS",
// "OrbelaLL", …). The names are aliases of the session's attachments: two names
// on one folder (the system module and the ledger module) share one attachment,
// and nothing outside the session is written — RegisterAliases only makes sure
// the names are known to the session for the report SQL (":ORBELALS:Table").
// Nothing beside a database file is ever deleted.
//
// ConnectData(local root, shared root, error):
//   the folders are built, each database is pointed at its folder (its open
//   module tables are closed first), OpenTables() runs, then RegisterAliases();
//   any failure with a message ends it with false and the message in error
//   (what was done stays done).
//
// Closing and reopening the module's datasets (maintenance, restore): the
// shared, then the local datasets are closed (pending records posted, last to
// first) and the databases' files let go; reopening opens the local, then the
// shared ones in their former order. A close that fails leaves nothing closed
// and raises its error; a reopen tries every dataset and raises one error
// naming each that stayed closed (the program shows it).

#include "data/modules/DataModule.h"

#include "platform/db/Session.h"

#include <memory>

namespace orbela::data {

// "/S" for a shared and "/L" for a local database folder.
QString DataFolderSuffix(bool shared);
// <root>/<key><suffix>: a root that is empty stays relative ("LDATA/S"); a root
// ending in "/" (or "\\", read as "/") gets no second one.
QString ModuleDataFolder(const QString& root, const QString& key, bool shared);

class TdmAbsS : public TdmAbs {
public:
    // sharedName: the database name of dbS ("OrbelaLS").
    TdmAbsS(db::TSession& session, const QString& sharedName);
    ~TdmAbsS() override;

    db::TDatabase& dbS() const { return *dbS_; }
    virtual QString SharedDatabaseName() const { return dbS_->DatabaseName(); }
    // Makes sure the session knows the module's database names (nothing else is written).
    virtual void RegisterAliases();

    void SetDatabasePath(db::TDatabase& database, const QString& folder) override;
    bool ConnectData(const QString& localRoot, const QString& sharedRoot, QString& error) override;
    void DisconnectData() override;
    bool IsConnected() const override { return connected_; }
    // Whether the dataset is a table of dbS (database names compared exactly).
    bool IsSharedTable(const db::TDataSet* table) const override;
    void CloseSharedDataSets() override;
    void ReopenSharedDataSets() override;
    void CloseModuleDataSets() override;
    void ReopenModuleDataSets() override;

protected:
    // Closes the module's open datasets on the database (db::CloseDataSets: pending
    // records posted, last to first, the file let go) and appends them to list.
    // A failure raises its error with nothing of this call left closed.
    void CloseDataSetsOf(db::TDatabase& database, std::vector<db::TDataSet*>& list);
    // Reopens the remembered datasets that are still the module's in their former
    // order and empties list. Every one is tried; one EDatabaseError names each
    // that stayed closed.
    void ReopenDataSets(std::vector<db::TDataSet*>& list);
    // The datasets of list that are still the module's, in their order.
    std::vector<db::TDataSet*> StillRegistered(const std::vector<db::TDataSet*>& list) const;
    db::TDatabase* DatabaseOf(bool shared) const override;
    // Points the local database (when given and the module has one) and the
    // shared database at their folders.
    void ConnectFolders(const QString* localFolder, const QString& sharedFolder);
    bool connected_ = false;
    std::vector<db::TDataSet*> closedShared_; // closed by CloseSharedDataSets, in their order

private:
    std::unique_ptr<db::TDatabase> dbS_;
};

class TdmAbsSL : public TdmAbsS {
public:
    TdmAbsSL(db::TSession& session, const QString& sharedName, const QString& localName);
    ~TdmAbsSL() override;

    db::TDatabase& dbL() const { return *dbL_; }

    void RegisterAliases() override;
    void DisconnectData() override;
    void CloseLocalDataSets() override;
    void ReopenLocalDataSets() override;
    void CloseModuleDataSets() override;
    void ReopenModuleDataSets() override;

protected:
    db::TDatabase* DatabaseOf(bool shared) const override;

private:
    std::unique_ptr<db::TDatabase> dbL_;
    std::vector<db::TDataSet*> closedLocal_;
};

} // namespace orbela::data
