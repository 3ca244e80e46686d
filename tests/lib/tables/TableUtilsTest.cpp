/*
 * Creates small tables in a temporary folder and checks what the table helpers return, write and
 * refuse: key conditions, index lookup, clones, record copies, largest values, text export and
 * import, query answers and batch moves. The fixture gives a test one session and one database on
 * it; the test creates a definition, opens cursors, runs a helper and judges the result through a
 * cursor, a query answer or a file read back. Cursors share the session, so a record posted
 * through one can be read by another. A definition has to exist before a cursor opens on it, and
 * cursors go before the database and session.
 */
#include "lib/tables/TableUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/db/sql/SqlTranslator.h"
#include "platform/db/text/TextTable.h"
#include "support/TempDir.h"

#include "../utils/QStringPrinter.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <functional>
#include <memory>

using namespace orbela;
using namespace orbela::lib;
using db::TFieldType;

namespace {

// A session with one data folder, and tables opened on it.
class Tables : public ::testing::Test {
protected:
    // The order matters: the database is built from the session, and its folder argument names the
    // directory made in the first step.
    void SetUp() override
    {
        QDir(tmp.path()).mkpath(QStringLiteral("data"));
        session = std::make_unique<db::TSession>(tmp.file(QStringLiteral("main.sqlite")));
        database = std::make_unique<db::TDatabase>(*session, QStringLiteral("OrbelaLS"), tmp.file(QStringLiteral("data")));
    }
    // Reverse of SetUp: the tables hold a raw pointer to the database and were built on the
    // session, so they go first and the session last.
    void TearDown() override
    {
        tables.clear();
        database.reset();
        session.reset();
    }

    // Returns a closed cursor and creates nothing on disk, so a name without a table is allowed
    // here. Two calls with one name give two independent cursors. The references stay valid while
    // the vector grows, because it moves the unique_ptrs and not the tables they own.
    db::TTable& Table(const QString& name)
    {
        tables.push_back(std::make_unique<db::TTable>(*session));
        db::TTable& t = *tables.back();
        t.SetDatabase(database.get());
        t.SetTableName(name);
        return t;
    }

    // "Faktury.DB": Rada A10 + Cislo I primary; Popis A40, Castka N, Datum D,
    // Zmeneno timestamp, Zaplaceno L, Poznamka memo.
    void CreateInvoices(const QString& name = QStringLiteral("Faktury.DB"))
    {
        // The order of the fields is part of the contract: tests read by position, with 1 for
        // Cislo, 3 for Castka and 4 for Datum, and the memo comes last. The final true marks a
        // required field, which the import test relies on for Rada.
        db::TTableDef d;
        d.TableName = name;
        d.FieldDefs.Add(QStringLiteral("Rada"), TFieldType::ftString, 10, true);
        d.FieldDefs.Add(QStringLiteral("Cislo"), TFieldType::ftInteger, 0, true);
        d.FieldDefs.Add(QStringLiteral("Popis"), TFieldType::ftString, 40);
        d.FieldDefs.Add(QStringLiteral("Castka"), TFieldType::ftFloat);
        d.FieldDefs.Add(QStringLiteral("Datum"), TFieldType::ftDate);
        d.FieldDefs.Add(QStringLiteral("Zmeneno"), TFieldType::ftDateTime);
        d.FieldDefs.Add(QStringLiteral("Zaplaceno"), TFieldType::ftBoolean);
        d.FieldDefs.Add(QStringLiteral("Poznamka"), TFieldType::ftMemo);
        // The primary index has no name; its field list is what the key condition tests expect
        // back.
        d.IndexDefs.Add(QString(), QStringLiteral("Rada;Cislo"), db::ixPrimary);
        d.IndexDefs.Add(QStringLiteral("Podle popisu"), QStringLiteral("Popis"), db::ixCaseInsensitive);
        db::CreateTable(*database, d);
    }

    // Posts at once and leaves the cursor on the new record, so a caller may read it straight
    // away. The pair rada and cislo must be new in the table, since it is the primary key.
    void AddInvoice(db::TTable& t, const QString& rada, qint64 cislo, const QString& popis, double castka,
                    const QDate& datum = QDate(2024, 3, 15),
                    const QDateTime& zmeneno = QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7, 123)),
                    bool zaplaceno = false, const QString& poznamka = QString())
    {
        t.Append();
        t.FieldByName(QStringLiteral("Rada")).SetAsString(rada);
        t.FieldByName(QStringLiteral("Cislo")).SetAsInteger(cislo);
        t.FieldByName(QStringLiteral("Popis")).SetAsString(popis);
        t.FieldByName(QStringLiteral("Castka")).SetAsFloat(castka);
        t.FieldByName(QStringLiteral("Datum")).SetValue(datum);
        t.FieldByName(QStringLiteral("Zmeneno")).SetAsDateTime(zmeneno);
        t.FieldByName(QStringLiteral("Zaplaceno")).SetAsBoolean(zaplaceno);
        t.FieldByName(QStringLiteral("Poznamka")).SetAsString(poznamka);
        t.Post();
    }

    // A one-field-key table: Key of the type, Nazev A20.
    void CreateKeyed(const QString& name, TFieldType keyType)
    {
        // The size stays 0 whatever the key type. Nazev is not required, so a record may be posted
        // with the key alone.
        db::TTableDef d;
        d.TableName = name;
        d.FieldDefs.Add(QStringLiteral("Klic"), keyType, 0, true);
        d.FieldDefs.Add(QStringLiteral("Nazev"), TFieldType::ftString, 20);
        d.IndexDefs.Add(QString(), QStringLiteral("Klic"), db::ixPrimary);
        db::CreateTable(*database, d);
    }

    // Shows only the records of the filter text (set on a closed table: the
    // cursor takes its filter when it opens).
    static void ShowOnly(db::TTable& t, const QString& filter)
    {
        // Leaves the table open even if it came closed, and the filter stays set until another
        // call replaces it.
        t.Close();
        t.SetFilter(filter);
        t.SetFiltered(true);
        t.Open();
    }

    // Walks the cursor to its end and leaves it there, so a caller that needs a current record
    // must position it again. An active filter limits the rows; the cells follow the field order,
    // with memo and calculated fields included.
    static std::vector<QVariantList> Rows(db::TTable& t)
    {
        std::vector<QVariantList> rows;
        for (t.First(); !t.Eof(); t.Next())
            rows.push_back(RecordToVarArray(t));
        return rows;
    }

    // Members are destroyed in reverse order of declaration, so the folder object outlives the
    // session whose file lies in it, even when TearDown has already emptied the others.
    orbela::test::TempDir tmp;
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> database;
    std::vector<std::unique_ptr<db::TTable>> tables;
};

} // namespace

// The key condition of each record, set as the filter of a second cursor on the
// table, shows exactly that record; the SQL form finds it through the program's SQL.
TEST_F(Tables, KeyConditionOfTheCurrentRecordFindsIt)
{
    CreateInvoices();
    db::TTable& t = Table(QStringLiteral("Faktury.DB"));
    t.Open();
    // The values contain what a condition is itself written with: an apostrophe, brackets around a
    // word like "or", the word "and", and a comma. Pasted in without quoting, they would change
    // the meaning of the condition.
    const QString series[] = {QStringLiteral("FV"), QStringLiteral("O'N"), QStringLiteral("A)or(B"),
                              QStringLiteral("x and y"), QStringLiteral("1,5")};
    // Five series with two numbers each give ten records. A condition that lost Cislo would show 2
    // of them and one that lost Rada would show 5, so a count of 1 proves that both parts are
    // used.
    for (int i = 0; i < 5; ++i)
        for (qint64 n : {15, 16})
            AddInvoice(t, series[i], n, QStringLiteral("p"), 1.0);

    // The filter goes on a second cursor because closing and filtering the first would break the
    // loop that walks it.
    db::TTable& probe = Table(QStringLiteral("Faktury.DB"));
    probe.Open();
    for (t.First(); !t.Eof(); t.Next()) {
        const QString condition = GetKeyCondition(&t);
        ShowOnly(probe, condition);
        // An assertion that stops the test, since the comparisons below need a current record in
        // the probe.
        ASSERT_EQ(probe.RecordCount(), 1) << condition.toStdString();
        EXPECT_EQ(probe.FieldByName(QStringLiteral("Rada")).AsString(), t.FieldByName(QStringLiteral("Rada")).AsString());
        EXPECT_EQ(probe.FieldByName(QStringLiteral("Cislo")).AsInteger(), t.FieldByName(QStringLiteral("Cislo")).AsInteger());

        // The prefix handed to the helper has to be the alias from the FROM clause. The query
        // returns its number of records, and each pass replaces the same answer table.
        const QString sql = QStringLiteral("SELECT a.Rada, a.Cislo FROM Faktury a WHERE ")
                            + GetKeyConditionQuoted(QStringLiteral("a"), t);
        EXPECT_EQ(QueryToParadoxTable(*database, QStringLiteral("_answer"), sql), 1) << sql.toStdString();
    }
    // The loop left the cursor past the last record, so it is put on a known one before the exact
    // texts are compared.
    ASSERT_TRUE(t.Locate(QStringLiteral("Rada;Cislo"), QVariantList{QStringLiteral("FV"), 15}));
    // The filter form leaves plain text bare, while the SQL form below quotes the field name and
    // the string but not the number. A null dataset gives an empty condition instead of an error.
    EXPECT_EQ(GetKeyCondition(&t), QStringLiteral("(Rada=FV)and(Cislo=15)"));
    EXPECT_EQ(GetKeyConditionQuoted(QStringLiteral("a"), t), QStringLiteral("(a.'Rada'='FV')and(a.'Cislo'=15)"));
    EXPECT_EQ(GetKeyCondition(nullptr), QString());
}

// Several tables of the program have a real number or a timestamp as key.
TEST_F(Tables, NumberAndTimestampKeysFindTheirRecords)
{
    CreateKeyed(QStringLiteral("Hmotnost.DB"), TFieldType::ftFloat);
    CreateKeyed(QStringLiteral("Zmeny.DB"), TFieldType::ftDateTime);
    db::TTable& weights = Table(QStringLiteral("Hmotnost.DB"));
    db::TTable& changes = Table(QStringLiteral("Zmeny.DB"));
    weights.Open();
    changes.Open();
    // 0.1 + 0.2 and 0.3 are different doubles that look the same at 15 significant digits, so a
    // condition with too few digits would show two records. 1e-7 and 1e20 cover magnitudes usually
    // written with an exponent, and -2.5 covers the sign.
    for (double w : {0.1 + 0.2, 0.3, 1e-7, 123456.789, -2.5, 1e20, 2.675}) {
        weights.Append();
        weights.FieldByName(QStringLiteral("Klic")).SetAsFloat(w);
        weights.Post();
    }
    const QDateTime base(QDate(2026, 12, 14), QTime(9, 5, 7, 123));
    // Three of the times fall in the same second, at 122, 123 and 124 ms. A condition cut to whole
    // seconds would show all three.
    for (const QDateTime& at : {base, base.addMSecs(1), base.addMSecs(-1), base.addSecs(1), base.addDays(1)}) {
        changes.Append();
        changes.FieldByName(QStringLiteral("Klic")).SetAsDateTime(at);
        changes.Post();
    }
    for (db::TTable* t : {&weights, &changes}) {
        // This adds to the vector of tables while the loop holds pointers to two of them, which
        // works because the tables themselves do not move.
        db::TTable& probe = Table(t->TableName());
        probe.Open();
        for (t->First(); !t->Eof(); t->Next()) {
            const QString condition = GetKeyCondition(t);
            ShowOnly(probe, condition);
            ASSERT_EQ(probe.RecordCount(), 1) << condition.toStdString();
            // Compared as stored values and not as text, so a neighbouring double or millisecond
            // would be noticed.
            EXPECT_EQ(probe.FieldByName(QStringLiteral("Klic")).Value(), t->FieldByName(QStringLiteral("Klic")).Value());
            const QString sql = QStringLiteral("SELECT * FROM \"%1\" a WHERE ").arg(t->TableName())
                                + GetKeyConditionQuoted(QStringLiteral("a"), *t);
            EXPECT_EQ(QueryToParadoxTable(*database, QStringLiteral("_answer"), sql), 1) << sql.toStdString();
        }
    }
}

// The reported index fields follow the order chosen last: the primary key by default, then the
// named index, then an explicit field list.
TEST_F(Tables, IndexesOfTheTable)
{
    CreateInvoices();
    db::TTable& t = Table(QStringLiteral("Faktury.DB"));
    t.Open();
    EXPECT_EQ(GetIndexFields(t), QStringLiteral("Rada;Cislo"));
    t.SetIndexName(QStringLiteral("Podle popisu"));
    EXPECT_EQ(GetIndexFields(t), QStringLiteral("Popis"));
    // No index was defined on these two fields; the list is reported as it was set.
    t.SetIndexFieldNames(QStringLiteral("Castka;Datum"));
    EXPECT_EQ(GetIndexFields(t), QStringLiteral("Castka;Datum"));

    // The primary index is found although the cursor is now ordered by other fields.
    const auto primary = FindPrimaryIndex(t);
    ASSERT_TRUE(primary.has_value());
    EXPECT_EQ(primary->Fields, QStringLiteral("Rada;Cislo"));

    // A table without any index: the lookup gives no value and the key condition is empty, so a
    // caller must not take an empty condition for one that picks a record.
    db::TTableDef plain;
    plain.TableName = QStringLiteral("Bez.DB");
    plain.FieldDefs.Add(QStringLiteral("A"), TFieldType::ftInteger);
    db::CreateTable(*database, plain);
    db::TTable& noKey = Table(QStringLiteral("Bez.DB"));
    noKey.Open();
    EXPECT_FALSE(FindPrimaryIndex(noKey).has_value());
    EXPECT_EQ(GetKeyCondition(&noKey), QString());
    // This table was never created and its cursor is closed; the lookup still answers with no
    // value and does not throw.
    EXPECT_FALSE(FindPrimaryIndex(Table(QStringLiteral("Chybi.DB"))).has_value());
}

// The clone takes over the table name but not the open state, and it edits and posts apart from
// its source.
TEST_F(Tables, CloneIsAClosedTableOnTheSameData)
{
    CreateInvoices();
    db::TTable& t = Table(QStringLiteral("Faktury.DB"));
    t.Open();
    AddInvoice(t, QStringLiteral("FV"), 1, QStringLiteral("a"), 1);
    // The test owns the clone, not the fixture's list. As a local it is destroyed at the end of
    // the test body, before TearDown drops the database and session.
    std::unique_ptr<db::TTable> clone = CloneTable(t);
    EXPECT_FALSE(clone->Active());
    EXPECT_EQ(clone->TableName(), t.TableName());
    clone->Open();
    EXPECT_EQ(clone->RecordCount(), 1);
    clone->Edit();
    clone->FieldByName(QStringLiteral("Popis")).SetAsString(QStringLiteral("b"));
    clone->Post();
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse) << "the clone keeps its own edit state";
    // The change was posted through another cursor, so the source is refreshed before its value is
    // compared.
    t.Refresh();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Popis")).AsString(), QStringLiteral("b"));
}

// A record copied into a new one field by field, as the program copies rows
// between tables; fields that cannot be modified are passed over.
TEST_F(Tables, RecordValuesOutAndBack)
{
    CreateInvoices();
    db::TTable& t = Table(QStringLiteral("Faktury.DB"));
    // The calculated field is added while the table is closed and takes the last position, which
    // is why its value is read with back() below.
    t.AddCalcField(QStringLiteral("Dvojnasobek"), TFieldType::ftFloat);
    t.OnCalcFields = [](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("Dvojnasobek")).SetAsFloat(2 * d.FieldByName(QStringLiteral("Castka")).AsFloat());
    };
    t.Open();
    // Values that a conversion through text would easily damage: a double needing 17 digits, a
    // leap day, the last millisecond of a day, accented letters and a line break inside the memo.
    AddInvoice(t, QStringLiteral("FV"), 1, QStringLiteral("Nájem"), 0.1 + 0.2, QDate(2024, 2, 29),
               QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)), true, QStringLiteral("řádek 1\r\nřádek 2"));
    const QVariantList values = RecordToVarArray(t);
    // One value per field, the calculated one included, so positions in the list equal field
    // positions.
    ASSERT_EQ(values.size(), t.FieldCount());
    EXPECT_EQ(values[3], QVariant(0.1 + 0.2));
    EXPECT_EQ(values.back(), QVariant(2 * (0.1 + 0.2)));

    // The key number becomes 2 because an unchanged copy would clash with the primary key of its
    // source record.
    QVariantList changed = values;
    changed[1] = QVariant(qint64(2));
    // A field in the middle of the record is locked, so the helper has to pass over it and still
    // put the later values in their own places.
    t.FieldByName(QStringLiteral("Popis")).ReadOnly = true;
    // The helper only fills the fields: the caller starts the new record before it and posts after
    // it.
    t.Append();
    VarArrayToRecord(t, changed);
    t.FieldByName(QStringLiteral("Popis")).ReadOnly = false;
    t.Post();
    const QVariantList copy = RecordToVarArray(t);
    // The calculated field is never written, yet it matches because it is computed again from the
    // copied Castka.
    for (int i = 0; i < copy.size(); ++i) {
        if (t.Fields(i).FieldName() == QLatin1String("Popis"))
            EXPECT_TRUE(copy[i].isNull()) << "a read-only field is not written";
        else
            EXPECT_EQ(copy[i], changed[i]) << t.Fields(i).FieldName().toStdString();
    }
}

// The largest value is taken from the whole table and not from what the cursor shows; a table
// without records gives 0.
TEST_F(Tables, LargestKeyOverTheWholeTable)
{
    CreateInvoices();
    db::TTable& t = Table(QStringLiteral("Faktury.DB"));
    t.Open();
    EXPECT_EQ(GetMaxValue(t.FieldByName(QStringLiteral("Cislo")), t), 0);

    // an integer field that is empty in every record
    CreateKeyed(QStringLiteral("Texty.DB"), TFieldType::ftString);
    db::TTable& texts = Table(QStringLiteral("Texty.DB"));
    db::TTableDef withNumber;
    texts.Open();
    texts.Append();
    texts.FieldByName(QStringLiteral("Klic")).SetAsString(QStringLiteral("a"));
    texts.Post();

    // The largest number is neither the first nor the last one added, so a helper that just looked
    // at one end of the insertions would fail.
    for (qint64 n : {5, 42, 7})
        AddInvoice(t, QStringLiteral("FV"), n, QStringLiteral("p"), 1);
    EXPECT_EQ(GetMaxValue(t.FieldByName(QStringLiteral("Cislo")), t), 42);
    // a filter that shows no record does not hide the keys in use
    ShowOnly(t, QStringLiteral("Cislo=5"));
    // Confirms that the filter is really active, so the 42 on the next line must come from a
    // record it hides.
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(GetMaxValue(t.FieldByName(QStringLiteral("Cislo")), t), 42);
    ShowOnly(t, QStringLiteral("Cislo=1000"));
    // Emptiness is judged by the filter, unlike the maximum: three records are stored, none is
    // shown, and the table counts as empty.
    EXPECT_TRUE(IsTableEmpty(t));
    EXPECT_EQ(GetMaxValue(t.FieldByName(QStringLiteral("Cislo")), t), 42);
}

// Here records exist but none has a number, so there is no maximum to take. The result must still
// be 0, the same as for a table without records.
TEST_F(Tables, EmptyIntegerFieldGivesZero)
{
    db::TTableDef d;
    d.TableName = QStringLiteral("Poradi.DB");
    d.FieldDefs.Add(QStringLiteral("Nazev"), TFieldType::ftString, 10);
    d.FieldDefs.Add(QStringLiteral("Poradi"), TFieldType::ftInteger);
    db::CreateTable(*database, d);
    db::TTable& t = Table(QStringLiteral("Poradi.DB"));
    t.Open();
    for (const char* name : {"a", "b"}) {
        t.Append();
        t.FieldByName(QStringLiteral("Nazev")).SetAsString(QString::fromLatin1(name));
        t.Post();
    }
    EXPECT_EQ(GetMaxValue(t.FieldByName(QStringLiteral("Poradi")), t), 0);
}

// Follows one table from closed, to open and empty, to a pending record, to a posted one, asking
// both helpers on the way.
TEST_F(Tables, EmptinessAndFlushing)
{
    CreateInvoices();
    db::TTable& t = Table(QStringLiteral("Faktury.DB"));
    EXPECT_TRUE(IsTableEmpty(t)) << "a closed table";
    // Flushing a closed table reports false and does not throw.
    EXPECT_FALSE(FlushDataSet(t));
    t.Open();
    EXPECT_TRUE(IsTableEmpty(t));
    t.Append();
    t.FieldByName(QStringLiteral("Rada")).SetAsString(QStringLiteral("FV"));
    t.FieldByName(QStringLiteral("Cislo")).SetAsInteger(1);
    // The new record has not been posted yet; the flush posts it and returns the table to
    // browsing.
    EXPECT_TRUE(FlushDataSet(t));
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
    EXPECT_FALSE(IsTableEmpty(t));
    // A second cursor counts the record, which shows that it reached the stored table and not just
    // the first cursor's buffer.
    db::TTable& other = Table(QStringLiteral("Faktury.DB"));
    other.Open();
    EXPECT_EQ(other.RecordCount(), 1);
}

// The call needs an open table and throws on a closed one. It keeps the records and leaves the
// table open, but drops the chosen index.
TEST_F(Tables, IndexesRebuiltOnAnOpenTableOnly)
{
    CreateInvoices();
    db::TTable& t = Table(QStringLiteral("Faktury.DB"));
    EXPECT_THROW(DeleteAuxTableFiles(t), EInternalError);
    // By Popis the record "a" with number 2 would come first; by the primary key it is number 1.
    // The first record at the end therefore tells which order is in force.
    t.SetIndexName(QStringLiteral("Podle popisu"));
    t.Open();
    AddInvoice(t, QStringLiteral("FV"), 1, QStringLiteral("b"), 1);
    AddInvoice(t, QStringLiteral("FV"), 2, QStringLiteral("a"), 1);
    DeleteAuxTableFiles(t);
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.IndexName(), QString());
    EXPECT_EQ(t.RecordCount(), 2);
    t.First();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Cislo")).AsInteger(), 1) << "back in the primary order";
}

// The answer of a SELECT becomes an ordinary table with typed columns, replaced on each run under
// the same name.
TEST_F(Tables, QueryAnswerKeptAsATable)
{
    CreateInvoices();
    db::TTable& t = Table(QStringLiteral("Faktury.DB"));
    t.Open();
    AddInvoice(t, QStringLiteral("FV"), 1, QStringLiteral("a"), 10, QDate(2024, 3, 1));
    AddInvoice(t, QStringLiteral("FV"), 2, QStringLiteral("b"), 20.5, QDate(2024, 4, 1));
    AddInvoice(t, QStringLiteral("FP"), 1, QStringLiteral("c"), 30, QDate(2024, 5, 1));

    // Mixes both ways to name a table, with a database prefix and as a quoted file name, and
    // writes the date day first. From 1 April on, two of the three invoices remain. The join on
    // the full primary key pairs each record with itself alone, so it adds no rows.
    const QString sql = QStringLiteral(
        "SELECT f.Rada, f.Cislo, f.Castka, f.Datum, p.Rada, f.Castka * 2 Dvakrat "
        "FROM :OrbelaLS:Faktury f, \"Faktury.DB\" p "
        "WHERE f.Datum >= '1.4.2024' AND p.Rada = f.Rada AND p.Cislo = f.Cislo");
    EXPECT_EQ(QueryToParadoxTable(*database, QStringLiteral("_vysledek"), sql), 2);
    db::TTable& answer = Table(QStringLiteral("_vysledek"));
    answer.Open();
    ASSERT_EQ(answer.FieldCount(), 6);
    EXPECT_EQ(answer.Fields(0).DataType(), TFieldType::ftString);
    EXPECT_EQ(answer.Fields(1).DataType(), TFieldType::ftInteger);
    EXPECT_EQ(answer.Fields(2).DataType(), TFieldType::ftFloat);
    EXPECT_EQ(answer.Fields(3).DataType(), TFieldType::ftDate);
    // Two selected columns are called Rada; the second gets a suffix, because field names within a
    // table have to differ.
    EXPECT_EQ(answer.Fields(4).FieldName(), QStringLiteral("Rada_1"));
    EXPECT_EQ(answer.Fields(5).DataType(), TFieldType::ftFloat);
    answer.First();
    EXPECT_EQ(answer.FieldByName(QStringLiteral("Datum")).AsDate(), QDate(2024, 4, 1));
    // 20.5 * 2 is exactly 41.0 in binary, so no tolerance is needed.
    EXPECT_EQ(answer.FieldByName(QStringLiteral("Dvakrat")).AsFloat(), 41.0);
    // The cursor is closed before the next run puts a table with other columns under the same
    // name.
    answer.Close();

    // a second run replaces the answer
    EXPECT_EQ(QueryToParadoxTable(*database, QStringLiteral("_vysledek"),
                                  QStringLiteral("SELECT Cislo FROM \"Faktury\" WHERE Rada = 'nic'")),
              0);
    // An answer without records is still a table, here with its single column.
    answer.Open();
    EXPECT_EQ(answer.FieldCount(), 1);
    EXPECT_EQ(answer.RecordCount(), 0);
    answer.Close();

    // "*" brings the table's fields, not its hidden record numbers
    EXPECT_EQ(QueryToParadoxTable(*database, QStringLiteral("_vysledek.DB"), QStringLiteral("SELECT * FROM Faktury")), 3);
    db::TTable& fresh = Table(QStringLiteral("_vysledek.DB"));
    fresh.Open();
    EXPECT_EQ(fresh.FieldCount(), t.FieldCount());
    // A DELETE has no answer to keep and is refused with an error.
    EXPECT_THROW(QueryToParadoxTable(*database, QStringLiteral("_x.DB"), QStringLiteral("DELETE FROM \"Faktury\"")),
                 db::sql::ESqlError);
}

// The export leaves memo and calculated fields out, writes the schema the
// program reads, and re-imports to equal data, in both formats.
TEST_F(Tables, ExportReimportsToEqualData)
{
    CreateInvoices();
    db::TTable& t = Table(QStringLiteral("Faktury.DB"));
    // No handler computes this field; it is here just to show that the export leaves it out.
    t.AddCalcField(QStringLiteral("Vypocet"), TFieldType::ftFloat);
    t.Open();
    // The text holds both a comma and quotes, the separator and the delimiter of the varying
    // format, so the export has to escape them for the import to read the field whole.
    AddInvoice(t, QStringLiteral("FV"), 1, QStringLiteral("Nájem, \"kancelář\""), 0.1 + 0.2, QDate(2024, 2, 29),
               QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)), true, QStringLiteral("poznámka"));
    AddInvoice(t, QStringLiteral("FV"), 2, QString(), -1e-7, QDate(1999, 12, 31),
               QDateTime(QDate(2026, 1, 1), QTime(0, 0)), false);
    // Leaves every field outside the key empty, to check that empty comes back as empty and not as
    // zero or a blank date.
    t.Append();
    t.FieldByName(QStringLiteral("Rada")).SetAsString(QStringLiteral("FP"));
    t.FieldByName(QStringLiteral("Cislo")).SetAsInteger(3); // every other field empty
    t.Post();
    for (const bool varying : {true, false}) {
        SCOPED_TRACE(varying ? "varying" : "fixed");
        // In key order the records are FP 3, FV 1, FV 2. One step from the first lands on FV 1, in
        // the middle, so an export that left the cursor at either end would be noticed.
        t.First();
        t.Next();
        const qint64 current = t.FieldByName(QStringLiteral("Cislo")).AsInteger();
        // Separate names keep the two passes from meeting each other's files and tables. The name
        // also becomes the section heading in the schema, which is checked below.
        const QString base = varying ? QStringLiteral("export") : QStringLiteral("pevny");
        ExportTableToText(t, tmp.file(base + QStringLiteral(".SCH")), varying);
        EXPECT_EQ(t.FieldByName(QStringLiteral("Cislo")).AsInteger(), current) << "the table keeps its record";
        ASSERT_TRUE(QFile::exists(tmp.file(base + QStringLiteral(".TXT"))));

        QFile data(tmp.file(base + QStringLiteral(".TXT")));
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        const QByteArray bytes = data.readAll();
        // The search uses just the unaccented start of the memo text, so it works on the raw bytes
        // without decoding them.
        EXPECT_FALSE(bytes.contains("pozn")) << "memo left out";
        QFile schemaFile(tmp.file(base + QStringLiteral(".SCH")));
        ASSERT_TRUE(schemaFile.open(QIODevice::ReadOnly));
        const QString schema = QString::fromLatin1(schemaFile.readAll());
        EXPECT_TRUE(schema.contains(QStringLiteral("[%1]").arg(base))) << schema.toStdString();
        EXPECT_TRUE(schema.contains(QStringLiteral("CharSet=anczechw"), Qt::CaseInsensitive)) << schema.toStdString();
        EXPECT_FALSE(schema.contains(QStringLiteral("Poznamka"))) << schema.toStdString();
        EXPECT_FALSE(schema.contains(QStringLiteral("Vypocet"))) << schema.toStdString();
        if (varying) {
            EXPECT_TRUE(schema.contains(QStringLiteral("Filetype=VARYING"), Qt::CaseInsensitive)) << schema.toStdString();
            EXPECT_TRUE(schema.contains(QStringLiteral("Delimiter=\""))) << schema.toStdString();
            EXPECT_TRUE(schema.contains(QStringLiteral("Separator=,"))) << schema.toStdString();
        }

        const QString copyName = base + QStringLiteral("Kopie.DB");
        CreateInvoices(copyName);
        db::TTable& copy = Table(copyName);
        copy.Open();
        // The import is given the path without an extension, while the export was given the
        // schema's; both reach the same pair of files.
        EXPECT_EQ(ImportTableFromText(copy, tmp.file(base)), 3);
        // Both lists come in primary key order, so equal row numbers mean the same record. The
        // comparison is of typed values: the double, the milliseconds and the empty fields must
        // survive exactly.
        const auto original = Rows(t);
        const auto imported = Rows(copy);
        ASSERT_EQ(imported.size(), original.size());
        for (size_t r = 0; r < original.size(); ++r) {
            for (int i = 0; i < t.FieldCount(); ++i) {
                const QString name = t.Fields(i).FieldName();
                if (name == QLatin1String("Poznamka") || name == QLatin1String("Vypocet"))
                    continue;
                // The source has one field more than the copy, so the position in the copy is
                // looked up by name.
                EXPECT_EQ(imported[r][copy.FieldByName(name).Index()], original[r][i])
                    << "record " << r << " field " << name.toStdString();
            }
        }
    }
}

// A character the code page lacks stops the export with an error that lists it, instead of being
// replaced silently.
TEST_F(Tables, ExportRefusesCharactersOutsideCodePage1250)
{
    CreateInvoices();
    db::TTable& t = Table(QStringLiteral("Faktury.DB"));
    t.Open();
    AddInvoice(t, QStringLiteral("FV"), 1, QStringLiteral("cena 5 € za kus ★"), 1);
    // Caught by hand, because the list of characters inside the exception is examined too.
    try {
        ExportTableToText(t, tmp.file(QStringLiteral("x")), true);
        ADD_FAILURE() << "exported";
    } catch (const db::text::ETextTableError& e) {
        EXPECT_TRUE(e.Unconvertible().contains(QStringLiteral("★")));
        EXPECT_FALSE(e.Unconvertible().contains(QStringLiteral("€"))) << "the euro sign is in code page 1250";
    }
    // A refused export leaves no data file behind that could be taken for a complete one.
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("x.TXT"))));
}

// An import that fails on one record leaves the table as it was.
TEST_F(Tables, ImportIsAllOrNothing)
{
    CreateInvoices();
    db::TTable& t = Table(QStringLiteral("Faktury.DB"));
    t.Open();
    AddInvoice(t, QStringLiteral("FV"), 2, QStringLiteral("existing"), 1);

    // The schema names three of the eight fields; none of the others is required, so their absence
    // is not what makes the imports fail.
    db::text::TTextSchema schema;
    schema.Fields = {{QStringLiteral("Rada"), TFieldType::ftString, 10, 0},
                     {QStringLiteral("Cislo"), TFieldType::ftInteger, 0, 0},
                     {QStringLiteral("Popis"), TFieldType::ftString, 40, 0}};
    // The first row would fit and the second repeats the stored key FV 2. The count must stay 1,
    // so the row already inserted has to be taken back.
    db::text::WriteTextTable(tmp.file(QStringLiteral("dup")), schema,
                             {{QStringLiteral("FV"), qint64(1), QStringLiteral("new")},
                              {QStringLiteral("FV"), qint64(2), QStringLiteral("clash")}});
    EXPECT_THROW(ImportTableFromText(t, tmp.file(QStringLiteral("dup.TXT"))), db::EDBEngineError);
    EXPECT_EQ(t.RecordCount(), 1);

    // Again a good row comes first, followed by one without its required Rada.
    db::text::WriteTextTable(tmp.file(QStringLiteral("missing")), schema,
                             {{QStringLiteral("FV"), qint64(3), QStringLiteral("ok")},
                              {QVariant(), qint64(4), QStringLiteral("no series")}});
    try {
        ImportTableFromText(t, tmp.file(QStringLiteral("missing")));
        ADD_FAILURE() << "imported a record without its required series";
    } catch (const db::EDBEngineError& e) {
        // The error has to tell the cause by its code and name the field in its message.
        EXPECT_TRUE(e.HasCode(db::kErrRequired));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Rada"))) << e.Message().toStdString();
    }
    EXPECT_EQ(t.RecordCount(), 1);
    // After the failure the table is neither left in the middle of an insert nor with its controls
    // disabled, so it can be used on at once.
    EXPECT_EQ(t.State(), db::TDataSetState::dsBrowse);
    EXPECT_FALSE(t.ControlsDisabled());
}

// The rows the import and a batch move write pass by the dataset's insert
// and delete; they meet the table's write guard all the same: a ban, a
// read-only table or the rights gate refuses them, with its reason, before
// anything is read or written.
TEST_F(Tables, TheTablesWriteGuardRefusesTheImportAndTheBatchMove)
{
    CreateInvoices();
    // Serves twice: its export is the file to import, and the closed table is the source of the
    // batch copy.
    db::TTable& source = Table(QStringLiteral("Faktury.DB"));
    source.Open();
    AddInvoice(source, QStringLiteral("FV"), 1, QStringLiteral("jedna"), 1);
    ExportTableToText(source, tmp.file(QStringLiteral("Faktury")), true);
    source.Close();
    CreateInvoices(QStringLiteral("Cil.DB"));
    // A local and not one of the fixture's tables, so it is destroyed at the end of the test body,
    // while the session and database still exist.
    lib::TFTable dest(*session);
    dest.SetDatabase(database.get());
    dest.SetTableName(QStringLiteral("Cil.DB"));
    dest.ConfirmUsrPost = false;
    dest.Open();
    // Added before any ban is set. This record is what a refused change must leave untouched.
    AddInvoice(dest, QStringLiteral("FA"), 7, QStringLiteral("stojí"), 7);
    // The table's rows as text, to compare before and after.
    auto stored = [&] {
        QStringList out;
        for (const QVariantList& r : Rows(dest)) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n'));
    };
    const QString abort = QStringLiteral("(abort)"); // a ban without a text is silent
    const QString noInsert = QStringLiteral("Nelze pořizovat."), noEdit = QStringLiteral("Nelze editovat."),
                  noDelete = QStringLiteral("Nelze mazat."), gate = QStringLiteral("Nemáte oprávnění.");
    // An import only inserts, while a batch copy also removes what the destination holds. So a ban
    // on deleting lets the import through and stops the copy, and a read-only table refuses the
    // import with the insert text and the copy with the delete text. The gate's own text wins over
    // the others.
    struct Case {
        const char* what;
        lib::TTableExtendedMode exMode;
        QString noInsertText;
        bool readOnly;
        QString gate;                       // the rights gate's refusal of every change
        QString importRefusal, copyRefusal; // empty: allowed
    } cases[] = {
        {"no insert, told", lib::emNoInsert, noInsert, false, {}, noInsert, noInsert},
        {"no insert, silent", lib::emNoInsert, {}, false, {}, abort, abort},
        {"no delete", lib::emNoDelete, noInsert, false, {}, {}, noDelete},
        {"read-only", 0, noInsert, true, {}, noInsert, noDelete}, // each change's own text
        {"the rights gate", 0, noInsert, false, gate, gate, gate},
        {"nothing refused", 0, noInsert, false, {}, {}, {}},
    };
    // The gate is shared beyond this test. A destructor clears it even when a failed ASSERT leaves
    // the test body early, so later tests do not meet it.
    struct TGateBack {
        ~TGateBack() { lib::TableRightsGate() = nullptr; }
    } gateBack;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each setting is assigned on every pass, so nothing carries over from the case before.
        dest.ExMode = c.exMode;
        dest.NoInsertText = c.noInsertText;
        dest.NoEditText = noEdit;
        dest.NoDeleteText = noDelete;
        dest.SetReadOnly(c.readOnly);
        // The lambda keeps its own copy of the text and so does not depend on the loop variable.
        // An empty text means that the gate allows the change.
        lib::TableRightsGate() = [refusal = c.gate](const lib::TFTable&, db::TDataChange) { return refusal; };
        // Turns the outcome into one comparable text: empty when the call went through, the marker
        // for a silent abort, otherwise the message. Any other exception passes on and fails the
        // test.
        auto refusal = [&](const std::function<void()>& run) {
            try {
                run();
            } catch (const db::EAbort&) {
                return abort;
            } catch (const db::EDatabaseError& e) {
                return e.Message();
            }
            return QString();
        };
        const QString before = stored();
        const QString imported = refusal([&] { ImportTableFromText(dest, tmp.file(QStringLiteral("Faktury.TXT"))); });
        EXPECT_EQ(imported, c.importRefusal);
        // Where the import was allowed, the table holds FA 7 and the new FV 1. The new row is
        // removed by SQL on the session, because the table itself may be forbidding deletes in
        // this case; the refresh then brings the cursor up to date.
        if (imported.isEmpty()) {
            EXPECT_EQ(dest.RecordCount(), 2); // appended as it stands
            session->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE Rada = 'FV'").arg(dest.QualifiedName()));
            dest.Refresh();
        }
        // Holds for both outcomes: a refused import wrote nothing, and an allowed one has just
        // been undone.
        EXPECT_EQ(stored(), before);
        // Run only where a refusal is expected, since a copy that went through would replace the
        // destination the following cases need.
        if (!c.copyRefusal.isEmpty()) {
            EXPECT_EQ(refusal([&] { BatchMoveTable(&source, dest, 0, {}, TBatchMode::batCopy); }), c.copyRefusal);
            // The refusal must come before the table is closed for replacing; the comparison after
            // it walks the open cursor.
            ASSERT_TRUE(dest.Active());
            EXPECT_EQ(stored(), before);
        }
    }
}

TEST_F(Tables, BatchMoveAppendsMappedFields)
{
    CreateInvoices();
    db::TTable& source = Table(QStringLiteral("Faktury.DB"));
    source.Open();
    for (qint64 n : {1, 2, 3})
        AddInvoice(source, QStringLiteral("FV"), n, QStringLiteral("popis %1").arg(n), n * 1.5);
    // Both datasets are handed over closed, so the move has to open them itself and close them
    // again.
    source.Close();

    CreateKeyed(QStringLiteral("Cile.DB"), TFieldType::ftInteger);
    db::TTable& dest = Table(QStringLiteral("Cile.DB"));
    // A mapping reads destination=source. The limit of 2 takes the first two of three records, and
    // the result is the number moved; elsewhere 0 means no limit.
    EXPECT_EQ(BatchMoveTable(&source, dest, 2, {QStringLiteral("Klic=Cislo"), QStringLiteral("Nazev=Popis")},
                             TBatchMode::batAppend),
              2);
    EXPECT_FALSE(source.Active()) << "datasets are left closed as they came";
    EXPECT_FALSE(dest.Active());
    dest.Open();
    ASSERT_EQ(dest.RecordCount(), 2);
    // The last record by key is number 2, so the third was not taken.
    dest.Last();
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Klic")).AsInteger(), 2);
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Nazev")).AsString(), QStringLiteral("popis 2"));

    // the third record fits, the second clashes: nothing is moved
    EXPECT_THROW(BatchMoveTable(&source, dest, 0, {QStringLiteral("Klic=Cislo")}, TBatchMode::batAppend),
                 db::EDBEngineError);
    // The destination already holds 1 and 2 and the source offers 1, 2 and 3. The count stays at
    // 2, so not even record 3, which has a free key, gets in.
    EXPECT_EQ(dest.RecordCount(), 2);
    EXPECT_THROW(BatchMoveTable(nullptr, dest, 0, {}, TBatchMode::batAppend), EInternalError);
}

// The old table under the destination name, with other fields and another key, gives way to one
// with the structure and records of the source.
TEST_F(Tables, CopyMakesTheDestinationAnew)
{
    CreateInvoices();
    db::TTable& source = Table(QStringLiteral("Faktury.DB"));
    source.Open();
    AddInvoice(source, QStringLiteral("FV"), 1, QStringLiteral("a"), 0.1 + 0.2);
    AddInvoice(source, QStringLiteral("FV"), 2, QStringLiteral("b"), -7);
    CreateKeyed(QStringLiteral("Kopie.DB"), TFieldType::ftString); // another structure, replaced

    db::TTable& copy = Table(QStringLiteral("Kopie.DB"));
    EXPECT_EQ(CopyTable(&source, copy, TTableType::ttDefault, QString(), true), 2);
    copy.Open();
    // Eight fields as in the source, not the two the replaced table had.
    EXPECT_EQ(copy.FieldCount(), source.FieldCount());
    EXPECT_EQ(Rows(copy), Rows(source));
}

// The table type is left at its default and the name ends in .txt, so the copy becomes a text
// table in the database folder. Unlike the export above, it has fixed columns and the ascii
// character set.
TEST_F(Tables, CopyToATextTable)
{
    CreateInvoices();
    db::TTable& source = Table(QStringLiteral("Faktury.DB"));
    source.Open();
    AddInvoice(source, QStringLiteral("FV"), 1, QStringLiteral("a"), 1, QDate(2024, 1, 2),
               QDateTime(QDate(2024, 1, 2), QTime(3, 4)), false, QStringLiteral("memo"));
    db::TTable& text = Table(QStringLiteral("Seznam.txt"));
    EXPECT_EQ(CopyTable(&source, text, TTableType::ttDefault, QString(), false), 1);
    const QString file = QDir(database->Folder()).filePath(QStringLiteral("Seznam.txt"));
    // Read with the text reader and not through a cursor, so the schema can be checked as well.
    const db::text::TTextTable back = db::text::ReadTextTable(file);
    EXPECT_EQ(back.Schema.CharSet, QStringLiteral("ascii"));
    EXPECT_FALSE(back.Schema.Varying);
    ASSERT_EQ(back.Rows.size(), 1u);
    ASSERT_EQ(back.Schema.Fields.size(), 7u) << "all but the memo";
    // The memo was the last field, so dropping it does not shift the others and position 4 is
    // still Datum. The date is compared as text, in year-month-day form.
    EXPECT_EQ(back.Rows[0][0], QVariant(QStringLiteral("FV")));
    EXPECT_EQ(back.Rows[0][4], QVariant(QStringLiteral("2024-01-02")));
}

// A batch copy from a query: the destination is made of the mapped fields with
// the types and sizes of their source columns, and takes only the first records.
// A batch append from a filtered table moves what the table shows.
TEST_F(Tables, BatchCopyFromAQueryWithMappingsAndALimit)
{
    CreateInvoices();
    db::TTable& source = Table(QStringLiteral("Faktury.DB"));
    source.Open();
    // Odd numbers go to FV and even ones to FP, each dated on the day of May equal to its number.
    for (qint64 n : {1, 2, 3, 4})
        AddInvoice(source, n % 2 ? QStringLiteral("FV") : QStringLiteral("FP"), n, QStringLiteral("popis %1").arg(n),
                   n * 10.0, QDate(2024, 5, int(n)));
    source.Close();
    CreateKeyed(QStringLiteral("Vyber.DB"), TFieldType::ftString); // another structure, replaced

    db::TQuery query(*session);
    // From 2 May on, the query yields numbers 2, 3 and 4. The ordering makes it certain that a
    // limit of two takes 2 and 3.
    query.SetSQL(QStringLiteral("SELECT Cislo, Popis, Datum FROM \"Faktury.DB\" WHERE Datum >= '2.5.2024' ORDER BY Cislo"));
    db::TTable& dest = Table(QStringLiteral("Vyber.DB"));
    // A mapping without an equals sign keeps the field name on both sides.
    EXPECT_EQ(BatchMoveTable(&query, dest, 2, {QStringLiteral("Cislo"), QStringLiteral("Text=Popis"),
                                               QStringLiteral("Den=Datum")},
                             TBatchMode::batCopy),
              2);
    // The definition is read back from the database to check what the copy created. Size 40 is
    // that of Popis, so it came through both the query and the renaming to Text.
    const db::TTableDef def = db::ReadTableDef(*database, QStringLiteral("Vyber.DB"));
    ASSERT_EQ(def.FieldDefs.Count(), 3);
    EXPECT_EQ(def.FieldDefs[0].Name, QStringLiteral("Cislo"));
    EXPECT_EQ(def.FieldDefs[0].DataType, TFieldType::ftInteger);
    EXPECT_EQ(def.FieldDefs[1].Name, QStringLiteral("Text"));
    EXPECT_EQ(def.FieldDefs[1].Size, 40);
    EXPECT_EQ(def.FieldDefs[2].DataType, TFieldType::ftDate);
    dest.Open();
    ASSERT_EQ(dest.RecordCount(), 2);
    dest.First();
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Cislo")).AsInteger(), 2);
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Den")).Value().toDate(), QDate(2024, 5, 2));
    dest.Last();
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("popis 3"));
    dest.Close();

    // Appending from a filtered table: only the records it shows.
    ShowOnly(source, QStringLiteral("Rada='FV'"));
    // The filter shows numbers 1 and 3. Number 3 is already there from the first move, so the
    // append works only because the table made by the copy has no unique key on Cislo.
    EXPECT_EQ(BatchMoveTable(&source, dest, 0, {QStringLiteral("Cislo"), QStringLiteral("Text=Rada")},
                             TBatchMode::batAppend),
              2);
    dest.Open();
    EXPECT_EQ(dest.RecordCount(), 4);
    // Number 1 can only have come from the filtered table. Number 4 is missing because the limit
    // cut it off the first time and the filter hid it the second.
    EXPECT_TRUE(dest.Locate(QStringLiteral("Cislo;Text"), QVariantList{1, QStringLiteral("FV")}));
    EXPECT_FALSE(dest.Locate(QStringLiteral("Cislo"), 4));

    // A mapping to a source field that does not exist moves nothing.
    EXPECT_THROW(BatchMoveTable(&source, dest, 0, {QStringLiteral("Cislo=Neni")}, TBatchMode::batAppend),
                 db::EDatabaseError);
    // The unknown name is refused with an error, and the four records from the two earlier moves
    // remain.
    EXPECT_EQ(dest.RecordCount(), 4);
}
