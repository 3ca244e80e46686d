// The cash journal ("Cdenik.DB"): every income and expense of a firm that keeps
// no double-entry books. Its rows come from the cash, bank and internal
// documents (WriteDenikRadek) or are entered in the journal window.

#include "ledger/rules/DenikRules.h"

#include "data/forms/FormRegistry.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmC.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/DokladRules.h"
#include "ledger/rules/ReadCache.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/Totals.h"

#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/DateUtils.h"

#include <unordered_map>

namespace orbela::ledger {

namespace {

const QString kCaption = QStringLiteral("Peněžní deník");

std::optional<TRecordValues> Druh(const TdmL& l, TReadCache& cache, const QString& code)
{
    return cache.ByKey(l.taDruhy(), QStringLiteral("Druh"), code);
}

// The firm values as stored now, through the cache.
TFirmValues Firm(const TdmL& l, TReadCache& cache)
{
    TFirmValues firm;
    if (auto row = cache.First(l.taFirma()))
        firm.Record = *row;
    return firm;
}

const char* const kVatFields[] = {"DatumDPH", "TypDPH", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"};

lib::TDateTime DateOf(const db::TField& f)
{
    return f.IsNull() ? 0 : lib::QDateToDateTime(f.AsDate());
}

// The lines CheckDoklad gives for the designation while the journal window is
// open (none while it is closed).
QStringList DokladErrors(const TdmL& l, db::TField& doklad)
{
    const data::TFormEntry* window = data::FindForm(QStringLiteral("TfmCDenik"));
    if (!window)
        return {};
    data::TMsgList errors;
    l.CheckDoklad(errors, doklad, QStringLiteral("ID"), window);
    return errors.Texts();
}

// The closed VAT period (the documents' guard): a VAT field of a row whose VAT
// date, new or as the edit began, lies outside the firm's open VAT period
// cannot change. The journal tells it in an error box of its own.
void CheckVatPeriod(TdmC& m, const TdmL& l, TReadCache& cache, db::TField& field)
{
    if (!m.Guard())
        return;
    const QString message = ClosedVatPeriodText(field.DataSet(), Firm(l, cache));
    if (message.isEmpty())
        return;
    m.AskOutsideTransaction(QStringLiteral("taDenik/DPH/") + message, [message] {
        sys::ErrorBox(kCaption, message, sys::MB_OK);
        return false;
    });
    throw db::EAbort();
}

// The required-value line of an empty field, or an empty text.
QString Required(db::TField& f)
{
    data::TMsgList list;
    int count = 0;
    CheckRequired(f, list, count);
    return list.IsEmpty() ? QString() : list.Texts().first();
}

// A check that only rows the user changes in the journal window get.
TCheck UserCheck(TdmC& m, TMsgKind kind, const QString& field, std::function<QString(const TCheckContext&)> test)
{
    return {kind, field, [&m, test = std::move(test)](const TCheckContext& c) {
                return m.Guard() ? test(c) : QString();
            }};
}

} // namespace

TDenikContributions DenikContributions(const TRecordValues& row, const TFirmValues& firm)
{
    TDenikContributions r;
    if (row.IsEmpty())
        return r;
    const long double celkem = row.AsFloat(QStringLiteral("Celkem"));
    const bool ps = !firm.DruhPS().isEmpty() && row.AsString(QStringLiteral("Druh")) == firm.DruhPS();
    const bool inPeriod = firm.IsInSledovaneObdobi(row.AsDate(QStringLiteral("Datum")));
    if (!ps && inPeriod)
        r.SloupecObrat = celkem;
    if (ps) {
        const QString smer = row.AsString(QStringLiteral("SmerPlatby"));
        if (smer == QLatin1String("P"))
            r.SloupecPS = celkem;
        else if (smer == QLatin1String("V"))
            r.SloupecPS = -celkem;
    }
    if (inPeriod)
        r.DruhObrat = celkem;
    return r;
}

namespace {

// The fields a calculated row names, found by their place in the dataset
// while it holds them there (a check of the name, not a search per field).
class TFieldPlaces {
public:
    db::TField& operator()(db::TDataSet& ds, const char* name)
    {
        const QLatin1String wanted(name);
        int& place = places_[name];
        if (place >= 0 && place < ds.FieldCount()) {
            db::TField& f = ds.Fields(place);
            if (f.FieldName() == wanted)
                return f;
        }
        db::TField& f = ds.FieldByName(wanted);
        place = f.Index();
        return f;
    }

private:
    // By the name's address: the names are the literals below.
    std::unordered_map<const char*, int> places_;
};

} // namespace

void DenikCalcFields(const TdmC& m, const TdmL& l, TReadCache& cache, db::TDataSet& ds)
{
    // A row a document's rules write is read by no one meanwhile.
    if (!m.Guard())
        return;
    thread_local TFieldPlaces places;
    auto field = [&ds](const char* name) -> db::TField& { return places(ds, name); };
    auto name = [&cache](lib::TFTable& table, const char* key, const QString& code) {
        if (code.isEmpty())
            return QString();
        const auto row = cache.ByKey(table, QLatin1String(key), code);
        return row ? row->AsString(QStringLiteral("Nazev")) : QString();
    };
    field("CaNazevFirmy").SetAsString(name(l.taAdresy(), "Firma", field("Firma").AsString()));
    field("CaNazevDruhu").SetAsString(name(l.taDruhy(), "Druh", field("Druh").AsString()));
    field("CaNazevAgendy").SetAsString(name(l.taAgendy(), "Agenda", field("Agenda").AsString()));
    field("CaNazevSloupce").SetAsString(name(l.taSloupce(), "Sloupec", field("Sloupec").AsString()));

    const lib::TDateTime datumDPH = DateOf(field("DatumDPH"));
    if (datumDPH > 0 && data::dmG) {
        const data::TdmG::TVatRates r = data::dmG->GetVatRates(datumDPH);
        field("CaSazbaDPHz").SetAsFloat(r.SazbaDPHz);
        field("CaSazbaDPHs").SetAsFloat(r.SazbaDPHs);
        field("CaOznDPHz").SetAsString(r.OznDPHz);
        field("CaOznDPHs").SetAsString(r.OznDPHs);
        field("CaOznDPH0").SetAsString(r.OznDPH0);
    }
    if (const auto celkemV = CelkemV(ds))
        field("CaCelkemV").SetAsFloat(double(*celkemV));

    const QString smer = field("SmerPlatby").AsString();
    field("CaSmerPlatbyNazev")
        .SetAsString(smer == QLatin1String("P")   ? QStringLiteral("příjem")
                     : smer == QLatin1String("V") ? QStringLiteral("výdej")
                                                  : QString());
    const TFirmValues firm = Firm(l, cache);
    const double celkem = field("Celkem").AsFloat();
    const QString druhPS = firm.DruhPS();
    const bool ps = !druhPS.isEmpty() && field("Druh").AsString() == druhPS;
    field("CaCastkaPS").SetAsFloat(ps ? celkem : 0);
    field("CaCastkaMimoPS").SetAsFloat(ps ? 0 : celkem);
    field("CaCastkaObrat").SetAsFloat(firm.IsInSledovaneObdobi(DateOf(field("Datum"))) ? celkem : 0);
}

TTableRules DenikRules(TdmC& m, TdmL& l)
{
    // The code lists and the firm record the calculated fields, the field
    // reactions and the checks name, read by key once while unchanged.
    TReadCache* const cache = &l.Reads();
    TTableRules r;
    r.Caption = [] { return kCaption; };
    r.FormClass = QStringLiteral("TfmCDenik");
    r.StoresMessages = false;
    for (const char* name : {"Agenda", "Druh", "Sloupec"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::UpCaseText);
    for (const char* name : {"Datum", "DatumDPH"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::DatumSetText);
    r.DisplayFormats = {{QStringLiteral("Celkem"), QStringLiteral("#0.00")}};

    // Households keep their journal through the cash and bank documents only.
    r.BeforeChange = [&m, &l] {
        if (!m.Guard() || !l.IsDomaci())
            return;
        const QString text = QStringLiteral(
            "Změny do peněžního deníku nejsou povoleny. Záznam můžete změnit v prvotní evidenci (hotovost, banka), "
            "kterou otevřete funkcí (F10) Prvotní doklad nebo poklepáním na záznam v tabulce.");
        m.AskOutsideTransaction(QStringLiteral("taDenik/Domaci/") + text, [text] {
            sys::WarningBox(kCaption, text, sys::MB_OK);
            return false;
        });
        throw db::EAbort();
    };

    // Rows written by the documents' rules: no checks, dialog or validation.
    r.WrittenByRules = [&m] { return !m.Guard(); };
    r.ValidatedFields = {QStringLiteral("Doklad")};

    // The designations split into their series and number in the field's
    // validation, so that one refused by the series list leaves the field and
    // its parts as they were. A document's rules give the parts themselves.
    auto split = [&m, &l](const char* rada, const char* cislo) {
        return [&m, &l, rada, cislo](db::TField& f) {
            if (!m.Guard())
                return;
            db::TDataSet& ds = f.DataSet();
            l.SplitDokladFields(f, kCaption, ds.FieldByName(QLatin1String(rada)), ds.FieldByName(QLatin1String(cislo)));
        };
    };
    r.FieldValidations.emplace_back(QStringLiteral("Doklad"), split("DoklRada", "DoklCislo"));
    r.FieldValidations.emplace_back(QStringLiteral("DokladS"), split("DoklSRada", "DoklSCislo"));
    for (const char* name : kVatFields)
        r.FieldValidations.emplace_back(QLatin1String(name),
                                        [&m, &l, cache](db::TField& f) { CheckVatPeriod(m, l, *cache, f); });

    // A changed designation of a saved row is questioned (not for rows a
    // document writes: their confirmations are off).
    r.FieldChanges.emplace_back(QStringLiteral("Doklad"), [&m](db::TField& f) {
        auto* t = dynamic_cast<lib::TFTable*>(&f.DataSet());
        const TRulesBinding* binding = TRulesBinding::Of(f.DataSet());
        if (!t || !binding || t->State() != db::TDataSetState::dsEdit || !t->ConfirmUsrDelete
            || binding->OldValues().IsEmpty())
            return;
        const QString rada = binding->OldValues().AsString(QStringLiteral("DoklRada"));
        const QString cislo = binding->OldValues().AsString(QStringLiteral("DoklCislo"));
        if (t->FieldByName(QStringLiteral("DoklRada")).AsString() == rada
            && t->FieldByName(QStringLiteral("DoklCislo")).AsString() == cislo)
            return;
        const QString text =
            QStringLiteral("Změnil(a) jste označení dokladu, což není obvyklý úkon. Uložit změněné označení dokladu?");
        const bool keep = m.AskOutsideTransaction(QStringLiteral("taDenik/Doklad/") + f.AsString(), [text] {
            return sys::WarningBox(kCaption, text, sys::MB_YESNO) == sys::IDYES;
        });
        if (!keep)
            f.SetAsString(rada + cislo);
    });
    // The kind gives its direction and, in single-entry books, its column.
    r.FieldChanges.emplace_back(QStringLiteral("Druh"), [&l, cache](db::TField& f) {
        const QString code = f.AsString();
        const auto druh = code.isEmpty() ? std::nullopt : Druh(l, *cache, code);
        if (!druh)
            return;
        db::TDataSet& ds = f.DataSet();
        ds.FieldByName(QStringLiteral("SmerPlatby")).SetAsString(druh->AsString(QStringLiteral("SmerPlatby")));
        if (l.IsJednoduche())
            ds.FieldByName(QStringLiteral("Sloupec")).SetAsString(druh->AsString(QStringLiteral("Sloupec")));
    });

    // A new row of the series chosen in the journal window gets its next designation.
    r.NewRecord = [&l](db::TDataSet& ds) {
        auto* t = dynamic_cast<lib::TFTable*>(&ds);
        db::TDataSource* master = t ? t->MasterSource() : nullptr;
        if (!master || !master->DataSet() || !master->DataSet()->Active())
            return;
        db::TField* rada = master->DataSet()->FindField(QStringLiteral("Rada"));
        const QString doklad = rada ? l.GetPristiDoklad(rada->AsString()) : QString();
        if (!doklad.isEmpty())
            ds.FieldByName(QStringLiteral("Doklad")).SetAsString(doklad);
    };

    r.Checks = {
        // CheckDoklad gives up to two lines.
        UserCheck(m, TMsgKind::mkError, QStringLiteral("Doklad"),
                  [&l](const TCheckContext& c) { return DokladErrors(l, c.Field(QStringLiteral("Doklad"))).value(0); }),
        UserCheck(m, TMsgKind::mkError, QStringLiteral("Doklad"),
                  [&l](const TCheckContext& c) { return DokladErrors(l, c.Field(QStringLiteral("Doklad"))).value(1); }),
        UserCheck(m, TMsgKind::mkError, QStringLiteral("Druh"),
                  [&l, cache](const TCheckContext& c) {
                      const QString druh = c.Field(QStringLiteral("Druh")).AsString();
                      if (druh.isEmpty() || Druh(l, *cache, druh))
                          return QString();
                      return QStringLiteral("Chybný druh účtování %1. Opravte druh nebo jej doplňte do seznamu druhů.")
                          .arg(druh);
                  }),
        UserCheck(m, TMsgKind::mkError, {},
                  [](const TCheckContext& c) {
                      const QString smer = c.Field(QStringLiteral("SmerPlatby")).AsString();
                      if (smer == QLatin1String("P") || smer == QLatin1String("V"))
                          return QString();
                      return QStringLiteral("Chybný směr platby %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní "
                                            "části formuláře).")
                          .arg(smer);
                  }),
        UserCheck(m, TMsgKind::mkError, {},
                  [&l, cache](const TCheckContext& c) {
                      const QString code = c.Field(QStringLiteral("Druh")).AsString();
                      const auto druh = code.isEmpty() ? std::nullopt : Druh(l, *cache, code);
                      if (!druh
                          || druh->AsString(QStringLiteral("SmerPlatby"))
                                 == c.Field(QStringLiteral("SmerPlatby")).AsString())
                          return QString();
                      return QStringLiteral("Směr platby neodpovídá zadanému druhu. Opravte směr platby nebo "
                                            "zkontrolujte směr platby v seznamu druhů.");
                  }),
        UserCheck(m, TMsgKind::mkError, {},
                  [&l, cache](const TCheckContext& c) {
                      const QString code = c.Field(QStringLiteral("Druh")).AsString();
                      const auto druh = code.isEmpty() ? std::nullopt : Druh(l, *cache, code);
                      if (!druh
                          || druh->AsString(QStringLiteral("Sloupec")) == c.Field(QStringLiteral("Sloupec")).AsString())
                          return QString();
                      return QStringLiteral("Sloupec deníku neodpovídá zadanému druhu. Opravte sloupec nebo "
                                            "zkontrolujte sloupec v seznamu druhů.");
                  }),
        UserCheck(m, TMsgKind::mkError, QStringLiteral("Sloupec"),
                  [&l, cache](const TCheckContext& c) {
                      const QString sloupec = c.Field(QStringLiteral("Sloupec")).AsString();
                      if (cache->ByKey(l.taSloupce(), QStringLiteral("Sloupec"), sloupec))
                          return QString();
                      if (l.IsDomaci())
                          return QStringLiteral("Skupina není v seznamu skupin příjmů a výdajů. Opravte skupinu nebo "
                                                "ji doplňte do seznamu skupin.");
                      return QStringLiteral("Chybný sloupec peněžního deníku deníku %1. Opravte sloupec nebo jej "
                                            "vyberte ze seznamu.")
                          .arg(sloupec);
                  }),
        UserCheck(m, TMsgKind::mkError, {},
                  [](const TCheckContext& c) {
                      const bool dateSet = !c.Field(QStringLiteral("DatumDPH")).IsNull();
                      const bool amounts = VatAmountsSet(c.DataSet);
                      if (!dateSet && amounts)
                          return QStringLiteral("Nevyplněné datum DPH a vyplněné informace o DPH. U zdanitelného "
                                                "plnění doplňte datum DPH, u nezdanitelného plnění smažte informace o "
                                                "DPH.");
                      if (dateSet && !amounts)
                          return QStringLiteral("Vyplněné datum DPH a nevyplněná tabulka DPH. U zdanitelného plnění "
                                                "doplňte informace o DPH, u nezdanitelného plnění smažte datum DPH.");
                      return QString();
                  }),
        UserCheck(m, TMsgKind::mkError, {}, [](const TCheckContext& c) { return Required(c.Field(QStringLiteral("Doklad"))); }),
        UserCheck(m, TMsgKind::mkError, {}, [](const TCheckContext& c) { return Required(c.Field(QStringLiteral("Datum"))); }),
        UserCheck(m, TMsgKind::mkWarning, QStringLiteral("TypDPH"),
                  [&l, cache](const TCheckContext& c) {
                      const QString typ = c.Field(QStringLiteral("TypDPH")).AsString();
                      if (typ.isEmpty() || cache->ByKey(l.taSDph(), QStringLiteral("TypDPH"), typ))
                          return QString();
                      return QStringLiteral("Typ DPH %1 není v seznamu skupin DPH. Opravte typ DPH nebo jej doplňte do "
                                            "seznamu skupin DPH.")
                          .arg(typ);
                  }),
        UserCheck(m, TMsgKind::mkWarning, QStringLiteral("Celkem"),
                  [&l, cache](const TCheckContext& c) {
                      if (c.Field(QStringLiteral("DatumDPH")).IsNull())
                          return QString();
                      const QString typ = c.Field(QStringLiteral("TypDPH")).AsString();
                      const auto skupina =
                          typ.isEmpty() ? std::nullopt : cache->ByKey(l.taSDph(), QStringLiteral("TypDPH"), typ);
                      if (skupina && skupina->AsBoolean(QStringLiteral("Zahranicni")))
                          return QString();
                      long double v = 0;
                      for (const char* name : {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
                          v += c.Field(QLatin1String(name)).AsFloat();
                      // Compared at hundredths: the binary noise of a sum is no difference.
                      if (SameAmount(c.Field(QStringLiteral("Celkem")).AsFloat(), v))
                          return QString();
                      return QStringLiteral("Celková částka neodpovídá součtu základů daně, DPH a nezdanitelného "
                                            "plnění. Zkontrolujte zda chcete záznam takto ponechat.");
                  }),
    };

    r.CalculatedFields = {
        {QStringLiteral("CaNazevFirmy"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaNazevDruhu"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaNazevAgendy"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaSazbaDPHz"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("CaSazbaDPHs"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("CaOznDPHz"), db::TFieldType::ftString, 3, {}},
        {QStringLiteral("CaOznDPHs"), db::TFieldType::ftString, 3, {}},
        {QStringLiteral("CaOznDPH0"), db::TFieldType::ftString, 3, {}},
        {QStringLiteral("CaCelkemV"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("CaSmerPlatbyNazev"), db::TFieldType::ftString, 8, {}},
        {QStringLiteral("CaNazevSloupce"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaCastkaPS"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("CaCastkaMimoPS"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("CaCastkaObrat"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
    };
    r.CalcFields = [&m, &l, cache](db::TDataSet& ds) { DenikCalcFields(m, l, *cache, ds); };

    // The three totals of the rule above, each a declared cumulation so that
    // a new or renamed column or kind and the rebuild sum the same values.
    auto cumulation = [](lib::TFTable& master, const QString& key, const QString& field, bool required,
                         long double TDenikContributions::*part) {
        TCumulation c;
        c.Master = &master;
        c.MasterKey = {key};
        c.DetailKey = {key};
        c.MasterField = field;
        c.Required = required;
        c.Contribution = [part](const TRecordValues& row, const TFirmValues& firm) {
            return DenikContributions(row, firm).*part;
        };
        return c;
    };
    r.Cumulations = {
        cumulation(l.taSloupce(), QStringLiteral("Sloupec"), QStringLiteral("Obrat"), true,
                   &TDenikContributions::SloupecObrat),
        cumulation(l.taSloupce(), QStringLiteral("Sloupec"), QStringLiteral("PS"), true,
                   &TDenikContributions::SloupecPS),
        cumulation(l.taDruhy(), QStringLiteral("Druh"), QStringLiteral("Obrat"), false,
                   &TDenikContributions::DruhObrat),
    };
    r.Numbering = std::make_pair(QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"));
    // A row written by a document's rules gets no offer: its key violation goes
    // on to the document's save, which rolls back whole (a box there would
    // re-number the row away from its document).
    r.TotalsMoved = [&m] { m.RefreshKindsTotals(); };
    TDuplicateNumber duplicate;
    duplicate.Offer = [&m] { return m.Guard(); };
    r.DuplicateNumber = duplicate;
    return r;
}

} // namespace orbela::ledger
