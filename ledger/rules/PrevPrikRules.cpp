// The payment orders ("LPrePr.DB") and their items ("LPrePrP.DB"). An item's
// save or delete carries its order with it: the order's count, sum and common
// constant symbol are recomputed from the stored items inside the item's
// transaction and the order is saved there through its own rules, so the
// items and the order's sums always agree.

#include "ledger/rules/PrevPrikRules.h"

#include "data/forms/FormRegistry.h"
#include "data/global/Modules.h"
#include "data/system/TdmLsys.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/AdresyRules.h"
#include "ledger/rules/DocumentItems.h"
#include "ledger/rules/DokladRules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/Totals.h"
#include "ledger/rules/WriteBeside.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/Session.h"

namespace orbela::ledger {

namespace {

const QStringList kDoklad{QStringLiteral("DoklRada"), QStringLiteral("DoklCislo")};

// --- the order saved inside an item's save or delete ----------------------------------------------

// The order as it was before an item's save or delete saved it, and the
// item in flight.
TDocumentOfItems& Doc()
{
    static TDocumentOfItems doc;
    return doc;
}

const QString kNotFound = QStringLiteral("Příkaz k úhradě položky nebyl nalezen.");

// --- checks ---------------------------------------------------------------------------------------

// The required-value check of one field, as a case of the table.
TCheck Required(const char* name)
{
    const QString field = QLatin1String(name);
    return {TMsgKind::mkError, field, [field](const TCheckContext& x) {
                data::TMsgList lines;
                int count = 0;
                CheckRequired(x.Field(field), lines, count);
                return lines.Texts().value(0);
            }};
}

std::vector<TCheck> PrevPrikChecks(TdmL& m)
{
    std::vector<TCheck> c;
    auto add = [&c](const char* field, std::function<QString(const TCheckContext&)> test) {
        c.push_back({TMsgKind::mkError, QLatin1String(field), std::move(test)});
    };
    // Findings about the whole record name their field: its validation runs
    // them too, where they cannot fail (the field is not empty there).
    add("Doklad", [](const TCheckContext& x) {
        return x.Field(QStringLiteral("Doklad")).AsString().isEmpty()
                   ? QStringLiteral("Nezadané označení dokladu. Zadejte jej, nebo vyberte ze seznamu dokladových řad. "
                                    "Pro nové záznamy vyberte dokladovou řadu v obsahu, doklad se bude plnit "
                                    "automaticky.")
                   : QString();
    });
    add("KodBanky", [](const TCheckContext& x) {
        return !x.Field(QStringLiteral("BaUcet")).AsString().isEmpty()
                       && x.Field(QStringLiteral("KodBanky")).AsString().isEmpty()
                   ? QStringLiteral("Neúplné číslo bankovního účtu - chybí kód banky. Zadejte kód banky do "
                                    "odpovídajícího údaje.")
                   : QString();
    });
    add("BaUcet", [](const TCheckContext& x) {
        return x.Field(QStringLiteral("BaUcet")).AsString().isEmpty()
                       && !x.Field(QStringLiteral("KodBanky")).AsString().isEmpty()
                   ? QStringLiteral("Neúplné číslo bankovního účtu - chybí číslo účtu. Zadejte číslo účtu do "
                                    "odpovídajícího údaje.")
                   : QString();
    });
    // The designation against the series list, the agenda and the series
    // chosen in the window (asked only while it is open); up to two lines.
    for (TCheck& check : DokladChecks(m, QStringLiteral("Doklad"), QStringLiteral("PP"), kPrevPrikFormClass))
        c.push_back(std::move(check));
    for (TCheck& check : UcetChecks())
        c.push_back(std::move(check));
    for (const char* name : {"Doklad", "Datum", "BaUcet", "KodBanky"})
        c.push_back(Required(name));
    return c;
}

std::vector<TCheck> PrevPrikPChecks()
{
    std::vector<TCheck> c = UcetChecks();
    for (const char* name : {"BaUcet", "KodBanky"})
        c.push_back(Required(name));
    return c;
}

// --- suggested values -----------------------------------------------------------------------------

void DefaultValue(TdmL& m, db::TField& field, QVariant& value)
{
    const QString name = field.FieldName();
    auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    const bool header = &field.DataSet() == &m.taPrevPrik();
    if (header && (is("Datum") || is("DatumSpl"))) {
        value = lib::DateTimeToQDate(lib::Today());
    } else if (header && is("Mena")) {
        const auto firm = ReadFirst(m.taFirma());
        value = firm ? firm->AsString(QStringLiteral("Mena")) : QString();
    } else if (!header && is("KonSym")) {
        const auto firm = ReadFirst(m.taFirma());
        value = firm ? firm->AsString(QStringLiteral("ImplKonSym")) : QString();
    }
}

// --- field reactions ------------------------------------------------------------------------------

// The firm's own account chosen by its short name: the bank, the account and
// its specific symbol (emptied when no account has the name).
void NazevUctuChange(TdmL& m, db::TField& nazev)
{
    if (nazev.AsString().isEmpty())
        return;
    db::TDataSet& ds = nazev.DataSet();
    const auto ucet = ReadByKey(m.taFirmaUct(), {QStringLiteral("NazevUctu")}, {nazev.AsString()});
    auto value = [&ucet](const char* name) { return ucet ? ucet->AsString(QLatin1String(name)) : QString(); };
    const QString kod = value("KodBanky");
    const auto banka = kod.isEmpty() ? std::nullopt : Banka(kod);
    SetFieldText(ds.FieldByName(QStringLiteral("Banka")), banka ? banka->AsString(QStringLiteral("Nazev")) : QString());
    SetFieldText(ds.FieldByName(QStringLiteral("BaUcet")), value("BaUcet"));
    SetFieldText(ds.FieldByName(QStringLiteral("KodBanky")), kod);
    SetFieldText(ds.FieldByName(QStringLiteral("SpecSym")), value("SpecSym"));
}

// The payee's account from the partner's row.
void FirmaChange(TdmL& m, db::TField& firma)
{
    if (firma.AsString().isEmpty())
        return;
    db::TDataSet& ds = firma.DataSet();
    const auto adresa = ReadByKey(m.taAdresy(), {QStringLiteral("Firma")}, {firma.AsString()});
    auto value = [&adresa](const char* name) { return adresa ? adresa->AsString(QLatin1String(name)) : QString(); };
    for (const char* name : {"BaUcet", "KodBanky", "SpecSym"})
        SetFieldText(ds.FieldByName(QLatin1String(name)), value(name));
}

// The payable chosen for a new item: with the user's consent its payee and
// symbols, and the amount still to pay read fresh by key (a payment another
// station has committed is not ordered twice); an amount in another currency
// than the order's is left to the user.
void DokladSChange(TdmL& m, db::TField& dokladS)
{
    const QString caption = NazevPrevPrik();
    const auto pz = PZToOverwrite(m, dokladS, caption, QStringLiteral("taPrevPrikP"));
    if (!pz)
        return;
    db::TDataSet& ds = dokladS.DataSet();
    {
        lib::TStoreEvents quiet(ds);
        quiet.Detach(lib::seOnValidate | lib::seOnChange);
        for (const char* name : {"Firma", "BaUcet", "KodBanky", "SpecSym", "VarSym", "KonSym"})
            SetFieldText(ds.FieldByName(QLatin1String(name)), pz->AsString(QLatin1String(name)));
    }
    if (FieldText(m.taPrevPrik(), "Mena") != pz->AsString(QStringLiteral("Mena"))) {
        const QString text =
            QStringLiteral("Měna závazku je jiná než je měna v převodním příkazu, doplňte uhrazovanou částku ručně.");
        m.AskOutsideTransaction(QStringLiteral("taPrevPrikP.DokladS.Mena:%1").arg(dokladS.AsString()),
                                [caption, text] {
                                    sys::WarningBox(caption, text, sys::MB_OK);
                                    return false;
                                });
        return;
    }
    const qint64 zbyva =
        ToHundredths(pz->AsFloat(QStringLiteral("Celkem"))) - ToHundredths(pz->AsFloat(QStringLiteral("Uhrazeno")));
    ds.FieldByName(QStringLiteral("Castka")).SetAsFloat(FromHundredths(zbyva));
}

// --- calculated fields ----------------------------------------------------------------------------

void PrevPrikPCalcFields(TdmL& m, db::TDataSet& ds)
{
    const QString firma = FieldText(ds, "Firma");
    const auto adresa = firma.isEmpty() ? std::nullopt : ReadByKey(m.taAdresy(), {QStringLiteral("Firma")}, {firma});
    ds.FieldByName(QStringLiteral("CaNazevFirmy")).SetAsString(adresa ? CelyNazev(*adresa) : QString());
    const QString dokladS = FieldText(ds, "DokladS");
    const auto pz = dokladS.isEmpty() ? std::nullopt : ReadByKey(m.taPZ(), {QStringLiteral("DokladS")}, {dokladS});
    ds.FieldByName(QStringLiteral("CaTextPZ")).SetAsString(pz ? pz->AsString(QStringLiteral("Text")) : QString());
}

TRulesBinding& Binding(const TdmL& module, const lib::TFTable& table)
{
    return *module.Rules(table);
}

} // namespace

// --- the order's sums -----------------------------------------------------------------------------

void TPrevPrikSoucty::Add(const TRecordValues& item)
{
    const QString konSym = item.AsString(QStringLiteral("KonSym"));
    if (PocetPolozek == 0)
        KonSym = konSym;
    else if (KonSym != konSym)
        KonSym.clear();
    ++PocetPolozek;
    Celkem += ToHundredths(item.AsFloat(QStringLiteral("Castka")));
}

TPrevPrikSoucty PrevPrikSoucty(TdmL& m, const QVariantList& key, qint64 skipRid)
{
    TPrevPrikSoucty s;
    ForEachItemInFlight(m.taPrevPrikP(), kDoklad, key, {true, skipRid, {}}, [&](const TRecordValues& row) { s.Add(row); });
    return s;
}

QString NazevPrevPrik()
{
    return QStringLiteral("Příkazy k úhradě");
}

// --- the order ------------------------------------------------------------------------------------

TTableRules PrevPrikRules(TdmL& m)
{
    // A new module starts with nothing remembered.
    Doc().Copy.Settle();
    TTableRules r;
    r.Caption = [] { return NazevPrevPrik(); };
    r.FormClass = kPrevPrikFormClass;
    r.StoresMessages = true;
    r.SkipOutsidePeriod = true;
    r.ValidatedFields = {QStringLiteral("Doklad"), QStringLiteral("BaUcet"), QStringLiteral("KodBanky")};
    for (const char* name : {"Datum", "DatumSpl"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::DatumSetText);
    r.PostCodeLists = [] { return PostCiselniky(); };
    r.Checks = PrevPrikChecks(m);
    r.FieldValidations.emplace_back(QStringLiteral("Doklad"), [&m](db::TField& f) {
        db::TDataSet& ds = f.DataSet();
        m.SplitDokladFields(f, NazevPrevPrik(), ds.FieldByName(QStringLiteral("DoklRada")),
                            ds.FieldByName(QStringLiteral("DoklCislo")));
    });
    // A new designation is only asked about here: the items follow it in the
    // order's save, so a cancel has nothing to undo.
    r.FieldChanges = {
        {QStringLiteral("Doklad"),
         [&m](db::TField& f) {
             KeepChangedDoklad(m, f, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), NazevPrevPrik());
         }},
        {QStringLiteral("NazevUctu"), [&m](db::TField& f) { NazevUctuChange(m, f); }},
    };
    r.NewRecord = [&m](db::TDataSet& ds) {
        lib::TStoreEvents quiet(ds);
        quiet.Detach(lib::seOnValidate);
        ds.FieldByName(QStringLiteral("Celkem")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("PocetPolozek")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("Inkaso")).SetAsBoolean(false);
        const auto firm = ReadFirst(m.taFirma());
        SetFieldText(ds.FieldByName(QStringLiteral("Mena")), firm ? firm->AsString(QStringLiteral("Mena")) : QString());
        SetFieldText(ds.FieldByName(QStringLiteral("KonSym")),
                     firm ? firm->AsString(QStringLiteral("ImplKonSym")) : QString());
        SetPristiDoklad(m, ds, QStringLiteral("Doklad"), QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"));
    };
    r.DefaultValue = [&m](db::TField& field, QVariant& value) { DefaultValue(m, field, value); };
    // Inside the order's save: a new designation re-keys the stored items.
    r.Writes = [&m](db::TDataSet& ds, const TFirmValues&) {
        const TRulesBinding* b = TRulesBinding::Of(ds);
        const TRecordValues old = b ? b->OldValues() : TRecordValues();
        const TRecordValues now = TRecordValues::Current(ds);
        if (!old.IsEmpty() && old.Values(kDoklad) != now.Values(kDoklad))
            SetStoredFields(m.taPrevPrikP(), kDoklad, old.Values(kDoklad), kDoklad, now.Values(kDoklad));
    };
    // An item's save or delete under way gives the order its sums from the
    // stored items (after that re-keying) with the item as saved.
    r.ItemSums = TItemSums{
        {QStringLiteral("PocetPolozek"), QStringLiteral("Celkem"), QStringLiteral("KonSym")},
        [&m](db::TDataSet& ds, const TFirmValues&) {
            const TItemInFlight& item = Doc().InFlight;
            if (!item.Active)
                return false;
            TPrevPrikSoucty s;
            ForEachItemInFlight(m.taPrevPrikP(), kDoklad, TRecordValues::Current(ds).Values(kDoklad), item,
                                [&](const TRecordValues& row) { s.Add(row); });
            ds.FieldByName(QStringLiteral("PocetPolozek")).SetAsInteger(int(s.PocetPolozek));
            ds.FieldByName(QStringLiteral("Celkem")).SetAsFloat(FromHundredths(s.Celkem));
            SetFieldText(ds.FieldByName(QStringLiteral("KonSym")), s.KonSym);
            return true;
        }};
    // The items go in the order's delete, each through its rules; one that
    // cannot go (another station edits it) leaves everything as it was.
    r.Deletes = [&m](db::TDataSet& ds, const TFirmValues&) {
        const QString text = QStringLiteral(
            "Chyba při mazání položek. Otevřete záložku Položky a zrušte nejprve všechny položky dokladu.");
        const QVariantList key{FieldText(ds, "DoklRada"), FieldText(ds, "DoklCislo")};
        Doc().Deleting = true;
        try {
            DeleteDetails(m, m.taPrevPrikP(), kDoklad, key, NazevPrevPrik(), text,
                          QStringLiteral("taPrevPrik.Deletes:") + text);
        } catch (...) {
            Doc().Deleting = false;
            throw;
        }
        Doc().Deleting = false;
    };
    r.Numbering = std::make_pair(QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"));
    r.DuplicateNumber = TDuplicateNumber{};
    return r;
}

// --- the item -------------------------------------------------------------------------------------

TTableRules PrevPrikPRules(TdmL& m)
{
    TTableRules r;
    r.Caption = [] { return NazevPrevPrik(); };
    r.FormClass = kPrevPrikFormClass;
    r.StoresMessages = true;
    r.ValidatedFields = {QStringLiteral("BaUcet"), QStringLiteral("KodBanky")};
    r.PostCodeLists = [] { return PostCiselnikyAPZ(); };
    r.Checks = PrevPrikPChecks();
    r.FieldValidations.emplace_back(QStringLiteral("DokladS"), [&m](db::TField& f) {
        db::TDataSet& ds = f.DataSet();
        m.SplitDokladFields(f, NazevPrevPrik(), ds.FieldByName(QStringLiteral("DoklSRada")),
                            ds.FieldByName(QStringLiteral("DoklSCislo")));
    });
    r.FieldChanges = {
        {QStringLiteral("Firma"), [&m](db::TField& f) { FirmaChange(m, f); }},
        {QStringLiteral("DokladS"), [&m](db::TField& f) { DokladSChange(m, f); }},
    };
    r.CalculatedFields = {
        {QStringLiteral("CaNazevFirmy"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaTextPZ"), db::TFieldType::ftString, 30, {}},
    };
    r.CalcFields = [&m](db::TDataSet& ds) { PrevPrikPCalcFields(m, ds); };
    r.DefaultValue = [&m](db::TField& field, QVariant& value) { DefaultValue(m, field, value); };
    // An order still being inserted is saved on its own first (with its own
    // number offer): no item is ever stored under a designation its order
    // does not have.
    r.BeforeInsert = [&m] {
        lib::TFTable& h = m.taPrevPrik();
        if (h.State() == db::TDataSetState::dsInsert)
            h.Post();
        EditDocument(h);
    };
    r.BeforeEdit = [&m] { EditDocument(m.taPrevPrik()); };
    r.AfterCancel = [&m](db::TDataSet&) {
        Doc().Copy.Settle();
        EndDocumentEditOfCancelledItem(m.taPrevPrik());
    };
    r.NewRecord = [&m](db::TDataSet& ds) {
        {
            lib::TStoreEvents quiet(ds);
            quiet.Detach(lib::seOnValidate);
            if (data::dmLsys)
                ds.FieldByName(QStringLiteral("Klic")).SetValue(data::dmLsys->NextKey(QStringLiteral("LPrePrP.DB")));
        }
        // Many banks take a limited number of payments on one order.
        lib::TFTable& h = m.taPrevPrik();
        const qint64 pocet = h.Active() ? h.FieldByName(QStringLiteral("PocetPolozek")).AsInteger() : 0;
        if (pocet + 1 <= kPrevPrikObvyklyPocet)
            return;
        const QString caption = NazevPrevPrik();
        const QString text = QStringLiteral("Překročen obvyklý počet položek %1. Pokud je u vašeho peněžního ústavu "
                                            "omezen počet položek na převodním příkaze, zadejte další položky na "
                                            "nový doklad.")
                                 .arg(kPrevPrikObvyklyPocet);
        m.AskOutsideTransaction(QStringLiteral("taPrevPrikP.NewRecord:%1").arg(pocet), [caption, text] {
            sys::WarningBox(caption, text, sys::MB_OK);
            return false;
        });
    };
    // A re-run after a rollback starts from the order as it was.
    r.Writes = [&m](db::TDataSet&, const TFirmValues&) { Doc().Copy.RestoreAfterRollback(m.taPrevPrik()); };
    // The order's sums and save, then the item's own row (under the order's
    // designation as saved), in one transaction whose reads of the stored
    // items hold off other stations' items until it ends.
    r.WritesAfterTotals = [&m](db::TDataSet& ds, const TFirmValues&) {
        SaveDocumentWithItem(Doc(), m.taPrevPrik(), ds, kDoklad, kNotFound);
    };
    r.Deletes = [&m](db::TDataSet&, const TFirmValues&) { Doc().Copy.RestoreAfterRollback(m.taPrevPrik()); };
    // The order's sums without the item and its save, before the item's own
    // row goes; inside the order's own delete the order is left alone.
    r.DeletesAfterTotals = [&m](db::TDataSet& ds, const TFirmValues&) {
        SaveDocumentWithoutItem(Doc(), m.taPrevPrik(), ds, kDoklad, kNotFound);
    };
    // The item's own write failed and everything was rolled back.
    r.WriteFailed = [&m] { Doc().Copy.RestoreAfterRollback(m.taPrevPrik()); };
    // Once an item's save or delete has ended, the order as it was before it
    // is nothing to go back to: else the next item's delete or save would put
    // those older values (its sums, a note saved since) back into the order
    // and save them, or leave them shown after a failure.
    r.AfterPost = [](db::TDataSet&) { Doc().Copy.Settle(); };
    r.AfterDelete = [](db::TDataSet&) { Doc().Copy.Settle(); };
    return r;
}

// --- the module's operations ------------------------------------------------------------------------

void TdmL::taPrevPrikDefaultValue(db::TField& field, QVariant& value)
{
    DefaultValue(*this, field, value);
}

bool TdmL::taPrevPrikCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(*this, taPrevPrik()).CheckErrs(errors, field);
}

bool TdmL::taPrevPrikMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this, taPrevPrik()).Msgs(errors, warnings, tips, field);
}

bool TdmL::taPrevPrikCalcMsgs(db::TField* field)
{
    return Binding(*this, taPrevPrik()).CalcMsgs(field);
}

bool TdmL::taPrevPrikPCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(*this, taPrevPrikP()).CheckErrs(errors, field);
}

bool TdmL::taPrevPrikPMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this, taPrevPrikP()).Msgs(errors, warnings, tips, field);
}

bool TdmL::taPrevPrikPCalcMsgs(db::TField* field)
{
    return Binding(*this, taPrevPrikP()).CalcMsgs(field);
}

} // namespace orbela::ledger
