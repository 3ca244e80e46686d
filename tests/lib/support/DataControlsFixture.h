#pragma once
// Shared data for the tests of the data controls (fields information, grid,
// edits, filter conditions): a session on fresh files in a per-test folder with
//
//   "Polozky.DB"  items: Cislo I (primary key, required), Nazev A30 (index
//                 "Nazvy", ascending), Misto A20 (no index), Castka N, Datum D
//                 (index "Data", descending), Plati L, Pozn M, Kod A10 (key of
//                 the code list); opened by Items() with the calculated field
//                 Dvojnasobek (Castka × 2) and the lookup field KodNazev
//                 (Kody.Nazev by Kod)
//   "Kody.DB"     code list: Kod A10 (primary key), Nazev A30
//   "Radky.DB"    detail lines: Doklad I, Radek I (primary key Doklad;Radek),
//                 Text A20, Castka N; DetailOf() links it to an items table
//
// Generate() fills the items with n generated rows in one transaction, fast
// enough for a million rows (benchmarks). The values are a function of the
// row number (see ItemValues), so a test can compute what a row holds.

#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/QStringPrinter.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "platform/ui/MessageService.h"
#include "support/TempDir.h"

#include <QDate>
#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace orbela::lib::test {

inline constexpr const char* kItems = "Polozky.DB";
inline constexpr const char* kCodes = "Kody.DB";
inline constexpr const char* kLines = "Radky.DB";

// The data of the shared tables, usable without a test fixture (benchmarks).
struct TDataControlsData {
    static db::TTableDef ItemsDef()
    {
        db::TTableDef d;
        d.TableName = kItems;
        d.FieldDefs.Add("Cislo", db::TFieldType::ftInteger, 0, true);
        d.FieldDefs.Add("Nazev", db::TFieldType::ftString, 30);
        d.FieldDefs.Add("Misto", db::TFieldType::ftString, 20);
        d.FieldDefs.Add("Castka", db::TFieldType::ftFloat);
        d.FieldDefs.Add("Datum", db::TFieldType::ftDate);
        d.FieldDefs.Add("Plati", db::TFieldType::ftBoolean);
        d.FieldDefs.Add("Pozn", db::TFieldType::ftMemo);
        d.FieldDefs.Add("Kod", db::TFieldType::ftString, 10);
        d.IndexDefs.Add("", "Cislo", db::ixPrimary);
        d.IndexDefs.Add("Nazvy", "Nazev", 0);
        d.IndexDefs.Add("Data", "Datum", db::ixDescending);
        return d;
    }
    static db::TTableDef CodesDef()
    {
        db::TTableDef d;
        d.TableName = kCodes;
        d.FieldDefs.Add("Kod", db::TFieldType::ftString, 10, true);
        d.FieldDefs.Add("Nazev", db::TFieldType::ftString, 30);
        d.IndexDefs.Add("", "Kod", db::ixPrimary);
        return d;
    }
    static db::TTableDef LinesDef()
    {
        db::TTableDef d;
        d.TableName = kLines;
        d.FieldDefs.Add("Doklad", db::TFieldType::ftInteger, 0, true);
        d.FieldDefs.Add("Radek", db::TFieldType::ftInteger, 0, true);
        d.FieldDefs.Add("Text", db::TFieldType::ftString, 20);
        d.FieldDefs.Add("Castka", db::TFieldType::ftFloat);
        d.IndexDefs.Add("", "Doklad;Radek", db::ixPrimary);
        return d;
    }
    static void CreateTables(db::TDatabase& db)
    {
        db::CreateTable(db, ItemsDef());
        db::CreateTable(db, CodesDef());
        db::CreateTable(db, LinesDef());
    }

    // The code list: K0 … K4.
    static QStringList Codes() { return {"K0", "K1", "K2", "K3", "K4"}; }
    static QString CodeName(int i) { return QStringLiteral("Kód číslo %1").arg(i); }

    // The values of generated item n (1-based), in field order of ItemsDef.
    // Nazev repeats every 997 rows (Czech words, "ch" after "h"); Misto every
    // 1,009 rows; Datum every 365 days; Plati is null on every seventh row.
    static QVariantList ItemValues(int n)
    {
        static const char* const words[] = {"Chata", "Hrad", "Cihla", "Čaj", "Dům", "Hůl", "Žába",
                                            "Šátek", "Řeka", "Auto", "ábel", "Zámek", "Ivan"};
        const int w = n % 997;
        const QString nazev = QString::fromUtf8(words[w % 13]) + QStringLiteral(" %1").arg(w, 3, 10, QLatin1Char('0'));
        const int m = (n * 7919) % 1009;
        const QString misto = QString::fromUtf8(words[(m / 13) % 13]) + QStringLiteral("-%1").arg(m, 4, 10, QLatin1Char('0'));
        const double castka = double((n * 37) % 10000) / 100.0;
        const QDate datum = QDate(2020, 1, 1).addDays((n * 11) % 365);
        const QVariant plati = n % 7 == 0 ? QVariant() : QVariant(n % 2 == 0);
        const QString pozn = n % 5 == 0 ? QString() : QStringLiteral("Poznámka %1\nřádek 2").arg(n);
        const QString kod = Codes()[n % 5];
        return {n, nazev, misto, castka, datum, plati, pozn, kod};
    }

    // The table's "schema"."name" for SQL of its own.
    static QString SqlName(db::TDatabase& db, const QString& table)
    {
        const QString schema = db.EnsureAttached();
        return db::QuoteIdentifier(schema) + "." + db::QuoteIdentifier(db::ReadTableDef(db, table).TableName);
    }

    // Appends items first … first + count − 1 straight through SQLite in one
    // transaction (no dataset events), and fills the code list when empty.
    static void Generate(db::TSession& session, db::TDatabase& db, int count, int first = 1)
    {
        const QString items = SqlName(db, kItems);
        const QString codes = SqlName(db, kCodes);
        db.StartTransaction();
        try {
            {
                db::TStmt n(session, "SELECT count(*) FROM " + codes);
                n.Step();
                if (n.Int64(0) == 0) {
                    n.Reset();
                    for (int i = 0; i < Codes().size(); ++i) {
                        db::TStmt ins(session, "INSERT INTO " + codes + " (Kod, Nazev) VALUES (?, ?)");
                        ins.Bind(1, Codes()[i]);
                        ins.Bind(2, CodeName(i));
                        ins.Run();
                    }
                }
            }
            db::TStmt ins(session, "INSERT INTO " + items +
                                       " (Cislo, Nazev, Misto, Castka, Datum, Plati, Pozn, Kod)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            for (int n = first; n < first + count; ++n) {
                const QVariantList v = ItemValues(n);
                ins.Bind(1, v[0]);
                ins.Bind(2, v[1]);
                ins.Bind(3, v[2]);
                ins.Bind(4, v[3]);
                ins.Bind(5, v[4].toDate().toString(Qt::ISODate));
                ins.Bind(6, v[5].isNull() ? QVariant() : QVariant(v[5].toBool() ? 1 : 0));
                ins.Bind(7, v[6].toString());
                ins.Bind(8, v[7]);
                ins.Run();
                ins.Reset();
            }
            db.Commit();
        } catch (...) {
            db.Rollback();
            throw;
        }
    }

    // Defines the calculated field Dvojnasobek and the lookup field KodNazev
    // on a closed items table; codes is the code list the lookup reads.
    static void AddItemsExtraFields(db::TTable& items, db::TDataSet& codes)
    {
        items.AddCalcField("Dvojnasobek", db::TFieldType::ftFloat);
        items.AddLookupField("KodNazev", db::TFieldType::ftString, 30, "Kod", &codes, "Kod", "Nazev");
        items.OnCalcFields = [](db::TDataSet& d) {
            db::TField& c = d.FieldByName("Castka");
            if (c.IsNull())
                d.FieldByName("Dvojnasobek").Clear();
            else
                d.FieldByName("Dvojnasobek").SetAsFloat(c.AsFloat() * 2);
        };
    }
};

class DataControlsFixture : public ::testing::Test, protected TDataControlsData {
protected:
    void SetUp() override
    {
        sys::SetApplicationTitle(QStringLiteral("Orbela"));
        ui::IsTransactionOpen = [] { return db::AnyTransactionOpen(); };
        session = std::make_unique<db::TSession>(tmp.file("main.sqlite"));
        QDir(tmp.path()).mkpath("LDATA/S");
        db = std::make_unique<db::TDatabase>(*session, "OrbelaLS", tmp.file("LDATA/S"));
        CreateTables(*db);
    }
    void TearDown() override
    {
        // The last made first: the items read the code list.
        while (!tables.empty())
            tables.pop_back();
        db.reset();
        session.reset();
        ui::IsTransactionOpen = nullptr;
    }

    void Generate(int count, int first = 1) { TDataControlsData::Generate(*session, *db, count, first); }

    // A closed TFTable on a table of the fixture, without confirmations.
    TFTable& NewTable(const QString& name)
    {
        tables.push_back(std::make_unique<TFTable>(*session));
        TFTable& t = *tables.back();
        t.SetDatabase(db.get());
        t.SetTableName(name);
        t.Name = "tb" + db::TableBaseName(name);
        t.DisplayLabel = db::TableBaseName(name);
        t.ConfirmUsrPost = false;
        t.ConfirmUsrDelete = false;
        return t;
    }
    // The code list, open.
    TFTable& Codes()
    {
        if (!codes_) {
            codes_ = &NewTable(kCodes);
            codes_->Open();
        }
        return *codes_;
    }
    // A closed items table with the calculated and the lookup field.
    TFTable& NewItems()
    {
        TFTable& t = NewTable(kItems);
        AddItemsExtraFields(t, Codes());
        return t;
    }
    // The items, open (created on the first call).
    TFTable& Items()
    {
        if (!items_) {
            items_ = &NewItems();
            items_->Open();
        }
        return *items_;
    }
    // A closed lines table linked to the items as its master.
    TFTable& DetailOf(db::TDataSource& master)
    {
        TFTable& t = NewTable(kLines);
        t.SetMasterSource(&master);
        t.SetMasterFields("Cislo");
        return t;
    }
    // Adds lines (doklad, radek) straight through SQLite.
    void AddLines(const QList<QPair<int, int>>& lines)
    {
        const QString table = SqlName(*db, kLines);
        for (const auto& l : lines) {
            db::TStmt ins(*session, "INSERT INTO " + table + " (Doklad, Radek, Text, Castka) VALUES (?, ?, ?, ?)");
            ins.Bind(1, l.first);
            ins.Bind(2, l.second);
            ins.Bind(3, QStringLiteral("Řádek %1/%2").arg(l.first).arg(l.second));
            ins.Bind(4, l.first * 100 + l.second);
            ins.Run();
        }
    }

    orbela::test::TempDir tmp;
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<db::TDatabase> db;
    std::vector<std::unique_ptr<TFTable>> tables;

private:
    TFTable* codes_ = nullptr;
    TFTable* items_ = nullptr;
};

} // namespace orbela::lib::test
