// The bank statements ("LBanka.DB") and their items ("LBankap.DB"). An item's
// save or delete carries its statement with it: the statement's sums are
// recomputed from the stored items inside the item's transaction and the
// statement is saved there through its own rules, so the items, their journal
// rows, the paid amounts, the statement's sums and the series' totals always
// agree.

#include "ledger/rules/BankaRules.h"

#include "data/forms/FormRegistry.h"
#include "data/global/Modules.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/DenikPosting.h"
#include "ledger/rules/DocumentItems.h"
#include "ledger/rules/DokladRules.h"
#include "ledger/rules/DokladTotals.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/ReadCache.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/TakenKey.h"
#include "ledger/rules/Totals.h"
#include "ledger/rules/WriteBeside.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/Rounding.h"
#include "platform/db/Session.h"

namespace orbela::ledger {

namespace {

const QString kP = QStringLiteral("P");
const QString kV = QStringLiteral("V");
const QStringList kDoklad{QStringLiteral("DoklRada"), QStringLiteral("DoklCislo")};

using TSoucty = TBankaSoucty;

// --- the item's paid amounts --------------------------------------------------------------------

// The statement of an item as stored now: its rate prices the item in the
// firm's own currency.
std::optional<TRecordValues> StoredBanka(const TdmL& m, const TRecordValues& item)
{
    return ReadByKey(m.taBanka(), kDoklad, item.Values(kDoklad));
}

long double Zn(const TRecordValues& item, const QString& paidSmer)
{
    const long double castka = item.AsFloat(QStringLiteral("Castka"));
    long double zn = item.AsString(QStringLiteral("SmerPlatby")) == kV ? -castka : castka;
    return paidSmer == kV ? -zn : zn;
}

// The item's amount in the firm's own currency at the rate of the statement
// row given.
long double VlastniZnAt(const TRecordValues& item, const QString& paidSmer, const TFirmValues& firm,
                        const TRecordValues& banka)
{
    const long double zn = Zn(item, paidSmer);
    if (!firm.PouzitCiziMeny())
        return zn;
    return zn * banka.AsFloat(QStringLiteral("Kurz")) / KurzMnOf(banka);
}

long double VlastniZn(const TdmL& m, const TRecordValues& item, const QString& paidSmer, const TFirmValues& firm)
{
    if (!firm.PouzitCiziMeny())
        return Zn(item, paidSmer);
    const auto banka = StoredBanka(m, item);
    return banka ? VlastniZnAt(item, paidSmer, firm, *banka) : 0;
}

QString PaidSmer(const TdmL& m, const TRecordValues& item)
{
    const QString rada = item.AsString(QStringLiteral("DoklSRada"));
    const QString cislo = item.AsString(QStringLiteral("DoklSCislo"));
    if (rada.isEmpty() && cislo.isEmpty())
        return {};
    const auto paid = ReadByKey(m.taPZ(), {QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")}, {rada, cislo});
    return paid ? paid->AsString(QStringLiteral("SmerPlatby")) : QString();
}

std::vector<TCumulation> PaidCumulations(TdmL& m)
{
    auto make = [&m](const char* field, bool vlastni) {
        TCumulation c;
        c.Master = &m.taPZ();
        c.MasterKey = {QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")};
        c.DetailKey = {QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")};
        c.MasterField = QLatin1String(field);
        c.Required = false;
        c.Contribution = [&m, vlastni](const TRecordValues& item, const TFirmValues& firm) -> long double {
            if (item.IsEmpty())
                return 0;
            const QString smer = PaidSmer(m, item);
            return vlastni ? VlastniZn(m, item, smer, firm) : Zn(item, smer);
        };
        // A paid document being saved sums its payments with its own direction as saved.
        c.ContributionTo = [&m, vlastni](const TRecordValues& item, const TRecordValues& master,
                                         const TFirmValues& firm) -> long double {
            if (item.IsEmpty())
                return 0;
            const QString smer = master.AsString(QStringLiteral("SmerPlatby"));
            return vlastni ? VlastniZn(m, item, smer, firm) : Zn(item, smer);
        };
        c.MasterFields = {QStringLiteral("SmerPlatby")};
        return c;
    };
    return {make("Uhrazeno", false), make("UhrazVlastni", true)};
}

// --- the item's journal row -----------------------------------------------------------------------

// The row of an item, with the statement's date and the designation given.
TDenikRadek DenikRadek(const TRecordValues& item, const QDate& datum, const QString& doklad)
{
    TDenikRadek r = DocumentRow(item);
    r.Klic = item.AsInteger(QStringLiteral("Klic"));
    r.Datum = datum;
    r.Agenda = QStringLiteral("B");
    r.Doklad = doklad;
    return r;
}

// --- what the statement's rules remember ----------------------------------------------------------

struct TBankaState {
    // A confirmed new designation of the statement in edit. Its series and
    // number fields keep the stored ones (the items are shown through them)
    // until the statement's own save re-keys the items and takes it.
    bool Noted = false;
    QString NotedRada, NotedCislo;
    // While an item's save or delete saves the statement: the item's stored
    // row is left out of the statement's walks (0: none), and the item being
    // saved is walked in its new form (none for a delete).
    bool InItem = false;
    qint64 SkipRid = 0;
    db::TDataSet* Pending = nullptr;
    // While the statement's delete takes its items: their deletes leave it alone.
    bool Deleting = false;
};

TBankaState& State()
{
    static TBankaState state;
    return state;
}

void ForgetNoted()
{
    TBankaState& s = State();
    s.Noted = false;
    s.NotedRada.clear();
    s.NotedCislo.clear();
}

// Sets the statement's series and number without its field reactions.
void SetKey(db::TDataSet& h, const QString& rada, const QString& cislo)
{
    lib::TStoreEvents quiet(h);
    quiet.Detach(lib::seOnValidate | lib::seOnChange);
    if (FieldText(h, "DoklRada") != rada)
        h.FieldByName(QStringLiteral("DoklRada")).SetAsString(rada);
    if (FieldText(h, "DoklCislo") != cislo)
        h.FieldByName(QStringLiteral("DoklCislo")).SetAsString(cislo);
}

const TRecordValues* StoredOf(const db::TDataSet& h)
{
    const TRulesBinding* b = TRulesBinding::Of(h);
    return b && !b->OldValues().IsEmpty() ? &b->OldValues() : nullptr;
}

// A confirmed new designation of an edited statement is noted, and its series
// and number go back to the stored ones: its items stay shown and stored
// under them, and a cancel has nothing to undo.
void NoteDoklad(db::TDataSet& h)
{
    const TRecordValues* stored = StoredOf(h);
    if (h.State() != db::TDataSetState::dsEdit || !stored) {
        ForgetNoted();
        return;
    }
    const QString rada = FieldText(h, "DoklRada"), cislo = FieldText(h, "DoklCislo");
    const QString storedRada = stored->AsString(QStringLiteral("DoklRada"));
    const QString storedCislo = stored->AsString(QStringLiteral("DoklCislo"));
    if (rada == storedRada && cislo == storedCislo) {
        ForgetNoted();
        return;
    }
    TBankaState& s = State();
    s.Noted = true;
    s.NotedRada = rada;
    s.NotedCislo = cislo;
    SetKey(h, storedRada, storedCislo);
}

// After the statement's own save failed: its series and number are the
// stored ones again, the new designation stays noted for the next save.
void PutBackStoredKey(lib::TFTable& h)
{
    const TBankaState& s = State();
    const TRecordValues* stored = StoredOf(h);
    if (!s.Noted || s.InItem || !stored || h.State() != db::TDataSetState::dsEdit)
        return;
    SetKey(h, stored->AsString(QStringLiteral("DoklRada")), stored->AsString(QStringLiteral("DoklCislo")));
}

bool ItemBeingTyped(const TdmL& m)
{
    const db::TDataSetState items = m.taBankaP().State();
    return items == db::TDataSetState::dsEdit || items == db::TDataSetState::dsInsert;
}

QString ItemBeingTypedText()
{
    return QStringLiteral("Nejprve uložte nebo zrušte rozpracovanou položku bankovního výpisu.");
}

// --- the statement saved inside an item's save or delete --------------------------------------------

// The statement as it was before an item's save or delete saved it: put back
// after the rollback of that save, with the values the user had typed.
THeaderCopy& Copy()
{
    static THeaderCopy copy;
    return copy;
}

// A designation waiting for the statement's own save keeps waiting while the
// statement is read again and put back in edit (the start of its edit and a
// cancel forget it).
void KeepingNoted(const lib::TFTable& h, const std::function<void()>& run)
{
    const TBankaState waiting = State();
    auto keep = [&h, &waiting] {
        if (h.State() != db::TDataSetState::dsEdit)
            return;
        TBankaState& s = State();
        s.Noted = waiting.Noted;
        s.NotedRada = waiting.NotedRada;
        s.NotedCislo = waiting.NotedCislo;
    };
    try {
        run();
    } catch (...) {
        keep();
        throw;
    }
    keep();
}

// After the item's own write failed and everything was rolled back: the
// statement shows what it saved, which is no longer stored.
void RestoreAfterRollback(lib::TFTable& h)
{
    KeepingNoted(h, [&h] { Copy().RestoreAfterRollback(h); });
}

// The statement's sums, in its save's transaction: its stored items (while
// an item's save or delete saves it, the item's stored row left out and the
// item as saved taken instead).
TSoucty StoredSums(TdmL& m, const db::TDataSet& h, const TFirmValues& firm)
{
    const TBankaState& state = State();
    const qint64 skipRid = state.InItem ? state.SkipRid : 0;
    TSoucty s;
    const QString druhPS = firm.DruhPS();
    ForEachRow(m.taBankaP(), kDoklad, TRecordValues::Current(h).Values(kDoklad), [&](const TRecordValues& row) {
        if (row.Rid() != skipRid)
            s.Add(row, druhPS);
    });
    if (state.InItem && state.Pending)
        s.Add(TRecordValues::Current(*state.Pending), druhPS);
    return s;
}

// The statement saved through its rules (which take its sums from the
// stored items and the item), inside the item's transaction. A new
// designation waiting for the statement's own save keeps waiting: the
// statement is saved under its stored one and goes back to edit with the new
// one after it.
void SaveBanka(TdmL& m, const QVariantList& key, qint64 skipRid, db::TDataSet* item)
{
    lib::TFTable& h = m.taBanka();
    if (!h.Active())
        return;
    TBankaState& state = State();
    const bool noted = state.Noted && h.State() == db::TDataSetState::dsEdit;
    QVariant typedDoklad;
    auto set = [&](db::TDataSet& ds) {
        typedDoklad = ds.FieldByName(QStringLiteral("Doklad")).Value();
        if (noted)
            if (const TRecordValues* stored = StoredOf(ds))
                ds.FieldByName(QStringLiteral("Doklad")).SetAsString(stored->AsString(QStringLiteral("Doklad")));
    };
    // The statement's walks in its save leave the item's stored row out and
    // take the item as it is being saved.
    state.InItem = true;
    state.SkipRid = skipRid;
    state.Pending = item;
    auto leave = [&state] {
        state.InItem = false;
        state.SkipRid = 0;
        state.Pending = nullptr;
    };
    try {
        // The items are a detail of the statement shown: it is the current one.
        KeepingNoted(h, [&] {
            Copy().Save(h, kDoklad, key, QStringLiteral("Bankovní výpis položky nebyl nalezen."), set);
        });
    } catch (...) {
        leave();
        throw;
    }
    leave();
    if (noted) {
        // Its edit begins again with the designation still noted.
        const TBankaState waiting = state;
        Copy().Reopened();
        h.Edit();
        state = waiting;
        lib::TStoreEvents quiet(h);
        quiet.Detach(lib::seOnValidate | lib::seOnChange);
        h.FieldByName(QStringLiteral("Doklad")).SetValue(typedDoklad);
    }
}

// --- the statement's own save: what moves with a new designation, date or rate ---------------------

// The journal row of an item posted "A", rewritten from the statement's
// stored designation to the statement as saved (its designation and date).
void RepostItem(TdmL& m, const TRecordValues& item, const QVariantList& oldKey, const db::TDataSet& h,
                const TFirmValues& firm)
{
    // An item without a kind (imported, not completed yet) has no journal row.
    if (item.AsString(QStringLiteral("ZpusobUctovani")) != QLatin1String("A")
        || item.AsString(QStringLiteral("Druh")).isEmpty())
        return;
    TDenikPosting p;
    p.Caption = NazevBanka();
    p.ZpusobUctovani = p.OldZpusobUctovani = QStringLiteral("A");
    p.IsNew = false;
    p.Rada = FieldText(h, "DoklRada");
    p.Cislo = FieldText(h, "DoklCislo");
    p.OldRada = oldKey.value(0).toString();
    p.OldCislo = oldKey.value(1).toString();
    p.Klic = item.AsInteger(QStringLiteral("Klic"));
    p.Row = DenikRadek(item, h.FieldByName(QStringLiteral("Datum")).Value().toDate(), FieldText(h, "Doklad"));
    p.Row.DoklRada = p.Rada;
    p.Row.DoklCislo = p.Cislo;
    if (!PostDenik(m, p, firm))
        throw db::EAbort();
}

// An item at the statement's new rate: its own-currency amount (left as it
// is when the currency cannot be converted) and the own-currency paid amount
// of the receivable it pays, moved from its contribution at the stored rate
// to the one at the rate saved.
void Reprice(TdmL& m, const TRecordValues& item, const TRecordValues& oldBanka, const db::TDataSet& h,
             const TFirmValues& firm, const std::function<void(double)>& setCastkaVlastni)
{
    double prepocteno = 0;
    QString chyba;
    if (m.PrepocetMeny(MenaRady(m, FieldText(h, "DoklRada")), h.FieldByName(QStringLiteral("KurzMn")).AsFloat(),
                       h.FieldByName(QStringLiteral("Kurz")).AsFloat(), double(item.AsFloat(QStringLiteral("Castka"))),
                       prepocteno, chyba))
        setCastkaVlastni(lib::RoundMoney(prepocteno));
    const QString rada = item.AsString(QStringLiteral("DoklSRada"));
    const QString cislo = item.AsString(QStringLiteral("DoklSCislo"));
    if (rada.isEmpty() && cislo.isEmpty())
        return;
    const QString smer = PaidSmer(m, item);
    const qint64 before = ToHundredths(VlastniZnAt(item, smer, firm, oldBanka));
    const qint64 after = ToHundredths(VlastniZnAt(item, smer, firm, TRecordValues::Current(h)));
    if (after != before)
        AddToTotal(m.taPZ(), {QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")}, {rada, cislo},
                   QStringLiteral("UhrazVlastni"), after - before);
}

// Inside the statement's save, before its series totals move: a new
// designation re-keys every item and its journal row, a new date (or
// designation) re-posts the journal rows of the items posted "A", a new rate
// re-prices the items. The walk reads the items stored under the stored
// designation; during an item's save the item itself is walked as it is
// being saved.
void SyncPolozky(TdmL& m, db::TDataSet& h, const TRecordValues& old, const TFirmValues& firm, qint64 skipRid,
                 db::TDataSet* pending)
{
    const QVariantList oldKey = old.Values(kDoklad);
    const TRecordValues now = TRecordValues::Current(h);
    const QVariantList newKey = now.Values(kDoklad);
    const bool rekey = newKey != oldKey;
    const bool repost = !IsPodvojne(firm)
                        && (rekey || now.Value(QStringLiteral("Datum")) != old.Value(QStringLiteral("Datum"))
                            || now.AsString(QStringLiteral("Doklad")) != old.AsString(QStringLiteral("Doklad")));
    const bool reprice = firm.PouzitCiziMeny()
                         && (!SameAmount(now.AsFloat(QStringLiteral("Kurz")), old.AsFloat(QStringLiteral("Kurz")))
                             || KurzMnOf(now) != KurzMnOf(old));
    if (!rekey && !repost && !reprice)
        return;
    lib::TFTable& items = m.taBankaP();
    std::vector<TRecordValues> stored;
    ForEachRow(items, kDoklad, oldKey, [&](const TRecordValues& row) {
        if (row.Rid() != skipRid)
            stored.push_back(row);
    });
    // A re-priced item's journal row follows its new own-currency amount.
    const QString vlastni = QStringLiteral("CastkaVlastni");
    for (const TRecordValues& item : stored) {
        TRecordValues now = item;
        if (reprice)
            Reprice(m, item, old, h, firm, [&](double castka) {
                SetStoredFields(items, {}, {}, {vlastni}, {castka}, QStringLiteral("\"_rid\" = ?"), {item.Rid()});
                now.SetValue(vlastni, castka);
            });
        if (repost || (!IsPodvojne(firm) && !SameAmount(now.AsFloat(vlastni), item.AsFloat(vlastni))))
            RepostItem(m, now, oldKey, h, firm);
    }
    // The item being saved has written its journal row with the statement's
    // values already, and its paid amount at the stored rate: a new
    // own-currency amount writes its row again.
    if (pending && reprice) {
        const long double before = pending->FieldByName(vlastni).AsFloat();
        Reprice(m, TRecordValues::Current(*pending), old, h, firm, [pending, &vlastni](double castka) {
            pending->FieldByName(vlastni).SetAsFloat(castka);
        });
        if (!IsPodvojne(firm) && !SameAmount(pending->FieldByName(vlastni).AsFloat(), before))
            RepostItem(m, TRecordValues::Current(*pending), oldKey, h, firm);
    }
    if (rekey)
        SetStoredFields(items, kDoklad, oldKey, kDoklad, newKey);
}

// --- calculated fields ----------------------------------------------------------------------------

void BankaCalcFields(TdmL& m, db::TDataSet& ds)
{
    auto set = [&ds](const char* name, const QVariant& value) { ds.FieldByName(QLatin1String(name)).SetValue(value); };
    // Every row a grid shows is calculated: the series' row comes from the
    // module's read cache.
    set("CaMena", MenaRady(m, FieldText(ds, "DoklRada"), m.Reads()));
    const TRecordValues row = TRecordValues::Current(ds);
    const TBankaAmounts a = BankaAmounts(row);
    set("CaCelkemObrat", double(row.AsFloat(QStringLiteral("CelkemKredit")) - row.AsFloat(QStringLiteral("CelkemDebet"))));
    set("CaCastkaPS", double(a.PS));
    set("CaCastkaPrijem", double(a.Prijem));
    set("CaCastkaVydej", double(a.Vydej));
    set("CaPSText", row.AsBoolean(QStringLiteral("ZaznamPS")) ? QStringLiteral("Počáteční stav") : QString());
}

void BankaPCalcFields(TdmL& m, db::TDataSet& ds)
{
    auto set = [&ds](const char* name, const QVariant& value) { ds.FieldByName(QLatin1String(name)).SetValue(value); };
    const QString smer = FieldText(ds, "SmerPlatby");
    set("CaSmerPlatbyNazev", smer == kP ? QStringLiteral("příjem") : smer == kV ? QStringLiteral("výdej") : QString());
    const TRecordValues item = TRecordValues::Current(ds);
    TFirmValues firm;
    if (m.taFirma().Active() && !m.taFirma().IsEmpty())
        firm.Record = TRecordValues::Current(m.taFirma());
    const QString paid = PaidSmer(m, item);
    set("CaCastkaZn", double(Zn(item, paid)));
    set("CaCastkaVlastniZn", double(VlastniZn(m, item, paid, firm)));
}

// --- checks ---------------------------------------------------------------------------------------

std::vector<TCheck> BankaChecks(TdmL& m)
{
    std::vector<TCheck> c;
    c.push_back({TMsgKind::mkError, QStringLiteral("Doklad"), [](const TCheckContext& x) {
                     return x.Field(QStringLiteral("Doklad")).AsString().isEmpty()
                                ? QStringLiteral("Nezadané označení dokladu. Zadejte jej, nebo vyberte ze seznamu "
                                                 "dokladových řad. Pro nové záznamy vyberte dokladovou řadu v obsahu, "
                                                 "doklad se bude plnit automaticky.")
                                : QString();
                 }});
    // The designation against the series list and the series chosen in the
    // bank window (asked only while it is open); up to two lines.
    for (TCheck& check : DokladChecks(m, QStringLiteral("Doklad"), QStringLiteral("B"), kBankaFormClass))
        c.push_back(std::move(check));
    return c;
}

std::vector<TCheck> BankaPChecks(TdmL& m)
{
    using K = TMsgKind;
    std::vector<TCheck> c;
    auto add = [&c](const char* field, std::function<QString(const TCheckContext&)> test) {
        c.push_back({K::mkError, QLatin1String(field), std::move(test)});
    };
    c.push_back(DruhCheck(m));
    c.push_back(SmerPlatbyCheck());
    c.push_back(SmerDruhuCheck(m));
    c.push_back(SloupecDruhuCheck(m));
    c.push_back(SloupecCheck(m));
    // An empty posting way passes.
    add("ZpusobUctovani", [](const TCheckContext& x) {
        const QString z = x.Field(QStringLiteral("ZpusobUctovani")).AsString();
        if (z.isEmpty() || QStringList{"A", "D", "P", "N"}.contains(z))
            return QString();
        return QStringLiteral("Chybný způsob účtování %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní části "
                              "formuláře).")
            .arg(z);
    });
    return c;
}

} // namespace

QString NazevBanka()
{
    return QStringLiteral("Bankovní výpisy");
}

TBankaAmounts BankaAmounts(const TRecordValues& row)
{
    TBankaAmounts a;
    if (row.IsEmpty())
        return a;
    const long double kredit = row.AsFloat(QStringLiteral("CelkemKredit"));
    const long double debet = row.AsFloat(QStringLiteral("CelkemDebet"));
    if (row.AsBoolean(QStringLiteral("ZaznamPS")))
        a.PS = kredit - debet;
    else {
        a.Prijem = kredit;
        a.Vydej = debet;
    }
    return a;
}

void TBankaSoucty::Add(const TRecordValues& item, const QString& druhPS)
{
    ++Pocet;
    const QString smer = item.AsString(QStringLiteral("SmerPlatby"));
    // Each item's amount at hundredths, as it is stored and as it enters
    // every other total: the sums are those of the items shown.
    const long double castka = lib::RoundMoney(item.AsFloat(QStringLiteral("Castka")));
    if (smer == kP)
        Kredit += castka;
    else if (smer == kV)
        Debet += castka;
    if (!druhPS.isEmpty() && item.AsString(QStringLiteral("Druh")) == druhPS)
        ZaznamPS = true;
}

long double BankaPZn(const TRecordValues& item, const QString& paidSmer)
{
    return Zn(item, paidSmer);
}

long double BankaPVlastniZn(const TRecordValues& item, const QString& paidSmer,
                            const std::optional<TRecordValues>& banka, const TFirmValues& firm)
{
    if (!firm.PouzitCiziMeny())
        return Zn(item, paidSmer);
    return banka ? VlastniZnAt(item, paidSmer, firm, *banka) : 0;
}

TDenikRadek BankaPDenikRadek(const TRecordValues& item, const TRecordValues& banka)
{
    return DenikRadek(item, banka.Value(QStringLiteral("Datum")).toDate(), banka.AsString(QStringLiteral("Doklad")));
}

TTableRules BankaRules(TdmL& m)
{
    // A new module starts with nothing remembered.
    State() = TBankaState();
    Copy().Settle();
    TTableRules r;
    r.Caption = [] { return NazevBanka(); };
    r.FormClass = kBankaFormClass;
    r.StoresMessages = true;
    r.SkipOutsidePeriod = true;
    r.ValidatedFields = {QStringLiteral("Doklad")};
    r.TextHandlers.emplace_back(QStringLiteral("Datum"), &TdmL::DatumSetText);
    r.PostCodeLists = [] { return PostCiselnikyAPZ(); };
    r.RequiredFields = {QStringLiteral("Doklad"), QStringLiteral("Datum")};
    r.Checks = BankaChecks(m);
    r.FieldValidations.emplace_back(QStringLiteral("Doklad"), [&m](db::TField& f) {
        db::TDataSet& ds = f.DataSet();
        // The designation's parts are the items' link: an item still being
        // typed would be saved by the link in the middle of this change.
        if (ItemBeingTyped(m)) {
            const QString text = ItemBeingTypedText();
            m.AskOutsideTransaction(QStringLiteral("taBanka.Doklad:%1").arg(text), [text] {
                sys::ErrorBox(NazevBanka(), text, sys::MB_OK);
                return false;
            });
            throw db::EAbort();
        }
        m.SplitDokladFields(f, NazevBanka(), ds.FieldByName(QStringLiteral("DoklRada")),
                            ds.FieldByName(QStringLiteral("DoklCislo")));
    });
    // A new designation of an edited statement, once confirmed, waits for the
    // statement's save; the rate follows the series.
    r.FieldChanges = {{QStringLiteral("Doklad"), [&m](db::TField& f) {
                           if (!KeepChangedDoklad(m, f, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"),
                                                  NazevBanka())) {
                               // The stored designation is back: none waits for the save.
                               ForgetNoted();
                               return;
                           }
                           TakeKurz(m, f.DataSet());
                           NoteDoklad(f.DataSet());
                       }}};
    r.CalculatedFields = {
        {QStringLiteral("CaMena"), db::TFieldType::ftString, 3, {}},
        {QStringLiteral("CaCelkemObrat"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
        {QStringLiteral("CaCastkaPS"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
        {QStringLiteral("CaCastkaPrijem"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
        {QStringLiteral("CaCastkaVydej"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
        {QStringLiteral("CaPSText"), db::TFieldType::ftString, 20, {}},
    };
    r.CalcFields = [&m](db::TDataSet& ds) { BankaCalcFields(m, ds); };
    r.NewRecord = [&m](db::TDataSet& ds) {
        lib::TStoreEvents quiet(ds);
        quiet.Detach(lib::seOnValidate);
        ds.FieldByName(QStringLiteral("CelkemKredit")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("CelkemDebet")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("PocetPolozek")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("ZaznamPS")).SetAsBoolean(false);
        ForgetNoted();
        SetPristiDoklad(m, ds, QStringLiteral("Doklad"), QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"));
        TakeKurz(m, ds);
    };
    r.DefaultValue = [&m](db::TField& field, QVariant& value) {
        db::TDataSet& ds = field.DataSet();
        const QString name = field.FieldName();
        const auto mena = ReadByKey(m.taMeny(), {QStringLiteral("Mena")}, {MenaRady(m, FieldText(ds, "DoklRada"))});
        if (name.compare(QLatin1String("Kurz"), Qt::CaseInsensitive) == 0 && mena)
            value = mena->Value(QStringLiteral("Kurz"));
        else if (name.compare(QLatin1String("KurzMn"), Qt::CaseInsensitive) == 0 && mena)
            value = mena->Value(QStringLiteral("Mnozstvi"));
        else if (name.compare(QLatin1String("Ucet"), Qt::CaseInsensitive) == 0)
            if (const auto rada = ReadByKey(m.taDoklRady(), {QStringLiteral("Rada")}, {FieldText(ds, "DoklRada")}))
                value = rada->Value(QStringLiteral("Ucet"));
    };
    r.BeforeEdit = [] { ForgetNoted(); };
    // The statement's own save: a noted designation is taken now, and the
    // items, their journal rows and the paid amounts follow the statement's
    // new designation, date and rate before its series totals move.
    r.Writes = [&m](db::TDataSet& ds, const TFirmValues& firm) {
        const TRecordValues* stored = StoredOf(ds);
        if (ds.State() != db::TDataSetState::dsEdit || !stored)
            return;
        const TBankaState& s = State();
        if (s.Noted && !s.InItem) {
            // The items' cursor follows the statement's new key at once: an
            // item still being typed would be saved or dropped on the way.
            if (ItemBeingTyped(m))
                throw db::EDatabaseError(ItemBeingTypedText());
            SetKey(ds, s.NotedRada, s.NotedCislo);
        }
        SyncPolozky(m, ds, *stored, firm, s.InItem ? s.SkipRid : 0, s.InItem ? s.Pending : nullptr);
    };
    r.ItemSums = TItemSums{{QStringLiteral("PocetPolozek"), QStringLiteral("CelkemKredit"), QStringLiteral("CelkemDebet"),
                            QStringLiteral("ZaznamPS")},
                           [&m](db::TDataSet& ds, const TFirmValues& firm) {
                               const TSoucty s = StoredSums(m, ds, firm);
                               ds.FieldByName(QStringLiteral("PocetPolozek")).SetAsInteger(int(s.Pocet));
                               ds.FieldByName(QStringLiteral("CelkemKredit")).SetAsFloat(FromHundredths(ToHundredths(s.Kredit)));
                               ds.FieldByName(QStringLiteral("CelkemDebet")).SetAsFloat(FromHundredths(ToHundredths(s.Debet)));
                               ds.FieldByName(QStringLiteral("ZaznamPS")).SetAsBoolean(s.ZaznamPS);
                               return true;
                           }};
    r.SaveFailed = [&m] { PutBackStoredKey(m.taBanka()); };
    r.WriteFailed = [&m] { PutBackStoredKey(m.taBanka()); };
    // The noted designation is the stored one once the save has committed.
    r.AfterPost = [](db::TDataSet&) {
        if (!State().InItem)
            ForgetNoted();
    };
    r.AfterCancel = [](db::TDataSet&) { ForgetNoted(); };
    // The statement's delete takes its items with it, each through its own
    // rules (its journal row and paid amounts), in the delete's transaction;
    // their deletes leave the statement alone, so its totals leave the series
    // once, with the statement. When an item cannot go, everything stays.
    r.Deletes = [&m](db::TDataSet& ds, const TFirmValues&) {
        lib::TFTable& items = m.taBankaP();
        const QVariantList key{FieldText(ds, "DoklRada"), FieldText(ds, "DoklCislo")};
        TBankaState& s = State();
        const bool deleting = s.Deleting;
        s.Deleting = true;
        // The statement's window does not follow each item's delete.
        items.DisableControls();
        auto done = [&] {
            items.EnableControls();
            s.Deleting = deleting;
        };
        const QString text = QStringLiteral(
            "Chyba při mazání položek. Otevřete záložku Položky a zrušte nejprve všechny položky dokladu.");
        try {
            DeleteDetails(m, items, kDoklad, key, NazevBanka(), text, QStringLiteral("taBanka.Deletes:") + text);
        } catch (...) {
            done();
            throw;
        }
        done();
    };
    auto series = [](long double TBankaAmounts::*part) {
        return [part](const TRecordValues& row, const TFirmValues&) { return BankaAmounts(row).*part; };
    };
    for (const auto& [field, part] : {std::pair{"Prijem", &TBankaAmounts::Prijem}, std::pair{"Vydej", &TBankaAmounts::Vydej},
                                      std::pair{"PS", &TBankaAmounts::PS}}) {
        TCumulation c;
        c.Master = &m.taDoklRady();
        c.MasterKey = {QStringLiteral("Rada")};
        c.DetailKey = {QStringLiteral("DoklRada")};
        c.MasterField = QLatin1String(field);
        c.Required = true;
        c.Contribution = series(part);
        r.Cumulations.push_back(std::move(c));
    }
    r.Numbering = std::make_pair(QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"));
    // A refused new designation was the noted one.
    TDuplicateNumber duplicate;
    duplicate.Attempted = [&m] {
        const TBankaState& s = State();
        if (s.Noted)
            return std::make_pair(s.NotedRada, s.NotedCislo);
        return std::make_pair(FieldText(m.taBanka(), "DoklRada"), FieldText(m.taBanka(), "DoklCislo"));
    };
    r.DuplicateNumber = duplicate;
    return r;
}

namespace {

// The statement's designation as its journal rows carry it: a new one waits
// for the statement's own save.
QString DokladShown(const db::TDataSet& h)
{
    const TRecordValues* stored = StoredOf(h);
    if (State().Noted && stored)
        return stored->AsString(QStringLiteral("Doklad"));
    return FieldText(h, "Doklad");
}

// An item is changed only while its statement lies in the processed period
// (the box is shown with nothing open); a browsing statement goes into edit,
// so its sums are saved with the item.
void ItemChangeStarts(TdmL& m, const QString& refusal)
{
    lib::TFTable& h = m.taBanka();
    if (!h.Active())
        return;
    if (h.IsEmpty()) {
        // The first item begins its statement (see EditDocument).
        EditDocument(h);
        return;
    }
    if (!m.IsRecordInObdobi(h)) {
        m.AskOutsideTransaction(QStringLiteral("taBankaP.Obdobi:%1").arg(refusal), [refusal] {
            sys::InfoBox(NazevBanka(), refusal, sys::MB_OK);
            return false;
        });
        throw db::EAbort();
    }
    if (h.State() == db::TDataSetState::dsBrowse)
        h.Edit();
}

// The item's own-currency amount at the statement's currency and rate; a
// failure is shown as a warning when asked for.
void BankaPPrepocet(TdmL& m, db::TDataSet& item, bool warn)
{
    const lib::TFTable& h = m.taBanka();
    double prepocteno = 0;
    QString chyba;
    if (m.PrepocetMeny(MenaRady(m, FieldText(h, "DoklRada")), h.FieldByName(QStringLiteral("KurzMn")).AsFloat(),
                       h.FieldByName(QStringLiteral("Kurz")).AsFloat(),
                       item.FieldByName(QStringLiteral("Castka")).AsFloat(), prepocteno, chyba)) {
        item.FieldByName(QStringLiteral("CastkaVlastni")).SetAsFloat(prepocteno);
        return;
    }
    if (!warn)
        return;
    m.AskOutsideTransaction(QStringLiteral("taBankaP.PrepocetMeny:%1").arg(chyba), [chyba] {
        sys::WarningBox(NazevBanka(), chyba, sys::MB_OK);
        return false;
    });
}

// The paid document chosen for a new item: on the overwrite question's Yes,
// its values, read fresh by key, and its remaining amount when it is in the
// statement's currency (another currency leaves the amount to the user).
void BankaPDokladSChange(TdmL& m, db::TField& dokladS)
{
    const auto pz = PZToOverwrite(m, dokladS, NazevBanka(), QStringLiteral("taBankaP"));
    if (!pz)
        return;
    db::TDataSet& ds = dokladS.DataSet();
    for (const char* name : {"Text", "Druh", "Firma", "Stredisko", "Vykon", "Zakazka"})
        SetFieldText(ds.FieldByName(QLatin1String(name)), pz->AsString(QLatin1String(name)));
    if (!ds.FieldByName(QStringLiteral("Castka")).IsNull()
        || MenaRady(m, FieldText(m.taBanka(), "DoklRada")) != pz->AsString(QStringLiteral("Mena")))
        return;
    const qint64 zbyva = ToHundredths(pz->AsFloat(QStringLiteral("Celkem"))) - ToHundredths(pz->AsFloat(QStringLiteral("Uhrazeno")));
    ds.FieldByName(QStringLiteral("Castka")).SetAsFloat(FromHundredths(zbyva));
}

} // namespace

void SaveBankaFromItems(TdmL& m)
{
    const QVariantList key = TRecordValues::Current(m.taBanka()).Values(kDoklad);
    try {
        SaveBanka(m, key, 0, nullptr);
    } catch (...) {
        Copy().Settle();
        throw;
    }
    Copy().Settle();
}

TTableRules BankaPRules(TdmL& m)
{
    TTableRules r;
    r.Caption = [] { return NazevBanka(); };
    r.FormClass = kBankaFormClass;
    r.StoresMessages = true;
    r.ValidatedFields = {QStringLiteral("Druh"), QStringLiteral("SmerPlatby"), QStringLiteral("Sloupec"),
                         QStringLiteral("ZpusobUctovani")};
    for (const char* name : {"Druh", "SmerPlatby", "ZpusobUctovani", "Sloupec"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::UpCaseText);
    r.PostCodeLists = [] { return PostCiselnikyAPZ(); };
    r.RequiredFields = {QStringLiteral("Druh")};
    r.Checks = BankaPChecks(m);
    r.FieldValidations.emplace_back(QStringLiteral("DokladS"), [&m](db::TField& f) {
        db::TDataSet& ds = f.DataSet();
        m.SplitDokladFields(f, NazevBanka(), ds.FieldByName(QStringLiteral("DoklSRada")),
                            ds.FieldByName(QStringLiteral("DoklSCislo")));
    });
    r.FieldChanges = {{QStringLiteral("Druh"),
                       [&m](db::TField& f) {
                           const auto druh = DruhRow(m, f.AsString());
                           if (!druh)
                               return;
                           db::TDataSet& ds = f.DataSet();
                           ds.FieldByName(QStringLiteral("SmerPlatby"))
                               .SetAsString(druh->AsString(QStringLiteral("SmerPlatby")));
                           if (!m.IsPodvojne())
                               SetFieldText(ds.FieldByName(QStringLiteral("Sloupec")), druh->AsString(QStringLiteral("Sloupec")));
                       }},
                      {QStringLiteral("DokladS"), [&m](db::TField& f) { BankaPDokladSChange(m, f); }},
                      {QStringLiteral("Castka"), [&m](db::TField& f) { BankaPPrepocet(m, f.DataSet(), true); }}};
    r.CalculatedFields = {
        {QStringLiteral("CaSmerPlatbyNazev"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaCastkaZn"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
        {QStringLiteral("CaCastkaVlastniZn"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
    };
    r.CalcFields = [&m](db::TDataSet& ds) { BankaPCalcFields(m, ds); };
    r.NewRecord = [&m](db::TDataSet& ds) {
        lib::TStoreEvents quiet(ds);
        quiet.Detach(lib::seOnValidate);
        if (data::dmLsys)
            ds.FieldByName(QStringLiteral("Klic")).SetValue(data::dmLsys->NextKey(QStringLiteral("LBankap.DB")));
        const auto firm = ReadFirst(m.taFirma());
        SetFieldText(ds.FieldByName(QStringLiteral("ZpusobUctovani")),
                firm ? firm->AsString(QStringLiteral("ImplZpusobUctovani")) : QString());
        ds.FieldByName(QStringLiteral("Uctovano")).SetAsString(QStringLiteral("N"));
    };
    // A statement still being inserted is saved on its own first (with its
    // own number offer): no item is ever stored under a designation its
    // statement does not have.
    r.BeforeInsert = [&m] {
        lib::TFTable& h = m.taBanka();
        if (h.State() == db::TDataSetState::dsInsert)
            h.Post();
        ItemChangeStarts(m, QStringLiteral("Záznam nelze pořídit, protože doklad není ve zpracovávaném období"));
    };
    r.BeforeEdit = [&m] {
        ItemChangeStarts(m, QStringLiteral("Záznam nelze změnit, protože doklad není ve zpracovávaném období"));
    };
    r.BeforeDelete = [&m] {
        if (!State().Deleting)
            ItemChangeStarts(m, QStringLiteral("Záznam nelze smazat, protože doklad není ve zpracovávaném období"));
    };
    r.AfterCancel = [&m](db::TDataSet&) {
        Copy().Settle();
        EndDocumentEditOfCancelledItem(m.taBanka());
    };
    r.AfterPost = [](db::TDataSet&) { Copy().Settle(); };
    r.AfterDelete = [](db::TDataSet&) { Copy().Settle(); };
    r.PostError = [&m](db::TDataSet& ds, db::EDatabaseError& e, db::TDataAction& action) {
        // A lagging key counter: the item whose key another station's item of
        // the statement holds saves again under the next free key.
        RetryOnTakenKey(m.taBankaP(),
                        {QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), QStringLiteral("Klic")}, ds, e,
                        action);
    };
    r.DefaultValue = [&m](db::TField& field, QVariant& value) {
        const auto druh = DruhRow(m, FieldText(field.DataSet(), "Druh"));
        if (!druh)
            return;
        for (const char* name : {"SmerPlatby", "Sloupec"})
            if (field.FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                value = druh->Value(QLatin1String(name));
        if (field.FieldName().compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
            value = druh->Value(QStringLiteral("Nazev"));
    };
    // The journal row first, inside the item's save.
    r.Writes = [&m](db::TDataSet& ds, const TFirmValues& firm) {
        // A re-run after a rollback starts from the statement as it was.
        RestoreAfterRollback(m.taBanka());
        const TRulesBinding* b = TRulesBinding::Of(ds);
        const TRecordValues old = b ? b->OldValues() : TRecordValues();
        const TRecordValues now = TRecordValues::Current(ds);
        TDenikPosting p;
        p.Caption = NazevBanka();
        p.ZpusobUctovani = now.AsString(QStringLiteral("ZpusobUctovani"));
        p.IsNew = old.IsEmpty();
        p.OldZpusobUctovani = old.AsString(QStringLiteral("ZpusobUctovani"));
        p.Rada = now.AsString(QStringLiteral("DoklRada"));
        p.Cislo = now.AsString(QStringLiteral("DoklCislo"));
        p.OldRada = old.AsString(QStringLiteral("DoklRada"));
        p.OldCislo = old.AsString(QStringLiteral("DoklCislo"));
        p.Klic = now.AsInteger(QStringLiteral("Klic"));
        p.Row = DenikRadek(now, m.taBanka().FieldByName(QStringLiteral("Datum")).Value().toDate(),
                           DokladShown(m.taBanka()));
        if (!PostDenik(m, p, firm))
            throw db::EAbort();
        if (!IsPodvojne(firm) && p.ZpusobUctovani == QLatin1String("A"))
            ds.FieldByName(QStringLiteral("Uctovano")).SetAsString(QStringLiteral("A"));
    };
    r.Cumulations = PaidCumulations(m);
    // The statement's sums and save, after the paid amounts, before the item's own row.
    r.WritesAfterTotals = [&m](db::TDataSet& ds, const TFirmValues&) {
        const TRecordValues now = TRecordValues::Current(ds);
        const qint64 rid = ds.State() == db::TDataSetState::dsEdit ? dynamic_cast<db::TTable&>(ds).CurrentRid() : 0;
        SaveBanka(m, now.Values(kDoklad), rid, &ds);
    };
    r.Deletes = [&m](db::TDataSet& ds, const TFirmValues& firm) {
        RestoreAfterRollback(m.taBanka());
        auto& table = dynamic_cast<db::TTable&>(ds);
        db::TDatabase& database = *table.Database();
        database.StartTransaction();
        try {
            // The row as stored now, inside the delete's transaction.
            const auto stored = ReadByRid(table, table.CurrentRid());
            if (stored) {
                if (!IsPodvojne(firm)
                    && !UnpostDenik(m, NazevBanka(), stored->AsString(QStringLiteral("DoklRada")),
                                    stored->AsString(QStringLiteral("DoklCislo")),
                                    stored->AsInteger(QStringLiteral("Klic")), firm))
                    throw db::EAbort();
            }
            database.Commit();
        } catch (...) {
            database.Rollback();
            throw;
        }
    };
    // The statement's sums without the item and its save, after the paid
    // amounts left, before the item's own row goes.
    r.DeletesAfterTotals = [&m](db::TDataSet& ds, const TFirmValues&) {
        if (State().Deleting)
            return;
        auto& table = dynamic_cast<db::TTable&>(ds);
        db::TDatabase& database = *table.Database();
        database.StartTransaction();
        try {
            if (const auto stored = ReadByRid(table, table.CurrentRid()))
                SaveBanka(m, stored->Values(kDoklad), table.CurrentRid(), nullptr);
            database.Commit();
        } catch (...) {
            database.Rollback();
            throw;
        }
    };
    // The item's own write failed and everything was rolled back.
    r.WriteFailed = [&m] { RestoreAfterRollback(m.taBanka()); };
    return r;
}

} // namespace orbela::ledger
