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
#include "ledger/rules/DokladRules.h"
#include "ledger/rules/DokladTotals.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/Totals.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"

namespace orbela::ledger {

namespace {

const QString kP = QStringLiteral("P");
const QString kV = QStringLiteral("V");
const QStringList kDoklad{QStringLiteral("DoklRada"), QStringLiteral("DoklCislo")};

// --- the statement's amounts ------------------------------------------------------------------

// What a statement adds to its series: one holding an opening-balance item
// counts wholly as the opening balance.
struct TBankaAmounts {
    long double Prijem = 0, Vydej = 0, PS = 0;
};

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

// The statement's sums as its items give them.
struct TSoucty {
    qint64 Pocet = 0;
    long double Kredit = 0, Debet = 0;
    bool ZaznamPS = false;
    void Add(const TRecordValues& item, const QString& druhPS)
    {
        ++Pocet;
        const QString smer = item.AsString(QStringLiteral("SmerPlatby"));
        if (smer == kP)
            Kredit += item.AsFloat(QStringLiteral("Castka"));
        else if (smer == kV)
            Debet += item.AsFloat(QStringLiteral("Castka"));
        if (!druhPS.isEmpty() && item.AsString(QStringLiteral("Druh")) == druhPS)
            ZaznamPS = true;
    }
};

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

long double VlastniZn(const TdmL& m, const TRecordValues& item, const QString& paidSmer, const TFirmValues& firm)
{
    const long double zn = Zn(item, paidSmer);
    if (!firm.PouzitCiziMeny())
        return zn;
    const auto banka = StoredBanka(m, item);
    if (!banka)
        return 0;
    return zn * banka->AsFloat(QStringLiteral("Kurz")) / KurzMnOf(*banka);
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

// --- the statement saved inside an item's save or delete --------------------------------------------

// The statement as it was before an item's save or delete saved it: put back
// after the rollback of that save, with the values the user had typed.
struct TBankaCopy {
    bool Pending = false;
    db::TDataSetState State = db::TDataSetState::dsBrowse;
    TRecordValues Values;
};

TBankaCopy& Copy()
{
    static TBankaCopy copy;
    return copy;
}

void PutBackTyped(lib::TFTable& h, const TRecordValues& values)
{
    lib::TStoreEvents quiet(h);
    quiet.Detach(lib::seOnValidate | lib::seOnChange);
    for (int i = 0; i < h.FieldCount(); ++i) {
        db::TField& f = h.Fields(i);
        if (!f.Calculated() && values.Has(f.FieldName()) && f.Value() != values.Value(f.FieldName()))
            f.SetValue(values.Value(f.FieldName()));
    }
}

void RestoreAfterRollback(lib::TFTable& h);

// After the statement's own save failed inside the item's save: the failed
// save left it in edit, with the sums set into it.
void RestoreAfterFailedSave(lib::TFTable& h)
{
    TBankaCopy& copy = Copy();
    if (!copy.Pending)
        return;
    if (h.State() == db::TDataSetState::dsBrowse && copy.State == db::TDataSetState::dsEdit) {
        // Its save went through and what came after failed (its messages'
        // store on a locked file): with the whole save rolled back already
        // it is read again now, else after the rollback.
        if (!h.Database()->Session().InTransaction())
            RestoreAfterRollback(h);
        return;
    }
    copy.Pending = false;
    if (copy.State == db::TDataSetState::dsEdit)
        PutBackTyped(h, copy.Values);
    else if (h.State() == db::TDataSetState::dsEdit)
        h.Cancel();
}

// After the item's own write failed and everything was rolled back: the
// statement shows what it saved, which is no longer stored.
void RestoreAfterRollback(lib::TFTable& h)
{
    TBankaCopy& copy = Copy();
    if (!copy.Pending)
        return;
    copy.Pending = false;
    if (h.State() == db::TDataSetState::dsEdit || h.State() == db::TDataSetState::dsInsert)
        return; // its save did not run
    h.Refresh();
    if (copy.State == db::TDataSetState::dsEdit) {
        h.Edit();
        PutBackTyped(h, copy.Values);
    }
}

// The statement's sums from its stored items (the one with the bookmark left
// out) and the item as saved (none for a delete), then the statement saved
// through its rules, inside the item's transaction.
void SaveBanka(TdmL& m, const QVariantList& key, qint64 skipRid, const TRecordValues& item, const TFirmValues& firm)
{
    lib::TFTable& h = m.taBanka();
    if (!h.Active())
        return;
    // The items are a detail of the statement shown: it is the current one.
    if (TRecordValues::Current(h).Values(kDoklad) != key
        && !h.Locate(kDoklad.join(QLatin1Char(';')), QVariant(key)))
        throw db::EDatabaseError(QStringLiteral("Bankovní výpis položky nebyl nalezen."));
    TSoucty s;
    const QString druhPS = firm.DruhPS();
    ForEachRow(m.taBankaP(), kDoklad, key, [&](const TRecordValues& row) {
        if (row.Rid() != skipRid)
            s.Add(row, druhPS);
    });
    if (!item.IsEmpty())
        s.Add(item, druhPS);

    TBankaCopy& copy = Copy();
    copy.Pending = true;
    copy.State = h.State();
    copy.Values = TRecordValues::Current(h);
    try {
        if (h.State() == db::TDataSetState::dsBrowse)
            h.Edit();
        {
            lib::TStoreEvents quiet(h);
            quiet.Detach(lib::seOnValidate | lib::seOnChange);
            h.FieldByName(QStringLiteral("PocetPolozek")).SetAsInteger(int(s.Pocet));
            h.FieldByName(QStringLiteral("CelkemKredit")).SetAsFloat(FromHundredths(ToHundredths(s.Kredit)));
            h.FieldByName(QStringLiteral("CelkemDebet")).SetAsFloat(FromHundredths(ToHundredths(s.Debet)));
            h.FieldByName(QStringLiteral("ZaznamPS")).SetAsBoolean(s.ZaznamPS);
        }
        h.Post();
    } catch (...) {
        RestoreAfterFailedSave(h);
        throw;
    }
}

// --- calculated fields ----------------------------------------------------------------------------

void BankaCalcFields(TdmL& m, db::TDataSet& ds)
{
    auto set = [&ds](const char* name, const QVariant& value) { ds.FieldByName(QLatin1String(name)).SetValue(value); };
    set("CaMena", MenaRady(m, FieldText(ds, "DoklRada")));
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
    for (int line = 0; line < 2; ++line)
        c.push_back({TMsgKind::mkError, QStringLiteral("Doklad"), [&m, line](const TCheckContext& x) {
                         db::TField& doklad = x.Field(QStringLiteral("Doklad"));
                         const data::TFormEntry* window = data::FindForm(kBankaFormClass);
                         if (doklad.AsString().isEmpty() || !window)
                             return QString();
                         data::TMsgList lines;
                         m.CheckDoklad(lines, doklad, QStringLiteral("B"), window);
                         return lines.Texts().value(line);
                     }});
    return c;
}

std::vector<TCheck> BankaPChecks(TdmL& m)
{
    using K = TMsgKind;
    std::vector<TCheck> c;
    auto add = [&c](const char* field, std::function<QString(const TCheckContext&)> test) {
        c.push_back({K::mkError, QLatin1String(field), std::move(test)});
    };
    add("Druh", [&m](const TCheckContext& x) {
        const QString druh = x.Field(QStringLiteral("Druh")).AsString();
        if (druh.isEmpty() || DruhRow(m, druh))
            return QString();
        return QStringLiteral("Chybný druh účtování %1. Opravte druh nebo jej doplňte do seznamu druhů.").arg(druh);
    });
    add("SmerPlatby", [](const TCheckContext& x) {
        const QString smer = x.Field(QStringLiteral("SmerPlatby")).AsString();
        if (smer == kP || smer == kV)
            return QString();
        return QStringLiteral("Chybný směr platby %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní části "
                              "formuláře).")
            .arg(smer);
    });
    add("SmerPlatby", [&m](const TCheckContext& x) {
        if (IsPodvojne(x.Firm))
            return QString();
        const auto druh = DruhRow(m, x.Field(QStringLiteral("Druh")).AsString());
        if (!druh || druh->AsString(QStringLiteral("SmerPlatby")) == x.Field(QStringLiteral("SmerPlatby")).AsString())
            return QString();
        return QStringLiteral("Směr platby neodpovídá zadanému druhu. Opravte směr platby nebo zkontrolujte směr "
                              "platby v seznamu druhů.");
    });
    add("Sloupec", [&m](const TCheckContext& x) {
        if (IsPodvojne(x.Firm))
            return QString();
        const auto druh = DruhRow(m, x.Field(QStringLiteral("Druh")).AsString());
        if (!druh || druh->AsString(QStringLiteral("Sloupec")) == x.Field(QStringLiteral("Sloupec")).AsString())
            return QString();
        return IsDomaci(x.Firm) ? QStringLiteral("Skupina příjmů a výdajů neodpovídá zadanému druhu. Opravte skupinu "
                                                 "nebo zkontrolujte skupinu v seznamu druhů.")
                                : QStringLiteral("Sloupec deníku neodpovídá zadanému druhu. Opravte sloupec nebo "
                                                 "zkontrolujte sloupec v seznamu druhů.");
    });
    add("Sloupec", [&m](const TCheckContext& x) {
        if (IsPodvojne(x.Firm))
            return QString();
        const QString sloupec = x.Field(QStringLiteral("Sloupec")).AsString();
        if (ReadByKey(m.taSloupce(), {QStringLiteral("Sloupec")}, {sloupec}))
            return QString();
        if (IsDomaci(x.Firm))
            return QStringLiteral("Skupina není v seznamu skupin příjmů a výdajů. Opravte skupinu nebo ji doplňte do "
                                  "seznamu skupin.");
        return QStringLiteral("Chybný sloupec peněžního deníku deníku %1. Opravte sloupec nebo jej vyberte ze "
                              "seznamu.")
            .arg(sloupec);
    });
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

// --- the item's journal row -----------------------------------------------------------------------

TDenikRadek DenikRadek(const TRecordValues& item, const db::TDataSet& banka)
{
    TDenikRadek r;
    auto s = [&item](const char* name) { return item.AsString(QLatin1String(name)); };
    r.DoklRada = s("DoklRada");
    r.DoklCislo = s("DoklCislo");
    r.Klic = item.AsInteger(QStringLiteral("Klic"));
    r.Datum = banka.FieldByName(QStringLiteral("Datum")).Value().toDate();
    r.Agenda = QStringLiteral("B");
    r.Doklad = FieldText(banka, "Doklad");
    r.DokladS = s("DokladS");
    r.DoklSRada = s("DoklSRada");
    r.DoklSCislo = s("DoklSCislo");
    r.VarSym = s("VarSym");
    r.Text = s("Text");
    r.Druh = s("Druh");
    r.SmerPlatby = s("SmerPlatby");
    r.Sloupec = s("Sloupec");
    r.Firma = s("Firma");
    r.Stredisko = s("Stredisko");
    r.Vykon = s("Vykon");
    r.Zakazka = s("Zakazka");
    r.Poznamka = s("Poznamka");
    r.Celkem = double(item.AsFloat(QStringLiteral("Castka")));
    return r;
}

} // namespace

QString NazevBanka()
{
    return QStringLiteral("Bankovní výpisy");
}

TTableRules BankaRules(TdmL& m)
{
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
        m.SplitDokladFields(f, NazevBanka(), ds.FieldByName(QStringLiteral("DoklRada")),
                            ds.FieldByName(QStringLiteral("DoklCislo")));
    });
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
    // A statement's items go through their own rules: until the statement's
    // delete takes them with it, a statement with items is not deleted, so
    // no item is left without its statement and no amount without its item.
    r.Deletes = [&m](db::TDataSet& ds, const TFirmValues&) {
        bool any = false;
        ForEachRow(m.taBankaP(), kDoklad, {FieldText(ds, "DoklRada"), FieldText(ds, "DoklCislo")},
                   [&any](const TRecordValues&) { any = true; });
        if (!any)
            return;
        const QString text = QStringLiteral(
            "Chyba při mazání položek. Otevřte záložku Položky a zrušte nejprve všechny položky dokladu.");
        m.AskOutsideTransaction(QStringLiteral("taBanka.Deletes:%1").arg(text), [text] {
            sys::ErrorBox(NazevBanka(), text, sys::MB_OK);
            return false;
        });
        throw db::EAbort();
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
    r.DuplicateNumber = TDuplicateNumber{};
    return r;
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
    r.FieldChanges = {{QStringLiteral("Druh"), [&m](db::TField& f) {
                           const auto druh = DruhRow(m, f.AsString());
                           if (!druh)
                               return;
                           db::TDataSet& ds = f.DataSet();
                           ds.FieldByName(QStringLiteral("SmerPlatby"))
                               .SetAsString(druh->AsString(QStringLiteral("SmerPlatby")));
                           if (!m.IsPodvojne())
                               SetFieldText(ds.FieldByName(QStringLiteral("Sloupec")), druh->AsString(QStringLiteral("Sloupec")));
                       }}};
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
        p.Row = DenikRadek(now, m.taBanka());
        if (!PostDenik(m, p, firm))
            throw db::EAbort();
        if (!IsPodvojne(firm) && p.ZpusobUctovani == QLatin1String("A"))
            ds.FieldByName(QStringLiteral("Uctovano")).SetAsString(QStringLiteral("A"));
    };
    r.Cumulations = PaidCumulations(m);
    // The statement's sums and save, after the paid amounts, before the item's own row.
    r.WritesAfterTotals = [&m](db::TDataSet& ds, const TFirmValues& firm) {
        const TRecordValues now = TRecordValues::Current(ds);
        const qint64 rid = ds.State() == db::TDataSetState::dsEdit ? dynamic_cast<db::TTable&>(ds).CurrentRid() : 0;
        SaveBanka(m, now.Values(kDoklad), rid, now, firm);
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
    r.DeletesAfterTotals = [&m](db::TDataSet& ds, const TFirmValues& firm) {
        auto& table = dynamic_cast<db::TTable&>(ds);
        db::TDatabase& database = *table.Database();
        database.StartTransaction();
        try {
            if (const auto stored = ReadByRid(table, table.CurrentRid()))
                SaveBanka(m, stored->Values(kDoklad), table.CurrentRid(), {}, firm);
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
