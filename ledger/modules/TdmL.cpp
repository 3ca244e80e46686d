/*
 * Turns three static lists into the ledger module: one names the tables, one their opening order,
 * one the notification hubs. The constructor publishes the module through global pointers, and
 * Create then registers the tables and attaches period handlers, hubs and rules to them.
 * OpenTables must follow Create, since it looks the tables up by component name and takes the
 * processing period from the firm table. The remaining methods answer lookups by hub, data source
 * or table, and read the firm record for the organisation type and the tracked period.
 */
#include "ledger/modules/TdmL.h"

#include "data/global/Modules.h"
#include "data/global/TableNames.h"
#include "data/notify/NotifyEvents.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/PeriodHandler.h"
#include "ledger/rules/LedgerRules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/ReadCache.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/Session.h"

namespace orbela::ledger {

namespace {

// The module's tables: component, file, shared (else local), master component
// and the detail's fields linked to it. Masters come before their details.
struct TTableSpec {
    const char* Component;
    const char* File;
    bool Shared;
    // Empty for a table that stands alone; otherwise the component name of an entry higher in the
    // list.
    const char* Master;
    // Several linked fields are separated by semicolons, as in "DoklRada;DoklCislo".
    const char* MasterFields;
};

// One stored file may serve two components: taRozvrh and taRozvrhW both name Lrozvrh.DB, which
// gives each its own cursor. Lookups by file name stop at the first match, so the order of such a
// pair matters.
constexpr TTableSpec kTables[] = {
    {"taAdresy", "LAdresy.DB", true, "", ""},
    {"taAdrOs", "LAdros.DB", true, "taAdresy", "Firma"},
    {"taAdrUct", "LAdruct.DB", true, "taAdresy", "Firma"},
    {"taDoklRady", "Ldoklady.DB", true, "", ""},
    {"taDruhy", "Ldruhy.DB", true, "", ""},
    {"taMeny", "Lmeny.DB", true, "", ""},
    {"taSDph", "Lsdph.DB", true, "", ""},
    {"taStred", "Lstred.DB", true, "", ""},
    {"taVykony", "Lvykony.DB", true, "", ""},
    {"taZakazky", "Lzakazky.DB", true, "", ""},
    {"taFirma", "LFirma.DB", true, "", ""},
    {"taFirmaUct", "LFirmaUc.DB", true, "", ""},
    {"taRozvrh", "Lrozvrh.DB", true, "", ""},
    {"taRozvrhW", "Lrozvrh.DB", true, "", ""},
    {"taTridy", "Ltridy.DB", true, "", ""},
    {"taSloupce", "LSloupce.DB", true, "", ""},
    {"taAlgoritmy", "LAlgorit.DB", true, "", ""},
    {"taAgendy", "Lagendy.DB", false, "", ""},
    {"taPokladna", "LPokl.DB", true, "", ""},
    {"taBanka", "LBanka.DB", true, "", ""},
    {"taBankaP", "LBankap.DB", true, "taBanka", "DoklRada;DoklCislo"},
    {"taPZ", "Lpz.DB", true, "", ""},
    {"taPZP", "Lpzp.DB", true, "taPZ", "DoklSRada;DoklSCislo"},
    {"taPrevPrik", "LPrePr.DB", true, "", ""},
    {"taPrevPrikP", "LPrePrP.DB", true, "taPrevPrik", "DoklRada;DoklCislo"},
    {"taIntDokl", "LIntdokl.DB", true, "", ""},
    {"taCenik", "LCenik.DB", true, "", ""},
    {"taCenikC", "LCenikC.DB", true, "taCenik", "Sklad;PolozkaSkladu"},
    {"taCenikS", "LCenikS.DB", true, "taCenik", "Sklad;PolozkaSkladu"},
    {"taCeny", "LCeny.DB", true, "", ""},
    {"taSkupPol", "LSkupPol.DB", true, "", ""},
    // The invoices' VAT recapitulation: kept with the firm's tables (copied
    // with them) but opened only by the invoice windows.
    {"taLDphz", "LDphz.DB", true, "", ""},
};

// The order in which OpenTables opens them; the invoice items and the VAT
// recapitulation stay closed.
constexpr const char* kOpenOrder[] = {
    "taAlgoritmy", "taAgendy",  "taMeny",    "taStred",    "taVykony",   "taZakazky",  "taRozvrh",
    "taRozvrhW",   "taDoklRady", "taTridy",  "taSloupce",  "taDruhy",    "taSDph",     "taSkupPol",
    "taAdresy",    "taAdrOs",   "taAdrUct",  "taFirma",    "taFirmaUct", "taPZ",       "taCeny",
    "taCenik",     "taCenikC",  "taCenikS",  "taPokladna", "taIntDokl",  "taBanka",    "taBankaP",
    "taPrevPrik",  "taPrevPrikP",
};

// The notification hubs: ne + the data source's short name, on the table of
// that component.
constexpr std::pair<const char*, const char*> kHubs[] = {
    {"FirmaUct", "taFirmaUct"}, {"Adresy", "taAdresy"},     {"AdrOs", "taAdrOs"},       {"AdrUct", "taAdrUct"},
    {"DoklRady", "taDoklRady"}, {"Druhy", "taDruhy"},       {"Meny", "taMeny"},         {"PZ", "taPZ"},
    {"PZP", "taPZP"},           {"Zakazky", "taZakazky"},   {"SDph", "taSDph"},         {"Stred", "taStred"},
    {"Vykony", "taVykony"},     {"Rozvrh", "taRozvrh"},     {"Sloupce", "taSloupce"},   {"Algoritmy", "taAlgoritmy"},
    {"Tridy", "taTridy"},       {"Ceny", "taCeny"},         {"SkupPol", "taSkupPol"},   {"Cenik", "taCenik"},
    {"CenikC", "taCenikC"},     {"CenikS", "taCenikS"},     {"Pokladna", "taPokladna"}, {"IntDokl", "taIntDokl"},
    {"Banka", "taBanka"},       {"BankaP", "taBankaP"},     {"PrevPrik", "taPrevPrik"}, {"PrevPrikP", "taPrevPrikP"},
};

} // namespace

// The file name is compared without regard to case and the first match wins, so "lrozvrh.db" gives
// taRozvrh, not taRozvrhW. A file outside the list gets "ta" and its base name.
QString ComponentNameOf(const QString& tableFileName)
{
    const QString file = data::TableFileName(tableFileName);
    for (const TTableSpec& t : kTables)
        if (file.compare(QLatin1String(t.File), Qt::CaseInsensitive) == 0)
            return QLatin1String(t.Component);
    return QStringLiteral("ta") + db::TableBaseName(tableFileName);
}

// Both limits are inclusive, and a limit of zero or less is open. With od = 100 and do_ = 0, the
// date 99 is outside, while 100 and any later date are inside.
bool IsInPeriod(lib::TDateTime date, lib::TDateTime od, lib::TDateTime do_)
{
    if (od <= 0 && do_ <= 0)
        return true;
    if (od > 0 && date < od)
        return false;
    return do_ <= 0 || date <= do_;
}

TdmL::TdmL(db::TSession& session)
    : TdmAbsSL(session, QStringLiteral("OrbelaLS"), QStringLiteral("OrbelaLL")), reads_(std::make_unique<TReadCache>())
{
    dmL = this;
    data::dmLModule = this;
    // The callback captures this module, so it must not outlive it; the destructor clears it.
    data::TypOrganizaceSource = [this] { return GetTypOrganizace(); };
    FirmChanged();
}

TdmL::~TdmL()
{
    // The rules and hubs refer to tables held by the base class, so they go here, before the base
    // destructor runs.
    rules_.clear();
    notify_.clear();
    // The globals are cleared only while they still point here; a module created later may have
    // put itself in them already.
    if (dmL == this)
        dmL = nullptr;
    if (data::dmLModule == this) {
        data::dmLModule = nullptr;
        data::TypOrganizaceSource = nullptr;
    }
}

void TdmL::Create()
{
    // The list is registered in its own order, so a detail's master component is known by the time
    // the detail is added.
    for (const TTableSpec& t : kTables) {
        data::TTableEntry e;
        e.ComponentName = QLatin1String(t.Component);
        e.TableName = QLatin1String(t.File);
        e.Shared = t.Shared;
        e.MasterComponent = QLatin1String(t.Master);
        e.MasterFields = QLatin1String(t.MasterFields);
        AddTable(e);
    }
    // Kept as a pointer because the organisation type, the tracked period and OpenTables all read
    // this table.
    taFirma_ = &TableByName(QStringLiteral("taFirma"));
    for (const char* name : {"taBanka", "taPokladna", "taPrevPrik", "taPZ"})
        InstallPeriodHandler(TableByName(QString::fromLatin1(name)), *this);
    for (const auto& [source, component] : kHubs)
        notify_.emplace_back(QStringLiteral("ne") + QLatin1String(source),
                             std::make_unique<data::TNotifyEvents>(DataSourceOf(QLatin1String(component))));
    // The tables' rules, bound while the tables are still closed.
    rules_ = BindLedgerRules(*this);
}

// The base class's hooks are set first and each rules binding's after them, so on a table both
// touch the binding acts last.
void TdmL::HookPostErrors()
{
    TdmAbsSL::HookPostErrors();
    for (const auto& r : rules_)
        r->HookPostError();
}

// Tables are matched by address, not by name, so two components on one file stay distinct. A table
// without rules gives nullptr.
TRulesBinding* TdmL::Rules(const lib::TFTable& table) const
{
    for (const auto& r : rules_)
        if (&r->Table() == &table)
            return r.get();
    return nullptr;
}

const QStringList& TdmL::HubNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const auto& hub : kHubs)
            list << QStringLiteral("ne") + QLatin1String(hub.first);
        return list;
    }();
    return names;
}

// Hub names match in any case. Other names fall back to "ta" plus the name as given: "LDphz",
// which has no hub, leads to taLDphz.
db::TDataSource& TdmL::DataSource(const QString& shortName)
{
    for (const auto& [source, component] : kHubs)
        if (shortName.compare(QLatin1String(source), Qt::CaseInsensitive) == 0)
            return DataSourceOf(QLatin1String(component));
    return DataSourceOf(QStringLiteral("ta") + shortName);
}

// The hub stays owned by the module, so the pointer is good only while the module lives; an
// unknown name gives nullptr.
data::TNotifyEvents* TdmL::Notify(const QString& hubName) const
{
    for (const auto& [name, hub] : notify_)
        if (name.compare(hubName, Qt::CaseInsensitive) == 0)
            return hub.get();
    return nullptr;
}

void TdmL::OpenTables()
{
    for (const char* name : kOpenOrder)
        OpenTable(TableByName(QLatin1String(name)));
    // Without the system module the counters are skipped. taPZP gets its counter here although the
    // opening order leaves it out.
    if (data::dmLsys)
        for (const char* name : {"taPrevPrikP", "taBankaP", "taPZP"})
            data::dmLsys->InitKeyCounter(&TableByName(QLatin1String(name)));

    // Zero means no limit, and it stays when the firm table is empty or the date field is null.
    lib::TDateTime od = 0, do_ = 0;
    if (!taFirma_->IsEmpty()) {
        taFirma_->First();
        const auto& fOd = taFirma_->FieldByName(QStringLiteral("ZpracovavaneObdobiOd"));
        const auto& fDo = taFirma_->FieldByName(QStringLiteral("ZpracovavaneObdobiDo"));
        if (!fOd.IsNull())
            od = lib::QDateToDateTime(fOd.AsDate());
        if (!fDo.IsNull())
            do_ = lib::QDateToDateTime(fDo.AsDate());
    }
    SetObdobi(od, do_);
    // One limit is enough to turn the check on; with neither set it is turned off.
    SetCheckObdobi(od > 0 || do_ > 0);
}

// The captions are stored texts, not computed on reading, so this has to run again whenever the
// kind of firm changes.
void TdmL::FirmChanged()
{
    const bool household = IsDomaci();
    // The literals hold accented Czech letters, so they are decoded as UTF-8; Latin-1 would garble
    // them.
    auto pick = [household](const char* h, const char* other) { return QString::fromUtf8(household ? h : other); };
    NazevPokladna = pick("Hotovost", "Pokladna");
    NazevPZ = pick("Plánované příjmy a výdaje", "Pohledávky a závazky");
    NazevDruhy = pick("Druhy příjmů a výdajů", "Druhy účtování");
    NazevSloupce = pick("Skupiny příjmů a výdajů", "Sloupce peněžního deníku");
    NazevStrediska = pick("Místa", "Střediska");
    NazevVykony = pick("Činnosti", "Výkony");
    NazevZakazky = pick("Osoby", "Zakázky");
    DotazPrepsatPZ = pick("Přepsat hodnoty údajů podle záznamu plánovaných příjmů a výdajů?",
                          "Přepsat hodnoty údajů podle záznamu pohledávek a závazků?");
}

void TdmL::SetConfirmFlags(bool confirmPost, bool confirmDelete)
{
    TdmAbsSL::SetConfirmFlags(confirmPost, confirmDelete);
    // Set after the base call and whatever the arguments, so the document series keep this
    // confirmation even when the others are switched off.
    taDoklRady().ConfirmUsrPost = true;
}

QString TdmL::GetTypOrganizace() const
{
    // The tests run from left to right, so the function can be called before the table is assigned
    // or opened; the answer is then empty.
    if (!taFirma_ || !taFirma_->Active() || taFirma_->IsEmpty())
        return {};
    return taFirma_->FieldByName(QStringLiteral("TypOrganizace")).AsString();
}

bool TdmL::IsInSledovaneObdobi(lib::TDateTime date) const
{
    const auto firm = ReadFirst(*taFirma_);
    // Without a firm record there is no period to apply, so every date counts as inside.
    if (!firm)
        return true;
    return IsInPeriod(date, firm->AsDate(QStringLiteral("SledovaneObdobiOd")),
                      firm->AsDate(QStringLiteral("SledovaneObdobiDo")));
}

// Zero means no match, but also a table without a stored name or a failed query, since errors are
// swallowed here.
int TdmL::CountVarSym(const QString& varSym) const
{
    try {
        lib::TFTable& pz = taPZ();
        const QString from = StoredTableName(pz);
        if (from.isEmpty())
            return 0;
        // The symbol is a bound value: quotes and wildcard characters in it
        // are plain characters of the symbol.
        db::TStmt st(Session(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"VarSym\" = ?").arg(from));
        // Parameters are numbered from 1, result columns from 0.
        st.Bind(1, varSym);
        return st.Step() ? int(st.Int64(0)) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void TdmL::DatumSetText(db::TField& field, const QString& text)
{
    field.SetValue(lib::TextToDateVar(text, lib::Today()));
}

void TdmL::UpCaseText(db::TField& field, const QString& text)
{
    // The conversion is Unicode-aware, so accented letters change too: "č" becomes "Č".
    field.SetAsString(text.toUpper());
}

// --- invoice types ------------------------------------------------------------------------------

TTypDokladu::TTypDokladu()
{
    items_ = {{QStringLiteral("F"), QStringLiteral("Faktura")},
              {QStringLiteral("Z"), QStringLiteral("Zálohová faktura")},
              {QStringLiteral("P"), QStringLiteral("Proforma faktura")},
              {QStringLiteral("D"), QStringLiteral("Dobropis")}};
}

// The comparison respects case: "F" is a type, "f" and an empty code are not.
bool TTypDokladu::IsTypDokladu(const QString& code) const
{
    for (const TItem& i : items_)
        if (i.Kod == code)
            return true;
    return false;
}

const TTypDokladu& TypyDokladu()
{
    // Built on the first call and shared by all later ones; the language makes this initialisation
    // thread-safe.
    static const TTypDokladu types;
    return types;
}

} // namespace orbela::ledger
