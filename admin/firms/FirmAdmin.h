#pragma once
// The firm administration without its windows: reading the firm list,
// deleting a firm, moving its data and creating a new one. The windows
// (admin/ui) only show and ask; everything that touches folders and the firm
// list happens here.
//
// A firm's folders come only from its folder name under the data folder
// (local) and its network root (shared); a folder name is always one folder.
// Folders that another station may have open are deleted, replaced or moved
// only under their exclusive use (data/global/FirmFolderUse.h).

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace orbela::data {
class TFirmCopyRecord;
}

namespace orbela::admin {

// --- the firm list --------------------------------------------------------------------------------

struct TFirmRow {
    QString Name;
    QString Note;
    // The name alone without a note, else name, " - " and the note.
    QString DisplayText() const;
};
// Every firm of the list in key order, read in one pass (the table is
// closed afterwards unless it was open).
std::vector<TFirmRow> ReadFirmList();

// A root the user typed or picked: used only as the absolute path of an
// existing folder. Otherwise "Složka %s neexistuje." is shown and false given.
bool CheckRootFolder(const QString& text, QString& root);

// --- deleting ----------------------------------------------------------------------------------------

// Asks, closes the firm when it is the current one, deletes its row and
// offers to delete its folders: only those MayDeleteFirmFolder allows, and
// only under their exclusive use (refused: the holder is named and the
// folders stay). context is the asking window's caption.
void DeleteFirm(const QString& name, const QString& context);

// --- where a firm's data lie -----------------------------------------------------------------------

struct TFirmLocation {
    QString Name;
    QString Folder;  // one folder name
    QString Root;    // the network root (used while Shared)
    bool Shared = false;
};
// DataDir and the folder; the root and the folder while shared, else the local one.
QString LocalDirOf(const TFirmLocation& location);
QString SharedDirOf(const TFirmLocation& location);

// Renames the firm and moves its data from `from` to `to`. True: done (or
// nothing to do) and the dialog closes; false: refused or failed, the
// message shown, the dialog stays open.
//
// Before anything is copied the old folders are taken for exclusive use and
// held to the end; a target that another firm resolves to is refused, a
// target that already holds data is replaced only after the user agrees.
// Each moved module folder is copied as one committed picture of its
// database. The firm list is the commit point: nothing is registered before
// every copy succeeded, nothing deleted before the registration. An old
// folder is offered for deletion only when it neither holds nor lies inside
// a new one.
bool RelocateFirm(const TFirmLocation& from, const TFirmLocation& to, const QString& context);

// --- a new firm -----------------------------------------------------------------------------------------

struct TNewFirm {
    QString Name;
    QString Kind;            // "P", "J", "H"; empty while none is chosen
    bool OwnFolder = false;  // a folder name of its own
    QString FolderText;
    bool Share = false;
    QString RootText;
    bool Sample = false;     // from the example firm of the kind
};
// The firm's folder name: its own when asked for, else the firm's name.
QString FolderNameOf(const TNewFirm& firm);
// The typed root while sharing, else DataDir.
QString SharedRootOf(const TNewFirm& firm);
// Why "&Další >>" may not leave the page: a name taken (ignoring case), a
// folder name that is not one folder, a folder a registered firm uses; empty
// when nothing is to be said.
QString PageRefusal(int page, const TNewFirm& firm);
// Whether "&Další >>" may leave the page (0 name and kind, 1 sharing, 2
// initial data). The name must be new (ignoring case) and give one folder
// name that no registered firm uses.
bool MayLeavePage(int page, const TNewFirm& firm);
// The folders a new firm's creation made (new, or emptied and filled anew),
// removed again when the wizard does not finish. Until then they are named
// in a record (data/global/FirmCopyRecord.h): a program killed before the
// firm is registered leaves nothing of them after the next start.
struct TNewFirmMade {
    QStringList Folders;
    std::shared_ptr<data::TFirmCopyRecord> Record;
};
// Creates the firm's folders from the templates: nothing is connected, the
// current firm stays. A folder a registered firm uses is refused with its
// name. False after the error was shown; what was made is removed then.
bool CreateNewFirmData(const TNewFirm& firm, TNewFirmMade& made);
// Removes what CreateNewFirmData made (a cancelled wizard writes nothing).
void UndoNewFirmData(TNewFirmMade& made);
// Writes the firm's first settings record through a database of its own,
// registers the firm (refused, with its reason shown, when another station
// registered the name meanwhile; what was made is then removed) and opens
// it. first: it is the first firm of the list. Before anything is written the
// open firm's windows are asked about their typing, last of all: one that
// keeps it gives false with made as it was (nothing written, nothing removed).
bool FinishNewFirm(const TNewFirm& firm, TNewFirmMade& made, bool& first);

} // namespace orbela::admin
