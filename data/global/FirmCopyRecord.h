#pragma once
// A record, beside the firms' folders, of what a copy of a firm's data to a new
// place may make there, kept for as long as the copy runs. A copy killed part
// way leaves its record; the next start finds it (its owner's lock gone with
// the process) and removes what the copy made in folders the firm list does
// not name: the folders that were missing when it began, and the temporary
// files of killed database copies in its module folders. A record of a copy
// still running (another station's, another window's) is left alone.

#include "platform/file/OwnedTempFile.h"

#include <QString>
#include <QStringList>

namespace orbela::data {

class TdmG;

class TFirmCopyRecord {
public:
    TFirmCopyRecord() = default;
    ~TFirmCopyRecord();   // the copy ended (done or undone): the record goes
    TFirmCopyRecord(const TFirmCopyRecord&) = delete;
    TFirmCopyRecord& operator=(const TFirmCopyRecord&) = delete;

    // Writes the record in folder (the firms' data folder) before the copy
    // makes anything: of each target folder, the outermost of it and its
    // parents that is missing now, and its module folders. Called again (a
    // copy that decides on its folders one by one), it adds to the record.
    // False when the record cannot be written.
    bool Begin(const QString& folder, const QStringList& targets, const QStringList& moduleFolders);
    // Begin for one part (local or shared) of a firm folder: the folder and
    // the module folders of that part.
    bool BeginPart(const QString& folder, const QString& firmFolder, bool shared);

private:
    file::TOwnedTempFile file_;
    QStringList lines_;
};

// The module folders of one part (local: "L", shared: "S") of a firm folder:
// every folder a firm module connects to, whether or not it holds tables yet.
QStringList FirmPartFolders(const QString& firmFolder, bool shared);

// Removes what copies killed part way left, by the records of dead owners in
// folder; folders the firm list names (the copy was registered), folders of an
// open firm and the program's data are never touched. Returns the number of
// records handled.
int RemoveKilledFirmCopies(TdmG& g, const QString& folder);

} // namespace orbela::data
