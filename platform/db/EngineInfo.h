#pragma once
// What the system information window tells about the database engine of a
// session: its main file, the SQLite library's version and build time, the
// Czech collation behind CZ, how many files are attached and tables open, and
// the memory SQLite uses.

#include <QDateTime>
#include <QString>

namespace orbela::db {

class TSession;

struct TEngineInfo {
    QString DatabaseFile;       // the connection's main file
    QString Version;            // sqlite3_libversion()
    QDateTime VersionDateTime;  // from sqlite3_sourceid(); invalid when it cannot be read
    QString Collation;          // ICU's version and that of its "cs" collator
    int ActiveDatabases = 0;    // attached files
    int ActiveCursors = 0;      // open tables
    qint64 BufferSizeK = 0;     // the connection's page cache in use
    qint64 HeapSizeK = 0;       // memory SQLite holds in the whole process
};

// The engine's facts of the session; raises the engine's error when SQLite
// refuses a status query.
TEngineInfo ReadEngineInfo(TSession& session);

// The date and time of an SQLite source id ("2022-12-28 14:03:47 df5c…"),
// seconds dropped; invalid when the text does not begin with them.
QDateTime SourceIdDateTime(const char* sourceId);

} // namespace orbela::db
