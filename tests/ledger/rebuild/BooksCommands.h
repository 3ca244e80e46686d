/*
 * Drives randomly generated RapidCheck command sequences against the bookkeeping code and a small
 * model of it at the same time. A command draws its values when constructed, checkPreconditions
 * drops it where the model makes it pointless or refused, apply changes the model, and run does
 * the same work on the real tables. run is given the model as it was before apply, so both sides
 * work out the same next number or toggled flag. Documents are picked by index in the model and
 * found in the tables by that entry; items are found by position, so both sides must keep the same
 * item order.
 */
#pragma once
// The commands on cash documents, bank statements and their items, payment
// orders and their items, receivables, rates and firm values, declined
// questions and failed writes of a cash document, statement files imported
// and their items completed.

#include "ledger/rebuild/BooksModel.h"

#include "agendas/AboWriter.h"
#include "agendas/BankImport.h"

namespace orbela::test::books {

// What a payment (a cash document or a bank item) is typed with: its kind,
// amount, posting way and the document it pays.
struct TPayment {
    std::string Druh;
    double Castka = *Amount();
    std::string Paid;
    std::string Zpusob = *Posting();

    // Castka and Zpusob are drawn by their member initialisers, while the kind and the paid
    // document need the model. The draws run in the order the members are declared, not in the
    // order written here.
    explicit TPayment(const TModel& m) : Druh(*Kind(m)), Paid(*PaidDocument(m)) {}
    // All of them, into a new record.
    void Type(TBooks& b, lib::TFTable& t) const
    {
        t.FieldByName("Druh").SetAsString(Q(Druh));
        t.FieldByName("Castka").SetAsFloat(Castka);
        t.FieldByName("ZpusobUctovani").SetAsString(Q(Zpusob));
        // An empty Paid leaves the new record's paid document untouched. Change differs here: it
        // hands an empty Paid to SetPaid as well.
        if (!Paid.empty())
            b.SetPaid(t, Paid);
    }
    // One of them changed in an edited record: 0 the amount, 1 the kind, 2 the
    // paid document, 3 the posting way.
    void Change(TBooks& b, lib::TFTable& t, int what) const
    {
        // Anything outside 0 to 2 falls to the posting way, so a caller with further choices of
        // its own must handle them before calling.
        switch (what) {
        case 0: t.FieldByName("Castka").SetAsFloat(Castka); break;
        case 1: t.FieldByName("Druh").SetAsString(Q(Druh)); break;
        case 2: b.SetPaid(t, Paid); break;
        default: t.FieldByName("ZpusobUctovani").SetAsString(Q(Zpusob)); break;
        }
    }
    void Show(std::ostream& os) const { os << Druh << " " << Castka << " paid=" << Paid << " way=" << Zpusob; }
};

// --- cash documents ---------------------------------------------------------------------------------

struct AddCash : TCommand {
    std::string Rada;
    TPayment P;
    // A VAT base of a supply from abroad (at least a cent: a VAT date without
    // any VAT is an error of its own), or none (0).
    double Vat = *Choice(3) == 0 ? *rc::gen::inRange(1, 100000) / 100.0 : 0.0;

    // Vat is drawn last, after the series and the payment. inRange excludes its upper end, so a
    // base runs from 0.01 to 999.99: a drawn 12345 becomes 123.45.
    explicit AddCash(const TModel& m) : Rada(*rc::gen::elementOf(CashSeries(m))), P(m) {}
    void checkPreconditions(const TModel& m) const override
    {
        // Once DeleteSeries has run, a save in "pa" raises the question about missing totals,
        // which DeclineSaveWithoutTotals covers. Here the save has to go through, so that series
        // is left out, as is a kind that is no longer live.
        RC_PRE(!(m.SeriesDeleted && Rada == "pa"));
        RC_PRE(m.LiveKind(P.Druh));
    }
    void apply(TModel& m) const override
    {
        // The number has to be read before the counter is raised. With "0004" next, the model
        // records "0004" and moves on to 5, while run, seeing the model before this step, saves
        // the document under "0004" too.
        m.Cash.push_back({Rada, m.Cislo(Rada), P.Druh});
        ++m.Next[Rada];
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const std::string Cislo = m.Cislo(Rada);
        MustSave(b, [&] {
            auto& t = b.Pokl();
            t.Insert();
            t.FieldByName("Doklad").SetAsString(Q(Rada + Cislo));
            t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
            P.Type(b, t);
            if (Vat != 0) {
                // Its VAT follows from the base at the rate of the VAT date.
                t.FieldByName("DatumDPH").SetValue(QDate(2026, 3, 1));
                t.FieldByName("TypDPH").SetAsString("ZAH");
                t.FieldByName("ZaklDPHz").SetAsFloat(Vat);
            }
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        os << "AddCash " << Rada << " ";
        P.Show(os);
        if (Vat != 0)
            os << " VAT base " << Vat;
    }
};

// Changes a single value of a stored cash document: What 0 to 3 go to TPayment::Change, 4 sets
// another date. A whole TPayment is drawn each time although at most one of its values is used.
struct EditCash : TCommand {
    size_t Index = 0;
    int What = *Choice(5);
    TPayment P;

    explicit EditCash(const TModel& m) : Index(AnyIndex(m.Cash.size())), P(m) {}
    void checkPreconditions(const TModel& m) const override
    {
        // The bounds check also matters when RapidCheck shortens a failing sequence: with an
        // earlier AddCash removed, an index drawn for the longer list may no longer fit. With no
        // documents at all, no index passes.
        RC_PRE(Index < m.Cash.size());
        RC_PRE(!(m.SeriesDeleted && m.Cash[Index].Rada == "pa"));
        RC_PRE(m.LiveKind(m.Cash[Index].Druh));
        // The newly drawn kind has to be live only when it is the value being changed; for the
        // other choices it is never written.
        RC_PRE(!(What == 1 && !m.LiveKind(P.Druh)));
    }
    void apply(TModel& m) const override
    {
        // The model remembers only series, number and kind of a cash document, so a changed
        // amount, date, posting way or paid document leaves it as it is.
        if (What == 1)
            m.Cash[Index].Druh = P.Druh;
    }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            auto& t = b.Pokl();
            RC_ASSERT(b.GoCash(m.Cash[Index]));
            t.Edit();
            // The date must be caught here, because Change would take 4 for the posting way.
            if (What == 4)
                t.FieldByName("Datum").SetValue(QDate(2026, 5, 4));
            else
                P.Change(b, t, What);
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        static const char* what[] = {"amount", "kind", "paid", "way", "date"};
        os << "EditCash #" << Index << " " << what[What] << " ";
        P.Show(os);
    }
};

// Removes a cash document from both sides. Unlike an edit it asks for no live kind, so a document
// whose kind has since gone can still be deleted. The series counter stays, so the model does not
// hand the freed number out again.
struct DeleteCash : TCommand {
    size_t Index = 0;
    explicit DeleteCash(const TModel& m) : Index(AnyIndex(m.Cash.size())) {}
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Index < m.Cash.size());
        RC_PRE(!(m.SeriesDeleted && m.Cash[Index].Rada == "pa"));
    }
    void apply(TModel& m) const override { m.Cash.erase(m.Cash.begin() + std::ptrdiff_t(Index)); }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            RC_ASSERT(b.GoCash(m.Cash[Index]));
            b.Pokl().Delete();
        });
    }
    void show(std::ostream& os) const override { os << "DeleteCash #" << Index; }
};

// A cash document given another number, in its series or another one.
struct RenumberCash : TCommand {
    size_t Index = 0;
    std::string Rada;
    explicit RenumberCash(const TModel& m)
        : Index(AnyIndex(m.Cash.size())), Rada(*rc::gen::elementOf(CashSeries(m)))
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        // Both the series the document leaves and the one it enters must still exist, since the
        // save touches a document of the first and puts it into the second.
        RC_PRE(Index < m.Cash.size());
        RC_PRE(!(m.SeriesDeleted && m.Cash[Index].Rada == "pa"));
        RC_PRE(!(m.SeriesDeleted && Rada == "pa"));
        RC_PRE(m.LiveKind(m.Cash[Index].Druh));
    }
    void apply(TModel& m) const override
    {
        // The entry keeps its place in the list and takes the next number of the target series,
        // even when that is the series it is already in. Only the target's counter rises: a
        // document moved into a series whose next number is "0007" becomes "0007" and the counter
        // goes to 8, while the old series is not wound back.
        m.Cash[Index].Rada = Rada;
        m.Cash[Index].Cislo = m.Cislo(Rada);
        ++m.Next[Rada];
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const std::string Cislo = m.Cislo(Rada);
        // The answer is queued before the save, because the question comes up while the
        // designation is being changed.
        b.boxes.Expect(ui::IDYES, QStringLiteral("Uložit změněné označení dokladu?"));
        MustSave(b, [&] {
            RC_ASSERT(b.GoCash(m.Cash[Index]));
            b.Pokl().Edit();
            b.Pokl().FieldByName("Doklad").SetAsString(Q(Rada + Cislo));
            b.Pokl().Post();
        });
    }
    void show(std::ostream& os) const override { os << "RenumberCash #" << Index << " into " << Rada; }
};

// --- bank statements and their items -----------------------------------------------------------

struct AddStatement : TCommand {
    std::string Rada = *rc::gen::element<std::string>("b", "be");
    void apply(TModel& m) const override
    {
        // A statement starts with no items. DeleteSeries removes only "pa", so the bank series
        // need no precondition here.
        m.Statements.push_back({Rada, m.Cislo(Rada), {}});
        ++m.Next[Rada];
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const std::string Cislo = m.Cislo(Rada);
        MustSave(b, [&] {
            b.Banka().Insert();
            b.Banka().FieldByName("Doklad").SetAsString(Q(Rada + Cislo));
            b.Banka().FieldByName("Datum").SetValue(QDate(2026, 3, 10));
            b.Banka().Post();
        });
    }
    void show(std::ostream& os) const override { os << "AddStatement " << Rada; }
};

struct AddItem : TCommand {
    size_t Statement = 0;
    TPayment P;

    explicit AddItem(const TModel& m) : Statement(AnyIndex(m.Statements.size())), P(m) {}
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Statement < m.Statements.size());
        RC_PRE(m.LiveKind(P.Druh));
    }
    // The new item goes to the end of the model's list. That matches the tables as long as a new
    // item gets the highest key, which the position lookup in EditItem, DeleteItem and
    // CompleteItem relies on.
    void apply(TModel& m) const override { m.Statements[Statement].Items.push_back({0, P.Druh}); }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            RC_ASSERT(b.GoStatement(m.Statements[Statement]));
            auto& t = b.Items();
            t.Insert();
            P.Type(b, t);
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        os << "AddItem to #" << Statement << " ";
        P.Show(os);
    }
};

// The items of a statement are told apart by their position in key order.
struct EditItem : TCommand {
    // Statement must stay declared before Item: members are initialised in this order and Item's
    // draw reads Statement to learn how many items there are. If there is no such statement the
    // count is taken as 0, and the preconditions then reject the command.
    size_t Statement = 0, Item = 0;
    int What = *Choice(4);
    TPayment P;
    explicit EditItem(const TModel& m)
        : Statement(AnyIndex(m.Statements.size())),
          Item(AnyIndex(Statement < m.Statements.size() ? m.Statements[Statement].Items.size() : 0)), P(m)
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Statement < m.Statements.size());
        RC_PRE(Item < m.Statements[Statement].Items.size());
        // An imported item still marked "-" is held back here until CompleteItem has given it a
        // kind, because saving it without one would be refused.
        RC_PRE(m.LiveKind(m.Statements[Statement].Items[Item].Druh));
        RC_PRE(!(What == 1 && !m.LiveKind(P.Druh)));
    }
    void apply(TModel& m) const override
    {
        if (What == 1)
            m.Statements[Statement].Items[Item].Druh = P.Druh;
    }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            RC_ASSERT(b.GoStatement(m.Statements[Statement]));
            auto& t = b.Items();
            // MoveBy counts from the first row, so Item 0 stays on it and Item 2 lands on the
            // third row in key order.
            t.First();
            t.MoveBy(int(Item));
            t.Edit();
            P.Change(b, t, What);
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        static const char* what[] = {"amount", "kind", "paid", "way"};
        os << "EditItem #" << Statement << "/" << Item << " " << what[What] << " ";
        P.Show(os);
    }
};

// Deletes one item by its position; the later items of that statement move up by one on both
// sides. No kind is required, so an imported item that was never completed can be deleted as well.
struct DeleteItem : TCommand {
    size_t Statement = 0, Item = 0;
    explicit DeleteItem(const TModel& m)
        : Statement(AnyIndex(m.Statements.size())),
          Item(AnyIndex(Statement < m.Statements.size() ? m.Statements[Statement].Items.size() : 0))
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Statement < m.Statements.size());
        RC_PRE(Item < m.Statements[Statement].Items.size());
    }
    void apply(TModel& m) const override
    {
        auto& items = m.Statements[Statement].Items;
        items.erase(items.begin() + std::ptrdiff_t(Item));
    }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            RC_ASSERT(b.GoStatement(m.Statements[Statement]));
            b.Items().First();
            b.Items().MoveBy(int(Item));
            b.Items().Delete();
        });
    }
    void show(std::ostream& os) const override { os << "DeleteItem #" << Statement << "/" << Item; }
};

// A statement file of the bank imported into "b": its items come without a
// kind and unposted (the model marks them "-", a kind no save accepts) until
// the user completes them.
struct ImportStatement : TCommand {
    std::vector<std::pair<qint64, char>> Lines; // hundredths, accounting code

    ImportStatement()
    {
        // The count may be 0, so a statement file without a single item is imported too. Amounts
        // are whole hundredths from 1 to 29999999, that is 0.01 to 299999.99.
        const int count = *Choice(4);
        for (int i = 0; i < count; ++i)
            Lines.emplace_back(*rc::gen::inRange(1, 30000000), *rc::gen::element('1', '2', '4', '5'));
    }
    void apply(TModel& m) const override
    {
        TStatementModel s{"b", m.Cislo("b"), {}};
        // One uncompleted item is recorded for each line of the file, in file order, so the model
        // has as many positions as the import creates rows.
        for (size_t i = 0; i < Lines.size(); ++i)
            s.Items.push_back({0, "-"});
        m.Statements.push_back(std::move(s));
        ++m.Next["b"];
    }
    void run(const TModel& m, TBooks& b) const override
    {
        // The file's statement number is the last three digits of the
        // series' next number, so that the import takes and raises it.
        TAboWriter file;
        // Dropping the first character turns a next number such as "0012" into the file's "012".
        file.Cislo = Q(m.Cislo("b").substr(1));
        file.Datum = QStringLiteral("120326");
        for (const auto& [castka, kod] : Lines) {
            TAboWriterItem item;
            item.Castka = castka;
            item.Kod = kod;
            file.Items.push_back(item);
        }
        MustSave(b, [&] {
            const agendas::TBankImportResult r = agendas::ImportVypisBytes(file.Bytes(), QStringLiteral("vypis.gpc"),
                                                                           QStringLiteral("b"), true);
            // An import can report failure in its result instead of throwing, so the error text is
            // checked as well. The designation check then proves that the import took the very
            // number the model is about to record.
            RC_ASSERT(r.Error.toStdString() == std::string());
            RC_ASSERT(r.Doklad.toStdString() == "b" + m.Cislo("b"));
        });
    }
    void show(std::ostream& os) const override
    {
        os << "ImportStatement";
        for (const auto& [castka, kod] : Lines)
            os << " " << castka << "/" << kod;
    }
};

// An imported item completed: a kind typed and saved, which posts it.
struct CompleteItem : TCommand {
    size_t Statement = 0, Item = 0;
    std::string Druh;
    explicit CompleteItem(const TModel& m)
        : Statement(AnyIndex(m.Statements.size())),
          Item(AnyIndex(Statement < m.Statements.size() ? m.Statements[Statement].Items.size() : 0)), Druh(*Kind(m))
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Statement < m.Statements.size());
        RC_PRE(Item < m.Statements[Statement].Items.size());
        // Only an item still waiting for its kind qualifies; one that already has a kind is
        // EditItem's business.
        RC_PRE(m.Statements[Statement].Items[Item].Druh == "-");
        RC_PRE(m.LiveKind(Druh));
    }
    void apply(TModel& m) const override { m.Statements[Statement].Items[Item].Druh = Druh; }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            RC_ASSERT(b.GoStatement(m.Statements[Statement]));
            auto& t = b.Items();
            t.First();
            t.MoveBy(int(Item));
            // The model's "-" stands for an empty kind in the table. Finding a filled one here
            // would mean that the two sides no longer agree on which item is at this position.
            RC_ASSERT(t.FieldByName("Druh").AsString().isEmpty());
            t.Edit();
            t.FieldByName("Druh").SetAsString(Q(Druh));
            t.Post();
        });
    }
    void show(std::ostream& os) const override { os << "CompleteItem #" << Statement << "/" << Item << " " << Druh; }
};

// --- payment orders and their items ------------------------------------------------------------


struct AddOrder : TCommand {
    void apply(TModel& m) const override
    {
        // For an order the model keeps only the number of items, here 0, not a list as for a
        // statement, since no later command needs to know anything about a single order item.
        m.Orders.push_back({"pp", m.Cislo("pp"), 0});
        ++m.Next["pp"];
    }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            auto& t = b.dmL->taPrevPrik();
            t.Insert();
            t.FieldByName("Doklad").SetAsString(Q("pp" + m.Cislo("pp")));
            t.FieldByName("Datum").SetValue(QDate(2026, 3, 10));
            t.FieldByName("NazevUctu").SetAsString("A");
            t.Post();
        });
    }
    void show(std::ostream& os) const override { os << "AddOrder"; }
};

struct AddOrderItem : TCommand {
    size_t Order = 0;
    double Castka = *Amount();
    std::string Symbol = *KonSym();
    explicit AddOrderItem(const TModel& m) : Order(AnyIndex(m.Orders.size())) {}
    // The count is compared before the item is added, so an order can be filled up to the usual
    // number but not past it. With the 15 that the payment order tests show, the fifteenth item is
    // still added and a sixteenth is never tried.
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Order < m.Orders.size());
        // Past the usual count the user is warned; not this test's matter.
        RC_PRE(m.Orders[Order].Items < size_t(ledger::kPrevPrikObvyklyPocet));
    }
    void apply(TModel& m) const override { ++m.Orders[Order].Items; }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            RC_ASSERT(b.GoOrder(m.Orders[Order]));
            auto& t = b.dmL->taPrevPrikP();
            t.Insert();
            t.FieldByName("Firma").SetAsString("00001");
            t.FieldByName("Castka").SetAsFloat(Castka);
            t.FieldByName("KonSym").SetAsString(Q(Symbol));
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        os << "AddOrderItem to #" << Order << " " << Castka << " symbol=" << Symbol;
    }
};

// Changes either the constant symbol or the amount of one order item. There is no apply, because
// the model holds only the item count and an edit does not alter it.
struct EditOrderItem : TCommand {
    size_t Order = 0, Item = 0;
    bool Symbolic = *rc::gen::arbitrary<bool>();
    double Castka = *Amount();
    std::string Symbol = *KonSym();
    explicit EditOrderItem(const TModel& m)
        : Order(AnyIndex(m.Orders.size())), Item(AnyIndex(Order < m.Orders.size() ? m.Orders[Order].Items : 0))
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Order < m.Orders.size());
        RC_PRE(Item < m.Orders[Order].Items);
    }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            RC_ASSERT(b.GoOrder(m.Orders[Order]));
            auto& t = b.dmL->taPrevPrikP();
            t.First();
            t.MoveBy(int(Item));
            t.Edit();
            if (Symbolic)
                t.FieldByName("KonSym").SetAsString(Q(Symbol));
            else
                t.FieldByName("Castka").SetAsFloat(Castka);
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        // std::to_string prints the amount with six decimals, so 12.5 is shown as 12.500000.
        os << "EditOrderItem #" << Order << "/" << Item << " " << (Symbolic ? "symbol=" + Symbol : std::to_string(Castka));
    }
};

struct DeleteOrderItem : TCommand {
    size_t Order = 0, Item = 0;
    explicit DeleteOrderItem(const TModel& m)
        : Order(AnyIndex(m.Orders.size())), Item(AnyIndex(Order < m.Orders.size() ? m.Orders[Order].Items : 0))
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Order < m.Orders.size());
        RC_PRE(Item < m.Orders[Order].Items);
    }
    // The count is unsigned and would wrap below zero; the precondition that Item is less than
    // Items guarantees at least one item here.
    void apply(TModel& m) const override { --m.Orders[Order].Items; }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            RC_ASSERT(b.GoOrder(m.Orders[Order]));
            auto& t = b.dmL->taPrevPrikP();
            t.First();
            t.MoveBy(int(Item));
            t.Delete();
        });
    }
    void show(std::ostream& os) const override { os << "DeleteOrderItem #" << Order << "/" << Item; }
};

// --- receivables, rates and firm values ---------------------------------------------------------

// A receivable turned into a payable or back: its paid amounts are summed
// anew with its new direction.
struct TurnReceivable : TCommand {
    std::string Doklad;
    explicit TurnReceivable(const TModel& m) : Doklad(*Receivable(m)) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(m.LiveReceivable(Doklad)); }
    void run(const TModel&, TBooks& b) const override
    {
        MustSave(b, [&] {
            auto& t = b.dmL->taPZ();
            RC_ASSERT(t.Locate("DokladS", Q(Doklad)));
            t.Edit();
            // The direction comes from the stored record, not from the model, and is read once
            // before either field is written, so kind and direction always change as a pair. A
            // record with "P" becomes "NA" with "V", any other becomes "TR" with "P", so running
            // the command twice turns the document back.
            const bool receivable = t.FieldByName("SmerPlatby").AsString() == "P";
            t.FieldByName("Druh").SetAsString(receivable ? "NA" : "TR");
            t.FieldByName("SmerPlatby").SetAsString(receivable ? "V" : "P");
            t.Post();
        });
    }
    void show(std::ostream& os) const override { os << "TurnReceivable " << Doklad; }
};

// A currency's rate: new documents take it; no stored total moves.
struct ChangeCurrencyRate : TCommand {
    double Kurz = *rc::gen::element(24.85, 25.3, 26.125);
    void run(const TModel&, TBooks& b) const override
    {
        // The whole book is captured before the rate changes and must read exactly the same
        // afterwards. The drawn rate can equal the current one, in which case the save changes
        // nothing.
        const std::string before = b.Book();
        MustSave(b, [&] {
            auto& t = b.dmL->taMeny();
            RC_ASSERT(t.Locate("Mena", QStringLiteral("EUR")));
            t.Edit();
            t.FieldByName("Kurz").SetAsFloat(Kurz);
            t.Post();
        });
        RC_ASSERT(b.Book() == before);
    }
    void show(std::ostream& os) const override { os << "ChangeCurrencyRate EUR " << Kurz; }
};

// A statement's own rate, which prices its items in the firm's currency.
struct ChangeStatementRate : TCommand {
    size_t Statement = 0;
    double Kurz = *rc::gen::element(24.85, 25.3, 26.125);
    explicit ChangeStatementRate(const TModel& m)
        : Statement(AnyIndex(m.Statements.size()))
    {
    }
    // One item without a live kind is enough to rule the statement out, while a statement with no
    // items passes.
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Statement < m.Statements.size());
        // Its items are saved again through their rules: none of a missing kind.
        for (const TItemModel& i : m.Statements[Statement].Items)
            RC_PRE(m.LiveKind(i.Druh));
    }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            RC_ASSERT(b.GoStatement(m.Statements[Statement]));
            b.Banka().Edit();
            b.Banka().FieldByName("Kurz").SetAsFloat(Kurz);
            b.Banka().Post();
        });
    }
    void show(std::ostream& os) const override { os << "ChangeStatementRate #" << Statement << " " << Kurz; }
};

// The opening-balance kind or the use of foreign currencies changed through
// the firm record's save, then the maintenance's rebuild, which those totals
// are left to.
struct ChangeFirmValue : TCommand {
    bool Opening = *rc::gen::arbitrary<bool>();
    void apply(TModel& m) const override
    {
        // Each run flips one of two flags. run sees the flag before the flip and writes the
        // opposite value: with OpeningKind true it clears DruhPS, with false it sets "PS".
        if (Opening)
            m.OpeningKind = !m.OpeningKind;
        else
            m.Foreign = !m.Foreign;
    }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            auto& f = b.dmL->taFirma();
            f.First();
            f.Edit();
            if (Opening)
                f.FieldByName("DruhPS").SetAsString(m.OpeningKind ? QString() : QStringLiteral("PS"));
            else
                f.FieldByName("PouzitCiziMeny").SetAsBoolean(!m.Foreign);
            f.Post();
            // The rebuild belongs inside the same MustSave step, because the firm record's save
            // alone leaves those totals to it.
            b.Maintenance();
        });
    }
    void show(std::ostream& os) const override { os << "ChangeFirmValue " << (Opening ? "DruhPS" : "PouzitCiziMeny"); }
};


// The series "pa" deleted from under its documents; a later save of one of
// them is asked whether to save without its totals, and the user says No.
struct DeleteSeries : TCommand {
    void checkPreconditions(const TModel& m) const override { RC_PRE(!m.SeriesDeleted); }
    void apply(TModel& m) const override { m.SeriesDeleted = true; }
    void run(const TModel&, TBooks& b) const override
    {
        // The row is removed by direct SQL, past the program's own dataset, which therefore has to
        // be refreshed before it notices that the series is gone. The model keeps the "pa"
        // documents and only sets a flag that the cash commands check.
        b.Other("DELETE FROM %1.Ldoklady WHERE Rada = 'pa'");
        b.dmL->taDoklRady().Refresh();
    }
    void show(std::ostream& os) const override { os << "DeleteSeries pa"; }
};

struct DeclineSaveWithoutTotals : TCommand {
    size_t Index = 0;
    double Castka = *Amount();
    explicit DeclineSaveWithoutTotals(const TModel& m)
        : Index(AnyIndex(m.Cash.size()))
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        // The reverse of the other cash commands: this one needs the series to be gone and the
        // document to belong to it, since only then is the question asked.
        RC_PRE(m.SeriesDeleted);
        RC_PRE(Index < m.Cash.size());
        RC_PRE(m.Cash[Index].Rada == "pa");
        RC_PRE(m.LiveKind(m.Cash[Index].Druh));
    }
    void run(const TModel& m, TBooks& b) const override
    {
        RC_ASSERT(b.GoCash(m.Cash[Index]));
        // The user reads the notices about the missing series and says No to
        // the question.
        TDecliningUser user(shell::KumulaceQuestionText());
        // The declining user answers in place of the scripted boxes for as long as this scope
        // lives, which covers the whole attempted save.
        ui::TScopedMessageService scope(&user);
        MustLeaveBooks(b, b.Pokl(), [&] {
            auto& t = b.Pokl();
            t.Edit();
            // Another amount by at least a crown (its own-currency value, which
            // the series' missing currency cannot price, left as it is).
            lib::TStoreEvents quiet(t);
            // Only the change handlers are detached, and quiet lives to the end of the lambda, so
            // they stay off during Post as well.
            quiet.Detach(lib::seOnChange);
            // Adding to the stored amount makes sure the record really differs: 20 with a drawn
            // 0.5 becomes 21.5.
            t.FieldByName("Castka").SetAsFloat(t.FieldByName("Castka").AsFloat() + 1 + Castka);
            t.Post();
        });
        // Unchanged books alone would not show why the save stopped; this proves that the question
        // came up, and exactly once.
        RC_ASSERT(user.asked == 1);
    }
    void show(std::ostream& os) const override { os << "DeclineSaveWithoutTotals #" << Index << " " << Castka; }
};

// A new document under a number already taken: No to the next number.
struct DeclineNextNumber : TCommand {
    size_t Index = 0;
    explicit DeclineNextNumber(const TModel& m) : Index(AnyIndex(m.Cash.size())) {}
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Index < m.Cash.size());
        // The taken document's kind does not matter, because the new one is typed with a fixed
        // kind. Its series must still exist, otherwise the missing series would get in the way of
        // the duplicate number.
        RC_PRE(!(m.SeriesDeleted && m.Cash[Index].Rada == "pa"));
    }
    void run(const TModel& m, TBooks& b) const override
    {
        // Answering No gives the new document up, so nothing is stored, no counter moves and the
        // command needs no apply.
        b.boxes.Expect(ui::IDNO, ledger::DuplicateNumberText());
        MustLeaveBooks(b, b.Pokl(), [&] {
            auto& t = b.Pokl();
            t.Insert();
            t.FieldByName("Doklad").SetAsString(Q(m.Cash[Index].Rada + m.Cash[Index].Cislo));
            t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
            t.FieldByName("Druh").SetAsString("TR");
            t.FieldByName("Castka").SetAsFloat(10);
            t.Post();
        });
    }
    void show(std::ostream& os) const override { os << "DeclineNextNumber #" << Index; }
};

// A write of a new cash document's save fails: the document's own row, its
// journal row, or one of its totals (the question whether to save without
// them answered No).
struct FailedSave : TCommand {
    // Picks the write that fails: 0 the document's row, 1 its journal row, 2 the series totals, 3
    // the paid amounts. show names them in the same order, so its list has to change together with
    // the switch in run.
    int Step = *Choice(4);
    std::string Druh = *Kind();
    // At least a crown: an amount whose hundredths are 0 moves no total.
    double Castka = *rc::gen::inRange(100, 100000) / 100.0;
    void checkPreconditions(const TModel& m) const override
    {
        // A double-entry firm writes no journal row.
        RC_PRE(!(Step == 1 && m.Type == "P"));
        // The paid amounts' write fails only where there is a receivable to pay.
        RC_PRE(!(Step == 3 && !m.LiveReceivable("f0001")));
    }
    void run(const TModel&, TBooks& b) const override
    {
        switch (Step) {
        case 0: b.Fault("INSERT", b.Pokl()); break;
        case 1:
            b.Fault("INSERT", b.dmC->taDenik());
            // A failed journal row is only announced, hence OK, while the failed totals below
            // raise a question that is answered No. Only the first 30 characters of each text are
            // given to Expect.
            b.boxes.Expect(ui::IDOK, ledger::PostingErrorText().left(30));
            break;
        case 2:
            b.Fault("UPDATE", b.dmL->taDoklRady());
            b.boxes.Expect(ui::IDNO, shell::KumulaceQuestionText().left(30));
            break;
        default:
            b.Fault("UPDATE", b.dmL->taPZ());
            b.boxes.Expect(ui::IDNO, shell::KumulaceQuestionText().left(30));
            break;
        }
        MustLeaveBooks(b, b.Pokl(), [&] {
            auto& t = b.Pokl();
            t.Insert();
            // A fixed number outside the model's counters. As the save must fail, nothing is left
            // under it and the next FailedSave can use it again. Series "p" is not the one
            // DeleteSeries removes, so no precondition on that is needed.
            t.FieldByName("Doklad").SetAsString("p9999");
            t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
            t.FieldByName("Druh").SetAsString(Q(Druh));
            t.FieldByName("Castka").SetAsFloat(Castka);
            b.SetPaid(t, "f0001");
            try {
                t.Post();
            } catch (...) {
                // The fault is lifted before the exception travels on, so that it cannot break
                // later reads or commands, and the rethrow lets MustLeaveBooks see the failure.
                // The call after the try does the same should Post return normally.
                b.DropFault();
                throw;
            }
            b.DropFault();
        });
    }
    void show(std::ostream& os) const override
    {
        static const char* step[] = {"document", "journal row", "series totals", "paid amounts"};
        os << "FailedSave at " << step[Step] << " " << Druh << " " << Castka;
    }
};

using CoreCommands = TCommandList<AddCash, AddCash, EditCash, DeleteCash, RenumberCash, AddStatement, AddItem, AddItem,
                                  EditItem, DeleteItem, TurnReceivable, ChangeCurrencyRate, ChangeStatementRate,
                                  ChangeFirmValue, DeleteSeries, DeclineSaveWithoutTotals, DeclineNextNumber, FailedSave,
                                  AddOrder, AddOrderItem, AddOrderItem, EditOrderItem, DeleteOrderItem,
                                  ImportStatement, CompleteItem, CompleteItem>;

} // namespace orbela::test::books
