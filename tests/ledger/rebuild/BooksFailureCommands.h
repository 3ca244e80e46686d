#pragma once
// The commands whose save or delete fails or is declined: bank and
// payment-order items, statements, payment orders and cash documents with a
// write made to fail, records held by another station, "Opravit" in the
// discrepancy dialog, No to the next number of a statement or order.

#include "ledger/rebuild/BooksModel.h"

#include "platform/db/locks/LockFile.h"

namespace orbela::test::books {

// --- what the failing commands share ------------------------------------------------------------

// A statement of the model and one of its items (0 without any).
std::pair<size_t, size_t> StatementItem(const TModel& m)
{
    const size_t s = AnyIndex(m.Statements.size());
    return {s, AnyIndex(s < m.Statements.size() ? m.Statements[s].Items.size() : 0)};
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

// Arms the fault of the step and queues the answer to its box. A write
// locked by another connection instead rolls everything back at once and
// brings no box (the window asks whether to try again).
void Arm(TBooks& b, TWrite w, const QString& rowEvent, db::TTable& row, db::TTable& header, bool locked = false)
{
    if (locked) {
        switch (w) {
        case TWrite::Row: b.FaultLocked(rowEvent, row); break;
        case TWrite::Journal: b.FaultLocked(rowEvent, b.dmC->taDenik()); break;
        case TWrite::Header: b.FaultLocked("UPDATE", header); break;
        case TWrite::Series: b.FaultLocked("UPDATE", b.dmL->taDoklRady()); break;
        case TWrite::Paid: b.FaultLocked("UPDATE", b.dmL->taPZ()); break;
        }
        return;
    }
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

// The user is typing a note into the header when an item is saved: a
// failed save leaves the header in edit with the note.
const QString kTyped = QStringLiteral("rozepsáno");

void TypeNote(lib::TFTable& header)
{
    header.Edit();
    header.FieldByName("Poznamka").SetAsString(kTyped);
}

void MustKeepTyped(lib::TFTable& header)
{
    RC_ASSERT(header.State() == db::TDataSetState::dsEdit);
    RC_ASSERT(header.FieldByName("Poznamka").AsString() == kTyped);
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

// What an operation that failed threw: its text, and whether it was a
// record another station holds.
struct TThrown {
    std::string Text;
    bool Locked = false;
    bool Injected() const { return Text.find("injected") != std::string::npos; }
};

// Runs an operation, noting what it throws (and throwing it on).
template <class F>
void Noting(TThrown& thrown, F&& op)
{
    try {
        op();
    } catch (const db::EDBEngineError& e) {
        thrown = {e.what(), e.HasCode(db::kErrLocked)};
        throw;
    } catch (const std::exception& e) {
        thrown = {e.what(), false};
        throw;
    }
}

// Runs an operation that must fail, with the fault dropped and the edits
// given up on every way out; the book tables must be as they were, and the
// header must show its stored sums (and what the user typed into it, when
// typed) before its edit is given up. Answers what it threw.
template <class F>
TThrown MustFail(TBooks& b, lib::TFTable& item, lib::TFTable& header, const QStringList& sums, F&& op,
                 bool typed = false)
{
    TThrown thrown;
    MustLeaveBooks(b, item, [&] {
        try {
            Noting(thrown, op);
        } catch (...) {
            b.DropFault();
            if (typed)
                MustKeepTyped(header);
            MustShowStored(b, header, sums);
            GiveUp(item, header);
            throw;
        }
        b.DropFault();
        GiveUp(item, header);
    });
    return thrown;
}

const QStringList kStatementSums{"PocetPolozek", "CelkemKredit", "CelkemDebet", "ZaznamPS"};
const QStringList kOrderSums{"PocetPolozek", "Celkem", "KonSym"};

// Whether an amount moves a total: a stored amount below a cent moves none,
// and its writes may not happen at all.
bool MovesTotals(const db::TDataSet& t)
{
    return std::abs(t.FieldByName("Castka").AsFloat()) >= 0.01;
}

// Whether the current statement item has journal rows: posted, and not an
// imported item still without its kind.
bool HasJournalRows(const db::TDataSet& t)
{
    return t.FieldByName("ZpusobUctovani").AsString() == "A" && !t.FieldByName("Druh").AsString().isEmpty();
}

// Whether the current record pays a receivable or payable that exists.
bool PaysExisting(TBooks& b, const db::TDataSet& t)
{
    const QString rada = t.FieldByName("DoklSRada").AsString(), cislo = t.FieldByName("DoklSCislo").AsString();
    return !(rada.isEmpty() && cislo.isEmpty())
           && b.dmL->taPZ().Locate("DoklSRada;DoklSCislo", QVariantList{rada, cislo});
}

// The rows of a code list there are now, each by its key, in key order.
QStringList Keys(TBooks& b, db::TTable& t, const QString& key)
{
    return b.Query(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(key, ledger::StoredTableName(t)))
        .split('\n', Qt::SkipEmptyParts);
}

// The receivables and payables there are now, in key order.
std::vector<std::string> ExistingPaid(TBooks& b)
{
    std::vector<std::string> paid;
    for (const QString& doklad : Keys(b, b.dmL->taPZ(), QStringLiteral("DokladS")))
        paid.push_back(doklad.toStdString());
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
    TOp Op = TOp(*Choice(3));
    int Step = *Choice(5);
    std::string Druh = *Kind();
    // At least a crown more than before: every total moves.
    double Castka = *rc::gen::inRange(100, 100000) / 100.0;
    int Paid = *Choice(3);
    bool Locked = *Choice(4) == 0;
    bool Typing = *rc::gen::arbitrary<bool>();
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
            // A delete removes the item's journal rows, if it has any; an edit posts it.
            if (journal && (Op == TOp::Delete ? HasJournalRows(t) : t.FieldByName("ZpusobUctovani").AsString() == "A"))
                steps.push_back(TWrite::Journal);
        } else if (journal) {
            steps.push_back(TWrite::Journal);
        }
        if (Op != TOp::Delete || MovesTotals(t))
            steps.push_back(TWrite::Series);
        if (Op == TOp::Delete ? MovesTotals(t) && PaysExisting(b, t) : !receivables.empty())
            steps.push_back(TWrite::Paid);
        const TWrite w = Pick(Step, steps);
        Arm(b, w, RowEvent(Op), t, b.Banka(), Locked);
        const TThrown thrown = MustFail(b, t, b.Banka(), kStatementSums, [&] {
            if (Typing)
                TypeNote(b.Banka());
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
        }, Typing);
        // A write without a box failed on the fault, not on anything else.
        if (Locked)
            RC_ASSERT(thrown.Locked);
        else if (w == TWrite::Row || w == TWrite::Header)
            RC_ASSERT(thrown.Injected());
        // The statement shows its stored sums again.
        RC_ASSERT(b.Banka().State() == db::TDataSetState::dsBrowse);
        RC_ASSERT(size_t(b.Banka().FieldByName("PocetPolozek").AsInteger()) == m.Statements[Statement].Items.size());
    }
    void show(std::ostream& os) const override
    {
        os << "FailedItemSave " << OpName(Op) << " #" << Statement << "/" << Item << " step " << Step
           << (Locked ? " locked" : "") << (Typing ? " typing" : "") << " " << Druh << " " << Castka;
    }
};

// --- failed saves of payment-order items ------------------------------------------------------

// A new, edited or deleted item of a payment order whose save fails at its
// own row or at the order's row (its count and sum).
struct FailedOrderItemSave : TCommand {
    size_t Order = 0, Item = 0;
    TOp Op = TOp(*Choice(3));
    bool AtOrder = *rc::gen::arbitrary<bool>();
    double Castka = *rc::gen::inRange(100, 100000) / 100.0;
    bool Locked = *Choice(4) == 0;
    bool Typing = *rc::gen::arbitrary<bool>();
    explicit FailedOrderItemSave(const TModel& m) : Order(AnyIndex(m.Orders.size()))
    {
        Item = AnyIndex(Order < m.Orders.size() ? m.Orders[Order].Items : 0);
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
        Arm(b, AtOrder ? TWrite::Header : TWrite::Row, RowEvent(Op), t, order, Locked);
        const TThrown thrown = MustFail(b, t, order, kOrderSums, [&] {
            if (Typing)
                TypeNote(order);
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
        }, Typing);
        RC_ASSERT((Locked ? thrown.Locked : thrown.Injected()));
        RC_ASSERT(order.State() == db::TDataSetState::dsBrowse);
        RC_ASSERT(size_t(order.FieldByName("PocetPolozek").AsInteger()) == m.Orders[Order].Items);
    }
    void show(std::ostream& os) const override
    {
        os << "FailedOrderItemSave " << OpName(Op) << " #" << Order << "/" << Item << " at "
           << (AtOrder ? "order" : "item") << (Locked ? " locked" : "") << (Typing ? " typing" : "") << " " << Castka;
    }
};

// --- failed deletes ---------------------------------------------------------------------------

// A statement's delete, which takes its items with it, failing at one of the
// writes: an item's row, an item's journal row, a paid amount, the series'
// totals or the statement's own row.
struct FailedStatementDelete : TCommand {
    size_t Statement = 0;
    int Step = *Choice(5);
    explicit FailedStatementDelete(const TModel& m) : Statement(AnyIndex(m.Statements.size())) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(Statement < m.Statements.size()); }
    void run(const TModel& m, TBooks& b) const override
    {
        RC_ASSERT(b.GoStatement(m.Statements[Statement]));
        auto& items = b.Items();
        // The writes its items' deletes make.
        bool posted = false, pays = false, moves = false;
        for (items.First(); !items.Eof(); items.Next()) {
            posted = posted || (m.Type != "P" && HasJournalRows(items));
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
        // (No), a journal row refused its error; an item that cannot go
        // keeps the statement whole, and the user is told to delete the
        // items first.
        if (w == TWrite::Series || w == TWrite::Paid)
            b.boxes.Expect(ui::IDNO, shell::KumulaceQuestionText().left(30));
        if (w == TWrite::Journal)
            b.boxes.Expect(ui::IDOK, ledger::PostingErrorText().left(30));
        if (w != TWrite::Series && w != TWrite::Header)
            b.boxes.Expect(ui::IDOK, "Chyba při mazání položek.");
        const TThrown thrown = MustFail(b, items, b.Banka(), kStatementSums, [&] { b.Banka().Delete(); });
        if (w == TWrite::Header)
            RC_ASSERT(thrown.Injected());
        RC_ASSERT(b.GoStatement(m.Statements[Statement]));
        RC_ASSERT(size_t(items.RecordCount()) == m.Statements[Statement].Items.size());
    }
    void show(std::ostream& os) const override { os << "FailedStatementDelete #" << Statement << " step " << Step; }
};

// A payment order's delete, which takes its items with it, failing at an
// item's row or at its own.
struct FailedOrderDelete : TCommand {
    size_t Order = 0;
    bool AtItem = *rc::gen::arbitrary<bool>();
    explicit FailedOrderDelete(const TModel& m) : Order(AnyIndex(m.Orders.size())) {}
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Order < m.Orders.size());
        if (AtItem)
            RC_PRE(m.Orders[Order].Items > 0u);
    }
    void run(const TModel& m, TBooks& b) const override
    {
        auto& order = b.dmL->taPrevPrik();
        auto& items = b.dmL->taPrevPrikP();
        RC_ASSERT(b.GoOrder(m.Orders[Order]));
        b.Fault("DELETE", AtItem ? static_cast<db::TTable&>(items) : order);
        // An item that cannot go keeps the order whole, and the user is told
        // to delete the items first.
        if (AtItem)
            b.boxes.Expect(ui::IDOK, "Chyba při mazání položek.");
        const TThrown thrown = MustFail(b, items, order, kOrderSums, [&] { order.Delete(); });
        if (!AtItem)
            RC_ASSERT(thrown.Injected());
        RC_ASSERT(b.GoOrder(m.Orders[Order]));
        RC_ASSERT(size_t(items.RecordCount()) == m.Orders[Order].Items);
        RC_ASSERT(size_t(order.FieldByName("PocetPolozek").AsInteger()) == m.Orders[Order].Items);
    }
    void show(std::ostream& os) const override
    {
        os << "FailedOrderDelete #" << Order << " at " << (AtItem ? "an item" : "the order");
    }
};

// A cash document's delete failing at its row, its journal row, the series'
// totals or the paid amounts.
struct FailedCashDelete : TCommand {
    size_t Index = 0;
    int Step = *Choice(4);
    bool Locked = *Choice(4) == 0;
    explicit FailedCashDelete(const TModel& m) : Index(AnyIndex(m.Cash.size())) {}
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
        const TWrite w = Pick(Step, steps);
        Arm(b, w, "DELETE", t, t, Locked);
        const TThrown thrown = MustFail(b, t, t, {}, [&] { t.Delete(); });
        if (Locked)
            RC_ASSERT(thrown.Locked);
        else if (w == TWrite::Row)
            RC_ASSERT(thrown.Injected());
        RC_ASSERT(b.GoCash(m.Cash[Index]));
    }
    void show(std::ostream& os) const override
    {
        os << "FailedCashDelete #" << Index << " step " << Step << (Locked ? " locked" : "");
    }
};

// --- records held by another station ----------------------------------------------------------

// Another station holds a record in edit: its lock file's lock on the row,
// given back at the end.
class TOtherStation {
public:
    explicit TOtherStation(db::TTable& t)
        : file_(t.Database()->FilePath(), QStringLiteral("Eva")), table_(t.TableName()), rid_(t.CurrentRid())
    {
        file_.OpenTable(table_);
        file_.LockRecord(table_, rid_);
    }
    ~TOtherStation()
    {
        file_.UnlockRecord(table_, rid_);
        file_.CloseTable(table_);
    }
    TOtherStation(const TOtherStation&) = delete;
    TOtherStation& operator=(const TOtherStation&) = delete;

private:
    db::locks::TLockFile file_;
    QString table_;
    qint64 rid_;
};

// This station's record locks for the command's length.
class TStationLocks {
public:
    explicit TStationLocks(TBooks& b) : b_(b) { b_.StationLocks(true); }
    ~TStationLocks() { b_.StationLocks(false); }
    TStationLocks(const TStationLocks&) = delete;
    TStationLocks& operator=(const TStationLocks&) = delete;

private:
    TBooks& b_;
};

// Whether a third station could take the record now: nobody holds it.
bool Free(db::TTable& t, qint64 rid)
{
    db::locks::TLockFile third(t.Database()->FilePath(), QStringLiteral("Petr"));
    const bool free = third.TryLockRecord(t.TableName(), rid);
    if (free)
        third.UnlockRecord(t.TableName(), rid);
    return free;
}


// A record another station holds in edit: its edit and delete are refused
// here, and so is a change that must take it in edit (a new item of a held
// statement or order, the delete of a statement or order one of whose items
// is held). Nothing is written, and every record is free again at the end.
struct EditHeldRecord : TCommand {
    enum TWhat { Cash, Statement, Item, Order, OrderItem, Receivable, Series };
    TWhat What = TWhat(*Choice(7));
    int Op = *Choice(3); // the record's edit, its delete, the change through its header or detail
    size_t Index = 0, Sub = 0;
    explicit EditHeldRecord(const TModel& m)
    {
        switch (What) {
        case Cash: Index = AnyIndex(m.Cash.size()); break;
        case Statement:
        case Item: std::tie(Index, Sub) = StatementItem(m); break;
        case Order:
        case OrderItem:
            Index = AnyIndex(m.Orders.size());
            Sub = AnyIndex(Index < m.Orders.size() ? m.Orders[Index].Items : 0);
            break;
        case Receivable:
        case Series: Index = size_t(*Choice(8)); break;
        }
    }
    void checkPreconditions(const TModel& m) const override
    {
        switch (What) {
        case Cash:
            RC_PRE(Index < m.Cash.size());
            RC_PRE(!(m.SeriesDeleted && m.Cash[Index].Rada == "pa"));
            break;
        case Statement: RC_PRE(Index < m.Statements.size()); break;
        case Item:
            RC_PRE(Index < m.Statements.size());
            RC_PRE(Sub < m.Statements[Index].Items.size());
            break;
        case Order: RC_PRE(Index < m.Orders.size()); break;
        case OrderItem:
            RC_PRE(Index < m.Orders.size());
            RC_PRE(Sub < m.Orders[Index].Items);
            break;
        case Receivable:
        case Series: break;
        }
    }
    void run(const TModel& m, TBooks& b) const override
    {
        lib::TFTable* held = nullptr;   // the record another station holds
        lib::TFTable* other = nullptr;  // its header or detail, when the change goes through it
        switch (What) {
        case Cash:
            RC_ASSERT(b.GoCash(m.Cash[Index]));
            held = &b.Pokl();
            break;
        case Statement:
            RC_ASSERT(b.GoStatement(m.Statements[Index]));
            held = &b.Banka();
            other = &b.Items();
            break;
        case Item:
            RC_ASSERT(b.GoStatement(m.Statements[Index]));
            b.Items().First();
            b.Items().MoveBy(int(Sub));
            held = &b.Items();
            other = &b.Banka();
            break;
        case Order:
            RC_ASSERT(b.GoOrder(m.Orders[Index]));
            held = &b.dmL->taPrevPrik();
            other = &b.dmL->taPrevPrikP();
            break;
        case OrderItem:
            RC_ASSERT(b.GoOrder(m.Orders[Index]));
            b.dmL->taPrevPrikP().First();
            b.dmL->taPrevPrikP().MoveBy(int(Sub));
            held = &b.dmL->taPrevPrikP();
            other = &b.dmL->taPrevPrik();
            break;
        case Receivable:
        case Series: {
            // Those there are now (the commands may add, rename or delete them).
            auto& list = What == Series ? b.dmL->taDoklRady() : b.dmL->taPZ();
            const QString key = What == Series ? QStringLiteral("Rada") : QStringLiteral("DokladS");
            const QStringList keys = Keys(b, list, key);
            if (keys.isEmpty())
                return;
            RC_ASSERT(list.Locate(key, keys[qsizetype(Index % size_t(keys.size()))]));
            held = &list;
            break;
        }
        }
        const int op = other ? Op : Op % 2;
        const qint64 rid = held->CurrentRid();
        const qint64 otherRid = other && !other->IsEmpty() ? other->CurrentRid() : 0;
        TStationLocks locks(b);
        {
            TOtherStation station(*held);
            // The delete of a header with a held item tells the user to
            // delete the items first.
            if (op == 2 && (What == Item || What == OrderItem))
                b.boxes.Expect(ui::IDOK, "Chyba při mazání položek.");
            auto change = [&] {
                switch (op) {
                case 0:
                    held->Edit();
                    held->FieldByName(What == Series ? "Nazev" : "Poznamka").SetAsString("jinak");
                    held->Post();
                    break;
                case 1: held->Delete(); break;
                default:
                    if (What == Statement || What == Order) {
                        other->Insert();
                        other->FieldByName(What == Statement ? "Druh" : "Firma")
                            .SetAsString(What == Statement ? "TR" : "00001");
                        other->FieldByName("Castka").SetAsFloat(10);
                        other->Post();
                    } else {
                        other->Delete();
                    }
                    break;
                }
            };
            // The item and the header the window gives up.
            const bool header = What == Statement || What == Order;
            lib::TFTable& item = other && header ? *other : *held;
            lib::TFTable& itsHeader = other && !header ? *other : *held;
            TThrown thrown;
            MustLeaveBooks(b, *held, [&] {
                try {
                    Noting(thrown, change);
                } catch (...) {
                    GiveUp(item, itsHeader);
                    throw;
                }
            });
            // Refused for the held record (the header's delete after its
            // box), not for anything else.
            if (op == 2 && (What == Item || What == OrderItem))
                RC_ASSERT(thrown.Text == db::EAbort().what());
            else
                RC_ASSERT(thrown.Locked);
        }
        // Nothing of this station holds them after the command.
        RC_ASSERT(Free(*held, rid));
        if (otherRid)
            RC_ASSERT(Free(*other, otherRid));
    }
    void show(std::ostream& os) const override
    {
        static const char* what[] = {"cash", "statement", "item", "order", "order item", "receivable", "series"};
        os << "EditHeldRecord " << what[What] << " #" << Index << "/" << Sub << " op " << Op;
    }
};

// Masters another station holds in edit are written all the same: the
// running totals take no record lock of their own beyond the transaction (a
// station that saves the held record writes only the fields it changed), so
// a document paying a held receivable into a held series is saved whole.
struct SaveBesideHeldMasters : TCommand {
    bool Bank = *rc::gen::arbitrary<bool>();
    size_t Statement = 0;
    std::string Rada;
    std::string Druh = *Kind();
    double Castka = *Amount();
    int Paid = *Choice(3);
    explicit SaveBesideHeldMasters(const TModel& m)
        : Statement(AnyIndex(m.Statements.size())), Rada(*rc::gen::elementOf(CashSeries(m)))
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        if (Bank)
            RC_PRE(Statement < m.Statements.size());
        else
            RC_PRE(!(m.SeriesDeleted && Rada == "pa"));
    }
    void apply(TModel& m) const override
    {
        if (Bank) {
            m.Statements[Statement].Items.push_back({0, Druh});
        } else {
            m.Cash.push_back({Rada, m.Cislo(Rada), Druh});
            ++m.Next[Rada];
        }
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const std::vector<std::string> paid = ExistingPaid(b);
        const std::string rada = Bank ? m.Statements[Statement].Rada : Rada;
        TStationLocks locks(b);
        RC_ASSERT(b.dmL->taDoklRady().Locate("Rada", Q(rada)));
        TOtherStation series(b.dmL->taDoklRady());
        std::optional<TOtherStation> receivable;
        if (!paid.empty()) {
            RC_ASSERT(b.dmL->taPZ().Locate("DokladS", Q(paid[size_t(Paid) % paid.size()])));
            receivable.emplace(b.dmL->taPZ());
        }
        MustSave(b, [&] {
            if (Bank)
                RC_ASSERT(b.GoStatement(m.Statements[Statement]));
            auto& t = Bank ? b.Items() : b.Pokl();
            t.Insert();
            if (!Bank) {
                t.FieldByName("Doklad").SetAsString(Q(Rada + m.Cislo(Rada)));
                t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
            }
            t.FieldByName("Druh").SetAsString(Q(Druh));
            t.FieldByName("Castka").SetAsFloat(Castka);
            if (!paid.empty())
                b.SetPaid(t, paid[size_t(Paid) % paid.size()]);
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        os << "SaveBesideHeldMasters " << (Bank ? "item of #" + std::to_string(Statement) : "cash " + Rada) << " "
           << Druh << " " << Castka << " paid " << Paid;
    }
};

// --- the discrepancy dialog -----------------------------------------------------------------------

// A save whose checks find an error or a warning: the dialog lists it, the
// user picks "Opravit" on it, and the save stops with nothing written.
struct FixDiscrepancy : TCommand {
    enum TWhat { NewCashDirection, NewCashVat, EditedCashDirection, NewItemWithoutKind, EditedItemWithoutKind };
    TWhat What = TWhat(*Choice(5));
    size_t Index = 0, Sub = 0;
    std::string Rada;
    explicit FixDiscrepancy(const TModel& m) : Rada(*rc::gen::elementOf(CashSeries(m)))
    {
        if (What == EditedCashDirection)
            Index = AnyIndex(m.Cash.size());
        else if (What == NewItemWithoutKind || What == EditedItemWithoutKind)
            std::tie(Index, Sub) = StatementItem(m);
    }
    void checkPreconditions(const TModel& m) const override
    {
        switch (What) {
        case NewCashDirection:
        case NewCashVat: RC_PRE(!(m.SeriesDeleted && Rada == "pa")); break;
        case EditedCashDirection:
            RC_PRE(Index < m.Cash.size());
            RC_PRE(!(m.SeriesDeleted && m.Cash[Index].Rada == "pa"));
            // Only a kind in the list tells the direction it wants.
            RC_PRE(m.LiveKind(m.Cash[Index].Druh));
            break;
        case NewItemWithoutKind: RC_PRE(Index < m.Statements.size()); break;
        case EditedItemWithoutKind:
            RC_PRE(Index < m.Statements.size());
            RC_PRE(Sub < m.Statements[Index].Items.size());
            break;
        }
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const bool cash = What == NewCashDirection || What == NewCashVat || What == EditedCashDirection;
        auto& t = cash ? b.Pokl() : b.Items();
        // The kind's direction is no check of a double-entry firm: a
        // direction that is none is.
        const bool doubleEntry = m.Type == "P";
        QString line;
        bool warning = false;
        switch (What) {
        case NewCashDirection:
        case EditedCashDirection:
            line = doubleEntry ? QStringLiteral("Chybný směr platby") : QStringLiteral("Směr platby neodpovídá zadanému druhu");
            break;
        case NewCashVat:
            line = QStringLiteral("Celková částka neodpovídá součtu");
            warning = true;
            break;
        default: line = QStringLiteral("Nezadaná hodnota údaje"); break;
        }
        b.dialogs.ExpectCheck(ui::IDOK, 0, warning);
        const size_t shown = b.dialogs.Lists().size();
        MustFail(b, t, cash ? t : b.Banka(), cash ? QStringList() : kStatementSums, [&] {
            switch (What) {
            case NewCashDirection:
            case NewCashVat:
                t.Insert();
                t.FieldByName("Doklad").SetAsString(Q(Rada + m.Cislo(Rada)));
                t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
                t.FieldByName("Druh").SetAsString("TR");
                t.FieldByName("Castka").SetAsFloat(100);
                break;
            case EditedCashDirection:
                RC_ASSERT(b.GoCash(m.Cash[Index]));
                t.Edit();
                break;
            case NewItemWithoutKind:
                RC_ASSERT(b.GoStatement(m.Statements[Index]));
                t.Insert();
                t.FieldByName("Castka").SetAsFloat(100);
                break;
            case EditedItemWithoutKind:
                RC_ASSERT(b.GoStatement(m.Statements[Index]));
                t.First();
                t.MoveBy(int(Sub));
                t.Edit();
                t.FieldByName("Druh").Clear();
                break;
            }
            if (What == NewCashDirection || What == EditedCashDirection) {
                const QString against = t.FieldByName("SmerPlatby").AsString() == "P" ? "V" : "P";
                t.FieldByName("SmerPlatby").SetAsString(doubleEntry ? QStringLiteral("X") : against);
            }
            if (What == NewCashVat) {
                t.FieldByName("DatumDPH").SetValue(QDate(2026, 3, 1));
                t.FieldByName("ZaklDPHz").SetAsFloat(10);
            }
            t.Post();
        });
        // The dialog listed the finding the save stopped on.
        RC_ASSERT(b.dialogs.Lists().size() == shown + 1);
        const ui::TShownList& list = b.dialogs.Lists().back();
        RC_ASSERT((warning ? list.warnings : list.errors).join('\n').contains(line));
    }
    void show(std::ostream& os) const override
    {
        static const char* what[] = {"new cash, direction", "new cash, VAT", "edited cash, direction",
                                     "new item without kind", "edited item without kind"};
        os << "FixDiscrepancy " << what[What] << " " << Rada << " #" << Index << "/" << Sub;
    }
};

// --- a duplicate number ----------------------------------------------------------------------------

// A new statement or payment order under a number already taken: No to the
// offer of the next one.
struct DeclineDuplicateNumber : TCommand {
    bool Order = *rc::gen::arbitrary<bool>();
    size_t Index = 0;
    explicit DeclineDuplicateNumber(const TModel& m) : Index(AnyIndex(Order ? m.Orders.size() : m.Statements.size())) {}
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Index < (Order ? m.Orders.size() : m.Statements.size()));
    }
    void run(const TModel& m, TBooks& b) const override
    {
        auto& t = Order ? b.dmL->taPrevPrik() : b.Banka();
        const std::string doklad =
            Order ? m.Orders[Index].Rada + m.Orders[Index].Cislo : m.Statements[Index].Rada + m.Statements[Index].Cislo;
        b.boxes.Expect(ui::IDNO, ledger::DuplicateNumberText());
        MustLeaveBooks(b, t, [&] {
            t.Insert();
            t.FieldByName("Doklad").SetAsString(Q(doklad));
            t.FieldByName("Datum").SetValue(QDate(2026, 3, 12));
            if (Order)
                t.FieldByName("NazevUctu").SetAsString("A");
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        os << "DeclineDuplicateNumber " << (Order ? "order #" : "statement #") << Index;
    }
};

using FailureCommands = TCommandList<FailedItemSave, FailedOrderItemSave, FailedStatementDelete, FailedOrderDelete,
                                     FailedCashDelete, EditHeldRecord, SaveBesideHeldMasters, FixDiscrepancy,
                                     DeclineDuplicateNumber>;

} // namespace orbela::test::books
