/*
 * Answers lookups over the constant table descriptions that the units of the single groups
 * provide. A name given as QString text is first reduced to ASCII, then stripped of its extension
 * and compared without regard to case with the tables of one group. Index and key field lists are
 * split on demand into views of the constant text, so nothing is cached.
 */
#include "data/schema/Schema.h"

#include <array>

namespace orbela::schema {

namespace {

// Changes only A to Z, independently of the locale, so names compare alike on every machine.
constexpr char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// The lines must stand in the order of the TableGroup values, because Group uses the value as an
// index.
constexpr std::array<GroupInfo, 6> kGroups{{
    {TableGroup::GL, "GL", "GDATA", "L", "CreateTablesGL", false},
    {TableGroup::GS, "GS", "GDATA", "S", "CreateTablesGS", false},
    {TableGroup::LL, "LL", "LDATA", "L", "CreateTablesLL", true},
    {TableGroup::LS, "LS", "LDATA", "S", "CreateTablesLS", true},
    {TableGroup::CS, "CS", "CDATA", "S", "CreateTablesCS", true},
    {TableGroup::KS, "KS", "KData", "S", "CreateTablesKS", true},
}};

// Table names are ASCII; anything else in the name simply does not match.
std::string ToAscii(QStringView name)
{
    std::string out;
    out.reserve(size_t(name.size()));
    for (QChar c : name) {
        // One foreign character empties the whole result; dropping just that character could make
        // a wrong name match a table.
        if (c.unicode() > 0x7f)
            return {};
        out.push_back(char(c.unicode()));
    }
    return out;
}

std::string_view StripDb(std::string_view name)
{
    // The name must be longer than the extension: "lpokl.db" gives "lpokl", while ".DB" alone
    // stays as it is.
    constexpr std::string_view ext = ".DB";
    if (name.size() > ext.size() && SameName(name.substr(name.size() - ext.size()), ext))
        name.remove_suffix(ext.size());
    return name;
}

} // namespace

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// The views point into the given text, which must outlive them. "Rok; CastkaDo;;" gives "Rok" and
// "CastkaDo": the blank is trimmed and the empty item skipped.
std::vector<std::string_view> SplitFieldList(std::string_view list)
{
    std::vector<std::string_view> out;
    while (!list.empty()) {
        const size_t semi = list.find(';');
        std::string_view item = list.substr(0, semi);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (!item.empty())
            out.push_back(item);
        if (semi == std::string_view::npos)
            break;
        list.remove_prefix(semi + 1);
    }
    return out;
}

std::vector<std::string_view> IndexDef::FieldNames() const
{
    return SplitFieldList(fields);
}

std::string_view TableDef::BaseName() const
{
    return StripDb(fileName);
}

std::vector<std::string_view> TableDef::PrimaryKeyFields() const
{
    return SplitFieldList(primaryKey);
}

// The pointer leads into the constant table data, so the caller does not free it.
const FieldDef* TableDef::FindField(std::string_view name) const
{
    const int i = FieldIndex(name);
    return i < 0 ? nullptr : &fields[size_t(i)];
}

int TableDef::FieldIndex(std::string_view name) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (SameName(fields[i].name, name))
            return int(i);
    return -1;
}

QString GroupInfo::RelativeFolder() const
{
    return QString::fromLatin1(folderKey.data(), qsizetype(folderKey.size())) + QLatin1Char('/')
         + QString::fromLatin1(folderSub.data(), qsizetype(folderSub.size()));
}

std::span<const GroupInfo> AllGroups()
{
    return kGroups;
}

const GroupInfo& Group(TableGroup g)
{
    return kGroups[size_t(g)];
}

// An empty or non-ASCII code becomes an empty text, which equals no group's code.
std::optional<TableGroup> ParseGroup(QStringView code)
{
    const std::string s = ToAscii(code);
    for (const GroupInfo& g : kGroups)
        if (SameName(g.code, s))
            return g.group;
    return std::nullopt;
}

std::span<const TableDef> Tables(TableGroup g)
{
    switch (g) {
    case TableGroup::GL: return TablesGL();
    case TableGroup::GS: return TablesGS();
    case TableGroup::LL: return TablesLL();
    case TableGroup::LS: return TablesLS();
    case TableGroup::CS: return TablesCS();
    case TableGroup::KS: return TablesKS();
    }
    return {};
}

const TableDef* FindTable(TableGroup g, std::string_view name)
{
    const std::string_view base = StripDb(name);
    // An empty name can match no table, so the search is spared.
    if (base.empty())
        return nullptr;
    for (const TableDef& t : Tables(g))
        if (SameName(t.BaseName(), base))
            return &t;
    return nullptr;
}

const TableDef* FindTable(TableGroup g, QStringView name)
{
    const std::string s = ToAscii(name);
    return s.empty() ? nullptr : FindTable(g, std::string_view(s));
}

// Runs through kGroups, which gives the answer its group order; an unknown name gives an empty
// vector.
std::vector<TableGroup> GroupsOfTable(QStringView name)
{
    std::vector<TableGroup> out;
    for (const GroupInfo& g : kGroups)
        if (FindTable(g.group, name))
            out.push_back(g.group);
    return out;
}

} // namespace orbela::schema
