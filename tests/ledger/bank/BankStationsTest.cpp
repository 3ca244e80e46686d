// Two stations as real processes of this test program add an item each to
// one statement, one after the other; the second one's key counter lags
// behind the key the first one used, as a station's counter does when
// another station has added items since it connected.
#include "ledger/bank/BankFixture.h"

#include "ledger/LedgerStation.h"
#include "support/Stations.h"

#include <QRegularExpression>

using namespace orbela;
using namespace orbela::test;
using namespace orbela::test::stations;

namespace {

const char* const kStationVariable = "ORBELA_BANK_STATION";

// One station: its own session with record locks, the program's modules on
// the firm, and one item of the amount on the statement b0001 paying f0001;
// with a lag, its key counter is first set back to that key.
int RunStation(const QStringList& a)
{
    const QString role = a.value(0), programDir = a.value(1), dataRoot = a.value(2), firmRoot = a.value(3),
                  mainFile = a.value(4);
    const double castka = a.value(5).toDouble();
    const QString lag = a.value(6);
    BeginStation(programDir, dataRoot);
    TUnexpectedBoxes user;
    ui::SetMessageService(&user);
    int result = 0;
    {
        TLedgerStation program(mainFile, role);
        QString error;
        if (!program.Connect(firmRoot, firmRoot, error)) {
            Say("failed " + error);
            return 2;
        }
        auto& sys = program.sys;
        auto& dmL = program.dmL;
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
    EndStation();
    return result;
}

[[maybe_unused]] ::testing::Environment* const kStationEnvironment = RegisterStation(kStationVariable, RunStation);

class BankStations : public BankFixture {
protected:
    // Runs a station to its end; its own lines ("klic=N" alone when all went well).
    QString Run(const QString& role, double castka, const QString& lag = {})
    {
        const QStringList out = RunStationToEnd(kStationVariable, QStringLiteral("BankStations"),
                                                {role, programDir, dataRoot, firmRoot,
                                                 tmp.file("station-" + role + ".sqlite"), QString::number(castka), lag});
        return out.join(" / ");
    }
};

TEST_F(BankStations, ASecondStationWithALaggingCounterSavesItsItemUnderTheNextFreeKey)
{
    Open();
    NewStatement("b0001");
    const QRegularExpression saved(QStringLiteral("^klic=(-?\\d+)$"));
    const QString first = Run("one", 100);
    const auto firstKey = saved.match(first);
    ASSERT_TRUE(firstKey.hasMatch()) << first.toStdString();
    const qint64 taken = firstKey.captured(1).toLongLong();
    const QString second = Run("two", 50, QString::number(taken));
    const auto secondKey = saved.match(second);
    ASSERT_TRUE(secondKey.hasMatch()) << second.toStdString();
    EXPECT_GT(secondKey.captured(1).toLongLong(), taken);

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
