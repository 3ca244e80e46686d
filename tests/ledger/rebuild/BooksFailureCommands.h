#pragma once
// The commands whose save fails or is declined: bank and payment-order items,
// records held by another station, the discrepancy dialog.

#include "ledger/rebuild/BooksModel.h"

#include "platform/db/locks/LockFile.h"

namespace orbela::test::books {

// --- what the failing commands share ------------------------------------------------------------

// One of n, drawn evenly whatever the case's size (inRange narrows its range
// with the size, and the cases are small), shrinking toward the first.
template <class T = int>
rc::Gen<T> Among(T n)
{
    return rc::gen::resize(100, rc::gen::inRange<T>(0, std::max<T>(1, n)));
}

// A statement of the model and one of its items (0 without any).
std::pair<size_t, size_t> StatementItem(const TModel& m)
{
    const size_t s = *Among(m.Statements.size());
    return {s, *Among(s < m.Statements.size() ? m.Statements[s].Items.size() : size_t(1))};
}

// A write the program makes fails. Each step names the table, the write and
// the box it brings, answered as a user would: OK to the posting error, No
// to saving without totals; the others end without a box.
enum class TWrite { Row, Journal, Header, Series, Paid };

enum class TOp { New, Edit, Delete };

const char* OpName(TOp op)
{
    static const char* names[] = {"new", "edited", "deleted"};
    return names[int(op)];
}

QString RowEvent(TOp op)
{
    static const char* events[] = {"INSERT", "UPDATE", "DELETE"};
    return QLatin1String(events[int(op)]);
}

// Arms the fault of the step and queues the answer to its box.
void Arm(TBooks& b, TWrite w, const QString& rowEvent, db::TTable& row, db::TTable& header)
{
    switch (w) {
    case TWrite::Row: b.Fault(rowEvent, row); break;
    case TWrite::Journal:
        b.Fault(rowEvent, b.dmC->taDenik());
        b.boxes.Expect(ui::IDOK, ledger::PostingErrorText().left(30));
        break;
    case TWrite::Header: b.Fault("UPDATE", header); break;
    case TWrite::Series:
        b.Fault("UPDATE", b.dmL->taDoklRady());
        b.boxes.Expect(ui::IDNO, shell::KumulaceQuestionText().left(30));
        break;
    case TWrite::Paid:
        b.Fault("UPDATE", b.dmL->taPZ());
        b.boxes.Expect(ui::IDNO, shell::KumulaceQuestionText().left(30));
        break;
    }
}

// The header a failed item save leaves in edit shows its stored sums again
// (a later save of it would write what it shows).
void MustShowStored(TBooks& b, lib::TFTable& header, const QStringList& sums)
{
    if (header.State() != db::TDataSetState::dsEdit || sums.isEmpty())
        return;
    const QStringList stored = b.Query(QStringLiteral("SELECT %1 FROM %2 WHERE _rid = %3")
                                           .arg(sums.join(", "), ledger::StoredTableName(header))
                                           .arg(header.CurrentRid()))
                                   .split('|');
    RC_ASSERT(stored.size() == sums.size());
    for (qsizetype i = 0; i < sums.size(); ++i) {
        const db::TField& f = header.FieldByName(sums[i]);
        if (f.DataType() == db::TFieldType::ftString)
            RC_ASSERT(f.AsString() == stored[i]);
        else
            RC_ASSERT(f.Value().toDouble() == stored[i].toDouble());
    }
}

// The edits a window gives up after a refused or failed command: the header
// first (a cancelled item saves a header left in edit, which would stamp it
// anew), then the item.
void GiveUp(lib::TFTable& item, lib::TFTable& header)
{
    if (header.State() != db::TDataSetState::dsBrowse)
        header.Cancel();
    if (item.State() != db::TDataSetState::dsBrowse)
        item.Cancel();
}

// Runs an operation that must fail, with the fault dropped and the edits
// given up on every way out; the book tables must be as they were, and the
// header must show its stored sums before its edit is given up.
template <class F>
void MustFail(TBooks& b, lib::TFTable& item, lib::TFTable& header, const QStringList& sums, F&& op)
{
    MustLeaveBooks(b, item, [&] {
        try {
            op();
        } catch (...) {
            b.DropFault();
            MustShowStored(b, header, sums);
            GiveUp(item, header);
            throw;
        }
        b.DropFault();
        GiveUp(item, header);
    });
}

const QStringList kStatementSums{"PocetPolozek", "CelkemKredit", "CelkemDebet", "ZaznamPS"};
const QStringList kOrderSums{"PocetPolozek", "Celkem", "KonSym"};

// Whether an amount moves a total: a stored amount below a cent moves none,
// and its writes may not happen at all.
bool MovesTotals(const db::TDataSet& t)
{
    return std::abs(t.FieldByName("Castka").AsFloat()) >= 0.01;
}

// Whether the current record pays a receivable or payable that exists.
bool PaysExisting(TBooks& b, const db::TDataSet& t)
{
    const QString rada = t.FieldByName("DoklSRada").AsString(), cislo = t.FieldByName("DoklSCislo").AsString();
    return !(rada.isEmpty() && cislo.isEmpty())
           && b.dmL->taPZ().Locate("DoklSRada;DoklSCislo", QVariantList{rada, cislo});
}

// The receivables and payables there are now, in key order.
std::vector<std::string> ExistingPaid(TBooks& b)
{
    std::vector<std::string> paid;
    for (const QString& line : b.Query("SELECT DokladS FROM " + ledger::StoredTableName(b.dmL->taPZ())
                                       + " ORDER BY DoklSRada, DoklSCislo")
                                   .split('\n', Qt::SkipEmptyParts))
        paid.push_back(line.toStdString());
    return paid;
}

// The step drawn, among those the record at hand makes write: Pick(drawn,
// steps) takes the drawn one modulo their count.
TWrite Pick(int drawn, const std::vector<TWrite>& steps)
{
    return steps[size_t(drawn) % steps.size()];
}

// --- failed saves of bank items ---------------------------------------------------------------

// A new, edited or deleted item of a statement whose save fails at one of
// its writes: its own row, its journal row, the statement's row (its sums),
// the series' totals or the paid amounts.
struct FailedItemSave : TCommand {
    size_t Statement = 0, Item = 0;
    TOp Op = TOp(*Among(3));
    int Step = *Among(5);
    std::string Druh = *Kind();
    // At least a crown more than before: every total moves.
    double Castka = *rc::gen::inRange(100, 100000) / 100.0;
    int Paid = *Among(3);
    explicit FailedItemSave(const TModel& m)
    {
        std::tie(Statement, Item) = StatementItem(m);
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Statement < m.Statements.size());
        if (Op != TOp::New)
            RC_PRE(Item < m.Statements[Statement].Items.size());
        // An item of a renamed kind can no longer be saved: its checks refuse it first.
        if (Op == TOp::Edit)
            RC_PRE(m.LiveKind(m.Statements[Statement].Items[Item].Druh));
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const bool journal = m.Type != "P";
        const std::vector<std::string> receivables = ExistingPaid(b);
        auto& t = b.Items();
        RC_ASSERT(b.GoStatement(m.Statements[Statement]));
        // The writes this save makes.
        std::vector<TWrite> steps{TWrite::Row, TWrite::Header};
        if (Op != TOp::New) {
            t.First();
            t.MoveBy(int(Item));
            if (journal && t.FieldByName("ZpusobUctovani").AsString() == "A")
                steps.push_back(TWrite::Journal);
        } else if (journal) {
            steps.push_back(TWrite::Journal);
        }
        if (Op != TOp::Delete || MovesTotals(t))
            steps.push_back(TWrite::Series);
        if (Op == TOp::Delete ? MovesTotals(t) && PaysExisting(b, t) : !receivables.empty())
            steps.push_back(TWrite::Paid);
        const TWrite w = Pick(Step, steps);
        Arm(b, w, RowEvent(Op), t, b.Banka());
        MustFail(b, t, b.Banka(), kStatementSums, [&] {
            switch (Op) {
            case TOp::New:
                t.Insert();
                t.FieldByName("Druh").SetAsString(Q(Druh));
                t.FieldByName("Castka").SetAsFloat(Castka);
                t.FieldByName("ZpusobUctovani").SetAsString("A");
                if (!receivables.empty())
                    b.SetPaid(t, receivables[size_t(Paid) % receivables.size()]);
                t.Post();
                break;
            case TOp::Edit:
                t.Edit();
                t.FieldByName("Castka").SetAsFloat(t.FieldByName("Castka").AsFloat() + Castka);
                if (w == TWrite::Paid)
                    b.SetPaid(t, receivables[size_t(Paid) % receivables.size()]);
                t.Post();
                break;
            case TOp::Delete: t.Delete(); break;
            }
        });
        // The statement shows its stored sums again.
        RC_ASSERT(b.Banka().State() == db::TDataSetState::dsBrowse);
        RC_ASSERT(size_t(b.Banka().FieldByName("PocetPolozek").AsInteger()) == m.Statements[Statement].Items.size());
    }
    void show(std::ostream& os) const override
    {
        os << "FailedItemSave " << OpName(Op) << " #" << Statement << "/" << Item << " step " << Step << " " << Druh
           << " " << Castka;
    }
};

// --- failed saves of payment-order items ------------------------------------------------------

// A new, edited or deleted item of a payment order whose save fails at its
// own row or at the order's row (its count and sum).
struct FailedOrderItemSave : TCommand {
    size_t Order = 0, Item = 0;
    TOp Op = TOp(*Among(3));
    bool AtOrder = *rc::gen::arbitrary<bool>();
    double Castka = *rc::gen::inRange(100, 100000) / 100.0;
    explicit FailedOrderItemSave(const TModel& m) : Order(*Among(m.Orders.size()))
    {
        Item = *Among(Order < m.Orders.size() ? m.Orders[Order].Items : size_t(1));
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Order < m.Orders.size());
        if (Op == TOp::New)
            RC_PRE(m.Orders[Order].Items < size_t(ledger::kPrevPrikObvyklyPocet));
        else
            RC_PRE(Item < m.Orders[Order].Items);
    }
    void run(const TModel& m, TBooks& b) const override
    {
        auto& order = b.dmL->taPrevPrik();
        auto& t = b.dmL->taPrevPrikP();
        RC_ASSERT(b.GoOrder(m.Orders[Order]));
        if (Op != TOp::New) {
            t.First();
            t.MoveBy(int(Item));
        }
               Arm(b, AtOrder ? TWrite::Header : TWrite::Row, RowEvent(Op), t, order);
        MustFail(b, t, order, kOrderSums, [&] {
            switch (Op) {
            case TOp::New:
                t.Insert();
                t.FieldByName("Firma").SetAsString("00001");
                t.FieldByName("Castka").SetAsFloat(Castka);
                t.Post();
                break;
            case TOp::Edit:
                t.Edit();
                t.FieldByName("Castka").SetAsFloat(t.FieldByName("Castka").AsFloat() + Castka);
                t.Post();
                break;
            case TOp::Delete: t.Delete(); break;
            }
        });
        RC_ASSERT(order.State() == db::TDataSetState::dsBrowse);
        RC_ASSERT(size_t(order.FieldByName("PocetPolozek").AsInteger()) == m.Orders[Order].Items);
    }
    void show(std::ostream& os) const override
    {
        os << "FailedOrderItemSave " << OpName(Op) << " #" << Order << "/" << Item << " at "
           << (AtOrder ? "order" : "item") << " " << Castka;
    }
};

// --- failed deletes ---------------------------------------------------------------------------

// A statement's delete, which takes its items with it, failing at one of the
// writes: an item's row, an item's journal row, a paid amount, the series'
// totals or the statement's own row.
struct FailedStatementDelete : TCommand {
    size_t Statement = 0;
    int Step = *Among(5);
    explicit FailedStatementDelete(const TModel& m) : Statement(*Among(m.Statements.size())) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(Statement < m.Statements.size()); }
    void run(const TModel& m, TBooks& b) const override
    {
        RC_ASSERT(b.GoStatement(m.Statements[Statement]));
        auto& items = b.Items();
        // The writes its items' deletes make.
        bool posted = false, pays = false, moves = false;
        for (items.First(); !items.Eof(); items.Next()) {
            posted = posted || (m.Type != "P" && items.FieldByName("ZpusobUctovani").AsString() == "A");
            moves = moves || MovesTotals(items);
            pays = pays || (MovesTotals(items) && PaysExisting(b, items));
        }
        std::vector<TWrite> steps{TWrite::Header};
        if (!m.Statements[Statement].Items.empty())
            steps.push_back(TWrite::Row);
        if (posted)
            steps.push_back(TWrite::Journal);
        if (pays)
            steps.push_back(TWrite::Paid);
        if (moves)
            steps.push_back(TWrite::Series);
        const TWrite w = Pick(Step, steps);
        switch (w) {
        case TWrite::Header: b.Fault("DELETE", b.Banka()); break;
        case TWrite::Row: b.Fault("DELETE", items); break;
        case TWrite::Journal: b.Fault("DELETE", b.dmC->taDenik()); break;
        case TWrite::Paid: b.Fault("UPDATE", b.dmL->taPZ()); break;
        case TWrite::Series: b.Fault("UPDATE", b.dmL->taDoklRady()); break;
        }
        // Totals refused bring the question whether to go on without them
        // (No), a journal row refused its error; an item that cannot go keeps the statement whole, and the
        // user is told to delete the items first.
        if (w == TWrite::Series || w == TWrite::Paid)
            b.boxes.Expect(ui::IDNO, shell::KumulaceQuestionText().left(30));
        if (w == TWrite::Journal)
            b.boxes.Expect(ui::IDOK, ledger::PostingErrorText().left(30));
        if (w != TWrite::Series && w != TWrite::Header)
            b.boxes.Expect(ui::IDOK, "Chyba při mazání položek.");
        MustFail(b, items, b.Banka(), kStatementSums, [&] { b.Banka().Delete(); });
        RC_ASSERT(b.GoStatement(m.Statements[Statement]));
        RC_ASSERT(size_t(items.RecordCount()) == m.Statements[Statement].Items.size());
    }
    void show(std::ostream& os) const override { os << "FailedStatementDelete #" << Statement << " step " << Step; }
};

// A cash document's delete failing at its row, its journal row, the series'
// totals or the paid amounts.
struct FailedCashDelete : TCommand {
    size_t Index = 0;
    int Step = *Among(4);
    explicit FailedCashDelete(const TModel& m) : Index(*Among(m.Cash.size())) {}
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Index < m.Cash.size());
        RC_PRE(!(m.SeriesDeleted && m.Cash[Index].Rada == "pa"));
    }
    void run(const TModel& m, TBooks& b) const override
    {
        auto& t = b.Pokl();
        RC_ASSERT(b.GoCash(m.Cash[Index]));
        std::vector<TWrite> steps{TWrite::Row};
        if (m.Type != "P" && t.FieldByName("ZpusobUctovani").AsString() == "A")
            steps.push_back(TWrite::Journal);
        if (MovesTotals(t)) {
            steps.push_back(TWrite::Series);
            if (PaysExisting(b, t))
                steps.push_back(TWrite::Paid);
        }
               Arm(b, Pick(Step, steps), "DELETE", t, t);
        MustFail(b, t, t, {}, [&] { t.Delete(); });
        RC_ASSERT(b.GoCash(m.Cash[Index]));
    }
    void show(std::ostream& os) const override { os << "FailedCashDelete #" << Index << " step " << Step; }
};

using FailureCommands = TCommandList<FailedItemSave, FailedOrderItemSave, FailedStatementDelete, FailedCashDelete>;

} // namespace orbela::test::books
