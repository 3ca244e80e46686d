/*
 * Builds the rules that bind the trip log, the meter readings, their master tables and a tax
 * form's master to their tables. JizdyRules and SpotrebyRules fill one TTableRules each with
 * checks, totals, calculated fields and field reactions, and BindOfficeRules wraps these and the
 * masters' smaller sets in bindings. On a save or delete of a detail the contribution functions
 * feed the sums of the master, and after the totals SaveHighest or DeleteHighest keeps its highest
 * reading. The callbacks capture the TdmK by reference and run later, so it must outlive the
 * bindings.
 */
#include "office/rules/OfficeRules.h"

#include "data/forms/FormRegistry.h"
#include "data/global/Modules.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/AdresyRules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/ReadCache.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/TakenKey.h"
#include "ledger/rules/Totals.h"
#include "ledger/rules/WriteBeside.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/DateUtils.h"
#include "office/modules/TdmK.h"

#include <algorithm>
#include <cmath>

namespace orbela::office {

using ledger::TCheck;
using ledger::TCheckContext;
using ledger::TCumulation;
using ledger::TFirmValues;
using ledger::TMsgKind;
using ledger::TRecordValues;
using ledger::TTableRules;

namespace {

// The literals carry Czech diacritics as UTF-8, which a Latin-1 conversion would garble; that one
// is used here for plain ASCII names only.
QString S(const char* text) { return QString::fromUtf8(text); }

lib::TFTable& Table(const TdmK& m, const char* component) { return m.TableByName(QLatin1String(component)); }

// A master's highest reading, kept by the saves and deletes of its details.
struct THighest {
    // The names are held as bare pointers, so they must be string literals or live as long as the
    // description.
    const char* Master;       // master component
    const char* Key;          // master key, the detail's leading key field
    const char* Detail;       // detail component
    // Each pair is an independent maximum: the highest value of one field may come from another
    // row than the highest of the next.
    std::vector<std::pair<const char*, const char*>> Fields; // detail field, master field
    // RecomputeHighest applies the floor to the first pair only, so a description with a floor and
    // several pairs would need a change there. The one that has a floor lists a single pair.
    const char* Floor = nullptr; // the master's own least value ("PocStavKm")
};

const THighest& TripsHighest()
{
    // With a start of 1000 km and trips ending at 1200 and 1500, the vehicle holds 1500; without
    // trips it holds 1000.
    static const THighest h{"taAuta", "Vozidlo", "taJizdy", {{"KonStavTachometru", "KonStavTach"}}, "PocStavKm"};
    return h;
}

const THighest& ReadingsHighest()
{
    // The normal and the reduced rate have their own meter readings, so two maxima are kept. There
    // is no floor: without readings both fall to 0.
    static const THighest h{"taTypySP", "Spotreba", "taSpotreby",
                            {{"KonStav", "PoslStav"}, {"KonStavSnizena", "PoslStavSniz"}}};
    return h;
}

// A trip or reading is one station's numbered row: a new one whose key another
// station's lagging counter handed out meanwhile saves under the next free key.
const QStringList kRowKey{QStringLiteral("Stanice"), QStringLiteral("Klic")};

// Both key fields are needed, because the same "Klic" may occur under different stations.
// Comparing them as text spares any care for their types.
bool SameRow(const TRecordValues& a, const TRecordValues& b)
{
    return a.AsString(QStringLiteral("Stanice")) == b.AsString(QStringLiteral("Stanice"))
           && a.AsString(QStringLiteral("Klic")) == b.AsString(QStringLiteral("Klic"));
}

// The master's values set to the highest of its rows but `left` (the row
// being changed or deleted, as stored), with `added` (its new values) when
// it stays under this master; a vehicle never below its "PocStavKm".
void RecomputeHighest(const TdmK& m, const THighest& h, const QString& code, const TRecordValues& left,
                      const TRecordValues* added)
{
    // The master's row is found by its code and not by the table's current record, which may stand
    // elsewhere.
    lib::TFTable& master = Table(m, h.Master);
    const QString key = QLatin1String(h.Key);
    // The maxima start at 0, so a master left without rows gets 0, or its floor, and a negative
    // reading never counts.
    std::vector<long double> highest(h.Fields.size(), 0.0L);
    if (h.Floor)
        if (auto row = ledger::ReadByKey(master, {key}, {code}))
            highest[0] = row->AsFloat(QLatin1String(h.Floor));
    // Raises each maximum by one row. Stored rows and the new values of an edit go through the
    // same step, so both are compared alike.
    auto take = [&](const TRecordValues& row) {
        for (size_t i = 0; i < h.Fields.size(); ++i)
            highest[i] = std::max(highest[i], row.AsFloat(QLatin1String(h.Fields[i].first)));
    };
    // The changed row is skipped by its key, so its old reading no longer counts. With rows 1200,
    // 1300 and 1500 and the last one being deleted, the result is 1300.
    ledger::ForEachRow(Table(m, h.Detail), {key}, {code}, [&](const TRecordValues& row) {
        if (!SameRow(row, left))
            take(row);
    });
    // An edit that keeps its master joins with its new values: 1500 lowered to 1250 beside 1200
    // and 1300 gives 1300, lowered to 1400 it gives 1400.
    if (added)
        take(*added);
    // The two lists run in parallel, a value at the index of its field, and are written by one
    // call for the whole master row.
    QStringList fields;
    QVariantList values;
    for (size_t i = 0; i < h.Fields.size(); ++i) {
        fields << QLatin1String(h.Fields[i].second);
        values << double(highest[i]);
    }
    ledger::SetStoredFields(master, {key}, {code}, fields, values);
}

// A save: the new master's values rise to the row's by one update by key
// (so two stations never lose the higher one); an edit that moves the row
// away or lowers a value its old master holds recomputes that master.
void SaveHighest(const TdmK& m, const THighest& h, db::TDataSet& ds)
{
    lib::TFTable& master = Table(m, h.Master);
    const QString key = QLatin1String(h.Key);
    const TRecordValues now = TRecordValues::Current(ds);
    const QString code = now.AsString(key);
    // Only an edit has an earlier version to compare with. It is read from the store by the row's
    // identifier, since the dataset already holds the new values.
    std::optional<TRecordValues> old;
    if (ds.State() == db::TDataSetState::dsEdit)
        old = ledger::ReadByRid(dynamic_cast<db::TTable&>(ds), dynamic_cast<db::TTable&>(ds).CurrentRid());
    if (old) {
        const QString oldCode = old->AsString(key);
        // A code that differs only in case counts as a move, so the row is then taken out of the
        // old code's master and raised under the new one.
        const bool moved = oldCode.compare(code, Qt::CaseSensitive) != 0;
        // One lowered field is enough, as the recompute covers all pairs at once. A pure raise
        // skips the scan of the details and goes straight to the update below.
        bool lowered = false;
        for (const auto& [detail, total] : h.Fields)
            lowered = lowered || now.AsFloat(QLatin1String(detail)) < old->AsFloat(QLatin1String(detail));
        if (moved || lowered) {
            // After a move the new values belong to another master, so nothing is added to the old
            // one. The code then goes on to raise the new master.
            RecomputeHighest(m, h, oldCode, *old, moved ? nullptr : &now);
            if (!moved)
                return; // the recompute took the new values; a raise is in it too
        }
    }
    // Reached by a new record, a moved one, and an edit that lowers nothing. Each pair is updated
    // on its own, since one may rise while the other stays.
    for (const auto& [detail, total] : h.Fields) {
        long double value = now.AsFloat(QLatin1String(detail));
        // A trip that ends below the vehicle's start reading still offers at least that start: an
        // end of 900 with a start of 1000 offers 1000.
        if (h.Floor)
            if (auto row = ledger::ReadByKey(master, {key}, {code}))
                value = std::max(value, row->AsFloat(QLatin1String(h.Floor)));
        const QString col = QLatin1String(total);
        // The comparison is part of the update itself, not a read followed by a write, so a higher
        // value saved meanwhile by another station stays. With 1500 stored an offer of 1400
        // changes nothing; an empty value compares as 0.
        ledger::SetStoredFields(master, {key}, {code}, {col}, {double(value)},
                                QStringLiteral("coalesce(\"%1\", 0) < ?").arg(col), {double(value)});
    }
}

// A delete: the master takes the highest of the rows that remain.
void DeleteHighest(const TdmK& m, const THighest& h, db::TDataSet& ds)
{
    auto& table = dynamic_cast<db::TTable&>(ds);
    // The key and the master's code are taken from the stored row, so unsaved changes in the
    // record cannot point the recompute at another master.
    const auto old = ledger::ReadByRid(table, table.CurrentRid());
    // Without a stored row there is nothing to take out of a maximum, and the master stays as it
    // is.
    if (old)
        RecomputeHighest(m, h, old->AsString(QLatin1String(h.Key)), *old, nullptr);
}

// A total of the master: money in hundredths, kilometres whole, litres and
// meter units in thousandths (decimals).
TCumulation Sum(lib::TFTable& master, const char* key, const char* field, int decimals,
                std::function<long double(const TRecordValues&, const TFirmValues&)> contribution)
{
    // Master and detail name their key field alike, so one name serves both sides. The master is
    // kept by address and must outlive the rules.
    TCumulation c;
    c.Decimals = decimals;
    c.Master = &master;
    c.MasterKey = {QLatin1String(key)};
    c.DetailKey = {QLatin1String(key)};
    c.MasterField = QLatin1String(field);
    c.Contribution = std::move(contribution);
    return c;
}

// Gives a new record its key and today's date. The key comes from the counter of the named file; a
// key already filled in is kept, and without the dmLsys module it stays empty.
void NewKeyed(db::TDataSet& ds, const char* file)
{
    lib::TStoreEvents quiet(ds);
    // Validation and change reactions are detached, so that presetting the fields does not run
    // rules meant for the user's typing.
    quiet.Detach(lib::seOnValidate | lib::seOnChange);
    if (data::dmLsys && ds.FieldByName(QStringLiteral("Klic")).IsNull())
        ds.FieldByName(QStringLiteral("Klic")).SetValue(data::dmLsys->NextKey(QLatin1String(file)));
    ds.FieldByName(QStringLiteral("Datum")).SetValue(QVariant(lib::CurrentDate()));
}

// Before a master is deleted: no detail may carry its code (the code bound
// as a parameter of the query).
ledger::TTableRules DeleteGuard(TdmK& m, const char* master, const char* key, const char* detail,
                                const char* caption, const char* detailName)
{
    TTableRules r;
    // The lambdas keep the text pointers, not copies, so callers must pass literals.
    r.Caption = [caption] { return S(caption); };
    // These masters have no checks of their own to run on a save; the guard acts on a delete only.
    r.CheckOnSave = false;
    r.BeforeDelete = [&m, master, key, detail, caption, detailName] {
        // Reads the code from the master table's current record, the one about to be deleted.
        const QString code = Table(m, master).FieldByName(QLatin1String(key)).AsString();
        // One detail row is enough to refuse, so a single read by key replaces counting them.
        if (!ledger::ReadByKey(Table(m, detail), {QLatin1String(key)}, {code}))
            return;
        sys::ErrorBox(S(caption), S("Nelze smazat položku, protože existují záznamy v souboru %1").arg(S(detailName)),
                      sys::MB_OK);
        // The exception stops the delete after the user has been told the reason; a plain return
        // would let it go on.
        throw db::EAbort();
    };
    return r;
}

// Sets a field as a rule does: no validation or change reaction of its own.
void SetQuietly(db::TField& field, const QVariant& value)
{
    // Used where a rule sets a field that has rules itself: without this one change could start a
    // chain of questions and recalculations.
    lib::TStoreEvents quiet(field.DataSet());
    quiet.Detach(lib::seOnValidate | lib::seOnChange);
    field.SetValue(value);
}

// An edited record's master changed from the one its edit began with: the
// user confirms it, No puts the old master back. False when declined: the
// change's own consequences are then not to follow.
bool ConfirmMasterChange(db::TField& field, const QString& caption, const QString& question)
{
    const ledger::TRulesBinding* b = ledger::TRulesBinding::Of(field.DataSet());
    // There is nothing to confirm for a new record, for a dataset without rules, or when no old
    // values were kept. The change then counts as accepted.
    if (!b || field.DataSet().State() != db::TDataSetState::dsEdit || b->OldValues().IsEmpty())
        return true;
    const QVariant old = b->OldValues().Value(field.FieldName());
    // The user typed the original master back, so no question is asked. Returning true still lets
    // the caller's follow-up run.
    if (old.toString() == field.AsString())
        return true;
    // Only an explicit Yes accepts; any other way of closing the box puts the old master back.
    if (sys::WarningBox(caption, question, sys::MB_YESNO) == sys::IDYES)
        return true;
    // Set quietly, because the change reaction would otherwise start again, find the old value in
    // place, skip the question and carry out the consequences just declined.
    SetQuietly(field, old);
    return false;
}

// QVariant has no constructor for long double, so the value is narrowed to double only here, after
// the calculation.
QVariant Num(long double v) { return double(v); }

// The master chosen in the tree of the table's window; empty while the window
// is closed or shows every master ("Vše").
QString SelectedMaster(const QString& formClass)
{
    const data::TFormEntry* window = data::FindForm(formClass);
    // The window may be registered without a navigator function, so that is tested before the
    // call. An empty result means no restriction to the callers.
    return window && window->NavigatorSeries ? window->NavigatorSeries() : QString();
}

// A record typed under a chosen master must be that master's.
TCheck SelectedMasterCheck(const char* key, const QString& formClass, const char* text)
{
    // The window is asked when the check runs, not when the rules are built, so the check follows
    // the user's current choice in the tree. As in the other checks, an empty text means passed.
    return {TMsgKind::mkError, QLatin1String(key), [key, formClass, text](const TCheckContext& c) {
                const QString code = c.Field(QLatin1String(key)).AsString();
                const QString selected = SelectedMaster(formClass);
                return code.isEmpty() || selected.isEmpty() || code == selected ? QString() : S(text).arg(selected);
            }};
}

// The checks of the validated fields run as the user types only while the
// table's window is open.
std::function<bool()> WhileWindowOpen(const QString& formClass)
{
    // Looks the window up at each call, because it can be opened and closed while the binding
    // lives on.
    return [formClass] { return data::FindForm(formClass) != nullptr; };
}

} // namespace

// What one trip adds to its vehicle. The end reading is filled in before the test of the period,
// the sums only after it: a trip dated outside the firm's followed period adds no kilometres, fuel
// or price.
TJizdaContribution JizdaContribution(const TRecordValues& trip, const TFirmValues& firm)
{
    TJizdaContribution c;
    c.KonStav = trip.AsInteger(QStringLiteral("KonStavTachometru"));
    if (!firm.IsInSledovaneObdobi(trip.AsDate(QStringLiteral("Datum"))))
        return c;
    c.UjeteKm = trip.AsInteger(QStringLiteral("Vzdalenost"));
    c.Cerpano = trip.AsFloat(QStringLiteral("PHM"));
    c.Celkem = trip.AsFloat(QStringLiteral("PlacenoPHM"));
    return c;
}

// What one reading adds to its type. Both end readings are given whatever the date; the sums are
// given only when the date lies in the firm's followed period.
TSpotrebaContribution SpotrebaContribution(const TRecordValues& reading, const TFirmValues& firm)
{
    auto v = [&](const char* name) -> long double { return reading.AsFloat(QLatin1String(name)); };
    TSpotrebaContribution c;
    c.KonStav = reading.AsFloat(QStringLiteral("KonStav"));
    c.KonStavSniz = reading.AsFloat(QStringLiteral("KonStavSnizena"));
    if (!firm.IsInSledovaneObdobi(reading.AsDate(QStringLiteral("Datum"))))
        return c;
    c.Zalohy = v("Zaloha");
    // Consumption is the difference of the two meter states: from 1500 to 1520.5 it is 20.5, which
    // at a rate of 4 gives 82.
    c.Odebrano = v("KonStav") - v("PocStav");
    c.OdebranoSniz = v("KonStavSnizena") - v("PocStavSnizena");
    // The flat charge "Pausal" is not part of these amounts; only the calculated fields of a
    // reading add it.
    c.Celkem = c.Odebrano * v("Sazba");
    c.CelkemSnizena = c.OdebranoSniz * v("SazbaSnizena");
    return c;
}

TTableRules JizdyRules(TdmK& m)
{
    TTableRules r;
    r.Caption = [] { return S("Kniha jízd"); };
    r.FormClass = kJizdyFormClass;
    r.StoresMessages = true;
    // An open edit of a vehicle, route or address is posted first, so the checks below can find
    // it. The first list that fails to post ends the chain; the address book is skipped when its
    // module is absent.
    r.PostCodeLists = [&m] {
        return ledger::PostDataSet(Table(m, "taAuta")) && ledger::PostDataSet(Table(m, "taCesty"))
               && (!ledger::dmL || ledger::PostDataSet(ledger::dmL->taAdresy()));
    };
    // An empty vehicle is reported by this rule, which is why the checks on "Vozidlo" let an empty
    // code pass.
    r.RequiredFields = {QStringLiteral("Vozidlo")};
    r.ValidatedFields = {QStringLiteral("Vozidlo")};
    // A date typed short completes as every date of the books does.
    r.TextHandlers.emplace_back(QStringLiteral("Datum"), &ledger::TdmL::DatumSetText);
    r.ValidatesNow = WhileWindowOpen(kJizdyFormClass);
    // The warnings are checked only without errors (a reading below the start
    // is not also a difference to the distance).
    r.MsgsCascade = true;
    r.Checks = {
        {TMsgKind::mkError, QStringLiteral("Vozidlo"),
         [&m](const TCheckContext& c) {
             const QString code = c.Field(QStringLiteral("Vozidlo")).AsString();
             if (code.isEmpty() || ledger::ReadByKey(Table(m, "taAuta"), {QStringLiteral("Vozidlo")}, {code}))
                 return QString();
             return S("V seznamu vozidel neexistuje vozidlo %1. Vyberte vozidlo ze seznamu.").arg(code);
         }},
        SelectedMasterCheck("Vozidlo", kJizdyFormClass,
                            "Nelze zadat jiné vozidlo než vybrané %1. Zadejte vozidlo, které je vybrané v obsahu."),
        {TMsgKind::mkError, QStringLiteral("KonStavTachometru"),
         [](const TCheckContext& c) {
             // Equal readings pass, so a trip of zero length is accepted here.
             return c.Field(QStringLiteral("KonStavTachometru")).AsInteger()
                            < c.Field(QStringLiteral("PocStavTachometru")).AsInteger()
                        ? S("Konečný stav tachometru je menší než počáteční stav. Zkontrolujte a upravte počáteční a "
                            "koncový stav tachometru.")
                        : QString();
         }},
        // About the driver, checked with the vehicle.
        {TMsgKind::mkWarning, QStringLiteral("Ridic"),
         [](const TCheckContext& c) {
             // The driver is optional, and without the address book there is nothing to look in.
             // An unknown name gives a warning, not an error.
             const QString ridic = c.Field(QStringLiteral("Ridic")).AsString();
             if (ridic.isEmpty() || !ledger::dmL
                 || ledger::ReadByKey(ledger::dmL->taAdresy(), {QStringLiteral("Firma")}, {ridic}))
                 return QString();
             return S("V adresáři firem nebo osob neexistuje řidič %1. Vyberte řidiče z adresáře firem.").arg(ridic);
         },
         QStringLiteral("Vozidlo")},
        {TMsgKind::mkWarning, QStringLiteral("Vzdalenost"),
         [](const TCheckContext& c) {
             // From 15000 to 15120 is 120 km; a distance of 100 typed beside it brings the
             // warning. Both sides are compared as whole kilometres.
             const qint64 ujeto = c.Field(QStringLiteral("KonStavTachometru")).AsInteger()
                                  - c.Field(QStringLiteral("PocStavTachometru")).AsInteger();
             return ujeto != c.Field(QStringLiteral("Vzdalenost")).AsInteger()
                        ? S("Existuje rozdíl mezi stavem tachometru a vzdáleností. Zkontrolujte a upravte stav "
                            "tachometru nebo vzdálenost.")
                        : QString();
         }},
    };
    lib::TFTable& auta = Table(m, "taAuta");
    // Each total takes one part of JizdaContribution, so the rule about the period stands in one
    // place for all three. The highest reading is no sum and is kept by SaveHighest and
    // DeleteHighest instead.
    r.Cumulations = {
        Sum(auta, "Vozidlo", "CelkemUjeteKm", 0, [](auto& t, auto& f) { return JizdaContribution(t, f).UjeteKm; }),
        Sum(auta, "Vozidlo", "CelkemCerpano", 3, [](auto& t, auto& f) { return JizdaContribution(t, f).Cerpano; }),
        Sum(auta, "Vozidlo", "Celkem", 2, [](auto& t, auto& f) { return JizdaContribution(t, f).Celkem; }),
    };
    r.CalculatedFields = {
        {QStringLiteral("CaSpotreba"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("caCenaPaliva"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("CaNazevAuta"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaJmenoRidice"), db::TFieldType::ftString, 30, {}},
    };
    r.CalcFields = [&m](db::TDataSet& ds) {
        const auto auto_ = m.Reads().ByKey(Table(m, "taAuta"), QStringLiteral("Vozidlo"),
                                           ds.FieldByName(QStringLiteral("Vozidlo")).AsString());
        // An unknown or empty vehicle clears the name, so no name of another record stays behind.
        ds.FieldByName(QStringLiteral("CaNazevAuta")).SetValue(auto_ ? auto_->Value(QStringLiteral("Nazev")) : QVariant());
        // The driver's full name, as the address book shows it.
        const QString ridic = ds.FieldByName(QStringLiteral("Ridic")).AsString();
        const auto adresa = ridic.isEmpty() || !ledger::dmL
                                ? std::nullopt
                                : m.Reads().ByKey(ledger::dmL->taAdresy(), QStringLiteral("Firma"), ridic);
        ds.FieldByName(QStringLiteral("CaJmenoRidice")).SetValue(adresa ? QVariant(ledger::CelyNazev(*adresa)) : QVariant());
        // The vehicle's average is per 100 km: a distance of 150 at an average of 6.5 gives 9.75.
        // Without a vehicle the result is 0.
        const long double prumer = auto_ ? auto_->AsFloat(QStringLiteral("PrumSpotreba")) : 0.0L;
        ds.FieldByName(QStringLiteral("CaSpotreba"))
            .SetValue(Num(ds.FieldByName(QStringLiteral("Vzdalenost")).AsInteger() * prumer / 100.0L));
        const double phm = ds.FieldByName(QStringLiteral("PHM")).AsFloat();
        db::TField& cena = ds.FieldByName(QStringLiteral("caCenaPaliva"));
        // The price of one unit of fuel: 1500 paid for 40 gives 37.5. Without fuel the field is
        // cleared, which also avoids a division by zero.
        if (phm > 0)
            cena.SetValue(Num(ds.FieldByName(QStringLiteral("PlacenoPHM")).AsFloat() / (long double)phm));
        else
            cena.Clear();
    };
    r.FieldChanges = {
        {QStringLiteral("Vozidlo"),
         [&m](db::TField& field) {
             db::TDataSet& ds = field.DataSet();
             // Asked first: declined, the trip keeps its vehicle and the
             // start reading it had.
             if (!ConfirmMasterChange(field, S("Kniha jízd"), S("Chcete změnit vozidlo ?")))
                 return;
             // The trip starts where the vehicle stands: the higher of its last reading and its
             // own start, so 1000 for a new vehicle with 0 and 1000. An unknown vehicle leaves the
             // typed start alone.
             if (auto v = ledger::ReadByKey(Table(m, "taAuta"), {QStringLiteral("Vozidlo")}, {field.AsString()}))
                 SetQuietly(ds.FieldByName(QStringLiteral("PocStavTachometru")),
                            std::max(v->AsInteger(QStringLiteral("KonStavTach")), v->AsInteger(QStringLiteral("PocStavKm"))));
         }},
        {QStringLiteral("Cesta"),
         [&m](db::TField& field) {
             db::TDataSet& ds = field.DataSet();
             // An emptied or unknown route keeps the places and the distance already in the trip.
             if (field.AsString().isEmpty())
                 return;
             const auto c = ledger::ReadByKey(Table(m, "taCesty"), {QStringLiteral("Cesta")}, {field.AsString()});
             if (!c)
                 return;
             ds.FieldByName(QStringLiteral("Odkud")).SetValue(c->Value(QStringLiteral("Odkud")));
             ds.FieldByName(QStringLiteral("Kam")).SetValue(c->Value(QStringLiteral("Kam")));
             // Set with its reactions on, unlike elsewhere, so that the reaction of "Vzdalenost"
             // moves the end reading too. A route of 12.5 is rounded to 13, and a start of 15000
             // then gives an end of 15013.
             ds.FieldByName(QStringLiteral("Vzdalenost")).SetAsInteger(qint64(std::llround(double(c->AsFloat(QStringLiteral("Vzdalenost"))))));
         }},
        {QStringLiteral("Vzdalenost"),
         [](db::TField& field) {
             // Only the distance drives the end reading. A typed end reading does not rewrite the
             // distance; DefaultValue offers the difference instead, and the check warns when the
             // two disagree.
             db::TDataSet& ds = field.DataSet();
             SetQuietly(ds.FieldByName(QStringLiteral("KonStavTachometru")),
                        ds.FieldByName(QStringLiteral("PocStavTachometru")).AsInteger() + field.AsInteger());
         }},
    };
    // Runs after the totals and works on the same vehicle row, changing only its reading.
    r.WritesAfterTotals = [&m](db::TDataSet& ds, const TFirmValues&) { SaveHighest(m, TripsHighest(), ds); };
    r.DeletesAfterTotals = [&m](db::TDataSet& ds, const TFirmValues&) { DeleteHighest(m, TripsHighest(), ds); };
    r.NewRecord = [](db::TDataSet& ds) {
        NewKeyed(ds, "Kjizdy.DB");
        // A household's trips are private, a single-entry firm's business
        // ones; a double-entry firm's are left as they are.
        const QString typ = ledger::TRulesBinding::ReadFirm().TypOrganizace();
        // "H" sets the private flag, "J" clears it, and any other type leaves the field untouched.
        if (typ == QLatin1String("H") || typ == QLatin1String("J"))
            SetQuietly(ds.FieldByName(QStringLiteral("Soukrome")), typ == QLatin1String("H"));
    };
    r.PostError = [&m](db::TDataSet& ds, db::EDatabaseError& e, db::TDataAction& action) {
        ledger::RetryOnTakenKey(Table(m, "taJizdy"), kRowKey, ds, e, action);
    };
    r.DefaultValue = [&m](db::TField& field, QVariant& value) {
        // The field's own value is the starting point, so a field without a suggestion, or one
        // whose source is missing, comes back unchanged.
        value = field.Value();
        db::TDataSet& ds = field.DataSet();
        const QString name = field.FieldName();
        auto is = [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        auto num = [&](const char* n) { return ds.FieldByName(QLatin1String(n)).AsInteger(); };
        // A reading or distance is suggested from the other one typed; from
        // an empty one there is no suggestion.
        auto empty = [&](const char* n) { return ds.FieldByName(QLatin1String(n)).IsNull(); };
        if (is("KonStavTachometru")) {
            // A start of 15000 and a distance of 120 suggest 15120; the branch below is the
            // reverse and suggests 120 from the two readings.
            if (!empty("Vzdalenost"))
                value = num("PocStavTachometru") + num("Vzdalenost");
        } else if (is("Vzdalenost")) {
            if (!empty("KonStavTachometru"))
                value = num("KonStavTachometru") - num("PocStavTachometru");
        }
        else if (is("PocStavTachometru")) {
            // The same rule as when a vehicle is chosen, so both ways lead to the same start
            // reading.
            if (auto v = ledger::ReadByKey(Table(m, "taAuta"), {QStringLiteral("Vozidlo")},
                                           {ds.FieldByName(QStringLiteral("Vozidlo")).AsString()}))
                value = std::max(v->AsInteger(QStringLiteral("KonStavTach")), v->AsInteger(QStringLiteral("PocStavKm")));
        } else if (is("Odkud") || is("Kam")) {
            // The route table names these two fields as the trip does, so the field's own name
            // picks the value.
            if (auto c = ledger::ReadByKey(Table(m, "taCesty"), {QStringLiteral("Cesta")},
                                           {ds.FieldByName(QStringLiteral("Cesta")).AsString()}))
                value = c->Value(name);
        }
    };
    return r;
}

TTableRules SpotrebyRules(TdmK& m)
{
    TTableRules r;
    r.Caption = [] { return S("Spotřeby"); };
    r.FormClass = kSpotrebyFormClass;
    r.StoresMessages = true;
    // A type still being edited is posted first, so that the check of "Spotreba" can find it.
    r.PostCodeLists = [&m] { return ledger::PostDataSet(Table(m, "taTypySP")); };
    r.RequiredFields = {QStringLiteral("Spotreba")};
    r.TextHandlers.emplace_back(QStringLiteral("Datum"), &ledger::TdmL::DatumSetText);
    r.ValidatedFields = {QStringLiteral("Spotreba"), QStringLiteral("KonStav"), QStringLiteral("KonStavSnizena")};
    r.ValidatesNow = WhileWindowOpen(kSpotrebyFormClass);
    // Builds the same check for the normal and the reduced meter. The message belongs to the end
    // reading, and equal readings pass.
    auto order = [](const char* from, const char* to, const char* text) {
        return TCheck{TMsgKind::mkError, QLatin1String(to), [from, to, text](const TCheckContext& c) {
                          return c.Field(QLatin1String(from)).AsFloat() > c.Field(QLatin1String(to)).AsFloat()
                                     ? S(text)
                                     : QString();
                      }};
    };
    r.Checks = {
        {TMsgKind::mkError, QStringLiteral("Spotreba"),
         [&m](const TCheckContext& c) {
             const QString code = c.Field(QStringLiteral("Spotreba")).AsString();
             if (code.isEmpty() || ledger::ReadByKey(Table(m, "taTypySP"), {QStringLiteral("Spotreba")}, {code}))
                 return QString();
             return S("V seznamu spotřeb neexistuje typ spotřeby %1. Vyberte spotřebu ze seznamu.").arg(code);
         }},
        SelectedMasterCheck("Spotreba", kSpotrebyFormClass,
                            "Nelze zadat jiný typ spotřeby než vybraný typ %1. Zadejte typ spotřeby, který je vybraný "
                            "v obsahu."),
        order("PocStav", "KonStav",
              "Konečný stav měřidla je menší než počáteční stav. Zkontrolujte a upravte počáteční a koncový stav."),
        order("PocStavSnizena", "KonStavSnizena",
              "Konečný stav měřidla ve snížené sazbě je menší než počáteční stav. Zkontrolujte a upravte počáteční "
              "a koncový stav."),
    };
    // Empty values are stored as 0, before the totals take the reading.
    r.Writes = [](db::TDataSet& ds, const TFirmValues&) {
        // The zeros are filled in quietly, so that storing a record does not validate fields the
        // user left empty.
        lib::TStoreEvents quiet(ds);
        quiet.Detach(lib::seOnValidate | lib::seOnChange);
        for (const char* name : {"PocStav", "PocStavSnizena", "KonStav", "KonStavSnizena", "Sazba", "SazbaSnizena",
                                 "Pausal", "Zaloha"})
            if (ds.FieldByName(QLatin1String(name)).IsNull())
                ds.FieldByName(QLatin1String(name)).SetAsFloat(0);
    };
    lib::TFTable& typy = Table(m, "taTypySP");
    // The two rates are summed in separate fields of the type, which adds them together in its own
    // calculated fields. Amounts have two decimals, consumption three.
    r.Cumulations = {
        Sum(typy, "Spotreba", "CelkemZalohy", 2, [](auto& t, auto& f) { return SpotrebaContribution(t, f).Zalohy; }),
        Sum(typy, "Spotreba", "Celkem", 2, [](auto& t, auto& f) { return SpotrebaContribution(t, f).Celkem; }),
        Sum(typy, "Spotreba", "CelkemSnizena", 2,
            [](auto& t, auto& f) { return SpotrebaContribution(t, f).CelkemSnizena; }),
        Sum(typy, "Spotreba", "CelkemOdebrano", 3,
            [](auto& t, auto& f) { return SpotrebaContribution(t, f).Odebrano; }),
        Sum(typy, "Spotreba", "CelkemOdebranoSniz", 3,
            [](auto& t, auto& f) { return SpotrebaContribution(t, f).OdebranoSniz; }),
    };
    r.CalculatedFields = {
        {QStringLiteral("caSpotrebovano"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("caSpotrebovanoSnizena"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("caCelkemSpotrebovano"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("caCastka"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("caCastkaSnizena"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("caCelkovaCastka"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("caRozdil"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("caJednotka"), db::TFieldType::ftString, 10, {}},
    };
    // Works from the record's fields alone, except for the unit, so the amounts follow the values
    // while they are being typed.
    r.CalcFields = [&m](db::TDataSet& ds) {
        auto v = [&](const char* n) -> long double { return ds.FieldByName(QLatin1String(n)).AsFloat(); };
        auto set = [&](const char* n, long double x) { ds.FieldByName(QLatin1String(n)).SetValue(Num(x)); };
        const long double spotrebovano = v("KonStav") - v("PocStav");
        const long double snizena = v("KonStavSnizena") - v("PocStavSnizena");
        const long double castka = v("Sazba") * spotrebovano, castkaSniz = v("SazbaSnizena") * snizena;
        // With 20.5 at 4, a reduced 10 at 2 and a flat charge of 50 the total is 82 + 20 + 50 =
        // 152. An advance of 200 then leaves a "caRozdil" of 48, positive when the advance exceeds
        // the cost.
        const long double celkem = castka + castkaSniz + v("Pausal");
        set("caSpotrebovano", spotrebovano);
        set("caSpotrebovanoSnizena", snizena);
        set("caCelkemSpotrebovano", spotrebovano + snizena);
        set("caCastka", castka);
        set("caCastkaSnizena", castkaSniz);
        set("caCelkovaCastka", celkem);
        set("caRozdil", v("Zaloha") - celkem);
        const auto typ = m.Reads().ByKey(Table(m, "taTypySP"), QStringLiteral("Spotreba"),
                                         ds.FieldByName(QStringLiteral("Spotreba")).AsString());
        ds.FieldByName(QStringLiteral("caJednotka")).SetValue(typ ? typ->Value(QStringLiteral("Jednotka")) : QVariant());
    };
    r.FieldChanges = {
        {QStringLiteral("Spotreba"),
         [&m](db::TField& field) {
             db::TDataSet& ds = field.DataSet();
             // Only a new reading takes values from its type. An edited one keeps its rates and
             // readings, which may differ from the type's present ones.
             if (ds.State() == db::TDataSetState::dsInsert) {
                 const auto typ = ledger::ReadByKey(Table(m, "taTypySP"), {QStringLiteral("Spotreba")}, {field.AsString()});
                 if (!typ)
                     return;
                 // These fields have the same name in both tables; the two start readings below do
                 // not and are copied one by one.
                 for (const char* same : {"Sazba", "SazbaSnizena", "Pausal", "Zaloha", "Stredisko"})
                     SetQuietly(ds.FieldByName(QLatin1String(same)), typ->Value(QLatin1String(same)));
                 // The new reading starts where the last one ended, at the highest state
                 // SaveHighest has kept on the type.
                 SetQuietly(ds.FieldByName(QStringLiteral("PocStav")), typ->Value(QStringLiteral("PoslStav")));
                 SetQuietly(ds.FieldByName(QStringLiteral("PocStavSnizena")), typ->Value(QStringLiteral("PoslStavSniz")));
                 return;
             }
             // The answer is not used, since nothing else follows the change: a declined question
             // has already put the old type back.
             ConfirmMasterChange(field, S("Spotřeby"), S("Chcete změnit typ spotřeby ?"));
         }},
    };
    r.WritesAfterTotals = [&m](db::TDataSet& ds, const TFirmValues&) { SaveHighest(m, ReadingsHighest(), ds); };
    r.DeletesAfterTotals = [&m](db::TDataSet& ds, const TFirmValues&) { DeleteHighest(m, ReadingsHighest(), ds); };
    r.NewRecord = [](db::TDataSet& ds) { NewKeyed(ds, "KSpotreb.DB"); };
    r.PostError = [&m](db::TDataSet& ds, db::EDatabaseError& e, db::TDataAction& action) {
        ledger::RetryOnTakenKey(Table(m, "taSpotreby"), kRowKey, ds, e, action);
    };
    r.DefaultValue = [&m](db::TField& field, QVariant& value) {
        value = field.Value();
        db::TDataSet& ds = field.DataSet();
        const QString name = field.FieldName();
        // The date needs no type, so it is answered before the lookup, which would otherwise
        // return early on a reading without one.
        if (name.compare(QLatin1String("Datum"), Qt::CaseInsensitive) == 0) {
            value = QVariant(lib::CurrentDate());
            return;
        }
        const auto typ = ledger::ReadByKey(Table(m, "taTypySP"), {QStringLiteral("Spotreba")},
                                           {ds.FieldByName(QStringLiteral("Spotreba")).AsString()});
        // Without a known type the current value stays as the suggestion.
        if (!typ)
            return;
        for (const char* same : {"Sazba", "SazbaSnizena", "Pausal", "Zaloha", "Stredisko"})
            if (name.compare(QLatin1String(same), Qt::CaseInsensitive) == 0)
                value = typ->Value(name);
        if (name.compare(QLatin1String("PocStav"), Qt::CaseInsensitive) == 0)
            value = typ->Value(QStringLiteral("PoslStav"));
        if (name.compare(QLatin1String("PocStavSnizena"), Qt::CaseInsensitive) == 0)
            value = typ->Value(QStringLiteral("PoslStavSniz"));
    };
    return r;
}

// The caller owns the bindings and must keep them as long as the rules should apply. They and
// their callbacks refer to the given TdmK and its tables.
std::vector<std::unique_ptr<ledger::TRulesBinding>> BindOfficeRules(TdmK& m)
{
    std::vector<std::unique_ptr<ledger::TRulesBinding>> list;
    // The rules are moved into the binding, so a set must be complete before it is bound; the ones
    // below are extended first.
    auto bind = [&](const char* component, TTableRules rules) {
        list.push_back(std::make_unique<ledger::TRulesBinding>(m, Table(m, component), std::move(rules)));
    };
    bind("taJizdy", JizdyRules(m));
    bind("taSpotreby", SpotrebyRules(m));
    TTableRules auta = DeleteGuard(m, "taAuta", "Vozidlo", "taJizdy", "Vozidla", "Kniha jízd");
    // A vehicle saved (its start reading typed or changed) holds the highest
    // of its start and its trips' end readings, read inside its save.
    auta.Writes = [&m](db::TDataSet& ds, const TFirmValues&) {
        // Trips are looked up under the code now in the record, so a vehicle with a new code
        // counts only the trips that carry it.
        const QString code = ds.FieldByName(QStringLiteral("Vozidlo")).AsString();
        // The start reading is the least possible result: a start of 1000 with trips ending at 900
        // and 1400 gives 1400, and raising the start to 1600 gives 1600.
        qint64 highest = ds.FieldByName(QStringLiteral("PocStavKm")).AsInteger();
        ledger::ForEachRow(Table(m, "taJizdy"), {QStringLiteral("Vozidlo")}, {code}, [&](const TRecordValues& row) {
            highest = std::max(highest, row.AsInteger(QStringLiteral("KonStavTachometru")));
        });
        db::TField& field = ds.FieldByName(QStringLiteral("KonStavTach"));
        // The field is written only when it changes. An empty one is tested separately, since it
        // could read as 0 and pass for a vehicle whose highest is 0.
        if (field.IsNull() || field.AsInteger() != highest) {
            lib::TStoreEvents quiet(ds);
            quiet.Detach(lib::seOnValidate | lib::seOnChange);
            field.SetAsInteger(highest);
        }
    };
    bind("taAuta", std::move(auta));
    // The delete guard is taken as the base and the calculated sums of both rates are added to it.
    TTableRules typy = DeleteGuard(m, "taTypySP", "Spotreba", "taSpotreby", "Typy spotřeb", "Spotřeby");
    typy.CalculatedFields = {
        {QStringLiteral("caCelkemVse"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("caCelkemOdebranoVse"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("caCelkemRozdil"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
    };
    typy.CalcFields = [](db::TDataSet& ds) {
        auto v = [&](const char* n) -> long double { return ds.FieldByName(QLatin1String(n)).AsFloat(); };
        // Both rates together: 300 and 150 give 450, and with advances of 400 the difference below
        // is 50. It is the cost less the advances, the other way round than "caRozdil" of a single
        // reading.
        const long double vse = v("Celkem") + v("CelkemSnizena");
        ds.FieldByName(QStringLiteral("caCelkemVse")).SetValue(Num(vse));
        ds.FieldByName(QStringLiteral("caCelkemOdebranoVse")).SetValue(Num(v("CelkemOdebrano") + v("CelkemOdebranoSniz")));
        ds.FieldByName(QStringLiteral("caCelkemRozdil")).SetValue(Num(vse - v("CelkemZalohy")));
    };
    bind("taTypySP", std::move(typy));
    // A tax form's master takes its detail rows with it, inside its own delete:
    // a failed delete leaves both.
    TTableRules tskp;
    // This set has no checks; it exists only for the delete that follows.
    tskp.CheckOnSave = false;
    tskp.Deletes = [&m](db::TDataSet& ds, const TFirmValues&) {
        const QStringList key{QStringLiteral("Stanice"), QStringLiteral("Klic")};
        auto& master = dynamic_cast<db::TTable&>(ds);
        // The detail rows are found by the key as stored, so an unsaved change of the key cannot
        // lead to another form's rows.
        const auto stored = ledger::ReadByRid(master, master.CurrentRid());
        // A record that was never stored has no key to search by, and no detail rows are touched.
        if (stored)
            ledger::DeleteStoredRows(Table(m, "taTskpD"), key, stored->Values(key));
    };
    bind("taTskpM", std::move(tskp));
    return list;
}

} // namespace orbela::office
