/*
 * Takes exclusive locks on the table groups of a firm or of the program data, and keeps them until
 * they are released or the object is destroyed. Both public ways of taking go through one loop
 * over the schema's groups, which differ only in the kind of group they select. Each call takes
 * all its groups or none: a failure releases what that call gained and leaves earlier calls' locks
 * in place.
 */
#include "data/global/FirmFolderUse.h"

#include "data/schema/DatabaseTableStore.h"
#include "data/schema/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/locks/FileLockProvider.h"
#include "platform/db/locks/LockFile.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>

namespace orbela::data {

// Members are destroyed in reverse order, so the lock goes before the database and the lock file
// it was built on.
struct TFirmFolderUse::THeld {
    std::unique_ptr<db::locks::TLockFile> ownFile; // only without a lock provider
    std::unique_ptr<db::TDatabase> database;       // names the folder in the lock's messages
    std::unique_ptr<schema::GroupFolderLock> lock;
};

TFirmFolderUse::TFirmFolderUse(db::TSession& session) : session_(session) {}

TFirmFolderUse::~TFirmFolderUse()
{
    Release();
}

// Releases the newest first. The list is empty afterwards, so the destructor may follow an
// explicit call.
void TFirmFolderUse::Release() noexcept
{
    for (auto it = held_.rbegin(); it != held_.rend(); ++it)
        (*it)->lock->Release(*(*it)->database);
    held_.clear();
}

bool TFirmFolderUse::Take(const QString& localRoot, const QString& sharedRoot, QString& holder)
{
    return TakeGroups(true, localRoot, sharedRoot, holder);
}

bool TFirmFolderUse::TakeProgramData(const QString& localRoot, const QString& sharedRoot, QString& holder)
{
    return TakeGroups(false, localRoot, sharedRoot, holder);
}

bool TFirmFolderUse::TakeGroups(bool firmGroups, const QString& localRoot, const QString& sharedRoot, QString& holder)
{
    // Shared by all instances, so each database object gets a different name.
    static QAtomicInt counter;
    holder.clear();
    // Marks where this call's locks begin. With 3 held before and a refusal at the third new
    // folder, the list has 5 and is cut back to 3.
    const size_t before = held_.size();
    // Null both when the session has no provider and when it has one of another kind.
    auto* provider = dynamic_cast<db::locks::TFileLockProvider*>(session_.LockProvider());
    for (const schema::GroupInfo& g : schema::AllGroups()) {
        if (g.firmGroup != firmGroups)
            continue;
        const QString root = g.folderSub == "L" ? localRoot : sharedRoot;
        // An empty root leaves out its part, so a caller can take just the local or just the
        // shared folders.
        if (root.isEmpty())
            continue;
        const QString folder = QDir(root).filePath(g.RelativeFolder());
        if (!QFileInfo::exists(QDir(folder).filePath(QLatin1String(db::kFolderFileName))))
            continue; // no database there: nobody can use it
        auto held = std::make_unique<THeld>();
        held->database = std::make_unique<db::TDatabase>(
            session_, QStringLiteral("FirmUse%1").arg(counter.fetchAndAddRelaxed(1)), folder);
        try {
            db::locks::TLockFile* file = nullptr;
            if (provider) {
                file = &provider->LockFileOf(held->database->FilePath());
            } else {
                held->ownFile = std::make_unique<db::locks::TLockFile>(held->database->FilePath(), QString());
                file = held->ownFile.get();
            }
            held->lock = std::make_unique<schema::GroupFolderLock>(g.group, *file);
            held->lock->Acquire(*held->database);
        } catch (const std::exception&) {
            // The lock is still null if the failure came before it was made; the holder then stays
            // empty, as cleared at the start.
            if (held->lock)
                holder = held->lock->HolderName();
            while (held_.size() > before) {
                held_.back()->lock->Release(*held_.back()->database);
                held_.pop_back();
            }
            return false;
        }
        held_.push_back(std::move(held));
    }
    return true;
}

QString FirmInUseNotDeletedText(const QString& firm, const QString& holder)
{
    // Both values go in with one arg() call, so a "%2" inside the firm's name is not taken for a
    // placeholder.
    return QStringLiteral("Data firmy %1 právě používá jiný uživatel (%2). Složky nebyly smazány.").arg(firm, holder);
}

QString FolderOfOtherFirmText(const QString& folder, const QString& firm)
{
    return QStringLiteral("Složku %1 používá firma %2.\nNová firma musí mít vlastní složku.").arg(folder, firm);
}

} // namespace orbela::data
