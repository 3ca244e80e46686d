// The messages window's filter of "LMsg.DB" run on the firm's message table,
// and its captions.

#include "ledger/LedgerFixture.h"

#include "agendas/MsgFilter.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/utils/BookmarkText.h"
#include "platform/db/Session.h"

#include <sqlite3.h>

namespace orbela::test {
namespace {

using namespace agendas;

// The nine messages stored by SetUp differ from the window of Own() in one or two respects each:
// record, table, class or type. A row that wrongly passes or drops out therefore points at the
// condition behind it. Both filter tests share these rows and the TCase shape, so a new row
// changes the expected lists of both.
class MsgFilter : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        Connect("J");
        // The bookmarks are stored through the same conversion that Own() uses, so equal records
        // give equal text.
        const QString b5 = lib::BookmarkToText("5"), b6 = lib::BookmarkToText("6");
        struct Row {
            const char* text;
            const char* formClass;
            const char* table;
            QString bookmark;
            int typ;
        };
        // The letter before the dash is the type: E is 0, W is 1, T is 2. The rest of the name
        // says how the row differs from the window's own record. The order counts too, because
        // each row gets a later time than the one above it.
        const Row rows[] = {
            {"E-own", "TfmA", "LPokl.DB", b5, 0},
            {"W-own", "TfmA", "LPokl.DB", b5, 1},
            {"T-own", "TfmA", "LPokl.DB", b5, 2},
            {"W-own-other-record", "TfmA", "LPokl.DB", b6, 1},
            {"W-other-table", "TfmA", "LBankap.DB", b5, 1},
            {"W-no-table", "TfmA", "", b5, 1},
            {"W-other-class", "TfmB", "LPokl.DB", b5, 1},
            {"W-no-class", "", "", b5, 1},
            {"W-no-class-other-record", "", "LPokl.DB", b6, 1},
        };
        // Raised before use and padded to two digits, it gives 10:01 for "E-own" up to 10:09 for
        // the last row. The times are distinct, which leaves the newest-first order no ties.
        int minute = 0;
        for (const Row& r : rows)
            session->ExecSQL(QStringLiteral("INSERT INTO %1(FormClass, Bookmark, Kod, Zmeneno, Typ, Text, TableName,"
                                            " Valid) VALUES (?, ?, '', ?, ?, ?, ?, 1)")
                                 .arg(ledger::StoredTableName(sys->taMsg())),
                             {QString::fromUtf8(r.formClass), r.bookmark,
                              QStringLiteral("2026-01-01 10:%1:00.000").arg(++minute, 2, 10, QLatin1Char('0')), r.typ,
                              QString::fromUtf8(r.text), QString::fromUtf8(r.table)});
        // The rows went in by SQL past the table object, so it has to read them again.
        sys->taMsg().Refresh();
    }
    // The texts of the rows the filter lets through, in their key order.
    QStringList Passing(const TMsgFilter& filter)
    {
        lib::TFTable& t = sys->taMsg();
        // The index is cleared here, so a test that relies on the table's own index must not read
        // through this helper.
        t.SetIndexName(QString());
        t.SetFilterOptions(false, true);
        t.SetFilter(filter.Text);
        t.SetFiltered(true);
        QStringList texts;
        for (t.First(); !t.Eof(); t.Next())
            texts << t.FieldByName("Text").AsString();
        // Sorted by text, so the expected lists of its callers are alphabetical whatever order the
        // rows were read in.
        texts.sort();
        return texts;
    }
    // The window the user works in, standing on record 5 of "LPokl.DB".
    static TMsgFilterSource Own()
    {
        TMsgFilterSource own;
        own.HasForm = true;
        own.FormClass = "TfmA";
        own.HasRecord = true;
        own.TableName = "LPokl.DB";
        own.Bookmark = lib::BookmarkToText("5");
        return own;
    }
    // One filter to build and the rows it must list. The first test expects them in alphabetical
    // order, the second newest first.
    struct TCase {
        const char* name;
        int mode, mask;
        TMsgFilterSource source;
        QStringList expected;
    };
};

TEST_F(MsgFilter, EachModeTypeMaskAndSourceListsItsRows)
{
    const TMsgFilterSource own = Own();
    // Only the flag is cleared; table name and bookmark stay filled. The empty result of its case
    // thus rests on HasRecord alone.
    TMsgFilterSource noRecord = own;
    noRecord.HasRecord = false;
    TMsgFilterSource quoted = own;
    // An apostrophe put unescaped into the filter text would end the quoted value early. No stored
    // message has this class, so only those without a class may pass.
    quoted.FormClass = "Tfm'A*";
    const TMsgFilterSource none;
    const QStringList all{"E-own", "T-own", "W-no-class", "W-no-class-other-record", "W-no-table", "W-other-class",
                          "W-other-table", "W-own", "W-own-other-record"};
    // Messages without a class belong to every window, yet in record mode their bookmark must
    // still match: "W-no-class" (record 5) passes and "W-no-class-other-record" (record 6) does
    // not. An empty table name passes likewise. A mask of 0 lists nothing rather than everything,
    // and errors with tips drop the classless rows, which are all warnings.
    const TCase cases[] = {
        {"all", mvAll, kMsgAllTypes, none, all},
        {"all warnings", mvAll, kMsgWarnings, own,
         {"W-no-class", "W-no-class-other-record", "W-no-table", "W-other-class", "W-other-table", "W-own",
          "W-own-other-record"}},
        {"no type", mvAll, 0, own, {}},
        {"window", mvForm, kMsgAllTypes, own,
         {"E-own", "T-own", "W-no-class", "W-no-class-other-record", "W-no-table", "W-other-table", "W-own",
          "W-own-other-record"}},
        {"window errors and tips", mvForm, kMsgErrors | kMsgTips, own, {"E-own", "T-own"}},
        {"window none", mvForm, kMsgAllTypes, none, {"W-no-class", "W-no-class-other-record"}},
        {"window of a quoted class", mvForm, kMsgAllTypes, quoted, {"W-no-class", "W-no-class-other-record"}},
        // Bookmarks count per table: another table's record 5 is not this one.
        {"record", mvRecord, kMsgAllTypes, own, {"E-own", "T-own", "W-no-class", "W-no-table", "W-own"}},
        {"record warnings", mvRecord, kMsgWarnings, own, {"W-no-class", "W-no-table", "W-own"}},
        {"record of a window without one", mvRecord, kMsgAllTypes, noRecord, {}},
        {"record without a window", mvRecord, kMsgAllTypes, none, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The namespace is spelled out because inside the test the plain name means the fixture
        // class, not the function.
        const TMsgFilter f = agendas::MsgFilter(c.mode, c.mask, c.source);
        EXPECT_EQ(Passing(f), c.expected) << f.Text.toStdString();
    }
    // The values compared are the filter's own.
    const TMsgFilter record = agendas::MsgFilter(mvRecord, kMsgWarnings, own);
    EXPECT_TRUE(record.Values.contains(QVariant("TfmA")));
    EXPECT_TRUE(record.Values.contains(QVariant("LPokl.DB")));
    EXPECT_TRUE(record.Values.contains(QVariant(lib::BookmarkToText("5"))));
}

// What the window reads for a filter, as it reads it (the newest message
// first): the rows, and each statement's plan, which finds them through an
// index of the file instead of comparing every message.
TEST_F(MsgFilter, EachCaseListsItsRowsNewestFirstFoundThroughAnIndex)
{
    const TMsgFilterSource own = Own();
    // The window and its record are still there, only their names are empty. This differs from a
    // source without a window, for which record mode lists nothing.
    TMsgFilterSource classless = own;
    classless.FormClass.clear();
    classless.TableName.clear();
    // The messages were stored oldest first, "E-own" the first of all and
    // "W-no-class-other-record" the last.
    const TCase cases[] = {
        {"a class", mvForm, kMsgAllTypes, own,
         {"W-no-class-other-record", "W-no-class", "W-no-table", "W-other-table", "W-own-other-record", "T-own", "W-own",
          "E-own"}},
        {"an empty class", mvForm, kMsgAllTypes, classless, {"W-no-class-other-record", "W-no-class"}},
        {"a record", mvRecord, kMsgAllTypes, own, {"W-no-class", "W-no-table", "T-own", "W-own", "E-own"}},
        {"a record's warnings", mvRecord, kMsgWarnings, own, {"W-no-class", "W-no-table", "W-own"}},
        {"a record of an empty class and table", mvRecord, kMsgAllTypes, classless, {"W-no-class"}},
    };
    lib::TFTable& t = sys->taMsg();
    // The expected order and the plans below both depend on this index, so the test stops at once
    // if another one is set.
    ASSERT_EQ(t.IndexName(), "ProZobrazeni");
    // What the trace callback works with: the stored table's name to look for, and the statements
    // collected so far. It is handed over as a plain pointer because a C callback can capture
    // nothing.
    struct TSeen {
        QString table;
        QStringList reads;
    } seen{ledger::StoredTableName(t), {}};
    sqlite3_trace_v2(
        session->Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void* sql) {
            auto* s = static_cast<TSeen*>(context);
            // Only reads of the message table are kept. The plan queries further down start with
            // EXPLAIN, so they do not add to the list while it is being walked.
            if (QString::fromUtf8(static_cast<const char*>(sql)).startsWith(QLatin1String("SELECT"))
                && QString::fromUtf8(static_cast<const char*>(sql)).contains(s->table)) {
                // The expanded text has the bound values written in, so it can be explained later
                // without binding anything. SQLite allocates it, hence sqlite3_free.
                char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
                s->reads << QString::fromUtf8(expanded);
                sqlite3_free(expanded);
            }
            return 0;
        },
        &seen);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the plans checked are those of this filter's own reads.
        seen.reads.clear();
        t.SetFilterOptions(false, true);
        t.SwitchFilter(agendas::MsgFilter(c.mode, c.mask, c.source).Text, true);
        QStringList texts;
        for (t.First(); !t.Eof(); t.Next())
            texts << t.FieldByName("Text").AsString();
        EXPECT_EQ(texts, c.expected);
        EXPECT_EQ(t.RecordCount(), c.expected.size());
        // With no read recorded the loop below would pass without checking anything.
        ASSERT_FALSE(seen.reads.isEmpty());
        for (const QString& read : std::as_const(seen.reads)) {
            QStringList plan;
            db::TStmt explain(*session, QStringLiteral("EXPLAIN QUERY PLAN ") + read);
            // Column 3 of EXPLAIN QUERY PLAN holds the readable description of a step.
            while (explain.Step())
                plan << explain.Column(3).toString();
            const QString steps = plan.join(u'\n');
            // SEARCH means that SQLite goes straight to a subset of the rows, SCAN that it walks a
            // whole table or index. One SCAN in any step fails the case.
            EXPECT_TRUE(steps.contains(QLatin1String("SEARCH")) && !steps.contains(QLatin1String("SCAN")))
                << read.toStdString() << "\n" << steps.toStdString();
        }
    }
    // An empty mask and no callback end the tracing, whose context is a local of this test.
    sqlite3_trace_v2(session->Handle(), 0, nullptr, nullptr);
}

// The mode for all messages ignores the window's name; the other two fall back to the bare title
// when there is no window.
TEST_F(MsgFilter, CaptionsOfTheModes)
{
    EXPECT_EQ(MsgCaption(mvAll, true, "Pokladna"), "Hlášení - všechny tabulky");
    EXPECT_EQ(MsgCaption(mvAll, false, ""), "Hlášení - všechny tabulky");
    EXPECT_EQ(MsgCaption(mvForm, true, "Pokladna"), "Hlášení - Pokladna");
    EXPECT_EQ(MsgCaption(mvForm, false, ""), "Hlášení");
    EXPECT_EQ(MsgCaption(mvRecord, true, "Pokladna"), "Hlášení - Pokladna/aktuální záznam");
    EXPECT_EQ(MsgCaption(mvRecord, false, ""), "Hlášení");
}

} // namespace
} // namespace orbela::test
