#pragma once
// TdmC: the single-entry books data module (instance dmC): the cash journal
// "Cdenik.DB" and the closing operations "CUzavop.DB" of CDATA/S. Its business
// rules build on it.

#include "data/modules/SharedLocalModule.h"

#include <QDate>
#include <functional>
#include <memory>
#include <vector>

namespace orbela::data {
class TNotifyEvents;
}

namespace orbela::lib {
class TFTable;
}

namespace orbela::ledger {

class TRulesBinding;
struct TFirmValues;

// The values of one journal row written by a document's rules.
struct TDenikRadek {
    QString DoklRada, DoklCislo;
    qint64 Klic = 0;
    QDate Datum;
    QString Agenda, Doklad, DokladS, DoklSRada, DoklSCislo, VarSym, Text, Druh, SmerPlatby, Sloupec, Firma,
        Stredisko, Vykon, Zakazka, Poznamka;
    double Celkem = 0;
    QDate DatumDPH;
    QString TypDPH;
    double ZaklDPHz = 0, DPHz = 0, ZaklDPHs = 0, DPHs = 0, BezDane = 0;
};

class TdmC : public data::TdmAbsSL {
public:
    explicit TdmC(db::TSession& session);
    ~TdmC() override;

    QString ClassName() const override { return QStringLiteral("TdmC"); }
    void Create() override;
    QString GetDataSubDir() const override { return QStringLiteral("CDATA"); }
    void OpenTables() override;
    // The post-error handlers set on its tables stay as they are.
    void HookPostErrors() override {}

    // The change-notification hub of the journal ("taCdenik") or the closing
    // operations ("taCUzavop").
    data::TNotifyEvents& Notify(int index) const { return *notify_.at(size_t(index)); }

    lib::TFTable& taDenik() const;
    lib::TFTable& taUzavOp() const;
    TRulesBinding* DenikRules() const { return denikRules_.get(); }

    // On while the user changes the journal; off while a document's rules
    // write or delete its rows (no checks, no dialog, no refusal: only totals).
    bool Guard() const { return guard_; }

    // Inside the calling document's save: rewrites the row found by the key
    // (series, number, "Klic") with the values, or appends it. A failure
    // passes on (the document's save rolls back whole).
    bool WriteDenikRadek(const QString& keyRada, const QString& keyCislo, qint64 keyKlic, const TDenikRadek& row);
    // Deletes the row with the key when there is one.
    bool DeleteDenikRadek(const QString& rada, const QString& cislo, qint64 klic);

    // Sums every journal row into the columns' "Obrat" and "PS" and the kinds'
    // "Obrat" from scratch; all or nothing (a cancel or failure keeps the old totals).
    bool RebuildAditivniVazby(const data::TProgressCallback& overall, const data::TProgressCallback& detail) override;
    // The cash journal of a firm of the other program, with the documents its
    // rows would have come from (ledger/import/DenikImport.cpp).
    void ImportRofa(const QString& catalog, int version, const QString& installationFolder,
                    const QString& adr01Folder, const QString& firmSubfolder, quint8 flag,
                    const data::TProgressCallback& tables, const data::TProgressCallback& records) override;
    // The same without progress, after the firm's tracked period changed.
    void RecalcSledovaneObdobi();
    // The same inside the caller's transaction (the firm record's save), for the
    // firm values being saved; the tables are not taken for exclusive use, as
    // the caller's transaction already keeps other stations' writes out. A
    // failure passes on, and the caller's rollback keeps the old totals.
    void RecalcSledovaneObdobi(const TFirmValues& firm);
    // The kinds window's totals shown again ("RefreshTotals" of its published
    // entry), once, when the program is back in its event loop: the outermost
    // save has ended by then, so the window never shows totals that a rollback
    // then removes.
    void RefreshKindsTotals();

    // A failure injected after the totals are written, before their commit (tests).
    std::function<void()> RebuildFault;
    // Run between the journal's read and the write of the totals summed from
    // it, inside their transaction (tests: another station's save in that gap).
    std::function<void()> AfterJournalRead;

private:
    bool RebuildTotals(const data::TProgressCallback& overall, const data::TProgressCallback& detail);
    // Sums the journal for the firm values and writes every total, reading and
    // writing in one transaction; false when the detail progress stopped it
    // (nothing written).
    bool SumAndWriteTotals(const TFirmValues& firm, const data::TProgressCallback& detail, const QString& caption);
    template <class F>
    void WithGuardOff(F&& body);
    bool FindRow(const QString& rada, const QString& cislo, qint64 klic);

    std::vector<std::unique_ptr<data::TNotifyEvents>> notify_;
    std::unique_ptr<TRulesBinding> denikRules_;
    bool guard_ = true;
    std::shared_ptr<bool> refreshPending_ = std::make_shared<bool>(false);
};

inline TdmC* dmC = nullptr;

} // namespace orbela::ledger
