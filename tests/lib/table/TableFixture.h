/*
 * Gives the table tests a throwaway session in a temporary folder and hands out tables that it
 * owns. SetUp builds from the bottom up, session, then database, then the tables in it, and
 * TearDown takes them apart the other way round. The helpers that make tables return references
 * into two owning lists, so a test can use them until it ends but must not delete them. Those that
 * fill or count records open a plain table of their own, leaving the cursor and handlers of the
 * table under test alone.
 */
#pragma once
// A session on fresh files in a per-test folder with a small table "Osoby.DB"
// (Cislo I primary, Jmeno A20 with a case-insensitive index "Jmena", Castka N,
// Plati L, Datum D, Pozn M) and a journal table "Denik.DB" for handlers that
// write, the scripted message service and the application title "Orbela".

#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

#include "support/QtPrinters.h"

namespace orbela::lib::test {

class TableFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys::SetApplicationTitle(QStringLiteral("Orbela"));
        ui::IsTransactionOpen = [] { return db::AnyTransactionOpen(); };
        session = std::make_unique<db::TSession>(tmp.file("main.sqlite"));
        QDir(tmp.path()).mkpath("LDATA/S");
        db = std::make_unique<db::TDatabase>(*session, "OrbelaLS", tmp.file("LDATA/S"));
        db::CreateTable(*db, PeopleDef());
        db::TTableDef journal;
        journal.TableName = "Denik.DB";
        journal.FieldDefs.Add("Text", db::TFieldType::ftString, 40);
        db::CreateTable(*db, journal);
    }
    void TearDown() override
    {
        // Tables hold the session and the database, and the database the session, so they must go
        // in this order; a table destroyed later would be left pointing at freed objects.
        tables.clear();
        plain.clear();
        db.reset();
        session.reset();
        ui::IsTransactionOpen = nullptr;
    }
    static db::TTableDef PeopleDef()
    {
        db::TTableDef d;
        d.TableName = "Osoby.DB";
        d.FieldDefs.Add("Cislo", db::TFieldType::ftInteger, 0, true);
        d.FieldDefs.Add("Jmeno", db::TFieldType::ftString, 20);
        d.FieldDefs.Add("Castka", db::TFieldType::ftFloat);
        d.FieldDefs.Add("Plati", db::TFieldType::ftBoolean);
        d.FieldDefs.Add("Datum", db::TFieldType::ftDate);
        d.FieldDefs.Add("Pozn", db::TFieldType::ftMemo);
        d.IndexDefs.Add("", "Cislo", db::ixPrimary);
        d.IndexDefs.Add("Jmena", "Jmeno", db::ixCaseInsensitive);
        return d;
    }
    // A closed TFTable on a table of the fixture, without confirmations.
    TFTable& NewTable(const QString& name = "Osoby.DB")
    {
        // The list holds pointers, so references handed out earlier stay valid when it grows.
        tables.push_back(std::make_unique<TFTable>(*session));
        TFTable& t = *tables.back();
        t.SetDatabase(db.get());
        t.SetTableName(name);
        // remove() changes the string in place, hence the copy; "Osoby.DB" gives "tbOsoby".
        t.Name = "tb" + QString(name).remove(".DB");
        t.DisplayLabel = "Osoby";
        t.ConfirmUsrPost = false;
        t.ConfirmUsrDelete = false;
        return t;
    }
    db::TTable& NewPlainTable(const QString& name)
    {
        plain.push_back(std::make_unique<db::TTable>(*session));
        db::TTable& t = *plain.back();
        t.SetDatabase(db.get());
        t.SetTableName(name);
        return t;
    }
    // Adds records without questions or handlers.
    void Fill(const QList<QPair<int, QString>>& rows)
    {
        db::TTable& t = NewPlainTable("Osoby.DB");
        t.Open();
        for (const auto& r : rows) {
            t.Append();
            t.FieldByName("Cislo").SetAsInteger(r.first);
            t.FieldByName("Jmeno").SetAsString(r.second);
            t.Post();
        }
        t.Close();
    }
    void FillNumbers(int n)
    {
        QList<QPair<int, QString>> rows;
        // Three, for example, gives 1 "P1", 2 "P2" and 3 "P3"; numbering starts at 1 each time, so
        // a second call would repeat the primary keys.
        for (int i = 1; i <= n; ++i)
            rows << qMakePair(i, QStringLiteral("P%1").arg(i));
        Fill(rows);
    }
    qint64 Count(const QString& table = "Osoby.DB")
    {
        db::TTable& t = NewPlainTable(table);
        t.Open();
        const qint64 n = t.RecordCount();
        t.Close();
        return n;
    }
    QVariant StoredValue(int cislo, const QString& column)
    {
        db::TTable& t = NewPlainTable("Osoby.DB");
        t.Open();
        const QString from = t.QualifiedName();
        // SQL reads the stored value past the table's fields and handlers. Identifiers cannot be
        // bound and go into the text; the number is bound, from index 1, while result columns
        // count from 0.
        db::TStmt st(*session, QStringLiteral("SELECT \"%1\" FROM %2 WHERE Cislo = ?").arg(column, from));
        st.Bind(1, cislo);
        QVariant v = st.Step() ? st.Column(0) : QVariant(QStringLiteral("<no row>"));
        t.Close();
        return v;
    }
    void Goto(TFTable& t, int cislo)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(t.Locate("Cislo", cislo));
    }
    int Current(TFTable& t) { return int(t.FieldByName("Cislo").AsInteger()); }

    // Declared first and so destroyed last, after the session that has its file in it.
    orbela::test::TempDir tmp;
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> db;
    std::vector<std::unique_ptr<TFTable>> tables;
    std::vector<std::unique_ptr<db::TTable>> plain;
};

} // namespace orbela::lib::test
