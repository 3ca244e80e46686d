#pragma once
// TdmAbs: the base of every data module (global, system, ledger, single-entry,
// office). A plain object holding its tables, created in two phases by
// CreateDataModule: first the module is constructed and its creation handler
// (Create) runs — it fills the table registry —, then the base binds its hooks:
//
//   1. construction, then Create() of the concrete module
//   2. CheckObdobi := true
//   3. HookSysEvents(module): the tables' system events run the global data
//      module's period guard and audit stamp (see ModuleSeams.h)
//   4. HookPostErrors() (virtual): OnPostError of every table → KeyViolationHandler
//   5. HookCanDuplicate(): OnAskCanDuplicate of every TFTable → the field
//      dictionary's read-only mark
//
// The table registry replaces the old component reflection: each entry names
// the component, the table file, whether it lives in the shared (S) or local (L)
// database, its default index, its master link and free flags. The module owns
// the TFTable objects of its entries; other datasets of the module (queries,
// plain tables) are registered with RegisterDataSet and stay owned by the caller.
//
// Period guard: a table's own OnIsInDTInterval decides whether a record lies in
// the processing period; the guard refuses edit, delete and save of a record
// outside it with an information box and the silent abort. Audit stamp: every
// save stamps "Uzivatel" (CurrentUserUID) and "Zmeneno" (now), a new record also
// "Stanice" (StationId).

#include "data/schema/SchemaDef.h"
#include "lib/table/FTable.h"
#include "lib/utils/DateUtils.h"

#include <QHash>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace orbela::db {
class TSession;
class TDataSource;
}

namespace orbela::ini {
class TIniFile;
}

namespace orbela::data {

// One table of a module.
struct TTableEntry {
    QString ComponentName;   // "tbLPokl": the dataset's Name
    QString TableName;       // "LPokl.DB"
    bool Shared = true;      // in the shared (S) database, else the local (L) one
    QString IndexName;       // default index (empty: the primary index)
    QString MasterComponent; // component name of the master table, or empty
    QString MasterFields;    // "a;b": the detail's fields linked to the master
    unsigned Flags = 0;      // free for the concrete modules
};

// The user's text of an error raised by the data layer or the program's utilities.
QString ErrorMessageOf(const std::exception& e);

// The shared progress callback: current count, total, text; returns whether to
// go on. A current count of 0 announces the total.
using TProgressCallback = std::function<bool(int current, int total, const QString& text)>;

class TdmAbs {
public:
    explicit TdmAbs(db::TSession& session);
    virtual ~TdmAbs();
    TdmAbs(const TdmAbs&) = delete;
    TdmAbs& operator=(const TdmAbs&) = delete;

    db::TSession& Session() const { return session_; }
    // The module's class name ("TdmL", "TdmG", …): its settings section.
    virtual QString ClassName() const = 0;
    // The creation handler of the concrete module (registers its tables). Runs
    // once, from CreateDataModule, before the hooks are bound.
    virtual void Create() {}
    // Steps 2 to 5 of the creation (CreateDataModule calls it after Create).
    void AfterCreate();

    // --- the table registry ------------------------------------------------------------------
    // Adds a TFTable for the entry (closed) and returns it: Name is the component
    // name, the database that of the entry's kind (S or L), the index and master
    // link as given (the master must be added first). A duplicate component name
    // or an unknown master is an internal error (lib::EInternalError).
    lib::TFTable& AddTable(const TTableEntry& entry);
    // Adds a table for every definition of a schema group, in the group's order,
    // in the shared or the local database: component name "ta" + the file's base
    // name ("LPokl.DB" → "taLPokl"), or what componentName makes of the file name.
    // include, when given, picks the definitions that are added.
    void AddSchemaTables(std::span<const schema::TableDef> tables, bool shared,
                         const std::function<bool(const schema::TableDef&)>& include = nullptr,
                         const std::function<QString(const QString& fileName)>& componentName = nullptr);
    // Another dataset of the module (owned by the caller, which unregisters it
    // before destroying it); shared tells which database it belongs to. When the
    // module goes first, such a dataset on its databases is closed and loses its
    // database.
    void RegisterDataSet(db::TDataSet& dataSet, bool shared);
    void UnregisterDataSet(db::TDataSet& dataSet);
    // The registered TFTables, in registration order.
    std::vector<lib::TFTable*> Tables() const;
    // All datasets of the module (tables first), in registration order.
    std::vector<db::TDataSet*> DataSets() const;
    const std::vector<TTableEntry>& TableEntries() const { return entries_; }
    // The table of a component name (case-insensitive), or nullptr.
    lib::TFTable* FindTable(const QString& componentName) const;
    lib::TFTable& TableByName(const QString& componentName) const; // internal error when absent
    const TTableEntry* EntryOf(const db::TDataSet& dataSet) const;
    // A data source on the component's table, created on first use, owned by the module.
    db::TDataSource& DataSourceOf(const QString& componentName);

    // --- processing period -----------------------------------------------------------------------
    lib::TDateTime ObdobiOd() const { return obdobiOd_; }
    lib::TDateTime ObdobiDo() const { return obdobiDo_; }
    bool CheckObdobi() const { return checkObdobi_; }
    virtual void SetCheckObdobi(bool value);
    virtual void SetObdobiOd(lib::TDateTime value);
    virtual void SetObdobiDo(lib::TDateTime value);
    virtual void SetObdobi(lib::TDateTime od, lib::TDateTime do_);
    // True when CheckObdobi is off, else the table's IsInDTInterval (true for a
    // dataset that is not a TFTable).
    virtual bool IsRecordInObdobi(db::TDataSet& dataSet);

    // --- system events (bound to every table by HookSysEvents) ------------------------------
    virtual void SysBeforeEdit(db::TDataSet& dataSet);
    virtual void SysBeforeDelete(db::TDataSet& dataSet);
    virtual void SysBeforePost(db::TDataSet& dataSet);
    virtual void SysNewRecord(db::TDataSet& dataSet);
    // The audit stamp; its own failures show an error box and never stop the save.
    virtual void DoWriteSysInfo(db::TDataSet& dataSet);

    // Shows a box (ask) where no transaction waits on it: at once, or deferred by
    // the session to after the rollback of the post or delete under way. Inside a
    // caller's own transaction nothing is shown and false is answered.
    bool AskOutsideTransaction(const QString& key, const std::function<bool()>& ask);

    // --- hooks ---------------------------------------------------------------------------------
    virtual void HookPostErrors();
    void HookCanDuplicate();

    // --- thousands separator and settings -------------------------------------------------------
    bool SepThousand() const { return sepThousand_; }
    virtual void SetSepThousand(bool value);
    // For every numeric field of the module's open datasets with a display format:
    // "," in front (value true, unless there already) or a leading "," removed.
    void ApplySepThousand(bool value);
    virtual QString SettingsIniFile() const;   // the logged-in user's ini
    QString SettingsSection() const { return ClassName(); }
    virtual void LoadSettings();
    virtual void SaveSettings();
    virtual void ReadSettings(ini::TIniFile& ini);
    virtual void WriteSettings(ini::TIniFile& ini);

    // --- the protocol --------------------------------------------------------------------------
    virtual void OpenTables() {}
    // Opens the table; when that fails and its index name is "PracIndex", opens
    // it again without an index. The module's thousands separator is applied to
    // its fields.
    void OpenTable(db::TTable& table);
    virtual void SetDatabasePath(db::TDatabase& database, const QString& folder) { (void)database; (void)folder; }
    virtual bool ConnectData(const QString& localRoot, const QString& sharedRoot, QString& error);
    virtual void DisconnectData() {}
    virtual void FirmChanged() {}
    virtual bool IsConnected() const { return false; }
    // The key of the module's data folder ("GDATA", "LDATA", "CDATA", "KData").
    virtual QString GetDataSubDir() const = 0;
    virtual bool IsSharedTable(const db::TDataSet* table) const { (void)table; return false; }
    // Recomputes the module's running totals; answers whether it completed (false
    // when a callback stopped it, or when it could not start and has shown why).
    virtual bool RebuildAditivniVazby(const TProgressCallback& tables, const TProgressCallback& records)
    { (void)tables; (void)records; return true; }
    virtual void CloseModuleDataSets() {}
    virtual void CloseLocalDataSets() {}
    virtual void CloseSharedDataSets() {}
    virtual void ReopenModuleDataSets() {}
    virtual void ReopenLocalDataSets() {}
    virtual void ReopenSharedDataSets() {}
    // Sets ConfirmUsrPost and ConfirmUsrDelete of every TFTable of the module.
    virtual void SetConfirmFlags(bool confirmPost, bool confirmDelete);
    // The import entry points: the base announces no tables (0, 0, "") and
    // imports nothing.
    virtual void ImportRofa(const QString& catalog, int number, const QString& text1, const QString& text2,
                            const QString& text3, quint8 option, const TProgressCallback& tables,
                            const TProgressCallback& records);
    virtual void ImportOrbela(const QString& catalog, int number, const QString& text1, const QString& text2,
                              const QString& text3, quint8 option, const TProgressCallback& tables,
                              const TProgressCallback& records);

protected:
    struct TRegistered {
        db::TDataSet* DataSet = nullptr;
        bool Shared = true;
    };
    // Module datasets that live in the shared (true) or local (false) database.
    std::vector<db::TDataSet*> DataSetsOf(bool shared) const;
    // The database of the module's shared (true) or local tables; nullptr in
    // the base (tables then get their database by name from the caller).
    virtual db::TDatabase* DatabaseOf(bool shared) const { (void)shared; return nullptr; }

private:
    db::TSession& session_;
    std::vector<TTableEntry> entries_;
    std::vector<std::unique_ptr<lib::TFTable>> tables_;
    // The tables by their name as registered: rules name a table on every
    // calculated row, so the common spelling is found without a scan.
    QHash<QString, lib::TFTable*> tablesByName_;
    std::vector<TRegistered> others_;
    std::vector<std::pair<QString, std::unique_ptr<db::TDataSource>>> sources_;
    lib::TDateTime obdobiOd_ = 0;
    lib::TDateTime obdobiDo_ = 0;
    bool checkObdobi_ = false;
    bool sepThousand_ = false;
    bool created_ = false;
};

// The thousands separator of a dataset's numeric fields that have a display
// format, or fixed places (an amount of money): with value true the format
// groups thousands ("," in front, "0.00" becoming ",0.00"), with false no
// grouping is left in it ("#,##0.00" becoming "#0.00").
void ApplySepThousandTo(db::TDataSet& dataSet, bool value);

// Switches a table's confirmation questions off for one operation of the
// program and puts them back afterwards.
class TNoConfirm {
public:
    explicit TNoConfirm(lib::TFTable& t) : t_(t), post_(t.ConfirmUsrPost), del_(t.ConfirmUsrDelete)
    {
        t.ConfirmUsrPost = false;
        t.ConfirmUsrDelete = false;
    }
    ~TNoConfirm()
    {
        t_.ConfirmUsrPost = post_;
        t_.ConfirmUsrDelete = del_;
    }
    TNoConfirm(const TNoConfirm&) = delete;
    TNoConfirm& operator=(const TNoConfirm&) = delete;

private:
    lib::TFTable& t_;
    bool post_, del_;
};

// Opens a module's table for one operation and closes it again when it was closed.
class TOpenFor {
public:
    TOpenFor(TdmAbs& module, lib::TFTable& t) : t_(t), wasOpen_(t.Active())
    {
        if (!wasOpen_)
            module.OpenTable(t);
    }
    ~TOpenFor()
    {
        if (!wasOpen_ && t_.Active())
            t_.Close();
    }
    TOpenFor(const TOpenFor&) = delete;
    TOpenFor& operator=(const TOpenFor&) = delete;

private:
    lib::TFTable& t_;
    bool wasOpen_;
};

// Creates a data module in the two phases described above.
template <class TModule, class... TArgs>
std::unique_ptr<TModule> CreateDataModule(TArgs&&... args)
{
    auto module = std::make_unique<TModule>(std::forward<TArgs>(args)...);
    module->Create();
    module->AfterCreate();
    return module;
}

} // namespace orbela::data
