// Converting an amount in a currency into the firm's own currency.
#include "ledger/codelists/CodeListsFixture.h"

#include "data/forms/FormRegistry.h"

#include <limits>

using namespace orbela;
using namespace orbela::test;

namespace {

// Seeds one currency list that serves both the successful conversions and the failures; each test
// then sets the firm's own currency and way of converting with Firm.
class PrepocetMeny : public CodeListsFixture {
protected:
    void SetUp() override
    {
        // A file held by the other station is reported after a short wait.
        sessionOptions.BusyTimeoutMs = 300;
        // The base sets up the session, so the shorter wait has to be in sessionOptions before
        // this call.
        CodeListsFixture::SetUp();
        if (HasFatalFailure())
            return;
        Connect("J");
        // The gaps are deliberate: ITL and Kč have a coefficient of 0, ATS and XYZ are not listed,
        // and USD is not marked EMU. Several failure cases depend on them.
        Other("INSERT INTO %1.Lmeny(Mena, Nazev, Kurz, Mnozstvi, EMU, PrepKoef) VALUES"
              " ('Kč', 'koruna', 1, 1, 0, 0),"
              " ('USD', 'dolar', 22.5, 1, 0, 0),"
              " ('EUR', 'euro', 25.5, 1, 1, 1),"
              " ('BEF', 'belgický frank', 0.7, 1, 1, 40.3399),"
              " ('DEM', 'německá marka', 13, 1, 1, 1.95583),"
              " ('FRF', 'francouzský frank', 4, 1, 1, 6.55957),"
              " ('ITL', 'italská lira', 1, 1000, 1, 0)");
    }
    // Changes the stored settings after the module is connected, so a conversion has to work with
    // the firm's current values.
    void Firm(bool pouzit, bool pomerem, const QString& typMeny, const QString& mena)
    {
        Other("UPDATE %1.LFirma SET PouzitCiziMeny = ?, PrepMenyPomerem = ?, TypMeny = ?, Mena = ?",
              {pouzit, pomerem, typMeny, mena});
    }
};

const QString kMissing = QStringLiteral(
    "Nelze provést přepočet měny %1, zadaná měna chybí v seznamu měn. Opravte označení měny nebo doplňte seznam měn.");
// The first argument is the currency being converted, the second the firm's own currency that is
// not in the list.
const QString kNoOwn = QStringLiteral("Nelze provést přepočet měny %1, v seznamu měn chybí vlastní měna (%2). Doplňte "
                                      "do seznamu měn vlastní (tuzemskou) měnu.");
const QString kFailed =
    QStringLiteral("Nelze provést přepočet měny %1, došlo k chybě při přepočtu, zkontrolujte seznam měn.");

} // namespace

TEST_F(PrepocetMeny, ConvertsByTheFirmsSettingsAndTheCurrencyList)
{
    struct Case {
        const char* what;
        bool pouzit, pomerem;
        const char* typMeny;
        const char* vlastni;
        const char* mena;
        double mnozstvi, kurz, castka;
        bool ok;
        double expected;
        QString error;
    };
    // A rate of NaN makes the product NaN, which has to be reported as a failure and not returned
    // as an amount.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The plain way is amount * rate / quantity: 100 * 25.5 / 100 = 25.5. For crowns, 403.399 BEF
    // / 40.3399 = 10 euros, times the rate passed in, 27.5, gives 275; the 25.5 listed for EUR is
    // not used. Between two EMU currencies the rate plays no part: 655.957 FRF / 6.55957 * 1.95583
    // = 195.583 DEM. With foreign currencies switched off, or converting by rate only, the code is
    // not looked up, so XYZ passes there.
    const Case cases[] = {
        {"no foreign currencies", false, false, "K", "Kč", "USD", 100, 25.5, 100, true, 100, {}},
        {"no foreign currencies, unknown code", false, false, "K", "Kč", "XYZ", 0, 0, 12.34, true, 12.34, {}},
        {"rate for one unit", true, false, "K", "Kč", "USD", 1, 25.50, 100, true, 2550, {}},
        {"rate for 100 units", true, false, "K", "Kč", "USD", 100, 25.50, 100, true, 25.50, {}},
        {"quantity 0 counts as 1", true, false, "K", "Kč", "USD", 0, 25.50, 100, true, 2550, {}},
        {"by rate only, even an EMU currency", true, true, "K", "Kč", "BEF", 1, 27.5, 100, true, 2750, {}},
        {"by rate only, even an unknown code", true, true, "K", "Kč", "XYZ", 10, 3, 100, true, 30, {}},
        {"unknown currency", true, false, "K", "Kč", "XYZ", 1, 25.5, 100, false, 0, kMissing.arg("XYZ")},
        {"codes keep their case", true, false, "K", "Kč", "KČ", 1, 1, 100, false, 0, kMissing.arg("KČ")},
        {"not an EMU currency", true, false, "D", "DEM", "USD", 1, 22.5, 10, true, 225, {}},
        {"crowns: EMU currency into euros, then at the euro's rate", true, false, "K", "Kč", "BEF", 1, 27.5, 403.399,
         true, 275, {}},
        {"EMU own currency: through the two coefficients", true, false, "D", "DEM", "FRF", 1, 4, 655.957, true,
         195.583, {}},
        {"EMU own currency missing", true, false, "D", "ATS", "FRF", 1, 4, 655.957, false, 0,
         kNoOwn.arg("FRF", "ATS")},
        {"zero coefficient of the currency", true, false, "K", "Kč", "ITL", 1000, 13, 5000, false, 0,
         kFailed.arg("ITL")},
        {"zero coefficient, own currency type", true, false, "D", "DEM", "ITL", 1000, 13, 5000, false, 0,
         kFailed.arg("ITL")},
        {"own currency without a coefficient", true, false, "D", "Kč", "FRF", 1, 4, 655.957, false, 0,
         kFailed.arg("FRF")},
        {"another kind of own currency: plain", true, false, "", "Kč", "BEF", 2, 0.5, 100, true, 25, {}},
        {"a result that is not a number", true, false, "K", "Kč", "USD", 1, nan, 100, false, 0, kFailed.arg("USD")},
    };
    for (const Case& c : cases) {
        Firm(c.pouzit, c.pomerem, c.typMeny, QString::fromUtf8(c.vlastni));
        // Both outputs start with leftovers, so a success has to clear the old error text and a
        // failure has to set the amount to 0.
        double out = -1;
        QString error = QStringLiteral("stará chyba");
        const bool ok = dmL->PrepocetMeny(QString::fromUtf8(c.mena), c.mnozstvi, c.kurz, c.castka, out, error);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;   // exact: no rounding of its own
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST_F(PrepocetMeny, LeavesTheCurrenciesWindowsEditWhereItIs)
{
    Firm(true, false, "D", "DEM");
    // The currencies window stands on the French franc, changing its rate.
    data::TFormPublication window({"TfmLMeny", [] { return QStringLiteral("Měny"); }, {}, {}, {}});
    auto& meny = dmL->taMeny();
    ASSERT_TRUE(meny.Locate("Mena", "FRF"));
    // Together with the state and the two edited fields, the bookmark shows whether a lookup moved
    // the cursor of the table the window is using.
    const auto bookmark = meny.GetBookmark();
    meny.Edit();
    meny.FieldByName("Kurz").SetAsFloat(4.5);
    // If the pending coefficient were used, the result would be about 12.96 instead of 195.583.
    meny.FieldByName("PrepKoef").SetAsFloat(99);

    double out = 0;
    QString error;
    ASSERT_TRUE(dmL->PrepocetMeny("FRF", 1, 4, 655.957, out, error)) << error.toStdString();
    EXPECT_EQ(out, 195.583);   // the stored coefficients, not the pending one
    // After the conversion through coefficients, this one takes the plain way and the next fails
    // on an unknown code; none of the three may disturb the edit.
    EXPECT_TRUE(dmL->PrepocetMeny("USD", 1, 22.5, 10, out, error));
    EXPECT_FALSE(dmL->PrepocetMeny("XYZ", 1, 1, 10, out, error));

    EXPECT_EQ(meny.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(meny.GetBookmark(), bookmark);
    EXPECT_EQ(meny.FieldByName("Kurz").AsFloat(), 4.5);
    EXPECT_EQ(meny.FieldByName("PrepKoef").AsFloat(), 99);
    // The pending rate of 4.5 must not have been saved on the way, so the stored rate is still 4.
    EXPECT_EQ(Value("SELECT Kurz FROM %1.Lmeny WHERE Mena = 'FRF'").toDouble(), 4);
    meny.Cancel();
}

TEST_F(PrepocetMeny, AFileHeldByAnotherStationIsReportedAsLockedNotAsAFaultOfTheList)
{
    Firm(true, false, "D", "DEM");
    // The other connection takes SQLite's exclusive lock, so the currency list cannot be read
    // until the ROLLBACK below.
    Other("BEGIN EXCLUSIVE");
    double out = -1;
    QString error;
    try {
        dmL->PrepocetMeny("FRF", 1, 4, 655.957, out, error);
        // Reached only if the call returns; even a false result would be wrong here, since that
        // would blame the list for a locked file.
        ADD_FAILURE() << "converted while the file was held: " << error.toStdString();
    } catch (const db::EDBEngineError& e) {
        EXPECT_TRUE(e.HasCode(db::kErrLocked)) << e.Message().toStdString();
    }
    // The lock travels in the exception alone, so the text meant for faults of the list stays
    // empty.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    Other("ROLLBACK");
    // The same call succeeds once the lock is gone, so the failed attempt left nothing behind that
    // blocks later conversions.
    ASSERT_TRUE(dmL->PrepocetMeny("FRF", 1, 4, 655.957, out, error)) << error.toStdString();
    EXPECT_EQ(out, 195.583);
}
