// The table definitions of the program: their counts, their structure and a
// few tables checked field by field.

#include "data/schema/Schema.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace orbela::schema;
using orbela::db::TFieldType;

namespace {

// The definitions hold string views. A std::string copy can be joined with + and, set against a
// char pointer in EXPECT_EQ, compares characters and prints readably on failure.
std::string Str(std::string_view s) { return std::string(s); }

// Folds the ASCII letters A to Z and leaves other bytes as they are. The well-formedness test puts
// names through it before a set insert, so two names that differ just in case, such as "Kod" and
// "KOD", count as a duplicate.
std::string Lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Walks the fields of the tables in each group that AllGroups lists and counts those the predicate
// accepts. The parameter is a plain function pointer, so a lambda passed here cannot capture
// anything.
int CountIf(bool (*pred)(const FieldDef&))
{
    int n = 0;
    for (const GroupInfo& g : AllGroups())
        for (const TableDef& t : Tables(g.group))
            for (const FieldDef& f : t.fields)
                n += pred(f) ? 1 : 0;
    return n;
}

} // namespace

TEST(SchemaDefinition, EveryGroupHasItsTablesAndIndexes)
{
    struct Case { TableGroup group; int tables; int indexes; };
    const Case cases[] = {
        {TableGroup::GL, 25, 22}, {TableGroup::GS, 5, 4},  {TableGroup::LL, 3, 4},
        {TableGroup::LS, 31, 62}, {TableGroup::CS, 2, 12}, {TableGroup::KS, 8, 4},
    };
    // Summed from the definitions rather than from the rows above: 25 + 5 + 3 + 31 + 2 + 8 = 74. A
    // table added to a group needs its row and this total changed together.
    int tables = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(Group(c.group).code));
        int indexes = 0;
        for (const TableDef& t : Tables(c.group))
            indexes += int(t.indexes.size());
        EXPECT_EQ(int(Tables(c.group).size()), c.tables);
        EXPECT_EQ(indexes, c.indexes);
        tables += int(Tables(c.group).size());
    }
    EXPECT_EQ(tables, 74);
    // The loop visits just the groups that have a row, so a new group would go unnoticed there.
    // Comparing the number of groups with the number of rows makes it fail here until it gets one.
    EXPECT_EQ(AllGroups().size(), std::size(cases));
}

TEST(SchemaDefinition, FieldTotalsAndChecks)
{
    // 1081 fields in total less 1075 defined ones leaves 6, the number of Added rows in the next
    // test. The Widened fields therefore count as defined.
    EXPECT_EQ(CountIf([](const FieldDef& f) { return f.IsDefined(); }), 1075);
    EXPECT_EQ(CountIf([](const FieldDef&) { return true; }), 1081);
    // These two counts close the list in RequiredAndDefaultValues: it names three required fields
    // and four with a default, so one more of either kind, anywhere, fails here.
    EXPECT_EQ(CountIf([](const FieldDef& f) { return f.required; }), 3);
    EXPECT_EQ(CountIf([](const FieldDef& f) { return f.HasDefault(); }), 4);
}

// The fields that differ from the old definitions, so every field component
// that opens the table finds its field at its size.
TEST(SchemaDefinition, UnionWithTheFieldComponentsIsExactlyTheKnownDifferences)
{
    // definedSize is compared for Widened rows alone; the 0 in the Added rows is a filler. A size
    // of 0 goes with the types that carry no length, such as ftDateTime and ftBoolean.
    struct Diff { TableGroup group; const char* table; const char* field; TFieldType type; int size;
                  FieldOrigin origin; int definedSize; };
    const Diff expected[] = {
        {TableGroup::GS, "GKalend.DB", "Dan", TFieldType::ftString, 120, FieldOrigin::Widened, 20},
        {TableGroup::GS, "GKalend.DB", "Jmeno", TFieldType::ftString, 20, FieldOrigin::Widened, 15},
        {TableGroup::LS, "LAdresy.DB", "Nazev", TFieldType::ftString, 40, FieldOrigin::Widened, 30},
        {TableGroup::LS, "LAdros.DB", "Uzivatel", TFieldType::ftString, 2, FieldOrigin::Added, 0},
        {TableGroup::LS, "LAdros.DB", "Zmeneno", TFieldType::ftDateTime, 0, FieldOrigin::Added, 0},
        {TableGroup::LS, "LAdros.DB", "Vyber", TFieldType::ftString, 2, FieldOrigin::Added, 0},
        {TableGroup::LS, "LBankap.DB", "Text", TFieldType::ftString, 40, FieldOrigin::Widened, 30},
        {TableGroup::LS, "LIntdokl.DB", "Text", TFieldType::ftString, 40, FieldOrigin::Widened, 30},
        {TableGroup::LS, "LPokl.DB", "Text", TFieldType::ftString, 40, FieldOrigin::Widened, 30},
        {TableGroup::LS, "Lpz.DB", "Pohledavka", TFieldType::ftBoolean, 0, FieldOrigin::Added, 0},
        {TableGroup::KS, "Kposta.DB", "Vyrizuje", TFieldType::ftString, 30, FieldOrigin::Widened, 5},
        {TableGroup::KS, "Kposta.DB", "Jmeno", TFieldType::ftString, 30, FieldOrigin::Added, 0},
        {TableGroup::KS, "Kposta.DB", "Vyrizeno", TFieldType::ftBoolean, 0, FieldOrigin::Added, 0},
    };
    // Collects what really differs, while the loop further down looks up what should differ. Equal
    // counts plus a hit for each expected row make the two lists identical. The group code is part
    // of the key because GL and GS both have a GKalend.DB.
    std::set<std::string> seen;
    for (const GroupInfo& g : AllGroups())
        for (const TableDef& t : Tables(g.group))
            for (const FieldDef& f : t.fields)
                if (f.origin != FieldOrigin::Defined)
                    seen.insert(Str(g.code) + ":" + Str(t.fileName) + "." + Str(f.name));
    EXPECT_EQ(seen.size(), std::size(expected));

    for (const Diff& d : expected) {
        SCOPED_TRACE(std::string(d.table) + "." + d.field);
        const TableDef* t = FindTable(d.group, std::string_view(d.table));
        // A failed ASSERT leaves the whole test, not just this row, because the pointer is
        // dereferenced right after it. The remaining rows then go unchecked until this one is
        // right.
        ASSERT_NE(t, nullptr);
        const FieldDef* f = t->FindField(d.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, d.type);
        EXPECT_EQ(f->size, d.size);
        EXPECT_EQ(f->origin, d.origin);
        if (d.origin == FieldOrigin::Widened) {
            // DefinedSize gives the width before widening, while size is the one in force: "Dan"
            // of the GS calendar has 120 now and 20 before.
            EXPECT_EQ(f->DefinedSize(), d.definedSize);
        }
        if (d.origin == FieldOrigin::Added) {
            // Added fields follow every defined field, so a repair that appends a
            // missing column gives the same layout as a fresh creation.
            const int pos = t->FieldIndex(d.field);
            // Starts at the field itself and runs to the end of the table. LAdros.DB has 21 fields
            // and its defined "CisPozn" sits at 17, so its three added fields must fill positions
            // 18 to 20.
            for (size_t i = size_t(pos); i < t->fields.size(); ++i)
                EXPECT_EQ(t->fields[i].origin, FieldOrigin::Added) << Str(t->fields[i].name);
        }
    }
}

TEST(SchemaDefinition, RequiredAndDefaultValues)
{
    // An empty def stands for a field without a default. Defaults are held as text whatever the
    // type of the field, hence "0" and "false" in quotes.
    struct Check { TableGroup group; const char* table; const char* field; bool required; const char* def; };
    const Check checks[] = {
        {TableGroup::GL, "GZIxs.DB", "Table", true, ""},
        {TableGroup::LS, "LAlgorit.DB", "Obdobi", true, ""},
        {TableGroup::LS, "LAlgorit.DB", "VykazId", true, ""},
        {TableGroup::GL, "GZFields.DB", "Length", false, "0"},
        {TableGroup::GL, "GZIxs.DB", "Unique", false, "false"},
        {TableGroup::GL, "GZIxs.DB", "CaseSensitive", false, "true"},
        {TableGroup::GL, "GZIxs.DB", "Descending", false, "true"},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        const TableDef* t = FindTable(c.group, std::string_view(c.table));
        ASSERT_NE(t, nullptr);
        const FieldDef* f = t->FindField(c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->required, c.required);
        EXPECT_EQ(Str(f->defaultValue), c.def);
    }
}

// Structural rules every table must meet for the creation routines to build it.
TEST(SchemaDefinition, EveryTableIsWellFormed)
{
    for (const GroupInfo& g : AllGroups()) {
        // Starts afresh for each group: a name may occur in two groups, as GKalend does, but not
        // twice in one.
        std::set<std::string> tableNames;
        for (const TableDef& t : Tables(g.group)) {
            SCOPED_TRACE(Str(g.code) + ":" + Str(t.fileName));
            // The length test comes first because size() - 3 is unsigned and would wrap round for
            // a shorter name, making substr throw. It also demands at least one character before
            // the extension, which must be in capitals.
            EXPECT_TRUE(t.fileName.size() > 3 && t.fileName.substr(t.fileName.size() - 3) == ".DB");
            EXPECT_TRUE(tableNames.insert(Lowered(t.BaseName())).second) << "table twice in its group";
            ASSERT_FALSE(t.fields.empty());

            std::set<std::string> fieldNames;
            for (const FieldDef& f : t.fields) {
                EXPECT_TRUE(fieldNames.insert(Lowered(f.name)).second) << "duplicate field " << Str(f.name);
                EXPECT_FALSE(f.name.empty());
                // The semicolon separates names in key and index lists, so a field name containing
                // one would be read there as two fields.
                EXPECT_EQ(f.name.find(';'), std::string_view::npos);
                switch (f.type) {
                case TFieldType::ftString:
                    // Both ends are allowed; "Bookmark" of LMsg.DB uses the full 255.
                    EXPECT_TRUE(f.size >= 1 && f.size <= 255) << Str(f.name);
                    // Widening can only enlarge a field. Added strings come through here as well,
                    // so DefinedSize must be at least 1 for them too.
                    EXPECT_TRUE(f.DefinedSize() >= 1 && f.DefinedSize() <= f.size) << Str(f.name);
                    break;
                case TFieldType::ftMemo:
                    EXPECT_GT(f.size, 0) << Str(f.name);
                    break;
                case TFieldType::ftDate: case TFieldType::ftBoolean: case TFieldType::ftSmallint:
                case TFieldType::ftInteger: case TFieldType::ftFloat: case TFieldType::ftDateTime:
                    // These types have a fixed width, so a size given to one of them is a mistake
                    // in the definition.
                    EXPECT_EQ(f.size, 0) << Str(f.name);
                    break;
                default:
                    // A type not named above fails until somebody decides here what its size may
                    // be.
                    ADD_FAILURE() << "unexpected type of " << Str(f.name);
                }
            }

            // The primary key is made of the leading fields, in order, none a memo.
            const auto pk = t.PrimaryKeyFields();
            ASSERT_FALSE(pk.empty());
            // Guards the loop below, which uses the position in the key as the position in the
            // field list.
            ASSERT_LE(pk.size(), t.fields.size());
            for (size_t i = 0; i < pk.size(); ++i) {
                // For the key "Mesic;Den" of GSvatky.DB this means field 0 is "Mesic" and field 1
                // is "Den". The spelling must match exactly, including case.
                EXPECT_EQ(Str(pk[i]), Str(t.fields[i].name)) << "key field " << i;
                EXPECT_NE(t.fields[i].type, TFieldType::ftMemo);
                // Added fields stand at the end of the table and key fields at its start, so an
                // added one has no place in the key.
                EXPECT_TRUE(t.fields[i].IsDefined());
            }

            std::set<std::string> indexNames;
            for (const IndexDef& ix : t.indexes) {
                EXPECT_FALSE(ix.name.empty());
                EXPECT_TRUE(indexNames.insert(Lowered(ix.name)).second) << "index twice " << Str(ix.name);
                const auto names = ix.FieldNames();
                EXPECT_FALSE(names.empty()) << Str(ix.name);
                // Fresh for each index: a field may serve several indexes but must not be named
                // twice in one.
                std::set<std::string> inIndex;
                for (std::string_view n : names) {
                    const FieldDef* f = t.FindField(n);
                    ASSERT_NE(f, nullptr) << "index " << Str(ix.name) << " names missing field " << Str(n);
                    EXPECT_NE(f->type, TFieldType::ftMemo);
                    EXPECT_TRUE(f->IsDefined());
                    EXPECT_TRUE(inIndex.insert(Lowered(n)).second);
                }
                // Clears the three known option bits; whatever remains is a flag this check does
                // not know. A new option has to be added to the mask.
                EXPECT_EQ(ix.options & ~unsigned(ixUnique | ixDescending | ixCaseInsensitive), 0u);
            }
        }
    }
}

// A few tables checked against their listing: size, key, a field at its place, an index.
TEST(SchemaDefinition, SpotChecks)
{
    // pos counts from 0, so LPokl.DB with 46 fields has "FirmaDIC" at 45 as its last. An inserted
    // or moved field shows up as a different name at that place.
    struct Spot {
        TableGroup group; const char* table; int fields; const char* key;
        int pos; const char* field; TFieldType type; int size;
    };
    const Spot spots[] = {
        {TableGroup::GL, "Gdph.DB", 12, "DatumDPH", 10, "Zmeneno", TFieldType::ftDateTime, 0},
        {TableGroup::GL, "GKalend.DB", 9, "Datum", 3, "Upozornit", TFieldType::ftBoolean, 0},
        {TableGroup::GS, "GKalend.DB", 11, "Datum", 3, "Jmeno", TFieldType::ftString, 20},
        {TableGroup::GL, "Gparrok.DB", 45, "Rok", 39, "LimitOznPovin", TFieldType::ftFloat, 0},
        {TableGroup::GL, "GSvatky.DB", 5, "Mesic;Den", 1, "Den", TFieldType::ftSmallint, 0},
        {TableGroup::GL, "GZFields.DB", 16, "Table;Field;ProUcto", 14, "LongHint", TFieldType::ftMemo, 240},
        {TableGroup::GL, "GZwPSlpc.DB", 10, "PohledID;DataID;ColumnIndex;Field", 3, "Field", TFieldType::ftString, 24},
        {TableGroup::GS, "GUziv.DB", 13, "UserName", 1, "Heslo", TFieldType::ftString, 128},
        {TableGroup::LL, "LMsg.DB", 10, "FormClass;Bookmark;Kod;Zmeneno", 1, "Bookmark", TFieldType::ftString, 255},
        {TableGroup::LS, "LAdros.DB", 21, "Firma;Prijmeni;KrestniJmeno;RodneCislo", 17, "CisPozn", TFieldType::ftInteger, 0},
        {TableGroup::LS, "LCenik.DB", 53, "Sklad;PolozkaSkladu", 48, "CisObr", TFieldType::ftInteger, 0},
        {TableGroup::LS, "LFirma.DB", 71, "Nazev", 27, "BaUcet", TFieldType::ftString, 24},
        {TableGroup::LS, "LMemo.DB", 8, "Stanice;Klic", 2, "Poznamka", TFieldType::ftMemo, 40},
        {TableGroup::LS, "LPokl.DB", 46, "DoklRada;DoklCislo", 45, "FirmaDIC", TFieldType::ftString, 14},
        {TableGroup::LS, "Lpz.DB", 81, "DoklSRada;DoklSCislo", 79, "Vyber", TFieldType::ftString, 2},
        {TableGroup::LS, "Lpzp.DB", 21, "DoklSRada;DoklSCislo;Klic;Sklad;PolozkaSkladu", 8, "Jednotka", TFieldType::ftString, 3},
        {TableGroup::LS, "Lzakazky.DB", 5, "Zakazka", 4, "Vyber", TFieldType::ftString, 2},
        {TableGroup::CS, "Cdenik.DB", 31, "DoklRada;DoklCislo;Klic", 15, "Celkem", TFieldType::ftFloat, 0},
        {TableGroup::KS, "Kposta.DB", 16, "Stanice;Klic", 7, "Vyrizuje", TFieldType::ftString, 30},
        {TableGroup::KS, "KtskpM.DB", 16, "Stanice;Klic", 15, "Odeslano", TFieldType::ftBoolean, 0},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(std::string(Group(s.group).code) + ":" + s.table);
        const TableDef* t = FindTable(s.group, std::string_view(s.table));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(int(t->fields.size()), s.fields);
        EXPECT_EQ(Str(t->primaryKey), s.key);
        // Must precede the indexing below. The cast to int keeps the comparison between signed
        // values.
        ASSERT_LT(s.pos, int(t->fields.size()));
        const FieldDef& f = t->fields[size_t(s.pos)];
        EXPECT_EQ(Str(f.name), s.field);
        EXPECT_EQ(f.type, s.type);
        EXPECT_EQ(f.size, s.size);
    }

    // pos is the place in the table's list of indexes, so their order is checked too. options is
    // compared as a whole: "IxRokD" needs both of its flags and no further one.
    struct IndexSpot { TableGroup group; const char* table; int pos; const char* name; const char* fields; unsigned options; };
    const IndexSpot indexSpots[] = {
        {TableGroup::GL, "GFinUrad.DB", 2, "Pracovni docasny index", "Nazev", ixDescending},
        {TableGroup::GL, "Gobce.DB", 2, "ixObec", "Obec", ixCaseInsensitive},
        {TableGroup::GL, "Gparrok.DB", 0, "IxRokD", "Rok", ixDescending | ixCaseInsensitive},
        {TableGroup::GL, "GZFields.DB", 1, "DisplayOrder", "Table;FieldOrder;Field;ProUcto", ixUnique},
        {TableGroup::GL, "GZwFltry.DB", 2, "ixFormPohledData", "Form;Pohled;Data", ixNone},
        {TableGroup::GS, "GUziv.DB", 0, "DleUID", "UID", ixUnique},
        {TableGroup::LS, "LPrePrP.DB", 7, "Firma", "Firma", ixNone},
        {TableGroup::CS, "Cdenik.DB", 6, "ixDatum", "Datum;DoklRada;DoklCislo;Klic", ixCaseInsensitive},
        {TableGroup::KS, "Kcesty.DB", 0, "Cesta", "Cesta", ixDescending},
    };
    for (const IndexSpot& s : indexSpots) {
        SCOPED_TRACE(std::string(s.table) + " " + s.name);
        const TableDef* t = FindTable(s.group, std::string_view(s.table));
        ASSERT_NE(t, nullptr);
        ASSERT_LT(s.pos, int(t->indexes.size()));
        const IndexDef& ix = t->indexes[size_t(s.pos)];
        EXPECT_EQ(Str(ix.name), s.name);
        EXPECT_EQ(Str(ix.fields), s.fields);
        EXPECT_EQ(ix.options, s.options);
    }
}

TEST(SchemaLookup, TableByNameInItsGroup)
{
    // A null found means the lookup must miss. Case is ignored and one ".DB" at the end may be
    // left out, but what remains has to match in full: "lpokl" finds LPokl.DB, while "LPok" and
    // "LPokl.D" do not.
    struct Case { TableGroup group; const char* name; const char* found; };
    const Case cases[] = {
        {TableGroup::LS, "LPokl.DB", "LPokl.DB"},
        {TableGroup::LS, "lpokl", "LPokl.DB"},
        {TableGroup::LS, "LPOKL.db", "LPokl.DB"},
        {TableGroup::GS, "gkalend", "GKalend.DB"},
        {TableGroup::LS, "LPokl.DB.DB", nullptr},
        {TableGroup::LS, "LPok", nullptr},
        {TableGroup::LS, ".DB", nullptr},
        {TableGroup::LS, "", nullptr},
        {TableGroup::GL, "LPokl", nullptr},      // another group's table
        {TableGroup::LS, "LPokl.D", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TableDef* t = FindTable(c.group, QString::fromUtf8(c.name));
        if (!c.found) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Str(t->fileName), c.found);
    }
    // A letter outside ASCII has to lead to a plain miss and not be taken for the similar "o".
    EXPECT_EQ(FindTable(TableGroup::LS, QStringLiteral("LPökl")), nullptr);

    // The two calendars never meet: each group has its own.
    const TableDef* local = FindTable(TableGroup::GL, QStringLiteral("GKalend"));
    const TableDef* shared = FindTable(TableGroup::GS, QStringLiteral("GKalend"));
    ASSERT_TRUE(local && shared);
    EXPECT_EQ(local->fields.size(), 9u);
    EXPECT_EQ(shared->fields.size(), 11u);
    // The vectors are compared in order, so GL has to come before GS in the result.
    EXPECT_EQ(GroupsOfTable(QStringLiteral("GKalend.DB")),
              (std::vector<TableGroup>{TableGroup::GL, TableGroup::GS}));
    EXPECT_EQ(GroupsOfTable(QStringLiteral("kposta")), std::vector<TableGroup>{TableGroup::KS});
    // An unknown table gives an empty list rather than an error.
    EXPECT_TRUE(GroupsOfTable(QStringLiteral("Nothing")).empty());
}

TEST(SchemaLookup, GroupsAndFields)
{
    EXPECT_EQ(ParseGroup(u"ls"), TableGroup::LS);
    EXPECT_EQ(ParseGroup(u"KS"), TableGroup::KS);
    EXPECT_EQ(ParseGroup(u"XX"), std::nullopt);
    EXPECT_EQ(ParseGroup(u""), std::nullopt);
    // "KData" is in mixed case while the others are in capitals. The spelling matters on a file
    // system that distinguishes case, so it must not be evened out.
    EXPECT_EQ(Group(TableGroup::KS).RelativeFolder(), QStringLiteral("KData/S"));
    EXPECT_EQ(Group(TableGroup::GL).RelativeFolder(), QStringLiteral("GDATA/L"));
    EXPECT_EQ(Group(TableGroup::CS).RelativeFolder(), QStringLiteral("CDATA/S"));

    const TableDef* t = FindTable(TableGroup::LS, QStringLiteral("Lmeny"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Str(t->BaseName()), "Lmeny");
    // Positions count from 0 and case is ignored, but the name must match whole: "Kur" is just the
    // start of "KURZ" and gives -1.
    EXPECT_EQ(t->FieldIndex("KURZ"), 2);
    EXPECT_EQ(t->FieldIndex("Kur"), -1);
    // The pieces are " A ", " ", "B" and "". Blanks are trimmed and empty pieces dropped, which
    // leaves two. The results are views, so the text that was split has to outlive them; a literal
    // does.
    EXPECT_EQ(SplitFieldList(" A ; ;B;"), (std::vector<std::string_view>{"A", "B"}));
}
