#include "ledger/modules/TdmC.h"

#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/schema/Schema.h"
#include "data/notify/NotifyEvents.h"
#include "ledger/modules/PeriodHandler.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/DenikRules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/table/FTable.h"

namespace orbela::ledger {

TdmC::TdmC(db::TSession& session)
    : TdmAbsSL(session, QStringLiteral("OrbelaCS"), QStringLiteral("OrbelaCL"))
{
    dmC = this;
    data::dmCModule = this;
}

TdmC::~TdmC()
{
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
}

void TdmC::OpenTables()
{
    OpenTable(TableByName(QStringLiteral("taCdenik")));
    OpenTable(TableByName(QStringLiteral("taCUzavop")));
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

} // namespace orbela::ledger
