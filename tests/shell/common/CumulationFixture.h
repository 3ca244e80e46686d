/*
 * Gives each test a fresh database in a temporary folder, with table objects ready to be opened.
 * SetUp builds the session, the database, the stored tables and then the table objects, and leaves
 * these closed, so a test or derived fixture opens the ones it needs. Test rows go in through
 * plain SQL and so pass by the handlers and confirmations of the table objects. VehicleValue and
 * Count read the same way, which shows what is stored and not what an edit holds. A derived SetUp
 * has to call this one first.
 */
#pragma once
// The office tables on a real data folder: vehicles "Kauta.DB" (the masters),
// trips "Kjizdy.DB" (the details), routes "Kcesty.DB" (a second master of the
// trips), mail "Kposta.DB" (a composite key and a secondary index) and a
// journal-like table "Denik.DB" for handlers that write; the
// scripted message service failing any box shown inside a transaction.

#include "data/schema/DatabaseTableStore.h"
#include "data/schema/Schema.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/tables/TableUtils.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/TempDir.h"

#include <QDate>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>

#include "support/QtPrinters.h"

namespace orbela::shell::test {

class CumulationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys::SetApplicationTitle(QStringLiteral("Orbela"));
        // This hook is global and outlives the fixture, so TearDown clears it again.
        ui::IsTransactionOpen = [] { return db::AnyTransactionOpen(); };
        session = std::make_unique<db::TSession>(tmp.file("main.sqlite"));
        QDir(tmp.path()).mkpath("KData/S");
        db = std::make_unique<db::TDatabase>(*session, "OrbelaKS", tmp.file("KData/S"));
        // The columns come from the program's own schema, so the tests run on the same definitions
        // as the program.
        for (const char* name : {"Kauta", "Kjizdy", "Kcesty", "Kposta"})
            db::CreateTable(*db, schema::ToTableDef(*schema::FindTable(schema::TableGroup::KS, std::string_view(name))));
        db::TTableDef journal;
        journal.TableName = "Denik";
        journal.FieldDefs.Add("Text", db::TFieldType::ftString, 40);
        db::CreateTable(*db, journal);

        vehicles = Table("Kauta.DB", "taKauta", "Vozidla");
        trips = Table("Kjizdy.DB", "taKjizdy", "Kniha jízd");
        routes = Table("Kcesty.DB", "taKcesty", "Cesty");
        mail = Table("Kposta.DB", "taKposta", "Pošta");
    }
    void TearDown() override
    {
        // Users go before what they use: the tables point to the database and the session, and the
        // database was built on the session.
        tables.clear();
        db.reset();
        session.reset();
        ui::IsTransactionOpen = nullptr;
    }
    // The fixture owns the table and the returned pointer is valid until TearDown. Later calls may
    // grow the vector, but that moves only the owning pointers and not the tables. Confirmations
    // are switched off here, so a test that wants the questions must turn them on.
    lib::TFTable* Table(const QString& file, const QString& name, const QString& label)
    {
        tables.push_back(std::make_unique<lib::TFTable>(*session));
        lib::TFTable* t = tables.back().get();
        t->SetDatabase(db.get());
        t->SetTableName(file);
        t->Name = name;
        t->DisplayLabel = label;
        t->ConfirmUsrPost = false;
        t->ConfirmUsrDelete = false;
        return t;
    }
    QString From(const QString& table) { return QStringLiteral("\"%1\".\"%2\"").arg(db->EnsureAttached(), table); }
    void Sql(const QString& sql, const QVariantList& params = {}) { session->ExecSQL(sql, params); }
    // A vehicle with its sums (null: left empty).
    void AddVehicle(const QString& code, const QVariant& km = 0, const QVariant& celkem = 0.0)
    {
        Sql("INSERT INTO " + From("Kauta") + "(Vozidlo, CelkemUjeteKm, Celkem) VALUES(?, ?, ?)", {code, km, celkem});
    }
    // A trip; Klic tells the trips apart.
    void AddTrip(int klic, const QString& vehicle, const QVariant& km, const QVariant& placeno = 0.0,
                 const QString& route = QString())
    {
        // Datum and Stanice are fixed, so the five parameters fill the remaining columns in the
        // order listed.
        Sql("INSERT INTO " + From("Kjizdy") +
                "(Vozidlo, Datum, Stanice, Klic, Vzdalenost, PlacenoPHM, Cesta) VALUES(?, '2024-03-01', '01', ?, ?, ?, ?)",
            {vehicle, klic, km, placeno, route});
    }
    QVariant VehicleValue(const QString& code, const QString& column)
    {
        db::TStmt st(*session, QStringLiteral("SELECT \"%1\" FROM %2 WHERE Vozidlo = ?").arg(column, From("Kauta")));
        st.Bind(1, code);
        return st.Step() ? st.Column(0) : QVariant(QStringLiteral("<none>"));
    }
    qint64 Count(const QString& table)
    {
        db::TStmt st(*session, "SELECT count(*) FROM " + From(table));
        return st.Step() ? st.Int64(0) : -1;
    }
    // Needs trips to be open. A failed ASSERT leaves only this helper, and the calling test goes
    // on.
    void GotoTrip(int klic) { ASSERT_TRUE(trips->Locate("Klic", klic)); }

    // Declared first and so destroyed last, after the objects that keep files in the folder.
    orbela::test::TempDir tmp;
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> db;
    std::vector<std::unique_ptr<lib::TFTable>> tables;
    lib::TFTable* vehicles = nullptr;
    lib::TFTable* trips = nullptr;
    lib::TFTable* routes = nullptr;
    lib::TFTable* mail = nullptr;
};

} // namespace orbela::shell::test
