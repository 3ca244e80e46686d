// The receivables and payables ("Lpz.DB"). Their paid amounts are running
// totals the payments keep (the cash book's and the bank's saves add to them
// by relative updates); a save of the receivable itself writes them only when
// it is new, renamed or turned the other way, and then sums them from the
// payments that name it, with its direction as saved, so they stay what a
// rebuild gives.

#include "ledger/rules/PZRules.h"

#include "data/forms/FormRegistry.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/AdresyRules.h"
#include "ledger/rules/DenikPosting.h"
#include "ledger/rules/DokladRules.h"
#include "ledger/rules/DokladTotals.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/ReadCache.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/SDphRules.h"
#include "ledger/rules/Totals.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/Session.h"

#include <memory>

namespace orbela::ledger {

namespace {

const QString kP = QStringLiteral("P");
const QString kV = QStringLiteral("V");

long double Amount(const db::TDataSet& ds, const char* name)
{
    return ds.FieldByName(QLatin1String(name)).AsFloat();
}

lib::TDateTime DateOf(const db::TField& field)
{
    return field.IsNull() ? 0 : lib::QDateToDateTime(field.AsDate());
}

std::optional<TRecordValues> Skupina(const TdmL& m, const QString& typ)
{
    if (typ.isEmpty())
        return std::nullopt;
    return ReadByKey(m.taSDph(), {QStringLiteral("TypDPH")}, {typ});
}

std::optional<TRecordValues> Adresa(const TdmL& m, const QString& firma)
{
    if (firma.isEmpty())
        return std::nullopt;
    return ReadByKey(m.taAdresy(), {QStringLiteral("Firma")}, {firma});
}

// The quantity the rate applies to; a stored 0 counts as 1, as everywhere in
// the books (a division by it would store infinity).
long double KurzMn(const db::TDataSet& ds)
{
    const qint64 mn = ds.FieldByName(QStringLiteral("KurzMn")).AsInteger();
    return mn == 0 ? 1.0L : static_cast<long double>(mn);
}

// An amount in the document's currency in the firm's own.
long double Vlastni(const db::TDataSet& ds, long double amount)
{
    return amount * Amount(ds, "Kurz") / KurzMn(ds);
}

double SazbaDPHz(lib::TDateTime date)
{
    return data::dmG ? data::dmG->GetSazbaDPHz(date) : 0.0;
}

double SazbaDPHs(lib::TDateTime date)
{
    return data::dmG ? data::dmG->GetSazbaDPHs(date) : 0.0;
}

// The own-currency total against the sum of the VAT parts, in hundredths: a
// difference under one unit is a tip, from one unit on a warning; nothing
// without a VAT date or for a foreign VAT group.
std::optional<qint64> CelkemDifference(const TdmL& m, const db::TDataSet& ds)
{
    if (ds.FieldByName(QStringLiteral("DatumDPH")).IsNull())
        return std::nullopt;
    const auto skupina = Skupina(m, FieldText(ds, "TypDPH"));
    if (skupina && skupina->AsBoolean(QStringLiteral("Zahranicni")))
        return std::nullopt;
    const qint64 d = ToHundredths(Amount(ds, "CelkemVlastni")) - ToHundredths(CelkemV(ds).value_or(0));
    return d < 0 ? -d : d;
}

QString CelkemText()
{
    return QStringLiteral("Celková částka neodpovídá součtu základů daně, DPH a nezdanitelného plnění. Zkontrolujte "
                          "zda chcete záznam takto ponechat.");
}

QString Money(long double amount)
{
    return QString::number(double(amount), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The payment state: nothing paid (and whether it is due), paid, paid in part
// or paid more, by what remains in the own currency, at hundredths.
QString StavUhrad(const db::TDataSet& ds)
{
    if (ToHundredths(Amount(ds, "Uhrazeno")) == 0) {
        const lib::TDateTime splatnost = DateOf(ds.FieldByName(QStringLiteral("DatumSpl")));
        return splatnost > 0 && lib::Today() > splatnost ? QStringLiteral("Žádná úhrada, po splatnosti")
                                                         : QStringLiteral("Žádná úhrada");
    }
    const qint64 zbyva = ToHundredths(Amount(ds, "CelkemVlastni")) - ToHundredths(Amount(ds, "UhrazVlastni"));
    if (zbyva == 0)
        return QStringLiteral("Uhrazeno");
    const QString uhrazeno = Money(Amount(ds, "UhrazVlastni"));
    return zbyva > 0 ? QStringLiteral("Částečně uhrazeno %1").arg(uhrazeno)
                     : QStringLiteral("Zaplaceno více %1").arg(uhrazeno);
}

// --- calculated fields ----------------------------------------------------------------------------

void CalcFields(TdmL& m, db::TDataSet& ds, TCalcTargets& targets)
{
    auto set = [&ds, &targets](const char* name, const QVariant& value) { targets.Set(ds, name, value); };
    // Every row a grid shows is calculated: the code lists' rows come from
    // the module's read cache.
    TReadCache& reads = m.Reads();
    auto byKey = [&reads](lib::TFTable& table, const char* field, const QString& key) {
        return key.isEmpty() ? std::nullopt : reads.ByKey(table, QLatin1String(field), key);
    };
    SetVatRateFields(ds, reads, true, targets);
    const auto celkem = CelkemV(ds);
    set("CaCelkemV", celkem ? QVariant(double(*celkem)) : QVariant());
    // What remains, at hundredths: exactly 0 when the payments cover the total.
    const double kUhradeVlastni =
        FromHundredths(ToHundredths(Amount(ds, "CelkemVlastni")) - ToHundredths(Amount(ds, "UhrazVlastni")));
    const QString smer = FieldText(ds, "SmerPlatby");
    set("CaKUhradeVlastni", kUhradeVlastni);
    set("CaKUhradeVlastniP", smer == kP ? kUhradeVlastni : 0.0);
    set("CaKUhradeVlastniZ", smer == kP ? 0.0 : kUhradeVlastni);
    set("CaKUhradeCizi", FromHundredths(ToHundredths(Amount(ds, "Celkem")) - ToHundredths(Amount(ds, "Uhrazeno"))));
    const auto adresa = byKey(m.taAdresy(), "Firma", FieldText(ds, "Firma"));
    set("CaNazevFirmy", adresa ? CelyNazev(*adresa) : QString());
    const auto druh = byKey(m.taDruhy(), "Druh", FieldText(ds, "Druh"));
    set("CaNazevDruhu", druh ? druh->AsString(QStringLiteral("Nazev")) : QString());
    set("CaNazevTypuPZ", smer == kP   ? QStringLiteral(" Pohledávka ")
                         : smer == kV ? QStringLiteral(" Závazek ")
                                      : QString());
    const auto skupina = byKey(m.taSDph(), "TypDPH", FieldText(ds, "TypDPH"));
    set("CaNazevTypuDPH", skupina ? NazevPlneni(skupina->AsString(QStringLiteral("Plneni"))) : QString());
    set("CaStavUhrad", StavUhrad(ds));
}

// --- checks ---------------------------------------------------------------------------------------

// The required-value line of a field, or an empty text.
QString Required(db::TField& field)
{
    data::TMsgList lines;
    int count = 0;
    CheckRequired(field, lines, count);
    return lines.Texts().value(0);
}

std::vector<TCheck> Checks(TdmL& m)
{
    using K = TMsgKind;
    std::vector<TCheck> c;
    auto add = [&c](K kind, const char* field, std::function<QString(const TCheckContext&)> test) {
        c.push_back({kind, QLatin1String(field), std::move(test)});
    };
    auto required = [](const char* name) {
        return [name](const TCheckContext& x) { return Required(x.Field(QLatin1String(name))); };
    };
    // The required values are whole-record findings; run by the field's own
    // validation they cannot fail, as an empty text is not checked there.
    add(K::mkError, "Druh", required("Druh"));
    // The designation against the series list, the agenda and the series
    // chosen in the receivables window (asked only while it is open); up to
    // two lines.
    for (TCheck& check : DokladChecks(m, QStringLiteral("DokladS"), QStringLiteral("PZ"), kPZFormClass))
        c.push_back(std::move(check));
    c.push_back(DruhCheck(m));
    c.push_back(SmerPlatbyCheck());
    c.push_back(SmerDruhuCheck(m));
    add(K::mkError, "ZpusobUctovani", [](const TCheckContext& x) {
        const QString z = x.Field(QStringLiteral("ZpusobUctovani")).AsString();
        if (!z.isEmpty() && QStringList{"A", "D", "P", "N"}.contains(z))
            return QString();
        return QStringLiteral("Chybný způsob účtování %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní části "
                              "formuláře).")
            .arg(z);
    });
    for (TCheck& check : VatDateChecks())
        c.push_back(std::move(check));
    add(K::mkError, "DokladS", required("DokladS"));
    add(K::mkError, "DatumSpl", required("DatumSpl"));

    add(K::mkWarning, "TypDPH", [&m](const TCheckContext& x) {
        const QString typ = x.Field(QStringLiteral("TypDPH")).AsString();
        if (typ.isEmpty() || Skupina(m, typ))
            return QString();
        return QStringLiteral("Typ DPH %1 není v seznamu skupin DPH. Opravte typ DPH nebo jej doplňte do seznamu "
                              "skupin DPH.")
            .arg(typ);
    });
    add(K::mkWarning, "CelkemVlastni", [&m](const TCheckContext& x) {
        const auto d = CelkemDifference(m, x.DataSet);
        return d && *d >= 100 ? CelkemText() : QString();
    });
    add(K::mkWarning, "BaUcet", [](const TCheckContext& x) {
        if (x.Firm.TypOrganizace() == QLatin1String("H") || x.Field(QStringLiteral("SmerPlatby")).AsString() != kV
            || !x.Field(QStringLiteral("BaUcet")).AsString().isEmpty())
            return QString();
        return QStringLiteral("Není vyplněn bankovní účet. Pokud budete chtít vystavit převodní příkaz, doplňte "
                              "bankovní účet příjemce.");
    });
    add(K::mkTip, "CelkemVlastni", [&m](const TCheckContext& x) {
        const auto d = CelkemDifference(m, x.DataSet);
        return d && *d > 0 && *d < 100 ? CelkemText() : QString();
    });
    return c;
}

// --- field reactions ------------------------------------------------------------------------------

void SetSmerPlatby(TdmL& m, db::TDataSet& ds)
{
    ds.FieldByName(QStringLiteral("SmerPlatby")).SetAsString(PZSmerPlatbyP(m, ds) ? kP : kV);
}

void DokladSChange(TdmL& m, db::TField& dokladS)
{
    db::TDataSet& ds = dokladS.DataSet();
    const TRulesBinding* b = TRulesBinding::Of(ds);
    const bool renamed = ds.State() == db::TDataSetState::dsEdit && b && !b->OldValues().IsEmpty()
                         && (FieldText(ds, "DoklSRada") != b->OldValues().AsString(QStringLiteral("DoklSRada"))
                             || FieldText(ds, "DoklSCislo") != b->OldValues().AsString(QStringLiteral("DoklSCislo")));
    if (!KeepChangedDoklad(m, dokladS, QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo"), m.NazevPZ))
        return;
    // The payments name the old designation; the save sums those that name
    // the new one.
    if (renamed) {
        ds.FieldByName(QStringLiteral("Uhrazeno")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("UhrazVlastni")).SetAsFloat(0);
    }
    const auto rada = ReadByKey(m.taDoklRady(), {QStringLiteral("Rada")}, {FieldText(ds, "DoklSRada")});
    const QString agenda = rada ? rada->AsString(QStringLiteral("Agenda")) : QString();
    ds.FieldByName(QStringLiteral("Agenda")).SetAsString(agenda.isEmpty() ? QStringLiteral("PZ") : agenda);
    SetSmerPlatby(m, ds);
}

// An empty partner or currency code changes nothing: the save fills empty
// fields (null to an empty text) through these reactions too, and a payable's
// account or a typed rate must not go with it.
void FirmaChange(TdmL& m, db::TField& firma)
{
    if (firma.AsString().isEmpty())
        return;
    db::TDataSet& ds = firma.DataSet();
    const auto adresa = Adresa(m, firma.AsString());
    CopyAdresa(adresa, ds, QStringLiteral("Firma"));
    auto value = [&adresa](const char* name) { return adresa ? adresa->Value(QLatin1String(name)) : QVariant(); };
    SetFieldText(ds.FieldByName(QStringLiteral("TypCeny")), value("TypCeny").toString());
    ds.FieldByName(QStringLiteral("ProcPenale")).SetValue(value("UrokZProdleni"));
    // A payable is paid to the partner's account; a receivable keeps the
    // firm's own from its creation.
    if (FieldText(ds, "SmerPlatby") != kV)
        return;
    for (const char* name : {"BaUcet", "KodBanky", "SpecSym"})
        SetFieldText(ds.FieldByName(QLatin1String(name)), value(name).toString());
}

void CelkemVlastniChange(db::TField& field)
{
    db::TDataSet& ds = field.DataSet();
    if (Amount(ds, "Kurz") == 1 && KurzMn(ds) == 1)
        ds.FieldByName(QStringLiteral("Celkem")).SetValue(field.Value());
}

// --- save and delete ------------------------------------------------------------------------------

// "UhrazenoVse" once both paid amounts equal the totals, at hundredths; never
// cleared here. The paid amounts are those the save leaves: a field the save
// does not write keeps the stored value, which payments of other stations may
// have moved since the edit began.
void MarkUhrazenoVse(db::TDataSet& ds)
{
    if (ds.FieldByName(QStringLiteral("UhrazenoVse")).AsBoolean())
        return;
    auto* table = dynamic_cast<db::TTable*>(&ds);
    const TRulesBinding* b = TRulesBinding::Of(ds);
    std::optional<TRecordValues> stored;
    if (table && b && !b->OldValues().IsEmpty()) {
        db::TDatabase& database = *table->Database();
        database.StartTransaction();
        try {
            stored = ReadByRid(*table, table->CurrentRid());
            database.Commit();
        } catch (...) {
            database.Rollback();
            throw;
        }
    }
    auto paid = [&](const QString& name) -> long double {
        const db::TField& f = ds.FieldByName(name);
        const QVariant old = b ? b->OldValues().Value(name) : QVariant();
        const bool unchanged = f.IsNull() ? old.isNull() || !old.isValid() : !old.isNull() && old.toDouble() == f.AsFloat();
        return stored && unchanged ? stored->AsFloat(name) : f.AsFloat();
    };
    if (SameAmount(paid(QStringLiteral("Uhrazeno")), Amount(ds, "Celkem"))
        && SameAmount(paid(QStringLiteral("UhrazVlastni")), Amount(ds, "CelkemVlastni")))
        ds.FieldByName(QStringLiteral("UhrazenoVse")).SetAsBoolean(true);
}

// The items go with the receivable, inside its delete: one that cannot be
// deleted rolls the whole delete back, and the box comes after the rollback.
// The module's own item cursor is used (the invoice windows have theirs),
// opened for the delete when it is closed and closed again.
void DeleteItems(TdmL& m)
{
    lib::TFTable& items = m.taPZP();
    const bool wasActive = items.Active();
    const QString text =
        QStringLiteral("Chyba při mazání položek. Otevřete záložku Položky a zrušte nejprve všechny položky dokladu.");
    const QString caption = m.NazevPZ;
    const TConfirmFlags saved = DisableConfirm(items);
    auto restore = [&] {
        RestoreConfirm(items, saved);
        if (!wasActive && items.Active())
            items.Close();
    };
    try {
        lib::TStoreEvents quiet(items);
        quiet.DetachAll();
        if (!wasActive)
            items.Open();
        qint64 last = -1;
        while (!items.IsEmpty()) {
            items.First();
            // An item that stays after its delete would loop for ever.
            if (items.CurrentRid() == last)
                throw db::EDatabaseError(text);
            last = items.CurrentRid();
            items.Delete();
        }
    } catch (const db::EDeferredQuestion&) {
        restore();
        throw;
    } catch (...) {
        restore();
        m.AskOutsideTransaction(QStringLiteral("taPZ.BeforeDelete:") + text, [caption, text] {
            sys::ErrorBox(caption, text);
            return false;
        });
        throw db::EAbort();
    }
    restore();
}

// A pending change of the address book, with nothing open: cancelled after a
// cancel, saved after a delete.
void SettleAdresy(TdmL& m, bool save)
{
    lib::TFTable& adresy = m.taAdresy();
    if (db::AnyTransactionOpen()
        || (adresy.State() != db::TDataSetState::dsEdit && adresy.State() != db::TDataSetState::dsInsert))
        return;
    if (save)
        PostDataSet(adresy);
    else
        adresy.Cancel();
}

} // namespace

// --- shared with the invoice rules -------------------------------------------------------------

// A partner's name, address and identification; "jmeno" the full name.
void CopyAdresa(const std::optional<TRecordValues>& adresa, db::TDataSet& ds, const QString& prefix)
{
    auto value = [&adresa](const char* name) { return adresa ? adresa->AsString(QLatin1String(name)) : QString(); };
    auto field = [&ds, &prefix](const char* suffix) -> db::TField& {
        return ds.FieldByName(prefix + QLatin1String(suffix));
    };
    const QString jmeno = adresa ? CeleJmeno(*adresa) : QString();
    SetFieldText(field("Nazev"), value("Nazev"));
    SetFieldText(field("Jmeno"), jmeno.trimmed().isEmpty() ? QString() : jmeno);
    SetFieldText(field("Ulice"), value("Ulice"));
    SetFieldText(field("Misto"), value("Misto"));
    SetPostalCode(field("PSC"), value("PSC"));
    SetFieldText(field("Stat"), value("Stat"));
    SetFieldText(field("ICO"), value("ICO"));
    SetFieldText(field("DIC"), value("DIC"));
}

// "Zalohy" into "ZalohyVlastni", "Uhrazeno" into "UhrazVlastni".
void VlastniChange(db::TField& field, const char* vlastni)
{
    db::TDataSet& ds = field.DataSet();
    db::TField& target = ds.FieldByName(QLatin1String(vlastni));
    if (field.IsNull())
        target.Clear();
    else
        target.SetAsFloat(double(Vlastni(ds, field.AsFloat())));
}

// The currency's rate for its quantity of units, so that amount x "Kurz" /
// "KurzMn" means what it means in the cash book and the bank statements.
void MenaChange(TdmL& m, db::TField& mena)
{
    if (mena.AsString().isEmpty())
        return;
    db::TDataSet& ds = mena.DataSet();
    const auto row = ReadByKey(m.taMeny(), {QStringLiteral("Mena")}, {mena.AsString()});
    ds.FieldByName(QStringLiteral("Kurz")).SetValue(row ? row->Value(QStringLiteral("Kurz")) : QVariant(1.0));
    ds.FieldByName(QStringLiteral("KurzMn")).SetValue(row ? row->Value(QStringLiteral("Mnozstvi")) : QVariant(1));
}

bool PZSmerPlatbyP(const TdmL& m, const db::TDataSet& ds)
{
    const QString agenda = FieldText(ds, "Agenda");
    if (agenda == QLatin1String("PF") || agenda == QLatin1String("VF")) {
        const bool dobropis = FieldText(ds, "TypDokladu") == QLatin1String("D");
        return (agenda == QLatin1String("VF")) != dobropis;
    }
    const auto druh = DruhRow(m, FieldText(ds, "Druh"));
    return druh && druh->AsString(QStringLiteral("SmerPlatby")) == kP;
}

TTableRules PZRules(TdmL& m)
{
    TTableRules r;
    r.Caption = [&m] { return m.NazevPZ; };
    r.FormClass = kPZFormClass;
    r.StoresMessages = true;
    r.SkipOutsidePeriod = true;
    r.MsgsCascade = true;
    r.ValidatedFields = {QStringLiteral("DokladS"), QStringLiteral("Druh"),           QStringLiteral("SmerPlatby"),
                         QStringLiteral("Ucet"),    QStringLiteral("CelkemVlastni"), QStringLiteral("ZpusobUctovani"),
                         QStringLiteral("BaUcet")};
    for (const char* name : {"Datum", "DatumSpl", "DatumDPH"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::DatumSetText);
    for (const char* name : {"Agenda", "TypDokladu", "Druh", "SmerPlatby", "TypDPH", "ZpusobUctovani"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::UpCaseText);
    r.PostCodeLists = [] { return PostCiselniky(); };
    r.Checks = Checks(m);

    // The designation is split in its validation: a refused one leaves the
    // field and its two parts as they were.
    r.FieldValidations.emplace_back(QStringLiteral("DokladS"), [&m](db::TField& f) {
        db::TDataSet& ds = f.DataSet();
        m.SplitDokladFields(f, m.NazevPZ, ds.FieldByName(QStringLiteral("DoklSRada")),
                            ds.FieldByName(QStringLiteral("DoklSCislo")));
    });
    for (const char* name : {"DatumDPH", "TypDPH", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
        r.FieldValidations.emplace_back(QLatin1String(name), [&m](db::TField& f) { DPHValidate(m, f, m.NazevPZ); });

    r.FieldChanges = {
        {QStringLiteral("DokladS"), [&m](db::TField& f) { DokladSChange(m, f); }},
        {QStringLiteral("Agenda"), [&m](db::TField& f) { SetSmerPlatby(m, f.DataSet()); }},
        {QStringLiteral("Druh"), [&m](db::TField& f) { SetSmerPlatby(m, f.DataSet()); }},
        {QStringLiteral("Firma"), [&m](db::TField& f) { FirmaChange(m, f); }},
        {QStringLiteral("Prijemce"),
         [&m](db::TField& f) {
             if (!f.AsString().isEmpty())
                 CopyAdresa(Adresa(m, f.AsString()), f.DataSet(), QStringLiteral("Prijemce"));
         }},
        {QStringLiteral("CelkemVlastni"), [](db::TField& f) { CelkemVlastniChange(f); }},
        {QStringLiteral("Zalohy"), [](db::TField& f) { VlastniChange(f, "ZalohyVlastni"); }},
        {QStringLiteral("Uhrazeno"), [](db::TField& f) { VlastniChange(f, "UhrazVlastni"); }},
        {QStringLiteral("Mena"), [&m](db::TField& f) { MenaChange(m, f); }},
    };

    const QString money = QStringLiteral("#,##0.00");
    r.CalculatedFields = {
        {QStringLiteral("CaSazbaDPHz"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("CaSazbaDPHs"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("CaOznDPHz"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaOznDphs"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaOznDPH0"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaZkrDPHz"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaZkrDPHs"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaZkrDPH0"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaCelkemV"), db::TFieldType::ftFloat, 0, money},
        {QStringLiteral("CaKUhradeVlastni"), db::TFieldType::ftFloat, 0, money},
        {QStringLiteral("CaKUhradeVlastniP"), db::TFieldType::ftFloat, 0, money},
        {QStringLiteral("CaKUhradeVlastniZ"), db::TFieldType::ftFloat, 0, money},
        {QStringLiteral("CaKUhradeCizi"), db::TFieldType::ftFloat, 0, money},
        {QStringLiteral("CaNazevFirmy"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaNazevDruhu"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaNazevTypuPZ"), db::TFieldType::ftString, 12, {}},
        {QStringLiteral("CaNazevTypuDPH"), db::TFieldType::ftString, 18, {}},
        {QStringLiteral("CaStavUhrad"), db::TFieldType::ftString, 40, {}},
    };
    r.CalcFields = [&m, targets = std::make_shared<TCalcTargets>()](db::TDataSet& ds) { CalcFields(m, ds, *targets); };

    r.NewRecord = [&m](db::TDataSet& ds) {
        // A new record's values are not the user's entries: no validation.
        lib::TStoreEvents quiet(ds);
        quiet.Detach(lib::seOnValidate);
        SetPristiDoklad(m, ds, QStringLiteral("DokladS"), QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo"));
        const auto firm = ReadFirst(m.taFirma());
        auto firmText = [&firm](const char* name) { return firm ? firm->AsString(QLatin1String(name)) : QString(); };
        SetFieldText(ds.FieldByName(QStringLiteral("ZpusobUctovani")), firmText("ImplZpusobUctovani"));
        SetFieldText(ds.FieldByName(QStringLiteral("Mena")), firmText("Mena"));
        for (const char* name : {"BaUcet", "KodBanky", "SpecSym"})
            SetFieldText(ds.FieldByName(QLatin1String(name)), firmText(name));
        ds.FieldByName(QStringLiteral("PocetPolozek")).SetAsInteger(0);
        for (const char* name : {"Stornovano", "DovozVyvoz", "CenySDPH", "UhrazenoVse"})
            ds.FieldByName(QLatin1String(name)).SetAsBoolean(false);
        for (const char* name : {"Zalohy", "Uhrazeno", "ZalohyVlastni", "UhrazVlastni"})
            ds.FieldByName(QLatin1String(name)).SetAsFloat(0);
    };

    r.DefaultValue = [&m](db::TField& field, QVariant& value) {
        db::TDataSet& ds = field.DataSet();
        const QString name = field.FieldName();
        auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        const auto druh = DruhRow(m, FieldText(ds, "Druh"));
        const lib::TDateTime datumDPH = DateOf(ds.FieldByName(QStringLiteral("DatumDPH")));
        const db::TField& datum = ds.FieldByName(QStringLiteral("Datum"));
        auto mena = [&] {
            const QString code = FieldText(ds, "Mena");
            return code.isEmpty() ? std::nullopt : ReadByKey(m.taMeny(), {QStringLiteral("Mena")}, {code});
        };
        if (is("DatumSpl")) {
            if (!datum.IsNull()) {
                const auto firm = ReadFirst(m.taFirma());
                const qint64 days = firm ? firm->AsInteger(QStringLiteral("SplatnostPohl")) : 0;
                value = datum.AsDate().addDays(days);
            }
        } else if (is("Text")) {
            value = druh ? druh->AsString(QStringLiteral("Nazev")) : QString();
        } else if (is("ParovaciZnak")) {
            value = FieldText(ds, "DokladS");
        } else if (is("VarSym")) {
            if (FieldText(ds, "Agenda") != QLatin1String("PF"))
                value = FieldText(ds, "DoklSCislo");
        } else if (is("TypDokladu")) {
            const auto rada = ReadByKey(m.taDoklRady(), {QStringLiteral("Rada")}, {FieldText(ds, "DoklSRada")});
            value = rada ? rada->AsString(QStringLiteral("TypDokladu")) : QString();
        } else if (is("DatumDPH")) {
            if (druh && !druh->AsString(QStringLiteral("TypDPH")).isEmpty())
                value = datum.Value();
        } else if (is("TypDPH")) {
            if (datumDPH > 0)
                value = druh ? druh->AsString(QStringLiteral("TypDPH")) : QString();
        } else if (is("Kurz")) {
            if (const auto row = mena())
                value = row->Value(QStringLiteral("Kurz"));
        } else if (is("KurzMn")) {
            if (const auto row = mena())
                value = row->Value(QStringLiteral("Mnozstvi"));
        } else if (is("DPHz")) {
            value = RoundDPHFirma(double(static_cast<long double>(SazbaDPHz(datumDPH)) * Amount(ds, "ZaklDPHz") / 100.0L));
        } else if (is("DPHs")) {
            value = RoundDPHFirma(double(static_cast<long double>(SazbaDPHs(datumDPH)) * Amount(ds, "ZaklDPHs") / 100.0L));
        } else if (is("CelkemVlastni")) {
            const auto celkem = CelkemV(ds);
            value = celkem ? QVariant(double(*celkem)) : QVariant();
        }
    };

    r.WritesAfterTotals = [](db::TDataSet& ds, const TFirmValues&) { MarkUhrazenoVse(ds); };
    r.Deletes = [&m](db::TDataSet&, const TFirmValues&) { DeleteItems(m); };
    r.AfterCancel = [&m](db::TDataSet&) { SettleAdresy(m, false); };
    r.AfterDelete = [&m](db::TDataSet&) { SettleAdresy(m, true); };
    r.Numbering = std::make_pair(QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo"));
    r.DuplicateNumber =
        TDuplicateNumber{{}, QStringLiteral("DokladS"), QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo"), {}, {}};
    return r;
}

// --- the module's operations ------------------------------------------------------------------------

namespace {

TRulesBinding& Binding(const TdmL& module)
{
    return *module.Rules(module.taPZ());
}

} // namespace

void TdmL::taPZCalcFields(db::TDataSet& dataSet)
{
    TCalcTargets targets; // the module's own call: found for this row
    CalcFields(*this, dataSet, targets);
}

void TdmL::taPZDefaultValue(db::TField& field, QVariant& value)
{
    Binding(*this).DefaultValue(field, value);
}

bool TdmL::taPZCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(*this).CheckErrs(errors, field);
}

bool TdmL::taPZCheckWarns(data::TMsgList& warnings, db::TField* field)
{
    return Binding(*this).CheckWarns(warnings, field);
}

bool TdmL::taPZCheckTips(data::TMsgList& tips, db::TField* field)
{
    return Binding(*this).CheckTips(tips, field);
}

bool TdmL::taPZMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this).Msgs(errors, warnings, tips, field);
}

bool TdmL::taPZCalcMsgs(db::TField* field)
{
    return Binding(*this).CalcMsgs(field);
}

bool TdmL::taPZSmerPlatbyP() const
{
    return PZSmerPlatbyP(*this, taPZ());
}

} // namespace orbela::ledger
