// Stations on one data root as real processes of this test program: two save
// cash documents in one series, all paying one receivable, with numbers taken
// from the series; a third keeps the receivable open in edit meanwhile. The
// paying stations meet locked files often and try again as a user does. The
// test checks outcomes, never time.
#include "ledger/cash/CashFixture.h"

#include "ledger/LedgerStation.h"
#include "ledger/rules/DuplicateNumber.h"
#include "lib/utils/TextUtils.h"
#include "support/Stations.h"

#include <QFile>
#include <QThread>
#include <sqlite3.h>

using namespace orbela;
using namespace orbela::test;
using namespace orbela::test::stations;

namespace {

const char* const kStationVariable = "ORBELA_CASH_STATION";
constexpr int kDocuments = 200; // per paying station
constexpr int kBusyWaitMs = 100; // a paying station's wait for a busy file

// What a paying station pays with its i-th document, in hundredths.
qint64 Cents(int station, int i)
{
    return 1 + (i * 37 + station * 101) % 997;
}

// The answers of a station's user: Yes to the next number, OK to the posting
// error a race for the number's journal row brings; anything else is a fault.
class TStationUser final : public ui::IMessageService {
public:
    int MessageBox(const QString& text, const QString&, int) override
    {
        if (db::AnyTransactionOpen())
            unexpected << "box while a transaction is open: " + text;
        if (text == ledger::DuplicateNumberText()) {
            ++offers;
            return ui::IDYES;
        }
        if (text == ledger::PostingErrorText()) {
            ++postingErrors;
            return ui::IDOK;
        }
        unexpected << text;
        return ui::IDNO;
    }
    void SetBusyCursor(bool) override {}
    int offers = 0, postingErrors = 0;
    QStringList unexpected;
};

// One station: its own session with record locks on the shared files, the
// program's modules on the firm, and its part of the work.
int RunStation(const QStringList& a)
{
    const QString role = a.value(0), programDir = a.value(1), dataRoot = a.value(2), firmRoot = a.value(3),
                  mainFile = a.value(4), flag = a.value(5);
    const int station = role.right(1).toInt();
    BeginStation(programDir, dataRoot);
    TStationUser user;
    ui::SetMessageService(&user);
    ui::TScriptedDialogService dialogs;
    int result = 0;
    {
        TLedgerStation program(mainFile, role);
        QString error;
        if (!program.Connect(firmRoot, firmRoot, error)) {
            Say("failed " + error);
            return 2;
        }
        auto& session = program.session;
        auto& dmL = program.dmL;
        if (role == "hold") {
            // The receivable open in edit, as a window keeps it, until the others are done.
            auto& pz = dmL->taPZ();
            if (!pz.Locate("DokladS", "f0001"))
                return 3;
            pz.Edit();
            pz.FieldByName("Text").SetAsString("Upraveno");
            Say("holding");
            for (int i = 0; i < 6000 && !QFile::exists(flag); ++i)
                QThread::msleep(50);
            pz.Post();
            Say("saved");
        } else {
            Say("ready");
            // The program waits seconds for a file another station is saving
            // to; on a busy machine the two stations' back-to-back saves
            // outlast that now and then. A short wait makes locked files
            // common in every run, in the saves and in the entries alike.
            sqlite3_busy_timeout(session.Handle(), kBusyWaitMs);
            auto& t = dmL->taPokladna();
            const auto enter = [&](int i) {
                t.Insert();
                t.FieldByName("Doklad").SetAsString(dmL->GetPristiDoklad("p"));
                t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
                t.FieldByName("Druh").SetAsString("TR");
                t.FieldByName("Castka").SetAsFloat(ledger::FromHundredths(Cents(station, i)));
                lib::TStoreEvents quiet(t);
                quiet.Detach(lib::seOnValidate | lib::seOnChange);
                t.FieldByName("DokladS").SetAsString("f0001");
                t.FieldByName("DoklSRada").SetAsString("f");
                t.FieldByName("DoklSCislo").SetAsString("0001");
            };
            int locked = 0, reentered = 0;
            for (int i = 0; i < kDocuments && result == 0; ++i) {
                // The user saves again after the offer, a posting error or a
                // locked file. Entering the document reads the firm, the series
                // and the code lists, and a read that waited out another
                // station's saves brings the same locked-file box: the user
                // then enters the document again.
                bool entered = false;
                for (int attempt = 0;; ++attempt) {
                    if (attempt == 1000) {
                        result = 4;
                        break;
                    }
                    try {
                        if (!entered) {
                            t.Cancel(); // what a failed entry left
                            enter(i);
                            entered = true;
                        }
                        t.Post();
                        break;
                    } catch (const db::EAbort&) {
                    } catch (const db::EDBEngineError& e) {
                        if (!e.HasCode(db::kErrLocked)) {
                            Say("error " + e.Message());
                            result = 5;
                            break;
                        }
                        ++(entered ? locked : reentered);
                    }
                }
            }
            Say(QStringLiteral("done offers=%1 posting=%2 locked=%3 reentered=%4")
                    .arg(user.offers)
                    .arg(user.postingErrors)
                    .arg(locked)
                    .arg(reentered));
        }
    }
    if (!user.unexpected.isEmpty() || !dialogs.Verify()) {
        Say("unexpected " + user.unexpected.join(" / ") + dialogs.Report());
        result = result ? result : 6;
    }
    EndStation();
    return result;
}

[[maybe_unused]] ::testing::Environment* const kStationEnvironment = RegisterStation(kStationVariable, RunStation);

class CashStations : public CashFixture {
protected:
    std::unique_ptr<QProcess> Start(const QString& role)
    {
        // The paying stations log every locked file and taken number they
        // meet: their logs go to files, not into the test's output.
        return StartStation(kStationVariable, QStringLiteral("CashStations"),
                            {role, programDir, dataRoot, firmRoot, tmp.file("station-" + role + ".sqlite"),
                             tmp.file("flag")},
                            tmp.file("station-" + role + ".log"));
    }
    // The next line the station writes (at most the timeout); the test
    // program's own lines are passed over.
    static QString Line(QProcess& p, int timeoutMs = 60000)
    {
        for (;;) {
            while (!p.canReadLine())
                if (!p.waitForReadyRead(timeoutMs))
                    return {};
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            if (IsOwnLine(line))
                return line;
        }
    }
    // A station still running when the test ends is stopped.
    struct TStop {
        std::vector<QProcess*> processes;
        ~TStop()
        {
            for (QProcess* p : processes)
                if (p->state() != QProcess::NotRunning) {
                    p->kill();
                    p->waitForFinished(5000);
                }
        }
    };
};

TEST_F(CashStations, TwoStationsPayingOneReceivableNeverShareANumberNorLoseAnAddition)
{
    Open();
    auto holder = Start("hold");
    auto one = std::make_unique<QProcess>(), two = std::make_unique<QProcess>();
    TStop stop{{holder.get(), one.get(), two.get()}};
    ASSERT_EQ(Line(*holder), "holding");
    one = Start("pay1");
    two = Start("pay2");
    stop.processes = {holder.get(), one.get(), two.get()};
    EXPECT_EQ(Line(*one), "ready");
    EXPECT_EQ(Line(*two), "ready");
    for (QProcess* p : {one.get(), two.get()}) {
        ASSERT_TRUE(p->waitForFinished(280000));
        const QString out = OwnLines(p->readAllStandardOutput()).join(" / ");
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.startsWith("done")) << out.toStdString();
        RecordProperty(p == one.get() ? "station1" : "station2", out.toStdString());
    }
    const QString before = Totals();
    QFile flag(tmp.file("flag"));
    ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
    flag.close();
    ASSERT_TRUE(holder->waitForFinished(60000));
    EXPECT_EQ(holder->exitCode(), 0);
    EXPECT_EQ(Line(*holder, 1000), "saved");
    // The holder's save kept its own change and left the paid amounts alone.
    EXPECT_EQ(Totals(), before);
    EXPECT_EQ(Value("SELECT Text FROM %1.Lpz WHERE DokladS = 'f0001'").toString(), "Upraveno");

    qint64 cents = 0;
    for (int station : {1, 2})
        for (int i = 0; i < kDocuments; ++i)
            cents += Cents(station, i);
    const double sum = ledger::FromHundredths(cents);
    EXPECT_EQ(Value("SELECT count(DISTINCT Doklad) FROM %1.LPokl WHERE Doklad = DoklRada || DoklCislo").toInt(),
              2 * kDocuments);
    EXPECT_EQ(Value("SELECT count(*) FROM %1.LPokl").toInt(), 2 * kDocuments);
    EXPECT_EQ(Num("SELECT Prijem FROM %1.Ldoklady WHERE Rada = 'p'"), sum);
    EXPECT_EQ(Num("SELECT Uhrazeno FROM %1.Lpz WHERE DokladS = 'f0001'"), sum);
    EXPECT_EQ(Num("SELECT UhrazVlastni FROM %1.Lpz WHERE DokladS = 'f0001'"), sum);
    EXPECT_EQ(Num("SELECT Obrat FROM %1.LSloupce WHERE Sloupec = 'PR'"), sum);
    EXPECT_EQ(Pristi("p"), QStringLiteral("%1").arg(2 * kDocuments + 1, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(Rows(dmC->taDenik(), "count(*)"), QString::number(2 * kDocuments));
    EXPECT_EQ(Totals(), Rebuilt());
}

} // namespace
