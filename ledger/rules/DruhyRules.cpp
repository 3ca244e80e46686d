// The kinds of posting ("Ldruhy.DB"): for households the kinds of income and
// expense. A kind names its journal column (single-entry firms) or group
// (households), its direction and its default VAT group; the journal keeps its
// turnover "Obrat" of the tracked period.

#include "ledger/modules/QaLSpolUtils.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/DruhyRules.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/Totals.h"

#include "lib/table/FTable.h"

namespace orbela::ledger {

namespace {

// The result of Rules is dereferenced without a test, so the rules of the kinds table must be
// bound before a method that goes through here is called.
TRulesBinding& Binding(const TdmL& module)
{
    return *module.Rules(module.taDruhy());
}

// The column's row of "LSloupce.DB", read beside the columns' cursor (the
// columns window may be showing or editing it).
std::optional<TRecordValues> Sloupec(const TdmL& module, const QString& code)
{
    return ReadByKey(module.taSloupce(), {QStringLiteral("Sloupec")}, {code});
}

} // namespace

// Gathers what is particular to the kinds table into one value. Handlers that need the module keep
// a reference to it, so it must outlive the rules. They ask IsPodvojne and IsDomaci each time they
// run, not once here, so the checks follow the firm's type without the rules being built again.
TTableRules DruhyRules(TdmL& m)
{
    TTableRules r;
    // Read when shown: the caption follows the firm's organisation type.
    r.Caption = [&m] { return m.NazevDruhy; };
    r.FormClass = QStringLiteral("TfmLDruhy");
    r.StoresMessages = true;
    // The kinds window brings the chosen field into view; only errors stop the save.
    r.Dialog = TDialogVariant::dvNesrovnalostiForm;
    r.AskBeforeDelete = true;
    r.ValidatedFields = {QStringLiteral("TypDPH"), QStringLiteral("UcetMD"), QStringLiteral("UcetD"),
                         QStringLiteral("Sloupec"), QStringLiteral("SmerPlatby")};
    // An empty budget means none; a 0 typed is no budget either.
    r.EmptyWhenZero = {QStringLiteral("Rozpocet")};
    // The SmerPlatby check below accepts the capitals "P" and "V" alone, so a direction left in
    // lower case would be refused.
    for (const char* name : {"Druh", "Sloupec", "SmerPlatby", "ProtiDruh"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::UpCaseText);
    // The journal's rows booked under the old code are not the new code's.
    r.KeyGuard = TKeyGuard{QStringLiteral("Druh"), {QStringLiteral("Obrat")}};
    // The Sloupec check looks its code up beside the cursor of the columns table, so a column
    // still being edited there has to be posted before it can be found.
    r.PostCodeLists = [&m] { return PostDataSet(m.taSloupce()); };
    r.RequiredFields = {QStringLiteral("Druh")};
    r.Checks = {
        {TMsgKind::mkError, QStringLiteral("SmerPlatby"),
         [&m](const TCheckContext& c) {
             // An empty direction is an error in single-entry books and accepted in double-entry
             // ones; a filled one must be "P" or "V" in both, so "X" is refused everywhere.
             const QString smer = c.Field(QStringLiteral("SmerPlatby")).AsString();
             const bool wrong = smer.isEmpty() ? !m.IsPodvojne()
                                               : smer != QLatin1String("P") && smer != QLatin1String("V");
             return wrong ? QStringLiteral("Chybný směr platby %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní "
                                           "části formuláře).")
                                .arg(smer)
                          : QString();
         }},
        {TMsgKind::mkError, QStringLiteral("Sloupec"),
         [&m](const TCheckContext& c) {
             // Double-entry firms do not use the column, so whatever the field holds passes.
             if (m.IsPodvojne())
                 return QString();
             // An empty code gets no exception: it is looked up like any other and refused when no
             // row matches. The two messages differ because a household sees groups where other
             // firms see journal columns.
             const QString sloupec = c.Field(QStringLiteral("Sloupec")).AsString();
             if (Sloupec(m, sloupec))
                 return QString();
             if (m.IsDomaci())
                 return QStringLiteral("Skupina není v seznamu skupin příjmů a výdajů. Opravte skupinu nebo ji doplňte do "
                                       "seznamu skupin.");
             return QStringLiteral("Chybný sloupec peněžního deníku deníku %1. Opravte sloupec nebo jej vyberte ze "
                                   "seznamu.")
                 .arg(sloupec);
         }},
        {TMsgKind::mkError, QStringLiteral("TypDPH"),
         [&m](const TCheckContext& c) {
             const QString typ = c.Field(QStringLiteral("TypDPH")).AsString();
             // The conditions run from left to right, so the VAT groups are read only for a filled
             // type of a firm that is not a household. An empty type is accepted, as the default
             // group is optional.
             if (m.IsDomaci() || typ.isEmpty() || ReadByKey(m.taSDph(), {QStringLiteral("TypDPH")}, {typ}))
                 return QString();
             return QStringLiteral("Typ DPH %1 není v seznamu skupin DPH. Opravte typ DPH nebo jej doplňte do seznamu "
                                   "skupin DPH.")
                 .arg(typ);
         }},
        {TMsgKind::mkTip, QStringLiteral("Nazev"),
         [](const TCheckContext& c) {
             return c.Field(QStringLiteral("Nazev")).AsString().isEmpty()
                        ? QStringLiteral("Název je prázdný (pro identifikaci je vhodné název vyplnit)")
                        : QString();
         }},
    };
    // taDruhyCalcFields finds these fields by name, so a name changed here must be changed there
    // too. The width 6 just holds "příjem", the longer of the two direction names; a longer
    // wording needs a wider field.
    r.CalculatedFields = {
        {QStringLiteral("CaSmerPlatbyNazev"), db::TFieldType::ftString, 6, {}},
        {QStringLiteral("CaNazevSloupce"), db::TFieldType::ftString, 30, {}},
        {QStringLiteral("CaRozdil"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("CaPlneni"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
    };
    r.DisplayFormats = {{QStringLiteral("Obrat"), QStringLiteral("#0.00")},
                        {QStringLiteral("Rozpocet"), QStringLiteral("#0.00")}};
    r.CalcFields = [&m](db::TDataSet& ds) { m.taDruhyCalcFields(ds); };
    // Starts from the field's present value, so other fields, and the direction in double-entry
    // books, keep what they have.
    r.DefaultValue = [&m](db::TField& field, QVariant& value) {
        value = field.Value();
        if (field.FieldName().compare(QLatin1String("SmerPlatby"), Qt::CaseInsensitive) != 0 || m.IsPodvojne())
            return;
        // The direction is derived from the type of the chosen column, so Sloupec has to be filled
        // before this gives a result. A column of type "OP" yields "P" and one of type "OV" yields
        // "V"; an unknown column or another type leaves the present value.
        const auto sloupec = Sloupec(m, field.DataSet().FieldByName(QStringLiteral("Sloupec")).AsString());
        const QString typ = sloupec ? sloupec->AsString(QStringLiteral("Typ")) : QString();
        if (typ == QLatin1String("P") || typ == QLatin1String("OP"))
            value = QStringLiteral("P");
        else if (typ == QLatin1String("V") || typ == QLatin1String("OV"))
            value = QStringLiteral("V");
    };
    // A new kind has no postings behind it yet, so its turnover starts as a stored 0 and not as an
    // empty value.
    r.NewRecord = [](db::TDataSet& ds) { ds.FieldByName(QStringLiteral("Obrat")).SetAsFloat(0); };
    return r;
}

// Derives the display fields from the record's stored ones and changes only calculated fields. It
// may read the columns table for each row it is called on, so added work here slows the showing of
// the list.
void TdmL::taDruhyCalcFields(db::TDataSet& ds)
{
    const QString smer = ds.FieldByName(QStringLiteral("SmerPlatby")).AsString();
    // A direction that is empty or unknown shows as empty text; reporting it is left to the
    // SmerPlatby check.
    ds.FieldByName(QStringLiteral("CaSmerPlatbyNazev"))
        .SetAsString(smer == QLatin1String("P")   ? QStringLiteral("příjem")
                     : smer == QLatin1String("V") ? QStringLiteral("výdej")
                                                  : QString());
    const QString code = ds.FieldByName(QStringLiteral("Sloupec")).AsString();
    // An empty code saves the read. A code whose column is gone gives no row either, and in both
    // cases the name is set to empty, so no name from another row stays behind.
    const auto sloupec = code.isEmpty() ? std::nullopt : Sloupec(*this, code);
    ds.FieldByName(QStringLiteral("CaNazevSloupce")).SetAsString(sloupec ? sloupec->AsString(QStringLiteral("Nazev")) : QString());
    SetBudgetCalcFields(ds);
}

// This and the methods below hold no rules of their own: they pass their arguments to the table's
// binding, so behaviour is changed in DruhyRules.
void TdmL::taDruhyDefaultValue(db::TField& field, QVariant& value)
{
    Binding(*this).DefaultValue(field, value);
}

// The checks of error kind in DruhyRules are those on SmerPlatby, Sloupec and TypDPH.
bool TdmL::taDruhyCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(*this).CheckErrs(errors, field);
}

// DruhyRules lists no check of warning kind; a new one belongs in its Checks.
bool TdmL::taDruhyCheckWarns(data::TMsgList& warnings, db::TField* field)
{
    return Binding(*this).CheckWarns(warnings, field);
}

// The one tip in DruhyRules concerns an empty Nazev, which does not stop the save.
bool TdmL::taDruhyCheckTips(data::TMsgList& tips, db::TField* field)
{
    return Binding(*this).CheckTips(tips, field);
}

// Takes the three lists in the order errors, warnings, tips; they share one type, so swapped
// arguments would still compile.
bool TdmL::taDruhyMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this).Msgs(errors, warnings, tips, field);
}

bool TdmL::taDruhyCalcMsgs(db::TField* field)
{
    return Binding(*this).CalcMsgs(field);
}

} // namespace orbela::ledger
