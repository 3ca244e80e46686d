#include "data/global/TdmG.h"
#include "data/global/FirmCopyRecord.h"

#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/modules/ModuleSeams.h"
#include "data/notify/NotifyEvents.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "data/schema/SchemaUpgrade.h"
#include "data/system/TdmLsys.h"
#include "data/utils/GeneralUtils.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/db/DatabaseDataSets.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace orbela::data {

namespace {

struct TComponent {
    const char* component;
    const char* file;
    bool shared;
    const char* master;
    const char* masterFields;
};

// In the order in which OpenTables opens them.
const TComponent kComponents[] = {
    {"taObce", "Gobce.DB", false, "", ""},
    {"taBanky", "Gbanky.DB", false, "", ""},
    {"taPravFrm", "GPravFrm.DB", false, "", ""},
    {"taFinUrad", "GFinUrad.DB", false, "", ""},
    {"taSvatky", "GSvatky.DB", false, "", ""},
    {"taKalendar", "GKalend.DB", true, "", ""},
    {"taDph", "Gdph.DB", false, "", ""},
    {"taParRok", "Gparrok.DB", false, "", ""},
    {"taParSD", "Gparsd.DB", false, "", ""},
    {"taZalDan", "GZaldan.DB", false, "", ""},
    {"taZalDanR", "GZaldan.DB", false, "", ""},
    {"taUcFirmy", "GUcFirmy.DB", false, "", ""},
    {"taPohledy", "GZwP.DB", false, "", ""},
    {"taPohlData", "GZwPData.DB", false, "taPohledy", "PohledID"},
    {"taPohlSloupce", "GZwPSlpc.DB", false, "taPohlData", "PohledID;DataID"},
    {"taFiltry", "GZwFltry.DB", false, "", ""},
    {"taFiltr", "GZwFiltr.DB", false, "taFiltry", "FilterNo"},
    {"taTables", "GZTables.DB", false, "", ""},
    {"taFields", "GZFields.DB", false, "", ""},
    {"taUzivatele", "GUziv.DB", true, "", ""},
    {"taLogStanice", "GLogSt.DB", true, "", ""},
    {"taTexty", "Gtexty.DB", false, "", ""},
    {"taIeTables", "GZieTbls.DB", false, "", ""},
    {"taIeFields", "GZieFlds.DB", false, "taIeTables", "Program;LTable"},
};

// Opened at creation (the rest on demand).
const char* const kOpened[] = {"taObce",      "taBanky",   "taPravFrm",    "taFinUrad",   "taSvatky",
                               "taKalendar",  "taDph",     "taParRok",     "taParSD",     "taZalDan",
                               "taZalDanR",   "taPohledy", "taPohlData",   "taPohlSloupce", "taFiltry",
                               "taFiltr",     "taTables",  "taFields",     "taUzivatele", "taLogStanice"};

// Data sources with a change-notification hub (windows of the code lists watch them).
const std::pair<const char*, const char*> kHubs[] = {
    {"dsTexty", "taTexty"},       {"dsKalendar", "taKalendar"}, {"dsObce", "taObce"},
    {"dsBanky", "taBanky"},       {"dsPravFrm", "taPravFrm"},   {"dsFinUrad", "taFinUrad"},
    {"dsDph", "taDph"},           {"dsParRok", "taParRok"},     {"dsParSD", "taParSD"},
    {"dsZaldan", "taZalDan"},     {"dsLogStanice", "taLogStanice"},
};

QString L1(const char* s) { return QString::fromLatin1(s); }

TDeviceOfFn& DeviceSource()
{
    static TDeviceOfFn source;
    return source;
}

QString DeviceOf(const QString& folder)
{
    if (DeviceSource())
        return DeviceSource()(folder);
    return QString::fromUtf8(QStorageInfo(folder).device());
}

} // namespace

TDeviceOfFn SetDeviceSource(TDeviceOfFn source)
{
    TDeviceOfFn previous = std::move(DeviceSource());
    DeviceSource() = std::move(source);
    return previous;
}

std::vector<TdmAbs*> FirmDataModules()
{
    std::vector<TdmAbs*> r;
    for (TdmAbs* m : {static_cast<TdmAbs*>(dmLsys), dmLModule, dmCModule, dmKModule})
        if (m)
            r.push_back(m);
    return r;
}

TdmG::TdmG(db::TSession& session)
    : TdmAbsSL(session, QStringLiteral("OrbelaGS"), QStringLiteral("OrbelaGL"))
{
    dmG = this;
    SetGlobalDataModule(this);
    data::HookSysEvents = [](TdmAbs& module) {
        if (dmG)
            dmG->HookSysEvents(module);
        else
            DefaultHookSysEvents(module);
    };
    data::IsFieldReadOnly = [](db::TField& field) { return dmG ? dmG->IsFieldReadOnly(field) : false; };
}

TdmG::~TdmG()
{
    notify_.clear();
    if (dmG == this) {
        dmG = nullptr;
        SetGlobalDataModule(nullptr);
        data::HookSysEvents = DefaultHookSysEvents;
        data::IsFieldReadOnly = nullptr;
    }
}

void TdmG::Create()
{
    for (const auto& c : kComponents) {
        TTableEntry e;
        e.ComponentName = L1(c.component);
        e.TableName = L1(c.file);
        e.Shared = c.shared;
        e.MasterComponent = L1(c.master);
        e.MasterFields = L1(c.masterFields);
        AddTable(e);
    }
    InstallHandlers();
    {
        // The program data files are brought to this program's tables before
        // the first of them opens.
        schema::TDataUpgrade upgrade(Session());
        if (upgrade.UpgradeProgramData(DataPrgDir(), SharedDataPrgDir(), createConnectError_))
            ConnectData(DataPrgDir(), SharedDataPrgDir(), createConnectError_);
    }
    // What copies of a firm's data killed part way made in their new folders
    // goes at the start, before anyone can open or list those folders.
    if (createConnectError_.isEmpty())
        RemoveKilledFirmCopies(*this, DataDir());
    for (const auto& [source, table] : kHubs)
        notify_.emplace_back(L1(source), std::make_unique<TNotifyEvents>(DataSourceOf(L1(table))));
}

TNotifyEvents* TdmG::Notify(const QString& dataSourceName) const
{
    for (const auto& [name, hub] : notify_)
        if (name.compare(dataSourceName, Qt::CaseInsensitive) == 0)
            return hub.get();
    return nullptr;
}

void TdmG::OpenTables()
{
    for (const char* name : kOpened)
        OpenTable(TableByName(L1(name)));
    auto& firms = TableByName(QStringLiteral("taUcFirmy"));
    OpenTable(firms);
    firms.Close();
    auto& kal = TableByName(QStringLiteral("taKalendar"));
    kal.FieldByName(QStringLiteral("Datum")).OnSetText = DatumSetText;
    auto& dph = TableByName(QStringLiteral("taDph"));
    dph.FieldByName(QStringLiteral("DatumDPH")).OnSetText = DatumSetText;
    auto& obce = TableByName(QStringLiteral("taObce"));
    obce.FieldByName(QStringLiteral("Obec")).OnChange = [this](db::TField& f) {
        CheckObec(&f);
        if (!MsgErrors.IsEmpty())
            sys::ShowErrorList(QString(), MsgErrors.Texts());
        StoreObecMsgs(&f);
    };
}

void TdmG::SetConfirmFlags(bool confirmPost, bool confirmDelete)
{
    for (const char* name : {"taTexty", "taObce", "taBanky", "taPravFrm", "taFinUrad"}) {
        auto& t = TableByName(L1(name));
        t.ConfirmUsrPost = confirmPost;
        t.ConfirmUsrDelete = confirmDelete;
    }
}

// --- VAT ------------------------------------------------------------------------------------------

QVariant TdmG::VatField(lib::TDateTime date, const QString& field)
{
    return VatFields(date, {field}).value(0);
}

QVariantList TdmG::VatFields(lib::TDateTime date, const QStringList& fields)
{
    auto& dph = TableByName(QStringLiteral("taDph"));
    QVariantList values;
    if (!dph.Active()) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            values.append(QVariant());
        return values;
    }
    const QVariant day = db::TField::ToStored(db::TFieldType::ftDate, lib::DateTimeToQDate(date));
    const QString from = dph.QualifiedName();
    QStringList columns;
    for (const QString& f : fields)
        columns << db::QuoteIdentifier(f);
    const QString select = columns.join(QStringLiteral(", "));
    qint64 rid = 0;
    QVariantList stored;
    auto pick = [&](const QString& where, const char* order) {
        db::TStmt st(Session(), QStringLiteral("SELECT \"_rid\", %1 FROM %2 %3 ORDER BY \"DatumDPH\" %4, \"_rid\" %4 LIMIT 1")
                                    .arg(select, from, where, L1(order)));
        if (!where.isEmpty())
            st.Bind(1, day);
        if (!st.Step())
            return false;
        rid = st.Int64(0);
        for (qsizetype i = 0; i < fields.size(); ++i)
            stored.append(st.Column(int(i) + 1));
        return true;
    };
    const bool found = pick(QStringLiteral("WHERE \"DatumDPH\" <= ?"), "DESC") || pick(QString(), "ASC");
    if (found && dph.State() == db::TDataSetState::dsBrowse) {
        dph.SetIndexName(QString());
        dph.GotoBookmark(QByteArray::number(rid));
        for (const QString& f : fields)
            values.append(dph.FieldByName(f).Value());
        return values;
    }
    // Not found, or edited or inserted: answered beside the user's record.
    for (qsizetype i = 0; i < fields.size(); ++i)
        values.append(db::TField::FromStored(dph.FieldByName(fields[i]).DataType(), found ? stored.value(i) : QVariant()));
    return values;
}

TdmG::TVatRates TdmG::GetVatRates(lib::TDateTime d)
{
    const QVariantList v = VatFields(d, {QStringLiteral("SazbaDPHz"), QStringLiteral("SazbaDPHs"), QStringLiteral("OznDPHz"),
                                         QStringLiteral("OznDPHs"), QStringLiteral("OznDPH0"), QStringLiteral("ZkrDPHz"),
                                         QStringLiteral("ZkrDPHs"), QStringLiteral("ZkrDPH0")});
    TVatRates r;
    r.SazbaDPHz = v.value(0).toDouble();
    r.SazbaDPHs = v.value(1).toDouble();
    r.OznDPHz = v.value(2).toString();
    r.OznDPHs = v.value(3).toString();
    r.OznDPH0 = v.value(4).toString();
    r.ZkrDPHz = v.value(5).toString();
    r.ZkrDPHs = v.value(6).toString();
    r.ZkrDPH0 = v.value(7).toString();
    return r;
}

double TdmG::GetSazbaDPHz(lib::TDateTime d) { return VatField(d, QStringLiteral("SazbaDPHz")).toDouble(); }
double TdmG::GetSazbaDPHs(lib::TDateTime d) { return VatField(d, QStringLiteral("SazbaDPHs")).toDouble(); }
QString TdmG::GetOznDPHz(lib::TDateTime d) { return VatField(d, QStringLiteral("OznDPHz")).toString(); }
QString TdmG::GetOznDPHs(lib::TDateTime d) { return VatField(d, QStringLiteral("OznDPHs")).toString(); }
QString TdmG::GetOznDPH0(lib::TDateTime d) { return VatField(d, QStringLiteral("OznDPH0")).toString(); }
QString TdmG::GetZkrDPHz(lib::TDateTime d) { return VatField(d, QStringLiteral("ZkrDPHz")).toString(); }
QString TdmG::GetZkrDPHs(lib::TDateTime d) { return VatField(d, QStringLiteral("ZkrDPHs")).toString(); }
QString TdmG::GetZkrDPH0(lib::TDateTime d) { return VatField(d, QStringLiteral("ZkrDPH0")).toString(); }

// --- broadcasts ---------------------------------------------------------------------------------------

void TdmG::SetConfirmFlagsAll(bool confirmPost, bool confirmDelete)
{
    for (TdmAbs* m : {dmLModule, dmCModule, dmKModule})
        if (m)
            m->SetConfirmFlags(confirmPost, confirmDelete);
}

void TdmG::SetSepThousandAll(bool value)
{
    SetSepThousand(value);
    for (TdmAbs* m : {dmLModule, dmCModule, dmKModule})
        if (m)
            m->SetSepThousand(value);
}

void TdmG::WriteSettingsAll(ini::TIniFile& ini)
{
    WriteSettings(ini);
    for (TdmAbs* m : {dmLModule, dmCModule, dmKModule})
        if (m)
            m->WriteSettings(ini);
}

void TdmG::ReadSettingsAll(ini::TIniFile& ini)
{
    ReadSettings(ini);
    for (TdmAbs* m : {dmLModule, dmCModule, dmKModule})
        if (m)
            m->ReadSettings(ini);
}

bool TdmG::ConnectFirma(const QString& localRoot, const QString& sharedRoot, QString& error,
                        const QString& firmName)
{
    sys::TWaitCursor busy;
    error.clear();
    const auto modules = FirmDataModules();
    // The old firm's files are released first: the session holds a few files at a
    // time, and two firms at once would not fit.
    for (TdmAbs* m : modules)
        m->DisconnectData();
    // The firm's files are brought to this program's tables before any module
    // opens one; they stay attached until the modules have connected.
    schema::TDataUpgrade upgrade(Session());
    // All or nothing: every firm module goes back to where it was (the new
    // firm's files let go first: the session holds only a few files at a time).
    auto back = [&] {
        upgrade.Release();
        for (TdmAbs* m : modules)
            m->DisconnectData();
        if (firmRootsKnown_) {
            for (TdmAbs* m : modules) {
                QString ignored;
                if (!m->ConnectData(firmLocalRoot_, firmSharedRoot_, ignored)) {
                    // Half connected is no firm: none is, and none is recorded.
                    for (TdmAbs* d : modules)
                        d->DisconnectData();
                    firmRootsKnown_ = false;
                    firmLocalRoot_.clear();
                    firmSharedRoot_.clear();
                    break;
                }
            }
        }
        return false;
    };
    // A copy into the firm's folders (a move of its data) killed half way
    // left its temporary files there; they go as the firm opens.
    for (const QString& sub : schema::FirmModuleFolders())
        db::RemoveDeadCopies(QDir(sub.endsWith(QLatin1String("/S")) ? sharedRoot : localRoot).filePath(sub));
    const QString name = firmName.isEmpty() ? QFileInfo(QDir::cleanPath(localRoot)).fileName() : firmName;
    if (!upgrade.UpgradeFirm(localRoot, sharedRoot, name, error))
        return back();
    for (TdmAbs* m : modules) {
        QString e;
        if (m->ConnectData(localRoot, sharedRoot, e))
            continue;
        error = e.isEmpty() ? QStringLiteral("Data modulu %1 se nepodařilo připojit.").arg(m->ClassName()) : e;
        return back();
    }
    firmRootsKnown_ = true;
    firmLocalRoot_ = localRoot;
    firmSharedRoot_ = sharedRoot;
    CheckDiskSpace(localRoot, 30, true, false);
    if (DeviceOf(localRoot).compare(DeviceOf(sharedRoot), Qt::CaseInsensitive) != 0)
        CheckDiskSpace(sharedRoot, 30, true, false);
    return true;
}

void TdmG::DisconnectFirma()
{
    for (TdmAbs* m : FirmDataModules())
        m->DisconnectData();
    firmRootsKnown_ = false;
    firmLocalRoot_.clear();
    firmSharedRoot_.clear();
}

void TdmG::HookSysEvents(TdmAbs& module)
{
    for (lib::TFTable* t : module.Tables()) {
        t->OnSysBeforeEdit = [this](db::TDataSet& ds) { SysBeforeEdit(ds); };
        t->OnSysBeforeDelete = [this](db::TDataSet& ds) { SysBeforeDelete(ds); };
        t->OnSysBeforePost = [this](db::TDataSet& ds) { SysBeforePost(ds); };
        t->OnSysNewRecord = [this](db::TDataSet& ds) { SysNewRecord(ds); };
    }
}

namespace {

// Opens the datasets again in their order with their dataset handlers detached
// (a reopen is no new open for the program's rules); one error names each that
// stayed closed. Their rows were read without their calculations and before
// the tables they look up were open: once all are open and their handlers
// back, each shows its current rows again with their calculated and looked-up
// fields.
void ReopenWithoutHandlers(const std::vector<db::TDataSet*>& closed)
{
    std::vector<std::unique_ptr<lib::TStoreEvents>> stores;
    for (db::TDataSet* ds : closed) {
        stores.push_back(std::make_unique<lib::TStoreEvents>(*ds));
        stores.back()->DetachTable(lib::seAllDataSetHandlers);
    }
    std::exception_ptr failed;
    try {
        db::ReopenDataSets(closed);
    } catch (...) {
        failed = std::current_exception(); // those that opened are shown all the same
    }
    for (auto& store : stores)
        store->AttachTable();
    for (db::TDataSet* ds : closed) {
        try {
            if (ds->State() == db::TDataSetState::dsBrowse)
                ds->Refresh();
        } catch (...) {
            if (!failed)
                failed = std::current_exception();
        }
    }
    if (failed)
        std::rethrow_exception(failed);
}

} // namespace

void TdmG::CloseAllDataSets()
{
    std::vector<TdmAbsSL*> order;
    for (TdmAbs* m : {dmKModule, dmCModule, dmLModule, static_cast<TdmAbs*>(dmLsys), static_cast<TdmAbs*>(this)})
        if (auto* sl = dynamic_cast<TdmAbsSL*>(m))
            order.push_back(sl);
    std::vector<db::TDataSet*> closed; // in the order they open again: the reverse of closing
    try {
        for (TdmAbsSL* m : order) {
            // Each database's file is let go once its datasets are closed, so
            // maintenance and restore may replace it.
            for (db::TDatabase* database : {&m->dbS(), &m->dbL()}) {
                const auto group = db::CloseDataSets(*database, m->DataSets());
                closed.insert(closed.begin(), group.begin(), group.end());
            }
        }
    } catch (const std::exception& closeError) {
        // Nothing stays closed: those closed so far open again.
        try {
            ReopenWithoutHandlers(closed);
        } catch (const db::EDatabaseError& reopenError) {
            throw db::EDatabaseError(ErrorMessageOf(closeError) + QLatin1Char('\n') + reopenError.Message());
        }
        throw;
    }
    // A second close before the reopen keeps the first one's datasets.
    closedAll_.insert(closedAll_.begin(), closed.begin(), closed.end());
}

void TdmG::ReopenDataSets()
{
    // Only datasets that still belong to a module: one unregistered (or whose
    // module went) meanwhile may no longer exist.
    std::vector<db::TDataSet*> now;
    for (TdmAbs* m : {dmKModule, dmCModule, dmLModule, static_cast<TdmAbs*>(dmLsys), static_cast<TdmAbs*>(this)})
        if (m) {
            const auto own = m->DataSets();
            now.insert(now.end(), own.begin(), own.end());
        }
    std::vector<db::TDataSet*> closed;
    for (db::TDataSet* d : closedAll_)
        if (std::find(now.begin(), now.end(), d) != now.end())
            closed.push_back(d);
    closedAll_.clear();
    ReopenWithoutHandlers(closed);
}

} // namespace orbela::data
