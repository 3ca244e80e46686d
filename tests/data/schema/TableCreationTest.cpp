// The creation routines over real SQLite folders: what an empty folder gets,
// what a repair keeps and restores, how a failing table ends the routine, and
// the setup of data roots, firms and templates.

#include "data/schema/DataSetup.h"
#include "data/schema/DatabaseTableStore.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/db/locks/LockFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <map>
#include <memory>

using namespace orbela::schema;
namespace db = orbela::db;
using orbela::test::TempDir;

namespace {

// Passes the length explicitly, so a view that is not null-terminated converts correctly. Bytes
// are read as Latin-1, which suits the plain names in the definitions; Czech texts go through
// fromUtf8 or UTF-8 literals instead.
QString Q(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// One folder opened the way the program opens it.
struct Folder {
    explicit Folder(const TempDir& tmp, const QString& folder)
        : session(tmp.file(QStringLiteral("main-%1.sqlite").arg(++counter))),
          database(session, QStringLiteral("Test"), folder)
    {
        // Runs after both members are built, so the folder must exist by the time S() first asks
        // for the attachment, not earlier. Constructing a Folder on a missing path therefore
        // creates that directory, which TTemplates::Tables has to guard against.
        QDir().mkpath(folder);
    }
    // Attaches on demand and returns the schema name ready to be put before a table name in SQL. A
    // schema name cannot be a bound parameter in a FROM clause, so callers insert it with arg().
    QString S() { return db::QuoteIdentifier(database.EnsureAttached(true)); }

    // Flattens a result to one string per row, cells joined by '|', with NULL written as "<null>"
    // so that it differs from empty text: a row (1, NULL, '') becomes "1|<null>|". No rows give an
    // empty list. Callers cut the cells apart again at '|', so a value holding that character
    // would shift them. Statements without a result, such as INSERT, run through it as well.
    QStringList Column(const QString& sql, const QVariantList& params = {})
    {
        QStringList out;
        db::TStmt st(session, sql);
        st.BindAll(params);
        while (st.Step()) {
            QStringList cells;
            for (int i = 0; i < st.ColumnCount(); ++i)
                cells << (st.IsNull(i) ? QStringLiteral("<null>") : st.Text(i));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList Tables()
    {
        // The underscore is a wildcard in LIKE, hence the '!' escapes: only names that really
        // begin with "sqlite_" or "_orbela_" are left out. ORDER BY name compares bytes, so
        // capitals come first and "LSloupce" precedes "Ldruhy"; expected lists must follow that
        // order.
        return Column(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name NOT LIKE "
                                     "'sqlite!_%' ESCAPE '!' AND name NOT LIKE '!_orbela!_%' ESCAPE '!' ORDER BY name")
                          .arg(S()));
    }
    // Every column: name and declared type, in order (the hidden _rid first).
    QStringList Columns(const QString& table)
    {
        // Binds SchemaName() instead of going through S(), so it does not ask for the attachment
        // itself, and neither does Indexes(). Call something that does first, as
        // ExpectFolderHoldsGroup does with Tables().
        return Column(QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"), {table, database.SchemaName()});
    }
    // Every index of the table with its unique flag and its key columns (name,
    // collation, descending), ordered by index name.
    std::map<QString, QString> Indexes(const QString& table)
    {
        std::map<QString, QString> out;
        for (const QString& row : Column(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?, ?)"),
                                         {table, database.SchemaName()})) {
            const QString name = row.section(QLatin1Char('|'), 0, 0);
            // index_xinfo also lists the rowid that SQLite appends to an index entry; key=1 keeps
            // only the columns the index was declared on, and seqno keeps their order.
            const QStringList cols = Column(
                QStringLiteral("SELECT name, coll, desc FROM pragma_index_xinfo(?, ?) WHERE key=1 ORDER BY seqno"),
                {name, database.SchemaName()});
            // Joins the unique flag and the key columns into one comparable text: "0:Cesta|CZ|1"
            // is a non-unique index on Cesta, collated CZ, descending.
            out[name] = row.section(QLatin1Char('|'), 1) + QLatin1Char(':') + cols.join(QLatin1Char(','));
        }
        return out;
    }
    QString SchemaDump(const QString& table)
    {
        // Filtering by tbl_name brings in the table together with its indexes, and the fixed order
        // makes two dumps comparable as plain text. Equal dumps mean that even the stored SQL is
        // unchanged.
        return Column(QStringLiteral("SELECT type, name, sql FROM %1.sqlite_master WHERE tbl_name=? ORDER BY type, name")
                          .arg(S()), {table}).join(QLatin1Char('\n'));
    }
    QStringList Rows(const QString& table)
    {
        // The star includes _rid, so comparing two results also proves that every row kept its
        // bookmark, not just its values.
        return Column(QStringLiteral("SELECT * FROM %1.%2 ORDER BY _rid").arg(S(), db::QuoteIdentifier(table)));
    }

    // Shared by all Folder objects, so each one gets a main session file of its own
    // (main-1.sqlite, main-2.sqlite and so on) even when several are opened in one TempDir.
    static inline int counter = 0;
    // Must stay declared before database: members are built in this order and destroyed in
    // reverse, and database is constructed from the session.
    db::TSession session;
    db::TDatabase database;
};

// The index a definition should give, in the form Folder::Indexes reports it.
QString ExpectedIndex(const TableDef& t, std::string_view fields, unsigned options, bool primary)
{
    QStringList cols;
    for (std::string_view n : SplitFieldList(fields)) {
        // The pointer is used directly, so every name in an index's field list has to be a field
        // of the same table. The field's own spelling goes into the result, not the one in the
        // list.
        const FieldDef* f = t.FindField(n);
        QString coll = QStringLiteral("BINARY");
        // Only text columns have a Czech collation. The case-insensitive one applies to secondary
        // indexes alone; a primary key is compared with CZ whatever its options say.
        if (db::IsTextType(f->type))
            coll = (!primary && (options & ixCaseInsensitive)) ? QStringLiteral("CZ_CI") : QStringLiteral("CZ");
        cols << Q(f->name) + QLatin1Char('|') + coll + QLatin1Char('|') + ((options & ixDescending) ? "1" : "0");
    }
    // A primary key counts as unique even though its caller passes ixNone. The descending option,
    // in contrast, is one flag for the whole index and was repeated on each column above.
    return QString::number(primary || (options & ixUnique) ? 1 : 0) + QLatin1Char(':') + cols.join(QLatin1Char(','));
}

// The type name the data layer should write into the table's SQL for a field. Text fields carry
// their full size, so a field of size 30 gives VARCHAR(30), whereas OldLayout uses DefinedSize().
QString DeclaredType(const FieldDef& f)
{
    switch (f.type) {
    case db::TFieldType::ftString: return QStringLiteral("VARCHAR(%1)").arg(f.size);
    case db::TFieldType::ftMemo: return QStringLiteral("TEXT");
    case db::TFieldType::ftFloat: return QStringLiteral("REAL");
    case db::TFieldType::ftInteger: return QStringLiteral("INTEGER");
    case db::TFieldType::ftSmallint: return QStringLiteral("SMALLINT");
    case db::TFieldType::ftBoolean: return QStringLiteral("BOOL_INTEGER");
    case db::TFieldType::ftDate: return QStringLiteral("DATE_TEXT");
    case db::TFieldType::ftDateTime: return QStringLiteral("TIMESTAMP_TEXT");
    // No column is declared as "?", so a definition using a type not listed here fails the
    // comparison instead of passing unnoticed.
    default: return QStringLiteral("?");
    }
}

// Returns void because the ASSERT inside needs it. A failed ASSERT leaves only this helper, so the
// calling test carries on after it.
void ExpectFolderHoldsGroup(Folder& folder, TableGroup group)
{
    QStringList expectedTables;
    for (const TableDef& t : Tables(group))
        expectedTables << Q(t.BaseName());
    // The default sort is case-sensitive, which matches the byte order of Folder::Tables() for
    // these names.
    expectedTables.sort();
    ASSERT_EQ(folder.Tables(), expectedTables);

    for (const TableDef& t : Tables(group)) {
        const QString name = Q(t.BaseName());
        SCOPED_TRACE(name.toStdString());
        QStringList cols;
        // Turns "Jmeno|VARCHAR(30)" into "Jmeno VARCHAR(30)". Only the first word of the declared
        // type is kept, so any words after it do not take part in the comparison.
        for (const QString& c : folder.Columns(name))
            cols << c.section(QLatin1Char('|'), 0, 0) + QLatin1Char(' ')
                        + c.section(QLatin1Char('|'), 1).section(QLatin1Char(' '), 0, 0);
        QStringList expectedCols{QStringLiteral("_rid INTEGER")};
        for (const FieldDef& f : t.fields)
            expectedCols << Q(f.name) + QLatin1Char(' ') + DeclaredType(f);
        EXPECT_EQ(cols, expectedCols);

        std::map<QString, QString> expectedIndexes;
        // Index names are the table name, '$', and either "primary" or the definition's index name
        // in lower case, such as "Kposta$ixtypdatum". Comparing whole maps catches a surplus index
        // as well as a missing or differently built one.
        expectedIndexes[name + QStringLiteral("$primary")] = ExpectedIndex(t, t.primaryKey, ixNone, true);
        for (const IndexDef& ix : t.indexes)
            expectedIndexes[name + QLatin1Char('$') + Q(ix.name).toLower()] =
                ExpectedIndex(t, ix.fields, ix.options, false);
        EXPECT_EQ(folder.Indexes(name), expectedIndexes);
    }
}

// The definition as it was before the field components' wider and extra fields.
db::TTableDef OldLayout(const TableDef& t, bool withIndexes)
{
    db::TTableDef def = ToTableDef(t);
    db::TTableDef old;
    old.TableName = def.TableName;
    // Keeps just the fields for which IsDefined() holds, with strings at DefinedSize(). Required
    // flags and default values are not passed on, so a repair has something to add.
    for (const FieldDef& f : t.fields)
        if (f.IsDefined())
            old.FieldDefs.Add(Q(f.name), f.type, f.type == db::TFieldType::ftString ? f.DefinedSize() : 0);
    // Without this step the table has no primary index either, and rows with equal keys can be
    // inserted. The failing-table test depends on that.
    if (withIndexes)
        for (const auto& ix : def.IndexDefs)
            old.IndexDefs.Add(ix.Name, ix.Fields, ix.Options);
    return old;
}

// Records the counts only and always answers true, so it never stops a routine. The callback
// captures this object by pointer and must not be called after it is gone.
struct Progress {
    std::vector<std::pair<int, int>> steps;
    ProgressCallback Callback()
    {
        return [this](int current, int total, const QString&) {
            steps.emplace_back(current, total);
            return true;
        };
    }
};

} // namespace

TEST(TableCreation, EmptyFoldersGetEveryTableFieldKeyAndIndex)
{
    TempDir tmp;
    const QString root = tmp.file(QStringLiteral("root"));
    QString error;
    Progress progress;
    // ASSERT rather than EXPECT, since nothing below can be read if the setup fails; the reported
    // error text goes into the failure message.
    ASSERT_TRUE(SetupDataRoot(root, &error, progress.Callback())) << error.toStdString();
    QString firm;
    ASSERT_TRUE(SetupEmptyFirm(root, QStringLiteral("Firma 1"), &error, &firm)) << error.toStdString();
    EXPECT_EQ(QDir(firm).absolutePath(), QDir(root + QStringLiteral("/DATA/Firma 1")).absolutePath());

    // The program data announce 25 and 5 tables and report every one.
    ASSERT_EQ(progress.steps.size(), size_t(26 + 6));
    // A routine over n tables makes n + 1 calls, the first being the announcement with current 0.
    // For 25 and 5 tables that is 26 + 6 = 32 steps: index 25 is the last table of the first
    // routine and index 26 the announcement of the second.
    EXPECT_EQ(progress.steps.front(), std::make_pair(0, 25));
    EXPECT_EQ(progress.steps[25], std::make_pair(25, 25));
    EXPECT_EQ(progress.steps[26], std::make_pair(0, 5));

    for (const GroupInfo& g : AllGroups()) {
        SCOPED_TRACE(std::string(g.code));
        const QString base = g.firmGroup ? firm : root + QStringLiteral("/DATAPRG");
        Folder folder(tmp, base + QLatin1Char('/') + g.RelativeFolder());
        ExpectFolderHoldsGroup(folder, g.group);
    }
    // The local folders of the single-entry books and the office exist, empty.
    EXPECT_TRUE(QFileInfo(firm + QStringLiteral("/CDATA/L")).isDir());
    EXPECT_TRUE(QFileInfo(firm + QStringLiteral("/KData/L")).isDir());
    // The directory alone is expected here. A database file in it would mean that the setup had
    // run a creation routine for a folder that has no table group of its own.
    EXPECT_FALSE(QFileInfo::exists(firm + QStringLiteral("/KData/L/") + QLatin1String(db::kFolderFileName)));
}

TEST(TableCreation, RequiredAndDefaultValuesReachTheDataLayer)
{
    TempDir tmp;
    Folder folder(tmp, tmp.file(QStringLiteral("GL")));
    // The temporary store lives until the end of this statement, so the definitions below are read
    // back after it has been destroyed.
    ASSERT_TRUE(CreateTablesGL(*std::make_unique<DatabaseTableStore>(folder.database)));

    const db::TTableDef ixs = db::ReadTableDef(folder.database, QStringLiteral("GZIxs"));
    EXPECT_TRUE(ixs.FieldDefs.Find(QStringLiteral("Table"))->Required);
    EXPECT_FALSE(ixs.FieldDefs.Find(QStringLiteral("Index"))->Required);
    EXPECT_EQ(ixs.FieldDefs.Find(QStringLiteral("Unique"))->DefaultValue, QVariant(false));
    EXPECT_EQ(ixs.FieldDefs.Find(QStringLiteral("Descending"))->DefaultValue, QVariant(true));
    const db::TTableDef fields = db::ReadTableDef(folder.database, QStringLiteral("GZFields"));
    EXPECT_EQ(fields.FieldDefs.Find(QStringLiteral("Length"))->DefaultValue.toInt(), 0);
    // toInt() also gives 0 for an invalid QVariant, so the line above alone could not tell a
    // stored default of 0 from no default at all.
    EXPECT_TRUE(fields.FieldDefs.Find(QStringLiteral("Length"))->DefaultValue.isValid());
}

TEST(TableCreation, DefaultTextsTakeTheFieldsType)
{
    using namespace notation;
    // Booleans are accepted in either spelling of case, integers come back as qlonglong, and a
    // field without a default yields an invalid QVariant rather than zero or empty text. A text
    // that does not fit the type, such as "1.5" for an integer, throws instead of being rounded or
    // dropped.
    EXPECT_EQ(DefaultValueOf(L("X").Default("true")), QVariant(true));
    EXPECT_EQ(DefaultValueOf(L("X").Default("False")), QVariant(false));
    EXPECT_EQ(DefaultValueOf(I("X").Default("0")), QVariant(qlonglong(0)));
    EXPECT_EQ(DefaultValueOf(N("X").Default("2.5")), QVariant(2.5));
    EXPECT_EQ(DefaultValueOf(A("X", 3).Default("Kč")), QVariant(QStringLiteral("Kč")));
    EXPECT_FALSE(DefaultValueOf(I("X")).isValid());
    EXPECT_THROW(DefaultValueOf(L("X").Default("ano")), db::EDatabaseError);
    EXPECT_THROW(DefaultValueOf(I("X").Default("1.5")), db::EDatabaseError);
}

TEST(TableCreation, RepairingTwiceChangesNothingAndKeepsRows)
{
    TempDir tmp;
    Folder folder(tmp, tmp.file(QStringLiteral("KS")));
    ASSERT_TRUE(CreateTables(TableGroup::KS, folder.database));
    const QString s = folder.S();
    // B and A get _rid 1 and 2. Deleting A and then adding C leaves rows 1 and 3, a gap that any
    // renumbering during repair or compaction would close.
    folder.session.ExecSQL(QStringLiteral("INSERT INTO %1.Kcesty(Cesta, Odkud, Kam, Vzdalenost) VALUES"
                                          "('B', 'Brno', 'Praha', 205), ('A', 'Ostrava', 'Olomouc', 98.5)").arg(s));
    folder.session.ExecSQL(QStringLiteral("DELETE FROM %1.Kcesty WHERE Cesta='A'").arg(s));
    folder.session.ExecSQL(QStringLiteral("INSERT INTO %1.Kcesty(Cesta, Odkud) VALUES('C', 'Čáslav')").arg(s));

    std::map<QString, QString> schemaBefore;
    for (const TableDef& t : TablesKS())
        schemaBefore[Q(t.BaseName())] = folder.SchemaDump(Q(t.BaseName()));
    const QStringList rowsBefore = folder.Rows(QStringLiteral("Kcesty"));
    ASSERT_EQ(rowsBefore.size(), 2);

    // The second round repairs what the first one left, so a change that only shows up on an
    // already repaired table is caught too.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(CreateTables(TableGroup::KS, folder.database));
        for (const TableDef& t : TablesKS())
            EXPECT_EQ(folder.SchemaDump(Q(t.BaseName())), schemaBefore[Q(t.BaseName())]) << Q(t.BaseName()).toStdString();
        EXPECT_EQ(folder.Rows(QStringLiteral("Kcesty")), rowsBefore);
    }
    // The bookmark sequence survives repair and compaction: a deleted bookmark is not reused.
    folder.session.ExecSQL(QStringLiteral("INSERT INTO %1.Kcesty(Cesta) VALUES('D')").arg(s));
    // Rows 1 and 3 exist at this point, so 4 shows that the gap at 2 was not filled and that C
    // still has its number 3. Renumbered rows would have given 3 here.
    EXPECT_EQ(folder.Column(QStringLiteral("SELECT _rid FROM %1.Kcesty WHERE Cesta='D'").arg(s)),
              QStringList{QStringLiteral("4")});
}

TEST(TableCreation, RepairRestoresLostIndexesAndMissingColumnsWithoutLosingRows)
{
    TempDir tmp;
    Folder folder(tmp, tmp.file(QStringLiteral("KS")));
    // The tables below are made directly through the data layer, not by a creation routine, so the
    // folder's database is attached first.
    folder.database.EnsureAttached(true);
    const TableDef* posta = FindTable(TableGroup::KS, std::string_view("Kposta"));
    const TableDef* cesty = FindTable(TableGroup::KS, std::string_view("Kcesty"));
    // An older Kposta: narrower Vyrizuje, without Jmeno and Vyrizeno, without its
    // secondary index, and with a column of its own.
    db::TTableDef old = OldLayout(*posta, false);
    old.IndexDefs.Add(QString(), QStringLiteral("Stanice;Klic"), db::ixPrimary);
    old.FieldDefs.Add(QStringLiteral("Vlastni"), db::TFieldType::ftString, 10);
    db::CreateTable(folder.database, old);
    db::CreateTable(folder.database, ToTableDef(*cesty));
    // Kcesty has its full layout except for this one secondary index, which separates the repair
    // of a lost index from the repair of missing columns on Kposta.
    db::DeleteIndex(folder.database, QStringLiteral("Kcesty"), QStringLiteral("Cesta"));
    const QString s = folder.S();
    folder.session.ExecSQL(QStringLiteral("INSERT INTO %1.Kposta(Stanice, Klic, Vec, Vyrizuje, Vlastni) VALUES"
                                          "('01', 1, 'Faktura', 'JN', 'x'), ('01', 2, 'Smlouva', 'PK', 'y')").arg(s));
    folder.session.ExecSQL(QStringLiteral("INSERT INTO %1.Kcesty(Cesta, Odkud) VALUES('A', 'Brno')").arg(s));

    ASSERT_TRUE(CreateTables(TableGroup::KS, folder.database));

    const QStringList cols = folder.Columns(QStringLiteral("Kposta"));
    // The '|' is escaped because it separates alternatives in a regular expression; here it is the
    // separator that Folder::Column puts between name and type.
    EXPECT_TRUE(cols.filter(QRegularExpression(QStringLiteral("^Jmeno\\|VARCHAR\\(30\\)"))).size() == 1) << cols.join(' ').toStdString();
    EXPECT_TRUE(cols.filter(QRegularExpression(QStringLiteral("^Vyrizeno\\|BOOL_INTEGER"))).size() == 1);
    EXPECT_TRUE(cols.filter(QRegularExpression(QStringLiteral("^Vlastni\\|"))).size() == 1) << "own column dropped";
    // The trailing '|' means that the added Jmeno reads as empty text in old rows; a NULL would
    // show as "<null>". The unchanged _rid values 1 and 2 show that the bookmarks survived the
    // repair.
    EXPECT_EQ(folder.Column(QStringLiteral("SELECT _rid, Klic, Vec, Vyrizuje, Vlastni, Jmeno FROM %1.Kposta ORDER BY _rid").arg(s)),
              (QStringList{QStringLiteral("1|1|Faktura|JN|x|"), QStringLiteral("2|2|Smlouva|PK|y|")}));
    EXPECT_EQ(folder.Indexes(QStringLiteral("Kposta")).count(QStringLiteral("Kposta$ixtypdatum")), 1u);
    EXPECT_EQ(folder.Indexes(QStringLiteral("Kcesty")).at(QStringLiteral("Kcesty$cesta")),
              QStringLiteral("0:Cesta|CZ|1"));
    EXPECT_EQ(folder.Rows(QStringLiteral("Kcesty")).size(), 1);
    // A new row gets the repaired columns' defaults through the data layer's definition.
    EXPECT_NE(db::ReadTableDef(folder.database, QStringLiteral("Kposta")).FieldDefs.Find(QStringLiteral("Jmeno")), nullptr);
}

TEST(TableCreation, FailingTableIsRolledBackNamedAndStopsTheRoutine)
{
    TempDir tmp;
    Folder folder(tmp, tmp.file(QStringLiteral("KS")));
    folder.database.EnsureAttached(true);
    const TableDef* auta = FindTable(TableGroup::KS, std::string_view("Kauta"));
    const TableDef* jizdy = FindTable(TableGroup::KS, std::string_view("Kjizdy"));
    // Kauta exists without its primary index; Kjizdy holds two rows with one key,
    // so its primary index cannot be built.
    db::CreateTable(folder.database, OldLayout(*auta, false));
    db::CreateTable(folder.database, OldLayout(*jizdy, false));
    const QString s = folder.S();
    folder.session.ExecSQL(QStringLiteral("INSERT INTO %1.Kauta(Vozidlo) VALUES('V1')").arg(s));
    // Both rows agree in Vozidlo, Datum, Stanice and Klic and differ only in Ucel, which lets the
    // UPDATE further down pick out one of them.
    folder.session.ExecSQL(QStringLiteral("INSERT INTO %1.Kjizdy(Vozidlo, Datum, Stanice, Klic, Ucel) VALUES"
                                          "('V1', '2024-01-02', '01', 7, 'první'), ('V1', '2024-01-02', '01', 7, 'druhá')").arg(s));
    const QString jizdyBefore = folder.SchemaDump(QStringLiteral("Kjizdy"));

    Progress progress;
    try {
        CreateTables(TableGroup::KS, folder.database, progress.Callback());
        FAIL() << "the routine went through";
    } catch (const ETableCreationError& e) {
        EXPECT_EQ(e.TableName(), QStringLiteral("Kjizdy.DB"));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Kjizdy.DB")));
        EXPECT_TRUE(e.HasCode(db::kErrKeyViol)) << e.Message().toStdString();
    }
    // The callback is called before a table is worked on, so the last step recorded is the failing
    // table itself: Kjizdy is the third of the eight, after Kauta and Kcesty.
    EXPECT_EQ(progress.steps.back(), std::make_pair(3, 8));
    // Before it: repaired and created. It: as it was, rows kept. After it: untouched.
    EXPECT_EQ(folder.Indexes(QStringLiteral("Kauta")).count(QStringLiteral("Kauta$primary")), 1u);
    // Kcesty did not exist before and was committed in its own transaction, so it stays although
    // the next table failed. The five tables after Kjizdy are absent.
    EXPECT_EQ(folder.Tables(), (QStringList{QStringLiteral("Kauta"), QStringLiteral("Kcesty"), QStringLiteral("Kjizdy")}));
    EXPECT_EQ(folder.SchemaDump(QStringLiteral("Kjizdy")), jizdyBefore);
    EXPECT_EQ(folder.Rows(QStringLiteral("Kjizdy")).size(), 2);
    // A transaction left open would keep the following UPDATE and the second run from working on a
    // settled database.
    EXPECT_FALSE(folder.session.InTransaction());

    // Once the duplicate is mended, the routine completes.
    folder.session.ExecSQL(QStringLiteral("UPDATE %1.Kjizdy SET Klic=8 WHERE Ucel='druhá'").arg(s));
    // Running the routine again is the way to finish an interrupted one: tables already done are
    // repaired without harm and the remaining ones are created.
    EXPECT_TRUE(CreateTables(TableGroup::KS, folder.database));
    ExpectFolderHoldsGroup(folder, TableGroup::KS);
}

TEST(TableCreation, CaseInsensitiveIndexOrdersCzechText)
{
    TempDir tmp;
    Folder folder(tmp, tmp.file(QStringLiteral("GL")));
    ASSERT_TRUE(CreateTables(TableGroup::GL, folder.database));
    const QString s = folder.S();
    // Chosen for the points where Czech order differs from byte order: "ch" is a letter of its own
    // after h, the letters č, ř, š and ž follow c, r, s and z, and lower-case names are mixed with
    // capitalised ones.
    const char* obce[] = {"chrudim", "Hodonín", "Čáslav", "cheb", "Ivančice", "Brno", "Cetechovice", "Žatec",
                          "Zlín", "řevnice", "Rakovník", "Šternberk", "Sokolov"};
    // Incremented before use, so the thirteen rows get the distinct codes 10001 to 10013.
    int psc = 10000;
    for (const char* o : obce)
        folder.session.ExecSQL(QStringLiteral("INSERT INTO %1.Gobce(PSC, Obec) VALUES(?, ?)").arg(s),
                               {QString::number(++psc), QString::fromUtf8(o)});
    // INDEXED BY makes the statement fail if the index cannot be used. The COLLATE has to name the
    // collation of the index, otherwise its order would not serve the ORDER BY.
    const QString query = QStringLiteral("SELECT Obec FROM %1.Gobce INDEXED BY \"Gobce$ixobec\" "
                                         "ORDER BY Obec COLLATE CZ_CI").arg(s);
    const QStringList plan = folder.Column(QStringLiteral("EXPLAIN QUERY PLAN ") + query);
    EXPECT_TRUE(plan.join(' ').contains(QStringLiteral("Gobce$ixobec"))) << plan.join(' ').toStdString();
    // SQLite reports a temporary B-tree when it has to sort the rows itself. Reading from the
    // index is not enough; its own order must already be the requested one.
    EXPECT_FALSE(plan.join(' ').contains(QStringLiteral("TEMP B-TREE"))) << "the index does not give the order";
    EXPECT_EQ(folder.Column(query),
              (QStringList{"Brno", "Cetechovice", "Čáslav", "Hodonín", "cheb", "chrudim", "Ivančice", "Rakovník",
                           "řevnice", "Sokolov", "Šternberk", "Zlín", "Žatec"}));
    // Case does not count in it, accents do.
    EXPECT_EQ(folder.Column(QStringLiteral("SELECT count(*) FROM %1.Gobce WHERE Obec = 'CHEB' COLLATE CZ_CI").arg(s)),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(folder.Column(QStringLiteral("SELECT count(*) FROM %1.Gobce WHERE Obec = 'Caslav' COLLATE CZ_CI").arg(s)),
              QStringList{QStringLiteral("0")});
}

TEST(DataSetup, FirmFolderMustBeOneFolderName)
{
    TempDir tmp;
    const QString root = tmp.file(QStringLiteral("root"));
    // Covers an empty name, the references to the current and parent folder, a path leading
    // upwards, separators of both kinds, a drive prefix and a wildcard. Each must be refused with
    // a message.
    for (const char* bad : {"", ".", "..", "../venku", "a/b", "a\\b", "C:", "x*"}) {
        SCOPED_TRACE(bad);
        QString error;
        EXPECT_FALSE(SetupEmptyFirm(root, QString::fromUtf8(bad), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("venku"))));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/DATA/a")));
}

// What a new firm of a kind gets from the templates, read back from their
// folders as the new-firm wizard copies them: the common template's table,
// or the kind's template's when it has that table.
struct TTemplates {
    const TempDir& tmp;
    QString base;

    QString FolderOf(const QString& templateFolder, TableGroup g) const
    {
        return QDir(base).filePath(templateFolder + QLatin1Char('/') + Group(g).RelativeFolder());
    }
    // Looks for the database file first, because constructing a Folder creates its directory.
    // Without the check, merely asking about a group that a template lacks would add that group's
    // folder to it.
    QStringList Tables(const QString& templateFolder, TableGroup g) const
    {
        if (!QFileInfo::exists(FolderOf(templateFolder, g) + QStringLiteral("/data.sqlite")))
            return {};
        return Folder(tmp, FolderOf(templateFolder, g)).Tables();
    }
    QStringList Rows(const QString& kindFolder, TableGroup g, const QString& table, const QString& columns) const
    {
        // The kind's table wins as soon as it exists, even with no rows in it; only a missing
        // table falls back to the common template. Table and column texts go into the SQL as they
        // are, so callers may pass expressions such as a sum.
        const QString from = Tables(kindFolder, g).contains(table) ? kindFolder : QStringLiteral("DATAPRG/OBRAZY/NOVA/SPOLECNE");
        Folder f(tmp, FolderOf(from, g));
        return f.Column(QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY 1").arg(columns, f.S(), table));
    }
};

// The common template has every firm table; a kind's template has only the
// tables it replaces, each with rows (an empty one would empty the common
// list in every new firm of that kind). What a new firm of each kind gets
// fits together: every code a list names is in the list it names.
TEST(DataSetup, TemplatesGiveEachKindOfFirmListsThatFitTogether)
{
    TempDir tmp;
    QString error;
    ASSERT_TRUE(GenerateNewFirmTemplates(tmp.path(), &error)) << error.toStdString();
    // The second run finds finished templates in place and must replace them without an error;
    // everything below is checked on its result.
    ASSERT_TRUE(GenerateNewFirmTemplates(tmp.path(), &error)) << "made anew: " << error.toStdString();
    const TTemplates t{tmp, tmp.path()};
    const QString common = QStringLiteral("DATAPRG/OBRAZY/NOVA/SPOLECNE");
    for (TableGroup g : {TableGroup::LL, TableGroup::LS, TableGroup::CS, TableGroup::KS})
        EXPECT_EQ(t.Tables(common, g).size(), Tables(g).size()) << Group(g).code;

    struct TKind {
        const char* folder;
        const char* tables;  // the kind's own, every group
        bool columns;        // its kinds book to columns of the journal
        bool accounts;       // its kinds and cash series book to accounts
    };
    const TKind kinds[] = {
        {"DATAPRG/OBRAZY/NOVA/JU", "LSloupce Ldruhy", true, false},
        {"DATAPRG/OBRAZY/NOVA/PU", "Ldoklady Ldruhy Lrozvrh Ltridy", false, true},
        {"DATAPRG/OBRAZY/NOVA/DU", "LSloupce Ldruhy", true, false},
    };
    for (const TKind& k : kinds) {
        SCOPED_TRACE(k.folder);
        const QString folder = QString::fromLatin1(k.folder);
        QStringList own;
        for (TableGroup g : {TableGroup::LL, TableGroup::LS, TableGroup::CS, TableGroup::KS})
            for (const QString& table : t.Tables(folder, g)) {
                own << table;
                EXPECT_FALSE(Folder(tmp, t.FolderOf(folder, g)).Rows(table).isEmpty()) << table.toStdString();
            }
        // Tables were collected group by group while the expected list is written in another
        // order, so both sides are sorted the same way before comparing.
        own.sort(Qt::CaseInsensitive);
        QStringList expected = QString::fromLatin1(k.tables).split(QLatin1Char(' '));
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(own, expected);

        const auto rows = [&](TableGroup g, const char* table, const char* columns) {
            return t.Rows(folder, g, QLatin1String(table), QLatin1String(columns));
        };
        const QStringList agendas = rows(TableGroup::LL, "Lagendy", "Agenda");
        const QStringList currencies = rows(TableGroup::LS, "Lmeny", "Mena");
        const QStringList vatGroups = rows(TableGroup::LS, "Lsdph", "TypDPH");
        const QStringList columns = rows(TableGroup::LS, "LSloupce", "Sloupec");
        const QStringList chart = rows(TableGroup::LS, "Lrozvrh", "Ucet");
        const QStringList classes = rows(TableGroup::LS, "Ltridy", "Trida");
        EXPECT_TRUE(currencies.contains(QStringLiteral("Kč")));
        // Works in both directions. For PU, which has no LSloupce of its own, the rows come from
        // the common template, so that table has to be empty there; the same holds for Lrozvrh
        // with JU and DU.
        EXPECT_EQ(columns.isEmpty(), !k.columns);
        EXPECT_EQ(chart.isEmpty(), !k.accounts);
        // Every agenda has a series, numbered from its first number, its totals
        // at zero; a firm that uses no foreign currency has its series in its own.
        const bool foreign = rows(TableGroup::LS, "LFirma", "COALESCE(PouzitCiziMeny, 0)").value(0).toInt() != 0;
        QStringList agendasWithSeries;
        // The cells are c[0] Agenda, c[1] Mena, c[2] PristiCislo, c[3] the sum of the three totals
        // and c[4] Ucet. An account left out must be stored as empty text, since NULL would arrive
        // as "<null>" and not be found in the chart.
        for (const QString& row : rows(TableGroup::LS, "Ldoklady", "Agenda, Mena, PristiCislo, PS + Prijem + Vydej, Ucet")) {
            const QStringList c = row.split(QLatin1Char('|'));
            SCOPED_TRACE(row.toStdString());
            EXPECT_TRUE(agendas.contains(c[0]));
            EXPECT_TRUE(currencies.contains(c[1]));
            // The flag comes from LFirma, where COALESCE turns NULL into 0 and a table without
            // rows also ends as 0, so a firm that says nothing counts as using no foreign
            // currency.
            if (!foreign) {
                EXPECT_EQ(c[1], "Kč") << "a series in a foreign currency";
            }
            EXPECT_EQ(c[2], "0001");
            EXPECT_EQ(c[3].toDouble(), 0.0);
            EXPECT_TRUE(c[4].isEmpty() || chart.contains(c[4]));
            if (k.accounts && (c[0] == "P" || c[0] == "B")) {
                EXPECT_FALSE(c[4].isEmpty());
            }
            agendasWithSeries << c[0];
        }
        // The loop above shows that each series belongs to a known agenda; this is the reverse,
        // that no agenda is left without a series.
        for (const QString& agenda : agendas)
            EXPECT_TRUE(agendasWithSeries.contains(agenda)) << agenda.toStdString();
        const QStringList kindRows = rows(TableGroup::LS, "Ldruhy", "Druh, TypDPH, Sloupec, SmerPlatby, UcetMD, UcetD, Obrat");
        EXPECT_GE(kindRows.size(), 4);
        for (const QString& row : kindRows) {
            const QStringList c = row.split(QLatin1Char('|'));
            SCOPED_TRACE(row.toStdString());
            EXPECT_TRUE(c[1].isEmpty() || vatGroups.contains(c[1]));
            // An equality, not a plain check: where k.columns is false the list of columns is
            // empty, so contains() is false as well and the two sides agree.
            EXPECT_EQ(columns.contains(c[2]), k.columns);
            EXPECT_TRUE(c[3] == "P" || c[3] == "V");
            // Both accounts must be in the chart when the kind books to accounts. For the others
            // the chart is empty, which makes the left side false, as expected.
            EXPECT_EQ(chart.contains(c[4]) && chart.contains(c[5]), k.accounts);
            EXPECT_EQ(c[6].toDouble(), 0.0);
        }
        // The first character of an account number is its class, so an account 221 would need a
        // class 2 in Ltridy. An empty chart has nothing to check.
        for (const QString& account : chart)
            EXPECT_TRUE(classes.contains(account.left(1))) << account.toStdString();
    }
}

// A program folder whose templates an older program made (every firm table,
// all empty, in each of them) gets the templates anew when its data root is
// set up; templates made of the current lists are left as they are.
TEST(DataSetup, OlderEmptyTemplatesAreMadeAnewAndCurrentOnesLeftAlone)
{
    TempDir tmp;
    QString error;
    // Imitates the older state by giving each template folder the full set of firm tables without
    // rows.
    for (const QString& folder : NewFirmTemplateFolders())
        ASSERT_TRUE(SetupFirmRoot(tmp.file(folder), &error)) << error.toStdString();
    ASSERT_TRUE(EnsureNewFirmTemplates(tmp.path(), &error)) << error.toStdString();
    const TTemplates t{tmp, tmp.path()};
    // The kind's folder is down to its own two tables, so the old empty ones were removed and not
    // just filled. Left in place, they would hide the common template's lists.
    EXPECT_EQ(t.Tables(QStringLiteral("DATAPRG/OBRAZY/NOVA/JU"), TableGroup::LS),
              (QStringList{"LSloupce", "Ldruhy"}));
    EXPECT_EQ(t.Tables(QStringLiteral("DATAPRG/OBRAZY/NOVA/JU"), TableGroup::CS), QStringList());
    const QString series = QStringLiteral("DATAPRG/OBRAZY/NOVA/SPOLECNE/LDATA/S");
    EXPECT_FALSE(Folder(tmp, tmp.file(series)).Rows(QStringLiteral("Ldoklady")).isEmpty());

    // A mark in the current templates: left alone by the setup, gone when
    // the build makes them anew.
    {
        // The block closes this connection before the templates are set up or replaced. Column()
        // is used to run the INSERT, and its empty result is ignored.
        Folder f(tmp, tmp.file(series));
        f.Column(QStringLiteral("INSERT INTO %1.Ldoklady(Rada, Nazev) VALUES ('X', 'Značka')").arg(f.S()));
    }
    // Opens the folder afresh on each call, so it sees the files as they are now, and closes it
    // again before the next step touches them.
    const auto marked = [&] {
        Folder f(tmp, tmp.file(series));
        return f.Column(QStringLiteral("SELECT count(*) FROM %1.Ldoklady WHERE Rada = 'X'").arg(f.S())) == QStringList{"1"};
    };
    ASSERT_TRUE(marked());
    ASSERT_TRUE(EnsureNewFirmTemplates(tmp.path(), &error)) << error.toStdString();
    EXPECT_TRUE(marked());
    ASSERT_TRUE(GenerateNewFirmTemplates(tmp.path(), &error)) << error.toStdString();
    EXPECT_FALSE(marked());
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("DATAPRG/OBRAZY/NOVA/SPOLECNE.new"))));
}

TEST(DataSetup, UnwritableRootIsAClearError)
{
    TempDir tmp;
    // An ordinary file stands where the root folder should be, so no directory can be made at or
    // below that path. This does not depend on permissions, which a privileged user could bypass.
    QFile file(tmp.file(QStringLiteral("soubor")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString error;
    EXPECT_FALSE(SetupDataRoot(tmp.file(QStringLiteral("soubor")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SetupFirmRoot(tmp.file(QStringLiteral("soubor/firma")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("soubor"))) << error.toStdString();
}

TEST(TableCreation, RefusedWhileAnotherUserHasATableOfTheFolderOpen)
{
    TempDir tmp;
    Folder folder(tmp, tmp.file(QStringLiteral("CS")));
    namespace locks = orbela::db::locks;
    // Two lock files on one database conflict exactly as two processes do.
    locks::TLockFile other(folder.database.FilePath(), QStringLiteral("Jana"));
    // The folder lock below is built on this lock file, so what "mine" has open counts as the
    // program's own use, while what "other" has open is a conflict.
    locks::TLockFile mine(folder.database.FilePath(), QStringLiteral("Petr"));
    other.OpenTable(QStringLiteral("Cdenik"));
    mine.OpenTable(QStringLiteral("CUzavop")); // this process's own open table does not refuse it

    GroupFolderLock lock(TableGroup::CS, mine);
    Progress progress;
    try {
        CreateTables(TableGroup::CS, folder.database, progress.Callback(), &lock);
        FAIL() << "the routine ran while another user had a table open";
    } catch (const db::EDBEngineError& e) {
        EXPECT_TRUE(e.HasCode(db::kErrLocked));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Cdenik.DB"))) << e.Message().toStdString();
    }
    // The one step is the announcement. The folder is taken after it and before the first table,
    // so a refusal leaves the database without tables.
    EXPECT_EQ(progress.steps.size(), 1u); // announced, then refused before any table
    EXPECT_TRUE(folder.Tables().isEmpty());
    // The refusal released what it took: the other user can still open the first table.
    EXPECT_NO_THROW(other.OpenTable(QStringLiteral("CUzavop")));
    // Both tables held by the other user must be closed before the next run, because either one
    // would lead to a refusal again.
    other.CloseTable(QStringLiteral("CUzavop"));

    other.CloseTable(QStringLiteral("Cdenik"));
    // The same lock object is used a second time, so a refused attempt must leave it ready for
    // another. An empty callback means that nobody is told about progress and nothing can stop the
    // run.
    EXPECT_TRUE(CreateTables(TableGroup::CS, folder.database, {}, &lock));
    EXPECT_EQ(folder.Tables().size(), 2);
    // Released after the run.
    EXPECT_NO_THROW(other.OpenTableExclusive(QStringLiteral("Cdenik")));
}
