// The rebuild of the office masters' running totals: every vehicle's and
// consumption type's sums and highest readings, from its trips and readings.
// The same sums follow a new tracked period in the firm record's save.
//
// The totals are the saves' own running totals (the cumulations the trips'
// and readings' rules declare), each contribution summed in whole units of
// its total's places (hundredths of money, thousandths of litres and meter
// units) as the saves add it, so a rebuilt total equals the one the saves
// kept. Each detail table is read once; the masters are summed in
// memory and written in one transaction at the end: a stop asked by a
// progress callback, or any error, leaves the old totals. No trip and no
// reading is written: a gap between two trips' readings is a fact of the log
// book, not an error the rebuild may hide.

#include "office/modules/TdmK.h"

#include "data/global/Modules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/Totals.h"
#include "ledger/rules/WriteBeside.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "office/rules/OfficeRules.h"

#include <QHash>
#include <algorithm>

namespace orbela::office {

namespace {

using ledger::TRecordValues;

// A master's totals as the rebuild sums them: whole units per total, the
// highest value per reading field.
struct TMasterSums {
    qint64 Rid = 0;
    std::vector<qint64> Sums;
    std::vector<long double> Highest;
};

// The tables taken exclusively for the rebuild, given back in the reverse
// order whatever happens.
class TBatchScope {
public:
    ~TBatchScope()
    {
        for (auto it = taken_.rbegin(); it != taken_.rend(); ++it) {
            try {
                (*it)->CloseForBatch();
            } catch (...) {
                // The next table is given back all the same.
            }
        }
    }
    bool Take(lib::TFTable& table)
    {
        if (!table.OpenForBatch(true))
            return false;
        taken_.push_back(&table);
        return true;
    }

private:
    std::vector<lib::TFTable*> taken_;
};

struct TMasterSpec {
    lib::TFTable* Master;
    lib::TFTable* Detail;
    QString Key;
    QString Text;
    QStringList HighestFields;
    // The master's least highest values (a vehicle's "PocStavKm").
    std::function<std::vector<long double>(const TRecordValues& master)> Floor;
    // A detail row's highest values.
    std::function<void(const TRecordValues& row, std::vector<long double>& highest)> Highest;
};

// Sums one master table from its details; false when the record callback
// stopped it.
bool SumMasters(const TMasterSpec& s, const ledger::TFirmValues& firm, const data::TProgressCallback& records)
{
    // The detail's running totals into this master, as its saves move them.
    std::vector<const ledger::TCumulation*> totals;
    QStringList fields;
    for (const auto& feed : ledger::TRulesBinding::FeedsInto(*s.Master))
        if (&feed.Detail->Table() == s.Detail) {
            totals.push_back(feed.Cumulation);
            fields << feed.Cumulation->MasterField;
        }
    QHash<QString, TMasterSums> masters;
    std::vector<QString> order;
    ledger::ForEachRow(*s.Master, {}, {}, [&](const TRecordValues& row) {
        const QString code = row.AsString(s.Key);
        TMasterSums& m = masters[code];
        m.Rid = row.Rid();
        m.Sums.assign(totals.size(), 0);
        m.Highest = s.Floor ? s.Floor(row) : std::vector<long double>(size_t(s.HighestFields.size()), 0.0L);
        order.push_back(code);
    });
    const int count = int(order.size());
    if (records && !records(0, count, s.Text))
        return false;
    ledger::ForEachRow(*s.Detail, {}, {}, [&](const TRecordValues& row) {
        auto it = masters.find(row.AsString(s.Key));
        if (it == masters.end())
            return;
        for (size_t i = 0; i < totals.size(); ++i)
            it->Sums[i] += ledger::ToUnits(totals[i]->Contribution(row, firm), totals[i]->Decimals);
        s.Highest(row, it->Highest);
    });
    const int step = std::max(1, count / 10);
    for (int i = 1; i <= count; ++i) {
        const TMasterSums& m = masters[order[size_t(i - 1)]];
        QVariantList values;
        for (size_t t = 0; t < totals.size(); ++t)
            values << ledger::FromUnits(m.Sums[t], totals[t]->Decimals);
        for (long double h : m.Highest)
            values << double(h);
        ledger::SetStoredFields(*s.Master, {}, {}, fields + s.HighestFields, values, QStringLiteral("\"_rid\" = ?"),
                                {m.Rid});
        if (records && i % step == 0 && !records(i, count, s.Text))
            return false;
    }
    return true;
}

} // namespace

bool TdmK::RebuildAditivniVazby(const data::TProgressCallback& tables, const data::TProgressCallback& records)
{
    if (tables && !tables(0, 2, QString()))
        return false;
    if (!TableByName(QStringLiteral("taAuta")).Active())
        OpenTables();
    lib::TFTable& typy = TableByName(QStringLiteral("taTypySP"));
    lib::TFTable& spotreby = TableByName(QStringLiteral("taSpotreby"));
    lib::TFTable& jizdy = TableByName(QStringLiteral("taJizdy"));
    lib::TFTable& auta = TableByName(QStringLiteral("taAuta"));
    TBatchScope batch;
    for (lib::TFTable* t : {&typy, &spotreby, &jizdy, &auta})
        if (!batch.Take(*t)) {
            const QString text = QStringLiteral("Nelze připravit tabulky pro údržbu aditivních vazeb, v síti může být "
                                                "příčinou blokování jiným uživatelem");
            AskOutsideTransaction(QStringLiteral("TdmK.RebuildAditivniVazby/") + text, [text] {
                sys::ErrorBox(QStringLiteral("Údržba aditivních změn"), text, sys::MB_OK);
                return false;
            });
            return false;
        }
    return SumAndWriteTotals(ledger::TRulesBinding::ReadFirm(), tables, records);
}

bool TdmK::SumAndWriteTotals(const ledger::TFirmValues& firm, const data::TProgressCallback& tables,
                             const data::TProgressCallback& records)
{
    lib::TFTable& typy = TableByName(QStringLiteral("taTypySP"));
    lib::TFTable& spotreby = TableByName(QStringLiteral("taSpotreby"));
    lib::TFTable& jizdy = TableByName(QStringLiteral("taJizdy"));
    lib::TFTable& auta = TableByName(QStringLiteral("taAuta"));
    const TMasterSpec types{&typy, &spotreby, QStringLiteral("Spotreba"), QStringLiteral("Spotřeby"),
                            {QStringLiteral("PoslStav"), QStringLiteral("PoslStavSniz")}, nullptr,
                            [&firm](const TRecordValues& row, std::vector<long double>& highest) {
                                const TSpotrebaContribution c = SpotrebaContribution(row, firm);
                                highest[0] = std::max<long double>(highest[0], c.KonStav);
                                highest[1] = std::max<long double>(highest[1], c.KonStavSniz);
                            }};
    const TMasterSpec vehicles{&auta, &jizdy, QStringLiteral("Vozidlo"), QStringLiteral("Kniha jízd"),
                               {QStringLiteral("KonStavTach")},
                               [](const TRecordValues& vehicle) {
                                   return std::vector<long double>{vehicle.AsFloat(QStringLiteral("PocStavKm"))};
                               },
                               [&firm](const TRecordValues& row, std::vector<long double>& highest) {
                                   highest[0] = std::max<long double>(highest[0], JizdaContribution(row, firm).KonStav);
                               }};

    db::TDatabase& database = *auta.Database();
    database.StartTransaction();
    try {
        bool done = !tables || tables(0, 2, types.Text);
        done = done && SumMasters(types, firm, records);
        done = done && (!tables || tables(1, 2, vehicles.Text));
        done = done && SumMasters(vehicles, firm, records);
        done = done && (!tables || tables(2, 2, QStringLiteral("Hotovo")));
        if (!done) {
            database.Rollback();
            return false;
        }
        database.Commit();
    } catch (...) {
        database.Rollback();
        throw;
    }
    return true;
}

} // namespace orbela::office
