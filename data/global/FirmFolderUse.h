#pragma once
// Exclusive use of a firm's folders (or of the program data folders): before they are deleted, replaced or
// moved, no other station may have a table of them open, and none may open
// one until the use ends.
//
// Every module folder of the firm that holds a database is taken: one
// GroupFolderLock per table group of the folder, on this process's own lock
// file of that database (the session's lock provider's), so the tables this
// process has open do not count as another user's. Without a provider a lock
// file of the use's own is opened (then this process's open tables count as
// another holder's).

#include <QString>

#include <memory>
#include <vector>

namespace orbela::db {
class TSession;
}

namespace orbela::data {

class TFirmFolderUse {
public:
    explicit TFirmFolderUse(db::TSession& session);
    ~TFirmFolderUse(); // Release()
    TFirmFolderUse(const TFirmFolderUse&) = delete;
    TFirmFolderUse& operator=(const TFirmFolderUse&) = delete;

    // Takes the local module folders under localRoot and the shared ones
    // under sharedRoot (both may be one folder; a folder taken already is
    // kept). False when refused: holder names who uses the firm (empty when
    // unknown), and nothing of this call is held.
    bool Take(const QString& localRoot, const QString& sharedRoot, QString& holder);
    // The same for the program data folders (GDATA/L under the local, GDATA/S
    // under the shared program-data root).
    bool TakeProgramData(const QString& localRoot, const QString& sharedRoot, QString& holder);
    // Lets go of everything taken.
    void Release() noexcept;

private:
    bool TakeGroups(bool firmGroups, const QString& localRoot, const QString& sharedRoot, QString& holder);
    struct THeld;
    db::TSession& session_;
    std::vector<std::unique_ptr<THeld>> held_;
};

// The information shown when a firm's folders are in use by another station
// and are therefore not deleted.
QString FirmInUseNotDeletedText(const QString& firm, const QString& holder);
// The refusal of a new firm's folder that a registered firm uses.
QString FolderOfOtherFirmText(const QString& folder, const QString& firm);

} // namespace orbela::data
