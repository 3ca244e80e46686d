// The firm modules (system, ledger, single-entry, office) driven by the global
// module on real folders: connecting a firm all or nothing, new firms from template
// folders, copying a firm's data by table type, the dictionary by organisation type,
// and closing and reopening every dataset.
#include "data/global/GlobalFixture.h"

#include "data/notify/NotifyEvents.h"
#include "data/system/TdmLsys.h"
#include "data/utils/GeneralUtils.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "office/modules/TdmK.h"
#include "platform/db/TableDefs.h"

#include <QFile>

using namespace orbela;
using namespace orbela::test;

namespace {

// Adds the four firm modules to the global module of the base fixture, all on one session, and
// replaces the source of free disk space by a number the tests can set. A test usually makes firm
// folders with Firm, puts rows into them with OnFolder and only then connects them through dmG, so
// that the modules find the rows when they open.
class FirmModules : public GlobalFixture {
protected:
    void SetUp() override
    {
        // The base goes first, as the modules below are built on its session.
        GlobalFixture::SetUp();
        // The function captures this fixture, so DestroyModules has to take it away again before
        // the fixture ends. It reads freeMB at each call, which lets a test change the space
        // between two connections.
        data::SetDiskFreeSource([this](const QString&) { return freeMB; });
        sys = data::CreateDataModule<data::TdmLsys>(*session);
        dmL = data::CreateDataModule<ledger::TdmL>(*session);
        dmC = data::CreateDataModule<ledger::TdmC>(*session);
        dmK = data::CreateDataModule<office::TdmK>(*session);
    }
    void DestroyModules() override
    {
        // The modules go in the reverse order of their creation and before those of the base.
        dmK.reset();
        dmC.reset();
        dmL.reset();
        sys.reset();
        GlobalFixture::DestroyModules();
        data::SetDiskFreeSource({});
    }
    QString Firm(const QString& folder)
    {
        // A failure is recorded but the test goes on, because the fatal assertions of GoogleTest
        // work only in functions returning void. The caller then gets whatever root was filled in.
        QString error, root;
        EXPECT_TRUE(schema::SetupEmptyFirm(dataRoot, folder, &error, &root)) << error.toStdString();
        return root;
    }
    // Runs SQL on a folder's file through a session of its own.
    void OnFolder(const QString& folder, const QString& sql, const QVariantList& params = {})
    {
        // The session has a file of its own, so the one used by the modules does not take part.
        // The SQL must contain %1, which is replaced by the quoted name under which the folder was
        // attached; closing at the end lets go of the folder before the modules use it.
        db::TSession s(tmp.file("aside.sqlite"));
        db::TDatabase d(s, "Aside", folder);
        s.ExecSQL(sql.arg(QStringLiteral("\"%1\"").arg(d.EnsureAttached())), params);
        d.Close();
    }
    qint64 Count(lib::TFTable& t)
    {
        // Counts by SQL on the table itself, so the position or state of the dataset plays no
        // part. The -1 keeps a query without a row apart from an empty table.
        db::TStmt st(*session, QStringLiteral("SELECT count(*) FROM %1").arg(t.QualifiedName()));
        return st.Step() ? st.Int64(0) : -1;
    }

    // Tests of low space set this to 10 before they connect.
    qint64 freeMB = 1000;
    std::unique_ptr<data::TdmLsys> sys;
    std::unique_ptr<ledger::TdmL> dmL;
    std::unique_ptr<ledger::TdmC> dmC;
    std::unique_ptr<office::TdmK> dmK;
};

} // namespace

TEST_F(FirmModules, ConnectingAFirmOpensItsTablesCountersAndPeriod)
{
    const QString root = Firm("ALFA");
    // These values come back below: the type J decides which of the three type questions is true,
    // and the date becomes the start of the period.
    OnFolder(root + "/LDATA/S", "INSERT INTO %1.LFirma(Nazev, TypOrganizace, ZpracovavaneObdobiOd) VALUES('Alfa', 'J', '2024-01-01')");
    // The key 77 is there to be avoided: a counter that began at 1 would in time hand out a key
    // already used, so the next one must be 78.
    OnFolder(root + "/KData/S", "INSERT INTO %1.Kjizdy(Stanice, Klic) VALUES('03', 77)");
    QString error;
    ASSERT_TRUE(dmG->ConnectFirma(root, root, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(dmL->GetTypOrganizace(), "J");
    EXPECT_TRUE(dmL->IsJednoduche());
    EXPECT_FALSE(dmL->IsPodvojne() || dmL->IsDomaci());
    EXPECT_EQ(data::CurrentTypOrganizace(), "J");
    EXPECT_TRUE(dmL->CheckObdobi());
    EXPECT_EQ(dmL->ObdobiOd(), D(1, 1, 2024));
    // Not every table opens with the firm: this one and taTskpM stay closed, while the others
    // checked here are open.
    EXPECT_FALSE(dmL->TableByName("taPZP").Active());
    EXPECT_TRUE(dmL->TableByName("taPokladna").Active());
    EXPECT_TRUE(dmC->TableByName("taCdenik").Active());
    EXPECT_TRUE(dmK->TableByName("taAuta").Active());
    EXPECT_FALSE(dmK->TableByName("taTskpM").Active());
    for (const char* counter : {"LMemo.DB", "LPrePrP.DB", "LBankap.DB", "Lpzp.DB", "KtskpM.DB", "KSpotreb.DB"})
        EXPECT_TRUE(sys->taKlice().Locate("Nazev", QString::fromLatin1(counter))) << counter;
    EXPECT_EQ(sys->NextKey("Kjizdy.DB"), 78);  // above the trips already there

    dmG->DisconnectFirma();
    // The type is empty again after disconnecting, so nothing of the old firm is left to be taken
    // for the current one.
    EXPECT_EQ(dmL->GetTypOrganizace(), QString());
    EXPECT_FALSE(dmL->IsConnected() || sys->IsConnected() || dmK->IsConnected());
}

TEST_F(FirmModules, TheOfficeModuleAnswersItsComponentsDataSourcesAndHubsByName)
{
    // Component and file names are paired by hand, because one does not follow from the other:
    // taAuta stands for Kauta.DB and taTypySP for KTypySP.DB.
    const std::pair<const char*, const char*> tables[] = {
        {"taAuta", "Kauta.DB"},     {"taCesty", "Kcesty.DB"},       {"taJizdy", "Kjizdy.DB"},
        {"taPosta", "Kposta.DB"},   {"taTypySP", "KTypySP.DB"},     {"taSpotreby", "KSpotreb.DB"},
        {"taTskpM", "KtskpM.DB"},   {"taTskpD", "KtskpD.DB"},
    };
    for (const auto& [component, file] : tables) {
        lib::TFTable* t = dmK->FindTable(component);
        // Fatal, since the pointer is used on the next lines.
        ASSERT_NE(t, nullptr) << component;
        EXPECT_EQ(t->TableName(), file);
        EXPECT_TRUE(dmK->EntryOf(*t)->Shared) << component;
    }
    // A table is found by its component name, not by a name made from its file.
    EXPECT_EQ(dmK->FindTable("taKauta"), nullptr);
    // Addresses are compared, so the detail table has to hang on the very data source the module
    // hands out under the name TskpM, linked by both key fields.
    EXPECT_EQ(dmK->TableByName("taTskpD").MasterSource(), &dmK->DataSource("TskpM"));
    EXPECT_EQ(dmK->TableByName("taTskpD").MasterFields(), "Stanice;Klic");

    for (const char* shortName : {"Auta", "Jizdy", "Cesty", "TypySP", "Spotreby"}) {
        // A hub is named ne and the short name of its data source, so Auta gives neAuta; the hub
        // must also hold that same data source object.
        const QString hub = QStringLiteral("ne") + shortName;
        ASSERT_NE(dmK->Notify(hub), nullptr) << shortName;
        EXPECT_EQ(&dmK->Notify(hub)->DataSource(), &dmK->DataSource(shortName));
    }
    // taPosta is a table of the module, yet it has no hub; the answer is null, not an error.
    EXPECT_EQ(dmK->Notify("nePosta"), nullptr);
    EXPECT_EQ(dmK->Notify("taKauta"), nullptr);

    // The first flag is for posting and the second for deleting. They are read back from two
    // different tables to show that the call reaches more than one.
    dmK->SetConfirmFlags(false, true);
    EXPECT_FALSE(dmK->TableByName("taJizdy").ConfirmUsrPost);
    EXPECT_TRUE(dmK->TableByName("taSpotreby").ConfirmUsrDelete);
}

TEST_F(FirmModules, AFailedFirmConnectionPutsEveryModuleBack)
{
    const QString alfa = Firm("ALFA");
    const QString beta = Firm("BETA");
    OnFolder(alfa + "/LDATA/S", "INSERT INTO %1.LFirma(Nazev, TypOrganizace) VALUES('Alfa', 'P')");
    OnFolder(beta + "/CDATA/S", "DROP TABLE %1.Cdenik");  // the single-entry module cannot open

    // With nothing connected before, nothing stays connected.
    QString error;
    // The failing module is not the only one concerned: modules connected before it must be
    // disconnected again, which the loop checks for each firm module.
    EXPECT_FALSE(dmG->ConnectFirma(beta, beta, error));
    EXPECT_FALSE(error.isEmpty());
    for (data::TdmAbs* m : data::FirmDataModules())
        EXPECT_FALSE(m->IsConnected()) << m->ClassName().toStdString();

    // Now a good firm is connected first, so the same failure has something to go back to.
    ASSERT_TRUE(dmG->ConnectFirma(alfa, alfa, error)) << error.toStdString();
    EXPECT_FALSE(dmG->ConnectFirma(beta, beta, error));
    // The message must name the table that could not be opened.
    EXPECT_TRUE(error.contains("Cdenik")) << error.toStdString();
    // Every module is back on Alfa, also those before the failing one.
    EXPECT_EQ(dmL->GetTypOrganizace(), "P");
    // The folders show where each module really points; the type alone would only tell about the
    // ledger.
    EXPECT_TRUE(sys->dbS().Folder().startsWith(alfa));
    EXPECT_TRUE(dmL->dbS().Folder().startsWith(alfa));
    EXPECT_TRUE(dmK->dbS().Folder().startsWith(alfa));
    EXPECT_TRUE(dmC->TableByName("taCdenik").Active());
}

TEST_F(FirmModules, AFirmWhoseDataANewerProgramWroteIsNotOpenedAndTheFirmBeforeStays)
{
    const QString alfa = Firm("ALFA");
    const QString beta = Firm("BETA");
    OnFolder(alfa + "/LDATA/S", "INSERT INTO %1.LFirma(Nazev, TypOrganizace) VALUES('Alfa', 'P')");
    // Only one of the firm's folders gets the high version number, yet that is enough to refuse
    // the whole firm.
    OnFolder(beta + "/CDATA/S", "PRAGMA %1.user_version = 99");
    QString error;
    ASSERT_TRUE(dmG->ConnectFirma(alfa, alfa, error)) << error.toStdString();
    // The last argument is the name shown to the user, and it appears in the message as given.
    EXPECT_FALSE(dmG->ConnectFirma(beta, beta, error, "Beta a.s."));
    EXPECT_EQ(error, "Data firmy Beta a.s. vytvořila novější verze programu.");
    EXPECT_EQ(dmL->GetTypOrganizace(), "P");
    // The single-entry module is checked because it is the one that met the newer data.
    EXPECT_TRUE(dmC->dbS().Folder().startsWith(alfa));
}

TEST_F(FirmModules, LowDiskSpaceWarnsOncePerDriveWithoutFailing)
{
    const QString local = Firm("ALFA");
    // A second complete firm root under net plays the shared part of the firm; it gets a device of
    // its own only further down.
    const QString shared = tmp.file("net/ALFA");
    QString error;
    ASSERT_TRUE(schema::SetupFirmRoot(shared, &error)) << error.toStdString();
    freeMB = 10;
    boxes.Expect(ui::IDOK);  // one drive: one warning
    EXPECT_TRUE(dmG->ConnectFirma(local, local, error));
    // The list of shown boxes grows over the whole test: 1 here, and 3 below means two more from
    // the second connection.
    EXPECT_EQ(boxes.Shown().size(), 1u);

    auto previous = data::SetDeviceSource([&](const QString& folder) {
        // The device is told from the path alone, so two drives can be played within one temporary
        // folder.
        return folder.startsWith(tmp.file("net")) ? QStringLiteral("/dev/net") : QStringLiteral("/dev/local");
    });
    boxes.Expect(ui::IDOK);
    boxes.Expect(ui::IDOK);  // the shared root on another drive: a second warning
    EXPECT_TRUE(dmG->ConnectFirma(local, shared, error));
    EXPECT_EQ(boxes.Shown().size(), 3u);
    // The first root serves the local data and the second the shared data: the office module must
    // be on the shared root and the system module's dbL on the local one.
    EXPECT_TRUE(dmK->dbS().Folder().startsWith(shared));
    EXPECT_TRUE(sys->dbL().Folder().startsWith(local));
    // Puts the former source back, as the one above refers to this test's own objects.
    data::SetDeviceSource(previous);
}

TEST_F(FirmModules, ANewFirmIsBuiltFromTheCommonTemplateOverlaidByItsTypesAndRegistered)
{
    QString error;
    ASSERT_TRUE(schema::GenerateNewFirmTemplates(programDir, &error)) << error.toStdString();
    const QString common = data::CommonPicturesDir();
    // The common template gets one currency with a chosen row id and one kind. The type template
    // then gets only a kind, so the two tables show both outcomes: the currency comes from the
    // common template, while the kind X gives way to P1.
    OnFolder(common + "/LDATA/S", "INSERT INTO %1.Lmeny(_rid, Mena, Nazev) VALUES(900, 'CHF', 'frank')");
    OnFolder(common + "/LDATA/S", "INSERT INTO %1.Ldruhy(Druh, Nazev) VALUES('X', 'spolecny')");
    // The type templates hold only what differs: the kinds, not the currencies.
    OnFolder(data::NewPicturesDir("P") + "/LDATA/S", "INSERT INTO %1.Ldruhy(Druh, Nazev) VALUES('P1', 'podvojny')");

    ASSERT_TRUE(dmG->NewFirma(QStringLiteral("Novák a syn, s.r.o."), data::DataDir(), "NOVAK", "P"));
    QString folder, root;
    // Starts as true, so that the false expected below must have been set by the call.
    bool shared = true;
    // The name is searched with another letter case, including the accented letter.
    ASSERT_TRUE(dmG->FindUcFirma(QStringLiteral("novák a SYN, s.r.o."), folder, root, shared));
    EXPECT_EQ(folder, "NOVAK");
    EXPECT_FALSE(shared);

    // The firm is connected and its settings record written.
    auto& firma = dmL->taFirma();
    ASSERT_TRUE(firma.Active());
    // The full name is split into two fields before the legal form, and the comma stays with the
    // first part.
    EXPECT_EQ(firma.FieldByName("ObchJmeno").AsString(), QStringLiteral("Novák a syn,"));
    EXPECT_EQ(firma.FieldByName("DodatekObJmena").AsString(), "s.r.o.");
    EXPECT_EQ(firma.FieldByName("TypOrganizace").AsString(), "P");
    EXPECT_TRUE(firma.FieldByName("Strediska").AsBoolean());
    EXPECT_TRUE(firma.FieldByName("PlatDPH").AsBoolean());
    EXPECT_FALSE(firma.FieldByName("DPHNahoru").AsBoolean());
    EXPECT_EQ(firma.FieldByName("Mena").AsString(), QStringLiteral("Kč"));
    auto& meny = dmL->TableByName("taMeny");
    ASSERT_TRUE(meny.Locate("Mena", "CHF"));
    EXPECT_EQ(meny.GetBookmark(), QByteArray("900")); // the template's rows keep their bookmarks
    auto& druhy = dmL->TableByName("taDruhy");
    EXPECT_TRUE(druhy.Locate("Druh", "P1"));
    EXPECT_FALSE(druhy.Locate("Druh", "X"));

    // The same name again, answered Yes: one row of that name, the folder kept.
    boxes.Expect(ui::IDYES, QStringLiteral("Firma Novák a syn, s.r.o. již existuje."), -1);
    // The second question is about the folder, and No means keeping it. The firm is therefore
    // registered anew as type J over its old data: the settings follow the new type, but the kind
    // P1 from the first creation is still there.
    boxes.Expect(ui::IDNO, "již existuje. Chcete ji přepsat nebo ponechat?");
    ASSERT_TRUE(dmG->NewFirma(QStringLiteral("Novák a syn, s.r.o."), data::DataDir(), "NOVAK", "J"));
    EXPECT_EQ(dmG->CountUcFirmy(), 1);
    EXPECT_FALSE(dmL->taFirma().FieldByName("Strediska").AsBoolean());  // "J": no centres
    EXPECT_FALSE(dmL->taFirma().FieldByName("Zakazky").AsBoolean());
    EXPECT_TRUE(dmL->TableByName("taDruhy").Locate("Druh", "P1"));  // kept, not refilled

    // Refusing to replace an existing firm changes nothing.
    boxes.Expect(ui::IDNO, QStringLiteral("Chcete smazat firmu"));
    // The name differs from the registered one only in letter case, so it counts as the same firm.
    // After the No not even the new folder may exist.
    EXPECT_FALSE(dmG->NewFirma(QStringLiteral("NOVÁK A SYN, S.R.O."), data::DataDir(), "JINY", "P"));
    EXPECT_FALSE(QFileInfo::exists(data::DataDir() + "/JINY"));
}

TEST_F(FirmModules, AFailedTypeTemplateTableCostsOnlyItselfAndIsReported)
{
    QString error;
    ASSERT_TRUE(schema::GenerateNewFirmTemplates(programDir, &error)) << error.toStdString();
    // The ledger's type template breaks one table's primary key; the modules after
    // the ledger (the vehicle log book) and the ledger's other tables still come.
    const QString type = data::NewPicturesDir("P");
    // Without its primary key the template table accepts the two equal rows added next; the firm's
    // own table still has the key, so filling it from the template must fail.
    OnFolder(type + "/LDATA/S", "DROP INDEX IF EXISTS %1.\"Lrozvrh$primary\"");
    OnFolder(type + "/LDATA/S", "INSERT INTO %1.Lrozvrh(Ucet) VALUES('999'), ('999')");
    OnFolder(type + "/LDATA/S", "INSERT INTO %1.Ldruhy(Druh, Nazev) VALUES('P1', 'podvojny')");
    // The tables of this group are created in the type folder first, so that there is a Kauta to
    // insert into.
    ASSERT_TRUE(schema::CreateGroupTables(type + "/KData/S", schema::TableGroup::KS, &error)) << error.toStdString();
    OnFolder(type + "/KData/S", "INSERT INTO %1.Kauta(Vozidlo, Nazev) VALUES('V1', 'Octavia')");

    // One box is expected, naming the table that failed; the creation still returns true.
    boxes.Expect(ui::IDOK, "Lrozvrh");
    ASSERT_TRUE(dmG->NewFirma("Alfa", data::DataDir(), "ALFA", "P"));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_TRUE(dmK->TableByName("taAuta").Locate("Vozidlo", "V1"));
    EXPECT_TRUE(dmL->TableByName("taDruhy").Locate("Druh", "P1"));
    // Neither of the two equal rows may remain: the table is taken whole or not at all.
    EXPECT_FALSE(dmL->TableByName("taRozvrh").Locate("Ucet", "999"));
    EXPECT_EQ(dmG->CountUcFirmy(), 1);
}

TEST_F(FirmModules, ANewFirmNeverOverwritesTheFolderOfAnotherFirm)
{
    QString error;
    ASSERT_TRUE(schema::GenerateNewFirmTemplates(programDir, &error)) << error.toStdString();
    ASSERT_TRUE(dmG->NewFirma("Alfa", data::DataDir(), "SPOL", "P"));
    // The folder is refused with the firm that uses it, before any question over it.
    boxes.Expect(ui::IDOK, QStringLiteral("používá firma Alfa"));
    // The name is new and only the folder is taken, so the refusal rests on the folder. The count
    // after it shows that Beta was not registered.
    EXPECT_FALSE(dmG->NewFirma("Beta", data::DataDir(), "SPOL", "P"));
    EXPECT_EQ(dmG->CountUcFirmy(), 1);
    boxes.Expect(ui::IDOK, QStringLiteral("není platný"));
    // Two dots would lead to the parent folder, so they are refused as a folder name.
    EXPECT_FALSE(dmG->NewFirma("Gama", data::DataDir(), "..", "P"));
}

TEST_F(FirmModules, CopyingFirmDataTakesOnlyTheChosenTableTypesAndKeepsBookmarks)
{
    const QString src = Firm("ZDROJ");
    const QString dst = Firm("CIL");
    // The chosen row id 40 is looked for after the copy, since bookmarks stay valid only when the
    // ids are carried over.
    OnFolder(src + "/LDATA/S", "INSERT INTO %1.Lmeny(_rid, Mena, Nazev) VALUES(40, 'USD', 'dolar')");
    OnFolder(src + "/LDATA/S", "INSERT INTO %1.LPokl(DoklRada, DoklCislo, Text) VALUES('P', '1', 'data')");
    OnFolder(src + "/LDATA/S", "INSERT INTO %1.LFirma(Nazev, TypOrganizace) VALUES('Zdroj', 'P')");
    // This row must disappear: the copied table replaces the old content and is not merged with
    // it.
    OnFolder(dst + "/LDATA/S", "INSERT INTO %1.Lmeny(Mena, Nazev) VALUES('EUR', 'euro')");
    auto& types = dmG->Table("taTables");
    types.ConfirmUsrPost = false;
    // The type of a table is read from the records of taTables, so each of the three source tables
    // gets a different one here.
    for (auto [table, type] : {std::pair{"Lmeny.DB", "Č"}, std::pair{"LPokl.DB", "D"}, std::pair{"LFirma.DB", "P"}}) {
        types.Append();
        types.FieldByName("Table").SetAsString(QString::fromUtf8(table));
        types.FieldByName("Type").SetAsString(QString::fromUtf8(type));
        types.Post();
    }
    QString error;
    ASSERT_TRUE(dmG->ConnectFirma(dst, dst, error)) << error.toStdString();
    auto& meny = dmL->TableByName("taMeny");
    // Only the second flag is set, and of the three tables just the currencies, typed Č, may come
    // over. The cash book and the settings record stay empty, although the source has a row in
    // each.
    ASSERT_TRUE(dmG->CopyFirmaData(src, src, false, true, false, false));
    EXPECT_TRUE(meny.Active());  // reopened
    EXPECT_EQ(Count(meny), 1);
    ASSERT_TRUE(meny.Locate("Mena", "USD"));
    EXPECT_EQ(meny.CurrentRid(), 40);
    EXPECT_EQ(Count(dmL->TableByName("taPokladna")), 0);
    EXPECT_EQ(Count(dmL->taFirma()), 0);

    bool p = false, c = false, d = false, s = false;
    EXPECT_TRUE(dmG->GetTableTypes(*dmL, &meny, p, c, d, s));
    // The second flag answers to the type Č, as in the copy above; the fourth is set for this
    // table as well.
    EXPECT_TRUE(c && !p && !d && s);
    // The base name is the file name without its extension, in capitals.
    EXPECT_EQ(data::TdmG::TableBaseName(&meny), "LMENY");
}

TEST_F(FirmModules, AFailedCopyLeavesTheDestinationAsItWas)
{
    const QString src = Firm("ZDROJ");
    const QString dst = Firm("CIL");
    // Two rows that break the destination's primary key on Mena.
    OnFolder(src + "/LDATA/S", "DROP INDEX IF EXISTS %1.\"Lmeny$primary\"");
    // The source table can hold these equal rows only because its key was dropped; the destination
    // still has its key and refuses the second one.
    OnFolder(src + "/LDATA/S", "INSERT INTO %1.Lmeny(Mena) VALUES('USD'), ('USD')");
    // The kinds can be copied without trouble, and source and destination have different rows. If
    // the copy of this table were kept after the currencies failed, S would be gone.
    OnFolder(src + "/LDATA/S", "INSERT INTO %1.Ldruhy(Druh) VALUES('N')");
    OnFolder(dst + "/LDATA/S", "INSERT INTO %1.Lmeny(Mena) VALUES('EUR')");
    OnFolder(dst + "/LDATA/S", "INSERT INTO %1.Ldruhy(Druh) VALUES('S')");
    EXPECT_FALSE(dmG->CopyModuleTables(*dmL, src, dst, 1, true));
    EXPECT_FALSE(dmG->LastCopyError().isEmpty());
    QString error;
    // The copy ran on folders with no firm connected; the destination is connected only now, to
    // look at what it holds.
    ASSERT_TRUE(dmG->ConnectFirma(dst, dst, error)) << error.toStdString();
    EXPECT_TRUE(dmL->TableByName("taMeny").Locate("Mena", "EUR"));
    EXPECT_TRUE(dmL->TableByName("taDruhy").Locate("Druh", "S"));
}

TEST_F(FirmModules, DictionaryLabelsFollowTheFirmsOrganisationType)
{
    const QString root = Firm("ALFA");
    OnFolder(root + "/LDATA/S", "INSERT INTO %1.LFirma(Nazev, TypOrganizace) VALUES('Alfa', 'J')");
    auto& fields = dmG->Table("taFields");
    fields.ConfirmUsrPost = false;
    // The kind is the organisation type a label is meant for, and an empty one makes the label
    // general.
    auto add = [&](const char* field, const char* kind, const QString& label) {
        fields.Append();
        fields.FieldByName("Table").SetAsString("LPokl.DB");
        fields.FieldByName("Field").SetAsString(QString::fromLatin1(field));
        fields.FieldByName("ProUcto").SetAsString(QString::fromLatin1(kind));
        fields.FieldByName("DisplayLabel").SetAsString(label);
        fields.Post();
    };
    add("Text", "", QStringLiteral("Popis obecně"));
    // Text has both a general label and one for J, and the general one is expected for a J firm
    // too. Druh has a label only for P, so under J it keeps its own name.
    add("Text", "J", QStringLiteral("Popis jednoduché"));
    add("Druh", "P", QStringLiteral("Druh podvojné"));
    auto& tables = dmG->Table("taTables");
    tables.ConfirmUsrPost = false;
    tables.Append();
    tables.FieldByName("Table").SetAsString("LPokl.DB");
    tables.FieldByName("DisplayLabelDU").SetAsString("Hotovost");
    tables.FieldByName("DisplayLabelJU").SetAsString("Pokladna JU");
    tables.FieldByName("DisplayLabelPU").SetAsString("Pokladna PU");
    tables.Post();

    QString error;
    // Rewrites the type in the firm's settings record, applies the dictionary again and reads back
    // three labels: of the table, of Text and of Druh. The firm must be connected before the first
    // call, since the record is edited in the open table.
    auto labels = [&](const char* type) {
        auto& firma = dmL->taFirma();
        firma.ConfirmUsrPost = false;
        firma.First();
        firma.Edit();
        firma.FieldByName("TypOrganizace").SetAsString(QString::fromLatin1(type));
        firma.Post();
        // Posting the new type is followed by this call, so the labels read below belong to the
        // type just stored.
        dmG->ApplyMetadataAll();
        auto& pokl = dmL->TableByName("taPokladna");
        return QStringList{pokl.DisplayLabel, pokl.FieldByName("Text").DisplayLabel(),
                           pokl.FieldByName("Druh").DisplayLabel()};
    };
    ASSERT_TRUE(dmG->ConnectFirma(root, root, error)) << error.toStdString();
    EXPECT_EQ(labels("J"), (QStringList{"Pokladna JU", QStringLiteral("Popis obecně"), "Druh"}));
    EXPECT_EQ(labels("P"), (QStringList{"Pokladna PU", QStringLiteral("Popis obecně"), QStringLiteral("Druh podvojné")}));
    // In a household the field keeps the label it had.
    EXPECT_EQ(labels("H").at(0), "Hotovost");
}

TEST_F(FirmModules, ClosingEveryDataSetAndReopeningRestoresThoseThatCanOpen)
{
    const QString root = Firm("ALFA");
    QString error;
    ASSERT_TRUE(dmG->ConnectFirma(root, root, error)) << error.toStdString();
    // Remembers which datasets were open, so the later check covers exactly those and not the ones
    // that were closed from the start.
    std::vector<db::TDataSet*> wasOpen;
    std::vector<data::TdmAbs*> all{dmG.get(), sys.get(), dmL.get(), dmC.get(), dmK.get()};
    for (auto* m : all)
        for (auto* ds : m->DataSets())
            if (ds->Active())
                wasOpen.push_back(ds);
    // Guards the loops below: with an empty list they would pass without checking a thing.
    ASSERT_GT(wasOpen.size(), 40u);
    int scrolls = 0;
    // Opening a dataset moves its cursor and would normally run this handler, so the counter tells
    // whether the program's handlers were called meanwhile.
    dmK->TableByName("taAuta").AfterScroll = [&](db::TDataSet&) { ++scrolls; };

    dmG->CloseAllDataSets();
    for (auto* m : all)
        for (auto* ds : m->DataSets())
            EXPECT_FALSE(ds->Active()) << ds->Name.toStdString();
    // Closing the datasets must also detach the database, otherwise the file could not be
    // exchanged in between.
    EXPECT_FALSE(dmL->dbS().IsAttached());  // the files are released
    OnFolder(root + "/CDATA/S", "DROP TABLE %1.CUzavop");  // replaced meanwhile without it

    // Every dataset is tried; the one that stayed closed is named in the one error.
    try {
        dmG->ReopenDataSets();
        ADD_FAILURE() << "a table that cannot open again is reported";
    } catch (const db::EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("taCUzavop")) << e.Message().toStdString();
        // One line break is expected, so the message has two lines; more failed tables listed on
        // lines of their own would raise the count.
        EXPECT_EQ(e.Message().count('\n'), 1) << e.Message().toStdString();
    }
    // A table that fails must not keep the others closed: each dataset open before is open again,
    // except the one whose table was dropped.
    for (auto* ds : wasOpen)
        EXPECT_EQ(ds->Active(), ds->Name != "taCUzavop") << ds->Name.toStdString();
    EXPECT_EQ(scrolls, 0);  // handlers were detached while reopening
    // The handler must be put back after the reopening, and the controls enabled again.
    EXPECT_TRUE(static_cast<bool>(dmK->TableByName("taAuta").AfterScroll));
    EXPECT_FALSE(dmK->TableByName("taAuta").ControlsDisabled());
}

TEST_F(FirmModules, AClosingThatFailsMidwayLeavesEveryDataSetOpen)
{
    const QString root = Firm("ALFA");
    QString error;
    ASSERT_TRUE(dmG->ConnectFirma(root, root, error)) << error.toStdString();
    std::vector<db::TDataSet*> wasOpen;
    // The global module is included, because its own table is the one that will refuse to close.
    for (data::TdmAbs* m : std::vector<data::TdmAbs*>{dmG.get(), sys.get(), dmL.get(), dmC.get(), dmK.get()})
        for (auto* ds : m->DataSets())
            if (ds->Active())
                wasOpen.push_back(ds);
    int scrolls = 0;
    dmK->TableByName("taAuta").AfterScroll = [&](db::TDataSet&) { ++scrolls; };
    // The global module closes last: its table fails to close once every firm
    // module is closed already. Its record being typed is given up, not stored.
    auto& kal = dmG->Table("taKalendar");
    kal.ConfirmUsrPost = false;
    // Allows one refusal: the first close throws and later ones pass, so the same table can be
    // closed normally at the end of the test.
    int refusals = 1;
    kal.BeforeClose = [&refusals](db::TDataSet&) {
        if (refusals-- > 0)
            throw db::EDatabaseError("Tabulku nelze zavřít.");
    };
    // Counted before the insert, so that a record stored by mistake would show as one more.
    const auto before = kal.RecordCount();
    // Leaves the table in the middle of a new record with a date typed in and nothing posted.
    kal.Insert();
    kal.FieldByName("Datum").SetAsString("24.12.2026");

    try {
        dmG->CloseAllDataSets();
        ADD_FAILURE() << "the failed close is reported";
    } catch (const db::EDatabaseError& e) {
        // The original error must come through, not one from the reopening that follows it.
        EXPECT_EQ(e.Message(), QStringLiteral("Tabulku nelze zavřít."));
    }
    // The firm modules were already closed when the error came, so they must have been opened
    // again, with their controls enabled.
    for (auto* ds : wasOpen) {
        EXPECT_TRUE(ds->Active()) << ds->Name.toStdString();
        EXPECT_FALSE(ds->ControlsDisabled()) << ds->Name.toStdString();
    }
    EXPECT_TRUE(dmL->dbS().IsAttached());
    EXPECT_EQ(scrolls, 0); // reopened without running the program's handlers
    // Browse state with the old count means the typed record was dropped rather than posted.
    EXPECT_EQ(kal.State(), db::TDataSetState::dsBrowse);
    EXPECT_EQ(kal.RecordCount(), before);

    // After the failed attempt a full round of closing and reopening must still work, which shows
    // that no half-closed state was left behind.
    dmG->CloseAllDataSets();
    EXPECT_FALSE(dmL->dbS().IsAttached());
    dmG->ReopenDataSets();
    for (auto* ds : wasOpen)
        EXPECT_TRUE(ds->Active()) << ds->Name.toStdString();
    // The given-up record must not turn up after the second round either.
    EXPECT_EQ(kal.RecordCount(), before);
}
