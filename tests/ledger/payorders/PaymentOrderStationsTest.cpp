// Two stations add items to one payment order, one after the other, each with
// its own local folder and so its own key counter. The first station's
// counter was set when it connected and lags behind the key the second one
// has used: its next item takes a free key by itself, and the order's sums
// count every item once.
#include "ledger/payorders/PaymentOrderFixture.h"

#include "data/schema/DataSetup.h"
#include "ledger/LedgerStation.h"
#include "support/Stations.h"

#include <QDir>

using namespace orbela;
using namespace orbela::test;
using namespace orbela::test::stations;

namespace {

const char* const kStationVariable = "ORBELA_PAYORDER_STATION";

// The second station: its own local folder, the modules on the firm's shared
// folder, one item of 2.50 added to the order pp0001.
int RunStation(const QStringList& a)
{
    const QString programDir = a.value(0), dataRoot = a.value(1), firmRoot = a.value(2), localRoot = a.value(3),
                  mainFile = a.value(4);
    BeginStation(programDir, dataRoot);
    TUnexpectedBoxes user;
    ui::SetMessageService(&user);
    ui::TScriptedDialogService dialogs;
    int result = 0;
    {
        QString error;
        if (!schema::SetupFirmRoot(localRoot, &error)) {
            Say("failed " + error);
            return 2;
        }
        TLedgerStation program(mainFile, "Eva", false);
        if (!program.Connect(localRoot, firmRoot, error)) {
            Say("failed " + error);
            return 2;
        }
        auto& dmL = program.dmL;
        if (!dmL->taPrevPrik().Locate("Doklad", "pp0001"))
            return 3;
        auto& t = dmL->taPrevPrikP();
        t.Insert();
        t.FieldByName("Firma").SetAsString("00001");
        t.FieldByName("Castka").SetAsFloat(2.5);
        t.FieldByName("KonSym").SetAsString("0308");
        t.Post();
        Say(QStringLiteral("saved %1").arg(t.FieldByName("Klic").AsInteger()));
    }
    if (!user.unexpected.isEmpty() || !dialogs.Verify()) {
        Say("unexpected " + user.unexpected.join(" / ") + dialogs.Report());
        result = 6;
    }
    EndStation();
    return result;
}

[[maybe_unused]] ::testing::Environment* const kStationEnvironment = RegisterStation(kStationVariable, RunStation);

class PaymentOrderStations : public PaymentOrderFixture {
protected:
    // Runs the second station to its end; its output lines.
    QString RunSecondStation()
    {
        return RunStationToEnd(kStationVariable, QStringLiteral("PaymentOrderStations"),
                               {programDir, dataRoot, firmRoot, tmp.file("station2"), tmp.file("station2.sqlite")})
            .join(" / ");
    }
    QList<qint64> Keys()
    {
        QList<qint64> keys;
        db::TStmt st(*session, QStringLiteral("SELECT Klic FROM %1 ORDER BY _rid").arg(ledger::StoredTableName(Items())));
        while (st.Step())
            keys << st.Int64(0);
        return keys;
    }
};

TEST_F(PaymentOrderStations, AStationWhoseKeyCounterLagsSavesItsItemUnderAFreeKey)
{
    Open();
    NewOrder("pp0001");
    AddItem(1);
    const qint64 first = Keys().value(0);
    // The second station's counter starts above the stored keys: it takes the
    // key this station's counter hands out next.
    const QString out = RunSecondStation();
    ASSERT_EQ(out, QStringLiteral("saved %1").arg(first + 1));

    AddItem(10);
    AddItem(100);
    EXPECT_EQ(Keys(), (QList<qint64>{first, first + 1, first + 2, first + 3}));
    EXPECT_EQ(Stored("pp0001"), "4 113.5 0308");
    EXPECT_EQ(FromItems("pp", "0001"), "4 113.5 0308");
    EXPECT_EQ(Prik().FieldByName("Celkem").AsFloat(), 113.5);
}

} // namespace
