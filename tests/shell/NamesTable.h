#pragma once
// The table of the search and record selection tests: "Jmena.DB" with 120 rows
// keyed by Cislo (1 … 120, the primary order), Nazev A30 with an index, Pocet
// (a number), Pozn (a memo, which may not be searched or filtered).
//
// Nazev is "Strom 001" … "Strom 120" except for the rows named in kNames, so a
// search's first match in Cislo order is known.

#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"

#include <QString>
#include <utility>

namespace orbela::test {

inline constexpr int kNamesRows = 120;

// Cislo and Nazev of the rows whose names the tests search for.
inline const std::pair<int, const char*> kNames[] = {
    {10, "Chata"}, {20, "Capri"}, {30, "Čapek"}, {40, "ABC"}, {50, "abeceda"}, {60, "Abeceda"}, {70, "AB"},
};

inline QString NameOfRow(int cislo)
{
    for (const auto& [c, n] : kNames)
        if (c == cislo)
            return QString::fromUtf8(n);
    return QStringLiteral("Strom %1").arg(cislo, 3, 10, QLatin1Char('0'));
}

inline db::TTableDef NamesDef()
{
    db::TTableDef d;
    d.TableName = "Jmena.DB";
    d.FieldDefs.Add("Cislo", db::TFieldType::ftInteger, 0, true);
    d.FieldDefs.Add("Nazev", db::TFieldType::ftString, 30);
    d.FieldDefs.Add("Pocet", db::TFieldType::ftInteger);
    d.FieldDefs.Add("Pozn", db::TFieldType::ftMemo);
    d.IndexDefs.Add("", "Cislo", db::ixPrimary);
    d.IndexDefs.Add("Nazvy", "Nazev", 0);
    return d;
}

// Creates and fills the table (Pocet = Cislo × 10).
inline void CreateNamesTable(db::TSession& session, db::TDatabase& database)
{
    db::CreateTable(database, NamesDef());
    db::TTable t(session);
    t.SetDatabase(&database);
    t.SetTableName("Jmena.DB");
    t.Open();
    for (int i = 1; i <= kNamesRows; ++i) {
        t.Append();
        t.FieldByName("Cislo").SetAsInteger(i);
        t.FieldByName("Nazev").SetAsString(NameOfRow(i));
        t.FieldByName("Pocet").SetAsInteger(i * 10);
        t.FieldByName("Pozn").SetAsString(QStringLiteral("Poznámka %1").arg(i));
        t.Post();
    }
    t.Close();
}

} // namespace orbela::test
