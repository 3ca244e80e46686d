// The VAT groups ("Lsdph.DB"): a group tells whether its supplies are received
// ("P") or realised ("U"), and which VAT accounts and line of the VAT return
// they go to.

#include "ledger/modules/TdmL.h"
#include "ledger/rules/SDphRules.h"
#include "ledger/rules/RulesBinding.h"

#include "lib/table/FTable.h"

namespace orbela::ledger {

namespace {

// The table's rules must already be bound to the module when one of the message methods below
// runs, because the result of Rules is dereferenced at once.
TRulesBinding& Binding(const TdmL& module)
{
    return *module.Rules(module.taSDph());
}

} // namespace

TTableRules SDphRules(TdmL& m)
{
    TTableRules r;
    r.Caption = [] { return QStringLiteral("Skupiny DPH"); };
    r.FormClass = QStringLiteral("TfmLSDph");
    r.StoresMessages = true;
    r.AskBeforeDelete = true;
    r.ValidatedFields = {QStringLiteral("Plneni"), QStringLiteral("UcetDPHz"), QStringLiteral("UcetDPHs")};
    for (const char* name : {"TypDPH", "Plneni"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::UpCaseText);
    // The empty list means that no total of the group is set to 0 when a changed code is kept.
    r.KeyGuard = TKeyGuard{QStringLiteral("TypDPH"), {}};
    r.RequiredFields = {QStringLiteral("TypDPH")};
    r.Checks = {
        {TMsgKind::mkError, QStringLiteral("Plneni"),
         [](const TCheckContext& c) {
             // The comparison is exact, so a lower-case "p" fails just as an empty value does. An
             // empty result means the record passes; "X" returns the message with "X" in place of
             // %1.
             const QString plneni = c.Field(QStringLiteral("Plneni")).AsString();
             return plneni == QLatin1String("U") || plneni == QLatin1String("P")
                        ? QString()
                        : QStringLiteral("Chybná hodnota typu zdanitelného plnění %1 (povolené hodnoty jsou uvedeny v "
                                         "nápovědě v dolní části formuláře).")
                              .arg(plneni);
         }},
    };
    // The sizes fit the longest values taSDphCalcFields writes: one letter for "CaStr", and 18
    // characters for "uskutečněné plnění" (11 + 1 + 6).
    r.CalculatedFields = {
        {QStringLiteral("CaStr"), db::TFieldType::ftString, 1, {}},
        {QStringLiteral("CaNazevPlneni"), db::TFieldType::ftString, 18, {}},
    };
    // The lambda holds the module by reference, so the module has to outlive the rules returned
    // here.
    r.CalcFields = [&m](db::TDataSet& ds) { m.taSDphCalcFields(ds); };
    return r;
}

// Runs through the CalcFields hook and derives both calculated fields from "Plneni" alone: "P"
// gives "M" and "přijaté plnění". Both fields are written on every call, so an unknown or empty
// type blanks them instead of leaving earlier values.
void TdmL::taSDphCalcFields(db::TDataSet& ds)
{
    const QString plneni = ds.FieldByName(QStringLiteral("Plneni")).AsString();
    QString str;
    if (plneni == QLatin1String("P"))
        str = QStringLiteral("M");
    else if (plneni == QLatin1String("U"))
        str = QStringLiteral("D");
    ds.FieldByName(QStringLiteral("CaStr")).SetAsString(str);
    ds.FieldByName(QStringLiteral("CaNazevPlneni")).SetAsString(NazevPlneni(plneni));
}

// Any value other than "P" or "U" gives an empty name, without an error; refusing such a value is
// left to the check in SDphRules.
QString NazevPlneni(const QString& plneni)
{
    if (plneni == QLatin1String("P"))
        return QStringLiteral("přijaté plnění");
    if (plneni == QLatin1String("U"))
        return QStringLiteral("uskutečněné plnění");
    return {};
}

bool TdmL::taSDphCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(*this).CheckErrs(errors, field);
}

bool TdmL::taSDphCheckWarns(data::TMsgList& warnings, db::TField* field)
{
    return Binding(*this).CheckWarns(warnings, field);
}

bool TdmL::taSDphMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this).Msgs(errors, warnings, tips, field);
}

bool TdmL::taSDphCalcMsgs(db::TField* field)
{
    return Binding(*this).CalcMsgs(field);
}

} // namespace orbela::ledger
