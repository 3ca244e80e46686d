#pragma once
// Copying a whole data folder's database: the templates into a new firm, a firm
// to another place.
//
// The copy is read through SQLite (the online backup API, in one read
// transaction, so it is one committed picture of the file even while other
// connections read and write it), written under a temporary name in the target
// folder and only then linked into place. The connected source file is never
// copied as a file (another descriptor of it closed in this process would drop
// SQLite's locks, and a file copy may catch a half-written commit). Rows keep
// their bookmarks (_rid) and each table its _rid sequence.
//
// A target folder that already holds a database (or the journal of one) is
// never overwritten: the copy is refused and the folder left as it was.
// What a killed copy left in the target folder (its temporary file and journal,
// a full-size file when it was killed just after linking it into place) is
// removed by the next copy into that folder, refused or not, and by
// RemoveDeadCopies; the files of a copy still running are told apart by a lock
// that dies with its process, and stay.
// Only the database travels; the folder's other files (text tables, the
// .locks file of the running processes) are not part of it.

#include <QString>

namespace orbela::db {

class TDatabase;

struct TFolderCopyOptions {
    int BusyTimeoutMs = 5000;   // how long a writer committing in the source may hold us up
};

// Copies the database of sourceFolder into targetFolder (created when missing).
// Returns the number of tables copied. Errors are EDBEngineError with a Czech
// message; nothing is left in the target folder after a failure.
int CopyFolderDatabase(const QString& sourceFolder, const QString& targetFolder,
                       const TFolderCopyOptions& options = {});

// The same for the folder of a database of the session.
int CopyFolderDatabase(TDatabase& source, const QString& targetFolder, const TFolderCopyOptions& options = {});

// Removes what killed copies (and mends of the folder's file, below) left in
// folder; nothing of a copy or mend still running.
void RemoveDeadCopies(const QString& folder);

// --- checking and mending a folder's file ---------------------------------------------

// The problems SQLite's own check finds in the database's file, one per line
// (empty: none): quick (PRAGMA quick_check: the pages and the tables' and
// indexes' structure) or full (PRAGMA integrity_check: indexes against rows
// too). A page that cannot be read at all is itself a problem. Attaches the
// folder; writes nothing.
QString CheckDatabaseFile(TDatabase& database, bool quick);

// Mends damage confined to the indexes of the database's file. A copy of the
// file (through SQLite, under a temporary name in the folder) has every index
// set aside and is checked again: when all that remains wrong is pages no
// longer used, the tables are sound, and the copy is compacted (built anew
// from the tables' rows) and written back over the file through SQLite, the
// indexes missing, for the caller to build again (the schema's repair does).
// Returns false with the file untouched when the tables themselves are
// damaged. Runs outside any transaction, the folder held exclusively.
bool MendIndexDamage(TDatabase& database);

// Test-only fault points of the mend: the process ends (_exit(77)) once its
// copy holds the file's pages, or once the copy is compacted.
enum class TMendStep { Copied, Compacted };
void SetMendKillPoint(TMendStep step, int occurrence);

} // namespace orbela::db
