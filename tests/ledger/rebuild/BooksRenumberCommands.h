#pragma once
// The commands that renumber statements, payment orders and receivables with
// what hangs on them, rename a series or a kind, and add or delete receivables.

#include "ledger/rebuild/BooksModel.h"

namespace orbela::test::books {

inline QString DesignationQuestion()
{
    return QStringLiteral("Uložit změněné označení dokladu?");
}

// A code list's save is confirmed.
inline QString SaveQuestion()
{
    return QStringLiteral("Uložit záznam?");
}

inline QString KeyQuestion()
{
    return QStringLiteral("Chcete ponechat klíčový údaj beze změny?");
}

// The rows of a table stored under a designation.
inline int CountUnder(TBooks& b, db::TTable& table, const std::string& rada, const std::string& cislo)
{
    return b.Query(QStringLiteral("SELECT count(*) FROM %1 WHERE DoklRada = '%2' AND DoklCislo = '%3'")
                       .arg(ledger::StoredTableName(table), Q(rada), Q(cislo)))
        .toInt();
}

// --- statements and payment orders under a new designation ---------------------------------------

// A statement given another number in its series or moved into the other
// bank series: its items are re-keyed, the journal rows of those posted "A"
// rewritten, and its amounts move from the old series to the new one.
struct RenumberStatement : TCommand {
    size_t Statement = 0;
    std::string Rada = *rc::gen::element<std::string>("b", "be");
    explicit RenumberStatement(const TModel& m)
        : Statement(AnyIndex(m.Statements.size()))
    {
    }
    void checkPreconditions(const TModel& m) const override { RC_PRE(Statement < m.Statements.size()); }
    void apply(TModel& m) const override
    {
        m.Statements[Statement].Rada = Rada;
        m.Statements[Statement].Cislo = m.Cislo(Rada);
        ++m.Next[Rada];
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const TStatementModel& s = m.Statements[Statement];
        const std::string Cislo = m.Cislo(Rada);
        b.boxes.Expect(ui::IDYES, DesignationQuestion());
        MustSave(b, [&] {
            RC_ASSERT(b.GoStatement(s));
            b.Banka().Edit();
            b.Banka().FieldByName("Doklad").SetAsString(Q(Rada + Cislo));
            b.Banka().Post();
        });
        // Nothing is left under the old designation, the items under the new.
        RC_ASSERT(CountUnder(b, b.Items(), s.Rada, s.Cislo) == 0);
        RC_ASSERT(CountUnder(b, b.Items(), Rada, Cislo) == int(s.Items.size()));
        RC_ASSERT(CountUnder(b, b.dmC->taDenik(), s.Rada, s.Cislo) == 0);
    }
    void show(std::ostream& os) const override { os << "RenumberStatement #" << Statement << " into " << Rada; }
};

struct RenumberOrder : TCommand {
    size_t Order = 0;
    explicit RenumberOrder(const TModel& m) : Order(AnyIndex(m.Orders.size())) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(Order < m.Orders.size()); }
    void apply(TModel& m) const override
    {
        m.Orders[Order].Cislo = m.Cislo("pp");
        ++m.Next["pp"];
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const TOrderModel& o = m.Orders[Order];
        const std::string Cislo = m.Cislo("pp");
        b.boxes.Expect(ui::IDYES, DesignationQuestion());
        MustSave(b, [&] {
            RC_ASSERT(b.GoOrder(o));
            b.dmL->taPrevPrik().Edit();
            b.dmL->taPrevPrik().FieldByName("Doklad").SetAsString(Q("pp" + Cislo));
            b.dmL->taPrevPrik().Post();
        });
        RC_ASSERT(CountUnder(b, b.dmL->taPrevPrikP(), o.Rada, o.Cislo) == 0);
        RC_ASSERT(CountUnder(b, b.dmL->taPrevPrikP(), o.Rada, Cislo) == int(o.Items));
    }
    void show(std::ostream& os) const override { os << "RenumberOrder #" << Order; }
};

// No to the designation question of a cash document, a statement or a
// payment order: the old designation is put back, and the save goes through
// under it with the document as it was (its rate too), moving no total.
struct DeclineDesignation : TCommand {
    int What = *Choice(3);
    size_t Index = 0;
    explicit DeclineDesignation(const TModel& m)
        : Index(AnyIndex(What == 0 ? m.Cash.size() : What == 1 ? m.Statements.size() : m.Orders.size()))
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        switch (What) {
        case 0:
            RC_PRE(Index < m.Cash.size());
            RC_PRE(!(m.SeriesDeleted && m.Cash[Index].Rada == "pa"));
            RC_PRE(m.LiveKind(m.Cash[Index].Druh));
            break;
        case 1: RC_PRE(Index < m.Statements.size()); break;
        default: RC_PRE(Index < m.Orders.size()); break;
        }
    }
    void run(const TModel& m, TBooks& b) const override
    {
        lib::TFTable& t = What == 0 ? b.Pokl() : What == 1 ? b.Banka() : b.dmL->taPrevPrik();
        const std::string rada = What == 0 ? m.Cash[Index].Rada : What == 1 ? m.Statements[Index].Rada : "pp";
        const std::string cislo = What == 0 ? m.Cash[Index].Cislo
                                  : What == 1 ? m.Statements[Index].Cislo
                                              : m.Orders[Index].Cislo;
        auto go = [&] { return t.Locate("DoklRada;DoklCislo", QVariantList{Q(rada), Q(cislo)}); };
        auto rate = [&] { return What == 2 ? QString() : t.FieldByName("Kurz").AsString(); };
        const std::string before = b.Book();
        RC_ASSERT(go());
        const QString kurz = rate();
        b.boxes.Expect(ui::IDNO, DesignationQuestion());
        MustSave(b, [&] {
            RC_ASSERT(go());
            t.Edit();
            t.FieldByName("Doklad").SetAsString(Q(rada + "9990"));
            RC_ASSERT(t.FieldByName("Doklad").AsString() == Q(rada + cislo));
            t.Post();
        });
        RC_ASSERT(go());
        RC_ASSERT(rate() == kurz);
        RC_ASSERT(b.Book() == before);
    }
    void show(std::ostream& os) const override
    {
        static const char* what[] = {"cash", "statement", "order"};
        os << "DeclineDesignation " << what[What] << " #" << Index;
    }
};

// A statement's new date: the journal rows of its items posted "A" follow it,
// into or out of the tracked period.
struct ChangeStatementDate : TCommand {
    size_t Statement = 0;
    QDate Datum = *rc::gen::element(QDate(2026, 3, 10), QDate(2026, 7, 1), QDate(2025, 12, 31), QDate(2027, 1, 4));
    explicit ChangeStatementDate(const TModel& m)
        : Statement(AnyIndex(m.Statements.size()))
    {
    }
    void checkPreconditions(const TModel& m) const override { RC_PRE(Statement < m.Statements.size()); }
    void run(const TModel& m, TBooks& b) const override
    {
        const TStatementModel& s = m.Statements[Statement];
        MustSave(b, [&] {
            RC_ASSERT(b.GoStatement(s));
            b.Banka().Edit();
            b.Banka().FieldByName("Datum").SetValue(Datum);
            b.Banka().Post();
        });
        const QString stale = b.Query(QStringLiteral("SELECT count(*) FROM %1 WHERE DoklRada = '%2' AND DoklCislo = '%3'"
                                                     " AND Datum <> '%4'")
                                          .arg(ledger::StoredTableName(b.dmC->taDenik()), Q(s.Rada), Q(s.Cislo),
                                               Datum.toString(Qt::ISODate)));
        RC_ASSERT(stale == QStringLiteral("0"));
    }
    void show(std::ostream& os) const override
    {
        os << "ChangeStatementDate #" << Statement << " " << Datum.toString(Qt::ISODate).toStdString();
    }
};

// --- receivables and payables ---------------------------------------------------------------------

// A designation in the receivables' series "f": a new one, or one of those a
// receivable left (renamed away or deleted), which documents may still pay.
struct TReceivableTarget {
    std::string Gone;
    static TReceivableTarget Draw(const TModel& m)
    {
        if (m.GoneReceivables.empty() || *rc::gen::arbitrary<bool>())
            return {};
        return {*rc::gen::elementOf(m.GoneReceivables)};
    }
    std::string Designation(const TModel& m) const
    {
        if (!Gone.empty())
            return Gone;
        return QStringLiteral("f%1").arg(m.NextReceivable, 4, 10, QLatin1Char('0')).toStdString();
    }
    void Take(TModel& m) const
    {
        if (Gone.empty())
            ++m.NextReceivable;
        else
            m.GoneReceivables.erase(std::find(m.GoneReceivables.begin(), m.GoneReceivables.end(), Gone));
    }
    // One gone since the command was drawn may have been taken again.
    bool Free(const TModel& m) const
    {
        return Gone.empty()
               || std::find(m.GoneReceivables.begin(), m.GoneReceivables.end(), Gone) != m.GoneReceivables.end();
    }
};

inline bool NothingPaid(TBooks& b, const std::string& doklad)
{
    return b.Query(QStringLiteral("SELECT Uhrazeno = 0 AND UhrazVlastni = 0 FROM %1 WHERE DokladS = '%2'")
                       .arg(ledger::StoredTableName(b.dmL->taPZ()), Q(doklad)))
           == QStringLiteral("1");
}

// A receivable or payable given another designation. Yes: its paid amounts
// become those of the payments that name the new designation (none for a
// new one); the payments of the old one name a missing document. No: the old
// designation is put back and nothing moves.
struct RenumberReceivable : TCommand {
    std::string Doklad;
    TReceivableTarget Target;
    bool Yes = *rc::gen::arbitrary<bool>();
    explicit RenumberReceivable(const TModel& m) : Doklad(*Receivable(m)), Target(TReceivableTarget::Draw(m)) {}
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(m.LiveReceivable(Doklad));
        RC_PRE(Target.Free(m));
    }
    void apply(TModel& m) const override
    {
        if (!Yes)
            return;
        const std::string target = Target.Designation(m);
        Target.Take(m);
        *std::find(m.Receivables.begin(), m.Receivables.end(), Doklad) = target;
        m.GoneReceivables.push_back(Doklad);
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const std::string target = Target.Designation(m);
        const std::string before = b.Book();
        auto& t = b.dmL->taPZ();
        RC_ASSERT(t.Locate("DokladS", Q(Doklad)));
        const QString smer = t.FieldByName("SmerPlatby").AsString();
        b.boxes.Expect(Yes ? ui::IDYES : ui::IDNO, DesignationQuestion());
        MustSave(b, [&] {
            RC_ASSERT(t.Locate("DokladS", Q(Doklad)));
            t.Edit();
            t.FieldByName("DokladS").SetAsString(Q(target));
            t.Post();
        });
        RC_ASSERT(t.Locate("DokladS", Q(Yes ? target : Doklad)));
        RC_ASSERT(t.FieldByName("SmerPlatby").AsString() == smer);
        RC_ASSERT(!t.Locate("DokladS", Q(Yes ? Doklad : target)));
        if (!Yes)
            RC_ASSERT(b.Book() == before);
        else if (Target.Gone.empty())
            RC_ASSERT(NothingPaid(b, target));
    }
    void show(std::ostream& os) const override
    {
        os << "RenumberReceivable " << Doklad << " to " << (Target.Gone.empty() ? "a new one" : Target.Gone) << " "
           << (Yes ? "Yes" : "No");
    }
};

// A new receivable or payable, in crowns or euros; under a designation some
// documents paid, it starts with their payments.
struct AddReceivable : TCommand {
    TReceivableTarget Target;
    std::string Druh = *rc::gen::element<std::string>("TR", "NA");
    bool Euro = *rc::gen::arbitrary<bool>();
    double Celkem = *Amount();
    explicit AddReceivable(const TModel& m) : Target(TReceivableTarget::Draw(m)) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(Target.Free(m)); }
    void apply(TModel& m) const override
    {
        m.Receivables.push_back(Target.Designation(m));
        Target.Take(m);
    }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            auto& t = b.dmL->taPZ();
            t.Insert();
            t.FieldByName("DokladS").SetAsString(Q(Target.Designation(m)));
            t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
            t.FieldByName("DatumSpl").SetValue(QDate(2026, 3, 15));
            t.FieldByName("Druh").SetAsString(Q(Druh));
            t.FieldByName("Mena").SetAsString(Euro ? "EUR" : "CZK");
            // The payee's account, so that a payable brings no warning.
            t.FieldByName("BaUcet").SetAsString("19-2000145399");
            t.FieldByName("CelkemVlastni")
                .SetAsFloat(std::round(Celkem * t.FieldByName("Kurz").AsFloat() * 100) / 100);
            t.FieldByName("Celkem").SetAsFloat(Celkem);
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        os << "AddReceivable " << (Target.Gone.empty() ? "new" : Target.Gone) << " " << Druh << " " << Celkem
           << (Euro ? " EUR" : " CZK");
    }
};

// A receivable or payable deleted, paid or not: the documents that paid it
// then name a missing document.
struct DeleteReceivable : TCommand {
    std::string Doklad;
    explicit DeleteReceivable(const TModel& m) : Doklad(*Receivable(m)) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(m.LiveReceivable(Doklad)); }
    void apply(TModel& m) const override
    {
        m.Receivables.erase(std::find(m.Receivables.begin(), m.Receivables.end(), Doklad));
        m.GoneReceivables.push_back(Doklad);
    }
    void run(const TModel&, TBooks& b) const override
    {
        auto& t = b.dmL->taPZ();
        MustSave(b, [&] {
            RC_ASSERT(t.Locate("DokladS", Q(Doklad)));
            t.Delete();
        });
        RC_ASSERT(!t.Locate("DokladS", Q(Doklad)));
    }
    void show(std::ostream& os) const override { os << "DeleteReceivable " << Doklad; }
};

// --- a series or a kind renamed by the key guard's No ----------------------------------------------

// The series "pa" under a fresh code: its totals start from nothing, its
// documents are left without a series (as if it had been deleted).
struct RenameSeries : TCommand {
    void checkPreconditions(const TModel& m) const override { RC_PRE(!m.SeriesDeleted); }
    void apply(TModel& m) const override
    {
        m.SeriesDeleted = true;
        ++m.NextCode;
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const QString code = QStringLiteral("q%1").arg(m.NextCode);
        auto& t = b.dmL->taDoklRady();
        b.boxes.Expect(ui::IDNO, KeyQuestion()).Expect(ui::IDYES, SaveQuestion());
        MustSave(b, [&] {
            RC_ASSERT(t.Locate("Rada", QStringLiteral("pa")));
            t.Edit();
            t.FieldByName("Rada").SetAsString(code);
            t.Post();
        });
        RC_ASSERT(!t.Locate("Rada", QStringLiteral("pa")));
        RC_ASSERT(b.Query(QStringLiteral("SELECT PS = 0 AND Prijem = 0 AND Vydej = 0 FROM %1 WHERE Rada = '%2'")
                              .arg(ledger::StoredTableName(t), code))
                  == QStringLiteral("1"));
    }
    void show(std::ostream& os) const override { os << "RenameSeries pa"; }
};

// The spare kind under a fresh code: its turnover starts from nothing, and the
// documents of the old code can no longer be saved.
struct RenameKind : TCommand {
    void apply(TModel& m) const override
    {
        m.SpareKind = "K" + std::to_string(m.NextCode);
        ++m.NextCode;
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const QString code = QStringLiteral("K%1").arg(m.NextCode);
        auto& t = b.dmL->taDruhy();
        b.boxes.Expect(ui::IDNO, KeyQuestion());
        MustSave(b, [&] {
            RC_ASSERT(t.Locate("Druh", Q(m.SpareKind)));
            t.Edit();
            t.FieldByName("Druh").SetAsString(code);
            t.Post();
        });
        RC_ASSERT(!t.Locate("Druh", Q(m.SpareKind)));
        RC_ASSERT(b.Query(QStringLiteral("SELECT Obrat = 0 FROM %1 WHERE Druh = '%2'").arg(ledger::StoredTableName(t), code))
                  == QStringLiteral("1"));
    }
    void show(std::ostream& os) const override { os << "RenameKind"; }
};

// The commands on statements and orders come twice: they need one to exist.
using RenumberCommands =
    TCommandList<RenumberStatement, RenumberStatement, RenumberOrder, RenumberOrder, DeclineDesignation,
                 DeclineDesignation, ChangeStatementDate, ChangeStatementDate, RenumberReceivable, AddReceivable,
                 DeleteReceivable, RenameSeries, RenameKind>;

} // namespace orbela::test::books
