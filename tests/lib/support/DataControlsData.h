#pragma once
// The shared data of the data controls' tests and benchmarks:
//
//   "Polozky.DB"  items: Cislo I (primary key, required), Nazev A30 (index
//                 "Nazvy", ascending), Misto A20 (no index), Castka N, Datum D
//                 (index "Data", descending), Plati L, Pozn M, Kod A10 (key of
//                 the code list); with AddItemsExtraFields the calculated field
//                 Dvojnasobek (Castka × 2) and the lookup field KodNazev
//                 (Kody.Nazev by Kod)
//   "Kody.DB"     code list: Kod A10 (primary key), Nazev A30
//   "Radky.DB"    detail lines: Doklad I, Radek I (primary key Doklad;Radek),
//                 Text A20, Castka N
//
// Generate() fills the items with n generated rows in one transaction, fast
// enough for a million rows. The values are a function of the row number (see
// ItemValues), so a test can compute what a row holds.

#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>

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

} // namespace orbela::lib::test
