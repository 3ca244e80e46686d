// The price list: items of a warehouse with their purchase and sale prices and
// stock. The module only names the item types, values the stock and suggests
// one price from the other; its checks belong to the price-list window.
//
// No item code is suggested: a suggested next item code would also be offered
// as the bar code, which would be a wrong bar code.

#include "ledger/rules/CenikRules.h"

#include "ledger/modules/TdmL.h"
#include "ledger/rules/RulesBinding.h"
#include "lib/table/FTable.h"
#include "lib/utils/Rounding.h"

#include <cmath>

namespace orbela::ledger {

namespace {

TRulesBinding& Binding(const TdmL& module)
{
    return *module.Rules(module.taCenik());
}

// A price suggestion rounded to hundredths; none when it is not a number (a
// discount of -100 % divides by zero).
QVariant Price(long double value)
{
    const double rounded = double(lib::RoundEx(-2, value));
    if (!std::isfinite(rounded))
        return QVariant();
    return rounded;
}

} // namespace

TTableRules CenikRules(TdmL& m)
{
    TTableRules r;
    r.CheckOnSave = false;
    r.CalculatedFields = {
        {QStringLiteral("CaTypPolozky"), db::TFieldType::ftString, 10, {}},
        {QStringLiteral("CaHodnotaSkladu"), db::TFieldType::ftFloat, 0, QStringLiteral("0.00")},
    };
    // The prices are amounts of money: always two decimals.
    for (const char* name : {"NakupniCena", "ProdejniCena", "MC", "SkladovaCena", "PSkladovaCenaU", "PosNakcena",
                             "PosProdCena", "CenaPocSt"})
        r.DisplayFormats.emplace_back(QLatin1String(name), QStringLiteral("0.00"));
    r.CalcFields = [&m](db::TDataSet& ds) { m.taCenikCalcFields(ds); };
    r.NewRecord = [](db::TDataSet& ds) { ds.FieldByName(QStringLiteral("Sklad")).SetAsString(QStringLiteral("00000")); };
    r.DefaultValue = [](db::TField& field, QVariant& value) {
        value = field.Value();
        const db::TDataSet& ds = field.DataSet();
        const db::TField& rabat = ds.FieldByName(QStringLiteral("Rabat"));
        const db::TField& marze = ds.FieldByName(QStringLiteral("Marze"));
        const db::TField& prirazka = ds.FieldByName(QStringLiteral("Prirazka"));
        auto num = [](const db::TField& f) { return f.IsNull() ? 0.0L : f.AsFloat(); };
        auto setNonZero = [](const db::TField& f) { return !f.IsNull() && f.AsFloat() != 0; };
        if (field.FieldName().compare(QLatin1String("ProdejniCena"), Qt::CaseInsensitive) == 0) {
            if ((marze.IsNull() && prirazka.IsNull()) || setNonZero(rabat))
                return;
            const long double nakupni = num(ds.FieldByName(QStringLiteral("NakupniCena")));
            value = Price((num(marze) / 100 + 1) * nakupni + num(prirazka));
        } else if (field.FieldName().compare(QLatin1String("NakupniCena"), Qt::CaseInsensitive) == 0) {
            if (rabat.IsNull() || setNonZero(marze) || setNonZero(prirazka))
                return;
            const long double divisor = num(rabat) / 100 + 1;
            // A discount of -100 % leaves nothing to divide by: no suggestion,
            // as with no discount.
            if (divisor == 0)
                return;
            const QVariant price = Price(num(ds.FieldByName(QStringLiteral("ProdejniCena"))) / divisor);
            if (price.isValid())
                value = price;
        }
    };
    return r;
}

void TdmL::taCenikCalcFields(db::TDataSet& ds)
{
    const QString typ = ds.FieldByName(QStringLiteral("TypPolozky")).AsString().left(1);
    static const std::pair<const char*, const char*> kTypy[] = {
        {"L", "Služba"}, {"M", "Materiál"}, {"O", "Obal"}, {"P", "Polotovar"},
        {"S", "Sestava"}, {"V", "Výrobek"}, {"Z", "Zboží"},
    };
    QString nazev = QStringLiteral("Neurčeno");
    for (const auto& [kod, jmeno] : kTypy)
        if (typ == QLatin1String(kod))
            nazev = QString::fromUtf8(jmeno);
    ds.FieldByName(QStringLiteral("CaTypPolozky")).SetAsString(nazev);
    auto num = [&ds](const char* name) { return ds.FieldByName(QLatin1String(name)).AsFloat(); };
    ds.FieldByName(QStringLiteral("CaHodnotaSkladu"))
        .SetAsFloat(double(num("Mnozstvi") * num("SkladovaCena") + num("MnozstviPocSt") * num("CenaPocSt")));
}

void TdmL::taCenikDefaultValue(db::TField& field, QVariant& value)
{
    Binding(*this).DefaultValue(field, value);
}

} // namespace orbela::ledger
