/*
 * Builds the rule set of the document series table as data plus lambdas that run later, when a
 * record is checked, calculated or begun. The factory first adds the calculated fields to the
 * table, then fills the rule lists, so the display formats name fields that exist by then. The
 * agenda, currency and firm lookups read their tables at the moment a lambda runs, so a code added
 * to a list counts from the next check on. The lambdas hold the module by reference, and it must
 * outlive the returned rules.
 */
#include "ledger/rules/DoklRadyRules.h"

#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"

namespace orbela::ledger {

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The name of the agenda in "Lagendy.DB", empty for an unknown code.
QString NazevAgendy(TdmL& m, const QString& agenda)
{
    if (agenda.isEmpty())
        return {};
    const auto row = ReadByKey(m.taAgendy(), {QStringLiteral("Agenda")}, {agenda});
    return row ? row->AsString(QStringLiteral("Nazev")) : QString();
}

// Tests that the row exists rather than that its name is filled: an agenda stored without a name
// is still a valid one, though NazevAgendy gives an empty text for it.
bool IsAgenda(TdmL& m, const QString& agenda)
{
    return !agenda.isEmpty() && ReadByKey(m.taAgendy(), {QStringLiteral("Agenda")}, {agenda}).has_value();
}

// Walks the type list in order and takes the first entry whose code matches exactly. An unknown or
// mistyped code gives an empty name, so the row still shows while the check on "TypDokladu"
// reports it.
QString NazevTypuDokladu(const QString& code)
{
    const TTypDokladu& types = TypyDokladu();
    for (int i = 0; i < types.Count(); ++i)
        if (types.Items(i).Kod == code)
            return types.Items(i).Nazev;
    return {};
}

// The two amounts build on one another: with PS 100, Prijem 50 and Vydej 20, CaObrat becomes 30
// and CaZustatek 130.
void CalcFields(TdmL& m, db::TDataSet& t)
{
    const QString rada = t.FieldByName(QStringLiteral("Rada")).AsString();
    const QString cislo = t.FieldByName(QStringLiteral("PristiCislo")).AsString();
    const QString agenda = t.FieldByName(QStringLiteral("Agenda")).AsString();
    t.FieldByName(QStringLiteral("CaSU")).SetAsString(t.FieldByName(QStringLiteral("Ucet")).AsString().left(3));
    // A designation longer than the documents' field would fail their insert.
    const QString doklad = rada + cislo;
    // Too long a designation is blanked, not cut: a cut one would be a different number. "FV" and
    // "0001" give "FV0001"; thirteen characters together give an empty text. The 12 must match the
    // size declared for CaDoklad in DoklRadyRules.
    t.FieldByName(QStringLiteral("CaDoklad")).SetAsString(doklad.size() <= 12 ? doklad : QString());
    // The first operand is widened before the subtraction, so the difference is taken in long
    // double. The balance below adds this unrounded value, not the double stored in CaObrat.
    const long double obrat = static_cast<long double>(t.FieldByName(QStringLiteral("Prijem")).AsFloat())
                              - t.FieldByName(QStringLiteral("Vydej")).AsFloat();
    t.FieldByName(QStringLiteral("CaObrat")).SetAsFloat(double(obrat));
    t.FieldByName(QStringLiteral("CaZustatek"))
        .SetAsFloat(double(static_cast<long double>(t.FieldByName(QStringLiteral("PS")).AsFloat()) + obrat));
    t.FieldByName(QStringLiteral("CaNazevAgendy")).SetAsString(NazevAgendy(m, agenda));
    t.FieldByName(QStringLiteral("CaNazevTypuDokladu"))
        .SetAsString(NazevTypuDokladu(t.FieldByName(QStringLiteral("TypDokladu")).AsString()));
}

} // namespace

// The comparison is exact, so lower-case codes do not count. The type check and the suggested type
// both ask here and so agree on which series need a type.
bool IsFakturaAgenda(const QString& agenda)
{
    return agenda == QLatin1String("PF") || agenda == QLatin1String("VF");
}

TTableRules DoklRadyRules(TdmL& m)
{
    lib::TFTable& table = m.taDoklRady();
    // A field already present is skipped, so calling the factory again for the same table does not
    // add it twice.
    for (const auto& [name, type, size] : {std::tuple{"CaSU", db::TFieldType::ftString, 3},
                                           std::tuple{"CaDoklad", db::TFieldType::ftString, 12},
                                           std::tuple{"CaObrat", db::TFieldType::ftFloat, 0},
                                           std::tuple{"CaZustatek", db::TFieldType::ftFloat, 0},
                                           std::tuple{"CaNazevAgendy", db::TFieldType::ftString, 20},
                                           std::tuple{"CaNazevTypuDokladu", db::TFieldType::ftString, 20}})
        if (!table.FindField(QLatin1String(name)))
            table.AddCalcField(QLatin1String(name), type, size);

    TTableRules r;
    r.Caption = [] { return S("Dokladové řady"); };
    r.FormClass = QStringLiteral("TfmLDoklRady");
    r.StoresMessages = true;
    r.AskBeforeDelete = true;
    r.ValidatedFields = {"Ucet", "Agenda", "TypDokladu", "Mena"};
    r.TextHandlers = {{"Agenda", &TdmL::UpCaseText}, {"TypDokladu", &TdmL::UpCaseText}};
    r.KeyGuard = TKeyGuard{"Rada", {"PS", "Prijem", "Vydej"}};
    for (const char* name : {"PS", "Prijem", "Vydej", "CaObrat", "CaZustatek"})
        r.DisplayFormats.emplace_back(QLatin1String(name), QStringLiteral("#0.00"));
    r.RequiredFields = {"Rada", "Agenda"};
    // A check returns an empty text when it passes and the message otherwise.
    r.Checks = {
        {TMsgKind::mkError, "Agenda",
         [&m](const TCheckContext& c) {
             const QString agenda = c.Field("Agenda").AsString();
             // An empty agenda is the required-value error of the whole record.
             if (agenda.isEmpty() || IsAgenda(m, agenda))
                 return QString();
             return S("Chybný typ agendy %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní části formuláře).")
                 .arg(agenda);
         }},
        {TMsgKind::mkError, "TypDokladu",
         [&m](const TCheckContext& c) {
             const QString agenda = c.Field("Agenda").AsString();
             const QString typ = c.Field("TypDokladu").AsString();
             // The agenda decides the rule's direction: with "PF" or "VF" the type must be in the
             // list, with another agenda it must be empty. A type left behind after the agenda was
             // changed from "PF" is therefore an error.
             if (IsFakturaAgenda(agenda)) {
                 if (TypyDokladu().IsTypDokladu(typ))
                     return QString();
                 return S("Chybný typ dokladu %1 (povolené hodnoty jsou uvedeny v nápovědě v dolní části formuláře).")
                     .arg(typ);
             }
             if (typ.isEmpty())
                 return QString();
             return S("Chybný typ dokladu %1 (u agendy %2 nemá typ dokladu význam).").arg(typ, NazevAgendy(m, agenda));
         }},
        {TMsgKind::mkError, "Mena",
         [&m](const TCheckContext& c) {
             const QString mena = c.Field("Mena").AsString();
             if (mena.isEmpty() || ReadByKey(m.taMeny(), {QStringLiteral("Mena")}, {mena}))
                 return QString();
             return S("Měna %1 není v seznamu měn. Opravte měnu nebo ji doplňte do seznamu měn.").arg(mena);
         }},
        {TMsgKind::mkWarning, "PristiCislo",
         [](const TCheckContext& c) {
             const QString cislo = c.Field("PristiCislo").AsString();
             // Counts characters, not digits: "0001" passes, "001" warns, and an empty number
             // warns too.
             if (cislo.size() >= 4)
                 return QString();
             return S("Krátké číslo dokladu %1. Pro správné třídění používejte alespoň 4 místná čísla s levostrannými "
                      "nulami nebo 6 místná s předčíslím roku.")
                 .arg(cislo);
         }},
        {TMsgKind::mkTip, "Nazev",
         [](const TCheckContext& c) {
             return c.Field("Nazev").AsString().isEmpty()
                        ? S("Název je prázdný (pro identifikaci je vhodné název vyplnit)")
                        : QString();
         }},
    };
    r.CalcFields = [&m](db::TDataSet& t) { CalcFields(m, t); };
    r.NewRecord = [&m](db::TDataSet& t) {
        // A new record's values are not the user's entries: no validation.
        lib::TStoreEvents quiet(t);
        quiet.Detach(lib::seOnValidate);
        for (const char* f : {"PS", "Prijem", "Vydej"})
            t.FieldByName(QLatin1String(f)).SetAsFloat(0);
        // Four characters long, so a new series starts without the short-number warning.
        t.FieldByName(QStringLiteral("PristiCislo")).SetAsString(QStringLiteral("0001"));
        // Without a firm row the currency stays unset, which the currency check accepts.
        if (const auto firm = ReadFirst(m.taFirma()))
            t.FieldByName(QStringLiteral("Mena")).SetAsString(firm->AsString(QStringLiteral("Mena")));
    };
    // Depends on the agenda already being in the record. In other cases the value is left as it
    // came in, so no type is suggested where the check would refuse it.
    r.DefaultValue = [](db::TField& field, QVariant& value) {
        if (field.FieldName().compare(QLatin1String("TypDokladu"), Qt::CaseInsensitive) == 0
            && IsFakturaAgenda(field.DataSet().FieldByName(QStringLiteral("Agenda")).AsString()))
            value = QStringLiteral("F");
    };
    return r;
}

} // namespace orbela::ledger
