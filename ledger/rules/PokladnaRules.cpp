// The cash book ("LPokl.DB"). Saving a cash document is the road of the
// program's main request: the checks and the discrepancy dialog, then inside
// the save's one transaction the journal row, the series' and the paid
// document's totals and the series' next number, and the document's own
// write last.

#include "ledger/rules/PokladnaRules.h"

#include "data/forms/FormRegistry.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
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
#include "lib/utils/TextUtils.h"

#include <memory>

namespace orbela::ledger {

namespace {

// The two values of SmerPlatby that CalcFields tells apart: P is shown as a receipt and V as an
// expense. Any other content, an empty field included, gets an empty direction name and no receipt
// amount.
const QString kP = QStringLiteral("P");
const QString kV = QStringLiteral("V");

// An empty date becomes 0, so callers can test for a present date with a plain comparison, as the
// TypDPH suggestion does with datumDPH > 0.
lib::TDateTime DateOf(const db::TField& field)
{
    return field.IsNull() ? 0 : lib::QDateToDateTime(field.AsDate());
}

// The firm values as the module's firm cursor holds them: enough for what a
// row shows (a save reads them fresh).
TFirmValues ShownFirm(const TdmL& m)
{
    // With the firm table closed or empty the record stays empty. CalcFields then finds no DruhPS,
    // and no row is treated as an opening split.
    TFirmValues firm;
    lib::TFTable& f = m.taFirma();
    if (f.Active() && !f.IsEmpty())
        firm.Record = TRecordValues::Current(f);
    return firm;
}

// The rate is a percentage: ZakladChange and the suggested values divide by 100 after multiplying.
// Without the global module the rate is 0, which makes the computed tax 0 as well.
double SazbaDPHz(lib::TDateTime date)
{
    return data::dmG ? data::dmG->GetSazbaDPHz(date) : 0.0;
}

double SazbaDPHs(lib::TDateTime date)
{
    return data::dmG ? data::dmG->GetSazbaDPHs(date) : 0.0;
}

// --- calculated fields ----------------------------------------------------------------------------

void CalcFields(TdmL& m, db::TDataSet& ds, TCalcTargets& targets)
{
    auto set = [&ds, &targets](const char* name, const QVariant& value) { targets.Set(ds, name, value); };
    // Every row a grid shows is calculated: the code lists' rows come from
    // the module's read cache.
    TReadCache& reads = m.Reads();
    // An empty code is not looked up at all. It gives the same nullopt as a code missing from the
    // list, and each field below turns that into an empty text.
    auto byKey = [&reads](lib::TFTable& table, const char* field, const QString& key) {
        return key.isEmpty() ? std::nullopt : reads.ByKey(table, QLatin1String(field), key);
    };
    const auto druh = byKey(m.taDruhy(), "Druh", FieldText(ds, "Druh"));
    set("CaNazevDruhu", druh ? druh->AsString(QStringLiteral("Nazev")) : QString());
    const auto rada = byKey(m.taDoklRady(), "Rada", FieldText(ds, "DoklRada"));
    set("CaMena", rada ? rada->AsString(QStringLiteral("Mena")) : QString());
    // The rates and marks of a document without a VAT date are not read:
    // every row of a page is calculated.
    SetVatRateFields(ds, reads, false, targets);
    // The sum is optional: when CelkemV gives none, the field is set to an empty value and not to
    // 0.00, so a row without amounts can be told from one that adds up to zero.
    const auto celkem = CelkemV(ds);
    set("CaCelkemV", celkem ? QVariant(double(*celkem)) : QVariant());
    const QString smer = FieldText(ds, "SmerPlatby");
    set("CaSmerPlatbyNazev", smer == kP   ? QStringLiteral(" příjem ")
                             : smer == kV ? QStringLiteral(" výdej ")
                                          : QString());
    const auto sloupec = byKey(m.taSloupce(), "Sloupec", FieldText(ds, "Sloupec"));
    set("CaNazevSloupce", sloupec ? sloupec->AsString(QStringLiteral("Nazev")) : QString());
    const auto skupina = byKey(m.taSDph(), "TypDPH", FieldText(ds, "TypDPH"));
    set("CaNazevTypuDPH", skupina ? NazevPlneni(skupina->AsString(QStringLiteral("Plneni"))) : QString());

    const TFirmValues firm = ShownFirm(m);
    const TRecordValues row = TRecordValues::Current(ds);
    QString paidSmer;
    const QString paidRada = FieldText(ds, "DoklSRada"), paidCislo = FieldText(ds, "DoklSCislo");
    // One filled half of the paid designation is enough to try the lookup, which needs both halves
    // to match. When nothing is found paidSmer stays empty, and DokladAmounts is called without a
    // paid direction.
    if (!paidRada.isEmpty() || !paidCislo.isEmpty())
        if (const auto paid = reads.ByKey(m.taPZ(), {QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")},
                                          {paidRada, paidCislo}))
            paidSmer = paid->AsString(QStringLiteral("SmerPlatby"));
    const TDokladAmounts a = DokladAmounts(row, firm, paidSmer);
    // The split for the series: the parts that do not apply stay empty.
    const QString druhPS = firm.DruhPS();
    // A document counts as the opening kind only if the firm names such a kind. Without the first
    // test an empty DruhPS would match every row whose Druh is empty.
    const bool ps = !druhPS.isEmpty() && FieldText(ds, "Druh") == druhPS;
    const bool prijemVydej = !ps && (smer == kP || smer == kV);
    set("CaCastkaPS", ps ? QVariant(double(a.PS)) : QVariant());
    set("CaCastkaPrijem", prijemVydej ? QVariant(double(a.Prijem)) : QVariant());
    set("CaCastkaVydej", ps ? QVariant() : QVariant(double(a.Vydej)));
    set("CaCastkaZn", double(a.Zn));
    set("CaKurzMn", double(KurzMnOf(row)));
    set("CaCastkaVlastniZn", double(a.VlastniZn));
}

// --- checks ---------------------------------------------------------------------------------------

std::vector<TCheck> Checks(TdmL& m)
{
    using K = TMsgKind;
    std::vector<TCheck> c;
    // A whole-record finding that names a field is run by that field's
    // validation too, where it cannot fail (the designation is not empty
    // there; the VAT date has no checks of its own).
    auto add = [&c](K kind, const char* field, std::function<QString(const TCheckContext&)> test) {
        // Each test returns the message to show, and an empty string means the record passed. A
        // new test must therefore return QString() on every path that is in order.
        c.push_back({kind, QLatin1String(field), std::move(test)});
    };
    add(K::mkError, "Doklad",
        [](const TCheckContext& x) {
            return x.Field(QStringLiteral("Doklad")).AsString().isEmpty()
                       ? QStringLiteral("Nezadané označení dokladu. Zadejte jej, nebo vyberte ze seznamu dokladových "
                                        "řad. Pro nové záznamy vyberte dokladovou řadu v obsahu, doklad se bude plnit "
                                        "automaticky.")
                       : QString();
        });
    // The designation against the series list, the agenda and the series
    // chosen in the cash window (asked only while it is open); it gives up to
    // two lines.
    for (TCheck& check : DokladChecks(m, QStringLiteral("Doklad"), QStringLiteral("P"), kPokladnaFormClass))
        c.push_back(std::move(check));
    c.push_back(DruhCheck(m));
    add(K::mkError, "ZpusobUctovani", [](const TCheckContext& x) {
        const QString z = x.Field(QStringLiteral("ZpusobUctovani")).AsString();
        // The comparison is case-sensitive, so a lower-case letter would be refused; the
        // UpCaseText handler attached to this field in PokladnaRules works on the typed text. An
        // empty value is refused too, with nothing in place of %1.
        if (QStringList{"A", "D", "P", "N"}.contains(z) && !z.isEmpty())
            return QString();
        return QStringLiteral("Chybný způsob účtování %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní části "
                              "formuláře).")
            .arg(z);
    });
    c.push_back(SmerPlatbyCheck());
    c.push_back(SmerDruhuCheck(m));
    c.push_back(SloupecDruhuCheck(m));
    c.push_back(SloupecCheck(m));
    for (TCheck& check : VatDateChecks())
        c.push_back(std::move(check));
    add(K::mkWarning, "TypDPH", [&m](const TCheckContext& x) {
        const QString typ = x.Field(QStringLiteral("TypDPH")).AsString();
        // An empty type is accepted, and the list is read only for a filled one. This is a warning
        // and not an error, unlike the posting way above.
        if (typ.isEmpty() || ReadByKey(m.taSDph(), {QStringLiteral("TypDPH")}, {typ}))
            return QString();
        return QStringLiteral("Typ DPH %1 není v seznamu skupin DPH. Opravte typ DPH nebo jej doplňte do seznamu "
                              "skupin DPH.")
            .arg(typ);
    });
    add(K::mkWarning, "Castka", [&m](const TCheckContext& x) {
        // The comparison applies only to documents with a VAT date. Without one the total may
        // differ from the parts, as when only Castka is filled in.
        if (x.Field(QStringLiteral("DatumDPH")).IsNull())
            return QString();
        const QString typ = x.Field(QStringLiteral("TypDPH")).AsString();
        const auto skupina = typ.isEmpty() ? std::nullopt : ReadByKey(m.taSDph(), {QStringLiteral("TypDPH")}, {typ});
        // A group marked Zahranicni is exempt from the comparison. A type that is not in the list
        // does not exempt the document: skupina is empty then, and the amounts are still compared.
        if (skupina && skupina->AsBoolean(QStringLiteral("Zahranicni")))
            return QString();
        // Compared at hundredths: 100.10 + 21.02 is 121.12, a cent apart is not.
        if (SameAmount(x.Field(QStringLiteral("Castka")).AsFloat(), CelkemV(x.DataSet).value_or(0)))
            return QString();
        return QStringLiteral("Celková částka neodpovídá součtu základů daně, DPH a nezdanitelného plnění. "
                              "Zkontrolujte zda chcete záznam takto ponechat.");
    });
    return c;
}

// --- field reactions ------------------------------------------------------------------------------

void DokladChange(TdmL& m, db::TField& doklad)
{
    // The exchange rate is taken only when KeepChangedDoklad returns true, because it belongs to
    // the currency of the series. On false nothing more is changed here.
    if (KeepChangedDoklad(m, doklad, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), m.NazevPokladna))
        TakeKurz(m, doklad.DataSet());
}

// The paid document chosen: its kind, text and remaining amount (read fresh
// by key: another station's payment that has committed is not paid twice).
void DokladSChange(TdmL& m, db::TField& dokladS)
{
    const QString caption = m.NazevPokladna;
    // No value means there is nothing to take over, and the document keeps its kind, text and
    // amount.
    const auto pz = PZToOverwrite(m, dokladS, caption, QStringLiteral("taPokladna"));
    if (!pz)
        return;
    db::TDataSet& ds = dokladS.DataSet();
    // Setting Druh runs DruhChange, which fills SmerPlatby and possibly Sloupec from the kind's
    // row. The events must therefore still be attached at this point; they are detached only for
    // the VAT parts below.
    ds.FieldByName(QStringLiteral("Druh")).SetAsString(pz->AsString(QStringLiteral("Druh")));
    SetFieldText(ds.FieldByName(QStringLiteral("Text")), pz->AsString(QStringLiteral("Text")));
    // The remaining amount is in the paid document's currency, so it can be copied only if the
    // series of the cash document has the same one. Otherwise Castka is left as it is and the user
    // is asked to fill it in.
    if (MenaRady(m, FieldText(ds, "DoklRada")) != pz->AsString(QStringLiteral("Mena"))) {
        const QString text =
            QStringLiteral("Měna závazku je jiná než je měna v převodním příkazu, doplňte uhrazovanou částku ručně.");
        // The question's key contains the paid designation. The handler captures copies of the
        // caption and text, so it does not depend on this function's local variables when it runs.
        m.AskOutsideTransaction(QStringLiteral("taPokladna.DokladS.Mena:%1").arg(dokladS.AsString()),
                                [caption, text] {
                                    sys::WarningBox(caption, text, sys::MB_OK);
                                    return false;
                                });
    } else {
        // The difference is taken to whole hundredths before it is stored, which drops binary
        // rounding noise: 1210.00 less 500.50 gives 70950 hundredths, stored as 709.50. Setting
        // Castka then runs CastkaVlastniChange, so the amount in the firm's currency follows.
        const qint64 zbyva = ToHundredths(pz->AsFloat(QStringLiteral("Celkem")) - pz->AsFloat(QStringLiteral("Uhrazeno")));
        ds.FieldByName(QStringLiteral("Castka")).SetAsFloat(FromHundredths(zbyva));
    }
    // The firm's type is read fresh and not from the shown cursor. For any type other than J the
    // reaction ends here, and the VAT parts are not copied.
    const TFirmValues firm = TRulesBinding::ReadFirm();
    if (firm.TypOrganizace() != QLatin1String("J"))
        return;
    // The VAT parts as the paid document has them, without recomputing one
    // from another.
    lib::TStoreEvents quiet(ds);
    // With the change events attached, writing ZaklDPHz would run ZakladChange, which computes
    // DPHz from the current rate and could replace the tax just copied. Validation is off as well,
    // since DPHValidate would otherwise see the parts half copied.
    quiet.Detach(lib::seOnValidate | lib::seOnChange);
    for (const QString& name : VatParts()) {
        db::TField& f = ds.FieldByName(name);
        // A part that is null in the paid document is cleared, not stored as 0, and an older value
        // in this document does not survive either.
        if (pz->IsNull(name))
            f.Clear();
        else
            f.SetAsFloat(double(pz->AsFloat(name)));
    }
}

// Copies the partner's address into the document. An empty or unknown code does not end the
// reaction early: all the address fields are then emptied, so the previous partner's address
// cannot stay beside a new code.
void FirmaChange(TdmL& m, db::TField& firma)
{
    db::TDataSet& ds = firma.DataSet();
    const auto adresa = firma.AsString().isEmpty()
                            ? std::nullopt
                            : ReadByKey(m.taAdresy(), {QStringLiteral("Firma")}, {firma.AsString()});
    auto value = [&adresa](const char* name) {
        return adresa ? adresa->AsString(QLatin1String(name)) : QString();
    };
    // The full name as the address book shows it: its four parts joined by
    // single blanks, an empty part keeping its blank.
    const QString jmeno = adresa ? QStringList{value("Titul"), value("KrestniJmeno"), value("Prijmeni"),
                                               value("ZaPrijmenim")}
                                       .join(QLatin1Char(' '))
                                 : QString();
    SetFieldText(ds.FieldByName(QStringLiteral("FirmaNazev")), value("Nazev"));
    // Four empty parts join to three blanks, which would look like a filled name; the trimmed text
    // is used only for this test. With an empty title, first name A, surname B and an empty last
    // part, the stored text is " A B ", blanks kept.
    SetFieldText(ds.FieldByName(QStringLiteral("FirmaJmeno")), jmeno.trimmed().isEmpty() ? QString() : jmeno);
    SetFieldText(ds.FieldByName(QStringLiteral("FirmaUlice")), value("Ulice"));
    SetFieldText(ds.FieldByName(QStringLiteral("FirmaMisto")), value("Misto"));
    SetPostalCode(ds.FieldByName(QStringLiteral("FirmaPSC")), value("PSC"));
    SetFieldText(ds.FieldByName(QStringLiteral("FirmaStat")), value("Stat"));
    SetFieldText(ds.FieldByName(QStringLiteral("FirmaICO")), value("ICO"));
    SetFieldText(ds.FieldByName(QStringLiteral("FirmaDIC")), value("DIC"));
}

// Takes the payment direction and the column from the chosen kind. A kind that is not in the list
// leaves both as they were.
void DruhChange(TdmL& m, db::TField& field)
{
    const auto druh = DruhRow(m, field.AsString());
    if (!druh)
        return;
    db::TDataSet& ds = field.DataSet();
    ds.FieldByName(QStringLiteral("SmerPlatby")).SetAsString(druh->AsString(QStringLiteral("SmerPlatby")));
    // The column is taken over only when IsPodvojne is false; otherwise Sloupec keeps its present
    // value.
    if (!m.IsPodvojne())
        SetFieldText(ds.FieldByName(QStringLiteral("Sloupec")), druh->AsString(QStringLiteral("Sloupec")));
}

// The shared reaction of Castka, Kurz and KurzMn: whichever changes, CastkaVlastni is computed
// again from all three, so it does not matter in which order they are filled in. If the conversion
// fails, the old CastkaVlastni stays and the reason is shown.
void CastkaVlastniChange(TdmL& m, db::TField& field)
{
    db::TDataSet& ds = field.DataSet();
    double prepocteno = 0;
    QString chyba;
    if (m.PrepocetMeny(MenaRady(m, FieldText(ds, "DoklRada")), ds.FieldByName(QStringLiteral("KurzMn")).AsFloat(),
                       ds.FieldByName(QStringLiteral("Kurz")).AsFloat(), ds.FieldByName(QStringLiteral("Castka")).AsFloat(),
                       prepocteno, chyba)) {
        ds.FieldByName(QStringLiteral("CastkaVlastni")).SetAsFloat(prepocteno);
        return;
    }
    const QString caption = m.NazevPokladna;
    m.AskOutsideTransaction(QStringLiteral("taPokladna.PrepocetMeny:%1").arg(chyba), [caption, chyba] {
        sys::WarningBox(caption, chyba, sys::MB_OK);
        return false;
    });
}

// Computes one tax amount from its base. The caller pairs the base with the name of its tax field
// and its rate function, so both rates share one formula.
void ZakladChange(db::TField& zaklad, const char* dph, double (*sazba)(lib::TDateTime))
{
    db::TDataSet& ds = zaklad.DataSet();
    db::TField& f = ds.FieldByName(QLatin1String(dph));
    // An emptied base empties its tax too. Going on would store a computed number where the
    // document has no such part.
    if (zaklad.IsNull()) {
        f.Clear();
        return;
    }
    const lib::TDateTime datum = DateOf(ds.FieldByName(QStringLiteral("DatumDPH")));
    // The rate valid on the VAT date is a percentage: a base of 1234.50 at 21 gives 259.245, which
    // RoundDPHFirma then rounds. The suggested DPHz and DPHs use the same formula, so change them
    // together.
    f.SetAsFloat(RoundDPHFirma(double(static_cast<long double>(sazba(datum)) * zaklad.AsFloat() / 100.0L)));
}

void DatumDPHChange(db::TField& datumDPH)
{
    // Only an emptied date has an effect here. Replacing one date with another does not recompute
    // the tax amounts; ZakladChange does that when a base changes.
    if (!datumDPH.IsNull())
        return;
    db::TDataSet& ds = datumDPH.DataSet();
    ds.FieldByName(QStringLiteral("TypDPH")).Clear();
    for (const QString& name : VatParts())
        ds.FieldByName(name).Clear();
}

void VarSymChange(TdmL& m, db::TField& varSym)
{
    const QString symbol = varSym.AsString();
    // The payable is chosen only if the symbol is unique. With a count of 2 the first match would
    // be arbitrary, so the user has to pick the document.
    if (symbol.isEmpty() || m.CountVarSym(symbol) != 1)
        return;
    const auto pz = ReadByKey(m.taPZ(), {QStringLiteral("VarSym")}, {symbol});
    // Setting DokladS does the rest through its own events: the validation splits it into
    // DoklSRada and DoklSCislo, then DokladSChange takes over the kind, the text and the amount
    // still to pay.
    if (pz)
        varSym.DataSet().FieldByName(QStringLiteral("DokladS")).SetAsString(pz->AsString(QStringLiteral("DokladS")));
}

// --- journal --------------------------------------------------------------------------------------

TDenikRadek DenikRadek(const TRecordValues& d)
{
    // DocumentRow supplies the base of the row, and the assignments below replace the fields that
    // the cash book determines itself. The order matters, since DocumentRow afterwards would
    // overwrite them.
    TDenikRadek r = DocumentRow(d);
    auto s = [&d](const char* name) { return d.AsString(QLatin1String(name)); };
    r.Klic = 0;
    // An empty date turns into an invalid QDate, so DatumDPH of a document without VAT reaches the
    // posting as invalid and not as some default day.
    r.Datum = d.Value(QStringLiteral("Datum")).toDate();
    r.Agenda = QStringLiteral("P");
    r.Doklad = s("Doklad");
    r.DatumDPH = d.Value(QStringLiteral("DatumDPH")).toDate();
    r.TypDPH = s("TypDPH");
    // The VAT parts in the firm's own currency, as the row's total.
    auto own = [&d](const char* name) { return OwnCurrencyPart(d, QLatin1String(name)); };
    r.ZaklDPHz = own("ZaklDPHz");
    r.DPHz = own("DPHz");
    r.ZaklDPHs = own("ZaklDPHs");
    r.DPHs = own("DPHs");
    r.BezDane = own("BezDane");
    return r;
}

} // namespace

TDenikRadek PokladnaDenikRadek(const TRecordValues& document)
{
    return DenikRadek(document);
}

// The handlers below hold the module by reference, so the module has to outlive the returned
// rules. Building them touches no document; the handlers do their work when the table's events
// call them.
TTableRules PokladnaRules(TdmL& m)
{
    TTableRules r;
    r.Caption = [&m] { return m.NazevPokladna; };
    r.FormClass = kPokladnaFormClass;
    r.StoresMessages = true;
    r.SkipOutsidePeriod = true;
    r.ValidatedFields = {QStringLiteral("Doklad"), QStringLiteral("Druh"), QStringLiteral("ZpusobUctovani"), QStringLiteral("Sloupec"),
                         QStringLiteral("UcetMD"), QStringLiteral("UcetD")};
    for (const char* name : {"Datum", "DatumDPH"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::DatumSetText);
    for (const char* name : {"Druh", "SmerPlatby", "TypDPH", "ZpusobUctovani", "Sloupec"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::UpCaseText);
    r.PostCodeLists = [] { return PostCiselnikyAPZ(); };
    r.RequiredFields = {QStringLiteral("Doklad"), QStringLiteral("Datum"), QStringLiteral("Druh")};
    r.Checks = Checks(m);

    // The designations are split in their validation: a refused one leaves
    // the field and its two parts as they were.
    auto split = [&m](const char* rada, const char* cislo) {
        // The lambda keeps the two name pointers, not copies of the text. Pass only string
        // literals or other storage that lives as long as the rules.
        return [&m, rada, cislo](db::TField& f) {
            db::TDataSet& ds = f.DataSet();
            m.SplitDokladFields(f, m.NazevPokladna, ds.FieldByName(QLatin1String(rada)),
                                ds.FieldByName(QLatin1String(cislo)));
        };
    };
    r.FieldValidations.emplace_back(QStringLiteral("Doklad"), split("DoklRada", "DoklCislo"));
    r.FieldValidations.emplace_back(QStringLiteral("DokladS"), split("DoklSRada", "DoklSCislo"));
    for (const char* name : {"DatumDPH", "TypDPH", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
        r.FieldValidations.emplace_back(QLatin1String(name), [&m](db::TField& f) { DPHValidate(m, f, m.NazevPokladna); });

    // Reactions can start one another: VarSym sets DokladS, which sets Druh and Castka, and these
    // set SmerPlatby, Sloupec and CastkaVlastni. The chain ends there because those three have no
    // reaction in this list. Before adding one, check that it does not lead back to a field
    // earlier in the chain.
    r.FieldChanges = {
        {QStringLiteral("Doklad"), [&m](db::TField& f) { DokladChange(m, f); }},
        {QStringLiteral("DokladS"), [&m](db::TField& f) { DokladSChange(m, f); }},
        {QStringLiteral("Firma"), [&m](db::TField& f) { FirmaChange(m, f); }},
        {QStringLiteral("Druh"), [&m](db::TField& f) { DruhChange(m, f); }},
        {QStringLiteral("Castka"), [&m](db::TField& f) { CastkaVlastniChange(m, f); }},
        {QStringLiteral("Kurz"), [&m](db::TField& f) { CastkaVlastniChange(m, f); }},
        {QStringLiteral("KurzMn"), [&m](db::TField& f) { CastkaVlastniChange(m, f); }},
        {QStringLiteral("ZaklDPHz"), [](db::TField& f) { ZakladChange(f, "DPHz", &SazbaDPHz); }},
        {QStringLiteral("ZaklDPHs"), [](db::TField& f) { ZakladChange(f, "DPHs", &SazbaDPHs); }},
        {QStringLiteral("DatumDPH"), [](db::TField& f) { DatumDPHChange(f); }},
        {QStringLiteral("VarSym"), [&m](db::TField& f) { VarSymChange(m, f); }},
    };

    // The names CalcFields sets have to be declared here. A field added there needs an entry with
    // its type, and for a text a size that holds the longest value.
    r.CalculatedFields = {
        {QStringLiteral("CaNazevDruhu"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaMena"), db::TFieldType::ftString, 3, {}},
        {QStringLiteral("CaSazbaDPHz"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("CaSazbaDPHs"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("CaOznDPHz"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaOznDPHs"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaOznDPH0"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaCelkemV"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
        {QStringLiteral("CaSmerPlatbyNazev"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaNazevSloupce"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaCastkaPrijem"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
        {QStringLiteral("CaCastkaVydej"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
        {QStringLiteral("CaCastkaPS"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
        {QStringLiteral("CaNazevTypuDPH"), db::TFieldType::ftString, 18, {}},
        {QStringLiteral("CaCastkaZn"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
        {QStringLiteral("CaKurzMn"), db::TFieldType::ftFloat, 0, {}},
        {QStringLiteral("CaCastkaVlastniZn"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
    };
    // The targets are held by a shared pointer, so they last from one row to the next and copies
    // of this handler use the same ones.
    r.CalcFields = [&m, targets = std::make_shared<TCalcTargets>()](db::TDataSet& ds) { CalcFields(m, ds, *targets); };

    r.NewRecord = [&m](db::TDataSet& ds) {
        // A new document's values are not the user's entries: no validation.
        lib::TStoreEvents quiet(ds);
        // Only validation is detached; change reactions stay attached while the new values are
        // set.
        quiet.Detach(lib::seOnValidate);
        SetPristiDoklad(m, ds, QStringLiteral("Doklad"), QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"));
        const auto firm = ReadFirst(m.taFirma());
        SetFieldText(ds.FieldByName(QStringLiteral("ZpusobUctovani")),
                firm ? firm->AsString(QStringLiteral("ImplZpusobUctovani")) : QString());
        // A new document starts as not posted. Writes sets A once the journal step has succeeded.
        ds.FieldByName(QStringLiteral("Uctovano")).SetAsString(QStringLiteral("N"));
    };

    r.DefaultValue = [&m](db::TField& field, QVariant& value) {
        db::TDataSet& ds = field.DataSet();
        const QString name = field.FieldName();
        // Field names are matched without regard to case. A field that no branch handles leaves
        // value as the caller passed it.
        auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        const auto druh = DruhRow(m, FieldText(ds, "Druh"));
        // Kept as a function so that the currency list is read only for Kurz and KurzMn, while the
        // kind's row above is read on every call because several branches use it.
        const auto mena = [&] { return ReadByKey(m.taMeny(), {QStringLiteral("Mena")}, {MenaRady(m, FieldText(ds, "DoklRada"))}); };
        const lib::TDateTime datumDPH = DateOf(ds.FieldByName(QStringLiteral("DatumDPH")));
        if (is("ParZnak")) {
            value = FieldText(ds, "DokladS");
        } else if (is("Kurz")) {
            if (const auto row = mena())
                value = row->Value(QStringLiteral("Kurz"));
        } else if (is("KurzMn")) {
            if (const auto row = mena())
                value = row->Value(QStringLiteral("Mnozstvi"));
        } else if (is("Text")) {
            value = druh ? druh->AsString(QStringLiteral("Nazev")) : QString();
        } else if (is("DatumDPH")) {
            // The document's own date is offered as the VAT date only if the kind has a VAT type.
            // Other kinds get no suggestion, and without a VAT date TypDPH gets none either.
            if (druh && !druh->AsString(QStringLiteral("TypDPH")).isEmpty())
                value = ds.FieldByName(QStringLiteral("Datum")).Value();
        } else if (is("TypDPH")) {
            if (datumDPH > 0)
                value = druh ? druh->AsString(QStringLiteral("TypDPH")) : QString();
        } else if (is("DPHz")) {
            value = RoundDPHFirma(double(static_cast<long double>(SazbaDPHz(datumDPH))
                                         * ds.FieldByName(QStringLiteral("ZaklDPHz")).AsFloat() / 100.0L));
        } else if (is("DPHs")) {
            value = RoundDPHFirma(double(static_cast<long double>(SazbaDPHs(datumDPH))
                                         * ds.FieldByName(QStringLiteral("ZaklDPHs")).AsFloat() / 100.0L));
        } else if (is("Castka")) {
            // This is the same sum the Castka check compares with, so an accepted suggestion
            // passes that check as long as the parts are not changed afterwards.
            const auto celkem = CelkemV(ds);
            value = celkem ? QVariant(double(*celkem)) : QVariant();
        } else if (is("CastkaVlastni")) {
            // The rate applies to KurzMn units of the foreign currency: 5000 at a rate of 6.50 for
            // 100 units gives 5000 * 6.50 / 100 = 325.
            value = double(static_cast<long double>(ds.FieldByName(QStringLiteral("Castka")).AsFloat())
                           * ds.FieldByName(QStringLiteral("Kurz")).AsFloat() / KurzMnOf(TRecordValues::Current(ds)));
        } else if (is("SmerPlatby")) {
            value = druh ? druh->AsString(QStringLiteral("SmerPlatby")) : QString();
        } else if (is("Sloupec")) {
            value = druh ? druh->AsString(QStringLiteral("Sloupec")) : QString();
        }
    };

    // The journal row first, inside the save: it commits with the document or
    // not at all. A successful posting step marks the document posted.
    r.Writes = [&m](db::TDataSet& ds, const TFirmValues& firm) {
        const TRulesBinding* b = TRulesBinding::Of(ds);
        // The values from before the edit come from the table's binding. If they are empty, the
        // posting below is marked as new and its old way, series and number are empty too.
        const TRecordValues old = b ? b->OldValues() : TRecordValues();
        const TRecordValues now = TRecordValues::Current(ds);
        TDenikPosting p;
        p.Caption = m.NazevPokladna;
        p.ZpusobUctovani = now.AsString(QStringLiteral("ZpusobUctovani"));
        p.IsNew = old.IsEmpty();
        p.OldZpusobUctovani = old.AsString(QStringLiteral("ZpusobUctovani"));
        p.Rada = now.AsString(QStringLiteral("DoklRada"));
        p.Cislo = now.AsString(QStringLiteral("DoklCislo"));
        // The old designation travels with the new one because the user may have renumbered the
        // document. The posting then knows both, for instance number 12 as stored and 13 as it
        // will be.
        p.OldRada = old.AsString(QStringLiteral("DoklRada"));
        p.OldCislo = old.AsString(QStringLiteral("DoklCislo"));
        p.Row = DenikRadek(now);
        // The exception ends the save when the posting reports failure, before Uctovano is marked,
        // so a document is not stored as posted without its journal step.
        if (!PostDenik(m, p, firm))
            throw db::EAbort();
        // The document's own row is written after this handler, so the mark is stored by that same
        // write and needs no second save.
        ds.FieldByName(QStringLiteral("Uctovano")).SetAsString(QStringLiteral("A"));
    };
    // The delete takes the journal row at the stored designation with it,
    // whatever the posting way.
    r.Deletes = [&m](db::TDataSet& ds, const TFirmValues& firm) {
        // The database and the record id are available only from a TTable. For another kind of
        // data set, or when IsPodvojne holds for the firm, no journal row is removed here.
        auto* table = dynamic_cast<db::TTable*>(&ds);
        if (!table || IsPodvojne(firm))
            return;
        db::TDatabase& database = *table->Database();
        database.StartTransaction();
        try {
            // Read inside the delete's transaction: the row as stored now.
            const auto stored = ReadByRid(*table, table->CurrentRid());
            if (stored
                && !UnpostDenik(m, m.NazevPokladna, stored->AsString(QStringLiteral("DoklRada")),
                                stored->AsString(QStringLiteral("DoklCislo")), 0, firm))
                throw db::EAbort();
            database.Commit();
        } catch (...) {
            // A failure, including the EAbort above, undoes the journal change and is passed on,
            // so the caller learns that the delete must not go ahead.
            database.Rollback();
            throw;
        }
    };
    r.Cumulations = DokladCumulations(m);
    r.Numbering = std::make_pair(QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"));
    r.DuplicateNumber = TDuplicateNumber{};
    return r;
}

// --- the module's operations ------------------------------------------------------------------------

namespace {

// The rules must already be attached to taPokladna when any of the operations below is called; the
// binding is dereferenced without a test.
TRulesBinding& Binding(const TdmL& module)
{
    return *module.Rules(module.taPokladna());
}

} // namespace

// Calculates directly, without the binding, so unlike the operations below it does not need the
// rules to be attached.
void TdmL::taPokladnaCalcFields(db::TDataSet& dataSet)
{
    TCalcTargets targets; // the module's own call: found for this row
    CalcFields(*this, dataSet, targets);
}

void TdmL::taPokladnaDefaultValue(db::TField& field, QVariant& value)
{
    Binding(*this).DefaultValue(field, value);
}

bool TdmL::taPokladnaCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(*this).CheckErrs(errors, field);
}

bool TdmL::taPokladnaCheckWarns(data::TMsgList& warnings, db::TField* field)
{
    return Binding(*this).CheckWarns(warnings, field);
}

bool TdmL::taPokladnaMsgs(data::TMsgList& errors, data::TMsgList& warnings, db::TField* field)
{
    // The binding reports three kinds of message, but this operation has no parameter for tips.
    // They are collected here and dropped, so a caller sees errors and warnings only.
    data::TMsgList tips;
    return Binding(*this).Msgs(errors, warnings, tips, field);
}

bool TdmL::taPokladnaCalcMsgs(db::TField* field)
{
    return Binding(*this).CalcMsgs(field);
}

void TdmL::taPokladnaAditivni(bool remove)
{
    Binding(*this).Aditivni(remove);
}

} // namespace orbela::ledger
