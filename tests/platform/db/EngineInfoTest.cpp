// What the system information window learns of the engine: the SQLite
// library's own version and build time, and the session's attached files,
// open tables and memory.
#include "DbFixture.h"

#include "platform/db/Collation.h"
#include "platform/db/EngineInfo.h"

#include <sqlite3.h>

namespace orbela::db::test {

namespace {

using EngineInfo = DbFixture;

TEST_F(EngineInfo, TellsTheLibrarysVersionAndTheSessionsFilesAndTables)
{
    TEngineInfo info = ReadEngineInfo(*session);
    EXPECT_EQ(info.DatabaseFile, tmp.file("main.sqlite"));
    EXPECT_EQ(info.Version, QString::fromLatin1(sqlite3_libversion()));
    // The source id begins with its date, so ten characters suffice: "2022-12-28 14:03:47 ..."
    // gives "2022-12-28".
    EXPECT_EQ(info.VersionDateTime.date().toString(Qt::ISODate), QString::fromLatin1(sqlite3_sourceid()).left(10));
    EXPECT_TRUE(info.Collation.startsWith("ICU ")) << info.Collation.toStdString();
    EXPECT_TRUE(info.Collation.endsWith(", cs " + CzechCollationVersion())) << info.Collation.toStdString();
    // The fixture's db object exists already but does not count yet: no table has been created or
    // opened through it.
    EXPECT_EQ(info.ActiveDatabases, 0);
    EXPECT_EQ(info.ActiveCursors, 0);
    EXPECT_GT(info.HeapSizeK, 0);

    // A local, destroyed before TearDown runs, while the table opened on it below belongs to the
    // fixture and outlives it.
    TDatabase other(*session, "OrbelaCS", Folder("CDATA/S"));
    CreateTable(*db, PeopleDef());
    CreateTable(other, PeopleDef("Cdenik.DB"));
    TTable& people = OpenTable("Osoby.DB");
    people.Open();
    // A second table object on the same table counts as a cursor of its own: two on Osoby.DB and
    // one on Cdenik.DB make the three expected below.
    TTable& again = OpenTable("Osoby.DB");
    again.Open();
    TTable& journal = OpenTable("Cdenik.DB", &other);
    journal.Open();
    for (int i = 1; i <= 50; ++i)
        AddPerson(people, i, QStringLiteral("Osoba %1").arg(i));
    info = ReadEngineInfo(*session);
    EXPECT_EQ(info.ActiveDatabases, 2);
    EXPECT_EQ(info.ActiveCursors, 3);
    EXPECT_GT(info.BufferSizeK, 0);
    // Closing is enough to lower the count from 3 to 2; the table object itself stays with the
    // fixture.
    again.Close();
    EXPECT_EQ(ReadEngineInfo(*session).ActiveCursors, 2);
    journal.Close(); // before its database goes with this test's frame
}

TEST(EngineSourceId, DateAndTimeAreReadFromItsStart)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2022-12-28 14:03:47 df5c253c0b3dd24916e4ec7cf77d3db5294cc9fd45ae7b9c5e82ad8197f3alt1", "2022-12-28 14:03"},
        {"2024-01-30 16:01:20", "2024-01-30 16:01"},
        {"", ""},
        {"not a source id", ""},
    };
    for (const auto& [sourceId, expected] : cases) {
        const QDateTime at = SourceIdDateTime(sourceId);
        // An invalid time is turned into an empty text, so one comparison serves both kinds of
        // case. The format stops at minutes: 14:03:47 is compared as 14:03, and the seconds are
        // not checked.
        EXPECT_EQ(at.isValid() ? at.toString("yyyy-MM-dd HH:mm") : QString(), QString::fromLatin1(expected)) << sourceId;
    }
    EXPECT_FALSE(SourceIdDateTime(nullptr).isValid());
}

} // namespace

} // namespace orbela::db::test
