// The rebuild of the firm's running totals from its documents: the series'
// receipts, expenses and opening balances, the paid amounts of the
// receivables and payables, the bank statements' sums and, for a household,
// the journal the cash and bank documents post.
//
// It sums what the documents' own rules declare (DokladTotals.h, BankaRules.h)
// in whole hundredths, as the saves add them, so that a rebuilt total equals
// the one the saves kept, bit for bit. Each document table is read once in
// its key order with only the columns the amounts need; the sums are kept per
// master key in memory and every master row is written once, at the end.
// Everything is written in one transaction: a stop asked by a progress
// callback, or any error, leaves the totals and a household's journal as they
// were.

#include "ledger/modules/TdmL.h"

#include "data/global/Modules.h"
#include "data/modules/ModuleSeams.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmC.h"
#include "ledger/rules/BankaRules.h"
#include "ledger/rules/DokladTotals.h"
#include "ledger/rules/PokladnaRules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/Totals.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

#include <QHash>
#include <algorithm>

namespace orbela::ledger {

namespace {

const QString kA = QStringLiteral("A");

// A key of two texts as one hash key (the unit separator never occurs in a code).
QString PairKey(const QString& a, const QString& b)
{
    return a + QChar(0x1f) + b;
}

// The values of a row read for the walks, in the fields' form, under the names
// of the table's fields.
class TColumns {
public:
    TColumns(lib::TFTable& table, const QStringList& names) : from_(StoredTableName(table))
    {
        auto n = std::make_shared<QStringList>();
        auto t = std::make_shared<std::vector<db::TFieldType>>();
        QStringList quoted;
        for (const QString& name : names) {
            const db::TField& f = table.FieldByName(name);
            *n << f.FieldName();
            t->push_back(f.DataType());
            quoted << db::QuoteIdentifier(f.FieldName());
        }
        names_ = std::move(n);
        types_ = std::move(t);
        select_ = quoted.join(QStringLiteral(", "));
        if (const db::TIndexDef* p = table.IndexDefs().Primary()) {
            QStringList order;
            for (const QString& k : p->FieldList())
                order << db::QuoteIdentifier(k);
            order_ = order.join(QStringLiteral(", "));
        }
        if (order_.isEmpty())
            order_ = QStringLiteral("\"_rid\"");
        if (from_.isEmpty())
            throw db::EDatabaseError(QStringLiteral("Tabulka %1 není dostupná.").arg(table.TableName()));
    }
    const QString& From() const { return from_; }
    QString Select() const
    {
        return QStringLiteral("SELECT \"_rid\", %1 FROM %2 ORDER BY %3").arg(select_, from_, order_);
    }
    TRecordValues Row(const db::TStmt& st) const
    {
        QVariantList stored;
        stored.reserve(names_->size());
        for (qsizetype i = 0; i < names_->size(); ++i)
            stored << st.Column(int(i) + 1);
        return TRecordValues::FromStored(names_, types_, stored, st.Int64(0));
    }

private:
    QString from_, select_, order_;
    std::shared_ptr<const QStringList> names_;
    std::shared_ptr<const std::vector<db::TFieldType>> types_;
};

// One walk over a table: the record callback is told the count first and then
// every max(1, count div 100) records, by the walk's own counter. False when a
// callback stopped it.
bool Walk(db::TSession& session, const TColumns& columns, const QString& text, const data::TProgressCallback& records,
          const std::function<void(const TRecordValues&)>& visit)
{
    int count = 0;
    {
        db::TStmt st(session, QStringLiteral("SELECT count(*) FROM %1").arg(columns.From()));
        count = st.Step() ? int(st.Int64(0)) : 0;
    }
    const int step = std::max(1, count / 100);
    if (records && !records(0, count, text))
        return false;
    db::TStmt st(session, columns.Select());
    int done = 0;
    while (st.Step()) {
        visit(columns.Row(st));
        ++done;
        if (records && done % step == 0 && !records(done, count, text))
            return false;
    }
    return true;
}

// A series row: its stored totals and the sums the documents give.
struct TSeries {
    qint64 Rid = 0;
    bool Null = false; // a total not set at all is written as 0
    double PS = 0, Prijem = 0, Vydej = 0;
    qint64 SumPS = 0, SumPrijem = 0, SumVydej = 0;
};

// A receivable or payable: its direction, its stored paid amounts and the sums.
struct TPaid {
    qint64 Rid = 0;
    bool Null = false;
    QString Smer;
    double Uhrazeno = 0, UhrazVlastni = 0;
    qint64 SumUhrazeno = 0, SumUhrazVlastni = 0;
};

// A statement: what its items give, and its stored row.
struct TStatement {
    TRecordValues Row;
    TBankaSoucty Soucty;
};

// Writes a double field of one row by bookmark, only when it changed.
class TRowWriter {
public:
    TRowWriter(db::TSession& session, lib::TFTable& table, const QStringList& fields)
        : session_(session), table_(table)
    {
        QStringList sets;
        for (const QString& f : fields)
            sets << QStringLiteral("%1 = ?").arg(db::QuoteIdentifier(f));
        sql_ = QStringLiteral("UPDATE %1 SET %2 WHERE \"_rid\" = ?")
                   .arg(StoredTableName(table), sets.join(QStringLiteral(", ")));
    }
    void Write(const QVariantList& values, qint64 rid)
    {
        if (!st_) {
            session_.BeforeWrite();
            session_.BumpTable(db::TableKey(*table_.Database(), table_.TableName()));
            st_ = std::make_unique<db::TStmt>(session_, sql_);
        }
        st_->Reset();
        st_->BindAll(values);
        st_->Bind(int(values.size()) + 1, rid);
        st_->Run();
    }

private:
    db::TSession& session_;
    lib::TFTable& table_;
    QString sql_;
    std::unique_ptr<db::TStmt> st_;
};

// Appends the household's journal rows, as the postings write them, by one
// prepared statement (the journal is empty: nothing is located). Every stored
// field is written: the row's values, the audit stamp, and for the others
// what a post of the journal gives an unset field.
class TJournalWriter {
public:
    TJournalWriter(db::TSession& session, lib::TFTable& denik) : session_(session), denik_(denik)
    {
        QStringList cols, marks;
        for (int i = 0; i < denik.FieldCount(); ++i) {
            const db::TField& f = denik.Fields(i);
            if (f.FieldKind() != db::TFieldKind::fkData)
                continue;
            names_ << f.FieldName();
            types_.push_back(f.DataType());
            cols << db::QuoteIdentifier(f.FieldName());
            marks << QStringLiteral("?");
        }
        sql_ = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                   .arg(StoredTableName(denik), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        initNulls_ = denik.InitNullValues;
        // The rows are written now, by this user: the audit stamp as a post gives it.
        uzivatel_ = data::CurrentUserUID ? data::CurrentUserUID() : QString();
        zmeneno_ = lib::DateTimeToQDateTime(lib::Now());
    }
    void Clear()
    {
        Begin();
        session_.ExecSQL(QStringLiteral("DELETE FROM %1").arg(StoredTableName(denik_)));
    }
    void Append(const TDenikRadek& r)
    {
        Begin();
        if (!st_)
            st_ = std::make_unique<db::TStmt>(session_, sql_);
        st_->Reset();
        for (qsizetype i = 0; i < names_.size(); ++i) {
            const db::TFieldType type = types_[size_t(i)];
            QVariant v = db::TField::ToStored(type, Value(r, names_[i]));
            if (!v.isValid() || v.isNull()) {
                // A text column keeps "" for an empty text (columns are NOT NULL);
                // an unset number or mark is 0 where the journal's posts fill them.
                if (db::IsTextType(type))
                    v = QStringLiteral("");
                else if (initNulls_
                         && (type == db::TFieldType::ftFloat || type == db::TFieldType::ftInteger
                             || type == db::TFieldType::ftSmallint || type == db::TFieldType::ftBoolean))
                    v = 0;
            }
            st_->Bind(int(i) + 1, v);
        }
        st_->Run();
    }

private:
    static QVariant Date(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
    QVariant Value(const TDenikRadek& r, const QString& name) const
    {
        static const QHash<QString, std::function<QVariant(const TDenikRadek&)>> values{
            {QStringLiteral("DoklRada"), [](const TDenikRadek& r) { return QVariant(r.DoklRada); }},
            {QStringLiteral("DoklCislo"), [](const TDenikRadek& r) { return QVariant(r.DoklCislo); }},
            {QStringLiteral("Klic"), [](const TDenikRadek& r) { return QVariant(r.Klic); }},
            {QStringLiteral("Datum"), [](const TDenikRadek& r) { return Date(r.Datum); }},
            {QStringLiteral("Agenda"), [](const TDenikRadek& r) { return QVariant(r.Agenda); }},
            {QStringLiteral("Doklad"), [](const TDenikRadek& r) { return QVariant(r.Doklad); }},
            {QStringLiteral("DokladS"), [](const TDenikRadek& r) { return QVariant(r.DokladS); }},
            {QStringLiteral("DoklSRada"), [](const TDenikRadek& r) { return QVariant(r.DoklSRada); }},
            {QStringLiteral("DoklSCislo"), [](const TDenikRadek& r) { return QVariant(r.DoklSCislo); }},
            {QStringLiteral("VarSym"), [](const TDenikRadek& r) { return QVariant(r.VarSym); }},
            {QStringLiteral("Text"), [](const TDenikRadek& r) { return QVariant(r.Text); }},
            {QStringLiteral("Druh"), [](const TDenikRadek& r) { return QVariant(r.Druh); }},
            {QStringLiteral("SmerPlatby"), [](const TDenikRadek& r) { return QVariant(r.SmerPlatby); }},
            {QStringLiteral("Sloupec"), [](const TDenikRadek& r) { return QVariant(r.Sloupec); }},
            {QStringLiteral("Firma"), [](const TDenikRadek& r) { return QVariant(r.Firma); }},
            {QStringLiteral("Stredisko"), [](const TDenikRadek& r) { return QVariant(r.Stredisko); }},
            {QStringLiteral("Vykon"), [](const TDenikRadek& r) { return QVariant(r.Vykon); }},
            {QStringLiteral("Zakazka"), [](const TDenikRadek& r) { return QVariant(r.Zakazka); }},
            {QStringLiteral("Poznamka"), [](const TDenikRadek& r) { return QVariant(r.Poznamka); }},
            {QStringLiteral("Celkem"), [](const TDenikRadek& r) { return QVariant(r.Celkem); }},
            {QStringLiteral("DatumDPH"), [](const TDenikRadek& r) { return Date(r.DatumDPH); }},
            {QStringLiteral("TypDPH"), [](const TDenikRadek& r) { return QVariant(r.TypDPH); }},
            {QStringLiteral("ZaklDPHz"), [](const TDenikRadek& r) { return QVariant(r.ZaklDPHz); }},
            {QStringLiteral("DPHz"), [](const TDenikRadek& r) { return QVariant(r.DPHz); }},
            {QStringLiteral("ZaklDPHs"), [](const TDenikRadek& r) { return QVariant(r.ZaklDPHs); }},
            {QStringLiteral("DPHs"), [](const TDenikRadek& r) { return QVariant(r.DPHs); }},
            {QStringLiteral("BezDane"), [](const TDenikRadek& r) { return QVariant(r.BezDane); }},
        };
        if (name == QLatin1String("Uzivatel"))
            return uzivatel_.isEmpty() ? QVariant() : QVariant(uzivatel_);
        if (name == QLatin1String("Zmeneno"))
            return zmeneno_;
        const auto it = values.constFind(name);
        if (it == values.cend())
            return {};
        const QVariant v = it.value()(r);
        return v.typeId() == QMetaType::QString && v.toString().isEmpty() ? QVariant() : v;
    }
    void Begin()
    {
        if (begun_)
            return;
        begun_ = true;
        session_.BeforeWrite();
        session_.BumpTable(db::TableKey(*denik_.Database(), denik_.TableName()));
    }

    db::TSession& session_;
    lib::TFTable& denik_;
    QStringList names_;
    std::vector<db::TFieldType> types_;
    QString sql_, uzivatel_;
    QDateTime zmeneno_;
    bool initNulls_ = false;
    std::unique_ptr<db::TStmt> st_;
    bool begun_ = false;
};

// The preparation and the finish: the tables the rebuild writes in exclusive
// batch use, all of them or none, and everything put back on every way out.
class TRebuildScope {
public:
    TRebuildScope(TdmL& m, lib::TFTable* denik) : m_(m), denik_(denik) {}
    ~TRebuildScope()
    {
        try {
            Finish();
        } catch (...) {
            // A failure of the finish after another failure: the first one is told.
        }
    }

    bool Prepare()
    {
        if (data::dmLsys) {
            for (lib::TFTable* t : {&data::dmLsys->taMemo(), &data::dmLsys->taKlice(), &data::dmLsys->taMsg()})
                if (!t->Active())
                    data::dmLsys->OpenTable(*t);
            msg_ = &data::dmLsys->taMsg();
            msg_->DisableControls();
        }
        if (!m_.taDoklRady().Active())
            m_.OpenTables();
        checkObdobi_ = m_.CheckObdobi();
        periodOff_ = true;
        m_.SetCheckObdobi(false);
        std::vector<lib::TFTable*> tables{&m_.taDoklRady(), &m_.taPZ(), &m_.taPokladna(), &m_.taBanka(),
                                          &m_.taBankaP()};
        if (denik_)
            tables.push_back(denik_);
        for (lib::TFTable* t : tables) {
            if (!t->OpenForBatch(true)) {
                Release();
                return false;
            }
            taken_.push_back(t);
        }
        if (denik_)
            confirm_ = DisableConfirm(*denik_);
        return true;
    }

    void Finish()
    {
        if (finished_)
            return;
        finished_ = true;
        std::exception_ptr failure;
        try {
            Release();
        } catch (...) {
            failure = std::current_exception();
        }
        if (periodOff_)
            m_.SetCheckObdobi(checkObdobi_);
        if (msg_)
            msg_->EnableControls();
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    // The batch use ended in the reverse order, each table whatever the others do.
    void Release()
    {
        std::exception_ptr failure;
        const bool denikTaken = denik_ && std::find(taken_.begin(), taken_.end(), denik_) != taken_.end();
        for (auto it = taken_.rbegin(); it != taken_.rend(); ++it) {
            try {
                (*it)->CloseForBatch();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        taken_.clear();
        if (denikTaken && confirm_) {
            RestoreConfirm(*denik_, *confirm_);
            confirm_.reset();
        }
        if (failure)
            std::rethrow_exception(failure);
    }

    TdmL& m_;
    lib::TFTable* denik_;
    lib::TFTable* msg_ = nullptr;
    std::vector<lib::TFTable*> taken_;
    std::optional<TConfirmFlags> confirm_;
    bool checkObdobi_ = false, periodOff_ = false, finished_ = false;
};

} // namespace

bool TdmL::RebuildAditivniVazby(const data::TProgressCallback& tables, const data::TProgressCallback& records)
{
    if (tables && !tables(0, 3, QString()))
        return false;
    // A household's journal is written only from its cash and bank documents:
    // it is regenerated with them.
    const bool household = IsDomaci() && dmC;
    TRebuildScope scope(*this, household ? &dmC->taDenik() : nullptr);
    if (!scope.Prepare()) {
        // Nothing is open yet: the box is shown now (on the user interface's
        // thread when the maintenance worker asks).
        const QString text = QStringLiteral(
            "Nelze připravit tabulky pro údržbu aditivních vazeb, příčinou může být zablokování záznamu jiným "
            "procesem. Zkuste ukončit program a spustit znovu.");
        scope.Finish();
        AskOutsideTransaction(QStringLiteral("TdmL.RebuildAditivniVazby/") + text, [text] {
            sys::ErrorBox(QStringLiteral("Údržba aditivních změn"), text, sys::MB_OK);
            return false;
        });
        return false;
    }

    // The firm values once, as stored now: the tables' rules are off, and the
    // amounts are functions of the stored fields and these.
    const TFirmValues firm = TRulesBinding::ReadFirm();
    const QString druhPS = firm.DruhPS();
    db::TSession& session = Session();
    db::TDatabase& database = *taDoklRady().Database();
    const QString bankaText = NazevBanka();

    database.StartTransaction();
    try {
        // The masters, read once: their stored totals, to write only what differs.
        QHash<QString, TSeries> series;
        {
            TColumns c(taDoklRady(), {QStringLiteral("Rada"), QStringLiteral("PS"), QStringLiteral("Prijem"),
                                      QStringLiteral("Vydej")});
            db::TStmt st(session, c.Select());
            while (st.Step()) {
                const TRecordValues r = c.Row(st);
                TSeries& s = series[r.AsString(QStringLiteral("Rada"))];
                s.Rid = r.Rid();
                s.PS = double(r.AsFloat(QStringLiteral("PS")));
                s.Prijem = double(r.AsFloat(QStringLiteral("Prijem")));
                s.Vydej = double(r.AsFloat(QStringLiteral("Vydej")));
                s.Null = r.IsNull(QStringLiteral("PS")) || r.IsNull(QStringLiteral("Prijem"))
                         || r.IsNull(QStringLiteral("Vydej"));
            }
        }
        QHash<QString, TPaid> paid;
        {
            TColumns c(taPZ(), {QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo"), QStringLiteral("SmerPlatby"),
                                QStringLiteral("Uhrazeno"), QStringLiteral("UhrazVlastni")});
            db::TStmt st(session, c.Select());
            while (st.Step()) {
                const TRecordValues r = c.Row(st);
                TPaid& p = paid[PairKey(r.AsString(QStringLiteral("DoklSRada")), r.AsString(QStringLiteral("DoklSCislo")))];
                p.Rid = r.Rid();
                p.Smer = r.AsString(QStringLiteral("SmerPlatby"));
                p.Uhrazeno = double(r.AsFloat(QStringLiteral("Uhrazeno")));
                p.UhrazVlastni = double(r.AsFloat(QStringLiteral("UhrazVlastni")));
                p.Null = r.IsNull(QStringLiteral("Uhrazeno")) || r.IsNull(QStringLiteral("UhrazVlastni"));
            }
        }
        auto paidOf = [&paid](const TRecordValues& row) -> TPaid* {
            const QString rada = row.AsString(QStringLiteral("DoklSRada"));
            const QString cislo = row.AsString(QStringLiteral("DoklSCislo"));
            if (rada.isEmpty() && cislo.isEmpty())
                return nullptr;
            auto it = paid.find(PairKey(rada, cislo));
            return it == paid.end() ? nullptr : &it.value();
        };
        std::optional<TJournalWriter> journal;
        if (household) {
            journal.emplace(session, dmC->taDenik());
            journal->Clear();
        }

        bool stopped = tables && !tables(1, 3, NazevPokladna);
        // The cash walk: the series split by the opening-balance kind, the
        // signed paid amount with the paid document's direction.
        if (!stopped) {
            QStringList cols{QStringLiteral("DoklRada"), QStringLiteral("Castka"), QStringLiteral("SmerPlatby"),
                             QStringLiteral("Druh"), QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo"),
                             QStringLiteral("Kurz"), QStringLiteral("KurzMn")};
            if (household)
                cols << QStringLiteral("ZpusobUctovani") << QStringLiteral("CastkaVlastni") << QStringLiteral("DoklCislo")
                     << QStringLiteral("Datum")
                     << QStringLiteral("Doklad") << QStringLiteral("DokladS") << QStringLiteral("VarSym")
                     << QStringLiteral("Text") << QStringLiteral("Sloupec") << QStringLiteral("Firma")
                     << QStringLiteral("Stredisko") << QStringLiteral("Vykon") << QStringLiteral("Zakazka")
                     << QStringLiteral("Poznamka") << QStringLiteral("DatumDPH") << QStringLiteral("TypDPH")
                     << QStringLiteral("ZaklDPHz") << QStringLiteral("DPHz") << QStringLiteral("ZaklDPHs")
                     << QStringLiteral("DPHs") << QStringLiteral("BezDane");
            const TColumns c(taPokladna(), cols);
            stopped = !Walk(session, c, NazevPokladna, records, [&](const TRecordValues& row) {
                TPaid* p = paidOf(row);
                const TDokladAmounts a = DokladAmounts(row, firm, p ? p->Smer : QString());
                auto s = series.find(row.AsString(QStringLiteral("DoklRada")));
                if (s != series.end()) {
                    s->SumPrijem += ToHundredths(a.Prijem);
                    s->SumVydej += ToHundredths(a.Vydej);
                    s->SumPS += ToHundredths(a.PS);
                }
                if (p) {
                    p->SumUhrazeno += ToHundredths(a.Zn);
                    p->SumUhrazVlastni += ToHundredths(a.VlastniZn);
                }
                if (journal && row.AsString(QStringLiteral("ZpusobUctovani")) == kA)
                    journal->Append(PokladnaDenikRadek(row));
            });
            if (!stopped && RebuildFault)
                RebuildFault(1);
        }

        // The statements, read once: their rates price the items, their date
        // and designation date the household's journal rows, and the items'
        // sums are gathered into them.
        std::vector<TStatement> statements;
        QHash<QString, size_t> statementIndex;
        if (!stopped) {
            const TColumns c(taBanka(), {QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), QStringLiteral("Doklad"),
                                         QStringLiteral("Datum"), QStringLiteral("Kurz"), QStringLiteral("KurzMn"),
                                         QStringLiteral("PocetPolozek"), QStringLiteral("CelkemKredit"),
                                         QStringLiteral("CelkemDebet"), QStringLiteral("ZaznamPS")});
            db::TStmt st(session, c.Select());
            while (st.Step()) {
                TStatement s;
                s.Row = c.Row(st);
                statementIndex.insert(
                    PairKey(s.Row.AsString(QStringLiteral("DoklRada")), s.Row.AsString(QStringLiteral("DoklCislo"))),
                    statements.size());
                statements.push_back(std::move(s));
            }
        }

        stopped = stopped || (tables && !tables(2, 3, bankaText));
        // The item walk: the paid amounts at the statement's rate, the
        // statement's sums, the household's journal rows.
        if (!stopped) {
            QStringList cols{QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), QStringLiteral("Castka"),
                             QStringLiteral("SmerPlatby"), QStringLiteral("Druh"), QStringLiteral("DoklSRada"),
                             QStringLiteral("DoklSCislo")};
            if (household)
                cols << QStringLiteral("ZpusobUctovani") << QStringLiteral("CastkaVlastni") << QStringLiteral("Klic")
                     << QStringLiteral("DokladS")
                     << QStringLiteral("VarSym") << QStringLiteral("Text") << QStringLiteral("Sloupec")
                     << QStringLiteral("Firma") << QStringLiteral("Stredisko") << QStringLiteral("Vykon")
                     << QStringLiteral("Zakazka") << QStringLiteral("Poznamka");
            const TColumns c(taBankaP(), cols);
            QString lastKey;
            TStatement* statement = nullptr;
            std::optional<TRecordValues> statementRow;
            stopped = !Walk(session, c, bankaText, records, [&](const TRecordValues& item) {
                // The items come in their statements' order: one look-up per statement.
                const QString key =
                    PairKey(item.AsString(QStringLiteral("DoklRada")), item.AsString(QStringLiteral("DoklCislo")));
                if (key != lastKey) {
                    lastKey = key;
                    auto it = statementIndex.constFind(key);
                    statement = it == statementIndex.cend() ? nullptr : &statements[it.value()];
                    statementRow = statement ? std::optional<TRecordValues>(statement->Row) : std::nullopt;
                }
                if (TPaid* p = paidOf(item)) {
                    p->SumUhrazeno += ToHundredths(BankaPZn(item, p->Smer));
                    p->SumUhrazVlastni += ToHundredths(BankaPVlastniZn(item, p->Smer, statementRow, firm));
                }
                if (statement)
                    statement->Soucty.Add(item, druhPS);
                // An item without a kind (an imported one not completed yet)
                // is posted by its own save once it has one.
                if (journal && item.AsString(QStringLiteral("ZpusobUctovani")) == kA
                    && !item.AsString(QStringLiteral("Druh")).isEmpty())
                    journal->Append(BankaPDenikRadek(item, statement ? statement->Row : TRecordValues()));
            });
            if (!stopped && RebuildFault)
                RebuildFault(2);
        }

        stopped = stopped || (tables && !tables(3, 3, bankaText));
        // The statement walk: each statement's sums as its items give them,
        // and what it then adds to its series.
        if (!stopped) {
            TRowWriter write(session, taBanka(),
                             {QStringLiteral("PocetPolozek"), QStringLiteral("CelkemKredit"),
                              QStringLiteral("CelkemDebet"), QStringLiteral("ZaznamPS")});
            const int count = int(statements.size());
            const int step = std::max(1, count / 100);
            stopped = records && !records(0, count, bankaText);
            for (int i = 0; i < count && !stopped; ++i) {
                TStatement& s = statements[size_t(i)];
                TRecordValues& row = s.Row;
                const qint64 pocet = s.Soucty.Pocet;
                const double kredit = FromHundredths(ToHundredths(s.Soucty.Kredit));
                const double debet = FromHundredths(ToHundredths(s.Soucty.Debet));
                const bool zaznamPS = s.Soucty.ZaznamPS;
                if (row.IsNull(QStringLiteral("PocetPolozek")) || row.AsInteger(QStringLiteral("PocetPolozek")) != pocet
                    || row.IsNull(QStringLiteral("CelkemKredit")) || double(row.AsFloat(QStringLiteral("CelkemKredit"))) != kredit
                    || row.IsNull(QStringLiteral("CelkemDebet")) || double(row.AsFloat(QStringLiteral("CelkemDebet"))) != debet
                    || row.IsNull(QStringLiteral("ZaznamPS")) || row.AsBoolean(QStringLiteral("ZaznamPS")) != zaznamPS) {
                    write.Write({pocet, kredit, debet, zaznamPS ? 1 : 0}, row.Rid());
                    row.SetValue(QStringLiteral("PocetPolozek"), pocet);
                    row.SetValue(QStringLiteral("CelkemKredit"), kredit);
                    row.SetValue(QStringLiteral("CelkemDebet"), debet);
                    row.SetValue(QStringLiteral("ZaznamPS"), zaznamPS);
                }
                auto ser = series.find(row.AsString(QStringLiteral("DoklRada")));
                if (ser != series.end()) {
                    const TBankaAmounts a = BankaAmounts(row);
                    ser->SumPrijem += ToHundredths(a.Prijem);
                    ser->SumVydej += ToHundredths(a.Vydej);
                    ser->SumPS += ToHundredths(a.PS);
                }
                if (records && (i + 1) % step == 0 && !records(i + 1, count, bankaText))
                    stopped = true;
            }
            if (!stopped && RebuildFault)
                RebuildFault(3);
        }

        if (stopped) {
            database.Rollback();
            scope.Finish();
            return false;
        }
        // Every master row once, where its total changed.
        {
            TRowWriter write(session, taDoklRady(),
                             {QStringLiteral("PS"), QStringLiteral("Prijem"), QStringLiteral("Vydej")});
            for (const TSeries& s : std::as_const(series)) {
                const double ps = FromHundredths(s.SumPS), prijem = FromHundredths(s.SumPrijem),
                             vydej = FromHundredths(s.SumVydej);
                if (s.Null || ps != s.PS || prijem != s.Prijem || vydej != s.Vydej)
                    write.Write({ps, prijem, vydej}, s.Rid);
            }
        }
        {
            TRowWriter write(session, taPZ(), {QStringLiteral("Uhrazeno"), QStringLiteral("UhrazVlastni")});
            for (const TPaid& p : std::as_const(paid)) {
                const double u = FromHundredths(p.SumUhrazeno), v = FromHundredths(p.SumUhrazVlastni);
                if (p.Null || u != p.Uhrazeno || v != p.UhrazVlastni)
                    write.Write({u, v}, p.Rid);
            }
        }
        if (RebuildFault)
            RebuildFault(4);
        database.Commit();
    } catch (...) {
        database.Rollback();
        throw;
    }
    scope.Finish();
    if (tables)
        tables(3, 3, QStringLiteral("Hotovo"));
    return true;
}

} // namespace orbela::ledger
