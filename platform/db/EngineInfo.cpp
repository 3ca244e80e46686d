/*
 * Takes a one-time snapshot of a session's engine facts, joining what the SQLite and ICU libraries
 * report about themselves with counts and cache use read from the session and its connection.
 */
#include "platform/db/EngineInfo.h"
#include "platform/db/Collation.h"
#include "platform/db/Session.h"

#include <sqlite3.h>
#include <unicode/uversion.h>

namespace orbela::db {

QDateTime SourceIdDateTime(const char* sourceId)
{
    // Sixteen characters reach just past the minutes: "2022-12-28 14:03:47 df5c" is cut to
    // "2022-12-28 14:03". A null id becomes an empty text, which parses to an invalid time.
    const QString text = QString::fromLatin1(sourceId ? sourceId : "").left(16);
    QDateTime at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    // This relabels the parsed local time without shifting it, so 14:03 stays 14:03.
    at.setTimeSpec(Qt::UTC); // the source id is stamped in UTC
    return at;
}

TEngineInfo ReadEngineInfo(TSession& session)
{
    TEngineInfo info;
    info.DatabaseFile = session.MainFile();
    info.Version = QString::fromLatin1(sqlite3_libversion());
    info.VersionDateTime = SourceIdDateTime(sqlite3_sourceid());
    UVersionInfo icu;
    u_getVersion(icu);
    char icuText[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(icu, icuText);
    info.Collation = QStringLiteral("ICU %1, cs %2").arg(QString::fromLatin1(icuText), CzechCollationVersion());
    info.ActiveDatabases = session.StandingAttachmentCount() + session.TemporaryAttachmentCount();
    for (const TDatabase* database : session.Databases())
        info.ActiveCursors += database->UserCount();
    int used = 0;
    int highwater = 0;
    // The figure covers the page caches of all files attached to this connection; the final 0 asks
    // for no reset.
    if (const int rc = sqlite3_db_status(session.Handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highwater, 0);
        rc != SQLITE_OK)
        session.RaiseError(rc, QStringLiteral("sqlite3_db_status"));
    // Whole kilobytes, rounded down: 2047 bytes give 1.
    info.BufferSizeK = used / 1024;
    info.HeapSizeK = sqlite3_memory_used() / 1024;
    return info;
}

} // namespace orbela::db
