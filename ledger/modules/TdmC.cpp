#include "ledger/modules/TdmC.h"

#include "data/forms/FormRegistry.h"
#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/schema/Schema.h"
#include "data/notify/NotifyEvents.h"
#include "ledger/modules/PeriodHandler.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/DenikRules.h"
#include "ledger/rules/DuplicateNumber.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/ReadCache.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/table/FTable.h"
#include "ledger/rules/Totals.h"
#include "ledger/rules/TrackedPeriodTotals.h"
#include "lib/sys/FSysUtils.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <algorithm>

namespace orbela::ledger {

TdmC::TdmC(db::TSession& session)
    : TdmAbsSL(session, QStringLiteral("OrbelaCS"), QStringLiteral("OrbelaCL"))
{
    dmC = this;
    data::dmCModule = this;
}

TdmC::~TdmC()
{
    WithdrawTrackedPeriodTotals(this);
    denikRules_.reset();
    notify_.clear();
    if (dmC == this)
        dmC = nullptr;
    if (data::dmCModule == this)
        data::dmCModule = nullptr;
}

void TdmC::Create()
{
    AddSchemaTables(schema::TablesCS(), true);
    // The journal lies in the ledger module's period.
    if (dmL)
        InstallPeriodHandler(TableByName(QStringLiteral("taCdenik")), *dmL);
    for (const char* name : {"taCdenik", "taCUzavop"})
        notify_.push_back(std::make_unique<data::TNotifyEvents>(DataSourceOf(QString::fromLatin1(name))));
    // The journal's rules, bound while the table is still closed; its totals
    // live in the ledger module's columns and kinds.
    if (dmL)
        denikRules_ = std::make_unique<TRulesBinding>(*this, taDenik(), ledger::DenikRules(*this, *dmL));
    // The columns' and kinds' turnovers count the rows of the tracked period.
    // A double-entry firm keeps no journal.
    RegisterTrackedPeriodTotals(this, [this](const TFirmValues& firm) {
        if (firm.TypOrganizace() != QLatin1String("P"))
            RecalcSledovaneObdobi(firm);
    });
    // The closing operations have no rules but their designation, split into
    // its series and number as every document's is (a series missing from
    // the list is refused), and the next number on a duplicate.
    lib::TFTable& uzavOp = taUzavOp();
    db::TField& doklad = uzavOp.FindField(QStringLiteral("Doklad"))
                             ? *uzavOp.FindField(QStringLiteral("Doklad"))
                             : uzavOp.AddDataField(QStringLiteral("Doklad"), db::TFieldType::ftUnknown);
    doklad.OnValidate = [](db::TField& f) {
        if (!dmL)
            return;
        db::TDataSet& ds = f.DataSet();
        dmL->SplitDokladFields(f, QStringLiteral("Uzávěrkové operace"), ds.FieldByName(QStringLiteral("DoklRada")),
                               ds.FieldByName(QStringLiteral("DoklCislo")));
    };
    // The kind's name beside its code.
    uzavOp.AddCalcField(QStringLiteral("CaNazevDruhu"), db::TFieldType::ftString, 30);
    uzavOp.OnCalcFields = [](db::TDataSet& ds) {
        const QString druh = ds.FieldByName(QStringLiteral("Druh")).AsString();
        const auto row = druh.isEmpty() || !dmL
                             ? std::nullopt
                             : dmL->Reads().ByKey(dmL->taDruhy(), QStringLiteral("Druh"), druh);
        ds.FieldByName(QStringLiteral("CaNazevDruhu"))
            .SetAsString(row ? row->AsString(QStringLiteral("Nazev")) : QString());
    };
    TDuplicateNumber duplicate;
    duplicate.Caption = [] { return QStringLiteral("Uzávěrkové operace"); };
    HookDuplicateNumber(*this, uzavOp, duplicate);
}

void TdmC::OpenTables()
{
    OpenTable(TableByName(QStringLiteral("taCdenik")));
    OpenTable(TableByName(QStringLiteral("taCUzavop")));
}


void TdmC::RefreshKindsTotals()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || *refreshPending_)
        return;
    *refreshPending_ = true;
    QMetaObject::invokeMethod(
        app,
        [pending = refreshPending_] {
            *pending = false;
            data::RefreshForms(QStringLiteral("RefreshTotals"));
        },
        Qt::QueuedConnection);
}

lib::TFTable& TdmC::taDenik() const
{
    return TableByName(QStringLiteral("taCdenik"));
}

lib::TFTable& TdmC::taUzavOp() const
{
    return TableByName(QStringLiteral("taCUzavop"));
}

// Around a document's write of its rows: a pending edit of the journal window
// is saved first with its own checks (a failure fails the document's save);
// then the guard is off, the confirmations are off and the link to the window's
// series is cleared, so the row is found whatever series the window shows.
template <class F>
void TdmC::WithGuardOff(F&& body)
{
    lib::TFTable& t = taDenik();
    if (t.State() == db::TDataSetState::dsEdit || t.State() == db::TDataSetState::dsInsert)
        t.Post();
    t.DisableControls();
    const TConfirmFlags confirm = DisableConfirm(t);
    db::TDataSource* master = t.MasterSource();
    const QString masterFields = t.MasterFields();
    guard_ = false;
    auto restore = [&] {
        if (t.State() == db::TDataSetState::dsEdit || t.State() == db::TDataSetState::dsInsert)
            t.Cancel();
        guard_ = true;
        if (master) {
            t.SetMasterFields(masterFields);
            t.SetMasterSource(master);
        }
        RestoreConfirm(t, confirm);
        t.EnableControls();
    };
    try {
        if (master)
            t.SetMasterSource(nullptr);
        body(t);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

bool TdmC::FindRow(const QString& rada, const QString& cislo, qint64 klic)
{
    lib::TFTable& t = taDenik();
    // The row by its primary key, beside the cursor (an index seek), then the
    // cursor put on it by bookmark.
    const auto row = ReadByKey(t, {QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), QStringLiteral("Klic")},
                               {rada, cislo, klic});
    if (!row)
        return false;
    return t.Locate(QStringLiteral("DoklRada;DoklCislo;Klic"), QVariantList{rada, cislo, klic});
}

bool TdmC::WriteDenikRadek(const QString& keyRada, const QString& keyCislo, qint64 keyKlic, const TDenikRadek& v)
{
    WithGuardOff([&](lib::TFTable& t) {
        if (FindRow(keyRada, keyCislo, keyKlic))
            t.Edit();
        else
            t.Append();
        auto text = [&t](const char* name, const QString& value) {
            db::TField& f = t.FieldByName(QLatin1String(name));
            if (value.isEmpty())
                f.Clear();
            else
                f.SetAsString(value);
        };
        auto date = [&t](const char* name, const QDate& value) {
            db::TField& f = t.FieldByName(QLatin1String(name));
            if (value.isValid())
                f.SetValue(value);
            else
                f.Clear();
        };
        auto number = [&t](const char* name, double value) { t.FieldByName(QLatin1String(name)).SetAsFloat(value); };
        // In this order: the document's direction and column come after its
        // kind, so they win over the kind's.
        text("DoklRada", v.DoklRada);
        text("DoklCislo", v.DoklCislo);
        t.FieldByName(QStringLiteral("Klic")).SetValue(v.Klic);
        date("Datum", v.Datum);
        text("Agenda", v.Agenda);
        text("Doklad", v.Doklad);
        text("DokladS", v.DokladS);
        text("DoklSRada", v.DoklSRada);
        text("DoklSCislo", v.DoklSCislo);
        text("VarSym", v.VarSym);
        text("Text", v.Text);
        text("Druh", v.Druh);
        text("SmerPlatby", v.SmerPlatby);
        text("Sloupec", v.Sloupec);
        text("Firma", v.Firma);
        text("Stredisko", v.Stredisko);
        text("Vykon", v.Vykon);
        text("Zakazka", v.Zakazka);
        text("Poznamka", v.Poznamka);
        number("Celkem", v.Celkem);
        date("DatumDPH", v.DatumDPH);
        text("TypDPH", v.TypDPH);
        number("ZaklDPHz", v.ZaklDPHz);
        number("DPHz", v.DPHz);
        number("ZaklDPHs", v.ZaklDPHs);
        number("DPHs", v.DPHs);
        number("BezDane", v.BezDane);
        t.Post();
    });
    return true;
}

bool TdmC::DeleteDenikRadek(const QString& rada, const QString& cislo, qint64 klic)
{
    WithGuardOff([&](lib::TFTable& t) {
        if (FindRow(rada, cislo, klic))
            t.Delete();
    });
    return true;
}


// --- rebuild of the journal's totals ------------------------------------------------------------

namespace {

// Sets the field of every row of the master to its sum (rows not in the map to 0).
void SetTotals(lib::TFTable& master, const QString& key, const QString& field, const QHash<QString, qint64>& sums)
{
    db::TDatabase* database = master.Database();
    const QString from = StoredTableName(master);
    if (!database || from.isEmpty())
        throw db::EDatabaseError(QStringLiteral("Tabulka %1 není dostupná.").arg(master.TableName()));
    db::TSession& session = database->Session();
    session.BeforeWrite();
    session.BumpTable(db::TableKey(*database, master.TableName()));
    db::TStmt zero(session, QStringLiteral("UPDATE %1 SET %2 = 0").arg(from, db::QuoteIdentifier(field)));
    zero.Run();
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        if (it.value() == 0)
            continue;
        db::TStmt st(session, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                  .arg(from, db::QuoteIdentifier(field), db::QuoteIdentifier(key)));
        st.BindAll({FromHundredths(it.value()), it.key()});
        st.Run();
    }
}

} // namespace

bool TdmC::SumAndWriteTotals(const TFirmValues& firm, const data::TProgressCallback& detail, const QString& caption)
{
    lib::TFTable& druhy = dmL->taDruhy();
    lib::TFTable& sloupce = dmL->taSloupce();
    lib::TFTable& denik = taDenik();
    // The transaction opens before the journal is read: the totals written are
    // absolute, so a row another station commits between the read and the
    // write would be lost from them. Read inside the transaction, the journal
    // stays as read until the totals commit (another station's save waits, or
    // is told the file is locked and saves again after).
    db::TDatabase& database = *sloupce.Database();
    database.StartTransaction();
    try {
        // The journal read once beside its cursor and summed in whole
        // hundredths per column and kind, as the postings add them.
        int count = 0;
        {
            db::TStmt st(Session(), QStringLiteral("SELECT count(*) FROM %1").arg(StoredTableName(denik)));
            count = st.Step() ? int(st.Int64(0)) : 0;
        }
        const int step = std::max(1, count / 100);
        QHash<QString, qint64> obrat, ps, druhObrat;
        bool cancelled = detail && !detail(0, count, caption);
        int done = 0;
        // Only the columns the totals rule reads, each row given to that rule.
        static const auto names = std::make_shared<const QStringList>(
            QStringList{QStringLiteral("Druh"), QStringLiteral("Sloupec"), QStringLiteral("SmerPlatby"),
                        QStringLiteral("Datum"), QStringLiteral("Celkem")});
        static const auto types = std::make_shared<const std::vector<db::TFieldType>>(std::vector<db::TFieldType>{
            db::TFieldType::ftString, db::TFieldType::ftString, db::TFieldType::ftString, db::TFieldType::ftDate,
            db::TFieldType::ftFloat});
        if (!cancelled) {
            db::TStmt rows(Session(), QStringLiteral("SELECT \"Druh\", \"Sloupec\", \"SmerPlatby\", \"Datum\", "
                                                     "\"Celkem\" FROM %1")
                                          .arg(StoredTableName(denik)));
            while (rows.Step()) {
                ++done;
                if (detail && done % step == 0 && !detail(done, count, caption)) {
                    cancelled = true;
                    break;
                }
                const TRecordValues row = TRecordValues::FromStored(
                    names, types, {rows.Column(0), rows.Column(1), rows.Column(2), rows.Column(3), rows.Column(4)}, 0);
                const TDenikContributions c = DenikContributions(row, firm);
                const QString sloupec = row.AsString(QStringLiteral("Sloupec"));
                obrat[sloupec] += ToHundredths(c.SloupecObrat);
                ps[sloupec] += ToHundredths(c.SloupecPS);
                druhObrat[row.AsString(QStringLiteral("Druh"))] += ToHundredths(c.DruhObrat);
            }
        }
        if (cancelled) {
            database.Rollback();
            return false;
        }
        if (AfterJournalRead)
            AfterJournalRead();
        // All the totals in the same transaction: a failure leaves the old ones.
        SetTotals(sloupce, QStringLiteral("Sloupec"), QStringLiteral("Obrat"), obrat);
        SetTotals(sloupce, QStringLiteral("Sloupec"), QStringLiteral("PS"), ps);
        SetTotals(druhy, QStringLiteral("Druh"), QStringLiteral("Obrat"), druhObrat);
        if (RebuildFault)
            RebuildFault();
        database.Commit();
    } catch (...) {
        database.Rollback();
        throw;
    }
    return true;
}

bool TdmC::RebuildTotals(const data::TProgressCallback& overall, const data::TProgressCallback& detail)
{
    const QString caption = QStringLiteral("Peněžní deník");
    if (overall && !overall(0, 1, QString()))
        return false;
    if (!dmL)
        return false;
    // The busy cursor belongs to the user interface's thread; on the
    // maintenance worker its progress window shows the work instead.
    struct TBusy {
        const bool on = !QCoreApplication::instance()
                        || QThread::currentThread() == QCoreApplication::instance()->thread();
        TBusy()
        {
            if (on)
                sys::WaitCursorOn();
        }
        ~TBusy()
        {
            if (on)
                sys::WaitCursorOff();
        }
    } busy;
    lib::TFTable& druhy = dmL->taDruhy();
    lib::TFTable& sloupce = dmL->taSloupce();
    lib::TFTable& denik = taDenik();
    // The three tables are taken for exclusive work; what was taken is given
    // back whatever happens.
    std::vector<lib::TFTable*> taken;
    auto release = [&taken] {
        for (auto it = taken.rbegin(); it != taken.rend(); ++it)
            (*it)->CloseForBatch();
        taken.clear();
    };
    for (lib::TFTable* t : {&druhy, &sloupce, &denik}) {
        if (!t->OpenForBatch(true)) {
            release();
            const QString text = QStringLiteral(
                "Nelze připravit tabulky pro údržbu aditivních vazeb, příčinou může být zablokování záznamu jiným "
                "procesem. Zkuste ukončit program a spustit znovu.");
            AskOutsideTransaction(QStringLiteral("RebuildAditivniVazby/") + text, [text] {
                sys::ErrorBox(QStringLiteral("Údržba aditivních změn"), text, sys::MB_OK);
                return false;
            });
            return false;
        }
        taken.push_back(t);
    }
    try {
        if (overall && !overall(1, 1, caption)) {
            release();
            return false;
        }
        // The firm values once, as stored now.
        if (!SumAndWriteTotals(TRulesBinding::ReadFirm(), detail, caption)) {
            release();
            return false;
        }
    } catch (...) {
        release();
        throw;
    }
    release();
    if (overall)
        overall(1, 1, QStringLiteral("Hotovo"));
    return true;
}

bool TdmC::RebuildAditivniVazby(const data::TProgressCallback& overall, const data::TProgressCallback& detail)
{
    return RebuildTotals(overall, detail);
}

void TdmC::RecalcSledovaneObdobi()
{
    RebuildTotals(nullptr, nullptr);
}

void TdmC::RecalcSledovaneObdobi(const TFirmValues& firm)
{
    if (dmL)
        SumAndWriteTotals(firm, nullptr, QString());
}

} // namespace orbela::ledger
