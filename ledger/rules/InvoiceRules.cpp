// The invoices' headers ("Lpz.DB") and items ("Lpzp.DB") on the cursors of
// their windows. The invoice's VAT table, advances, item count and total are
// what its stored items give: they are recomputed inside the save of the
// header, from the items as stored in that transaction, whenever an item's
// save or delete carries the header or a change of the VAT date, the import
// flag or the prices-with-VAT flag asked for it.

#include "ledger/rules/InvoiceRules.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/ModuleSeams.h"
#include "data/schema/Schema.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/NavigRady.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/AdresyRules.h"
#include "ledger/rules/DokladRules.h"
#include "ledger/rules/PZRules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/ReadCache.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/Totals.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/Rounding.h"
#include "lib/utils/UtilsErrors.h"
#include "platform/db/Query.h"
#include "platform/db/QuietRestore.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"

#include <memory>

namespace orbela::ledger {

namespace {

const QStringList kDoklad{QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")};
const QString kP = QStringLiteral("P");
const QString kV = QStringLiteral("V");

bool Is(const db::TField& field, const char* name)
{
    return field.FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

long double Amount(const db::TDataSet& ds, const char* name)
{
    return ds.FieldByName(QLatin1String(name)).AsFloat();
}

lib::TDateTime DateOf(const db::TField& field)
{
    return field.IsNull() ? 0 : lib::QDateToDateTime(field.AsDate());
}

// The VAT abbreviations and rates valid at the invoice's VAT date (none
// without one).
struct TSazby {
    bool Datum = false;
    QString ZkrZ, ZkrS, Zkr0;
    double SazbaZ = 0, SazbaS = 0;
};

TSazby SazbyOf(const db::TDataSet& header)
{
    TSazby s;
    const lib::TDateTime datum = DateOf(header.FieldByName(QStringLiteral("DatumDPH")));
    if (datum <= 0)
        return s;
    s.Datum = true;
    if (!data::dmG)
        return s;
    const data::TdmG::TVatRates r = data::dmG->GetVatRates(datum);
    s.ZkrZ = r.ZkrDPHz;
    s.ZkrS = r.ZkrDPHs;
    s.Zkr0 = r.ZkrDPH0;
    s.SazbaZ = r.SazbaDPHz;
    s.SazbaS = r.SazbaDPHs;
    return s;
}

// The rate of an item's abbreviation, tested in the order zero, basic,
// reduced; nothing for another one.
std::optional<double> SazbaOf(const TSazby& s, const QString& zkr)
{
    if (zkr.isEmpty() || !s.Datum)
        return std::nullopt;
    if (zkr == s.Zkr0)
        return 0.0;
    if (zkr == s.ZkrZ)
        return s.SazbaZ;
    if (zkr == s.ZkrS)
        return s.SazbaS;
    return std::nullopt;
}

// An item's total as the item shows it: quantity x price, less its discount
// on an issued invoice, in hundredths.
qint64 ItemCelkem(const TRecordValues& item, bool issued)
{
    long double c = item.AsFloat(QStringLiteral("Mnozstvi")) * item.AsFloat(QStringLiteral("JednCena"));
    if (issued)
        c *= 1.0L - item.AsFloat(QStringLiteral("ProcSlevy")) / 100.0L;
    return ToHundredths(c);
}

// The VAT of an amount: contained in it with prices including VAT, else on it.
double DPH(long double amount, double sazba, bool cenySDPH)
{
    return cenySDPH ? DPHZCelkemFirma(double(amount), sazba) : DPHZeZakladuFirma(double(amount), sazba);
}

// An item's VAT as the item shows it, from its total, in hundredths.
qint64 ItemDPH(qint64 celkem, double sazba, bool cenySDPH)
{
    return ToHundredths(DPH(FromHundredths(celkem), sazba, cenySDPH));
}

// The same rounded by the firm's settings as given (a row shown reads them
// through the read cache).
qint64 ItemDPH(qint64 celkem, double sazba, bool cenySDPH, const TDphFirma& firm)
{
    const double amount = FromHundredths(celkem);
    return ToHundredths(RoundDPHFirma(cenySDPH ? DPHZCelkem(amount, sazba) : DPHZeZakladu(amount, sazba), firm));
}

// The firm's order of the issued invoices' total ("ZaokCelkem").
int ZaokCelkem(const TFirmValues& firm)
{
    return int(firm.Record.AsInteger(QStringLiteral("ZaokCelkem")));
}

// The total of the VAT table, each part at hundredths as it is kept.
long double CelkemTabDPH(const db::TDataSet& ds)
{
    qint64 sum = 0;
    for (const QString& name : VatParts())
        sum += ToHundredths(ds.FieldByName(name).AsFloat());
    return FromHundredths(sum);
}

// --- the recapitulation -------------------------------------------------------------------------------

// The recapitulation in hundredths: every sum adds the amounts its items show.
struct TRekapitulace {
    qint64 ZaklDPHz = 0, DPHz = 0, ZaklDPHs = 0, DPHs = 0, BezDane = 0, Zalohy = 0, Neoznacene = 0;
    qint64 Pocet = 0;
};

// The invoice's VAT table, advances and count from its items, in item order.
// An item the VAT table does not take (no abbreviation, no VAT date, an
// import or export, an abbreviation of no rate) counts into the total at its
// own amount, so that the total never leaves out an item; an advance counts
// in the advances only.
TRekapitulace Rekapitulace(const db::TDataSet& header, const TFirmValues& firm, bool issued,
                           const std::function<void(const std::function<void(const TRecordValues&)>&)>& items)
{
    TRekapitulace r;
    const TSazby sazby = SazbyOf(header);
    const bool vat = sazby.Datum && !header.FieldByName(QStringLiteral("DovozVyvoz")).AsBoolean();
    const bool cenySDPH = header.FieldByName(QStringLiteral("CenySDPH")).AsBoolean();
    const bool zPolozek = firm.Record.AsBoolean(QStringLiteral("PocitatDPHZPol"));
    items([&](const TRecordValues& item) {
        ++r.Pocet;
        const qint64 celkem = ItemCelkem(item, issued);
        const QString zkr = item.AsString(QStringLiteral("ZkrDPH"));
        const bool zaloha = item.AsBoolean(QStringLiteral("Zaloha"));
        bool vTabulce = vat && !zkr.isEmpty();
        if (vTabulce && zkr == sazby.ZkrZ) {
            r.ZaklDPHz += celkem;
            if (zPolozek)
                r.DPHz += ItemDPH(celkem, sazby.SazbaZ, cenySDPH);
        } else if (vTabulce && zkr == sazby.ZkrS) {
            r.ZaklDPHs += celkem;
            if (zPolozek)
                r.DPHs += ItemDPH(celkem, sazby.SazbaS, cenySDPH);
        } else if (vTabulce && zkr == sazby.Zkr0) {
            r.BezDane += celkem;
        } else {
            vTabulce = false;
        }
        if (zaloha)
            r.Zalohy += celkem;
        else if (!vTabulce)
            r.Neoznacene += celkem;
    });
    if (vat) {
        // The VAT of each rate computed once from the rate's total.
        if (!zPolozek) {
            r.DPHs = ToHundredths(DPH(FromHundredths(r.ZaklDPHs), sazby.SazbaS, cenySDPH));
            r.DPHz = ToHundredths(DPH(FromHundredths(r.ZaklDPHz), sazby.SazbaZ, cenySDPH));
        }
        // With prices including VAT the bases still hold them: the base is
        // the gross less the VAT as it is kept.
        if (cenySDPH) {
            r.ZaklDPHz -= r.DPHz;
            r.ZaklDPHs -= r.DPHs;
        }
    }
    return r;
}

// The own-currency counterparts of "Celkem" and "Zalohy" at the invoice's rate.
void SetVlastni(db::TDataSet& ds)
{
    VlastniChange(ds.FieldByName(QStringLiteral("Celkem")), "CelkemVlastni");
    VlastniChange(ds.FieldByName(QStringLiteral("Zalohy")), "ZalohyVlastni");
}

} // namespace

// --- the rules object ---------------------------------------------------------------------------------

struct TInvoice::TState {
    explicit TState(db::TSession& session) : rady(session), agenda(session) {}
    lib::TFTable rady;
    db::TDataSource radySource;
    // One row with the own agenda: the header's master while the root is chosen.
    db::TQuery agenda;
    db::TDataSource agendaSource;
};

TInvoiceOptions TInvoiceOptions::Prijate()
{
    return {QStringLiteral("PF"), QStringLiteral("Přijaté faktury"), QStringLiteral("TfmLPrijateDokl"), false};
}

TInvoiceOptions TInvoiceOptions::Vydane()
{
    return {QStringLiteral("VF"), QStringLiteral("Vydané faktury"), QStringLiteral("TfmLVydaneDokl"), true};
}

TInvoice::TInvoice(TdmL& module, TInvoiceOptions options, lib::TFTable& header, lib::TFTable& items)
    : module_(module), options_(std::move(options)), header_(header), items_(items),
      state_(std::make_unique<TState>(module.Session()))
{
    // The amounts of money are kept at hundredths, as in the module's tables.
    for (const char* file : {"Lpz.DB", "Lpzp.DB"}) {
        lib::TFTable& t = QLatin1String(file) == QLatin1String("Lpz.DB") ? header_ : items_;
        if (const schema::TableDef* def = schema::FindTable(schema::TableGroup::LS, std::string_view(file)))
            for (const schema::FieldDef& f : def->fields)
                if (f.money)
                    t.AddDataField(QString::fromLatin1(f.name.data(), qsizetype(f.name.size())), f.type).Decimals = 2;
    }
    header_.OnIsInDTInterval = [this](lib::TFTable&, bool& isIn) { isIn = FaktHIsInDTInterval(); };
    state_->rady.Name = QStringLiteral("Table1");
    state_->rady.SetDatabase(&module_.dbS());
    state_->rady.SetTableName(QStringLiteral("Ldoklady.DB"));
    state_->radySource.SetDataSet(&state_->rady);
    state_->agenda.SetSQL(QStringLiteral("SELECT ? AS Agenda"));
    state_->agenda.Params = {options_.Agenda};
    state_->agendaSource.SetDataSet(&state_->agenda);
}

TInvoice::~TInvoice()
{
    header_.OnIsInDTInterval = nullptr;
    if (header_.MasterSource() == &state_->agendaSource || header_.MasterSource() == &state_->radySource)
        db::RunRestoreStep([&] { header_.SetMasterSource(nullptr); });
}

db::TTable& TInvoice::Rady() const
{
    if (!state_->rady.Active())
        state_->rady.Open();
    return state_->rady;
}

db::TDataSource& TInvoice::RadySource() const
{
    return state_->radySource;
}

void TInvoice::ShowRada()
{
    Rady();
    const TLinkInSteps steps(&header_);
    header_.SetMasterSource(nullptr);
    header_.SetIndexName(QString());
    header_.SetMasterFields(QStringLiteral("Rada"));
    header_.SetMasterSource(&state_->radySource);
}

void TInvoice::ShowAll()
{
    if (!state_->agenda.Active())
        state_->agenda.Open();
    const TLinkInSteps steps(&header_);
    header_.SetMasterSource(nullptr);
    header_.SetIndexName(QStringLiteral("ixAgenda"));
    header_.SetMasterFields(QStringLiteral("Agenda"));
    header_.SetMasterSource(&state_->agendaSource);
}

bool TInvoice::NavigChanging(INavigRadyWindow& window, int node)
{
    if (!NavigRadyChanging(window, node))
        return false;
    if (window.Filling() || window.Destroying())
        return true;
    if (node == 0)
        ShowAll();
    else if (node > 0 && header_.MasterSource() != &state_->radySource)
        ShowRada();
    return true;
}

TInvoiceFirmOptions TInvoice::FirmOptions() const
{
    TInvoiceFirmOptions o;
    const TFirmValues firm = TRulesBinding::ReadFirm();
    auto flag = [&firm](const char* name) { return firm.Record.AsBoolean(QLatin1String(name)); };
    o.PouzitCiziMeny = flag("PouzitCiziMeny");
    o.PrepMenyPomerem = flag("PrepMenyPomerem");
    o.Strediska = flag("Strediska");
    o.Vykony = flag("Vykony");
    o.Zakazky = flag("Zakazky");
    o.Jednoduche = firm.TypOrganizace() == QLatin1String("J");
    return o;
}

bool TInvoice::FaktHIsInDTInterval() const
{
    if (!module_.CheckObdobi() || !header_.Active())
        return true;
    const lib::TDateTime datum = DateOf(header_.FieldByName(QStringLiteral("Datum")));
    if (datum < module_.ObdobiOd())
        return false;
    return module_.ObdobiDo() == 0 || datum <= module_.ObdobiDo();
}

namespace {

TRulesBinding& Binding(const lib::TFTable& table)
{
    TRulesBinding* b = TRulesBinding::Of(table);
    if (!b)
        throw lib::EInternalError(QStringLiteral("Pravidla faktur nejsou vázána k tabulce %1").arg(table.Name));
    return *b;
}

} // namespace

void TInvoice::FaktHDefaultValue(db::TField& field, QVariant& value)
{
    Binding(header_).DefaultValue(field, value);
}

bool TInvoice::FaktHCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(header_).CheckErrs(errors, field);
}

bool TInvoice::FaktHCheckWarns(data::TMsgList& warnings, db::TField* field)
{
    return Binding(header_).CheckWarns(warnings, field);
}

bool TInvoice::FaktHMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(header_).Msgs(errors, warnings, tips, field);
}

bool TInvoice::FaktHCalcMsgs(db::TField* field)
{
    return Binding(header_).CalcMsgs(field);
}

void TInvoice::FaktPDefaultValue(db::TField& field, QVariant& value)
{
    Binding(items_).DefaultValue(field, value);
}

bool TInvoice::FaktPCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(items_).CheckErrs(errors, field);
}

bool TInvoice::FaktPCheckWarns(data::TMsgList& warnings, db::TField* field)
{
    return Binding(items_).CheckWarns(warnings, field);
}

bool TInvoice::FaktPMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(items_).Msgs(errors, warnings, tips, field);
}

bool TInvoice::FaktPCalcMsgs(db::TField* field)
{
    return Binding(items_).CalcMsgs(field);
}

namespace {

// The recapitulation set into the header (its fields' reactions detached),
// from the stored items with the one in flight.
void SetRekapitulace(TInvoice& inv, db::TDataSet& h, const TItemInFlight& inFlight, const TFirmValues& firm)
{
    const bool issued = inv.Options().Issued;
    const QVariantList key = TRecordValues::Current(h).Values(kDoklad);
    const TRekapitulace r = Rekapitulace(h, firm, issued, [&](const std::function<void(const TRecordValues&)>& add) {
        ForEachItemInFlight(inv.Items(), kDoklad, key, inFlight, add);
    });
    lib::TStoreEvents quiet(h);
    quiet.Detach(lib::seOnValidate | lib::seOnChange);
    auto set = [&h](const char* name, qint64 hundredths) {
        h.FieldByName(QLatin1String(name)).SetAsFloat(FromHundredths(hundredths));
    };
    set("ZaklDPHz", r.ZaklDPHz);
    set("DPHz", r.DPHz);
    set("ZaklDPHs", r.ZaklDPHs);
    set("DPHs", r.DPHs);
    set("BezDane", r.BezDane);
    set("Zalohy", r.Zalohy);
    h.FieldByName(QStringLiteral("PocetPolozek")).SetAsInteger(int(r.Pocet));
    // Items with a VAT abbreviation count into the total through the VAT
    // table, the others at their own amounts.
    qint64 celkem = r.ZaklDPHz + r.DPHz + r.ZaklDPHs + r.DPHs + r.BezDane + r.Neoznacene;
    if (issued)
        celkem = ToHundredths(lib::RoundEx(ZaokCelkem(firm), FromHundredths(celkem)));
    set("Celkem", celkem);
    SetVlastni(h);
}

} // namespace

void TInvoice::PrepocetZPolozek()
{
    if (!header_.Active() || header_.IsEmpty())
        return;
    prepocet_ = true;
    const TItemInFlight none;
    lib::TFTable& h = header_;
    if (h.State() == db::TDataSetState::dsBrowse)
        h.Edit();
    // Shown at once; the save computes it again inside its transaction.
    SetRekapitulace(*this, h, none, TRulesBinding::ReadFirm());
    recapPending_ = true;
    sys::TWaitCursor busy;
    h.Post();
}

QString TInvoice::VyberJednotky()
{
    lib::TFTable& p = items_;
    if (!p.Active() || (p.IsEmpty() && p.State() != db::TDataSetState::dsInsert))
        return {};
    const QString polozka = FieldText(p, "PolozkaSkladu");
    if (polozka.isEmpty())
        return {};
    const auto row = ReadByKey(module_.taCenik(), {QStringLiteral("Sklad"), QStringLiteral("PolozkaSkladu")},
                               {FieldText(p, "Sklad"), polozka});
    if (!row)
        return {};
    auto text = [&row](const char* name) { return row->AsString(QLatin1String(name)); };
    auto number = [&row](const char* name) { return QString::number(double(row->AsFloat(QLatin1String(name)))); };
    const QStringList lines{
        QStringLiteral("%1%2").arg(text("Jednotka"), -10).arg(QStringLiteral("1"), -10),
        QStringLiteral("%1%2%3").arg(text("Jednotka1"), -10).arg(number("MnozstviJ1"), -10).arg(text("Jednotka"), -10),
        QStringLiteral("%1%2%3").arg(text("Jednotka2"), -10).arg(number("MnozstviJ2"), -10).arg(text("Jednotka"), -10),
    };
    int index = -1;
    if (ui::ShowMsgList(QStringLiteral("Vyberte jednotku"), lines, index) != ui::IDOK || index < 0 || index > 2)
        return {};
    const QString unit = text(index == 0 ? "Jednotka" : index == 1 ? "Jednotka1" : "Jednotka2");
    if (unit.isEmpty())
        return {};
    if (p.State() != db::TDataSetState::dsEdit && p.State() != db::TDataSetState::dsInsert)
        p.Edit();
    SetFieldText(p.FieldByName(QStringLiteral("Jednotka")), unit);
    return unit;
}

// --- the header -----------------------------------------------------------------------------------------

namespace {

QString CodeText(const char* code, const QString& text)
{
    return QLatin1String(code) + QLatin1Char(' ') + text;
}

// A code of the field's text not found in the code list by the key.
TCheck NotInList(TMsgKind kind, const char* field, lib::TFTable& list, const char* key, const char* code,
                 const char* text)
{
    const QString name = QLatin1String(field);
    const QString keyName = QLatin1String(key);
    const QString line = CodeText(code, QString::fromUtf8(text));
    return {kind, name, [name, &list, keyName, line](const TCheckContext& x) {
                const QString value = x.Field(name).AsString();
                if (value.isEmpty() || ReadByKey(list, {keyName}, {value}))
                    return QString();
                return line.arg(value);
            }};
}

std::vector<TCheck> HeaderChecks(TdmL& m, const TInvoiceOptions& o)
{
    using K = TMsgKind;
    std::vector<TCheck> c;
    c.push_back({K::mkError, QStringLiteral("TypDokladu"), [](const TCheckContext& x) {
                     const QString typ = x.Field(QStringLiteral("TypDokladu")).AsString();
                     if (typ.isEmpty() || TypyDokladu().IsTypDokladu(typ))
                         return QString();
                     return CodeText("E001", QStringLiteral("Neexistující typ dokladu (%1)").arg(typ));
                 }});
    c.push_back(NotInList(K::mkError, "TypDPH", m.taSDph(), "TypDPH", "E002", "Neexistující typ DPH (%1)"));
    if (!o.Issued)
        c.push_back({K::mkError, QStringLiteral("TypDPH"), [](const TCheckContext& x) {
                         if (x.Field(QStringLiteral("DatumDPH")).IsNull()
                             || !x.Field(QStringLiteral("TypDPH")).AsString().isEmpty())
                             return QString();
                         return CodeText("E010", QStringLiteral("Není vyplněný typ DPH"));
                     }});
    c.push_back(NotInList(K::mkError, "Druh", m.taDruhy(), "Druh", "E003", "Neexistující druh účtování (%1)"));
    c.push_back(NotInList(K::mkError, "Mena", m.taMeny(), "Mena", "E005", "Neexistující měna v seznamu (%1)"));
    c.push_back({K::mkError, QStringLiteral("DokladS"), [&m](const TCheckContext& x) {
                     const QString doklad = x.Field(QStringLiteral("DokladS")).AsString();
                     if (doklad.isEmpty()
                         || ReadByKey(m.taDoklRady(), {QStringLiteral("Rada")},
                                      {x.Field(QStringLiteral("DoklSRada")).AsString()}))
                         return QString();
                     return CodeText("E006", QStringLiteral("Neexistující doklad v seznamu (%1)").arg(doklad));
                 }});
    const QString e009 = o.Issued ? QStringLiteral("Pro vývoz nelze mít vyplněno datum DPH ")
                                  : QStringLiteral("Pro dovoz nelze mít vyplněno datum DPH ");
    c.push_back({K::mkError, QStringLiteral("DovozVyvoz"), [e009](const TCheckContext& x) {
                     if (!x.Field(QStringLiteral("DovozVyvoz")).AsBoolean() || x.Field(QStringLiteral("DatumDPH")).IsNull())
                         return QString();
                     return CodeText("E009", e009);
                 }});
    c.push_back({K::mkWarning, QStringLiteral("BaUcet"), [](const TCheckContext& x) {
                     return x.Field(QStringLiteral("BaUcet")).AsString().isEmpty()
                                ? CodeText("W002", QStringLiteral("Není vyplněn bankovní účet"))
                                : QString();
                 }});
    c.push_back(NotInList(K::mkWarning, "Stredisko", m.taStred(), "Stredisko", "W003",
                          "Středisko (%1) neexistuje v seznamu"));
    c.push_back(NotInList(K::mkWarning, "Vykon", m.taVykony(), "Vykon", "W004", "Výkon (%1) neexistuje v seznamu"));
    c.push_back(NotInList(K::mkWarning, "Zakazka", m.taZakazky(), "Zakazka", "W005",
                          "Zakázka (%1) neexistuje v seznamu"));
    return c;
}

// The direction of an invoice by its agenda and type; a receivable exactly
// for "P".
void SetSmer(TdmL& m, db::TDataSet& ds)
{
    const bool p = PZSmerPlatbyP(m, ds);
    ds.FieldByName(QStringLiteral("SmerPlatby")).SetAsString(p ? kP : kV);
    ds.FieldByName(QStringLiteral("Pohledavka")).SetAsBoolean(p);
}

// The currency's rate for its quantity of units (1 and 1 when the currency
// is not in the list), as a change of "Mena" takes it.
void TakeKurzMeny(TdmL& m, db::TDataSet& ds)
{
    const QString mena = FieldText(ds, "Mena");
    const auto row = mena.isEmpty() ? std::nullopt : ReadByKey(m.taMeny(), {QStringLiteral("Mena")}, {mena});
    ds.FieldByName(QStringLiteral("Kurz")).SetValue(row ? row->Value(QStringLiteral("Kurz")) : QVariant(1.0));
    ds.FieldByName(QStringLiteral("KurzMn")).SetValue(row ? row->Value(QStringLiteral("Mnozstvi")) : QVariant(1));
}

void DokladSChange(TdmL& m, db::TField& dokladS)
{
    db::TDataSet& ds = dokladS.DataSet();
    SetFieldText(ds.FieldByName(QStringLiteral("VarSym")), FieldText(ds, "DoklSCislo"));
    SetFieldText(ds.FieldByName(QStringLiteral("ParovaciZnak")), dokladS.AsString());
    const auto rada = ReadByKey(m.taDoklRady(), {QStringLiteral("Rada")}, {FieldText(ds, "DoklSRada")});
    auto value = [&rada](const char* name) { return rada ? rada->AsString(QLatin1String(name)) : QString(); };
    SetFieldText(ds.FieldByName(QStringLiteral("TypDokladu")), value("TypDokladu"));
    SetFieldText(ds.FieldByName(QStringLiteral("Agenda")), value("Agenda"));
    TakeKurzMeny(m, ds);
    SetSmer(m, ds);
}

void FirmaChange(TdmL& m, db::TField& firma, bool issued)
{
    if (firma.AsString().isEmpty())
        return;
    const auto adresa = ReadByKey(m.taAdresy(), {QStringLiteral("Firma")}, {firma.AsString()});
    if (!adresa)
        return;
    db::TDataSet& ds = firma.DataSet();
    CopyAdresa(adresa, ds, QStringLiteral("Firma"));
    SetFieldText(ds.FieldByName(QStringLiteral("TypCeny")), adresa->AsString(QStringLiteral("TypCeny")));
    ds.FieldByName(QStringLiteral("ProcPenale")).SetValue(adresa->Value(QStringLiteral("UrokZProdleni")));
    if (issued)
        return;
    for (const char* name : {"BaUcet", "KodBanky"})
        SetFieldText(ds.FieldByName(QLatin1String(name)), adresa->AsString(QLatin1String(name)));
}

// A flag the save fills from empty to false is no change of the user's: it
// asks for no recapitulation (inside the save it would save again).
bool FlagTyped(const db::TField& flag)
{
    if (flag.AsBoolean())
        return true;
    const TRulesBinding* b = TRulesBinding::Of(flag.DataSet());
    return b && !b->OldValues().IsEmpty() && !b->OldValues().IsNull(flag.FieldName());
}

void DatumDPHChange(TInvoice& inv, db::TField& datumDPH)
{
    db::TDataSet& ds = datumDPH.DataSet();
    if (datumDPH.IsNull()) {
        for (const QString& name : VatParts())
            ds.FieldByName(name).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("TypDPH")).Clear();
    } else {
        const auto druh = DruhRow(inv.Module(), FieldText(ds, "Druh"));
        SetFieldText(ds.FieldByName(QStringLiteral("TypDPH")), druh ? druh->AsString(QStringLiteral("TypDPH")) : QString());
    }
    if (ds.FieldByName(QStringLiteral("PocetPolozek")).AsInteger() > 0)
        inv.PrepocetZPolozek();
}

// The import or export flag: a VAT date goes first (its rule recomputes an
// invoice with items), so the recapitulation's save never meets a VAT date
// beside the flag.
void DovozVyvozChange(TInvoice& inv, db::TField& dovoz)
{
    if (!FlagTyped(dovoz))
        return;
    db::TDataSet& ds = dovoz.DataSet();
    if (dovoz.AsBoolean() && !ds.FieldByName(QStringLiteral("DatumDPH")).IsNull()) {
        ds.FieldByName(QStringLiteral("DatumDPH")).Clear();
        return;
    }
    if (ds.FieldByName(QStringLiteral("PocetPolozek")).AsInteger() > 0)
        inv.PrepocetZPolozek();
}

void HeaderCalcFields(TdmL& m, bool issued, db::TDataSet& ds, TCalcTargets& targets)
{
    auto set = [&ds, &targets](const char* name, const QVariant& value) { targets.Set(ds, name, value); };
    SetVatRateFields(ds, m.Reads(), true, targets);
    const long double tab = CelkemTabDPH(ds);
    set("CaCelkemTabDPH", double(tab));
    set("CaSumZakladDPH", FromHundredths(ToHundredths(Amount(ds, "ZaklDPHz")) + ToHundredths(Amount(ds, "ZaklDPHs"))
                                         + ToHundredths(Amount(ds, "BezDane"))));
    const QString druhCode = FieldText(ds, "Druh");
    const auto druh = druhCode.isEmpty() ? std::nullopt : m.Reads().ByKey(m.taDruhy(), QStringLiteral("Druh"), druhCode);
    set("CaNazevDruhu", druh ? druh->AsString(QStringLiteral("Nazev")) : QString());
    const QString zp = FieldText(ds, "ZpusobUctovani");
    set("CaZpusobUct", zp == QLatin1String("I")   ? QStringLiteral("Ihned")
                       : zp == QLatin1String("P") ? QStringLiteral("Pozdeji")
                       : zp == QLatin1String("N") ? QStringLiteral("Nikdy")
                                                  : QStringLiteral("Neurčeno"));
    const double kUhradeVlastni =
        FromHundredths(ToHundredths(Amount(ds, "CelkemVlastni")) - ToHundredths(Amount(ds, "ZalohyVlastni")));
    const double kUhradeCizi = FromHundredths(ToHundredths(Amount(ds, "Celkem")) - ToHundredths(Amount(ds, "Zalohy")));
    set("CaKUhradeVlastni", kUhradeVlastni);
    set("CaKUhradeCizi", kUhradeCizi);
    // Split by the direction, as the receivables split them.
    const bool p = FieldText(ds, "SmerPlatby") == kP;
    set("CaKUhradeVlastniP", p ? kUhradeVlastni : 0.0);
    set("CaKUhradeVlastniZ", p ? 0.0 : kUhradeVlastni);
    if (issued) {
        const QString zu = FieldText(ds, "ZpusobUhrady");
        set("CaNazevZpUhrady", zu == QLatin1String("B")   ? QStringLiteral("Banka")
                               : zu == QLatin1String("H") ? QStringLiteral("Hotově")
                               : zu == QLatin1String("D") ? QStringLiteral("Dobírka")
                               : zu == QLatin1String("Z") ? QStringLiteral("Zápočet")
                                                          : QStringLiteral("Neurčeno"));
        set("CaZaokrouhleni", ToHundredths(tab) != 0 ? FromHundredths(ToHundredths(Amount(ds, "Celkem")) - ToHundredths(tab))
                                                     : 0.0);
    }
}

} // namespace

TTableRules InvoiceRules(TdmL& m, TInvoice& inv)
{
    const TInvoiceOptions& o = inv.Options();
    const bool issued = o.Issued;
    TTableRules r;
    r.Caption = [&inv] { return inv.Options().Context; };
    r.FormClass = o.FormClass;
    r.StoresMessages = true;
    r.MsgsCascade = true;
    r.Dialog = TDialogVariant::dvNesrovnalosti;
    // The import flag is not checked as it is typed: its own rule empties a
    // VAT date beside it, which its check would refuse first.
    r.ValidatedFields = {QStringLiteral("DokladS"),  QStringLiteral("Agenda"),     QStringLiteral("DokladSkladu"),
                         QStringLiteral("TypDokladu"), QStringLiteral("Druh"),     QStringLiteral("Ucet"),
                         QStringLiteral("Mena"),     QStringLiteral("TypDPH"),     QStringLiteral("Stredisko"),
                         QStringLiteral("Vykon"),    QStringLiteral("Zakazka"),
                         QStringLiteral("ZpusobUctovani"), QStringLiteral("Stornovano"), QStringLiteral("Sklad"),
                         QStringLiteral("BaUcet"),   QStringLiteral("KodBanky"),   QStringLiteral("SpecSym"),
                         QStringLiteral("Firma"),    QStringLiteral("FirmaPSC"),   QStringLiteral("PrijemcePSC"),
                         QStringLiteral("CenySDPH")};
    if (!issued)
        r.ValidatedFields << QStringLiteral("DoklSRada") << QStringLiteral("ZpusobUhrady") << QStringLiteral("Prijemce");
    for (const char* name : {"Datum", "DatumSpl", "DatumDPH"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::DatumSetText);
    for (const char* name : {"TypDokladu", "Druh", "TypDPH"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::UpCaseText);
    if (!issued)
        r.TextHandlers.emplace_back(QStringLiteral("ZpusobUhrady"), &TdmL::UpCaseText);
    r.Checks = HeaderChecks(m, o);

    // The designation of a saved invoice cannot change; a new one's is split
    // into its series and number (an unknown series refused).
    r.FieldValidations.emplace_back(QStringLiteral("DokladS"), [&m, &inv](db::TField& f) {
        db::TDataSet& ds = f.DataSet();
        if (ds.State() != db::TDataSetState::dsInsert) {
            const QString caption = inv.Options().Context;
            const QString text = QStringLiteral("Klíčový údaj (Doklad) nelze měnit, můžete záznam smazat a pořídit nový");
            m.AskOutsideTransaction(QStringLiteral("Faktura.DokladS:%1").arg(text), [caption, text] {
                sys::InfoBox(caption, text);
                return false;
            });
            throw db::EAbort();
        }
        m.SplitDokladFields(f, inv.Options().Context, ds.FieldByName(QStringLiteral("DoklSRada")),
                            ds.FieldByName(QStringLiteral("DoklSCislo")));
    });

    r.FieldChanges = {
        {QStringLiteral("DokladS"), [&m](db::TField& f) { DokladSChange(m, f); }},
        {QStringLiteral("TypDokladu"),
         [&m](db::TField& f) {
             if (!f.AsString().isEmpty())
                 SetSmer(m, f.DataSet());
         }},
        {QStringLiteral("Agenda"), [&m](db::TField& f) { SetSmer(m, f.DataSet()); }},
        {QStringLiteral("Druh"),
         [&m, issued](db::TField& f) {
             if (!issued && !TRulesBinding::ReadFirm().Record.AsBoolean(QStringLiteral("PlatDPH")))
                 return;
             const auto druh = DruhRow(m, f.AsString());
             SetFieldText(f.DataSet().FieldByName(QStringLiteral("TypDPH")),
                          druh ? druh->AsString(QStringLiteral("TypDPH")) : QString());
         }},
        {QStringLiteral("Celkem"), [](db::TField& f) { VlastniChange(f, "CelkemVlastni"); }},
        {QStringLiteral("Zalohy"), [](db::TField& f) { VlastniChange(f, "ZalohyVlastni"); }},
        // A typed paid amount is the user's own: it sets the own-currency one.
        {QStringLiteral("Uhrazeno"), [](db::TField& f) { VlastniChange(f, "UhrazVlastni"); }},
        {QStringLiteral("Mena"), [&m](db::TField& f) { MenaChange(m, f); }},
        // The paid amount in the own currency is the payments' own, each at
        // its own rate: a new rate, or a new quantity it is quoted for, leaves it.
        {QStringLiteral("Kurz"), [](db::TField& f) { SetVlastni(f.DataSet()); }},
        {QStringLiteral("KurzMn"), [](db::TField& f) { SetVlastni(f.DataSet()); }},
        {QStringLiteral("DatumDPH"), [&inv](db::TField& f) { DatumDPHChange(inv, f); }},
        {QStringLiteral("DovozVyvoz"), [&inv](db::TField& f) { DovozVyvozChange(inv, f); }},
        {QStringLiteral("CenySDPH"),
         [&inv](db::TField& f) {
             if (FlagTyped(f) && f.DataSet().FieldByName(QStringLiteral("PocetPolozek")).AsInteger() > 0)
                 inv.PrepocetZPolozek();
         }},
        {QStringLiteral("Firma"), [&m, issued](db::TField& f) { FirmaChange(m, f, issued); }},
    };
    if (issued) {
        r.FieldChanges.emplace_back(QStringLiteral("Prijemce"), [&m](db::TField& f) {
            if (f.AsString().isEmpty())
                return;
            if (const auto adresa = ReadByKey(m.taAdresy(), {QStringLiteral("Firma")}, {f.AsString()}))
                CopyAdresa(adresa, f.DataSet(), QStringLiteral("Prijemce"));
        });
        // A VAT table typed by hand on an invoice without items gives its total.
        for (const QString& name : VatParts())
            r.FieldChanges.emplace_back(name, [](db::TField& f) {
                db::TDataSet& ds = f.DataSet();
                if (ds.FieldByName(QStringLiteral("PocetPolozek")).AsInteger() > 0)
                    return;
                // An empty part of a stored invoice filled with 0 by the save is
                // not typed. A new invoice's parts start at 0 (its new record),
                // so there every value is typed, as in an edit.
                const TRulesBinding* b = TRulesBinding::Of(ds);
                const bool wasEmpty = ds.State() != db::TDataSetState::dsInsert
                                      && (!b || b->OldValues().IsEmpty() || b->OldValues().IsNull(f.FieldName()));
                if (wasEmpty && f.AsFloat() == 0)
                    return;
                ds.FieldByName(QStringLiteral("Celkem"))
                    .SetAsFloat(double(lib::RoundEx(ZaokCelkem(TRulesBinding::ReadFirm()), CelkemTabDPH(ds))));
            });
    }

    const QString money = QStringLiteral("0.00");
    const QString money0 = QStringLiteral("#0.00");
    r.CalculatedFields = {
        {QStringLiteral("CaSazbaDPHz"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("CaSazbaDPHs"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("CaOznDPHZ"), db::TFieldType::ftString, 3, {}},
        {QStringLiteral("CaOznDphs"), db::TFieldType::ftString, 3, {}},
        {QStringLiteral("CaOznDPH0"), db::TFieldType::ftString, 3, {}},
        {QStringLiteral("CaZkrDPHz"), db::TFieldType::ftString, 2, {}},
        {QStringLiteral("CaZkrDPHs"), db::TFieldType::ftString, 2, {}},
        {QStringLiteral("CaZkrDPH0"), db::TFieldType::ftString, 2, {}},
        {QStringLiteral("CaCelkemTabDPH"), db::TFieldType::ftFloat, 0, money0},
        {QStringLiteral("CaSumZakladDPH"), db::TFieldType::ftFloat, 0, money},
        {QStringLiteral("CaNazevDruhu"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaZpusobUct"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaKUhradeVlastni"), db::TFieldType::ftFloat, 0, money0},
        {QStringLiteral("CaKUhradeCizi"), db::TFieldType::ftFloat, 0, money0},
        {QStringLiteral("CaKUhradeVlastniP"), db::TFieldType::ftFloat, 0, money0},
        {QStringLiteral("CaKUhradeVlastniZ"), db::TFieldType::ftFloat, 0, money0},
        {QStringLiteral("CaNazevZpUhrady"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaZaokrouhleni"), db::TFieldType::ftFloat, 0, money},
        {QStringLiteral("CaZbyvaPlatit"), db::TFieldType::ftFloat, 0, money0},
        {QStringLiteral("CaDluhNapocet"), db::TFieldType::ftFloat, 0, money0},
    };
    for (const char* name : {"Celkem", "Zalohy", "Uhrazeno", "CelkemVlastni", "ZalohyVlastni", "UhrazVlastni",
                             "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
        r.DisplayFormats.emplace_back(QLatin1String(name), money);
    r.CalcFields = [&m, issued, targets = std::make_shared<TCalcTargets>()](db::TDataSet& ds) {
        HeaderCalcFields(m, issued, ds, *targets);
    };

    // No series chosen (the root), no new invoice: its designation comes from
    // the chosen series.
    r.BeforeInsert = [&inv] {
        if (inv.Header().MasterSource() == &inv.RadySource())
            return;
        const QString text = QStringLiteral("Pokud není vybraná řada dokladů, nelze pořizovat záznamy");
        inv.Module().AskOutsideTransaction(QStringLiteral("Faktura.BeforeInsert:%1").arg(text), [text] {
            sys::InfoBox(QString(), text);
            return false;
        });
        throw db::EAbort();
    };
    r.NewRecord = [&m, &inv](db::TDataSet& ds) {
        lib::TStoreEvents quiet(ds);
        quiet.Detach(lib::seOnValidate);
        const bool vydane = inv.Options().Issued;
        SetPristiDoklad(m, ds, QStringLiteral("DokladS"), QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo"));
        const TFirmValues firm = TRulesBinding::ReadFirm();
        auto firmText = [&firm](const char* name) { return firm.Record.AsString(QLatin1String(name)); };
        const QDate today = lib::DateTimeToQDate(lib::Today());
        if (vydane)
            SetFieldText(ds.FieldByName(QStringLiteral("ZpusobUctovani")), firmText("ImplZpusobUctovani"));
        ds.FieldByName(QStringLiteral("Datum")).SetValue(today);
        if (vydane)
            ds.FieldByName(QStringLiteral("DatumSpl"))
                .SetValue(today.addDays(firm.Record.AsInteger(QStringLiteral("SplatnostPohl"))));
        SetFieldText(ds.FieldByName(QStringLiteral("Mena")), firmText("Mena"));
        ds.FieldByName(QStringLiteral("PocetPolozek")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("Agenda")).SetAsString(inv.Options().Agenda);
        for (const char* name : {"Stornovano", "DovozVyvoz", "CenySDPH", "UhrazenoVse"})
            ds.FieldByName(QLatin1String(name)).SetAsBoolean(false);
        for (const char* name : {"Zalohy", "Uhrazeno", "ZalohyVlastni", "UhrazVlastni"})
            ds.FieldByName(QLatin1String(name)).SetAsFloat(0);
        {
            // An empty VAT table, whose parts' reactions leave a total alone.
            lib::TStoreEvents still(ds);
            still.Detach(lib::seOnChange);
            for (const QString& name : VatParts())
                ds.FieldByName(name).SetAsFloat(0);
        }
        if (vydane)
            for (const char* name : {"BaUcet", "KodBanky", "SpecSym"})
                SetFieldText(ds.FieldByName(QLatin1String(name)), firmText(name));
        else
            SetFieldText(ds.FieldByName(QStringLiteral("KonSym")), firmText("ImplKonSym"));
    };

    r.DefaultValue = [&m, issued](db::TField& field, QVariant& value) {
        db::TDataSet& ds = field.DataSet();
        const TFirmValues firm = TRulesBinding::ReadFirm();
        const db::TField& datum = ds.FieldByName(QStringLiteral("Datum"));
        const bool platce = firm.Record.AsBoolean(QStringLiteral("PlatDPH"));
        auto adresa = [&] {
            const QString firma = FieldText(ds, "Firma");
            return firma.isEmpty() ? std::nullopt : ReadByKey(m.taAdresy(), {QStringLiteral("Firma")}, {firma});
        };
        if (Is(field, "Datum")) {
            if (!issued)
                value = lib::DateTimeToQDate(lib::Today());
        } else if (Is(field, "DatumSpl")) {
            if (!datum.IsNull()) {
                const auto a = adresa();
                value = datum.AsDate().addDays(a ? a->AsInteger(QStringLiteral("Splatnost")) : 0);
            }
        } else if (Is(field, "DatumDPH")) {
            if (platce)
                value = datum.Value();
        } else if (Is(field, "BaUcet") || Is(field, "KodBanky") || Is(field, "SpecSym")) {
            if (issued) {
                value = firm.Record.Value(field.FieldName());
            } else {
                const auto a = adresa();
                value = a ? a->Value(field.FieldName()) : QVariant();
            }
        } else if (Is(field, "ParovaciZnak")) {
            value = FieldText(ds, "DokladS");
        } else if (Is(field, "VarSym")) {
            value = FieldText(ds, "DoklSCislo");
        } else if (Is(field, "TypDPH")) {
            if (platce) {
                const auto druh = DruhRow(m, FieldText(ds, "Druh"));
                value = druh ? druh->AsString(QStringLiteral("TypDPH")) : QString();
            }
        } else if (Is(field, "DPHz") || Is(field, "DPHs")) {
            const TSazby s = SazbyOf(ds);
            const bool z = Is(field, "DPHz");
            value = s.Datum ? DPHZeZakladuFirma(double(Amount(ds, z ? "ZaklDPHz" : "ZaklDPHs")), z ? s.SazbaZ : s.SazbaS)
                            : 0.0;
        } else if (Is(field, "Celkem")) {
            const long double tab = CelkemTabDPH(ds);
            value = double(issued ? lib::RoundEx(ZaokCelkem(firm), tab) : tab);
        }
    };

    // A received invoice outside the processed period is saved without its
    // checks and dialogs; an issued one is always checked.
    r.SkipChecksOnSave = [&inv] { return !inv.Options().Issued && !inv.FaktHIsInDTInterval(); };
    // Without errors and outside a recapitulation the warnings are confirmed.
    r.Writes = [&m, &inv](db::TDataSet&, const TFirmValues&) {
        if ((!inv.Options().Issued && !inv.FaktHIsInDTInterval()) || inv.Prepocet() || !data::MsgErrors.IsEmpty()
            || data::MsgWarns.IsEmpty())
            return;
        const QString caption = inv.Options().Context;
        const QStringList warnings = data::MsgWarns.Texts();
        const bool save = m.AskOutsideTransaction(
            QStringLiteral("Faktura.Warnings:%1").arg(warnings.join(QLatin1Char('\n'))),
            [caption, warnings] { return sys::AskWarningList(caption, warnings) == sys::IDYES; });
        if (!save)
            throw db::EAbort();
    };
    // The invoice's sums from the stored items, when an item's save or
    // delete carries it or a recapitulation was asked for.
    r.ItemSums = TItemSums{
        {QStringLiteral("ZaklDPHz"), QStringLiteral("DPHz"), QStringLiteral("ZaklDPHs"), QStringLiteral("DPHs"),
         QStringLiteral("BezDane"), QStringLiteral("Zalohy"), QStringLiteral("PocetPolozek"), QStringLiteral("Celkem"),
         QStringLiteral("CelkemVlastni"), QStringLiteral("ZalohyVlastni")},
        [&inv](db::TDataSet& ds, const TFirmValues& firm) {
            const TItemInFlight& item = inv.doc_.InFlight;
            if (!item.Active && !inv.recapPending_)
                return false;
            inv.prepocet_ = true;
            SetRekapitulace(inv, ds, item, firm);
            return true;
        }};
    r.AfterPost = [&inv](db::TDataSet&) { inv.recapPending_ = false; };
    // A new invoice, or one whose direction turned, is summed from the
    // payments that name it, as a receivable is.
    r.TotalsOf = &m.taPZ();
    // The items go in the invoice's delete, each through its rules; one that
    // cannot go leaves everything as it was, and the box comes after.
    r.Deletes = [&m, &inv](db::TDataSet& ds, const TFirmValues&) {
        const QString text = QStringLiteral("Chyba při mazání položek dokladu");
        const QVariantList key = TRecordValues::Current(ds).Values(kDoklad);
        inv.doc_.Deleting = true;
        try {
            DeleteDetails(m, inv.Items(), kDoklad, key, inv.Options().Context, text,
                          QStringLiteral("Faktura.Deletes:") + text);
        } catch (...) {
            inv.doc_.Deleting = false;
            throw;
        }
        inv.doc_.Deleting = false;
    };
    r.Numbering = std::make_pair(QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo"));
    // The offer of the next number names no context.
    r.DuplicateNumber = TDuplicateNumber{[] { return QString(); }, QStringLiteral("DokladS"),
                                         QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo"), {}, {}};
    return r;
}

// --- the items ------------------------------------------------------------------------------------------

namespace {

std::optional<TRecordValues> CenikRow(TdmL& m, const QStringList& fields, const QVariantList& values)
{
    for (const QVariant& v : values)
        if (v.toString().isEmpty())
            return std::nullopt;
    return ReadByKey(m.taCenik(), fields, values);
}

std::vector<TCheck> ItemChecks(TdmL& m, TInvoice& inv)
{
    using K = TMsgKind;
    std::vector<TCheck> c;
    c.push_back({K::mkError, QStringLiteral("PolozkaSkladu"), [&m](const TCheckContext& x) {
                     const QString polozka = x.Field(QStringLiteral("PolozkaSkladu")).AsString();
                     if (polozka.isEmpty() || CenikRow(m, {QStringLiteral("PolozkaSkladu")}, {polozka}))
                         return QString();
                     return CodeText("S001", QStringLiteral("Skladová položka není v ceníku"));
                 }});
    c.push_back({K::mkError, QStringLiteral("CarovyKod"), [&m](const TCheckContext& x) {
                     const QString kod = x.Field(QStringLiteral("CarovyKod")).AsString();
                     if (kod.isEmpty() || CenikRow(m, {QStringLiteral("CarovyKod")}, {kod}))
                         return QString();
                     return CodeText("S004", QStringLiteral("Čárový kód není v ceníku"));
                 }});
    c.push_back({K::mkError, QStringLiteral("ZkrDPH"), [&inv](const TCheckContext& x) {
                     const QString zkr = x.Field(QStringLiteral("ZkrDPH")).AsString();
                     const TSazby s = SazbyOf(inv.Header());
                     if (zkr.isEmpty() || !s.Datum || zkr == s.ZkrZ || zkr == s.ZkrS || zkr == s.Zkr0)
                         return QString();
                     return CodeText("S005", QStringLiteral("Chybná zkratka DPH, v zadaném období jsou povolené tyto "
                                                            "hodnoty DPH %1, %2, %3 ")
                                                 .arg(s.ZkrZ, s.ZkrS, s.Zkr0));
                 }});
    c.push_back({K::mkError, QStringLiteral("ZkrDPH"), [&inv](const TCheckContext& x) {
                     if (x.Field(QStringLiteral("ZkrDPH")).AsString().isEmpty()
                         || !inv.Header().FieldByName(QStringLiteral("DatumDPH")).IsNull())
                         return QString();
                     return CodeText("S006", QStringLiteral("Vyplněný typ DPH a nevyplněné datum DPH"));
                 }});
    for (const char* field : {"ZkrDPH", "Zaloha"})
        c.push_back({K::mkError, QLatin1String(field), [](const TCheckContext& x) {
                         if (x.Field(QStringLiteral("ZkrDPH")).AsString().isEmpty()
                             || !x.Field(QStringLiteral("Zaloha")).AsBoolean())
                             return QString();
                         return CodeText("S008", QStringLiteral("Zadané DPH u zálohy - položka zálohy nesmí obsahovat "
                                                                "označení DPH"));
                     }});
    c.push_back({K::mkWarning, QStringLiteral("JednCena"), [](const TCheckContext& x) {
                     if (ToHundredths(x.Field(QStringLiteral("JednCena")).AsFloat()) > 0)
                         return QString();
                     return CodeText("W001", QStringLiteral("Jednotková cena je menší nebo rovná nule"));
                 }});
    return c;
}

// The price list's item chosen: its text, price, unit (the base unit, one
// base unit per unit) and warehouse; an issued invoice takes its account and
// VAT abbreviation too, and empties the account for an unknown item.
void PolozkaSkladuChange(TdmL& m, bool issued, db::TField& polozka)
{
    db::TDataSet& ds = polozka.DataSet();
    const auto row = CenikRow(m, {QStringLiteral("PolozkaSkladu")}, {polozka.AsString()});
    if (!row) {
        if (issued)
            ds.FieldByName(QStringLiteral("Ucet")).Clear();
        return;
    }
    auto text = [&row](const char* name) { return row->AsString(QLatin1String(name)); };
    SetFieldText(ds.FieldByName(QStringLiteral("Text")), text("Nazev"));
    ds.FieldByName(QStringLiteral("Mnozstvi")).SetAsFloat(1);
    ds.FieldByName(QStringLiteral("JednCena")).SetValue(row->Value(QStringLiteral("ProdejniCena")));
    {
        // The base unit: no packing unit's factor divides the new price.
        lib::TStoreEvents quiet(ds);
        quiet.Detach(lib::seOnChange);
        SetFieldText(ds.FieldByName(QStringLiteral("Jednotka")), text("Jednotka"));
        ds.FieldByName(QStringLiteral("ZaklJednVJedn")).SetAsFloat(1);
    }
    SetFieldText(ds.FieldByName(QStringLiteral("Sklad")), text("Sklad"));
    if (issued) {
        SetFieldText(ds.FieldByName(QStringLiteral("Ucet")), text("Ucet"));
        SetFieldText(ds.FieldByName(QStringLiteral("ZkrDPH")), text("SazbaDPHp"));
    }
}

// A unit of the item's price-list row: the price of the base unit taken back
// and multiplied by the new unit's base units, in the extended type (12 x 10
// and back gives 10). Any factor converts both ways, one below 1 (a half
// unit) as well as one above.
void JednotkaChange(TdmL& m, db::TField& jednotka)
{
    db::TDataSet& ds = jednotka.DataSet();
    const auto row = CenikRow(m, {QStringLiteral("Sklad"), QStringLiteral("PolozkaSkladu")},
                              {FieldText(ds, "Sklad"), FieldText(ds, "PolozkaSkladu")});
    if (!row)
        return;
    long double cena = Amount(ds, "JednCena");
    const long double faktor = Amount(ds, "ZaklJednVJedn");
    if (faktor > 0)
        cena /= faktor;
    const QString unit = jednotka.AsString();
    long double nova = 1;
    if (!unit.isEmpty() && unit == row->AsString(QStringLiteral("Jednotka1")))
        nova = row->AsFloat(QStringLiteral("MnozstviJ1"));
    else if (!unit.isEmpty() && unit == row->AsString(QStringLiteral("Jednotka2")))
        nova = row->AsFloat(QStringLiteral("MnozstviJ2"));
    ds.FieldByName(QStringLiteral("ZaklJednVJedn")).SetAsFloat(double(nova));
    ds.FieldByName(QStringLiteral("JednCena")).SetAsFloat(double(cena * nova));
}

void ItemCalcFields(TInvoice& inv, db::TDataSet& ds)
{
    const lib::TFTable& h = inv.Header();
    const TSazby s = h.Active() ? SazbyOf(h) : TSazby{};
    const auto sazba = SazbaOf(s, FieldText(ds, "ZkrDPH"));
    const qint64 celkem = ItemCelkem(TRecordValues::Current(ds), inv.Options().Issued);
    const bool cenySDPH = h.Active() && h.FieldByName(QStringLiteral("CenySDPH")).AsBoolean();
    ds.FieldByName(QStringLiteral("CaSazbaDPH")).SetValue(sazba ? QVariant(*sazba) : QVariant());
    ds.FieldByName(QStringLiteral("CaCelkem")).SetAsFloat(FromHundredths(celkem));
    const auto row = inv.Module().Reads().First(inv.Module().taFirma());
    const TDphFirma firm = row ? DphFirma(*row) : TDphFirma();
    ds.FieldByName(QStringLiteral("CaDPH"))
        .SetAsFloat(FromHundredths(ItemDPH(celkem, sazba.value_or(0), cenySDPH, firm)));
}

} // namespace

TTableRules InvoiceItemRules(TdmL& m, TInvoice& inv)
{
    const TInvoiceOptions& o = inv.Options();
    const bool issued = o.Issued;
    const QString notFound = QStringLiteral("Faktura položky nebyla nalezena.");
    // A new rules object starts with nothing remembered.
    inv.doc_.Copy.Settle();
    TTableRules r;
    r.Caption = [&inv] { return inv.Options().Context; };
    r.FormClass = o.FormClass;
    r.StoresMessages = true;
    r.MsgsCascade = true;
    r.ValidatedFields = {QStringLiteral("DoklSRada"), QStringLiteral("Sklad"),  QStringLiteral("PolozkaSkladu"),
                         QStringLiteral("Jednotka"),  QStringLiteral("Zaloha"), QStringLiteral("ZkrDPH"),
                         QStringLiteral("ProcSlevy"), QStringLiteral("Druh"),   QStringLiteral("Ucet"),
                         QStringLiteral("Rozpustit")};
    if (issued)
        r.ValidatedFields << QStringLiteral("CarovyKod");
    else
        r.ValidatedFields << QStringLiteral("DoklSCislo") << QStringLiteral("ZaklJednVJedn");
    for (const char* name : {"Druh", "Ucet"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::UpCaseText);
    r.Checks = ItemChecks(m, inv);
    r.FieldChanges = {
        {QStringLiteral("PolozkaSkladu"), [&m, issued](db::TField& f) { PolozkaSkladuChange(m, issued, f); }},
        {QStringLiteral("Jednotka"), [&m](db::TField& f) { JednotkaChange(m, f); }},
    };
    if (issued)
        r.FieldChanges.emplace_back(QStringLiteral("CarovyKod"), [&m](db::TField& f) {
            // No bar code names no item: the save filling an empty code (and
            // a code cleared) leaves the item chosen from the price list.
            if (f.AsString().isEmpty())
                return;
            db::TDataSet& ds = f.DataSet();
            const auto row = CenikRow(m, {QStringLiteral("Sklad"), QStringLiteral("CarovyKod")},
                                      {FieldText(ds, "Sklad"), f.AsString()});
            SetFieldText(ds.FieldByName(QStringLiteral("PolozkaSkladu")),
                         row ? row->AsString(QStringLiteral("PolozkaSkladu")) : QString());
        });
    r.CalculatedFields = {
        {QStringLiteral("CaSazbaDPH"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("CaCelkem"), db::TFieldType::ftFloat, 0, QStringLiteral("0.00")},
        {QStringLiteral("CaDPH"), db::TFieldType::ftFloat, 0, QStringLiteral("0.00")},
    };
    r.DisplayFormats = {{QStringLiteral("Mnozstvi"), QStringLiteral("0.000")},
                        {QStringLiteral("ZaklJednVJedn"), QStringLiteral("0.000")},
                        {QStringLiteral("JednCena"), QStringLiteral("0.00")},
                        {QStringLiteral("ProcSlevy"), QStringLiteral("0.00")}};
    r.CalcFields = [&inv](db::TDataSet& ds) { ItemCalcFields(inv, ds); };
    r.DefaultValue = [&m](db::TField& field, QVariant& value) {
        if (!Is(field, "ZkrDPH"))
            return;
        const auto row = CenikRow(m, {QStringLiteral("PolozkaSkladu")}, {FieldText(field.DataSet(), "PolozkaSkladu")});
        value = row ? row->AsString(QStringLiteral("SazbaDPHp")) : QString();
    };
    r.NewRecord = [&inv](db::TDataSet& ds) {
        lib::TStoreEvents quiet(ds);
        quiet.Detach(lib::seOnValidate | lib::seOnChange);
        const lib::TFTable& h = inv.Header();
        for (const QString& f : kDoklad)
            ds.FieldByName(f).SetValue(h.FieldByName(f).Value());
        if (data::dmLsys)
            ds.FieldByName(QStringLiteral("Klic")).SetValue(data::dmLsys->NextKey(QStringLiteral("Lpzp.DB")));
        ds.FieldByName(QStringLiteral("Sklad")).SetAsString(QStringLiteral("00000"));
        ds.FieldByName(QStringLiteral("ZaklJednVJedn")).SetAsFloat(1);
        ds.FieldByName(QStringLiteral("Mnozstvi")).SetAsFloat(1);
    };
    // An invoice still being inserted is saved on its own first (with its
    // own number offer): no item is stored under a designation its invoice
    // does not have. A browsing invoice is put in edit: the item's save saves it.
    r.BeforeInsert = [&inv] {
        lib::TFTable& h = inv.Header();
        if (h.State() == db::TDataSetState::dsInsert)
            h.Post();
        EditDocument(h);
    };
    r.BeforeEdit = [&inv] { EditDocument(inv.Header()); };
    // An issued invoice's item outside the processed period is saved without
    // its checks and dialog.
    r.SkipChecksOnSave = [&inv] { return inv.Options().Issued && !inv.FaktHIsInDTInterval(); };
    // A re-run after a rollback starts from the invoice as it was.
    r.Writes = [&inv](db::TDataSet&, const TFirmValues&) { inv.doc_.Copy.RestoreAfterRollback(inv.Header()); };
    // The invoice's recapitulation and save, then the item's own row, in one
    // transaction whose reads of the stored items hold off other stations'.
    r.WritesAfterTotals = [&inv, notFound](db::TDataSet& ds, const TFirmValues&) {
        inv.prepocet_ = true;
        SaveDocumentWithItem(inv.doc_, inv.Header(), ds, kDoklad, notFound);
    };
    r.Deletes = [&inv](db::TDataSet&, const TFirmValues&) { inv.doc_.Copy.RestoreAfterRollback(inv.Header()); };
    r.DeletesAfterTotals = [&inv, notFound](db::TDataSet& ds, const TFirmValues&) {
        if (!inv.doc_.Deleting)
            inv.prepocet_ = true;
        SaveDocumentWithoutItem(inv.doc_, inv.Header(), ds, kDoklad, notFound);
    };
    r.WriteFailed = [&inv] { inv.doc_.Copy.RestoreAfterRollback(inv.Header()); };
    // A key met taken as the item's row is written (the save's own look for
    // a lagging key counter came before it) is reported as every table
    // reports it, after the rollback of the whole save.
    r.PostError = [](db::TDataSet& ds, db::EDatabaseError& e, db::TDataAction& action) {
        if (data::KeyViolationHandler)
            data::KeyViolationHandler(ds, e, action);
    };
    // The item's save or delete has ended with its recapitulation: the flag
    // goes, and nothing of it is put back by a later one.
    r.AfterPost = [&inv](db::TDataSet&) {
        inv.doc_.Copy.Settle();
        inv.prepocet_ = false;
    };
    r.AfterDelete = [&inv](db::TDataSet&) {
        inv.doc_.Copy.Settle();
        if (!inv.doc_.Deleting)
            inv.prepocet_ = false;
    };
    // A cancelled item: a received invoice's pending change goes with it.
    r.AfterCancel = [&inv](db::TDataSet&) {
        inv.doc_.Copy.Settle();
        lib::TFTable& h = inv.Header();
        if (!inv.Options().Issued && h.Active() && h.State() == db::TDataSetState::dsEdit)
            h.Cancel();
    };
    return r;
}

} // namespace orbela::ledger
