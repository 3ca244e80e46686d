// The delivered field dictionary: which lookup a field gets, and completing a
// dictionary that already holds rows.

#include "data/schema/DataSetup.h"
#include "data/schema/FieldDictionary.h"
#include "data/schema/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace orbela::schema;
namespace db = orbela::db;
using orbela::test::TempDir;

TEST(FieldDictionary, LookupOfAField)
{
    const struct {
        const char* table;
        const char* field;
        const char* form; // "" = none
    } cases[] = {
        {"LPokl.DB", "Druh", "TfmLDruhy"},
        {"lpokl.db", "druh", "TfmLDruhy"},   // names ignore case
        {"Ldruhy.DB", "Druh", ""},            // the code list's own key picks nothing
        {"LPokl.DB", "Firma", "TfmLAdresy"},
        {"LAdresy.DB", "Firma", ""},
        {"LPokl.DB", "DoklRada", "TfmLDoklRady"},
        {"LFirma.DB", "Mena", ""},            // a line for one table wins over the general one
        {"Ldoklady.DB", "Mena", "TfmLMeny"},
        {"Kjizdy.DB", "Vozidlo", "TfmKAuta"},
        {"LPokl.DB", "Text", ""},
    };
    for (const auto& c : cases) {
        const TFieldLookup* l = FindFieldLookup(QString::fromUtf8(c.table), QString::fromUtf8(c.field));
        EXPECT_EQ(l ? QString::fromLatin1(l->form) : QString(), QString::fromUtf8(c.form)) << c.table << "." << c.field;
    }
    // Every lookup names a window and the field it takes.
    for (const TFieldLookup& l : FieldLookups())
        EXPECT_TRUE(!*l.form || *l.fields) << l.table << "." << l.field;
}

TEST(FieldDictionary, CompletingKeepsEveryRowThereAndAddsTheMissingOnes)
{
    TempDir tmp;
    QString error;
    ASSERT_TRUE(SetupDataRoot(tmp.path(), &error)) << error.toStdString();
    ASSERT_TRUE(CompleteDeliveredDictionary(tmp.path(), &error)) << error.toStdString();
    const QString folder = tmp.file(QStringLiteral("DATAPRG/GDATA/L"));
    db::TSession session(tmp.file(QStringLiteral("main.sqlite")));
    db::TDatabase database(session, QStringLiteral("Test"), folder);
    const QString s = db::QuoteIdentifier(database.EnsureAttached(true));
    const auto count = [&] {
        db::TStmt st(session, QStringLiteral("SELECT count(*) FROM %1.GZFields").arg(s));
        return st.Step() ? st.Int64(0) : -1;
    };
    qint64 fields = 0;
    for (const GroupInfo& g : AllGroups())
        for (const TableDef& t : Tables(g.group))
            fields += qint64(t.fields.size());
    const qint64 all = count();
    EXPECT_GT(all, 0);
    EXPECT_LE(all, fields); // a table of the same name in two groups has one set of rows

    // The user's label stays; a deleted row comes back; a row of an
    // organisation type is not a general row and stays beside it.
    session.ExecSQL(QStringLiteral("UPDATE %1.GZFields SET DisplayLabel = 'Částka dokladu', LKForm = '' "
                                   "WHERE \"Table\" = 'LPokl.DB' AND Field = 'Castka'").arg(s));
    session.ExecSQL(QStringLiteral("DELETE FROM %1.GZFields WHERE \"Table\" = 'LPokl.DB' AND Field = 'Druh'").arg(s));
    session.ExecSQL(QStringLiteral("INSERT INTO %1.GZFields(\"Table\", Field, ProUcto, DisplayLabel) "
                                   "VALUES ('LPokl.DB', 'Text', 'J', 'Popis')").arg(s));
    EXPECT_EQ(CompleteFieldDictionary(database), 1);
    EXPECT_EQ(count(), all + 1);
    db::TStmt st(session, QStringLiteral("SELECT Field, DisplayLabel, LKForm, LKFields, Visible FROM %1.GZFields "
                                         "WHERE \"Table\" = 'LPokl.DB' AND Field IN ('Castka', 'Druh', 'Vyber') "
                                         "ORDER BY Field").arg(s));
    QStringList rows;
    while (st.Step())
        rows << QStringLiteral("%1|%2|%3|%4|%5").arg(st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4));
    EXPECT_EQ(rows, (QStringList{QString::fromUtf8("Castka|Částka dokladu|||1"), "Druh|Druh|TfmLDruhy|Druh|1",
                                 "Vyber|Vyber|||0"}));
    database.Close();
}
