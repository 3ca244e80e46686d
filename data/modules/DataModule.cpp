/*
 * Keeps the tables of one data module and puts common rules on them: a processing period that can
 * refuse changes, a stamp of user and time, number formats and the handling of failed posts.
 * Tables are built by AddTable, masters before their details, while foreign data sets are only
 * registered; AfterCreate then puts handlers on whatever is registered by that time. The entries_
 * and tables_ vectors run in step, so one index serves both. Messages go through
 * AskOutsideTransaction, and the thousands setting reaches the fields from ReadSettings,
 * SetSepThousand and OpenTable.
 */
#include "data/modules/DataModule.h"

#include "data/modules/ModuleSeams.h"
#include "data/paths/Globals.h"
#include "data/paths/Paths.h"
#include "data/schema/Schema.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Field.h"
#include "platform/db/FieldText.h"
#include "platform/db/Session.h"
#include "platform/db/TableDefs.h"
#include "platform/ini/IniFile.h"

namespace orbela::data {

using db::TDataSetState;

// The three error classes of the program hand over their own Message(); for anything else what()
// is read as UTF-8.
QString ErrorMessageOf(const std::exception& e)
{
    if (auto* d = dynamic_cast<const db::EDatabaseError*>(&e))
        return d->Message();
    if (auto* u = dynamic_cast<const lib::EUtilsError*>(&e))
        return u->Message();
    if (auto* i = dynamic_cast<const db::EDBInternalError*>(&e))
        return i->Message();
    return QString::fromUtf8(e.what());
}

namespace {

// ApplySepThousandTo leaves fields of every other type as they are.
bool IsNumeric(db::TFieldType t)
{
    return t == db::TFieldType::ftFloat || t == db::TFieldType::ftInteger || t == db::TFieldType::ftSmallint;
}

// Joins the kind of question with the object's address in hexadecimal, so that questions of two
// data sets, or two kinds for one data set, get different keys: "dmAbs.SysInfo" for an object at
// 0x1f40 gives "dmAbs.SysInfo:1f40".
QString Key(const char* what, const void* p)
{
    return QLatin1String(what) + QLatin1Char(':') + QString::number(quintptr(p), 16);
}

// The amounts of money of a module's table, as its definition in the
// module's folder marks them, are kept at hundredths, whoever sets them (one
// name may stand in more than one folder); its rates of exchange show at
// thousandths unless the table's rules give them a format.
void KeepMoneyAtHundredths(lib::TFTable& table, const TTableEntry& entry, const QString& folder)
{
    // The same table name can belong to several groups, so both the folder (ignoring case) and the
    // shared flag must agree with the entry before a group's definition is used.
    for (schema::TableGroup g : schema::GroupsOfTable(entry.TableName)) {
        const schema::GroupInfo& info = schema::Group(g);
        if (folder.compare(QLatin1String(info.folderKey.data(), qsizetype(info.folderKey.size())), Qt::CaseInsensitive) != 0
            || (info.folderSub == "S") != entry.Shared)
            continue;
        const schema::TableDef* def = schema::FindTable(g, entry.TableName);
        // A group without a definition of this table gives an empty span, so the loop does
        // nothing.
        for (const schema::FieldDef& f : def ? def->fields : std::span<const schema::FieldDef>{}) {
            const QString name = QString::fromLatin1(f.name.data(), qsizetype(f.name.size()));
            if (f.money)
                table.AddDataField(name, f.type).Decimals = 2;
            if (!f.rate)
                continue;
            // Only an empty format is filled in, which keeps a format that the table already has.
            if (db::TField& rate = table.AddDataField(name, f.type); rate.DisplayFormat.isEmpty())
                rate.DisplayFormat = QStringLiteral("#0.000");
        }
    }
}

} // namespace

TdmAbs::TdmAbs(db::TSession& session) : session_(session) {}

TdmAbs::~TdmAbs()
{
    // Tables first (they may be details of one another: close them all, then
    // free). What is still being typed is given up, never stored, each detail
    // (registered after its master) before its master.
    for (auto it = tables_.rbegin(); it != tables_.rend(); ++it) {
        // An exception leaving a destructor would end the program, and a table that fails here
        // must not keep the remaining ones from being cancelled and closed.
        try {
            if ((*it)->Active())
                (*it)->Cancel();
        } catch (...) {
        }
    }
    for (auto& t : tables_) {
        try {
            t->Close();
        } catch (...) {
        }
    }
    // The map holds plain pointers into tables_, so it is emptied before their owners. The data
    // sources outlive the tables that were linked to them as details.
    tablesByName_.clear();
    tables_.clear();
    sources_.clear();
}

void TdmAbs::AfterCreate()
{
    // A second call is refused before any handler is touched.
    if (created_)
        throw lib::EInternalError(QStringLiteral("Modul %1 je jiz vytvoren (AfterCreate)").arg(ClassName()));
    created_ = true;
    checkObdobi_ = true;
    if (HookSysEvents)
        HookSysEvents(*this);
    // Both hooks walk the data sets registered at this moment; one added later gets no handlers
    // from this call.
    HookPostErrors();
    HookCanDuplicate();
}

// --- registry ---------------------------------------------------------------------------

lib::TFTable& TdmAbs::AddTable(const TTableEntry& entry)
{
    // FindTable ignores case, so names that differ only in case count as duplicates too.
    if (entry.ComponentName.isEmpty() || FindTable(entry.ComponentName))
        throw lib::EInternalError(QStringLiteral("Komponenta %1 je v modulu %2 dvakrat nebo bez jmena")
                                      .arg(entry.ComponentName, ClassName()));
    lib::TFTable* master = nullptr;
    if (!entry.MasterComponent.isEmpty()) {
        // The master must already be registered. This fixes the order of tables_, on which the
        // destructor relies when it cancels details first.
        master = FindTable(entry.MasterComponent);
        if (!master)
            throw lib::EInternalError(QStringLiteral("Hlavni tabulka %1 neni v modulu %2")
                                          .arg(entry.MasterComponent, ClassName()));
    }
    auto t = std::make_unique<lib::TFTable>(session_);
    t->Name = entry.ComponentName;
    if (db::TDatabase* d = DatabaseOf(entry.Shared))
        t->SetDatabase(d);
    t->SetTableName(entry.TableName);
    if (!entry.IndexName.isEmpty())
        t->SetIndexName(entry.IndexName);
    if (master) {
        t->SetMasterSource(&DataSourceOf(entry.MasterComponent));
        t->SetMasterFields(entry.MasterFields);
    }
    // Runs before the table enters the registry, so an exception up to here leaves the module
    // without a half-prepared table.
    KeepMoneyAtHundredths(*t, entry, GetDataSubDir());
    entries_.push_back(entry);
    tablesByName_.insert(t->Name, t.get());
    tables_.push_back(std::move(t));
    // The table lives on the heap, so the reference stays valid when tables_ grows.
    return *tables_.back();
}

void TdmAbs::AddSchemaTables(std::span<const schema::TableDef> tables, bool shared,
                             const std::function<bool(const schema::TableDef&)>& include,
                             const std::function<QString(const QString& fileName)>& componentName)
{
    for (const schema::TableDef& def : tables) {
        // Without an include function every definition is taken.
        if (include && !include(def))
            continue;
        TTableEntry e;
        e.TableName = QString::fromLatin1(def.fileName.data(), qsizetype(def.fileName.size()));
        // Two definitions that lead to the same component name make AddTable throw; the tables
        // added before that remain in the module.
        e.ComponentName = componentName ? componentName(e.TableName)
                                        : QStringLiteral("ta") + db::TableBaseName(e.TableName);
        e.Shared = shared;
        AddTable(e);
    }
}

void TdmAbs::RegisterDataSet(db::TDataSet& dataSet, bool shared)
{
    // Registering a data set again only updates its shared flag, so it is never listed twice.
    for (auto& r : others_)
        if (r.DataSet == &dataSet) {
            r.Shared = shared;
            return;
        }
    // Only the address is kept and ownership stays with the caller, so the data set has to be
    // unregistered before it is destroyed.
    others_.push_back({&dataSet, shared});
}

void TdmAbs::UnregisterDataSet(db::TDataSet& dataSet)
{
    others_.erase(std::remove_if(others_.begin(), others_.end(),
                                 [&](const TRegistered& r) { return r.DataSet == &dataSet; }),
                  others_.end());
}

std::vector<lib::TFTable*> TdmAbs::Tables() const
{
    std::vector<lib::TFTable*> r;
    for (const auto& t : tables_)
        r.push_back(t.get());
    // Registered data sets of other classes are left out here; DataSets returns them as well.
    for (const auto& o : others_)
        if (auto* t = dynamic_cast<lib::TFTable*>(o.DataSet))
            r.push_back(t);
    return r;
}

std::vector<db::TDataSet*> TdmAbs::DataSets() const
{
    std::vector<db::TDataSet*> r;
    for (const auto& t : tables_)
        r.push_back(t.get());
    for (const auto& o : others_)
        r.push_back(o.DataSet);
    return r;
}

std::vector<db::TDataSet*> TdmAbs::DataSetsOf(bool shared) const
{
    std::vector<db::TDataSet*> r;
    for (size_t i = 0; i < tables_.size(); ++i)
        if (entries_[i].Shared == shared)
            r.push_back(tables_[i].get());
    for (const auto& o : others_)
        if (o.Shared == shared)
            r.push_back(o.DataSet);
    return r;
}

lib::TFTable* TdmAbs::FindTable(const QString& componentName) const
{
    // Name can be changed from outside after the table was added, so a hit in the map counts only
    // while the table still bears that name.
    if (lib::TFTable* t = tablesByName_.value(componentName); t && t->Name == componentName)
        return t;
    // Another spelling of the name.
    for (const auto& t : tables_)
        if (t->Name.compare(componentName, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

lib::TFTable& TdmAbs::TableByName(const QString& componentName) const
{
    if (lib::TFTable* t = FindTable(componentName))
        return *t;
    throw lib::EInternalError(QStringLiteral("Komponenta %1 neni v modulu %2").arg(componentName, ClassName()));
}

// Null for a data set that was only registered. The pointer leads into a vector, so a later
// AddTable can invalidate it; don't keep it.
const TTableEntry* TdmAbs::EntryOf(const db::TDataSet& dataSet) const
{
    for (size_t i = 0; i < tables_.size(); ++i)
        if (tables_[i].get() == &dataSet)
            return &entries_[i];
    return nullptr;
}

// Creates the source on first request and returns the same one afterwards, whatever the case of
// the name. An unknown component makes TableByName throw before anything is stored.
db::TDataSource& TdmAbs::DataSourceOf(const QString& componentName)
{
    for (auto& s : sources_)
        if (s.first.compare(componentName, Qt::CaseInsensitive) == 0)
            return *s.second;
    lib::TFTable& t = TableByName(componentName);
    sources_.emplace_back(componentName, std::make_unique<db::TDataSource>(&t));
    return *sources_.back().second;
}

// --- processing period --------------------------------------------------------------------

void TdmAbs::SetCheckObdobi(bool value)
{
    if (value != checkObdobi_)
        checkObdobi_ = value;
}

void TdmAbs::SetObdobiOd(lib::TDateTime value)
{
    if (value != obdobiOd_)
        obdobiOd_ = value;
}

void TdmAbs::SetObdobiDo(lib::TDateTime value)
{
    if (value != obdobiDo_)
        obdobiDo_ = value;
}

void TdmAbs::SetObdobi(lib::TDateTime od, lib::TDateTime do_)
{
    // Only stores the two ends; no data set is filtered or reopened here.
    if (od != obdobiOd_ || do_ != obdobiDo_) {
        obdobiOd_ = od;
        obdobiDo_ = do_;
    }
}

bool TdmAbs::IsRecordInObdobi(db::TDataSet& dataSet)
{
    // With the check off, the edit, delete and post handlers let every record through.
    if (!checkObdobi_)
        return true;
    // The table judges by its own interval; obdobiOd_ and obdobiDo_ are not handed over here. Data
    // sets of other classes have no such test and always pass.
    if (auto* t = dynamic_cast<lib::TFTable*>(&dataSet))
        return t->IsInDTInterval();
    return true;
}

bool TdmAbs::AskOutsideTransaction(const QString& key, const std::function<bool()>& ask)
{
    // Inside a post or delete the session rolls back and asks with nothing open;
    // with no transaction at all it asks at once.
    if (session_.OuterOperationDepth() > 0 || !session_.InTransaction())
        return session_.Ask(key, ask);
    // A caller's own transaction is open, so ask is not run. The result alone does not tell this
    // from a question answered with false, which is why Refuse tests the transaction again.
    return false;
}

// --- system events -------------------------------------------------------------------------

namespace {

// Never returns: it leaves by an exception, so the calling handler goes no further and the edit,
// delete or post does not continue.
[[noreturn]] void Refuse(TdmAbs& m, db::TDataSet& d, const char* what, const QString& text)
{
    m.AskOutsideTransaction(QLatin1String(what) + QLatin1Char(':') + QString::number(quintptr(&d), 16), [text] {
        sys::InfoBox(QString(), text);
        return false;
    });
    if (m.Session().InTransaction() && m.Session().OuterOperationDepth() == 0)
        // A caller's own transaction is open: no box may wait on it, so the
        // refusal goes to the caller as an error it shows after its rollback.
        throw db::EDatabaseError(text);
    // The text went to the question above, so this exception carries none.
    throw db::EAbort();
}

} // namespace

void TdmAbs::SysBeforeEdit(db::TDataSet& dataSet)
{
    if (!IsRecordInObdobi(dataSet))
        Refuse(*this, dataSet, "dmAbs.Edit",
               QStringLiteral("Záznam nelze editovat, protože není ve zpracovávaném období"));
}

void TdmAbs::SysBeforeDelete(db::TDataSet& dataSet)
{
    if (!IsRecordInObdobi(dataSet))
        Refuse(*this, dataSet, "dmAbs.Delete",
               QStringLiteral("Záznam nelze smazat, protože není ve zpracovávaném období"));
}

void TdmAbs::SysBeforePost(db::TDataSet& dataSet)
{
    if (!IsRecordInObdobi(dataSet))
        Refuse(*this, dataSet, "dmAbs.Post",
               QStringLiteral("Záznam nelze uložit, protože není ve zpracovávaném období"));
    // Reached only for a record within the period, because Refuse throws.
    DoWriteSysInfo(dataSet);
}

void TdmAbs::SysNewRecord(db::TDataSet& dataSet)
{
    (void)dataSet;
}

void TdmAbs::DoWriteSysInfo(db::TDataSet& dataSet)
{
    const auto state = dataSet.State();
    // Field values can be set only while the record is being edited or inserted.
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
        return;
    try {
        // Each stamp field is optional, and a table without it is simply skipped. With no
        // CurrentUserUID function set, the user is written as an empty text.
        if (db::TField* f = dataSet.FindField(QStringLiteral("Uzivatel")))
            f->SetAsString(CurrentUserUID ? CurrentUserUID() : QString());
        if (db::TField* f = dataSet.FindField(QStringLiteral("Zmeneno")))
            f->SetAsDateTime(lib::DateTimeToQDateTime(lib::Now()));
        // Written only for a new record, so later edits keep the station that created it.
        if (state == TDataSetState::dsInsert)
            if (db::TField* f = dataSet.FindField(QStringLiteral("Stanice")))
                f->SetAsString(StationId);
    } catch (const std::exception& e) {
        // The stamp never stops the save.
        const QString text = ErrorMessageOf(e);
        const QString context = QStringLiteral("Chyba v DoWriteSysInfo ") + dataSet.Name;
        // The texts are captured by value, so the question does not depend on the locals of this
        // handler.
        AskOutsideTransaction(Key("dmAbs.SysInfo", &dataSet), [text, context] {
            sys::ErrorBox(context, text);
            return true;
        });
    }
}

// --- hooks ---------------------------------------------------------------------------------

void TdmAbs::HookPostErrors()
{
    for (db::TDataSet* d : DataSets()) {
        if (!dynamic_cast<db::TTable*>(d))
            continue;
        // The handler is looked up when the error occurs, so KeyViolationHandler may be set or
        // replaced after the hooks are in place.
        d->OnPostError = [](db::TDataSet& ds, db::EDatabaseError& e, db::TDataAction& action) {
            if (KeyViolationHandler)
                KeyViolationHandler(ds, e, action);
        };
    }
}

void TdmAbs::HookCanDuplicate()
{
    for (lib::TFTable* t : Tables())
        t->OnAskCanDuplicate = [](lib::TFTable&, db::TField& field, bool& canDuplicate) {
            // Overwrites the incoming value: without an IsFieldReadOnly function every field may
            // be duplicated, otherwise just those it does not report as read-only.
            canDuplicate = !(IsFieldReadOnly && IsFieldReadOnly(field));
        };
}

// --- thousands separator and settings -------------------------------------------------------

void TdmAbs::SetSepThousand(bool value)
{
    if (value == sepThousand_)
        return;
    // Applied before the new value is stored, so if a field throws, the old value stays and the
    // same call can be repeated.
    ApplySepThousand(value);
    sepThousand_ = value;
}

void ApplySepThousandTo(db::TDataSet& d, bool value)
{
    for (int i = 0; i < d.FieldCount(); ++i) {
        db::TField& f = d.Fields(i);
        if (!IsNumeric(f.DataType()))
            continue;
        // An amount kept at fixed places (money at hundredths) shows in the
        // format its places give, and groups its thousands like every other.
        QString format = f.DisplayFormat.isEmpty() && f.DataType() == db::TFieldType::ftFloat && f.Decimals >= 0
                             ? db::ShownNumberFormat(f)
                             : f.DisplayFormat;
        // An integer without a format, or a float with neither a format nor fixed places, keeps
        // its default display.
        if (format.isEmpty())
            continue;
        // One rule for every format: grouped exactly when the option is on,
        // whatever grouping the format was written with ("#,##0.00").
        qsizetype dot = format.indexOf(QLatin1Char('.'));
        // A format without a decimal point is all whole part.
        if (dot < 0)
            dot = format.size();
        QString whole = format.left(dot);
        whole.remove(QLatin1Char(','));
        // Old commas are removed first, so repeated calls do not pile them up. "#,##0.00" becomes
        // ",###0.00" with the option on and "###0.00" with it off.
        format = (value ? QStringLiteral(",") : QString()) + whole + format.mid(dot);
        // When the result equals what the field shows anyway, DisplayFormat stays empty and the
        // display keeps following Decimals.
        if (!(f.DisplayFormat.isEmpty() && format == db::ShownNumberFormat(f)))
            f.DisplayFormat = format;
    }
}

void TdmAbs::ApplySepThousand(bool value)
{
    // A table's data fields exist once it has been opened; a table that was
    // closed meanwhile gets the setting again from OpenTable.
    for (db::TDataSet* d : DataSets())
        ApplySepThousandTo(*d, value);
}

QString TdmAbs::SettingsIniFile() const
{
    return UserIniFile();
}

void TdmAbs::LoadSettings()
{
    ini::TIniFile ini(SettingsIniFile());
    ReadSettings(ini);
}

void TdmAbs::SaveSettings()
{
    ini::TIniFile ini(SettingsIniFile());
    WriteSettings(ini);
    // The values written so far reach the file only here, so a failure has to be raised or the
    // user would believe the settings were stored.
    if (!ini.UpdateFile())
        throw lib::EUtilsError(QStringLiteral("Nastavení nelze uložit do souboru %1.").arg(SettingsIniFile()));
}

void TdmAbs::ReadSettings(ini::TIniFile& ini)
{
    // A missing key means grouping is on. The value is set directly and always applied, whereas
    // SetSepThousand would skip an unchanged one.
    sepThousand_ = ini.ReadBool(SettingsSection(), QStringLiteral("SepThousand"), true);
    ApplySepThousand(sepThousand_);
}

void TdmAbs::WriteSettings(ini::TIniFile& ini)
{
    ini.WriteBool(SettingsSection(), QStringLiteral("SepThousand"), sepThousand_);
}

// --- protocol -------------------------------------------------------------------------------

void TdmAbs::OpenTable(db::TTable& table)
{
    try {
        table.Open();
    } catch (const db::EDatabaseError&) {
        // Only a table on the work index gets a second attempt; for any other index the original
        // error goes on to the caller. IndexName stays empty afterwards, so later openings use the
        // primary order too.
        if (table.IndexName().compare(QStringLiteral("PracIndex"), Qt::CaseInsensitive) != 0)
            throw;
        // The work index is gone: the table opens in its primary order.
        table.SetIndexName(QString());
        table.Open();
    }
    // Must follow the opening, since the data fields do not exist before it.
    ApplySepThousandTo(table, sepThousand_);
}

bool TdmAbs::ConnectData(const QString& localRoot, const QString& sharedRoot, QString& error)
{
    (void)localRoot;
    (void)sharedRoot;
    // The base connects nothing: false together with an empty error means no connection was made
    // and there is no message to show.
    error.clear();
    return false;
}

void TdmAbs::SetConfirmFlags(bool confirmPost, bool confirmDelete)
{
    // Reaches the tables registered so far; one added later keeps its own flags until the next
    // call.
    for (lib::TFTable* t : Tables()) {
        t->ConfirmUsrPost = confirmPost;
        t->ConfirmUsrDelete = confirmDelete;
    }
}

void TdmAbs::ImportRofa(const QString& catalog, int number, const QString& text1, const QString& text2,
                        const QString& text3, quint8 option, const TProgressCallback& tables,
                        const TProgressCallback& records)
{
    (void)catalog; (void)number; (void)text1; (void)text2; (void)text3; (void)option; (void)records;
    // The base imports nothing and reports once with zero counts; the records callback is not
    // called.
    if (tables)
        tables(0, 0, QString());
}

void TdmAbs::ImportOrbela(const QString& catalog, int number, const QString& text1, const QString& text2,
                          const QString& text3, quint8 option, const TProgressCallback& tables,
                          const TProgressCallback& records)
{
    (void)catalog; (void)number; (void)text1; (void)text2; (void)text3; (void)option; (void)records;
    // As in ImportRofa, a single empty report is all the base does.
    if (tables)
        tables(0, 0, QString());
}

} // namespace orbela::data
