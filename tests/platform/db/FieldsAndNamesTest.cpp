// Fields that keep their objects over Close and Open, table names in either form,
// the overridable steps around the dataset's events, and how dates and times are
// stored, read and shown.
#include "DbFixture.h"

#include "platform/db/FieldText.h"
#include "platform/db/Query.h"

#include "platform/db/locks/FileLockProvider.h"
#include "platform/db/locks/LockFile.h"

#include <QLocale>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace orbela::db;
using namespace orbela::db::test;

namespace {

// A table whose steps log themselves around the slots they run.
class TSteppedTable : public TTable {
public:
    using TTable::TTable;
    std::vector<std::string>* log = nullptr;

protected:
    void Step(const char* name)
    {
        if (log)
            log->push_back(std::string("do:") + name);
    }
    void DoBeforeOpen() override { Step("BeforeOpen"); TTable::DoBeforeOpen(); }
    void DoAfterOpen() override { Step("AfterOpen"); TTable::DoAfterOpen(); }
    void DoBeforeClose() override { Step("BeforeClose"); TTable::DoBeforeClose(); }
    void DoAfterClose() override { Step("AfterClose"); TTable::DoAfterClose(); }
    void DoBeforeInsert() override { Step("BeforeInsert"); TTable::DoBeforeInsert(); }
    void DoAfterInsert() override { Step("AfterInsert"); TTable::DoAfterInsert(); }
    void DoBeforeEdit() override { Step("BeforeEdit"); TTable::DoBeforeEdit(); }
    void DoAfterEdit() override { Step("AfterEdit"); TTable::DoAfterEdit(); }
    void DoBeforePost() override { Step("BeforePost"); TTable::DoBeforePost(); }
    void DoAfterPost() override { Step("AfterPost"); TTable::DoAfterPost(); }
    void DoBeforeCancel() override { Step("BeforeCancel"); TTable::DoBeforeCancel(); }
    void DoAfterCancel() override { Step("AfterCancel"); TTable::DoAfterCancel(); }
    void DoBeforeDelete() override { Step("BeforeDelete"); TTable::DoBeforeDelete(); }
    void DoAfterDelete() override { Step("AfterDelete"); TTable::DoAfterDelete(); }
    void DoBeforeScroll() override { Step("BeforeScroll"); TTable::DoBeforeScroll(); }
    void DoAfterScroll() override { Step("AfterScroll"); TTable::DoAfterScroll(); }
    void DoOnNewRecord() override { Step("OnNewRecord"); TTable::DoOnNewRecord(); }
    void DoOnCalcFields() override { Step("OnCalcFields"); TTable::DoOnCalcFields(); }
};

const char* const kNotifySlots[] = {"BeforeOpen",   "AfterOpen",   "BeforeClose",  "AfterClose",  "BeforeInsert",
                                    "AfterInsert",  "BeforeEdit",  "AfterEdit",    "BeforePost",  "AfterPost",
                                    "BeforeCancel", "AfterCancel", "BeforeDelete", "AfterDelete", "BeforeScroll",
                                    "AfterScroll",  "OnNewRecord", "OnCalcFields"};

TDataSetNotifyEvent& SlotOf(TDataSet& d, const std::string& name)
{
    TDataSetNotifyEvent* all[] = {&d.BeforeOpen,   &d.AfterOpen,   &d.BeforeClose,  &d.AfterClose,  &d.BeforeInsert,
                                    &d.AfterInsert,  &d.BeforeEdit,  &d.AfterEdit,    &d.BeforePost,  &d.AfterPost,
                                    &d.BeforeCancel, &d.AfterCancel, &d.BeforeDelete, &d.AfterDelete, &d.BeforeScroll,
                                    &d.AfterScroll,  &d.OnNewRecord, &d.OnCalcFields};
    for (size_t i = 0; i < std::size(kNotifySlots); ++i)
        if (name == kNotifySlots[i])
            return *all[i];
    throw std::logic_error("no slot " + name);
}

} // namespace

class FieldsAndNames : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateTable(*db, PeopleDef());
        TTable& t = OpenTable("Osoby.DB");
        t.Open();
        AddPerson(t, 1, "Adam", 10);
        AddPerson(t, 2, "Bára", 20);
        t.Close();
    }
    // A table of the same name with other columns (the old one is gone).
    void RebuildWithout(const QString& droppedField)
    {
        const TTableDef old = PeopleDef();
        TTableDef d;
        d.TableName = old.TableName;
        for (const auto& f : old.FieldDefs)
            if (f.Name != droppedField)
                d.FieldDefs.Add(f.Name, f.DataType, f.Size, f.Required);
        d.FieldDefs.Add("Poznamka", TFieldType::ftString, 30);
        d.IndexDefs.Add("", "Cislo", ixPrimary);
        DeleteTable(*db, old.TableName);
        CreateTable(*db, d);
    }
};

// --- fields over Close and Open ------------------------------------------------------

TEST_F(FieldsAndNames, FieldsKeepTheirObjectsSettingsAndHandlersOverCloseAndOpen)
{
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    TField* castka = &t.FieldByName("Castka");
    TField* jmeno = &t.FieldByName("Jmeno");
    castka->SetDisplayLabel("Částka");
    castka->DisplayFormat = "0.00";
    castka->EditMask = "999";
    castka->Visible = false;
    castka->Tag = 7;
    castka->Alignment = Qt::AlignCenter;
    castka->SetDisplayWidth(12);
    jmeno->ReadOnly = true;
    int validated = 0;
    castka->OnValidate = [&](TField&) { ++validated; };
    castka->OnGetText = [](TField& f, QString& text, bool) { text = QStringLiteral("K") + f.AsString(); };
    t.Close();
    EXPECT_EQ(&t.FieldByName("Castka"), castka); // still there while closed
    t.Open();
    EXPECT_EQ(&t.FieldByName("castka"), castka);
    EXPECT_EQ(&t.FieldByName("Jmeno"), jmeno);
    EXPECT_EQ(castka->DisplayLabel(), "Částka");
    EXPECT_EQ(castka->DisplayFormat, "0.00");
    EXPECT_EQ(castka->EditMask, "999");
    EXPECT_FALSE(castka->Visible);
    EXPECT_EQ(castka->Tag, 7);
    EXPECT_EQ(castka->Alignment, Qt::AlignCenter);
    EXPECT_EQ(castka->DisplayWidth(), 12);
    EXPECT_TRUE(jmeno->ReadOnly);
    // The kept objects read the reopened rows.
    EXPECT_EQ(castka->DisplayText(), "K10");
    t.Edit();
    castka->SetAsFloat(11);
    EXPECT_EQ(validated, 1);
    EXPECT_THROW(jmeno->SetAsString("Jiný"), EDatabaseError);
    t.Post();
    EXPECT_DOUBLE_EQ(castka->AsFloat(), 11);
}

TEST_F(FieldsAndNames, AGoneColumnDropsTheDatasetsFieldAndTheKeptFieldsReadTheNewLayout)
{
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    TField* castka = &t.FieldByName("Castka");
    castka->DisplayFormat = "0.0";
    t.Close();
    RebuildWithout("Jmeno"); // a column in the middle goes, another one comes
    TTable& w = OpenTable("Osoby.DB");
    w.Open();
    w.Append();
    w.FieldByName("Cislo").SetAsInteger(5);
    w.FieldByName("Castka").SetAsFloat(55);
    w.FieldByName("Poznamka").SetAsString("nová");
    w.Post();
    w.Close();

    t.Open();
    EXPECT_EQ(t.FindField("Jmeno"), nullptr);
    ASSERT_NE(t.FindField("Poznamka"), nullptr);
    EXPECT_EQ(&t.FieldByName("Castka"), castka);
    EXPECT_EQ(castka->DisplayFormat, "0.0");
    EXPECT_EQ(t.FieldCount(), 4);
    EXPECT_EQ(t.FieldByName("Cislo").AsInteger(), 5);
    EXPECT_DOUBLE_EQ(castka->AsFloat(), 55);
    EXPECT_EQ(t.FieldByName("Poznamka").AsString(), "nová");
    for (int i = 0; i < t.FieldCount(); ++i)
        EXPECT_EQ(t.Fields(i).Index(), i);
}

TEST_F(FieldsAndNames, ProgramDefinedFieldsTakeTheirColumnsAndAMissingOneFailsTheOpen)
{
    TTable& t = OpenTable("Osoby.DB");
    // Defined before the first Open, out of column order and in another case.
    TField& castka = t.AddDataField("CASTKA", TFieldType::ftFloat);
    castka.SetDisplayLabel("Částka");
    EXPECT_FALSE(castka.AutoCreated());
    EXPECT_THROW(t.AddDataField("castka", TFieldType::ftFloat), EDatabaseError); // defined already
    t.Open();
    EXPECT_EQ(&t.FieldByName("Castka"), &castka);
    EXPECT_EQ(castka.Index(), 2); // the column's place
    EXPECT_DOUBLE_EQ(castka.AsFloat(), 10);
    EXPECT_EQ(t.FieldByName("Jmeno").AsString(), "Adam");
    EXPECT_TRUE(t.FieldByName("Jmeno").AutoCreated());
    EXPECT_THROW(t.AddDataField("Novy", TFieldType::ftString, 5), EDatabaseError); // only while closed
    t.Close();

    RebuildWithout("Castka");
    try {
        t.Open();
        ADD_FAILURE() << "the program's field has no column";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Pole 'CASTKA' nebylo nalezeno.");
    }
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(t.FindField("Castka"), &castka); // still the program's
    EXPECT_EQ(castka.DisplayLabel(), "Částka");

    // Back on a table that has the column, the same object opens with it.
    DeleteTable(*db, "Osoby.DB");
    CreateTable(*db, PeopleDef());
    TTable& w = OpenTable("Osoby.DB");
    w.Open();
    AddPerson(w, 3, "Cyril", 30);
    w.Close();
    t.Open();
    EXPECT_EQ(&t.FieldByName("Castka"), &castka);
    EXPECT_DOUBLE_EQ(castka.AsFloat(), 30);
    EXPECT_EQ(t.FieldCount(), 4);
}

// Numbers align right and texts left, also when the dataset sets a kept
// field's type anew: at the open, from its column, or when the program gives
// an auto-created field its type. An alignment the program chose stays.
TEST_F(FieldsAndNames, AFieldsAlignmentFollowsTheTypeTheDatasetSets)
{
    TTable& t = OpenTable("Osoby.DB");
    TField& castka = t.AddDataField("Castka", TFieldType::ftString, 10); // the column is a number
    TField& cislo = t.AddDataField("Cislo", TFieldType::ftString, 10);
    cislo.Alignment = Qt::AlignHCenter;
    EXPECT_EQ(castka.Alignment, Qt::AlignLeft);
    t.Open();
    TField& jmeno = t.FieldByName("Jmeno");
    struct Case {
        const TField& field;
        TFieldType type;
        Qt::Alignment alignment;
    };
    for (const Case& c : {Case{castka, TFieldType::ftFloat, Qt::AlignRight},
                          Case{cislo, TFieldType::ftInteger, Qt::AlignHCenter},
                          Case{jmeno, TFieldType::ftString, Qt::AlignLeft}}) {
        EXPECT_EQ(c.field.DataType(), c.type) << c.field.FieldName().toStdString();
        EXPECT_EQ(c.field.Alignment, c.alignment) << c.field.FieldName().toStdString();
    }
    t.Close();
    // An auto-created field the program types as a number.
    EXPECT_EQ(&t.AddDataField("Jmeno", TFieldType::ftInteger), &jmeno);
    EXPECT_EQ(jmeno.Alignment, Qt::AlignRight);
}

TEST_F(FieldsAndNames, AFailedOpenKeepsEveryFieldObject)
{
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    TField* jmeno = &t.FieldByName("Jmeno");
    jmeno->Tag = 3;
    t.Close();
    t.SetIndexName("Není takový"); // Open fails after the fields were set aside
    EXPECT_THROW(t.Open(), EDatabaseError);
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(t.FindField("Jmeno"), jmeno);
    t.SetIndexName("");
    t.Open();
    EXPECT_EQ(&t.FieldByName("Jmeno"), jmeno);
    EXPECT_EQ(jmeno->Tag, 3);
    EXPECT_EQ(t.FieldCount(), 4);
}

// A field is found by its name in any case, also when the fields change after
// a lookup: a calculated field added, a column gone at the next open, a name
// outside ASCII.
TEST_F(FieldsAndNames, AFieldIsFoundInAnyCaseAfterEveryChangeOfTheFields)
{
    TTable& t = OpenTable("Osoby.DB");
    EXPECT_EQ(t.FindField("Jmeno"), nullptr); // looked up before any field exists
    TField& celkem = t.AddCalcField("Celkem", TFieldType::ftFloat);
    EXPECT_EQ(t.FindField("CELKEM"), &celkem);
    t.Open();
    TField* jmeno = &t.FieldByName("Jmeno");
    for (const char* name : {"Jmeno", "JMENO", "jmeno", "jMeNo"})
        EXPECT_EQ(t.FindField(name), jmeno) << name;
    EXPECT_EQ(t.FindField("Jmen"), nullptr);
    EXPECT_EQ(t.FindField("Jmeno "), nullptr);
    EXPECT_EQ(t.FindField("celkem"), &celkem);
    t.Close();

    TField& castkaKc = t.AddCalcField("ČástkaKč", TFieldType::ftFloat);
    for (const char* name : {"ČástkaKč", "čÁSTKAkČ"})
        EXPECT_EQ(t.FindField(QString::fromUtf8(name)), &castkaKc) << name;
    EXPECT_EQ(t.FindField("jmeno"), jmeno); // the others still by any case

    RebuildWithout("Jmeno");
    t.Open();
    EXPECT_EQ(t.FindField("jmeno"), nullptr);
    ASSERT_NE(t.FindField("POZNAMKA"), nullptr);
    EXPECT_EQ(t.FindField("Poznamka")->FieldName(), "Poznamka");
    EXPECT_EQ(t.FindField("celkem"), &celkem);
}

// --- table names --------------------------------------------------------------------------

TEST_F(FieldsAndNames, AFileNameAndTheBaseNameInAnyCaseNameOneTable)
{
    TTableDef d = PeopleDef("LPokl"); // stored under its base name, as the schema creates it
    CreateTable(*db, d);
    for (const char* name : {"LPokl.DB", "lpokl", "LPOKL", "lpokl.db", "LPokl"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(TableExists(*db, name));
        EXPECT_EQ(ReadTableDef(*db, name).TableName, "LPokl");
    }
    EXPECT_THROW(CreateTable(*db, PeopleDef("lpokl.DB")), EDBEngineError); // exists already
    // A table stored under its file name answers to the base name as well.
    EXPECT_TRUE(TableExists(*db, "osoby"));
    EXPECT_FALSE(TableExists(*db, "Osob"));

    TTable& byFile = OpenTable("LPokl.DB");
    TTable& byBase = OpenTable("lpokl");
    byFile.Open();
    byBase.Open();
    EXPECT_EQ(byFile.TableName(), "LPokl.DB"); // the name as the program gave it
    EXPECT_EQ(byFile.QualifiedName(), byBase.QualifiedName());
    EXPECT_EQ(byFile.RecordCount(), 0);
    AddPerson(byBase, 1, "Adam");
    // A write under one name is seen under the other without a refresh.
    EXPECT_EQ(byFile.RecordCount(), 1);
    byFile.Refresh();
    EXPECT_EQ(byFile.FieldByName("Jmeno").AsString(), "Adam");
}

TEST_F(FieldsAndNames, LocksOfEitherFormOfANameMeetEachOther)
{
    using orbela::db::locks::ELockError;
    using orbela::db::locks::TLockFile;
    const QString file = db->FilePath();
    TLockFile mine(file, "ja");
    TLockFile other(file, "on");
    mine.OpenTableExclusive("LPokl.DB");
    EXPECT_THROW(other.OpenTable("LPOKL"), ELockError);
    EXPECT_THROW(other.OpenTable("lpokl.db"), ELockError);
    mine.CloseTableExclusive("lpokl");
    other.OpenTable("LPOKL");
    EXPECT_TRUE(other.TryLockRecord("LPokl", 7));
    EXPECT_FALSE(mine.TryLockRecord("LPokl.DB", 7));
}

// --- filter errors -------------------------------------------------------------------------

TEST_F(FieldsAndNames, ABadFilterAtOpenIsADatabaseErrorAndLeavesTheTableFree)
{
    orbela::db::locks::TFileLockProvider provider("ja");
    session->SetLockProvider(&provider);
    TTable& t = OpenTable("osoby");
    t.Exclusive = true;
    t.SetFilter("(Castka > 5) and");
    t.SetFiltered(true);
    try {
        t.Open();
        ADD_FAILURE() << "a bad filter must raise";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Chybná podmínka filtru"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(t.Active());
    // The failed open holds no lock on the table.
    orbela::db::locks::TLockFile other(db->FilePath(), "on");
    EXPECT_NO_THROW(other.OpenTableExclusive("Osoby.DB"));
    other.CloseTableExclusive("Osoby.DB");
    t.SetFilter("Castka > 15");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.FieldByName("Jmeno").AsString(), "Bára");
    EXPECT_THROW(other.OpenTable("OSOBY"), orbela::db::locks::ELockError); // now it is held
    t.Close();
    session->SetLockProvider(nullptr);
}

// --- steps around the events -------------------------------------------------------------

TEST_F(FieldsAndNames, EveryEventRunsThroughItsStepAndTheStepRunsWithoutAHandler)
{
    auto owned = std::make_unique<TSteppedTable>(*session);
    TSteppedTable& t = *owned;
    t.SetDatabase(db.get());
    t.SetTableName("Osoby.DB");
    t.AddCalcField("Popis", TFieldType::ftString, 10);
    std::vector<std::string> log;
    t.log = &log;
    TDataSet& asDataSet = t;
    for (const char* name : kNotifySlots)
        SlotOf(asDataSet, name) = [&log, name](TDataSet&) { log.push_back(name); };

    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"open", [&] { t.Open(); }},
        {"next", [&] { t.Next(); }},
        {"edit", [&] { t.Edit(); }},
        {"post", [&] { t.FieldByName("Jmeno").SetAsString("Eva"); t.Post(); }},
        {"insert", [&] { t.Insert(); t.FieldByName("Cislo").SetAsInteger(9); }},
        {"cancel", [&] { t.Cancel(); }},
        {"locate", [&] { t.Locate("Cislo", 1); }},
        {"find key", [&] { t.FindKey({2}); }},
        {"find nearest", [&] { t.FindNearest({1}); }},
        {"delete", [&] { t.Delete(); }},
        {"close", [&] { t.Close(); }},
    };
    // Each slot's call comes right after its own step.
    std::vector<std::string> withHandlers;
    for (const auto& [name, run] : steps) {
        SCOPED_TRACE(name);
        log.clear();
        run();
        ASSERT_FALSE(log.empty());
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].rfind("do:", 0) == 0) {
                withHandlers.push_back(log[i]);
                ASSERT_LT(i + 1, log.size());
                EXPECT_EQ("do:" + log[i + 1], log[i]);
            } else {
                ASSERT_GT(i, 0u);
                EXPECT_EQ(log[i - 1], "do:" + log[i]) << "a slot ran without its step";
            }
        }
    }
    // With the slots empty the same steps run.
    for (const char* name : kNotifySlots)
        SlotOf(asDataSet, name) = nullptr;
    EmptyTable(*db, "Osoby.DB");
    TTable& w = OpenTable("Osoby.DB");
    w.Open();
    AddPerson(w, 1, "Adam", 10);
    AddPerson(w, 2, "Bára", 20);
    w.Close();
    std::vector<std::string> bare;
    for (const auto& [name, run] : steps) {
        log.clear();
        run();
        bare.insert(bare.end(), log.begin(), log.end());
    }
    EXPECT_EQ(bare, withHandlers);
}

// Dates, times and stamps are read from and written to their stored ISO texts
// directly: every value reads and shows as Qt's own parser and formatter give it.
TEST(StoredDates, ReadShowAndStoreAsQtWouldOverTheYears)
{
    for (QDate d(1, 1, 1); d.year() <= 9999; d = d.addDays(d.year() < 1890 || d.year() > 2110 ? 97 : 1)) {
        const QString iso = d.toString(QStringLiteral("yyyy-MM-dd"));
        ASSERT_EQ(TField::FromStored(TFieldType::ftDate, iso).toDate(), d) << iso.toStdString();
        ASSERT_EQ(TField::ToStored(TFieldType::ftDate, d).toString(), iso);
        ASSERT_EQ(TField::ToStored(TFieldType::ftDate, iso).toString(), iso);
    }
    const QTime times[] = {QTime(0, 0), QTime(9, 5, 7, 3), QTime(23, 59, 59, 999), QTime(12, 0, 0, 500)};
    for (const QTime& t : times) {
        const QString iso = t.toString(QStringLiteral("HH:mm:ss.zzz"));
        EXPECT_EQ(TField::FromStored(TFieldType::ftTime, iso).toTime(), t);
        EXPECT_EQ(TField::ToStored(TFieldType::ftTime, t).toString(), iso);
        const QDateTime stamp(QDate(2024, 2, 29), t, Qt::UTC);
        const QString isoStamp = stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        EXPECT_EQ(TField::FromStored(TFieldType::ftDateTime, isoStamp).toDateTime(), stamp);
        EXPECT_EQ(TField::FromStored(TFieldType::ftDateTime, isoStamp).toDateTime().timeSpec(), Qt::UTC);
        EXPECT_EQ(TField::ToStored(TFieldType::ftDateTime, stamp).toString(), isoStamp);
    }
    // Texts that are not the stored form read as Qt reads them (nothing valid);
    // storing them is refused.
    for (const char* bad : {"2024-02-30", "2024-2-03", "2024-02-03x", "abcd-ef-gh", "", "24-02-03"}) {
        EXPECT_FALSE(TField::FromStored(TFieldType::ftDate, QString::fromLatin1(bad)).toDate().isValid()) << bad;
        EXPECT_THROW(TField::ToStored(TFieldType::ftDate, QString::fromLatin1(bad)), EDatabaseError) << bad;
    }
    EXPECT_FALSE(TField::FromStored(TFieldType::ftTime, QStringLiteral("24:00:00.000")).toTime().isValid());
}

TEST_F(FieldsAndNames, DatesAndStampsShowAsDayMonthYear)
{
    TTableDef d;
    d.TableName = "Data.DB";
    d.FieldDefs.Add("Datum", TFieldType::ftDate);
    d.FieldDefs.Add("Zmena", TFieldType::ftDateTime);
    d.FieldDefs.Add("Cas", TFieldType::ftTime);
    CreateTable(*db, d);
    TTable& t = OpenTable("Data.DB");
    t.Open();
    const struct {
        QDate date;
        QTime time;
        const char *date_, *stamp, *clock;
    } cases[] = {
        {QDate(2025, 2, 3), QTime(7, 5, 9), "3.2.2025", "3.2.2025 7:05:09", "7:05:09"},
        {QDate(1999, 12, 31), QTime(23, 59, 59, 999), "31.12.1999", "31.12.1999 23:59:59", "23:59:59"},
        {QDate(905, 10, 1), QTime(0, 0), "1.10.0905", "1.10.0905 0:00:00", "0:00:00"},
    };
    for (const auto& c : cases) {
        t.Append();
        t.FieldByName("Datum").SetValue(c.date);
        t.FieldByName("Zmena").SetValue(QDateTime(c.date, c.time, Qt::UTC));
        t.FieldByName("Cas").SetValue(c.time);
        t.Post();
        t.Refresh();
        for (const TField* f : {&t.FieldByName("Datum"), &t.FieldByName("Zmena"), &t.FieldByName("Cas")}) {
            const QString expected = QString::fromLatin1(f->FieldName() == "Datum" ? c.date_ : f->FieldName() == "Zmena" ? c.stamp : c.clock);
            EXPECT_EQ(f->AsString(), expected);
            EXPECT_EQ(f->DisplayText(), expected);
        }
        EXPECT_EQ(t.FieldByName("Datum").AsString(), c.date.toString(QStringLiteral("d.M.yyyy")));
    }
}

// A computed column of a query takes the type of its first value that is not
// NULL, in program and in report SQL alike.
TEST_F(FieldsAndNames, AComputedColumnIsTypedByItsFirstValueThatIsNotNull)
{
    TTableDef d;
    d.TableName = "Stavy.DB";
    d.FieldDefs.Add("Poradi", TFieldType::ftInteger);
    d.FieldDefs.Add("Poc", TFieldType::ftFloat);
    d.FieldDefs.Add("Kon", TFieldType::ftFloat);
    CreateTable(*db, d);
    TTable& t = OpenTable("Stavy.DB");
    t.Open();
    t.Append();
    t.FieldByName("Poradi").SetAsInteger(1);
    t.Post();
    t.Append();
    t.FieldByName("Poradi").SetAsInteger(2);
    t.FieldByName("Poc").SetAsFloat(1000);
    t.FieldByName("Kon").SetAsFloat(1040.5);
    t.Post();
    for (const bool report : {false, true}) {
        SCOPED_TRACE(report);
        TQuery q(*session);
        q.SetReportSql(report);
        q.SetSQL("SELECT Kon - Poc AS Rozdil, Poradi * 2 AS Dvakrat FROM \"Stavy.DB\" ORDER BY Poradi");
        q.Open();
        EXPECT_EQ(q.FieldByName("Rozdil").DataType(), TFieldType::ftFloat);
        EXPECT_EQ(q.FieldByName("Dvakrat").DataType(), TFieldType::ftInteger);
        q.Last();
        EXPECT_EQ(q.FieldByName("Rozdil").AsFloat(), 40.5);
    }
}

// A computed column without a single value (an answer without rows, a sum
// over none) is typed by its expression: a sum by what it sums, arithmetic as a
// number, a text as text, in program and in report SQL alike.
TEST_F(FieldsAndNames, AComputedColumnWithoutAValueIsTypedByWhatItComputes)
{
    TTableDef d;
    d.TableName = "Stavy.DB";
    d.FieldDefs.Add("Poradi", TFieldType::ftInteger);
    d.FieldDefs.Add("Poc", TFieldType::ftFloat);
    d.FieldDefs.Add("Nazev", TFieldType::ftString, 20);
    d.FieldDefs.Add("Datum", TFieldType::ftDate);
    CreateTable(*db, d);
    const struct {
        const char* sql;   // over the empty table
        const char* field;
        TFieldType type;
    } cases[] = {
        {"SELECT Poradi, SUM(Poc) AS Celkem FROM \"Stavy.DB\" GROUP BY Poradi", "Celkem", TFieldType::ftFloat},
        {"SELECT SUM(Poc) AS Celkem FROM \"Stavy.DB\"", "Celkem", TFieldType::ftFloat},   // one row, NULL
        {"SELECT Poradi, SUM(Poradi) FROM \"Stavy.DB\" GROUP BY Poradi", "SUM OF Poradi", TFieldType::ftInteger},
        {"SELECT Poradi, SUM(S.Poc) FROM \"Stavy.DB\" S GROUP BY Poradi", "SUM OF Poc", TFieldType::ftFloat},
        {"SELECT Poradi, SUM(DISTINCT Poc) AS S FROM \"Stavy.DB\" GROUP BY Poradi", "S", TFieldType::ftFloat},
        {"SELECT Poradi, TOTAL(Poradi) AS T FROM \"Stavy.DB\" GROUP BY Poradi", "T", TFieldType::ftFloat},
        {"SELECT Poradi, SUM(CASE Nazev WHEN 'a' THEN Poc ELSE -Poc END) AS S FROM \"Stavy.DB\" GROUP BY Poradi", "S",
         TFieldType::ftFloat},
        {"SELECT Poradi, SUM(Poc) - SUM(Poradi) AS Rozdil FROM \"Stavy.DB\" GROUP BY Poradi", "Rozdil",
         TFieldType::ftFloat},
        {"SELECT Poradi, SUM(K) AS S FROM (SELECT Poradi, Poc AS K FROM \"Stavy.DB\") GROUP BY Poradi", "S",
         TFieldType::ftFloat},
        {"SELECT Poradi, COUNT(*) AS Pocet FROM \"Stavy.DB\" GROUP BY Poradi", "Pocet", TFieldType::ftInteger},
        {"SELECT Poradi, MAX(Datum) AS Posledni FROM \"Stavy.DB\" GROUP BY Poradi", "Posledni", TFieldType::ftDate},
        {"SELECT (Poc - Poradi) * 2 AS Dvakrat FROM \"Stavy.DB\"", "Dvakrat", TFieldType::ftFloat},
        {"SELECT '' AS Znacka, Nazev || 'x' AS Jmeno FROM \"Stavy.DB\"", "Znacka", TFieldType::ftString},
        {"SELECT '' AS Znacka, Nazev || '-x' AS Jmeno FROM \"Stavy.DB\"", "Jmeno", TFieldType::ftString},
        {"SELECT CASE WHEN Poradi > 1 THEN 'a-b' ELSE 'c' END AS Druh FROM \"Stavy.DB\"", "Druh", TFieldType::ftString},
        {"SELECT Poradi, SUM(Poc) AS S FROM \"Stavy.DB\" GROUP BY Poradi UNION ALL"
         " SELECT Poradi, SUM(Poc) FROM \"Stavy.DB\" WHERE Poradi > 5 GROUP BY Poradi", "S",
         TFieldType::ftFloat},
    };
    for (const bool report : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.sql) + (report ? " (report)" : ""));
            TQuery q(*session);
            q.SetReportSql(report);
            q.SetSQL(QString::fromUtf8(c.sql));
            q.Open();
            EXPECT_EQ(q.FieldByName(QString::fromUtf8(c.field)).DataType(), c.type);
        }
}

// A number typed as text reads with a decimal point or the Czech decimal comma;
// a comma is never taken for a group separator.
TEST(StoredNumbers, ATypedNumberReadsWithAPointOrTheCzechCommaNeverWithACommaAsGroups)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1,250", 1.25}, {"0,005", 0.005}, {"1,25", 1.25}, {"12,5", 12.5}, {"1.5", 1.5},
        {"-3,75", -3.75}, {" 42 ", 42}, {"1e3", 1000}, {"1000000,01", 1000000.01},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TField::ToStored(TFieldType::ftFloat, QString::fromUtf8(c.text)).toDouble(), c.value) << c.text;
    for (const char* bad : {"1,2,3", "abc", "1.2.3"})
        EXPECT_THROW(TField::ToStored(TFieldType::ftFloat, QString::fromLatin1(bad)), EDatabaseError) << bad;
}

// Numbers are shown as Qt's Czech locale shows them, to the character: at a
// format's decimals, grouped or not, and at fifteen significant digits without
// a format. The cases hold what a faster writer of digits gets wrong first:
// exact ties (Qt rounds them half up), carries into a new digit, results that
// round to zero, the limits of the plain form and what is no number at all.
TEST(StoredNumbers, NumbersShowAsQtsCzechLocaleWritesThem)
{
    const QLocale grouped(QLocale::Czech, QLocale::CzechRepublic);
    QLocale plain = grouped;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    std::vector<double> values = {
        0.0, -0.0, 0.125, 0.375, -0.125, 2.5, 3.5, -2.5, 0.5, 1.005, 2.675, 1.115, 0.045, 1234.5, -1234.5,
        999.995, 999999.995, 9.995, 0.001, -0.001, -0.004, 0.0049, 1e-4, 9.99e-5, 1.5e-7, 123456789012.345,
        99999999999999.99, 999999999999999.9, 1e15, -1e15, 1e16, 1e20, 1.0 + std::ldexp(1.0, -15),
        100000000000000.5, 12345678901234.25, 0.1 + 0.2, 1.0 / 3, -2.0 / 3, 1e300, -1e-300,
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};
    // Amounts of money in hundredths and thousandths, and arbitrary doubles.
    quint64 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed;
    };
    for (int i = 0; i < 3000; ++i) {
        values.push_back(double(qint64(next() % 2000000001) - 1000000000) / 100.0);
        values.push_back(double(qint64(next() % 20000001) - 10000000) / 1000.0);
        const quint64 bits = next();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        values.push_back(d);
        values.push_back(std::ldexp(double(next() % 1000000), -int(next() % 40)));
        // Fourteen to sixteen significant digits at every scale, where the
        // shortest digits of a number stop being its fifteen-digit ones.
        const double digits = double(next() % 9000000000000000ull + 1000000000000000ull);
        values.push_back(digits / std::pow(10.0, double(1 + next() % 21)));
    }
    // Just below and above the powers of ten.
    for (int e = -4; e <= 15; ++e) {
        const double p = std::pow(10.0, e);
        values.insert(values.end(), {std::nextafter(p, 0.0), std::nextafter(p, 2 * p), -std::nextafter(p, 0.0),
                                     p - p * 1e-15, p + p * 1e-14});
    }
    for (const double v : values) {
        const std::string what = QByteArray::number(v, 'g', 17).toStdString();
        ASSERT_EQ(FormatPlainNumber(v), grouped.toString(v, 'g', 15).remove(QChar(0xA0))) << what;
        for (const char* fmt : {"0", "0.0", "0.00", "0.000", "#,##0.00", "#,##0"}) {
            const QString f = QString::fromLatin1(fmt);
            const int dot = int(f.indexOf(QLatin1Char('.')));
            const int decimals = dot < 0 ? 0 : int(f.size() - dot - 1);
            const QLocale& l = f.contains(QLatin1Char(',')) ? grouped : plain;
            ASSERT_EQ(FormatNumber(v, f), l.toString(v, 'f', decimals)) << what << " " << fmt;
        }
    }
}

// A number field takes only finite numbers, and one kept at fixed decimals
// (an amount of money) only what its decimals leave of fifteen digits: a
// refused value names the range and leaves the field and the row as they were.
TEST_F(FieldsAndNames, ANumberBeyondTheFieldsRangeIsRefusedWithTheRange)
{
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    TField& castka = t.FieldByName("Castka");
    const struct {
        int decimals;
        const char* text;
        bool accepted;
    } cases[] = {
        {2, "9999999999999.99", true},   {2, "-9999999999999,99", true}, {2, "1e308", false},
        {2, "10000000000000", false},    {2, "-1e13", false},            {-1, "1e308", true},
        {-1, "-1e300", true},            {0, "999999999999999", true},   {0, "1e15", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        castka.Decimals = c.decimals;
        t.First();
        t.Edit();
        castka.SetAsFloat(12.5);
        if (c.accepted) {
            castka.SetText(QString::fromLatin1(c.text));
            EXPECT_DOUBLE_EQ(castka.AsFloat(), TField::ToStored(TFieldType::ftFloat, QString::fromLatin1(c.text)).toDouble());
        } else {
            try {
                castka.SetText(QString::fromLatin1(c.text));
                ADD_FAILURE() << "accepted";
            } catch (const EDatabaseError& e) {
                const QString range = c.decimals == 2 ? "od -9 999 999 999 999,99 do 9 999 999 999 999,99"
                                                      : "od -999 999 999 999 999 do 999 999 999 999 999";
                EXPECT_TRUE(QString(e.Message()).replace(QChar(0xA0), u' ').contains(range)) << e.Message().toStdString();
            }
            EXPECT_EQ(castka.AsFloat(), 12.5);
        }
        t.Cancel();
    }
    // Nothing that is no finite number, whatever the decimals.
    castka.Decimals = -1;
    t.Edit();
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(castka.SetAsFloat(bad), EDatabaseError);
    t.Cancel();
}

// An amount kept at hundredths shows and edits its two decimals without a
// format of its own; a format of its own wins, and a plain number shows as
// many decimals as it has.
TEST_F(FieldsAndNames, AnAmountKeptAtHundredthsShowsTwoDecimalsUnlessItHasAFormat)
{
    TTable& t = OpenTable("Osoby.DB");
    t.Open();
    TField& castka = t.FieldByName("Castka");
    const struct {
        int decimals;
        const char* format;
        double value;
        const char* shown;
        const char* edited;
    } cases[] = {
        {2, "", 1290.5, "1290,50", "1290,50"},     {2, "", 1.2, "1,20", "1,20"},
        {2, "", -10000, "-10000,00", "-10000,00"}, {2, "#,##0.00", 1290.5, "1\u00a0290,50", "1290,50"},
        {0, "", 42, "42", "42"},                   {-1, "", 1290.5, "1290,5", "1290,5"},
    };
    for (const auto& c : cases) {
        castka.Decimals = c.decimals;
        castka.DisplayFormat = QString::fromUtf8(c.format);
        t.Append();
        t.FieldByName("Cislo").SetAsInteger(1);
        castka.SetAsFloat(c.value);
        EXPECT_EQ(castka.DisplayText(), QString::fromUtf8(c.shown)) << c.shown;
        EXPECT_EQ(castka.Text(), QString::fromUtf8(c.edited)) << c.shown;
        // The widest value the format prints is at least as wide as this one.
        EXPECT_GE(WidestDisplayText(castka).size(), castka.DisplayText().size()) << c.shown;
        t.Cancel();
    }
}

// A yes/no field takes a yes or a no in either language; an unknown word is
// refused, never stored as a no.
TEST_F(FieldsAndNames, AYesNoFieldTakesAYesOrANoNeverAnUnknownWord)
{
    TTableDef d;
    d.TableName = "Obce.DB";
    d.FieldDefs.Add("Obec", TFieldType::ftString, 20);
    d.FieldDefs.Add("HlavniPosta", TFieldType::ftBoolean);
    CreateTable(*db, d);
    TTable& t = OpenTable("Obce.DB");
    t.Open();
    TField& posta = t.FieldByName("HlavniPosta");
    const struct {
        const char* typed;
        int stored; // -1: refused, the value stays
    } cases[] = {{"Ano", 1}, {"ne", 0}, {"True", 1}, {"false", 0}, {"1", 1}, {"0", 0}, {"", 0},
                 {"Praha", -1}, {"nevím", -1}};
    for (const auto& c : cases) {
        t.Append();
        posta.SetAsBoolean(true);
        if (c.stored < 0)
            EXPECT_THROW(posta.SetAsString(QString::fromUtf8(c.typed)), EDatabaseError) << c.typed;
        else
            posta.SetAsString(QString::fromUtf8(c.typed));
        EXPECT_EQ(posta.AsBoolean(), c.stored != 0) << c.typed;
        t.Cancel();
    }
}
