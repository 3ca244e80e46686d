// New firms from the example firms the setup delivers beside the program: each
// kind's example gives a firm that opens with the example's books under the
// new firm's own name and kind.
#include "admin/firms/FirmAdmin.h"
#include "admin/firms/FirmAdminFixture.h"

#include "data/paths/Paths.h"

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

        // The example's books: its series, partners, the opening balance of
        // the cash box as a saved document, its vehicle.
        EXPECT_EQ(Value(firm.Name, "LDATA/S", "SELECT count(*) FROM %1.Ldoklady").toInt(), 8);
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
