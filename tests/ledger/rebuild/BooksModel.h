#pragma once
// The books under random user actions: the model that lets the commands pick
// valid targets, the firm on real files with the program's modules, and what
// every command shares (its checks of boxes and rows, what it draws).

#include "ledger/rebuild/BooksStation.h"
#include "ledger/rebuild/RebuildFixture.h"

#include "ledger/rules/DuplicateNumber.h"
#include "ledger/rules/PrevPrikRules.h"
#include "platform/db/locks/FileLockProvider.h"
#include "shell/common/Kumulace.h"
#include "support/RebuildSql.h"

#include <rapidcheck.h>
#include <rapidcheck/state.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace orbela::test::books {

using namespace orbela;

// --- the model: what the commands need to pick valid targets ---------------------------------

struct TItemModel {
    qint64 Klic = 0;
    std::string Druh;
};

struct TStatementModel {
    std::string Rada, Cislo;
    std::vector<TItemModel> Items;
};

struct TCashModel {
    std::string Rada, Cislo;
    std::string Druh;
};

struct TOrderModel {
    std::string Rada, Cislo;
    size_t Items = 0;
};

// A journal row the user entered, or an internal document (each a row of its own table).
struct TRowModel {
    std::string Rada, Cislo;
};

struct TModel {
    std::string Type;
    std::vector<TCashModel> Cash;
    std::vector<TStatementModel> Statements;
    std::vector<TOrderModel> Orders;
    std::vector<TRowModel> HandRows; // journal rows entered by hand, never a document's
    std::vector<TRowModel> Internal; // internal documents
    std::map<std::string, int> Next{{"p", 1}, {"pa", 1}, {"e", 1}, {"b", 1}, {"be", 1}, {"pp", 1}};
    bool SeriesDeleted = false; // "pa" deleted from under its documents
    bool OpeningKind = true;    // the firm's opening-balance kind is "PS"
    bool Foreign = true;        // the firm uses foreign currencies
    qint64 NextKlic = 1;
    // The receivables and payables by designation: the live ones are what
    // documents pay; those renamed away or deleted may still be named by
    // documents that paid them.
    std::vector<std::string> Receivables{"f0001", "f0002", "f0003"};
    std::vector<std::string> GoneReceivables;
    int NextReceivable = 4;
    // The spare kind only documents use, under its code now; the codes it was
    // renamed away from are missing, and documents still carrying one of them
    // can no longer be saved.
    std::string SpareKind = "SV";
    int NextCode = 1; // fresh codes for renamed series and kinds

    // The number a new document of the series gets next (the model's own
    // numbering: no number is offered twice).
    std::string Cislo(const std::string& rada) const
    {
        return QStringLiteral("%1").arg(Next.at(rada), 4, 10, QLatin1Char('0')).toStdString();
    }
    // Whether the kind is in the list now (a command drawn before a rename,
    // kept by shrinking, may carry a code that is not); a document of unknown
    // kind counts as saveable.
    bool LiveKind(const std::string& druh) const
    {
        return druh.empty() || druh == "TR" || druh == "NA" || druh == "PS" || druh == SpareKind;
    }
    bool LiveReceivable(const std::string& doklad) const
    {
        return std::find(Receivables.begin(), Receivables.end(), doklad) != Receivables.end();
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
        AddPaymentOrderLists();
        Open(type, true);
        AddPaymentOrderFirm();
        // The series "f" holds a receivable beside payables: it is this firm's
        // receivables series, not one of received invoices (whose rows are all
        // payables: a save that takes the series' agenda anew, as a new
        // designation does, would turn the receivable into one).
        Other("UPDATE %1.Ldoklady SET Nazev = 'Pohledávky a závazky', Agenda = 'PZ' WHERE Rada = 'f'");
        // A spare kind that only documents use, free to be renamed.
        Other("INSERT INTO %1.Ldruhy(Druh, Nazev, Sloupec, SmerPlatby, Obrat) VALUES ('SV', 'Služby', 'VY', 'V', 0)");
        for (lib::TFTable* t : {&dmL->taDoklRady(), &dmL->taFirmaUct(), &dmL->taAdresy(), &dmL->taFirma(), &dmL->taDruhy()})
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
        // The internal documents' series, in crowns and in euros; the rows
        // entered by hand in the journal take their numbers too.
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
              " VALUES ('i', 'Interní', 'ID', '0001', 'CZK', 0, 0, 0), ('ie', 'Interní EUR', 'ID', '0001', 'EUR', 0, 0, 0)");
        dmL->taDoklRady().Refresh();
        // A VAT group of supplies from abroad: the cash documents that carry
        // VAT take it, and their amount need not be the sum of their VAT parts.
        Other("INSERT INTO %1.Lsdph(TypDPH, Nazev, Plneni, Zahranicni) VALUES ('ZAH', 'Zahraničí', 'P', 1)");
        dmL->taSDph().Refresh();
    }
    void Stop()
    {
        station_.Stop();
        TearDown();
    }
    // The second station on this firm, started when first needed.
    TBooksStation& Station()
    {
        if (!station_.Running()) {
            QString error;
            const bool started =
                station_.Start(QStringLiteral("Marie"), programDir, dataRoot, firmRoot, tmp.file("station.sqlite"), error);
            RC_ASSERT(error.toStdString() == std::string());
            RC_ASSERT(started);
        }
        return station_;
    }
    // This station's record locks between stations, in force while a command
    // plays another station against it.
    void StationLocks(bool on)
    {
        if (on && !locks_)
            locks_ = std::make_unique<db::locks::TFileLockProvider>(QStringLiteral("Jan"));
        session->SetLockProvider(on ? locks_.get() : nullptr);
    }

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
    void SetPaid(lib::TFTable& t, const std::string& paid) { Pays(t, Q(paid)); }
    // A write the next save makes fails: a trigger of this connection refuses it.
    void Fault(const QString& event, db::TTable& table)
    {
        session->ExecSQL(QStringLiteral("CREATE TEMP TRIGGER fault BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                             .arg(event, ledger::StoredTableName(table)));
    }
    // The same write waits for another connection that holds the file it
    // writes, until the busy timeout.
    void FaultLocked(const QString& event, db::TTable& table) { RebuildFixture::Fault(event, table, true); }
    void DropFault()
    {
        session->ExecSQL("DROP TRIGGER IF EXISTS temp.fault");
        DropFaults();
    }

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
        // The journal is in the firm's own currency: the row of every cash
        // document and bank item posted "A" carries its own-currency amount
        // (a double-entry firm keeps no journal).
        const std::string posted = rows(
            QStringLiteral("SELECT Agenda, DoklRada, DoklCislo, Klic, %1 FROM %2.Cdenik WHERE Agenda IN ('P', 'B')"
                           " ORDER BY 1, 2, 3, 4")
                .arg(h("Celkem"), c),
            {});
        const std::string postedSql =
            firm.TypOrganizace() == "P"
                ? std::string()
                : rows(QStringLiteral("SELECT 'P', DoklRada, DoklCislo, 0, %1 FROM %2.LPokl WHERE ZpusobUctovani = 'A'"
                                      " UNION ALL SELECT 'B', DoklRada, DoklCislo, Klic, %1 FROM %2.LBankap"
                                      " WHERE ZpusobUctovani = 'A' AND Druh <> '' ORDER BY 1, 2, 3, 4")
                           .arg(h("CastkaVlastni"), l),
                       {});
        RC_ASSERT(posted == postedSql);
        // Its VAT parts too, priced as the document's own-currency amount is
        // (within a hundredth of this aggregate's own rounding).
        QStringList far;
        for (const char* part : {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
            far << QStringLiteral("abs(CAST(round(coalesce(d.%1, 0) * 100) AS INTEGER)"
                                  " - CAST(round(coalesce(p.%1, 0) * f.Ratio * 100) AS INTEGER)) > 1")
                       .arg(QLatin1String(part));
        const std::string vat = rows(
            QStringLiteral("SELECT p.DoklRada, p.DoklCislo FROM %1.LPokl p"
                           " JOIN (SELECT _rid, CASE WHEN %3 = 0 OR %3 = %4 THEN 1.0 ELSE %4 * 1.0 / %3 END AS Ratio"
                           " FROM %1.LPokl) f ON f._rid = p._rid"
                           " JOIN %2.Cdenik d ON d.Agenda = 'P' AND d.DoklRada = p.DoklRada AND d.DoklCislo = p.DoklCislo"
                           " WHERE %5")
                .arg(l, c, h("Castka"), h("CastkaVlastni"), far.join(" OR ")),
            {});
        RC_ASSERT(vat == std::string());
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

protected:
    // The lock provider outlives every table opened under it.
    void DestroyModules() override
    {
        RebuildFixture::DestroyModules();
        session->SetLockProvider(nullptr);
        locks_.reset();
    }

private:
    std::unique_ptr<db::locks::TFileLockProvider> locks_;
    TBooksStation station_;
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

// One of `n` choices, each as likely at every size: rc::gen::inRange narrows
// its range to the case's size, so that at this test's sizes (at most 25 of
// 100) the later choices of a small range would never come.
rc::Gen<int> Choice(int n)
{
    return rc::gen::resize(100, rc::gen::inRange(0, n));
}

// A position among `size` documents or items, each as likely (0 when there
// are none: the command's precondition then discards it).
size_t AnyIndex(size_t size)
{
    return size_t(*Choice(int(std::max<size_t>(1, size))));
}

rc::Gen<std::string> Kind()
{
    return rc::gen::element<std::string>("TR", "NA", "PS");
}

rc::Gen<std::string> PaidDocument()
{
    return rc::gen::element<std::string>("", "", "f0001", "f0002", "f0003");
}

// One of the receivables and payables there are now (none when there is none).
rc::Gen<std::string> Receivable(const TModel& m)
{
    if (m.Receivables.empty())
        return rc::gen::just(std::string());
    return rc::gen::elementOf(m.Receivables);
}

// The kinds of the firm as they are now.
rc::Gen<std::string> Kind(const TModel& m)
{
    return rc::gen::element<std::string>("TR", "NA", "PS", m.SpareKind);
}

// Nothing, or one of the receivables and payables there are now.
rc::Gen<std::string> PaidDocument(const TModel& m)
{
    std::vector<std::string> paid{"", ""};
    paid.insert(paid.end(), m.Receivables.begin(), m.Receivables.end());
    return rc::gen::elementOf(paid);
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

rc::Gen<std::string> KonSym()
{
    return rc::gen::element<std::string>("0308", "0308", "0008", "");
}

// The commands of one kind, joined into the property's list.
template <class... Commands>
struct TCommandList {};

template <class... A, class... B>
constexpr TCommandList<A..., B...> operator+(TCommandList<A...>, TCommandList<B...>)
{
    return {};
}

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

} // namespace orbela::test::books
