/*
 * Supplies the building blocks that the rules of document tables are put together from: field
 * setters, VAT rate and sum helpers, ready-made checks, the closed-period guard and the questions
 * about designations. The check factories return lambdas that hold the module by reference and
 * give an empty text for a pass. Checks take the firm's values from their context, while code run
 * from a field's own reaction reads them afresh. Values from before an edit come from the table's
 * rules binding. Questions and error boxes go through AskOutsideTransaction under a key made of
 * the table, the value or the text, so a different value counts as a new question.
 */
#include "ledger/rules/DokladRules.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/DenikPosting.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/ReadCache.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/StoreEvents.h"
#include "lib/utils/DateUtils.h"
#include "platform/db/Table.h"

namespace orbela::ledger {

QString FieldText(const db::TDataSet& dataSet, const char* name)
{
    return dataSet.FieldByName(QLatin1String(name)).AsString();
}

// Cuts the value to the field's size (a size of 0 means no limit) and stores an empty text as
// null, so code that tests IsNull sees the field as not filled. With size 5, "abcdefg" is stored
// as "abcde".
void SetFieldText(db::TField& field, const QString& value)
{
    const QString v = field.Size() > 0 ? value.left(field.Size()) : value;
    if (v.isEmpty())
        field.Clear();
    else
        field.SetAsString(v);
}

void SetPostalCode(db::TField& field, const QString& value)
{
    // Spaces go only when the code would not fit. With size 5, "110 00" becomes "11000", where a
    // plain cut would store "110 0" and lose a digit; with size 6 it is stored as typed.
    const QString code = field.Size() > 0 && value.size() > field.Size() ? QString(value).remove(QLatin1Char(' ')) : value;
    SetFieldText(field, code);
}

// An empty code and an unknown one both give no row. Callers that must tell them apart test the
// code themselves, as DruhCheck does.
std::optional<TRecordValues> DruhRow(const TdmL& module, const QString& code)
{
    if (code.isEmpty())
        return std::nullopt;
    return ReadByKey(module.taDruhy(), {QStringLiteral("Druh")}, {code});
}

// Remembers the calculated fields of one data set by name, so filling them row after row does not
// search for them again. The remembered pointers hold only while that data set keeps its field
// objects.
db::TField& TCalcTargets::Field(db::TDataSet& dataSet, const char* name)
{
    // Another data set drops all remembered fields; otherwise a name would lead to the field of
    // the previous one.
    if (&dataSet != dataSet_) {
        fields_.clear();
        dataSet_ = &dataSet;
    }
    const std::string_view key(name);
    if (auto it = fields_.find(key); it != fields_.end())
        return *it->second;
    db::TField& f = dataSet.FieldByName(QLatin1String(name));
    // Other fields are looked up anew at each call. The name is copied into the map, so the key
    // does not depend on the caller's buffer.
    if (f.FieldKind() == db::TFieldKind::fkCalculated)
        fields_.emplace(std::string(key), &f);
    return f;
}

// Fills the rates and marks valid at the record's VAT date. Without a date, or before the global
// module exists, the two rates become null rather than 0, since 0 would read as a real rate, and
// the marks take the defaults of an empty TVatRates.
void SetVatRateFields(db::TDataSet& dataSet, TReadCache& reads, bool abbreviations, TCalcTargets& targets)
{
    auto set = [&dataSet, &targets](const char* name, const QVariant& value) { targets.Set(dataSet, name, value); };
    const db::TField& datumField = dataSet.FieldByName(QStringLiteral("DatumDPH"));
    // A null date becomes 0, which the next line treats as no VAT.
    const lib::TDateTime datumDPH = datumField.IsNull() ? 0 : lib::QDateToDateTime(datumField.AsDate());
    const bool vat = datumDPH > 0 && data::dmG;
    // The key carries the date, for example "VatRates 45292", so rows with different dates do not
    // share rates. dmG is touched only in the branch where it was tested.
    const data::TdmG::TVatRates r =
        vat ? reads.Derived<data::TdmG::TVatRates>(data::dmG->Table(QStringLiteral("taDph")),
                                                   QStringLiteral("VatRates ") + QString::number(double(datumDPH)),
                                                   [datumDPH] { return data::dmG->GetVatRates(datumDPH); })
            : data::TdmG::TVatRates();
    set("CaSazbaDPHz", vat ? QVariant(r.SazbaDPHz) : QVariant());
    set("CaSazbaDPHs", vat ? QVariant(r.SazbaDPHs) : QVariant());
    set("CaOznDPHz", r.OznDPHz);
    set("CaOznDPHs", r.OznDPHs);
    set("CaOznDPH0", r.OznDPH0);
    // A data set without the three abbreviation fields can pass false, and their names are then
    // not looked up.
    if (abbreviations) {
        set("CaZkrDPHz", r.ZkrDPHz);
        set("CaZkrDPHs", r.ZkrDPHs);
        set("CaZkrDPH0", r.ZkrDPH0);
    }
}

// An empty kind passes; only a filled one that is missing from the list is an error.
TCheck DruhCheck(const TdmL& module)
{
    return {TMsgKind::mkError, QStringLiteral("Druh"), [&module](const TCheckContext& x) {
                const QString druh = x.Field(QStringLiteral("Druh")).AsString();
                if (druh.isEmpty() || DruhRow(module, druh))
                    return QString();
                return QStringLiteral("Chybný druh účtování %1. Opravte druh nebo jej doplňte do seznamu druhů.")
                    .arg(druh);
            }};
}

TCheck SmerPlatbyCheck()
{
    return {TMsgKind::mkError, QStringLiteral("SmerPlatby"), [](const TCheckContext& x) {
                const QString smer = x.Field(QStringLiteral("SmerPlatby")).AsString();
                // An empty direction fails as well, and lower-case letters are not accepted.
                if (smer == QLatin1String("P") || smer == QLatin1String("V"))
                    return QString();
                return QStringLiteral("Chybný směr platby %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní části "
                                      "formuláře).")
                    .arg(smer);
            }};
}

// Compares the record's direction with the one stored at its kind: a kind with "P" on a record
// with "V" is an error. Double-entry firms are let through before any read.
TCheck SmerDruhuCheck(const TdmL& module)
{
    return {TMsgKind::mkError, QStringLiteral("SmerPlatby"), [&module](const TCheckContext& x) {
                if (IsPodvojne(x.Firm))
                    return QString();
                const auto druh = DruhRow(module, x.Field(QStringLiteral("Druh")).AsString());
                // A missing kind passes here because DruhCheck reports it; the user would
                // otherwise get two errors for one mistake.
                if (!druh
                    || druh->AsString(QStringLiteral("SmerPlatby")) == x.Field(QStringLiteral("SmerPlatby")).AsString())
                    return QString();
                return QStringLiteral("Směr platby neodpovídá zadanému druhu. Opravte směr platby nebo zkontrolujte "
                                      "směr platby v seznamu druhů.");
            }};
}

// The same pattern as SmerDruhuCheck, applied to the column. The type of firm changes the wording
// of the message, not the outcome.
TCheck SloupecDruhuCheck(const TdmL& module)
{
    return {TMsgKind::mkError, QStringLiteral("Sloupec"), [&module](const TCheckContext& x) {
                if (IsPodvojne(x.Firm))
                    return QString();
                const auto druh = DruhRow(module, x.Field(QStringLiteral("Druh")).AsString());
                if (!druh || druh->AsString(QStringLiteral("Sloupec")) == x.Field(QStringLiteral("Sloupec")).AsString())
                    return QString();
                return IsDomaci(x.Firm) ? QStringLiteral("Skupina příjmů a výdajů neodpovídá zadanému druhu. Opravte "
                                                         "skupinu nebo zkontrolujte skupinu v seznamu druhů.")
                                        : QStringLiteral("Sloupec deníku neodpovídá zadanému druhu. Opravte sloupec "
                                                         "nebo zkontrolujte sloupec v seznamu druhů.");
            }};
}

TCheck SloupecCheck(const TdmL& module)
{
    return {TMsgKind::mkError, QStringLiteral("Sloupec"), [&module](const TCheckContext& x) {
                if (IsPodvojne(x.Firm))
                    return QString();
                const QString sloupec = x.Field(QStringLiteral("Sloupec")).AsString();
                // An empty column gets no exemption, unlike an empty kind in DruhCheck: it is
                // looked up as it is, and finding no row is an error.
                if (ReadByKey(module.taSloupce(), {QStringLiteral("Sloupec")}, {sloupec}))
                    return QString();
                if (IsDomaci(x.Firm))
                    return QStringLiteral("Skupina není v seznamu skupin příjmů a výdajů. Opravte skupinu nebo ji "
                                          "doplňte do seznamu skupin.");
                return QStringLiteral("Chybný sloupec peněžního deníku deníku %1. Opravte sloupec nebo jej vyberte ze "
                                      "seznamu.")
                    .arg(sloupec);
            }};
}

// Returns the row to overwrite, or nothing when the record is not a new one, the designation is
// empty, the user declines or no such row is stored. Callers need a single test for all of these.
std::optional<TRecordValues> PZToOverwrite(TdmL& m, db::TField& dokladS, const QString& caption, const QString& table)
{
    db::TDataSet& ds = dokladS.DataSet();
    if (ds.State() != db::TDataSetState::dsInsert || dokladS.AsString().isEmpty())
        return std::nullopt;
    const QString question = m.DotazPrepsatPZ;
    // The designation is part of the key, so an answer given for one number is not taken for
    // another. The box works on copies and does not depend on this call's locals.
    const bool overwrite = m.AskOutsideTransaction(
        QStringLiteral("%1.DokladS:%2:%3").arg(table, dokladS.AsString(), question),
        [caption, question] { return sys::QuestionBox(caption, question, sys::MB_YESNO) == sys::IDYES; });
    if (!overwrite)
        return std::nullopt;
    // The row is found by the two parts, not by the whole designation, so both must be set in the
    // record before this is called.
    return ReadByKey(m.taPZ(), {QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")},
                     {FieldText(ds, "DoklSRada"), FieldText(ds, "DoklSCislo")});
}

std::vector<TCheck> DokladChecks(TdmL& m, const QString& field, const QString& agenda, const QString& formClass)
{
    std::vector<TCheck> c;
    // A check can return one text, while CheckDoklad fills a list. Two checks on the same field
    // therefore run it separately, the first showing text 0 and the second text 1; the loop's
    // bound is the number of texts that can be shown.
    for (int line = 0; line < 2; ++line)
        c.push_back({TMsgKind::mkError, field, [&m, field, agenda, formClass, line](const TCheckContext& x) {
                         db::TField& doklad = x.Field(field);
                         const data::TFormEntry* window = data::FindForm(formClass);
                         // The form is looked up when the check runs, not when it is built.
                         // Without an entry for it the check passes.
                         if (doklad.AsString().isEmpty() || !window)
                             return QString();
                         data::TMsgList lines;
                         m.CheckDoklad(lines, doklad, agenda, window);
                         // value() gives an empty text past the end of the list, so with a single
                         // finding the second check passes.
                         return lines.Texts().value(line);
                     }});
    return c;
}

QString MenaRady(const TdmL& module, const QString& rada)
{
    const auto row = ReadByKey(module.taDoklRady(), {QStringLiteral("Rada")}, {rada});
    return row ? row->AsString(QStringLiteral("Mena")) : QString();
}

// Gives the currency through the read cache, for callers that ask for many rows in turn, such as
// calculated fields.
QString MenaRady(const TdmL& module, const QString& rada, TReadCache& reads)
{
    const auto row = reads.ByKey(module.taDoklRady(), QStringLiteral("Rada"), rada);
    return row ? row->AsString(QStringLiteral("Mena")) : QString();
}

bool IsDomaci(const TFirmValues& firm)
{
    return firm.TypOrganizace() == QLatin1String("H");
}

// Puts the rate and its quantity into the document. The firm's setting chooses the currency: the
// one of the document's series when PrepMenyPomerem is on, otherwise "EUR".
void TakeKurz(TdmL& module, db::TDataSet& dataSet)
{
    const TFirmValues firm = TRulesBinding::ReadFirm();
    const QString mena = firm.Record.AsBoolean(QStringLiteral("PrepMenyPomerem"))
                             ? MenaRady(module, FieldText(dataSet, "DoklRada"))
                             : QStringLiteral("EUR");
    const auto row = ReadByKey(module.taMeny(), {QStringLiteral("Mena")}, {mena});
    // Without a row for the currency, which includes a series that is unknown or has none stored
    // under its code, the document keeps the rate it had.
    if (!row)
        return;
    // Both values come from the same row and must be written together, since the rate applies to
    // that quantity.
    dataSet.FieldByName(QStringLiteral("Kurz")).SetValue(row->Value(QStringLiteral("Kurz")));
    dataSet.FieldByName(QStringLiteral("KurzMn")).SetValue(row->Value(QStringLiteral("Mnozstvi")));
}

// The one list behind VatAmountsSet and CelkemV: a name added here changes both, and the data sets
// given to them must have that field.
const QStringList& VatParts()
{
    static const QStringList parts{QStringLiteral("ZaklDPHz"), QStringLiteral("DPHz"), QStringLiteral("ZaklDPHs"),
                                   QStringLiteral("DPHs"), QStringLiteral("BezDane")};
    return parts;
}

bool VatAmountsSet(const db::TDataSet& ds)
{
    for (const QString& name : VatParts())
        if (ds.FieldByName(name).AsFloat() != 0)
            return true;
    return false;
}

// Keeps "nothing entered" apart from a sum of zero. Parts of 1000 and 210 with the rest null give
// 1210; a single 0 gives 0; five nulls give no value.
std::optional<long double> CelkemV(const db::TDataSet& ds)
{
    bool any = false;
    long double sum = 0;
    for (const QString& name : VatParts()) {
        const db::TField& f = ds.FieldByName(name);
        if (f.IsNull())
            continue;
        any = true;
        sum += f.AsFloat();
    }
    return any ? std::optional<long double>(sum) : std::nullopt;
}

// The two checks exclude each other: one fires for amounts without a date, the other for a date
// without amounts. Both filled or both missing passes, and amounts that are all zero count as
// missing.
std::vector<TCheck> VatDateChecks()
{
    // Whole-record findings about the VAT date; the date's own validation is
    // the closed-period guard, so they run only with the whole record.
    return {
        {TMsgKind::mkError, QStringLiteral("DatumDPH"),
         [](const TCheckContext& x) {
             if (!x.Field(QStringLiteral("DatumDPH")).IsNull() || !VatAmountsSet(x.DataSet))
                 return QString();
             return QStringLiteral("Nevyplněné datum DPH a vyplněné informace o DPH. U zdanitelného plnění doplňte "
                                   "datum DPH, u nezdanitelného plnění smažte informace o DPH.");
         }},
        {TMsgKind::mkError, QStringLiteral("DatumDPH"),
         [](const TCheckContext& x) {
             if (x.Field(QStringLiteral("DatumDPH")).IsNull() || VatAmountsSet(x.DataSet))
                 return QString();
             return QStringLiteral("Vyplněné datum DPH a nevyplněná tabulka DPH. U zdanitelného plnění doplňte "
                                   "informace o DPH, u nezdanitelného plnění smažte datum DPH.");
         }},
    };
}

// Returns the refusal text when the record's new or old VAT date lies outside the firm's processed
// period, else an empty text.
QString ClosedVatPeriodText(const db::TDataSet& ds, const TFirmValues& firm)
{
    const lib::TDateTime od = firm.Record.AsDate(QStringLiteral("ObdobiDPHOd"));
    const lib::TDateTime do_ = firm.Record.AsDate(QStringLiteral("ObdobiDPHDo"));
    const db::TField& datumDPH = ds.FieldByName(QStringLiteral("DatumDPH"));
    const lib::TDateTime datum = datumDPH.IsNull() ? 0 : lib::QDateToDateTime(datumDPH.AsDate());
    const TRulesBinding* b = TRulesBinding::Of(ds);
    // A record without remembered values, such as a new one, has no old date to guard; 0 stands
    // for that.
    const lib::TDateTime old = b && !b->OldValues().IsEmpty() ? b->OldValues().AsDate(QStringLiteral("DatumDPH")) : 0;
    // A bound of 0 is open and a date of 0 is never outside. The bounds themselves belong to the
    // period: for 1 January to 31 March, 31 March is inside and 1 April outside.
    auto outside = [od, do_](lib::TDateTime d) { return d > 0 && ((od > 0 && od > d) || (do_ > 0 && do_ < d)); };
    // The old date counts too; otherwise a document of a closed period could be altered by first
    // moving its date into the open one.
    if (!outside(datum) && !outside(old))
        return {};
    return QStringLiteral("Nelze měnit údaje v uzavřeném období DPH. Zadejte povolené datum DPH nebo "
                          "změňte zpracovávané období DPH %1 - %2 v nastavení firmy).")
        .arg(od > 0 ? lib::DateToStr(od) : QString(), do_ > 0 ? lib::DateToStr(do_) : QString());
}

// Meant for the validation of a field that must not change in a closed period. Whichever field is
// being validated, the error is attached to "DatumDPH", the one the user has to correct.
void DPHValidate(TdmL& m, db::TField& field, const QString& caption)
{
    db::TDataSet& ds = field.DataSet();
    const QString text = ClosedVatPeriodText(ds, TRulesBinding::ReadFirm());
    if (text.isEmpty())
        return;
    data::TMsgList errors;
    errors.Add(text, &ds.FieldByName(QStringLiteral("DatumDPH")));
    m.AskOutsideTransaction(QStringLiteral("%1.DPH:%2").arg(ds.Name, text), [caption, errors] {
        ShowChyby(caption, errors);
        return false;
    });
    // The box has already told the user why, so the change is stopped with the exception that
    // shows no message of its own.
    throw db::EAbort();
}

// True means the designation in the record stands and the caller may go on; false means the old
// one was put back. No question comes up outside an edit, without remembered values or when the
// parts are unchanged.
bool KeepChangedDoklad(TdmL& m, db::TField& doklad, const QString& radaField, const QString& cisloField,
                       const QString& caption)
{
    db::TDataSet& ds = doklad.DataSet();
    const TRulesBinding* b = TRulesBinding::Of(ds);
    if (ds.State() != db::TDataSetState::dsEdit || !b || b->OldValues().IsEmpty())
        return true;
    const QString oldRada = b->OldValues().AsString(radaField);
    const QString oldCislo = b->OldValues().AsString(cisloField);
    // The parts are compared, not the whole text, so a number moved from one part to the other,
    // such as "FV1" and "001" against "FV" and "1001", counts as a change.
    if (ds.FieldByName(radaField).AsString() == oldRada && ds.FieldByName(cisloField).AsString() == oldCislo)
        return true;
    const QString text =
        QStringLiteral("Změnil(a) jste označení dokladu, což není obvyklý úkon. Uložit změněné označení dokladu?");
    const bool keep = m.AskOutsideTransaction(
        QStringLiteral("%1.%2:%3:%4").arg(ds.Name, doklad.FieldName(), doklad.AsString(), text),
        [caption, text] { return sys::WarningBox(caption, text, sys::MB_YESNO) == sys::IDYES; });
    if (keep)
        return true;
    // The remembered designation and its parts go back without the field's
    // reactions: run again they would take the series' rate, agenda and
    // direction anew, and a declined change would still change the document.
    lib::TStoreEvents quiet(ds);
    quiet.Detach(lib::seOnValidate | lib::seOnChange);
    // The whole is rebuilt from the remembered parts, "FV" and "0001" giving "FV0001", so the
    // three fields agree again.
    doklad.SetAsString(oldRada + oldCislo);
    ds.FieldByName(radaField).SetAsString(oldRada);
    ds.FieldByName(cisloField).SetAsString(oldCislo);
    return false;
}

// Gives a new record the next designation of the series shown in its master table. A data set that
// is not a table or has no master is left untouched.
void SetPristiDoklad(TdmL& m, db::TDataSet& ds, const QString& doklad, const QString& rada, const QString& cislo)
{
    auto* table = dynamic_cast<db::TTable*>(&ds);
    db::TDataSource* master = table ? table->MasterSource() : nullptr;
    if (!master || !master->DataSet())
        return;
    const QString next = m.GetPristiDoklad(master->DataSet()->FieldByName(QStringLiteral("Rada")).AsString());
    QString r, c;
    // Both steps must succeed before a field is written, so a series without a next number or a
    // number that cannot be split leaves no half-filled designation.
    if (next.isEmpty() || !m.SplitDoklad(next, r, c))
        return;
    // The parts first: the designation's change reaction reads them.
    ds.FieldByName(rada).SetAsString(r);
    ds.FieldByName(cislo).SetAsString(c);
    ds.FieldByName(doklad).SetAsString(next);
}

} // namespace orbela::ledger
