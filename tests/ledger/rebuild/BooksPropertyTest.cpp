// The running totals kept by the saves agree with the rebuild, whatever the
// user does: random sequences of saves, edits, deletes, renumberings, changed
// rates and firm values, payment orders, declined questions and failed writes,
// each sequence on a fresh firm, then every total compared with two rebuilds
// and with an independent SQL aggregate of the same sums.
//
// The seed of a failing case is printed; RC_PARAMS="reproduce=..." replays it
// (further parameters, such as max_success, may be given there too).
#include "ledger/rebuild/RebuildFixture.h"

#include "ledger/rules/DuplicateNumber.h"
#include "ledger/rules/PrevPrikRules.h"
#include "lib/sys/FSysUtils.h"
#include "shell/common/Kumulace.h"
#include "support/RebuildSql.h"
#include "support/WrappingVfs.h"

#include <rapidcheck.h>
#include <sqlite3.h>
#include <rapidcheck/state.h>

#include <cstdlib>
#include <cstring>
#include <map>

using namespace orbela;
using namespace orbela::test;

namespace {

// --- the model: what the commands need to pick valid targets ---------------------------------

struct TItemModel {
    qint64 Klic = 0;
};

struct TStatementModel {
    std::string Rada, Cislo;
    std::vector<TItemModel> Items;
};

struct TCashModel {
    std::string Rada, Cislo;
};

struct TOrderModel {
    std::string Rada, Cislo;
    size_t Items = 0;
};

struct TModel {
    std::string Type;
    std::vector<TCashModel> Cash;
    std::vector<TStatementModel> Statements;
    std::vector<TOrderModel> Orders;
    std::map<std::string, int> Next{{"p", 1}, {"pa", 1}, {"e", 1}, {"b", 1}, {"be", 1}, {"pp", 1}};
    bool SeriesDeleted = false; // "pa" deleted from under its documents
    bool OpeningKind = true;    // the firm's opening-balance kind is "PS"
    bool Foreign = true;        // the firm uses foreign currencies
    qint64 NextKlic = 1;

    // The number a new document of the series gets next (the model's own
    // numbering: no number is offered twice).
    std::string Cislo(const std::string& rada) const
    {
        return QStringLiteral("%1").arg(Next.at(rada), 4, 10, QLatin1Char('0')).toStdString();
    }
};

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// --- the system: the firm on real files and the program's modules -------------------------------

class TBooks final : public RebuildFixture {
public:
    void TestBody() override {}
    void Start(const QString& type)
    {
        SetUp();
        // The bank list and the labels the payment orders' checks name.
        session->ExecSQL(QStringLiteral("INSERT INTO %1(Kod, Zkratka, Nazev) VALUES ('0800', 'ČS', 'Česká spořitelna'),"
                                        " ('0100', 'KB', 'Komerční banka')")
                             .arg(ledger::StoredTableName(dmG->Table("taBanky"))));
        for (const char* table : {"LPrePr.DB", "LPrePrP.DB"})
            session->ExecSQL(QStringLiteral("INSERT INTO %1(\"Table\", \"Field\", ProUcto, DisplayLabel) VALUES"
                                            " (?, 'BaUcet', '', 'Číslo účtu'), (?, 'KodBanky', '', 'Kód banky')")
                                 .arg(ledger::StoredTableName(dmG->Table("taFields"))),
                             {QString::fromUtf8(table), QString::fromUtf8(table)});
        Open(type, true);
        // Payment orders of the series "pp" from the firm's account "A" to a partner's account.
        Other("UPDATE %1.LFirma SET ImplKonSym = '0308'");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
              " VALUES ('pp', 'Příkazy', 'PP', '0001', 'CZK', 0, 0, 0)");
        Other("INSERT INTO %1.LFirmaUc(NazevUctu, BaUcet, KodBanky, SpecSym, Hlavni)"
              " VALUES ('A', '2000145399', '0800', '77', 1)");
        Other("INSERT INTO %1.LAdresy(Firma, Nazev, Misto, BaUcet, KodBanky, SpecSym)"
              " VALUES ('00001', 'Beta', 'Brno', '1234567899', '0100', '5')");
        for (lib::TFTable* t : {&dmL->taDoklRady(), &dmL->taFirmaUct(), &dmL->taAdresy(), &dmL->taFirma()})
            t->Refresh();
        // A payable in euros beside the receivable and the payable in crowns.
        Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, VarSym, Text, Druh, SmerPlatby, Mena, Celkem,"
              " Uhrazeno, UhrazVlastni, Datum, DatumSpl, ZpusobUctovani) VALUES ('f', '0003', 'f0003', '333',"
              " 'Závazek EUR', 'NA', 'V', 'EUR', 200, 0, 0, '2026-02-01', '2026-02-15', 'A')");
        // Their bank accounts and own-currency totals, so that turning one
        // into the other direction brings no warning.
        Other("UPDATE %1.Lpz SET BaUcet = '19-2000145399', CelkemVlastni = CASE Mena WHEN 'EUR' THEN Celkem * 25.3"
              " ELSE Celkem END");
        dmL->taPZ().Refresh();
    }
    void Stop() { TearDown(); }

    using RebuildFixture::Banka;
    using RebuildFixture::Book;
    using RebuildFixture::Items;
    using RebuildFixture::Pokl;
    using RebuildFixture::Query;
    using RebuildFixture::boxes;
    using RebuildFixture::dialogs;
    using RebuildFixture::dmC;
    using RebuildFixture::dmL;
    using RebuildFixture::Maintenance;
    using RebuildFixture::Other;

    // Every row of every book table, with all its columns.
    std::string Rows()
    {
        QStringList parts;
        for (db::TTable* t : std::initializer_list<db::TTable*>{&dmL->taPokladna(), &dmL->taBanka(), &dmL->taBankaP(),
                                                                &dmL->taDoklRady(), &dmL->taPZ(), &dmC->taDenik(),
                                                                &dmL->taSloupce(), &dmL->taDruhy()})
            parts << Query("SELECT * FROM " + ledger::StoredTableName(*t) + " ORDER BY _rid");
        return parts.join("\n--\n").toStdString();
    }
    // The boxes of the command so far: none unexpected, none left waiting.
    void CheckBoxes()
    {
        QStringList report = boxes.Failures() + dialogs.Failures();
        if (!dialogs.Failures().isEmpty())
            for (const auto& l : dialogs.Lists())
                report << l.caption + ": " + (l.errors + l.warnings + l.lines).join("; ");
        const size_t pending = boxes.Pending() + dialogs.Pending();
        RC_ASSERT(report.join("\n").toStdString() == std::string());
        RC_ASSERT(pending == 0u);
    }
    bool GoCash(const TCashModel& d) { return Pokl().Locate("DoklRada;DoklCislo", QVariantList{Q(d.Rada), Q(d.Cislo)}); }
    bool GoStatement(const TStatementModel& s)
    {
        return Banka().Locate("DoklRada;DoklCislo", QVariantList{Q(s.Rada), Q(s.Cislo)});
    }
    bool GoOrder(const TOrderModel& o)
    {
        return dmL->taPrevPrik().Locate("DoklRada;DoklCislo", QVariantList{Q(o.Rada), Q(o.Cislo)});
    }
    bool GoItem(const TStatementModel& s, const TItemModel& i)
    {
        return GoStatement(s) && Items().Locate("Klic", i.Klic);
    }
    void SetPaid(lib::TFTable& t, const std::string& paid)
    {
        lib::TStoreEvents quiet(t);
        quiet.Detach(lib::seOnValidate | lib::seOnChange);
        const QString p = Q(paid);
        t.FieldByName("DokladS").SetAsString(p);
        t.FieldByName("DoklSRada").SetAsString(p.left(1));
        t.FieldByName("DoklSCislo").SetAsString(p.mid(1));
    }
    // A write the next save makes fails: a trigger of this connection refuses it.
    void Fault(const QString& event, db::TTable& table)
    {
        session->ExecSQL(QStringLiteral("CREATE TEMP TRIGGER fault BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                             .arg(event, ledger::StoredTableName(table)));
    }
    void DropFault() { session->ExecSQL("DROP TRIGGER IF EXISTS temp.fault"); }

    // The stored totals compared with the independent SQL aggregate, each as hundredths.
    void CheckAgainstSql()
    {
        const ledger::TFirmValues firm = ledger::TRulesBinding::ReadFirm();
        const QString l = QStringLiteral("\"%1\"").arg(dmL->taDoklRady().Database()->EnsureAttached());
        const QString c = QStringLiteral("\"%1\"").arg(dmC->taDenik().Database()->EnsureAttached());
        auto rows = [&](const QString& sql, const QVariantList& params) {
            db::TStmt st(*session, sql);
            st.BindAll(params.mid(0, sqlite3_bind_parameter_count(st.Handle())));
            QStringList lines;
            while (st.Step()) {
                QStringList cells;
                for (int i = 0; i < st.ColumnCount(); ++i)
                    cells << st.Column(i).toString();
                lines << cells.join('|');
            }
            return lines.join('\n').toStdString();
        };
        auto h = [](const char* col) { return QStringLiteral("CAST(round(%1 * 100) AS INTEGER)").arg(col); };
        const QVariantList documents{firm.DruhPS(), firm.PouzitCiziMeny() ? 1 : 0};
        auto date = [&firm](const char* name) {
            const QVariant v = firm.Record.Value(QLatin1String(name));
            return v.isNull() ? QString("") : v.toDate().toString(Qt::ISODate);
        };
        const QVariantList journal{firm.DruhPS(), date("SledovaneObdobiOd"), date("SledovaneObdobiDo")};

        const std::string series =
            rows(QStringLiteral("SELECT Rada, %1, %2, %3 FROM %4.Ldoklady ORDER BY Rada").arg(h("PS"), h("Prijem"), h("Vydej"), l), {});
        const std::string seriesSql = rows(rebuildsql::SeriesSums().arg(l) + " ORDER BY 1", documents);
        RC_ASSERT(series == seriesSql);
        const std::string paid = rows(QStringLiteral("SELECT DoklSRada, DoklSCislo, %1, %2 FROM %3.Lpz ORDER BY 1, 2")
                                          .arg(h("Uhrazeno"), h("UhrazVlastni"), l),
                                      {});
        const std::string paidSql = rows(rebuildsql::PaidSums().arg(l) + " ORDER BY 1, 2", documents);
        RC_ASSERT(paid == paidSql);
        const std::string sums =
            rows(QStringLiteral("SELECT DoklRada, DoklCislo, PocetPolozek, %1, %2, ZaznamPS FROM %3.LBanka ORDER BY 1, 2")
                     .arg(h("CelkemKredit"), h("CelkemDebet"), l),
                 {});
        const std::string sumsSql = rows(rebuildsql::StatementSums().arg(l) + " ORDER BY 1, 2", documents);
        RC_ASSERT(sums == sumsSql);
        const std::string columns =
            rows(QStringLiteral("SELECT Sloupec, %1, %2 FROM %3.LSloupce ORDER BY 1").arg(h("Obrat"), h("PS"), l), {});
        const std::string columnsSql = rows(rebuildsql::ColumnSums().arg(l, c) + " ORDER BY 1", journal);
        RC_ASSERT(columns == columnsSql);
        const std::string kinds = rows(QStringLiteral("SELECT Druh, %1 FROM %2.Ldruhy ORDER BY 1").arg(h("Obrat"), l), {});
        const std::string kindsSql = rows(rebuildsql::KindSums().arg(l, c) + " ORDER BY 1", journal);
        RC_ASSERT(kinds == kindsSql);
        // The payment orders stay out of the rebuild: each one's count, sum and
        // common constant symbol are what its items give (an order without
        // items keeps the symbol it was given).
        const std::string orders = rows(
            QStringLiteral("SELECT DoklRada, DoklCislo, PocetPolozek, %1, KonSym FROM %2.LPrePr ORDER BY 1, 2").arg(h("Celkem"), l),
            {});
        const std::string ordersSql = rows(
            QStringLiteral("SELECT o.DoklRada, o.DoklCislo, count(i._rid), coalesce(sum(CAST(round(round(i.Castka, 2) * 100)"
                           " AS INTEGER)), 0), CASE WHEN count(i._rid) = 0 THEN o.KonSym"
                           " WHEN min(i.KonSym) = max(i.KonSym) THEN min(i.KonSym) ELSE '' END"
                           " FROM %1.LPrePr o LEFT JOIN %1.LPrePrP i ON i.DoklRada = o.DoklRada AND i.DoklCislo = o.DoklCislo"
                           " GROUP BY o.DoklRada, o.DoklCislo ORDER BY 1, 2")
                .arg(l),
            {});
        RC_ASSERT(orders == ordersSql);
    }
};

using TCommand = rc::state::Command<TModel, TBooks>;

// Runs an operation that must go through.
template <class F>
void MustSave(TBooks& b, F&& op)
{
    try {
        op();
    } catch (const std::exception& e) {
        b.CheckBoxes();
        RC_FAIL(std::string("refused: ") + e.what());
    }
    b.CheckBoxes();
}

// Runs an operation that must be declined or fail, leaving the book tables
// exactly as they were.
template <class F>
void MustLeaveBooks(TBooks& b, lib::TFTable& table, F&& op)
{
    const std::string before = b.Rows();
    bool thrown = false;
    try {
        op();
    } catch (const std::exception&) {
        thrown = true;
    }
    if (table.State() != db::TDataSetState::dsBrowse)
        table.Cancel();
    b.CheckBoxes();
    RC_ASSERT(thrown);
    RC_ASSERT(b.Rows() == before);
}

// --- what the commands draw ---------------------------------------------------------------------

// An amount with up to three decimals, so that the hundredths of a sum and
// of each amount differ now and then.
rc::Gen<double> Amount()
{
    return rc::gen::map(rc::gen::inRange(1, 300000), [](int mills) { return mills / 1000.0; });
}

rc::Gen<std::string> Kind()
{
    return rc::gen::element<std::string>("TR", "NA", "PS");
}

rc::Gen<std::string> PaidDocument()
{
    return rc::gen::element<std::string>("", "", "f0001", "f0002", "f0003");
}

rc::Gen<std::string> Posting()
{
    return rc::gen::element<std::string>("A", "A", "P", "N");
}

std::vector<std::string> CashSeries(const TModel& m)
{
    std::vector<std::string> s{"p", "e"};
    if (!m.SeriesDeleted)
        s.push_back("pa");
    return s;
}

// --- cash documents ---------------------------------------------------------------------------------

struct AddCash : TCommand {
    std::string Rada;
    std::string Druh = *Kind();
    double Castka = *Amount();
    std::string Paid = *PaidDocument();
    std::string Zpusob = *Posting();

    explicit AddCash(const TModel& m) : Rada(*rc::gen::elementOf(CashSeries(m))) {}
    void checkPreconditions(const TModel& m) const override { RC_PRE(!(m.SeriesDeleted && Rada == "pa")); }
    void apply(TModel& m) const override
    {
        m.Cash.push_back({Rada, m.Cislo(Rada)});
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
            t.FieldByName("Druh").SetAsString(Q(Druh));
            t.FieldByName("Castka").SetAsFloat(Castka);
            t.FieldByName("ZpusobUctovani").SetAsString(Q(Zpusob));
            if (!Paid.empty())
                b.SetPaid(t, Paid);
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        os << "AddCash " << Rada << " " << Druh << " " << Castka << " paid=" << Paid << " way=" << Zpusob;
    }
};

struct EditCash : TCommand {
    size_t Index = 0;
    int What = *rc::gen::inRange(0, 5);
    double Castka = *Amount();
    std::string Druh = *Kind();
    std::string Paid = *PaidDocument();
    std::string Zpusob = *Posting();

    explicit EditCash(const TModel& m) : Index(*rc::gen::inRange<size_t>(0, std::max<size_t>(1, m.Cash.size()))) {}
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Index < m.Cash.size());
        RC_PRE(!(m.SeriesDeleted && m.Cash[Index].Rada == "pa"));
    }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            auto& t = b.Pokl();
            RC_ASSERT(b.GoCash(m.Cash[Index]));
            t.Edit();
            switch (What) {
            case 0: t.FieldByName("Castka").SetAsFloat(Castka); break;
            case 1: t.FieldByName("Druh").SetAsString(Q(Druh)); break;
            case 2: b.SetPaid(t, Paid); break;
            case 3: t.FieldByName("ZpusobUctovani").SetAsString(Q(Zpusob)); break;
            default: t.FieldByName("Datum").SetValue(QDate(2026, 5, 4)); break;
            }
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        static const char* what[] = {"amount", "kind", "paid", "way", "date"};
        os << "EditCash #" << Index << " " << what[What] << " " << Castka << " " << Druh << " " << Paid << " "
           << Zpusob;
    }
};

struct DeleteCash : TCommand {
    size_t Index = 0;
    explicit DeleteCash(const TModel& m) : Index(*rc::gen::inRange<size_t>(0, std::max<size_t>(1, m.Cash.size()))) {}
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
        : Index(*rc::gen::inRange<size_t>(0, std::max<size_t>(1, m.Cash.size()))), Rada(*rc::gen::elementOf(CashSeries(m)))
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Index < m.Cash.size());
        RC_PRE(!(m.SeriesDeleted && m.Cash[Index].Rada == "pa"));
        RC_PRE(!(m.SeriesDeleted && Rada == "pa"));
    }
    void apply(TModel& m) const override
    {
        m.Cash[Index] = {Rada, m.Cislo(Rada)};
        ++m.Next[Rada];
    }
    void run(const TModel& m, TBooks& b) const override
    {
        const std::string Cislo = m.Cislo(Rada);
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
    std::string Druh = *Kind();
    double Castka = *Amount();
    std::string Paid = *PaidDocument();
    std::string Zpusob = *Posting();

    explicit AddItem(const TModel& m)
        : Statement(*rc::gen::inRange<size_t>(0, std::max<size_t>(1, m.Statements.size())))
    {
    }
    void checkPreconditions(const TModel& m) const override { RC_PRE(Statement < m.Statements.size()); }
    void apply(TModel& m) const override { m.Statements[Statement].Items.push_back({0}); }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            RC_ASSERT(b.GoStatement(m.Statements[Statement]));
            auto& t = b.Items();
            t.Insert();
            t.FieldByName("Druh").SetAsString(Q(Druh));
            t.FieldByName("Castka").SetAsFloat(Castka);
            t.FieldByName("ZpusobUctovani").SetAsString(Q(Zpusob));
            if (!Paid.empty())
                b.SetPaid(t, Paid);
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        os << "AddItem to #" << Statement << " " << Druh << " " << Castka << " paid=" << Paid << " way=" << Zpusob;
    }
};

// The items of a statement are told apart by their position in key order.
struct EditItem : TCommand {
    size_t Statement = 0, Item = 0;
    int What = *rc::gen::inRange(0, 4);
    double Castka = *Amount();
    std::string Druh = *Kind();
    std::string Paid = *PaidDocument();
    std::string Zpusob = *Posting();
    explicit EditItem(const TModel& m)
        : Statement(*rc::gen::inRange<size_t>(0, std::max<size_t>(1, m.Statements.size()))),
          Item(*rc::gen::inRange<size_t>(0, 8))
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Statement < m.Statements.size());
        RC_PRE(Item < m.Statements[Statement].Items.size());
    }
    void run(const TModel& m, TBooks& b) const override
    {
        MustSave(b, [&] {
            RC_ASSERT(b.GoStatement(m.Statements[Statement]));
            auto& t = b.Items();
            t.First();
            t.MoveBy(int(Item));
            t.Edit();
            switch (What) {
            case 0: t.FieldByName("Castka").SetAsFloat(Castka); break;
            case 1: t.FieldByName("Druh").SetAsString(Q(Druh)); break;
            case 2: b.SetPaid(t, Paid); break;
            default: t.FieldByName("ZpusobUctovani").SetAsString(Q(Zpusob)); break;
            }
            t.Post();
        });
    }
    void show(std::ostream& os) const override
    {
        static const char* what[] = {"amount", "kind", "paid", "way"};
        os << "EditItem #" << Statement << "/" << Item << " " << what[What] << " " << Castka << " " << Druh << " "
           << Paid << " " << Zpusob;
    }
};

struct DeleteItem : TCommand {
    size_t Statement = 0, Item = 0;
    explicit DeleteItem(const TModel& m)
        : Statement(*rc::gen::inRange<size_t>(0, std::max<size_t>(1, m.Statements.size()))),
          Item(*rc::gen::inRange<size_t>(0, 8))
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

// --- payment orders and their items ------------------------------------------------------------

rc::Gen<std::string> KonSym()
{
    return rc::gen::element<std::string>("0308", "0308", "0008", "");
}

struct AddOrder : TCommand {
    void apply(TModel& m) const override
    {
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
    explicit AddOrderItem(const TModel& m) : Order(*rc::gen::inRange<size_t>(0, std::max<size_t>(1, m.Orders.size()))) {}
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

struct EditOrderItem : TCommand {
    size_t Order = 0, Item = 0;
    bool Symbolic = *rc::gen::arbitrary<bool>();
    double Castka = *Amount();
    std::string Symbol = *KonSym();
    explicit EditOrderItem(const TModel& m)
        : Order(*rc::gen::inRange<size_t>(0, std::max<size_t>(1, m.Orders.size()))), Item(*rc::gen::inRange<size_t>(0, 8))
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
        os << "EditOrderItem #" << Order << "/" << Item << " " << (Symbolic ? "symbol=" + Symbol : std::to_string(Castka));
    }
};

struct DeleteOrderItem : TCommand {
    size_t Order = 0, Item = 0;
    explicit DeleteOrderItem(const TModel& m)
        : Order(*rc::gen::inRange<size_t>(0, std::max<size_t>(1, m.Orders.size()))), Item(*rc::gen::inRange<size_t>(0, 8))
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Order < m.Orders.size());
        RC_PRE(Item < m.Orders[Order].Items);
    }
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
    std::string Doklad = *rc::gen::element<std::string>("f0001", "f0002", "f0003");
    void run(const TModel&, TBooks& b) const override
    {
        MustSave(b, [&] {
            auto& t = b.dmL->taPZ();
            RC_ASSERT(t.Locate("DokladS", Q(Doklad)));
            t.Edit();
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
        : Statement(*rc::gen::inRange<size_t>(0, std::max<size_t>(1, m.Statements.size())))
    {
    }
    void checkPreconditions(const TModel& m) const override { RC_PRE(Statement < m.Statements.size()); }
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
            b.Maintenance();
        });
    }
    void show(std::ostream& os) const override { os << "ChangeFirmValue " << (Opening ? "DruhPS" : "PouzitCiziMeny"); }
};

// --- declined questions and failed writes --------------------------------------------------------

// A user who answers No to one question and OK to every notice; no box while
// a transaction is open.
class TDecliningUser final : public ui::IMessageService {
public:
    explicit TDecliningUser(QString question) : question_(std::move(question)) {}
    int MessageBox(const QString& text, const QString&, int flags) override
    {
        RC_ASSERT(!db::AnyTransactionOpen());
        if (text == question_) {
            ++asked;
            return ui::IDNO;
        }
        RC_ASSERT((flags & ui::MB_TYPEMASK) == ui::MB_OK);
        return ui::IDOK;
    }
    void SetBusyCursor(bool) override {}
    int asked = 0;

private:
    QString question_;
};

// The series "pa" deleted from under its documents; a later save of one of
// them is asked whether to save without its totals, and the user says No.
struct DeleteSeries : TCommand {
    void checkPreconditions(const TModel& m) const override { RC_PRE(!m.SeriesDeleted); }
    void apply(TModel& m) const override { m.SeriesDeleted = true; }
    void run(const TModel&, TBooks& b) const override
    {
        b.Other("DELETE FROM %1.Ldoklady WHERE Rada = 'pa'");
        b.dmL->taDoklRady().Refresh();
    }
    void show(std::ostream& os) const override { os << "DeleteSeries pa"; }
};

struct DeclineSaveWithoutTotals : TCommand {
    size_t Index = 0;
    double Castka = *Amount();
    explicit DeclineSaveWithoutTotals(const TModel& m)
        : Index(*rc::gen::inRange<size_t>(0, std::max<size_t>(1, m.Cash.size())))
    {
    }
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(m.SeriesDeleted);
        RC_PRE(Index < m.Cash.size());
        RC_PRE(m.Cash[Index].Rada == "pa");
    }
    void run(const TModel& m, TBooks& b) const override
    {
        RC_ASSERT(b.GoCash(m.Cash[Index]));
        // The user reads the notices about the missing series and says No to
        // the question.
        TDecliningUser user(shell::KumulaceQuestionText());
        ui::TScopedMessageService scope(&user);
        MustLeaveBooks(b, b.Pokl(), [&] {
            auto& t = b.Pokl();
            t.Edit();
            // Another amount by at least a crown (its own-currency value, which
            // the series' missing currency cannot price, left as it is).
            lib::TStoreEvents quiet(t);
            quiet.Detach(lib::seOnChange);
            t.FieldByName("Castka").SetAsFloat(t.FieldByName("Castka").AsFloat() + 1 + Castka);
            t.Post();
        });
        RC_ASSERT(user.asked == 1);
    }
    void show(std::ostream& os) const override { os << "DeclineSaveWithoutTotals #" << Index << " " << Castka; }
};

// A new document under a number already taken: No to the next number.
struct DeclineNextNumber : TCommand {
    size_t Index = 0;
    explicit DeclineNextNumber(const TModel& m) : Index(*rc::gen::inRange<size_t>(0, std::max<size_t>(1, m.Cash.size()))) {}
    void checkPreconditions(const TModel& m) const override
    {
        RC_PRE(Index < m.Cash.size());
        RC_PRE(!(m.SeriesDeleted && m.Cash[Index].Rada == "pa"));
    }
    void run(const TModel& m, TBooks& b) const override
    {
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
    int Step = *rc::gen::inRange(0, 4);
    std::string Druh = *Kind();
    // At least a crown: an amount whose hundredths are 0 moves no total.
    double Castka = *rc::gen::inRange(100, 100000) / 100.0;
    void checkPreconditions(const TModel& m) const override
    {
        // A double-entry firm writes no journal row.
        RC_PRE(!(Step == 1 && m.Type == "P"));
    }
    void run(const TModel&, TBooks& b) const override
    {
        switch (Step) {
        case 0: b.Fault("INSERT", b.Pokl()); break;
        case 1:
            b.Fault("INSERT", b.dmC->taDenik());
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
            t.FieldByName("Doklad").SetAsString("p9999");
            t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
            t.FieldByName("Druh").SetAsString(Q(Druh));
            t.FieldByName("Castka").SetAsFloat(Castka);
            b.SetPaid(t, "f0001");
            try {
                t.Post();
            } catch (...) {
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

// --- files without syncs ----------------------------------------------------------------------------

// The cases write little but often: the default file system's syncs are
// skipped for this test program (a crash is not what it tests), so that a
// case costs its work, not the disk's flushes.
int SkipSync(sqlite3_file*, int)
{
    return SQLITE_OK;
}

// Made the default before the first case opens anything.
void InstallNoSyncVfs()
{
    InstallWrappingVfs("orbela-test-nosync", SkipSync);
}

// --- the property ---------------------------------------------------------------------------------

// The parameters of a normal run, unless RC_PARAMS gives others (those it
// gives win).
void DefaultParams()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* given = std::getenv("RC_PARAMS");
    const std::string params = std::string("max_success=15 max_size=25 ") + (given ? given : "");
    setenv("RC_PARAMS", params.c_str(), 1);
}

bool Holds(const char* type)
{
    DefaultParams();
    InstallNoSyncVfs();
    return rc::check(std::string("the saved totals equal a rebuild (") + type + ")", [type] {
        TBooks books;
        books.Start(QString::fromLatin1(type));
        TModel model;
        model.Type = type;
        struct TStop {
            TBooks& b;
            ~TStop() { b.Stop(); }
        } stop{books};
        rc::state::check(model, books,
                         rc::state::gen::execOneOfWithArgs<AddCash, AddCash, EditCash, DeleteCash, RenumberCash,
                                                           AddStatement, AddItem, AddItem, EditItem, DeleteItem,
                                                           TurnReceivable, ChangeCurrencyRate, ChangeStatementRate,
                                                           ChangeFirmValue, DeleteSeries, DeclineSaveWithoutTotals,
                                                           DeclineNextNumber, FailedSave, AddOrder, AddOrderItem,
                                                           AddOrderItem, EditOrderItem, DeleteOrderItem>());
        // 1. the stored totals; 2.-3. two rebuilds change nothing; 4. an
        // independent aggregate gives the same (5. and the payment orders'
        // sums are their items').
        const std::string s0 = books.Book();
        books.Maintenance();
        const std::string s1 = books.Book();
        RC_ASSERT(s1 == s0);
        books.Maintenance();
        const std::string s2 = books.Book();
        RC_ASSERT(s2 == s1);
        books.CheckAgainstSql();
    });
}

TEST(BooksProperty, SingleEntryFirm)
{
    EXPECT_TRUE(Holds("J"));
}

TEST(BooksProperty, Household)
{
    EXPECT_TRUE(Holds("H"));
}

TEST(BooksProperty, DoubleEntryFirm)
{
    EXPECT_TRUE(Holds("P"));
}

} // namespace
