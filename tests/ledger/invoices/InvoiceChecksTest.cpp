// The coded checks of the invoice header and items: each code on its gate
// field and in the whole record, texts byte for byte, errors hiding the
// warnings, the advance's VAT found twice, and the lines stored split into
// their code and text.
#include "ledger/invoices/InvoiceFixture.h"

#include "data/system/TdmLsys.h"
#include "lib/sys/FSysUtils.h"

using namespace orbela;
using namespace orbela::test;

namespace {

// Runs the invoice checks at two levels. The first test calls the check routines directly: Quiet
// writes bad values with validation and reactions detached, the gate field's errors and warnings
// are collected in local lists, and the whole-record routines then fill the shared
// data::MsgErrors, MsgWarns and MsgTips. The second test goes through Post, where the user's
// answers have to be queued before the Post that asks for them. Lines joins a list's texts with
// "|", so one comparison covers the wording, number and order of the messages.
class InvoiceChecks : public InvoiceFixture {
protected:
    // Sets a field of the table behind the rules' back (no validation, no reaction).
    static void Quiet(db::TDataSet& ds, const char* field, const QVariant& value)
    {
        lib::TStoreEvents quiet(ds);
        quiet.Detach(lib::seOnChange | lib::seOnValidate);
        ds.FieldByName(QLatin1String(field)).SetValue(value);
    }
    static QString Lines(const data::TMsgList& list) { return list.Texts().join(QLatin1Char('|')); }
};

TEST_F(InvoiceChecks, EachCodeOnItsGateFieldAndInTheWholeRecord)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    Other("INSERT INTO %1.Lstred(Stredisko, Nazev) VALUES ('S1', 'Dílna')");
    AddInvoice("pf");
    // The saved invoice is the base of every case: each one edits it, spoils the fields in its set
    // and cancels, so only those fields can cause the message.
    H().Edit();
    H().FieldByName("TypDPH").SetAsString("TU");
    H().Post();
    ASSERT_EQ(H().State(), db::TDataSetState::dsBrowse);
    struct Case {
        const char* code;
        bool item;
        const char* gate;
        std::vector<std::pair<const char*, QVariant>> set; // on the record checked (the item's header: "H.")
        QString text;
    };
    // A null value empties the field, as E010, W002 and the header date of S006 need.
    const QVariant none;
    // E009 needs only DovozVyvoz, as AddInvoice has already typed a VAT date. Two prices frame the
    // limit of W001: 0.004 still counts as zero, 0.005 passes. The rows with an empty code expect
    // no message at all.
    const Case cases[] = {
        {"E001", false, "TypDokladu", {{"TypDokladu", "X"}}, "E001 Neexistující typ dokladu (X)"},
        {"E002", false, "TypDPH", {{"TypDPH", "XX"}}, "E002 Neexistující typ DPH (XX)"},
        {"E010", false, "TypDPH", {{"TypDPH", none}}, "E010 Není vyplněný typ DPH"},
        {"E003", false, "Druh", {{"Druh", "ZZ"}}, "E003 Neexistující druh účtování (ZZ)"},
        {"E005", false, "Mena", {{"Mena", "ABC"}}, "E005 Neexistující měna v seznamu (ABC)"},
        {"E006", false, "DokladS", {{"DokladS", "q0001"}, {"DoklSRada", "q"}}, "E006 Neexistující doklad v seznamu (q0001)"},
        {"E009", false, "DovozVyvoz", {{"DovozVyvoz", true}}, "E009 Pro dovoz nelze mít vyplněno datum DPH "},
        {"W002", false, "BaUcet", {{"BaUcet", none}}, "W002 Není vyplněn bankovní účet"},
        {"W003", false, "Stredisko", {{"Stredisko", "S2"}}, "W003 Středisko (S2) neexistuje v seznamu"},
        {"W004", false, "Vykon", {{"Vykon", "V1"}}, "W004 Výkon (V1) neexistuje v seznamu"},
        {"W005", false, "Zakazka", {{"Zakazka", "Z1"}}, "W005 Zakázka (Z1) neexistuje v seznamu"},
        {"S001", true, "PolozkaSkladu", {{"PolozkaSkladu", "NIC"}}, "S001 Skladová položka není v ceníku"},
        {"S004", true, "CarovyKod", {{"CarovyKod", "000"}}, "S004 Čárový kód není v ceníku"},
        {"S005", true, "ZkrDPH", {{"ZkrDPH", "X"}},
         "S005 Chybná zkratka DPH, v zadaném období jsou povolené tyto hodnoty DPH Z, S, N "},
        {"S006", true, "ZkrDPH", {{"ZkrDPH", "Z"}, {"H.DatumDPH", none}}, "S006 Vyplněný typ DPH a nevyplněné datum DPH"},
        {"S008", true, "ZkrDPH", {{"ZkrDPH", "Z"}, {"Zaloha", true}},
         "S008 Zadané DPH u zálohy - položka zálohy nesmí obsahovat označení DPH"},
        {"S008", true, "Zaloha", {{"ZkrDPH", "Z"}, {"Zaloha", true}},
         "S008 Zadané DPH u zálohy - položka zálohy nesmí obsahovat označení DPH"},
        {"W001", true, "JednCena", {{"JednCena", 0.0}}, "W001 Jednotková cena je menší nebo rovná nule"},
        {"W001", true, "JednCena", {{"JednCena", -5.0}}, "W001 Jednotková cena je menší nebo rovná nule"},
        {"W001", true, "JednCena", {{"JednCena", 0.004}}, "W001 Jednotková cena je menší nebo rovná nule"},
        {"", true, "JednCena", {{"JednCena", 0.005}}, ""},
        {"", true, "ZkrDPH", {{"ZkrDPH", "N"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.code), QLatin1String(c.gate)).toStdString());
        H().Edit();
        if (c.item) {
            P().Insert();
            // Price 10 keeps W001 out of the cases about other fields; a case about the price
            // overwrites it from its set.
            Quiet(P(), "Mnozstvi", 1.0);
            Quiet(P(), "JednCena", 10.0);
        }
        db::TDataSet& ds = c.item ? static_cast<db::TDataSet&>(P()) : H();
        for (const auto& [field, value] : c.set) {
            // "H.DatumDPH" goes to DatumDPH of the header while the item is being checked; field +
            // 2 skips the prefix.
            const QString name = QLatin1String(field);
            if (name.startsWith("H."))
                Quiet(H(), field + 2, value);
            else
                Quiet(ds, field, value);
        }
        // An empty code has '\0' here, so it counts as an error case with an empty text, and both
        // lists must then be empty.
        const bool warning = c.code[0] == 'W';
        db::TField& gate = ds.FieldByName(QLatin1String(c.gate));
        data::TMsgList errors, warnings;
        if (c.item) {
            inv->FaktPCheckErrs(errors, &gate);
            inv->FaktPCheckWarns(warnings, &gate);
        } else {
            inv->FaktHCheckErrs(errors, &gate);
            inv->FaktHCheckWarns(warnings, &gate);
        }
        EXPECT_EQ(Lines(warning ? warnings : errors), c.text);
        EXPECT_EQ(Lines(warning ? errors : warnings), "");
        if (!c.text.isEmpty()) {
            // The message points to the very field object it was raised on, not just to its name.
            // The blank cases have no message to look at.
            EXPECT_EQ((warning ? warnings : errors).At(0).field, &gate);
        }
        // The whole record: the line once, the advance's twice (one per field).
        c.item ? inv->FaktPCalcMsgs(nullptr) : inv->FaktHCalcMsgs(nullptr);
        const QString expected = QString(c.code) == "S008" ? c.text + "|" + c.text : c.text;
        // The whole-record routines take no list and leave their result in the shared ones.
        // Equality with this case's text alone also proves that nothing of the previous case
        // stayed there.
        EXPECT_EQ(Lines(warning ? data::MsgWarns : data::MsgErrors), expected);
        EXPECT_EQ(Lines(warning ? data::MsgErrors : data::MsgWarns), "");
        EXPECT_TRUE(data::MsgTips.IsEmpty());
        if (c.item)
            P().Cancel();
        // The header is left last, after its item, and nothing was posted, so the next case finds
        // the saved invoice again.
        H().Cancel();
    }
}

TEST_F(InvoiceChecks, ErrorsHideTheWarningsWhichAreConfirmedAndStoredByCodeOnceCorrected)
{
    OpenInvoices(ledger::TInvoiceOptions::Prijate());
    NewInvoice("pf");
    // Set quietly, the unknown kind waits for the check at Post. With the account cleared below,
    // the record carries both E003 and W002.
    Quiet(H(), "Druh", "ZZ");
    H().FieldByName("TypDPH").SetAsString("TU");
    H().FieldByName("BaUcet").Clear();
    // With an error, only the error: the save is refused.
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_THROW(H().Post(), db::EAbort);
    ASSERT_EQ(dialogs.Lists().size(), 1u);
    EXPECT_EQ(dialogs.Lists()[0].errors, QStringList{"E003 Neexistující druh účtování (ZZ)"});
    EXPECT_EQ(dialogs.Lists()[0].warnings, QStringList{});
    EXPECT_EQ(H().State(), db::TDataSetState::dsInsert);

    // Corrected, the warning shows; "Opravit" on it keeps the invoice unsaved.
    H().FieldByName("Druh").SetAsString("NA");
    // The third argument stands for "Opravit": the Post aborts although the record has only a
    // warning.
    dialogs.ExpectCheck(ui::IDOK, 0, true);
    EXPECT_THROW(H().Post(), db::EAbort);
    EXPECT_EQ(dialogs.Lists()[1].warnings, QStringList{"W002 Není vyplněn bankovní účet"});
    EXPECT_EQ(Value("SELECT count(*) FROM %1.Lpz WHERE DokladS = 'pf0001'").toInt(), 0);
    // Ignored, the warning is confirmed once more; No keeps it unsaved, Yes saves.
    dialogs.ExpectCheck(ui::IDIGNORE);
    // Two answers are queued for one Post, first the dialog's and then the box's; the No given
    // here aborts the save after the warning was already ignored.
    boxes.Expect(ui::IDNO, "W002 Není vyplněn bankovní účet");
    EXPECT_THROW(H().Post(), db::EAbort);
    dialogs.ExpectCheck(ui::IDIGNORE);
    boxes.Expect(ui::IDYES, "W002 Není vyplněn bankovní účet");
    H().Post();
    EXPECT_EQ(boxes.Shown().back().caption, orbela::sys::AppCaption("Přijaté faktury"));

    // Stored as its code and its text, under the window's class and the header.
    db::TStmt st(*session, QStringLiteral("SELECT Kod, Text, Typ, FormClass, FieldName FROM %1")
                               .arg(ledger::StoredTableName(sys->taMsg())));
    QStringList stored;
    while (st.Step())
        stored << QStringLiteral("%1|%2|%3|%4|%5").arg(st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4));
    // Three saves met W002 but only one row is stored, so the two that were aborted left none
    // behind.
    EXPECT_EQ(stored, QStringList{"W002|Není vyplněn bankovní účet|1|TfmLPrijateDokl|BaUcet"});

    // An item's save: no question after the dialog, its advance's VAT refused.
    H().Edit();
    // With the account filled, W002 is gone and cannot mix into the item saves below, which save
    // the header too.
    H().FieldByName("BaUcet").SetAsString("1234567899");
    H().Post();
    FillItem(1, 0);
    dialogs.ExpectCheck(ui::IDIGNORE);
    P().Post();
    EXPECT_EQ(dialogs.Lists().back().warnings, QStringList{"W001 Jednotková cena je menší nebo rovná nule"});
    FillItem(1, 100, "Z");
    // The mark is set past the field's own rules so that the whole-record check meets it together
    // with "Z". S008 then comes twice, once for ZkrDPH and once for Zaloha.
    Quiet(P(), "Zaloha", true);
    dialogs.ExpectCheck(ui::IDCANCEL);
    EXPECT_THROW(P().Post(), db::EAbort);
    EXPECT_EQ(dialogs.Lists().back().errors.size(), 2);
    P().Cancel();
    // Only the ignored item of price 0 is stored: count 1, total 0.00. The refused one would have
    // added a base of 100 and 21 of VAT.
    EXPECT_EQ(Sums("pf0001"), "0.00 0.00 0.00 0.00 0.00 | 0.00 1 0.00");
}

} // namespace
