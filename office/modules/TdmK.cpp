/*
 * Sets up the office tables and everything attached to them. The constructor publishes the module
 * in two global pointers; Create then registers the tables and attaches period handlers,
 * notification hubs, rules and the totals callback, in that order, because the later steps look
 * tables up by name. OpenTables comes after Create, since it opens what Create registered and
 * prepares the key counters. The destructor undoes the attachments in reverse.
 */
#include "office/modules/TdmK.h"

#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/notify/NotifyEvents.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/PeriodHandler.h"
#include "ledger/rules/ReadCache.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/TrackedPeriodTotals.h"
#include "office/rules/OfficeRules.h"

namespace orbela::office {

namespace {

// The module's tables: component, file, master component and the detail's
// fields linked to it. All live in the shared folder.
struct TTableSpec {
    const char* Component;
    const char* File;
    // Empty, like MasterFields, for a table that is not a detail.
    const char* Master;
    const char* MasterFields;
};

// Components are looked up by these names elsewhere in the module, so a renamed entry must be
// changed there too. OpenTables opens neither taPosta nor taTskpD.
constexpr TTableSpec kTables[] = {
    {"taAuta", "Kauta.DB", "", ""},         {"taCesty", "Kcesty.DB", "", ""},
    {"taJizdy", "Kjizdy.DB", "", ""},       {"taPosta", "Kposta.DB", "", ""},
    {"taTypySP", "KTypySP.DB", "", ""},     {"taSpotreby", "KSpotreb.DB", "", ""},
    {"taTskpM", "KtskpM.DB", "", ""},       {"taTskpD", "KtskpD.DB", "taTskpM", "Stanice;Klic"},
};

// The tables the office windows edit: each has a notification hub (ne + the
// short name) and asks for the user's confirmations.
constexpr const char* kEdited[] = {"Auta", "Jizdy", "Cesty", "TypySP", "Spotreby"};

// "Auta" gives "taAuta", the component name used in kTables.
QString Component(const char* shortName) { return QStringLiteral("ta") + QLatin1String(shortName); }

} // namespace

TdmK::TdmK(db::TSession& session)
    : TdmAbsSL(session, QStringLiteral("OrbelaKS"), QStringLiteral("OrbelaKL")), reads_(std::make_unique<ledger::TReadCache>())
{
    // Set here, so both pointers are already valid when Create runs.
    dmK = this;
    data::dmKModule = this;
}

TdmK::~TdmK()
{
    // The registered callback captures this, so it is withdrawn before the parts of the module go.
    // The rules follow, then the hubs, while the base class with its tables still exists.
    ledger::WithdrawTrackedPeriodTotals(this);
    rules_.clear();
    notify_.clear();
    // Cleared only when it still points here; a module created later keeps its own pointer.
    if (dmK == this)
        dmK = nullptr;
    if (data::dmKModule == this)
        data::dmKModule = nullptr;
}

void TdmK::Create()
{
    for (const TTableSpec& t : kTables) {
        data::TTableEntry e;
        e.ComponentName = QLatin1String(t.Component);
        e.TableName = QLatin1String(t.File);
        e.Shared = true;
        e.MasterComponent = QLatin1String(t.Master);
        e.MasterFields = QLatin1String(t.MasterFields);
        AddTable(e);
    }
    // TableByName needs the entries added above.
    for (const char* name : {"taJizdy", "taSpotreby"})
        ledger::InstallPeriodHandler(TableByName(QLatin1String(name)), *this);
    for (const char* name : kEdited)
        notify_.emplace_back(QStringLiteral("ne") + QLatin1String(name),
                             std::make_unique<data::TNotifyEvents>(DataSourceOf(Component(name))));
    // The tables' rules, bound while the tables are still closed.
    rules_ = BindOfficeRules(*this);
    // What a trip or reading adds to its master counts only in the tracked period.
    ledger::RegisterTrackedPeriodTotals(this, [this](const ledger::TFirmValues& firm) { SumAndWriteTotals(firm); });
}

void TdmK::HookPostErrors()
{
    // The base's handler is hooked first and the rules' handlers after it; Create must have bound
    // the rules by then, or the loop has none to hook.
    TdmAbsSL::HookPostErrors();
    for (const auto& r : rules_)
        r->HookPostError();
}

ledger::TRulesBinding* TdmK::Rules(const lib::TFTable& table) const
{
    // Compared by address, so an equally named table of another module finds nothing.
    for (const auto& r : rules_)
        if (&r->Table() == &table)
            return r.get();
    return nullptr;
}

db::TDataSource& TdmK::DataSource(const QString& shortName)
{
    return DataSourceOf(QStringLiteral("ta") + shortName);
}

data::TNotifyEvents* TdmK::Notify(const QString& hubName) const
{
    // Hub names match regardless of case: "NEAUTA" finds "neAuta".
    for (const auto& [name, hub] : notify_)
        if (name.compare(hubName, Qt::CaseInsensitive) == 0)
            return hub.get();
    return nullptr;
}

void TdmK::OpenTables()
{
    for (const char* name : {"taAuta", "taJizdy", "taTypySP", "taSpotreby", "taCesty"})
        OpenTable(TableByName(QLatin1String(name)));
    // Without the system module the tables are open all the same, but no key counter is prepared.
    if (!data::dmLsys)
        return;
    // taTskpM is open only while its counter is prepared; the trips and readings were opened in
    // the loop above and stay open.
    auto& items = TableByName(QStringLiteral("taTskpM"));
    OpenTable(items);
    data::dmLsys->InitKeyCounter(&items);
    items.Close();
    data::dmLsys->InitKeyCounter(&TableByName(QStringLiteral("taJizdy")));
    data::dmLsys->InitKeyCounter(&TableByName(QStringLiteral("taSpotreby")));
}

void TdmK::SetConfirmFlags(bool confirmPost, bool confirmDelete)
{
    // Tables outside kEdited keep their flags, and a name that FindTable does not find is skipped.
    for (const char* name : kEdited)
        if (auto* t = FindTable(Component(name))) {
            t->ConfirmUsrPost = confirmPost;
            t->ConfirmUsrDelete = confirmDelete;
        }
}

} // namespace orbela::office
