/*
 * Gives each test a session, a database "OrbelaLS" in LDATA/S, and helpers that describe, open,
 * fill and count tables. OpenTable hands out references to tables the fixture owns, so a test must
 * not use them after TearDown. The helpers need session and db, so a derived fixture with its own
 * SetUp calls this one first.
 */
#pragma once
// A session on a fresh main file and data folders inside a per-test temporary folder.

#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace orbela::db::test {

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = std::make_unique<TSession>(tmp.file("main.sqlite"));
        db = std::make_unique<TDatabase>(*session, "OrbelaLS", Folder("LDATA/S"));
    }
    void TearDown() override
    {
        // Released in reverse order of creation, because tables refer to the database and both to
        // the session. The folder tmp goes last, with the fixture itself, once the files are
        // closed.
        tables.clear();
        db.reset();
        session.reset();
    }
    QString Folder(const QString& rel)
    {
        QDir(tmp.path()).mkpath(rel);
        return tmp.file(rel);
    }
    // A table "Osoby.DB": Jmeno A20, Cislo I, Castka N, Datum D; primary on Cislo,
    // secondary "Podle jména" (case-insensitive) on Jmeno.
    TTableDef PeopleDef(const QString& name = "Osoby.DB")
    {
        TTableDef d;
        d.TableName = name;
        d.FieldDefs.Add("Cislo", TFieldType::ftInteger, 0, true);
        d.FieldDefs.Add("Jmeno", TFieldType::ftString, 20);
        d.FieldDefs.Add("Castka", TFieldType::ftFloat);
        d.FieldDefs.Add("Datum", TFieldType::ftDate);
        d.IndexDefs.Add("", "Cislo", ixPrimary);
        d.IndexDefs.Add("Podle jména", "Jmeno", ixCaseInsensitive);
        return d;
    }
    TTable& OpenTable(const QString& name, TDatabase* on = nullptr)
    {
        // Held by pointer, so references handed out earlier stay valid when the vector grows. The
        // table is returned closed.
        tables.push_back(std::make_unique<TTable>(*session));
        TTable& t = *tables.back();
        t.SetDatabase(on ? on : db.get());
        t.SetTableName(name);
        return t;
    }
    void AddPerson(TTable& t, qint64 cislo, const QString& jmeno, double castka = 0)
    {
        t.Append();
        t.FieldByName("Cislo").SetAsInteger(cislo);
        t.FieldByName("Jmeno").SetAsString(jmeno);
        t.FieldByName("Castka").SetAsFloat(castka);
        t.Post();
    }
    qint64 Scalar(const QString& sql)
    {
        TStmt st(*session, sql);
        // -1 means no row came back; a count over an empty table gives 0.
        return st.Step() ? st.Int64(0) : -1;
    }

    orbela::test::TempDir tmp;
    std::unique_ptr<TSession> session;
    std::unique_ptr<TDatabase> db;
    std::vector<std::unique_ptr<TTable>> tables;
};

} // namespace orbela::db::test
