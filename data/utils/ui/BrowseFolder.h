#pragma once
// The folder picker: TBrowseFolder and the one-call SelectFolder. The choice
// itself goes through the dialog service of platform/ui, so a test answers it
// from a script.

#include <QFlags>
#include <QString>

namespace orbela::data {

// What the folder browser offers. On this system the chooser always returns
// file-system folders; only bfDontGoBelowDomain (no network folders) changes
// what it lets the user reach. The others are kept so callers can state them.
enum TBrowseInfoFlag : unsigned {
    bfFileSysDirsOnly = 0x01,
    bfDontGoBelowDomain = 0x02,
    bfStatusText = 0x04,
    bfFileSysAncestors = 0x08,
    bfBrowseForComputer = 0x10,
    bfBrowseForPrinter = 0x20,
};
Q_DECLARE_FLAGS(TBrowseInfoFlags, TBrowseInfoFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBrowseInfoFlags)

class TBrowseFolder {
public:
    // Preselected when the chooser opens; after a successful Execute the
    // chosen folder.
    QString Directory;
    // The text above the folder tree.
    QString Title;
    TBrowseInfoFlags Flags = TBrowseInfoFlags(bfFileSysDirsOnly) | bfStatusText;

    // Shows the chooser. True with Directory set when the user chose a
    // folder; false and Directory unchanged when cancelled.
    bool Execute();
};

// A folder without its trailing "/" (backslashes of older settings become
// "/"); the root "/" stays as it is.
QString FolderWithoutTrailingSlash(const QString& folder);

// Lets the user choose a folder, starting at folder. True with the chosen
// folder in folder; false with folder empty when cancelled. Without
// allowNetwork the chooser keeps to local folders.
bool SelectFolder(const QString& caption, QString& folder, bool allowNetwork);

} // namespace orbela::data
