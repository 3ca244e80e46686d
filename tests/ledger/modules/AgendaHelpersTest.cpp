// The agendas' small helpers: the payment files' account form, leading zeros,
// the company number check, VAT rounding by the firm, the texts completion and
// the firm's logo path.
#include "ledger/LedgerFixture.h"

#include "data/global/TextCompletion.h"
#include "data/paths/Paths.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/table/FTable.h"
#include "shell/startup/ProgramData.h"

#include <QDir>

using namespace orbela;
using namespace orbela::test;

TEST(AgendaHelpers, AccountsOfThePaymentFilesKeepEveryTypedDigit)
{
    struct Case { const char* account; const char* abo; };
    const Case cases[] = {
        {"19-123", "0000190000000123"},
        {"12-3", "0000120000000003"},
        {"123", "0000000000000123"},
        {"1234567890", "0000001234567890"},
        {"", "0000000000000000"},
        {"19-2000001234", "0000192000001234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ledger::FormatUcetABO(c.account), c.abo) << c.account;
}

TEST(AgendaHelpers, ZerosDigitsAndCompanyNumbers)
{
    struct Pad { const char* text; int width; const char* padded; };
    for (const Pad c : {Pad{"12", 5, "00012"}, Pad{"123456", 4, "123456"}, Pad{"", 3, "000"}, Pad{"abc", 3, "abc"}})
        EXPECT_EQ(ledger::PadZeros(c.text, c.width), c.padded) << c.text;
    struct Digits { const char* text; bool digits; };
    for (const Digits c : {Digits{"0123", true}, Digits{"", false}, Digits{"12a", false}, Digits{" 1", false},
                           Digits{"١٢", false}})
        EXPECT_EQ(ledger::IsDigits(QString::fromUtf8(c.text)), c.digits) << c.text;
    struct Ico { const char* ico; bool valid; };
    const Ico icos[] = {
        {"25596641", true},    // weighted sum 176, divisible by 11: check digit 1
        {"25596642", false},
        {"00000060", true},    // weighted sum 12, remainder 1: check digit 0
        {"00000061", false},
        {"116", true},         // read as 00000116
        {"", false},           // 00000000: sum 0 wants check digit 1
        {"25A96641", false},   // a letter among the first eight
        {"2559664X", false},
        {"255966419", true},   // a longer number: the first eight decide
    };
    for (const Ico& c : icos)
        EXPECT_EQ(ledger::CheckICO(c.ico), c.valid) << c.ico;
}

namespace {

class AgendaHelpersFirm : public LedgerFixture {
protected:
    void SetFirm(const QString& stat, bool nahoru)
    {
        session->ExecSQL(QStringLiteral("UPDATE %1 SET Stat = ?, DPHNahoru = ?").arg(ledger::StoredTableName(dmL->taFirma())),
                         {stat, nahoru});
    }
};

// A data edit as completion sees it; typing replaces the selection.
class TFakeEdit : public data::ICompletionEdit {
public:
    QString text;
    int selStart = 0, selLength = 0, lastLen = 0;
    bool editing = true;
    QString Text() const override { return text; }
    void SetTextSelected(const QString& t, int start, int length) override
    {
        text = t;
        selStart = start;
        selLength = length;
    }
    int LastTextLen() const override { return lastLen; }
    void SetLastTextLen(int length) override { lastLen = length; }
    bool DataSetEditing() const override { return editing; }
    void Type(const QString& s)
    {
        text = text.left(selLength ? selStart : text.size()) + s;
        selLength = 0;
        ledger::AutoCompleteTexty(this);
    }
};

} // namespace

TEST_F(AgendaHelpersFirm, VatIsRoundedByTheFirmsCountryAndSetting)
{
    Connect("J");
    struct Case { const char* stat; bool nahoru; double firma, desetiny, celkemFirma, celkemZaokr; };
    const Case cases[] = {
        {"SK", false, 10.0, 10.0, 21.0, 21.0},
        {"CZ", true, 10.1, 10.1, 21.1, 21.1},
        {"CZ", false, 10.04, 10.1, 21.0056, 21.1},
    };
    for (const Case& c : cases) {
        SetFirm(c.stat, c.nahoru);
        const std::string trace = std::string(c.stat) + (c.nahoru ? " nahoru" : "");
        EXPECT_EQ(ledger::RoundDPHFirma(10.04), c.firma) << trace;
        EXPECT_EQ(ledger::RoundDPHDesetiny(10.04), c.desetiny) << trace;
        EXPECT_EQ(ledger::DPHZCelkemFirma(121, 21), c.celkemFirma) << trace;
        EXPECT_EQ(ledger::DPHZCelkemZaokr(121, 21), c.celkemZaokr) << trace;
    }
    SetFirm("SK", false);
    EXPECT_EQ(ledger::RoundDPHFirma(10.05), 10.1);    // halves away from zero
    EXPECT_EQ(ledger::RoundDPHFirma(-10.05), -10.1);
    SetFirm("CZ", true);
    EXPECT_EQ(ledger::RoundDPHFirma(12.3), 12.3);     // a whole tenth is not raised
    // The VAT of a base, and the VAT contained in a total through the
    // coefficient rounded to four places.
    EXPECT_EQ(ledger::DPHZCelkem(121, 21), 21.0056);
    EXPECT_EQ(ledger::DPHZCelkem(115, 15), 14.996);   // 115 x 0.1304, the nearest double
    EXPECT_EQ(ledger::DPHZeZakladu(1000, 21), 210.0);
    EXPECT_EQ(ledger::DPHZeZakladu(0.1, 21), 0.021);
    EXPECT_EQ(ledger::DPHZeZakladuFirma(10.02, 21), 2.2);   // 2.1042 rounded up to tenths
}

TEST_F(AgendaHelpersFirm, TextsAreCompletedBesideTheTextsTableAndItsPendingEdit)
{
    Connect("J");
    auto& texty = dmG->Table("taTexty");
    QString text = "x";
    ledger::FindTexty(text);   // opens the table
    texty.ConfirmUsrPost = false;
    for (const char* t : {"Nájemné", "nájezd", "Opravy"}) {
        texty.Append();
        texty.FieldByName("Text").SetAsString(QString::fromUtf8(t));
        texty.Post();
    }
    // The texts window edits a row and has not saved it.
    ASSERT_TRUE(texty.Locate("Text", "Opravy"));
    texty.Edit();
    texty.FieldByName("Text").SetAsString("Opravy střechy");

    struct Case { const char* typed; bool found; const char* text; };
    for (const Case c : {Case{"Náj", true, "Nájemné"}, Case{"náj", true, "nájezd"}, Case{"NÁJ", false, "NÁJ"},
                         Case{"Opravy s", false, "Opravy s"}}) {
        text = QString::fromUtf8(c.typed);
        EXPECT_EQ(ledger::FindTexty(text), c.found) << c.typed;
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.typed;
    }
    TFakeEdit edit;
    edit.Type("N");
    edit.Type("á");
    edit.Type("j");
    EXPECT_EQ(edit.text, "Nájemné");
    EXPECT_EQ(edit.selStart, 3);
    EXPECT_EQ(edit.selLength, 4);   // "emné" selected: typing on replaces it
    edit.text = "Nájemné k";        // pasted at once: no completion
    ledger::AutoCompleteTexty(&edit);
    EXPECT_EQ(edit.text, "Nájemné k");

    EXPECT_EQ(texty.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(texty.FieldByName("Text").AsString(), "Opravy střechy");
    texty.Post();
    text = "Opravy s";
    EXPECT_TRUE(ledger::FindTexty(text));
}

TEST_F(AgendaHelpersFirm, TheLogoLiesInTheCurrentFirmsFolder)
{
    Connect("J");
    QString path = "old";
    EXPECT_FALSE(ledger::GetLogoPath(path));   // no firm open
    EXPECT_TRUE(path.isEmpty());
    ASSERT_TRUE(dmG->RegisterUcFirma("", "Alfa", "ALFA", false, ""));
    ASSERT_TRUE(dmG->RegisterUcFirma("", "Beta", "BETA", true, "/srv/ucto"));
    shell::SetFirma("Alfa");
    EXPECT_TRUE(ledger::GetLogoPath(path));
    EXPECT_EQ(path, data::DataFileName("ALFA") + "/logo.bmp");
    shell::SetFirma("Beta");
    EXPECT_TRUE(ledger::GetLogoPath(path));
    EXPECT_EQ(path, "/srv/ucto/BETA/logo.bmp");
    // A folder edited into the list that would lead out of the root.
    session->ExecSQL(QStringLiteral("UPDATE %1 SET Adresar = '../etc' WHERE Nazev = 'Beta'")
                         .arg(ledger::StoredTableName(dmG->Table("taUcFirmy"))));
    EXPECT_FALSE(ledger::GetLogoPath(path));
    EXPECT_TRUE(path.isEmpty());
    shell::SetFirma("");
}

TEST_F(AgendaHelpersFirm, AFloatIsCopiedOrTheDestinationCleared)
{
    Connect("J");
    auto& t = dmL->taDoklRady();
    t.Insert();
    auto& ps = t.FieldByName("PS");
    auto& prijem = t.FieldByName("Prijem");
    ps.SetAsFloat(12.5);
    ledger::CopyFloatField(ps, prijem);
    EXPECT_EQ(prijem.AsFloat(), 12.5);
    ps.Clear();
    ledger::CopyFloatField(ps, prijem);
    EXPECT_TRUE(prijem.IsNull());
    t.Cancel();
}
