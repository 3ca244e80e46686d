#pragma once
// The tables of the program, grouped by module and data folder, and lookups
// over them. Each group is created and repaired by its own routine.

#include "data/schema/SchemaDef.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace orbela::schema {

enum class TableGroup {
    GL, // program data, local  (GDATA/L), global data module
    GS, // program data, shared (GDATA/S), global data module
    LL, // firm ledger, local   (LDATA/L)
    LS, // firm ledger, shared  (LDATA/S)
    CS, // single-entry books, shared (CDATA/S)
    KS, // office, shared       (KData/S)
};

struct GroupInfo {
    TableGroup group;
    std::string_view code;       // "GL"
    std::string_view folderKey;  // "GDATA", "LDATA", "CDATA", "KData"
    std::string_view folderSub;  // "L" or "S"
    std::string_view routine;    // "CreateTablesGL"
    bool firmGroup;              // false: program-wide (under the data root); true: per firm

    // "GDATA/L"
    QString RelativeFolder() const;
};

// The six groups in the order the program processes them.
std::span<const GroupInfo> AllGroups();
const GroupInfo& Group(TableGroup g);
// "GL", "gs", … (case-insensitive); nullopt for anything else.
std::optional<TableGroup> ParseGroup(QStringView code);

// Each group's tables in creation order.
std::span<const TableDef> TablesGL();
std::span<const TableDef> TablesGS();
std::span<const TableDef> TablesLL();
std::span<const TableDef> TablesLS();
std::span<const TableDef> TablesCS();
std::span<const TableDef> TablesKS();
std::span<const TableDef> Tables(TableGroup g);

// A table of a group by name: case-insensitive, the ".DB" extension optional
// ("lpokl", "LPokl.db", "LPokl.DB"). nullptr when the group has no such table.
// A name is always looked up in its group: "GKalend.DB" exists in GL and GS.
const TableDef* FindTable(TableGroup g, QStringView name);
const TableDef* FindTable(TableGroup g, std::string_view name);
// Every group that holds a table of that name, in group order.
std::vector<TableGroup> GroupsOfTable(QStringView name);

} // namespace orbela::schema
