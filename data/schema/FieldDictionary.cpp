/*
 * Finds the lookup and the read-only rule of a field and fills the field dictionary from the table
 * definitions. CompleteFieldDictionary goes through every field of every group, asks
 * FindFieldLookup and FieldLabel for its values and adds a general row where none exists. Where
 * one exists, it only replaces a label that is known to be outdated. A second run therefore adds
 * nothing.
 */
#include "data/schema/FieldDictionary.h"

#include "data/schema/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

#include <sqlite3.h>

namespace orbela::schema {

namespace {

bool Same(const char* a, const QString& b)
{
    return QString::compare(QLatin1String(a), b, Qt::CaseInsensitive) == 0;
}

// Fields the user never reads in a list: the marks of selected rows, except
// in the closing operations, whose list shows which of them are chosen.
bool ShownByDefault(std::string_view table, std::string_view field)
{
    return field != "Vyber" || table == "CUzavop.DB";
}

} // namespace

// A rule for the table wins wherever it stands, so the search goes on after a general rule has
// been found. If "Druh" has a general rule and also one for "LPokl.DB" with an empty form,
// LPokl.DB gets nullptr and other tables get the general rule, except its ownTable.
const TFieldLookup* FindFieldLookup(const QString& table, const QString& field)
{
    const TFieldLookup* general = nullptr;
    for (const TFieldLookup& l : FieldLookups()) {
        if (!Same(l.field, field))
            continue;
        if (*l.table) {
            if (Same(l.table, table))
                return *l.form ? &l : nullptr;
        } else if (!general && !Same(l.ownTable, table)) {
            general = &l;
        }
    }
    return general;
}

bool ProgramKeptField(const QString& table, const QString& field)
{
    static const char* const kept[][2] = {{"Ldoklady.DB", "PS"}, {"Ldoklady.DB", "Prijem"}, {"Ldoklady.DB", "Vydej"}};
    for (const auto& k : kept)
        if (Same(k[0], table) && Same(k[1], field))
            return true;
    return false;
}

int CompleteFieldDictionary(db::TDatabase& programLocal)
{
    // The schema name is needed for both statements, and attaching has to be done before the
    // transaction starts.
    db::TSession& session = programLocal.Session();
    const QString schema = db::QuoteIdentifier(programLocal.EnsureAttached());
    const QString insert =
        QStringLiteral("INSERT INTO %1.\"GZFields\"(\"Table\", \"Field\", \"ProUcto\", \"FieldOrder\", \"ReadOnly\", "
                       "\"Visible\", \"Calculated\", \"LKForm\", \"LKFields\", \"DisplayLabel\", \"Required\") "
                       "SELECT ?1, ?2, '', ?3, 0, ?4, 0, ?5, ?6, ?7, 0 WHERE NOT EXISTS (SELECT 1 FROM %1.\"GZFields\" "
                       "WHERE \"Table\" = ?1 AND \"Field\" = ?2 AND coalesce(\"ProUcto\", '') = '')")
            .arg(schema);
    // A label equal to the field's name is the one older roots were delivered
    // with, never a user's choice of words: it takes the Czech label; so does
    // the general label of a field whose table has a label of its own now.
    const QString relabel =
        QStringLiteral("UPDATE %1.\"GZFields\" SET \"DisplayLabel\" = ?3 WHERE \"Table\" = ?1 AND \"Field\" = ?2 "
                       "AND coalesce(\"ProUcto\", '') = '' AND (\"DisplayLabel\" = '' OR \"DisplayLabel\" = \"Field\" "
                       "COLLATE NOCASE OR \"DisplayLabel\" = ?4) AND \"DisplayLabel\" <> ?3")
            .arg(schema);
    int added = 0;
    programLocal.StartTransaction();
    try {
        db::TStmt st(session, insert);
        db::TStmt up(session, relabel);
        for (const GroupInfo& g : AllGroups()) {
            for (const TableDef& t : Tables(g.group)) {
                const QString table = QString::fromUtf8(t.fileName.data(), qsizetype(t.fileName.size()));
                // Counts every field, including those that already have a row, so a missing second
                // field is inserted with order 2.
                int order = 0;
                for (const FieldDef& f : t.fields) {
                    const QString field = QString::fromUtf8(f.name.data(), qsizetype(f.name.size()));
                    const TFieldLookup* lookup = FindFieldLookup(table, field);
                    const QString label = FieldLabel(table, field);
                    st.Reset();
                    // The values are bound by position to ?1 to ?7 of the insert, so the two must
                    // be changed together.
                    st.BindAll({table, field, ++order, ShownByDefault(t.fileName, f.name) ? 1 : 0,
                                lookup ? QString::fromLatin1(lookup->form) : QString(),
                                lookup ? QString::fromLatin1(lookup->fields) : QString(), label});
                    st.Run();
                    // Counts the rows of the last completed write, so it has to be read before the
                    // relabelling runs: 1 for an added row, 0 when one was there.
                    const int inserted = int(sqlite3_changes(session.Handle()));
                    added += inserted;
                    if (!inserted && label != field) {
                        up.Reset();
                        const QString superseded = SupersededFieldLabel(table, field);
                        // Without a superseded label the new one is bound twice. The last
                        // condition of the UPDATE excludes rows that already have it, so the extra
                        // comparison then matches nothing.
                        up.BindAll({table, field, label, superseded.isEmpty() ? label : superseded});
                        up.Run();
                    }
                }
            }
        }
        programLocal.Commit();
    } catch (...) {
        programLocal.Rollback();
        throw;
    }
    // Relabelled rows are not counted.
    return added;
}

} // namespace orbela::schema
