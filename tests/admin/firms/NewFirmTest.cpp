// A new firm's folder and name against the firms already registered: the
// folder of another firm is never taken over (nothing of that firm written),
// and a name another station registered meanwhile keeps its row.
#include "admin/firms/FirmAdmin.h"
#include "admin/firms/FirmAdminFixture.h"

#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"

using namespace orbela;
using namespace orbela::test;

namespace {

class NewFirmRegistration : public FirmAdminFixture {
protected:
    void SetUp() override
    {
        FirmAdminFixture::SetUp();
        QString error;
        ASSERT_TRUE(schema::GenerateNewFirmTemplates(programDir, &error)) << error.toStdString();
    }
    QString Kind(const QString& firmRoot)
    {
        return OnFolder(QDir(firmRoot).filePath("LDATA/S"), "SELECT TypOrganizace FROM %1.LFirma").toString();
    }
    // Another station's registration, through a connection of its own.
    void RegisteredElsewhere(const QString& name, const QString& folder)
    {
        OnFolder(QDir(data::DataPrgDir()).filePath("GDATA/L"),
                 QStringLiteral("INSERT INTO %1.GUcFirmy(Nazev, Adresar) VALUES('%2', '%3')").arg(QString("%1"), name, folder));
    }
    QString FolderOf(const QString& name)
    {
        QString folder, root;
        bool shared = false;
        return dmG->FindUcFirma(name, folder, root, shared) ? folder : QString();
    }
};

} // namespace

// The import of older data creates its firms through the same registry: a
// folder of another firm, or one holding it, is refused with that firm's name.
TEST_F(NewFirmRegistration, TheImportsNewFirmIsRefusedAnotherFirmsFolder)
{
    Firm("Alfa", "ALFA");
    struct TCase {
        const char* root;   // under the temporary folder; empty: DataDir
        const char* folder;
    };
    const TCase cases[] = {{"", "ALFA"}, {"DATA/ALFA", "LDATA"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString root = QString(c.root).isEmpty() ? data::DataDir() : QDir(dataRoot).filePath(c.root);
        QString reason;
        boxes.Expect(ui::IDOK, "používá firma Alfa.");
        EXPECT_FALSE(dmG->NewFirma("Gama", root, c.folder, "J", &reason));
        EXPECT_TRUE(reason.contains("používá firma Alfa.")) << reason.toStdString();
        EXPECT_EQ(MarkOf(Dir("ALFA")), "Alfa");
        EXPECT_EQ(Kind(Dir("ALFA")), "P");
        EXPECT_FALSE(Registered("Gama"));
        EXPECT_EQ(admin::ReadFirmList().size(), 1u);
    }
}

// The wizard's check of the name passed; another station registers the same
// name (another case, another folder) before "D&okončit": the registration
// is refused and says so, the other row stays, and what the wizard made goes.
TEST_F(NewFirmRegistration, ANameRegisteredMeanwhileByAnotherStationIsRefusedAndItsRowKept)
{
    admin::TNewFirm firm;
    firm.Name = "DELTA";
    firm.Kind = "P";
    ASSERT_TRUE(admin::MayLeavePage(0, firm));
    admin::TNewFirmMade made;
    ASSERT_TRUE(admin::CreateNewFirmData(firm, made));
    ASSERT_TRUE(QFileInfo::exists(Dir("DELTA")));

    RegisteredElsewhere("Delta", "JINA");
    boxes.Expect(ui::IDOK, "Firma Delta již existuje.\nFirma musí mít jednoznačný název.");
    bool first = true;
    EXPECT_FALSE(admin::FinishNewFirm(firm, made, first));
    EXPECT_FALSE(first);
    EXPECT_EQ(FolderOf("Delta"), "JINA");
    EXPECT_EQ(admin::ReadFirmList().size(), 1u);
    EXPECT_EQ(shell::Firma(), QString());
    EXPECT_FALSE(QFileInfo::exists(Dir("DELTA")));

    // The move of a firm to a name taken meanwhile the same way.
    QString reason;
    Firm("Epsilon", "EPS");
    RegisteredElsewhere("ZETA", "Z");
    EXPECT_FALSE(dmG->RegisterUcFirma("Epsilon", "Zeta", "EPS", false, data::DataDir(), &reason));
    EXPECT_EQ(reason, "Firma ZETA již existuje.\nFirma musí mít jednoznačný název.");
    EXPECT_EQ(FolderOf("Epsilon"), "EPS");
    EXPECT_EQ(FolderOf("ZETA"), "Z");
}

// A new firm from an example that is not there, or whose copy fails after a
// part was made, leaves nothing behind: no folder, locally or under the
// network root, and no row of the firm list.
TEST_F(NewFirmRegistration, AFirmFromAnExampleThatFailsLeavesNothingBehind)
{
    admin::TNewFirm firm;
    firm.Name = "Omega";
    firm.Kind = "P";
    firm.Sample = true;
    firm.Share = true;
    firm.RootText = net;
    const auto nothingLeft = [&] {
        EXPECT_FALSE(QFileInfo::exists(Dir("Omega")));
        EXPECT_FALSE(QFileInfo::exists(QDir(net).filePath("Omega")));
        EXPECT_FALSE(Registered("Omega"));
    };
    admin::TNewFirmMade made;
    boxes.Expect(ui::IDOK, "Data příkladu nelze nalézt ve složce");
    boxes.Expect(ui::IDOK, "Chyba při připojení k datům firmy.");
    EXPECT_FALSE(admin::CreateNewFirmData(firm, made));
    nothingLeft();

    // The example's local part copies, its shared part cannot be read.
    QString error;
    const QString example = data::SamplePicturesDir("P");
    ASSERT_TRUE(schema::SetupFirmRoot(example, &error)) << error.toStdString();
    QFile broken(QDir(example).filePath("CDATA/S/data.sqlite"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    boxes.Expect(ui::IDOK, "Šablonu firmy se nepodařilo zkopírovat");
    boxes.Expect(ui::IDOK, "Chyba při připojení k datům firmy.");
    EXPECT_FALSE(admin::CreateNewFirmData(firm, made));
    EXPECT_TRUE(made.Folders.isEmpty());
    nothingLeft();
}
