/*
 * Builds the rule set through which the internal documents' table calculates, validates and fills
 * its records. A typed designation passes first through its validation, which splits it into
 * series and number, and then through its change reaction. The partner and currency shown in a row
 * are looked up for display from the codes the document stores. The rules hold the module by
 * reference, so it must outlive them.
 */
#include "ledger/rules/IntDoklRules.h"

#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/AdresyRules.h"
#include "ledger/rules/DokladRules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/ReadCache.h"
#include "lib/table/StoreEvents.h"

namespace orbela::ledger {

namespace {

void CalcFields(TdmL& m, db::TDataSet& ds)
{
    auto set = [&ds](const char* name, const QVariant& value) { ds.FieldByName(QLatin1String(name)).SetValue(value); };
    // Every row a grid shows is calculated: the partner's and the series'
    // rows come from the module's read cache.
    TReadCache& reads = m.Reads();
    const QString firma = ds.FieldByName(QStringLiteral("Firma")).AsString();
    // An empty partner code skips the lookup. Without a row, the fields below become empty text,
    // so nothing of a previously calculated row remains.
    const auto adresa = firma.isEmpty() ? std::nullopt : reads.ByKey(m.taAdresy(), QStringLiteral("Firma"), firma);
    auto value = [&adresa](const char* name) { return adresa ? adresa->AsString(QLatin1String(name)) : QString(); };
    set("CaFirmaNazev", value("Nazev"));
    set("CaFirmaJmeno", adresa ? CeleJmeno(*adresa) : QString());
    set("CaFirmaMisto", value("Misto"));
    set("CaFirmaICO", value("ICO"));
    set("CaFirmaDIC", value("DIC"));
    const QString rada = ds.FieldByName(QStringLiteral("DoklRada")).AsString();
    set("CaMena", MenaRady(m, rada, reads));
    const db::TField& castka = ds.FieldByName(QStringLiteral("Castka"));
    // The sign comes from the direction alone: 150 with "V" shows as -150, with any other or an
    // empty direction as 150. An empty amount stays empty instead of becoming 0.
    const bool vydej = ds.FieldByName(QStringLiteral("SmerPlatby")).AsString() == QLatin1String("V");
    set("CaCastkaZn", castka.IsNull() ? QVariant() : QVariant(vydej ? -castka.AsFloat() : castka.AsFloat()));
}

} // namespace

TTableRules IntDoklRules(TdmL& m)
{
    TTableRules r;
    r.Caption = [] { return kIntDoklCaption; };
    // Nothing is checked on save: a kind missing from the list is saved as it is.
    r.CheckOnSave = false;
    r.TextHandlers.emplace_back(QStringLiteral("Datum"), &TdmL::DatumSetText);
    // CalcFields compares "SmerPlatby" with a capital "V" exactly, so the case of the typed code
    // decides the sign of the amount shown.
    for (const char* name : {"Druh", "SmerPlatby", "Sloupec"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::UpCaseText);
    r.PostCodeLists = [] { return PostCiselnikyAPZ(); };

    // Both designations are split in their validation: a series missing from
    // the list is refused and the field keeps its former value and parts.
    auto split = [&m](const char* rada, const char* cislo) {
        // The two names are kept as plain pointers, which is sound only because string literals
        // are passed in.
        return [&m, rada, cislo](db::TField& f) {
            db::TDataSet& ds = f.DataSet();
            m.SplitDokladFields(f, kIntDoklCaption, ds.FieldByName(QLatin1String(rada)),
                                ds.FieldByName(QLatin1String(cislo)));
        };
    };
    r.FieldValidations.emplace_back(QStringLiteral("Doklad"), split("DoklRada", "DoklCislo"));
    // The paid document's designation is only split: nothing is copied from it.
    r.FieldValidations.emplace_back(QStringLiteral("DokladS"), split("DoklSRada", "DoklSCislo"));
    r.FieldChanges = {
        {QStringLiteral("Doklad"),
         [&m](db::TField& f) {
             KeepChangedDoklad(m, f, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), kIntDoklCaption);
         }},
    };

    // These names must match the ones CalcFields sets, since it finds its targets by name.
    r.CalculatedFields = {
        {QStringLiteral("CaFirmaNazev"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaFirmaJmeno"), db::TFieldType::ftString, 40, {}},
        {QStringLiteral("CaFirmaMisto"), db::TFieldType::ftString, 35, {}},
        {QStringLiteral("CaFirmaICO"), db::TFieldType::ftString, 8, {}},
        {QStringLiteral("CaFirmaDIC"), db::TFieldType::ftString, 14, {}},
        {QStringLiteral("CaMena"), db::TFieldType::ftString, 3, {}},
        {QStringLiteral("CaCastkaZn"), db::TFieldType::ftFloat, 0, QStringLiteral("#,##0.00")},
    };
    r.CalcFields = [&m](db::TDataSet& ds) { CalcFields(m, ds); };

    r.NewRecord = [&m](db::TDataSet& ds) {
        lib::TStoreEvents quiet(ds);
        // The designation set next is not put through the split validation. Only validation is
        // detached, so the change reaction of "Doklad" still runs.
        quiet.Detach(lib::seOnValidate);
        SetPristiDoklad(m, ds, QStringLiteral("Doklad"), QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"));
        const auto firm = ReadFirst(m.taFirma());
        const QString way = firm ? firm->AsString(QStringLiteral("ImplZpusobUctovani")) : QString();
        db::TField& zpusob = ds.FieldByName(QStringLiteral("ZpusobUctovani"));
        // A missing firm record and an empty setting both leave the field null. Otherwise only the
        // first character is kept, so "PX" would be stored as "P".
        if (way.isEmpty())
            zpusob.Clear();
        else
            zpusob.SetAsString(way.left(1));
        ds.FieldByName(QStringLiteral("Uctovano")).SetAsString(QStringLiteral("N"));
    };

    // The default names already fit this table's designation and its parts, and with no Offer
    // condition the next number is offered on every key violation.
    r.DuplicateNumber = TDuplicateNumber{};
    return r;
}

// Shares the calculation with the rule above, so both ways in give the same values.
void TdmL::taIntDoklCalcFields(db::TDataSet& dataSet)
{
    CalcFields(*this, dataSet);
}

} // namespace orbela::ledger
