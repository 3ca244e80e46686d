/*
 * Brings the SQLite file of a data folder up to the schema version this program knows and turns
 * failures into messages for the user. TDataUpgrade walks the folders of a firm or of the program
 * data; UpgradeFolder attaches a file, compares its stored version with the length of the group's
 * step list and hands it to UpgradeFile. That function takes the folder lock, opens a transaction,
 * runs the pending steps and stores the new version before the commit. Errors travel up as
 * ESchemaUpgradeError, whose kind picks the text. Databases brought up stay in held_ until
 * Release.
 */
#include "data/schema/SchemaUpgrade.h"

#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/db/locks/FileLockProvider.h"
#include "platform/db/locks/LockFile.h"

#include <QDir>
#include <QFileInfo>

namespace orbela::schema {

namespace {

QString Text(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// The steps of each group, in order. A step is only ever appended: the
// position of a step is the version a file reaches after it.
const std::vector<UpgradeStep>& StepsOf(TableGroup group)
{
    // The lists are static because UpgradeSteps hands out spans over them, which must stay valid
    // after the call. With an empty list the current version is 0, so a file at 0 is current and
    // one at 1 counts as newer.
    static const std::vector<UpgradeStep> none;
    // 1: "Lpz.DB" gets the index by agenda its invoice windows page by.
    static const std::vector<UpgradeStep> ls{RepairStep(*FindTable(TableGroup::LS, std::string_view("Lpz.DB")))};
    // 1: the calendar's name day and carried deadlines widened.
    static const std::vector<UpgradeStep> gs{
        WidenStep(*FindTable(TableGroup::GS, std::string_view("GKalend.DB")), {{"Jmeno", 20}, {"Dan", 120}}),
    };
    switch (group) {
    case TableGroup::LS:
        return ls;
    case TableGroup::GS:
        return gs;
    case TableGroup::GL:
    case TableGroup::LL:
    case TableGroup::CS:
    case TableGroup::KS:
        return none;
    }
    return none;
}

QString Schema(db::TDatabase& database)
{
    return db::QuoteIdentifier(database.SchemaName());
}

void WriteVersion(db::TDatabase& database, int version)
{
    // The pragma takes no bound value; the version is a number of ours.
    database.Session().ExecSQL(QStringLiteral("PRAGMA %1.user_version = %2").arg(Schema(database)).arg(version));
}

// The db exceptions carry their text as a QString, so they are asked first; what() is the fallback
// and is decoded in the local 8-bit encoding.
QString ErrorText(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::EDatabaseError*>(&e))
        return d->Message();
    if (const auto* i = dynamic_cast<const db::EDBInternalError*>(&e))
        return i->Message();
    return QString::fromLocal8Bit(e.what());
}

// Holds the folder for the run, whatever way it ends.
class ExclusiveUse {
public:
    // A null lock means the caller wants no exclusive use. If Acquire throws, the object was never
    // completed and its destructor does not run, so Release is not called for a lock that was not
    // obtained.
    ExclusiveUse(FolderExclusiveLock* lock, db::TDatabase& database) : lock_(lock), database_(database)
    {
        if (lock_)
            lock_->Acquire(database_);
    }
    ~ExclusiveUse()
    {
        if (lock_)
            lock_->Release(database_);
    }
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;
private:
    FolderExclusiveLock* lock_;
    db::TDatabase& database_;
};

} // namespace

UpgradeStep RepairStep(const TableDef& def)
{
    // The step keeps a pointer, not a copy, so the definition must live as long as the step does.
    const TableDef* table = &def;
    return {QStringLiteral("Oprava tabulky %1").arg(Text(def.fileName)),
            [table](db::TDatabase& database) { db::RepairTable(database, ToTableDef(*table)); }};
}

UpgradeStep WidenStep(const TableDef& def, std::vector<std::pair<QString, int>> sizes)
{
    const TableDef* table = &def;
    return {QStringLiteral("Rozšíření polí tabulky %1").arg(Text(def.fileName)),
            [table, sizes = std::move(sizes)](db::TDatabase& database) {
                const QString name = Text(table->BaseName());
                // The sizes are compared with the table as it is in the file, not with the
                // definition. With Jmeno already at 20 and Dan at 60, the GS step widens Dan
                // alone; if both are wide enough, the table is not touched.
                const db::TTableDef current = db::ReadTableDef(database, name);
                std::vector<std::pair<QString, int>> wider;
                for (const auto& [field, size] : sizes) {
                    const db::TFieldDef* f = current.FieldDefs.Find(field);
                    // A field the table lacks is passed on to WidenFields too, not silently
                    // skipped here.
                    if (!f || f->Size < size)
                        wider.emplace_back(field, size);
                }
                if (!wider.empty())
                    db::WidenFields(database, name, wider);
            }};
}

std::span<const UpgradeStep> UpgradeSteps(TableGroup group)
{
    return StepsOf(group);
}

int CurrentSchemaVersion(TableGroup group)
{
    return int(StepsOf(group).size());
}

int StoredSchemaVersion(db::TDatabase& database)
{
    db::TStmt st(database.Session(), QStringLiteral("PRAGMA %1.user_version").arg(Schema(database)));
    return st.Step() ? int(st.Int64(0)) : 0;
}

// The exception's own text is the folder, with the reason on a second line if there is one. The
// texts for the user are built separately, from Kind and Reason.
ESchemaUpgradeError::ESchemaUpgradeError(UpgradeFailure kind, const QString& folder, const QString& reason)
    : db::EDatabaseError(reason.isEmpty() ? folder : folder + QLatin1Char('\n') + reason)
    , kind_(kind)
    , folder_(folder)
    , reason_(reason)
{
}

bool UpgradeFile(db::TDatabase& database, std::span<const UpgradeStep> steps, FolderExclusiveLock* lock,
                 const ProgressCallback& progress)
{
    const int current = int(steps.size());
    const QString folder = database.Folder();
    // Tells a current file (true) from one with steps to run (false), and throws for a newer one.
    // With two steps, a stored 2 gives true, 1 gives false and 3 throws.
    auto check = [&](int stored) {
        if (stored > current)
            throw ESchemaUpgradeError(UpgradeFailure::Newer, folder, QString());
        return stored == current;
    };
    // This first look runs without lock or transaction, so a current file never needs the folder
    // to itself.
    if (check(StoredSchemaVersion(database)))
        return true;

    // Declared outside the try so that the hold outlasts it: the folder is released on leaving the
    // function, after the commit or rollback.
    std::unique_ptr<ExclusiveUse> exclusive;
    try {
        exclusive = std::make_unique<ExclusiveUse>(lock, database);
    } catch (const db::EDBEngineError& e) {
        // Only the engine's locked code means that the folder is in use elsewhere; the user can
        // cure that by closing the other stations, so it gets a kind of its own.
        throw ESchemaUpgradeError(e.HasCode(db::kErrLocked) ? UpgradeFailure::Locked : UpgradeFailure::Failed,
                                  folder, e.Message());
    }
    // Kept apart from the next try because there is nothing to roll back when the transaction did
    // not start.
    try {
        database.StartTransaction();
    } catch (const std::exception& e) {
        throw ESchemaUpgradeError(UpgradeFailure::Failed, folder, ErrorText(e));
    }
    bool completed = true;
    try {
        // Read again under the transaction: another station may have brought
        // the file up while this one waited for it.
        const int stored = StoredSchemaVersion(database);
        if (!check(stored)) {
            // With three steps and a stored version of 1, two are pending: progress gets (0, 2),
            // then (1, 2) before steps[1] and (2, 2) before steps[2], and version 3 is written.
            const int pending = current - stored;
            if (progress && !progress(0, pending, QString()))
                completed = false;
            for (int v = stored; completed && v < current; ++v) {
                // The step at index v takes the file from version v to v + 1, which is why
                // reordering or removing steps would break existing files.
                const UpgradeStep& step = steps[size_t(v)];
                if (progress && !progress(v - stored + 1, pending, step.Description)) {
                    completed = false;
                    break;
                }
                step.Apply(database);
            }
            // Written once, after the last step and in the same transaction, so the stored version
            // cannot run ahead of the tables.
            if (completed)
                WriteVersion(database, current);
        }
    } catch (const ESchemaUpgradeError&) {
        // The version check inside the transaction can throw Newer; it is rethrown as it is, since
        // the next handler would turn it into Failed.
        database.Rollback();
        throw;
    } catch (const std::exception& e) {
        database.Rollback();
        throw ESchemaUpgradeError(UpgradeFailure::Failed, folder, ErrorText(e));
    } catch (...) {
        database.Rollback();
        throw;
    }
    // Reached when the callback refused, at the announcement or before a step. Steps already run
    // are undone with the rest.
    if (!completed) {
        database.Rollback();
        return false;
    }
    try {
        database.Commit();
    } catch (const std::exception& e) {
        database.Rollback();
        throw ESchemaUpgradeError(UpgradeFailure::Failed, folder, ErrorText(e));
    }
    return true;
}

bool UpgradeGroup(TableGroup group, db::TDatabase& database, FolderExclusiveLock* lock,
                  const ProgressCallback& progress)
{
    return UpgradeFile(database, UpgradeSteps(group), lock, progress);
}

QString FirmUpgradeMessage(const ESchemaUpgradeError& e, const QString& firmName)
{
    switch (e.Kind()) {
    case UpgradeFailure::Locked:
        return QStringLiteral("Data firmy %1 je nutné převést na novou verzi programu. Zavřete firmu na ostatních "
                              "stanicích a otevřete ji znovu.")
            .arg(firmName);
    case UpgradeFailure::Newer:
        return QStringLiteral("Data firmy %1 vytvořila novější verze programu.").arg(firmName);
    case UpgradeFailure::Open:
        // Both values are filled in by one arg call, so a percent sign and digit in the firm's
        // name are not taken for a place marker.
        return QStringLiteral("Data firmy %1 nelze otevřít: %2").arg(firmName, e.Reason());
    case UpgradeFailure::Failed:
        // Leaves the switch for the text at the end, which also gives the function a return value
        // on every path.
        break;
    }
    return QStringLiteral("Převod dat firmy %1 na novou verzi se nezdařil: %2").arg(firmName, e.Reason());
}

QString ProgramDataUpgradeMessage(const ESchemaUpgradeError& e, const QString& dataRoot)
{
    switch (e.Kind()) {
    case UpgradeFailure::Locked:
        return QStringLiteral("Data programu ve složce %1 je nutné převést na novou verzi programu. Ukončete "
                              "program na ostatních stanicích a spusťte jej znovu.")
            .arg(dataRoot);
    case UpgradeFailure::Newer:
        return QStringLiteral("Data programu ve složce %1 vytvořila novější verze programu.").arg(dataRoot);
    case UpgradeFailure::Open:
        return QStringLiteral("Data programu ve složce %1 nelze otevřít: %2").arg(dataRoot, e.Reason());
    case UpgradeFailure::Failed:
        break;
    }
    return QStringLiteral("Převod dat programu ve složce %1 na novou verzi se nezdařil: %2").arg(dataRoot, e.Reason());
}

TDataUpgrade::TDataUpgrade(db::TSession& session, StepsOfGroup steps)
    : session_(session), steps_(std::move(steps))
{
}

TDataUpgrade::~TDataUpgrade()
{
    Release();
}

void TDataUpgrade::Release() noexcept
{
    // Each database is closed in its own try, so one that fails does not keep the others open, and
    // nothing escapes to the destructor.
    for (auto& d : held_) {
        try {
            d->Close();
        } catch (...) {
            // Let go with the session at the latest.
        }
    }
    held_.clear();
}

// Answers true for a file that is now current and for a folder without a file. Failures of the
// file or its lock are passed through message into error, and the database is closed.
bool TDataUpgrade::UpgradeFolder(TableGroup group, const QString& folder,
                                 const std::function<QString(const ESchemaUpgradeError&)>& message, QString& error)
{
    // The group's code and this object's address make the database name, so two upgrade objects
    // living in one session do not share a name.
    auto database = std::make_unique<db::TDatabase>(
        session_, QStringLiteral("Upgrade%1%2").arg(Text(Group(group).code)).arg(quintptr(this)), folder);
    try {
        // A folder without its file holds nothing to bring up: the module that
        // connects it creates or reports it. A file that cannot be attached or
        // read (read-only, locked, damaged) fails before any conversion: its
        // cause is not a failed conversion.
        bool current = false;
        const std::span<const UpgradeStep> steps = steps_(group);
        try {
            if (database->EnsureAttached(false).isEmpty())
                return true;
            // Read inside the inner try so that an unreadable header is reported as Open. A newer
            // file also gives false here; UpgradeFile then refuses it before taking the lock.
            current = StoredSchemaVersion(*database) == int(steps.size());
        } catch (const std::exception& e) {
            throw ESchemaUpgradeError(UpgradeFailure::Open, folder, ErrorText(e));
        }
        QString user;
        if (auto* provider = dynamic_cast<db::locks::TFileLockProvider*>(session_.LockProvider()))
            user = provider->UserName();
        // The lock is built on the lock file, so the file is declared first and destroyed last.
        std::unique_ptr<db::locks::TLockFile> lockFile;
        std::unique_ptr<GroupFolderLock> lock;
        if (!current) {
            lockFile = std::make_unique<db::locks::TLockFile>(database->FilePath(), user);
            lock = std::make_unique<GroupFolderLock>(group, *lockFile);
        }
        // The result can be ignored: false means a refusal by the progress callback, and none is
        // given here. Failures arrive as exceptions.
        UpgradeFile(*database, steps, lock.get());
    } catch (const ESchemaUpgradeError& e) {
        error = message(e);
        database->Close();
        return false;
    } catch (const db::locks::ELockError& e) {
        error = message(ESchemaUpgradeError(UpgradeFailure::Failed, folder, QString::fromLocal8Bit(e.what())));
        database->Close();
        return false;
    } catch (const std::exception& e) {
        error = message(ESchemaUpgradeError(UpgradeFailure::Failed, folder, ErrorText(e)));
        database->Close();
        return false;
    }
    // Only a database that came through is kept; the other paths let it go with the local pointer.
    held_.push_back(std::move(database));
    return true;
}

bool TDataUpgrade::UpgradeFirm(const QString& localRoot, const QString& sharedRoot, const QString& firmName,
                               QString& error)
{
    error.clear();
    auto message = [&](const ESchemaUpgradeError& e) { return FirmUpgradeMessage(e, firmName); };
    for (const GroupInfo& g : AllGroups()) {
        if (!g.firmGroup)
            continue;
        // The group's folderSub decides the root: "L" lies under the local one, any other value
        // under the shared one.
        const QString root = g.folderSub == "L" ? localRoot : sharedRoot;
        // The first failure ends the run. Folders done before it keep their new version and stay
        // attached.
        if (!UpgradeFolder(g.group, QDir(root).filePath(g.RelativeFolder()), message, error))
            return false;
    }
    return true;
}

bool TDataUpgrade::UpgradeProgramData(const QString& localDataPrg, const QString& sharedDataPrg, QString& error)
{
    error.clear();
    for (const GroupInfo& g : AllGroups()) {
        if (g.firmGroup)
            continue;
        const QString root = g.folderSub == "L" ? localDataPrg : sharedDataPrg;
        // The message names the parent of the program data folder: "C:/App/DATAPRG/" is cleaned to
        // "C:/App/DATAPRG" and gives "C:\App" on Windows. Without cleanPath the trailing slash
        // would make absolutePath return the folder itself.
        const QString dataRoot = QDir::toNativeSeparators(QFileInfo(QDir::cleanPath(root)).absolutePath());
        auto message = [&](const ESchemaUpgradeError& e) { return ProgramDataUpgradeMessage(e, dataRoot); };
        if (!UpgradeFolder(g.group, QDir(root).filePath(g.RelativeFolder()), message, error))
            return false;
    }
    return true;
}

} // namespace orbela::schema
