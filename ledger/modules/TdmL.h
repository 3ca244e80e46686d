#pragma once
// TdmL: the firm ledger data module (instance dmL). Here: its tables (every firm
// table of LDATA/S except the notes, and "Lagendy.DB" of LDATA/L), the firm's
// settings record taFirma, the organisation type of the open firm and the period
// taken from the firm settings. The ledger's business rules build on it.

#include "data/modules/SharedLocalModule.h"

namespace orbela::ledger {

class TdmL : public data::TdmAbsSL {
public:
    explicit TdmL(db::TSession& session);
    ~TdmL() override;

    QString ClassName() const override { return QStringLiteral("TdmL"); }
    void Create() override;
    QString GetDataSubDir() const override { return QStringLiteral("LDATA"); }
    // Opens every table but the invoice items, ensures the key counters of the
    // tables keyed by station and number, and takes the processing period from the
    // firm settings (the period guard on when either bound is set).
    void OpenTables() override;
    // The base, then the document series ask before every save.
    void SetConfirmFlags(bool confirmPost, bool confirmDelete) override;

    // The firm's settings table "LFirma.DB" (one record per firm).
    lib::TFTable& taFirma() const { return *taFirma_; }

    // "P" double-entry, "J" single-entry, "H" household; empty while no firm is open.
    QString GetTypOrganizace() const;
    bool IsJednoduche() const { return GetTypOrganizace() == QLatin1String("J"); }
    bool IsPodvojne() const { return GetTypOrganizace() == QLatin1String("P"); }
    bool IsDomaci() const { return GetTypOrganizace() == QLatin1String("H"); }

private:
    lib::TFTable* taFirma_ = nullptr;
};

// The one instance (nullptr before start-up creates it).
inline TdmL* dmL = nullptr;

// The component name of a firm table's module component: "taFirma" for
// "LFirma.DB", else "ta" and the file's base name ("taLPokl").
QString ComponentNameOf(const QString& tableFileName);

} // namespace orbela::ledger
