// The texts of an older program's records as the agenda import reads them:
// person names, values marked in a document number, accounts and bank codes,
// the kinds' columns and the padding of stored texts.
#include "ImportAgendaFixture.h"
#include "ledger/import/ImportTexts.h"

using namespace orbela::ledger;

using orbela::test::ImportAgenda;

TEST_F(ImportAgenda, PersonNamesSplitIntoTitlesNamesAndTitlesAfter)
{
    struct Case { const char* name; TPersonName split; };
    const Case cases[] = {
        {"Ing.Jan Novák, CSc.", {"Ing.", "Jan", "Novák", "CSc."}},
        {"Mgr.Ing.Petr Dvořák", {"Mgr.Ing.", "Petr", "Dvořák", ""}},
        {"MUDr.Eva Malá", {"MUDr.", "Eva", "Malá", ""}}, // not also "Dr."
        {"ing.Jan Novák", {"Ing.", "Jan", "Novák", ""}},  // found without regard to case, given in its own case
        {"Paní Nováková", {"", "", "Nováková", ""}},
        {"pan Novák", {"", "", "Novák", ""}},
        {"Pí.Jana Nová", {"", "Jana", "Nová", ""}},       // the address is no title and is dropped
        {"Dipl.Hans Meyer", {"", "Dipl. Hans", "Meyer", ""}}, // an unknown prefix stays before the name
        {"Novák", {"", "Novák", "", ""}},                 // one word: only the first name
        {"Jan Novák, Ph.D.", {"", "Jan", "Novák, Ph.D.", ""}}, // "PHD" is not in "Ph.D."
        {"Jan Novák PhD", {"", "Jan", "Novák", "PhD"}},
        {"Jan Novák, CSc., MBA, a mnoho dalších titulů za jménem", {"", "Jan", "Novák", "CSc., MBA, a mnoho dalších tit"}},
        {" Novák", {"", "", "Novák", ""}},                // an empty first word
    };
    for (const Case& c : cases) {
        const TPersonName r = SplitPersonName(QString::fromUtf8(c.name));
        EXPECT_EQ(r.Titul, c.split.Titul) << c.name;
        EXPECT_EQ(r.KrestniJmeno, c.split.KrestniJmeno) << c.name;
        EXPECT_EQ(r.Prijmeni, c.split.Prijmeni) << c.name;
        EXPECT_EQ(r.ZaPrijmenim, c.split.ZaPrijmenim) << c.name;
    }
}

TEST_F(ImportAgenda, MarkedValuesAreCutOutOfTheDocumentNumber)
{
    struct Case { const char* marker; const char* text; const char* value; const char* rest; };
    const Case cases[] = {
        {"v/", "FA123,v/456,k/0308", "456", "FA123,k/0308"},
        {"k/", "FA123,k/0308", "0308", "FA123"},
        {"k/", "FA123,v/456,k/0308", "0308", "FA123,v/456"},
        {"v/", "FA123", "", "FA123"},             // no marker: nothing cut
        {"v/", "v/456,FA123", "456", "FA123"},    // the text's leading comma goes
        {"v/", "FA123xv/456", "456", "FA123"},    // the character before the marker goes with it
        {"FV/", "FV/5", "5", ""},                 // a marker of three characters is cut whole
        {"FV/", "X FV/12,v/3", "12", "X,v/3"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(CutMarkedValue(QString::fromUtf8(c.marker), text), QString::fromUtf8(c.value)) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.rest)) << c.marker << " in " << c.text;
    }
}

TEST_F(ImportAgenda, AccountsColumnsIcoAndPadding)
{
    struct Account { const char* account; const char* number; const char* bank; };
    const Account accounts[] = {
        {"123456789/0800", "123456789", "0800"},
        {"123456789", "", ""},
        {"12/08", "12", ""},
        {"12/0800/9", "12", "0800"},
        {"/0100", "", "0100"},
        {"19-2000145399/0800  ", "19-2000145399", "0800"},
    };
    for (const Account& a : accounts) {
        EXPECT_EQ(AccountNumberPart(a.account), a.number) << a.account;
        EXPECT_EQ(AccountBankCode(a.account), a.bank) << a.account;
    }

    struct Column { const char* column; bool income, expense; };
    const Column columns[] = {
        {"05", false, false}, {"09", true, false}, {"10", true, false}, {"11", true, false},
        {"12", false, true},  {"15", false, true}, {"16", false, true}, {"17", true, false},
        {"21", true, false},  {"22", false, true}, {"29", false, true}, {"30", true, false},
        {"45", true, false},
        {"1", true, false},   // "1 " lies between "09" and "11" as a text
        {"155", false, true}, // only two characters count
        {"", false, false},
    };
    for (const Column& c : columns) {
        EXPECT_EQ(IsIncomeColumn(c.column), c.income) << c.column;
        EXPECT_EQ(IsExpenseColumn(c.column), c.expense) << c.column;
    }

    EXPECT_EQ(ImportText("  ABC   "), "  ABC");
    EXPECT_EQ(ImportText("   "), "");
}
