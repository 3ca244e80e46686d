/*
 * Helpers type records through the module's tables, so the same field reactions and save rules run
 * as for a user's entry, and the totals readers then turn the stored masters into short text that
 * a test compares with a literal. SetUp must finish before a helper is called, since they all
 * reach the tables through dmK or the session. The helpers share each table's current record: an
 * insert or a search moves it for the code that follows. OtherK goes round the rules, so its
 * writes can put stored totals out of step with their details.
 */
#pragma once
// A firm "ALFA" (single-entry, tracked period 2026) with the system, ledger and
// office modules connected, a second connection on the firm's office folder
// ("the other station"), and readers of the vehicles' and consumption types'
// totals as stored.

#include "ledger/LedgerFixture.h"

#include "ledger/rules/ReadBeside.h"
#include "lib/table/FTable.h"
#include "office/modules/TdmK.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/Worker.h"

namespace orbela::test {

class OfficeFixture : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        dmK = data::CreateDataModule<office::TdmK>(*session);
        // Runs when the session and dmK exist but neither connection below is made, because an
        // override attaches its provider to the session.
        BeforeConnect();
        Connect("J", "SledovaneObdobiOd, SledovaneObdobiDo", {"2026-01-01", "2026-12-31"});
        QString error;
        ASSERT_TRUE(dmK->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        dmK->SetConfirmFlags(false, false);
    }
    void TearDown() override
    {
        // An EXPECT, so a dialog mismatch is reported and the base teardown still runs.
        EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
        LedgerFixture::TearDown();
    }
    void DestroyModules() override
    {
        // Reverse order of creation, with the base modules last. An override that owns a lock
        // provider calls this first and frees the provider only after the modules are gone.
        otherK.reset();
        dmK.reset();
        LedgerFixture::DestroyModules();
    }
    // Before the modules open their tables (a test's lock provider).
    virtual void BeforeConnect() {}

    lib::TFTable& T(const char* component) const { return dmK->TableByName(component); }
    lib::TFTable& Auta() const { return T("taAuta"); }
    lib::TFTable& Jizdy() const { return T("taJizdy"); }
    lib::TFTable& Typy() const { return T("taTypySP"); }
    lib::TFTable& Spotreby() const { return T("taSpotreby"); }

    // A vehicle without trips already has its starting reading as the highest one: pocStavKm 5000
    // gives the totals "0 0 0 5000".
    void Vehicle(const QString& code, int pocStavKm)
    {
        Auta().Insert();
        Auta().FieldByName("Vozidlo").SetAsString(code);
        Auta().FieldByName("Nazev").SetAsString("Auto " + code);
        Auta().FieldByName("PocStavKm").SetAsInteger(pocStavKm);
        Auta().Post();
    }
    void Type(const QString& code)
    {
        Typy().Insert();
        Typy().FieldByName("Spotreba").SetAsString(code);
        Typy().FieldByName("Nazev").SetAsString("Typ " + code);
        Typy().Post();
    }
    // The route "PR" from Praha to Brno, 205.6 km.
    void PragueBrno()
    {
        lib::TFTable& t = T("taCesty");
        t.Insert();
        t.FieldByName("Cesta").SetAsString("PR");
        t.FieldByName("Odkud").SetAsString("Praha");
        t.FieldByName("Kam").SetAsString("Brno");
        // A trip's distance is whole kilometres, so choosing this route gives 206, and a start of
        // 1120 then ends at 1326.
        t.FieldByName("Vzdalenost").SetAsFloat(205.6);
        t.Post();
    }
    struct TTrip {
        QString vozidlo;
        QDate datum;
        int km = 0, poc = 0;
        double phm = 0, placeno = 0;
    };
    // The table must already be in insert or edit state, and the caller posts. The vehicle goes
    // first because setting it suggests a start reading, which the explicit value then replaces.
    // The end is written after distance and start, so the three agree: km 120 from 1000 ends at
    // 1120.
    static void SetTrip(lib::TFTable& t, const TTrip& trip)
    {
        t.FieldByName("Vozidlo").SetAsString(trip.vozidlo);
        t.FieldByName("Datum").SetValue(trip.datum);
        t.FieldByName("Vzdalenost").SetAsInteger(trip.km);
        t.FieldByName("PocStavTachometru").SetAsInteger(trip.poc);
        t.FieldByName("KonStavTachometru").SetAsInteger(trip.poc + trip.km);
        t.FieldByName("PHM").SetAsFloat(trip.phm);
        t.FieldByName("PlacenoPHM").SetAsFloat(trip.placeno);
    }
    void Trip(const TTrip& trip)
    {
        Jizdy().Insert();
        SetTrip(Jizdy(), trip);
        Jizdy().Post();
    }
    // Finds the trip by its end reading.
    void GoTrip(int konStav) { ASSERT_TRUE(Jizdy().Locate("KonStavTachometru", konStav)) << konStav; }

    struct TReading {
        QString spotreba;
        QDate datum;
        double poc = 0, kon = 0, sazba = 0;
        double pocSniz = 0, konSniz = 0, sazbaSniz = 0;
        double zaloha = 0;
    };
    // Leaves the new record unposted, so a test can still change or cancel it. The type is set
    // first because it suggests rates and the start reading; the values below overwrite those, and
    // a member left at its default is stored as 0, not empty. Pausal is not touched and keeps what
    // the type gave.
    void FillReading(const TReading& r)
    {
        auto& t = Spotreby();
        t.Insert();
        t.FieldByName("Spotreba").SetAsString(r.spotreba);
        t.FieldByName("Datum").SetValue(r.datum);
        t.FieldByName("PocStav").SetAsFloat(r.poc);
        t.FieldByName("KonStav").SetAsFloat(r.kon);
        t.FieldByName("Sazba").SetAsFloat(r.sazba);
        t.FieldByName("PocStavSnizena").SetAsFloat(r.pocSniz);
        t.FieldByName("KonStavSnizena").SetAsFloat(r.konSniz);
        t.FieldByName("SazbaSnizena").SetAsFloat(r.sazbaSniz);
        t.FieldByName("Zaloha").SetAsFloat(r.zaloha);
    }
    void Reading(const TReading& r)
    {
        FillReading(r);
        Spotreby().Post();
    }

    // One line per master as stored: "code: sums... highest...".
    QString Masters(lib::TFTable& table, const QString& key, const QStringList& fields)
    {
        QStringList lines;
        ledger::ForEachRow(table, {}, {}, [&](const ledger::TRecordValues& row) {
            QStringList values;
            // Fifteen significant digits print whole sums without decimals and hide binary
            // rounding noise, so 0.1 + 0.2 reads 0.3.
            for (const QString& f : fields)
                values << QString::number(double(row.AsFloat(f)), 'g', 15);
            lines << row.AsString(key) + ": " + values.join(' ');
        });
        // Makes the text independent of the order in which rows are read.
        lines.sort();
        return lines.join('\n');
    }
    // Trips of 100 km from 1000 and 20 km from 1150, with 8 of fuel for 240, read "V1: 120 8 240
    // 1170": the 50 km gap counts in the highest reading but not in the distance.
    std::string Vehicles()
    {
        return Masters(Auta(), "Vozidlo", {"CelkemUjeteKm", "CelkemCerpano", "Celkem", "KonStavTach"}).toStdString();
    }
    // One reading from 10 to 30 at rate 2.5 with an advance of 100 reads "E: 100 50 0 20 0 30 0".
    std::string Types()
    {
        return Masters(Typy(), "Spotreba", {"CelkemZalohy", "Celkem", "CelkemSnizena", "CelkemOdebrano",
                                            "CelkemOdebranoSniz", "PoslStav", "PoslStavSniz"})
            .toStdString();
    }
    std::string VehicleTotals(const QString& code)
    {
        // The colon in the prefix keeps V1 from matching V10. An unknown code gives an empty
        // string, which differs from any real totals line.
        for (const QString& line : QString::fromStdString(Vehicles()).split('\n'))
            if (line.startsWith(code + ": "))
                return line.mid(code.size() + 2).toStdString();
        return {};
    }
    std::string TypeTotals(const QString& code)
    {
        for (const QString& line : QString::fromStdString(Types()).split('\n'))
            if (line.startsWith(code + ": "))
                return line.mid(code.size() + 2).toStdString();
        return {};
    }
    // Every trip and reading as stored, without the bookmark and audit stamp.
    std::string Details()
    {
        QStringList lines;
        for (lib::TFTable* t : {&Jizdy(), &Spotreby()})
            ledger::ForEachRow(*t, {}, {}, [&](const ledger::TRecordValues& row) {
                QStringList values;
                for (int i = 0; i < t->FieldCount(); ++i) {
                    const db::TField& f = t->Fields(i);
                    // Calculated fields are left out because they are not stored, and the audit
                    // stamp because it may change without the data changing.
                    if (f.FieldKind() != db::TFieldKind::fkData || f.FieldName() == "Zmeneno"
                        || f.FieldName() == "Uzivatel")
                        continue;
                    values << row.Value(f.FieldName()).toString();
                }
                lines << values.join('|');
            });
        lines.sort();
        return lines.join('\n').toStdString();
    }
    // The rebuild as the maintenance runs it; what it threw.
    QString Rebuild(const data::TProgressCallback& tables = {}, const data::TProgressCallback& records = {})
    {
        return OnWorker(*session, [&] { dmK->RebuildAditivniVazby(tables, records); });
    }
    // The masters as stored now equal what a rebuild gives, and the rebuild
    // writes no trip or reading.
    void ExpectTotalsAsRebuilt()
    {
        // Taken before the rebuild, which overwrites the masters. Afterwards the rebuilt totals
        // stay in the tables.
        const std::string vehicles = Vehicles(), types = Types(), details = Details();
        ASSERT_EQ(Rebuild(), "");
        EXPECT_EQ(Vehicles(), vehicles);
        EXPECT_EQ(Types(), types);
        EXPECT_EQ(Details(), details);
    }

    // SQL on the firm's office file through the other station's connection.
    void OtherK(const QString& sql, const QVariantList& params = {})
    {
        if (!otherK) {
            otherK = std::make_unique<TOther>();
            otherK->session = std::make_unique<db::TSession>(tmp.file("otherK.sqlite"));
            otherK->db = std::make_unique<db::TDatabase>(*otherK->session, "OtherKS", firmRoot + "/KData/S");
        }
        otherK->session->ExecSQL(sql.arg(QStringLiteral("\"%1\"").arg(otherK->db->EnsureAttached())), params);
    }

    // A write of the table refused by a trigger of this connection, until DropFault.
    void Fault(const QString& event, db::TTable& table)
    {
        session->ExecSQL(QStringLiteral("CREATE TEMP TRIGGER fault BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, "
                                        "'injected'); END")
                             .arg(event, ledger::StoredTableName(table)));
    }
    void DropFault() { session->ExecSQL("DROP TRIGGER IF EXISTS temp.fault"); }

    ui::TScriptedDialogService dialogs;
    std::unique_ptr<office::TdmK> dmK;
    std::unique_ptr<TOther> otherK;
};

} // namespace orbela::test
