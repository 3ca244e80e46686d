// The address book: the firm's business partners with their contact persons
// and bank accounts. Documents refer to a partner by its code "Firma".

#include "ledger/rules/AdresyRules.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/DocumentItems.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/WriteBeside.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"
#include "lib/utils/NumberUtils.h"
#include "lib/utils/TextUtils.h"

namespace orbela::ledger {

namespace {

const QString kCaption = QStringLiteral("Adresář");
// Partners and their accounts carry this form class, contact persons none; the caption above is
// shared by all three tables.
const QString kFormClass = QStringLiteral("TfmLAdresy");
// The width of a partner code.
constexpr int kFirmaLen = 5;

TRulesBinding& Binding(const TdmL& module, const lib::TFTable& table)
{
    // The table must have its rules in this module already, because the pointer is dereferenced
    // without a test.
    return *module.Rules(table);
}

// A row of a program-wide table of the global module, read beside its cursor.
std::optional<TRecordValues> Global(const char* component, const QStringList& keyFields, const QVariantList& keyValues)
{
    // A missing global module gives the same empty result as a row that is not found: the
    // suggestions then come out as nothing, and a bank code that is set counts as unknown.
    if (!data::dmG)
        return std::nullopt;
    return ReadByKey(data::dmG->Table(QLatin1String(component)), keyFields, keyValues);
}

// The two account checks of a partner and of a partner's account, on the
// record's own fields.
std::vector<TCheck> AccountChecks()
{
    return {
        {TMsgKind::mkError, QStringLiteral("BaUcet"),
         [](const TCheckContext& c) {
             // "19-123" is tested as "19123". The empty test comes after the dashes are removed,
             // so a field holding nothing but dashes passes like an empty one.
             const QString digits = UcetBezPomlcek(c.Field(QStringLiteral("BaUcet")).AsString());
             return !digits.isEmpty() && !lib::CheckModulo11(digits)
                        ? QStringLiteral("Chybný bankovní účet, není splněna kontrola na modulo 11. Zkontrolujte "
                                         "bankovní účet.")
                        : QString();
         }},
        {TMsgKind::mkError, QStringLiteral("KodBanky"),
         [](const TCheckContext& c) {
             const QString ucet = c.Field(QStringLiteral("BaUcet")).AsString();
             const QString kod = c.Field(QStringLiteral("KodBanky")).AsString();
             // The two fields are judged together. With no bank code the record is wrong as soon
             // as an account is entered; with a code set, the bank must exist even when the
             // account is empty. Account "19" with no code fails, both empty pass.
             const bool wrong = kod.isEmpty() ? !ucet.isEmpty() : !Banka(kod);
             return wrong ? QStringLiteral("Neznámý kód banky %1. Opravte kód banky, nebo jej doplňte do seznamu bank.")
                                .arg(kod)
                          : QString();
         }},
    };
}

// Sets a suggestion into a field: a null one clears it.
void SetSuggestion(db::TField& field, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        field.Clear();
    else
        field.SetValue(value);
}

// Deletes every row of a detail table linked to the partner being deleted,
// inside the partner's delete; the box after the rollback when one cannot go.
void DeleteDetails(TdmL& m, lib::TFTable& detail, const QString& firma, const QString& text)
{
    // The qualified name reaches the shared function, which takes lists of key fields and values,
    // and not this helper with its single partner code.
    ledger::DeleteDetails(m, detail, {QStringLiteral("Firma")}, {firma}, kCaption, text,
                          QStringLiteral("taAdresy.BeforeDelete:") + text);
}

} // namespace

// --- suggestions ---------------------------------------------------------------------------------

QVariant SuggestMisto(const QString& psc)
{
    // The length counts blanks too, so "110 00" has six characters and is answered with an empty
    // text before the table is read.
    if (psc.size() > 5)
        return QString();
    // One postal code can belong to several municipalities, so the main post office flag is part
    // of the key and decides whose name is taken.
    const auto obec = Global("taObce", {QStringLiteral("PSC"), QStringLiteral("HlavniPosta")}, {psc, true});
    return obec ? obec->Value(QStringLiteral("Obec")) : QVariant();
}

std::optional<QString> SuggestStat(const QString& psc)
{
    // The empty test must stay first, since the first character is read right after it. "81101"
    // gives "SK"; "11000" fails on its first digit, and "80000" fails because four zeros follow
    // the "8".
    if (psc.isEmpty() || !QStringLiteral("089").contains(psc.at(0)) || psc.mid(1, 4) == QLatin1String("0000"))
        return std::nullopt;
    return QStringLiteral("SK");
}

std::optional<QString> SuggestDIC(const QString& psc, const QString& ico)
{
    // Without a tax office a number "000-" would name no office at all.
    const auto urad = Global("taFinUrad", {QStringLiteral("PSC")}, {psc});
    if (!urad || urad->IsNull(QStringLiteral("CisloFU")))
        return std::nullopt;
    // Office 5 with the number "12345678" gives "005-12345678". An empty identification number is
    // not refused and leaves "005-", ready for the rest to be typed.
    return PadZeros(QString::number(urad->AsInteger(QStringLiteral("CisloFU"))), 3) + QLatin1Char('-') + ico;
}

QVariant SuggestUTO(const QString& psc)
{
    // The main post office is not asked for here, so the row found may be a different municipality
    // from the one SuggestMisto names for the same code.
    const auto obec = Global("taObce", {QStringLiteral("PSC")}, {psc});
    return obec ? obec->Value(QStringLiteral("UTO")) : QVariant();
}

QString PSC6(const QString& psc)
{
    QString digits = psc;
    digits.remove(QLatin1Char(' '));
    // "12345" and "123 45" both give "123 45": the last two digits are counted with blanks
    // removed, so a code already written with its gap is not split twice. The result has at most
    // six characters, the width of "CaPSC6"; an empty code gives a single blank.
    return psc.left(3) + QLatin1Char(' ') + digits.mid(3, 2);
}

std::optional<TRecordValues> Banka(const QString& kod)
{
    return Global("taBanky", {QStringLiteral("Kod")}, {kod});
}

QString UcetBezPomlcek(const QString& ucet)
{
    QString s = ucet;
    return s.remove(QLatin1Char('-'));
}

std::vector<TCheck> UcetChecks()
{
    // Unlike AccountChecks, these do not tie the two fields together: an account without a bank
    // code passes here.
    return {
        {TMsgKind::mkError, QStringLiteral("BaUcet"),
         [](const TCheckContext& c) {
             // No empty test is needed in front, because this relies on the modulo 11 test passing
             // an empty text.
             return lib::CheckModulo11(UcetBezPomlcek(c.Field(QStringLiteral("BaUcet")).AsString()))
                        ? QString()
                        : QStringLiteral("Chybný bankovní účet, není splněna kontrola na modulo 11. Zkontrolujte "
                                         "bankovní účet.");
         }},
        {TMsgKind::mkError, QStringLiteral("BaUcet"),
         [](const TCheckContext& c) {
             // An entry such as "19/0100" already fails the digit test above; this second check on
             // the same field tells the user the actual reason and where the bank code belongs.
             return UcetBezPomlcek(c.Field(QStringLiteral("BaUcet")).AsString()).contains(QLatin1Char('/'))
                        ? QStringLiteral("Nepovolený znak (/) v čísle účtu. Odstraňte lomítko z čísla účtu, kód banky "
                                         "zadejte do samostatného údaje.")
                        : QString();
         }},
        {TMsgKind::mkError, QStringLiteral("KodBanky"),
         [](const TCheckContext& c) {
             const QString kod = c.Field(QStringLiteral("KodBanky")).AsString();
             return !kod.isEmpty() && !Banka(kod)
                        ? QStringLiteral("Neznámý kód banky %1. Opravte kód banky, nebo jej doplňte do seznamu bank.")
                              .arg(kod)
                        : QString();
         }},
    };
}

// --- partners ------------------------------------------------------------------------------------

TTableRules AdresyRules(TdmL& m)
{
    // Several of the handlers below keep a reference to the module, so it must outlive the rules
    // returned here.
    TTableRules r;
    r.Caption = [] { return kCaption; };
    r.FormClass = kFormClass;
    r.StoresMessages = true;
    r.ValidatedFields = {QStringLiteral("ICO"), QStringLiteral("BaUcet"), QStringLiteral("KodBanky")};
    r.PostCodeLists = [&m] {
        // The currency list goes first, and if it cannot be posted the bank list is not tried.
        // With no global module the currency list alone decides.
        return PostDataSet(m.taMeny()) && (!data::dmG || PostDataSet(data::dmG->Table(QStringLiteral("taBanky"))));
    };
    r.RequiredFields = {QStringLiteral("Firma")};
    r.Checks = AccountChecks();
    // A wrong identification number is a warning, while the two account checks are errors, so it
    // is reported through a different list.
    r.Checks.push_back({TMsgKind::mkWarning, QStringLiteral("ICO"), [](const TCheckContext& c) {
                            const QString ico = c.Field(QStringLiteral("ICO")).AsString();
                            return !ico.isEmpty() && !CheckICO(ico)
                                       ? QStringLiteral("Chybné IČO. Není splněna kontrola na modulo 11. Prověřte jej.")
                                       : QString();
                        }});
    // The widths 30, 40 and 15 are matched by the cuts in CelyNazev, CeleJmeno and
    // taAdresyCalcFields; change them together.
    r.CalculatedFields = {
        {QStringLiteral("CaCelyNazev"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaCeleJmeno"), db::TFieldType::ftString, 40, {}},
        {QStringLiteral("CaPSC6"), db::TFieldType::ftString, 6, {}},
        {QStringLiteral("CaNazevStatu"), db::TFieldType::ftString, 12, {}},
        {QStringLiteral("CaBanka"), db::TFieldType::ftString, 15, {}},
    };
    r.CalcFields = [&m](db::TDataSet& ds) { m.taAdresyCalcFields(ds); };
    r.DefaultValue = [](db::TField& field, QVariant& value) {
        // The field's present value is the starting point, so a field without a rule below, or a
        // country or tax number with no suggestion, keeps what it has. The town and "UTO" are
        // assigned even when the lookup finds nothing, and then become null.
        value = field.Value();
        const db::TDataSet& ds = field.DataSet();
        const QString name = field.FieldName();
        const QString psc = ds.FieldByName(QStringLiteral("PSC")).AsString();
        auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        if (is("Firma")) {
            // This is the counter that the Writes rule below moves on when a partner is saved;
            // offering the code does not change it.
            value = TRulesBinding::ReadFirm().Record.Value(QStringLiteral("PristiCisloFirmy"));
        } else if (is("Misto")) {
            value = SuggestMisto(psc);
        } else if (is("Stat")) {
            if (const auto stat = SuggestStat(psc))
                value = *stat;
        } else if (is("DIC")) {
            if (const auto dic = SuggestDIC(psc, ds.FieldByName(QStringLiteral("ICO")).AsString()))
                value = *dic;
        } else if (is("UTO")) {
            value = SuggestUTO(psc);
        }
    };
    r.NewRecord = [](db::TDataSet& ds) {
        for (const char* name : {"Dodavatel", "Odberatel", "OznamPovin", "PlatDPH"})
            ds.FieldByName(QLatin1String(name)).SetAsBoolean(false);
        ds.FieldByName(QStringLiteral("Email")).SetAsString(QStringLiteral("@"));
    };
    r.FieldChanges = {{QStringLiteral("PSC"), [&m](db::TField& psc) {
                           // Emptying the postal code leaves the town as it was. Any other change
                           // replaces the town, including one typed by hand, and clears it when no
                           // town is found.
                           if (psc.AsString().isEmpty())
                               return;
                           db::TField& misto = psc.DataSet().FieldByName(QStringLiteral("Misto"));
                           QVariant value = misto.Value();
                           // The suggestion takes the postal code from the record and not from
                           // this handler's argument, so it depends on the new code being in the
                           // record by now.
                           m.taAdresyDefaultValue(misto, value);
                           SetSuggestion(misto, value);
                       }}};
    // The next partner code is written in the partner's own save, as a stored
    // field of the firm record: a firm record held in edit in the settings
    // window keeps its edit, and a failed save leaves the code as it was.
    r.Writes = [&m](db::TDataSet& ds, const TFirmValues&) {
        const QString firma = ds.FieldByName(QStringLiteral("Firma")).AsString();
        // A code with letters has no successor, so saving such a partner leaves the counter alone.
        if (!lib::IsIntegerText(firma))
            return;
        const QString next = lib::IncrementText(firma);
        // "99999" gives no next code of five characters.
        if (next.size() > kFirmaLen)
            return;
        // No key is given because the target is the firm record itself, not a row chosen by the
        // partner's code.
        SetStoredFields(m.taFirma(), {}, {}, {QStringLiteral("PristiCisloFirmy")}, {next});
    };
    r.Deletes = [&m](db::TDataSet& ds, const TFirmValues&) {
        // Persons and accounts are linked to the partner by this code alone. Left behind, they
        // would turn up under a later partner given the same code.
        const QString firma = ds.FieldByName(QStringLiteral("Firma")).AsString();
        DeleteDetails(m, m.taAdrOs(), firma,
                      QStringLiteral("Chyba při mazání osob. Otevřete záložku Osoby a zrušte nejprve všechny další "
                                     "osoby."));
        DeleteDetails(m, m.taAdrUct(), firma,
                      QStringLiteral("Chyba při mazání bankovních účtů. Otevřete záložku Účty a zrušte nejprve všechny "
                                     "další bankovní účty."));
    };
    return r;
}

TTableRules AdrOsRules(TdmL&)
{
    TTableRules r;
    r.Caption = [] { return kCaption; };
    // Unlike the partner's rule, an emptied postal code is looked up too, so the town is cleared
    // when no row matches it.
    r.FieldChanges = {{QStringLiteral("PSC"), [](db::TField& psc) {
                           SetSuggestion(psc.DataSet().FieldByName(QStringLiteral("Misto")),
                                         SuggestMisto(psc.AsString()));
                       }}};
    return r;
}

TTableRules AdrUctRules(TdmL&)
{
    TTableRules r;
    r.Caption = [] { return kCaption; };
    r.FormClass = kFormClass;
    r.StoresMessages = true;
    r.ValidatedFields = {QStringLiteral("BaUcet"), QStringLiteral("KodBanky")};
    // These are the same checks as for the account on the partner's own row; a change in
    // AccountChecks affects both tables.
    r.Checks = AccountChecks();
    return r;
}

QString CelyNazev(const TRecordValues& adresa)
{
    const QString nazev = adresa.AsString(QStringLiteral("Nazev"));
    if (nazev.isEmpty())
        return {};
    QString cely = nazev;
    const QString misto = adresa.AsString(QStringLiteral("Misto"));
    if (!misto.isEmpty())
        cely += QStringLiteral("/ ") + misto;
    // "Alfa" and "Brno" give "Alfa/ Brno". The loop also reduces a name made of blanks alone to an
    // empty text when there is no town.
    while (cely.endsWith(QLatin1Char(' ')))
        cely.chop(1);
    return cely.left(30);
}

QString CeleJmeno(const TRecordValues& adresa)
{
    QStringList parts;
    for (const char* name : {"Titul", "KrestniJmeno", "Prijmeni", "ZaPrijmenim"})
        parts << adresa.AsString(QLatin1String(name));
    // Four parts always bring three blanks: "Jan" and "Novák" without titles give " Jan Novák ",
    // and a partner with no person at all gives three blanks, not an empty text.
    return parts.join(QLatin1Char(' ')).left(40);
}

void TdmL::taAdresyCalcFields(db::TDataSet& ds)
{
    auto text = [&ds](const char* name) { return ds.FieldByName(QLatin1String(name)).AsString(); };
    const TRecordValues row = TRecordValues::Current(ds);
    ds.FieldByName(QStringLiteral("CaCelyNazev")).SetAsString(CelyNazev(row));
    ds.FieldByName(QStringLiteral("CaCeleJmeno")).SetAsString(CeleJmeno(row));
    ds.FieldByName(QStringLiteral("CaPSC6")).SetAsString(PSC6(text("PSC")));
    const QString stat = text("Stat");
    // The country's name is kept in the currency list, found by the country code. An empty code
    // skips the read, which matters because this runs for each row being calculated.
    const auto mena = stat.isEmpty() ? std::nullopt : ReadByKey(taMeny(), {QStringLiteral("Stat")}, {stat});
    // An empty text is written when nothing is found, so the field never depends on what it held
    // before.
    ds.FieldByName(QStringLiteral("CaNazevStatu"))
        .SetAsString(mena ? mena->AsString(QStringLiteral("NazevStatu")) : QString());
    const QString kod = text("KodBanky");
    const auto banka = kod.isEmpty() ? std::nullopt : Banka(kod);
    ds.FieldByName(QStringLiteral("CaBanka"))
        .SetAsString(banka ? banka->AsString(QStringLiteral("Nazev")).left(15) : QString());
}

void TdmL::taAdresyDefaultValue(db::TField& field, QVariant& value)
{
    // This method and those below hold no rules themselves: they pass the call to the binding of
    // their table, so behaviour is changed in AdresyRules or AdrUctRules.
    Binding(*this, taAdresy()).DefaultValue(field, value);
}

bool TdmL::taAdresyCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(*this, taAdresy()).CheckErrs(errors, field);
}

bool TdmL::taAdresyCheckWarns(data::TMsgList& warnings, db::TField* field)
{
    return Binding(*this, taAdresy()).CheckWarns(warnings, field);
}

bool TdmL::taAdresyMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this, taAdresy()).Msgs(errors, warnings, tips, field);
}

bool TdmL::taAdresyCalcMsgs(db::TField* field)
{
    return Binding(*this, taAdresy()).CalcMsgs(field);
}

bool TdmL::taAdrUctCheckErrs(data::TMsgList& errors, db::TField* field)
{
    // From here on the calls go to the accounts' binding, not the partners'. AccountChecks yields
    // errors and no warnings.
    return Binding(*this, taAdrUct()).CheckErrs(errors, field);
}

bool TdmL::taAdrUctMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this, taAdrUct()).Msgs(errors, warnings, tips, field);
}

bool TdmL::taAdrUctCalcMsgs(db::TField* field)
{
    return Binding(*this, taAdrUct()).CalcMsgs(field);
}

} // namespace orbela::ledger
