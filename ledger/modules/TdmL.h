#pragma once
// TdmL: the firm ledger data module (instance dmL). Its frame: the tables of
// the firm's agendas (every firm table of LDATA/S but the notes, and "Lagendy.DB"
// of LDATA/L), one change-notification hub per data source the agenda windows
// watch, the captions that depend on the organisation type, the processed period
// taken from the firm record and the tracked period read from it on every test,
// and the small services the rules of its tables share. The rules themselves are
// bound to the tables by the rule pattern (ledger/rules).

#include "data/modules/SharedLocalModule.h"

#include <QVariant>
#include <memory>
#include <vector>

namespace orbela::data {
class TNotifyEvents;
struct TFormEntry;
class TMsgList;
}

namespace orbela::ledger {

class TReadCache;
class TRulesBinding;

class TdmL : public data::TdmAbsSL {
public:
    explicit TdmL(db::TSession& session);
    ~TdmL() override;

    QString ClassName() const override { return QStringLiteral("TdmL"); }
    void Create() override;
    QString GetDataSubDir() const override { return QStringLiteral("LDATA"); }
    // Opens the tables in their fixed order (the invoice items and the VAT
    // recapitulation stay closed: the invoice windows open their own), ensures
    // the key counters of the item tables keyed by "Klic" and takes the processed
    // period from the firm record (the period guard on when either bound is set).
    void OpenTables() override;
    // The captions of the newly opened firm's organisation type.
    void FirmChanged() override;
    // The base, then the document series ask before every save.
    void SetConfirmFlags(bool confirmPost, bool confirmDelete) override;
    // The base's handler on every table, then the document tables' own (the
    // next number on a duplicate key) put back.
    void HookPostErrors() override;

    // --- tables -------------------------------------------------------------------------------
    lib::TFTable& taAdresy() const { return Table("taAdresy"); }
    lib::TFTable& taAdrOs() const { return Table("taAdrOs"); }
    lib::TFTable& taAdrUct() const { return Table("taAdrUct"); }
    lib::TFTable& taDoklRady() const { return Table("taDoklRady"); }
    lib::TFTable& taDruhy() const { return Table("taDruhy"); }
    lib::TFTable& taMeny() const { return Table("taMeny"); }
    lib::TFTable& taSDph() const { return Table("taSDph"); }
    lib::TFTable& taStred() const { return Table("taStred"); }
    lib::TFTable& taVykony() const { return Table("taVykony"); }
    lib::TFTable& taZakazky() const { return Table("taZakazky"); }
    lib::TFTable& taFirma() const { return *taFirma_; }
    lib::TFTable& taFirmaUct() const { return Table("taFirmaUct"); }
    lib::TFTable& taRozvrh() const { return Table("taRozvrh"); }
    lib::TFTable& taRozvrhW() const { return Table("taRozvrhW"); }
    lib::TFTable& taTridy() const { return Table("taTridy"); }
    lib::TFTable& taSloupce() const { return Table("taSloupce"); }
    lib::TFTable& taAlgoritmy() const { return Table("taAlgoritmy"); }
    lib::TFTable& taAgendy() const { return Table("taAgendy"); }
    lib::TFTable& taPokladna() const { return Table("taPokladna"); }
    lib::TFTable& taBanka() const { return Table("taBanka"); }
    lib::TFTable& taBankaP() const { return Table("taBankaP"); }
    lib::TFTable& taPZ() const { return Table("taPZ"); }
    lib::TFTable& taPZP() const { return Table("taPZP"); }
    lib::TFTable& taPrevPrik() const { return Table("taPrevPrik"); }
    lib::TFTable& taPrevPrikP() const { return Table("taPrevPrikP"); }
    lib::TFTable& taIntDokl() const { return Table("taIntDokl"); }
    lib::TFTable& taCenik() const { return Table("taCenik"); }
    lib::TFTable& taCenikC() const { return Table("taCenikC"); }
    lib::TFTable& taCenikS() const { return Table("taCenikS"); }
    lib::TFTable& taCeny() const { return Table("taCeny"); }
    lib::TFTable& taSkupPol() const { return Table("taSkupPol"); }

    // The data source of a table by its short name ("dsPokladna" is
    // DataSource("Pokladna")), and the notification hub of a data source by its
    // name ("nePokladna"); nullptr for a source without one.
    db::TDataSource& DataSource(const QString& shortName);
    data::TNotifyEvents* Notify(const QString& hubName) const;
    // The names of the 28 hubs, in the order they are created.
    static const QStringList& HubNames();

    // --- captions by organisation type (set by FirmChanged) -----------------------------------------
    QString NazevPokladna, NazevPZ, NazevDruhy, NazevSloupce, NazevStrediska, NazevVykony, NazevZakazky;
    QString DotazPrepsatPZ;

    // --- organisation type -----------------------------------------------------------------------------
    // "P" double-entry, "J" single-entry, "H" household; empty while no firm is open.
    QString GetTypOrganizace() const;
    bool IsJednoduche() const { return GetTypOrganizace() == QLatin1String("J"); }
    bool IsPodvojne() const { return GetTypOrganizace() == QLatin1String("P"); }
    bool IsDomaci() const { return GetTypOrganizace() == QLatin1String("H"); }

    // --- small services -------------------------------------------------------------------------------------
    // Whether the date lies in the firm's tracked period ("SledovaneObdobiOd" to
    // "SledovaneObdobiDo"), read from the stored firm record on every call.
    bool IsInSledovaneObdobi(lib::TDateTime date) const;
    // The rows of "Lpz.DB" whose "VarSym" is exactly the symbol; 0 on any failure.
    int CountVarSym(const QString& varSym) const;
    // The text handlers of the module's date fields and code fields.
    static void DatumSetText(db::TField& field, const QString& text);
    static void UpCaseText(db::TField& field, const QString& text);

    // --- document series (TdmLRady.cpp) ---------------------------------------------------------------
    // Splits a designation into its series and number: the longest series code
    // that begins it (case-sensitive), an empty code last. An empty designation
    // gives two empty parts and true; one without a series two empty parts and
    // false. Read beside the series table: its cursor does not move.
    bool SplitDoklad(const QString& doklad, QString& rada, QString& cislo) const;
    // Splits the designation field's text into the two fields; a series not in
    // the list is shown (errors alone) and the change refused (the silent abort).
    // Documents call it from the designation field's validation, so that a
    // refused designation leaves the field, and its two parts, as they were.
    void SplitDokladFields(db::TField& doklad, const QString& caption, db::TField& rada, db::TField& cislo);
    // The series code and its next number, read fresh from the stored row;
    // empty when the series is missing or the designation would exceed twelve
    // characters (a new document then starts without one).
    QString GetPristiDoklad(const QString& rada) const;
    // Raises the series' next number when it still equals the number just
    // used: one compare-and-set update inside the caller's save (it commits or
    // rolls back with the document). A missing series and a failed raise are
    // told (after any transaction) and give false; the save goes on.
    bool IncPristiCislo(const QString& rada, const QString& cislo);
    // Checks a designation field against the agenda and the series chosen in
    // the window's navigator (read through its published entry); the number of
    // error lines added. Asked while the window is open (0 without one).
    int CheckDoklad(data::TMsgList& errors, db::TField& doklad, const QString& agenda,
                    const data::TFormEntry* window) const;
    // --- rebuild of the running totals (TdmLRebuild.cpp) ---------------------------------------------
    // Recomputes from the documents the series' totals, the paid amounts of
    // the receivables and payables, the statements' sums and, for a
    // household, its journal; all or nothing: a false answer of either
    // callback or an error leaves them as they were. The tables callback
    // reports the steps 0 to 3 of 3, the records callback every hundredth
    // record of the walk under way. The journal's column and kind totals are
    // its own module's rebuild, run after this one.
    bool RebuildAditivniVazby(const data::TProgressCallback& tables, const data::TProgressCallback& records) override;
    // A failure injected after a walk, before the commit (tests): 1 the cash,
    // 2 the items, 3 the statements, 4 the masters written.
    std::function<void(int walk)> RebuildFault;
    // The agenda import of a firm of the older DOS versions (the firm record,
    // account classes, chart of accounts, address book) and of the other
    // program (addresses, kinds, series, performance codes, receivables and
    // payables); catalog is the folder of the installation's catalog.
    void ImportOrbela(const QString& catalog, int version, const QString& installationFolder,
                      const QString& firmFolder, const QString& serverFirmFolder, quint8 flag,
                      const data::TProgressCallback& tables, const data::TProgressCallback& records) override;
    void ImportRofa(const QString& catalog, int version, const QString& installationFolder,
                    const QString& adr01Folder, const QString& firmSubfolder, quint8 flag,
                    const data::TProgressCallback& tables, const data::TProgressCallback& records) override;

    // The rules bound to a table of the module (nullptr for one without).
    TRulesBinding* Rules(const lib::TFTable& table) const;
    // The firm record and the code-list rows the rules read by key, remembered
    // while unchanged (ReadCache.h).
    TReadCache& Reads() const { return *reads_; }

    // --- kinds of posting (rules in ledger/rules/DruhyRules.cpp) ------------------------------------
    void taDruhyDefaultValue(db::TField& field, QVariant& value);
    bool taDruhyCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taDruhyCheckWarns(data::TMsgList& warnings, db::TField* field);
    bool taDruhyCheckTips(data::TMsgList& tips, db::TField* field);
    bool taDruhyMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taDruhyCalcMsgs(db::TField* field);
    void taDruhyCalcFields(db::TDataSet& dataSet);

    // --- currencies (rules in ledger/rules/MenyRules.cpp) -----------------------------------------------
    void taMenyDefaultValue(db::TField& field, QVariant& value);
    bool taMenyCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taMenyMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taMenyCalcMsgs(db::TField* field);
    void taMenyCalcFields(db::TDataSet& dataSet);
    // Converts an amount in the currency (its rate for the quantity of units)
    // into the firm's own currency. False with one of three Czech error texts
    // when it cannot (the converted amount then 0); it raises only the
    // locked-file error of a file another station holds, to be tried again.
    bool PrepocetMeny(const QString& mena, double mnozstvi, double kurz, double castka, double& prepocteno,
                      QString& chyba) const;

    // --- VAT groups (rules in ledger/rules/SDphRules.cpp) ---------------------------------------------------
    bool taSDphCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taSDphCheckWarns(data::TMsgList& warnings, db::TField* field);
    bool taSDphMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taSDphCalcMsgs(db::TField* field);
    void taSDphCalcFields(db::TDataSet& dataSet);

    // --- cash book (rules in ledger/rules/PokladnaRules.cpp) -------------------------------------------
    void taPokladnaCalcFields(db::TDataSet& dataSet);
    void taPokladnaDefaultValue(db::TField& field, QVariant& value);
    bool taPokladnaCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taPokladnaCheckWarns(data::TMsgList& warnings, db::TField* field);
    bool taPokladnaMsgs(data::TMsgList& errors, data::TMsgList& warnings, db::TField* field);
    bool taPokladnaCalcMsgs(db::TField* field);
    // Moves the current document's amounts into its series and the paid
    // document (remove: out of them), with the firm values read now.
    void taPokladnaAditivni(bool remove);

    // --- receivables and payables (rules in ledger/rules/PZRules.cpp) ------------------------------
    void taPZCalcFields(db::TDataSet& dataSet);
    void taPZDefaultValue(db::TField& field, QVariant& value);
    bool taPZCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taPZCheckWarns(data::TMsgList& warnings, db::TField* field);
    bool taPZCheckTips(data::TMsgList& tips, db::TField* field);
    bool taPZMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taPZCalcMsgs(db::TField* field);
    // Whether the current receivable is a receivable ("P") by its agenda,
    // invoice type and kind.
    bool taPZSmerPlatbyP() const;

    // --- payment orders (rules in ledger/rules/PrevPrikRules.cpp) ----------------------------------
    // The suggested values of both the order's and the item's fields.
    void taPrevPrikDefaultValue(db::TField& field, QVariant& value);
    bool taPrevPrikCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taPrevPrikMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taPrevPrikCalcMsgs(db::TField* field);
    bool taPrevPrikPCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taPrevPrikPMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taPrevPrikPCalcMsgs(db::TField* field);

    // --- internal documents (rules in ledger/rules/IntDoklRules.cpp) ---------------------------------
    void taIntDoklCalcFields(db::TDataSet& dataSet);

    // --- address book (rules in ledger/rules/AdresyRules.cpp) ---------------------------------------
    void taAdresyDefaultValue(db::TField& field, QVariant& value);
    bool taAdresyCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taAdresyCheckWarns(data::TMsgList& warnings, db::TField* field);
    bool taAdresyMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taAdresyCalcMsgs(db::TField* field);
    void taAdresyCalcFields(db::TDataSet& dataSet);
    bool taAdrUctCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taAdrUctMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taAdrUctCalcMsgs(db::TField* field);

    // --- firm record and accounts (rules in ledger/rules/FirmaRules.cpp) --------------------------------
    void taFirmaDefaultValue(db::TField& field, QVariant& value);
    bool taFirmaCheckWarns(data::TMsgList& warnings, db::TField* field);
    bool taFirmaMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taFirmaCalcMsgs(db::TField* field);
    void taFirmaCalcFields(db::TDataSet& dataSet);
    bool taFirmaUctCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taFirmaUctMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taFirmaUctCalcMsgs(db::TField* field);
    void taFirmaUctCalcFields(db::TDataSet& dataSet);

    // --- chart of accounts and classes (rules in ledger/rules/RozvrhRules.cpp) ---------------------------
    void taRozvrhDefaultValue(db::TField& field, QVariant& value);
    bool taRozvrhCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taRozvrhCheckWarns(data::TMsgList& warnings, db::TField* field);
    bool taRozvrhCheckTips(data::TMsgList& tips, db::TField* field);
    bool taRozvrhMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taRozvrhCalcMsgs(db::TField* field);
    void taRozvrhCalcFields(db::TDataSet& dataSet);
    // Moves the current account's number and turnovers into its synthetic
    // account (remove: out of it), in one transaction of the three sums.
    void taRozvrhAditivni(bool remove);
    bool taTridyCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taTridyCheckTips(data::TMsgList& tips, db::TField* field);
    bool taTridyMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taTridyCalcMsgs(db::TField* field);

    // --- journal columns (rules in ledger/rules/SloupceRules.cpp) -----------------------------------------
    bool taSloupceCheckErrs(data::TMsgList& errors, db::TField* field);
    bool taSloupceMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field);
    bool taSloupceCalcMsgs(db::TField* field);
    void taSloupceCalcFields(db::TDataSet& dataSet);

    // --- price list (rules in ledger/rules/CenikRules.cpp) --------------------------------------------------
    void taCenikDefaultValue(db::TField& field, QVariant& value);
    void taCenikCalcFields(db::TDataSet& dataSet);

private:
    lib::TFTable& Table(const char* componentName) const { return TableByName(QLatin1String(componentName)); }

    lib::TFTable* taFirma_ = nullptr;
    std::unique_ptr<TReadCache> reads_;
    std::vector<std::pair<QString, std::unique_ptr<data::TNotifyEvents>>> notify_;
    std::vector<std::unique_ptr<TRulesBinding>> rules_;
};

// The one instance (nullptr before start-up creates it).
inline TdmL* dmL = nullptr;

// The component name of a firm table's module component: the name the agenda
// windows bind ("taPokladna" for "LPokl.DB"); "ta" and the file's base name for
// a table without one ("taLDphz"). "Lrozvrh.DB" gives the chart of accounts
// with its rules, not its second cursor.
QString ComponentNameOf(const QString& tableFileName);

// The test of the tracked period: neither bound set (not above zero)
// takes every date; a date before a set start is outside; a date not after the
// end is inside; a date after the end only when no end is set.
bool IsInPeriod(lib::TDateTime date, lib::TDateTime od, lib::TDateTime do_);

// The invoice types: "F" "Faktura", "Z" "Zálohová faktura", "P" "Proforma
// faktura", "D" "Dobropis", in this order.
class TTypDokladu {
public:
    struct TItem {
        QString Kod;
        QString Nazev;
    };
    TTypDokladu();
    int Count() const { return int(items_.size()); }
    const TItem& Items(int i) const { return items_.at(size_t(i)); }
    // Exact, case-sensitive comparison with the four codes.
    bool IsTypDokladu(const QString& code) const;

private:
    std::vector<TItem> items_;
};

// The one list of invoice types.
const TTypDokladu& TypyDokladu();

} // namespace orbela::ledger
