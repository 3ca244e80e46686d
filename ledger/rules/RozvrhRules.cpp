// The chart of accounts: synthetic accounts (three digits) and their analytic
// accounts (the synthetic account and up to three more characters). Every
// synthetic account keeps the number and the turnovers of its analytic
// accounts; the account classes give the synthetic accounts their types.

#include "ledger/rules/RozvrhRules.h"

#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/Totals.h"
#include "lib/table/FTable.h"
#include "shell/common/Kumulace.h"

#include <array>
#include <cmath>

namespace orbela::ledger {

namespace {

const QString kCaption = QStringLiteral("Účtový rozvrh");
// Two zeros after the point also make the binding keep a calculated amount at two decimals, not
// just show it so.
const QString kAmountFormat = QStringLiteral("#######0.00");
// Accounts may carry "A" and "P", classes may not: the class list below lacks both letters. A
// class marked "R" stands for them, which is why the type checks accept "A" and "P" under "R".
const QString kTypUctu = QStringLiteral("ANOPRUV");
const QString kTypTridy = QStringLiteral("NORUV");

// The table's rules must be bound before this is called, because the result is dereferenced at
// once.
TRulesBinding& Binding(const TdmL& module, const lib::TFTable& table)
{
    return *module.Rules(table);
}

// The first three characters: "321001" gives "321". A shorter text comes back whole, so callers
// that need a complete number test its length.
QString SU(const QString& ucet)
{
    return ucet.left(3);
}

// Characters four to six: "321001" gives "001" and "321" gives an empty text. The empty result is
// how the rules here recognise a synthetic account.
QString AU(const QString& ucet)
{
    return ucet.mid(3, 3);
}

// A type letter of the list: one character, upper-cased, in the list.
bool IsTyp(const QString& typ, const QString& allowed)
{
    // The length test is needed because contains looks for a substring: an empty text or "NO"
    // would otherwise be found in the list.
    return typ.size() == 1 && allowed.contains(typ.toUpper());
}

// The account's row of the chart, read beside its cursors.
std::optional<TRecordValues> Ucet(const TdmL& m, const QString& ucet)
{
    return ReadByKey(m.taRozvrh(), {QStringLiteral("Ucet")}, {ucet});
}

std::optional<TRecordValues> Trida(const TdmL& m, const QString& trida)
{
    return ReadByKey(m.taTridy(), {QStringLiteral("Trida")}, {trida});
}

QString Text(const TCheckContext& c, const char* name)
{
    return c.Field(QLatin1String(name)).AsString();
}

// What an analytic account adds to its synthetic account: 1 to "PocetAU" and
// its turnovers, in whole hundredths. Nothing for a synthetic account.
struct TSyntheticShare {
    // The number of the synthetic account that receives the share.
    QString Synteticky;
    // Index for index the fields of kSumFields; a change of order in one must be made in the
    // other.
    std::array<qint64, 3> Hundredths{};
};
const std::array<const char*, 3> kSumFields{"PocetAU", "ObratMD", "ObratD"};

// No value means there is nothing to move: the record is empty (the old side of an insert, the new
// side of a delete) or the account is itself synthetic.
std::optional<TSyntheticShare> Share(const TRecordValues& account)
{
    if (account.IsEmpty())
        return std::nullopt;
    const QString ucet = account.AsString(QStringLiteral("Ucet"));
    if (AU(ucet).isEmpty())
        return std::nullopt;
    TSyntheticShare s;
    s.Synteticky = SU(ucet);
    // The count is kept in hundredths like the amounts, so 1 account is 100. An account with a
    // debit turnover of 1250.50 and no credit gives {100, 125050, 0}.
    s.Hundredths = {100, ToHundredths(account.AsFloat(QStringLiteral("ObratMD"))),
                    ToHundredths(account.AsFloat(QStringLiteral("ObratD")))};
    return s;
}

// Moves the share of the account as it was (old) out of its synthetic account
// and the share as it is now into its own, by relative updates inside the
// caller's save or delete. The three sums move together: when one fails, the
// others are undone with it and the user decides whether to save without them.
// A missing synthetic account is passed over.
void MoveSyntheticSums(TdmL& m, const TRecordValues& old, const TRecordValues& now)
{
    // An insert has only the new share, a delete only the old one, an edit of an analytic account
    // usually both. Changing "321" to "321001" gives just a new share, since a synthetic account
    // has none.
    const auto from = Share(old), to = Share(now);
    // Saving a synthetic account ends here, before any transaction or question about the sums.
    if (!from && !to)
        return;
    lib::TFTable& rozvrh = m.taRozvrh();
    const QStringList key{QStringLiteral("Ucet")};
    shell::KumulaceInTransaction(*rozvrh.Database(), kCaption, [&] {
        for (size_t i = 0; i < kSumFields.size(); ++i) {
            const QString field = QLatin1String(kSumFields[i]);
            // Under the same synthetic account one update with the difference is enough: a debit
            // turnover going from 100.00 to 150.00 adds 5000 hundredths, and the count changes by
            // 100 - 100 = 0.
            if (from && to && from->Synteticky == to->Synteticky) {
                AddToTotal(rozvrh, key, {to->Synteticky}, field, to->Hundredths[i] - from->Hundredths[i]);
                continue;
            }
            // The account changed its synthetic account, or only one side exists. Moving "321001"
            // to "322001" takes 100 from the count of "321" and adds 100 to that of "322"; the
            // turnovers follow in the same way.
            if (from)
                AddToTotal(rozvrh, key, {from->Synteticky}, field, -from->Hundredths[i]);
            if (to)
                AddToTotal(rozvrh, key, {to->Synteticky}, field, to->Hundredths[i]);
        }
    });
}

// Shared by the accounts and the classes, as both have a field "Nazev". Like the other checks it
// returns an empty text when there is nothing to report.
QString NameTip(const TCheckContext& c)
{
    return Text(c, "Nazev").isEmpty() ? QStringLiteral("Název je prázdný (pro identifikaci je vhodné název vyplnit)")
                                      : QString();
}

} // namespace

// Builds the rules as data and callbacks; nothing runs until the binding calls them. The callbacks
// keep a reference to the module, so it must outlive the returned rules. Each check returns its
// message or an empty text. While a single field is validated, only the checks listed under that
// field run; the save runs them all.
TTableRules RozvrhRules(TdmL& m)
{
    TTableRules r;
    r.Caption = [] { return kCaption; };
    r.FormClass = QStringLiteral("TfmLRozvrh");
    r.StoresMessages = true;
    // The guard asks before a stored account's number is changed. No fields are listed for
    // zeroing, so the account keeps its turnovers under the new number and the save moves them
    // between the synthetic accounts.
    r.KeyGuard = TKeyGuard{QStringLiteral("Ucet"), {}};
    // Runs before an insert, an edit begins; when it returns false the operation is aborted. The
    // type check and the suggested type read the classes beside their cursor, so an edit left open
    // there is posted first.
    r.PostCodeLists = [&m] { return PostDataSet(m.taTridy()); };
    // Tested when the whole record is checked, not when a single field is validated.
    r.RequiredFields = {QStringLiteral("Ucet")};
    r.Checks = {
        {TMsgKind::mkError, QStringLiteral("Ucet"),
         [](const TCheckContext& c) {
             // Refuses "32" as too short and "3A1" for its letter. The analytic part is not looked
             // at, so "321ABC" passes.
             const QString su = SU(Text(c, "Ucet"));
             return su.size() < 3 || !IsDigits(su)
                        ? QStringLiteral("Chybný syntetický účet (povolené hodnoty jsou uvedeny v nápovědě v dolní části "
                                         "formuláře).")
                        : QString();
         }},
        {TMsgKind::mkError, QStringLiteral("Ucet"),
         [&m](const TCheckContext& c) {
             // An analytic account needs its synthetic account in the chart, since its count and
             // turnovers are added there. A synthetic account has no such parent and passes.
             const QString ucet = Text(c, "Ucet");
             if (AU(ucet).isEmpty() || Ucet(m, SU(ucet)))
                 return QString();
             return QStringLiteral("V účtovém rozvrhu není odpovídající syntetický účet %1. Opravte účet nebo jej "
                                   "doplňte do účtového rozvrhu.")
                 .arg(SU(ucet));
         }},
        {TMsgKind::mkError, QStringLiteral("TypUctu"),
         [](const TCheckContext& c) {
             return IsTyp(Text(c, "TypUctu"), kTypUctu)
                        ? QString()
                        : QStringLiteral("Chybný typ účtu (povolené hodnoty jsou uvedeny v nápovědě v dolní části "
                                         "formuláře).");
         }},
        {TMsgKind::mkError, QStringLiteral("TypUctu"),
         [&m](const TCheckContext& c) {
             const QString ucet = Text(c, "Ucet");
             const QString typ = Text(c, "TypUctu");
             if (AU(ucet).isEmpty())
                 return QString();
             // A missing synthetic account is already reported by the check of "Ucet", so this
             // check stays silent about it.
             const auto synteticky = Ucet(m, SU(ucet));
             if (!synteticky)
                 return QString();
             const QString typSU = synteticky->AsString(QStringLiteral("TypUctu"));
             // Under a synthetic account of type "R" the analytic accounts may be "A", "P" or "R".
             // The reverse does not hold: "R" under an "A" account is refused.
             const bool rozvahovy = typSU == QLatin1String("R") && (typ == QLatin1String("A") || typ == QLatin1String("P"));
             if (typ == typSU || rozvahovy)
                 return QString();
             return QStringLiteral("Typ účtu %1 neodpovídá typu syntetického účtu %2. Sjednoťte typ účtu s typem "
                                   "syntetického účtu.")
                 .arg(typ, typSU);
         }},
        {TMsgKind::mkError, QStringLiteral("TypUctu"),
         [&m](const TCheckContext& c) {
             const QString ucet = Text(c, "Ucet");
             const QString typ = Text(c, "TypUctu");
             // Analytic accounts are compared with their synthetic account by the check above;
             // only synthetic ones are compared with the class.
             if (ucet.isEmpty() || !AU(ucet).isEmpty())
                 return QString();
             // Compared with a class of the list; a class that is not there
             // gives no type to compare with.
             const auto trida = Trida(m, ucet.left(1));
             if (!trida)
                 return QString();
             const QString typTridy = trida->AsString(QStringLiteral("TypUctu"));
             // If class "3" has type "R", account "321" may be "P", "A" or "R", but "N" is
             // refused. Any other class type must match exactly.
             const bool rozvahovy =
                 typTridy == QLatin1String("R") && (typ == QLatin1String("A") || typ == QLatin1String("P"));
             if (typ == typTridy || rozvahovy)
                 return QString();
             return QStringLiteral("Typ účtu %1 neodpovídá seznamu účtových tříd. Zadejte typ účtu podle typu třídy "
                                   "uvedeném v seznamu účtových tříd.")
                 .arg(ucet);
         }},
        {TMsgKind::mkWarning, QStringLiteral("PSMD"),
         [](const TCheckContext& c) {
             // A debit opening balance is expected on "A" and "R" accounts. The check belongs to
             // "PSMD", so changing the type alone does not run it; the save does.
             const QString typ = Text(c, "TypUctu");
             return c.Field(QStringLiteral("PSMD")).AsFloat() != 0 && typ != QLatin1String("A")
                            && typ != QLatin1String("R")
                        ? QStringLiteral("Na účtu typu %1 by neměl být počáteční stav na straně MD.").arg(typ)
                        : QString();
         }},
        {TMsgKind::mkWarning, QStringLiteral("PSD"),
         [](const TCheckContext& c) {
             // The credit side mirrors the debit one, with "P" in place of "A".
             const QString typ = Text(c, "TypUctu");
             return c.Field(QStringLiteral("PSD")).AsFloat() != 0 && typ != QLatin1String("P")
                            && typ != QLatin1String("R")
                        ? QStringLiteral("Na účtu typu %1 by neměl být počáteční stav na straně Dal.").arg(typ)
                        : QString();
         }},
        {TMsgKind::mkTip, QStringLiteral("Nazev"), NameTip},
    };
    const QString f = kAmountFormat;
    // taRozvrhCalcFields sets each of these by name, so a field added or renamed here must be
    // changed there too. The binding creates them and throws if the table is already open.
    r.CalculatedFields = {
        {QStringLiteral("CaTrida"), db::TFieldType::ftString, 1, {}},
        {QStringLiteral("CaSU"), db::TFieldType::ftString, 3, {}},
        {QStringLiteral("CaAU"), db::TFieldType::ftString, 3, {}},
        {QStringLiteral("CaZustatekMD"), db::TFieldType::ftFloat, 0, f},
        {QStringLiteral("CaZustatekD"), db::TFieldType::ftFloat, 0, f},
        {QStringLiteral("CaPrevStr"), db::TFieldType::ftString, 1, {}},
        {QStringLiteral("CaTyp"), db::TFieldType::ftString, 1, {}},
        {QStringLiteral("CaTypRV"), db::TFieldType::ftString, 1, {}},
        {QStringLiteral("CaSign"), db::TFieldType::ftInteger, 0, {}},
        {QStringLiteral("CaPS"), db::TFieldType::ftFloat, 0, f},
        {QStringLiteral("CaObrat"), db::TFieldType::ftFloat, 0, f},
        {QStringLiteral("CaZustatek"), db::TFieldType::ftFloat, 0, f},
        {QStringLiteral("CaNazevTypu"), db::TFieldType::ftString, 12, {}},
        {QStringLiteral("CaSignPredvaha"), db::TFieldType::ftInteger, 0, {}},
        {QStringLiteral("CaLzeUctovat"), db::TFieldType::ftBoolean, 0, {}},
        {QStringLiteral("CaJeUctovano"), db::TFieldType::ftBoolean, 0, {}},
        {QStringLiteral("CaJedna"), db::TFieldType::ftFloat, 0, {}},
    };
    for (const char* name : {"PSMD", "PSD", "ObratMD", "ObratD"})
        r.DisplayFormats.emplace_back(QLatin1String(name), f);
    r.CalcFields = [&m](db::TDataSet& ds) { m.taRozvrhCalcFields(ds); };
    r.DefaultValue = [&m](db::TField& field, QVariant& value) {
        // The field's own value is the starting point, so it stays when no source row is found or
        // the field is neither the name nor the type.
        value = field.Value();
        const QString ucet = field.DataSet().FieldByName(QStringLiteral("Ucet")).AsString();
        if (field.FieldName().compare(QLatin1String("Nazev"), Qt::CaseInsensitive) == 0) {
            // The name is suggested from the synthetic account. For a synthetic account that
            // lookup is its own number, so it finds a name only if the account is already stored.
            if (const auto synteticky = Ucet(m, SU(ucet)))
                value = synteticky->Value(QStringLiteral("Nazev"));
        } else if (field.FieldName().compare(QLatin1String("TypUctu"), Qt::CaseInsensitive) == 0) {
            // The type comes from one level up: "321001" takes it from account "321", and "321"
            // takes it from class "3".
            const auto zdroj = AU(ucet).isEmpty() ? Trida(m, ucet.left(1)) : Ucet(m, SU(ucet));
            if (zdroj)
                value = zdroj->Value(QStringLiteral("TypUctu"));
        }
    };
    // Amounts and the count start at 0 instead of null.
    r.NewRecord = [](db::TDataSet& ds) {
        ds.FieldByName(QStringLiteral("Danovy")).SetAsBoolean(true);
        ds.FieldByName(QStringLiteral("Saldokontni")).SetAsBoolean(false);
        for (const char* name : {"PSMD", "PSD", "ObratMD", "ObratD", "PocetAU"})
            ds.FieldByName(QLatin1String(name)).SetAsFloat(0);
    };
    // The synthetic sums move in the account's own save and delete.
    r.Writes = [&m](db::TDataSet& ds, const TFirmValues&) {
        // The old values are empty for a new record, so an insert only adds. After an edit begins
        // they are the values read then, and the difference to the current ones is moved. This
        // runs after the checks, so a refused save moves nothing.
        MoveSyntheticSums(m, Binding(m, m.taRozvrh()).OldValues(), TRecordValues::Current(ds));
    };
    r.Deletes = [&m](db::TDataSet& ds, const TFirmValues&) {
        // The account as stored, read inside the delete: what leaves the
        // synthetic account is what it holds.
        const auto stored = ReadByRid(m.taRozvrh(), ds.CurrentRid());
        // The empty second record means that no share goes back in. If the row is no longer found,
        // the sums stay as they are.
        if (stored)
            MoveSyntheticSums(m, *stored, TRecordValues());
    };
    return r;
}

// The checks look at the record alone, so the module is not used. The accounts read these rows for
// their own type check and for the suggested type.
TTableRules TridyRules(TdmL&)
{
    TTableRules r;
    r.Caption = [] { return QStringLiteral("Účtové třídy"); };
    r.FormClass = QStringLiteral("TfmLTridy");
    r.StoresMessages = true;
    // Without it the message calculation neither shows the wait cursor nor disables the controls
    // of the message table.
    r.BusyCursor = false;
    r.RequiredFields = {QStringLiteral("Trida")};
    r.Checks = {
        {TMsgKind::mkError, QStringLiteral("Trida"),
         [](const TCheckContext& c) {
             // The first character alone decides, and it must be one of the digits 0 to 9. The
             // test for an empty text comes first because at(0) needs a character.
             const QString trida = Text(c, "Trida");
             return trida.isEmpty() || trida.at(0) < u'0' || trida.at(0) > u'9'
                        ? QStringLiteral("Chybná účtová třída (povolené hodnoty jsou uvedeny v nápovědě v dolní části "
                                         "formuláře).")
                        : QString();
         }},
        {TMsgKind::mkError, QStringLiteral("TypUctu"),
         [](const TCheckContext& c) {
             // "A" and "P" are refused for a class; one that holds both kinds of account is given
             // "R".
             return IsTyp(Text(c, "TypUctu"), kTypTridy)
                        ? QString()
                        : QStringLiteral("Chybný typ účtu (povolené hodnoty jsou uvedeny v nápovědě v dolní části "
                                         "formuláře).");
         }},
        {TMsgKind::mkTip, QStringLiteral("Nazev"), NameTip},
    };
    return r;
}

// Works from the passed amounts alone and reads no table. For type "R" with opening balances 100
// and 0 and turnovers 50 and 200, debit is 150 and credit 200: the credit side prevails, the type
// becomes "P" and the sign -1.
TUcetZustatek UcetZustatek(const QString& typUctu, long double psmd, long double psd, long double obratMD,
                           long double obratD)
{
    TUcetZustatek z;
    z.ZustatekMD = psmd + obratMD;
    z.ZustatekD = psd + obratD;
    // Equal sides do not count as credit, so an "R" account with a zero balance is shown as an
    // asset.
    z.CreditPrevails = z.ZustatekD > z.ZustatekMD;
    // A balance-sheet account "R" is an asset or a liability by its prevailing side.
    z.Typ = typUctu == QLatin1String("R") ? (z.CreditPrevails ? QStringLiteral("P") : QStringLiteral("A")) : typUctu;
    // Uses the resolved letter and not typUctu, so an "R" account gets the sign of the side it
    // fell on.
    z.Sign = z.Typ == QLatin1String("P") || z.Typ == QLatin1String("V") ? -1 : 1;
    return z;
}

// Fills the calculated fields from the stored ones and so must not depend on another calculated
// field being set. CaLzeUctovat is true while the account has no analytic accounts. CaJeUctovano
// adds absolute turnovers, so that 50 and -50 still count as booked.
void TdmL::taRozvrhCalcFields(db::TDataSet& ds)
{
    auto num = [&ds](const char* name) { return ds.FieldByName(QLatin1String(name)).AsFloat(); };
    auto set = [&ds](const char* name, const QVariant& v) { ds.FieldByName(QLatin1String(name)).SetValue(v); };
    const QString ucet = ds.FieldByName(QStringLiteral("Ucet")).AsString();
    const QString typUctu = ds.FieldByName(QStringLiteral("TypUctu")).AsString();
    set("CaTrida", ucet.left(1));
    set("CaSU", SU(ucet));
    set("CaAU", AU(ucet));
    const long double psmd = num("PSMD"), psd = num("PSD"), obratMD = num("ObratMD"), obratD = num("ObratD");
    const TUcetZustatek z = UcetZustatek(typUctu, psmd, psd, obratMD, obratD);
    set("CaZustatekMD", double(z.ZustatekMD));
    set("CaZustatekD", double(z.ZustatekD));
    set("CaPrevStr", z.CreditPrevails ? QStringLiteral("D") : QStringLiteral("M"));
    // Here "R" has already become "A" or "P". CaTypRV goes by the stored letter instead: "A", "P"
    // and "R" give "R", "N" and "V" give "V", the rest "Z". Its isEmpty tests are needed because
    // contains finds an empty text in any string.
    const QString& typ = z.Typ;
    set("CaTyp", typ);
    set("CaTypRV", QStringLiteral("APR").contains(typUctu) && !typUctu.isEmpty()   ? QStringLiteral("R")
                   : QStringLiteral("NV").contains(typUctu) && !typUctu.isEmpty() ? QStringLiteral("V")
                                                                                    : QStringLiteral("Z"));
    const int sign = z.Sign;
    set("CaSign", sign);
    // The sign makes a balance on the account's usual side positive. With the "P" example of
    // UcetZustatek, ps is -(100 - 0) = -100 and obrat is -(50 - 200) = 150, so CaZustatek is 50.
    // CaSignPredvaha is a different sign: -1 for "P" and "N".
    const long double ps = sign * (psmd - psd), obrat = sign * (obratMD - obratD);
    set("CaPS", double(ps));
    set("CaObrat", double(obrat));
    set("CaZustatek", double(ps + obrat));
    set("CaNazevTypu", typ == QLatin1String("A")   ? QStringLiteral("Aktiva")
                       : typ == QLatin1String("P") ? QStringLiteral("Pasiva")
                       : typ == QLatin1String("N") ? QStringLiteral("Náklady")
                       : typ == QLatin1String("V") ? QStringLiteral("Výnosy")
                                                   : QString());
    set("CaSignPredvaha", typ == QLatin1String("P") || typ == QLatin1String("N") ? -1 : 1);
    set("CaLzeUctovat", num("PocetAU") == 0);
    set("CaJeUctovano", std::fabs(double(obratMD)) + std::fabs(double(obratD)) > 0);
    set("CaJedna", 1.0);
}

// Moves the synthetic sums on direct request, with the same function as the save and the delete.
// Those already move them through Writes and Deletes, so a call during an open edit comes on top
// of what its save will move.
void TdmL::taRozvrhAditivni(bool remove)
{
    lib::TFTable& t = taRozvrh();
    const TRecordValues& old = Binding(*this, t).OldValues();
    if (remove) {
        // The stored row is preferred, as it holds what was added to the sums; the values
        // remembered by the binding serve when the row cannot be read.
        const auto stored = ReadByRid(t, t.CurrentRid());
        MoveSyntheticSums(*this, stored ? *stored : old, TRecordValues());
    } else {
        MoveSyntheticSums(*this, old, TRecordValues::Current(t));
    }
}

void TdmL::taRozvrhDefaultValue(db::TField& field, QVariant& value)
{
    Binding(*this, taRozvrh()).DefaultValue(field, value);
}

// With a null field the whole record is checked, required fields included; otherwise only the
// checks of that field. The result is true when this call added a message to the list.
bool TdmL::taRozvrhCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(*this, taRozvrh()).CheckErrs(errors, field);
}

bool TdmL::taRozvrhCheckWarns(data::TMsgList& warnings, db::TField* field)
{
    return Binding(*this, taRozvrh()).CheckWarns(warnings, field);
}

bool TdmL::taRozvrhCheckTips(data::TMsgList& tips, db::TField* field)
{
    return Binding(*this, taRozvrh()).CheckTips(tips, field);
}

// Reads the firm once for the three kinds of check and adds to the caller's lists without clearing
// them.
bool TdmL::taRozvrhMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this, taRozvrh()).Msgs(errors, warnings, tips, field);
}

// Unlike taRozvrhMsgs, this clears and refills the shared lists MsgErrors, MsgWarns and MsgTips,
// so the messages of the previous calculation are lost.
bool TdmL::taRozvrhCalcMsgs(db::TField* field)
{
    return Binding(*this, taRozvrh()).CalcMsgs(field);
}

bool TdmL::taTridyCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(*this, taTridy()).CheckErrs(errors, field);
}

bool TdmL::taTridyCheckTips(data::TMsgList& tips, db::TField* field)
{
    return Binding(*this, taTridy()).CheckTips(tips, field);
}

// The classes have no warning checks, so nothing is added to the warnings.
bool TdmL::taTridyMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this, taTridy()).Msgs(errors, warnings, tips, field);
}

// Replaces the content of the same shared lists as the accounts do, so the two tables' messages
// are not held there together.
bool TdmL::taTridyCalcMsgs(db::TField* field)
{
    return Binding(*this, taTridy()).CalcMsgs(field);
}

} // namespace orbela::ledger
