#pragma once
// The commands of a second station on the same firm, in its own process,
// interleaved with this one's: its new cash documents under the series' next
// numbers, one taking the number this station's user has just been offered,
// and its new bank item saved while this station changes the same statement.

#include "ledger/rebuild/BooksCommands.h"
#include "ledger/rebuild/BooksFailureCommands.h"
#include "ledger/rebuild/BooksRenumberCommands.h"

namespace orbela::test::books {

// The line of a payment for the station: kind, amount, paid document, way.
inline QString StationPayment(const TPayment& p)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(Q(p.Druh))
        .arg(p.Castka, 0, 'f', 3)
        .arg(p.Paid.empty() ? QStringLiteral("-") : Q(p.Paid), Q(p.Zpusob));
}

// The designation the station was shown after its save, checked against the
// row it stored.
inline QString StationSaved(TBooks& b, const QString& answer)
{
    RC_ASSERT(answer.startsWith(QLatin1String("saved ")));
    const QString doklad = answer.section(QLatin1Char(' '), 1, 1);
    RC_ASSERT(b.Query(QStringLiteral("SELECT Doklad FROM %1 WHERE _rid = %2")
                          .arg(ledger::StoredTableName(b.Pokl()), answer.section(QLatin1Char(' '), 2, 2)))
              == doklad);
    return doklad;
}

// The other station saves a new cash document under the series' next number.
struct StationAddsCash : TCommand {
    std::string Rada;
    TPayment P;
    explicit StationAddsCash(const TModel& m) : Rada(*rc::gen::elementOf(CashSeries(m))), P(m) {}
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(!(m.SeriesDeleted && Rada == "pa"));
        RC_PRE(m.LiveKind(P.Druh));
    }
    void apply(TModel& m) const override
    {
        m.Cash.push_back({Rada, m.Cislo(Rada), P.Druh});
        ++m.Next[Rada];
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const QString answer = b.Station().Ask(QStringLiteral("cash %1 %2").arg(Q(Rada), StationPayment(P)));
        RC_ASSERT(StationSaved(b, answer) == Q(Rada + m.Cislo(Rada)));
        b.Pokl().Refresh();
    }
    void show(std::ostream& os) const override
    {
        os << "StationAddsCash " << Rada << " ";
        P.Show(os);
    }
};

// This station's user types a new cash document under the number the series
// offers; the other station saves one under the same number first. The
// save here is refused on the taken number, the user takes the next one
// offered, and each station shows the designation it stored.
struct CashNumberBesideStation : TCommand {
    std::string Rada;
    TPayment Mine, Theirs;
    explicit CashNumberBesideStation(const TModel& m)
        : Rada(*rc::gen::elementOf(CashSeries(m))), Mine(m), Theirs(m)
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(!(m.SeriesDeleted && Rada == "pa"));
        RC_PRE(m.LiveKind(Mine.Druh));
        RC_PRE(m.LiveKind(Theirs.Druh));
    }
    void apply(TModel& m) const override
    {
        m.Cash.push_back({Rada, m.Cislo(Rada), Theirs.Druh});
        ++m.Next[Rada];
        m.Cash.push_back({Rada, m.Cislo(Rada), Mine.Druh});
        ++m.Next[Rada];
    }
    void run(const TModel& m, TBooks& b) const override
    {
        TModel next = m;
        ++next.Next[Rada];
        auto& t = b.Pokl();
        t.Insert();
        t.FieldByName("Doklad").SetAsString(Q(Rada + m.Cislo(Rada)));
        t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
        Mine.Type(b, t);
        const QString theirs = StationSaved(
            b, b.Station().Ask(QStringLiteral("cash %1 %2").arg(Q(Rada), StationPayment(Theirs))));
        RC_ASSERT(theirs == Q(Rada + m.Cislo(Rada)));
        // Yes to the next number; the save is tried again as the user does.
        TNextNumberUser user;
        ui::TScopedMessageService scope(&user);
        for (int attempt = 0; t.State() != db::TDataSetState::dsBrowse; ++attempt) {
            RC_ASSERT(attempt < 5);
            try {
                t.Post();
            } catch (const db::EAbort&) {
            }
        }
        RC_ASSERT(user.offers == 1);
        RC_ASSERT(t.FieldByName("Doklad").AsString() == Q(Rada + next.Cislo(Rada)));
        RC_ASSERT(b.Query(QStringLiteral("SELECT Doklad FROM %1 WHERE _rid = %2")
                              .arg(ledger::StoredTableName(t))
                              .arg(t.CurrentRid()))
                  == Q(Rada + next.Cislo(Rada)));
    }
    void show(std::ostream& os) const override
    {
        os << "CashNumberBesideStation " << Rada << " mine ";
        Mine.Show(os);
        os << " theirs ";
        Theirs.Show(os);
    }

private:
    // Yes to the next number, OK to a notice; no box while a transaction is open.
    class TNextNumberUser final : public ui::IMessageService {
    public:
        int MessageBox(const QString& text, const QString&, int flags) override
        {
            RC_ASSERT(!db::AnyTransactionOpen());
            if (text == ledger::DuplicateNumberText()) {
                ++offers;
                return ui::IDYES;
            }
            RC_ASSERT((flags & ui::MB_TYPEMASK) == ui::MB_OK);
            return ui::IDOK;
        }
        void SetBusyCursor(bool) override {}
        int offers = 0;
    };
};

// The other station saves a new item of a statement and stops inside its
// save, after the statement's save (the statement is free again, nothing is
// committed yet). Meanwhile this station's user begins a change of the same
// statement: a new item, an edited item's amount, or a note typed into the
// statement. The other station's save commits; then the user here saves the
// item, or the statement, or deletes an item or adds one beside the note.
// The first save here may meet a locked file or a question answered No, and
// is then saved again.
struct ItemBesideStation : TCommand {
    enum TWhat { NewItem, EditedItem, NoteThenSave, NoteThenDelete, NoteThenNewItem };
    enum TFirst { Saved, Locked, Declined };
    size_t Statement = 0, Item = 0;
    TWhat What = TWhat(*Choice(5));
    TFirst First = TFirst(*Choice(3));
    TPayment Mine, Theirs;
    // At least a crown: the series moves, and its write is the one refused.
    double Castka = *rc::gen::inRange(100, 100000) / 100.0;
    explicit ItemBesideStation(const TModel& m) : Mine(m), Theirs(m)
    {
        std::tie(Statement, Item) = StatementItem(m);
    }
    bool SavesItem() const { return What == NewItem || What == EditedItem || What == NoteThenNewItem; }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Statement < m.Statements.size());
        RC_PRE(m.LiveKind(Mine.Druh));
        RC_PRE(m.LiveKind(Theirs.Druh));
        if (What == EditedItem || What == NoteThenDelete)
            RC_PRE(Item < m.Statements[Statement].Items.size());
        if (What == EditedItem)
            RC_PRE(m.LiveKind(m.Statements[Statement].Items[Item].Druh));
        RC_PRE(First == Saved || SavesItem());
    }
    void apply(TModel& m) const override
    {
        auto& items = m.Statements[Statement].Items;
        items.push_back({0, Theirs.Druh});
        if (What == NewItem || What == NoteThenNewItem)
            items.push_back({0, Mine.Druh});
        if (What == NoteThenDelete)
            items.erase(items.begin() + std::ptrdiff_t(Item));
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const TStatementModel& s = m.Statements[Statement];
        auto& h = b.Banka();
        auto& t = b.Items();
        TStationLocks locks(b);
        RC_ASSERT(b.GoStatement(s));
        auto& station = b.Station();
        RC_ASSERT(station.Ask(QStringLiteral("item %1 %2 %3 1").arg(Q(s.Rada), Q(s.Cislo), StationPayment(Theirs)))
                  == QStringLiteral("paused"));
        auto typeItem = [&] {
            t.Insert();
            t.FieldByName("Druh").SetAsString(Q(Mine.Druh));
            t.FieldByName("Castka").SetAsFloat(Castka);
            t.FieldByName("ZpusobUctovani").SetAsString(Q(Mine.Zpusob));
            if (!Mine.Paid.empty())
                b.SetPaid(t, Mine.Paid);
        };
        switch (What) {
        case NewItem: typeItem(); break;
        case EditedItem:
            t.First();
            t.MoveBy(int(Item));
            t.Edit();
            t.FieldByName("Castka").SetAsFloat(t.FieldByName("Castka").AsFloat() + Castka);
            break;
        default:
            h.Edit();
            h.FieldByName("Poznamka").SetAsString("rozepsáno");
            break;
        }
        station.Send(QStringLiteral("go"));
        const QString theirs = station.Line();
        RC_ASSERT(theirs.startsWith(QLatin1String("saved ")));
        MustSave(b, [&] {
            if (What == NoteThenSave) {
                h.Post();
                return;
            }
            if (What == NoteThenDelete) {
                t.First();
                t.MoveBy(int(Item));
                t.Delete();
                h.Post();
                return;
            }
            if (What == NoteThenNewItem)
                typeItem();
            if (First != Saved) {
                Arm(b, TWrite::Series, RowEvent(What == EditedItem ? TOp::Edit : TOp::New), t, h, First == Locked);
                bool failed = false;
                try {
                    t.Post();
                } catch (const std::exception&) {
                    failed = true;
                }
                b.DropFault();
                RC_ASSERT(failed);
            }
            t.Post();
            if (h.State() != db::TDataSetState::dsBrowse)
                h.Post();
        });
        RC_ASSERT(h.FieldByName("PocetPolozek").AsInteger()
                  == int(s.Items.size()) + 1 + (What == NewItem || What == NoteThenNewItem) - (What == NoteThenDelete));
    }
    void show(std::ostream& os) const override
    {
        static const char* what[] = {"new item", "edited item", "note, then the statement saved",
                                     "note, then an item deleted", "note, then a new item"};
        static const char* first[] = {"", " after a locked file", " after a No"};
        os << "ItemBesideStation #" << Statement << "/" << Item << " " << what[What] << first[First] << " mine "
           << Mine.Druh << " " << Castka << " paid=" << Mine.Paid << " way=" << Mine.Zpusob << " theirs ";
        Theirs.Show(os);
    }
};

// The same for a payment order: the other station's new item stops inside
// its save after the order's; meanwhile the user here begins a new item or
// types a note into the order, and after the other's commit saves the item,
// or the order, or deletes an item and saves the order.
struct OrderItemBesideStation : TCommand {
    enum TWhat { NewItem, NoteThenSave, NoteThenDelete };
    size_t Order = 0, Item = 0;
    TWhat What = TWhat(*Choice(3));
    double Mine = *Amount(), Theirs = *Amount();
    std::string Symbol = *KonSym();
    explicit OrderItemBesideStation(const TModel& m) : Order(AnyIndex(m.Orders.size()))
    {
        Item = AnyIndex(Order < m.Orders.size() ? m.Orders[Order].Items : 0);
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Order < m.Orders.size());
        // Past the usual count the user is warned; not this test's matter.
        RC_PRE(m.Orders[Order].Items + 2 <= size_t(ledger::kPrevPrikObvyklyPocet));
        if (What == NoteThenDelete)
            RC_PRE(Item < m.Orders[Order].Items);
    }
    void apply(TModel& m) const override
    {
        ++m.Orders[Order].Items;
        if (What == NewItem)
            ++m.Orders[Order].Items;
        if (What == NoteThenDelete)
            --m.Orders[Order].Items;
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const TOrderModel& o = m.Orders[Order];
        auto& h = b.dmL->taPrevPrik();
        auto& t = b.dmL->taPrevPrikP();
        TStationLocks locks(b);
        RC_ASSERT(b.GoOrder(o));
        auto& station = b.Station();
        RC_ASSERT(station.Ask(QStringLiteral("orderitem %1 %2 %3 %4 1")
                                  .arg(Q(o.Rada), Q(o.Cislo))
                                  .arg(Theirs, 0, 'f', 3)
                                  .arg(Symbol.empty() ? QStringLiteral("-") : Q(Symbol)))
                  == QStringLiteral("paused"));
        if (What == NewItem) {
            t.Insert();
            t.FieldByName("Firma").SetAsString("00001");
            t.FieldByName("Castka").SetAsFloat(Mine);
            t.FieldByName("KonSym").SetAsString(Q(Symbol));
        } else {
            h.Edit();
            h.FieldByName("Poznamka").SetAsString("rozepsáno");
        }
        station.Send(QStringLiteral("go"));
        RC_ASSERT(station.Line().startsWith(QLatin1String("saved ")));
        MustSave(b, [&] {
            if (What == NewItem) {
                t.Post();
            } else if (What == NoteThenDelete) {
                t.First();
                t.MoveBy(int(Item));
                t.Delete();
            }
            if (h.State() != db::TDataSetState::dsBrowse)
                h.Post();
        });
        // Both stations' items are stored under the order (its stored sums
        // are checked after the step).
        RC_ASSERT(CountUnder(b, t, o.Rada, o.Cislo) == int(o.Items) + 1 + (What == NewItem) - (What == NoteThenDelete));
    }
    void show(std::ostream& os) const override
    {
        static const char* what[] = {"new item", "note, then the order saved", "note, then an item deleted"};
        os << "OrderItemBesideStation #" << Order << "/" << Item << " " << what[What] << " mine " << Mine << " theirs "
           << Theirs << " symbol=" << Symbol;
    }
};

using StationCommands = TCommandList<StationAddsCash, CashNumberBesideStation, ItemBesideStation, ItemBesideStation,
                                     OrderItemBesideStation>;

} // namespace orbela::test::books
