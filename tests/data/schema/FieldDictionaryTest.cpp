// The delivered field dictionary: which lookup a field gets, and completing a
// dictionary that already holds rows.

#include "data/schema/DataSetup.h"
#include "data/schema/FieldDictionary.h"
#include "data/schema/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "support/TempDir.h"

#include <QRegularExpression>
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
                                 QString::fromUtf8("Vyber|Výběr|||0")}));
    database.Close();
}

// Every field of the program has a Czech label that fits the dictionary; a
// name of more than one word ("CelkemVlastni") is never its own label.
TEST(FieldDictionary, EveryFieldHasACzechLabel)
{
    const QRegularExpression oneWord(QStringLiteral("^([A-Z][a-z]+|[A-Z0-9]+)$"));
    for (const GroupInfo& g : AllGroups())
        for (const TableDef& t : Tables(g.group))
            for (const FieldDef& f : t.fields) {
                const QString table = QString::fromUtf8(t.fileName.data(), qsizetype(t.fileName.size()));
                const QString field = QString::fromUtf8(f.name.data(), qsizetype(f.name.size()));
                const QString label = FieldLabel(table, field);
                EXPECT_FALSE(label.isEmpty()) << table.toStdString() << "." << field.toStdString();
                EXPECT_LE(label.size(), 32) << label.toStdString();
                EXPECT_TRUE(label != field || oneWord.match(field).hasMatch())
                    << table.toStdString() << "." << field.toStdString() << " has no label";
            }
}

// The setup labels the delivered rows in Czech; run again over an older root
// (every label its field's name) it relabels the rows nobody changed.
TEST(FieldDictionary, ASecondSetupRunBringsAnOlderRootsLabelsUpToDate)
{
    TempDir tmp;
    QString error;
    ASSERT_TRUE(SetupDataRoot(tmp.path(), &error)) << error.toStdString();
    ASSERT_TRUE(CompleteDeliveredDictionary(tmp.path(), &error)) << error.toStdString();
    const struct {
        const char* table;
        const char* field;
        const char* label;
    } rows[] = {
        {"LPokl.DB", "SmerPlatby", "Směr platby"},
        {"LPokl.DB", "Castka", "Částka"},
        {"Lpz.DB", "CelkemVlastni", "Celkem ve vlastní měně"},
        {"Lpz.DB", "UhrazVlastni", "Uhrazeno ve vlastní měně"},
        {"Lpz.DB", "PocetPolozek", "Počet položek"},
        {"Lpz.DB", "DokladS", "Doklad"},
        {"LPokl.DB", "DokladS", "Hrazený doklad"},
        {"LBanka.DB", "CelkemKredit", "Celkem kredit"},
        {"LFirma.DB", "BaUcet", "Bankovní účet"},
        {"Gobce.DB", "HlavniPosta", "Hlavní pošta"},
    };
    // Runs the SQL over the dictionary and answers the labels of the rows
    // above (the general ones) and of the organisation type's row of Castka.
    const auto labels = [&](const QStringList& sql) {
        db::TSession session(tmp.file(QStringLiteral("main.sqlite")));
        db::TDatabase database(session, QStringLiteral("Test"), tmp.file(QStringLiteral("DATAPRG/GDATA/L")));
        const QString s = db::QuoteIdentifier(database.EnsureAttached(true));
        for (const QString& q : sql)
            session.ExecSQL(q.arg(s));
        QStringList found;
        for (const auto& r : rows) {
            db::TStmt st(session, QStringLiteral("SELECT DisplayLabel FROM %1.GZFields WHERE \"Table\" = ?1 "
                                                 "AND Field = ?2 AND ProUcto = ''").arg(s));
            st.BindAll({QString::fromUtf8(r.table), QString::fromUtf8(r.field)});
            found << (st.Step() ? st.Text(0) : QStringLiteral("(none)"));
        }
        {
            db::TStmt typed(session, QStringLiteral("SELECT DisplayLabel FROM %1.GZFields WHERE \"Table\" = "
                                                    "'LPokl.DB' AND Field = 'Castka' AND ProUcto = 'J'").arg(s));
            found << (typed.Step() ? typed.Text(0) : QStringLiteral("(none)"));
        }
        database.Close();
        return found;
    };
    QStringList expected;
    for (const auto& r : rows)
        expected << QString::fromUtf8(r.label);
    expected << QStringLiteral("(none)");
    EXPECT_EQ(labels({}), expected);

    // An older root: every label the field's name, one changed by its user,
    // the receivables' own designation under the paid document's label it
    // was delivered with, and a row of an organisation type beside the
    // general one.
    labels({QStringLiteral("UPDATE %1.GZFields SET DisplayLabel = Field"),
            QStringLiteral("UPDATE %1.GZFields SET DisplayLabel = 'Hrazený doklad' "
                           "WHERE \"Table\" = 'Lpz.DB' AND Field = 'DokladS'"),
            QStringLiteral("UPDATE %1.GZFields SET DisplayLabel = 'Kam peníze' "
                           "WHERE \"Table\" = 'LPokl.DB' AND Field = 'SmerPlatby'"),
            QStringLiteral("INSERT INTO %1.GZFields(\"Table\", Field, ProUcto, DisplayLabel) "
                           "VALUES ('LPokl.DB', 'Castka', 'J', 'Castka')")});
    ASSERT_TRUE(CompleteDeliveredDictionary(tmp.path(), &error)) << error.toStdString();
    expected[0] = QStringLiteral("Kam peníze");
    expected.last() = QStringLiteral("Castka");
    EXPECT_EQ(labels({}), expected);
}
