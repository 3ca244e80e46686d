// New firms from the example firms the setup delivers beside the program: each
// kind's example gives a firm that opens with the example's books under the
// new firm's own name and kind.
#include "admin/firms/FirmAdmin.h"
#include "admin/firms/FirmAdminFixture.h"

#include "data/paths/Paths.h"
#include "platform/db/Session.h"

#include <QMap>
#include <QProcess>

using namespace orbela;
using namespace orbela::test;

namespace {

class ExampleFirms : public FirmAdminFixture {
protected:
    void SetUp() override
    {
        FirmAdminFixture::SetUp();
        QProcess setup;
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start(QStringLiteral(ORBELA_BINARY_DIR "/app/orbela-setup"), {QStringLiteral("--templates"), programDir});
        ASSERT_TRUE(setup.waitForFinished(120000));
        ASSERT_EQ(setup.exitCode(), 0) << setup.readAll().toStdString();
    }
    QVariant Value(const QString& folder, const char* part, const QString& sql)
    {
        return OnFolder(QDir(Dir(folder)).filePath(QLatin1String(part)), sql);
    }
    // The row count of every table of a module folder's database, by name.
    QMap<QString, int> Counts(const QString& folder)
    {
        QMap<QString, int> counts;
        if (!QFileInfo::exists(QDir(folder).filePath("data.sqlite")))
            return counts;
        db::TSession s(tmp.file("counts.sqlite"));
        db::TDatabase d(s, "Counts", folder);
        const QString schema = QStringLiteral("\"%1\"").arg(d.EnsureAttached());
        QStringList tables;
        {
            db::TStmt st(s, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                           "'sqlite!_%' ESCAPE '!' AND name NOT LIKE '!_orbela%' ESCAPE '!'")
                                .arg(schema));
            while (st.Step())
                tables << st.Text(0);
        }
        for (const QString& t : tables) {
            db::TStmt st(s, QStringLiteral("SELECT count(*) FROM %1.%2").arg(schema, db::QuoteIdentifier(t)));
            counts[t] = st.Step() ? int(st.Int64(0)) : 0;
        }
        d.Close();
        return counts;
    }
};

} // namespace

TEST_F(ExampleFirms, ANewFirmFromEachKindsExampleOpensWithItsBooks)
{
    const struct {
        const char* name;
        const char* kind;
        int accounts; // the chart of accounts of the double-entry books
    } cases[] = {{"Nová jednoduchá", "J", 0}, {"Nová podvojná", "P", 12}, {"Nová domácnost", "H", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        admin::TNewFirm firm;
        firm.Name = QString::fromUtf8(c.name);
        firm.Kind = QString::fromLatin1(c.kind);
        firm.Sample = true;
        admin::TNewFirmMade made;
        ASSERT_TRUE(admin::CreateNewFirmData(firm, made));
        bool first = false;
        ASSERT_TRUE(admin::FinishNewFirm(firm, made, first));

        EXPECT_EQ(shell::Firma(), firm.Name);
        ASSERT_TRUE(dmL->IsConnected());
        EXPECT_EQ(QFileInfo(dmL->dbS().Folder()).canonicalFilePath(),
                  QFileInfo(QDir(Dir(firm.Name)).filePath("LDATA/S")).canonicalFilePath());
        EXPECT_EQ(dmL->GetTypOrganizace(), firm.Kind);
        EXPECT_EQ(dmL->taFirma().FieldByName("Nazev").AsString(), firm.Name);
        EXPECT_EQ(dmL->taFirma().FieldByName("Misto").AsString(), "Praha 2") << "the example's address stays";

        // The example's books: its series (in its own currency: it uses no
        // foreign one), partners, the opening balance of the cash box as a
        // saved document, its vehicle.
        EXPECT_EQ(Value(firm.Name, "LDATA/S", "SELECT count(*) FROM %1.Ldoklady").toInt(), 7);
        EXPECT_EQ(Value(firm.Name, "LDATA/S", "SELECT count(*) FROM %1.Ldoklady, %1.LFirma F"
                                              " WHERE Ldoklady.Mena <> F.Mena AND COALESCE(F.PouzitCiziMeny, 0) = 0")
                      .toInt(),
                  0);
        EXPECT_EQ(Value(firm.Name, "LDATA/S", "SELECT PS FROM %1.Ldoklady WHERE Rada = 'P'").toDouble(), 10000.0);
        EXPECT_EQ(Value(firm.Name, "LDATA/S", "SELECT Castka FROM %1.LPokl WHERE Doklad = 'P0001'").toDouble(), 10000.0);
        EXPECT_EQ(Value(firm.Name, "LDATA/S", "SELECT count(*) FROM %1.Ladresy").toInt(), 3);
        EXPECT_EQ(Value(firm.Name, "KData/S", "SELECT SPZ FROM %1.KAuta").toString(), "1AB 2345");
        EXPECT_EQ(Value(firm.Name, "LDATA/S", "SELECT count(*) FROM %1.Lrozvrh").toInt(), c.accounts);
    }
    EXPECT_EQ(admin::ReadFirmList().size(), 3u);
    // The examples themselves are left as they were delivered.
    EXPECT_EQ(OnFolder(QDir(data::SamplePicturesDir("P")).filePath("LDATA/S"), "SELECT Nazev FROM %1.LFirma").toString(),
              "Příklad - podvojné účetnictví a.s.");
}

// The example firm of each kind and a new firm of that kind start from the
// same lists: every table the example fills is filled in the templates the
// wizard copies for that kind (the kind's own template, else the common one),
// except the example's own data, which no template holds.
TEST_F(ExampleFirms, EveryListOfAnExampleIsInTheTemplatesOfItsKindAndNoneOfItsOwnData)
{
    // The example's partners, bank account, price list, opening balances with
    // their journal rows, vehicle, route and metered supply.
    const QStringList ownData = {"LAdresy", "LFirmaUc", "LCenik", "LPokl", "LBanka", "LBankap",
                                 "Cdenik", "Kauta", "Kcesty", "KTypySP"};
    const QString common = data::CommonPicturesDir();
    const QStringList parts = {"LDATA/L", "LDATA/S", "CDATA/S", "KData/S"};
    for (const char* kind : {"J", "P", "H"}) {
        SCOPED_TRACE(kind);
        const QString example = data::SamplePicturesDir(QLatin1String(kind));
        const QString own = data::NewPicturesDir(QLatin1String(kind));
        int lists = 0;
        for (const QString& part : parts) {
            const QMap<QString, int> filled = Counts(QDir(example).filePath(part));
            const QMap<QString, int> kindTemplate = Counts(QDir(own).filePath(part));
            const QMap<QString, int> commonTemplate = Counts(QDir(common).filePath(part));
            for (auto it = filled.cbegin(); it != filled.cend(); ++it) {
                if (it.value() == 0 || ownData.contains(it.key()))
                    continue;
                ++lists;
                const int rows = kindTemplate.contains(it.key()) ? kindTemplate.value(it.key())
                                                                 : commonTemplate.value(it.key());
                EXPECT_GT(rows, 0) << "the templates leave " << part.toStdString() << "/" << it.key().toStdString()
                                   << " empty";
            }
            for (const QString& table : ownData)
                EXPECT_EQ(kindTemplate.value(table) + commonTemplate.value(table), 0)
                    << table.toStdString() << " in the templates";
        }
        EXPECT_GE(lists, 7) << "the example holds its lists";
    }
}
