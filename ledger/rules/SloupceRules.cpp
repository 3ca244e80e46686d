// The columns of the single-entry journal carry the turnover "Obrat" and the
// opening balance "PS" that the journal keeps for them (a column is a master of
// the journal's totals); the statement lines are the rows of the financial
// statements, computed by the statements engine.

#include "ledger/rules/SloupceRules.h"

#include "ledger/modules/TdmL.h"
#include "ledger/rules/RulesBinding.h"
#include "ledger/rules/Totals.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/FTable.h"

namespace orbela::ledger {

namespace {

TRulesBinding& Binding(const TdmL& module, const lib::TFTable& table)
{
    return *module.Rules(table);
}

const QStringList kTypy{QStringLiteral("P"), QStringLiteral("V"), QStringLiteral("OP"), QStringLiteral("OV"),
                        QStringLiteral("X")};

} // namespace

TTableRules SloupceRules(TdmL& m)
{
    TTableRules r;
    r.Caption = [&m] { return m.NazevSloupce; };
    r.FormClass = QStringLiteral("TfmLSloupce");
    // The type is checked when it is typed; a save checks nothing.
    r.CheckOnSave = false;
    r.ValidatedFields = {QStringLiteral("Typ")};
    for (const char* name : {"Sloupec", "Typ"})
        r.TextHandlers.emplace_back(QLatin1String(name), &TdmL::UpCaseText);
    r.EmptyWhenZero = {QStringLiteral("Rozpocet")};
    r.AskBeforeDelete = true;
    // No keeps the new code: the column then carries the totals of the
    // journal rows booked under that code (none: 0).
    r.KeyGuard = TKeyGuard{QStringLiteral("Sloupec"), {QStringLiteral("Obrat"), QStringLiteral("PS")}};
    r.Checks = {
        {TMsgKind::mkError, QStringLiteral("Typ"),
         [](const TCheckContext& c) {
             const QString typ = c.Field(QStringLiteral("Typ")).AsString();
             return kTypy.contains(typ)
                        ? QString()
                        : QStringLiteral("Chybný typ %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní části "
                                         "formuláře).")
                              .arg(typ);
         }},
    };
    // A single-entry firm's journal has its fixed columns.
    r.BeforeChange = [&m] {
        if (!m.IsJednoduche())
            return;
        const QString caption = m.NazevSloupce;
        const QString text = QStringLiteral(
            "Změny do seznamu sloupců peněžního deníku nejsou povoleny. Struktura peněžního deníku je pevně daná.");
        m.AskOutsideTransaction(QStringLiteral("taSloupce.Pevne:") + text, [caption, text] {
            sys::WarningBox(caption, text, sys::MB_OK);
            return false;
        });
        throw db::EAbort();
    };
    r.CalculatedFields = {
        {QStringLiteral("CaRozdil"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("CaPlneni"), db::TFieldType::ftFloat, 0, QStringLiteral("#0.00")},
        {QStringLiteral("CaNazevTypu"), db::TFieldType::ftString, 20, {}},
    };
    for (const char* name : {"Obrat", "PS", "Rozpocet"})
        r.DisplayFormats.emplace_back(QLatin1String(name), QStringLiteral("#0.00"));
    r.CalcFields = [&m](db::TDataSet& ds) { m.taSloupceCalcFields(ds); };
    r.NewRecord = [](db::TDataSet& ds) {
        ds.FieldByName(QStringLiteral("Obrat")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("PS")).SetAsFloat(0);
    };
    return r;
}

TTableRules AlgoritmyRules(TdmL&)
{
    TTableRules r;
    r.CheckOnSave = false;
    r.DisplayFormats = {{QStringLiteral("Hodnota"), QStringLiteral(",0.##")},
                        {QStringLiteral("MinulaHodnota"), QStringLiteral(",0.##")}};
    r.NewRecord = [](db::TDataSet& ds) { ds.FieldByName(QStringLiteral("Obdobi")).SetValue(0); };
    // Upper-cased as the record is saved.
    r.Writes = [](db::TDataSet& ds, const TFirmValues&) {
        for (const char* name : {"VykazId", "Spec"}) {
            db::TField& f = ds.FieldByName(QLatin1String(name));
            const QString upper = f.AsString().toUpper();
            if (upper != f.AsString())
                f.SetAsString(upper);
        }
    };
    return r;
}

void TdmL::taSloupceCalcFields(db::TDataSet& ds)
{
    const QString typ = ds.FieldByName(QStringLiteral("Typ")).AsString();
    ds.FieldByName(QStringLiteral("CaNazevTypu"))
        .SetAsString(typ == QLatin1String("P")    ? QStringLiteral("Příjmy")
                     : typ == QLatin1String("V")  ? QStringLiteral("Výdaje")
                     : typ == QLatin1String("OP") ? QStringLiteral("Ostatní příjmy")
                     : typ == QLatin1String("OV") ? QStringLiteral("Ostatní výdaje")
                     : typ == QLatin1String("X")  ? QStringLiteral("Průběžné položky")
                                                  : QString());
    SetBudgetCalcFields(ds);
}

bool TdmL::taSloupceCheckErrs(data::TMsgList& errors, db::TField* field)
{
    return Binding(*this, taSloupce()).CheckErrs(errors, field);
}

bool TdmL::taSloupceMsgs(data::TMsgList& errors, data::TMsgList& warnings, data::TMsgList& tips, db::TField* field)
{
    return Binding(*this, taSloupce()).Msgs(errors, warnings, tips, field);
}

bool TdmL::taSloupceCalcMsgs(db::TField* field)
{
    return Binding(*this, taSloupce()).CalcMsgs(field);
}

} // namespace orbela::ledger
