#pragma once
// Bringing the data files made by an earlier version of the program to the
// table definitions of this one.
//
// Each data folder is one SQLite file, and each file carries its schema
// version in its own header (PRAGMA user_version). Each table group has an
// ordered list of upgrade steps; the group's current version is the length
// of its list, and a file of version v still needs the steps v, v+1, … . All
// pending steps of one file and its new version are written in one
// transaction under the folder's exclusive use: after a failure, a refusal or
// a crash the file holds its old version and its old rows, and the next
// opening runs the steps again. A file whose version is higher than the
// program knows was written by a newer program and is never touched.
//
// A file at the current version costs one read of its header.

#include "data/schema/DatabaseTableStore.h"
#include "data/schema/Schema.h"
#include "data/schema/TableCreation.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace orbela::db {
class TDatabase;
class TSession;
}

namespace orbela::schema {

// One step: what it does, for messages, and the change itself, run inside the
// upgrade's transaction on the file's database.
struct UpgradeStep {
    QString Description;
    std::function<void(db::TDatabase&)> Apply;
};

// "Repair the table from its definition": missing columns are added and the
// definition's indexes built (a new index of the definition comes this way).
UpgradeStep RepairStep(const TableDef& def);
// "Widen alpha fields of the table" (field name → the new size). A field
// already as wide or wider is left alone, so a later step may widen it again
// and a table created under a newer definition passes unchanged.
UpgradeStep WidenStep(const TableDef& def, std::vector<std::pair<QString, int>> sizes);

// The steps of a group in order, and its current version (their count).
std::span<const UpgradeStep> UpgradeSteps(TableGroup group);
int CurrentSchemaVersion(TableGroup group);

// The version stored in the file of the database (0 for a file made before
// versions were kept). The database must be attached.
int StoredSchemaVersion(db::TDatabase& database);

// Why an upgrade did not happen.
enum class UpgradeFailure {
    Locked, // another station has a table of the folder open
    Newer,  // the file's version is higher than the program knows
    Failed, // a step failed; the engine's reason is given
    Open,   // the file could not be opened or read before any step: the reason is given
};

class ESchemaUpgradeError : public db::EDatabaseError {
public:
    ESchemaUpgradeError(UpgradeFailure kind, const QString& folder, const QString& reason);
    UpgradeFailure Kind() const { return kind_; }
    const QString& Folder() const { return folder_; }
    const QString& Reason() const { return reason_; }
private:
    UpgradeFailure kind_;
    QString folder_;
    QString reason_;
};

// Brings the attached database's file to the version of the step list. When
// the file is current, nothing else is read and nothing is written. Otherwise
// the folder is taken for exclusive use (when a lock is given), the version is
// read again inside the transaction (another station may have upgraded it
// meanwhile), the pending steps run and the version is written, all in one
// transaction. The progress callback is called with 0 and the number of
// pending steps, then with each step; false cancels (rolled back) and the
// function answers false. Raises ESchemaUpgradeError.
bool UpgradeFile(db::TDatabase& database, std::span<const UpgradeStep> steps,
                 FolderExclusiveLock* lock = nullptr, const ProgressCallback& progress = {});
bool UpgradeGroup(TableGroup group, db::TDatabase& database, FolderExclusiveLock* lock = nullptr,
                  const ProgressCallback& progress = {});

// The data files of a firm or of the program data, upgraded before any module
// opens a table of them. The folders' databases stay attached while the
// object lives, so the modules that connect next find them attached.
class TDataUpgrade {
public:
    // The steps of each group; the program's own lists unless a test gives others.
    using StepsOfGroup = std::function<std::span<const UpgradeStep>(TableGroup)>;
    explicit TDataUpgrade(db::TSession& session, StepsOfGroup steps = UpgradeSteps);
    ~TDataUpgrade();
    TDataUpgrade(const TDataUpgrade&) = delete;
    TDataUpgrade& operator=(const TDataUpgrade&) = delete;

    // The firm's groups: its local folders under localRoot, its shared ones
    // under sharedRoot. firmName names the firm in the messages. Answers false
    // with the user's message in error; nothing of the firm is changed then
    // beyond files fully upgraded before the failing one.
    bool UpgradeFirm(const QString& localRoot, const QString& sharedRoot, const QString& firmName,
                     QString& error);
    // The program data groups: the local program folder (DATAPRG) and the
    // shared one.
    bool UpgradeProgramData(const QString& localDataPrg, const QString& sharedDataPrg, QString& error);
    // Lets go of the folders' databases (also done when the object goes).
    void Release() noexcept;

private:
    bool UpgradeFolder(TableGroup group, const QString& folder, const std::function<QString(const ESchemaUpgradeError&)>& message,
                       QString& error);
    db::TSession& session_;
    StepsOfGroup steps_;
    std::vector<std::unique_ptr<db::TDatabase>> held_;
};

// The user's messages of a failed upgrade of a firm's data and of the
// program's data.
QString FirmUpgradeMessage(const ESchemaUpgradeError& e, const QString& firmName);
QString ProgramDataUpgradeMessage(const ESchemaUpgradeError& e, const QString& dataRoot);

} // namespace orbela::schema
