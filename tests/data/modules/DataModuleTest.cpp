// The data-module base: two-phase creation, the period guard and the audit stamp
// run by the global module, the seams, the thousands separator, and the shared
// and local databases of a module on real folders.
#include "data/modules/ModuleSeams.h"
#include "data/modules/SharedLocalModule.h"
#include "data/paths/Globals.h"
#include "data/schema/DataSetup.h"
#include "data/schema/Schema.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/TableDefs.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orbela;
using namespace orbela::data;
using db::TDataSetState;
using lib::TFTable;

#include "support/QtPrinters.h"

namespace {

// A module over the fixture's tables: "Pokl.DB" (with the audit fields, a
// period by its date), "Bez.DB" (no audit fields) in S, "Agendy.DB" in L.
class TdmTest : public TdmAbsSL {
public:
    // Class and database names are parameters because several modules can live in one session, and
    // each then needs its own pair of names.
    TdmTest(db::TSession& s, QString cls = "TdmTest", QString shared = "OrbelaLS", QString local = "OrbelaLL")
        : TdmAbsSL(s, shared, local), cls_(std::move(cls))
    {
    }
    QString ClassName() const override { return cls_; }
    QString GetDataSubDir() const override { return subDir; }
    QString SettingsIniFile() const override { return iniFile; }
    // Runs during creation, before the base class binds its hooks. The three flags at the end
    // sample that moment, and the creation test compares them with the state afterwards.
    void Create() override
    {
        AddTable({"tbPokl", "Pokl.DB", true, "", "", "", 0});
        AddTable({"tbBez", "Bez.DB", true, "", "", "", 0});
        AddTable({"tbAgendy", "Agendy.DB", false, "", "", "", 0});
        // The module decides its own period by the record's date.
        TableByName("tbPokl").OnIsInDTInterval = [this](TFTable& t, bool& in) {
            // Both limits belong to the period and a limit of 0 leaves that side open. With 1
            // January 2025 and 0, for example, 31 December 2024 is outside and every later day is
            // inside.
            const lib::TDateTime d = lib::QDateToDateTime(t.FieldByName("Datum").AsDate());
            in = (ObdobiOd() == 0 || d >= ObdobiOd()) && (ObdobiDo() == 0 || d <= ObdobiDo());
        };
        sysEventsAtCreate = bool(TableByName("tbPokl").OnSysBeforePost);
        postErrorsAtCreate = bool(TableByName("tbPokl").OnPostError);
        checkAtCreate = CheckObdobi();
    }
    void OpenTables() override
    {
        // Thrown before any table is opened, this stands for a module whose opening fails after
        // its folders were found.
        if (!openFailure.isEmpty())
            throw db::EDatabaseError(openFailure);
        for (TFTable* t : Tables())
            OpenTable(*t);
    }
    QString subDir = "LDATA";
    QString iniFile;
    QString openFailure;
    // They start as true, so a later false proves that Create ran and really sampled the hooks.
    bool sysEventsAtCreate = true, postErrorsAtCreate = true, checkAtCreate = true;

private:
    QString cls_;
};

} // namespace

class DataModuleTest : public ::testing::Test {
protected:
    // Builds an empty firm folder with shared tables in S and local ones in L. The seams are reset
    // first so that no handler left by an earlier test takes part.
    void SetUp() override
    {
        ResetModuleSeams();
        sys::SetApplicationTitle("Orbela");
        // Gives the message layer a way to ask about open transactions; TearDown removes it again.
        ui::IsTransactionOpen = [] { return db::AnyTransactionOpen(); };
        root = tmp.file("FIRMA");
        QDir().mkpath(root + "/LDATA/S");
        QDir().mkpath(root + "/LDATA/L");
        session = std::make_unique<db::TSession>(tmp.file("main.sqlite"));
        {
            // The set-up databases have names of their own and end with this block, so they are
            // gone before a test connects a module to the same folders.
            db::TDatabase s(*session, "SetupS", root + "/LDATA/S");
            db::TTableDef pokl;
            pokl.TableName = "Pokl.DB";
            pokl.FieldDefs.Add("Cislo", db::TFieldType::ftInteger, 0, true);
            pokl.FieldDefs.Add("Datum", db::TFieldType::ftDate);
            pokl.FieldDefs.Add("Castka", db::TFieldType::ftFloat);
            // The width of two matters: the test of a failed stamp uses a three-character user
            // that does not fit.
            pokl.FieldDefs.Add("Uzivatel", db::TFieldType::ftString, 2);
            pokl.FieldDefs.Add("Zmeneno", db::TFieldType::ftDateTime);
            pokl.FieldDefs.Add("Stanice", db::TFieldType::ftString, 2);
            pokl.IndexDefs.Add("", "Cislo", db::ixPrimary);
            db::CreateTable(s, pokl);
            db::TTableDef bez;
            bez.TableName = "Bez.DB";
            bez.FieldDefs.Add("Kod", db::TFieldType::ftString, 5, true);
            bez.IndexDefs.Add("", "Kod", db::ixPrimary);
            db::CreateTable(s, bez);
            db::TTableDef journal;
            // No module registers this table. Tests open it themselves, either as a second place a
            // handler writes to or as a data set added to the module later.
            journal.TableName = "Denik.DB";
            journal.FieldDefs.Add("Text", db::TFieldType::ftString, 40);
            db::CreateTable(s, journal);
            db::TDatabase l(*session, "SetupL", root + "/LDATA/L");
            db::TTableDef agendy;
            agendy.TableName = "Agendy.DB";
            agendy.FieldDefs.Add("Agenda", db::TFieldType::ftString, 10, true);
            agendy.IndexDefs.Add("", "Agenda", db::ixPrimary);
            db::CreateTable(l, agendy);
        }
    }
    // Modules go before the session they were built on. The seams and globals are cleared last
    // because tests store lambdas there that refer to their own local variables.
    void TearDown() override
    {
        modules.clear();
        session.reset();
        ResetModuleSeams();
        ResetGlobals();
        ui::IsTransactionOpen = nullptr;
    }
    // The fixture owns the module, and the reference stays valid when the vector grows, because
    // only the pointers move. Confirmations are off so that posts and deletes in the tests raise
    // no questions.
    TdmTest& NewModule(QString cls = "TdmTest", QString shared = "OrbelaLS", QString local = "OrbelaLL")
    {
        modules.push_back(CreateDataModule<TdmTest>(*session, cls, shared, local));
        modules.back()->SetConfirmFlags(false, false);
        return *modules.back();
    }
    // Passes the same root for shared and local data; the S and L subfolders keep the two apart. A
    // failed connection is recorded but does not stop the test.
    TdmTest& Connected(QString cls = "TdmTest", QString shared = "OrbelaLS", QString local = "OrbelaLL")
    {
        TdmTest& m = NewModule(cls, shared, local);
        QString error;
        EXPECT_TRUE(m.ConnectData(root, root, error)) << error.toStdString();
        return m;
    }
    // Posts through the module's table, so the period guard and the audit stamp take part. An
    // invalid QTime beside a valid date means midnight, which gives plain day values.
    void AddPokl(TFTable& t, int cislo, QDate datum)
    {
        t.Append();
        t.FieldByName("Cislo").SetAsInteger(cislo);
        t.FieldByName("Datum").SetAsDateTime(QDateTime(datum, QTime()));
        t.Post();
    }
    // Reads with a separate statement to see the stored value and not the field buffer. A missing
    // row returns a marker text, so it cannot be mistaken for a null column. The column name is
    // put into the SQL because identifiers cannot be bound as parameters.
    QVariant Stored(TFTable& t, int cislo, const QString& column)
    {
        db::TStmt st(*session, QStringLiteral("SELECT \"%1\" FROM %2 WHERE Cislo = ?").arg(column, t.QualifiedName()));
        st.Bind(1, cislo);
        return st.Step() ? st.Column(0) : QVariant("<no row>");
    }

    orbela::test::TempDir tmp;
    QString root;
    std::unique_ptr<db::TSession> session;
    std::vector<std::unique_ptr<TdmTest>> modules;
};

TEST_F(DataModuleTest, CreationRunsTheModulesHandlerBeforeBindingTheHooks)
{
    TdmTest& m = NewModule();
    // Create saw neither the table hooks nor the period check; both are in place once
    // CreateDataModule has returned.
    EXPECT_FALSE(m.sysEventsAtCreate);
    EXPECT_FALSE(m.postErrorsAtCreate);
    EXPECT_FALSE(m.checkAtCreate);
    EXPECT_TRUE(m.CheckObdobi());
    for (TFTable* t : m.Tables()) {
        SCOPED_TRACE(t->Name.toStdString());
        EXPECT_TRUE(t->OnSysBeforeEdit && t->OnSysBeforeDelete && t->OnSysBeforePost && t->OnSysNewRecord);
        EXPECT_TRUE(t->OnPostError);
        EXPECT_TRUE(t->OnAskCanDuplicate);
    }
    // Creation has already finished here, and running its second phase again is an error.
    EXPECT_THROW(m.AfterCreate(), lib::EInternalError);
    // The component name tbPokl is taken already, and the next line refers to tbNeni, which the
    // module has not registered.
    EXPECT_THROW(m.AddTable({"tbPokl", "Pokl.DB", true, "", "", "", 0}), lib::EInternalError);
    EXPECT_THROW(m.AddTable({"tbDetail", "Pokl.DB", true, "", "tbNeni", "Cislo", 0}), lib::EInternalError);
}

TEST_F(DataModuleTest, PeriodGuardRefusesEditDeleteAndSaveOutsideThePeriod)
{
    TdmTest& m = Connected();
    TFTable& t = m.TableByName("tbPokl");
    // Stored while no period is set, so the guard lets it in. The period set afterwards makes it a
    // record from outside.
    AddPokl(t, 1, QDate(2024, 6, 1));
    m.SetObdobi(lib::QDateToDateTime(QDate(2025, 1, 1)), lib::QDateToDateTime(QDate(2025, 12, 31)));
    ui::TScriptedMessageService boxes;
    // The icon and button flags are part of the expectation for the guard's boxes, so a refusal
    // shown as an error would not match.
    const int info = ui::MB_OK | ui::MB_ICONINFORMATION;

    boxes.Expect(ui::IDOK, "Záznam nelze editovat, protože není ve zpracovávaném období", info);
    EXPECT_THROW(t.Edit(), db::EAbort);
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);

    boxes.Expect(ui::IDOK, "Záznam nelze smazat, protože není ve zpracovávaném období", info);
    EXPECT_THROW(t.Delete(), db::EAbort);
    EXPECT_EQ(t.RecordCount(), 1);

    // A save whose handler already wrote elsewhere: rolled back, then the box
    // with nothing open, and the record stays in insert state.
    db::TTable journal(*session);
    // The journal shares the module's database object, so its write falls under the same
    // transaction as the save it accompanies.
    journal.SetDatabase(&m.dbS());
    journal.SetTableName("Denik.DB");
    journal.Open();
    // This write succeeds before the period check refuses the record, which gives the rollback
    // something to undo.
    t.BeforePost = [&](db::TDataSet&) {
        journal.Append();
        journal.FieldByName("Text").SetAsString("z handleru");
        journal.Post();
    };
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(2);
    // One day before the period begins, so the lower limit is tested at its edge.
    t.FieldByName("Datum").SetAsDateTime(QDateTime(QDate(2024, 12, 31), QTime()));
    // The save question comes once, before anything is written.
    t.ConfirmUsrPost = true;
    boxes.Expect(ui::IDYES, "Uložit záznam?");
    boxes.Expect(ui::IDOK, "Záznam nelze uložit, protože není ve zpracovávaném období", info);
    EXPECT_THROW(t.Post(), db::EAbort);
    EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    // The row was taken back underneath the open journal, so its contents must be read again
    // before counting.
    journal.Refresh();
    EXPECT_EQ(journal.RecordCount(), 0);
    // The caption is the application title given in SetUp.
    EXPECT_EQ(boxes.Shown().back().caption, "Orbela");

    // Inside the period the save goes through.
    t.ConfirmUsrPost = false;
    // The refused record is still in insert state, so correcting its date and posting again is
    // enough, with no new Append. The first day of the period counts as inside.
    t.FieldByName("Datum").SetAsDateTime(QDateTime(QDate(2025, 1, 1), QTime()));
    t.Post();
    EXPECT_EQ(t.RecordCount(), 2);
    journal.Close();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataModuleTest, InsideACallersTransactionTheRefusalIsAnErrorNotABox)
{
    TdmTest& m = Connected();
    TFTable& t = m.TableByName("tbPokl");
    AddPokl(t, 1, QDate(2024, 6, 1));
    m.SetObdobi(lib::QDateToDateTime(QDate(2025, 1, 1)), 0);
    ui::TScriptedMessageService boxes; // any box would fail the test
    // With the caller's transaction open, a box would hold it up while waiting for an answer, so
    // the refusal has to travel as an exception that carries its text.
    m.dbS().StartTransaction();
    try {
        t.Edit();
        ADD_FAILURE() << "refusal expected";
    } catch (const db::EAbort&) {
        ADD_FAILURE() << "a silent abort would hide the refusal";
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Záznam nelze editovat, protože není ve zpracovávaném období");
    }
    // The transaction was begun by the test, so the test ends it.
    m.dbS().Rollback();
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataModuleTest, GuardIsTheGlobalModulesAndTablesWithoutAHandlerAreNeverRefused)
{
    // A second module on the same folders needs other database names. It gets no period of its
    // own, which shows whose dates are used below.
    TdmTest& global = Connected("TdmG", "OrbelaGS", "OrbelaGL");
    SetGlobalDataModule(&global);
    TdmTest& firm = Connected();
    // The handler on tbPokl belongs to the firm module and compares with these dates. The global
    // module contributes only the switch that decides whether the handler is asked.
    firm.SetObdobi(lib::QDateToDateTime(QDate(2030, 1, 1)), 0);
    TFTable& t = firm.TableByName("tbPokl");
    // Inserting a record outside the period of the firm module.
    ui::TScriptedMessageService boxes;
    firm.SetCheckObdobi(false); // the firm module's own switch does not count for the guard
    // Just the beginning of the message is given here; the full wording is checked in the period
    // test.
    boxes.Expect(ui::IDOK, "Záznam nelze uložit");
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(1);
    t.FieldByName("Datum").SetAsDateTime(QDateTime(QDate(2024, 1, 1), QTime()));
    // The record is from 2024 and the firm's period starts in 2030. The firm's switch is off, yet
    // the save is refused because the global switch is on.
    EXPECT_THROW(t.Post(), db::EAbort);
    // but counts in a direct question to the module (row colours)
    EXPECT_TRUE(firm.IsRecordInObdobi(t));
    // Same record, same handler: the module whose switch is off answers yes without regard to the
    // dates, and the one whose switch is on reports the record as outside.
    EXPECT_FALSE(global.IsRecordInObdobi(t));

    // The refused record is still being inserted, so turning the global switch off lets the very
    // same Post succeed.
    global.SetCheckObdobi(false);
    t.Post();
    EXPECT_EQ(t.RecordCount(), 1);

    // "Bez.DB" has no period handler: never refused.
    global.SetCheckObdobi(true);
    // A missing handler must mean consent for all three guarded actions, so this goes through
    // insert, edit and delete with the switch on.
    TFTable& bez = firm.TableByName("tbBez");
    bez.Append();
    bez.FieldByName("Kod").SetAsString("A");
    bez.Post();
    bez.Edit();
    bez.Post();
    bez.Delete();
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataModuleTest, AuditStampOnEditAndInsert)
{
    // User and station are read when a record is saved, so changing them later in the test affects
    // the next save without creating the module again.
    CurrentUserUID = [] { return QStringLiteral("JN"); };
    StationId = "07";
    TdmTest& m = Connected();
    TFTable& t = m.TableByName("tbPokl");
    {
        // The clock is fixed within this block, so the expected time can be written out, down to
        // the 400 milliseconds.
        lib::TClockOverride clock(QDateTime(QDate(2025, 3, 4), QTime(10, 20, 30, 400)));
        AddPokl(t, 1, QDate(2025, 3, 4));
    }
    EXPECT_EQ(Stored(t, 1, "Uzivatel").toString(), "JN");
    EXPECT_EQ(Stored(t, 1, "Stanice").toString(), "07");
    EXPECT_EQ(Stored(t, 1, "Zmeneno").toString(), "2025-03-04 10:20:30.400");

    // User, station and time all change before the edit, so each expectation below can tell a new
    // stamp from an old value.
    CurrentUserUID = [] { return QStringLiteral("PK"); };
    StationId = "09";
    {
        lib::TClockOverride clock(QDateTime(QDate(2025, 3, 5), QTime(8, 0)));
        t.Edit();
        t.FieldByName("Castka").SetAsFloat(12.5);
        t.Post();
    }
    EXPECT_EQ(Stored(t, 1, "Uzivatel").toString(), "PK");
    EXPECT_EQ(Stored(t, 1, "Stanice").toString(), "07"); // an edit leaves the station
    // Compares up to the seconds and leaves open how a zero fraction is written.
    EXPECT_TRUE(Stored(t, 1, "Zmeneno").toString().startsWith("2025-03-05 08:00:00"));

    // A table without the audit fields saves without a stamp and without an error.
    TFTable& bez = m.TableByName("tbBez");
    bez.Append();
    bez.FieldByName("Kod").SetAsString("X");
    EXPECT_NO_THROW(bez.Post());
}

TEST_F(DataModuleTest, AFailedStampShowsAnErrorAndTheSaveGoesOn)
{
    // Three characters against a width of two make the stamp itself fail while the record is
    // otherwise valid.
    CurrentUserUID = [] { return QStringLiteral("ABC"); }; // longer than the field
    TdmTest& m = Connected();
    TFTable& t = m.TableByName("tbPokl");
    ui::TScriptedMessageService boxes;
    boxes.Expect(ui::IDOK, "", ui::MB_OK | ui::MB_ICONERROR);
    AddPokl(t, 1, QDate(2025, 1, 1));
    // The record is stored despite the error: a failed stamp costs the audit data, not the user's
    // entry.
    EXPECT_EQ(t.RecordCount(), 1);
    // Asserted, because the next line takes the first box and would have nothing to read from an
    // empty list.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The caption names both the failing step and the table, so the user's report points to the
    // place.
    EXPECT_EQ(boxes.Shown().front().caption, "Orbela - Chyba v DoWriteSysInfo tbPokl");
    // The time is missing too, not just the user. Null and empty text are both accepted as unset.
    EXPECT_TRUE(Stored(t, 1, "Zmeneno").isNull() || Stored(t, 1, "Zmeneno").toString().isEmpty());
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
}

TEST_F(DataModuleTest, PostErrorsAndDuplicatesGoThroughTheSeams)
{
    int violations = 0;
    // Answering daAbort turns the engine's error into a silent abort, which is why Post below
    // throws EAbort. Errors without the key violation code keep their action and are not counted.
    KeyViolationHandler = [&](db::TDataSet&, db::EDatabaseError& e, db::TDataAction& action) {
        auto* engine = dynamic_cast<db::EDBEngineError*>(&e);
        if (engine && engine->HasCode(db::kErrKeyViol)) {
            ++violations;
            action = db::TDataAction::daAbort;
        }
    };
    // The module asks this seam whether a field may be duplicated: a read-only field, here the
    // audit user, must not be copied from the previous record.
    IsFieldReadOnly = [](db::TField& f) { return f.FieldName() == "Uzivatel"; };
    TdmTest& m = Connected();
    TFTable& t = m.TableByName("tbPokl");
    AddPokl(t, 1, QDate(2025, 1, 1));
    t.Append();
    t.FieldByName("Cislo").SetAsInteger(1);
    EXPECT_THROW(t.Post(), db::EAbort);
    EXPECT_EQ(violations, 1);
    // The failed post leaves the new record pending, so it has to be given up before going on.
    t.Cancel();

    bool can = true;
    t.OnAskCanDuplicate(t, t.FieldByName("Uzivatel"), can);
    EXPECT_FALSE(can);
    // The variable still holds false from the call before, so the hook must set its answer both
    // ways and not merely clear it.
    t.OnAskCanDuplicate(t, t.FieldByName("Castka"), can);
    EXPECT_TRUE(can);
}

TEST_F(DataModuleTest, ThousandsSeparatorInDisplayFormatsAndTheUsersIni)
{
    TdmTest& m = Connected();
    m.iniFile = tmp.file("user.ini");
    TFTable& t = m.TableByName("tbPokl");
    db::TField& castka = t.FieldByName("Castka");
    db::TField& cislo = t.FieldByName("Cislo");
    castka.DisplayFormat = "0.00";
    // Before any settings are loaded the option is off, so the formats are still as written.
    EXPECT_FALSE(m.SepThousand());

    m.LoadSettings(); // no key: true, and the formats follow
    EXPECT_TRUE(m.SepThousand());
    EXPECT_EQ(castka.DisplayFormat, ",0.00");
    EXPECT_EQ(cislo.DisplayFormat, ""); // an empty format is never touched
    m.LoadSettings(); // the same value again: adjusted, not doubled
    EXPECT_EQ(castka.DisplayFormat, ",0.00");
    // Switching off takes the leading comma away again, so the format returns to exactly what it
    // was.
    m.SetSepThousand(false);
    EXPECT_EQ(castka.DisplayFormat, "0.00");
    m.SaveSettings();
    {
        ini::TIniFile ini(m.iniFile);
        // The default passed here is true, so false can come only from the file. The section is
        // named after the module's class.
        EXPECT_FALSE(ini.ReadBool("TdmTest", "SepThousand", true));
    }
    // Each module class keeps its own value.
    TdmTest& other = NewModule("TdmOther", "OrbelaKS", "OrbelaKL");
    other.iniFile = m.iniFile;
    // The file holds a section for TdmTest but none for TdmOther, so this module falls back to
    // true even though both share one file.
    other.LoadSettings();
    EXPECT_TRUE(other.SepThousand());
    m.LoadSettings();
    EXPECT_FALSE(m.SepThousand());
    // A table closed while the setting changed takes it when the module opens it.
    EXPECT_EQ(t.FieldByName("Castka").DisplayFormat, "0.00");
    t.Close();
    // No open fields can be adjusted at this moment; the change has to be made up for when
    // OpenTable runs.
    m.SetSepThousand(true);
    m.OpenTable(t);
    EXPECT_EQ(t.FieldByName("Castka").DisplayFormat, ",0.00");
}

// One rule for every amount: with the option on, an amount groups its
// thousands whether its format was written, grouped or not, or comes from its
// places alone (money at hundredths); with it off none does.
TEST_F(DataModuleTest, EveryAmountGroupsItsThousandsByOneRule)
{
    // The number 1234567.9 is shown through every combination of format and places, with the
    // option on and off.
    TdmTest& m = Connected();
    TFTable& t = m.TableByName("tbPokl");
    db::TField& castka = t.FieldByName("Castka");
    // Groups are parted by a no-break space, which looks like an ordinary one in a failure
    // message, so it is spelled out by its code.
    const QString nbsp = QString(QChar(0xA0));
    const struct {
        const char* what;
        const char* format;
        int decimals;
        QString on, off;
    } cases[] = {
        {"money without a format", "", 2, "1" + nbsp + "234" + nbsp + "567,90", "1234567,90"},
        {"an ungrouped format", "#0.00", -1, "1" + nbsp + "234" + nbsp + "567,90", "1234567,90"},
        {"a grouped format", "#,##0.00", -1, "1" + nbsp + "234" + nbsp + "567,90", "1234567,90"},
        {"three places", "0.000", -1, "1" + nbsp + "234" + nbsp + "567,900", "1234567,900"},
        {"a number without a format or places", "", -1, "1234567,9", "1234567,9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both states are tried from the same starting format, so a grouped format must also lose
        // its grouping and an ungrouped one gain it.
        for (const bool on : {true, false}) {
            castka.DisplayFormat = QString::fromLatin1(c.format);
            castka.Decimals = c.decimals;
            // The formats were just overwritten by hand, so the option is first set to the
            // opposite value; the second call is then a real change that has to adjust them.
            m.SetSepThousand(!on);
            m.SetSepThousand(on);
            // With "#0.00" the text is 1 234 567,90 when on and 1234567,90 when off. The last case
            // has neither format nor places, so it is a plain number and stays ungrouped in both
            // states.
            EXPECT_EQ(castka.DisplayText(1234567.9), on ? c.on : c.off) << "on " << on;
        }
    }
    // Puts the field back to having neither a format nor fixed places.
    castka.DisplayFormat.clear();
    castka.Decimals = -1;
}

TEST_F(DataModuleTest, OpenTableFallsBackWhenTheWorkIndexIsGone)
{
    TdmTest& m = Connected();
    TFTable& t = m.TableByName("tbPokl");
    t.Close();
    // The table has only its primary key, so an index of this name cannot be found.
    t.SetIndexName("PracIndex");
    EXPECT_NO_THROW(m.OpenTable(t));
    EXPECT_TRUE(t.Active());
    // An empty index name means the table fell back to its primary order.
    EXPECT_EQ(t.IndexName(), "");
    t.Close();
    // The fallback is reserved for the work index. Any other missing index is a real error and
    // must reach the caller.
    t.SetIndexName("Jiny");
    EXPECT_THROW(m.OpenTable(t), db::EDatabaseError);
}

TEST_F(DataModuleTest, FolderOfADatabase)
{
    struct Case {
        QString root, key;
        bool shared;
        QString folder;
    };
    const Case cases[] = {
        {"", "LDATA", true, "LDATA/S"},            // an empty root stays relative
        {"/data/F1", "LDATA", false, "/data/F1/LDATA/L"},
        {"/data/F1/", "CDATA", true, "/data/F1/CDATA/S"},
        {"X:\\DATA\\FIRMA1", "KData", true, "X:/DATA/FIRMA1/KData/S"},
        {"X:\\DATA\\FIRMA1\\", "LDATA", false, "X:/DATA/FIRMA1/LDATA/L"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModuleDataFolder(c.root, c.key, c.shared), c.folder) << c.root.toStdString();
    EXPECT_EQ(DataFolderSuffix(true), "/S");
    EXPECT_EQ(DataFolderSuffix(false), "/L");
}

TEST_F(DataModuleTest, ConnectingOpensTheTablesAndCanBeRepeated)
{
    TdmTest& m = NewModule();
    EXPECT_FALSE(m.IsConnected());
    // The second round connects again without disconnecting first, as when a user opens the firm
    // once more.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Filled beforehand, because a success must also clear the text of an earlier failure.
        QString error = "stale";
        ASSERT_TRUE(m.ConnectData(root, root, error)) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_TRUE(m.IsConnected());
        for (TFTable* t : m.Tables())
            EXPECT_TRUE(t->Active()) << t->Name.toStdString();
        // Each match adds one, so a reconnection that left the old pair of databases behind would
        // give four.
        int named = 0;
        for (db::TDatabase* d : session->Databases())
            named += d->DatabaseName() == "OrbelaLS" || d->DatabaseName() == "OrbelaLL";
        EXPECT_EQ(named, 2);
    }
    EXPECT_EQ(m.dbS().Folder(), root + "/LDATA/S");
    EXPECT_EQ(m.dbL().Folder(), root + "/LDATA/L");
    // Disconnecting closes the tables as well, so no open cursor remains on the detached folders.
    m.DisconnectData();
    EXPECT_FALSE(m.IsConnected());
    for (TFTable* t : m.Tables())
        EXPECT_FALSE(t->Active());
}

TEST_F(DataModuleTest, AFailedConnectionReportsItsMessage)
{
    TdmTest& m = NewModule();
    QString error;
    // This folder does not exist, and its name has to appear in the message so that the user knows
    // which path to look at.
    EXPECT_FALSE(m.ConnectData(tmp.file("NENI"), tmp.file("NENI"), error));
    EXPECT_TRUE(error.contains("NENI")) << error.toStdString();

    m.openFailure = "Tabulku nelze otevřít.";
    EXPECT_FALSE(m.ConnectData(root, root, error));
    // The message of an exception from OpenTables is handed on unchanged, and ConnectData answers
    // false instead of letting it escape.
    EXPECT_EQ(error, "Tabulku nelze otevřít.");

    m.openFailure.clear();
    m.subDir.clear(); // a module must name its data folder
    EXPECT_FALSE(m.ConnectData(root, root, error));
    EXPECT_FALSE(error.isEmpty());

    // The base module never connects.
    class TBare : public TdmAbs {
    public:
        using TdmAbs::TdmAbs;
        QString ClassName() const override { return "TBare"; }
        QString GetDataSubDir() const override { return "X"; }
    };
    auto bare = CreateDataModule<TBare>(*session);
    error = "x";
    // False with an empty text means that there is nothing to connect, which a caller can tell
    // from a failure that brings a message. The text set just before proves that it is cleared.
    EXPECT_FALSE(bare->ConnectData(root, root, error));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(DataModuleTest, TwoModulesOnOneFolderShareItsAttachment)
{
    // The returned references are not needed, since the fixture keeps both modules alive until
    // TearDown.
    Connected();                                      // like the ledger module
    Connected("TdmLsys", "OrbelaLsysS", "OrbelaLsysL"); // the system module on the same folders
    // Four database names point to two folders, and the attachments are counted by folder.
    EXPECT_EQ(session->StandingAttachmentCount(), 2);
    // The session finds a database whatever the case of its name, unlike IsSharedTable, which
    // compares exactly.
    EXPECT_TRUE(session->FindDatabase("orbelalsyss"));
}

TEST_F(DataModuleTest, WhichTablesAreShared)
{
    TdmTest& m = Connected();
    EXPECT_TRUE(m.IsSharedTable(&m.TableByName("tbPokl")));
    EXPECT_FALSE(m.IsSharedTable(&m.TableByName("tbAgendy")));
    // Passing no data set is a legal question with the answer no.
    EXPECT_FALSE(m.IsSharedTable(nullptr));
    // This table is never opened and is not one of the module's own, so the answer rests on its
    // database name alone.
    db::TTable byName(*session);
    byName.SetDatabaseName("orbelaLS"); // differs only in letter case
    EXPECT_FALSE(m.IsSharedTable(&byName));
    byName.SetDatabaseName("OrbelaLS");
    EXPECT_TRUE(m.IsSharedTable(&byName));
}

TEST_F(DataModuleTest, ClosingAndReopeningTheModulesDataSets)
{
    TdmTest& m = Connected();
    std::vector<QString> opened;
    // Records the names in the order of reopening. A table that fails to open does not reach this
    // event and so leaves no entry.
    for (TFTable* t : m.Tables())
        t->AfterOpen = [&opened](db::TDataSet& d) { opened.push_back(d.Name); };
    m.CloseModuleDataSets();
    for (TFTable* t : m.Tables()) {
        EXPECT_FALSE(t->Active());
        // Controls stay disabled for as long as the tables are closed, so windows do not try to
        // show them meanwhile.
        EXPECT_TRUE(t->ControlsDisabled());
    }
    // "Bez.DB" vanishes meanwhile.
    {
        // Uses a database of its own on the same folder, because the module has let go of the
        // files by now.
        db::TDatabase s(*session, "Drop", root + "/LDATA/S");
        db::DeleteTable(s, "Bez.DB");
    }
    // Every dataset is tried; the one that stayed closed is reported by name.
    try {
        m.ReopenModuleDataSets();
        ADD_FAILURE() << "a table that cannot open again is reported";
    } catch (const db::EDatabaseError& e) {
        // The second check matters as much as the first: tables that opened again must not be
        // blamed.
        EXPECT_TRUE(e.Message().contains("tbBez")) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains("tbPokl")) << e.Message().toStdString();
    }
    // Registration put tbPokl before tbAgendy, so this order comes from the reopening itself. The
    // failure of tbBez did not keep the others closed.
    EXPECT_EQ(opened, (std::vector<QString>{"tbAgendy", "tbPokl"})); // local first, then shared
    EXPECT_TRUE(m.TableByName("tbPokl").Active());
    EXPECT_FALSE(m.TableByName("tbPokl").ControlsDisabled());
    EXPECT_FALSE(m.TableByName("tbBez").Active());
    EXPECT_FALSE(m.TableByName("tbBez").ControlsDisabled()); // its controls show a closed table
}

TEST_F(DataModuleTest, ADataSetUnregisteredWhileClosedIsNotReopened)
{
    TdmTest& m = Connected();
    auto journal = std::make_unique<db::TTable>(*session);
    journal->Name = "tbDenik";
    journal->SetDatabase(&m.dbS());
    journal->SetTableName("Denik.DB");
    journal->Open();
    // A data set from outside joins the module's closing and reopening by being registered, as a
    // window does with its own table.
    m.RegisterDataSet(*journal, true);
    m.CloseModuleDataSets();
    EXPECT_FALSE(journal->Active());
    // Its window goes away meanwhile.
    m.UnregisterDataSet(*journal);
    journal.reset();
    EXPECT_NO_THROW(m.ReopenModuleDataSets());
    for (TFTable* t : m.Tables())
        EXPECT_TRUE(t->Active()) << t->Name.toStdString();
}

TEST_F(DataModuleTest, AClosingThatFailsMidwayLeavesEverythingOpenAndARecordBeingTypedIsNeverStored)
{
    TdmTest& m = Connected();
    m.TableByName("tbPokl").First();
    // The local table closes last, and its close fails once.
    TFTable& agendy = m.TableByName("tbAgendy");
    agendy.ConfirmUsrPost = false;
    // The counter lets the first close fail and every later one pass, so the same table serves
    // both halves of the test.
    int refusals = 1;
    agendy.BeforeClose = [&refusals](db::TDataSet&) {
        if (refusals-- > 0)
            throw db::EDatabaseError("Tabulku nelze zavřít.");
    };
    // The shared tables are already closed when the local one refuses, so they have to be opened
    // again before the error goes on to the caller.
    EXPECT_THROW(m.CloseModuleDataSets(), db::EDatabaseError);
    for (TFTable* t : m.Tables()) {
        EXPECT_TRUE(t->Active()) << t->Name.toStdString();
        EXPECT_FALSE(t->ControlsDisabled()) << t->Name.toStdString();
    }
    // The shared folder was not detached either, so the module can be used as if no closing had
    // been tried.
    EXPECT_TRUE(m.dbS().IsAttached());

    // A record left being typed is given up by the close, not stored; nothing
    // closed before the failure is opened twice.
    agendy.Insert();
    // The record is left unposted on purpose, with a key that can be searched for afterwards.
    agendy.FieldByName("Agenda").SetAsString("NEW");
    std::vector<QString> opened;
    for (TFTable* t : m.Tables())
        t->AfterOpen = [&opened](db::TDataSet& d) { opened.push_back(d.Name); };
    m.CloseModuleDataSets();
    // A completed close releases the folder itself, not just the tables.
    EXPECT_FALSE(m.dbS().IsAttached());
    m.ReopenModuleDataSets();
    // Each name appears once. Had the failed attempt left its list of closed tables behind, some
    // would appear twice.
    EXPECT_EQ(opened, (std::vector<QString>{"tbAgendy", "tbPokl", "tbBez"}));
    EXPECT_FALSE(agendy.Locate("Agenda", "NEW"));
}

TEST_F(DataModuleTest, ASchemaGroupsTablesAreRegisteredInItsOrder)
{
    class TdmGroup : public TdmAbsSL {
    public:
        TdmGroup(db::TSession& s) : TdmAbsSL(s, "OrbelaKS", "OrbelaKL") {}
        QString ClassName() const override { return "TdmGroup"; }
        QString GetDataSubDir() const override { return "KData"; }
        void Create() override
        {
            // Without further arguments the whole group is added, each component named "ta" plus
            // the file name without its extension.
            AddSchemaTables(schema::TablesKS(), true);
            // A picked table of another group, in the local database, under a name of the module's own.
            AddSchemaTables(
                schema::TablesLL(), false, [](const schema::TableDef& d) { return schema::SameName(d.fileName, "Lagendy.DB"); },
                [](const QString& file) { return "tb" + file; });
        }
    };
    auto m = CreateDataModule<TdmGroup>(*session);
    const auto& entries = m->TableEntries();
    // Asserted because the loop indexes the entries by the schema's positions. The one extra entry
    // is the table picked from the other group.
    ASSERT_EQ(entries.size(), schema::TablesKS().size() + 1);
    for (std::size_t i = 0; i < schema::TablesKS().size(); ++i) {
        const auto& def = schema::TablesKS()[i];
        // The length is passed along, so the conversion does not depend on a zero at the end of
        // the name.
        const QString file = QString::fromLatin1(def.fileName.data(), qsizetype(def.fileName.size()));
        EXPECT_EQ(entries[i].TableName, file);
        EXPECT_EQ(entries[i].ComponentName, "ta" + file.chopped(3)); // "KAuta.DB" → "taKAuta"
        EXPECT_TRUE(entries[i].Shared);
        // Entries and tables run in parallel: the same index gives the description and the
        // component made from it.
        EXPECT_TRUE(m->IsSharedTable(m->Tables()[i]));
    }
    // The module's own naming function receives the whole file name, so the extension stays in the
    // component name here.
    EXPECT_EQ(entries.back().ComponentName, "tbLagendy.DB");
    EXPECT_FALSE(entries.back().Shared);
    EXPECT_EQ(m->Tables().back()->Database(), &m->dbL());
}

TEST_F(DataModuleTest, ConfirmFlagsAndTheImportEntryPoints)
{
    TdmTest& m = NewModule();
    // The first flag governs the question before a save and the second the one before a delete;
    // different values show that they are not swapped.
    m.SetConfirmFlags(false, true);
    for (TFTable* t : m.Tables()) {
        EXPECT_FALSE(t->ConfirmUsrPost);
        EXPECT_TRUE(t->ConfirmUsrDelete);
    }
    std::vector<std::tuple<int, int, QString>> calls;
    auto progress = [&](int c, int n, const QString& s) {
        calls.emplace_back(c, n, s);
        return true;
    };
    // The three calls pass two callbacks, then one, then none. Two reports arrive in total, and a
    // missing callback is simply not called.
    m.ImportRofa("katalog", 1, "a", "b", "c", 0, progress, progress);
    m.ImportOrbela("katalog", 1, "a", "b", "c", 0, progress, nullptr);
    m.ImportOrbela("katalog", 1, "a", "b", "c", 0, nullptr, nullptr);
    ASSERT_EQ(calls.size(), 2u);
    // The base module has nothing to import, so it reports zero of zero with no text.
    EXPECT_EQ(calls[0], std::make_tuple(0, 0, QString()));
}

TEST_F(DataModuleTest, ConnectsToTheFoldersOfARealFirm)
{
    QString error, firmRoot;
    // Creates the firm's folders and tables from the real schema and returns the root to connect
    // to, in place of the small tables made in SetUp.
    ASSERT_TRUE(schema::SetupEmptyFirm(tmp.file("root"), "FIRMA1", &error, &firmRoot)) << error.toStdString();
    // Registers one real table from each half, enough to show that both folders are found and
    // opened.
    class TdmReal : public TdmAbsSL {
    public:
        TdmReal(db::TSession& s) : TdmAbsSL(s, "OrbelaLS", "OrbelaLL") {}
        QString ClassName() const override { return "TdmReal"; }
        QString GetDataSubDir() const override { return "LDATA"; }
        void Create() override
        {
            AddTable({"tbLPokl", "LPokl.DB", true, "", "", "", 0});
            AddTable({"tbLagendy", "Lagendy.DB", false, "", "", "", 0});
        }
        void OpenTables() override
        {
            for (TFTable* t : Tables())
                OpenTable(*t);
        }
    };
    auto m = CreateDataModule<TdmReal>(*session);
    ASSERT_TRUE(m->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
    // The firm has just been created, so the table opens and holds no records.
    EXPECT_EQ(m->TableByName("tbLPokl").RecordCount(), 0);
    EXPECT_TRUE(m->IsSharedTable(&m->TableByName("tbLPokl")));
    EXPECT_FALSE(m->IsSharedTable(&m->TableByName("tbLagendy")));
}
