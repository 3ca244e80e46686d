// Two stations as real processes of this test program add an item each to
// one statement, one after the other; the second one's key counter lags
// behind the key the first one used, as a station's counter does when
// another station has added items since it connected.
#include "ledger/bank/BankFixture.h"

#include "data/global/TdmG.h"
#include "platform/db/locks/FileLockProvider.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

using namespace orbela;
using namespace orbela::test;

namespace {

const char* const kStationVariable = "ORBELA_BANK_STATION";

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Any box is a fault of the station.
class TSilentUser final : public ui::IMessageService {
public:
    int MessageBox(const QString& text, const QString&, int) override
    {
        unexpected << text;
        return ui::IDNO;
    }
    void SetBusyCursor(bool) override {}
    QStringList unexpected;
};

// One station: its own session with record locks, the program's modules on
// the firm, and one item of the amount on the statement b0001 paying f0001;
// with a lag, its key counter is first set back to that key.
int RunStation(const QStringList& a)
{
    const QString role = a.value(0), programDir = a.value(1), dataRoot = a.value(2), firmRoot = a.value(3),
                  mainFile = a.value(4);
    const double castka = a.value(5).toDouble();
    const QString lag = a.value(6);
    data::ResetModuleSeams();
    data::ResetGlobals();
    data::InitPaths(programDir, dataRoot);
    data::SetSessionNetDir(dataRoot);
    data::SessionOpened = true;
    TSilentUser user;
    ui::SetMessageService(&user);
    int result = 0;
    {
        db::TSession session(mainFile);
        db::locks::TFileLockProvider locks(role);
        session.SetLockProvider(&locks);
        auto dmG = data::CreateDataModule<data::TdmG>(session);
        auto sys = data::CreateDataModule<data::TdmLsys>(session);
        auto dmL = data::CreateDataModule<ledger::TdmL>(session);
        auto dmC = data::CreateDataModule<ledger::TdmC>(session);
        QString error;
        if (!sys->ConnectData(firmRoot, firmRoot, error) || !dmL->ConnectData(firmRoot, firmRoot, error)
            || !dmC->ConnectData(firmRoot, firmRoot, error)) {
            Say("failed " + error);
            return 2;
        }
        dmL->FirmChanged();
        dmL->SetConfirmFlags(false, false);
        dmC->SetConfirmFlags(false, false);
        if (!lag.isEmpty()) {
            auto& klice = sys->taKlice();
            if (!klice.Locate("Nazev", "LBankap.DB"))
                return 3;
            klice.Edit();
            klice.FieldByName("DalsiHodnota").SetAsInteger(lag.toLongLong());
            klice.Post();
        }
        if (!dmL->taBanka().Locate("Doklad", "b0001"))
            return 4;
        auto& t = dmL->taBankaP();
        try {
            t.Insert();
            t.FieldByName("Druh").SetAsString("TR");
            t.FieldByName("Castka").SetAsFloat(castka);
            {
                lib::TStoreEvents quiet(t);
                quiet.Detach(lib::seOnValidate | lib::seOnChange);
                t.FieldByName("DokladS").SetAsString("f0001");
                t.FieldByName("DoklSRada").SetAsString("f");
                t.FieldByName("DoklSCislo").SetAsString("0001");
            }
            t.Post();
            Say(QStringLiteral("klic=%1").arg(t.FieldByName("Klic").AsInteger()));
        } catch (const std::exception& e) {
            Say(QStringLiteral("error %1").arg(QString::fromUtf8(e.what())));
            result = 5;
        }
    }
    if (!user.unexpected.isEmpty()) {
        Say("unexpected " + user.unexpected.join(" / "));
        result = result ? result : 6;
    }
    ui::SetMessageService(nullptr);
    data::FinalizePaths();
    return result;
}

// In a station's process the test program does the station's work and ends
// before any test runs.
class TStationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QByteArray spec = qgetenv(kStationVariable);
        if (spec.isEmpty())
            return;
        int code = 1;
        try {
            code = RunStation(QString::fromUtf8(spec).split(QLatin1Char('\n')));
        } catch (const std::exception& e) {
            Say(QStringLiteral("exception %1").arg(QString::fromUtf8(e.what())));
        }
        std::fflush(stdout);
        std::_Exit(code);
    }
};

[[maybe_unused]] ::testing::Environment* const kStationEnvironment =
    ::testing::AddGlobalTestEnvironment(new TStationEnvironment);

class BankStations : public BankFixture {
protected:
    // Runs a station to its end; its last line of its own.
    QString Run(const QString& role, double castka, const QString& lag = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kStationVariable, QStringList{role, programDir, dataRoot, firmRoot,
                                                 tmp.file("station-" + role + ".sqlite"), QString::number(castka), lag}
                                         .join('\n'));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BankStations.*")});
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(5000);
            return QStringLiteral("timeout");
        }
        QString last;
        for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
            if (!l.startsWith("Note:") && !l.startsWith('[') && !l.trimmed().isEmpty())
                last = l.trimmed();
        return p.exitCode() == 0 ? last : QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(last);
    }
};

TEST_F(BankStations, ASecondStationWithALaggingCounterSavesItsItemUnderTheNextFreeKey)
{
    Open();
    NewStatement("b0001");
    const QString first = Run("one", 100);
    ASSERT_TRUE(first.startsWith("klic=")) << first.toStdString();
    const qint64 taken = first.mid(5).toLongLong();
    const QString second = Run("two", 50, QString::number(taken));
    ASSERT_TRUE(second.startsWith("klic=")) << second.toStdString();
    EXPECT_GT(second.mid(5).toLongLong(), taken);

    EXPECT_EQ(Value("SELECT count(DISTINCT Klic) FROM %1.LBankap WHERE DoklRada = 'b' AND DoklCislo = '0001'").toInt(),
              2);
    EXPECT_EQ(Sums("b0001"), "2 150 0 0");
    EXPECT_EQ(Series("b"), "150 0 0");
    EXPECT_EQ(Paid("f0001"), "150 150");
    EXPECT_EQ(Paid("f0001"), RebuiltPaid("f0001"));
    EXPECT_EQ(BankJournal().count(':'), 4) << BankJournal().toStdString();
    EXPECT_EQ(Totals(), Rebuilt());
}

} // namespace
