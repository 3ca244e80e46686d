#pragma once
// TdmG: the program-wide data module (instance dmG), created first at start-up and
// alive until exit. It owns the program-wide tables (code lists shared by all firms,
// VAT rates by date, the firm list, users, the station log, the field dictionary,
// saved views and filters), answers the VAT rates valid at a date, relays the firm
// connection and the user's settings to the firm modules, binds the system events
// of every module's tables to its own period guard and audit stamp, and closes and
// reopens every dataset of the program around maintenance and restore.
//
// Firm connection is all-or-nothing: when one firm module fails to connect, every
// firm module goes back to the folders it had (or is disconnected when it had
// none) and the failing module's text is the error.
//
// VAT at a date: the row of "Gdph.DB" dated last on or before the date (rows hold
// the day a rate takes effect); the first row for a date before every row. While
// taDph is being edited the answer is read beside it, so the user's edit is neither
// posted nor cancelled by the question; otherwise taDph is left on that row.
//
// Firm list "GUcFirmy.DB": names are found and registered ignoring case (a firm
// registered again replaces its row, whatever the case of its name), deleted by the
// exact name. A firm's folder is one folder name under the firms' root (the firm's
// name when the row has none).
//
// Copying tables between folders is a table-level copy through the data layer: a
// missing destination table is created from its definition, its rows replaced by
// the source's, bookmarks kept; every copy into one destination runs in one
// transaction, so a failure leaves the destination as it was.

#include "data/modules/SharedLocalModule.h"
#include "data/paths/Globals.h"
#include "platform/db/Session.h"
#include "platform/text/PlainNames.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orbela::data {

class TNotifyEvents;
class TFirmCopyRecord;
class TBrixData;
class TOrbela5xCatalog;
class TRofaCatalog;

class TdmG : public TdmAbsSL {
public:
    explicit TdmG(db::TSession& session);
    ~TdmG() override;

    QString ClassName() const override { return QStringLiteral("TdmG"); }
    // Registers the tables and connects the program data (DataPrgDir and
    // SharedDataPrgDir; the result is checked by start-up through taUzivatele),
    // then creates the change-notification hubs of the code lists.
    void Create() override;
    QString GetDataSubDir() const override { return QStringLiteral("GDATA"); }
    void OpenTables() override;
    // The confirmation flags of the texts, municipalities, banks, legal forms and
    // tax offices.
    void SetConfirmFlags(bool confirmPost, bool confirmDelete) override;
    void ImportOrbela(const QString&, int, const QString&, const QString&, const QString&, quint8,
                      const TProgressCallback&, const TProgressCallback&) override {}

    // Components by name ("taDph", "taUcFirmy", …) and the hub of a data source
    // ("dsObce"; nullptr for a source without one).
    lib::TFTable& Table(const QString& componentName) const { return TableByName(componentName); }
    TNotifyEvents* Notify(const QString& dataSourceName) const;
    // The error text of the connection made at creation (empty when it succeeded).
    const QString& CreateConnectError() const { return createConnectError_; }

    // --- VAT by date ------------------------------------------------------------------------
    double GetSazbaDPHz(lib::TDateTime date);
    double GetSazbaDPHs(lib::TDateTime date);
    QString GetOznDPHz(lib::TDateTime date);
    QString GetOznDPHs(lib::TDateTime date);
    QString GetOznDPH0(lib::TDateTime date);
    QString GetZkrDPHz(lib::TDateTime date);
    QString GetZkrDPHs(lib::TDateTime date);
    QString GetZkrDPH0(lib::TDateTime date);
    // All of the above of one date, read at once (a calculated record shows them together).
    struct TVatRates {
        double SazbaDPHz = 0, SazbaDPHs = 0;
        QString OznDPHz, OznDPHs, OznDPH0, ZkrDPHz, ZkrDPHs, ZkrDPH0;
    };
    TVatRates GetVatRates(lib::TDateTime date);

    // --- broadcasts to the modules -----------------------------------------------------------------
    void SetConfirmFlagsAll(bool confirmPost, bool confirmDelete);
    void SetSepThousandAll(bool value);
    void WriteSettingsAll(ini::TIniFile& ini);
    void ReadSettingsAll(ini::TIniFile& ini);
    // Connects the firm modules to a firm's folders, after its data files were
    // brought to this program's schema version (firmName names the firm in that
    // step's messages; empty: the local folder's name). All or nothing: on
    // failure every module goes back to the firm before.
    bool ConnectFirma(const QString& localRoot, const QString& sharedRoot, QString& error,
                      const QString& firmName = QString());
    void DisconnectFirma();
    // Whether every firm module is connected to a firm's folders: after a
    // refused ConnectFirma, whether the previous firm was connected again.
    bool FirmConnected() const { return firmRootsKnown_; }
    // Binds the module's tables to this module's guards and stamp.
    void HookSysEvents(TdmAbs& module);
    // Closes every dataset of the modules (dmK, dmC, dmL, dmLsys, then this one;
    // in each the shared, then the local database, last to first, pending records
    // posted) and lets go of every module database's file. A failing close
    // leaves nothing closed and raises its error.
    void CloseAllDataSets();
    // Opens them again in the reverse order, their dataset handlers detached
    // meanwhile (the databases attach again). Every dataset is tried; one
    // EDatabaseError names each that stayed closed.
    void ReopenDataSets();

    // --- firm list ----------------------------------------------------------------------------------
    bool FindUcFirma(const QString& name, QString& folder, QString& root, bool& shared);
    // Replaces the row of oldName (none when empty) by a row of name. False
    // (and the list unchanged) for a folder that is not one folder name, and
    // for a name that another row holds in any case: checked and written in
    // one transaction, so a firm another station registered meanwhile keeps
    // its row (*reason, when given, then says so).
    bool RegisterUcFirma(const QString& oldName, const QString& name, const QString& folder, bool shared,
                         const QString& root, QString* reason = nullptr);
    int CountUcFirmy();
    void DeleteUcFirma(const QString& name);
    QString FirmaLocalDir(const QString& name);
    QString FirmaSharedDir(const QString& name);
    // Whether a firm folder may be deleted: it is no folder that another registered
    // firm (not `exceptFirm`) resolves to, and it does not contain the data root.
    bool MayDeleteFirmFolder(const QString& folder, const QString& exceptFirm);
    // The first registered firm (not exceptFirm) whose local or shared folder
    // is folder, holds it or lies inside it; empty when none.
    QString FirmOfFolder(const QString& folder, const QString& exceptFirm);

    // --- new firms ------------------------------------------------------------------------------------
    bool CreateFirma(const QString& localRoot, const QString& sharedRoot, const QString& name,
                     const QString& orgType);
    // Makes (or empties and refills) one part (which: 0 local, 1 shared) of a
    // firm folder from the templates; keep: the user kept the folder as it was.
    // record, when given, names the part before anything of it is made, so
    // that a creation killed part way leaves nothing after the next start.
    bool CreateFirmaFolder(const QString& templateRoot, const QString& folder, int which, bool ask, bool& keep,
                           TFirmCopyRecord* record = nullptr);
    // Creates, connects and registers a new firm. When it refuses, *reason (when
    // given) says why: the name kept, the disk space, the folder.
    bool NewFirma(const QString& name, const QString& root, const QString& folder, const QString& orgType,
                  QString* reason = nullptr);

    // --- copying tables ----------------------------------------------------------------------------------
    static QString TableBaseName(const db::TTable* table);
    bool GetTableTypes(TdmAbs& module, db::TTable* table, bool& isP, bool& isC, bool& isD, bool& isShared);
    // which: 0 the local, 1 the shared database of the module. Without stopOnError
    // every table is tried; false when any failed (LastCopyError lists them all).
    bool CopyModuleTables(TdmAbs& module, const QString& source, const QString& dest, int which,
                          bool stopOnError);
    bool CopyProgramTables(const QString& source, const QString& dest, int which);
    // Creates and fills only the program tables that dest lacks: a table that is
    // there already is neither emptied nor replaced (its rows may be another
    // installation's users and station log).
    bool CopyMissingProgramTables(const QString& source, const QString& dest, int which);
    bool CopyFirmaTables(const QString& source, const QString& dest, int which, bool stopOnError);
    bool CopyFirmaData(const QString& localRoot, const QString& sharedRoot, bool copyParameters,
                       bool copyCodeLists, bool copyData, bool sourceShared);
    // The failures of the last copy, one line each.
    const QString& LastCopyError() const { return lastCopyError_; }

    // --- users --------------------------------------------------------------------------------------------
    static QString UserDisplayText(const db::TDataSet& table);
    // A free user id for a new user; raises EDatabaseError when none is left.
    QString NewUID(const QString& name);
    // Copies the users of another shared program folder into "GUziv.DB" (matched by
    // user name; a user whose id alone collides is kept and reported).
    void MergeUzivatele(const QString& sourceRoot);

    // --- field dictionary ----------------------------------------------------------------------------------
    void ApplyMetadata(TdmAbs& module);
    // One table's caption, field labels and pick-list marks from the dictionary (a
    // window's own table, opened after the modules').
    void ApplyTableMetadata(lib::TFTable& table);
    void ApplyMetadataAll();
    QString GetTableLabel(const db::TTable* table);
    QString GetFieldHint(db::TField& field);
    // While one stands, the four field questions above read the dictionary's
    // rows of a dataset's table once, for all its fields (a window applying
    // the dictionary to its controls asks for many). Nothing may write the
    // dictionary meanwhile.
    class TDictionaryBatch {
    public:
        explicit TDictionaryBatch(TdmG& g);
        ~TDictionaryBatch();
        TDictionaryBatch(const TDictionaryBatch&) = delete;
        TDictionaryBatch& operator=(const TDictionaryBatch&) = delete;

    private:
        TdmG& g_;
    };
    bool IsFieldReadOnly(db::TField& field);
    bool GetFieldInfo(db::TField& field, bool& readOnly, QString& shortHint);
    bool GetLookupInfo(db::TField& field, QString& lookupForm, QString& lookupFields);

    // Whether the dictionary lets a view show the field in a firm of the
    // organisation type: its row is found by the whole key (table, field, "ProUcto"
    // empty), else by (table, field, type); allowed is the row's "Visible" when the
    // row is meant for the type ("ProUcto" empty or naming it). False (and both
    // flags false) without a row.
    bool GetFieldVisibility(const QString& table, const QString& field, const QString& typOrganizace,
                            bool& allowed, bool& readOnly);
    // The same for many fields of one table, its dictionary rows read in one
    // statement: an entry (by the name asked for) for each field that has a row.
    struct TFieldVisibility {
        bool Allowed = false;
        bool ReadOnly = false;
    };
    QHash<QString, TFieldVisibility> FieldsVisibility(const QString& table, const QStringList& fields,
                                                      const QString& typOrganizace);
    // How many times the dictionary's rows of a table were read from the file:
    // they are kept while the dictionary is unchanged (a count, for tests).
    int DictionaryReads() const { return dictRowsReads_; }

    // The audit stamp; "GZwFltry.DB" gets a "Zmeneno" that rises strictly within
    // the process, so history entries written within one clock tick keep their
    // order on "ixHistory".
    void DoWriteSysInfo(db::TDataSet& dataSet) override;

    qint64 NextFilterNo();
    qint64 NextPohledID();
    static QString PohledKeyFields() { return QStringLiteral("Form;Pohled"); }
    static QString FiltrKeyFields() { return QStringLiteral("Form;Pohled;Data"); }

    // --- texts, calendar, dates ----------------------------------------------------------------------------
    bool FindTextCompletion(QString& text);
    bool HasKalendarAlert(lib::TDateTime date);
    // The text-entry handler of the date fields of the calendar and VAT tables.
    static void DatumSetText(db::TField& field, const QString& text);

    // The municipality checks of "Gobce.DB" (all fields when field is null).
    void CheckObec(db::TField* field);

    // --- import catalog -------------------------------------------------------------------------------
    // The record layouts of the older programs' tables, by program key
    // ("Orbela5", "Orbela6", "Rofa98", "Rofa99") and table name, in
    // "GZieTbls.DB" and "GZieFlds.DB". Open: true when both opened (errors are
    // not shown).
    bool OpenImportCatalog();
    void CloseImportCatalog();
    // Whether the table's records begin with a deletion byte (false without a row).
    bool IsIndexedTable(const QString& program, const QString& table);
    // Adds the table's fields to the reader in the order of their offsets; false
    // when the catalog has no such table. A row that cannot describe a field (an
    // unknown type letter, a negative offset, a width below 1, digits out of
    // range) raises EBrixDataError or EBrixFieldError.
    bool BuildBrixLayout(TBrixData& reader, const QString& program, const QString& table);
    // A source table of an older DOS version (5 or 6), opened with its layout,
    // or null. A table that stays closed (missing, damaged, a layout narrower
    // than its records) is skipped: the import log gets the reason. Any other
    // failure (no catalog entry, no layout, an unusable layout, a field beyond
    // the record) is the import's error box "Chyba při převodu dat z %s.\n%s".
    std::unique_ptr<TBrixData> OpenOrbela5xTable(TOrbela5xCatalog& catalog, int version, const QString& table,
                                                 const QString& serverFirmFolder, const QString& firmFolder,
                                                 const QString& installationFolder);
    // The same for the other program (98 or 99); the box names the full path.
    std::unique_ptr<TBrixData> OpenRofaTable(TRofaCatalog& catalog, int version, const QString& table,
                                             const QString& firmSubfolder, const QString& adr01Folder,
                                             const QString& installationFolder);

private:
    struct TDictRow {
        bool Found = false;
        QString DisplayLabel, ShortHint, LKForm, LKFields, ProUcto;
        bool ReadOnly = false, Visible = false;
    };
    TDictRow FieldRow(const QString& table, const QString& field);
    // FieldRow of the field's table, from the batch while one stands.
    TDictRow FieldRowOf(const db::TField& field);
    // The rows of many fields of one table, read in one statement: an entry (by
    // the name asked for) for each field that has a row, found as FieldRow finds it.
    QHash<QString, TDictRow> FieldRows(const QString& table, const QStringList& fields, const QString& typOrganizace);
    // A table's general rows and those of one organisation type, in the order
    // they were written; those of plain names by name without regard to ASCII
    // case, the others listed apart.
    struct TDictTableRows {
        struct TRow {
            QString Field;
            TDictRow Row;
        };
        std::vector<TRow> Rows;
        text::TPlainNameIndex<std::vector<size_t>> ByPlainName;
        std::vector<size_t> Others;
    };
    // Read once and kept while the dictionary's file is unchanged (no commit
    // to it by this connection, another connection or another process since,
    // and not attached anew); read afresh while this connection writes it.
    std::shared_ptr<const TDictTableRows> DictTableRows(lib::TFTable& dictionary, const QString& table,
                                                       const QString& typOrganizace);
    std::unique_ptr<TBrixData> OpenImportTable(const QString& folder, const QString& fileName,
                                               const QString& shownName, const QString& program,
                                               const QString& table);
    QVariant VatField(lib::TDateTime date, const QString& field);
    // The fields of the VAT row valid on the date, the table standing on it.
    QVariantList VatFields(lib::TDateTime date, const QStringList& fields);
    void InstallHandlers();
    void StoreObecMsgs(db::TField* field);
    // Copy errors accumulate in lastCopyError_ (one line each) until the public
    // operation that started the copy clears it.
    bool CopyTables(const std::vector<std::pair<db::TTable*, QString>>& tables, const QString& fromFolder,
                    db::TDatabase& to, bool stopOnError, bool missingOnly = false);
    bool CopyModule(TdmAbs& module, const QString& source, const QString& dest, int which, bool stopOnError,
                    bool missingOnly = false);
    void AddCopyError(const QString& error);
    std::vector<TdmAbs*> FirmModules() const;
    bool UcFirmyOpen();

    std::vector<std::pair<QString, std::unique_ptr<TNotifyEvents>>> notify_;
    std::vector<db::TDataSet*> closedAll_; // closed by CloseAllDataSets, in their reopening order
    bool firmRootsKnown_ = false;
    QString firmLocalRoot_, firmSharedRoot_;
    QString lastCopyError_;
    QString createConnectError_;
    QString replacedFirm_;  // the firm NewFirma replaces (its folder may be overwritten)
    lib::TRisingStamp filterStamp_;
    // The dictionary's rows read for each dataset while a TDictionaryBatch stands.
    int dictBatchDepth_ = 0;
    QHash<const db::TDataSet*, QHash<QString, TDictRow>> dictBatch_;
    // The dictionary's rows by table and organisation type, and the
    // dictionary's content stamp they were read at (DictTableRows).
    QHash<QString, std::shared_ptr<const TDictTableRows>> dictRows_;
    std::optional<db::TDatabase::TContentStamp> dictRowsStamp_;
    QString dictRowsOf_; // the dictionary table they were read from
    int dictRowsReads_ = 0;
};

// Completion while typing in a data edit from the program's texts table (the
// change handlers of the agenda windows' edits call it).
class ICompletionEdit;
void AutoCompleteText(ICompletionEdit* edit);

// Where ConnectFirma learns which storage device holds a folder (a firm whose
// shared root lies on another device is checked for free space there too).
// QStorageInfo's device unless a test installs another; returns the previous one.
using TDeviceOfFn = std::function<QString(const QString& folder)>;
TDeviceOfFn SetDeviceSource(TDeviceOfFn source);

// The firm modules in their order of connection: dmLsys, dmL, dmC, dmK (those that exist).
std::vector<TdmAbs*> FirmDataModules();

} // namespace orbela::data
