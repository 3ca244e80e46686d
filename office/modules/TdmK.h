#pragma once
// TdmK: the office (vehicle log book) data module (instance dmK): the office
// tables of KData/S. Its business rules build on it.

#include "data/modules/SharedLocalModule.h"

#include <memory>
#include <vector>

namespace orbela::data {
class TNotifyEvents;
}

namespace orbela::ledger {
class TReadCache;
class TRulesBinding;
struct TFirmValues;
}

namespace orbela::office {

class TdmK : public data::TdmAbsSL {
public:
    explicit TdmK(db::TSession& session);
    ~TdmK() override;

    QString ClassName() const override { return QStringLiteral("TdmK"); }
    void Create() override;
    QString GetDataSubDir() const override { return QStringLiteral("KData"); }
    // Opens the vehicles, trips, consumption types, readings and routes, and ensures
    // the key counters of the trip items, trips and readings.
    void OpenTables() override;
    // Only the five tables the office windows edit ask for confirmation.
    void SetConfirmFlags(bool confirmPost, bool confirmDelete) override;
    // The vehicles' and consumption types' totals summed again from the trips
    // and readings, all or nothing (no trip or reading is written).
    bool RebuildAditivniVazby(const data::TProgressCallback& tables, const data::TProgressCallback& records) override;
    // The same sums for the firm values, read and written in one transaction,
    // nested in the caller's when one is open (the firm record's save of a new
    // tracked period): false when a callback stopped it (nothing written). The
    // tables are not taken for exclusive use; a failure passes on.
    bool SumAndWriteTotals(const ledger::TFirmValues& firm, const data::TProgressCallback& tables = {},
                           const data::TProgressCallback& records = {});
    // The base's post-error handler, then the rules' own (a taken key).
    void HookPostErrors() override;

    // The data source of a table by its short name ("Auta" is dsAuta of taAuta).
    db::TDataSource& DataSource(const QString& shortName);
    // The change-notification hub of a table the office windows watch
    // ("neAuta", "neJizdy", "neCesty", "neTypySP", "neSpotreby"); nullptr for another.
    data::TNotifyEvents* Notify(const QString& hubName) const;

    // The vehicles and types read by the calculated fields, remembered while
    // their file is unchanged.
    ledger::TReadCache& Reads() const { return *reads_; }
    // The rules bound to a table of the module, or nullptr.
    ledger::TRulesBinding* Rules(const lib::TFTable& table) const;

private:
    std::unique_ptr<ledger::TReadCache> reads_;
    std::vector<std::unique_ptr<ledger::TRulesBinding>> rules_;
    std::vector<std::pair<QString, std::unique_ptr<data::TNotifyEvents>>> notify_;
};

inline TdmK* dmK = nullptr;

} // namespace orbela::office
